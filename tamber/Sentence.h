#pragma once

#include "tamber/BuiltinFunction.h"
#include "tamber/ScriptValue.h"
#include "tamber/SentenceKind.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One node of the syntax tree: a function, a statement or a piece of an
// expression. Which fields a node uses depends on its SentenceKind. A node
// never frees what its fields point to; the interpreter owns every node.
class Sentence {
public:
    std::int32_t line = 0;
    std::int32_t kind = FunctionNode;
    std::string text;
    Sentence* left = nullptr;
    Sentence* right = nullptr;
    Sentence* parent = nullptr;
    Sentence* function = nullptr;
    std::int32_t op = 0;
    Sentence* expr = nullptr;
    Sentence* body = nullptr;
    Sentence* elseBody = nullptr;
    std::int32_t localCount = 0;
    std::map<std::string, ScriptValue*> locals;
    std::vector<Sentence*> statements;
    std::vector<Sentence*> args;
    ScriptValue* value = nullptr;
    // A builtin node's handler (kept beside `value`, since a function
    // pointer cannot live in a value pointer).
    BuiltinFunction handler = nullptr;

    // Number of parameters of a function node, so that a call with more
    // arguments than parameters can be refused.
    std::int32_t paramCount = 0;

    // On the increment of a FOR whose step is known only at run time: the
    // loop's test, whose operator follows the sign of the step last added.
    Sentence* forTest = nullptr;

    // Where a variable node, an assignment or a function's return variable
    // finds its storage at run time. Resolved by name on first use and kept,
    // since a function's locals no longer change once it has been parsed.
    enum : std::uint8_t { Unbound = 0, BoundLocal = 1, BoundGlobal = 2 };
    std::uint8_t binding = Unbound;
    std::int32_t boundSlot = 0;
    ScriptValue* boundGlobal = nullptr;

    // For an operator node (its own operands) or an assignment (the
    // operands of its expression): when both operands are plain (variables
    // or constants), where they live, found on first run, so that running
    // the node needs no walk over the operand nodes. A slot of -1 means the
    // fixed storage (a global or a constant's value).
    enum : std::uint8_t { ShapeUnknown = 0, ShapeGeneral = 1, ShapePlain = 2 };
    std::uint8_t shape = ShapeUnknown;
    std::int32_t leftSlot = -1;
    std::int32_t rightSlot = -1;
    const ScriptValue* leftFixed = nullptr;
    const ScriptValue* rightFixed = nullptr;

    // For an expression node: whether evaluating it can call a function,
    // found on first run. A tree without calls neither pushes on the value
    // stack nor changes a variable, so its operands can be read in place.
    enum : std::uint8_t { CallsUnknown = 0, CallsNone = 1, CallsSome = 2 };
    std::uint8_t calls = CallsUnknown;

    explicit Sentence(Sentence* parent = nullptr);
    Sentence(Sentence* parent, Sentence* prev, Sentence* next, int line, const std::string& text);
    Sentence(const Sentence&) = default;
    Sentence& operator=(const Sentence&) = default;
    ~Sentence() = default;
};
