#!/usr/bin/env python3
"""End-to-end tests of what the game's commands and message boxes start: none
of it outlives the game, however the game ends, and Ctrl+Z stops the game
together with a command that has the terminal. Each scenario runs the game in
a copy of the run directory with a main script of its own (the harness of
ending_e2e.py); every process the game starts carries a mark in its
environment, by which what is left is found:

  escape-timeout, escape-setsid, escape-job-control
      SIGTERM while the script waits in `system` for a command whose
      processes leave its process group (timeout), its session (setsid), or
      are put in groups of their own by a shell with job control: the game
      ends with status 0, and 1.5 s later none of its processes is left
  left-in-background
      a command that returned at once left a process in a session of its
      own: it runs while the game does, and ends with it
  fullscreen-setsid
      escape-setsid with brenmoor-fullscreen
  launcher-hangup
      the launcher without a display, in a pseudo-terminal that is closed
      while the script waits in `system`: the launcher ends with status 0,
      and 1.5 s later nothing is left, its virtual X server neither
  quit-system, quit-box
      SIGQUIT (no request: the game's process just ends) while the script
      waits in `system`, and while a `message` box is up: a second later
      nothing the game started is left
  kill-timeout, kill-group, kill-pidof
      the game killed with its job while the script waits in `system` for a
      command and an earlier command's process runs in the background: by
      `timeout -s KILL` (which kills its whole process group), by SIGKILL to
      the game's process group (a shell's `kill -9 %1`), and by
      `kill -9 $(pidof brenmoor)` (which, as `pgrep -x` and `killall`, names
      the game alone): a second after the game nothing it started is left,
      its keeper neither
  kill-group-box
      the same with a `message` box up: the box is gone too
  keeper-killed
      the keeper killed alone while the script waits in `system`: that
      command says on the console that the game lost track of it, the next
      one that it cannot run, each once, and the script goes on
  ctrl-z
      an interactive shell in a pseudo-terminal runs the game; Ctrl+Z while
      a command reads the terminal stops the game and the command and gives
      the shell its prompt back; `fg` continues both, the command with the
      terminal again; Ctrl+C then ends the game with status 0
  ctrl-z-without-job-control
      the game leads a session of its own in a pseudo-terminal (no shell to
      give the terminal back to): Ctrl+Z while a command reads the terminal
      leaves the command reading, as it leaves such a job running

Usage: children_e2e.py RUN_DIR [SCENARIO ...]

Every time limit is multiplied by BRENMOOR_E2E_TIME_FACTOR (default 1).
"""

import os
import pty
import re
import resource
import select
import signal
import subprocess
import threading
import time
import uuid

import ending_e2e
from ending_e2e import END_LIMIT, FACTOR, WAIT_LIMIT, Failure, alive, box_shown, poll, read_file

HERE = os.path.dirname(os.path.realpath(__file__))
LAUNCHER = os.path.join(HERE, "..", "..", "scripts", "start-game.sh")
MARK = "BRENMOOR_E2E_MARK"
# How long what the game started may outlive a game that just died.
DEATH_LIMIT = 1.0


def waiting_in(command):
    return 'FUNCTION Main\n    print "running\\n"\n    system "%s"\n    delay 100000\nEND FUNCTION\n' % command


LEFT_IN_BACKGROUND = """
FUNCTION Main
    system "setsid sleep 67 &"
    print "returned\\n"
    delay 100000
END FUNCTION
"""

BOX = """
FUNCTION Main
    print "showing\\n"
    message "hello"
    delay 100000
END FUNCTION
"""

KILLED = """
FUNCTION Main
    system "sleep 61 &"
    print "left\\n"
    system "sleep 62"
END FUNCTION
"""

KEEPER_KILLED = """
FUNCTION Main
    system "while [ ! -e go ]; do sleep 0.02; done"
    print "waited\\n"
    system "echo ran > ran.txt"
    print "went on\\n"
    delay 100000
END FUNCTION
"""

READING = """
FUNCTION Main
    system "echo $$ > command.pid; read x; echo got $x > typed.txt"
    print "read done\\n"
    delay 100000
END FUNCTION
"""


