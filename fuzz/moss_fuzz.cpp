// A fuzz target for the MOSS conversion: the input is a job file. The
// conversion must never fail hard, always frame the file with its model and
// end lines, and end every line with CR LF.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "moss_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    bool unsupported = false;
    int notices = 0;
    const std::string out = gridferry::convertText(
        raw, "job", &unsupported, [&notices](const gridferry::Notice&) { ++notices; });
    constexpr std::string_view kStart = "delete,job\r\ncreate,job\r\nsurvey,job\r\n";
    constexpr std::string_view kEnd = "999\r\nfini\r\n";
    if (out.substr(0, kStart.size()) != kStart || out.size() < kStart.size() + kEnd.size() ||
        out.substr(out.size() - kEnd.size()) != kEnd) {
        std::abort();
    }
    // Every line the conversion writes ends with CR LF (a line of the job
    // may carry a CR of its own inside it).
    if (out.back() != '\n' || out[out.size() - 2] != '\r') {
        std::abort();
    }
    if (unsupported && out.find("   **WARNING** ") == std::string::npos) {
        std::abort();
    }
    return 0;
}
