/*
 * Two threads write 2000 lines each to a captured stdout at the same time, and every line read
 * back must equal one thread's text exactly.
 */
#include "scripthost/Console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

// Lines written by two threads at once come out whole, each from one thread.
TEST(Console, LinesOfTwoThreadsNeverMix)
{
    const int lines = 2000;
    const std::string a(60, 'a');
    const std::string b(60, 'b');
    testing::internal::CaptureStdout();
    std::thread other([&] {
        for (int i = 0; i < lines; ++i)
            writeConsoleLine(b);
    });
    for (int i = 0; i < lines; ++i)
        writeConsoleLine(a);
    // The capture is read only after both writers are done; otherwise late lines of b would be
    // missing from countB.
    other.join();
    std::istringstream out(testing::internal::GetCapturedStdout());
    int countA = 0;
    int countB = 0;
    for (std::string line; std::getline(out, line);) {
        if (line == a)
            ++countA;
        else if (line == b)
            ++countB;
        else
            ADD_FAILURE() << "mixed line: " << line;
    }
    EXPECT_EQ(countA, lines);
    EXPECT_EQ(countB, lines);
}
