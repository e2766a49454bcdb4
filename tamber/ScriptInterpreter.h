#pragma once

#include "tamber/BuiltinFunction.h"
#include "tamber/ControlCode.h"
#include "tamber/ScriptToken.h"
#include "tamber/ScriptValue.h"
#include "tamber/Sentence.h"
#include "tamber/StackBudget.h"
#include "tamber/TamberRuntimeException.h"
#include "tamber/TamberSyntaxException.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// The Tamber interpreter: loads source files (with their imports) into its
// function and global tables, and runs script functions by name on its value
// stack. One instance is used by one thread at a time; only requestStop may
// be called from another thread.
//
// Run-time errors of this implementation beyond the language's own:
//   "Division by zero" (integer / or MOD by 0), "Integer overflow" (the most
//   negative integer / -1), "Too many parameters", "Function not found" (also
//   for a forward call that no definition took over), "Recursion too deep"
//   (more than maxCallDepth nested script calls, or nesting beyond what the
//   thread's stack holds, see StackBudget), "String too long" (+ beyond
//   maxStringLength), "Script stopped" (after requestStop, or when the step
//   budget is spent).
// Syntax errors beyond the language's own: "Syntax error: missing ')' for"
//   (an unclosed "(" with two operands), "Nesting too deep" (blocks, calls
//   or imports nested beyond what the thread's stack holds), "Too many local
//   variables" (more than 32767 in one function), and an import cycle,
//   reported by the IMPORT as a failed include whose detail is "Circular
//   import of the file : " + path.
// Loading: only a regular file is read ("Failed to open file." for a FIFO, a
//   device or a directory, which are never waited on), and a source of more
//   than 64 MiB is refused with "The file is too large to load.".
class ScriptInterpreter {
public:
    // Nested script calls allowed before "Recursion too deep". The game's
    // script thread has a stack that holds them; on a smaller stack, nesting
    // deeper than it holds is refused earlier (StackBudget).
    static constexpr int maxCallDepth = 2000;
    // The longest string that + builds ("String too long" beyond), so that
    // a runaway script fails instead of exhausting memory.
    static constexpr std::size_t maxStringLength = 64u * 1024u * 1024u;

    ScriptInterpreter();
    ~ScriptInterpreter();
    ScriptInterpreter(const ScriptInterpreter&) = delete;
    ScriptInterpreter& operator=(const ScriptInterpreter&) = delete;

    // Host interface.
    bool registerFunction(std::string& name, BuiltinFunction handler);
    bool loadFile(const std::string& path);
    std::string getError() const;
    bool runFunction(const std::string& name);
    std::vector<ScriptValue>* getStack();
    static void toUpper(std::string& text);
    ScriptValue callFunction(const std::string& name, int argc);

    // Ends the running script (from any thread): the next statement or loop
    // pass throws "Script stopped". The request stays in force.
    void requestStop();
    // Bounds each top-level call (runFunction, callFunction from the host) to
    // this many statements and loop passes; 0, the default, sets no bound.
    void setStepBudget(std::uint64_t steps);

    // Tokenizes a whole source text and parses it into the tables.
    bool parseText(const std::string& text);

    void setError(const std::string& message, const std::string& detail, int line);

private:
    // Marks the constant 0 that a unary minus subtracts from, in its `op`.
    static constexpr int unaryMinusMark = -50;

    // Tokenizer.
    void addToken(int line, const std::string& text);

    // Program structure.
    const ScriptToken& peekToken();
    const ScriptToken* peekSecondToken() const;
    void popToken();
    void expectToken(int type, const char* message);
    void expectNewLine();
    bool parseProgram();
    void parseDim(Sentence* scope);
    void parseConst();
    void parseFunction();
    void parseImport();
    ScriptValue* findVariable(Sentence* node, const std::string& name, bool create);

    // Expressions.
    Sentence* parseExpression(Sentence* parent);
    void parseArguments(Sentence* call);
    static int operatorPriority(const std::string& text);
    Sentence* makeOperator(const std::string& text, std::vector<Sentence*>& operands, int line);

    // Statements.
    void parseBlock(Sentence* block);
    Sentence* parseBody(Sentence* parent);
    Sentence* parseWordStatement(Sentence* block, Sentence* node);
    void parseIf(Sentence* node);
    void parseExit(Sentence* node);
    void parseFor(Sentence* block, Sentence* node);
    void parseDo(Sentence* block, Sentence* node);
    void parseWhile(Sentence* block, Sentence* node);
    void parseSelect(Sentence* block, Sentence* node);

