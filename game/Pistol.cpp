#include "game/Pistol.h"

#include "game/Bullet.h"
#include "game/Crosshair.h"
#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/Player.h"
#include "game/SoundTable.h"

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
    // A reload under way is not started again, so it ends on time while
    // the trigger is held.
    if (reloading)
        return;
    if (Game* game = Game::getInstance())
        game->getSoundTable().play("pistol_reload");
    Weapon::reload();
}

bool Pistol::fire(int targetX, int targetY)
{
    if (!Weapon::fire(targetX, targetY))
        return false;
    Game* game = Game::getInstance();
    if (!game)
        return true;
    // Only the local player's own weapon throws the aiming cross about.
    Player* local = game->getPlayer();
    if (local && local->getCurrentWeapon() == this)
        game->getCrosshair().kick(20);
    int x;
    int y;
    muzzle(targetX, targetY, x, y);
    game->getObjectList().add(new Bullet(owner, x, y, targetX, targetY));
    game->getSoundTable().play("pistol");
    return true;
}

} // namespace Brenmoor
