// The block reader: assignments, calls, statements joined by commas, DIM,
// IF ... ELSE ... END IF and EXIT. Loops and SELECT CASE are in
// LoopParser.cpp.

#include "tamber/OperatorTable.h"
#include "tamber/ScriptInterpreter.h"

// Appends statements to `block` until a word that cannot start one. END is consumed and the word
// after it left for the caller to check; other stoppers, such as ELSE, stay unread so the caller
// can tell how the block ended.
void ScriptInterpreter::parseBlock(Sentence* block)
{
    // Nested blocks come back here through parseBody, so a check at the entry covers each level.
    checkParseDepth();
    Sentence* last = nullptr;
    for (;;) {
        while (peekToken().type == TokenLineBreak)
            popToken();
        const ScriptToken& token = peekToken();
        const int type = token.type;
        if (type == KeywordEnd) {
            popToken();
            return;
        }
        if (type != TokenWord && type != KeywordLet && type != KeywordIf && type != KeywordFor
            && type != KeywordDo && type != KeywordWhile && type != KeywordSelect && type != KeywordExit
            && type != KeywordDim)
            return;

        Sentence* node = newStatement(block, last, nullptr, token.line, token.text);
        Sentence* appended = node;
        switch (type) {
        case TokenWord:
            appended = parseWordStatement(block, node);
            break;
        case KeywordLet: {
            popToken();
            const ScriptToken& name = peekToken();
            if (name.type != TokenWord)
                throw TamberSyntaxException("Syntax error, not a valid name", name.text, name.line);
            // The node was created with the text of LET; parseWordStatement replaces it with the
            // name.
            appended = parseWordStatement(block, node);
            break;
        }
        case KeywordDim:
            popToken();
            parseDim(block);
            // DIM adds no statement to the block, so its node is dropped and `last` stays on the
            // statement before it.
            deleteNode(node);
            appended = nullptr;
            break;
        case KeywordIf:
            parseIf(node);
            break;
        case KeywordExit:
            parseExit(node);
            break;
        case KeywordFor:
            parseFor(block, node);
            break;
        case KeywordDo:
            parseDo(block, node);
            break;
        case KeywordWhile:
            parseWhile(block, node);
            break;
        // The test above lets only the listed words through, so SELECT is the one left.
        default:
            parseSelect(block, node);
            break;
        }
        if (appended != nullptr) {
            block->statements.push_back(appended);
            if (last != nullptr)
                last->right = appended;
            last = appended;
        }
        // parseWordStatement only peeks at its line break, so it is still there for this check.
        expectNewLine();
    }
}

// A block node under `parent`, read up to the word that closes it.
Sentence* ScriptInterpreter::parseBody(Sentence* parent)
{
    Sentence* body = newNode(parent);
    body->kind = BlockNode;
    parseBlock(body);
    return body;
}

// Reads an assignment or a call, and the further ones joined to it by
// commas; those before the last are appended here, the last is returned for
// the reader to append.
Sentence* ScriptInterpreter::parseWordStatement(Sentence* block, Sentence* node)
{
    for (;;) {
        node->text = peekToken().text;
        popToken();
        const ScriptToken& next = peekToken();
        if (next.type == TokenSymbol && next.text == "=") {
            node->kind = AssignmentNode;
            // The target is looked up before the expression is read, so assigning to a constant is
            // refused whatever follows the "=".
            node->value = findVariable(block, node->text, true);
            if (node->value->isConst)
                throw TamberSyntaxException("Error, trying to assign a new value to a constant", "=", next.line);
            popToken();
            node->expr = parseExpression(node);
        } else {
            node->kind = CallNode;
            parseArguments(node);
        }
        const ScriptToken& after = peekToken();
        if (after.type == TokenLineBreak)
            return node;
        if (after.type != TokenComma)
            throw TamberSyntaxException("Error, should be endline or comma", after.text, after.line);
        // In `A = 1, B = 2` the node for A is appended here and the one for B is returned, which
        // keeps source order.
        block->statements.push_back(node);
        popToken();
        const ScriptToken& word = peekToken();
        // Only a plain word may follow, so LET, IF or a line break after a comma is refused.
        if (word.type != TokenWord)
            throw TamberSyntaxException("Error, should be symbol after comma", word.text, word.line);
        node = newStatement(block, nullptr, nullptr, 0, "");
    }
}

void ScriptInterpreter::parseIf(Sentence* node)
{
    node->kind = IfNode;
    popToken();
    node->expr = parseExpression(node);
    expectToken(KeywordThen, "Syntax error, missing THEN");
    expectNewLine();
    node->body = parseBody(node);
    // The first body stops at an unread ELSE or just past END. With an ELSE, the second body takes
    // the END, so IF is the next word expected either way.
    if (peekToken().type == KeywordElse) {
        popToken();
        expectNewLine();
        node->elseBody = parseBody(node);
    }
    expectToken(KeywordIf, "Syntax error, missing END IF");
}

void ScriptInterpreter::parseExit(Sentence* node)
{
    popToken();
    const ScriptToken& target = peekToken();
    if (target.type != KeywordFunction && target.type != KeywordDo && target.type != KeywordFor)
        throw TamberSyntaxException("Syntax error, invalid procedure", target.text, target.line);
    node->kind = ExitNode;
    // Copied before the pop, since `target` refers to the token about to be removed.
    node->op = target.type;
    popToken();
}
