#pragma once

#include "tamber/ScriptValue.h"

#include <vector>

// A host function that scripts call like a script function: the value stack
// (arguments on top, the first deepest), the result (undefined on entry) and
// the argument count. The handler leaves the stack as it found it.
using BuiltinFunction = void (*)(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
