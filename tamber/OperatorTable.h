#pragma once

#include <cstdint>

// Operators of the expression parser with their priority (lower binds
// tighter) and the id that operator nodes carry, searched in table order.
struct OperatorEntry {
    char symbol[12];
    std::int32_t priority;
    std::int32_t id;
};

// Operator ids that the evaluator dispatches on.
enum OperatorId : int {
    OpOr = 12,
    OpAnd = 13,
    OpXor = 14,
    OpNot = 15,
    OpMod = 16,
    OpComma = 31,
    OpOpen = 33,
    OpClose = 34,
    OpGreater = 38,
    OpGreaterEqual = 39,
    OpLess = 40,
    OpLessEqual = 41,
    OpNotEqual = 42,
    OpEqual = 45,
    OpAssign = 46,
    OpMultiply = 47,
    OpDivide = 48,
    OpPlus = 49,
    OpMinus = 50,
};

inline constexpr int operatorCount = 19;
extern const OperatorEntry operatorTable[operatorCount];
