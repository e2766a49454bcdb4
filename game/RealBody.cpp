/*
 * Moves a body between falling and standing. A landing in onCollision records the ground, joins
 * its riders and takes its friction; update then applies gravity or slows the slide, and
 * setFalling(true) lets the body drop again. Ground and rider pointers own nothing.
 */
#include "game/RealBody.h"

#include <algorithm>
#include <cmath>

namespace Brenmoor {

namespace {

constexpr float gravity = 0.12f;
// Share of the ground's friction that a standing body feels per frame.
constexpr float frictionFactor = 0.12f;

} // namespace

RealBody::RealBody()
{
    blocking = true;
}

RealBody::~RealBody() = default;

void RealBody::update()
{
    Object::update();
    // A body marked falling that still has a ground, or standing without one, gets neither gravity
    // nor friction here.
    if (falling && !ground) {
        acceleration = Vector(0.0f, gravity);
    } else if (!falling && ground) {
        // Capped at the speed itself, so friction stops the body instead of reversing it: at speed
        // 0.05 with friction 0.12 it loses 0.05.
        float slowdown = std::min(std::fabs(velocity.x), friction);
        if (velocity.x < 0.0f)
            velocity.x += slowdown;
        else
            velocity.x -= slowdown;
    }
}

void RealBody::onCollision(int side, Object* other)
{
    switch (side) {
    case 2:
        velocity.y = -velocity.y;
        break;
    case 3:
        // On a still ground, a bouncy body landing at speed 4 leaves at -2. At speed 1 or less it
        // settles, so the bouncing ends.
        if (bouncy && std::fabs(velocity.y) > 1.0f) {
            velocity.y = (other->getVelocity().y + velocity.y) / -2.0f;
            break;
        }
        velocity.y = 0.0f;
        ground = other;
        if (RealBody* otherBody = dynamic_cast<RealBody*>(other))
            otherBody->riders.push_back(this);
        acceleration = Vector(0.0f, 0.0f);
        falling = false;
        friction = other->getFriction() * frictionFactor;
        break;
    case 0:
    case 1:
        velocity.x = (other->getVelocity().x + velocity.x) / -2.0f;
        break;
    default:
        break;
    }
}

void RealBody::setMass(int m)
{
    mass = m;
}

void RealBody::applyImpulse(const Vector& impulse)
{
    velocity = velocity + Vector(impulse.x / mass, impulse.y / mass);
}

bool RealBody::isFalling() const
{
    return falling;
}

void RealBody::setFalling(bool f)
{
    falling = f;
    if (f)
        ground = nullptr;
}

Object* RealBody::getGround() const
{
    return ground;
}

void RealBody::setGround(Object* g)
{
    ground = g;
}

void RealBody::releaseRiders()
{
    // setFalling does not touch any riders list, so the loop can walk this one while calling it.
    for (RealBody* rider : riders)
        rider->setFalling(true);
    riders.clear();
}

void RealBody::forget(Object* gone)
{
    std::erase(riders, gone);
    if (ground == gone)
        setFalling(true);
}

} // namespace Brenmoor
