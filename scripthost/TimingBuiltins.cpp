#include "scripthost/BuiltinArgs.h"
#include "scripthost/Builtins.h"
#include "scripthost/GameWait.h"

void builtinDelay(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    // A count of zero or below does not sleep.
    sleepWhileRunning(fixedArgument(stack, argc, 1, 1).toInt());
}
