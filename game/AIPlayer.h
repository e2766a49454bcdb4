#pragma once

#include "game/Player.h"

#include <string>

namespace Brenmoor {

// A player that decides for itself: every 20 frames it may shoot at the
// local player when it sees it, set off walking toward one end of the world,
// or do nothing; while walking on its own it stops before the edge of what
// it stands on. A script can suspend its decisions and steer it itself.
class AIPlayer : public Player {
public:
    AIPlayer(const std::string& name, const std::string& role);
    ~AIPlayer() override;

    void update() override;
    // Turns the weapon toward the fire target before each shot.
    bool fire() override;
    // Walking also turns the weapon the way the player goes.
    void moveLeft() override;
    void moveRight() override;

    // While true, its own decisions and the edge guard are suspended.
    void setScripted(bool scripted);
    bool isScripted() const { return scripted; }
    int getThinkTimer() const { return thinkTimer; }

private:
    void decide();
    void guardEdge(Object* ground);

    int thinkTimer = 50;
    bool scripted = false;
};

} // namespace Brenmoor
