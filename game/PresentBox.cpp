#include "game/PresentBox.h"

#include "game/Game.h"
#include "game/Player.h"

namespace Brenmoor {

PresentBox::PresentBox()
{
    show();
}

PresentBox::~PresentBox() = default;

void PresentBox::onCollision(int /*side*/, Object* other)
{
    // Whichever of the two moved, only the local player's touch counts; the
    // ground, blood, grenades and computer players leave the box alone.
    // A box already taken stays in the world until the frame ends; a second
    // touch in that frame must not report it again.
    if (isDead())
        return;
    Game* game = Game::getInstance();
    Player* player = game->getPlayer();
    if (!player || other != player)
        return;
    game->getScriptHost().postEvent("OnPresent", getId(), getX(), getY());
    player->stand();
    player->stop();
    kill();
}

} // namespace Brenmoor
