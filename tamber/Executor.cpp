// Statement execution and function calls: frames on the value stack, control
// codes, variable storage at run time.

#include "tamber/HotPaths.h"
#include "tamber/OperatorTable.h"
#include "tamber/ScriptInterpreter.h"

#include <cstdio>

ScriptValue ScriptInterpreter::callFunction(const std::string& name, int argc)
{
    auto found = functions.find(name);
    if (found == functions.end() || found->second == nullptr)
        throw TamberRuntimeException("Function not found", name, name, 0);
    ScriptValue result;
    if (callDepth > 0) {
        invoke(found->second, name, argc, result);
        return result;
    }

    // A top-level call: a run-time error cuts the value stack back to its
    // size before the call, whatever the interrupted frames had pushed.
    const std::size_t sizeBefore = stack.size();
    const std::size_t baseBefore = frameBase;
    markStackLimit();
    stepsLeft = stepBudget;
    try {
        invoke(found->second, name, argc, result);
    } catch (...) {
        if (stack.size() > sizeBefore)
            stack.resize(sizeBefore);
        frameBase = baseBefore;
        callDepth = 0;
        throw;
    }
    return result;
}

void ScriptInterpreter::invoke(Sentence* callee, const std::string& name, int argc, ScriptValue& result)
{
    if (callee->kind == BuiltinNode) {
        if (callee->handler != nullptr)
            callee->handler(&stack, &result, argc);
        return;
    }
    if (callee->kind != FunctionNode)
        throw TamberRuntimeException("Not a valid function", name, name, 0);
    // A forward call that no definition took over (after a failed load).
    if (callee->line == -1)
        throw TamberRuntimeException("Function not found", name, name, 0);
    if (argc > callee->paramCount)
        throw TamberRuntimeException("Too many parameters", name, name, 0);
    if (callDepth >= maxCallDepth || stackExhausted())
        throw TamberRuntimeException("Recursion too deep", name, name, 0);

    const std::size_t savedBase = frameBase;
    frameBase = stack.size() - static_cast<std::size_t>(argc);
    for (int slot = argc; slot < callee->localCount; ++slot)
        stack.emplace_back();
    ++callDepth;

    for (Sentence* statement : callee->statements) {
        if (execute(statement) == ControlCode::LeaveFunction)
            break;
    }

    ScriptValue* returned = lookupVariable(callee, callee->text);
    if (returned->type != ScriptValue::String)
        assignValue(result, std::move(*returned));
    else if (callee->binding == Sentence::BoundLocal)
        result = std::move(*returned);
    else
        result = *returned;

    for (int slot = argc; slot < callee->localCount; ++slot)
        stack.pop_back();
    frameBase = savedBase;
    --callDepth;
}

