#include "LocalPlayerFixture.h"

#include "game/Blood.h"
#include "game/ObjectList.h"
#include "game/PresentBox.h"
#include "scripthost/ScriptEvent.h"

namespace {

class PresentBoxTest : public LocalPlayerFixture {
protected:
    // A hidden box (no picture) of 30 x 30 at (x, y), in the world.
    Brenmoor::PresentBox* addBox(int x, int y)
    {
        auto* box = new Brenmoor::PresentBox;
        box->setX(x);
        box->setY(y);
        box->setWidth(30);
        box->setHeight(30);
        game->getObjectList().add(box);
        return box;
    }

    const std::deque<ScriptEvent*>& events() { return game->getScriptHost().getEvents(); }

    // Frames of the world without drawing.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            game->getObjectList().update();
            game->getObjectList().removeDead();
        }
    }

    // A ground to stand on, spanning the level.
    void addGround(int top)
    {
        auto* ground = new Brenmoor::Object;
        ground->setX(0);
        ground->setY(top);
        ground->setWidth(640);
        ground->setHeight(40);
        ground->setBlocking(true);
        game->getObjectList().add(ground);
    }
};

TEST_F(PresentBoxTest, StartsVisibleAndBlocking)
{
    Brenmoor::PresentBox box;
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.isBlocking());
}

TEST_F(PresentBoxTest, LocalPlayersTouchReportsOnceWithIdAndTopLeftCorner)
{
    player->setVelocity(Vector(3, 0));
    player->setMoveRight(true);
    Brenmoor::PresentBox* box = addBox(104, 104);
    int boxId = box->getId();
    // The player walks into the box: the collision rule tells both parties.
    EXPECT_TRUE(player->collide(box));
    ASSERT_EQ(events().size(), 1u);
    const ScriptEvent& event = *events().front();
    EXPECT_EQ(event.name, "OnPresent");
    EXPECT_EQ(event.args[0], boxId);
    EXPECT_EQ(event.args[1], box->getX());
    EXPECT_EQ(event.args[2], box->getY());

    // The player stands still and must press again to walk on.
    EXPECT_FALSE(player->isMovingRight());
    EXPECT_EQ(player->getVelocity().x, 0.0f);
    EXPECT_EQ(player->getVelocity().y, 0.0f);
    EXPECT_TRUE(box->isDead());

    // Touched again before the frame ends: still one event.
    box->onCollision(0, player);
    EXPECT_EQ(events().size(), 1u);
    game->getObjectList().removeDead();
    EXPECT_EQ(game->getObjectList().findById(boxId), nullptr);
}

TEST_F(PresentBoxTest, OthersTouchingItPostNothing)
{
    Brenmoor::Player* computer = addPlayer(300, 100);
    Brenmoor::PresentBox* box = addBox(300, 130);
    Brenmoor::Object ground;
    Brenmoor::Blood* blood = new Brenmoor::Blood(310, 135, Vector(1, 0));
    game->getObjectList().add(blood);

    box->onCollision(3, computer);
    box->onCollision(2, &ground);
    box->onCollision(1, blood);
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(box->isDead());

    // Without a local player nothing ever matches.
    game->setPlayer(nullptr);
    box->onCollision(1, player);
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(box->isDead());
}

TEST_F(PresentBoxTest, AHiddenBoxFallingOntoTheLocalPlayerTriggers)
{
    addGround(140);
    frames(5); // the player lands
    Brenmoor::PresentBox* box = addBox(100, 20);
    int boxId = box->getId();
    frames(60);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events().front()->args[0], boxId);
    EXPECT_EQ(game->getObjectList().findById(boxId), nullptr);
}

TEST_F(PresentBoxTest, ABoxComesToRestOnTheGroundAndStays)
{
    addGround(200);
    Brenmoor::PresentBox* box = addBox(400, 100);
    frames(120);
    EXPECT_TRUE(events().empty());
    ASSERT_EQ(game->getObjectList().findById(box->getId()), box);
    // Its bottom row rests one pixel inside the ground.
    EXPECT_EQ(box->getY() + box->getHeight(), 201);
}

TEST_F(PresentBoxTest, TheBodyOfADeadLocalPlayerTriggersToo)
{
    player->kill();
    Brenmoor::PresentBox* box = addBox(104, 104);
    player->collide(box);
    EXPECT_EQ(events().size(), 1u);
    EXPECT_TRUE(box->isDead());
}

} // namespace
