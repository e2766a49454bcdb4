/*
 * Compares bounds edge by edge; inequality negates equality, so the two always agree.
 */
#include "game/Rect.h"

bool Rect::operator==(const Rect& other) const
{
    return left == other.left && right == other.right && top == other.top && bottom == other.bottom;
}

bool Rect::operator!=(const Rect& other) const
{
    return !(*this == other);
}
