// Statement execution and function calls: frames on the value stack, control
// codes, variable storage at run time.

#include "tamber/OperatorTable.h"
#include "tamber/ScriptInterpreter.h"

#include <cstdio>

ScriptValue ScriptInterpreter::callFunction(const std::string& name, int argc)
{
    auto found = functions.find(name);
    if (found == functions.end() || found->second == nullptr)
        throw TamberRuntimeException("Function not found", name, name, 0);
    if (callDepth > 0)
        return invoke(found->second, name, argc);

    // A top-level call: a run-time error cuts the value stack back to its
    // size before the call, whatever the interrupted frames had pushed.
    const std::size_t sizeBefore = stack.size();
    const std::size_t baseBefore = frameBase;
    stepsLeft = stepBudget;
    try {
        return invoke(found->second, name, argc);
    } catch (...) {
        if (stack.size() > sizeBefore)
            stack.resize(sizeBefore);
        frameBase = baseBefore;
        callDepth = 0;
        throw;
    }
}

ScriptValue ScriptInterpreter::invoke(Sentence* callee, const std::string& name, int argc)
{
    ScriptValue result;
    if (callee->kind == BuiltinNode) {
        if (callee->handler != nullptr)
            callee->handler(&stack, &result, argc);
        return result;
    }
    if (callee->kind != FunctionNode)
        throw TamberRuntimeException("Not a valid function", name, name, 0);
    // A forward call that no definition took over (after a failed load).
    if (callee->line == -1)
        throw TamberRuntimeException("Function not found", name, name, 0);
    if (argc > callee->paramCount)
        throw TamberRuntimeException("Too many parameters", name, name, 0);
    if (callDepth >= maxCallDepth)
        throw TamberRuntimeException("Recursion too deep", name, name, 0);

    const std::size_t savedBase = frameBase;
    frameBase = stack.size() - static_cast<std::size_t>(argc);
    stack.resize(frameBase + static_cast<std::size_t>(callee->localCount));
    ++callDepth;

    for (Sentence* statement : callee->statements) {
        if (execute(statement) == ControlCode::LeaveFunction)
            break;
    }

    ScriptValue* returned = lookupVariable(callee, callee->text);
    if (callee->binding == Sentence::BoundLocal)
        result = std::move(*returned);
    else
        result = *returned;

    stack.resize(frameBase + static_cast<std::size_t>(argc));
    frameBase = savedBase;
    --callDepth;
    return result;
}

void ScriptInterpreter::checkStep(Sentence* statement)
{
    bool stop = stopRequested.load(std::memory_order_relaxed);
    if (!stop && stepBudget != 0) {
        if (stepsLeft == 0)
            stop = true;
        else
            --stepsLeft;
    }
    if (stop) {
        const std::string where = statement->function != nullptr ? statement->function->text : std::string();
        throw TamberRuntimeException("Script stopped", statement->text, where, statement->line);
    }
}

ControlCode ScriptInterpreter::execute(Sentence* statement)
{
    checkStep(statement);
    switch (statement->kind) {
    case FunctionNode:
    case VariableNode:
        return ControlCode::Normal;
    case AssignmentNode: {
        if (assignInPlace(statement))
            return ControlCode::Normal;
        ScriptValue value = evaluate(statement->expr);
        *lookupVariable(statement, statement->text) = std::move(value);
        return ControlCode::Normal;
    }
    case IfNode: {
        ScriptValue scratch;
        if (evaluateRef(statement->expr, scratch).toInt() != 0)
            return execute(statement->body);
        if (statement->elseBody != nullptr)
            return execute(statement->elseBody);
        return ControlCode::Normal;
    }
    case LoopNode:
        return runLoop(statement);
    case BlockNode:
        for (Sentence* inner : statement->statements) {
            ControlCode code = execute(inner);
            if (code != ControlCode::Normal)
                return code;
        }
        return ControlCode::Normal;
    case CallNode:
        evaluateCall(statement);
        return ControlCode::Normal;
    case OperatorNode:
        std::printf("run eval %s\n", statement->text.c_str());
        return ControlCode::Normal;
    case ExitNode:
        switch (statement->op) {
        case KeywordFunction:
            return ControlCode::LeaveFunction;
        case KeywordFor:
        case KeywordDo:
            return ControlCode::LeaveLoop;
        case KeywordSelect:
            return ControlCode::LeaveSelect;
        default:
            return ControlCode::Normal;
        }
    case SelectNode: {
        *statement->value = evaluate(statement->expr);
        for (Sentence* test : statement->statements) {
            ControlCode code = execute(test);
            if (code != ControlCode::Normal)
                return code == ControlCode::LeaveSelect ? ControlCode::Normal : code;
        }
        return ControlCode::Normal;
    }
    default:
        throw TamberRuntimeException("Unknown syntax", statement->text, statement->text, statement->line);
    }
}

