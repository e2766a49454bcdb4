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
    if (condition->kind == OperatorNode && condition->expr == nullptr && condition->left != nullptr
        && condition->right != nullptr) {
        const ScriptValue* a = simpleOperand(condition->left);
        if (a != nullptr && a->type == ScriptValue::Integer) {
            const ScriptValue* b = simpleOperand(condition->right);
            int value;
            if (b != nullptr && b->type == ScriptValue::Integer
                && integerRule(condition->op, a->intValue, b->intValue, value))
                return value != 0;
        }
    }
    return isTrueComputed(condition);
}

// x = x + y with y a constant or a variable: no call can run in between, so
// the sum is formed from x's storage directly (and a string grows in place).
// False when the assignment has another form.
inline bool ScriptInterpreter::assignInPlace(Sentence* statement)
{
    Sentence* expression = statement->expr;
    if (expression->kind != OperatorNode || expression->op != OpPlus)
        return false;
    Sentence* leftNode = expression->left;
    Sentence* rightNode = expression->right;
    if (leftNode == nullptr || leftNode->kind != VariableNode || rightNode == nullptr)
        return false;
    if (rightNode->kind != VariableNode && rightNode->kind != ConstantNode)
        return false;

    ScriptValue* source = lookupVariable(leftNode, leftNode->text);
    const ScriptValue* right = simpleOperand(rightNode);
    ScriptValue* target = lookupVariable(statement, statement->text);
    if (right != nullptr && source->type == ScriptValue::Integer && right->type == ScriptValue::Integer) {
        const int sum = wrapAdd(source->intValue, right->intValue);
        // As if a fresh integer had been assigned.
        target->type = ScriptValue::Integer;
        target->intValue = sum;
        target->isGlobal = 0;
        target->isConst = 0;
        target->slot = 0;
        target->floatValue = 0.0f;
        return true;
    }
    return assignSum(target, source, expression, right);
}
