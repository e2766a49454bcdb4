/*
 * Runs the robot once with its picture and once without, by moving the process into a folder
 * before building it. The picture path is relative, so enter() must come before the Robot is
 * constructed. TearDown then puts the working directory back for the tests that follow.
 */
#include "game/Robot.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The robot loads its picture relative to the working directory.
class RobotTest : public ::testing::Test {
protected:
    void enter(const std::filesystem::path& folder)
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }

    void TearDown() override
    {
        // Empty means enter() never ran, so there is no folder to go back to.
        if (!previous.empty())
            std::filesystem::current_path(previous);
    }

    std::filesystem::path previous;
};

TEST_F(RobotTest, LoadsItsPictureAndStaysHiddenUntilShown)
{
    enter(BRENMOOR_REPO_DATA);
    Brenmoor::Robot robot;
    EXPECT_FALSE(robot.isVisible());
    EXPECT_EQ(robot.getWidth(), 48);
    EXPECT_EQ(robot.getHeight(), 64);

    // Drawn in screen coordinates: with offset (0, 0) at its own position.
    robot.setX(10);
    robot.setY(150);
    BITMAP* target = create_bitmap(200, 300);
    clear_to_color(target, makecol(255, 255, 255));
    robot.draw(target, 0, 0);
    int changed = 0;
    for (int y = 150; y < 214; ++y)
        for (int x = 10; x < 58; ++x)
            changed += getpixel(target, x, y) != makecol(255, 255, 255);
    // The picture covers 48 x 64 = 3072 pixels, and more than 1024 of them must no longer be
    // white.
    EXPECT_GT(changed, 48 * 64 / 3);
    EXPECT_EQ(getpixel(target, 9, 149), makecol(255, 255, 255));
    destroy_bitmap(target);
}

TEST_F(RobotTest, WithoutItsPictureItDrawsNothing)
{
    enter(std::filesystem::temp_directory_path());
    testing::internal::CaptureStdout();
    Brenmoor::Robot robot;
    std::string output = testing::internal::GetCapturedStdout();
    // The text is searched rather than compared whole, so other output does not matter.
    EXPECT_NE(output.find("Failed to load bitmap ./image/gui/ib.bmp"), std::string::npos);
    EXPECT_EQ(robot.getWidth(), 0);
    BITMAP* target = create_bitmap(100, 100);
    clear_to_color(target, makecol(1, 2, 3));
    robot.draw(target, 0, 0);
    EXPECT_EQ(getpixel(target, 0, 0), makecol(1, 2, 3));
    destroy_bitmap(target);
}

} // namespace
