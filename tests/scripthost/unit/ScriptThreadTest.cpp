// The script thread's stack holds the interpreter's whole call limit inside
// nested blocks, whatever the shell's stack limit (ctest runs this suite
// under `ulimit -s unlimited` too, where glibc's default thread stack is
// 2 MB).
#include "scripthost/ScriptThread.h"
#include "tamber/ScriptInterpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string printOutput;

void printBuiltin(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    for (int i = 0; i < argc; ++i)
        printOutput += (*stack)[stack->size() - argc + i].toString();
}

struct ScriptRun {
    std::string source;
    std::string result;
};

void* runMain(void* arg)
{
    ScriptRun& run = *static_cast<ScriptRun*>(arg);
    ScriptInterpreter interpreter;
    std::string print = "print";
    interpreter.registerFunction(print, printBuiltin);
    if (!interpreter.parseText(run.source) || !interpreter.runFunction("Main"))
        run.result = interpreter.getError();
    else
        run.result = printOutput;
    return nullptr;
}

} // namespace

TEST(ScriptThread, HoldsTheCallLimitInNestedBlocks)
{
    // Main and D(1998) down to D(0): exactly the 2000 calls allowed.
    ScriptRun run{"FUNCTION D(n)\n  D = 0\n  FOR i = 1 TO 1\n    IF n > 0 THEN\n      SELECT CASE 1\n        CASE 1\n"
            "          D = D(n - 1) + 1\n      END SELECT\n    END IF\n  NEXT\nEND FUNCTION\n"
            "FUNCTION Main\n  print D(1998)\nEND FUNCTION\n",
            ""};
    printOutput.clear();
    pthread_t* thread = startThread(&run, runMain);
    ASSERT_NE(nullptr, thread);
    joinThread(thread);
    EXPECT_EQ("1998", run.result);
}
