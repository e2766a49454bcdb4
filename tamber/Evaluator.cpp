// Expression evaluation: the language's arithmetic for every operator and
// operand type, and the freeing of expression trees.

#include "tamber/HotPaths.h"
#include "tamber/OperatorTable.h"
#include "tamber/ScriptInterpreter.h"

#include <cmath>
#include <limits>

namespace {

// The sign of a FOR step held in a variable or computed at run time.
bool isNegative(const ScriptValue& step)
{
    if (step.type == ScriptValue::Float)
        return step.floatValue < 0.0f;
    return step.toInt() < 0;
}

// The undefined value of a missing operand.
const ScriptValue noOperand;

} // namespace

ScriptValue ScriptInterpreter::evaluate(Sentence* node)
{
    switch (node->kind) {
    case VariableNode:
        return *lookupVariable(node, node->text);
    case ConstantNode:
        return node->value != nullptr ? *node->value : ScriptValue();
    case CallNode: {
        ScriptValue result;
        evaluateCall(node, result);
        return result;
    }
    case OperatorNode: {
        ScriptValue result;
        evaluateOperator(node, result);
        return result;
    }
    default:
        throw TamberRuntimeException("evaluate noneval sentence", node->text, node->text, node->line);
    }
}

// Writes the operator's value into `result`, which arrives fresh (undefined).
// Kept lean, with the rarer paths out of line, since a script's recursion
// passes through it and its frame counts against the stack.
void ScriptInterpreter::evaluateOperator(Sentence* node, ScriptValue& result)
{
    const int op = node->op;
    if (node->shape == Sentence::ShapeUnknown)
        findShape(node, node);
    if (node->shape != Sentence::ShapePlain) {
        evaluateBoth(node, op, result);
        return;
    }
    // Plain operands can neither push on the value stack nor change a
    // variable, so both are read in place.
    const ScriptValue* left = leftOperand(node);
    const ScriptValue* right = rightOperand(node);
    if (!numberRule(op, *left, *right, result))
        applyOperator(node, op, *left, *right, result);
}

bool ScriptInterpreter::findCalls(Sentence* node)
{
    // A tree too deep to walk here is taken to call: the general path is
    // always right, and evaluating it reports the depth in the usual way.
    if (stackExhausted()) {
        node->calls = Sentence::CallsSome;
        return false;
    }
    const bool none = node->kind == VariableNode || node->kind == ConstantNode
                      || (node->kind == OperatorNode && isCallFree(node->left) && isCallFree(node->right));
    node->calls = none ? Sentence::CallsNone : Sentence::CallsSome;
    return none;
}

void ScriptInterpreter::findShape(Sentence* holder, Sentence* operation)
{
    auto plain = [](const Sentence* operand) {
        return operand != nullptr
               && (operand->kind == VariableNode || (operand->kind == ConstantNode && operand->value != nullptr));
    };
    if (operation == nullptr || operation->kind != OperatorNode || operation->forTest != nullptr
        || !plain(operation->left) || !plain(operation->right)) {
        holder->shape = Sentence::ShapeGeneral;
        return;
    }
    // Where an operand lives; a variable not found throws here, in the
    // order in which evaluation would meet it, and the shape stays unknown.
    auto locate = [this](Sentence* operand, std::int32_t& slot, const ScriptValue*& fixed) {
        if (operand->kind == ConstantNode) {
            slot = -1;
            fixed = operand->value;
            return;
        }
        lookupVariable(operand, operand->text);
        if (operand->binding == Sentence::BoundLocal) {
            slot = operand->boundSlot;
            fixed = nullptr;
        } else {
            slot = -1;
            fixed = operand->boundGlobal;
        }
    };
    std::int32_t leftSlot = -1;
    std::int32_t rightSlot = -1;
    const ScriptValue* leftFixed = nullptr;
    const ScriptValue* rightFixed = nullptr;
    locate(operation->left, leftSlot, leftFixed);
    locate(operation->right, rightSlot, rightFixed);
    holder->leftSlot = leftSlot;
    holder->rightSlot = rightSlot;
    holder->leftFixed = leftFixed;
    holder->rightFixed = rightFixed;
    holder->shape = Sentence::ShapePlain;
}

// Both operands computed, the left one completely first. A computed left
// operand is formed in `result` itself, and the operator's rule then reads it
// there before it writes the value. A left operand that is a variable is read
// in place unless the right one may call a function, which could move the
// value stack or change the variable before the operator is applied.
void ScriptInterpreter::evaluateBoth(Sentence* node, int op, ScriptValue& result)
{
    checkRunDepth(node);
    const ScriptValue* left = &noOperand;
    if (Sentence* operand = node->left; operand != nullptr) {
        switch (operand->kind) {
        case VariableNode:
            if (isCallFree(node->right)) {
                left = lookupVariable(operand, operand->text);
            } else {
                // Its value as it is now, without the flags of its storage.
                const ScriptValue& stored = *lookupVariable(operand, operand->text);
                result.copyNumbers(stored);
                if (stored.type == ScriptValue::String)
                    result.stringValue = stored.stringValue;
                result.isGlobal = 0;
                result.isConst = 0;
                result.slot = 0;
                left = &result;
            }
            break;
        case ConstantNode:
            if (operand->value != nullptr)
                left = operand->value;
            break;
        case OperatorNode:
            evaluateOperator(operand, result);
            left = &result;
            break;
        case CallNode:
            evaluateCall(operand, result);
            left = &result;
            break;
        default:
            evaluate(operand);
            break;
        }
    }
    ScriptValue rightScratch;
    const ScriptValue& right = node->right != nullptr ? evaluateRef(node->right, rightScratch) : noOperand;
    if (node->forTest != nullptr)
        setForTest(node->forTest, right);
    if (!numberRule(op, *left, right, result))
        applyOperator(node, op, *left, right, result);
}

