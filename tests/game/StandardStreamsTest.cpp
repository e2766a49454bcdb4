#include "game/StandardStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>

namespace {

bool isDevNull(int descriptor)
{
    struct stat opened = {};
    struct stat null = {};
    return fstat(descriptor, &opened) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(opened.st_mode)
           && opened.st_rdev == null.st_rdev;
}

// In a child: closes the descriptors, puts a pipe end on the others, runs the
// helper, and exits 0 when the closed ones are /dev/null open the right way
// round and the others are untouched.
void closeAndMend(std::initializer_list<int> closed)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        _exit(10);
    struct stat kept = {};
    fstat(pipeEnds[1], &kept);
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        dup2(pipeEnds[1], descriptor);
    for (int descriptor : closed)
        close(descriptor);
    StandardStreams::openClosedOnNull();
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        bool wasClosed = false;
        for (int c : closed)
            wasClosed = wasClosed || c == descriptor;
        const int mode = fcntl(descriptor, F_GETFL) & O_ACCMODE;
        if (wasClosed) {
            if (!isDevNull(descriptor) || mode != (descriptor == 0 ? O_RDONLY : O_WRONLY))
                _exit(20 + descriptor);
        } else {
            struct stat now = {};
            if (fstat(descriptor, &now) != 0 || now.st_ino != kept.st_ino)
                _exit(30 + descriptor);
        }
    }
    _exit(0);
}

} // namespace

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullAndOpenOnesKept)
{
    const std::initializer_list<int> cases[] = {{}, {0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const auto& closed : cases) {
        EXPECT_EXIT(closeAndMend(closed), testing::ExitedWithCode(0), "");
    }
}
