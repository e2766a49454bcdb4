#!/usr/bin/env python3
"""End-to-end tests of a quit request at every moment of the game's start.

  windowed, fullscreen
      SIGTERM, SIGINT and SIGHUP sent to the program (brenmoor or
      brenmoor-fullscreen) at a sweep of moments from 5 ms after it started
      until its window is up, and, on a display that accepts the connection
      and never answers (a stopped X server), while the program waits for
      it: status 0 every time, and nothing of the game left
  launcher
      the launcher that run.sh uses without a display, Ctrl+C (SIGINT to its
      process group) and SIGHUP to its process group at a sweep of moments
      from the moment the game's process appears: the launcher ends within a
      few seconds with status 0, and nothing is left: no virtual X server,
      game or command

Each run of the sweep takes a handful of moments per signal, spread at
random over the span (printed, so that a failure can be told); runs after
runs cover it all.

Usage: early_quit_e2e.py RUN_DIR windowed|fullscreen
       early_quit_e2e.py RUN_DIR launcher LAUNCHER

Every time limit is multiplied by BRENMOOR_E2E_TIME_FACTOR (default 1).
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

from ending_e2e import FACTOR, WAIT_LIMIT, Failure, poll

HERE = os.path.dirname(os.path.realpath(__file__))
LIBRARY = os.path.join(HERE, "..", "..", "scripts", "lib", "xvfb.sh")
# Every process of a run carries this variable in its environment, with a
# value of the run's own: what is left is found by it.
MARK = "BRENMOOR_E2E_EARLY_QUIT"
SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
# How long the game may take to end once asked: it may be in the middle of
# starting the library, or stuck on a display that never answers (its
# deadline ends it a second after the request).
END_LIMIT = 3.0
# How long the launcher may take: the game's end, then the server's.
LAUNCHER_END_LIMIT = 6.0
# How long what was started may outlive its game (to be reaped).
LEFT_LIMIT = 1.5
# The script waits in a command, which must end with the game.
SCRIPT = 'FUNCTION Main\n    print "waiting\\n"\n    system "sleep 600"\nEND FUNCTION\n'
PROGRAMS = {"windowed": "./brenmoor", "fullscreen": "./brenmoor-fullscreen"}
# The exit status of a run whose display could not be used: tried again on a
# fresh server.
NO_DISPLAY = 75


def marked(value):
    """The processes (not zombies) whose environment holds MARK=value."""
    needle = ("%s=%s" % (MARK, value)).encode() + b"\0"
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                if needle not in f.read() + b"\0":
                    continue
            with open("/proc/%s/stat" % name) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    continue
            with open("/proc/%s/cmdline" % name, "rb") as f:
                found.append("%s %s" % (name, f.read().replace(b"\0", b" ").decode(errors="replace")))
        except OSError:
            pass
    return found


def threads(pid):
    """What each thread of process `pid` does: its state and where it waits."""
    described = []
    try:
        for task in sorted(os.listdir("/proc/%d/task" % pid)):
            with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/task/%s/wchan" % (pid, task)) as f:
                described.append("%s %s %s" % (task, state, f.read()))
    except OSError:
        pass
    return ", ".join(described)


def kill_marked(value):
    for line in marked(value):
        try:
            os.kill(int(line.split()[0]), signal.SIGKILL)
        except OSError:
            pass


def moments(span, first):
    """`first`, then one moment at random in each of four parts of the span
    [first, span), each part twice the one before it."""
    span = max(span, first * 8)
    bounds = [first + (span - first) * part for part in (0, 1 / 15, 3 / 15, 7 / 15, 1)]
    return [first] + [random.uniform(low, high) for low, high in zip(bounds, bounds[1:])]


def read_file(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


class Run:
    """One start of a program (or of the launcher) in a copy of the run
    directory, with SCRIPT as its main script."""

    def __init__(self, rundir, work):
        self.mark = uuid.uuid4().hex
        self.dir = tempfile.mkdtemp(dir=work)
        subprocess.run(["cp", "-rs", rundir + "/.", self.dir + "/"], check=True)
        shutil.rmtree(os.path.join(self.dir, "script"))
        os.makedirs(os.path.join(self.dir, "script"))
        with open(os.path.join(self.dir, "script", "main.tbs"), "w") as f:
            f.write(SCRIPT)
        self.env = dict(os.environ)
        self.env[MARK] = self.mark
        self.process = None

    def start(self, command, **options):
        with open(os.path.join(self.dir, "out"), "wb") as out, open(os.path.join(self.dir, "err"), "wb") as err:
            # Popen returns once the program has been executed.
            self.process = subprocess.Popen(command, cwd=self.dir, env=self.env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL, **options)
        return time.monotonic()

    def output(self):
        return read_file(os.path.join(self.dir, "out"))

    def details(self):
        err = read_file(os.path.join(self.dir, "err")).splitlines()
        return "--- console:\n%s--- standard error (last lines):\n%s" % (self.output()[-1000:], "\n".join(err[-10:]))

    def expect_end(self, limit):
        """The run ends within `limit` seconds (scaled) with status 0, and
        nothing it started is left."""
        if not poll(lambda: self.process.poll() is not None, limit):
            raise Failure("still running %.1f s after the request: %s" % (limit * FACTOR, "; ".join(marked(self.mark))))
        if self.process.returncode != 0:
            raise Failure("exit status %d" % self.process.returncode)
        if not poll(lambda: not marked(self.mark), LEFT_LIMIT):
            raise Failure("left running: %s" % "; ".join(marked(self.mark)))

    def clean(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        kill_marked(self.mark)
        shutil.rmtree(self.dir, ignore_errors=True)


def window_shown(kind):
    """True once the game's 800 x 600 window is up."""
    if kind == "windowed":
        found = subprocess.run(["xdotool", "search", "--name", "^Collision Test$"], capture_output=True, text=True)
        for wid in found.stdout.split():
            info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
            if "Width: 800" in info and "Height: 600" in info and "IsViewable" in info:
                return True
        return False
    # The full-screen program covers the screen with a top-level window.
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return any(line.startswith("     0x") and " 800x600+0+0 " in line for line in tree.splitlines())


