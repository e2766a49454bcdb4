// The expression parser: operator priorities, unary operators, calls with
// and without parentheses, and folding of operators over constants.

#include "tamber/OperatorTable.h"
#include "tamber/ScriptInterpreter.h"

#include <cstdlib>
#include <cstring>

namespace {

// Parentheses also arrive as symbols, so they pass this test. Commas and line breaks have token
// types of their own and fail it, and that is how parseExpression finds the end of an expression.
bool isOperatorToken(const ScriptToken& token)
{
    return token.type == TokenSymbol || token.type == KeywordOr || token.type == KeywordAnd
           || token.type == KeywordXor || token.type == KeywordNot || token.type == KeywordMod;
}

// Only the low 32 bits of the parsed number are kept, so 4294967295 becomes -1 instead of being
// rejected.
int parseIntegerText(const std::string& text)
{
    long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(parsed)));
}

} // namespace

// A smaller number binds tighter: parseExpression reduces a waiting operator when the new one's
// number is equal or larger. Text absent from the table gives -1.
int ScriptInterpreter::operatorPriority(const std::string& text)
{
    for (const OperatorEntry& entry : operatorTable) {
        if (text == entry.symbol)
            return entry.priority;
    }
    return -1;
}

// Takes two operands off the stack and returns the node that replaces them; pushing it back is
// left to the caller. The right operand is on top because it was read last.
Sentence* ScriptInterpreter::makeOperator(const std::string& text, std::vector<Sentence*>& operands, int line)
{
    if (operands.empty())
        throw TamberSyntaxException("Syntax error: missing operand for", text, line);
    Sentence* right = operands.back();
    operands.pop_back();
    Sentence* node = newNode(right);
    node->kind = OperatorNode;
    node->right = right;
    if (operands.empty())
        throw TamberSyntaxException("Syntax error: missing operand for", text, line);
    node->left = operands.back();
    operands.pop_back();

    bool known = false;
    for (const OperatorEntry& entry : operatorTable) {
        if (text == entry.symbol) {
            node->op = entry.id;
            known = true;
            break;
        }
    }
    if (!known)
        throw TamberSyntaxException("Internal error: failed to determine the operator", text, line);

    // Folding works from the inside out, since operands that were folded earlier are constants by
    // now: in 8 - 3 - 2 the first node becomes 5 and the second 3. The node must have its operator
    // and both operands set before this point, because evaluate reads them from it.
    if (node->left->kind == ConstantNode && node->right->kind == ConstantNode) {
        ScriptValue result;
        try {
            result = evaluate(node);
        } catch (const TamberRuntimeException&) {
            // Integer division by zero and its kin have no value: leave the
            // operator for run time, where it is an error.
            return node;
        }
        ScriptValue* value = newValue();
        *value = std::move(result);
        // The node turns into a constant in place. Its operand links are cleared before the old
        // operands are released, so it never points at freed nodes.
        Sentence* oldLeft = node->left;
        Sentence* oldRight = node->right;
        node->kind = ConstantNode;
        node->op = 0;
        node->shape = Sentence::ShapeUnknown; // the operands it was found over are gone
        node->value = value;
        node->left = nullptr;
        node->right = nullptr;
        freeExpression(oldLeft);
        freeExpression(oldRight);
    }
    return node;
}

