#include "game/Explosion.h"

#include "game/Coordinate.h"
#include "game/Game.h"
#include "game/Player.h"

#include <allegro.h>

namespace Brenmoor {

Explosion::Explosion(Player* owner, int x, int y) : owner(owner)
{
    setX(x);
    setY(y);
    show();
}

Explosion::~Explosion() = default;

void Explosion::update()
{
    if (Game* game = Game::getInstance()) {
        // Every player of the level, living or dead, the thrower included.
        for (Player* player : game->getPlayers()) {
            int cx = player->getCenterX();
            int cy = player->getCenterY();
            int dx = cx - getX();
            int dy = cy - getY();
            // Squares of distances across the world do not fit an int.
            const long long distance2 = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
            if (distance2 > static_cast<long long>(radius) * radius)
                continue;
            // A centre on the blast point gets no direction; it only steers
            // the blood drops.
            Vector dir(static_cast<float>(dx), static_cast<float>(dy));
            dir.normalize();
            player->hitBy(owner, cx, cy, dir);
        }
    }
    radius += 20;
    life -= 1;
    if (life < 1)
        kill();
}

void Explosion::draw(BITMAP* target, int cameraX, int cameraY)
{
    const int x = getX() - cameraX;
    const int y = getY() - cameraY;
    if (Coordinate::nearMeets(x, y, radius, target->w, target->h))
        circlefill(target, x, y, radius, makecol(255, 255, 255));
}

int Explosion::getRadius() const
{
    return radius;
}

} // namespace Brenmoor
