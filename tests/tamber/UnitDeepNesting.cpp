// Nesting far deeper than any script needs (generated sources of a few
// hundred kilobytes, beyond what the fuzzer's inputs reach) must end in an
// error, never in a stack overflow: while loading (nested calls, nested
// blocks) and while running (a deeply nested expression).

#include "tamber/ScriptInterpreter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeat(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

constexpr int depth = 100000;

} // namespace

TEST(DeepNesting, NestedCallArgumentsFailTheLoad)
{
    ScriptInterpreter interpreter;
    const std::string source = "FUNCTION F(a)\n  F = a\nEND FUNCTION\nFUNCTION Main\n  x = "
        + repeat("F(", depth) + "1" + repeat(")", depth) + "\nEND FUNCTION\n";
    EXPECT_FALSE(interpreter.parseText(source));
    EXPECT_NE(std::string::npos, interpreter.getError().find("Nesting too deep")) << interpreter.getError();
}

TEST(DeepNesting, NestedBlocksFailTheLoad)
{
    ScriptInterpreter interpreter;
    const std::string source = "FUNCTION Main\n" + repeat("IF 1 THEN\n", depth) + "x = 1\n"
        + repeat("END IF\n", depth) + "END FUNCTION\n";
    EXPECT_FALSE(interpreter.parseText(source));
    EXPECT_NE(std::string::npos, interpreter.getError().find("Nesting too deep")) << interpreter.getError();
}

TEST(DeepNesting, NestedExpressionFailsTheRun)
{
    ScriptInterpreter interpreter;
    // A variable keeps the sum from folding at load time, so it nests at run time.
    const std::string source = "FUNCTION Main\n  v = 1\n  x = " + repeat("v + (", depth) + "v"
        + repeat(")", depth) + "\nEND FUNCTION\n";
    ASSERT_TRUE(interpreter.parseText(source)) << interpreter.getError();
    EXPECT_FALSE(interpreter.runFunction("Main"));
    EXPECT_NE(std::string::npos, interpreter.getError().find("too deep")) << interpreter.getError();
    EXPECT_EQ(0u, interpreter.getStack()->size());
}
