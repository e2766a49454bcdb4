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
#                 pictures), laid over the data folder; a link is copied as
#                 the file it points at, so a case can import a script of the
#                 data folder itself
#   remove        optional: paths of the run directory to delete before the
#                 game starts, one per line (to take data away)
#   bin/          optional: programs for the game's PATH (a stand-in xmessage)
#   status        optional: the exit status expected instead of 0
#   events        optional: "Name a b c" lines posted as game events before the
#                 game runs (needs the event-posting game as GAME)
#   actions       optional: what to do while the game runs, one per line:
#                   wait-output TEXT   until standard output holds TEXT
#                   wait-colour NAME R G B MIN MAX
#                                      takes screenshots (the last is kept as
#                                      NAME) until the share of pixels (in
#                                      percent) that have this colour is
#                                      within MIN to MAX
#                   sleep SECONDS      only to show that something does NOT
#                                      happen within a time; every check of
#                                      something that should happen waits
#                   key KEY SECONDS    hold a key (xdotool name) that long
#                   key-until KEY TEXT hold a key until standard output holds
#                                      TEXT
#                   key-until-exit KEY SECS
#                                      hold a key until the game ends; it
#                                      must end within SECS
#                   click              a left click in the middle of the window
#                   click-until SECS TEXT
#                                      click again and again until standard
#                                      output holds TEXT, within SECS
#                   output TEXT        standard output already holds TEXT
#                   no-output TEXT     standard output does not hold TEXT yet
#                   touch NAME         create file NAME in the game's working
#                                      directory: a script can wait for it
#                                      (through system) instead of guessing
#                                      how long the runner's checks take
#                   signal NAME        send the game a signal (INT, TERM)
#                   running            the game must still be running
#                   exit-within SECS   the game must end within SECS
#                   peak-memory-below MB
#                                      the game's peak resident memory so far
#                                      (VmHWM) is below MB megabytes
#                   shot NAME          screenshot of the display
#                   colour NAME R G B MIN MAX
#                                      share of screenshot NAME's pixels (in
#                                      percent) that have this colour
# Every time limit, given or built in, is multiplied by
# BRENMOOR_E2E_TIME_FACTOR (default 1): sanitizer builds run slower. The
# waiting steps poll up to their limit, so a loaded machine only makes them
# take longer. Without actions the script must end the game itself. Standard
# error (sound driver noise) is kept only for the failure report.
set -u
. "$(dirname "$(realpath "$0")")/../../scripts/lib/xvfb.sh"

