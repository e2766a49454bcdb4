#!/bin/bash
# Runs a command under a virtual X server of its own (one 800 x 600 screen,
# 24 bits) and ends the server, and the command if it is still running, when
# the command ends or this script is stopped.
#
#   with-xvfb.sh COMMAND [ARGUMENT ...]
#
# Exits with the command's status, or with 75 when no server could be started
# within the time allowed (the caller may try again).
#
# The server picks a free display number itself (-displayfd) and reports it
# only once it accepts connections: parallel runs never race for a number nor
# meet one another's server, and no authorization cookie is needed. The root
# window keeps X's default pattern, so a screenshot never mistakes the bare
# server for a black game screen.
#
# BRENMOOR_E2E_TIME_FACTOR (default 1) stretches the time the server may take
# to start.
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/brenmoor-xvfb.XXXXXX")
server=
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
    if [ -n "$server" ]; then
        # A server ends in a moment on TERM; one that does not is killed.
        kill -TERM "$server" 2>/dev/null
        local tries=0
        while kill -0 "$server" 2>/dev/null && [ "$tries" -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        kill -KILL "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# A stop request ends the run through the cleanup above. The wait below is
# interrupted by the signal, so the trap runs at once.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server and the command die with this script even when it is killed
# outright and cannot clean up (parent death signal).
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp \
    3> "$work/display" 2> "$work/server.log" &
server=$!

limit=$(awk -v f="${BRENMOOR_E2E_TIME_FACTOR:-1}" 'BEGIN { printf "%d", 20 * f * 1000 }')
start=$(date +%s%3N)
number=
until read -r number < "$work/display" 2>/dev/null && [ -n "$number" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ $(( $(date +%s%3N) - start )) -ge "$limit" ]; then
        echo "with-xvfb: no virtual X server:" >&2
        tail -n 5 "$work/server.log" >&2
        exit 75
    fi
    sleep 0.05
done

DISPLAY=:$number setpriv --pdeathsig KILL "$@" &
command_pid=$!
wait "$command_pid"
exit $?
