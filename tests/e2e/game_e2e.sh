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
#
# Each scenario gets an X server of its own, so the second never meets the
# first game's window or keyboard grab. A scenario that could not get its
# display is tried again. BRENMOOR_E2E_TIME_FACTOR (default 1) stretches every
# time limit.
set -u
. "$(dirname "$(realpath "$0")")/../../scripts/lib/xvfb.sh"

kind=$1
game=$(realpath "$2")
rundir=$(realpath "$3")
scenario=${4:-}
failures=0

if [ -z "$scenario" ]; then
    for which in esc term; do
        scenario=$kind-$which
        run_on_fresh_server 90 bash "$0" "$kind" "$game" "$rundir" "$which" || failures=$((failures + 1))
    done
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "Both scenarios ended with status 0."
    exit 0
fi

# One scenario, on the display given.
scenario=$kind-$scenario
work=$(mktemp -d)
runner=
# Kills the game and the timeout that runs it.
kill_game() {
    local child
    for child in $(pgrep -P "$runner"); do
        kill -KILL "$child" 2>/dev/null
    done
    kill -KILL "$runner" 2>/dev/null
}
# Whatever fails, no game outlives the scenario.
trap '[ -n "$runner" ] && kill_game; rm -rf "$work"' EXIT
mkdir "$work/nobin"    # the game's PATH: no xmessage, so no message box waits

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

dir="$work/$scenario"
cp -r "$rundir" "$dir"
cp "$game" "$dir/game"
cd "$dir" || exit 1

# The game and its timeout die with this script, however that ends.
PATH="$work/nobin" /usr/bin/setpriv --pdeathsig KILL /usr/bin/timeout "$(scaled 30)" \
    /usr/bin/setpriv --pdeathsig KILL ./game >stdout.log 2>stderr.log &
runner=$!

# The window exists before the mode is set; wait until it has the mode's
# size and is shown.
wid=""
window_shown() {
    wid=$(find_game_window)
    [ -n "$wid" ] || gone "$runner"
}
wait_until 20 window_shown
if [ -z "$wid" ] && display_lost stderr.log; then
    exit 75    # the server went away: the caller tries again
fi
# Under heavy load a fresh server now and then refuses the full-screen mode
# for as long as it runs (about one start in a hundred, with no reason
# given); the game reports it and ends, and a fresh server is tried.
if [ -z "$wid" ] && grep -q "^Failed to set video mode" stdout.log; then
    exit 75
fi
[ -n "$wid" ] || fail "no 800 x 600 game window: $(xwininfo -root -tree | grep -E '^     0x')"
grep -qx 'Starting Brenmoor ...' stdout.log || fail "no start-up line on the console"
# It must keep running by itself: only to show that it does not end within
# a second, not to wait for anything.
sleep 1
kill -0 "$runner" 2>/dev/null || fail "the game ended on its own"

case $scenario in
*-esc)
    child=$(pgrep -P "$runner" | head -n 1)
    if [ -n "$child" ]; then check_frame_sleeps "$child"; else fail "no game process"; fi
    # Held until the game has gone: a frame loop slowed down by load could
    # miss a short press.
    if [ -n "$wid" ]; then
        xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
        xdotool keydown Escape
    fi
    wait_gone "$runner" 5
    ended=$?
    xdotool keyup Escape 2>/dev/null
    ;;
*-term)
    child=$(pgrep -P "$runner" | head -n 1)
    if [ -n "$child" ]; then kill -TERM "$child"; else fail "no game process"; fi
    wait_gone "$runner" 5
    ended=$?
    ;;
esac

if [ "$ended" -ne 0 ]; then
    fail "still running $(scaled 5) s after the request to end"
    kill_game
fi
wait "$runner"
status=$?
runner=
[ "$status" -eq 0 ] || fail "exit status $status"
if [ "$failures" -ne 0 ]; then
    echo "--- stdout"; cat stdout.log
    echo "--- stderr"; cat stderr.log
    exit 1
fi
