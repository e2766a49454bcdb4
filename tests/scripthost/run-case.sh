#!/bin/bash
# Runs the game on one script case and compares what it prints with the case's
# expected output.
#
#   run-case.sh GAME CASE_DIR DATA_DIR
#
# The case folder holds:
#   main.tbs      the main script (leave it out for a game without one)
#   expected.txt  the exact standard output expected; a line that starts
#                 with "~ " is a regular expression for its line instead
#   files/        optional: more files for the run directory (imports, maps,
#                 pictures), laid over the data folder
#   remove        optional: paths of the run directory to delete before the
#                 game starts, one per line (to take data away)
#   bin/          optional: programs for the game's PATH (a stand-in xmessage)
#   status        optional: the exit status expected instead of 0
#   events        optional: "Name a b c" lines posted as game events before the
#                 game runs (needs the event-posting game as GAME)
#   actions       optional: what to do while the game runs, one per line:
#                   wait-output TEXT   until standard output holds TEXT
#                   sleep SECONDS
#                   key KEY SECONDS    hold a key (xdotool name) that long
#                   click              a left click in the middle of the window
#                   output TEXT        standard output already holds TEXT
#                   no-output TEXT     standard output does not hold TEXT yet
#                   signal NAME        send the game a signal (INT, TERM)
#                   running            the game must still be running
#                   exit-within SECS   the game must end within SECS (times
#                                      BRENMOOR_E2E_TIME_FACTOR, default 1)
#                   shot NAME          screenshot of the display
#                   colour NAME R G B MIN MAX
#                                      share of the screenshot's pixels (in
#                                      percent) that have this colour
# Without actions the script must end the game itself. Standard error (sound
# driver noise) is kept only for the failure report.
set -u

