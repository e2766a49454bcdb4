#pragma once

#include "game/Game.h"
#include "scripthost/ScriptHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// Runs the test in a fresh run directory holding script/main.tbs.
class HeadlessGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        directory = std::filesystem::temp_directory_path() / ("scripthost-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory / "script");
        std::filesystem::current_path(directory);
    }

    void TearDown() override
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }

    void writeScript(const std::string& text)
    {
        std::ofstream(directory / "script" / "main.tbs") << text;
    }

    // Waits up to `seconds` for the game to stop running.
    static bool waitUntilStopped(Game& game, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (game.isRunning() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !game.isRunning();
    }

    // Runs the script's Main, which ends the game with endgame, and gives
    // what the script thread printed.
    std::string runScript(Game& game, const std::string& script)
    {
        writeScript(script);
        testing::internal::CaptureStdout();
        game.getScriptHost().start();
        EXPECT_TRUE(waitUntilStopped(game, 10)) << "the script ends the game";
        game.getScriptHost().join();
        return testing::internal::GetCapturedStdout();
    }

    // What a run that the test ended gave: how long join took after the
    // game was told to quit, and what was printed.
    struct EndedRun {
        std::chrono::steady_clock::duration joinTook;
        std::string out;
    };

    // Starts the script, runs `meanwhile` on this thread while the script
    // thread goes on, then ends the game and times the join.
    static EndedRun runUntilQuit(Game& game, const std::function<void()>& meanwhile)
    {
        testing::internal::CaptureStdout();
        game.getScriptHost().start();
        meanwhile();
        game.quit();
        const auto quitAt = std::chrono::steady_clock::now();
        game.getScriptHost().join();
        EndedRun run;
        run.joinTook = std::chrono::steady_clock::now() - quitAt;
        run.out = testing::internal::GetCapturedStdout();
        return run;
    }

    std::filesystem::path previous;
    std::filesystem::path directory;
};
