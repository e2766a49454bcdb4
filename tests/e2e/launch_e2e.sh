#!/bin/bash
# End-to-end tests of odd ways the game gets launched. Each scenario runs the
# windowed game in a copy of the run directory with a main script of its own
# and expects exit status 0:
#   closed     standard output closed
#   pipe       standard output piped into a reader that stops after 10 bytes
#   hangup     SIGHUP while the script waits (the terminal was closed)
#   ctrl-c     without a display, through the launcher that run.sh uses:
#              SIGINT to the whole foreground process group, as Ctrl+C in
#              the terminal sends it
#
# Usage: launch_e2e.sh <run directory> <launcher>
set -u

rundir=$(realpath "$1")
launcher=$(realpath "$2")
factor=${BRENMOOR_E2E_TIME_FACTOR:-1}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL ($scenario): $*"
    failures=$((failures + 1))
    if [ -d "${dir:-}" ]; then
        echo "--- standard output:"; cat "$dir/out" 2>/dev/null
        echo "--- standard error (last lines):"; tail -n 15 "$dir/err" 2>/dev/null
    fi
}

# Seconds scaled for slow (sanitizer) builds.
scaled() {
    awk -v s="$1" -v f="$factor" 'BEGIN { print s * f }'
}

# Waits up to $2 seconds (scaled) for process $1 to end; true when it has.
wait_gone() {
    local pid=$1 end
    end=$(awk -v s="$(scaled "$2")" 'BEGIN { printf "%d", s * 1000 }')
    local start
    start=$(date +%s%3N)
    while kill -0 "$pid" 2>/dev/null; do
        [ $(( $(date +%s%3N) - start )) -ge "$end" ] && return 1
        sleep 0.05
    done
    return 0
}

# Waits up to $3 seconds (scaled) for file $1 to hold the text $2.
wait_output() {
    local end=$((SECONDS + ${3%.*} * ${factor%.*} + 1))
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.05
    done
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

# Waits for the game $1 to end within $2 seconds, and checks its status.
expect_end() {
    local pid=$1 status
    if ! wait_gone "$pid" "$2"; then
        fail "still running $(scaled "$2") s after it should have ended"
        # The launcher leads a process group of its own, with the game in it.
        kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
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

if [ -z "${BRENMOOR_E2E_DISPLAY:-}" ]; then
    run_ctrl_c
    # The others on a virtual display of their own, tried again when no
    # server could be started.
    with_xvfb=$(dirname "$(realpath "$0")")/with-xvfb.sh
    for attempt in 1 2 3 4; do
        timeout -k 5 "$(scaled 120)" "$with_xvfb" env BRENMOOR_E2E_DISPLAY=1 bash "$0" "$@"
        status=$?
        [ "$status" -eq 75 ] || break
        sleep 0.$((RANDOM % 9 + 1))
    done
    [ "$status" -eq 0 ] || failures=$((failures + 1))
else
    run_closed
    run_pipe
    run_hangup
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "All launch scenarios ended with status 0."