    // Execution and evaluation.
    // Calls run with their result written into `result`, which arrives
    // undefined and is no entry of the value stack.
    void invoke(Sentence* callee, const std::string& name, int argc, ScriptValue& result);
    ControlCode execute(Sentence* statement);
    ControlCode runLoop(Sentence* loop);
    ScriptValue* lookupVariable(Sentence* node, const std::string& name)
    {
        if (node->binding == Sentence::BoundLocal)
            return &stack[frameBase + static_cast<std::size_t>(node->boundSlot)];
        if (node->binding == Sentence::BoundGlobal)
            return node->boundGlobal;
        return resolveVariable(node, name);
    }
    ScriptValue* resolveVariable(Sentence* node, const std::string& name);
    void evaluateCall(Sentence* call, ScriptValue& result);
    [[gnu::noinline]] void pushArgument(Sentence* argument);
    [[gnu::noinline]] void executeCall(Sentence* statement);
    [[gnu::noinline]] ControlCode executeSelect(Sentence* statement);
    ScriptValue evaluate(Sentence* node);
    // The value of an expression: a variable's storage, a constant's value,
    // or `scratch` (which arrives undefined) holding what was computed.
    const ScriptValue& evaluateRef(Sentence* node, ScriptValue& scratch)
    {
        if (node->kind == VariableNode)
            return *lookupVariable(node, node->text);
        if (node->kind == ConstantNode && node->value != nullptr)
            return *node->value;
        if (node->kind == OperatorNode)
            evaluateOperator(node, scratch);
        else if (node->kind == CallNode)
            evaluateCall(node, scratch);
        else
            scratch = evaluate(node);
        return scratch;
    }
    bool isCallFree(Sentence* node)
    {
        if (node == nullptr || node->calls == Sentence::CallsNone)
            return true;
        return node->calls == Sentence::CallsUnknown && findCalls(node);
    }
    [[gnu::noinline]] bool findCalls(Sentence* node);
    // The storage of a variable operand or the value of a constant one;
    // none for operands that must be computed.
    const ScriptValue* simpleOperand(Sentence* node)
    {
        if (node->kind == VariableNode)
            return lookupVariable(node, node->text);
        if (node->kind == ConstantNode)
            return node->value;
        return nullptr;
    }
    void evaluateOperator(Sentence* node, ScriptValue& result);
    [[gnu::noinline]] void evaluateBoth(Sentence* node, int op, ScriptValue& result);
    static void setForTest(Sentence* test, const ScriptValue& step);
    [[gnu::noinline]] void startForTest(Sentence* test);
    bool isTrue(Sentence* condition);
    [[gnu::noinline]] bool isTrueComputed(Sentence* condition);
    // The whole value; the text of a non-string value is never read before
    // toString writes it again, so it need not be carried over.
    static void assignValue(ScriptValue& target, ScriptValue&& value)
    {
        if (value.type == ScriptValue::String)
            target = std::move(value);
        else
            target.copyNumbers(value);
    }
    [[gnu::noinline]] void applyOperator(Sentence* node, int op, const ScriptValue& left, const ScriptValue& right, ScriptValue& result);
    bool assignInPlace(Sentence* statement);
    [[gnu::noinline]] void assignPlain(ScriptValue* target, const ScriptValue* left, const ScriptValue* right,
                                       Sentence* expression);
    [[gnu::noinline]] void assignFloat(ScriptValue* target, const ScriptValue* left, const ScriptValue* right,
                                       Sentence* expression);
    [[gnu::noinline]] void assignComputedPlain(ScriptValue* target, const ScriptValue* left,
                                               const ScriptValue* right, Sentence* expression);
    [[gnu::noinline]] void findShape(Sentence* holder, Sentence* operation);
    const ScriptValue* leftOperand(const Sentence* holder)
    {
        return holder->leftSlot >= 0 ? &stack[frameBase + static_cast<std::size_t>(holder->leftSlot)]
                                     : holder->leftFixed;
    }
    const ScriptValue* rightOperand(const Sentence* holder)
    {
        return holder->rightSlot >= 0 ? &stack[frameBase + static_cast<std::size_t>(holder->rightSlot)]
                                      : holder->rightFixed;
    }
    [[gnu::noinline]] void assignComputed(Sentence* statement);
    [[gnu::noinline]] ControlCode executeOther(Sentence* statement);
    void freeExpression(Sentence* node);
    void checkStep(Sentence* statement)
    {
        if (interrupts.load(std::memory_order_relaxed) != 0)
            countStep(statement);
    }
    void countStep(Sentence* statement);
    ControlCode executeBlock(Sentence* block);
    ControlCode runStatements(Sentence* block);
    [[noreturn]] void throwArithmetic(Sentence* node, const char* message);

    // Takes the calling thread's nesting budget; done where a load or a
    // top-level call begins, since the thread may differ from the last one.
    void markStackLimit() { stackLimit = StackBudget::limit(); }
    bool stackExhausted() const
    {
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < stackLimit;
    }
    void checkParseDepth();
    void checkRunDepth(Sentence* node)
    {
        if (stackExhausted())
            throwTooDeep(node);
    }
    [[noreturn, gnu::noinline]] void throwTooDeep(Sentence* node);

    // Ownership of everything the parse builds.
    Sentence* newNode(Sentence* parent);
    Sentence* newStatement(Sentence* parent, Sentence* prev, Sentence* next, int line, const std::string& text);
    ScriptValue* newValue();
    void deleteNode(Sentence* node);
    void deleteValue(ScriptValue* value);

    std::deque<ScriptToken>* tokens = nullptr;
    std::map<std::string, Sentence*> functions;
    std::map<std::string, ScriptValue*> globals;
    std::string lastError;
    std::vector<ScriptValue> stack;

    std::unordered_set<Sentence*> ownedNodes;
    std::unordered_set<ScriptValue*> ownedValues;
    // Identities (device, inode) of the files whose load is under way, to
    // refuse an import cycle.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> filesLoading;

    // Run state: index of slot 0 of the running function's frame, nesting of
    // script calls, and the stop request with the step budget.
    std::size_t frameBase = 0;
    // The lowest stack address nesting may reach on the running thread.
    std::uintptr_t stackLimit = 0;
    int callDepth = 0;
    // Bit StopBit: requestStop was called; bit BudgetBit: a step budget is
    // set. One word, so that a statement costs one test while neither is.
    enum : std::uint8_t { StopBit = 1, BudgetBit = 2 };
    std::atomic<std::uint8_t> interrupts{0};
    std::uint64_t stepBudget = 0;
    std::uint64_t stepsLeft = 0;
};
