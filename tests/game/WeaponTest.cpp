#include "game/Weapon.h"

#include "Arena.h"
#include "game/Bullet.h"
#include "game/Crosshair.h"
#include "game/FrontSight.h"
#include "game/Grenade.h"
#include "game/GrenadeThrown.h"
#include "game/Gun.h"
#include "game/Pistol.h"
#include "Occurrences.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using Brenmoor::Bullet;
using Brenmoor::Grenade;
using Brenmoor::GrenadeThrown;
using Brenmoor::Gun;
using Brenmoor::Pistol;
using Brenmoor::Player;
using Brenmoor::Weapon;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

class WeaponTest : public Arena {
protected:
    void SetUp() override
    {
        Arena::SetUp();
        owner = addPlayer(100, 100, 20, 40, red);
    }

    // Gives the weapon to the owner's slot, picture or not.
    template <class W>
    W* arm(int slot, int rounds)
    {
        CaptureStdout(); // this role has no pictures: the load-failure box
        auto* weapon = new W(owner);
        GetCapturedStdout();
        owner->setWeapon(slot, weapon);
        weapon->addAmmo(rounds);
        return weapon;
    }

    // Runs the first reload to its end, quietly.
    void loaded(Weapon* weapon)
    {
        CaptureStdout();
        while (weapon->getClip() == 0 || weapon->isReloading())
            weapon->update();
        GetCapturedStdout();
    }

    // One frame as the owner runs it while fire is held: fire, then update.
    bool heldFrame(Weapon* weapon)
    {
        bool shot = weapon->fire(900, 120);
        weapon->update();
        return shot;
    }

    Player* owner = nullptr;
};

} // namespace

TEST_F(WeaponTest, TheKindsTable)
{
    struct Case {
        Weapon* weapon;
        int clipSize;
        int reloadFrames;
    };
    const Case cases[] = {
        {arm<Pistol>(1, 100), 20, 60},
        {arm<Gun>(2, 100), 30, 100},
        {arm<Grenade>(3, 100), 1, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.weapon->getClipSize(), c.clipSize);
        EXPECT_EQ(c.weapon->getClip(), 0);
        EXPECT_EQ(c.weapon->getTotalAmmo(), 100);
        CaptureStdout();
        c.weapon->update(); // the first update of an empty weapon starts a reload
        GetCapturedStdout();
        EXPECT_TRUE(c.weapon->isReloading());
        EXPECT_EQ(c.weapon->getCooldown(), c.reloadFrames);
    }
}

TEST_F(WeaponTest, APistolGivenFortyRoundsReloadsTwentyOfThemInSixtyFrames)
{
    Pistol* pistol = arm<Pistol>(1, 40);
    CaptureStdout();
    pistol->update();
    EXPECT_EQ(GetCapturedStdout(), "sound not found: pistol_reload\n");
    for (int frame = 1; frame < 60; ++frame)
        pistol->update();
    EXPECT_EQ(pistol->getClip(), 0);
    pistol->update();
    EXPECT_EQ(pistol->getClip(), 20);
    EXPECT_EQ(pistol->getReserve(), 20);
    EXPECT_EQ(pistol->getTotalAmmo(), 40);
    EXPECT_FALSE(pistol->isReloading());
}

TEST_F(WeaponTest, AGunWithFiveRoundsLeftReloadsAllFive)
{
    Gun* gun = arm<Gun>(2, 5);
    loaded(gun);
    EXPECT_EQ(gun->getClip(), 5);
    EXPECT_EQ(gun->getReserve(), 0);
}

TEST_F(WeaponTest, WithFireHeldAGunEmptiesItsClipIn204FramesAndReloadsAtOnce)
{
    Gun* gun = arm<Gun>(2, 60);
    loaded(gun);
    ASSERT_EQ(gun->getClip(), 30);

    // Failures inside a capture of standard output would be swallowed: the
    // states are noted and checked afterwards.
    CaptureStdout();
    std::vector<int> shotFrames;
    int clipAt204 = -1, clipAt302 = -1, clipAt303 = -1, reserveAt303 = -1;
    bool reloadingAt204 = false;
    for (int frame = 1; frame <= 304; ++frame) {
        if (heldFrame(gun))
            shotFrames.push_back(frame);
        if (frame == 204) {
            clipAt204 = gun->getClip();
            reloadingAt204 = gun->isReloading();
        }
        if (frame == 302)
            clipAt302 = gun->getClip();
        if (frame == 303) {
            clipAt303 = gun->getClip();
            reserveAt303 = gun->getReserve();
        }
    }
    std::string sounds = GetCapturedStdout();
    EXPECT_EQ(clipAt204, 0);
    EXPECT_TRUE(reloadingAt204); // started by the shot that emptied the clip
    EXPECT_EQ(clipAt302, 0);
    EXPECT_EQ(clipAt303, 30);
    EXPECT_EQ(reserveAt303, 0);
    ASSERT_EQ(shotFrames.size(), 31u);
    for (int shot = 0; shot < 30; ++shot)
        EXPECT_EQ(shotFrames[shot], 1 + 7 * shot);
    EXPECT_EQ(shotFrames[30], 304);
    EXPECT_EQ(occurrences(sounds, "sound not found: gun\n"), 31);
    EXPECT_EQ(occurrences(sounds, "sound not found: gun_reload\n"), 1);
    EXPECT_EQ(list().count(), 1 + 31); // the owner and one shot per round
}

