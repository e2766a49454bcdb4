// The program structure: token access, the top-level declarations (DIM,
// CONST, IMPORT, FUNCTION), name binding and the forward-call rule.

#include "tamber/ScriptInterpreter.h"

namespace {

// A frame slot is a signed 16-bit number.
constexpr int maxLocals = 32767;

} // namespace

// The reference points into the queue itself, so it dies with the next popToken; callers copy the
// text or line they still need first. Running out of input throws, which spares callers an
// end-of-input test.
const ScriptToken& ScriptInterpreter::peekToken()
{
    if (tokens == nullptr || tokens->empty())
        throw TamberSyntaxException("Syntax not finished", "", 0);
    return tokens->front();
}

// Unlike peekToken this reports a missing token as null, so looking ahead near the end of the
// input is not an error.
const ScriptToken* ScriptInterpreter::peekSecondToken() const
{
    if (tokens == nullptr || tokens->size() < 2)
        return nullptr;
    return &(*tokens)[1];
}

void ScriptInterpreter::popToken()
{
    if (tokens != nullptr && !tokens->empty())
        tokens->pop_front();
}

// Turns nesting that would overrun the thread's stack into an ordinary syntax error. With no token
// left to name, peekToken throws its own "Syntax not finished" instead.
void ScriptInterpreter::checkParseDepth()
{
    if (stackExhausted()) {
        const ScriptToken& token = peekToken();
        throw TamberSyntaxException("Nesting too deep", token.text, token.line);
    }
}

// Takes the next token, which must be of the given type; otherwise the
// message names what is missing at the token found.
void ScriptInterpreter::expectToken(int type, const char* message)
{
    const ScriptToken& token = peekToken();
    if (token.type != type)
        throw TamberSyntaxException(message, token.text, token.line);
    popToken();
}

void ScriptInterpreter::expectNewLine()
{
    expectToken(TokenLineBreak, "Need a new line at");
}

// Dispatches on the first token of each declaration and pops it before calling the helper, which
// therefore starts just after the keyword. A failure leaves its text in lastError and returns
// false, but nothing here takes back declarations already entered in the tables.
bool ScriptInterpreter::parseProgram()
{
    try {
        while (!tokens->empty()) {
            const ScriptToken& token = tokens->front();
            switch (token.type) {
            case TokenLineBreak:
                popToken();
                break;
            case KeywordDim:
                popToken();
                parseDim(nullptr);
                break;
            case KeywordImport:
                popToken();
                parseImport();
                break;
            case KeywordConst:
                popToken();
                parseConst();
                break;
            case KeywordFunction:
                popToken();
                parseFunction();
                break;
            default:
                setError("unknown word", token.text, token.line);
                return false;
            }
        }
    } catch (const TamberSyntaxException& error) {
        setError(error.getMessage(), error.getDetail(), error.getLine());
        return false;
    }
    for (const auto& [name, node] : functions) {
        if (node != nullptr && node->line == -1) {
            setError("Function not implemented", name, -1);
            return false;
        }
    }
    return true;
}

// Declares names in the function's locals, or among the globals when scope is null. A comma sets
// nameExpected again, so "DIM A B" fails at B. The closing line break stays in the queue, unlike
// in parseConst.
void ScriptInterpreter::parseDim(Sentence* scope)
{
    std::map<std::string, ScriptValue*>& table = scope != nullptr ? scope->locals : globals;
    bool nameExpected = true;
    for (;;) {
        const ScriptToken& token = peekToken();
        if (token.type == TokenWord && nameExpected) {
            if (table.count(token.text) != 0)
                throw TamberSyntaxException("Redim variable", token.text, token.line);
            // Tested before the slot is taken, so the narrowing cast below cannot overflow: the
            // last slot handed out is 32766, which raises the count to 32767, and the next name is
            // refused.
            if (scope != nullptr && scope->localCount >= maxLocals)
                throw TamberSyntaxException("Too many local variables", token.text, token.line);
            ScriptValue* descriptor = newValue();
            if (scope != nullptr) {
                descriptor->slot = static_cast<std::int16_t>(scope->localCount);
                ++scope->localCount;
            } else {
                descriptor->isGlobal = 1;
            }
            table[token.text] = descriptor;
            nameExpected = false;
            popToken();
        } else if (token.type == TokenComma) {
            nameExpected = true;
            popToken();
        } else if (token.type == TokenLineBreak) {
            return;
        } else {
            throw TamberSyntaxException("Syntax error", token.text, token.line);
        }
    }
}

void ScriptInterpreter::parseConst()
{
    // The enclosing node of a constant's expression belongs to no function,
    // so names in it resolve among the globals only.
    Sentence* scope = newNode(nullptr);
    bool nameExpected = true;
    for (;;) {
        const ScriptToken& token = peekToken();
        if (token.type == TokenWord && nameExpected) {
            const std::string name = token.text;
            if (globals.count(name) != 0)
                throw TamberSyntaxException("Redefine variable", name, token.line);
            popToken();
            const ScriptToken& equals = peekToken();
            if (equals.text != "=")
                throw TamberSyntaxException("Syntax error, missing '='", equals.text, equals.line);
            // Copied now because popToken destroys the token that equals refers to, and the error
            // below still needs its line.
            const int equalsLine = equals.line;
            popToken();
            scope->line = equalsLine;
            Sentence* expression = parseExpression(scope);
            // The expression must come back from the parser as a single constant node; one that is
            // still an operator, variable or call node is rejected.
            if (expression->kind != ConstantNode)
                throw TamberSyntaxException("Not a proper constant value", "=", equalsLine);
            ScriptValue* descriptor = newValue();
            *descriptor = *expression->value;
            // Set after the copy above, which overwrites the whole descriptor, flags included. The
            // copy also has to precede freeExpression, since it reads the expression's value.
            descriptor->isConst = 1;
            descriptor->isGlobal = 1;
            freeExpression(expression);
            globals[name] = descriptor;
            nameExpected = false;
        } else if (token.type == TokenComma) {
            nameExpected = true;
            popToken();
        } else if (token.type == TokenLineBreak) {
            popToken();
            return;
        } else {
            throw TamberSyntaxException("Syntax error", token.text, token.line);
        }
    }
}

