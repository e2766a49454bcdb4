#include "scripthost/Console.h"

#include <cstdio>

void writeConsole(const std::string& text)
{
    // One locked stdio write: other stdio and std::cout output of the process
    // waits until the whole text is out.
    flockfile(stdout);
    fwrite(text.data(), 1, text.size(), stdout);
    // A line that cannot be written (the reader of a pipe has gone) is
    // dropped; the error is not kept, so later lines are still tried.
    if (fflush(stdout) != 0)
        clearerr(stdout);
    funlockfile(stdout);
}

void writeConsoleLine(const std::string& text)
{
    writeConsole(text + "\n");
}
