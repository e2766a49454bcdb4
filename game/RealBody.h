#pragma once

#include "game/Object.h"

#include <vector>

namespace Brenmoor {

// A world object with mass that falls under gravity, stands on a ground
// object with friction, may bounce, and keeps the bodies resting on it so it
// can drop them when it moves away.
class RealBody : public Object {
public:
    RealBody();
    ~RealBody() override;

    void update() override;
    void onCollision(int side, Object* other) override;

    void setMass(int mass);
    // Adds the impulse divided by the mass to the velocity.
    void applyImpulse(const Vector& impulse);

    bool isFalling() const;
    // Setting it true also clears the ground.
    void setFalling(bool falling);
    Object* getGround() const;
    void setGround(Object* ground);

    // Sets every rider falling and empties the list.
    void releaseRiders();
    // Drops every reference to an object that is about to be deleted: it
    // leaves the riders, and a body standing on it starts falling.
    void forget(Object* gone);

protected:
    int mass = 1;
    bool falling = true;
    Object* ground = nullptr;
    std::vector<RealBody*> riders;
    // The friction this body feels while it stands (its ground's times 0.12);
    // hides Object::friction, which is what this body offers to others.
    float friction = 0.0f;
    bool bouncy = false;
};

} // namespace Brenmoor
