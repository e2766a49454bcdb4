# Virtual X servers for the launcher, the end-to-end tests and the benchmark,
# and the helpers the scripts that drive the game on them share. Sourced by
# bash scripts; it sets no shell options and works under `set -eu` too.
#
# BRENMOOR_E2E_TIME_FACTOR (default 1, fractions allowed) stretches every
# time limit that goes through `scaled`: sanitizer builds run slower.

brenmoor_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Prints SECONDS times the time factor, fractions kept.
scaled() {
    awk -v s="$1" -v f="${BRENMOOR_E2E_TIME_FACTOR:-1}" 'BEGIN { print s * f }'
}

# Prints SECONDS in whole milliseconds.
milliseconds() {
    awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }'
}

# Waits up to SECONDS (scaled) until COMMAND succeeds, polling; false when
# the time runs out first.
#   wait_until SECONDS COMMAND [ARGUMENT ...]
wait_until() {
    local limit start
    limit=$(milliseconds "$(scaled "$1")")
    shift
    start=$(date +%s%3N)
    until "$@"; do
        [ $(($(date +%s%3N) - start)) -ge "$limit" ] && return 1
        sleep 0.05
    done
    return 0
}

# True when process PID no longer runs.
gone() {
    ! kill -0 "$1" 2>/dev/null
}

# Waits up to SECONDS (scaled) for process PID to end; true when it has.
#   wait_gone PID SECONDS
wait_gone() {
    wait_until "$2" gone "$1"
}

# Counts a failure in $failures and says what failed, naming the scenario
# under way ($scenario) when there is one. A script that defines
# fail_details has it called afterwards (to show the game's output).
fail() {
    echo "FAIL${scenario:+ ($scenario)}: $*"
    failures=$((${failures:-0} + 1))
    if declare -F fail_details > /dev/null; then
        fail_details
    fi
    return 0
}

# True when the game's standard error (file ERR) says it could not use its
# display: the server went away under it. The run may be tried again.
display_lost() {
    grep -q -e "Authorization required" -e "cannot open display" "$1" 2> /dev/null
}

# Runs COMMAND under a virtual X server of its own (tests/e2e/with-xvfb.sh),
# for at most SECONDS (scaled), and tries again on a fresh server, up to four
# times, while it exits with 75: no server could be started, or the one it
# had went away. Returns the command's status; says why a run that ran out
# of time or was killed failed, and 1 after four runs without a server.
#   run_on_fresh_server SECONDS COMMAND [ARGUMENT ...]
run_on_fresh_server() {
    local limit status attempt
    limit=$(scaled "$1")
    shift
    for attempt in 1 2 3 4; do
        status=0
        timeout -k 5 "$limit" "$brenmoor_lib_dir/../../tests/e2e/with-xvfb.sh" "$@" || status=$?
        case $status in
        75)
            echo "(${scenario:+$scenario: }no usable display, trying again on a fresh server)"
            # Parallel runs that failed together do not retry in step.
            sleep 0.$((RANDOM % 9 + 1))
            continue ;;
        124)
            echo "FAIL${scenario:+ ($scenario)}: the run did not end within $limit s" ;;
        137)
            echo "FAIL${scenario:+ ($scenario)}: the run was killed (at the $limit s limit, or from outside)" ;;
        esac
        return "$status"
    done
    echo "FAIL${scenario:+ ($scenario)}: no usable virtual X server in 4 attempts"
    return 1
}

# The virtual X server of this shell, once xvfb_start has started it.
xvfb_pid=
xvfb_display=
xvfb_dir=

# Starts a virtual X server, one 800 x 600 screen of 24 bits, and sets
# xvfb_display (":N") and xvfb_pid. The server picks a free display number
# itself (-displayfd) and reports it only once it accepts connections, so
# parallel servers never race for a number nor meet one another. It runs in
# a session of its own, so that Ctrl+C or a hang-up in the terminal never
# reaches it, and it is sent TERM when this shell dies, even one killed
# outright. Its root window keeps X's default pattern, so a screenshot never
# mistakes the bare server for a black game screen.
#
# With --cookie only clients holding the cookie may connect: it is written to
# a file of its own, exported as XAUTHORITY. Without it any local client may.
#
# Returns 75, after the server's last words on standard error, when no server
# accepts connections within 20 s (scaled).
#   xvfb_start [--cookie]
xvfb_start() {
    local auth=() cookie= session=() number= limit start
    xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/brenmoor-xvfb.XXXXXX")
    if [ "${1:-}" = --cookie ]; then
        export XAUTHORITY=$xvfb_dir/Xauthority
        cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
        # The server takes every cookie of its file, whatever display the
        # entry names; clients look up the entry of their display, added
        # below once its number is known.
        xauth -q add :0 . "$cookie" 2> /dev/null
        auth=(-auth "$XAUTHORITY")
    fi
    # Under job control the server's job has a process group of its own
    # already, and setsid would fork: the server would then not be the child
    # this shell waits for and stops, and would outlive it.
    case $- in
    *m*) ;;
    *) session=(setsid) ;;
    esac
    "${session[@]}" setpriv --pdeathsig TERM Xvfb -displayfd 3 "${auth[@]}" -nolisten tcp \
        -screen 0 800x600x24 3> "$xvfb_dir/display" 2> "$xvfb_dir/server.log" &
    xvfb_pid=$!

    limit=$(milliseconds "$(scaled 20)")
    start=$(date +%s%3N)
    until read -r number < "$xvfb_dir/display" 2> /dev/null && [ -n "$number" ]; do
        if gone "$xvfb_pid" || [ $(($(date +%s%3N) - start)) -ge "$limit" ]; then
            echo "No virtual X server:" >&2
            tail -n 5 "$xvfb_dir/server.log" >&2
            return 75
        fi
        sleep 0.05
    done
    if [ -n "$cookie" ]; then
        xauth -q add ":$number" . "$cookie"
    fi
    xvfb_display=:$number
}

# Stops the server of xvfb_start, if any, and removes its files: TERM, which
# ends a server in a moment, and KILL for one still running 5 s later.
xvfb_stop() {
    local tries=0
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2> /dev/null || true
        while ! gone "$xvfb_pid" && [ "$tries" -lt 100 ]; do
            sleep 0.05
            tries=$((tries + 1))
        done
        kill -KILL "$xvfb_pid" 2> /dev/null || true
        wait "$xvfb_pid" 2> /dev/null || true
        xvfb_pid=
    fi
    if [ -n "$xvfb_dir" ]; then
        rm -rf "$xvfb_dir"
        xvfb_dir=
    fi
}
