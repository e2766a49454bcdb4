#include "scripthost/ProcessTitle.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// Where the system keeps the process's arguments and environment, as
// /proc/self/stat gives them (fields 48 to 51); false when it does not.
bool commandLineArea(unsigned long& argumentsStart, unsigned long& argumentsEnd, unsigned long& environmentStart,
                     unsigned long& environmentEnd)
{
    char text[4096];
    const int stat = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (stat < 0)
        return false;
    const ssize_t length = ::read(stat, text, sizeof text - 1);
    close(stat);
    if (length <= 0)
        return false;
    text[length] = '\0';
    // The name, in parentheses, may hold spaces and parentheses itself.
    const char* at = std::strrchr(text, ')');
    if (at == nullptr)
        return false;
    // Each space starts the next field: the first the state, field 3; the
    // area's four fields are 48 to 51.
    int field = 2;
    for (; *at != '\0' && field < 48; ++at) {
        if (*at == ' ')
            ++field;
    }
    return field == 48 && std::sscanf(at, "%lu %lu %lu %lu", &argumentsStart, &argumentsEnd, &environmentStart,
                                      &environmentEnd) == 4;
}

// Gives the environment strings a home of their own, so that the text
// they stood in can be written over; false when there is no room for it.
bool moveEnvironment()
{
    std::size_t count = 0;
    while (environ != nullptr && environ[count] != nullptr)
        ++count;
    char** moved = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
    if (moved == nullptr)
        return false;
    for (std::size_t at = 0; at < count; ++at) {
        moved[at] = strdup(environ[at]);
        if (moved[at] == nullptr)
            return false;
    }
    environ = moved;
    return true;
}

} // namespace

void ProcessTitle::set(const char* title)
{
    prctl(PR_SET_NAME, title);
    unsigned long argumentsStart = 0, argumentsEnd = 0, environmentStart = 0, environmentEnd = 0;
    if (!commandLineArea(argumentsStart, argumentsEnd, environmentStart, environmentEnd))
        return;
    // The program's first argument, as the C library has it: where the
    // system shows it only when the process started there (not under
    // valgrind, whose program's arguments live elsewhere). Through the
    // dynamic loader it follows the loader's own name.
    char* const first = program_invocation_name;
    const auto address = reinterpret_cast<unsigned long>(first);
    if (first == nullptr || address < argumentsStart || address >= argumentsEnd)
        return;
    char* const argumentsLimit = reinterpret_cast<char*>(argumentsEnd);
    // Past the arguments the environment's text follows (the system shows
    // the command line on into it once the arguments' last byte is no
    // longer their end); without it, the title is cut to the arguments.
    const bool environmentFollows = environmentStart == argumentsEnd && environmentEnd > environmentStart;
    char* const limit = environmentFollows ? reinterpret_cast<char*>(environmentEnd) : argumentsLimit;
    const std::size_t room = static_cast<std::size_t>(limit - first);
    std::size_t length = std::min(std::strlen(title), room - 1);
    if (first + length + 1 > argumentsLimit && !moveEnvironment())
        length = static_cast<std::size_t>(argumentsLimit - first) - 1;
    std::memcpy(first, title, length);
    // The rest of the arguments cleared, so that none of the game's shows;
    // what follows in the environment's text ends at the title's end.
    char* const end = first + length;
    std::memset(end, 0, end < argumentsLimit ? static_cast<std::size_t>(argumentsLimit - end) : 1);
}
