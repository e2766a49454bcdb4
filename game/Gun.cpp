/*
 * Configures a Weapon as the gun and shoots only after the base class's fire has accepted the
 * shot.
 */
#include "game/Gun.h"

namespace Brenmoor {

Gun::Gun(Player* owner) : Weapon(owner, "gun")
{
    reloadTime = 100;
    clipSize = 30;
    interval = 7;
}

Gun::~Gun() = default;

void Gun::reload()
{
    reloadWithSound("gun_reload");
}

bool Gun::fire(int targetX, int targetY)
{
    if (!Weapon::fire(targetX, targetY))
        return false;
    shoot(targetX, targetY, 30, "gun");
    return true;
}

} // namespace Brenmoor
