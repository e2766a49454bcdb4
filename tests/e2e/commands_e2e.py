#!/usr/bin/env python3
"""End-to-end tests of the game's commands and message boxes however the game
is started, and of what many commands leave running. Each scenario runs the
windowed game in a copy of the run directory with a main script of its own
(the harness of ending_e2e.py), every process it starts marked as in
children_e2e.py:

  loader, valgrind
      the game started through its program interpreter (the dynamic loader,
      `ld-linux-x86-64.so.2 ./brenmoor`) and under `valgrind --tool=none`: a
      `system` command runs and a `message` box comes up; SIGTERM then ends
      the game with status 0 and takes the box down
  many-left
      1000 commands that each leave a process in the background
      (`system "sleep 300 &"`): SIGTERM ends the game with status 0 within
      1.5 s, and every one of the 1000 processes is gone within a second
      after the game
  few-descriptors
      with 128 descriptors allowed (`ulimit -n 128`), 150 commands that
      each leave a process in the background all run, and a further command
      runs after them; the game holds no more descriptors then than it did
      after the first of them
  reaped
      20 commands that each leave a short process in the background: once
      those have ended by themselves, nothing below the game waits to be
      reaped

Usage: commands_e2e.py RUN_DIR [SCENARIO ...]

Every time limit is multiplied by BRENMOOR_E2E_TIME_FACTOR (default 1).
"""

import os
import resource
import signal
import struct
import subprocess
import time

import ending_e2e
from ending_e2e import END_LIMIT, FACTOR, WAIT_LIMIT, Failure, box_shown, poll, read_file
from children_e2e import DEATH_LIMIT, cleaned, expect_nothing_left, mark, marked, sleeps, stat

# Under valgrind the game starts and runs many times slower.
VALGRIND_WAIT_LIMIT = 90
VALGRIND_END_LIMIT = 10
# How long the commands of a long loop may take together.
LOOP_LIMIT = 90

RUN_AND_SHOW = """
FUNCTION Main
    system "echo ran > ran.txt"
    print "command returned\\n"
    message "hello"
    delay 100000
END FUNCTION
"""

MANY_LEFT = """
FUNCTION Main
    FOR i = 1 TO 1000
        system "sleep 300 &"
    NEXT
    print "all started\\n"
    delay 100000
END FUNCTION
"""

# Between the first command and the others the script waits, in a command,
# for the go-ahead: meanwhile the game's descriptors are counted.
FEW_DESCRIPTORS = """
FUNCTION Main
    system "sleep 300 &"
    print "first\\n"
    system "while [ ! -e go ]; do sleep 0.02; done"
    FOR i = 2 TO 150
        system "sleep 300 &"
    NEXT
    print "all started\\n"
    system "echo ran > ran.txt"
    print "done\\n"
    delay 100000
END FUNCTION
"""

REAPED = """
FUNCTION Main
    FOR i = 1 TO 20
        system "sleep 0.5 &"
    NEXT
    print "all started\\n"
    delay 100000
END FUNCTION
"""


