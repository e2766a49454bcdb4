// Nesting far deeper than any script needs (generated sources of a few
// hundred kilobytes, beyond what the fuzzer's inputs reach) must end in an
// error, never in a stack overflow: while loading (nested calls, nested
// blocks, a chain of imports) and while running (a deeply nested expression,
// recursion). The interpreter takes its nesting budget from the stack the
// running thread really has, so the same holds on threads with small stacks
// and on a main thread whose stack the resource limit keeps small.

#include "tamber/ScriptInterpreter.h"
#include "tests/tamber/PrintCapture.h"
#include "tests/tamber/StackThread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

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

namespace {

// A recursion whose every level stands inside FOR, IF and SELECT; without
// the IF's test it never ends.
std::string blockRecursion(const std::string& test, int levels)
{
    return "FUNCTION D(n)\n  D = 0\n  FOR i = 1 TO 1\n    IF " + test + " THEN\n      SELECT CASE 1\n"
           "        CASE 1\n          D = D(n - 1) + 1\n      END SELECT\n    END IF\n  NEXT\nEND FUNCTION\n"
           "FUNCTION Main\n  print D("
        + std::to_string(levels) + ")\nEND FUNCTION\n";
}

std::string blockRecursionUnderTheCallLimit()
{
    return blockRecursion("n > 0", 1990);
}

std::string unboundedBlockRecursion()
{
    return blockRecursion("1", 1);
}

std::string deepUnaryMinus()
{
    return "FUNCTION Main\n  v = 1\n  x = " + repeat("-", 300000) + "v\nEND FUNCTION\n";
}

std::string deepNestedSum()
{
    return "FUNCTION Main\n  v = 1\n  x = " + repeat("v + (", 200000) + "v" + repeat(")", 200000) + "\nEND FUNCTION\n";
}

std::string deepBlocks()
{
    return "FUNCTION Main\n" + repeat("IF 1 THEN\n", 200000) + repeat("END IF\n", 200000) + "END FUNCTION\n";
}

struct Case {
    const char* name;
    // Made when the case runs: the sources are large.
    std::string (*source)();
    // What the run gives when the stack holds it all; empty when it never can.
    const char* finished;
    // The error it ends in otherwise.
    const char* error;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const Case cases[] = {
    {"RecursionInBlocksUnderTheCallLimit", blockRecursionUnderTheCallLimit, "1990\n", "Recursion too deep"},
    {"UnboundedRecursionInBlocks", unboundedBlockRecursion, "", "Recursion too deep"},
    {"DeepUnaryMinus", deepUnaryMinus, "", "Recursion too deep"},
    {"DeepNestedSum", deepNestedSum, "", "Recursion too deep"},
    {"DeepBlocksAtLoad", deepBlocks, "", "Nesting too deep"},
};

// Runs a load (and then Main) on a thread with a stack of stackBytes.
std::string runOn(std::size_t stackBytes, const std::function<bool(ScriptInterpreter&)>& load)
{
    std::string result;
    const bool ran = runOnStack(stackBytes, [&] {
        ScriptInterpreter interpreter;
        capturePrint(interpreter);
        result = runMain(interpreter, load(interpreter));
    });
    return ran ? result : "no thread";
}

std::string runSourceOn(std::size_t stackBytes, const std::string& source)
{
    return runOn(stackBytes, [&](ScriptInterpreter& interpreter) { return interpreter.parseText(source); });
}

std::string loadFileOn(std::size_t stackBytes, const std::string& path)
{
    return runOn(stackBytes, [&](ScriptInterpreter& interpreter) { return interpreter.loadFile(path); });
}

class SmallStack : public testing::TestWithParam<std::tuple<std::size_t, Case>> {};

TEST_P(SmallStack, EndsInTheLanguagesErrorOrFinishes)
{
    const auto& [stackBytes, c] = GetParam();
    const std::string result = runSourceOn(stackBytes, c.source());
    if (*c.finished != '\0' && result == c.finished)
        return;
    EXPECT_NE(std::string::npos, result.find(c.error)) << result.substr(0, 500);
}

INSTANTIATE_TEST_SUITE_P(Threads, SmallStack,
                         testing::Combine(testing::Values(std::size_t{1} << 20, std::size_t{2} << 20),
                                          testing::ValuesIn(cases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_"
                                 + std::to_string(std::get<0>(info.param) >> 20) + "MB";
                         });

// A chain of files, each holding only the IMPORT of the next one, the last
// one a Main.
void writeImportChain(const std::filesystem::path& folder, int length)
{
    // IMPORT turns every "." of the name into "/": the names have none.
    for (int i = 0; i < length; ++i) {
        std::ofstream file(folder / (std::string("f") + std::to_string(i) + ".tbs"));
        if (i + 1 < length)
            file << "IMPORT \"" << (folder / (std::string("f") + std::to_string(i + 1))).string() << "\"\n";
        else
            file << "FUNCTION Main\n  print \"end of chain\"\nEND FUNCTION\n";
    }
}

TEST(ImportChain, LoadsOrEndsInTheLanguagesError)
{
    char pattern[] = "/tmp/tamberchainXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    constexpr int length = 5000;
    writeImportChain(folder, length);
    const std::string whole = (folder / "f0.tbs").string();
    // The last 600 files of the chain.
    const std::string last600 = (folder / ("f" + std::to_string(length - 600) + ".tbs")).string();

    {
        ScriptInterpreter interpreter;
        capturePrint(interpreter);
        EXPECT_EQ("end of chain\n", runMain(interpreter, interpreter.loadFile(last600)));
    }
    for (std::size_t stackBytes : {std::size_t{1} << 20, std::size_t{2} << 20}) {
        const std::string result = loadFileOn(stackBytes, last600);
        if (result != "end of chain\n") {
            EXPECT_NE(std::string::npos, result.find("Nesting too deep")) << result.substr(0, 500);
        }
    }
    const std::string refused = loadFileOn(std::size_t{1} << 20, whole);
    EXPECT_EQ(0u, refused.find("load error: At line 1 : Failed to include the file ")) << refused.substr(0, 500);
    EXPECT_NE(std::string::npos, refused.find("Nesting too deep")) << refused.substr(0, 500);
    std::filesystem::remove_all(folder);
}

// Loads deep nesting with the stack limited to 2 MB; the exit status
// tells whether the load was refused with the language's error.
[[noreturn]] void loadUnderSmallLimit(const std::string& source)
{
    const rlimit small{std::size_t{2} << 20, RLIM_INFINITY};
    setrlimit(RLIMIT_STACK, &small);
    ScriptInterpreter interpreter;
    const bool refused
        = !interpreter.parseText(source) && interpreter.getError().find("Nesting too deep") != std::string::npos;
    std::_Exit(refused ? 0 : 1);
}

TEST(MainThreadStack, ResourceLimitBoundsTheBudget)
{
    // In a child process: the main thread's stack may grow only as far as
    // the limit lets it, whatever the interpreter would like.
    const std::string source = deepBlocks();
    EXPECT_EXIT(loadUnderSmallLimit(source), testing::ExitedWithCode(0), "");
}

} // namespace
