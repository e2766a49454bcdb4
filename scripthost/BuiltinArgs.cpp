/*
 * Both readers turn an argument's place into a stack index, and one shared lookup answers
 * undefined outside the call's own entries.
 */
#include "scripthost/BuiltinArgs.h"

#include <algorithm>

namespace {

ScriptValue entryAt(const std::vector<ScriptValue>* stack, int argc, long index)
{
    const long size = static_cast<long>(stack->size());
    const long firstOwn = size - std::clamp<long>(argc, 0, size);
    if (index < firstOwn || index >= size)
        return ScriptValue();
    return (*stack)[static_cast<std::size_t>(index)];
}

} // namespace

ScriptValue fixedArgument(const std::vector<ScriptValue>* stack, int argc, int count, int position)
{
    const long size = static_cast<long>(stack->size());
    // With 5 entries, count 2 and argc 1, position 1 gives index 3, below the call's first entry
    // at 4, so it reads undefined.
    return entryAt(stack, argc, size - (count - position + 1));
}

ScriptValue variadicArgument(const std::vector<ScriptValue>* stack, int argc, int index)
{
    const long size = static_cast<long>(stack->size());
    return entryAt(stack, argc, size - argc + index);
}
