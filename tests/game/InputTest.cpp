/*
 * Checks how Input turns the polled keyboard and mouse into actions in the game's queue. The tests
 * write Allegro's global key and mouse variables themselves, call update for each poll and compare
 * the queued actions in order. One test goes on through the queue's process to the player, and the
 * first two cover Action alone, with its mouse position packed into one int.
 */
#include "LocalPlayerFixture.h"

#include "game/Action.h"
#include "game/ActionQueue.h"
#include "game/Input.h"

#include <vector>

namespace {

TEST(ActionTest, MousePositionPacksXAboveY)
{
    struct Case {
        int x, y;
    };
    // The y takes the low 16 bits, so 65535 is its largest value and must not spill into x. For
    // (799, 599) the packed number is 799 * 65536 + 599 = 52363863.
    for (Case c : {Case{0, 0}, Case{799, 599}, Case{1, 65535}, Case{-5, 7}, Case{-1, 0}}) {
        int packed = Action::packMouse(c.x, c.y);
        Action action;
        action.mousePosition = packed;
        EXPECT_EQ(action.mouseX(), c.x) << c.x << "," << c.y;
        EXPECT_EQ(action.mouseY(), c.y) << c.x << "," << c.y;
        // For a negative x only the way back is checked, not the packed number itself.
        if (c.x >= 0) {
            EXPECT_EQ(packed, c.x * 65536 + c.y);
        }
    }
}

TEST(ActionTest, StartsZero)
{
    Action action;
    EXPECT_EQ(action.playerId, 0);
    EXPECT_EQ(action.type, 0);
    EXPECT_FALSE(action.pressed);
    EXPECT_EQ(action.mousePosition, 0);
}

class InputTest : public LocalPlayerFixture {
protected:
    void SetUp() override
    {
        LocalPlayerFixture::SetUp();
        input.init();
        mouse_x = 40;
        mouse_y = 30;
        // The first poll reports where the mouse stands.
        input.update();
        // Drops that first mouse move, so each test starts with an empty queue and a known mouse
        // position.
        game->getActionQueue().clear();
    }

    // An action without its player and mouse position; the defaulted comparison lets whole lists
    // be compared at once.
    struct Seen {
        int type;
        bool pressed;
        bool operator==(const Seen&) const = default;
    };

    // The queued actions, which must all be stamped for the local player.
    std::vector<Seen> queued()
    {
        // Reading leaves the queue as it is, so a later call in the same test returns the earlier
        // actions again, followed by the new ones.
        std::vector<Seen> seen;
        for (const Action* action : game->getActionQueue().getActions()) {
            EXPECT_EQ(action->playerId, player->getPlayerId());
            seen.push_back({action->type, action->pressed});
        }
        return seen;
    }

    Input input;
};

TEST_F(InputTest, HeldKeyGivesOnePressThenOneRelease)
{
    key[KEY_A] = 1;
    input.update();
    // The second poll sees the same key state and must add nothing.
    input.update();
    EXPECT_EQ(queued(), (std::vector<Seen>{{Action::Left, true}}));
    EXPECT_TRUE(input.isDown(Action::Left));

    key[KEY_A] = 0;
    input.update();
    input.update();
    EXPECT_EQ(queued(), (std::vector<Seen>{{Action::Left, true}, {Action::Left, false}}));
}

TEST_F(InputTest, OnePollReportsTheMouseMoveThenTheEdgesInListOrder)
{
    mouse_x = 300;
    mouse_y = 200;
    // Both button bits are set, which with the 13 keys below makes 15 presses in a single poll.
    mouse_b = 3;
    for (int k : {KEY_A, KEY_D, KEY_W, KEY_S, KEY_R, KEY_LSHIFT, KEY_1, KEY_2, KEY_3, KEY_4, KEY_Q,
                  KEY_B, KEY_M})
        key[k] = 1;
    input.update();

    std::vector<Seen> expected{{Action::MouseMove, false}};
    // The order is that of Input's own list, not of the type numbers: 3 and 4 come before 2, and 6
    // before 5.
    for (int type : {0, 1, 3, 4, 2, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14})
        expected.push_back({type, true});
    EXPECT_EQ(queued(), expected);
    const Action* move = game->getActionQueue().getActions().front();
    EXPECT_EQ(move->mousePosition, 300 * 65536 + 200);
    EXPECT_EQ(move->mouseX(), 300);
    EXPECT_EQ(move->mouseY(), 200);
}

TEST_F(InputTest, MouseButtonsAreBitsOneAndTwo)
{
    mouse_b = 2;
    input.update();
    // Both buttons change between these two polls. The left press is reported before the right
    // release because the list order decides, not the kind of edge.
    mouse_b = 1;
    input.update();
    EXPECT_EQ(queued(), (std::vector<Seen>{{Action::RightButton, true},
                                          {Action::LeftButton, true},
                                          {Action::RightButton, false}}));
}

TEST_F(InputTest, AMouseStandingStillReportsNothing)
{
    input.update();
    EXPECT_TRUE(queued().empty());
    // A move of one pixel along one axis is enough.
    mouse_y = 31;
    input.update();
    EXPECT_EQ(queued(), (std::vector<Seen>{{Action::MouseMove, false}}));
}

// The poll must record key and mouse states even when it has nobody to queue them for. Otherwise
// the first poll with a player would report the press of A and the mouse move long after they
// happened.
TEST_F(InputTest, WithoutLocalPlayerNothingIsQueuedButEdgeStatesFollow)
{
    game->setPlayer(nullptr);
    key[KEY_A] = 1;
    key[KEY_D] = 1;
    mouse_x = 100;
    input.update();
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(input.isDown(Action::Left));

    // Once a player is set, only the sources that changed since are reported:
    // A, still held, says nothing; D's release does.
    game->setPlayer(player);
    key[KEY_D] = 0;
    input.update();
    EXPECT_EQ(queued(), (std::vector<Seen>{{Action::Right, false}}));
}

TEST_F(InputTest, KeysReachThePlayerThroughTheQueue)
{
    key[KEY_D] = 1;
    input.update();
    // Carries out the waiting actions on the player and leaves the queue empty.
    game->getActionQueue().process();
    EXPECT_TRUE(player->isMovingRight());
    EXPECT_TRUE(game->getActionQueue().getActions().empty());

    key[KEY_D] = 0;
    input.update();
    game->getActionQueue().process();
    EXPECT_FALSE(player->isMovingRight());
}

TEST_F(InputTest, OutOfRangeTypesAreIgnored)
{
    input.press(-1);
    // The first value past the valid types, which run from 0 to stateCount - 1. A local player is
    // set here, so the empty queue is due to the range check.
    input.press(Input::stateCount);
    input.release(1000);
    EXPECT_TRUE(queued().empty());
}

} // namespace
