#pragma once

// Standard input, output and error as the program expects to find them.
class StandardStreams
{
public:
    // Opens each of descriptors 0 to 2 that is closed on /dev/null. Run
    // first thing: otherwise the next file opened (the X connection) takes
    // the free number, and console lines are written into it.
    static void openClosedOnNull();
};
