#include "game/Bullet.h"

#include "game/CollisionGrid.h"
#include "game/FireStar.h"
#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/Player.h"

#include <allegro.h>

#include <cmath>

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

    int dx = targetX - x;
    int dy = targetY - y;
    if (dy == 0) {
        velocity = Vector(targetX > x ? speed : -speed, 0.0f);
    } else if (dx == 0) {
        velocity = Vector(0.0f, targetY > y ? speed : -speed);
    } else {
        float k = static_cast<float>(dy) / static_cast<float>(dx);
        float vx = std::sqrt(speed * speed / (k * k + 1.0f));
        if (dx < 0)
            vx = -vx;
        velocity = Vector(vx, vx * k);
    }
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
    bool wasAlive = victim->isAlive();
    bool headshot = victim->hit(targetX, targetY, dir);
    if (wasAlive && !victim->isAlive() && owner) {
        owner->addKill();
        if (headshot)
            owner->addHeadshot();
    }
}

void Bullet::draw(BITMAP* target, int cameraX, int cameraY)
{
    int fromX = static_cast<int>(position.x - velocity.x - static_cast<float>(cameraX));
    int fromY = static_cast<int>(position.y - velocity.y - static_cast<float>(cameraY));
    line(target, fromX, fromY, getX() - cameraX, getY() - cameraY, makecol(255, 255, 255));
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
