#include "scripthost/BuiltinArgs.h"
#include "scripthost/Builtins.h"
#include "scripthost/Console.h"
#include "scripthost/ScriptGame.h"
#include "scripthost/ScriptMutex.h"

#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/PresentBox.h"

#include <string>

// Pick-ups: a box with a picture of the object folder, or an invisible
// trigger area. Touched by the local player, a box posts OnPresent and goes.

void builtinAddPresent(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    const std::string name = fixedArgument(stack, argc, 3, 1).toString();
    const int x = fixedArgument(stack, argc, 3, 2).toInt();
    const int y = fixedArgument(stack, argc, 3, 3).toInt();
    const std::string path = "image/object/" + name + ".bmp";
    lockScriptMutex();
    auto* box = new Brenmoor::PresentBox;
    box->setX(x);
    box->setY(y);
    // Also gives the box the picture's size; a picture that does not load is
    // reported, and the box is added all the same.
    box->loadBitmap(path.c_str());
    box->show();
    scriptGame->getObjectList().add(box);
    result->setInt(box->getId());
    unlockScriptMutex();
}

void builtinAddHiddenPresent(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    const int x = fixedArgument(stack, argc, 4, 1).toInt();
    const int y = fixedArgument(stack, argc, 4, 2).toInt();
    const int width = fixedArgument(stack, argc, 4, 3).toInt();
    const int height = fixedArgument(stack, argc, 4, 4).toInt();
    lockScriptMutex();
    auto* box = new Brenmoor::PresentBox;
    box->setX(x);
    box->setY(y);
    box->setWidth(width);
    box->setHeight(height);
    box->show();
    writeConsoleLine("add hidden present " + std::to_string(x) + ", " + std::to_string(y) + ", "
                     + std::to_string(width) + ", " + std::to_string(height));
    scriptGame->getObjectList().add(box);
    result->setInt(box->getId());
    unlockScriptMutex();
}
