#pragma once

#include "game/Game.h"
#include "game/ObjectList.h"
#include "scripthost/ScriptGame.h"
#include "scripthost/ScriptMutex.h"

// The object with that id in the game's object list, when it is of class T
// (or derived from it); null otherwise. The caller holds scriptMutex.
template <class T>
T* findObjectAs(int id)
{
    return dynamic_cast<T*>(scriptGame->getObjectList().findById(id));
}

// Runs `use` on the object with that id when it is of class T, holding
// scriptMutex meanwhile; an id that names no such object changes nothing.
// Tells whether there was one. The caller does not hold scriptMutex.
template <class T, class Use>
bool withObjectAs(int id, Use&& use)
{
    lockScriptMutex();
    T* object = findObjectAs<T>(id);
    if (object != nullptr)
        use(*object);
    unlockScriptMutex();
    return object != nullptr;
}
