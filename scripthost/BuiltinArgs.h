#pragma once

#include "tamber/ScriptValue.h"

#include <vector>

// How builtins read their arguments. The caller's arguments are the top argc
// entries of the value stack, the first one deepest; a builtin reads them in
// place and leaves the stack as it found it.

// Argument `position` (counted from 1) of a builtin that takes `count`
// arguments, aligned to the top of the stack: the last argument is the top
// entry, so surplus arguments at the front are skipped. A position that falls
// below the call's own arguments (called with too few) reads undefined.
ScriptValue fixedArgument(const std::vector<ScriptValue>* stack, int argc, int count, int position);

// Argument `index` (counted from 0) of a builtin that takes any number of
// arguments, in argument order.
ScriptValue variadicArgument(const std::vector<ScriptValue>* stack, int argc, int index);