def interpreter(program):
    """The program interpreter an ELF program names (the dynamic loader)."""
    with open(program, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2:
        raise Failure("%s is no 64-bit ELF program" % program)
    order = "<" if data[5] == 1 else ">"
    phoff, = struct.unpack_from(order + "Q", data, 0x20)
    phentsize, phnum = struct.unpack_from(order + "HH", data, 0x36)
    for index in range(phnum):
        at = phoff + index * phentsize
        kind, = struct.unpack_from(order + "I", data, at)
        if kind == 3:  # PT_INTERP
            offset, = struct.unpack_from(order + "Q", data, at + 8)
            size, = struct.unpack_from(order + "Q", data, at + 32)
            return data[offset:offset + size].rstrip(b"\0").decode()
    raise Failure("%s names no program interpreter" % program)


def start(run, argv, limits=None):
    """Starts the game with the command line given; `limits` maps resource
    limits to their (soft, hard) values in the game."""
    def prepare():
        for which, values in (limits or {}).items():
            resource.setrlimit(which, values)

    with open(run.out_path, "wb") as out, open(run.err_path, "wb") as err:
        run.process = subprocess.Popen(argv, cwd=run.dir, env=run.env, stdout=out, stderr=err,
                                       stdin=subprocess.DEVNULL, preexec_fn=prepare)
    run.pid = run.process.pid


def alive(pid):
    return (stat(pid) or ["Z"])[0] != "Z"


def descendants(pid):
    """The processes below `pid`, with their state letters."""
    children = {}
    states = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        fields = stat(int(name))
        if fields is None:
            continue
        states[int(name)] = fields[0]
        children.setdefault(int(fields[1]), []).append(int(name))
    found = {}
    waiting = list(children.get(pid, []))
    while waiting:
        child = waiting.pop()
        found[child] = states[child]
        waiting += children.get(child, [])
    return found


def descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def run_and_show_scenario(run, argv, wait_limit, end_limit):
    """A command runs and a box comes up in the game started with `argv`."""
    mark(run)
    start(run, argv)
    ran = os.path.join(run.dir, "ran.txt")
    if not poll(lambda: read_file(ran) == "ran\n" or run.ended(), wait_limit) or read_file(ran) != "ran\n":
        raise Failure("the command did not run")
    if not poll(lambda: box_shown() or run.ended(), wait_limit) or not box_shown():
        raise Failure("no message box came up")
    os.kill(run.pid, signal.SIGTERM)
    run.expect_end(end_limit, 0)
    if not poll(lambda: not run.boxes_left(), end_limit):
        raise Failure("message box %s still up" % run.boxes_left())


def loader_scenario(run):
    program = os.path.join(run.dir, "brenmoor")
    run_and_show_scenario(run, [interpreter(program), "./brenmoor"], WAIT_LIMIT, END_LIMIT)


def valgrind_scenario(run):
    run_and_show_scenario(run, ["valgrind", "--tool=none", "-q", "./brenmoor"],
                          VALGRIND_WAIT_LIMIT, VALGRIND_END_LIMIT)


def many_left_scenario(run):
    mark(run)
    start(run, ["./brenmoor"])
    started = time.monotonic()
    if not poll(lambda: "all started" in run.output() or run.ended(), LOOP_LIMIT) \
            or "all started" not in run.output():
        raise Failure("the 1000 commands did not return within %d s" % (LOOP_LIMIT * FACTOR))
    loop = time.monotonic() - started
    if not poll(lambda: len(sleeps(run)) >= 1000, WAIT_LIMIT):
        raise Failure("%d of the 1000 background processes run" % len(sleeps(run)))
    left = sleeps(run)
    os.kill(run.pid, signal.SIGTERM)
    asked = time.monotonic()
    if not poll(run.ended, END_LIMIT):
        # Seen through for the figures, then failed.
        poll(run.ended, 60)
        ended = time.monotonic()
        poll(lambda: not any(alive(pid) for pid in left), 60)
        raise Failure("the game ended %.2f s after the request, the last background process %.2f s after "
                      "the game (1000 commands in %.1f s)" % (ended - asked, time.monotonic() - ended, loop))
    ended = time.monotonic()
    run.took = ended - asked
    if run.status != 0:
        raise Failure("exit status %d" % run.status)
    if not poll(lambda: not any(alive(pid) for pid in left), DEATH_LIMIT):
        poll(lambda: not any(alive(pid) for pid in left), 60)
        raise Failure("the last background process ended %.2f s after the game" % (time.monotonic() - ended))
    print("(1000 commands in %.1f s; the last background process gone %.2f s after the game)"
          % (loop, time.monotonic() - ended))
    expect_nothing_left(run, DEATH_LIMIT)


def few_descriptors_scenario(run):
    mark(run)
    start(run, ["./brenmoor"], {resource.RLIMIT_NOFILE: (128, 128)})
    run.wait_output("first")
    # The first command's process runs, and the script waits in the next
    # command: the game holds what a command it waits for takes.
    if not poll(lambda: len(sleeps(run)) >= 1, WAIT_LIMIT):
        raise Failure("the first command's background process does not run")
    first = descriptors(run.pid)
    open(os.path.join(run.dir, "go"), "w").close()
    if not poll(lambda: "done" in run.output() or run.ended(), LOOP_LIMIT) or "done" not in run.output():
        raise Failure("the script did not get past its commands")
    if not poll(lambda: len(sleeps(run)) >= 150, WAIT_LIMIT):
        raise Failure("%d of the 150 background processes run" % len(sleeps(run)))
    ran = os.path.join(run.dir, "ran.txt")
    if not poll(lambda: read_file(ran) == "ran\n", WAIT_LIMIT):
        raise Failure("the command after the 150 did not run")
    after = descriptors(run.pid)
    if after > first:
        raise Failure("the game holds %d descriptors after the 150 commands, %d after the first" % (after, first))
    os.kill(run.pid, signal.SIGTERM)
    run.expect_end(END_LIMIT, 0)
    expect_nothing_left(run, END_LIMIT)


def reaped_scenario(run):
    mark(run)
    start(run, ["./brenmoor"])
    run.wait_output("all started")
    if not poll(lambda: not sleeps(run), WAIT_LIMIT):
        raise Failure("the background processes did not end: %r" % marked(run))
    waiting = lambda: [pid for pid, letter in descendants(run.pid).items() if letter == "Z"]
    if not poll(lambda: not waiting(), 1):
        raise Failure("%d processes below the game wait to be reaped: %r" % (len(waiting()), waiting()))
    os.kill(run.pid, signal.SIGTERM)
    run.expect_end(END_LIMIT, 0)
    expect_nothing_left(run, END_LIMIT)


SCENARIOS = {
    "loader": (RUN_AND_SHOW, (), cleaned(loader_scenario)),
    "valgrind": (RUN_AND_SHOW, (), cleaned(valgrind_scenario)),
    "many-left": (MANY_LEFT, (), cleaned(many_left_scenario)),
    "few-descriptors": (FEW_DESCRIPTORS, (), cleaned(few_descriptors_scenario)),
    "reaped": (REAPED, (), cleaned(reaped_scenario)),
}


if __name__ == "__main__":
    ending_e2e.main(SCENARIOS, __file__)
