#!/bin/bash
# End-to-end tests of odd ways the game gets launched. Each scenario runs the
# windowed game in a copy of the run directory with a main script of its own
# and expects exit status 0 unless said otherwise:
#   closed     standard output closed
#   pipe       standard output piped into a reader that stops after 10 bytes
#   hangup     SIGHUP while the script waits (the terminal was closed)
#   no-display a display that cannot be opened, through the launcher: "Failed
#              to start game." and exit status 1
#   ctrl-c     without a display, through the launcher that run.sh uses:
#              SIGINT to the whole foreground process group, as Ctrl+C in
#              the terminal sends it
#   launcher-hangup, launcher-term
#              the same with SIGHUP (the terminal was closed) and SIGTERM,
#              while the script waits in a command; nothing of the launch
#              (server, game, command) is left afterwards
#
# Usage: launch_e2e.sh <run directory> <launcher>
set -u
. "$(dirname "$(realpath "$0")")/../../scripts/lib/xvfb.sh"

rundir=$(realpath "$1")
launcher=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
scenario=

fail_details() {
    if [ -d "${dir:-}" ]; then
        echo "--- standard output:"; cat "$dir/out" 2>/dev/null
        echo "--- standard error (last lines):"; tail -n 15 "$dir/err" 2>/dev/null
    fi
}

has_text() {
    grep -qF -- "$2" "$1" 2>/dev/null
}

# Waits up to $3 seconds (scaled) for file $1 to hold the text $2.
wait_output() {
    wait_until "$3" has_text "$1" "$2"
}

# A run directory for the scenario $1: the staged one linked, with the main
# script $2.
prepare() {
    scenario=$1
    dir=$work/$scenario
    mkdir -p "$dir"
    cp -rs "$rundir/." "$dir/"
    rm -rf "$dir/script"
    mkdir -p "$dir/script"
    printf '%s\n' "$2" > "$dir/script/main.tbs"
}

# Waits for the game $1 to end within $2 seconds, and checks that its status
# is $3 (default 0).
expect_end() {
    local pid=$1 status
    if ! wait_gone "$pid" "$2"; then
        fail "still running $(scaled "$2") s after it should have ended"
        # The launcher leads a process group of its own, with the game in it.
        kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq "${3:-0}" ] || fail "exit status $status, expected ${3:-0}"
}

# The script ends the game by itself.
script_that_ends() {
    cat <<'TBS'
FUNCTION Main
    print "started\n"
    delay 500
    print "ending\n"
    endgame
END FUNCTION
TBS
}

# The script waits until the game is ended from outside.
script_that_waits() {
    cat <<'TBS'
FUNCTION Main
    print "waiting\n"
    delay 100000
END FUNCTION
TBS
}

run_closed() {
    prepare closed "$(script_that_ends)"
    (cd "$dir" && exec ./brenmoor >&- 2> err) &
    expect_end $! 15
}

run_pipe() {
    prepare pipe "$(script_that_ends)"
    mkfifo "$dir/fifo"
    (cd "$dir" && exec ./brenmoor > fifo 2> err) &
    local pid=$!
    head -c 10 < "$dir/fifo" > "$dir/out"
    expect_end "$pid" 15
}

run_hangup() {
    prepare hangup "$(script_that_waits)"
    (cd "$dir" && exec ./brenmoor > out 2> err) &
    local pid=$!
    wait_output "$dir/out" waiting 15 || fail "the script did not start"
    kill -HUP "$pid"
    expect_end "$pid" 1.5
    grep -qx "Script thread ended" "$dir/out" || fail "the game did not end the way Esc ends it"
}

run_ctrl_c() {
    prepare ctrl-c "$(script_that_waits)"
    # A session of its own, so that its process group stands for the
    # terminal's foreground group; SIGINT as a terminal would deliver it, not
    # ignored the way a background job inherits it.
    env -u DISPLAY setsid env --default-signal=INT "$launcher" "$dir" > "$dir/out" 2> "$dir/err" &
    local pid=$!
    wait_output "$dir/out" waiting 20 || fail "the game did not start"
    kill -INT -- "-$pid"
    expect_end "$pid" 3
    grep -qx "Script thread ended" "$dir/out" || fail "the game did not end the way Esc ends it"
}

# Prints process $1 and every process below it.
process_tree() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1"); do
        process_tree "$child"
    done
}

# Prints those of the processes $@ that still run, each with its command.
still_running() {
    local pid
    for pid in "$@"; do
        ps -o pid=,args= -p "$pid" 2>/dev/null
    done
}

# A tree of the launcher, the server, the game and a command the script
# waits in (the shell of `system`, and the sleep below it).
launch_tree_complete() {
    tree=$(process_tree "$1")
    [ "$(echo "$tree" | wc -l)" -ge 4 ] && still_running $tree | grep -q "sleep 60"
}

tree_gone() {
    [ -z "$(still_running $tree)" ]
}

# Without a display, through the launcher: the script waits in a command
# when signal $2 goes to $3 (the launcher's process group, or the launcher
# alone). The game ends the way Esc ends it, with status 0, and nothing the
# launch started is left: no server, game or command.
run_launcher_signal() {
    local signal=$2 target=$3 tree= left
    prepare "$1" 'FUNCTION Main
    print "waiting\n"
    system "sleep 60"
END FUNCTION'
    # A session of its own, as a terminal's shell gives each command line.
    env -u DISPLAY setsid "$launcher" "$dir" > "$dir/out" 2> "$dir/err" &
    local pid=$!
    wait_output "$dir/out" waiting 20 || fail "the game did not start"
    wait_until 10 launch_tree_complete "$pid" ||
        fail "no server, game and command below the launcher: $(still_running $tree)"
    case $target in
    group) kill -s "$signal" -- "-$pid" ;;
    launcher) kill -s "$signal" "$pid" ;;
    esac
    expect_end "$pid" 3
    grep -qx "Script thread ended" "$dir/out" || fail "the game did not end the way Esc ends it"
    # An ended process may take a moment to be reaped by its new parent.
    if ! wait_until 2 tree_gone; then
        left=$(still_running $tree)
        fail "left running: $left"
        kill -KILL $(echo "$left" | awk '{ print $1 }') 2>/dev/null
    fi
}

# A display that cannot be opened: the game says so and exits with status 1,
# and so does the launcher, which starts no server when a display is set.
run_no_display() {
    prepare no-display "$(script_that_ends)"
    DISPLAY=$dir/no-server:0 "$launcher" "$dir" > "$dir/out" 2> "$dir/err" &
    expect_end $! 15 1
    grep -qx "Failed to start game." "$dir/out" || fail "no \"Failed to start game.\""
}

if [ -z "${BRENMOOR_E2E_DISPLAY:-}" ]; then
    run_no_display
    run_ctrl_c
    run_launcher_signal launcher-hangup HUP group
    run_launcher_signal launcher-term TERM launcher
    # The others on a virtual display of their own, tried again when no
    # server could be started.
    scenario=
    run_on_fresh_server 120 env BRENMOOR_E2E_DISPLAY=1 bash "$0" "$@" || failures=$((failures + 1))
else
    run_closed
    run_pipe
    run_hangup
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "All launch scenarios ended as expected."
