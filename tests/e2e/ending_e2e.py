#!/usr/bin/env python3
"""End-to-end tests of ending the game while it is blocked, and of shell
commands that use the terminal. Each scenario runs the windowed game in a copy
of the run directory with a main script of its own:

  box-TERM, box-INT, box-HUP
      a picture that fails to load while the script holds the world's lock
      (addPresent), its box shown by the real xmessage: the signal ends the
      game with status 0 within 1.5 s, and no box is left
  sound-box-TERM
      the same with the box of a missing sound, on the main thread at start
  panel-box-HUP
      the same with the box of a missing status-panel picture, after which
      the game ends with status 1 as after its OK
  full-pipe, full-pipe-locked
      standard output a pipe that nobody reads, filled by the script (once
      with plain lines, once with lines written while the script holds the
      world's lock): SIGTERM ends the game with status 0 within 1.5 s
  terminal-read
      in a pseudo-terminal, a command that turns echo off and reads a line
      gets the typed line, and so does the next command
  terminal-ctrl-c
      in a pseudo-terminal, Ctrl+C while a command reads ends the game (status
      0 within 1.5 s) and the command

Usage: ending_e2e.py RUN_DIR [SCENARIO ...]

Every time limit is multiplied by BRENMOOR_E2E_TIME_FACTOR (default 1).
"""

import fcntl
import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time

FACTOR = float(os.environ.get("BRENMOOR_E2E_TIME_FACTOR", "1"))
HERE = os.path.dirname(os.path.realpath(__file__))
# How long the game may take to end once it has been asked to.
END_LIMIT = 1.5
# How long a step waits for what should come.
WAIT_LIMIT = 20


class Failure(Exception):
    pass


def poll(condition, limit):
    """Polls condition until it holds or `limit` (scaled) seconds pass."""
    end = time.monotonic() + limit * FACTOR
    while True:
        if condition():
            return True
        if time.monotonic() >= end:
            return False
        time.sleep(0.02)


# The scripts of the scenarios.
LOCKED_BOX = """
FUNCTION Main
    print "adding\\n"
    box = addPresent("nosuchpicture", 100, 100)
    print "added\\n"
    delay 100000
END FUNCTION
"""

WAITING = """
FUNCTION Main
    print "waiting\\n"
    delay 100000
END FUNCTION
"""

FILLING = """
FUNCTION Main
    DO WHILE 1
        print "a line that fills the console, and then some more text\\n"
    LOOP
END FUNCTION
"""

FILLING_LOCKED = """
FUNCTION Main
    DO WHILE 1
        box = addHiddenPresent(-500, -500, 1, 1)
    LOOP
END FUNCTION
"""

TERMINAL_READ = """
FUNCTION Main
    print "asking\\n"
    system "stty -echo; read x; stty echo; echo got $x > typed.txt"
    system "read x; echo got $x >> typed.txt"
    print "read done\\n"
    endgame
END FUNCTION
"""

TERMINAL_CTRL_C = """
FUNCTION Main
    print "asking\\n"
    system "echo $$ > command.pid; read x; echo got $x > typed.txt"
    print "read done\\n"
    delay 100000
END FUNCTION
"""


