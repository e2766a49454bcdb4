#include "game/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void StandardStreams::openClosedOnNull()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // The lower ones are open by now, so this is normally the number
        // itself.
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}
