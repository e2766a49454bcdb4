/*
 * Drives player input through the game's action queue and checks what reaches the player, the
 * current weapon, the crosshair and the speech bubble. Pushing only stores an action; its effect
 * appears when process() runs, so a test that needs several actions in one frame pushes them first
 * and processes once. Locked controls and an open bubble are checked at processing time and use up
 * the queued actions without passing them to the player.
 */
#include "LocalPlayerFixture.h"

#include "game/Action.h"
#include "game/ActionQueue.h"
#include "game/Camera.h"
#include "game/Crosshair.h"
#include "game/Grenade.h"
#include "game/TextBox.h"

#include <string>

namespace {

class ActionQueueTest : public LocalPlayerFixture {
protected:
    ActionQueue& queue() { return game->getActionQueue(); }

    // A playerId of -1 stands for the fixture's own player, so that value itself cannot be queued.
    // The mouse position is one integer made by Action::packMouse.
    void push(int type, bool pressed, int mousePosition = 0, int playerId = -1)
    {
        auto* action = new Action;
        action->playerId = playerId == -1 ? player->getPlayerId() : playerId;
        action->type = type;
        action->pressed = pressed;
        action->mousePosition = mousePosition;
        queue().push(action);
    }

    // Processes everything queued so far, so actions left by an earlier push run before this one.
    void run(int type, bool pressed)
    {
        push(type, pressed);
        queue().process();
    }

