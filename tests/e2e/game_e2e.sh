#!/bin/bash
# End-to-end test of a game program under a virtual X server: in a temporary
# copy of the run directory the game starts, prints its start-up line, opens
# its 800 x 600 window, and ends with status 0 within a few seconds, once on a
# held Esc and once on SIGTERM. The windowed program's window is titled
# "Collision Test"; the full-screen one covers the screen with a window of its
# own (the titled one stays unmapped). While it runs, its frame loop sleeps
# once a frame rather than in short rests.
#
# Usage: game_e2e.sh windowed|fullscreen <game program> <run directory>
set -u

kind=$1
game=$(realpath "$2")
rundir=$(realpath "$3")

if [ -z "${BRENMOOR_E2E_DISPLAY:-}" ]; then
    # Parallel runs of xvfb-run -a race for the same display number when they
    # all start their search at the same one; start at a random number.
    exec timeout 120 xvfb-run -a -n $((100 + RANDOM % 3000)) -s '-screen 0 800x600x24' \
        env BRENMOOR_E2E_DISPLAY=1 bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/nobin"    # the game's PATH: no xmessage, so no message box waits
failures=0

fail() {
    echo "FAIL ($scenario): $*"
    failures=$((failures + 1))
}

# Waits up to $2 seconds for process $1 to end; 0 when it ended.
wait_gone() {
    local pid=$1 deadline=$((SECONDS + $2))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
    return 0
}

# Prints the id of the game's shown 800 x 600 window, if there is one yet.
find_game_window() {
    local id
    if [ "$kind" = windowed ]; then
        for id in $(xdotool search --name '^Collision Test$' 2>/dev/null); do
            xwininfo -id "$id" | tr '\n' ' ' |
                grep -q 'Width: 800 .*Height: 600 .*Map State: IsViewable' && echo "$id" && return
        done
    else
        # A top-level window covering the screen.
        xwininfo -root -tree | awk '/^     0x/ && / 800x600\+0\+0 / { print $1; exit }'
    fi
}

# The frame loop sleeps until the next frame, about 60 times a second; rests
# of a millisecond until then would give up the CPU some 1000 times. Counts
# the main thread's voluntary switches of game process $1 over two seconds.
check_frame_sleeps() {
    local status="/proc/$1/task/$1/status" before after
    before=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$status")
    sleep 2
    after=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$status")
    [ -n "$before" ] && [ -n "$after" ] || { fail "no game process to watch"; return; }
    [ $((after - before)) -le 600 ] ||
        fail "the frame loop gave up the CPU $((after - before)) times in 2 s (at most 600 expected)"
}

run_scenario() {
    scenario=$kind-$1
    local dir="$work/$scenario"
    cp -r "$rundir" "$dir"
    cp "$game" "$dir/game"
    cd "$dir" || return

    PATH="$work/nobin" /usr/bin/timeout 30 ./game >stdout.log 2>stderr.log &
    local runner=$!

    # The window exists before the mode is set; wait until it has the mode's
    # size and is shown.
    local wid="" deadline=$((SECONDS + 10))
    while [ -z "$wid" ] && [ "$SECONDS" -lt "$deadline" ]; do
        wid=$(find_game_window)
        [ -n "$wid" ] || sleep 0.2
    done
    [ -n "$wid" ] || fail "no 800 x 600 game window: $(xwininfo -root -tree | grep -E '^     0x')"
    grep -qx 'Starting Brenmoor ...' stdout.log || fail "no start-up line on the console"
    # Let a few frames pass before asking it to end.
    sleep 1
    kill -0 "$runner" 2>/dev/null || fail "the game ended on its own"

    local game_pid
    game_pid=$(pgrep -P "$runner" | head -n 1)
    case $1 in
    esc)
        if [ -n "$game_pid" ]; then check_frame_sleeps "$game_pid"; else fail "no game process"; fi
        if [ -n "$wid" ]; then
            xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
            xdotool keydown Escape
            sleep 0.3
            xdotool keyup Escape
        fi
        ;;
    term)
        if [ -n "$game_pid" ]; then kill -TERM "$game_pid"; else fail "no game process"; fi
        ;;
    esac

    if ! wait_gone "$runner" 5; then
        fail "still running 5 s after the request to end"
        kill -KILL "$runner" 2>/dev/null
    fi
    wait "$runner"
    local status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    if [ "$failures" -ne 0 ]; then
        echo "--- stdout"; cat stdout.log
        echo "--- stderr"; cat stderr.log
    fi
    cd "$work" || return
}

run_scenario esc
run_scenario term

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "Both scenarios ended with status 0."
