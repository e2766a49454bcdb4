#include "game/Bullet.h"

#include "game/CollisionGrid.h"
#include "game/Coordinate.h"
#include "game/FireStar.h"
#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/Player.h"

#include <allegro.h>

#include <algorithm>
#include <cstdlib>

namespace Brenmoor {

Bullet::Bullet(Player* owner, int x, int y, int targetX, int targetY) : owner(owner)
{
    setX(x);
    setY(y);
    // The path ends at the first thing in the line of sight; the shooter's
    // own outline (and those of its side's colour) does not block it.
    if (Game* game = Game::getInstance()) {
        int ignore = owner ? owner->getColor() : 0;
        if (game->getCollisionGrid().lineHit(ignore, x, y, targetX, targetY, hitX, hitY)) {
            targetX = hitX;
            targetY = hitY;
        }
    }
    this->targetX = targetX;
    this->targetY = targetY;
    show();
    speed = 100.0f;
    velocity = Vector::toward(targetX - x, targetY - y, speed);
}

Bullet::~Bullet() = default;

void Bullet::update()
{
    // A shot is never clamped to the objects' speed limit.
    position += velocity;
    if ((velocity.x < 0.0f && targetX > position.x) || (velocity.x >= 0.0f && position.x > targetX)) {
        kill();
        velocity.x = static_cast<float>(targetX) - (position.x - velocity.x);
    }
    if ((velocity.y < 0.0f && targetY > position.y) || (velocity.y >= 0.0f && position.y > targetY)) {
        kill();
        velocity.y = static_cast<float>(targetY) - (position.y - velocity.y);
    }
    if (!dead)
        return;

    setX(targetX);
    setY(targetY);
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->getObjectList().add(new FireStar(targetX, targetY));

    Player* victim = dynamic_cast<Player*>(game->getCollisionGrid().objectAt(targetX, targetY));
    if (!victim || victim == owner)
        return;
    Vector dir = velocity;
    dir.normalize();
    victim->hitBy(owner, targetX, targetY, dir);
}

void Bullet::draw(BITMAP* target, int cameraX, int cameraY)
{
    int fromX = static_cast<int>(position.x - velocity.x - static_cast<float>(cameraX));
    int fromY = static_cast<int>(position.y - velocity.y - static_cast<float>(cameraY));
    int toX = getX() - cameraX;
    int toY = getY() - cameraY;
    // A tracer is at most one step long: skip it when its box misses the target.
    if (Coordinate::meets(std::min(fromX, toX), std::min(fromY, toY), std::abs(toX - fromX) + 1,
                          std::abs(toY - fromY) + 1, target->w, target->h))
        line(target, fromX, fromY, toX, toY, makecol(255, 255, 255));
}

int Bullet::getTargetX() const
{
    return targetX;
}

int Bullet::getTargetY() const
{
    return targetY;
}

} // namespace Brenmoor
