#!/usr/bin/env python3
"""What a script's `system` and `message` cost per call, for builds side by
side: typically a build of an earlier commit against the working tree's.

    bench/scripthost/system_cpu.py [--busy] [--rounds N] [--systems N]
                                   [--messages N] RUN_DIR RUN_DIR...

A run directory is a build's "run" folder (the game program with its data).
Each round runs the windowed game of every build once, one after the other
(the order turns round each round), in a copy of its run directory whose
main script

  - waits 2 s (the idle game: its frame loop's own CPU),
  - runs `system "true"` SYSTEMS times (default 200),
  - shows MESSAGES boxes (default 100) with `message`, through a stand-in
    xmessage first on PATH that answers OK at once: a box costs its spawn,
  - and ends the game.

It prints a line before each step, and the benchmark notes the moment it
reads each line and the CPU time then of the game's process and every
process below it (user + system, their own and that of the children they
have collected, from /proc/<pid>/stat). A step's wall time is the time
between its lines; its CPU time is the CPU spent between them less what the
idle game spends in that time, and is also given whole, with what the
game's own frame loop spends meanwhile (a step that takes less time leaves
the game less time to spend). Per call, for each build and round, and the
medians of all rounds with each build's ratio to the first.

--busy starts one busy loop per core beside the games for the whole run
(ended with it, and after an hour at most). All the games share one virtual
X server, started by the benchmark.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.realpath(__file__))
WITH_XVFB = os.path.join(HERE, "..", "..", "tests", "e2e", "with-xvfb.sh")
HZ = os.sysconf("SC_CLK_TCK")
IDLE_MS = 2000
# The longest one game may run.
RUN_LIMIT = 300
BUSY_LIMIT = 3600

SCRIPT = """
FUNCTION Main
    print "idle\\n"
    delay %d
    print "systems\\n"
    FOR i = 1 TO %d
        system "true"
    NEXT
    print "messages\\n"
    FOR i = 1 TO %d
        message "x"
    NEXT
    print "end\\n"
    endgame
END FUNCTION
"""


def tree_cpu(root):
    """CPU seconds of `root` and every live process below it, each with its
    collected children's."""
    children = {}
    ticks = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        pid = int(name)
        children.setdefault(int(fields[1]), []).append(pid)
        # utime, stime, cutime, cstime
        ticks[pid] = sum(int(value) for value in fields[11:15])
    total = 0
    waiting = [root]
    while waiting:
        pid = waiting.pop()
        total += ticks.get(pid, 0)
        waiting += children.get(pid, [])
    return total / HZ


