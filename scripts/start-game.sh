#!/bin/bash
# Starts the windowed game in the run directory given and exits with its
# status. Without a display it first starts a virtual X server for it, which
# only clients with its cookie may use, in a session of its own (see
# scripts/lib/xvfb.sh). Ctrl+C, closing the terminal (SIGHUP) and SIGTERM
# then end the game the way Esc ends it: the launcher passes the request on,
# waits for the game to end, and only then ends the server.
#
#   start-game.sh RUN_DIR
set -euo pipefail
lib=$(dirname "$(realpath "$0")")/lib/xvfb.sh
cd "$1"
if [ -n "${DISPLAY:-}" ]; then
    exec ./brenmoor
fi
. "$lib"

game=
trap xvfb_stop EXIT
# A request to end that comes before the game runs ends the launcher; one
# that comes later is the game's to handle. The wait below is interrupted by
# the signal, so it is passed on at once.
on_request() {
    interrupted=1
    if [ -n "$game" ]; then
        kill -s "$1" "$game" 2>/dev/null || true
    else
        exit "$2"
    fi
}
trap 'on_request HUP 129' HUP
trap 'on_request INT 130' INT
trap 'on_request TERM 143' TERM

if ! xvfb_start --cookie; then
    echo "The virtual X server did not start." >&2
    exit 1
fi

# A background job of a script would ignore SIGINT and SIGQUIT and read from
# /dev/null: the game gets the terminal as it would in the foreground.
DISPLAY=$xvfb_display env --default-signal=INT,QUIT ./brenmoor <&0 &
game=$!
status=
while [ -z "$status" ]; do
    interrupted=
    code=0
    wait "$game" || code=$?
    # A signal cuts the wait short with 128 + its number: wait on.
    if [ -z "$interrupted" ] || [ "$code" -le 128 ]; then
        status=$code
    fi
done
exit "$status"