def mark(run):
    """Marks every process the run starts; the mark."""
    run.mark = uuid.uuid4().hex
    run.env[MARK] = run.mark
    return run.mark


def stat(pid):
    """The fields of /proc/PID/stat after the name, or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def state(pid):
    """The process's state letter ("S" sleeping, "T" stopped, "Z" ended), or
    "?" once it is gone."""
    return (stat(pid) or ["?"])[0]


def switches(pid):
    """How often the process has given up the processor (it sleeps, or
    stops), or -1 once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def settled(pid, quiet=0.1):
    """A condition for poll: the process sleeps, and has not woken for
    `quiet` seconds (it waits for its input)."""
    seen = {"switches": None, "since": 0.0}

    def check():
        now = time.monotonic()
        count = switches(pid)
        if state(pid) != "S" or count != seen["switches"]:
            seen.update(switches=count, since=now)
            return False
        return now - seen["since"] >= quiet

    return check


def marked(run):
    """The processes still running (not ended) that carry the run's mark,
    with their command lines."""
    entry = ("\0%s=%s\0" % (MARK, run.mark)).encode()
    found = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                environment = b"\0" + f.read()
            with open("/proc/%s/cmdline" % name, "rb") as f:
                line = f.read().replace(b"\0", b" ").decode("latin-1").strip()
        except OSError:
            continue
        fields = stat(int(name))
        if entry in environment and fields is not None and fields[0] != "Z":
            found[int(name)] = line
    return found


def sleeps(run):
    return [pid for pid, line in marked(run).items() if line.startswith("sleep ")]


def wait_for_sleeps(run, count):
    if not poll(lambda: len(sleeps(run)) >= count, WAIT_LIMIT):
        raise Failure("the command's processes did not all start: %r" % marked(run))


def expect_nothing_left(run, limit):
    if not poll(lambda: not marked(run), limit):
        left = marked(run)
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        raise Failure("%.1f s after the end, still running: %r" % (limit * FACTOR, left))


def cleaned(check):
    """The scenario, after which whatever is left of its run is killed."""
    def scenario(run):
        try:
            check(run)
        finally:
            if getattr(run, "mark", None):
                for pid in marked(run):
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except OSError:
                        pass
    return scenario


def start(run, program="./brenmoor"):
    """Run.start with another of the game programs."""
    with open(run.out_path, "wb") as out, open(run.err_path, "wb") as err:
        run.process = subprocess.Popen([program], cwd=run.dir, env=run.env, stdout=out, stderr=err,
                                       stdin=subprocess.DEVNULL)
    run.pid = run.process.pid


def escape_scenario(run, processes, program="./brenmoor"):
    mark(run)
    start(run, program)
    wait_for_sleeps(run, processes)
    os.kill(run.pid, signal.SIGTERM)
    # The script's grace, then the command is ended.
    run.expect_end(2 * END_LIMIT, 0)
    expect_nothing_left(run, END_LIMIT)


def left_in_background_scenario(run):
    mark(run)
    start(run)
    run.wait_output("returned")
    wait_for_sleeps(run, 1)
    time.sleep(0.3)
    if not sleeps(run):
        raise Failure("what the returned command left ended before the game")
    os.kill(run.pid, signal.SIGTERM)
    run.expect_end(END_LIMIT, 0)
    expect_nothing_left(run, END_LIMIT)


def read_terminal(run, master):
    """Keeps what is written to the pseudo-terminal; the function that stops
    reading (a read under way would keep the terminal from hanging up)."""
    run.terminal_output = bytearray()
    stop = threading.Event()

    def read():
        while not stop.is_set():
            if not select.select([master], [], [], 0.05)[0]:
                continue
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            if not data:
                return
            run.terminal_output += data

    reader = threading.Thread(target=read, daemon=True)
    reader.start()

    def stop_reading():
        stop.set()
        reader.join()

    return stop_reading


