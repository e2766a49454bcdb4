#include "scripthost/BuiltinArgs.h"
#include "scripthost/Builtins.h"
#include "scripthost/GameWait.h"
#include "scripthost/ObjectLookup.h"
#include "scripthost/ScriptGame.h"
#include "scripthost/ScriptMutex.h"

#include "game/Camera.h"
#include "game/Game.h"
#include "game/Player.h"
#include "game/Robot.h"
#include "game/TextBox.h"

#include <allegro.h>

#include <string>

// Speech in the game's one bubble, and the guide robot. The bubble is updated
// and drawn by the frame loop under scriptMutex, so every call on it here
// holds the lock too; the wait for the bubble to close never does.

namespace {

// Puts up the bubble at the anchor, a world point the bubble's tail points
// at. The caller holds scriptMutex.
void showBubble(int x, int y, const std::string& text, int colour)
{
    TextBox& box = scriptGame->getTextBox();
    box.dismiss();
    box.setPosition(x, y);
    box.setText(text);
    box.setColor(colour);
    box.show();
}

// Waits until the bubble has closed (by its time, or a click), or the game
// stops.
void waitForBubble()
{
    waitWhileBusy([] {
        lockScriptMutex();
        const bool active = scriptGame->getTextBox().isActive();
        unlockScriptMutex();
        return active;
    });
}

} // namespace

void builtinSay(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const int id = fixedArgument(stack, argc, 2, 1).toInt();
    const std::string text = fixedArgument(stack, argc, 2, 2).toString();
    // Anchored at the middle of the speaker's top edge.
    const bool shown = withObjectAs<Brenmoor::Player>(id, [&text](Brenmoor::Player& player) {
        showBubble(player.getCenterX(), player.getY(), text, player.getColor());
    });
    if (shown)
        waitForBubble();
}

void builtinRobotSay(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const std::string text = fixedArgument(stack, argc, 1, 1).toString();
    lockScriptMutex();
    Brenmoor::Robot* robot = scriptGame->getRobot();
    if (robot != nullptr) {
        // The robot stands on the screen, the bubble in the world: the middle
        // of the robot's right edge, moved into the world by the scroll.
        const Camera& camera = scriptGame->getCamera();
        showBubble(robot->getX() + robot->getWidth() + camera.getX(), robot->getCenterY() + camera.getY(), text,
                   makecol(255, 0, 0));
    }
    unlockScriptMutex();
    if (robot != nullptr)
        waitForBubble();
}

void builtinShowRobot(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    const bool shown = fixedArgument(stack, argc, 1, 1).toInt() != 0;
    lockScriptMutex();
    if (Brenmoor::Robot* robot = scriptGame->getRobot()) {
        if (shown)
            robot->show();
        else
            robot->hide();
    }
    unlockScriptMutex();
}
