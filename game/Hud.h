#pragma once

#include "game/PictureCache.h"

struct BITMAP;

// The status panel in the top-left corner: translucent background, health
// and defence bars, the current weapon's icon, its reserve as a number and
// its clip as a row of bullets. Shows the local player's values, read afresh
// each frame.
class Hud {
public:
    Hud() = default;
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // Loads the seven panel pictures from "./image/gui/" and hides the panel.
    // A missing picture ends the program with exit status 1.
    void load();
    void show();
    void draw(BITMAP* target);

    void setHealth(int value);
    void setDefend(int value);
    void setWeaponIndex(int value);
    void setClip(int value);
    void setReserve(int value);

private:
    // The panel pictures live until the process ends; they come through
    // the picture cache and count against its budget.
    PictureCache::Picture bloodPicture;
    PictureCache::Picture defendPicture;
    PictureCache::Picture gunPicture;
    PictureCache::Picture pistolPicture;
    PictureCache::Picture bulletPicture;
    PictureCache::Picture backPicture;
    PictureCache::Picture grenadePicture;
    int health = 0;
    int defend = 0;
    int weaponIndex = 0;
    int clip = 0;
    int reserve = 0;
    bool visible = false;
};
