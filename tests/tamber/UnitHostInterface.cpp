// The host's side of the interpreter: registration, errors, the value stack
// around failing calls, and stopping a running script.

#include "tamber/ScriptInterpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the interpreter the way a host does: register handlers, load text, push arguments, call a
// function, then look at the result, the error text and the stack size. The two ways in report
// failure differently: runFunction returns false and leaves a message in getError, while
// callFunction throws. Handlers receive no pointer to the interpreter or the test, so they share
// state with the tests through file-level variables, which must be set before the script starts.
ScriptInterpreter* stopTarget = nullptr;
// Shows which of two handlers registered under one name really ran, as secondHandler does not
// touch it.
int firstHandlerCalls = 0;

void firstHandler(std::vector<ScriptValue>*, ScriptValue* result, int)
{
    ++firstHandlerCalls;
    result->setInt(1);
}

void secondHandler(std::vector<ScriptValue>*, ScriptValue* result, int) { result->setInt(2); }

// Asks for the stop from inside a running script, on the same thread. stopTarget must point at the
// running interpreter by then.
void stopHandler(std::vector<ScriptValue>*, ScriptValue*, int) { stopTarget->requestStop(); }

// Gives registerFunction the writable string it needs and drops both the upper-case name and the
// success flag, so it suits names known to be free.
void registerAs(ScriptInterpreter& interpreter, const char* name, BuiltinFunction handler)
{
    std::string text = name;
    interpreter.registerFunction(text, handler);
}

} // namespace

TEST(HostInterface, FreshInterpreterReportsNoError)
{
    ScriptInterpreter interpreter;
    // The text is a message, " : " and a detail; with no detail the separator still stands at the
    // end.
    EXPECT_EQ("No error. : ", interpreter.getError());
}

TEST(HostInterface, RegisteringANameTwiceFailsAndKeepsTheFirst)
{
    ScriptInterpreter interpreter;
    std::string name = "print";
    EXPECT_TRUE(interpreter.registerFunction(name, firstHandler));
    // The caller's own string is turned to upper case, which is why "print" and "Print" collide
    // below.
    EXPECT_EQ("PRINT", name);
    std::string again = "Print";
    EXPECT_FALSE(interpreter.registerFunction(again, secondHandler));
    EXPECT_EQ("function redefined : PRINT", interpreter.getError());

    firstHandlerCalls = 0;
    ASSERT_TRUE(interpreter.parseText("FUNCTION Main\n  x = print()\nEND FUNCTION\n"));
    // runFunction accepts a name in any case.
    EXPECT_TRUE(interpreter.runFunction("mAiN"));
    EXPECT_EQ(1, firstHandlerCalls);
}

// Globals and host functions share one set of names, so the script must be parsed first for its
// DIM to take the name.
TEST(HostInterface, RegisteringTheNameOfAGlobalFails)
{
    ScriptInterpreter interpreter;
    ASSERT_TRUE(interpreter.parseText("DIM Score\n"));
    std::string name = "score";
    EXPECT_FALSE(interpreter.registerFunction(name, firstHandler));
    EXPECT_EQ("function redefined : SCORE", interpreter.getError());
}

// The last error stays until another replaces it. Success has to be read from the return value,
// never from an empty error text.
TEST(HostInterface, MissingFileIsReportedAndLaterSuccessKeepsTheText)
{
    ScriptInterpreter interpreter;
    EXPECT_FALSE(interpreter.loadFile("./script/no-such-main.tbs"));
    EXPECT_EQ("Failed to open file. : ./script/no-such-main.tbs", interpreter.getError());
    EXPECT_TRUE(interpreter.parseText("FUNCTION Main\nEND FUNCTION\n"));
    EXPECT_EQ("Failed to open file. : ./script/no-such-main.tbs", interpreter.getError());
    EXPECT_TRUE(interpreter.runFunction("Main"));
    EXPECT_EQ("Failed to open file. : ./script/no-such-main.tbs", interpreter.getError());
}

TEST(HostInterface, PathThatOpensButCannotBeReadIsReportedNotThrown)
{
    // A directory opens for reading but gives no text; an import names one
    // as easily as a main script path does.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tamber-dir-as-script.tbs";
    // Does not fail if the directory is left over from an earlier run.
    std::filesystem::create_directories(dir);
    ScriptInterpreter interpreter;
    EXPECT_FALSE(interpreter.loadFile(dir.string()));
    EXPECT_EQ("Failed to open file. : " + dir.string(), interpreter.getError());
    std::filesystem::remove(dir);

    // A FIFO that nobody writes: refused at once instead of waited on.
    const std::filesystem::path fifo = std::filesystem::temp_directory_path() /
                                       ("tamber-fifo-as-script-" + std::to_string(getpid()) + ".tbs");
    // Must succeed for the next check to mean anything: a path that does not exist gives the same
    // "Failed to open file." text. The process id in the name keeps runs from colliding, as mkfifo
    // fails on an existing path.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(interpreter.loadFile(fifo.string()));
    EXPECT_EQ("Failed to open file. : " + fifo.string(), interpreter.getError());
    std::filesystem::remove(fifo);
    // This device opens and reads without error but never reaches an end, so reading until the end
    // of the file would not finish.
    EXPECT_FALSE(interpreter.loadFile("/dev/zero"));
    EXPECT_EQ("Failed to open file. : /dev/zero", interpreter.getError());
}

