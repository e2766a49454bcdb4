// ScriptValue's conversions and text forms, where a fixture cannot reach
// the value itself (the flags, the text kept beside a number, NaN).

#include "tamber/ScriptValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

// Builds values through the setters and checks what each conversion reads back. The type decides
// which of the stored forms counts: a number may have an old text beside it, which toString
// replaces and textOf leaves alone. The checks fix the results for odd input, such as text with
// trailing letters, numbers beyond the int range and values never set.
ScriptValue fromString(const std::string& text)
{
    ScriptValue value;
    value.setString(text);
    return value;
}

ScriptValue fromFloat(float number)
{
    ScriptValue value;
    value.setFloat(number);
    return value;
}

} // namespace

TEST(UnitScriptValue, ToIntByType)
{
    EXPECT_EQ(42, fromString("42abc").toInt());
    EXPECT_EQ(-7, fromString("  -7").toInt());
    EXPECT_EQ(0, fromString("abc").toInt());
    EXPECT_EQ(0, fromString("").toInt());
    EXPECT_EQ(2, fromFloat(2.99f).toInt());
    EXPECT_EQ(-2, fromFloat(-2.99f).toInt());
    // 3.0e9 is above 2147483647, and C++ leaves such a cast undefined; the smallest int is the
    // fixed answer, for NaN as well.
    EXPECT_EQ(-2147483647 - 1, fromFloat(3.0e9f).toInt());
    EXPECT_EQ(-2147483647 - 1, fromFloat(std::nanf("")).toInt());
    EXPECT_EQ(0, ScriptValue().toInt());
}

TEST(UnitScriptValue, ToFloatByType)
{
    const float undefined = ScriptValue().toFloat();
    EXPECT_TRUE(std::isnan(undefined));
    // NaN equals nothing, itself included, so its sign needs a check of its own.
    EXPECT_FALSE(std::signbit(undefined));
    ScriptValue seven;
    seven.setInt(7);
    EXPECT_EQ(7.0f, seven.toFloat());
    EXPECT_EQ(2.5f, fromString("2.5").toFloat());
    EXPECT_EQ(1.5f, fromString("1.5x").toFloat());
}

TEST(UnitScriptValue, TextForms)
{
    EXPECT_EQ("2.500000", fromFloat(2.5f).toString());
    EXPECT_EQ("-0.500000", fromFloat(-0.5f).toString());
    // The nearest float is slightly above 0.1; six decimals round the excess away.
    EXPECT_EQ("0.100000", fromFloat(0.1f).toString());
    // The exact value of the float nearest to 1e20, all 21 digits.
    EXPECT_EQ("100000002004087734272.000000", fromFloat(1.0e20f).toString());
    EXPECT_EQ("undefined", ScriptValue().toString());
}

// The smallest int is the hard row: its positive counterpart does not fit an int, so negating it
// before taking digits would overflow.
TEST(UnitScriptValue, IntegerTextForms)
{
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {1000, "1000"}, {-90210, "-90210"},
        {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& [number, text] : cases) {
        ScriptValue value;
        value.setInt(number);
        EXPECT_EQ(text, value.toString()) << number;
    }
}

TEST(UnitScriptValue, ToStringKeepsTheTypeAndTheText)
{
    ScriptValue value;
    value.setInt(42);
    EXPECT_EQ("42", value.toString());
    EXPECT_EQ(ScriptValue::Integer, value.type);
    // toString stores the text it made in the value, but the value remains an Integer.
    EXPECT_EQ("42", value.stringValue);

    ScriptValue text = fromString("abc");
    text.setInt(5);
    EXPECT_EQ("abc", text.stringValue); // until the next toString
    EXPECT_EQ("5", text.toString());

    std::string scratch;
    ScriptValue number;
    number.setInt(-15);
    // The caller's scratch string gives textOf a place for the digits, so a number can be read as
    // text without changing it.
    EXPECT_EQ("-15", number.textOf(scratch));
    EXPECT_EQ("", number.stringValue); // textOf leaves the value alone
}

TEST(UnitScriptValue, CopyCarriesFlagsAndSlot)
{
    ScriptValue descriptor;
    descriptor.isGlobal = 1;
    descriptor.isConst = 1;
    descriptor.slot = 3;
    // Set after the flags and the slot, so the checks below also fail if a setter clears them.
    descriptor.setFloat(1.5f);
    const ScriptValue copy = descriptor;
    EXPECT_EQ(1, copy.isGlobal);
    EXPECT_EQ(1, copy.isConst);
    EXPECT_EQ(3, copy.slot);
    EXPECT_EQ(ScriptValue::Float, copy.type);
    EXPECT_EQ(1.5f, copy.floatValue);
}
