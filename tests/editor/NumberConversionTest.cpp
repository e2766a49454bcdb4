/*
 * Pins down how numbers and typed text become bounded integers and doubles. The rounding functions
 * and StrictNumber report failure as an empty optional, while LeadingNumber falls back to 0, so
 * its callers cannot tell bad text from a real zero.
 */
#include "editor/NumberConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

TEST(NumberConversion, RoundToInt16RoundsTiesToEvenAndRefusesOutOfRange)
{
    struct Case {
        double value;
        std::optional<int> expected;
    };
    // The range applies to the rounded value: -32768.5 ties to the even -32768 and passes, while
    // 32767.5 ties to 32768 and is refused.
    const Case cases[] = {
        {2.5, 2},         {3.5, 4},         {-2.5, -2},       {-3.5, -4},       {83.5, 84},
        {0.49, 0},        {-0.5, 0},        {32767, 32767},   {32767.4, 32767}, {32767.5, std::nullopt},
        {-32768, -32768}, {-32768.5, -32768}, {-32769, std::nullopt}, {1e12, std::nullopt},
        {std::nan(""), std::nullopt}, {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto result = RoundToInt16(c.value);
        if (c.expected)
            EXPECT_EQ(result, std::optional<std::int16_t>(*c.expected)) << c.value;
        else
            EXPECT_FALSE(result.has_value()) << c.value;
    }
}

TEST(NumberConversion, RoundToByteKeepsZeroTo255)
{
    // A tie again goes to the even neighbour, 254, and -0.4 below rounds up into the range.
    EXPECT_EQ(RoundToByte(254.5), std::optional<std::uint8_t>(254));
    EXPECT_EQ(RoundToByte(255), std::optional<std::uint8_t>(255));
    EXPECT_EQ(RoundToByte(-0.4), std::optional<std::uint8_t>(0));
    EXPECT_FALSE(RoundToByte(255.5).has_value()); // rounds to 256
    EXPECT_FALSE(RoundToByte(256).has_value());
    EXPECT_FALSE(RoundToByte(-1).has_value());
}

TEST(NumberConversion, LeadingNumberReadsTheStartAndNeverFails)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Reading stops at the first character that cannot continue a plain decimal, so the exponent
    // in "1e3" is left out and gives 1.
    const Case cases[] = {
        {"12px", 12}, {"abc", 0}, {"", 0}, {"  7", 7}, {"-5x", -5}, {"3.5", 3.5},
        {".5", 0.5},  {"-", 0},   {"+4", 4}, {"1e3", 1}, {"12 34", 12},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.expected) << c.text;
}

TEST(NumberConversion, StrictNumberWantsTheWholeText)
{
    EXPECT_EQ(StrictNumber("12"), std::optional<double>(12));
    EXPECT_EQ(StrictNumber(" 12 "), std::optional<double>(12));
    EXPECT_EQ(StrictNumber("-3.5"), std::optional<double>(-3.5));
    // Blanks are accepted around the number but not inside it, and blanks alone are no number.
    for (const char* bad : {"12px", "", "  ", "abc", "1.2.3", "-", "1 2"})
        EXPECT_FALSE(StrictNumber(bad).has_value()) << bad;
}