def launcher_hangup_scenario(run):
    mark(run)
    env = dict(run.env)
    env.pop("DISPLAY", None)
    pid, master = pty.fork()
    if pid == 0:
        try:
            os.execve("/bin/bash", ["bash", LAUNCHER, run.dir], env)
        finally:
            os._exit(127)
    run.pid = pid
    open(run.err_path, "wb").close()
    stop_reading = read_terminal(run, master)
    wait_for_sleeps(run, 2)
    # The terminal closed.
    stop_reading()
    os.close(master)
    run.expect_end(WAIT_LIMIT, 0)
    expect_nothing_left(run, END_LIMIT)


def quit_as_from_a_terminal():
    """The game starts with SIGQUIT's default action, as from a terminal
    (the harness runs the scenario as a background job of a script, which
    ignores it), and dumps no core, a waste of time here."""
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)
    soft, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (0, hard))


def quit_system_scenario(run):
    mark(run)
    quit_as_from_a_terminal()
    start(run)
    wait_for_sleeps(run, 2)
    os.kill(run.pid, signal.SIGQUIT)
    if not poll(run.ended, END_LIMIT):
        raise Failure("SIGQUIT did not end the game")
    expect_nothing_left(run, DEATH_LIMIT)


def quit_box_scenario(run):
    mark(run)
    quit_as_from_a_terminal()
    start(run)
    if not poll(box_shown, WAIT_LIMIT):
        raise Failure("no message box came up")
    os.kill(run.pid, signal.SIGQUIT)
    if not poll(run.ended, END_LIMIT):
        raise Failure("SIGQUIT did not end the game")
    expect_nothing_left(run, DEATH_LIMIT)


def keeper_of(game):
    """The keeper the game started, or None: a child of the game's by its
    name."""
    for name in os.listdir("/proc"):
        fields = stat(int(name)) if name.isdigit() else None
        if fields is not None and int(fields[1]) == game \
                and read_file("/proc/%s/comm" % name).strip() == "brenmoor-keeper":
            return int(name)
    return None


def named_brenmoor(run, command):
    """The processes of this run that `command` (a finder of processes by
    the name brenmoor) names; other tests' games may run beside it."""
    # killall -v says whom it signalled on standard error.
    found = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    return {int(word) for word in re.findall(r"\d+", found)} & set(marked(run))


