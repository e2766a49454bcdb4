#pragma once

#include <cstddef>
#include <cstdint>

// How deep the interpreter's nesting (of calls, blocks and expressions) may
// go on the calling thread's machine stack. The bound comes from the stack
// the thread really has, so that a thread with a small stack (glibc gives new
// threads 2 MB when the shell's stack limit is unlimited) refuses deep
// nesting instead of overflowing, and a large one is not held to less than
// it can take.
class StackBudget {
public:
    // Kept free below the deepest nesting allowed: what runs after the last
    // check (a builtin, the throw of the error, the C library) and the
    // sanitizers' larger frames. A quarter of stacks smaller than 1 MB.
    static constexpr std::size_t marginBytes = 256u * 1024u;
    // The stack assumed when the thread's own cannot be found out, measured
    // down from where the budget is asked for.
    static constexpr std::size_t fallbackBytes = 1024u * 1024u;

    // The lowest stack address the calling thread's nesting may reach. Found
    // once per thread; on the main thread the stack's resource limit is read
    // again on every call, since it can change while the process runs.
    static std::uintptr_t limit();
};