TEST(HostInterface, ToUpperChangesOnlyLetters)
{
    std::string text = "onKill_2.x";
    ScriptInterpreter::toUpper(text);
    EXPECT_EQ("ONKILL_2.X", text);
}

// Arguments are pushed in parameter order and their count is passed along: 3, 4, 5 become id, x,
// y, and 3 * 100 + 4 * 10 + 5 = 345.
TEST(HostInterface, CallFunctionTakesTheHostsArguments)
{
    ScriptInterpreter interpreter;
    ASSERT_TRUE(interpreter.parseText("FUNCTION OnKill(id, x, y)\n  OnKill = id * 100 + x * 10 + y\nEND FUNCTION\n"));
    std::vector<ScriptValue>* stack = interpreter.getStack();
    for (int v : {3, 4, 5}) {
        ScriptValue value;
        value.setInt(v);
        stack->push_back(value);
    }
    ScriptValue result = interpreter.callFunction("ONKILL", 3);
    EXPECT_EQ(ScriptValue::Integer, result.type);
    EXPECT_EQ(345, result.intValue);
    // The call does not pop the arguments; a host that forgets to do so grows the stack with every
    // event.
    EXPECT_EQ(3u, stack->size());
}

TEST(HostInterface, StackIsCutBackAfterARuntimeError)
{
    ScriptInterpreter interpreter;
    // Deep(5) calls down to n = 0 and divides by zero there, with six calls of Deep open, each
    // with its parameter and three locals. All of that has to come off the stack although no call
    // returned normally.
    ASSERT_TRUE(interpreter.parseText(
        "FUNCTION Deep(n)\n"
        "  DIM a, b, c\n"
        "  IF n = 0 THEN\n"
        "    Deep = 1 / n\n"
        "  ELSE\n"
        "    Deep = Deep(n - 1)\n"
        "  END IF\n"
        "END FUNCTION\n"
        "FUNCTION Main\n"
        "  x = Deep(5)\n"
        "END FUNCTION\n"
        "FUNCTION OnKill(id, x, y)\n"
        "  OnKill = Deep(id)\n"
        "END FUNCTION\n"));
    std::vector<ScriptValue>* stack = interpreter.getStack();
    EXPECT_FALSE(interpreter.runFunction("Main"));
    EXPECT_EQ(0u, stack->size());

    // The host's own arguments stay for the host to pop.
    for (int v : {2, 0, 0}) {
        ScriptValue value;
        value.setInt(v);
        stack->push_back(value);
    }
    // Unlike runFunction, callFunction lets the error out as an exception, so an event dispatcher
    // must catch it.
    EXPECT_THROW(interpreter.callFunction("ONKILL", 3), TamberRuntimeException);
    EXPECT_EQ(3u, stack->size());
}

TEST(HostInterface, StopRequestEndsARunningScript)
{
    ScriptInterpreter interpreter;
    stopTarget = &interpreter;
    registerAs(interpreter, "StopNow", stopHandler);
    ASSERT_TRUE(interpreter.parseText(
        "FUNCTION Main\n"
        "  StopNow\n"
        "  DO\n"
        "  LOOP\n"
        "END FUNCTION\n"));
    EXPECT_FALSE(interpreter.runFunction("Main"));
    // The stop is seen before the next statement, the DO loop.
    EXPECT_EQ("At line 3 : MAIN: Script stopped : DO", interpreter.getError());
    EXPECT_EQ(0u, interpreter.getStack()->size());
    // The interpreter dies with this test, so the pointer would dangle if it were kept.
    stopTarget = nullptr;
}

TEST(HostInterface, StepBudgetEndsAnEndlessLoop)
{
    ScriptInterpreter interpreter;
    // Set before the run, since the loop's condition is constant and nothing in the script leaves
    // it.
    interpreter.setStepBudget(10000);
    ASSERT_TRUE(interpreter.parseText(
        "FUNCTION Main\n"
        "  WHILE 1\n"
        "    x = x + 1\n"
        "  WEND\n"
        "END FUNCTION\n"));
    EXPECT_FALSE(interpreter.runFunction("Main"));
    // The text is the same as for a stop request. Which statement uses up the budget is left open,
    // so the line and the last part are not compared.
    EXPECT_NE(std::string::npos, interpreter.getError().find("MAIN: Script stopped : ")) << interpreter.getError();
    // The budget is per top-level call: a short script runs again afterwards.
    ASSERT_TRUE(interpreter.parseText("FUNCTION Short\n  Short = 1\nEND FUNCTION\n"));
    EXPECT_TRUE(interpreter.runFunction("Short"));
}
