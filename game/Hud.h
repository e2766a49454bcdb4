#pragma once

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
    // The panel pictures live until the process ends.
    BITMAP* bloodPicture = nullptr;
    BITMAP* defendPicture = nullptr;
    BITMAP* gunPicture = nullptr;
    BITMAP* pistolPicture = nullptr;
    BITMAP* bulletPicture = nullptr;
    BITMAP* backPicture = nullptr;
    BITMAP* grenadePicture = nullptr;
    int health = 0;
    int defend = 0;
    int weaponIndex = 0;
    int clip = 0;
    int reserve = 0;
    bool visible = false;
};