TEST_F(WeaponTest, AReloadStartedByFireEndsOnTimeForPistolsButRestartsForGrenades)
{
    Pistol* pistol = arm<Pistol>(1, 40);
    CaptureStdout();
    int firstShot = 0;
    for (int frame = 1; frame <= 61 && !firstShot; ++frame) {
        if (heldFrame(pistol))
            firstShot = frame;
    }
    EXPECT_EQ(occurrences(GetCapturedStdout(), "pistol_reload"), 1);
    EXPECT_EQ(firstShot, 61); // started in frame 1, done in the update of frame 60

    Grenade* grenade = arm<Grenade>(3, 3);
    for (int frame = 1; frame <= 10; ++frame)
        EXPECT_FALSE(heldFrame(grenade)); // every empty fire starts the reload again
    for (int frame = 1; frame < 49; ++frame)
        grenade->update();
    EXPECT_EQ(grenade->getClip(), 0);
    grenade->update(); // 49 frames after the last frame fire was held
    EXPECT_EQ(grenade->getClip(), 1);
    EXPECT_EQ(grenade->getReserve(), 2);
}

TEST_F(WeaponTest, AReloadWithAFullClipPlaysItsSoundBlocksFiringAndMovesNothing)
{
    Pistol* pistol = arm<Pistol>(1, 20);
    loaded(pistol);
    ASSERT_EQ(pistol->getClip(), 20);
    CaptureStdout();
    pistol->reload();
    pistol->reload(); // ignored while the reload runs
    EXPECT_EQ(GetCapturedStdout(), "sound not found: pistol_reload\n");
    CaptureStdout();
    int firstShot = 0;
    for (int frame = 1; frame <= 70 && !firstShot; ++frame) {
        if (heldFrame(pistol))
            firstShot = frame;
    }
    GetCapturedStdout();
    // Reloaded before frame 1's update, it is done in the update of frame 60.
    EXPECT_EQ(firstShot, 61);
    EXPECT_EQ(pistol->getClip(), 19);
    EXPECT_EQ(pistol->getReserve(), 0);
}

TEST_F(WeaponTest, AnEmptyWeaponWithoutReserveNeitherFiresNorReloads)
{
    Gun* gun = arm<Gun>(2, 0);
    CaptureStdout();
    int shots = 0;
    for (int frame = 0; frame < 10; ++frame)
        shots += heldFrame(gun);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(shots, 0);
    EXPECT_FALSE(gun->isReloading());
    gun->takeRound();
    EXPECT_EQ(gun->getClip(), 0);
    EXPECT_EQ(list().count(), 1);
}

