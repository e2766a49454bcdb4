#pragma once

#include "game/Object.h"

namespace Brenmoor {

// The flash where a shot ends: a yellow ring that grows for ten frames.
class FireStar : public Object {
public:
    FireStar(int x, int y);
    ~FireStar() override;

    void draw(BITMAP* target, int cameraX, int cameraY) override;
    void update() override;

    int getRadius() const;

private:
    int life = 10;
    int radius = 1;
};

} // namespace Brenmoor
