/*
 * Takes a snapshot of the system's processes from /proc and answers questions about it: who
 * descends from a process, who belongs to a group, who is stopped. The snapshot is filled once by
 * reading and is not refreshed, so the answers, and the choice of whom to signal, are as old as
 * that reading. Signals go to the live system, to the ids the snapshot gave.
 */
#include "scripthost/ProcessTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Reads /proc/<pid>/stat: "pid (name) state parent group session ...". The
// name may hold any character, ')' too, so the fields are counted from the
// last ')'.
bool readStat(pid_t pid, ProcessTable::Process& process)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A process may end between the listing of /proc and this open; it is then left out of the
    // table.
    if (file < 0)
        return false;
    char text[1024];
    const ssize_t length = ::read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0)
        return false;
    text[length] = '\0';
    // For "42 (a) b) S 7 42 40" the last ')' is the one after b, so the scan gives state S, parent
    // 7, group 42 and session 40.
    const char* nameEnd = std::strrchr(text, ')');
    if (nameEnd == nullptr)
        return false;
    char state = 0;
    int parent = 0;
    int group = 0;
    int session = 0;
    if (std::sscanf(nameEnd + 1, " %c %d %d %d", &state, &parent, &group, &session) != 4)
        return false;
    process.pid = pid;
    process.parent = parent;
    process.group = group;
    process.session = session;
    process.stopped = state == 'T' || state == 't';
    process.ended = state == 'Z' || state == 'X';
    return true;
}

} // namespace

ProcessTable ProcessTable::read()
{
    ProcessTable table;
    DIR* directory = opendir("/proc");
    if (directory == nullptr)
        return table;
    while (const dirent* entry = readdir(directory)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // A name without leading digits, such as "self", converts to 0, and one with digits and
        // more after them leaves end short of the terminator; both are passed over.
        if (pid <= 0 || *end != '\0')
            continue;
        Process process;
        if (readStat(static_cast<pid_t>(pid), process))
            table.processes.push_back(process);
    }
    closedir(directory);
    return table;
}

std::vector<pid_t> ProcessTable::descendantsOf(pid_t ancestor) const
{
    // Each process's children, so that a walk costs as many steps as there
    // are processes, however many a program left behind.
    std::unordered_map<pid_t, std::vector<pid_t>> children;
    std::unordered_set<pid_t> ended;
    for (const Process& process : processes) {
        children[process.parent].push_back(process.pid);
        if (process.ended)
            ended.insert(process.pid);
    }
    // The files are not read at one instant: an id that was taken again
    // meanwhile could close a loop, so each process is taken once.
    std::unordered_set<pid_t> known{ancestor};
    std::vector<pid_t> found;
    std::vector<pid_t> parents{ancestor};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        const auto below = children.find(parent);
        if (below == children.end())
            continue;
        for (pid_t child : below->second) {
            if (known.insert(child).second) {
                // An ended process is not reported, but the walk still goes on to the children the
                // table lists under it.
                if (!ended.count(child))
                    found.push_back(child);
                parents.push_back(child);
            }
        }
    }
    return found;
}

bool ProcessTable::isStopped(pid_t pid) const
{
    for (const Process& process : processes) {
        if (process.pid == pid)
            return process.stopped;
    }
    return false;
}

// Gives the number of processes the signal was sent to; one that has gone since the snapshot makes
// kill fail and is not counted.
int ProcessTable::signalDescendants(pid_t ancestor, int number, bool stoppedOnly) const
{
    std::unordered_set<pid_t> stopped;
    if (stoppedOnly) {
        for (const Process& process : processes) {
            if (process.stopped)
                stopped.insert(process.pid);
        }
    }
    int signalled = 0;
    for (pid_t pid : descendantsOf(ancestor)) {
        if (!stoppedOnly || stopped.count(pid) != 0)
            signalled += kill(pid, number) == 0;
    }
    return signalled;
}

std::vector<pid_t> ProcessTable::membersOf(pid_t group) const
{
    std::vector<pid_t> members;
    for (const Process& process : processes) {
        if (process.group == group)
            members.push_back(process.pid);
    }
    return members;
}

// One member whose parent is in another group of the same session is enough to answer false. With
// a shell 10 (group 10, session 10) and its job 20 (group 20, session 10), group 20 is not
// orphaned while the shell is in the table. A group without members counts as orphaned.
bool ProcessTable::isOrphaned(pid_t group) const
{
    for (const Process& member : processes) {
        if (member.group != group)
            continue;
        for (const Process& parent : processes) {
            if (parent.pid == member.parent && parent.group != group && parent.session == member.session)
                return false;
        }
    }
    return true;
}
