// The builtins that wait for the game keep waiting while nothing advances
// (no frame runs here), never hold scriptMutex while they wait, and return
// once the game no longer runs. Each script locks the controls right after
// its wait, which shows from outside whether the wait has returned.
#include "game/Game.h"
#include "scripthost/ScriptMutex.h"
#include "HeadlessGameTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using WaitBuiltinsTest = HeadlessGameTest;

TEST_F(WaitBuiltinsTest, WaitsHoldUntilTheGameStopsAndNeverKeepTheLock)
{
    const struct {
        const char* name;
        const char* wait;
    } cases[] = {
        {"fadeIn", "fadeIn"},
        {"fadeOut", "fadeOut"},
        {"delay", "delay 100000"},
        {"waitForPlayerAction on an id that names no player", "waitForPlayerAction 99999"},
        {"waitForPlayerAction on a box", "b = addHiddenPresent(0, 0, 5, 5)\n waitForPlayerAction b"},
        {"waitForPlayerAction on a walking player",
         "p = addPlayer(0, 1, \"soldier\", \"P\", 0, 0)\n playerDoMove p, 500, 0\n waitForPlayerAction p"},
        {"say", "p = addPlayer(1, 1, \"soldier\", \"P\", 0, 0)\n say p, \"hello\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeScript(std::string("FUNCTION Main\n ") + c.wait + "\n lockControl 1\nEND FUNCTION\n");
        Game game;
        // The script thread polls while this thread takes the lock again and
        // again: a wait that kept the lock would stall it here.
        bool returnedEarly = false;
        const EndedRun run = runUntilQuit(game, [&] {
            for (int i = 0; i < 30; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                lockScriptMutex();
                returnedEarly = returnedEarly || !game.isControlEnabled();
                unlockScriptMutex();
            }
        });
        const auto took = run.joinTook;
        const std::string& out = run.out;
        EXPECT_FALSE(returnedEarly) << "returned while the game still ran";
        EXPECT_FALSE(game.isControlEnabled()) << "the script went on after its wait";
        EXPECT_LT(took, std::chrono::milliseconds(400)) << "ended within the grace period, not stopped";
        EXPECT_EQ(out.find("Script stopped"), std::string::npos) << out;
    }
}
