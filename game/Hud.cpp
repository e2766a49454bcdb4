/*
 * Paints the status panel from cached pictures and the local player's values. load comes first and
 * leaves the panel hidden, so nothing appears until show is called. Each draw copies the player's
 * values into the fields through the setters and then paints background, bars, ammunition and
 * icon; the background goes first because the rest lies on top of it.
 */
#include "game/Hud.h"

#include "game/Game.h"
#include "game/PictureCache.h"
#include "game/Player.h"
#include "game/QuitDeadline.h"
#include "game/Weapon.h"
#include "scripthost/MessageBox.h"

#include <allegro.h>

#include <cstdlib>

void Hud::load()
{
    health = 0;
    defend = 0;
    weaponIndex = 0;
    clip = 0;

    backPicture = PictureCache::shared().load("./image/gui/back.bmp");
    defendPicture = PictureCache::shared().load("./image/gui/defend.bmp");
    bloodPicture = PictureCache::shared().load("./image/gui/blood.bmp");
    gunPicture = PictureCache::shared().load("./image/gui/gun.bmp");
    pistolPicture = PictureCache::shared().load("./image/gui/pistol.bmp");
    grenadePicture = PictureCache::shared().load("./image/gui/grenade.bmp");
    bulletPicture = PictureCache::shared().load("./image/gui/bullet.bmp");
    // draw uses the pictures without testing them, so the program must not get past this point
    // with one missing.
    if (!backPicture || !defendPicture || !bloodPicture || !gunPicture || !pistolPicture ||
        !grenadePicture || !bulletPicture) {
        MessageBox::report("Missing gui picture files.");
        // Also when a quit signal closed the box: the game did not start.
        QuitDeadline::setExitStatus(1);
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

    // The local player's values, read afresh; without one the panel keeps
    // what it showed last.
    bool hasWeapon = false;
    if (Brenmoor::Player* player = Game::getInstance()->getPlayer()) {
        setHealth(player->getHealth());
        setDefend(player->getDefend());
        setWeaponIndex(player->getWeaponIndex());
        if (Brenmoor::Weapon* weapon = player->getCurrentWeapon()) {
            hasWeapon = true;
            setClip(weapon->getClip());
            // The clip's rounds are drawn as bullets, so they are taken off the number: a total of
            // 90 with 30 in the clip shows 60.
            setReserve(weapon->getTotalAmmo() - weapon->getClip());
        }
    }

    // Alpha 200 of 255 lets about a fifth of the scene show through.
    set_trans_blender(0, 0, 0, 200);
    draw_trans_sprite(target, backPicture.get(), 0, 0);

    // Both bars take their full size from the defence picture; a value of 0
    // or below draws nothing, and above 100 no more than the picture holds.
    long long healthWidth = static_cast<long long>(defendPicture->w) * health / 100;
    // The 64-bit product cannot overflow for an extreme value. With a defence picture 200 wide,
    // health 50 gives 100 pixels; health 150 gives 300, cut here to the blood picture's width.
    if (healthWidth > bloodPicture->w)
        healthWidth = bloodPicture->w;
    if (healthWidth > 0)
        blit(bloodPicture.get(), target, 0, 0, 128, 52, static_cast<int>(healthWidth), defendPicture->h);
    long long defendWidth = static_cast<long long>(defendPicture->w) * defend / 100;
    if (defendWidth > defendPicture->w)
        defendWidth = defendPicture->w;
    if (defendWidth > 0)
        blit(defendPicture.get(), target, 0, 0, 128, 70, static_cast<int>(defendWidth), defendPicture->h);

    // Ammunition needs a weapon in this very frame, while the bars and the icon fall back on kept
    // values.
    if (hasWeapon) {
        textprintf_ex(target, font, 392, 30, makecol(255, 255, 255), -1, "%d", reserve);
        // Bullets stand 8 pixels apart: a clip of 30 starts at 392 and its last bullet is at 624.
        for (int i = 0; i < clip; ++i)
            draw_sprite(target, bulletPicture.get(), 392 + 8 * i, 50);
    }

    BITMAP* icon = nullptr;
    if (weaponIndex == 1)
        icon = pistolPicture.get();
    else if (weaponIndex == 2)
        icon = gunPicture.get();
    else if (weaponIndex == 3)
        icon = grenadePicture.get();
    // An index outside 1 to 3, such as the 0 set by load, shows no icon.
    if (icon)
        draw_sprite(target, icon, 275, 15);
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
