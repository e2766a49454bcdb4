/*
 * Fires shots through a small world of players and walls and checks their flight, their end point
 * and what the hit does there. A shot fixes its target when it is built, cut short at the first
 * blocking pixel on its line, so walls and players have to be entered before it. Updates then move
 * it on until it reports itself dead, after which the tests look at health, kills, blood and
 * flashes. The later tests drive the flash and the blood drops on their own.
 */
#include "game/Bullet.h"

#include "Arena.h"
#include "game/Blood.h"
#include "game/FireStar.h"

#include <cmath>
#include <ctime>

using Brenmoor::Blood;
using Brenmoor::Bullet;
using Brenmoor::FireStar;
using Brenmoor::Player;

namespace {

class BulletTest : public Arena {
protected:
    // Updates the shot until it ends; the number of updates it took.
    int flyOut(Bullet& shot)
    {
        int updates = 0;
        // The cap turns a shot that never ends into a failed count instead of a hang; the longest
        // flight expected here takes 4 updates.
        while (!shot.isDead() && updates < 100) {
            shot.update();
            ++updates;
        }
        return updates;
    }

    int countBlood()
    {
        int drops = 0;
        // The cast gives null both for an id no longer in the list and for an object of another
        // kind, so such ids add 0. Callers compare two counts where earlier drops may remain.
        for (int id = firstId; id < Brenmoor::Object::nextId; ++id)
            drops += dynamic_cast<Blood*>(list().findById(id)) != nullptr;
        return drops;
    }

    bool isWhite(int x, int y)
    {
        int c = getpixel(buffer, x, y);
        return getr(c) == 255 && getg(c) == 255 && getb(c) == 255;
    }

    int firstId = Brenmoor::Object::nextId;
};

} // namespace

TEST_F(BulletTest, AShotFliesAHundredPixelsAFrameAndEndsOnItsTargetWithTheLastStretchAsTracer)
{
    Player* shooter = addPlayer(0, 0, 20, 40, red);
    // The line is 250 pixels long: the shot stands at 200, 300 and then 350, the last step being
    // shortened to 50. The shooter can stand out of the way in the map's corner, as the start
    // point is given separately.
    Bullet shot(shooter, 100, 300, 350, 300);
    shot.update();
    shot.update();
    EXPECT_FALSE(shot.isDead());
    EXPECT_EQ(shot.getX(), 300);
    shot.update();
    EXPECT_TRUE(shot.isDead());
    EXPECT_EQ(shot.getX(), 350);
    EXPECT_EQ(shot.getY(), 300);
    EXPECT_FLOAT_EQ(shot.getVelocity().x, 50.0f);

    // The impact leaves a flash on the target.
    FireStar* flash = newest<FireStar>();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getX(), 350);
    EXPECT_EQ(flash->getY(), 300);

    shot.draw(buffer, 0, 0);
    EXPECT_TRUE(isWhite(300, 300));
    EXPECT_TRUE(isWhite(350, 300));
    EXPECT_FALSE(isWhite(299, 300));
    EXPECT_FALSE(isWhite(351, 300));
}

TEST_F(BulletTest, EveryDirectionFliesAtAHundredPixelsTowardTheTarget)
{
    struct Case {
        int toX, toY;
        float vx, vy;
        int updates;
    };
    // From (500, 300), inside the 1000 x 600 map: a line leaving the map is
    // cut at its first pixel outside.
    const Case cases[] = {
        {500, 300, -100.0f, 0.0f, 1}, // aimed at its own start: it ends at once, there
        {250, 300, -100.0f, 0.0f, 3},
        {500, 550, 0.0f, 100.0f, 3},
        {500, 150, 0.0f, -100.0f, 2},
        {650, 500, 60.0f, 80.0f, 3},
        {350, 100, -60.0f, -80.0f, 3},
    };
    Player* shooter = addPlayer(900, 0, 20, 40, red);
    // For (650, 500) the way is (150, 200), of length 250: the unit direction (0.6, 0.8) gives the
    // velocity (60, 80), and steps of 100, 100 and 50 make three updates.
    for (const Case& c : cases) {
        Bullet shot(shooter, 500, 300, c.toX, c.toY);
        EXPECT_NEAR(shot.getVelocity().x, c.vx, 1e-3f) << c.toX << "," << c.toY;
        EXPECT_NEAR(shot.getVelocity().y, c.vy, 1e-3f) << c.toX << "," << c.toY;
        EXPECT_EQ(flyOut(shot), c.updates) << c.toX << "," << c.toY;
        EXPECT_EQ(shot.getX(), c.toX);
        EXPECT_EQ(shot.getY(), c.toY);
    }
}

