#pragma once

// What a process is called in process lists: its name (`ps`, `pgrep`,
// `killall`) and the first word of its command line (`pidof`, `ps -f`). A
// process forked from the game without running a program of its own shares
// both with the game until it sets them, and so would be taken for the game
// by whoever looks for it (`kill $(pidof brenmoor)`).
class ProcessTitle {
public:
    // Names the calling process `title` in both places. The command line is
    // written over the process's own arguments, and over the start of its
    // environment's text where the arguments are too short (the environment
    // itself is copied first); the rest of the environment's text stays as
    // it was. Where the process did not start with its arguments where the
    // system shows them (under valgrind), only its name changes. For a
    // process with one thread, that has not changed its environment yet.
    static void set(const char* title);
};
