#include "game/ObjectList.h"

#include "game/CollisionGrid.h"
#include "game/Game.h"
#include "game/Object.h"
#include "game/Player.h"
#include "game/RealBody.h"

#include <algorithm>

namespace {

// The world's blocking objects live in the game's grid; without a game
// there is none to keep in step.
CollisionGrid* gameGrid()
{
    Game* game = Game::getInstance();
    return game ? &game->getCollisionGrid() : nullptr;
}

} // namespace

ObjectList::ObjectList() = default;

ObjectList::~ObjectList()
{
    clear();
    for (Brenmoor::Object* object : pending)
        delete object;
    pending.clear();
}

void ObjectList::add(Brenmoor::Object* object)
{
    if (iterating) {
        pending.push_back(object);
        return;
    }
    objects.push_back(object);
    if (object->isBlocking()) {
        if (CollisionGrid* grid = gameGrid())
            grid->addObject(object);
    }
}

void ObjectList::update()
{
    CollisionGrid* grid = gameGrid();
    iterating = true;
    for (Brenmoor::Object* object : objects) {
        if (object->isDead())
            continue;
        Rect old = object->getBounds();
        object->update();
        // Only a blocking object whose rounded rectangle changed is collided
        // and re-entered; one standing still costs nothing.
        if (!object->isBlocking() || !grid || object->getBounds() == old)
            continue;
        grid->removeObject(object, old.left, old.top, old.right, old.bottom);
        bool hit = grid->collideObject(object);
        if (!hit) {
            // A player that moved and touches nothing has lost its footing;
            // other bodies wait until they are seen off their ground.
            if (Brenmoor::Player* player = dynamic_cast<Brenmoor::Player*>(object))
                player->setFalling(true);
            if (Brenmoor::RealBody* body = dynamic_cast<Brenmoor::RealBody*>(object))
                body->releaseRiders();
        }
        grid->addObject(object);
    }
    iterating = false;
}

void ObjectList::draw(BITMAP* target, int cameraX, int cameraY)
{
    iterating = true;
    for (Brenmoor::Object* object : objects) {
        if (object->isVisible())
            object->draw(target, cameraX, cameraY);
    }
    iterating = false;
}

void ObjectList::removeDead()
{
    CollisionGrid* grid = gameGrid();
    iterating = true;
    for (auto it = objects.begin(); it != objects.end();) {
        Brenmoor::Object* object = *it;
        if (!object->isDead()) {
            ++it;
            continue;
        }
        it = objects.erase(it);
        if (object->isBlocking() && grid)
            grid->removeObject(object);
        forgetEverywhere(object);
        delete object;
    }
    iterating = false;
    while (!pending.empty()) {
        Brenmoor::Object* object = pending.front();
        add(object);
        pending.pop_front();
    }
}

void ObjectList::forgetEverywhere(Brenmoor::Object* gone)
{
    // Bodies hold plain pointers to the ground they stand on and to their
    // riders; none may outlive the object it names.
    for (Brenmoor::Object* object : objects) {
        if (Brenmoor::RealBody* body = dynamic_cast<Brenmoor::RealBody*>(object))
            body->forget(gone);
    }
    for (Brenmoor::Object* object : pending) {
        if (Brenmoor::RealBody* body = dynamic_cast<Brenmoor::RealBody*>(object))
            body->forget(gone);
    }
}

void ObjectList::clear()
{
    for (Brenmoor::Object* object : objects)
        delete object;
    objects.clear();
}

int ObjectList::count() const
{
    return static_cast<int>(objects.size());
}

Brenmoor::Object* ObjectList::findById(int id) const
{
    auto found = std::find_if(objects.begin(), objects.end(),
                              [id](const Brenmoor::Object* object) { return object->getId() == id; });
    return found == objects.end() ? nullptr : *found;
}