TEST_F(BulletTest, TheLineOfSightCutsTheShotAtTheFirstBlockingPixel)
{
    Player* shooter = addPlayer(0, 0, 20, 40, red);
    addWall(130, 250, 50, 100);
    // The wall's left column, x 130, crosses the line at y 300, so the target is moved there from
    // 900 before the first update. The remaining 30 pixels fit into one step.
    Bullet shot(shooter, 100, 300, 900, 300);
    EXPECT_EQ(shot.getTargetX(), 130);
    EXPECT_EQ(shot.getTargetY(), 300);
    EXPECT_EQ(flyOut(shot), 1);
    EXPECT_EQ(shot.getX(), 130);
    ASSERT_NE(newest<FireStar>(), nullptr); // a wall only flashes
}

TEST_F(BulletTest, TheShootersColourDoesNotBlockButAnotherColourDoes)
{
    Player* shooter = addPlayer(100, 250, 20, 60, red);
    Player* friendly = addPlayer(300, 250, 20, 60, red);
    Player* enemy = addPlayer(500, 250, 20, 60, blue);
    // From inside the shooter's own outline, through a player of its colour,
    // to the first pixel of the other colour's outline.
    Bullet shot(shooter, 110, 270, 900, 270);
    EXPECT_EQ(shot.getTargetX(), 500);
    EXPECT_EQ(shot.getTargetY(), 270);
    EXPECT_EQ(flyOut(shot), 4);
    EXPECT_EQ(friendly->getHealth(), 100);
    EXPECT_LT(enemy->getHealth(), 100);

    // A player of the shooter's colour at the aimed point is still found there.
    Bullet atFriend(shooter, 110, 270, 310, 270);
    // Colour decides what stops the line, not who is hit. The end point lies inside the friend's
    // body, and 20 rows down a height of 60 costs 6.67, cut to 6.
    EXPECT_EQ(atFriend.getTargetX(), 310);
    flyOut(atFriend);
    EXPECT_EQ(friendly->getHealth(), 100 - 6); // (1 - 20/60) * 10
}

TEST_F(BulletTest, AHitCostsHealthByItsHeightOnTheBodyAndSpillsAsManyDrops)
{
    struct Case {
        int hitY;
        int damage;
    };
    // The body spans y 250 to 290 (height 40).
    const Case cases[] = {{250, 10}, {254, 9}, {270, 5}, {289, 0}, {290, 0}};
    // Damage is (1 - depth / 40) * 10 with the fraction dropped: 4 rows down costs 9, 20 rows cost
    // 5, and 39 rows give 0.25 and so 0. Row 290 is one below the outline, which ends at 289.
    for (const Case& c : cases) {
        Player* shooter = addPlayer(100, 250, 20, 40, red);
        Player* victim = addPlayer(500, 250, 20, 40, blue);
        int before = countBlood();
        // Aimed just inside the body's left edge: the outline stops the shot
        // there, except below its last row, where the aimed point is the end.
        Bullet shot(shooter, 110, c.hitY, 505, c.hitY);
        flyOut(shot);
        EXPECT_EQ(victim->getHealth(), 100 - c.damage) << c.hitY;
        EXPECT_EQ(countBlood() - before, c.damage) << c.hitY;
        EXPECT_EQ(shooter->getKills(), 0);
        SetUp(); // a fresh world for the next case
    }
}

TEST_F(BulletTest, AKillingHeadshotCreditsTheShooterOnceAndAHitOnTheDeadCreditsNothing)
{
    Player* shooter = addPlayer(100, 250, 20, 40, red);
    Player* victim = addPlayer(500, 250, 20, 40, blue);
    victim->setHealth(5);

    Bullet headshot(shooter, 110, 250, 900, 250);
    flyOut(headshot);
    EXPECT_FALSE(victim->isAlive());
    EXPECT_EQ(victim->getState(), 6);
    EXPECT_EQ(shooter->getKills(), 1);
    EXPECT_EQ(shooter->getHeadshots(), 1);

    // The first hit's drops now block the top row's line at (499, 250), so
    // the next shot goes one row lower.
    int before = countBlood();
    // One row down costs (1 - 1/40) * 10 = 9.75, cut to 9, and the drops still follow that figure
    // although no health is left to take.
    Bullet again(shooter, 110, 251, 900, 251);
    flyOut(again);
    EXPECT_EQ(countBlood() - before, 9); // the body still bleeds
    EXPECT_EQ(victim->getHealth(), 0);
    EXPECT_EQ(shooter->getKills(), 1);
    EXPECT_EQ(shooter->getHeadshots(), 1);
}

TEST_F(BulletTest, AKillThatIsNoHeadshotCountsOnlyTheKill)
{
    Player* shooter = addPlayer(100, 250, 20, 40, red);
    Player* victim = addPlayer(500, 250, 20, 40, blue);
    victim->setHealth(3);
    Bullet shot(shooter, 110, 270, 900, 270);
    flyOut(shot);
    EXPECT_FALSE(victim->isAlive());
    EXPECT_EQ(shooter->getKills(), 1);
    EXPECT_EQ(shooter->getHeadshots(), 0);
}