def killed_scenario(run, how, box=False):
    """The game's job killed while its commands run (while its box is up,
    with `box`); `how` kills it."""
    mark(run)
    if how == "timeout":
        # timeout takes SIGALRM as its time being up, and kills then.
        with open(run.out_path, "wb") as out, open(run.err_path, "wb") as err:
            run.process = subprocess.Popen(["timeout", "-s", "KILL", "600", "./brenmoor"], cwd=run.dir,
                                           env=run.env, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        run.pid = run.process.pid
        if not poll(lambda: named_brenmoor(run, ["pgrep", "-x", "brenmoor"]), WAIT_LIMIT):
            raise Failure("the game did not start under timeout")
        game = min(named_brenmoor(run, ["pgrep", "-x", "brenmoor"]))
    else:
        with open(run.out_path, "wb") as out, open(run.err_path, "wb") as err:
            run.process = subprocess.Popen(["./brenmoor"], cwd=run.dir, env=run.env, stdout=out, stderr=err,
                                           stdin=subprocess.DEVNULL, process_group=0)
        run.pid = game = run.process.pid
    if box:
        if not poll(box_shown, WAIT_LIMIT):
            raise Failure("no message box came up")
    else:
        wait_for_sleeps(run, 2)
    keeper = keeper_of(game)
    if keeper is None:
        raise Failure("the game's keeper is not found: %r" % marked(run))
    if how == "timeout":
        os.kill(run.pid, signal.SIGALRM)
    elif how == "group":
        os.killpg(game, signal.SIGKILL)
    else:
        for finder in (["pidof", "brenmoor"], ["pgrep", "-x", "brenmoor"], ["killall", "-s", "0", "-v", "brenmoor"]):
            named = named_brenmoor(run, finder)
            if named != {game}:
                raise Failure("%s names %r, the game being %d and its keeper %d" % (finder[0], named, game, keeper))
        for pid in named_brenmoor(run, ["pidof", "brenmoor"]):
            os.kill(pid, signal.SIGKILL)
    if not poll(lambda: not alive(game), END_LIMIT):
        raise Failure("the game outlived its kill")
    expect_nothing_left(run, DEATH_LIMIT)
    if alive(keeper):
        raise Failure("the keeper outlived the game")
    if not poll(lambda: not run.boxes_left(), DEATH_LIMIT):
        raise Failure("message box %s still up" % run.boxes_left())


def keeper_killed_scenario(run):
    mark(run)
    start(run)
    if not poll(lambda: any(line.startswith("/bin/sh -c while") for line in marked(run).values()), WAIT_LIMIT):
        raise Failure("the command did not start: %r" % marked(run))
    keeper = keeper_of(run.pid)
    if keeper is None:
        raise Failure("the game's keeper is not found: %r" % marked(run))
    os.kill(keeper, signal.SIGKILL)
    open(os.path.join(run.dir, "go"), "w").close()
    run.wait_output("went on")
    lines = run.output().splitlines()
    # The command under way when the keeper died, and the next one, each
    # named once (the next one even when it comes while the keeper dies).
    for command, words in (("while [ ! -e go ]", "Lost track of command: "),
                           ("echo ran > ran.txt", "Cannot run command: ")):
        said = [line for line in lines if command in line]
        if len(said) != 1 or words not in said[0]:
            raise Failure("'%s' is not named once on the console with '%s': %r" % (command, words, said))
    if os.path.exists(os.path.join(run.dir, "ran.txt")):
        raise Failure("the command ran without its keeper")
    os.kill(run.pid, signal.SIGTERM)
    run.expect_end(END_LIMIT, 0)
    expect_nothing_left(run, END_LIMIT)


def ctrl_z_scenario(run):
    """The game run from an interactive shell with job control."""
    mark(run)
    prompt = "PROMPT> "
    env = dict(run.env, PS1=prompt, TERM="dumb", HISTFILE="/dev/null")
    env.pop(MARK)
    shell, master = pty.fork()
    if shell == 0:
        try:
            os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
        finally:
            os._exit(127)
    # The shell is the run's process: it is the one ended after the run.
    run.pid = shell
    read_terminal(run, master)
    screen = lambda: bytes(run.terminal_output).decode("latin-1")
    prompts = lambda: screen().count(prompt)
    if not poll(lambda: prompts() >= 1, WAIT_LIMIT):
        raise Failure("the shell gave no prompt")
    # A line of its own: a list would go on once the game stops.
    os.write(master, ("cd '%s' && %s=%s ./brenmoor 2>err\n" % (run.dir, MARK, run.mark)).encode())
    pid_file = os.path.join(run.dir, "command.pid")
    if not poll(lambda: read_file(pid_file).endswith("\n"), WAIT_LIMIT):
        raise Failure("the command did not start")
    command = int(read_file(pid_file))
    # The keeper's processes share the game's command line, not its name.
    games = [pid for pid, line in marked(run).items()
             if line == "./brenmoor" and read_file("/proc/%s/comm" % pid).strip() == "brenmoor"]
    if len(games) != 1:
        raise Failure("the game is not found: %r" % marked(run))
    game = games[0]

    before = prompts()
    os.write(master, b"\x1a")
    if not poll(lambda: prompts() > before, WAIT_LIMIT):
        raise Failure("no prompt after Ctrl+Z (game %s, command %s)" % (state(game), state(command)))
    if state(game) != "T" or state(command) != "T":
        raise Failure("after Ctrl+Z the game is %s and the command %s, not both stopped"
                      % (state(game), state(command)))

    os.write(master, b"fg\n")
    command_group = os.getpgid(command)
    if not poll(lambda: os.tcgetpgrp(master) == command_group and state(game) != "T"
                and state(command) != "T", WAIT_LIMIT):
        raise Failure("after fg the game is %s, the command %s, and the terminal's group %d, not the command's %d"
                      % (state(game), state(command), os.tcgetpgrp(master), command_group))

    before = prompts()
    os.write(master, b"\x03")
    start_time = time.monotonic()
    if not poll(lambda: prompts() > before, END_LIMIT):
        raise Failure("the game still runs %.1f s after Ctrl+C" % (END_LIMIT * FACTOR))
    run.took = time.monotonic() - start_time
    # The status of `fg` is the job's.
    os.write(master, b"echo game-status=$?\n")
    if not poll(lambda: re.search(r"game-status=\d", screen()), WAIT_LIMIT):
        raise Failure("the shell does not say the game's status")
    if "game-status=0" not in screen():
        raise Failure("the game ended with another status than 0")
    if os.path.exists(os.path.join(run.dir, "typed.txt")):
        raise Failure("the command went on after Ctrl+C")
    expect_nothing_left(run, END_LIMIT)


def ctrl_z_without_job_control_scenario(run):
    """The game leads a session of its own: no shell looks after its job."""
    mark(run)
    run.start_in_terminal()
    pid_file = os.path.join(run.dir, "command.pid")
    if not poll(lambda: read_file(pid_file).endswith("\n"), WAIT_LIMIT):
        raise Failure("the command did not start")
    command = int(read_file(pid_file))
    if not poll(settled(command), WAIT_LIMIT):
        raise Failure("the command does not wait for the terminal (it is %s)" % state(command))
    before = switches(command)
    os.write(run.master, b"\x1a")
    # Stopped (one switch into the stop) and continued (another back into
    # its read): the line typed next is read by a command that Ctrl+Z has
    # been through.
    if not poll(lambda: state(command) == "S" and switches(command) >= before + 2, WAIT_LIMIT):
        raise Failure("after Ctrl+Z the command is %s, not stopped and continued" % state(command))
    os.write(run.master, b"hello\n")
    typed = os.path.join(run.dir, "typed.txt")
    if not poll(lambda: read_file(typed) == "got hello\n", WAIT_LIMIT):
        raise Failure("the command did not go on after Ctrl+Z (typed.txt: %r)" % read_file(typed))
    run.wait_output("read done")
    os.kill(run.pid, signal.SIGTERM)
    run.expect_end(END_LIMIT, 0)
    expect_nothing_left(run, END_LIMIT)


SCENARIOS = {
    "escape-timeout": (waiting_in("timeout 65 sleep 65; echo x"), (), cleaned(lambda run: escape_scenario(run, 1))),
    "escape-setsid": (waiting_in("setsid sleep 63 & sleep 60"), (), cleaned(lambda run: escape_scenario(run, 2))),
    "escape-job-control": (waiting_in("bash -c 'set -m; sleep 66'"), (),
                           cleaned(lambda run: escape_scenario(run, 1))),
    "left-in-background": (LEFT_IN_BACKGROUND, (), cleaned(left_in_background_scenario)),
    "fullscreen-setsid": (waiting_in("setsid sleep 63 & sleep 60"), (),
                          cleaned(lambda run: escape_scenario(run, 2, "./brenmoor-fullscreen"))),
    "launcher-hangup": (waiting_in("setsid sleep 63 & sleep 60"), (), cleaned(launcher_hangup_scenario)),
    "quit-system": (waiting_in("setsid sleep 63 & sleep 60"), (), cleaned(quit_system_scenario)),
    "quit-box": (BOX, (), cleaned(quit_box_scenario)),
    "kill-timeout": (KILLED, (), cleaned(lambda run: killed_scenario(run, "timeout"))),
    "kill-group": (KILLED, (), cleaned(lambda run: killed_scenario(run, "group"))),
    "kill-pidof": (KILLED, (), cleaned(lambda run: killed_scenario(run, "pidof"))),
    "kill-group-box": (BOX, (), cleaned(lambda run: killed_scenario(run, "group", box=True))),
    "keeper-killed": (KEEPER_KILLED, (), cleaned(keeper_killed_scenario)),
    "ctrl-z": (READING, (), cleaned(ctrl_z_scenario)),
    "ctrl-z-without-job-control": (READING, (), cleaned(ctrl_z_without_job_control_scenario)),
}


if __name__ == "__main__":
    ending_e2e.main(SCENARIOS, __file__)