def display_trouble(run):
    return "Failed to set video mode" in run.output() or "Failed to start game." in run.output()


def program_case(rundir, work, kind, sig, moment):
    """One start of the program, `sig` at `moment` seconds after it (or
    once its window is up, for None). The time the window took, if waited
    for."""
    run = Run(rundir, work)
    try:
        # The moments count from the program's start: when the dynamic
        # loader, having loaded and started the libraries, hands over to it
        # (before that no program can take a signal). The loader says so in
        # its trace.
        loader = os.path.join(run.dir, "loader")
        run.env.update(LD_DEBUG="libs", LD_DEBUG_OUTPUT=loader)
        run.start([PROGRAMS[kind]])
        trace = "%s.%d" % (loader, run.process.pid)
        limit = time.monotonic() + WAIT_LIMIT * FACTOR
        while "transferring control:" not in read_file(trace):
            if time.monotonic() > limit or run.process.poll() is not None:
                raise Failure("the program did not start\n" + run.details())
            time.sleep(0.0002)
        started = time.monotonic()
        took = None
        if moment is None:
            if not poll(lambda: window_shown(kind) or run.process.poll() is not None, WAIT_LIMIT) \
                    or run.process.poll() is not None:
                if display_trouble(run):
                    raise OSError("no usable display")
                raise Failure("no window came up (threads: %s)\n%s" % (threads(run.process.pid), run.details()))
            took = time.monotonic() - started
        else:
            time.sleep(max(0.0, started + moment - time.monotonic()))
        os.kill(run.process.pid, sig)
        try:
            run.expect_end(END_LIMIT)
        except Failure as failure:
            if run.process.returncode == 1 and display_trouble(run):
                raise OSError("no usable display")
            raise Failure("%s\n%s" % (failure, run.details()))
        # Gone from the server too, before the next start looks for its own.
        if moment is None and not poll(lambda: not window_shown(kind), 5):
            raise Failure("the window stayed up after the game ended")
        return took
    finally:
        run.clean()


def server_pid():
    """The virtual X server of DISPLAY: the one the harness that runs this
    script started beside it."""
    for child in children(os.getppid()):
        if os.path.basename(program_name(child)) == "Xvfb":
            return child
    raise Failure("no virtual X server found beside this script")


def program_sweep(rundir, kind):
    failures = 0

    def case(sig, moment, what=""):
        nonlocal failures
        name = "%s %s at %s%s" % (kind, sig.name, "window" if moment is None else "%.0f ms" % (moment * 1000), what)
        try:
            return program_case(rundir, work, kind, sig, moment), name
        except Failure as failure:
            print("FAIL (%s): %s" % (name, failure))
            failures += 1
            return None, None

    with tempfile.TemporaryDirectory(prefix="brenmoor-early-quit.") as work:
        for sig in SIGNALS:
            # Once the window is up first: the time it took is the span of
            # the sweep.
            took, name = case(sig, None)
            done = [name] if name else []
            for moment in moments(took or 0.2, 0.005):
                done.append(case(sig, moment)[1])
            print("ended with status 0, nothing left: " + ", ".join(name for name in done if name))
            sys.stdout.flush()

        # A display that accepts the connection and never answers.
        try:
            server = server_pid()
        except Failure as failure:
            print("FAIL (%s, stopped server): %s" % (kind, failure))
            return failures + 1
        os.kill(server, signal.SIGSTOP)
        try:
            for sig in SIGNALS:
                for moment in (0.005, random.uniform(0.02, 0.3)):
                    name = case(sig, moment, ", the server stopped")[1]
                    if name:
                        print("ended with status 0, nothing left: " + name)
        finally:
            os.kill(server, signal.SIGCONT)
    return failures


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(child) for child in f.read().split()]
    except OSError:
        return []