if [ "${1:-}" != "--inner" ]; then
    game=$(realpath "$1")
    case_dir=$(realpath "$2")
    data_dir=$(realpath "$3")
    work=$(mktemp -d "${TMPDIR:-/tmp}/brenmoor-case.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # Parallel runs of xvfb-run -a can race for the same display number: the
    # server then fails to start, or the game meets another run's server and
    # is refused. Each run starts its search at a random number, and tries
    # again when the display was not usable (the inner run exits with 75).
    for attempt in 1 2 3 4; do
        rm -rf "$work/run"
        timeout -k 5 60 xvfb-run -a -n $((100 + RANDOM % 3000)) -s '-screen 0 800x600x24' \
            "$0" --inner "$game" "$case_dir" "$data_dir" "$work" 2> "$work/xvfb.err"
        status=$?
        if [ "$status" -eq 75 ] || grep -q "Xvfb failed to start" "$work/xvfb.err"; then
            sleep 0.$((RANDOM % 9 + 1))
            continue
        fi
        cat "$work/xvfb.err" >&2
        exit $status
    done
    echo "Xvfb did not start" >&2
    exit 1
fi

game=$2
case_dir=$3
data_dir=$4
work=$5
run=$work/run
out=$work/stdout
err=$work/stderr

fail() {
    # The game could not use the display: another run's server.
    if grep -q "Failed to start game." "$out" 2>/dev/null &&
        grep -q -e "Authorization required" -e "cannot open display" "$err" 2>/dev/null; then
        [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
        exit 75
    fi
    echo "FAIL: $*"
    echo "--- standard output:"
    cat "$out"
    echo "--- standard error (last lines):"
    tail -n 20 "$err"
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

# The run directory: the data folder (linked, never copied), the case's files
# over it, and the case's main script.
mkdir -p "$run"
cp -rs "$data_dir/." "$run/"
rm -rf "$run/script"
mkdir -p "$run/script"
if [ -d "$case_dir/files" ]; then
    cp -r --remove-destination "$case_dir/files/." "$run/"
fi
if [ -f "$case_dir/main.tbs" ]; then
    cp "$case_dir/main.tbs" "$run/script/main.tbs"
fi
if [ -f "$case_dir/events" ]; then
    cp "$case_dir/events" "$run/events"
fi
if [ -f "$case_dir/remove" ]; then
    while read -r path; do
        [ -n "$path" ] && rm -rf "${run:?}/$path"
    done < "$case_dir/remove"
fi
expected_status=0
if [ -f "$case_dir/status" ]; then
    read -r expected_status < "$case_dir/status"
fi

# A PATH without xmessage, so that a message box prints instead of waiting,
# unless the case brings programs of its own.
mkdir -p "$work/bin"
if [ -d "$case_dir/bin" ]; then
    cp -r "$case_dir/bin/." "$work/bin/"
fi
(cd "$run" && PATH="$work/bin" exec "$game") > "$out" 2> "$err" &
pid=$!

window() {
    xdotool search --sync --limit 1 --name "Collision Test" 2>/dev/null | head -n 1
}

# Waits up to $1 seconds for the game to end; true when it has.
wait_exit() {
    local end start
    end=$(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')
    start=$(date +%s%3N)
    while kill -0 "$pid" 2>/dev/null; do
        if [ $(( $(date +%s%3N) - start )) -ge "$end" ]; then
            return 1
        fi
        sleep 0.05
    done
    return 0
}

colour_share() {
    # Percent of the picture's pixels that have exactly the colour R G B.
    local picture=$1 r=$2 g=$3 b=$4
    /usr/bin/convert "$picture" -alpha off -depth 8 -format %c histogram:info:- |
        awk -v r="$r" -v g="$g" -v b="$b" '
            {
                count = $1; sub(":", "", count)
                line = $0; sub(/^[^(]*\(/, "", line); sub(/\).*$/, "", line)
                gsub(/ /, "", line); split(line, c, ",")
                total += count
                if (c[1] == r && c[2] == g && c[3] == b) hit += count
            }
            END { printf "%.2f\n", total ? 100 * hit / total : 0 }'
}

if [ -f "$case_dir/actions" ]; then
    while read -r action args; do
        case "$action" in
        ""|"#"*) ;;
        wait-output)
            waited=0
            until grep -qF -- "$args" "$out"; do
                kill -0 "$pid" 2>/dev/null || fail "game ended before printing '$args'"
                [ "$waited" -ge 200 ] && fail "no '$args' within 10 s"
                sleep 0.05
                waited=$((waited + 1))
            done ;;
        sleep)
            sleep "$args" ;;
        key)
            read -r name hold <<< "$args"
            wid=$(window)
            [ -n "$wid" ] || fail "no game window"
            xdotool windowfocus "$wid" 2>/dev/null
            xdotool keydown "$name"
            sleep "$hold"
            xdotool keyup "$name" ;;
        click)
            wid=$(window)
            [ -n "$wid" ] || fail "no game window"
            xdotool windowfocus "$wid" 2>/dev/null
            xdotool mousemove --window "$wid" 400 300
            # The game polls once per frame: hold the button over a few.
            xdotool mousedown 1
            sleep 0.1
            xdotool mouseup 1 ;;
        output)
            grep -qF -- "$args" "$out" || fail "no '$args' yet" ;;
        no-output)
            grep -qF -- "$args" "$out" && fail "'$args' came too early" ;;
        signal)
            kill -s "$args" "$pid" ;;
        running)
            kill -0 "$pid" 2>/dev/null || fail "the game is no longer running" ;;
        exit-within)
            # Sanitizer builds run slower: they stretch the limit by a factor.
            limit=$(awk -v s="$args" -v f="${BRENMOOR_E2E_TIME_FACTOR:-1}" 'BEGIN { print s * f }')
            wait_exit "$limit" || fail "the game did not end within $limit s" ;;
        shot)
            import -window root "$work/$args.png" || fail "screenshot $args failed" ;;
        colour)
            read -r name r g b min max <<< "$args"
            share=$(colour_share "$work/$name.png" "$r" "$g" "$b")
            awk -v s="$share" -v lo="$min" -v hi="$max" 'BEGIN { exit !(s >= lo && s <= hi) }' ||
                fail "screenshot $name: colour ($r,$g,$b) covers $share %, expected $min to $max %" ;;
        *)
            fail "unknown action '$action'" ;;
        esac
    done < "$case_dir/actions"
fi

wait_exit 15 || fail "the game did not end"
wait "$pid"
status=$?
pid=
[ "$status" -eq "$expected_status" ] || fail "exit status $status, expected $expected_status"

# A line of expected.txt that starts with "~ " is an extended regular
# expression for its line (for text that depends on timing); every other line
# must match exactly.
matches() {
    awk -v expected="$1" '
        BEGIN {
            while ((getline line < expected) > 0) want[++n] = line
        }
        {
            got[++m] = $0
        }
        END {
            if (n != m) exit 1
            for (i = 1; i <= n; ++i) {
                if (substr(want[i], 1, 2) == "~ ") {
                    if (got[i] !~ substr(want[i], 3)) exit 1
                } else if (got[i] != want[i]) {
                    exit 1
                }
            }
        }' "$2"
}
if ! matches "$case_dir/expected.txt" "$out"; then
    diff -u "$case_dir/expected.txt" "$out"
    fail "standard output differs from expected.txt"
fi
echo "PASS"
