// Expression evaluation: the language's arithmetic for every operator and
// operand type, and the freeing of expression trees.

#include "tamber/OperatorTable.h"
#include "tamber/ScriptInterpreter.h"

#include <cmath>
#include <limits>

namespace {

const ScriptValue undefinedValue;

int wrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int wrapSubtract(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

int wrapMultiply(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The sign of a FOR step held in a variable or computed at run time.
bool isNegative(const ScriptValue& step)
{
    if (step.type == ScriptValue::Float)
        return step.floatValue < 0.0f;
    return step.toInt() < 0;
}

} // namespace

ScriptValue ScriptInterpreter::evaluate(Sentence* node)
{
    switch (node->kind) {
    case VariableNode:
        return *lookupVariable(node, node->text);
    case ConstantNode:
        return node->value != nullptr ? *node->value : ScriptValue();
    case CallNode:
        return evaluateCall(node);
    case OperatorNode: {
        ScriptValue result;
        Sentence* right = node->right;
        int op = node->op;
        if (op == OpLessEqual && node->expr != nullptr) {
            // The test of a FOR whose step is known only at run time.
            if (isNegative(evaluate(node->expr)))
                op = OpGreaterEqual;
        }
        if (right == nullptr || right->kind == VariableNode || right->kind == ConstantNode) {
            // The right operand can neither push on the value stack nor
            // change a variable, so the left one may be read in place.
            ScriptValue leftScratch;
            ScriptValue rightScratch;
            const ScriptValue& left = node->left != nullptr ? evaluateRef(node->left, leftScratch) : undefinedValue;
            const ScriptValue& rightValue = right != nullptr ? evaluateRef(right, rightScratch) : undefinedValue;
            applyOperator(node, op, left, rightValue, result);
        } else {
            ScriptValue left = node->left != nullptr ? evaluate(node->left) : ScriptValue();
            ScriptValue rightScratch;
            const ScriptValue& rightValue = evaluateRef(right, rightScratch);
            applyOperator(node, op, left, rightValue, result);
        }
        return result;
    }
    default:
        throw TamberRuntimeException("evaluate noneval sentence", node->text, node->text, node->line);
    }
}

const ScriptValue& ScriptInterpreter::evaluateRef(Sentence* node, ScriptValue& scratch)
{
    if (node->kind == VariableNode)
        return *lookupVariable(node, node->text);
    if (node->kind == ConstantNode && node->value != nullptr)
        return *node->value;
    scratch = evaluate(node);
    return scratch;
}

void ScriptInterpreter::throwArithmetic(Sentence* node, const char* message)
{
    const Sentence* function = node->function;
    throw TamberRuntimeException(message, node->op == OpMod ? "MOD" : "/",
                                 function != nullptr ? function->text : std::string(),
                                 function != nullptr ? function->line : 0);
}

void ScriptInterpreter::applyOperator(Sentence* node, int op, const ScriptValue& left, const ScriptValue& right,
                                      ScriptValue& result)
{
    switch (op) {
    case OpOr:
        result.setInt(left.toInt() | right.toInt());
        return;
    case OpAnd:
        result.setInt(left.toInt() & right.toInt());
        return;
    case OpXor:
        result.setInt(left.toInt() ^ right.toInt());
        return;
    case OpNot:
        result.setInt(right.toInt() == 0 ? 1 : 0);
        return;
    case OpMod: {
        const int a = left.toInt();
        const int b = right.toInt();
        if (b == 0)
            throwArithmetic(node, "Division by zero");
        // The most negative integer MOD -1 is 0; C++ leaves it undefined.
        result.setInt(b == -1 ? 0 : a % b);
        return;
    }
    case OpPlus:
        switch (left.type) {
        case ScriptValue::String: {
            std::string scratch;
            const std::string& tail = right.textOf(scratch);
            std::string joined;
            joined.reserve(left.stringValue.size() + tail.size());
            joined.append(left.stringValue).append(tail);
            result.setString(std::move(joined));
            return;
        }
        case ScriptValue::Float:
            result.setFloat(left.floatValue + right.toFloat());
            return;
        case ScriptValue::Integer:
            result.setInt(wrapAdd(left.intValue, right.toInt()));
            return;
        default:
            return;
        }
    case OpMinus:
    case OpMultiply:
    case OpDivide:
        if (left.type == ScriptValue::Float) {
            const float a = left.floatValue;
            const float b = right.toFloat();
            result.setFloat(op == OpMinus ? a - b : op == OpMultiply ? a * b : a / b);
            return;
        }
        if (left.type == ScriptValue::Integer || left.type == ScriptValue::String) {
            if (op == OpMinus && right.type == ScriptValue::Float && node->left != nullptr
                && node->left->kind == ConstantNode && node->left->op == unaryMinusMark) {
                result.setFloat(0.0f - right.floatValue);
                return;
            }
            const int a = left.toInt();
            const int b = right.toInt();
            if (op == OpMinus) {
                result.setInt(wrapSubtract(a, b));
            } else if (op == OpMultiply) {
                result.setInt(wrapMultiply(a, b));
            } else {
                if (b == 0)
                    throwArithmetic(node, "Division by zero");
                if (a == std::numeric_limits<int>::min() && b == -1)
                    throwArithmetic(node, "Integer overflow");
                result.setInt(a / b);
            }
        }
        return;
    case OpLess:
    case OpLessEqual:
    case OpGreater:
    case OpGreaterEqual:
        if (left.type == ScriptValue::Float) {
            const float a = left.floatValue;
            const float b = right.toFloat();
            bool holds = op == OpLess ? a < b : op == OpLessEqual ? a <= b : op == OpGreater ? a > b : a >= b;
            result.setFloat(holds ? 1.0f : 0.0f);
        } else if (left.type == ScriptValue::Integer || left.type == ScriptValue::String) {
            const int a = left.toInt();
            const int b = right.toInt();
            bool holds = op == OpLess ? a < b : op == OpLessEqual ? a <= b : op == OpGreater ? a > b : a >= b;
            result.setInt(holds ? 1 : 0);
        }
        return;
    case OpEqual:
    case OpNotEqual: {
        bool equal;
        if (left.type == ScriptValue::String || right.type == ScriptValue::String) {
            std::string leftScratch;
            std::string rightScratch;
            equal = left.textOf(leftScratch) == right.textOf(rightScratch);
        } else {
            equal = left.toInt() == right.toInt();
        }
        result.setInt((op == OpEqual) == equal ? 1 : 0);
        return;
    }
    default:
        return;
    }
}

bool ScriptInterpreter::assignInPlace(Sentence* statement)
{
    // x = x + y with y a constant or a variable: no call can run in between,
    // so the sum can be formed from x's storage directly, and a string grows
    // in place instead of being copied twice.
    Sentence* expression = statement->expr;
    if (expression == nullptr || expression->kind != OperatorNode || expression->op != OpPlus)
        return false;
    Sentence* leftNode = expression->left;
    Sentence* rightNode = expression->right;
    if (leftNode == nullptr || leftNode->kind != VariableNode || rightNode == nullptr
        || (rightNode->kind != VariableNode && rightNode->kind != ConstantNode))
        return false;

    ScriptValue* source = lookupVariable(leftNode, leftNode->text);
    ScriptValue rightScratch;
    const ScriptValue& right = evaluateRef(rightNode, rightScratch);
    ScriptValue* target = lookupVariable(statement, statement->text);
    if (target == source && source->type == ScriptValue::String) {
        std::string scratch;
        const std::string& tail = right.textOf(scratch);
        target->stringValue.append(tail);
        // As if a fresh value had been assigned.
        target->isGlobal = 0;
        target->isConst = 0;
        target->slot = 0;
        target->intValue = 0;
        target->floatValue = 0.0f;
        return true;
    }
    ScriptValue result;
    applyOperator(expression, OpPlus, *source, right, result);
    *target = std::move(result);
    return true;
}

void ScriptInterpreter::freeExpression(Sentence* node)
{
    if (node == nullptr)
        return;
    if (node->kind == ConstantNode) {
        deleteValue(node->value);
        node->value = nullptr;
    } else if (node->kind == OperatorNode) {
        freeExpression(node->left);
        freeExpression(node->right);
    }
    deleteNode(node);
}