def program_name(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")[0].decode(errors="replace")
    except OSError:
        return ""


def server_ready(pids):
    """True when one of the processes is a virtual X server that accepts
    connections: it has written its display number (scripts/lib/xvfb.sh)."""
    for pid in pids:
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                args = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if "-auth" in args and args.index("-auth") + 1 < len(args):
            folder = os.path.dirname(args[args.index("-auth") + 1])
            if read_file(os.path.join(folder, "display")).strip():
                return True
    return False


def launcher_case(rundir, work, launcher, sig, moment):
    """The launcher without a display, `sig` to its process group `moment`
    seconds after the game's process appears."""
    run = Run(rundir, work)
    run.env.pop("DISPLAY", None)
    try:
        # A session of its own, as a terminal's shell gives each command
        # line; SIGINT as a terminal would deliver it, not ignored the way a
        # background job inherits it.
        run.start([launcher, run.dir], start_new_session=True)
        launcher_pid = run.process.pid
        # The server may take its 20 s to start, and the game comes a
        # moment after it has: looked at often only from then on, so that
        # the moment is close to the game's start without taking the CPU
        # the server needs.
        limit = time.monotonic() + 2 * WAIT_LIMIT * FACTOR
        appeared = None
        while appeared is None and time.monotonic() < limit and run.process.poll() is None:
            below = children(launcher_pid)
            # The job that becomes the game runs env, then the game.
            if any(program_name(child) in ("env", "./brenmoor") for child in below):
                appeared = time.monotonic()
            else:
                time.sleep(0.0005 if server_ready(below) else 0.02)
        if appeared is None:
            if run.process.poll() is not None and "The virtual X server did not start." in run.details():
                raise OSError("no virtual X server")
            raise Failure("no game process appeared\n" + run.details())
        time.sleep(max(0.0, appeared + moment - time.monotonic()))
        os.killpg(launcher_pid, sig)
        try:
            run.expect_end(LAUNCHER_END_LIMIT)
        except Failure as failure:
            raise Failure("%s\n%s" % (failure, run.details()))
    finally:
        run.clean()


def launcher_sweep(rundir, launcher):
    failures = 0
    with tempfile.TemporaryDirectory(prefix="brenmoor-early-quit.") as work:
        for sig in (signal.SIGINT, signal.SIGHUP):
            done = []
            for moment in moments(0.1, 0.0):
                name = "launcher, %s to its group %.1f ms after the game appeared" % (sig.name, moment * 1000)
                # A launch whose server did not start (a machine starved
                # for 20 s) is tried again, as every end-to-end run is.
                for attempt in range(4):
                    try:
                        launcher_case(rundir, work, launcher, sig, moment)
                        done.append("%.1f ms" % (moment * 1000))
                    except Failure as failure:
                        print("FAIL (%s): %s" % (name, failure))
                        failures += 1
                    except OSError as trouble:
                        print("(%s: %s, trying again)" % (name, trouble))
                        if attempt < 3:
                            continue
                        print("FAIL (%s): no virtual X server in 4 attempts" % name)
                        failures += 1
                    break
            print("launcher, %s: ended with status 0, nothing left, at %s" % (sig.name, ", ".join(done)))
            sys.stdout.flush()
    return failures


def main():
    # The programs get SIGINT as from a terminal, not ignored as a
    # background job of a shell would pass it on.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    rundir = os.path.realpath(sys.argv[1])
    kind = sys.argv[2]
    if kind == "launcher":
        failures = launcher_sweep(rundir, os.path.realpath(sys.argv[3]))
    elif os.environ.get("BRENMOOR_EARLY_QUIT_INNER"):
        try:
            failures = program_sweep(rundir, kind)
        except OSError as trouble:
            print("(%s)" % trouble)
            sys.exit(NO_DISPLAY)
    else:
        # On a virtual display of its own, through the harness every
        # end-to-end run shares: it bounds the run and tries again on a
        # fresh server when none could be started or the game could not use
        # it.
        env = dict(os.environ, BRENMOOR_EARLY_QUIT_INNER="1")
        status = subprocess.run(["bash", "-c", '. "$0"; scenario=$1; shift; run_on_fresh_server 240 "$@"',
                                 LIBRARY, kind, sys.executable, os.path.realpath(__file__), rundir, kind],
                                env=env).returncode
        sys.exit(status)
    if failures:
        print("%d failure(s)" % failures)
        sys.exit(1)
    print("Every quit request ended the %s with status 0." % ("launcher" if kind == "launcher" else "game"))


if __name__ == "__main__":
    main()