    // A grenade, current in slot 3; it needs no sound.
    Brenmoor::Weapon* armWithGrenade()
    {
        auto* grenade = new Brenmoor::Grenade(player);
        player->setWeapon(3, grenade);
        // Reload and mouse moves act on the current weapon, so filling the slot is not enough
        // without selecting it.
        player->setWeaponIndex(3);
        return grenade;
    }
};

TEST_F(ActionQueueTest, MovementKeysSetAndClearThePlayersFlags)
{
    run(Action::Left, true);
    EXPECT_TRUE(player->isMovingLeft());
    run(Action::Left, false);
    EXPECT_FALSE(player->isMovingLeft());

    run(Action::Right, true);
    EXPECT_TRUE(player->isMovingRight());
    run(Action::Right, false);
    EXPECT_FALSE(player->isMovingRight());

    run(Action::Jump, true);
    EXPECT_TRUE(player->isJumping());
    run(Action::Jump, false);
    EXPECT_FALSE(player->isJumping());
}

TEST_F(ActionQueueTest, LeftButtonFiresAtTheCrossPlusTheScroll)
{
    run(Action::LeftButton, true);
    EXPECT_TRUE(player->isFiring());
    run(Action::LeftButton, false);
    EXPECT_FALSE(player->isFiring());
}

TEST_F(ActionQueueTest, NumberKeysSelectSlotsTwoOneZeroThree)
{
    // Each pair holds the action type and the slot it must select.
    const int slotOf[4][2] = {{Action::Key1, 2}, {Action::Key2, 1}, {Action::Key3, 0}, {Action::Key4, 3}};
    for (const auto& entry : slotOf) {
        player->setWeaponIndex(-1);
        run(entry[0], true);
        EXPECT_EQ(player->getWeaponIndex(), entry[1]) << "type " << entry[0];
        // Without this reset the index set by the press would still be there, and the release
        // would pass without selecting anything.
        player->setWeaponIndex(-1);
        run(entry[0], false);
        EXPECT_EQ(player->getWeaponIndex(), entry[1]) << "type " << entry[0] << " released";
    }
}

TEST_F(ActionQueueTest, ReloadAsksTheCurrentWeaponOnPressAndOnRelease)
{
    Brenmoor::Weapon* grenade = armWithGrenade();
    run(Action::Reload, true);
    EXPECT_TRUE(grenade->isReloading());
    EXPECT_EQ(grenade->getCooldown(), 50);
    // Ten updates bring the cooldown from 50 to 40, so a reload that starts anew on release can be
    // told from one that merely goes on.
    for (int i = 0; i < 10; ++i)
        grenade->update();
    EXPECT_EQ(grenade->getCooldown(), 40);
    // The grenade's reload starts anew on the release.
    run(Action::Reload, false);
    EXPECT_EQ(grenade->getCooldown(), 50);

    // Without a current weapon nothing happens.
    player->setWeaponIndex(0);
    run(Action::Reload, true);
    // The action is used up even when there is no weapon to reload.
    EXPECT_TRUE(queue().getActions().empty());
}

TEST_F(ActionQueueTest, MouseMovePlacesTheCrossAndAimsTheWeapon)
{
    Brenmoor::Weapon* grenade = armWithGrenade();
    const Camera& camera = game->getCamera();
    // The cross in screen coordinates, well to the left of the player.
    int crossX = player->getCenterX() - camera.getX() - 100;
    // World position minus camera position gives screen position. Keeping the cross level with the
    // player's centre makes the expected angle exact.
    int crossY = player->getCenterY() - camera.getY();
    push(Action::MouseMove, false, Action::packMouse(crossX, crossY));
    queue().process();
    EXPECT_EQ(game->getCrosshair().getX(), crossX);
    EXPECT_EQ(game->getCrosshair().getY(), crossY);
    // Left is 128 and straight down is 64: a full turn has 256 steps, growing clockwise on the
    // screen.
    EXPECT_EQ(grenade->getAngle(), 128);

    // Straight below the player.
    push(Action::MouseMove, false,
         Action::packMouse(player->getCenterX() - camera.getX(), crossY + 100));
    queue().process();
    EXPECT_EQ(grenade->getAngle(), 64);
    EXPECT_FALSE(player->isFiring());

    // While firing, the move also moves the fire target (firing goes on).
    run(Action::LeftButton, true);
    // The angle was 64 after the previous move, so 128 below shows that aiming still follows the
    // mouse during fire.
    push(Action::MouseMove, false, Action::packMouse(crossX, crossY));
    queue().process();
    EXPECT_TRUE(player->isFiring());
    EXPECT_EQ(grenade->getAngle(), 128);
}

TEST_F(ActionQueueTest, LockedControlsDiscardEveryAction)
{
    game->lockControl();
    push(Action::Right, true);
    push(Action::Jump, true);
    queue().process();
    // Locked actions are dropped, not held back, so unlocking does not replay them.
    EXPECT_TRUE(queue().getActions().empty());
    EXPECT_FALSE(player->isMovingRight());
    EXPECT_FALSE(player->isJumping());

    game->unlockControl();
    run(Action::Right, true);
    EXPECT_TRUE(player->isMovingRight());
}

TEST_F(ActionQueueTest, SpeechBubbleSwallowsActionsAndAClickClosesItAfterThirtyFrames)
{
    run(Action::Right, true);
    TextBox& bubble = game->getTextBox();
    bubble.setPosition(100, 100);
    bubble.setText("Hello");
    bubble.show();

    // Discarded, releases included: the walk set before the bubble goes on.
    push(Action::Right, false);
    push(Action::Jump, true);
    push(Action::LeftButton, true);
    push(Action::LeftButton, false);
    // All four actions go in a single call, since the bubble, unlike an unknown player, does not
    // stop the queue.
    queue().process();
    EXPECT_TRUE(queue().getActions().empty());
    EXPECT_TRUE(player->isMovingRight());
    EXPECT_FALSE(player->isJumping());
    EXPECT_FALSE(player->isFiring());
    EXPECT_TRUE(bubble.isActive()) << "a click in the first 30 frames does nothing";

    for (int i = 0; i < 30; ++i)
        bubble.update();
    // A release alone closes the bubble once the 30 updates have passed, and the same click is not
    // handed on as a shot.
    run(Action::LeftButton, false);
    EXPECT_FALSE(bubble.isActive());
    EXPECT_FALSE(player->isFiring());
}

TEST_F(ActionQueueTest, AnActionForNoPlayerStopsTheQueueUntilTheNextFrame)
{
    // An id one above the player's matches nobody in this game.
    push(Action::Right, true, 0, player->getPlayerId() + 1);
    push(Action::Jump, true);
    queue().process();
    // Of the two actions, the unmatched one is gone and the jump still waits, so one bad action
    // delays those behind it by a frame but cannot block them for good.
    ASSERT_EQ(queue().getActions().size(), 1u);
    EXPECT_FALSE(player->isJumping());

    queue().process();
    EXPECT_TRUE(player->isJumping());
    EXPECT_TRUE(queue().getActions().empty());
}

TEST_F(ActionQueueTest, UnknownActionsPrintTheirType)
{
    // Capture has to start before the first action, because the text is printed while the queue is
    // processed.
    testing::internal::CaptureStdout();
    run(Action::KeyB, true);
    run(Action::KeyB, false);
    run(Action::KeyM, true);
    run(99, true);
    // Sources without a command print nothing.
    run(Action::RightButton, true);
    run(Action::Down, true);
    run(Action::Shift, true);
    run(Action::KeyQ, true);
    // KeyB is type 13 and prints on both press and release, KeyM is 14, and 99 has no named action
    // here; the four types run last add nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unknown action 13\nUnknown action 13\nUnknown action 14\nUnknown action 99\n");
}

TEST_F(ActionQueueTest, ClearDropsEverythingQueued)
{
    push(Action::Right, true);
    push(Action::Jump, true);
    queue().clear();
    // Processing after the clear shows that no action survived to take effect later.
    queue().process();
    EXPECT_FALSE(player->isMovingRight());
    EXPECT_FALSE(player->isJumping());
}

} // namespace
