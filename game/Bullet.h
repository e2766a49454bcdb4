#pragma once

#include "game/Object.h"

namespace Brenmoor {

class Player;

// A shot of the gun or the pistol: a tracer flying 100 pixels a frame toward
// the aimed point, its path cut when fired at the first thing in the line of
// sight. Where it ends it leaves a flash and hits the player standing there.
class Bullet : public Object {
public:
    Bullet(Player* owner, int x, int y, int targetX, int targetY);
    ~Bullet() override;

    void draw(BITMAP* target, int cameraX, int cameraY) override;
    void update() override;

    int getTargetX() const;
    int getTargetY() const;

private:
    int targetX;
    int targetY;
    float speed = 100.0f;
    int hitX = 0;
    int hitY = 0;
    Player* owner;
};

} // namespace Brenmoor
