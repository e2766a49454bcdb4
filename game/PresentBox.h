#pragma once

#include "game/RealBody.h"

namespace Brenmoor {

// A pick-up or trigger area: a body under gravity that, when the local player
// touches it, posts the script event "OnPresent" (its id and top-left corner)
// and disappears. Without a picture it is an invisible trigger.
class PresentBox : public RealBody {
public:
    PresentBox();
    ~PresentBox() override;

    // Replaces the body's landing and bouncing: only the local player's touch
    // matters.
    void onCollision(int side, Object* other) override;
};

} // namespace Brenmoor