ControlCode ScriptInterpreter::runLoop(Sentence* loop)
{
    // Runs `body` while the condition holds, or `elseBody` while it does not
    // (UNTIL). A loop without a condition runs until an EXIT.
    const bool whileTrue = loop->body != nullptr;
    Sentence* block = whileTrue ? loop->body : loop->elseBody;
    Sentence* condition = loop->expr;
    const bool testAfter = loop->op == KeywordLoop;
    if (block == nullptr)
        return ControlCode::Normal;

    ControlCode code = ControlCode::Normal;
    ScriptValue scratch;
    for (;;) {
        checkStep(loop);
        if (condition != nullptr && !testAfter
            && (evaluateRef(condition, scratch).toInt() != 0) != whileTrue)
            break;
        code = execute(block);
        if (code == ControlCode::LeaveLoop || code == ControlCode::LeaveFunction)
            break;
        if (condition != nullptr && testAfter
            && (evaluateRef(condition, scratch).toInt() != 0) != whileTrue)
            break;
    }
    return code == ControlCode::LeaveLoop ? ControlCode::Normal : code;
}

ScriptValue* ScriptInterpreter::lookupVariable(Sentence* node, const std::string& name)
{
    switch (node->binding) {
    case Sentence::BoundLocal:
        return &stack[frameBase + static_cast<std::size_t>(node->boundSlot)];
    case Sentence::BoundGlobal:
        return node->boundGlobal;
    default:
        break;
    }
    Sentence* function = node->function;
    if (function != nullptr) {
        auto local = function->locals.find(name);
        if (local != function->locals.end()) {
            node->binding = Sentence::BoundLocal;
            node->boundSlot = local->second->slot;
            return &stack[frameBase + static_cast<std::size_t>(node->boundSlot)];
        }
    }
    auto global = globals.find(name);
    if (global != globals.end()) {
        node->binding = Sentence::BoundGlobal;
        node->boundGlobal = global->second;
        return global->second;
    }
    throw TamberRuntimeException("variable not found", name, function != nullptr ? function->text : std::string(),
                                 function != nullptr ? function->line : 0);
}

ScriptValue ScriptInterpreter::evaluateCall(Sentence* call)
{
    // Each argument is pushed as soon as it has its value; locals are
    // addressed from the frame's base, so later arguments still see the
    // caller's frame.
    const std::size_t base = stack.size();
    for (Sentence* argument : call->args)
        stack.push_back(evaluate(argument));
    const int argc = static_cast<int>(call->args.size());

    Sentence* callee = call->expr;
    ScriptValue result;
    if (callee != nullptr) {
        result = invoke(callee, call->text, argc);
    } else {
        auto found = functions.find(call->text);
        if (found == functions.end() || found->second == nullptr)
            throw TamberRuntimeException("Function not found", call->text, call->text, 0);
        result = invoke(found->second, call->text, argc);
    }
    stack.resize(base);
    return result;
}