TEST_F(BulletTest, AShotEndingOnItsOwnShooterOnlyFlashes)
{
    Player* shooter = addPlayer(100, 250, 20, 40, red);
    Bullet shot(shooter, 300, 260, 110, 260);
    flyOut(shot);
    EXPECT_EQ(shot.getX(), 110);
    EXPECT_EQ(shooter->getHealth(), 100);
    EXPECT_EQ(countBlood(), 0);
    EXPECT_NE(newest<FireStar>(), nullptr);
}

TEST_F(BulletTest, AShotInTheWorldIsDrawnAndDeletedAtTheEndOfItsLastFrame)
{
    Player* shooter = addPlayer(100, 250, 20, 40, red);
    auto* shot = new Bullet(shooter, 110, 260, 350, 260);
    list().add(shot);
    // The id is read while the shot exists. After the last frame the pointer dangles, so only the
    // id can be used to ask for the shot.
    int id = shot->getId();
    frame();
    frame();
    EXPECT_NE(list().findById(id), nullptr);
    frame(); // passes 350 in its third update
    EXPECT_EQ(list().findById(id), nullptr);
}

TEST(FireStarTest, TheFlashGrowsForTenFramesAndThenDies)
{
    FireStar flash(40, 50);
    EXPECT_TRUE(flash.isVisible());
    // The radius starts at 1 and grows by one per update, so the tenth brings it to 11 and ends
    // the flash.
    for (int frame = 1; frame <= 9; ++frame) {
        flash.update();
        EXPECT_EQ(flash.getRadius(), 1 + frame);
        EXPECT_FALSE(flash.isDead());
    }
    flash.update();
    EXPECT_EQ(flash.getRadius(), 11);
    EXPECT_TRUE(flash.isDead());

    BITMAP* bmp = create_bitmap(100, 100);
    clear_to_color(bmp, 0);
    flash.draw(bmp, 10, 20); // a ring of radius 11 around (30, 30)
    int c = getpixel(bmp, 30 + 11, 30);
    EXPECT_EQ(getr(c), 255);
    EXPECT_EQ(getg(c), 255);
    EXPECT_EQ(getb(c), 0);
    EXPECT_EQ(getpixel(bmp, 30, 30), 0);
    destroy_bitmap(bmp);
}

TEST_F(BulletTest, DropsAreThrownBackAgainstTheShotOrJustFall)
{
    // Both parts are nonzero, so each can be divided out below. A drop's velocity is -k * dir for
    // a whole k from 0 to 4: (-1.8, 2.4) gives k = 3 on both axes.
    const Vector dir(0.6f, -0.8f);
    bool sawStill = false;
    bool sawThrown = false;
    for (int i = 0; i < 200; ++i) {
        Blood drop(10, 10, dir);
        EXPECT_GE(drop.getSize(), 1);
        EXPECT_LE(drop.getSize(), 5);
        float kx = drop.getVelocity().x / -dir.x;
        float ky = drop.getVelocity().y / -dir.y;
        for (float k : {kx, ky}) {
            EXPECT_GE(k, -1e-4f);
            EXPECT_LE(k, 4.0001f);
            EXPECT_NEAR(k, std::round(k), 1e-4f);
        }
        sawStill = sawStill || (kx == 0.0f && ky == 0.0f);
        sawThrown = sawThrown || kx > 0.0f;
    }
    EXPECT_TRUE(sawStill);
    EXPECT_TRUE(sawThrown);
}

TEST_F(BulletTest, ADropLiesSixtySecondsOfWallClockTime)
{
    int now = static_cast<int>(time(nullptr));
    Blood young(10, 10, Vector(1.0f, 0.0f));
    // 58 and not 59 seconds: the clock may tick between reading now and the update, and 59 would
    // then become 60, the age at which a drop dies. The older drop needs no such slack, as a tick
    // only ages it further.
    young.setBornAt(now - 58);
    young.update();
    EXPECT_FALSE(young.isDead());
    Blood old(10, 10, Vector(1.0f, 0.0f));
    old.setBornAt(now - 60);
    old.update();
    EXPECT_TRUE(old.isDead());
}

TEST_F(BulletTest, DropsFallThroughPlayersAndLandOnTheGround)
{
    Player* standing = addPlayer(290, 150, 20, 40, blue);
    Brenmoor::Object* floor = addWall(0, 300, 1000, 20);
    // With no velocity of its own the drop falls straight down column 300, through the player at
    // 290 to 309, until the floor at y 300 holds it.
    auto* drop = new Blood(300, 100, Vector(0.0f, 0.0f));
    list().add(drop);
    EXPECT_FALSE(drop->collide(standing));
    for (int i = 0; i < 120 && drop->isFalling(); ++i)
        frame();
    EXPECT_FALSE(drop->isFalling());
    EXPECT_EQ(drop->getGround(), floor);
    EXPECT_EQ(drop->getX(), 300);
    EXPECT_EQ(standing->getHealth(), 100);

    clear_to_color(buffer, 0);
    drop->draw(buffer, 0, 0);
    int c = getpixel(buffer, drop->getX(), drop->getY());
    EXPECT_EQ(getr(c), 255);
    EXPECT_EQ(getg(c), 0);
}
