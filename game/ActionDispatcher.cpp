#include "game/ActionDispatcher.h"

#include "game/Action.h"

bool ActionDispatcher::dispatch(Action* action)
{
    delete action;
    return false;
}
