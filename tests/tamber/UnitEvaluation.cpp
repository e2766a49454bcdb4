// The evaluator's fast paths against the language's rules: each program runs
// Main and prints; the fast paths (integer operands, x = x + y, conditions
// over plain operands, the once-evaluated SELECT selector) must give exactly
// what the general rules give. Also the limits that keep a runaway or
// hostile script from crashing its thread.

#include "tamber/ScriptInterpreter.h"
#include "tests/tamber/PrintCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs small scripts and compares everything they produce, as one text, with the text the
// language's rules call for. Each row of the table goes through run(), which builds a fresh
// interpreter, hooks up print and count(), parses the source and runs Main. Load and run errors
// come back in the same text as printed output, so a row can expect values followed by an error.
// The limit tests skip the table and call run() with recursive or generated sources. The call
// counter is the state the programs share, and run() clears it first.
int counter = 0;

// count(): how often it has been called, this call included.
void countBuiltin(std::vector<ScriptValue>*, ScriptValue* result, int)
{
    // Counting before storing makes the first call return 1, which is the value that selects CASE
    // 1 in SelectorIsEvaluatedOnce; a second evaluation of the selector would make the later print
    // show more than 2.
    result->setInt(++counter);
}

// One script with its whole expected output, final newline included. The name becomes part of a
// test name, so it must be unique and hold only letters, digits or underscores.
struct ProgramCase {
    const char* name;
    const char* source;
    const char* expected;
};

// Runs one program from source to captured text. Nothing but the counter outlives the call, so
// programs cannot see each other's globals or functions.
std::string run(const std::string& source)
{
    // Without this reset, the values count() returns would depend on which tests ran earlier in
    // the process.
    counter = 0;
    ScriptInterpreter interpreter;
    capturePrint(interpreter);
    // registerFunction takes a string it can rewrite, so the name needs a variable and not a
    // literal.
    std::string count = "count";
    interpreter.registerFunction(count, countBuiltin);
    // An endless loop then ends with an error text that fails the comparison, instead of hanging
    // the test run. The budget must stay large enough for the string and recursion limits to be
    // reached first.
    interpreter.setStepBudget(1000000);
    // The parse result is handed on, so a source that does not load yields a "load error:" text,
    // as the unclosed parenthesis row expects.
    return runMain(interpreter, interpreter.parseText(source));
}