// Works with a stack of operands and a stack of operators, joining them through makeOperator as
// priorities allow. The parent supplies the scope for variable lookup and the line for errors. The
// token that ends the expression stays unread for the caller.
Sentence* ScriptInterpreter::parseExpression(Sentence* parent)
{
    checkParseDepth();
    std::vector<Sentence*> operands;
    std::vector<std::string> operators;
    std::vector<bool> savedExpect;
    std::vector<int> savedPending;
    bool expectOperand = true;
    // Counts the unary operators waiting on top of the operator stack since the last operand or
    // open parenthesis.
    int pending = 0;
    const int errorLine = parent != nullptr ? parent->line : 0;

    // The operator is popped only after makeOperator returns, because its text is passed by
    // reference to the stack entry.
    auto reduce = [&]() {
        Sentence* node = makeOperator(operators.back(), operands, errorLine);
        operands.push_back(node);
        operators.pop_back();
    };
    // Applies the waiting unary operators, innermost first, as 0 op x.
    auto applyPending = [&]() {
        // This runs as soon as an operand is complete, so a unary operator binds tighter than any
        // binary one. For 7 - -2 the pending minus first gives 0 - 2 = -2, and the binary minus
        // then gives 9.
        while (pending > 0) {
            // A unary operator before empty parentheses has no operand.
            if (operands.empty())
                throw TamberSyntaxException("Syntax error: missing operand for", operators.back(), errorLine);
            Sentence* operand = operands.back();
            operands.pop_back();
            Sentence* zero = newNode(parent);
            zero->kind = ConstantNode;
            zero->value = newValue();
            zero->value->setInt(0);
            // A unary minus keeps a float operand a float.
            if (operators.back() == "-")
                zero->op = unaryMinusMark;
            operands.push_back(zero);
            operands.push_back(operand);
            reduce();
            --pending;
        }
    };

    for (;;) {
        const ScriptToken& token = peekToken();
        if (token.type == TokenWord || token.type == TokenString || token.type == TokenNumber) {
            bool tookTokens = false;
            Sentence* node = nullptr;
            if (token.type == TokenString) {
                node = newNode(parent);
                node->kind = ConstantNode;
                node->value = newValue();
                node->value->setString(token.text);
            } else if (token.type == TokenNumber) {
                node = newNode(parent);
                node->kind = ConstantNode;
                node->value = newValue();
                if (token.text.find('.') != std::string::npos)
                    node->value->setFloat(static_cast<float>(std::strtod(token.text.c_str(), nullptr)));
                else
                    node->value->setInt(parseIntegerText(token.text));
            } else {
                const std::string name = token.text;
                ScriptValue* variable = findVariable(parent, name, false);
                // Inside a function its own name followed by "(" calls it.
                if (variable != nullptr && parent != nullptr && parent->function != nullptr
                    && name == parent->function->text) {
                    const ScriptToken* next = peekSecondToken();
                    if (next != nullptr && next->type == TokenSymbol && next->text == "(")
                        variable = nullptr;
                }
                if (variable != nullptr) {
                    node = newNode(parent);
                    node->kind = VariableNode;
                    node->text = name;
                    // Nodes naming the same variable share this pointer; runLoop compares it to
                    // see whether a FOR step is the loop variable itself.
                    node->value = variable;
                } else {
                    // A word that names no variable is taken as a call, even without parentheses.
                    // An unknown name therefore raises no error here.
                    node = newNode(parent);
                    node->kind = CallNode;
                    node->text = name;
                    popToken();
                    tookTokens = true;
                    parseArguments(node);
                }
            }
            operands.push_back(node);
            applyPending();
            expectOperand = false;
            if (!tookTokens)
                popToken();
            continue;
        }

        if (!isOperatorToken(token))
            break;
        const std::string text = token.text;
        if (text == ")") {
            // When no open parenthesis turns up, this one belongs to an enclosing argument list.
            // It is left unread so that parseArguments can close the call with it.
            while (!operators.empty() && operators.back() != "(")
                reduce();
            if (operators.empty())
                break; // closes no parenthesis of this expression
            operators.pop_back();
            // Unary operators written before the parenthesis now apply to its whole value: -(3 +
            // 4) reduces to 7 inside, then to 0 - 7 = -7.
            pending = savedPending.back();
            savedPending.pop_back();
            savedExpect.pop_back();
            expectOperand = false;
            applyPending();
            popToken();
            continue;
        }
        if (text != "(") {
            // Reduce every waiting operator that binds at least as tightly,
            // so that operators of one priority associate to the left.
            const int priority = operatorPriority(text);
            // While an operand is still expected the new operator is unary, and reducing would rob
            // the waiting operator of its right operand.
            while (!operators.empty() && !expectOperand && priority >= operatorPriority(operators.back()))
                reduce();
        }
        if (text == "(") {
            savedExpect.push_back(expectOperand);
            savedPending.push_back(pending);
            expectOperand = true;
            pending = 0;
        } else {
            if (expectOperand)
                ++pending;
            expectOperand = true;
        }
        operators.push_back(text);
        popToken();
    }

    while (!operators.empty()) {
        // With fewer than two operands an unclosed parenthesis still fails, because makeOperator
        // then reports a missing operand.
        if (operators.back() == "(" && operands.size() >= 2)
            throw TamberSyntaxException("Syntax error: missing ')' for", "(", errorLine);
        reduce();
    }
    // Catches an empty expression as well as operands with no operator between them, such as 2 3.
    if (operands.size() != 1)
        throw TamberSyntaxException("One or more operands are still in the stack", "", errorLine);
    return operands.back();
}

// Expects the function's name to be consumed already. Without parentheses the arguments run to the
// end of the line, so f - 1 passes -1 to f.
void ScriptInterpreter::parseArguments(Sentence* call)
{
    auto found = functions.find(call->text);
    Sentence* callee = nullptr;
    if (found == functions.end() || found->second == nullptr) {
        // A placeholder lets a call precede its definition. evaluateCall follows call->expr
        // without looking the name up again, so a definition has to fill this same node; until
        // then invoke rejects it by its line of -1.
        callee = newNode(nullptr);
        callee->kind = FunctionNode;
        callee->line = -1;
        functions[call->text] = callee;
    } else {
        callee = found->second;
    }
    call->expr = callee;

    const ScriptToken& token = peekToken();
    bool parenthesised = false;
    if (token.type == TokenSymbol && token.text == "(") {
        popToken();
        const ScriptToken& next = peekToken();
        if (next.type == TokenSymbol && next.text == ")") {
            popToken();
            return;
        }
        // The parenthesis encloses the argument list, not just the first argument: in f (1 + 2) *
        // 3 the call receives 3, and the multiplication is left to the outer expression.
        parenthesised = true;
    } else if (token.type == TokenLineBreak) {
        return;
    }
    for (;;) {
        call->args.push_back(parseExpression(call));
        const ScriptToken& next = peekToken();
        if (parenthesised && next.type == TokenSymbol && next.text == ")") {
            popToken();
            return;
        }
        if (!parenthesised && next.type == TokenLineBreak)
            return;
        if (next.type == TokenComma) {
            popToken();
            continue;
        }
        throw TamberSyntaxException("Missing ',' before", next.text, next.line);
    }
}
