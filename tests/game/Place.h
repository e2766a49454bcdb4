#pragma once

#include "game/Object.h"

// Gives an object its rectangle, as its creator would.
inline void place(Brenmoor::Object& object, int x, int y, int width, int height)
{
    object.setX(x);
    object.setY(y);
    object.setWidth(width);
    object.setHeight(height);
}