// Many rows turn on the left operand choosing the kind of arithmetic. With x = 1 and f = 2.7, x +
// f is 1 + 2 = 3, while f + 3 is 5.7. In R(100, 1, 2, 0) the first operand is an integer, so each
// "/" counts as 0 and the sum is 1 + 0 + 2 + 0 + 100 = 103; with "p" and "q" the same expression
// joins text. Equality and order differ too: "1x" = 1 is false, yet "1x" < 2 is true.
const ProgramCase programCases[] = {
    {"IncrementOfUndefinedStaysUndefined",
     "FUNCTION Main\n  DIM x\n  x = x + 1\n  print x\n  y = 1 + x\n  print y\nEND FUNCTION\n",
     "undefined\n1\n"},
    {"IntegerPlusFloatVariableTruncates",
     "FUNCTION Main\n  x = 1, f = 2.7\n  x = x + f\n  print x\n  f = f + x\n  print f\nEND FUNCTION\n",
     "3\n5.700000\n"},
    {"StringGrowsInPlaceAndByItself",
     "FUNCTION Main\n  s = \"ab\", n = 5\n  s = s + \"c\"\n  s = s + n\n  s = s + s\n  t = s + \"!\"\n"
     "  print s, t\nEND FUNCTION\n",
     "abc5abc5 abc5abc5!\n"},
    {"GlobalGrowsInPlace",
     "DIM g\nFUNCTION Main\n  g = \"x\"\n  FOR i = 1 TO 3\n    g = g + i\n  NEXT\n  print g\nEND FUNCTION\n",
     "x123\n"},
    {"LeftOperandIsReadBeforeACallChangesIt",
     "DIM g\nFUNCTION Bump\n  g = 100\n  Bump = 1\nEND FUNCTION\n"
     "FUNCTION Main\n  g = 5\n  g = g + Bump()\n  print g\nEND FUNCTION\n",
     "6\n"},
    {"IntegerOperatorsWrap",
     "FUNCTION Main\n  a = 2147483647, b = -2147483647 - 1\n  a = a + 1\n  print a, b - 1, b * -1, 65536 * 65536\n"
     "END FUNCTION\n",
     "-2147483648 2147483647 -2147483648 0\n"},
    {"ComparisonsByOperandType",
     "FUNCTION Main\n  a = 5, s = \"5\", f = 2.5\n  print a = s, s = a, a <> s, a < 6, f < 3, \"abc\" < \"abd\"\n"
     "END FUNCTION\n",
     "1 1 0 1 1.000000 0\n"},
    {"ConditionsOverPlainOperands",
     "FUNCTION Main\n  a = 1, f = 0.5, s = \"1x\"\n  IF a THEN\n    print \"a\"\n  END IF\n  IF f THEN\n    print \"f\"\n"
     "  ELSE\n    print \"not f\"\n  END IF\n  IF s = 1 THEN\n    print \"s=1\"\n  ELSE\n    print \"s<>1\"\n  END IF\n"
     "  IF s < 2 THEN\n    print \"s<2\"\n  END IF\nEND FUNCTION\n",
     "a\nnot f\ns<>1\ns<2\n"},
    {"UnaryMinusKeepsFloats",
     "CONST N = -2.5\nFUNCTION Main\n  f = 1.5, i = 3\n  print N, -f, -i, 0 - f, -(f * 2)\nEND FUNCTION\n",
     "-2.500000 -1.500000 -3 -1 -3.000000\n"},
    {"OperatorsOfOnePriorityAssociateLeft",
     "FUNCTION Main\n  print 10 - 2 * 3 + 1, 8 - 4 * 2 - 1, 2 * 3 - 4 - 5, 100 / 10 / 5, 1 + 2 * 3 - 4 / 2\nEND FUNCTION\n",
     "5 -1 -3 2 5\n"},
    {"ForWithVariableAndComputedSteps",
     "FUNCTION Down\n  Down = -2\nEND FUNCTION\n"
     "FUNCTION Main\n  s = -1\n  FOR i = 3 TO 1 STEP s\n    print i\n  NEXT\n  print \"after\", i\n"
     "  FOR j = 6 TO 1 STEP Down()\n    print j\n  NEXT\n  h = -0.5\n  n = 0\n  FOR k = 1.0 TO 0 STEP h\n    n = n + 1\n  NEXT\n"
     "  print n, k\n  z = 0, m = 0\n  FOR q = 1 TO 2 STEP z\n    m = m + 1\n    IF m = 5 THEN\n      EXIT FOR\n    END IF\n  NEXT\n"
     "  print m\nEND FUNCTION\n",
     "3\n2\n1\nafter 0\n6\n4\n2\n3 -0.500000\n5\n"},
    {"SelectorIsEvaluatedOnce",
     "FUNCTION Main\n  SELECT CASE count()\n    CASE 3, 2\n      print \"no\"\n    CASE 5\n      print \"no\"\n"
     "    CASE 1\n      print \"one\"\n  END SELECT\n  print count()\nEND FUNCTION\n",
     "one\n2\n"},
    {"SelectInsideRecursion",
     "FUNCTION F(n)\n  F = 0\n  SELECT CASE n\n    CASE 0\n      F = 100\n    CASE 1, 2, 3\n      F = n + F(n - 1)\n  END SELECT\n"
     "END FUNCTION\nFUNCTION Main\n  print F(3)\nEND FUNCTION\n",
     "106\n"},
    {"DoWithoutConditionRunsUntilExit",
     "FUNCTION Main\n  i = 0\n  DO\n    i = i + 1\n    IF i = 3 THEN\n      EXIT DO\n    END IF\n  LOOP\n  print i\n"
     "END FUNCTION\n",
     "3\n"},
    {"DivisionErrorsAtRunTime",
     "FUNCTION Half(x)\n  Half = x / 0\nEND FUNCTION\nFUNCTION Main\n  print 7 MOD -1, (-2147483647 - 1) MOD -1\n"
     "  print Half(4)\nEND FUNCTION\n",
     "0 0\nrun error: At line 1 : HALF: Division by zero : /\n"},
    {"MostNegativeDividedByMinusOne",
     "FUNCTION Main\n  m = -2147483647 - 1\n  print m / -1\nEND FUNCTION\n",
     "run error: At line 1 : MAIN: Integer overflow : /\n"},
    {"StringGrowthIsBounded",
     "FUNCTION Main\n  s = \"x\"\n  DO\n    s = s + s\n  LOOP\nEND FUNCTION\n",
     "run error: At line 1 : MAIN: String too long : +\n"},
    {"OwnNameWithParenthesisIsACall",
     "FUNCTION Sum(n)\n  IF n > 0 THEN\n    Sum = n + Sum(n - 1)\n  ELSE\n    Sum = 0\n  END IF\nEND FUNCTION\n"
     "FUNCTION Main\n  print Sum(100)\nEND FUNCTION\n",
     "5050\n"},
    {"ArgumentsSeeTheCallersFrame",
     "FUNCTION Add(a, b)\n  Add = a + b\nEND FUNCTION\nFUNCTION Main\n  x = 1, y = 10\n  print Add(Add(x, y), Add(y, x + y))\n"
     "END FUNCTION\n",
     "32\n"},
    {"IntegerOperatorsOverVariables",
     "FUNCTION Main\n  a = 7, b = 3, n = -7, z = 0, m = -1, lo = -2147483647 - 1\n"
     "  print a MOD b, n MOD 2, a MOD m, lo MOD m, a / b, n / 2, a / m, z / a\n"
     "  print a AND b, a OR 8, a XOR b, NOT z, NOT a, a MOD b * 10 + a / b\nEND FUNCTION\n",
     "1 -1 0 0 2 -3 -7 0\n3 15 4 1 0 12\n"},
    {"FloatOperatorsOverVariables",
     "FUNCTION Main\n  f = 2.5, g = 0.5, i = 2, s = \"1.5\"\n"
     "  print f * i, f / i, f - g, f + s, f < i, f >= 2.5, f > g, i + f, i * f\n"
     "  h = f * f\n  k = f + i\n  e = f / 0\n  print h, k, e > 1000000, f = g, f AND 3, f MOD i\nEND FUNCTION\n",
     "5.000000 1.250000 2.000000 4.000000 0.000000 1.000000 1.000000 4 4\n"
     "6.250000 4.500000 1.000000 0 2 0\n"},
    {"ComputedLeftOperandsOfEveryType",
     "FUNCTION Two\n  Two = 2\nEND FUNCTION\n"
     "FUNCTION Main\n  n = 5, f = 1.5, s = \"ab\"\n"
     "  t = s + n + \"!\" + f\n  u = (s + n) = \"ab5\"\n  v = n * 2 + Two() * f - 1\n  w = Two() + n + s\n"
     "  print t, s, u, v, w\nEND FUNCTION\n",
     "ab5!1.500000 ab 1 11 7\n"},
    {"LocalLeftOperandSurvivesTheStackGrowingUnderACall",
     "FUNCTION Deep(n)\n  DIM a, b, c, d, e, f, g, h\n  IF n > 0 THEN\n    Deep = Deep(n - 1) + 1\n  ELSE\n"
     "    Deep = 0\n  END IF\nEND FUNCTION\n"
     "FUNCTION Main\n  x = \"left \", y = 7\n  z = x + Deep(300)\n  q = y + Deep(300)\n  print z, q\nEND FUNCTION\n",
     "left 300 307\n"},
    {"ArgumentsCopiedFromFramesAsTheStackGrows",
     "FUNCTION R(n, a, b, c)\n  IF n = 0 THEN\n    R = a + \"/\" + b + \"/\" + c\n  ELSE\n"
     "    R = R(n - 1, b, a, c + 1) + \"\"\n  END IF\nEND FUNCTION\n"
     "FUNCTION Main\n  print R(257, \"p\", \"q\", 0)\n  print R(100, 1, 2 * 3 - 4, 0)\nEND FUNCTION\n",
     "q/p/257\n103\n"},
    {"UnclosedParenthesisIsASyntaxError",
     "FUNCTION Main\n  x = 1 (2\nEND FUNCTION\n",
     "load error: At line 2 : Syntax error: missing ')' for : (\n"},
};

} // namespace

