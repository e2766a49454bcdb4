#include "game/FrontSight.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>

namespace Brenmoor {

FrontSight::FrontSight() = default;

FrontSight::~FrontSight() = default;

void FrontSight::update()
{
    // The recoil swings back past the rest point, each swing a random share
    // of the last, until it has died down.
    if (std::fabs(velocity.x) > 0.1f || std::fabs(velocity.y) > 0.1f) {
        float x = static_cast<float>(rand() % 100) * -velocity.x / 100.0f;
        float y = static_cast<float>(rand() % 100) * -velocity.y / 100.0f;
        velocity = Vector(x, y);
    }
    if (spread > minSpread)
        spread -= 2;
    // No gravity and no collisions: only the plain motion of an object.
    Object::update();
}

void FrontSight::drawCrosshair(BITMAP* target)
{
    int x = getX();
    int y = getY();
    int green = makecol(0, 255, 0);
    line(target, x - spread - 6, y, x - spread, y, green);
    line(target, x + spread, y, x + spread + 6, y, green);
    line(target, x, y - spread - 6, x, y - spread, green);
    line(target, x, y + spread, x, y + spread + 6, green);
}

void FrontSight::kick(int amount)
{
    int range = 2 * amount + 1;
    int vertical = rand() % range - amount;
    int horizontal = rand() % range - amount;
    applyImpulse(Vector(static_cast<float>(horizontal), static_cast<float>(vertical)));
    if (spread < maxSpread)
        spread += amount;
}

int FrontSight::getSpread() const
{
    return spread;
}

} // namespace Brenmoor
