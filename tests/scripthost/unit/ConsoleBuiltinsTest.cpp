// print and isNull touch nothing of the game, so they run here without one.
#include "scripthost/Builtins.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<ScriptValue> values(std::initializer_list<ScriptValue> list)
{
    return std::vector<ScriptValue>(list);
}

std::string printed(std::vector<ScriptValue> stack, int argc)
{
    ScriptValue result;
    testing::internal::CaptureStdout();
    builtinPrint(&stack, &result, argc);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.type, 0) << "print gives no result";
    return out;
}

int isNull(std::vector<ScriptValue> stack, int argc)
{
    ScriptValue result;
    builtinIsNull(&stack, &result, argc);
    EXPECT_EQ(result.type, 1);
    return result.toInt();
}

} // namespace

TEST(ConsoleBuiltins, PrintWritesEveryArgumentWithNothingBetween)
{
    EXPECT_EQ(printed(values({integer(1), real(2.5f), text("x")}), 3), "12.500000x");
    EXPECT_EQ(printed(values({ScriptValue()}), 1), "undefined");
    EXPECT_EQ(printed(values({}), 0), "");
    // Only the call's own arguments: the entry below belongs to the caller.
    EXPECT_EQ(printed(values({text("caller"), text("a"), text("b")}), 2), "ab");
}

TEST(ConsoleBuiltins, IsNullIsOneOnlyWhenEveryArgumentIsUndefined)
{
    EXPECT_EQ(isNull(values({}), 0), 1);
    EXPECT_EQ(isNull(values({ScriptValue()}), 1), 1);
    EXPECT_EQ(isNull(values({ScriptValue(), ScriptValue()}), 2), 1);
    EXPECT_EQ(isNull(values({ScriptValue(), integer(0)}), 2), 0);
    EXPECT_EQ(isNull(values({text("")}), 1), 0);
    // A defined entry below the call does not count.
    EXPECT_EQ(isNull(values({integer(5), ScriptValue()}), 1), 1);
}