def run_game(work, rundir, label, args):
    """One run of the game of `rundir`; the per-call figures in ms:
    (system wall, system CPU, system CPU with the game's own, and the same
    three of message)."""
    copy = os.path.join(work, label)
    shutil.rmtree(copy, ignore_errors=True)
    os.makedirs(copy)
    subprocess.run(["cp", "-rs", rundir + "/.", copy + "/"], check=True)
    shutil.rmtree(os.path.join(copy, "script"))
    os.makedirs(os.path.join(copy, "script"))
    with open(os.path.join(copy, "script", "main.tbs"), "w") as f:
        f.write(SCRIPT % (IDLE_MS, args.systems, args.messages))
    bindir = os.path.join(work, "bin")
    env = dict(os.environ, PATH=bindir + ":" + os.environ["PATH"])
    with open(os.path.join(copy, "err"), "wb") as err:
        # The game dies with the benchmark, however that ends.
        game = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "./brenmoor"], cwd=copy, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=err)
    marks = {}
    deadline = time.monotonic() + RUN_LIMIT
    try:
        for line in game.stdout:
            word = line.decode("latin-1").strip()
            if word in ("idle", "systems", "messages", "end"):
                marks[word] = (time.monotonic(), tree_cpu(game.pid))
            if word == "end" or time.monotonic() > deadline:
                break
        game.wait(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        pass
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    if len(marks) != 4:
        raise SystemExit("%s: the script did not get through (lines seen: %s); see %s/err"
                         % (rundir, sorted(marks), copy))
    idle_wall = marks["systems"][0] - marks["idle"][0]
    idle_rate = (marks["systems"][1] - marks["idle"][1]) / idle_wall

    def per_call(first, last, calls):
        wall = marks[last][0] - marks[first][0]
        whole = marks[last][1] - marks[first][1]
        cpu = whole - idle_rate * wall
        return 1000 * wall / calls, 1000 * cpu / calls, 1000 * whole / calls

    shutil.rmtree(copy, ignore_errors=True)
    return per_call("systems", "messages", args.systems) + per_call("messages", "end", args.messages)


def start_busy_loops():
    loops = []
    for _ in range(os.cpu_count() or 1):
        # The loop is the process started (nothing forks below it), and it
        # dies with the benchmark, or ends by itself after BUSY_LIMIT.
        loops.append(subprocess.Popen(["setpriv", "--pdeathsig", "KILL", sys.executable, "-c",
                                       "import time\nend = time.monotonic() + %d\n"
                                       "while time.monotonic() < end:\n    pass\n" % BUSY_LIMIT]))
    return loops


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("rundirs", nargs="+", metavar="RUN_DIR")
    parser.add_argument("--busy", action="store_true", help="a busy loop on every core beside the games")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--systems", type=int, default=200)
    parser.add_argument("--messages", type=int, default=100)
    args = parser.parse_args()
    rundirs = [os.path.realpath(path) for path in args.rundirs]
    for rundir in rundirs:
        if not os.access(os.path.join(rundir, "brenmoor"), os.X_OK):
            raise SystemExit("%s holds no game program" % rundir)
    if not os.environ.get("BRENMOOR_SYSTEM_CPU_DISPLAY"):
        # Once more, under a virtual X server of its own.
        env = dict(os.environ, BRENMOOR_SYSTEM_CPU_DISPLAY="1")
        os.execve(WITH_XVFB, [WITH_XVFB, sys.executable, os.path.realpath(__file__)] + sys.argv[1:], env)

    loops = start_busy_loops() if args.busy else []
    results = [[] for _ in rundirs]
    try:
        with tempfile.TemporaryDirectory(prefix="brenmoor-system-cpu.") as work:
            bindir = os.path.join(work, "bin")
            os.makedirs(bindir)
            with open(os.path.join(bindir, "xmessage"), "w") as f:
                f.write("#!/bin/sh\nexit 101\n")
            os.chmod(os.path.join(bindir, "xmessage"), 0o755)
            print("%d x system \"true\", %d x message, %s, load average %.1f on %d cores; ms per call "
                  "(wall / CPU / CPU with the game's own)"
                  % (args.systems, args.messages, "every core busy" if args.busy else "quiet",
                     os.getloadavg()[0], os.cpu_count() or 1))
            for round_number in range(1, args.rounds + 1):
                order = list(range(len(rundirs)))
                if round_number % 2 == 0:
                    order.reverse()
                line = "round %d:" % round_number
                figures = {}
                for index in order:
                    figures[index] = run_game(work, rundirs[index], str(index), args)
                    results[index].append(figures[index])
                for index in range(len(rundirs)):
                    line += "  build %d system %.2f / %.2f / %.2f, message %.2f / %.2f / %.2f" % (
                        (index,) + figures[index])
                print(line, flush=True)
    finally:
        for loop in loops:
            loop.send_signal(signal.SIGKILL)
            loop.wait()

    print("medians (ratio to build 0), load average %.1f:" % os.getloadavg()[0])
    first = [statistics.median(values) for values in zip(*results[0])]
    names = ("system wall", "system CPU", "system CPU with the game's", "message wall", "message CPU",
             "message CPU with the game's")
    for index, rundir in enumerate(rundirs):
        medians = [statistics.median(values) for values in zip(*results[index])]
        parts = []
        for name, value, base in zip(names, medians, first):
            parts.append("%s %.2f ms%s" % (name, value, " (%.2fx)" % (value / base) if index and base > 0 else ""))
        print("  build %d %s: %s" % (index, rundir, ", ".join(parts)))


if __name__ == "__main__":
    main()
