#include "linvale/platform/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace linvale::platform {
namespace {

// A fixed field never takes more than it holds: copyField cuts, copyWhole
// refuses and leaves the field (and what lies behind it) as it was.
TEST(FixedFields, CopiesStayInsideTheField) {
    struct Block {
        char field[13];
        char next[12];
    };
    struct Case {
        std::string text;
        bool whole;
    };
    const Case cases[] = {
        {"", true},
        {"EOF :\r\n", true},
        {std::string(12, 'x'), true},
        {std::string(13, 'x'), false},
        {"EO T\r\r\n\\EO T\r\n", false},  // 14 characters
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Block block;
        std::memset(&block, '#', sizeof block);
        std::strcpy(block.next, "\r\n");
        EXPECT_EQ(copyWhole(block.field, c.text), c.whole);
        EXPECT_STREQ(block.next, "\r\n");
        if (c.whole) {
            EXPECT_EQ(fieldText(block.field), c.text);
        } else {
            EXPECT_EQ(block.field[0], '#') << "a refused text leaves the field alone";
        }
        copyField(block.field, c.text);
        EXPECT_EQ(fieldText(block.field), std::string_view(c.text).substr(0, 12).substr(
                                              0, std::string_view(c.text).find('\0')));
        EXPECT_STREQ(block.next, "\r\n");
    }
}

}  // namespace
}  // namespace linvale::platform
