/*
 * Gives world objects their movement, drawing and collision response. Position and velocity are
 * floats, while drawing and collision use the whole pixels that getX and getY round to. update
 * advances one frame; collide pushes this object out of the other and tells both through
 * onCollision, which does nothing here and is the place for subclasses to react. Objects that are
 * also a RealBody get extra treatment for the ground they rest on.
 */
#include "game/Object.h"

#include "game/Coordinate.h"
#include "game/PictureCache.h"
#include "game/RealBody.h"
#include "game/SafeText.h"
#include "scripthost/MessageBox.h"

#include <allegro.h>

#include <cstdlib>

namespace Brenmoor {

// Ids follow the order of construction, so creating an object earlier or later shifts the ids of
// those after it.
int Object::nextId = 1;

Object::Object() : id(nextId++)
{
    stop();
}

Object::~Object() = default;

void Object::draw(BITMAP* target, int cameraX, int cameraY)
{
    // An object without a picture draws nothing but still takes part in collisions.
    if (!bitmap)
        return;
    const int x = getX() - cameraX;
    const int y = getY() - cameraY;
    if (Coordinate::meets(x, y, bitmap->w, bitmap->h, target->w, target->h))
        draw_sprite(target, bitmap.get(), x, y);
}

void Object::update()
{
    // The move uses the velocity from before this frame's acceleration: velocity 2 with
    // acceleration 1 moves 2 now and 3 next time, within the speed limit.
    position += velocity;
    velocity += acceleration;
    float speed = velocity.length();
    // Scaling the whole vector keeps its direction: (6, 8) has length 10, and a limit of 5 makes
    // it (3, 4).
    if (speed > maxSpeed)
        velocity *= maxSpeed / speed;
}

void Object::stop()
{
    velocity.setZero();
    acceleration.setZero();
}

void Object::kill()
{
    dead = true;
}

bool Object::collide(Object* other)
{
    RealBody* body = dynamic_cast<RealBody*>(this);
    Rect a = getBounds();
    Rect b = other->getBounds();

    // Edges that merely touch count as overlap here; the grazing test below sorts them out.
    bool overlap = !(b.left > a.right || b.top > a.bottom || b.right < a.left || b.bottom < a.top);
    if (!overlap) {
        // Losing contact with its ground is what starts a body falling.
        if (body && body->getGround() == other)
            body->setFalling(true);
        return false;
    }
    // Resting on its ground: the contact holds it, nothing to resolve.
    if (body && body->getGround() == other)
        return true;

    // Distances between facing edges, the smaller on each axis being the depth. For a body
    // spanning 0 to 20 downward and a floor from 15 to 40, d1 is 40 and d2 is 5, so it is pushed
    // up to -4 and its bottom rests at 16.
    int d1 = std::abs(a.top - b.bottom);
    int d2 = std::abs(a.bottom - b.top);
    int d3 = std::abs(a.left - b.right);
    int d4 = std::abs(a.right - b.left);
    int vertical = d1 < d2 ? d1 : d2;
    int horizontal = d3 < d4 ? d3 : d4;
    // Grazing contacts of a pixel or less are not collisions.
    if (vertical <= 1 || horizontal <= 1)
        return false;

    // The shallower axis is taken as the side of contact, and a tie counts as horizontal. Sides
    // are seen from the object being told: 0 right, 1 left, 2 top, 3 bottom. The position is
    // corrected before either object is told, so handlers see the resolved place.
    if (vertical < horizontal) {
        if (d1 < d2) {
            setY(b.bottom + 1);
            onCollision(2, other);
            other->onCollision(3, this);
        } else {
            // The lowest row stays one pixel inside the other's top row, so
            // the contact (and with it the ground) holds on later frames.
            setY(b.top - (a.bottom - a.top) + 1);
            onCollision(3, other);
            other->onCollision(2, this);
        }
    } else {
        if (d3 < d4) {
            // Sideways pushes leave a gap of one pixel, so the pair no longer overlaps afterwards.
            setX(b.right + 1);
            onCollision(1, other);
            other->onCollision(0, this);
        } else {
            setX(b.left - (a.right - a.left) - 1);
            onCollision(0, other);
            other->onCollision(1, this);
        }
    }
    return true;
}

void Object::onCollision(int, Object*) {}

int Object::getX() const
{
    return Coordinate::round(position.x);
}

int Object::getY() const
{
    return Coordinate::round(position.y);
}

void Object::setX(int x)
{
    position.x = static_cast<float>(Coordinate::clamp(x));
}

void Object::setY(int y)
{
    position.y = static_cast<float>(Coordinate::clamp(y));
}

Vector Object::getVelocity() const
{
    return velocity;
}

void Object::setVelocity(const Vector& v)
{
    velocity = v;
}

void Object::setSpeed(const Vector& v)
{
    velocity = v;
}

Vector Object::getAcceleration() const
{
    return acceleration;
}

int Object::getWidth() const
{
    return width;
}

int Object::getHeight() const
{
    return height;
}

void Object::setWidth(int w)
{
    width = Coordinate::clamp(w);
}

void Object::setHeight(int h)
{
    height = Coordinate::clamp(h);
}

void Object::show()
{
    visible = true;
}

void Object::hide()
{
    visible = false;
}

bool Object::isVisible() const
{
    return visible;
}

bool Object::isDead() const
{
    return dead;
}

bool Object::isBlocking() const
{
    return blocking;
}

void Object::setBlocking(bool b)
{
    blocking = b;
}

Rect Object::getBounds()
{
    // Recomputed on each call, since position and size may have changed. An object 10 wide at x 5
    // gets left 5 and right 15.
    bounds.left = getX();
    bounds.right = getX() + width;
    bounds.top = getY();
    bounds.bottom = getY() + height;
    return bounds;
}

int Object::getCenterX() const
{
    return getX() + width / 2;
}

int Object::getCenterY() const
{
    return getY() + height / 2;
}

float Object::getFriction() const
{
    return friction;
}

void Object::setTag(int t)
{
    tag = t;
}

int Object::getId() const
{
    return id;
}

bool Object::loadBitmap(const char* path)
{
    // A second load replaces the sprite. The earlier one is let go first, so
    // a file this object alone showed is read afresh.
    bitmap.reset();
    bitmap = PictureCache::shared().load(path);
    // On failure the earlier picture is already gone, while width and height keep their former
    // values.
    if (!bitmap) {
        MessageBox::report(std::string("Failed to load bitmap ") + SafeText::printable(path));
        return false;
    }
    width = bitmap->w;
    height = bitmap->h;
    return true;
}

} // namespace Brenmoor
