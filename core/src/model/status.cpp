#include "model/status.h"

namespace linvale {

namespace {

// The last error text of each thread: a caller reads the text of its own
// call, whatever another thread is doing.
std::string& lastErrorText() {
    thread_local std::string text;
    return text;
}

}  // namespace

int report(const Status& status) {
    std::string& text = lastErrorText();
    try {
        if (status.ok()) {
            text.clear();
        } else if (!status.message.empty()) {
            text = status.message;
        } else {
            text = "error " + std::to_string(status.code);
        }
    } catch (const std::bad_alloc&) {
        text.clear();  // the code still tells what happened
    }
    return status.code;
}

}  // namespace linvale

extern "C" LINVALE_API const char* LinvaleDll_LastErrorText(void) {
    return linvale::lastErrorText().c_str();
}
