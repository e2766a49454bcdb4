#pragma once

#include "game/RealBody.h"

struct BITMAP;

namespace Brenmoor {

// The green aiming cross, in screen coordinates. A kick throws it by a
// random amount and opens its gap; it then shakes back with a damped random
// motion while the gap closes by 2 pixels a frame. Never in the object list.
class FrontSight : public RealBody {
public:
    FrontSight();
    ~FrontSight() override;

    void update() override;
    virtual void drawCrosshair(BITMAP* target);
    virtual void kick(int amount);

    int getSpread() const;

private:
    int spread = 5;
    int minSpread = 5;
    int maxSpread = 50;
};

} // namespace Brenmoor
