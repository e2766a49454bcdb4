#include "game/Blood.h"

#include "game/Coordinate.h"
#include "game/Player.h"

#include <allegro.h>

#include <cstdlib>
#include <ctime>

namespace Brenmoor {

Blood::Blood(int x, int y, Vector dir)
    : size(rand() % 5 + 1), color(makecol(255, 0, 0)), bornAt(static_cast<int>(time(nullptr)))
{
    setX(x);
    setY(y);
    // On each axis the drop either stays still (half the time) or is thrown
    // back against the shot at 0 to 4 times its component.
    int k = rand() % spread;
    int m = rand() % 2;
    float vx = dir.x * static_cast<float>(m * -k);
    int k2 = rand() % spread;
    int m2 = rand() % 2;
    float vy = dir.y * static_cast<float>(m2 * -k2);
    velocity = Vector(vx, vy);
    show();
}

Blood::~Blood() = default;

void Blood::update()
{
    RealBody::update();
    if (static_cast<int>(time(nullptr)) - bornAt >= lifetime)
        kill();
}

void Blood::draw(BITMAP* target, int cameraX, int cameraY)
{
    const int x = getX() - cameraX;
    const int y = getY() - cameraY;
    if (Coordinate::nearMeets(x, y, size, target->w, target->h))
        circlefill(target, x, y, size, color);
}

bool Blood::collide(Object* other)
{
    if (dynamic_cast<Player*>(other))
        return false;
    return Object::collide(other);
}

int Blood::getSize() const
{
    return size;
}

void Blood::setBornAt(int when)
{
    bornAt = when;
}

} // namespace Brenmoor
