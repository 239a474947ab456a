#include "linvale/platform/text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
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

// The fixed notation and the rounding read back from it are those of the
// standard conversion, digit for digit and bit for bit: halves go to even
// (0.15625 with four decimals is 0.1562), negative values that round to
// zero keep their sign, and the values no fast path takes (huge, tiny,
// infinite, more than nine decimals) still come out right.
TEST(FixedNumbers, AreTheStandardConversionsText) {
    auto standard = [](double value, int decimals) {
        char text[kFixedTextSize];
        const auto res =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        return std::string(text, res.ptr);
    };
    auto check = [&](double value, int decimals) {
        const std::string expected = standard(value, decimals);
        char text[kFixedTextSize];
        ASSERT_EQ(std::string(text, writeFixed(text, value, decimals)), expected)
            << value << " with " << decimals << " decimals";
        EXPECT_EQ(fixed(value, decimals), expected);
        if (decimals <= 9 && std::isfinite(value)) {
            double read = 0.0;
            std::from_chars(expected.data(), expected.data() + expected.size(), read);
            const double rounded = roundToDecimals(value, decimals);
            ASSERT_EQ(std::memcmp(&rounded, &read, sizeof read), 0)
                << value << " with " << decimals << " decimals";
        }
    };
    const double edges[] = {0.0,
                            -0.0,
                            0.15625,
                            -0.15625,
                            2.5,
                            3.5,
                            0.125,
                            0.000005,
                            -0.000004,
                            12345.678905,
                            -999999.0,
                            1e-300,
                            4.9e-324,
                            4503599627370495.5,
                            9007199254740991.0,
                            1e17,
                            1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double value : edges) {
        for (int decimals = 0; decimals <= 12; ++decimals) {
            check(value, decimals);
        }
    }
    EXPECT_EQ(fixed(0.15625, 4), "0.1562");
    EXPECT_EQ(fixed(-0.000004, 5), "-0.00000");
    std::mt19937_64 random(22);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = i % 10;
        check(unit(random) * std::pow(10.0, static_cast<int>(random() % 20) - 6), decimals);
        // Exact halves of the last decimal, and values read from short texts.
        const double half = static_cast<double>(random() % 2000000) /
                            std::ldexp(1.0, static_cast<int>(random() % 12));
        check(half, decimals);
        check(-half, decimals);
        check(roundToDecimals(unit(random) * 1e6, static_cast<int>(random() % 7)), decimals);
    }
}

}  // namespace
}  // namespace linvale::platform