void ScriptInterpreter::parseFunction()
{
    const ScriptToken& nameToken = peekToken();
    if (nameToken.type != TokenWord)
        throw TamberSyntaxException("Syntax error", nameToken.text, nameToken.line);
    const std::string name = nameToken.text;
    Sentence* node = nullptr;
    auto found = functions.find(name);
    if (found != functions.end() && found->second != nullptr) {
        // Any line but -1 means the name is taken, so a script cannot redefine a registered
        // built-in either.
        if (found->second->line != -1)
            throw TamberSyntaxException("Function redefined", name, nameToken.line);
        // The placeholder is filled in rather than replaced, so pointers to it taken earlier now
        // reach the definition.
        node = found->second;
    } else {
        node = newNode(nullptr);
    }
    node->line = nameToken.line;
    node->kind = FunctionNode;
    // A function node is its own enclosing function; findVariable follows this pointer to reach
    // the locals.
    node->function = node;
    node->localCount = 0;
    node->text = name;
    // Entered before the body is parsed, so the function's own name is already known there.
    functions[name] = node;
    popToken();

    const ScriptToken& open = peekToken();
    // The parameter list is optional: a line break straight after the name declares a function
    // without parameters.
    if (open.type != TokenLineBreak) {
        if (open.text != "(")
            throw TamberSyntaxException("Syntax error, missing (", open.text, open.line);
        popToken();
        for (;;) {
            const ScriptToken& token = peekToken();
            if (token.type == TokenSymbol && token.text == ")") {
                popToken();
                break;
            }
            if (token.type == TokenWord) {
                if (node->locals.count(token.text) != 0)
                    throw TamberSyntaxException("Parameter redefined", token.text, token.line);
                if (node->localCount >= maxLocals)
                    throw TamberSyntaxException("Too many local variables", token.text, token.line);
                ScriptValue* descriptor = newValue();
                // Parameters take the first slots in the order written, before any other local can
                // claim one: for F(A, B), A gets 0 and B gets 1.
                descriptor->slot = static_cast<std::int16_t>(node->localCount);
                ++node->localCount;
                ++node->paramCount;
                node->locals[token.text] = descriptor;
                popToken();
            } else if (token.type == TokenComma) {
                popToken();
            } else {
                throw TamberSyntaxException("Syntax error, unknown word", token.text, token.line);
            }
        }
    }
    expectNewLine();
    // Makes the function's own name a variable in its body. For F(A, B) it gets slot 2, unless a
    // parameter or an existing global already has that name and is found first.
    findVariable(node, name, true);
    parseBlock(node);
    // The parseBlock call has to stop with FUNCTION as the next token, the END before it already
    // taken.
    expectToken(KeywordFunction, "Missing END FUNCTION");
    expectNewLine();
}

void ScriptInterpreter::parseImport()
{
    // Each level of an import chain nests a whole load on the stack.
    checkParseDepth();
    const ScriptToken& token = peekToken();
    std::string path = token.text;
    const int line = token.line;
    popToken();
    // Dots separate directories, so "a.b" becomes "a/b.tbs"; an extension written in the script
    // would turn into a path part as well.
    for (char& c : path) {
        if (c == '.')
            c = '/';
    }
    path += ".tbs";
    // The nested load leaves its reason in lastError, which becomes the detail of the error raised
    // at the IMPORT line.
    if (!loadFile(path))
        throw TamberSyntaxException("Failed to include the file " + path, lastError, line);
}

// Searches the function's locals, then the globals, and only then creates a local if asked to.
// Outside a function nothing is created, and an unknown name gives null. A local made here keeps
// hiding a global of the same name declared further down.
ScriptValue* ScriptInterpreter::findVariable(Sentence* node, const std::string& name, bool create)
{
    Sentence* function = node != nullptr ? node->function : nullptr;
    if (function != nullptr) {
        auto local = function->locals.find(name);
        if (local != function->locals.end())
            return local->second;
    }
    auto global = globals.find(name);
    if (global != globals.end())
        return global->second;
    if (function != nullptr && create) {
        auto existing = functions.find(name);
        // A new local may not share its name with a known function, forward-called ones included;
        // the function being parsed is exempt, as parseFunction creates that very variable.
        if (existing != functions.end() && existing->second != nullptr && name != function->text)
            throw TamberSyntaxException("Name conflicts against a function name.", name, 0);
        if (function->localCount >= maxLocals)
            throw TamberSyntaxException("Too many local variables", name, 0);
        ScriptValue* descriptor = newValue();
        descriptor->slot = static_cast<std::int16_t>(function->localCount);
        ++function->localCount;
        function->locals[name] = descriptor;
        return descriptor;
    }
    return nullptr;
}
