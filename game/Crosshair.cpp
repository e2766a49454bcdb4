#include "game/Crosshair.h"

#include "game/FrontSight.h"
#include "game/Game.h"
#include "game/Player.h"

#include <allegro.h>

Crosshair::Crosshair() : sight(new Brenmoor::FrontSight) {}

Crosshair::~Crosshair()
{
    delete sight;
}

int Crosshair::getX() const
{
    return sight->getX();
}

int Crosshair::getY() const
{
    return sight->getY();
}

void Crosshair::setX(int x)
{
    sight->setX(x);
}

void Crosshair::setY(int y)
{
    sight->setY(y);
}

void Crosshair::update()
{
    int x = sight->getX();
    int y = sight->getY();
    // The pointer follows the cross (and so its recoil) only while the cross
    // is inside the view and there is a living player aiming with it.
    if (Game* game = Game::getInstance()) {
        const Camera& camera = game->getCamera();
        Brenmoor::Player* player = game->getPlayer();
        if (x > 0 && x < camera.getViewWidth() && y > 0 && y < camera.getViewHeight() && player &&
            player->isAlive())
            position_mouse(x, y);
    }
    sight->update();
}

void Crosshair::draw(BITMAP* target)
{
    sight->drawCrosshair(target);
}

void Crosshair::kick(int amount)
{
    sight->kick(amount);
}

Brenmoor::FrontSight* Crosshair::getSight() const
{
    return sight;
}
