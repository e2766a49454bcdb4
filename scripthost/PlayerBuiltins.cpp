#include "scripthost/BuiltinArgs.h"
#include "scripthost/Builtins.h"
#include "scripthost/GameWait.h"
#include "scripthost/ObjectLookup.h"
#include "scripthost/ScriptGame.h"
#include "scripthost/ScriptMutex.h"

#include "game/AIPlayer.h"
#include "game/Game.h"
#include "game/Grenade.h"
#include "game/Gun.h"
#include "game/ObjectList.h"
#include "game/Pistol.h"
#include "game/Player.h"
#include "game/Weapon.h"

#include <string>

// Players, their weapons and their orders. Arguments are converted first; the
// world is read and changed only while scriptMutex is held. An id that names
// no player changes nothing and leaves the result undefined.

namespace {

int intArgument(const std::vector<ScriptValue>* stack, int argc, int count, int position)
{
    return fixedArgument(stack, argc, count, position).toInt();
}

Brenmoor::Player* findPlayer(int id)
{
    return findObjectAs<Brenmoor::Player>(id);
}

Brenmoor::Weapon* newWeapon(int kind, Brenmoor::Player* owner)
{
    switch (kind) {
    case 1:
        return new Brenmoor::Pistol(owner);
    case 2:
        return new Brenmoor::Gun(owner);
    case 3:
        return new Brenmoor::Grenade(owner);
    default:
        return nullptr;
    }
}

} // namespace

void builtinAddPlayer(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    const bool computer = intArgument(stack, argc, 6, 1) != 0;
    const int colour = intArgument(stack, argc, 6, 2);
    const std::string role = fixedArgument(stack, argc, 6, 3).toString();
    const std::string name = fixedArgument(stack, argc, 6, 4).toString();
    const int x = intArgument(stack, argc, 6, 5);
    const int y = intArgument(stack, argc, 6, 6);

    lockScriptMutex();
    Brenmoor::Player* player = computer ? new Brenmoor::AIPlayer(name, role) : new Brenmoor::Player(name, role);
    player->setX(x);
    player->setY(y);
    player->setColor(colour);
    scriptGame->addPlayer(player);
    if (!computer)
        scriptGame->setPlayer(player);
    result->setInt(player->getId());
    unlockScriptMutex();
}

void builtinSetPlayerHealth(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 2, 1);
    const int health = intArgument(stack, argc, 2, 2);
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id))
        player->setHealth(health);
    unlockScriptMutex();
}

void builtinAddPlayerWeapon(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 3, 1);
    const int kind = intArgument(stack, argc, 3, 2);
    const int ammunition = intArgument(stack, argc, 3, 3);
    if (kind < 1 || kind > 3)
        return;
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id)) {
        Brenmoor::Weapon* weapon = player->getWeapon(kind);
        if (weapon == nullptr) {
            weapon = newWeapon(kind, player);
            player->setWeapon(kind, weapon);
        }
        // The rounds go to the reserve; the weapon fills its clip from there
        // once it is in hand.
        weapon->addAmmo(ammunition);
    }
    unlockScriptMutex();
}

void builtinSwitchWeapon(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 2, 1);
    const int slot = intArgument(stack, argc, 2, 2);
    if (slot < 0 || slot > 3)
        return;
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id))
        player->setWeaponIndex(slot);
    unlockScriptMutex();
}

void builtinPlayerDoAim(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    // y comes before x here, unlike the fire and move orders.
    const int id = intArgument(stack, argc, 3, 1);
    const int y = intArgument(stack, argc, 3, 2);
    const int x = intArgument(stack, argc, 3, 3);
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id))
        player->aimAt(x, y);
    unlockScriptMutex();
}

void builtinPlayerDoFire(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 3, 1);
    const int x = intArgument(stack, argc, 3, 2);
    const int y = intArgument(stack, argc, 3, 3);
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id)) {
        if (Brenmoor::Weapon* weapon = player->getCurrentWeapon())
            weapon->fire(x, y);
    }
    unlockScriptMutex();
}

void builtinPlayerDoMove(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 3, 1);
    MoveOrder order;
    order.mode = 1;
    order.targetX = intArgument(stack, argc, 3, 2);
    order.targetY = intArgument(stack, argc, 3, 3);
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id))
        player->setMoveOrder(order);
    unlockScriptMutex();
}

void builtinPlayerDoStop(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id)) {
        player->clearMoveOrder();
        player->stand();
        player->stop();
    }
    unlockScriptMutex();
}

void builtinWaitForPlayerAction(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    // Waits until the player exists and has no walk order left; an id that
    // names no player waits until the game stops.
    waitWhileBusy([id] {
        lockScriptMutex();
        Brenmoor::Player* player = findPlayer(id);
        const bool done = player != nullptr && !player->hasMoveOrder();
        unlockScriptMutex();
        return !done;
    });
}

void builtinSetPlayerAIMode(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 2, 1);
    const bool scripted = intArgument(stack, argc, 2, 2) != 0;
    lockScriptMutex();
    if (Brenmoor::AIPlayer* player = findObjectAs<Brenmoor::AIPlayer>(id))
        player->setScripted(scripted);
    unlockScriptMutex();
}

void builtinDie(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    lockScriptMutex();
    // The player falls dead and stays as a body; nobody is credited and no
    // OnKill event follows.
    if (Brenmoor::Player* player = findPlayer(id))
        player->kill();
    unlockScriptMutex();
}

void builtinPlayerX(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id))
        result->setInt(player->getCenterX());
    unlockScriptMutex();
}

void builtinPlayerY(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    lockScriptMutex();
    if (Brenmoor::Player* player = findPlayer(id))
        result->setInt(player->getCenterY());
    unlockScriptMutex();
}
