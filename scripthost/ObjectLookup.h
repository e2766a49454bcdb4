#pragma once

#include "game/Game.h"
#include "game/ObjectList.h"
#include "scripthost/ScriptGame.h"

namespace Brenmoor {
class Object;
}

// The object with that id in the game's object list, when it is of class T
// (or derived from it); null otherwise. The caller holds scriptMutex.
template <class T>
T* findObjectAs(int id)
{
    return dynamic_cast<T*>(scriptGame->getObjectList().findById(id));
}
