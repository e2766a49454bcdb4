/*
 * Turns the polled state of mouse and keyboard into Actions, one per change. update compares the
 * mouse position with the last one seen, then sends each source through press or release. keyState
 * holds what was last reported, so a held key is dispatched once, and isDown answers from the same
 * states.
 */
#include "game/Input.h"

#include "game/Action.h"
#include "game/ActionDispatcher.h"
#include "game/Game.h"
#include "game/RealSystem.h"

#include <allegro.h>

namespace {
// The polled sources in the order their edges are reported.
struct Source {
    int type;
    int key; // -1 for the mouse buttons
    int mouseBit;
};

constexpr Source sources[] = {
    {Action::LeftButton, -1, 1}, {Action::RightButton, -1, 2}, {Action::Left, KEY_A, 0},
    {Action::Right, KEY_D, 0},   {Action::Jump, KEY_W, 0},     {Action::Down, KEY_S, 0},
    {Action::Reload, KEY_R, 0},  {Action::Shift, KEY_LSHIFT, 0}, {Action::Key1, KEY_1, 0},
    {Action::Key2, KEY_2, 0},    {Action::Key3, KEY_3, 0},     {Action::Key4, KEY_4, 0},
    {Action::KeyQ, KEY_Q, 0},    {Action::KeyB, KEY_B, 0},     {Action::KeyM, KEY_M, 0},
};
}

Input::Input() = default;

void Input::init()
{
    if (RealSystem::present()) {
        install_keyboard();
        install_mouse();
    }
    // A key held down at this moment is reported as a new press by the next update.
    for (bool& state : keyState)
        state = false;
}

void Input::update()
{
    // The library may change mouse_x and mouse_y at any time, so one copy serves the comparison,
    // the Action and the stored position.
    int mouseX = mouse_x;
    int mouseY = mouse_y;
    if (mouseX != lastMouseX || mouseY != lastMouseY) {
        dispatchNew(Action::MouseMove, false, Action::packMouse(mouseX, mouseY));
        lastMouseX = mouseX;
        lastMouseY = mouseY;
    }

    int buttons = mouse_b;
    for (const Source& source : sources) {
        bool down = source.key < 0 ? (buttons & source.mouseBit) != 0 : key[source.key] != 0;
        if (down)
            press(source.type);
        else
            release(source.type);
    }
}

void Input::press(int type)
{
    if (type < 0 || type >= stateCount || keyState[type])
        return;
    // The state changes after the dispatch, so isDown still gives the old answer while the Action
    // is handed over.
    dispatchNew(type, true, 0);
    keyState[type] = true;
}

void Input::release(int type)
{
    if (type < 0 || type >= stateCount || !keyState[type])
        return;
    dispatchNew(type, false, 0);
    keyState[type] = false;
}

bool Input::isDown(int type) const
{
    return type >= 0 && type < stateCount && keyState[type];
}

void Input::dispatchNew(int type, bool pressed, int mousePosition)
{
    // The pointer goes to the dispatcher; this class neither keeps nor deletes it.
    Action* action = new Action;
    action->type = type;
    action->pressed = pressed;
    action->mousePosition = mousePosition;
    Game::getInstance()->getActionDispatcher().dispatch(action);
}
