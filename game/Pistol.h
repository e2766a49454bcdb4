#pragma once

#include "game/Weapon.h"

namespace Brenmoor {

// The pistol: a clip of 20, a shot every 15 frames.
class Pistol : public Weapon {
public:
    explicit Pistol(Player* owner);
    ~Pistol() override;

    // Plays the reload sound and starts the reload, unless one is under way.
    void reload() override;
    bool fire(int targetX, int targetY) override;
};

} // namespace Brenmoor
