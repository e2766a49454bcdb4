#include "tamber/StackBudget.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct ThreadStack {
    bool known = false;
    bool isMain = false;
    // The top of the stack (it grows down) and the size the thread's
    // attributes give it.
    std::uintptr_t top = 0;
    std::size_t size = 0;
    // The main thread's resource limit when top and size were read.
    rlim_t limitSeen = 0;
};

thread_local ThreadStack cached;

rlim_t stackResourceLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0)
        return RLIM_INFINITY;
    return limit.rlim_cur;
}

// The calling thread's stack from its attributes (for the main thread glibc
// finds them in the process's memory map), or the fallback below the caller.
void measure(ThreadStack& stack)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* low = nullptr;
        std::size_t size = 0;
        const bool read = pthread_attr_getstack(&attributes, &low, &size) == 0 && low != nullptr && size != 0;
        pthread_attr_destroy(&attributes);
        if (read) {
            stack.top = reinterpret_cast<std::uintptr_t>(low) + size;
            stack.size = size;
            return;
        }
    }
    stack.top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    stack.size = StackBudget::fallbackBytes;
}

} // namespace

std::uintptr_t StackBudget::limit()
{
    ThreadStack& stack = cached;
    if (!stack.known) {
        stack.known = true;
        stack.isMain = getpid() == gettid();
        if (stack.isMain)
            stack.limitSeen = stackResourceLimit();
        measure(stack);
    }
    std::size_t size = stack.size;
    if (stack.isMain) {
        // The main thread's stack grows on demand up to the limit, which
        // may have been changed since the attributes were read.
        const rlim_t now = stackResourceLimit();
        if (now != stack.limitSeen) {
            stack.limitSeen = now;
            measure(stack);
            size = stack.size;
        }
        if (now != RLIM_INFINITY && now < size)
            size = static_cast<std::size_t>(now);
    }
    const std::size_t margin = std::min(marginBytes, size / 4);
    return stack.top - size + margin;
}
