#pragma once

#include "game/Weapon.h"

namespace Brenmoor {

// The gun: a clip of 30, a shot every 7 frames.
class Gun : public Weapon {
public:
    explicit Gun(Player* owner);
    ~Gun() override;

    // Plays the reload sound and starts the reload, unless one is under way.
    void reload() override;
    bool fire(int targetX, int targetY) override;
};

} // namespace Brenmoor
