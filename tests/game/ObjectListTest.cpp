/*
 * Drives the game's object list through its three passes, update, draw and removeDead, and checks
 * what each does to the objects it holds. Small objects that count their own updates, draws and
 * collisions stand in for real ones, while physical bodies show landing, riding and letting go.
 * The tests share one game, so its list is emptied and its collision grid sized before each test.
 * Some tests run whole frames, others call single passes to look at the state in between. The list
 * owns what is added to it, so the tests never delete an object themselves.
 */
#include "game/ObjectList.h"

#include "game/CollisionGrid.h"
#include "game/Game.h"
#include "game/RealBody.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Brenmoor::Object;
using Brenmoor::RealBody;

namespace {

// Records what the passes do to it and runs an action in its update.
class Tracked : public Object {
public:
    explicit Tracked(std::vector<int>* log = nullptr) : log(log) {}
    ~Tracked() override { ++deleted; }
    // The action runs after the base class has moved the object, so it sees the new position and
    // can add or kill objects while the list is still in its pass.
    void update() override
    {
        ++updates;
        Object::update();
        if (onUpdate)
            onUpdate();
    }
    // The bitmap is never touched, which is why the tests can draw to a null target.
    void draw(BITMAP*, int cameraX, int cameraY) override
    {
        ++draws;
        lastCamera = {cameraX, cameraY};
        if (log)
            log->push_back(getId());
    }
    // Counts only the calls where this object is the one being pushed out; the object passed as
    // `other` gets no count.
    bool collide(Object* other) override
    {
        ++collisions;
        return Object::collide(other);
    }
    // Not owned, and null when draws need no record. Objects given the same log show the order in
    // which they were drawn.
    std::vector<int>* log;
    std::function<void()> onUpdate;
    int updates = 0;
    int draws = 0;
    int collisions = 0;
    std::pair<int, int> lastCamera;
    static int deleted;
};
// Kept outside the objects so it can be read after they are gone. It is never reset, so tests
// compare it with a value taken earlier.
int Tracked::deleted = 0;

// Hands the object back so that creating, placing and adding fit in one expression. The show()
// call matters because a new object starts hidden and would not be drawn.
Object* placed(Object* object, int x, int y, int width, int height, bool blocking)
{
    object->setX(x);
    object->setY(y);
    object->setWidth(width);
    object->setHeight(height);
    object->setBlocking(blocking);
    object->show();
    return object;
}

class ObjectListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list().clear();
        game.getCollisionGrid().init(1000, 600);
    }
    void TearDown() override
    {
        // Leave the shared game with an empty world and grid.
        list().clear();
        game.getCollisionGrid().init(0, 0);
    }

    // Uses the order update, draw, removeDead: an object killed in the update is still there to be
    // drawn before it is deleted.
    void frame()
    {
        list().update();
        list().draw(nullptr, 0, 0);
        list().removeDead();
    }
    ObjectList& list() { return game.getObjectList(); }

    // The test program's one game, through which the list finds the grid.
    Game& game = *Game::getInstance();
};

} // namespace

TEST_F(ObjectListTest, ObjectsAddedDuringAPassWaitForTheEndOfTheFrame)
{
    std::vector<int> drawn;
    auto* shooter = new Tracked(&drawn);
    list().add(placed(shooter, 0, 0, 10, 10, false));
    Tracked* shot = nullptr;
    shooter->onUpdate = [&] {
        // The action runs again in the later frame; without this check it would add a second shot.
        if (shot)
            return;
        shot = new Tracked(&drawn);
        // Blocking but without size, so it can be found in the grid only at the exact point (50,
        // 50).
        list().add(placed(shot, 50, 50, 0, 0, true));
        EXPECT_EQ(list().count(), 1);
        EXPECT_EQ(list().findById(shot->getId()), nullptr);
    };

    list().update();
    ASSERT_NE(shot, nullptr);
    list().draw(nullptr, 3, 4);
    EXPECT_EQ(shot->draws, 0);
    EXPECT_EQ(shooter->lastCamera, (std::pair{3, 4}));
    EXPECT_EQ(list().count(), 1);
    // This call also admits the waiting objects, so the count rises from 1 to 2 although nothing
    // died.
    list().removeDead();
    EXPECT_EQ(list().count(), 2);
    EXPECT_EQ(list().findById(shot->getId()), shot);
    EXPECT_EQ(game.getCollisionGrid().objectAt(50, 50), shot); // entered when admitted

    frame();
    EXPECT_EQ(shot->updates, 1);
    // The shooter was drawn in both frames, the shot only in the second and after it.
    EXPECT_EQ(drawn, (std::vector<int>{shooter->getId(), shooter->getId(), shot->getId()}));
}

