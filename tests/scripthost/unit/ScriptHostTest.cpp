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
#include <fstream>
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

namespace {

// True once the process is gone (or only a zombie is left of it).
bool processGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    if (!std::getline(stat, fields))
        return true;
    const std::size_t afterName = fields.rfind(')');
    return afterName != std::string::npos && fields.compare(afterName, 3, ") Z") == 0;
}

} // namespace

TEST_F(ScriptHostTest, ACommandThatOutlastsTheGameIsEndedWithWhatItStarted)
{
    writeScript(R"(
FUNCTION Main
    system "sleep 30 & echo $! > background.pid; sleep 20"
    print "command returned\n"
END FUNCTION
)");
    Game game;
    pid_t background = 0;
    const EndedRun run = runUntilQuit(game, [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (background == 0 && std::chrono::steady_clock::now() < end) {
            std::ifstream("background.pid") >> background;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ASSERT_NE(background, 0) << "the command started its background job";
    EXPECT_GE(run.joinTook, std::chrono::milliseconds(400)) << "the command gets the script's grace period";
    EXPECT_LT(run.joinTook, std::chrono::milliseconds(1500));
    EXPECT_NE(run.out.find("MAIN: Script stopped"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("command returned"), std::string::npos) << run.out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!processGone(background) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(processGone(background)) << "the command's background job goes with it";
}
