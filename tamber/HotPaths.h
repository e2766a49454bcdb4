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

// The division, MOD and bitwise operators over two integers; false for a
// division or MOD that must fail or needs its special case, which take the
// general path.
inline bool integerRuleOther(int op, int a, int b, int& out)
{
    switch (op) {
    case OpMod:
        if (b == 0 || b == -1)
            return false;
        out = a % b;
        return true;
    case OpDivide:
        if (b == 0 || b == -1)
            return false;
        out = a / b;
        return true;
    case OpAnd:
        out = a & b;
        return true;
    case OpOr:
        out = a | b;
        return true;
    case OpXor:
        out = a ^ b;
        return true;
    case OpNot:
        out = b == 0;
        return true;
    default:
        return false;
    }
}

// The operators whose rule for two integers can be applied here; false for
// the others, which take the general path.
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
        return integerRuleOther(op, a, b, out);
    }
}

// The arithmetic and comparison operators over floats; a comparison yields
// 1 or 0 as a float.
inline float floatRule(int op, float a, float b)
{
    switch (op) {
    case OpPlus:
        return a + b;
    case OpMinus:
        return a - b;
    case OpMultiply:
        return a * b;
    case OpDivide:
        return a / b;
    case OpLess:
        return a < b ? 1.0f : 0.0f;
    case OpLessEqual:
        return a <= b ? 1.0f : 0.0f;
    case OpGreater:
        return a > b ? 1.0f : 0.0f;
    default:
        return a >= b ? 1.0f : 0.0f;
    }
}

// Whether floatRule applies: a float on the left, a number on the right
// (taken as a float), and an arithmetic or ordering operator. `b` receives
// the right operand's float form.
inline bool floatOperands(int op, const ScriptValue& left, const ScriptValue& right, float& b)
{
    if (left.type != ScriptValue::Float)
        return false;
    if ((op < OpGreater || op > OpLessEqual) && (op < OpMultiply || op > OpMinus))
        return false;
    if (right.type == ScriptValue::Float)
        b = right.floatValue;
    else if (right.type == ScriptValue::Integer)
        b = static_cast<float>(right.intValue);
    else
        return false;
    return true;
}

// The operator's value when both operands are numbers and its rule for them
// is one of the above; false, with `result` untouched, when the general rules
// must decide.
inline bool numberRule(int op, const ScriptValue& left, const ScriptValue& right, ScriptValue& result)
{
    int value;
    if (left.type == ScriptValue::Integer && right.type == ScriptValue::Integer
        && integerRule(op, left.intValue, right.intValue, value)) {
        result.setInt(value);
        return true;
    }
    float b;
    if (!floatOperands(op, left, right, b))
        return false;
    result.setFloat(floatRule(op, left.floatValue, b));
    return true;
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
