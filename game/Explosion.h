#pragma once

#include "game/Object.h"

namespace Brenmoor {

class Player;

// A grenade's blast: a white disc growing 20 pixels a frame for ten frames
// that, every frame, hits each player whose centre lies within it and
// credits the thrower with the kills.
class Explosion : public Object {
public:
    Explosion(Player* owner, int x, int y);
    ~Explosion() override;

    void draw(BITMAP* target, int cameraX, int cameraY) override;
    void update() override;

    int getRadius() const;

private:
    int life = 10;
    int radius = 1;
    Player* owner;
};

} // namespace Brenmoor
