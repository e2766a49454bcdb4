#pragma once

#include "game/PictureCache.h"
#include "game/Rect.h"
#include "game/Vector.h"

struct BITMAP;

namespace Brenmoor {

// Base of everything that lives in the world: a sprite with a position,
// velocity and acceleration, visibility, death and blocking flags, bounds and
// a unique id by which scripts and events name it.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Draws the sprite at its position shifted by the camera's scroll.
    virtual void draw(BITMAP* target, int cameraX, int cameraY);
    // One step of motion: position, then velocity, then the speed clamp.
    virtual void update();
    virtual void stop();
    // Only marks the object; the object list deletes it at the end of the frame.
    virtual void kill();
    // Rectangle collision of this object, which has just moved, against a
    // still one; pushes this object out and tells both. True on contact.
    virtual bool collide(Object* other);
    // side names the receiver's touched side: 0 right, 1 left, 2 top, 3 bottom.
    virtual void onCollision(int side, Object* other);

    // Positions and sizes are held to +-Coordinate::limit, whatever a script
    // or a map asks for.
    int getX() const;
    int getY() const;
    void setX(int x);
    void setY(int y);

    Vector getVelocity() const;
    void setVelocity(const Vector& velocity);
    void setSpeed(const Vector& velocity);
    Vector getAcceleration() const;

    int getWidth() const;
    int getHeight() const;
    void setWidth(int width);
    void setHeight(int height);

    void show();
    void hide();
    bool isVisible() const;
    bool isDead() const;

    bool isBlocking() const;
    void setBlocking(bool blocking);

    Rect getBounds();
    int getCenterX() const;
    int getCenterY() const;
    float getFriction() const;
    void setTag(int tag);
    int getId() const;

    // Loads the sprite; on failure shows "Failed to load bitmap <path>",
    // keeps no sprite and leaves the size as it was.
    bool loadBitmap(const char* path);

    // The next object id; the first object ever constructed gets 1.
    static int nextId;

protected:
    // Shared with the other objects that show the same file: drawn from,
    // never drawn into.
    PictureCache::Picture bitmap;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool dead = false;
    Vector position;
    Vector velocity;
    Vector acceleration;
    bool blocking = false;
    Rect bounds;
    float maxSpeed = 8.0f;
    // What this object offers to a body that lands on it.
    float friction = 1.0f;
    int tag = 0;
    int id;
};

} // namespace Brenmoor