TEST_F(ObjectListTest, KilledObjectsAreDrawnOnceMoreThenDeleted)
{
    auto* first = new Tracked;
    auto* second = new Tracked;
    auto* third = new Tracked;
    auto* fourth = new Tracked;
    for (Tracked* t : {first, second, third, fourth})
        list().add(placed(t, 100, 100, 10, 10, true));
    // Saved now because the object is deleted before the lookup that needs its id.
    int secondId = second->getId();
    // Kills two neighbours in the list, so a removal that skips the entry after a deleted one
    // would leave the third behind.
    first->onUpdate = [&] {
        second->kill();
        third->kill();
    };
    int deletedBefore = Tracked::deleted;

    list().update();
    EXPECT_EQ(second->updates, 0); // killed before its turn: not updated
    list().draw(nullptr, 0, 0);
    EXPECT_EQ(second->draws, 1);
    EXPECT_EQ(third->draws, 1);
    list().removeDead();

    EXPECT_EQ(Tracked::deleted - deletedBefore, 2); // both neighbours went
    EXPECT_EQ(list().count(), 2);
    EXPECT_EQ(list().findById(secondId), nullptr);
    EXPECT_EQ(list().findById(fourth->getId()), fourth);
    // First and fourth both cover this point; the one added earlier is returned.
    EXPECT_EQ(game.getCollisionGrid().objectAt(105, 105), first);
}

TEST_F(ObjectListTest, OnlyVisibleObjectsAreDrawn)
{
    auto* hidden = new Tracked;
    list().add(placed(hidden, 0, 0, 10, 10, false));
    hidden->hide();
    frame();
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(hidden->updates, 1);
}

TEST_F(ObjectListTest, OnlyBlockingObjectsWhoseRectangleChangedAreCollided)
{
    auto* wall = new Tracked;
    auto* creeping = new Tracked;
    auto* decoration = new Tracked;
    list().add(placed(wall, 0, 0, 100, 100, true));
    // Lies inside the wall from the start, so a collision is missing below only because the
    // rounded rectangle stayed the same.
    list().add(placed(creeping, 10, 10, 10, 10, true));
    list().add(placed(decoration, 20, 20, 10, 10, false));
    creeping->setVelocity(Vector(0.4f, 0.0f)); // 10.0 to 10.4: still rounds to 10
    decoration->setVelocity(Vector(5.0f, 0.0f));
    list().update();
    EXPECT_EQ(creeping->collisions, 0);
    EXPECT_EQ(decoration->collisions, 0);
    EXPECT_EQ(decoration->getX(), 25);

    creeping->setVelocity(Vector(0.2f, 0.0f)); // 10.6: rounds to 11
    list().update();
    EXPECT_EQ(creeping->collisions, 1);
}

TEST_F(ObjectListTest, BodyFallsLandsAndStaysOnTheGround)
{
    Object* ground = placed(new Object, 0, 400, 300, 40, true);
    auto* body = new RealBody;
    list().add(ground);
    list().add(placed(body, 100, 300, 20, 40, true));

    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_FALSE(body->isFalling());
    EXPECT_EQ(body->getGround(), ground);
    // The feet are at 361 + 40 = 401, one pixel into the ground's top at 400. An overlap of one
    // pixel is ignored, so the resting body is not pushed again.
    EXPECT_EQ(body->getY(), 361);
    EXPECT_EQ(game.getCollisionGrid().objectAt(110, 380), body);

    // Pushed sideways off the edge, it falls again.
    body->setVelocity(Vector(8.0f, 0.0f));
    // The limit ends the loop even if the body never falls, and the check below then fails.
    for (int i = 0; i < 200 && !body->isFalling(); ++i)
        frame();
    EXPECT_TRUE(body->isFalling());
    EXPECT_GT(body->getX(), 300);
}

TEST_F(ObjectListTest, MovingBodyThatTouchesNothingReleasesItsRiders)
{
    auto* carrier = new RealBody;
    auto* rider = new RealBody;
    list().add(placed(carrier, 100, 100, 40, 10, true));
    list().add(placed(rider, 500, 100, 10, 10, true));
    // Side 3 is what an object landing on top is told. Calling this directly makes the rider stand
    // on a carrier 400 pixels away, so the carrier's move touches nothing.
    rider->onCollision(3, carrier); // stands on the carrier
    ASSERT_FALSE(rider->isFalling());
    carrier->setVelocity(Vector(2.0f, 0.0f));
    list().update();
    EXPECT_TRUE(rider->isFalling());
    EXPECT_EQ(rider->getGround(), nullptr);
}

TEST_F(ObjectListTest, DeletedObjectsLeaveNoReferencesBehind)
{
    auto* ground = new RealBody;
    auto* rider = new RealBody;
    auto* load = new RealBody;
    list().add(placed(ground, 100, 100, 40, 10, true));
    // The bottom edge is 80 + 21 = 101, one pixel into the ground at 100; the load rests on the
    // rider in the same way, 81 against 80.
    list().add(placed(rider, 100, 80, 10, 21, true));
    list().add(placed(load, 100, 60, 10, 21, true));
    rider->onCollision(3, ground);
    load->onCollision(3, rider);

    // The middle body dies: what stood on it falls, and its ground no
    // longer lists it.
    rider->kill();
    list().removeDead();
    EXPECT_TRUE(load->isFalling());
    EXPECT_EQ(load->getGround(), nullptr);
    ground->releaseRiders(); // must not touch the deleted rider
    EXPECT_EQ(list().count(), 2);
}

// Clearing deletes at once, with no kill or removeDead first.
TEST_F(ObjectListTest, ClearDeletesEveryObject)
{
    int deletedBefore = Tracked::deleted;
    list().add(new Tracked);
    list().add(new Tracked);
    list().clear();
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(Tracked::deleted - deletedBefore, 2);
}
