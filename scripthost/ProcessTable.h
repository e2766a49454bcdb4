#pragma once

#include <sys/types.h>

#include <vector>

// The processes of the system as /proc lists them at one moment: who started
// whom, and the process group and session of each. A process may end, and
// its id be taken by another, as soon as the table has been read; an id
// found here is only as good as the moment.
class ProcessTable {
public:
    struct Process {
        pid_t pid = 0;
        pid_t parent = 0;
        pid_t group = 0;
        pid_t session = 0;
        // Stopped by a signal, or by a debugger.
        bool stopped = false;
        // Ended, and not yet collected by its parent.
        bool ended = false;
    };

    static ProcessTable read();

    // Every process below `ancestor` (its children, theirs, and so on) that
    // has not ended.
    std::vector<pid_t> descendantsOf(pid_t ancestor) const;
    bool isStopped(pid_t pid) const;
    // Sends the signal to every process below `ancestor` (only to the
    // stopped ones, when `stoppedOnly`); how many processes it reached.
    int signalDescendants(pid_t ancestor, int number, bool stoppedOnly = false) const;
    // Every process of the process group.
    std::vector<pid_t> membersOf(pid_t group) const;
    // True when no process of the group has its parent in another group of
    // the same session: no shell's job control looks after the group, and
    // the stop signals of the terminal (Ctrl+Z) do not stop it.
    bool isOrphaned(pid_t group) const;

private:
    std::vector<Process> processes;
};
