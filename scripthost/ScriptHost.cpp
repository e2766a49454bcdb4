/*
 * Runs the game's scripts on a thread of their own and feeds them the game's events. start
 * prepares the interpreter and launches the thread, which runs Main and then polls the event queue
 * until the game stops running. Events are heap objects: postEvent creates them, and the script
 * thread takes them from the front under scriptMutex and frees them. join ends the thread, first
 * by waiting, then through the stopping flag and the interpreter's stop request.
 */
#include "scripthost/ScriptHost.h"

#include "scripthost/Builtins.h"
#include "scripthost/Console.h"
#include "scripthost/GameWait.h"
#include "scripthost/ScriptGame.h"
#include "scripthost/ScriptMutex.h"
#include "scripthost/ScriptThread.h"

#include "game/Game.h"

#include <allegro.h>

#include <chrono>
#include <thread>

namespace {

const char* const mainScript = "./script/main.tbs";

// How long the script may go on after the frame loop has ended before it is
// stopped at its next statement.
const std::chrono::milliseconds stopGrace(500);

struct BuiltinEntry {
    const char* name;
    BuiltinFunction function;
};

// In registration order.
const BuiltinEntry builtins[] = {
    {"print", builtinPrint},
    {"isNull", builtinIsNull},
    {"message", builtinMessage},
    {"system", builtinSystem},
    {"loadMap", builtinLoadMap},
    {"addPlayer", builtinAddPlayer},
    {"showObject", builtinShowObject},
    {"setPlayerHealth", builtinSetPlayerHealth},
    {"fadeIn", builtinFadeIn},
    {"fadeOut", builtinFadeOut},
    {"delay", builtinDelay},
    {"endgame", builtinEndgame},
    {"addPlayerWeapon", builtinAddPlayerWeapon},
    {"switchWeapon", builtinSwitchWeapon},
    {"playerDoAim", builtinPlayerDoAim},
    {"playerDoFire", builtinPlayerDoFire},
    {"playerDoMove", builtinPlayerDoMove},
    {"playerDoStop", builtinPlayerDoStop},
    {"say", builtinSay},
    {"robotSay", builtinRobotSay},
    {"waitForPlayerAction", builtinWaitForPlayerAction},
    {"showRobot", builtinShowRobot},
    {"lockControl", builtinLockControl},
    {"addPresent", builtinAddPresent},
    {"addHiddenPresent", builtinAddHiddenPresent},
    {"setPlayerAIMode", builtinSetPlayerAIMode},
    {"die", builtinDie},
    {"playerX", builtinPlayerX},
    {"playerY", builtinPlayerY},
};

} // namespace

ScriptHost::ScriptHost()
    : thread(nullptr)
    , threadDone(false)
    , stopping(false)
{
}

ScriptHost::~ScriptHost()
{
    // Frees the events never delivered. No lock is taken here, so the script thread must have been
    // joined before.
    for (ScriptEvent* event : events)
        delete event;
}

void ScriptHost::start()
{
    for (const BuiltinEntry& entry : builtins) {
        std::string name = entry.name;
        interpreter.registerFunction(name, entry.function);
    }
    if (!interpreter.loadFile(mainScript))
        writeConsoleLine("Script error: " + interpreter.getError());
    // Set before the thread is created, so that the script thread can read it without a lock.
    scriptGame = Game::getInstance();
    thread = startThread(this, scriptThreadEntry);
}

void ScriptHost::join()
{
    if (thread == nullptr)
        return;
    const auto deadline = std::chrono::steady_clock::now() + stopGrace;
    // Looks every 10 ms, about 50 times in the 500 ms of grace, and leaves early once threadMain
    // has finished.
    while (!threadDone.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!threadDone.load()) {
        // Raised before the stop request: when a handler fails because of the stop, threadMain
        // already sees the flag and drops the remaining events instead of reporting an error for
        // each.
        stopping.store(true);
        interpreter.requestStop();
    }
    joinThread(thread);
    // The handle is freed by now; null makes a second join return at once.
    thread = nullptr;
}

void ScriptHost::clearEvents()
{
    for (ScriptEvent* event : events)
        delete event;
    events.clear();
}

bool ScriptHost::postEvent(const std::string& name, int a, int b, int c)
{
    events.push_back(new ScriptEvent{name, {a, b, c}});
    return true;
}

void ScriptHost::threadMain()
{
    writeConsoleLine("Script thread running ");
    if (!interpreter.runFunction("Main"))
        writeConsoleLine("Runtime error: " + interpreter.getError());
    // Events posted while Main still runs stay queued until it returns, then go out oldest first.
    while (gameRunning()) {
        for (;;) {
            lockScriptMutex();
            if (events.empty()) {
                unlockScriptMutex();
                break;
            }
            ScriptEvent* event = events.front();
            events.pop_front();
            // Released before delivery, because handlers may call builtins that take this
            // non-recursive lock themselves, and the frame loop needs it meanwhile.
            unlockScriptMutex();
            // Once stopped, every handler would fail at its first statement:
            // the stop has been reported once, the events left go quietly.
            if (stopping.load())
                delete event;
            else
                deliverEvent(event);
        }
        rest(100);
    }
    writeConsoleLine("Script thread ended");
    threadDone.store(true);
}

void ScriptHost::deliverEvent(ScriptEvent* event)
{
    std::vector<ScriptValue>* stack = interpreter.getStack();
    // With 4 entries before, the three arguments make 7; if a failed handler leaves 9, the resize
    // below brings the stack back to 4.
    const std::size_t sizeBefore = stack->size();
    for (std::int32_t arg : event->args) {
        ScriptValue value;
        value.setInt(arg);
        stack->push_back(value);
    }
    interpreter.toUpper(event->name);
    try {
        interpreter.callFunction(event->name, 3);
    } catch (const TamberRuntimeException& error) {
        writeConsoleLine(error.getWhere() + "(" + std::to_string(error.getLine()) + "): "
                         + error.getMessage() + " : " + error.getDetail());
    }
    // A failed handler leaves entries of its interrupted call behind: trim
    // back to the size before the event's arguments went on, so that they
    // cannot pile up or be taken for the next event's.
    if (stack->size() > sizeBefore)
        stack->resize(sizeBefore);
    delete event;
}
