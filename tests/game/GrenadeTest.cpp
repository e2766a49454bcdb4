#include "game/GrenadeThrown.h"

#include "Arena.h"
#include "game/Explosion.h"

#include <cmath>
#include <ctime>
#include <string>

using Brenmoor::Explosion;
using Brenmoor::GrenadeThrown;
using Brenmoor::Player;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

// Headless, the game's sound table is empty: every sound played shows up on
// standard output as its "sound not found" line.
const std::string bounceSound = "sound not found: grenade_hitground\n";
const std::string explodeSound = "sound not found: grenade_explode\n";

int now()
{
    return static_cast<int>(time(nullptr));
}

class GrenadeTest : public Arena {};

} // namespace

TEST_F(GrenadeTest, AThrowLeavesAtEightPixelsAFrameTowardTheTarget)
{
    struct Case {
        int toX, toY;
        float vx, vy;
    };
    const Case cases[] = {
        {100, 50, 0.0f, -8.0f},  // straight up
        {100, 300, 0.0f, 8.0f},  // straight down
        {300, 100, 8.0f, 0.0f},  // right
        {100, 100, -8.0f, 0.0f}, // at its own start: to the left
        {130, 60, 4.8f, -6.4f},
        {40, 180, -4.8f, 6.4f},
    };
    Player* thrower = addPlayer(500, 100, 20, 40, red);
    for (const Case& c : cases) {
        GrenadeThrown grenade(thrower, 100, 100, c.toX, c.toY);
        EXPECT_NEAR(grenade.getVelocity().x, c.vx, 1e-4f) << c.toX << "," << c.toY;
        EXPECT_NEAR(grenade.getVelocity().y, c.vy, 1e-4f) << c.toX << "," << c.toY;
        EXPECT_TRUE(grenade.isVisible());
        EXPECT_TRUE(grenade.isBlocking());
        EXPECT_TRUE(grenade.isFalling());
    }
}

TEST_F(GrenadeTest, TheFuseBurnsTwoWholeWallClockSeconds)
{
    Player* thrower = addPlayer(500, 100, 20, 40, red);
    auto* grenade = new GrenadeThrown(thrower, 200, 100, 300, 100);
    list().add(grenade);
    CaptureStdout();
    // Thrown this second or the last: at most one whole second has passed.
    grenade->setThrownAt(now());
    grenade->update();
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_FALSE(grenade->isDead());

    grenade->setThrownAt(now() - 2);
    CaptureStdout();
    grenade->update();
    EXPECT_EQ(GetCapturedStdout(), explodeSound);
    EXPECT_TRUE(grenade->isDead());
    Explosion* blast = newest<Explosion>();
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->getX(), grenade->getX());
    EXPECT_EQ(blast->getY(), grenade->getY());

    // detonate sets the fuse to nothing: the next update explodes.
    auto* another = new GrenadeThrown(thrower, 200, 100, 300, 100);
    list().add(another);
    another->detonate();
    CaptureStdout();
    another->update();
    EXPECT_EQ(GetCapturedStdout(), explodeSound);
    EXPECT_TRUE(another->isDead());
}

TEST_F(GrenadeTest, ABounceOnTheGroundSoundsAtMostOnceInFiveFrames)
{
    Player* thrower = addPlayer(500, 100, 20, 40, red);
    Brenmoor::Object* floor = addWall(0, 300, 1000, 20);
    GrenadeThrown grenade(thrower, 100, 100, 100, 200);
    auto bounce = [&](float vy) {
        grenade.setVelocity(Vector(0.0f, vy));
        CaptureStdout();
        grenade.onCollision(3, floor);
        return GetCapturedStdout();
    };
    EXPECT_EQ(bounce(6.0f), bounceSound);
    EXPECT_FLOAT_EQ(grenade.getVelocity().y, -3.0f);
    EXPECT_TRUE(grenade.isFalling());
    for (int frame = 1; frame <= 4; ++frame) {
        grenade.update();
        EXPECT_EQ(bounce(6.0f), "") << frame;
    }
    grenade.update();
    EXPECT_EQ(bounce(6.0f), bounceSound);

    // Slow enough, it lands (and lands make the sound as well).
    for (int frame = 0; frame < 5; ++frame)
        grenade.update();
    EXPECT_EQ(bounce(1.0f), bounceSound);
    EXPECT_FALSE(grenade.isFalling());
    EXPECT_EQ(grenade.getGround(), floor);
}

TEST_F(GrenadeTest, PlayersOfTheThrowersColourLetItPassOthersStopItSilently)
{
    Player* thrower = addPlayer(500, 100, 20, 40, red);
    Player* friendly = addPlayer(100, 100, 20, 40, red);
    Player* enemy = addPlayer(300, 100, 20, 40, blue);

    GrenadeThrown through(thrower, 110, 105, 110, 200);
    EXPECT_FALSE(through.collide(friendly));
    EXPECT_EQ(through.getY(), 105);

    // Coming down into the enemy's top: pushed onto it and bounced, no sound.
    GrenadeThrown onto(thrower, 310, 105, 310, 200);
    onto.setVelocity(Vector(0.0f, 6.0f));
    CaptureStdout();
    bool hit = onto.collide(enemy);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(hit);
    EXPECT_EQ(onto.getY(), 101);
    EXPECT_FLOAT_EQ(onto.getVelocity().y, -3.0f);
}