void ScriptInterpreter::countStep(Sentence* statement)
{
    bool stop = (interrupts.load(std::memory_order_relaxed) & StopBit) != 0;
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

inline ControlCode ScriptInterpreter::runStatements(Sentence* block)
{
    for (Sentence* inner : block->statements) {
        // Assignments, the commonest statements, are run here directly.
        if (inner->kind == AssignmentNode) {
            checkStep(inner);
            if (!assignInPlace(inner))
                assignComputed(inner);
            continue;
        }
        ControlCode code = execute(inner);
        if (code != ControlCode::Normal)
            return code;
    }
    return ControlCode::Normal;
}

ControlCode ScriptInterpreter::executeBlock(Sentence* block)
{
    return runStatements(block);
}

ControlCode ScriptInterpreter::execute(Sentence* statement)
{
    // A block is no statement of its own: its statements are checked.
    if (statement->kind == BlockNode)
        return executeBlock(statement);
    checkStep(statement);
    if (statement->kind == AssignmentNode) {
        if (!assignInPlace(statement))
            assignComputed(statement);
        return ControlCode::Normal;
    }
    return executeOther(statement);
}

void ScriptInterpreter::assignComputed(Sentence* statement)
{
    Sentence* expression = statement->expr;
    if (expression->kind == OperatorNode || expression->kind == CallNode) {
        // The value first: a call in it may push and move the value stack.
        ScriptValue value;
        if (expression->kind == OperatorNode)
            evaluateOperator(expression, value);
        else
            evaluateCall(expression, value);
        assignValue(*lookupVariable(statement, statement->text), std::move(value));
        return;
    }
    if (expression->kind == VariableNode || (expression->kind == ConstantNode && expression->value != nullptr)) {
        // Reading a variable or a constant moves nothing, so the value is
        // copied straight from where it lives.
        const ScriptValue& source =
            expression->kind == VariableNode ? *lookupVariable(expression, expression->text) : *expression->value;
        ScriptValue& target = *lookupVariable(statement, statement->text);
        if (source.type == ScriptValue::String)
            target = source;
        else
            target.copyNumbers(source);
        return;
    }
    ScriptValue value = evaluate(expression);
    assignValue(*lookupVariable(statement, statement->text), std::move(value));
}

void ScriptInterpreter::throwTooDeep(Sentence* node)
{
    const std::string name = node->function != nullptr ? node->function->text : std::string();
    throw TamberRuntimeException("Recursion too deep", name, name, 0);
}

ControlCode ScriptInterpreter::executeOther(Sentence* statement)
{
    checkRunDepth(statement);
    switch (statement->kind) {
    case FunctionNode:
    case VariableNode:
        return ControlCode::Normal;
    case IfNode:
        if (isTrue(statement->expr))
            return execute(statement->body);
        if (statement->elseBody != nullptr)
            return execute(statement->elseBody);
        return ControlCode::Normal;
    case LoopNode:
        return runLoop(statement);
    case CallNode:
        executeCall(statement);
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
    case SelectNode:
        return executeSelect(statement);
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
    // A FOR whose step is known only at run time tests by the sign of the
    // step last evaluated: a step in a variable of its own is read before
    // each test; any other is evaluated once here, then by each increment.
    Sentence* step = condition != nullptr && condition->kind == OperatorNode ? condition->expr : nullptr;
    const bool stepHeld = step != nullptr && step->kind == VariableNode && step->value != condition->left->value;
    if (step != nullptr && !stepHeld)
        startForTest(condition);

    ControlCode code = ControlCode::Normal;
    for (;;) {
        checkStep(loop);
        if (stepHeld)
            setForTest(condition, *lookupVariable(step, step->text));
        if (condition != nullptr && !testAfter && isTrue(condition) != whileTrue)
            break;
        code = block->kind == BlockNode ? runStatements(block) : execute(block);
        if (code == ControlCode::LeaveLoop || code == ControlCode::LeaveFunction)
            break;
        if (condition != nullptr && testAfter && isTrue(condition) != whileTrue)
            break;
    }
    return code == ControlCode::LeaveLoop ? ControlCode::Normal : code;
}

ScriptValue* ScriptInterpreter::resolveVariable(Sentence* node, const std::string& name)
{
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

void ScriptInterpreter::pushArgument(Sentence* argument)
{
    // An operator without calls in it pushes nothing and changes nothing,
    // so its value can be formed in the new entry itself.
    if (argument->kind == OperatorNode && argument->expr == nullptr && isCallFree(argument)) {
        stack.emplace_back();
        evaluateOperator(argument, stack.back());
        return;
    }
    // A variable's entry is copied straight onto the stack (push_back copes
    // with an element of the vector itself); any other value is complete
    // before the push, which may move the stack.
    if (argument->kind == VariableNode) {
        stack.push_back(*lookupVariable(argument, argument->text));
    } else if (argument->kind == ConstantNode) {
        if (argument->value != nullptr)
            stack.push_back(*argument->value);
        else
            stack.emplace_back();
    } else {
        ScriptValue value = evaluate(argument);
        stack.push_back(std::move(value));
    }
}

void ScriptInterpreter::executeCall(Sentence* statement)
{
    ScriptValue dropped;
    evaluateCall(statement, dropped);
}

ControlCode ScriptInterpreter::executeSelect(Sentence* statement)
{
    // The selector is evaluated once; every CASE test reads its value.
    *statement->value = evaluate(statement->expr);
    for (Sentence* test : statement->statements) {
        ControlCode code = execute(test);
        if (code != ControlCode::Normal)
            return code == ControlCode::LeaveSelect ? ControlCode::Normal : code;
    }
    return ControlCode::Normal;
}

void ScriptInterpreter::evaluateCall(Sentence* call, ScriptValue& result)
{
    // Each argument is pushed as soon as it has its value; locals are
    // addressed from the frame's base, so later arguments still see the
    // caller's frame.
    const std::size_t base = stack.size();
    for (Sentence* argument : call->args)
        pushArgument(argument);
    const int argc = static_cast<int>(call->args.size());

    Sentence* callee = call->expr;
    if (callee == nullptr) {
        auto found = functions.find(call->text);
        if (found == functions.end() || found->second == nullptr)
            throw TamberRuntimeException("Function not found", call->text, call->text, 0);
        callee = found->second;
    }
    invoke(callee, call->text, argc, result);
    stack.resize(base);
}
