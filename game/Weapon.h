#pragma once

#include "game/Object.h"

#include <string>

namespace Brenmoor {

class Player;

// A weapon in one of its owner's slots: rounds in the clip and in reserve, a
// cooldown between shots, reloading, and the direction it points in. It is
// not in the object list; its owner updates and draws it while it is the
// current weapon.
class Weapon : public Object {
public:
    // Loads "image/role/<owner's role>/<name>.bmp" as its picture.
    Weapon(Player* owner, const std::string& name);
    ~Weapon() override;

    // (x, y) is the owner's centre on the screen.
    void draw(BITMAP* target, int x, int y) override;
    void update() override;
    virtual void reload();
    // True when a round left; the kinds then create the shot.
    virtual bool fire(int targetX, int targetY);

    // Turns toward (dx, dy) relative to the owner's centre, dy counting up.
    void pointAt(int dx, int dy);
    void addAmmo(int n);
    int getClip() const;
    int getTotalAmmo() const;
    void takeRound();

    int getAngle() const;
    int getReserve() const;
    int getCooldown() const;
    bool isReloading() const;
    int getClipSize() const;

protected:
    // Half a weapon length from the owner's centre toward the target.
    void muzzle(int targetX, int targetY, int& x, int& y) const;
    // The firearms' reload: plays the sound and starts the reload, unless one
    // is under way.
    void reloadWithSound(const char* sound);
    // The firearms' shot, once a round has left: kicks the aiming cross when
    // this is the local player's weapon in hand, adds the bullet at the
    // muzzle and plays the sound.
    void shoot(int targetX, int targetY, int kick, const char* sound);

    int angle = 0;
    int clip = 0;
    int reserve = 0;
    int reloadTime = 0;
    int cooldown = 0;
    int interval = 5;
    int clipSize = 0;
    bool reloading = false;
    Player* owner;
};

} // namespace Brenmoor
