#include "game/Weapon.h"

#include "game/Bullet.h"
#include "game/Coordinate.h"
#include "game/Crosshair.h"
#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/Player.h"
#include "game/SoundTable.h"

#include <allegro.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Brenmoor {

Weapon::Weapon(Player* owner, const std::string& name) : owner(owner)
{
    // Each role carries its own pictures of the weapons.
    if (owner) {
        std::string path = "image/role/" + owner->getRoleName() + "/" + name + ".bmp";
        loadBitmap(path.c_str());
    }
}

Weapon::~Weapon() = default;

void Weapon::draw(BITMAP* target, int x, int y)
{
    // Turned about its centre, the picture stays within its width plus its
    // height of (x, y); the library takes the corner in 16.16 fixed point,
    // so one far off the target is not handed to it at all.
    if (!bitmap || !Coordinate::nearMeets(x, y, width + height, target->w, target->h))
        return;
    int left = x - width / 2;
    int top = y - height / 2;
    // Pointing left, the picture is mirrored top to bottom before it turns,
    // so that the weapon is not drawn upside down.
    if (angle <= 64 || angle >= 192)
        rotate_sprite(target, bitmap.get(), left, top, itofix(angle));
    else
        rotate_sprite_v_flip(target, bitmap.get(), left, top, itofix(angle));
}

void Weapon::update()
{
    if (cooldown > 0) {
        cooldown -= 1;
        if (cooldown == 0 && reloading) {
            reloading = false;
            int n = std::min(reserve, clipSize - clip);
            clip += n;
            reserve -= n;
        }
    } else if (clip == 0 && reserve > 0 && !reloading) {
        reload();
    }
    Object::update();
}

void Weapon::reload()
{
    reloading = true;
    cooldown = reloadTime;
}

bool Weapon::fire(int, int)
{
    if (clip == 0) {
        if (reserve > 0)
            reload();
        return false;
    }
    if (cooldown > 0)
        return false;
    takeRound();
    cooldown = interval;
    if (clip == 0 && reserve > 0)
        reload();
    return true;
}

void Weapon::pointAt(int dx, int dy)
{
    // A point on the owner's centre has no direction: keep the last one.
    if (dx == 0 && dy == 0)
        return;
    int c = 64;
    if (dx != 0) {
        float quotient = static_cast<float>(dy) / static_cast<float>(dx);
        c = static_cast<int>(std::fabs(std::atan(quotient)) / 6.2831852f * 256.0f);
    }
    if (dx < 0 && dy >= 0)
        angle = 128 + c;
    else if (dx < 0)
        angle = 128 - c;
    else if (dy > 0)
        angle = 256 - c;
    else
        angle = c;
}

void Weapon::addAmmo(int n)
{
    // A negative amount takes rounds out of the reserve, never more than it
    // holds: a reserve below 0 would load a negative clip, which never runs
    // empty.
    const long long sum = static_cast<long long>(reserve) + n;
    reserve = static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
}

int Weapon::getClip() const
{
    return clip;
}

int Weapon::getTotalAmmo() const
{
    return clip + reserve;
}

void Weapon::takeRound()
{
    if (clip > 0)
        clip -= 1;
}

int Weapon::getAngle() const
{
    return angle;
}

int Weapon::getReserve() const
{
    return reserve;
}

int Weapon::getCooldown() const
{
    return cooldown;
}

bool Weapon::isReloading() const
{
    return reloading;
}

int Weapon::getClipSize() const
{
    return clipSize;
}

void Weapon::muzzle(int targetX, int targetY, int& x, int& y) const
{
    int cx = owner ? owner->getCenterX() : 0;
    int cy = owner ? owner->getCenterY() : 0;
    Vector v(static_cast<float>(targetX - cx), static_cast<float>(targetY - cy));
    v.normalize();
    v *= static_cast<float>(width / 2);
    x = static_cast<int>(static_cast<float>(cx) + v.x);
    y = static_cast<int>(static_cast<float>(cy) + v.y);
}

void Weapon::reloadWithSound(const char* sound)
{
    // A reload under way is not started again, so it ends on time while
    // the trigger is held.
    if (reloading)
        return;
    if (Game* game = Game::getInstance())
        game->getSoundTable().play(sound);
    Weapon::reload();
}

void Weapon::shoot(int targetX, int targetY, int kick, const char* sound)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    // Only the local player's own weapon throws the aiming cross about.
    Player* local = game->getPlayer();
    if (local && local->getCurrentWeapon() == this)
        game->getCrosshair().kick(kick);
    int x;
    int y;
    muzzle(targetX, targetY, x, y);
    game->getObjectList().add(new Bullet(owner, x, y, targetX, targetY));
    game->getSoundTable().play(sound);
}

} // namespace Brenmoor
