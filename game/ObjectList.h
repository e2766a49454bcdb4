#pragma once

#include <deque>
#include <vector>

struct BITMAP;

namespace Brenmoor {
class Object;
}

// Owns every object in the world and runs the frame's passes over them:
// update (with collisions through the game's collision grid), draw, and the
// removal of dead objects, after which the objects added during the passes
// are admitted.
class ObjectList {
public:
    ObjectList();
    ~ObjectList();
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    // Takes ownership. During a pass the object waits until the end of the
    // frame; otherwise it is admitted at once (and entered in the grid if it
    // is blocking).
    void add(Brenmoor::Object* object);
    void update();
    void draw(BITMAP* target, int cameraX, int cameraY);
    void removeDead();
    // Deletes every admitted object; the grid and the waiting objects are
    // left alone (the map loader re-initialises the grid right after).
    void clear();
    int count() const;
    Brenmoor::Object* findById(int id) const;

private:
    void forgetEverywhere(Brenmoor::Object* gone);

    std::vector<Brenmoor::Object*> objects;
    bool iterating = false;
    std::deque<Brenmoor::Object*> pending;
};
