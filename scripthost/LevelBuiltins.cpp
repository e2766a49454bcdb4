#include "scripthost/BuiltinArgs.h"
#include "scripthost/Builtins.h"
#include "scripthost/Console.h"
#include "scripthost/ObjectLookup.h"
#include "scripthost/ScriptGame.h"
#include "scripthost/ScriptMutex.h"

#include "game/Game.h"
#include "game/Object.h"

#include <string>

void builtinLoadMap(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    ScriptValue path = fixedArgument(stack, argc, 1, 1);
    const std::string file = path.toString();
    // The whole load runs under the lock, so no frame sees half a level. A
    // file that cannot be loaded leaves the level as it was.
    lockScriptMutex();
    scriptGame->loadMap(file.c_str());
    unlockScriptMutex();
}

void builtinShowObject(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = fixedArgument(stack, argc, 1, 1).toInt();
    if (!withObjectAs<Brenmoor::Object>(id, [](Brenmoor::Object& object) { object.show(); }))
        writeConsoleLine("Object not found " + std::to_string(id));
}

void builtinEndgame(std::vector<ScriptValue>*, ScriptValue*, int)
{
    // Only asks the frame loop to stop; the script goes on until it returns.
    scriptGame->quit();
}

void builtinLockControl(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const bool locked = fixedArgument(stack, argc, 1, 1).toInt() != 0;
    lockScriptMutex();
    if (locked)
        scriptGame->lockControl();
    else
        scriptGame->unlockControl();
    unlockScriptMutex();
}
