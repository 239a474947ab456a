// What became of an operation of the library: the code the C API reports
// and, for a failure, its cause in words. The C functions hand the code to
// their caller and keep the words as the thread's last error text
// (LinvaleDll_LastErrorText).
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "linvale/linvale.h"

namespace linvale {

struct Status {
    // A code alone converts, so that a body can `return LV_ERR_NOTHING;`.
    Status(int c = LV_OK, std::string text = {}) : code(c), message(std::move(text)) {}  // NOLINT
    bool ok() const { return code == LV_OK; }

    int code;
    std::string message;
};

// Keeps the status's words (or, for a failure without words, a text naming
// its code; "" for success) as the calling thread's last error text, and
// returns its code.
int report(const Status& status);

// Runs the body of a C entry point and gives its status, also when it threw:
// running out of memory is LV_ERR_MEMORY, any other exception a fault of the
// library (LV_ERR_INTERNAL, with what it said) - never a "write failed".
template <typename Body>
Status guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return {LV_ERR_MEMORY, "out of memory"};
    } catch (const std::exception& e) {
        return {LV_ERR_INTERNAL, std::string("internal error: ") + e.what()};
    } catch (...) {
        return {LV_ERR_INTERNAL, "internal error"};
    }
}

// guarded() and report() for a C entry point with a code out-parameter,
// which may be null.
template <typename Body>
void reportTo(int* code, Body&& body) noexcept {
    const int result = report(guarded(std::forward<Body>(body)));
    if (code != nullptr) {
        *code = result;
    }
}

// A path the C API passed: "" for none.
inline std::string pathText(const char* path) {
    return path != nullptr ? std::string(path) : std::string();
}

}  // namespace linvale
