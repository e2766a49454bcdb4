#include "game/FireStar.h"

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
    if (life < 1)
        kill();
}

void FireStar::draw(BITMAP* target, int cameraX, int cameraY)
{
    circle(target, getX() - cameraX, getY() - cameraY, radius, makecol(255, 255, 0));
}

int FireStar::getRadius() const
{
    return radius;
}

} // namespace Brenmoor