// The test of a FOR whose step is known only at run time: "<=" after a step
// that is not negative, ">=" after a negative one. Set from the step
// evaluated before the first test, then from each increment's step, which
// runs right before the next test.
void ScriptInterpreter::setForTest(Sentence* test, const ScriptValue& step)
{
    test->op = isNegative(step) ? OpGreaterEqual : OpLessEqual;
}

void ScriptInterpreter::startForTest(Sentence* test)
{
    setForTest(test, evaluate(test->expr));
}

bool ScriptInterpreter::isTrueComputed(Sentence* condition)
{
    ScriptValue scratch;
    return evaluateRef(condition, scratch).toInt() != 0;
}

void ScriptInterpreter::throwArithmetic(Sentence* node, const char* message)
{
    const Sentence* function = node->function;
    throw TamberRuntimeException(message, node->op == OpMod ? "MOD" : node->op == OpPlus ? "+" : "/",
                                 function != nullptr ? function->text : std::string(),
                                 function != nullptr ? function->line : 0);
}

// `left` may be `result` itself: every rule reads its operands before it
// writes the value.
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
        if (left.type == ScriptValue::String) {
            std::string scratch;
            const std::string& tail = right.textOf(scratch);
            if (left.stringValue.size() + tail.size() > maxStringLength)
                throwArithmetic(node, "String too long");
            if (&left == &result) {
                // A text computed for this operator alone grows in place.
                result.stringValue.append(tail);
                return;
            }
            std::string joined;
            joined.reserve(left.stringValue.size() + tail.size());
            joined.append(left.stringValue).append(tail);
            result.setString(std::move(joined));
            return;
        }
        [[fallthrough]];
    case OpMinus:
    case OpMultiply:
    case OpDivide:
    case OpLess:
    case OpLessEqual:
    case OpGreater:
    case OpGreaterEqual: {
        if (left.type == ScriptValue::Float) {
            result.setFloat(floatRule(op, left.floatValue, right.toFloat()));
            return;
        }
        if (left.type != ScriptValue::Integer && left.type != ScriptValue::String)
            return;
        if (op == OpMinus && right.type == ScriptValue::Float && node->left != nullptr
            && node->left->kind == ConstantNode && node->left->op == unaryMinusMark) {
            result.setFloat(0.0f - right.floatValue);
            return;
        }
        const int a = left.toInt();
        const int b = right.toInt();
        if (op == OpDivide) {
            if (b == 0)
                throwArithmetic(node, "Division by zero");
            if (a == std::numeric_limits<int>::min() && b == -1)
                throwArithmetic(node, "Integer overflow");
            result.setInt(a / b);
            return;
        }
        int value = 0;
        integerRule(op, a, b, value);
        result.setInt(value);
        return;
    }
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

void ScriptInterpreter::assignPlain(ScriptValue* target, const ScriptValue* left, const ScriptValue* right,
                                    Sentence* expression)
{
    if (expression->op == OpPlus && target == left && left->type == ScriptValue::String) {
        std::string scratch;
        const std::string& tail = right->textOf(scratch);
        if (target->stringValue.size() + tail.size() > maxStringLength)
            throwArithmetic(expression, "String too long");
        target->stringValue.append(tail);
        // As if a fresh value had been assigned.
        target->isGlobal = 0;
        target->isConst = 0;
        target->slot = 0;
        target->intValue = 0;
        target->floatValue = 0.0f;
        return;
    }
    if (left->type == ScriptValue::Float)
        assignFloat(target, left, right, expression);
    else
        assignComputedPlain(target, left, right, expression);
}

void ScriptInterpreter::assignFloat(ScriptValue* target, const ScriptValue* left, const ScriptValue* right,
                                    Sentence* expression)
{
    float rightFloat;
    if (!floatOperands(expression->op, *left, *right, rightFloat)) {
        assignComputedPlain(target, left, right, expression);
        return;
    }
    // As if a fresh float had been assigned.
    const float value = floatRule(expression->op, left->floatValue, rightFloat);
    target->type = ScriptValue::Float;
    target->isGlobal = 0;
    target->isConst = 0;
    target->slot = 0;
    target->intValue = 0;
    target->floatValue = value;
}

void ScriptInterpreter::assignComputedPlain(ScriptValue* target, const ScriptValue* left, const ScriptValue* right,
                                            Sentence* expression)
{
    ScriptValue result;
    applyOperator(expression, expression->op, *left, *right, result);
    assignValue(*target, std::move(result));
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