TEST_F(GrenadeTest, TheBlastHitsEveryPlayerWithinItsGrowingRadiusEachFrame)
{
    Player* thrower = addPlayer(800, 280, 20, 40, red);
    Player* centred = addPlayer(500, 280, 20, 40, blue);  // centre (510, 300)
    Player* at21 = addPlayer(521, 280, 20, 40, blue);     // centre (531, 300)
    Player* beyond = addPlayer(500, 80, 20, 40, blue);    // centre (510, 100): 200 away
    Player* dead = addPlayer(400, 280, 20, 40, blue);     // centre (410, 300)
    dead->setHealth(0);

    Explosion blast(thrower, 510, 300);
    blast.update();
    EXPECT_EQ(centred->getHealth(), 95); // a hit at the centre of a 40-pixel body costs 5
    EXPECT_EQ(at21->getHealth(), 100);
    EXPECT_EQ(blast.getRadius(), 21);
    blast.update();
    EXPECT_EQ(at21->getHealth(), 95);
    for (int frame = 3; frame <= 9; ++frame)
        blast.update();
    EXPECT_FALSE(blast.isDead());
    blast.update();
    EXPECT_TRUE(blast.isDead());
    EXPECT_EQ(blast.getRadius(), 201);

    EXPECT_EQ(centred->getHealth(), 50); // ten hits
    EXPECT_EQ(at21->getHealth(), 55);    // nine hits
    EXPECT_EQ(beyond->getHealth(), 100); // the last radius tested is 181
    EXPECT_EQ(dead->getHealth(), 0);
    EXPECT_EQ(thrower->getHealth(), 100);
    EXPECT_EQ(thrower->getKills(), 0);
}

TEST_F(GrenadeTest, AKillByTheBlastIsCreditedToTheThrowerEvenOnHimself)
{
    Player* thrower = addPlayer(500, 280, 20, 40, red);
    Player* victim = addPlayer(530, 280, 20, 40, blue);
    thrower->setHealth(5);
    victim->setHealth(5);

    Explosion blast(thrower, 510, 300);
    blast.update(); // only the thrower's centre is within 1
    EXPECT_FALSE(thrower->isAlive());
    EXPECT_EQ(thrower->getKills(), 1);
    blast.update(); // the victim's centre is 30 away: not yet
    EXPECT_TRUE(victim->isAlive());
    blast.update();
    EXPECT_FALSE(victim->isAlive());
    EXPECT_EQ(thrower->getKills(), 2);
    EXPECT_EQ(thrower->getHeadshots(), 0);
    for (int frame = 0; frame < 7; ++frame)
        blast.update();
    EXPECT_EQ(thrower->getKills(), 2); // the dead are hit again but not counted
}

TEST_F(GrenadeTest, AThrownGrenadeBouncesOnTheFloorAndItsBlastHurtsThePlayersAround)
{
    addWall(0, 300, 1000, 40);
    addWall(300, 200, 20, 101); // a post on the floor, between the grenade and the enemy
    Player* thrower = addPlayer(100, 241, 20, 60, red);
    Player* enemy = addPlayer(330, 241, 20, 60, blue);
    Player* farAway = addPlayer(900, 241, 20, 60, blue);
    // Thrown down to the right: it bounces on the floor, rolls, and the
    // post stops it; the blast reaches behind the post all the same.
    auto* grenade = new GrenadeThrown(thrower, 120, 250, 150, 300);
    list().add(grenade);
    int grenadeId = grenade->getId();

    CaptureStdout();
    bool bounced = false;
    for (int frame = 0; frame < 59; ++frame) {
        float vy = grenade->getVelocity().y;
        this->frame();
        if (vy > 1.0f && grenade->getVelocity().y < 0.0f)
            bounced = true;
    }
    // The fuse has burnt: it explodes in the next frame and is deleted at its end.
    grenade->setThrownAt(now() - 2);
    this->frame();
    std::string sounds = GetCapturedStdout();
    EXPECT_TRUE(bounced);
    EXPECT_NE(sounds.find(bounceSound), std::string::npos);
    EXPECT_NE(sounds.find(explodeSound), std::string::npos);
    EXPECT_EQ(list().findById(grenadeId), nullptr);

    Explosion* blast = newest<Explosion>();
    ASSERT_NE(blast, nullptr);
    // It stays between its thrower and the post, never below the floor.
    EXPECT_GT(blast->getX(), 120);
    EXPECT_LT(blast->getX(), 300);
    EXPECT_LE(blast->getY(), 301);
    for (int frame = 0; frame < 10; ++frame)
        this->frame();
    EXPECT_EQ(newest<Explosion>(), nullptr);
    EXPECT_LT(enemy->getHealth(), 100);
    EXPECT_LT(thrower->getHealth(), 100);
    EXPECT_EQ(farAway->getHealth(), 100);
}

TEST_F(GrenadeTest, TheBallIsBlackAndTheBlastWhite)
{
    Player* thrower = addPlayer(500, 100, 20, 40, red);
    clear_to_color(buffer, makecol(0, 0, 255));
    GrenadeThrown grenade(thrower, 50, 60, 100, 60);
    grenade.draw(buffer, 10, 20);
    EXPECT_EQ(getpixel(buffer, 40 + 5, 40), makecol(0, 0, 0));
    EXPECT_NE(getpixel(buffer, 40 + 6, 40), makecol(0, 0, 0));
    Explosion blast(thrower, 200, 200);
    blast.update();
    blast.draw(buffer, 0, 0);
    EXPECT_EQ(getpixel(buffer, 200 + 21, 200), makecol(255, 255, 255));
    EXPECT_NE(getpixel(buffer, 200 + 22, 200), makecol(255, 255, 255));
}
