#include "game/RealBody.h"

#include "Place.h"

#include <gtest/gtest.h>

using Brenmoor::Object;
using Brenmoor::RealBody;

namespace {

// Thrown grenades make bodies bouncy; this stands in for them.
class BouncyBody : public RealBody {
public:
    BouncyBody() { bouncy = true; }
};

} // namespace

TEST(RealBodyTest, StartsAirborneAndBlocking)
{
    RealBody body;
    EXPECT_TRUE(body.isFalling());
    EXPECT_EQ(body.getGround(), nullptr);
    EXPECT_TRUE(body.isBlocking());
}

TEST(RealBodyTest, GravityActsFromTheSecondFrameAndSpeedStopsAtEight)
{
    RealBody body;
    body.setY(100);
    body.update(); // moves by nothing, then gets the gravity
    EXPECT_FLOAT_EQ(body.getVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(body.getAcceleration().y, 0.12f);
    body.update();
    EXPECT_FLOAT_EQ(body.getVelocity().y, 0.12f);
    EXPECT_EQ(body.getY(), 100);
    body.update(); // moves by 0.12
    EXPECT_NEAR(body.getVelocity().y, 0.24f, 1e-5f);

    for (int frame = 0; frame < 200; ++frame)
        body.update();
    EXPECT_NEAR(body.getVelocity().y, 8.0f, 1e-4f);
    EXPECT_FLOAT_EQ(body.getVelocity().x, 0.0f);
}

TEST(RealBodyTest, LandingStopsTheBodyOnItsGround)
{
    Object ground;
    place(ground, 0, 100, 400, 40);
    RealBody body;
    place(body, 50, 60, 20, 40);
    body.setVelocity(Vector(0.0f, 5.0f));
    body.update(); // y 65: bottom 105, five pixels into the ground
    ASSERT_TRUE(body.collide(&ground));

    EXPECT_FALSE(body.isFalling());
    EXPECT_EQ(body.getGround(), &ground);
    EXPECT_FLOAT_EQ(body.getVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(body.getAcceleration().length(), 0.0f);
    EXPECT_EQ(body.getBounds().bottom, 101); // bottom row one pixel inside

    // Resting: the contact holds without moving it.
    EXPECT_TRUE(body.collide(&ground));
    EXPECT_EQ(body.getY(), 61);
    body.update();
    EXPECT_EQ(body.getY(), 61);

    // Walked off the edge: set falling.
    body.setX(500);
    EXPECT_FALSE(body.collide(&ground));
    EXPECT_TRUE(body.isFalling());
    EXPECT_EQ(body.getGround(), nullptr);
}

TEST(RealBodyTest, StandingFrictionSlowsTheBodyToZero)
{
    Object ground;
    for (float vx : {0.3f, -0.3f}) {
        RealBody body;
        body.onCollision(3, &ground); // lands: friction 1.0 * 0.12
        body.setVelocity(Vector(vx, 0.0f));
        body.update();
        EXPECT_NEAR(body.getVelocity().x, vx * 0.6f, 1e-5f);
        body.update();
        body.update();
        EXPECT_FLOAT_EQ(body.getVelocity().x, 0.0f);
    }
}

TEST(RealBodyTest, ReboundsFromSidesUndersidesAndBouncyLandings)
{
    Object still;
    struct Case {
        bool bouncy;
        int side;
        Vector velocity;
        Vector after;
        bool falling;
    };
    const Case cases[] = {
        {false, 0, {4.0f, 1.0f}, {-2.0f, 1.0f}, true},  // ran into a wall on its right
        {false, 1, {-4.0f, 1.0f}, {2.0f, 1.0f}, true},  // on its left
        {false, 2, {1.0f, -3.0f}, {1.0f, 3.0f}, true},  // hit a ceiling
        {true, 3, {0.0f, 6.0f}, {0.0f, -3.0f}, true},   // bounces
        {true, 3, {0.0f, 1.0f}, {0.0f, 0.0f}, false},   // slow enough to land
        {false, 3, {0.0f, 6.0f}, {0.0f, 0.0f}, false},  // plain body lands
        {false, 7, {1.0f, 1.0f}, {1.0f, 1.0f}, true},   // no such side
    };
    for (const Case& c : cases) {
        RealBody plain;
        BouncyBody bouncy;
        RealBody& body = c.bouncy ? static_cast<RealBody&>(bouncy) : plain;
        body.setVelocity(c.velocity);
        body.onCollision(c.side, &still);
        EXPECT_FLOAT_EQ(body.getVelocity().x, c.after.x) << "side " << c.side;
        EXPECT_FLOAT_EQ(body.getVelocity().y, c.after.y) << "side " << c.side;
        EXPECT_EQ(body.isFalling(), c.falling) << "side " << c.side;
    }
}

TEST(RealBodyTest, ReboundTakesTheOtherBodysVelocityIntoAccount)
{
    RealBody mover;
    RealBody other;
    other.setVelocity(Vector(-2.0f, 0.0f));
    mover.setVelocity(Vector(4.0f, 0.0f));
    mover.onCollision(0, &other);
    EXPECT_FLOAT_EQ(mover.getVelocity().x, -1.0f);
}

TEST(RealBodyTest, ImpulsesAreDividedByTheMass)
{
    RealBody body;
    body.setMass(50);
    body.applyImpulse(Vector(-10.0f, 0.0f));
    EXPECT_FLOAT_EQ(body.getVelocity().x, -0.2f);

    body.setVelocity(Vector(0.15f, 0.0f));
    body.applyImpulse(Vector(-10.0f, 0.0f)); // the sum -0.05 settles to 0
    EXPECT_FLOAT_EQ(body.getVelocity().x, 0.0f);
}

TEST(RealBodyTest, RidersAreReleasedAllAtOnce)
{
    RealBody platform;
    RealBody rider;
    rider.onCollision(3, &platform);
    rider.onCollision(3, &platform); // twice in the list
    ASSERT_FALSE(rider.isFalling());
    ASSERT_EQ(rider.getGround(), &platform);

    platform.releaseRiders();
    EXPECT_TRUE(rider.isFalling());
    EXPECT_EQ(rider.getGround(), nullptr);

    rider.onCollision(3, &platform);
    platform.releaseRiders(); // the list was emptied: released once more
    EXPECT_TRUE(rider.isFalling());
}

TEST(RealBodyTest, ForgettingAnObjectDropsEveryReferenceToIt)
{
    RealBody carrier;
    RealBody rider;
    RealBody other;
    rider.onCollision(3, &carrier);
    other.onCollision(3, &carrier);

    // The rider is about to be deleted: the carrier no longer names it.
    carrier.forget(&rider);
    // The carrier is about to be deleted: what stood on it falls.
    other.forget(&carrier);
    EXPECT_TRUE(other.isFalling());
    EXPECT_EQ(other.getGround(), nullptr);

    rider.setFalling(false);
    rider.setGround(&other);
    carrier.releaseRiders(); // only "other" was left in the list
    EXPECT_FALSE(rider.isFalling());
    EXPECT_EQ(rider.getGround(), &other);
}