if [ "${1:-}" != "--inner" ]; then
    game=$(realpath "$1")
    case_dir=$(realpath "$2")
    data_dir=$(realpath "$3")
    work=$(mktemp -d "${TMPDIR:-/tmp}/brenmoor-case.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # Each run has a virtual X server of its own. A run that could not get
    # one, or whose game could not open it, exits with 75 and is tried again.
    run_on_fresh_server 90 "$0" --inner "$game" "$case_dir" "$data_dir" "$work"
    exit
fi

game=$2
case_dir=$3
data_dir=$4
work=$5
run=$work/run
out=$work/stdout
err=$work/stderr
pid=

# A game left running by a failed step goes with the run.
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null' EXIT

# Unlike the end-to-end scripts' fail, this ends the run: later steps build
# on earlier ones.
fail() {
    # The game could not use the display: the server went away.
    if grep -q "Failed to start game." "$out" 2>/dev/null && display_lost "$err"; then
        exit 75
    fi
    echo "FAIL: $*"
    echo "--- standard output:"
    cat "$out"
    echo "--- standard error (last lines):"
    tail -n 20 "$err"
    exit 1
}

# The run directory, afresh for each run: the data folder (linked, never
# copied), the case's files over it, and the case's main script.
rm -rf "$run"
mkdir -p "$run"
cp -rs "$data_dir/." "$run/"
rm -rf "$run/script"
mkdir -p "$run/script"
if [ -d "$case_dir/files" ]; then
    cp -rL --remove-destination "$case_dir/files/." "$run/"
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
# unless the case brings programs of its own. The game dies with this script,
# however that ends.
mkdir -p "$work/bin"
if [ -d "$case_dir/bin" ]; then
    cp -r "$case_dir/bin/." "$work/bin/"
fi
(cd "$run" && PATH="$work/bin" exec /usr/bin/setpriv --pdeathsig KILL "$game") > "$out" 2> "$err" &
pid=$!

# How long a step waits for what it expects before it fails. Game time goes
# by frames, and a game starved of CPU draws fewer of them: a case that fades
# in and walks a player took over 20 s on a loaded 2-core machine. A longer
# limit costs a passing run nothing.
wait_limit=$(scaled 45)

# Polls a condition (a command) until it holds: false when $1 seconds pass
# first, or when the game has ended and one last look still finds it false.
poll() {
    local limit_ms start
    limit_ms=$(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')
    shift
    start=$(date +%s%3N)
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || { "$@"; return; }
        [ $(( $(date +%s%3N) - start )) -ge "$limit_ms" ] && return 1
        sleep 0.05
    done
}

has_output() {
    grep -qF -- "$1" "$out"
}

game_ended() {
    ! kill -0 "$pid" 2>/dev/null
}

# Why a wait for $1 failed.
missed() {
    if game_ended; then
        echo "the game ended before $1"
    else
        echo "no $1 within $wait_limit s"
    fi
}

# The game's window, found once (a search can take long on a loaded machine)
# and waited for up to the wait limit.
wid=
find_window() {
    wid=$(xdotool search --limit 1 --name "Collision Test" 2>/dev/null | head -n 1)
    [ -n "$wid" ]
}

focus_window() {
    [ -n "$wid" ] || poll "$wait_limit" find_window || fail "no game window"
    xdotool windowfocus "$wid" 2>/dev/null
}

click() {
    xdotool mousemove --window "$wid" 400 300
    # The game polls once per frame: hold the button over a few.
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

# Clicks unless standard output already holds $1; true once it does.
clicked_until() {
    has_output "$1" && return 0
    click
    has_output "$1"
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

# Takes screenshot $1 (kept for the failure report); true when colour $2 $3 $4
# covers $5 to $6 percent of it. The share is left in $share.
colour_within() {
    share="no screenshot"
    import -window root "$work/$1.png" 2>/dev/null || return 1
    share=$(colour_share "$work/$1.png" "$2" "$3" "$4")
    awk -v s="$share" -v lo="$5" -v hi="$6" 'BEGIN { exit !(s >= lo && s <= hi) }'
}

if [ -f "$case_dir/actions" ]; then
    while read -r action args; do
        case "$action" in
        ""|"#"*) ;;
        wait-output)
            poll "$wait_limit" has_output "$args" || fail "$(missed "'$args'")" ;;
        wait-colour)
            read -r name r g b min max <<< "$args"
            poll "$wait_limit" colour_within "$name" "$r" "$g" "$b" "$min" "$max" ||
                fail "$(missed "colour ($r,$g,$b) on $min to $max % of screenshot $name"), last seen $share %" ;;
        sleep)
            sleep "$args" ;;
        key)
            read -r name hold <<< "$args"
            focus_window
            xdotool keydown "$name"
            sleep "$hold"
            xdotool keyup "$name" ;;
        key-until)
            read -r name text <<< "$args"
            has_output "$text" && continue
            focus_window
            xdotool keydown "$name"
            poll "$wait_limit" has_output "$text"
            held=$?
            xdotool keyup "$name"
            [ "$held" -eq 0 ] || fail "$(missed "'$text'") while $name was held" ;;
        key-until-exit)
            read -r name limit <<< "$args"
            limit=$(scaled "$limit")
            focus_window
            xdotool keydown "$name"
            poll "$limit" game_ended
            held=$?
            xdotool keyup "$name" 2>/dev/null
            [ "$held" -eq 0 ] || fail "the game did not end within $limit s of $name" ;;
        click)
            focus_window
            click ;;
        click-until)
            read -r limit text <<< "$args"
            limit=$(scaled "$limit")
            has_output "$text" && continue
            focus_window
            poll "$limit" clicked_until "$text" || fail "no '$text' within $limit s of clicking" ;;
        output)
            has_output "$args" || fail "no '$args' yet" ;;
        no-output)
            has_output "$args" && fail "'$args' came too early" ;;
        touch)
            touch "$run/$args" ;;
        signal)
            kill -s "$args" "$pid" ;;
        running)
            kill -0 "$pid" 2>/dev/null || fail "the game is no longer running" ;;
        exit-within)
            limit=$(scaled "$args")
            poll "$limit" game_ended || fail "the game did not end within $limit s" ;;
        peak-memory-below)
            peak=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null)
            [ -n "$peak" ] || fail "the game is no longer running"
            [ "$peak" -lt "$args" ] || fail "peak resident memory $peak MB, expected below $args MB" ;;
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

limit=$(scaled 15)
poll "$limit" game_ended || fail "the game did not end within $limit s"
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
