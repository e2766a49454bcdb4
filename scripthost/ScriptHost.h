#pragma once

#include "scripthost/ScriptEvent.h"
#include "tamber/ScriptInterpreter.h"

#include <pthread.h>

#include <atomic>
#include <deque>
#include <string>

// Joins the game to the script language: owns the interpreter, the queue of
// game events for the script and the one script thread. The script thread
// runs the main script's Main, then hands queued events to the script
// functions of their names until the game stops running.
class ScriptHost {
public:
    ScriptHost();
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Registers the builtins, loads "./script/main.tbs" on the calling thread
    // and starts the script thread (also when the load failed).
    void start();

    // Waits for the script thread after the frame loop has ended. A script
    // that has not returned within a short grace period is stopped at its
    // next statement. A thread that does not reach its next statement (it
    // is blocked in a console write) is left to the game's deadline
    // (QuitDeadline), which ends the program.
    void join();

    // True once join has given up waiting and stopped the script: builtins
    // that wait for something outside the game (a command, a message box)
    // then end it.
    bool isStopping() const { return stopping.load(); }

    // Queues an event for the script function `name`. The caller holds
    // scriptMutex (the frame loop's locked section).
    bool postEvent(const std::string& name, int a, int b, int c);

    // The events not yet delivered, oldest first, and their removal; for
    // tests that look at what the game posted. The caller holds scriptMutex.
    const std::deque<ScriptEvent*>& getEvents() const { return events; }
    void clearEvents();

    // Body of the script thread.
    void threadMain();

private:
    void deliverEvent(ScriptEvent* event);

    pthread_t* thread;
    ScriptInterpreter interpreter;
    std::deque<ScriptEvent*> events;
    // Set by the script thread as its last act; join uses it to time the
    // grace period.
    std::atomic<bool> threadDone;
    std::atomic<bool> stopping;
};
