/*
 * Checks a player inside a small running world: creation, walking, jumping, walk orders, hits,
 * death, weapons and collisions. The fixture writes a role with a walking and a dying sequence
 * before a test constructs its first player, because the constructor already takes the body size
 * from the role's pictures. Players go into the object list, which owns them from then on, and are
 * driven by their setters plus frame() for the whole world or update() and hit() for one player.
 * Results are read from the player itself, from the blood drops left in the list and from the
 * events posted to the script host.
 */
#include "game/Player.h"

#include "FloorWorld.h"
#include "game/Blood.h"
#include "game/Bullet.h"
#include "game/CollisionGrid.h"
#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/Weapon.h"
#include "scripthost/ScriptHost.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Brenmoor::Object;
using Brenmoor::Player;

namespace {

// The floor world, whose role "tester" also dies in three 40 x 16 images.
class PlayerTest : public FloorWorld {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below use its folder and walking sheet.
        FloorWorld::SetUp();
        std::string die = folder.sheet("tester", "die.bmp", 3, 40, 16);
        // The leading 2 is the number of sequences, and the ids are 0 for the walk and 3 for
        // dying. The killing test expects sequence 3 by that id, so the two must change together.
        folder.config("tester", "2\n0 0 1 " + walkSheet + " " + RoleFolder::strip(4, 20, 40) + "\n3 1 1 " + die +
                                    " " + RoleFolder::strip(3, 40, 16) + "\n");
    }

    // Empties the world the way a map load does: the grid is set up anew, so
    // it keeps no entries of the deleted objects.
    void clearWorld()
    {
        // The floor is deleted along with the rest, so a test that needs one afterwards must place
        // it again and reset the floor pointer, as the walk-order cases do.
        list().clear();
        game->getCollisionGrid().init(1000, 600);
    }

    // A player of the test role at (x, y), in the world.
    Player* addPlayer(int x, int y)
    {
        // The role's 20 x 40 size is already set when the constructor returns, so with the
        // position below the rectangle is complete before the list gets the player. The list then
        // deletes the player, and the player its weapons.
        auto* player = new Player("Tester", "tester");
        player->setX(x);
        player->setY(y);
        list().add(player);
        return player;
    }

    // A player dropped onto the floor at x, standing when this returns.
    Player* standingPlayer(int x)
    {
        // At y 40 the 40-pixel body ends 20 pixels above the floor's top at 100, so it has a real
        // fall to make. The limit of 200 frames turns a player that never lands into a failed
        // check instead of an endless loop; x must lie over the floor.
        Player* player = addPlayer(x, 40);
        for (int i = 0; i < 200 && player->isFalling(); ++i)
            frame();
        EXPECT_FALSE(player->isFalling());
        EXPECT_EQ(player->getGround(), floor);
        return player;
    }

    // Counts the blood still in the list by asking for every id handed out so far. An id whose
    // object is gone, or is something else, casts to null and adds nothing.
    int bloodDrops() const
    {
        int count = 0;
        for (int id = 1; id < Object::nextId; ++id)
            count += dynamic_cast<Brenmoor::Blood*>(game->getObjectList().findById(id)) != nullptr;
        return count;
    }

    // Copies the events, so a test can index and compare values instead of the host's pointers.
    // The count covers the whole test so far: the killing test still finds its one event after
    // twenty frames.
    std::vector<ScriptEvent> events() const
    {
        std::vector<ScriptEvent> posted;
        for (const ScriptEvent* event : game->getScriptHost().getEvents())
            posted.push_back(*event);
        return posted;
    }
};

