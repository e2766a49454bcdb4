#include "game/Action.h"

int Action::packMouse(int x, int y)
{
    // y is kept to its 16 bits so that it cannot spill into x.
    return static_cast<int>((static_cast<unsigned>(x) << 16) | (static_cast<unsigned>(y) & 0xFFFFu));
}

int Action::mouseX() const
{
    return mousePosition >> 16;
}

int Action::mouseY() const
{
    return mousePosition & 0xFFFF;
}
