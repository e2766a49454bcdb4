#include "game/Grenade.h"

#include "game/Game.h"
#include "game/GrenadeThrown.h"
#include "game/ObjectList.h"

namespace Brenmoor {

Grenade::Grenade(Player* owner) : Weapon(owner, "grenade")
{
    reloadTime = 50;
    clipSize = 1;
    interval = 1;
}

Grenade::~Grenade() = default;

bool Grenade::fire(int targetX, int targetY)
{
    if (!Weapon::fire(targetX, targetY))
        return false;
    // A throw makes no sound; the grenade does when it lands and explodes.
    if (Game* game = Game::getInstance()) {
        int x;
        int y;
        muzzle(targetX, targetY, x, y);
        game->getObjectList().add(new GrenadeThrown(owner, x, y, targetX, targetY));
    }
    return true;
}

} // namespace Brenmoor