// The constructor's order of draws is fixed here: id, blue, green, red. Reseeding with the same
// number replays the sequence, so an added, dropped or reordered rand() call in the constructor
// fails the test.
TEST_F(PlayerTest, NewPlayerDrawsIdAndColourAndTakesItsSizeFromTheStandingImage)
{
    srand(1234);
    int expectedId = rand();
    // The remainder by 255 keeps a component between 0 and 254. Separate statements fix the order
    // of the draws, which the arguments of a single makecol call would not.
    int blue = rand() % 255;
    int green = rand() % 255;
    int red = rand() % 255;
    srand(1234);
    Player player("Bob", "tester");

    EXPECT_EQ(player.getPlayerId(), expectedId);
    EXPECT_EQ(player.getColor(), makecol(red, green, blue));
    EXPECT_FALSE(player.isVisible());
    EXPECT_TRUE(player.isBlocking());
    EXPECT_EQ(player.getHealth(), 100);
    EXPECT_TRUE(player.isAlive());
    EXPECT_EQ(player.getKills(), 0);
    EXPECT_EQ(player.getHeadshots(), 0);
    EXPECT_EQ(player.getWeaponIndex(), 0);
    EXPECT_EQ(player.getRoleName(), "tester");
    EXPECT_EQ(player.getState(), 0);
    EXPECT_FALSE(player.isAnimating());
    EXPECT_EQ(player.getAnimation().getCurrentId(), 0);
    EXPECT_EQ(player.getAnimation().getFrame(), 0);
    EXPECT_EQ(player.getWidth(), 20);
    EXPECT_EQ(player.getHeight(), 40);

    // Mass 50: the jump impulse of 300 is a vertical speed of 6.
    player.jump();
    EXPECT_FLOAT_EQ(player.getVelocity().y, -6.0f);
}

// Covers a role for which no description was written: the animation has no current sequence, shown
// by id -1, and frames and drawing must cope with that.
TEST_F(PlayerTest, RoleWithoutPicturesLeavesTheBodySizeAsSetAndDrawsNothing)
{
    Player* player = addPlayer(100, 40);
    player->setWidth(0);
    auto* ghost = new Player("Ghost", "nobody");
    EXPECT_EQ(ghost->getWidth(), 0);
    EXPECT_EQ(ghost->getAnimation().getCurrentId(), -1);
    ghost->setWidth(20);
    ghost->setHeight(40);
    ghost->setX(200);
    ghost->setY(40);
    list().add(ghost);
    // Walking animates the player, so the five frames run the animation with no sequence behind
    // it; the size set by hand must survive them.
    ghost->setMoveRight(true);
    BITMAP* target = create_bitmap(400, 200);
    clear_to_color(target, 0);
    for (int i = 0; i < 5; ++i) {
        frame();
        list().draw(target, 0, 0);
    }
    EXPECT_EQ(ghost->getWidth(), 20);
    EXPECT_EQ(ghost->getHeight(), 40);
    ghost->show();
    list().draw(target, 0, 0);
    // The target was cleared to 0, so an untouched centre pixel shows that nothing was drawn even
    // after show(). getpixel gives -1 outside the bitmap, so the centre must also still lie within
    // 400 x 200.
    EXPECT_EQ(getpixel(target, ghost->getCenterX(), ghost->getCenterY()), 0);
    destroy_bitmap(target);
}

TEST_F(PlayerTest, StandingPlayerRestsOnTheFloorWithoutMoving)
{
    Player* player = standingPlayer(100);
    // The lowest row lies on the floor's top row.
    EXPECT_EQ(player->getY() + player->getHeight(), 101);
    int y = player->getY();
    // Gravity goes on acting on a resting body, so a faulty landing would show as a slow creep.
    // The 40-pixel body must stay at y 61 throughout.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(player->getY(), y);
    EXPECT_EQ(player->getX(), 100);
    EXPECT_FALSE(player->isFalling());
}

TEST_F(PlayerTest, DirectionFlagsTurnAndWalkAndReleaseBackToTheHeldDirection)
{
    Player* player = addPlayer(100, 40);
    struct Step {
        const char* what;
        bool left;
        bool on;
        int state;
        int flip;
    };
    // The rows run on one player, so each starts from the flags the previous row left and their
    // order matters. The latest press decides the direction, and a release falls back to the key
    // still held: after right then left, letting go of left walks right again with flip 0. The
    // last row stands still but keeps flip 1, the way it last faced.
    const std::vector<Step> steps = {
        {"right pressed", false, true, 1, 0},
        {"left pressed too", true, true, 1, 1},
        {"left released while right held", true, false, 1, 0},
        {"right released", false, false, 0, 0},
        {"left pressed", true, true, 1, 1},
        {"right pressed too", false, true, 1, 0},
        {"right released while left held", false, false, 1, 1},
        {"left released", true, false, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.left)
            player->setMoveLeft(step.on);
        else
            player->setMoveRight(step.on);
        // No frame runs between the steps: state, animation and flip must change within the setter
        // itself.
        EXPECT_EQ(player->getState(), step.state);
        EXPECT_EQ(player->isAnimating(), step.state == 1);
        EXPECT_EQ(player->getAnimation().getFlip(), step.flip);
    }
    EXPECT_FALSE(player->isMovingLeft());
    EXPECT_FALSE(player->isMovingRight());
}

