#include "scripthost/BuiltinArgs.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A value stack whose bottom entries belong to the caller's frame (100, 101)
// and whose top `args` entries are the call's own arguments (1, 2, ...).
std::vector<ScriptValue> stackWith(int args)
{
    std::vector<ScriptValue> stack{integer(100), integer(101)};
    for (int i = 1; i <= args; ++i)
        stack.push_back(integer(i));
    return stack;
}

// -1 stands for the undefined value.
int read(const ScriptValue& value)
{
    return value.type == 0 ? -1 : value.toInt();
}

} // namespace

TEST(BuiltinArgs, FixedArgumentsAreTakenFromTheTop)
{
    struct Case {
        int argc;
        int count;
        int position;
        int expected;
    } cases[] = {
        {2, 2, 1, 1},  // exact count: in order
        {2, 2, 2, 2},
        {2, 1, 1, 2},  // more arguments than taken: the last ones
        {3, 2, 1, 2},
        {3, 2, 2, 3},
        {1, 2, 2, 1},  // fewer: the missing ones read undefined ...
        {1, 2, 1, -1}, // ... never the caller's entries below the call
        {0, 1, 1, -1},
        {0, 3, 1, -1},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> stack = stackWith(c.argc);
        EXPECT_EQ(read(fixedArgument(&stack, c.argc, c.count, c.position)), c.expected)
            << "argc " << c.argc << ", count " << c.count << ", position " << c.position;
        EXPECT_EQ(stack.size(), static_cast<std::size_t>(2 + c.argc)) << "the stack is left as it was";
    }
}

TEST(BuiltinArgs, FewerArgumentsThanTheStackHoldsNeverReachBelowTheEmptyStack)
{
    std::vector<ScriptValue> empty;
    EXPECT_EQ(read(fixedArgument(&empty, 0, 2, 1)), -1);
    EXPECT_EQ(read(fixedArgument(&empty, 0, 2, 2)), -1);
    // An argument count larger than the stack (a caller's mistake) reads
    // only what is there.
    std::vector<ScriptValue> one{integer(7)};
    EXPECT_EQ(read(fixedArgument(&one, 3, 2, 2)), 7);
    EXPECT_EQ(read(fixedArgument(&one, 3, 2, 1)), -1);
}

TEST(BuiltinArgs, VariadicArgumentsAreReadInArgumentOrder)
{
    std::vector<ScriptValue> stack = stackWith(3);
    EXPECT_EQ(read(variadicArgument(&stack, 3, 0)), 1);
    EXPECT_EQ(read(variadicArgument(&stack, 3, 1)), 2);
    EXPECT_EQ(read(variadicArgument(&stack, 3, 2)), 3);
}
