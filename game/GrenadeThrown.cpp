/*
 * Carries a grenade from the throw to its explosion. The constructor sets the velocity once; each
 * update moves the body through RealBody and then checks the fuse against the wall clock. When the
 * time is up, an Explosion takes the grenade's place in the world. collide decides what stops it,
 * and onCollision adds the landing sound, held back by a cooldown that update counts down.
 */
#include "game/GrenadeThrown.h"

#include "game/Coordinate.h"
#include "game/Explosion.h"
#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/Player.h"
#include "game/SoundTable.h"

#include <allegro.h>

#include <ctime>

namespace Brenmoor {

GrenadeThrown::GrenadeThrown(Player* owner, int x, int y, int targetX, int targetY) : owner(owner)
{
    bouncy = true;
    setX(x);
    setY(y);
    show();
    speed = 8;

    velocity = Vector::toward(targetX - x, targetY - y, static_cast<float>(speed));
    thrownAt = static_cast<int>(time(nullptr));
    fuse = 2;
    soundCooldown = 0;
}

GrenadeThrown::~GrenadeThrown() = default;

void GrenadeThrown::update()
{
    RealBody::update();
    if (soundCooldown > 0)
        soundCooldown -= 1;
    // Both times are whole seconds: a throw at 10.9 stores 10 and goes off from 12.0, after 1.1
    // seconds.
    if (static_cast<int>(time(nullptr)) - thrownAt >= fuse) {
        if (Game* game = Game::getInstance()) {
            game->getObjectList().add(new Explosion(owner, getX(), getY()));
            game->getSoundTable().play("grenade_explode");
        }
        kill();
    }
}

bool GrenadeThrown::collide(Object* other)
{
    // The grenade flies through its thrower and the players of its colour.
    if (Player* player = dynamic_cast<Player*>(other)) {
        // Without an owner no player is spared.
        if (owner && player->getColor() == owner->getColor())
            return false;
    }
    return Object::collide(other);
}

void GrenadeThrown::onCollision(int side, Object* other)
{
    RealBody::onCollision(side, other);
    // Side 3 is the underside, so walls and ceilings stay silent.
    if (side == 3 && !dynamic_cast<Player*>(other) && soundCooldown <= 0) {
        if (Game* game = Game::getInstance())
            game->getSoundTable().play("grenade_hitground");
        soundCooldown = 5;
    }
}

void GrenadeThrown::draw(BITMAP* target, int cameraX, int cameraY)
{
    const int x = getX() - cameraX;
    const int y = getY() - cameraY;
    if (Coordinate::nearMeets(x, y, 5, target->w, target->h))
        circlefill(target, x, y, 5, makecol(0, 0, 0));
}

void GrenadeThrown::detonate()
{
    // Zero elapsed seconds already meet a fuse of 0.
    fuse = 0;
}

void GrenadeThrown::setThrownAt(int when)
{
    thrownAt = when;
}

} // namespace Brenmoor
