#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "model/status.h"

namespace linvale {
namespace {

// The outcome of a C entry point keeps its cause: a fault of the library is
// no longer reported as a failed write, and the words reach the caller.
TEST(Status, GuardedBodiesAndTheLastErrorText) {
    struct Case {
        Status (*body)();
        int code;
        const char* text;
    };
    const Case cases[] = {
        {[] { return Status(); }, LV_OK, ""},
        {[] { return Status(LV_ERR_WRITE, "error writing 'x': No space left on device"); },
         LV_ERR_WRITE, "error writing 'x': No space left on device"},
        {[] { return Status(LV_ERR_NOTHING); }, LV_ERR_NOTHING, "error -30"},
        {[]() -> Status { throw std::bad_alloc(); }, LV_ERR_MEMORY, "out of memory"},
        {[]() -> Status { throw std::logic_error("a selection of the wrong size"); },
         LV_ERR_INTERNAL, "internal error: a selection of the wrong size"},
        {[]() -> Status { throw 7; }, LV_ERR_INTERNAL, "internal error"},
    };
    for (const Case& c : cases) {
        int code = 99;
        reportTo(&code, c.body);
        EXPECT_EQ(code, c.code);
        EXPECT_STREQ(LinvaleDll_LastErrorText(), c.text);
    }
    reportTo(nullptr, [] { return Status(LV_ERR_READ, "unreadable"); });
    EXPECT_STREQ(LinvaleDll_LastErrorText(), "unreadable") << "a null code pointer is fine";
}

}  // namespace
}  // namespace linvale
