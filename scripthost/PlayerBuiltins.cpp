#include "scripthost/BuiltinArgs.h"
#include "scripthost/Builtins.h"
#include "scripthost/GameWait.h"
#include "scripthost/ObjectLookup.h"
#include "scripthost/ScriptGame.h"
#include "scripthost/ScriptMutex.h"

#include "game/AIPlayer.h"
#include "game/Coordinate.h"
#include "game/Game.h"
#include "game/Grenade.h"
#include "game/Gun.h"
#include "game/ObjectList.h"
#include "game/Pistol.h"
#include "game/Player.h"
#include "game/Weapon.h"

#include <string>

// Players, their weapons and their orders. Arguments are converted first; the
// world is read and changed only while scriptMutex is held (withObjectAs takes
// it). An id that names no player changes nothing and leaves the result
// undefined.

namespace {

int intArgument(const std::vector<ScriptValue>* stack, int argc, int count, int position)
{
    return fixedArgument(stack, argc, count, position).toInt();
}

// A target point of an order, held to the world's range like positions.
int coordinateArgument(const std::vector<ScriptValue>* stack, int argc, int count, int position)
{
    return Coordinate::clamp(intArgument(stack, argc, count, position));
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
    withObjectAs<Brenmoor::Player>(id, [health](Brenmoor::Player& player) { player.setHealth(health); });
}

void builtinAddPlayerWeapon(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 3, 1);
    const int kind = intArgument(stack, argc, 3, 2);
    const int ammunition = intArgument(stack, argc, 3, 3);
    if (kind < 1 || kind > 3)
        return;
    withObjectAs<Brenmoor::Player>(id, [kind, ammunition](Brenmoor::Player& player) {
        Brenmoor::Weapon* weapon = player.getWeapon(kind);
        if (weapon == nullptr) {
            weapon = newWeapon(kind, &player);
            player.setWeapon(kind, weapon);
        }
        // The rounds go to the reserve; the weapon fills its clip from there
        // once it is in hand.
        weapon->addAmmo(ammunition);
    });
}

void builtinSwitchWeapon(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 2, 1);
    const int slot = intArgument(stack, argc, 2, 2);
    if (slot < 0 || slot > 3)
        return;
    withObjectAs<Brenmoor::Player>(id, [slot](Brenmoor::Player& player) { player.setWeaponIndex(slot); });
}

void builtinPlayerDoAim(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    // y comes before x here, unlike the fire and move orders.
    const int id = intArgument(stack, argc, 3, 1);
    const int y = coordinateArgument(stack, argc, 3, 2);
    const int x = coordinateArgument(stack, argc, 3, 3);
    withObjectAs<Brenmoor::Player>(id, [x, y](Brenmoor::Player& player) { player.aimAt(x, y); });
}

void builtinPlayerDoFire(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 3, 1);
    const int x = coordinateArgument(stack, argc, 3, 2);
    const int y = coordinateArgument(stack, argc, 3, 3);
    withObjectAs<Brenmoor::Player>(id, [x, y](Brenmoor::Player& player) {
        // The dead do not shoot, on orders no more than on their own.
        if (!player.isAlive())
            return;
        if (Brenmoor::Weapon* weapon = player.getCurrentWeapon())
            weapon->fire(x, y);
    });
}

void builtinPlayerDoMove(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 3, 1);
    MoveOrder order;
    order.mode = 1;
    order.targetX = coordinateArgument(stack, argc, 3, 2);
    order.targetY = coordinateArgument(stack, argc, 3, 3);
    withObjectAs<Brenmoor::Player>(id, [&order](Brenmoor::Player& player) { player.setMoveOrder(order); });
}

void builtinPlayerDoStop(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    withObjectAs<Brenmoor::Player>(id, [](Brenmoor::Player& player) {
        player.clearMoveOrder();
        player.stand();
        player.stop();
    });
}

void builtinWaitForPlayerAction(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    // Waits until the player exists and has no walk order left; an id that
    // names no player waits until the game stops.
    waitWhileBusy([id] {
        bool walking = true;
        withObjectAs<Brenmoor::Player>(id, [&walking](Brenmoor::Player& player) { walking = player.hasMoveOrder(); });
        return walking;
    });
}

void builtinSetPlayerAIMode(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 2, 1);
    const bool scripted = intArgument(stack, argc, 2, 2) != 0;
    withObjectAs<Brenmoor::AIPlayer>(id, [scripted](Brenmoor::AIPlayer& player) { player.setScripted(scripted); });
}

void builtinDie(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    // The player falls dead and stays as a body; nobody is credited and no
    // OnKill event follows.
    withObjectAs<Brenmoor::Player>(id, [](Brenmoor::Player& player) { player.kill(); });
}

void builtinPlayerX(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    withObjectAs<Brenmoor::Player>(id, [result](Brenmoor::Player& player) { result->setInt(player.getCenterX()); });
}

void builtinPlayerY(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    const int id = intArgument(stack, argc, 1, 1);
    withObjectAs<Brenmoor::Player>(id, [result](Brenmoor::Player& player) { result->setInt(player.getCenterY()); });
}
