/*
 * Holds player commands in arrival order and turns each into calls on the player its id names. The
 * queue owns an action from push until process or clear deletes it. A showing text box or disabled
 * controls use up actions without executing them, while an unknown player ends the pass. Shots aim
 * from the crosshair that earlier mouse moves left behind, so order matters.
 */
#include "game/ActionQueue.h"

#include "game/Action.h"
#include "game/Camera.h"
#include "game/Crosshair.h"
#include "game/Game.h"
#include "game/Player.h"
#include "game/TextBox.h"
#include "game/Weapon.h"
#include "scripthost/Console.h"

#include <string>

ActionQueue::~ActionQueue()
{
    clear();
}

void ActionQueue::push(Action* action)
{
    actions.push_back(action);
}

void ActionQueue::clear()
{
    // The deque holds raw pointers, so emptying it alone would leak the actions.
    for (Action* action : actions)
        delete action;
    actions.clear();
}

void ActionQueue::process()
{
    Game* game = Game::getInstance();
    TextBox& textBox = game->getTextBox();
    while (!actions.empty()) {
        // Unlinked before use, so the queue never keeps a deleted pointer; every path below must
        // delete the action once.
        Action* action = actions.front();
        actions.pop_front();

        // Tested afresh for each action: once a click closes the box, those queued behind it can
        // run in this same pass.
        if (textBox.isActive()) {
            // While the bubble is up a click tries to close it; everything
            // else, releases included, is dropped.
            if (action->type == Action::LeftButton)
                textBox.dismiss();
            delete action;
            continue;
        }
        if (!game->isControlEnabled()) {
            delete action;
            continue;
        }
        Brenmoor::Player* player = game->findPlayer(action->playerId);
        if (!player) {
            // The rest waits for the next frame.
            delete action;
            break;
        }
        execute(*action, player);
        delete action;
    }
}

void ActionQueue::execute(const Action& action, Brenmoor::Player* player)
{
    Game* game = Game::getInstance();
    const Camera& camera = game->getCamera();
    Crosshair& crosshair = game->getCrosshair();

    switch (action.type) {
    case Action::LeftButton:
        // Crosshair positions are relative to the view, targets to the world: crosshair x 300 with
        // camera x 1000 gives 1300.
        if (action.pressed)
            player->startFire(crosshair.getX() + camera.getX(), crosshair.getY() + camera.getY());
        else
            player->stopFire();
        break;
    case Action::Jump:
        player->setJumping(action.pressed);
        break;
    case Action::Left:
        player->setMoveLeft(action.pressed);
        break;
    case Action::Right:
        player->setMoveRight(action.pressed);
        break;
    case Action::Reload:
        // On press and on release alike; the pistol and the gun ignore the
        // second request while their reload runs.
        if (Brenmoor::Weapon* weapon = player->getCurrentWeapon())
            weapon->reload();
        break;
    // Key digits are not weapon indices: keys 1, 2, 3 and 4 select 2, 1, 0 and 3, on release too.
    case Action::Key1:
        player->setWeaponIndex(2);
        break;
    case Action::Key2:
        player->setWeaponIndex(1);
        break;
    case Action::Key3:
        player->setWeaponIndex(0);
        break;
    case Action::Key4:
        player->setWeaponIndex(3);
        break;
    // Listed without effect to keep them out of the default report.
    case Action::RightButton:
    case Action::Down:
    case Action::Shift:
    case Action::KeyQ:
        break;
    case Action::MouseMove: {
        crosshair.setX(action.mouseX());
        crosshair.setY(action.mouseY());
        int targetX = crosshair.getX() + camera.getX();
        int targetY = crosshair.getY() + camera.getY();
        player->aimAt(targetX, targetY);
        // Renews a running fire request so that its target follows the mouse.
        if (player->isFiring())
            player->startFire(targetX, targetY);
        break;
    }
    default:
        // In one piece, so that no line of the script thread lands inside it.
        writeConsoleLine("Unknown action " + std::to_string(action.type));
        break;
    }
}