TEST_F(PlayerTest, WalkingPushesOnTheGroundAndStepsAPixelInTheAir)
{
    Player* player = standingPlayer(100);
    player->setMoveRight(true);
    frame();
    // Impulse 10 on mass 50, less the ground's friction of 0.12.
    EXPECT_NEAR(player->getVelocity().x, 0.08f, 1e-5);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_GT(player->getX(), 110);
    EXPECT_EQ(player->getState(), 1);
    // The walk animates the whole looping sequence 0.
    EXPECT_TRUE(player->getAnimation().isLooping());

    Player* flier = addPlayer(600, 300);
    flier->setMoveLeft(true);
    // Two updates take the left edge from 600 to 598, one pixel each, while the velocity stays 0:
    // in the air the walk moves the position directly instead of pushing.
    flier->update();
    flier->update();
    EXPECT_FLOAT_EQ(flier->getVelocity().x, 0.0f);
    EXPECT_EQ(flier->getX(), 598);
}

TEST_F(PlayerTest, HeldJumpJumpsOnEveryLanding)
{
    Player* player = standingPlayer(100);
    player->setJumping(true);
    int takeoffs = 0;
    bool wasStanding = true;
    for (int i = 0; i < 400; ++i) {
        frame();
        // A takeoff counts only when the previous frame ended standing, so the later rising frames
        // of one jump are not counted again. The jump starts at -6, and the bound of -5 leaves
        // room for gravity within the same frame.
        if (wasStanding && player->getVelocity().y < -5.0f)
            ++takeoffs;
        wasStanding = !player->isFalling();
    }
    EXPECT_GE(takeoffs, 2);

    player->setJumping(false);
    // Gives the last jump time to end, so that the y read afterwards is the resting height.
    for (int i = 0; i < 200; ++i)
        frame();
    EXPECT_FALSE(player->isFalling());
    int y = player->getY();
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_EQ(player->getY(), y);
}

