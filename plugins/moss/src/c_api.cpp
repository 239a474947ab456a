// The C API of the plug-in: the methods of clsGridferry and its
// registration in the settings store.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gridferry/gridferry.h"
#include "linvale/platform/settings_store.h"
#include "linvale/platform/ui_host.h"
#include "moss_conversion.h"
#include "registration.h"

namespace {

// Shows a conversion notice through the current UI host as an information box with no parent
// window. The answer is ignored.
void showNotice(const gridferry::Notice& notice) {
    linvale::ui::MessageBox box;
    box.text = notice.text;
    box.caption = notice.title;
    box.icon = linvale::ui::Icon::Information;
    linvale::ui::host().message(nullptr, box);
}

// Backs ConvertSpecificRaptortoMOSS. A null status pointer is allowed, and the result is then
// dropped.
void convertSpecific(const char* rawFileName, const char* mossFileName, int32_t* status) {
    const int result = gridferry::convertFile(rawFileName, mossFileName, showNotice);
    if (status != nullptr) {
        *status = result;
    }
}

void convertChosen(const char* mossFileName, int32_t* status) {
    const std::string chosen = linvale::ui::host().openFileName(
        nullptr, "Select Quarn File", "Quarn Files (*.raw *.lvj *.qrf);;All Files (*)");
    // An empty path from the open-file window means nothing was chosen, so *status keeps whatever
    // value the caller left in it.
    if (!chosen.empty()) {
        convertSpecific(chosen.c_str(), mossFileName, status);
    }
}

void hello() {
    linvale::ui::MessageBox box;
    box.text = "Hello There";
    box.caption = "Gridferry";
    linvale::ui::host().message(nullptr, box);
}

// The table handed out by Gridferry_clsGridferry. It has static storage, so the pointer stays
// valid as long as the library is loaded.
constexpr GridferryMethods kMethods = {convertSpecific, convertChosen, hello};

// The absolute path of this library, as the loader found it.
std::string libraryPath() {
    // dladdr on one of this library's own functions gives the file the loader mapped it from. Any
    // failure yields an empty path, which DllRegisterServer turns into -1.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    // The non-throwing overloads: if the path cannot be resolved, the result is also an empty
    // string.
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname), error);
    return error ? std::string() : path.string();
}

}  // namespace

extern "C" {

GRIDFERRY_API const GridferryMethods* Gridferry_clsGridferry(void) {
    return &kMethods;
}

GRIDFERRY_API int32_t DllRegisterServer(void) {
    // Exceptions must not cross the C boundary, so any throw becomes -1.
    try {
        const std::string path = libraryPath();
        return path.empty() ? -1 : gridferry::registerServer(path);
    } catch (...) {
        return -1;
    }
}

GRIDFERRY_API int32_t DllUnregisterServer(void) {
    try {
        return gridferry::unregisterServer();
    } catch (...) {
        return -1;
    }
}

}  // extern "C"
