#include "game/Hud.h"

#include <allegro.h>

#include <cstdlib>

void Hud::load()
{
    health = 0;
    defend = 0;
    weaponIndex = 0;
    clip = 0;

    backPicture = load_bitmap("./image/gui/back.bmp", nullptr);
    defendPicture = load_bitmap("./image/gui/defend.bmp", nullptr);
    bloodPicture = load_bitmap("./image/gui/blood.bmp", nullptr);
    gunPicture = load_bitmap("./image/gui/gun.bmp", nullptr);
    pistolPicture = load_bitmap("./image/gui/pistol.bmp", nullptr);
    grenadePicture = load_bitmap("./image/gui/grenade.bmp", nullptr);
    bulletPicture = load_bitmap("./image/gui/bullet.bmp", nullptr);
    if (!backPicture || !defendPicture || !bloodPicture || !gunPicture || !pistolPicture ||
        !grenadePicture || !bulletPicture) {
        allegro_message("%s", "Missing gui picture files.");
        std::exit(1);
    }
    visible = false;
}

void Hud::show()
{
    visible = true;
}

void Hud::draw(BITMAP* target)
{
    if (!visible)
        return;
    (void)target;
}

void Hud::setHealth(int value)
{
    health = value;
}

void Hud::setDefend(int value)
{
    defend = value;
}

void Hud::setWeaponIndex(int value)
{
    weaponIndex = value;
}

void Hud::setClip(int value)
{
    clip = value;
}

void Hud::setReserve(int value)
{
    reserve = value;
}
