#pragma once

// The interpreter's innermost paths, inlined where statements run: integer
// operands of an operator, conditions over two plain operands, and x = x + y.
// Everything else goes through the general evaluator.

#include "tamber/OperatorTable.h"
#include "tamber/ScriptInterpreter.h"

#include <cstdint>

// Two's complement arithmetic that wraps on overflow.
inline int wrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline int wrapSubtract(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline int wrapMultiply(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The operators whose rule for two integers needs no check; false for the
// others, which take the general path.
inline bool integerRule(int op, int a, int b, int& out)
{
    // The commonest first: counting and loop tests.
    if (op == OpPlus) {
        out = wrapAdd(a, b);
        return true;
    }
    if (op == OpLessEqual) {
        out = a <= b;
        return true;
    }
    switch (op) {
    case OpPlus:
        out = wrapAdd(a, b);
        return true;
    case OpMinus:
        out = wrapSubtract(a, b);
        return true;
    case OpMultiply:
        out = wrapMultiply(a, b);
        return true;
    case OpLess:
        out = a < b;
        return true;
    case OpLessEqual:
        out = a <= b;
        return true;
    case OpGreater:
        out = a > b;
        return true;
    case OpGreaterEqual:
        out = a >= b;
        return true;
    case OpEqual:
        out = a == b;
        return true;
    case OpNotEqual:
        out = a != b;
        return true;
    default:
        return false;
    }
}

inline bool ScriptInterpreter::isTrue(Sentence* condition)
{
    if (condition->shape == Sentence::ShapeUnknown)
        findShape(condition, condition);
    if (condition->shape == Sentence::ShapePlain) {
        const ScriptValue* a = leftOperand(condition);
        const ScriptValue* b = rightOperand(condition);
        int value;
        if (a->type == ScriptValue::Integer && b->type == ScriptValue::Integer
            && integerRule(condition->op, a->intValue, b->intValue, value))
            return value != 0;
    }
    return isTrueComputed(condition);
}

// An assignment whose expression is an operator over two plain operands: no
// call can run in between, so the value is formed from the operands' storage
// directly (and x = x + y grows a string in place). False when the
// assignment has another form.
inline bool ScriptInterpreter::assignInPlace(Sentence* statement)
{
    if (statement->shape != Sentence::ShapePlain) {
        if (statement->shape == Sentence::ShapeGeneral)
            return false;
        findShape(statement, statement->expr);
        if (statement->shape != Sentence::ShapePlain)
            return false;
    }
    Sentence* expression = statement->expr;
    const ScriptValue* a = leftOperand(statement);
    const ScriptValue* b = rightOperand(statement);
    ScriptValue* target = lookupVariable(statement, statement->text);
    int value;
    if (a->type == ScriptValue::Integer && b->type == ScriptValue::Integer
        && integerRule(expression->op, a->intValue, b->intValue, value)) {
        // As if a fresh integer had been assigned (the slot and the float
        // field of an integer are never read).
        target->type = ScriptValue::Integer;
        target->isGlobal = 0;
        target->isConst = 0;
        target->intValue = value;
        return true;
    }
    assignPlain(target, a, b, expression);
    return true;
}