class UnitEvaluation : public testing::TestWithParam<ProgramCase> {};

// Runs once for each row of the table, so one wrong result does not hide the others.
TEST_P(UnitEvaluation, GivesTheRulesResult)
{
    // The expected text is a char pointer but run() returns a std::string, so the comparison is by
    // content and not by address.
    EXPECT_EQ(GetParam().expected, run(GetParam().source));
}

// The generator turns the row's name into the test's suffix, so a failure names the program and a
// filter can run a single row. Without it the rows would be known by index, which shifts when a
// row is inserted.
INSTANTIATE_TEST_SUITE_P(Programs, UnitEvaluation, testing::ValuesIn(programCases),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// Holds the recursion limit from both sides: lowering it too far breaks the first check, and
// losing it breaks the second.
TEST(UnitEvaluationLimits, DeepRecursionWorksAndRunawayRecursionFails)
{
    // D(0) is 0 and each return adds 1, so D(1500) prints 1500 only if every level kept its own n
    // and result.
    EXPECT_EQ("1500\n", run("FUNCTION D(n)\n  IF n = 0 THEN\n    D = 0\n  ELSE\n    D = D(n - 1) + 1\n  END IF\n"
                            "END FUNCTION\nFUNCTION Main\n  print D(1500)\nEND FUNCTION\n"));
    // R has no end case. The depth limit must stop it before the step budget does, since the
    // budget would give a different message, and before the thread's own stack runs out.
    EXPECT_EQ("run error: At line 0 : R: Recursion too deep : R\n",
              run("FUNCTION R(n)\n  R = R(n + 1)\nEND FUNCTION\nFUNCTION Main\n  print R(1)\nEND FUNCTION\n"));
}

// Covers nesting met while parsing. None of the blocks or calls is ever closed, so the parser has
// to give up on depth while still going down, not on a missing END IF or parenthesis at the end.
TEST(UnitEvaluationLimits, DeeplyNestedSourceIsRefusedNotCrashed)
{
    // Far more nesting than the stack budget allows, in blocks and in the
    // arguments of calls.
    std::string blocks = "FUNCTION Main\n";
    std::string calls = "FUNCTION Main\n  x = ";
    // After two rounds the sources read "IF 1 THEN" twice and "x = count(count(".
    for (int i = 0; i < 200000; ++i) {
        blocks += "IF 1 THEN\n";
        calls += "count(";
    }
    const std::string blockResult = run(blocks);
    // Just the phrase is matched, so the place where the parser gives up may move when its limits
    // change. The full text is printed on failure.
    EXPECT_NE(std::string::npos, blockResult.find("Nesting too deep")) << blockResult;
    const std::string callResult = run(calls);
    EXPECT_NE(std::string::npos, callResult.find("Nesting too deep")) << callResult;
}

// Here the source is well formed, so the depth has to be caught while the expression is evaluated.
TEST(UnitEvaluationLimits, DeeplyNestedExpressionIsRefusedNotCrashed)
{
    std::string source = "FUNCTION Main\n  x = 1\n  print ";
    // Two rounds would give x + (x + (x)) once closed. Each parenthesis holds the right operand of
    // the addition before it, so no addition can finish until the innermost x is reached.
    for (int i = 0; i < 200000; ++i)
        source += "x + (";
    source += "x";
    // As many closing parentheses as were opened; one too few would end in a syntax error and
    // never test evaluation.
    source += std::string(200000, ')');
    source += "\nEND FUNCTION\n";
    // The "run error" prefix shows that loading passed. The message is the one runaway calls get,
    // with MAIN named although no function calls itself.
    EXPECT_EQ("run error: At line 0 : MAIN: Recursion too deep : MAIN\n", run(source));
}