TEST_F(PlayerTest, WalkOrderMovesTheLeftEdgeToTheTargetAtThreePixelsAFrame)
{
    struct Case {
        int target;
        std::vector<float> positions;
        int flip;
    };
    // Steps are 3 pixels until less remains, and the last one is shortened to land exactly: from
    // 100 to 110 it goes 103, 106, 109 and then 1 pixel; to 92 it goes 97, 94 and then 2.
    const std::vector<Case> cases = {
        {110, {103, 106, 109, 110}, 0},
        {92, {97, 94, 92}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        clearWorld();
        floor = place(new Object, 0, 100, 400, 20);
        Player* player = standingPlayer(100);
        player->setMoveOrder({1, c.target, 7});
        EXPECT_TRUE(player->hasMoveOrder());
        std::vector<float> positions;
        // The limit of 20 stops a player that never arrives. For target 110 five positions are
        // recorded, the fifth repeating 110 because that frame only finishes the order.
        while (player->hasMoveOrder() && positions.size() < 20) {
            frame();
            positions.push_back(static_cast<float>(player->getX()));
        }
        // The frame that finds the left edge within a pixel only ends the order.
        positions.pop_back();
        EXPECT_EQ(positions, c.positions);
        EXPECT_FALSE(player->hasMoveOrder());
        EXPECT_EQ(player->getAnimation().getFlip(), c.flip);
        EXPECT_TRUE(player->isAnimating());
        // A walk order plays the walk animation without entering state 1, which the direction
        // flags set.
        EXPECT_EQ(player->getState(), 0);
    }
}

TEST_F(PlayerTest, WalkOrderOfAnotherModeWaitsAndOneIntoAWallEndsAtTheBump)
{
    Player* player = standingPlayer(100);
    player->setMoveOrder({2, 300, 0});
    // Mode 2 is neither carried out nor dropped: the order stays pending until the next
    // setMoveOrder replaces it.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_TRUE(player->hasMoveOrder());
    EXPECT_EQ(player->getX(), 100);

    place(new Object, 160, 40, 20, 60);
    player->setMoveOrder({1, 300, 0});
    // At 3 pixels a frame the 200 pixels to the target need 67 frames, so an order that ends
    // within 60 was ended by the wall. The wall starts at 160, which stops the 20-pixel body at
    // about x 140.
    for (int i = 0; i < 60 && player->hasMoveOrder(); ++i)
        frame();
    EXPECT_FALSE(player->hasMoveOrder());
    EXPECT_LT(player->getX() + player->getWidth(), 161);
    EXPECT_GT(player->getX(), 130);
}

TEST_F(PlayerTest, HitCostsHealthByTheHeightOfTheHit)
{
    struct Case {
        int offset;
        int damage;
        bool headshot;
    };
    // The damages fit 10 * (40 - offset) / 40 cut to a whole number for the 40-pixel body: offset
    // 20 gives 5, and offset 30 gives 2.5 and so 2.
    const std::vector<Case> cases = {
        {0, 10, true},   // top row
        {20, 5, false},  // half-way down
        {30, 2, false},
        {40, 0, false},  // bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Without a fresh world the drops of the earlier cases would be counted again, and the
        // count must equal this case's damage.
        clearWorld();
        auto* player = new Player("Target", "tester");
        player->setX(100);
        player->setY(200);
        list().add(player);
        player->setMoveRight(true);
        player->startFire(0, 0);
        player->setJumping(true);

        bool headshot = player->hit(105, 200 + c.offset, Vector(1.0f, 0.0f));
        EXPECT_EQ(headshot, c.headshot);
        EXPECT_EQ(player->getHealth(), 100 - c.damage);
        EXPECT_EQ(bloodDrops(), c.damage);
        // A survivor stops walking, firing and jumping.
        EXPECT_EQ(player->getState(), 0);
        EXPECT_FALSE(player->isFiring());
        EXPECT_FALSE(player->isJumping());
        EXPECT_TRUE(events().empty());
    }
}

TEST_F(PlayerTest, KillingHitPostsOneOnKillAndLeavesTheBodyInTheWorld)
{
    Player* player = addPlayer(100, 200);
    // A hit on the top row costs 10, more than the 5 left, so the check for 0 below also shows
    // that health stops there and does not go negative.
    player->setHealth(5);
    EXPECT_TRUE(player->hit(107, 200, Vector(0.0f, 1.0f)));

    EXPECT_EQ(player->getHealth(), 0);
    EXPECT_FALSE(player->isAlive());
    EXPECT_EQ(player->getState(), 6);
    EXPECT_TRUE(player->isAnimating());
    EXPECT_EQ(player->getAnimation().getCurrentId(), 3);
    EXPECT_FALSE(player->getAnimation().isLooping());
    // isDead is separate from isAlive: it stays false for a killed player, and the body is still
    // found in the list after the frames below.
    EXPECT_FALSE(player->isDead());
    std::vector<ScriptEvent> posted = events();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "OnKill");
    EXPECT_EQ(posted[0].args[0], player->getId());
    EXPECT_EQ(posted[0].args[1], 107);
    EXPECT_EQ(posted[0].args[2], 200);

    // The body plays the dying sequence once and takes the size of its images.
    for (int i = 0; i < 20; ++i)
        frame();
    // The dying sheet holds three images of 40 x 16, so a sequence that stops at its end rests on
    // frame 2.
    EXPECT_EQ(player->getAnimation().getFrame(), 2);
    EXPECT_EQ(player->getWidth(), 40);
    EXPECT_EQ(player->getHeight(), 16);
    EXPECT_EQ(list().findById(player->getId()), player);

    // A hit on the body bleeds and can be a headshot, but posts nothing.
    int drops = bloodDrops();
    // The body's own top row counts as the head, so this hit sheds the full 10 drops although no
    // health is left to lose.
    EXPECT_TRUE(player->hit(player->getX(), player->getY(), Vector(1.0f, 0.0f)));
    EXPECT_EQ(bloodDrops(), drops + 10);
    EXPECT_EQ(player->getHealth(), 0);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(PlayerTest, HealthSetByTheScriptDecidesLifeWithoutEvents)
{
    Player* player = addPlayer(100, 200);
    // Negative health counts as alive; the next hit, even without damage,
    // kills and posts.
    player->setHealth(-3);
    EXPECT_TRUE(player->isAlive());
    // Y 240 is the bottom edge of a body at 200, where the damage is 0, so the kill comes from the
    // health of -3 not being above 0.
    EXPECT_FALSE(player->hit(100, 240, Vector(1.0f, 0.0f)));
    EXPECT_FALSE(player->isAlive());
    EXPECT_EQ(player->getState(), 6);
    EXPECT_EQ(events().size(), 1u);

    Player* other = addPlayer(300, 200);
    other->setHealth(0);
    EXPECT_FALSE(other->isAlive());
    // Health set to 0 makes the player not alive but starts no dying: state 6 and the event come
    // from a hit.
    EXPECT_EQ(other->getState(), 0);
    other->setMoveLeft(true);
    EXPECT_EQ(other->getState(), 0);
    // A health other than 0 brings it back.
    other->setHealth(30);
    other->setMoveLeft(true);
    EXPECT_EQ(other->getState(), 1);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(PlayerTest, DeadPlayerKeepsItsFlagsAndOrderButActsOnNone)
{
    Player* player = standingPlayer(100);
    int deletions = 0;
    auto* weapon = new RecordingWeapon(player, &deletions);
    player->setWeapon(1, weapon);
    player->setWeaponIndex(1);
    // Killed before the calls below, so they all reach a dead player. Firing, jumping and the
    // order are stored, while the direction flag is refused.
    player->kill();
    player->startFire(300, 50);
    player->setJumping(true);
    player->setMoveOrder({1, 300, 0});
    player->setMoveRight(true);
    EXPECT_TRUE(player->isFiring());
    EXPECT_TRUE(player->isJumping());
    EXPECT_TRUE(player->hasMoveOrder());
    EXPECT_FALSE(player->isMovingRight());

    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(player->getX(), 100);
    EXPECT_TRUE(player->hasMoveOrder());
    EXPECT_EQ(weapon->shots, 0);
    // Its weapon goes on cooling down and reloading, but is not drawn.
    EXPECT_EQ(weapon->updates, 10);
    player->show();
    BITMAP* target = create_bitmap(400, 200);
    player->draw(target, 0, 0);
    EXPECT_EQ(weapon->draws, 0);
    destroy_bitmap(target);
    EXPECT_EQ(deletions, 0);
}

TEST_F(PlayerTest, KillingShotCreditsTheShooterWithKillAndHeadshot)
{
    Player* shooter = standingPlayer(20);
    Player* victim = standingPlayer(300);
    // The trace of a line passes over the colour it is given, so shooter and victim need different
    // ones; the random colours from the constructor would leave that to chance.
    shooter->setColor(makecol(0, 0, 200));
    victim->setColor(makecol(200, 0, 0));
    // Enter both again so the collision picture shows their new colours.
    for (Player* player : {shooter, victim}) {
        game->getCollisionGrid().removeObject(player);
        game->getCollisionGrid().addObject(player);
    }
    victim->setHealth(8);
    int head = victim->getY();
    // Captures head by reference, so changing it later aims the next shot at the new height. The
    // bullet flies level along that row, which makes the first hit a headshot worth 10 against the
    // victim's 8 health.
    auto fireAtHead = [&] {
        list().add(new Brenmoor::Bullet(shooter, shooter->getCenterX(), head, victim->getCenterX(), head));
        for (int i = 0; i < 5; ++i)
            frame();
    };
    fireAtHead();
    EXPECT_FALSE(victim->isAlive());
    EXPECT_EQ(shooter->getKills(), 1);
    EXPECT_EQ(shooter->getHeadshots(), 1);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].args[0], victim->getId());

    // Shooting the body again credits nothing.
    head = victim->getY();
    fireAtHead();
    EXPECT_EQ(shooter->getKills(), 1);
    EXPECT_EQ(shooter->getHeadshots(), 1);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(PlayerTest, SlotsOwnTheirWeaponsAndTheCurrentOneFiresTurnsAndDraws)
{
    auto* player = new Player("Armed", "tester");
    player->setX(100);
    player->setY(200);
    list().add(player);
    int deletions = 0;
    auto* pistol = new RecordingWeapon(player, &deletions);
    auto* gun = new RecordingWeapon(player, &deletions);
    player->setWeapon(1, pistol);
    player->setWeapon(2, gun);
    EXPECT_EQ(player->getWeapon(0), nullptr);
    EXPECT_EQ(player->getWeapon(2), gun);
    // Weapon index 0 means empty hands, so filled slots alone do not arm the player and fire()
    // reports false.
    EXPECT_EQ(player->getCurrentWeapon(), nullptr);
    EXPECT_FALSE(player->fire());

    player->setWeaponIndex(2);
    EXPECT_EQ(player->getCurrentWeapon(), gun);
    player->startFire(400, 50);
    // Held fire shoots once in each update here, and the update reaches the weapon in hand but not
    // the pistol in slot 1.
    player->update();
    player->update();
    EXPECT_EQ(gun->shots, 2);
    EXPECT_EQ(gun->lastTargetX, 400);
    EXPECT_EQ(gun->lastTargetY, 50);
    EXPECT_EQ(gun->updates, 2);
    EXPECT_EQ(pistol->updates, 0);
    player->stopFire();
    player->update();
    EXPECT_EQ(gun->shots, 2);

    // The weapon is drawn centred on the body, less the camera's scroll.
    player->show();
    BITMAP* target = create_bitmap(400, 400);
    player->draw(target, 30, 40);
    EXPECT_EQ(gun->drawnAtX, player->getCenterX() - 30);
    EXPECT_EQ(gun->drawnAtY, player->getCenterY() - 40);
    destroy_bitmap(target);

    // Aiming turns only the current weapon; up counts upwards for it.
    player->aimAt(player->getCenterX(), player->getCenterY() - 100);
    // The angles fit Allegro's 256 steps to a circle, with 0 to the right and straight up at three
    // quarters, 192.
    EXPECT_EQ(gun->getAngle(), 192);
    player->aimAt(player->getCenterX() + 100, player->getCenterY());
    EXPECT_EQ(gun->getAngle(), 0);
    EXPECT_EQ(pistol->getAngle(), 0);

    // Replacing another slot's weapon deletes it and keeps the hand.
    player->setWeapon(1, new RecordingWeapon(player, &deletions));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(player->getWeaponIndex(), 2);
    // Replacing the one in hand leaves the player unarmed.
    player->setWeapon(2, nullptr);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(player->getWeaponIndex(), 0);
    EXPECT_EQ(player->getWeapon(2), nullptr);

    // The pistol and the gun are already gone, so the third deletion is the weapon that replaced
    // the pistol, deleted along with its player.
    list().clear();
    EXPECT_EQ(deletions, 3);
}

TEST_F(PlayerTest, LivingPlayersPassBloodAndBodiesButNotEachOther)
{
    Player* mover = addPlayer(100, 200);
    Player* other = addPlayer(110, 200);
    // The drop never enters the list, so the test has to delete it itself.
    auto* drop = new Brenmoor::Blood(105, 210, Vector(0.0f, 0.0f));
    EXPECT_FALSE(mover->collide(drop));
    delete drop;

    // The mover spans 100 to 120 and overlaps the other by 10 pixels. A true result goes with
    // being pushed out; a false one leaves the position alone, as the body shows below.
    EXPECT_TRUE(mover->collide(other));
    // Pushed out to the other's left.
    EXPECT_LT(mover->getX() + mover->getWidth(), 110);

    mover->setX(110);
    other->kill();
    EXPECT_FALSE(mover->collide(other));
    EXPECT_EQ(mover->getX(), 110);
}

TEST_F(PlayerTest, MovingPlayerThatTouchesNothingFalls)
{
    Player* player = addPlayer(700, 300);
    // Sets up a stale rest: the player claims to stand on a floor that is nowhere near (700, 300).
    // The move must notice this, clear the ground and let the player fall.
    player->setFalling(false);
    player->setGround(floor);
    player->setVelocity(Vector(1.0f, 0.0f));
    frame();
    EXPECT_TRUE(player->isFalling());
    EXPECT_EQ(player->getGround(), nullptr);
}

TEST_F(PlayerTest, CollisionPictureShowsPlayersInTheirOwnColour)
{
    Player* player = addPlayer(600, 300);
    player->setColor(makecol(0, 128, 255));
    // Entered again under the new colour.
    CollisionGrid& grid = game->getCollisionGrid();
    grid.removeObject(player);
    grid.addObject(player);

    int hitX = -1;
    int hitY = -1;
    // The first argument is the colour the line passes over; white is not the player's, so the
    // body stops the line at its left edge, 600. The hit point then leads back to the player
    // through objectAt.
    ASSERT_TRUE(grid.lineHit(makecol(255, 255, 255), 550, 310, 700, 310, hitX, hitY));
    EXPECT_EQ(hitX, 600);
    EXPECT_EQ(hitY, 310);
    EXPECT_EQ(grid.objectAt(hitX, hitY), player);
    // A line that passes the player's colour goes through the body.
    EXPECT_FALSE(grid.lineHit(player->getColor(), 550, 310, 700, 310, hitX, hitY));
}

} // namespace
