// FOR, DO, WHILE and SELECT CASE, lowered onto the one loop node (kind 3)
// and a select node holding one IF node per CASE.

#include "tamber/OperatorTable.h"
#include "tamber/ScriptInterpreter.h"

void ScriptInterpreter::parseFor(Sentence* block, Sentence* node)
{
    node->kind = LoopNode;
    popToken();
    const std::string name = peekToken().text;
    node->text = name;
    popToken();
    const ScriptToken& equals = peekToken();
    if (equals.text != "=")
        throw TamberSyntaxException("Syntax error, missing '='", equals.text, equals.line);
    popToken();

    Sentence* initial = newNode(block);
    initial->kind = AssignmentNode;
    initial->text = name;
    initial->value = findVariable(block, name, true);
    initial->expr = parseExpression(block);
    block->statements.push_back(initial);

    expectToken(KeywordTo, "Syntax error, missing 'TO'");
    Sentence* limit = parseExpression(block);

    auto variableNode = [&]() {
        Sentence* variable = newNode(block);
        variable->kind = VariableNode;
        variable->text = name;
        variable->value = initial->value;
        return variable;
    };

    Sentence* stepAssignment = newNode(block);
    stepAssignment->kind = AssignmentNode;
    stepAssignment->text = name;
    stepAssignment->value = initial->value;
    Sentence* step = nullptr;
    if (peekToken().type == KeywordStep) {
        popToken();
        step = parseExpression(block);
    } else {
        step = newNode(block);
        step->kind = ConstantNode;
        step->value = newValue();
        step->value->setInt(1);
    }
    Sentence* increment = newNode(block);
    increment->kind = OperatorNode;
    increment->op = OpPlus;
    increment->left = variableNode();
    increment->right = step;
    stepAssignment->expr = increment;
    expectNewLine();

    Sentence* body = parseBody(block);
    node->body = body;
    expectToken(KeywordNext, "Syntax error, missing 'NEXT'");
    const ScriptToken& after = peekToken();
    if (after.type == TokenWord) {
        if (after.text != name)
            throw TamberSyntaxException("Syntax error, missing 'FOR' for NEXT", after.text, after.line);
        popToken();
    }
    body->statements.push_back(stepAssignment);

    Sentence* condition = newNode(block);
    condition->kind = OperatorNode;
    condition->left = variableNode();
    condition->right = limit;
    if (step->kind == ConstantNode) {
        condition->op = step->value->toInt() < 0 ? OpGreaterEqual : OpLessEqual;
    } else {
        // A step held in a variable or computed at run time: each test
        // follows the sign of the step last evaluated, so a call in the
        // step runs once before the first test and once per increment. A
        // variable of its own still holds, at each test, the step just
        // added, and is read there (see the loop); any other step has the
        // increment pass its sign on (see the evaluator).
        condition->op = OpLessEqual;
        condition->expr = step;
        if (step->kind != VariableNode || step->value == initial->value)
            increment->forTest = condition;
    }
    node->expr = condition;
}

void ScriptInterpreter::parseDo(Sentence* block, Sentence* node)
{
    popToken();
    const ScriptToken& head = peekToken();
    int conditionType = 0;
    if (head.type == KeywordUntil || head.type == KeywordWhile) {
        conditionType = head.type;
        popToken();
        node->expr = parseExpression(block);
        expectNewLine();
    } else if (head.type == TokenLineBreak) {
        popToken();
    } else {
        throw TamberSyntaxException("Syntax error, missing 'WHILE' or 'UNTIL' for 'DO'", head.text, head.line);
    }

    Sentence* body = parseBody(block);
    expectToken(KeywordLoop, "Syntax error, missing 'LOOP' for 'DO'");

    if (conditionType == 0) {
        const ScriptToken& tail = peekToken();
        if (tail.type == KeywordUntil || tail.type == KeywordWhile) {
            conditionType = tail.type;
            popToken();
            node->expr = parseExpression(block);
            // Tested after each pass: the body runs at least once.
            node->op = KeywordLoop;
        } else if (tail.type != TokenLineBreak) {
            throw TamberSyntaxException("Syntax error, missing 'WHILE' or 'UNTIL' for 'LOOP'", tail.text, tail.line);
        }
        // No condition at either end: the loop runs until an EXIT.
    }
    if (conditionType == KeywordUntil)
        node->elseBody = body;
    else
        node->body = body;
    node->kind = LoopNode;
}

void ScriptInterpreter::parseWhile(Sentence* block, Sentence* node)
{
    popToken();
    node->expr = parseExpression(block);
    node->body = parseBody(block);
    expectToken(KeywordWend, "Syntax error, missing 'WEND' for 'WHILE'");
    node->kind = LoopNode;
}

void ScriptInterpreter::parseSelect(Sentence* block, Sentence* node)
{
    node->kind = SelectNode;
    popToken();
    expectToken(KeywordCase, "Syntax error, missing 'CASE' for 'SELECT'");
    // The selector is evaluated once per run of the select into `value`,
    // which every CASE test reads.
    node->expr = parseExpression(block);
    node->value = newValue();
    expectNewLine();

    auto equality = [&](Sentence* caseValue) {
        Sentence* selector = newNode(block);
        selector->kind = VariableNode;
        selector->text = "SELECT";
        selector->value = node->value;
        selector->binding = Sentence::BoundGlobal;
        selector->boundGlobal = node->value;
        Sentence* test = newNode(block);
        test->kind = OperatorNode;
        test->op = OpEqual;
        test->left = selector;
        test->right = caseValue;
        return test;
    };
    auto readValue = [&]() {
        Sentence* caseValue = parseExpression(block);
        if (caseValue->kind != ConstantNode)
            throw TamberSyntaxException("Error: case value should be a constant", "", node->line);
        return caseValue;
    };

    for (;;) {
        const ScriptToken& token = peekToken();
        if (token.type == KeywordEnd) {
            popToken();
            expectToken(KeywordSelect, "Syntax error, missing 'SELECT' for 'END'");
            return;
        }
        if (token.type != KeywordCase)
            throw TamberSyntaxException("Syntax error, missing 'CASE'", token.text, token.line);
        popToken();

        Sentence* test = newNode(block);
        test->kind = IfNode;
        test->expr = equality(readValue());
        while (peekToken().type == TokenComma) {
            popToken();
            Sentence* either = newNode(block);
            either->kind = OperatorNode;
            either->op = OpOr;
            either->left = test->expr;
            either->right = equality(readValue());
            test->expr = either;
        }
        expectNewLine();
        Sentence* clause = parseBody(block);
        Sentence* leave = newNode(block);
        leave->kind = ExitNode;
        leave->op = KeywordSelect;
        clause->statements.push_back(leave);
        test->body = clause;
        node->statements.push_back(test);
        if (peekToken().type == KeywordSelect) {
            popToken();
            return;
        }
    }
}
