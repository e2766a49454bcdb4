#pragma once

// The twelve kinds of syntax-tree node.
enum SentenceKind : int {
    FunctionNode = 0,
    AssignmentNode = 1,
    IfNode = 2,
    LoopNode = 3,
    BlockNode = 4,
    VariableNode = 5,
    ConstantNode = 6,
    CallNode = 7,
    OperatorNode = 8,
    BuiltinNode = 9,
    ExitNode = 10,
    SelectNode = 11,
};
