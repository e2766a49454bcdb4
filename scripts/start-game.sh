#!/bin/bash
# Starts the windowed game in the run directory given and exits with its
# status. Without a display it first starts a virtual X server for it, which
# only clients with its cookie may use, in a session of its own (see
# scripts/lib/xvfb.sh). Ctrl+C, closing the terminal (SIGHUP) and SIGTERM
# then end the game the way Esc ends it, whatever the moment: the launcher
# passes the request on, waits for the game to end, and only then ends the
# server. A request that comes before the game has been started ends the
# launcher instead, with status 0 as well.
#
#   start-game.sh RUN_DIR
#
# Not under `set -e`: Ctrl+C also kills whatever command the launcher runs
# at that moment, which must not end it before the game has ended.
set -uo pipefail

game=
requested=
# A request is noted, and passed on to the game once it has been started.
on_request() {
    requested=$1
    if [ -n "$game" ]; then
        kill -s "$1" "$game" 2>/dev/null
    fi
}
trap 'on_request HUP' HUP
trap 'on_request INT' INT
trap 'on_request TERM' TERM

# Ends the launcher with status 0 when a request has come.
end_if_requested() {
    if [ -n "$requested" ]; then
        exit 0
    fi
}

lib=$(dirname "$(realpath "$0")")/lib/xvfb.sh
end_if_requested
cd "$1" || exit 1
if [ -n "${DISPLAY:-}" ]; then
    # The quit signals stay blocked until the game takes them itself, from
    # the first line of its main: a request while it is still loading waits
    # for it rather than killing it.
    exec env --block-signal=INT,TERM,HUP ./brenmoor
fi
. "$lib" || { end_if_requested; exit 1; }
# Once the launcher ends, a request has nothing left to end.
trap "trap '' HUP INT TERM; xvfb_stop" EXIT

if ! xvfb_start --cookie; then
    end_if_requested
    echo "The virtual X server did not start." >&2
    exit 1
fi
# The game is looked at in a read that nothing answers (see below). Made
# again should a request have cut mkfifo short.
idle_fifo=$xvfb_dir/idle
until [ -p "$idle_fifo" ]; do
    mkfifo "$idle_fifo" 2>/dev/null
done
end_if_requested

# A background job of a script would ignore SIGINT and SIGQUIT and read from
# /dev/null: the game gets the terminal as it would in the foreground, and
# its quit signals blocked as above.
DISPLAY=$xvfb_display env --default-signal=INT,QUIT --block-signal=INT,TERM,HUP ./brenmoor <&0 &
game=$!
if [ -n "$requested" ]; then
    on_request "$requested"
fi

# Not the wait builtin: a signal that cuts it short can make bash lose the
# game's status, and then wait for ever for a child that is gone. The game is
# looked at ten times a second instead, in a read that times out (a trap
# still runs at once). A request is passed on again each time until the game
# is gone: the first may have reached the started job before it had become
# the game, and been lost.
exec {idle}<>"$idle_fifo"
while kill -0 "$game" 2>/dev/null; do
    read -r -t 0.1 -u "$idle" _
    if [ -n "$requested" ]; then
        kill -s "$requested" "$game" 2>/dev/null
    fi
done
exec {idle}>&-
# The game is gone, and with it what a request would end.
trap '' HUP INT TERM
status=0
wait "$game" || status=$?
# A request that killed the started job before it became the game ended it
# on request as well.
case $status in
129 | 130 | 143)
    end_if_requested
    ;;
esac
exit "$status"