TEST_F(WeaponTest, ANegativeAmountTakesReserveRoundsAwayDownToNoneAndNoRoundsNeverFire)
{
    // 40 rounds, then 100 taken away at three moments; fire is then held
    // for 1000 frames. Only what the clip held by then can still leave.
    enum When { beforeLoading, duringTheFirstReload, withALoadedClip };
    struct Case {
        const char* name;
        int slot;
        When when;
        int shots;
    };
    const Case cases[] = {
        {"pistol before loading", 1, beforeLoading, 0},
        {"pistol during the first reload", 1, duringTheFirstReload, 0},
        {"pistol with a loaded clip", 1, withALoadedClip, 20},
        {"gun before loading", 2, beforeLoading, 0},
        {"gun during the first reload", 2, duringTheFirstReload, 0},
        {"gun with a loaded clip", 2, withALoadedClip, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weapon* weapon = c.slot == 1 ? static_cast<Weapon*>(arm<Pistol>(1, 40)) : arm<Gun>(2, 40);
        if (c.when == withALoadedClip)
            loaded(weapon);
        CaptureStdout(); // the sounds are missing here
        if (c.when == duringTheFirstReload)
            weapon->update();
        const bool wasReloading = weapon->isReloading();
        weapon->addAmmo(-100);
        const int reserve = weapon->getReserve();
        int shots = 0;
        int lowestClip = weapon->getClip();
        for (int frame = 0; frame < 1000; ++frame) {
            shots += heldFrame(weapon);
            lowestClip = std::min(lowestClip, weapon->getClip());
        }
        // A smaller amount takes just that many.
        weapon->addAmmo(12);
        weapon->addAmmo(-5);
        const int refilled = weapon->getReserve();
        int moreShots = 0;
        for (int frame = 0; frame < 1000; ++frame)
            moreShots += heldFrame(weapon);
        GetCapturedStdout();
        EXPECT_EQ(wasReloading, c.when == duringTheFirstReload);
        EXPECT_EQ(reserve, 0);
        EXPECT_EQ(shots, c.shots);
        EXPECT_EQ(lowestClip, 0);
        EXPECT_EQ(weapon->getTotalAmmo(), 0);
        EXPECT_EQ(refilled, 7);
        EXPECT_EQ(moreShots, 7);
        EXPECT_EQ(weapon->getTotalAmmo(), 0);
    }
}

TEST_F(WeaponTest, OnlyTheLocalPlayersCurrentWeaponKicksTheAimingCross)
{
    Crosshair& crosshair = game.getCrosshair();
    while (crosshair.getSight()->getSpread() > 5)
        crosshair.update();
    Player* other = addPlayer(300, 100, 20, 40, blue);

    Gun* gun = arm<Gun>(2, 30);
    loaded(gun);
    Pistol* pistol = arm<Pistol>(1, 20);
    loaded(pistol);
    auto* otherGun = new Gun(other);
    other->setWeapon(2, otherGun);
    other->setWeaponIndex(2);
    otherGun->addAmmo(30);
    loaded(otherGun);

    game.setPlayer(owner);
    owner->setWeaponIndex(1);
    std::vector<int> spreads;
    CaptureStdout();
    gun->fire(900, 120); // in a slot, but not the current weapon
    spreads.push_back(crosshair.getSight()->getSpread());
    otherGun->fire(900, 120); // not the local player's
    spreads.push_back(crosshair.getSight()->getSpread());
    pistol->fire(900, 120);
    spreads.push_back(crosshair.getSight()->getSpread());
    owner->setWeaponIndex(2);
    while (gun->getCooldown() > 0)
        gun->update();
    gun->fire(900, 120);
    spreads.push_back(crosshair.getSight()->getSpread());
    GetCapturedStdout();
    EXPECT_EQ(spreads, (std::vector<int>{5, 5, 25, 55}));
    EXPECT_EQ(list().count(), 2 + 4); // every shot left, kick or not
    game.setPlayer(nullptr);
}

TEST_F(WeaponTest, ARoundLeavesHalfAWeaponLengthFromTheOwnersCentreTowardTheTarget)
{
    // The owner's centre is (110, 120).
    Gun* gun = arm<Gun>(2, 30);
    loaded(gun);
    gun->setWidth(40);
    CaptureStdout();
    bool fired = gun->fire(110 + 300, 120 + 400);
    GetCapturedStdout();
    ASSERT_TRUE(fired);
    Bullet* shot = newest<Bullet>();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getX(), 110 + 12);
    EXPECT_EQ(shot->getY(), 120 + 16);
    EXPECT_EQ(shot->getTargetX(), 410);
    EXPECT_EQ(shot->getTargetY(), 520);

    Grenade* grenade = arm<Grenade>(3, 1);
    loaded(grenade);
    grenade->setWidth(21); // half of it is 10
    CaptureStdout();
    fired = grenade->fire(110 - 50, 120);
    EXPECT_EQ(GetCapturedStdout(), ""); // a throw is silent
    ASSERT_TRUE(fired);
    GrenadeThrown* thrown = newest<GrenadeThrown>();
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->getX(), 100);
    EXPECT_EQ(thrown->getY(), 120);
    EXPECT_FLOAT_EQ(thrown->getVelocity().x, -8.0f);

    // Without a picture the weapon has no length: the round leaves the centre,
    // and a target on the centre itself gives it no direction.
    Pistol* pistol = arm<Pistol>(1, 20);
    loaded(pistol);
    CaptureStdout();
    fired = pistol->fire(110, 120);
    GetCapturedStdout();
    ASSERT_TRUE(fired);
    shot = newest<Bullet>();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getX(), 110);
    EXPECT_EQ(shot->getY(), 120);
}

