#pragma once

// Shared pieces of the player, role animation and computer player tests: a
// throw-away working folder holding role folders written by the test, a
// weapon that records what its owner asks of it, and message capture.
#include "game/Player.h"
#include "game/Weapon.h"

#include "Occurrences.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

// Creates an empty folder and makes it the working directory, as the game's
// data folder is; the role paths the game builds ("image/role/...") and the
// sheet paths in a description file are relative to it.
class RoleFolder {
public:
    RoleFolder()
    {
        previous = std::filesystem::current_path();
        static int serial = 0;
        root = std::filesystem::temp_directory_path() /
               ("brenmoor-role-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(root);
        std::filesystem::current_path(root);
    }
    ~RoleFolder()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    RoleFolder(const RoleFolder&) = delete;
    RoleFolder& operator=(const RoleFolder&) = delete;

    // The colour that fills image `index` of every sheet written here.
    static int imageColor(int index) { return makecol(20 + 20 * index, 200 - 20 * index, 90); }

    // Writes a sheet of `count` images of width x height side by side, image
    // i filled with imageColor(i), and returns its path relative to the
    // working directory.
    std::string sheet(const std::string& role, const std::string& name, int count, int width, int height)
    {
        std::string path = "image/role/" + role + "/" + name;
        std::filesystem::create_directories("image/role/" + role);
        BITMAP* picture = create_bitmap(width * count, height);
        for (int i = 0; i < count; ++i)
            rectfill(picture, i * width, 0, (i + 1) * width - 1, height - 1, imageColor(i));
        EXPECT_EQ(save_bitmap(path.c_str(), picture, nullptr), 0);
        destroy_bitmap(picture);
        return path;
    }

    // "x1 y1 x2 y2" of `count` images of width x height side by side.
    static std::string strip(int count, int width, int height)
    {
        std::ostringstream text;
        text << count;
        for (int i = 0; i < count; ++i)
            text << ' ' << i * width << " 0 " << (i + 1) * width << ' ' << height;
        return text.str();
    }

    // Writes image/role/<role>/config.dat and returns its path.
    std::string config(const std::string& role, const std::string& text)
    {
        std::filesystem::create_directories("image/role/" + role);
        std::string path = "image/role/" + role + "/config.dat";
        std::ofstream(path) << text;
        return path;
    }

private:
    std::filesystem::path previous;
    std::filesystem::path root;
};

// A weapon that counts and records its owner's calls. Its picture is missing
// unless the test wrote one, which only costs a message.
class RecordingWeapon : public Brenmoor::Weapon {
public:
    RecordingWeapon(Brenmoor::Player* owner, int* deletions = nullptr)
        : Weapon(owner, "recording"), deletions(deletions)
    {
    }
    ~RecordingWeapon() override
    {
        if (deletions)
            ++*deletions;
    }
    bool fire(int targetX, int targetY) override
    {
        ++shots;
        lastTargetX = targetX;
        lastTargetY = targetY;
        return true;
    }
    void update() override { ++updates; }
    void draw(BITMAP*, int x, int y) override
    {
        ++draws;
        drawnAtX = x;
        drawnAtY = y;
    }

    int* deletions;
    int shots = 0;
    int updates = 0;
    int draws = 0;
    int lastTargetX = 0;
    int lastTargetY = 0;
    int drawnAtX = 0;
    int drawnAtY = 0;
};

// Runs the action and returns what it printed: headless, the library's
// message boxes are printed on standard output.
template <typename Action>
std::string capturedMessages(Action action)
{
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
}

