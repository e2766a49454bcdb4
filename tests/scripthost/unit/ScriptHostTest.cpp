// The host with a Game that has no graphics mode: the script thread, event
// delivery beside a posting thread, and the end of a script that never
// returns. Without a system driver `rest` returns at once, so the host's
// polls spin instead of sleeping; that only makes the tests faster.
#include "game/Game.h"
#include "scripthost/ScriptHost.h"
#include "scripthost/ScriptMutex.h"
#include "HeadlessGameTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using ScriptHostTest = HeadlessGameTest;

TEST_F(ScriptHostTest, JoinWithoutAStartedThreadReturnsAtOnce)
{
    Game game;
    const auto start = std::chrono::steady_clock::now();
    game.getScriptHost().join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST_F(ScriptHostTest, EventsPostedWhileTheScriptRunsArriveInPostingOrder)
{
    writeScript(R"(
DIM expected

FUNCTION Main
    expected = 0
END FUNCTION

FUNCTION OnKill(n, x, y)
    IF n <> expected OR x <> n * 2 OR y <> -n THEN
        print "wrong event ", n, " ", x, " ", y, "\n"
    END IF
    expected = n + 1
    IF n = 299 THEN
        endgame
    END IF
END FUNCTION
)");
    Game game;
    ScriptHost& host = game.getScriptHost();
    testing::internal::CaptureStdout();
    host.start();
    // Post the way the frame loop does: under the lock, in bursts, while the
    // script thread takes events off the queue.
    for (int n = 0; n < 300; ++n) {
        lockScriptMutex();
        host.postEvent("OnKill", n, n * 2, -n);
        unlockScriptMutex();
        if (n % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const bool stopped = waitUntilStopped(game, 10);
    host.join();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stopped) << "the last event's handler ends the game";
    EXPECT_EQ(out, "Script thread running \nScript thread ended\n");
}

TEST_F(ScriptHostTest, AScriptThatNeverReturnsIsStoppedShortlyAfterTheGameEnds)
{
    writeScript(R"(
FUNCTION Main
    DO WHILE 1
    LOOP
END FUNCTION
)");
    Game game;
    const EndedRun run = runUntilQuit(game, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    const auto took = run.joinTook;
    const std::string& out = run.out;
    EXPECT_GE(took, std::chrono::milliseconds(400)) << "the script gets its grace period";
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_NE(out.find("MAIN: Script stopped"), std::string::npos) << out;
    EXPECT_NE(out.find("Script thread ended\n"), std::string::npos) << out;
}

TEST_F(ScriptHostTest, AScriptThatReturnsInTimeIsNotStopped)
{
    writeScript(R"(
FUNCTION Main
    delay 100000
    print "delay ended\n"
END FUNCTION
)");
    Game game;
    const EndedRun run = runUntilQuit(game, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    const auto took = run.joinTook;
    const std::string& out = run.out;
    EXPECT_LT(took, std::chrono::milliseconds(400));
    EXPECT_EQ(out, "Script thread running \ndelay ended\nScript thread ended\n");
}