TEST_F(WeaponTest, PointAtTurnsTheWeaponInTwoHundredFiftySixthsOfATurn)
{
    struct Case {
        int dx, dy;
        int angle;
    };
    // dy counts upwards; the angle turns clockwise on the screen from the right.
    const Case cases[] = {
        {10, 0, 0},     {0, -10, 64},   {-10, 0, 128}, {0, 10, 192},  {10, 10, 224},
        {-10, -10, 96}, {-10, 10, 160}, {10, -10, 32}, {1000, 1, 256}, {10, 1, 252},
    };
    Gun* gun = arm<Gun>(2, 0);
    for (const Case& c : cases) {
        gun->pointAt(c.dx, c.dy);
        EXPECT_EQ(gun->getAngle(), c.angle) << c.dx << "," << c.dy;
    }
    gun->pointAt(0, 0); // no direction: the last one stays
    EXPECT_EQ(gun->getAngle(), 252);
}

TEST_F(WeaponTest, AWeaponWithoutAPictureDrawsNothing)
{
    Gun* gun = arm<Gun>(2, 0);
    EXPECT_EQ(gun->getWidth(), 0);
    clear_to_color(buffer, 0);
    gun->draw(buffer, 50, 50);
    EXPECT_EQ(getpixel(buffer, 50, 50), 0);
}

namespace {

// Runs in the repo's data folder, where the roles' pictures are, as the game
// runs in its run directory.
class InDataFolder {
public:
    InDataFolder() : previous(getcwd(buffer, sizeof buffer)) { EXPECT_EQ(chdir(BRENMOOR_REPO_DATA), 0); }
    ~InDataFolder() { EXPECT_EQ(chdir(previous), 0); }

private:
    char buffer[4096];
    const char* previous;
};

// Pixels of the role's furniture colour more than 12 pixels left and right
// of the centre column: on the gun, only its stock reaches that far.
std::pair<int, int> furnitureSides(BITMAP* bmp, int centreX, int furniture)
{
    std::pair<int, int> sides{0, 0};
    for (int y = 0; y < bmp->h; ++y) {
        for (int x = 0; x < bmp->w; ++x) {
            if (getpixel(bmp, x, y) != furniture)
                continue;
            if (x < centreX - 12)
                ++sides.first;
            else if (x > centreX + 12)
                ++sides.second;
        }
    }
    return sides;
}

} // namespace

TEST_F(WeaponTest, EachRoleCarriesItsOwnPicturesAndAWeaponPointingLeftIsMirroredNotUpsideDown)
{
    InDataFolder here;
    auto* soldier = new Player("tester", "soldier");
    soldier->setX(400);
    soldier->setY(100);
    game.addPlayer(soldier);
    struct Kind {
        Weapon* weapon;
        int width, height;
    };
    const Kind kinds[] = {{new Pistol(soldier), 20, 10}, {new Gun(soldier), 36, 12}, {new Grenade(soldier), 10, 12}};
    for (int slot = 1; slot <= 3; ++slot) {
        soldier->setWeapon(slot, kinds[slot - 1].weapon);
        EXPECT_EQ(kinds[slot - 1].weapon->getWidth(), kinds[slot - 1].width);
        EXPECT_EQ(kinds[slot - 1].weapon->getHeight(), kinds[slot - 1].height);
    }

    // The gun's stock is drawn behind the centre, away from the target.
    Weapon* gun = kinds[1].weapon;
    const int stock = makecol(96, 110, 58);
    const int magenta = makecol(255, 0, 255);
    clear_to_color(buffer, makecol(0, 0, 0));
    gun->pointAt(10, 0);
    gun->draw(buffer, 100, 100);
    auto right = furnitureSides(buffer, 100, stock);
    EXPECT_GT(right.first, 0);
    EXPECT_EQ(right.second, 0);
    EXPECT_EQ(getpixel(buffer, 100 + 17, 100 - 1), makecol(70, 72, 78)); // the muzzle brake

    clear_to_color(buffer, makecol(0, 0, 0));
    gun->pointAt(-10, 0);
    ASSERT_EQ(gun->getAngle(), 128);
    gun->draw(buffer, 100, 100);
    auto left = furnitureSides(buffer, 100, stock);
    EXPECT_EQ(left.first, 0);
    EXPECT_GT(left.second, 0);
    // Mirrored top to bottom, then half a turn: the magazine still hangs
    // below (the picture's last row), and its empty first row stays on top.
    int bottomRow = 0;
    int topRow = 0;
    for (int x = 70; x < 130; ++x) {
        bottomRow += getpixel(buffer, x, 100 + 5) == makecol(38, 40, 44);
        topRow += getpixel(buffer, x, 100 - 6) != makecol(0, 0, 0);
    }
    EXPECT_GT(bottomRow, 0);
    EXPECT_EQ(topRow, 0);
    for (int y = 0; y < buffer->h; ++y)
        for (int x = 0; x < buffer->w; ++x)
            ASSERT_NE(getpixel(buffer, x, y), magenta) << "the mask colour is not drawn";
}
