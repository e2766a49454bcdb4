#include "game/ActionDispatcher.h"

#include "game/Action.h"
#include "game/ActionQueue.h"
#include "game/Game.h"
#include "game/Player.h"
#include "scripthost/ScriptMutex.h"

bool ActionDispatcher::dispatch(Action* action)
{
    Game* game = Game::getInstance();
    // The script thread replaces the local player and clears the queue under
    // the lock; reading the one and pushing onto the other must not interleave
    // with that.
    lockScriptMutex();
    Brenmoor::Player* player = game->getPlayer();
    if (!player) {
        unlockScriptMutex();
        delete action;
        return false;
    }
    action->playerId = player->getPlayerId();
    game->getActionQueue().push(action);
    unlockScriptMutex();
    return true;
}
