#!/bin/bash
# Runs a command under a virtual X server of its own (one 800 x 600 screen,
# 24 bits; see scripts/lib/xvfb.sh) and ends the server, and the command if
# it is still running, when the command ends or this script is stopped. Any
# local client may use the server: no authorization cookie is needed.
#
#   with-xvfb.sh COMMAND [ARGUMENT ...]
#
# Exits with the command's status, or with 75 when no server could be started
# within the time allowed (the caller may try again).
#
# BRENMOOR_E2E_TIME_FACTOR (default 1) stretches the time the server may take
# to start.
set -u
. "$(dirname "$(realpath "$0")")/../../scripts/lib/xvfb.sh"

command_pid=

# Kills a process and every process below it, the lowest first.
kill_tree() {
    local child
    for child in $(pgrep -P "$1"); do
        kill_tree "$child"
    done
    kill -KILL "$1" 2>/dev/null
}

cleanup() {
    trap - EXIT INT TERM HUP
    if [ -n "$command_pid" ] && kill -0 "$command_pid" 2>/dev/null; then
        kill_tree "$command_pid"
    fi
    xvfb_stop
}
trap cleanup EXIT
# A stop request ends the run through the cleanup above. The wait below is
# interrupted by the signal, so the trap runs at once.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

xvfb_start || exit 75

# The command dies with this script even when it is killed outright and
# cannot clean up (parent death signal).
DISPLAY=$xvfb_display setpriv --pdeathsig KILL "$@" &
command_pid=$!
wait "$command_pid"
exit $?
