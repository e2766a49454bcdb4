#!/bin/bash
# Starts the windowed game in the run directory given and exits with its
# status. Without a display it first starts a virtual X server for it, in a
# session of its own: Ctrl+C in the terminal then reaches the game alone,
# which ends the way Esc ends it, and the server is ended after the game.
#
#   start-game.sh RUN_DIR
set -euo pipefail
cd "$1"
if [ -n "${DISPLAY:-}" ]; then
    exec ./brenmoor
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/brenmoor-x.XXXXXX")
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# Ctrl+C is the game's to handle; the launcher only waits for it to end.
trap : INT

# Only clients with the cookie may use the server. The server takes every
# cookie of its file, whatever display the entry names.
export XAUTHORITY=$work/Xauthority
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q add :0 . "$cookie" 2>/dev/null
# The server picks a free display number itself and writes it once it
# accepts connections. It ends with the launcher, even one killed outright.
setsid setpriv --pdeathsig TERM Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 800x600x24 \
    3> "$work/display" 2> "$work/server.log" &
server=$!
display=
for _ in $(seq 200); do
    read -r display < "$work/display" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$display" ]; then
    echo "The virtual X server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
xauth -q add ":$display" . "$cookie"

status=0
DISPLAY=":$display" ./brenmoor || status=$?
exit "$status"
