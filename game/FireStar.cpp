/*
 * A short-lived ring in world coordinates: update() ages it and draw() shifts it by the camera.
 */
#include "game/FireStar.h"

#include "game/Coordinate.h"

#include <allegro.h>

namespace Brenmoor {

FireStar::FireStar(int x, int y)
{
    setX(x);
    setY(y);
    show();
}

FireStar::~FireStar() = default;

void FireStar::update()
{
    radius += 1;
    life -= 1;
    // The tenth update kills it, with radius grown from 1 to 11.
    if (life < 1)
        kill();
}

void FireStar::draw(BITMAP* target, int cameraX, int cameraY)
{
    const int x = getX() - cameraX;
    const int y = getY() - cameraY;
    if (Coordinate::nearMeets(x, y, radius, target->w, target->h))
        circle(target, x, y, radius, makecol(255, 255, 0));
}

int FireStar::getRadius() const
{
    return radius;
}

} // namespace Brenmoor
