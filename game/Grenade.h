#pragma once

#include "game/Weapon.h"

namespace Brenmoor {

// Hand grenades: each round thrown is a GrenadeThrown toward the target.
class Grenade : public Weapon {
public:
    explicit Grenade(Player* owner);
    ~Grenade() override;

    bool fire(int targetX, int targetY) override;
};

} // namespace Brenmoor
