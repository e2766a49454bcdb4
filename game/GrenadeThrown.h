#pragma once

#include "game/RealBody.h"

namespace Brenmoor {

class Player;

// A thrown grenade: a bouncy black ball that leaves its thrower at 8 pixels a
// frame, passes through players of the thrower's colour and explodes two
// wall-clock seconds after the throw.
class GrenadeThrown : public RealBody {
public:
    GrenadeThrown(Player* owner, int x, int y, int targetX, int targetY);
    ~GrenadeThrown() override;

    void draw(BITMAP* target, int cameraX, int cameraY) override;
    void update() override;
    bool collide(Object* other) override;
    void onCollision(int side, Object* other) override;
    // Explodes in the next update.
    virtual void detonate();

    // The wall-clock second of the throw; tests move it into the past.
    void setThrownAt(int when);

private:
    Player* owner;
    int speed = 8;
    int fuse = 2;
    int thrownAt;
    int soundCooldown = 0;
};

} // namespace Brenmoor
