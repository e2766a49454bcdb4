#include "game/AIPlayer.h"

#include "game/Camera.h"
#include "game/CollisionGrid.h"
#include "game/Game.h"

#include <cstdlib>

namespace Brenmoor {

namespace {

// Updates before the first decision, and between later ones.
constexpr int firstThink = 50;
constexpr int thinkInterval = 20;
// A shot lands up to this far off the target's centre on each axis.
constexpr int aimScatter = 60;

} // namespace

AIPlayer::AIPlayer(const std::string& playerName, const std::string& roleName)
    : Player(playerName, roleName)
{
    thinkTimer = firstThink;
    scripted = false;
}

AIPlayer::~AIPlayer() = default;

void AIPlayer::update()
{
    if (!scripted) {
        Object* standingOn = getGround();
        --thinkTimer;
        Player* local = Game::getInstance()->getPlayer();
        if (thinkTimer <= 0 && local && local->isAlive()) {
            decide();
            thinkTimer = thinkInterval;
        }
        guardEdge(standingOn);
    }
    Player::update();
    // A decision's fire request lasts for exactly one update.
    setJumping(false);
    stopFire();
}

void AIPlayer::decide()
{
    Game* game = Game::getInstance();
    Player* local = game->getPlayer();
    int choice = rand() % 7;
    if (choice <= 3) {
        // Only a computer player on the screen shoots, and only at a local
        // player it can see from its top-left corner.
        if (!game->getCamera().isInView(getCenterX(), getCenterY()))
            return;
        CollisionGrid& grid = game->getCollisionGrid();
        int hitX = 0;
        int hitY = 0;
        if (!grid.lineHit(color, getX(), getY(), local->getCenterX(), local->getCenterY(), hitX, hitY))
            return;
        if (grid.objectAt(hitX, hitY) != local)
            return;
        int y = local->getCenterY() + (rand() % (2 * aimScatter) - aimScatter);
        int x = local->getCenterX() + (rand() % (2 * aimScatter) - aimScatter);
        startFire(x, y);
    } else if (choice == 4) {
        // Wander toward one end of the world; only the edge guard or a bump
        // ends such a walk.
        if (!getGround())
            return;
        MoveOrder order;
        order.mode = 1;
        int worldWidth = game->getCamera().getWorldWidth();
        order.targetX = (rand() & 1) ? worldWidth : -worldWidth;
        setMoveOrder(order);
    }
}

void AIPlayer::guardEdge(Object* standingOn)
{
    if (!standingOn || !moveOrderActive)
        return;
    int offset = getX() - standingOn->getX();
    bool nearLeftEdge = offset <= getWidth();
    bool nearRightEdge = offset + 2 * getWidth() > standingOn->getWidth();
    if (!nearLeftEdge && !nearRightEdge)
        return;
    clearMoveOrder();
    stop();
    // The picture freezes on its current image.
    animating = false;
}

bool AIPlayer::fire()
{
    aimAt(fireTargetX, fireTargetY);
    return Player::fire();
}

void AIPlayer::moveLeft()
{
    aimAt(getCenterX() - getWidth(), getCenterY());
    Player::moveLeft();
}

void AIPlayer::moveRight()
{
    aimAt(getCenterX() + getWidth(), getCenterY());
    Player::moveRight();
}

void AIPlayer::setScripted(bool on)
{
    scripted = on;
}

} // namespace Brenmoor
