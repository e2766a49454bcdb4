#pragma once

#include <atomic>
#include <chrono>

// The last word on ending the game. Once the game has been asked to end (Esc,
// endgame, a quit signal), its threads normally wind up well within a second:
// the frame loop ends, the script gets its grace period and is then stopped.
// A thread blocked where nothing reaches it (a console write to a pipe that
// nobody reads, a wait for the world's lock that such a write holds) would
// keep the program alive for ever; should it still run at the deadline, the
// commands and boxes it started are killed and it exits at once, without its
// exit handlers, with status 0 (the status of a game ended on request) or
// the one it had begun to exit with. Every console line is flushed as it is
// written, so what is lost then is only what the console did not take.
class QuitDeadline
{
public:
    // From the request to end until the program exits all the same.
    static constexpr std::chrono::milliseconds limit{1000};

    // Watches the quit flag, which lives until the program ends, from now
    // on: the first call starts the one watching thread, later ones add
    // their flag to it. The clock starts once any of the flags is set. At
    // most two flags: the quit signals' from the program's first line, the
    // game's once it exists.
    static void watch(const std::atomic<bool>& quitFlag);

    // The status the program exits with at the deadline, for a program that
    // goes on to exit with another status than 0 (its start failed).
    static void setExitStatus(int status);
};
