/*
 * Gives the shared weapon code the pistol's figures and reload sound.
 */
#include "game/Pistol.h"

namespace Brenmoor {

Pistol::Pistol(Player* owner) : Weapon(owner, "pistol")
{
    reloadTime = 60;
    clipSize = 20;
    interval = 15;
}

Pistol::~Pistol() = default;

void Pistol::reload()
{
    reloadWithSound("pistol_reload");
}

bool Pistol::fire(int targetX, int targetY)
{
    // The base decides first; its refusal returns false before shoot runs.
    if (!Weapon::fire(targetX, targetY))
        return false;
    shoot(targetX, targetY, 20, "pistol");
    return true;
}

} // namespace Brenmoor
