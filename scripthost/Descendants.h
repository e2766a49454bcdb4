#pragma once

#include <functional>

// The processes below this one, for a keeper that is their subreaper: it
// learns when one of its children changes, and ends them all.
class Descendants {
public:
    // How often a round of ending them looks again for what is left.
    static constexpr int roundMilliseconds = 10;

    // Blocks SIGCHLD, which from now on comes through descriptor().
    Descendants();
    Descendants(const Descendants&) = delete;
    Descendants& operator=(const Descendants&) = delete;
    ~Descendants();

    bool ready() const { return signals >= 0; }
    // Readable when a child has changed (for poll); closed on exec.
    int descriptor() const { return signals; }
    // Takes the news of changed children, so that the descriptor is
    // readable again only at the next change.
    void drain();
    // Waits up to `milliseconds` for a child to change.
    void waitForChange(int milliseconds);

    // Ends every process below this one: with `grace`, SIGTERM (and SIGCONT,
    // for stopped ones) and a moment to end, then SIGKILL, round after round,
    // until `collect` (which collects the children that have ended) answers
    // that no child is left. One look at the process table a round, however
    // many processes there are.
    void endAll(bool grace, const std::function<bool()>& collect);

private:
    int signals = -1;
};