class Run:
    """The game in a copy of the run directory with the given main script."""

    def __init__(self, work, rundir, name, script, remove=()):
        self.dir = os.path.join(work, name)
        os.makedirs(self.dir)
        subprocess.run(["cp", "-rs", rundir + "/.", self.dir + "/"], check=True)
        shutil.rmtree(os.path.join(self.dir, "script"))
        os.makedirs(os.path.join(self.dir, "script"))
        with open(os.path.join(self.dir, "script", "main.tbs"), "w") as f:
            f.write(script)
        for path in remove:
            full = os.path.join(self.dir, path)
            if os.path.isdir(full) and not os.path.islink(full):
                shutil.rmtree(full)
            else:
                os.unlink(full)
        # The real xmessage, behind a stand-in that notes each box's id.
        real = shutil.which("xmessage")
        if real is None:
            raise Failure("no xmessage installed")
        bindir = os.path.join(self.dir, "bin")
        os.makedirs(bindir)
        self.box_ids = os.path.join(self.dir, "boxes")
        with open(os.path.join(bindir, "xmessage"), "w") as f:
            f.write('#!/bin/sh\necho $$ >> "%s"\nexec "%s" "$@"\n' % (self.box_ids, real))
        os.chmod(os.path.join(bindir, "xmessage"), 0o755)
        self.env = dict(os.environ, PATH=bindir + ":" + os.environ["PATH"])
        self.pid = None
        self.status = None
        self.took = 0.0
        self.out_path = os.path.join(self.dir, "out")
        self.err_path = os.path.join(self.dir, "err")

    def start(self, stdout=None):
        out = stdout if stdout is not None else open(self.out_path, "wb")
        with open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(["./brenmoor"], cwd=self.dir, env=self.env, stdout=out,
                                            stderr=err, stdin=subprocess.DEVNULL)
        self.pid = self.process.pid
        if stdout is None:
            out.close()

    def start_in_terminal(self):
        """Starts the game as the session leader of a new pseudo-terminal,
        whose foreground group it is; what it writes there is kept."""
        pid, self.master = pty.fork()
        if pid == 0:
            try:
                os.chdir(self.dir)
                err = os.open(self.err_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                os.dup2(err, 2)
                signal.signal(signal.SIGPIPE, signal.SIG_DFL)
                os.execve("./brenmoor", ["./brenmoor"], self.env)
            finally:
                os._exit(127)
        self.pid = pid
        self.terminal_output = bytearray()

        def read_terminal():
            while True:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    return
                if not data:
                    return
                self.terminal_output += data

        threading.Thread(target=read_terminal, daemon=True).start()

    def output(self):
        if hasattr(self, "terminal_output"):
            return bytes(self.terminal_output).decode("latin-1")
        try:
            with open(self.out_path, "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return ""

    def ended(self):
        if self.status is not None:
            return True
        got, status = os.waitpid(self.pid, os.WNOHANG)
        if got == 0:
            return False
        self.status = os.waitstatus_to_exitcode(status)
        return True

    def wait_output(self, text):
        if not poll(lambda: text in self.output() or self.ended(), WAIT_LIMIT) or text not in self.output():
            raise Failure("no '%s' on the console" % text)

    def expect_end(self, limit, status):
        """The game ends within `limit` seconds (scaled) with `status`."""
        start = time.monotonic()
        if not poll(self.ended, limit):
            raise Failure("still running %.1f s later" % (limit * FACTOR))
        self.took = time.monotonic() - start
        if self.status != status:
            raise Failure("exit status %d after %.2f s, expected %d" % (self.status, self.took, status))

    def boxes_left(self):
        """The ids of boxes this game showed that are still up."""
        if not os.path.exists(self.box_ids):
            return []
        with open(self.box_ids) as f:
            return [int(line) for line in f if line.strip() and alive(int(line))]

    def kill(self):
        if self.pid is not None and not self.ended():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        for box in self.boxes_left():
            os.kill(box, signal.SIGKILL)


def alive(pid):
    """True while the process exists and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def box_shown():
    found = subprocess.run(["xdotool", "search", "--class", "Xmessage"], capture_output=True, text=True)
    return found.returncode == 0 and found.stdout.strip() != ""


def box_scenario(run, sig, status=0):
    run.start()
    if not poll(box_shown, WAIT_LIMIT):
        raise Failure("no message box came up")
    os.kill(run.pid, sig)
    run.expect_end(END_LIMIT, status)
    if not poll(lambda: not run.boxes_left(), 1):
        raise Failure("message box %s still up" % run.boxes_left())


def full_pipe_scenario(run):
    reader, writer = os.pipe()
    try:
        run.start(stdout=writer)
        os.close(writer)
        size = fcntl.fcntl(reader, 1032)  # F_GETPIPE_SZ
        # Full once no further line fits.
        filled = lambda: int.from_bytes(fcntl.ioctl(reader, termios.FIONREAD, b"\0\0\0\0"), "little") > size - 512
        if not poll(filled, WAIT_LIMIT):
            raise Failure("the console pipe did not fill")
        os.kill(run.pid, signal.SIGTERM)
        run.expect_end(END_LIMIT, 0)
    finally:
        os.close(reader)


def read_file(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def terminal_read_scenario(run):
    run.start_in_terminal()
    run.wait_output("asking")
    os.write(run.master, b"hello\n")
    typed = os.path.join(run.dir, "typed.txt")
    if not poll(lambda: read_file(typed) == "got hello\n", WAIT_LIMIT):
        raise Failure("the command did not read the typed line (typed.txt: %r)" % read_file(typed))
    # The game has the terminal back, and hands it to the next command.
    os.write(run.master, b"again\n")
    if not poll(lambda: read_file(typed) == "got hello\ngot again\n", WAIT_LIMIT):
        raise Failure("the second command did not read its line (typed.txt: %r)" % read_file(typed))
    run.expect_end(WAIT_LIMIT, 0)
    if "read done" not in run.output():
        raise Failure("the script did not go on after the command")


def terminal_ctrl_c_scenario(run):
    run.start_in_terminal()
    pid_file = os.path.join(run.dir, "command.pid")
    if not poll(lambda: read_file(pid_file).endswith("\n"), WAIT_LIMIT):
        raise Failure("the command did not start")
    command = int(read_file(pid_file))
    os.write(run.master, b"\x03")
    run.expect_end(END_LIMIT, 0)
    if alive(command):
        raise Failure("the command is still running")
    if os.path.exists(os.path.join(run.dir, "typed.txt")):
        raise Failure("the command went on after Ctrl+C")


SCENARIOS = {
    "box-TERM": (LOCKED_BOX, (), lambda run: box_scenario(run, signal.SIGTERM)),
    "box-INT": (LOCKED_BOX, (), lambda run: box_scenario(run, signal.SIGINT)),
    "box-HUP": (LOCKED_BOX, (), lambda run: box_scenario(run, signal.SIGHUP)),
    "sound-box-TERM": (WAITING, ("sound/weapons",), lambda run: box_scenario(run, signal.SIGTERM)),
    "panel-box-HUP": (WAITING, ("image/gui/bullet.bmp",), lambda run: box_scenario(run, signal.SIGHUP, 1)),
    "full-pipe": (FILLING, (), full_pipe_scenario),
    "full-pipe-locked": (FILLING_LOCKED, (), full_pipe_scenario),
    "terminal-read": (TERMINAL_READ, (), terminal_read_scenario),
    "terminal-ctrl-c": (TERMINAL_CTRL_C, (), terminal_ctrl_c_scenario),
}


# The exit status of a scenario whose game could not use its display: it is
# tried again on a new server.
NO_DISPLAY = 75


def run_scenario(rundir, name, scenarios=SCENARIOS):
    """Runs one scenario on the display given; its exit status."""
    with tempfile.TemporaryDirectory(prefix="brenmoor-ending.") as work:
        script, remove, check = scenarios[name]
        run = Run(work, rundir, name, script, remove)
        try:
            check(run)
            print("ok: %s (ended %.2f s after the request)" % (name, run.took))
            return 0
        except Failure as failure:
            if "Failed to start game." in run.output():
                return NO_DISPLAY
            print("FAIL (%s): %s" % (name, failure))
            print("--- console:\n" + run.output()[-2000:])
            with open(run.err_path, errors="replace") as err:
                print("--- standard error (last lines):\n" + "".join(err.readlines()[-15:]))
            return 1
        finally:
            run.kill()
            sys.stdout.flush()


def main(scenarios=SCENARIOS, script=__file__):
    """Runs the scenarios named on the command line (all when none is),
    each from `script`, the file that defines them."""
    rundir = os.path.realpath(sys.argv[1])
    names = sys.argv[2:] or list(scenarios)
    if os.environ.get("BRENMOOR_ENDING_INNER"):
        sys.exit(run_scenario(rundir, names[0], scenarios))
    # Each scenario on a virtual display of its own, through the harness
    # every end-to-end run shares: it bounds the run and tries again on a
    # fresh server when none could be started or the game could not use it.
    library = os.path.join(HERE, "..", "..", "scripts", "lib", "xvfb.sh")
    env = dict(os.environ, BRENMOOR_ENDING_INNER="1")
    failures = 0
    for name in names:
        status = subprocess.run(["bash", "-c", '. "$0"; scenario=$1; shift; run_on_fresh_server 120 "$@"',
                                 library, name, sys.executable, os.path.realpath(script), rundir, name],
                                env=env).returncode
        failures += status != 0
    if failures:
        print("%d failure(s)" % failures)
        sys.exit(1)
    print("All ending scenarios passed.")


if __name__ == "__main__":
    main()
