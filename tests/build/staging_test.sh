#!/bin/bash
# The run directory's staging, as the stage_data target runs it on every
# build, on a small data folder: what data/ gains or changes is copied, what
# it loses is removed with the folders that emptied, and what the user put
# into the run directory stays. Every name the file system allows stages on
# every build, not only the first. What is neither a file nor a folder is
# skipped, and a staging cut short anywhere is mended by the next build.
#   staging_test.sh <source dir>
# A project of its own takes the build's staging target, in a folder whose
# path holds a space, a non-ASCII letter and a `$`, beside a data folder made
# here.
set -euo pipefail
source="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
project="$work/src dir 装 \$HOME"
build="$work/build"
data="$project/data" run="$build/run"
mkdir -p "$project" "$data"
ln -s "$source/cmake" "$project/cmake"
ln -s "$source/scripts" "$project/scripts"
cat > "$project/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(StagingTest NONE)
set(BRENMOOR_DATA_DIR "${CMAKE_SOURCE_DIR}/data")
set(BRENMOOR_RUN_DIR "${CMAKE_BINARY_DIR}/run")
include(cmake/StageData.cmake)
END
if ! cmake -S "$project" -B "$build" >"$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    exit 1
fi
failures=0

# stage <which build>
stage() {
    # A deadline, so that a step that waits (on a FIFO) fails rather than hangs.
    if ! timeout 300 cmake --build "$build" --target stage_data >"$work/stage.log" 2>&1; then
        echo "FAIL: the $1 build failed:"
        grep -v '^g\?make' "$work/stage.log" | tail -n 8
        failures=$((failures + 1))
    fi
}
# has <path under run> <content> [why], or lacks <path under run> [why]
has() {
    if [ ! -f "$run/$1" ] || [ "$(cat "$run/$1")" != "$2" ]; then
        printf 'FAIL: run/%q should hold "%s"%s\n' "$1" "$2" "${3:+ ($3)}"
        failures=$((failures + 1))
    fi
}
lacks() {
    if [ -e "$run/$1" ]; then
        printf 'FAIL: run/%q should be gone%s\n' "$1" "${2:+ ($2)}"
        failures=$((failures + 1))
    fi
}

# A run directory that the build staged before its record could hold every
# name: one "<SHA-256> <path>" a line. What it lists and data/ lacks goes,
# unless it was saved over since.
mkdir -p "$run/image/旧"
echo gone > "$run/image/旧/旧.bmp"
echo gone > "$run/gone.bmp"
echo saved > "$run/saved.bmp"
{
    for file in image/旧/旧.bmp gone.bmp saved.bmp; do
        echo "$(echo gone | sha256sum | cut -d' ' -f1) $file"
    done
} > "$build/staged-data.txt"

mkdir -p "$data/maps" "$data/image/object/old" "$data/image/gui"
echo demo > "$data/maps/demo.map"
echo rock > "$data/image/object/rock.bmp"
echo tree > "$data/image/object/old/tree.bmp"
echo panel > "$data/image/gui/panel.bmp"
echo notes > "$data/.notes"

# Names that CMake's lists, its manifest reading or a shell would take apart.
odd=(
    "装饰.bmp"
    "with space.bmp"
    "semi;colon.bmp"
    "[open.bmp"
    "close].bmp"
    "[both].bmp"
    '$dollar ${HOME}.bmp'
    "single'quote.bmp"
    'double"quote.bmp'
    "#hash.bmp"
    'back\slash.bmp'
    "-leading-dash.bmp"
    $'new\nline.bmp'
    $'latin1 caf\xe9.bmp'
    "star*question?.bmp"
    "图片;[x] #2/装饰 \$x.bmp"
)
for i in "${!odd[@]}"; do
    mkdir -p "$(dirname "$data/${odd[i]}")"
    echo "odd $i" > "$data/${odd[i]}"
done

stage first
has maps/demo.map demo
has image/object/old/tree.bmp tree
has .notes notes
lacks gone.bmp "listed by the older record and not in data/"
lacks image/旧 "listed by the older record and emptied"
has saved.bmp saved "listed by the older record but saved over"
for i in "${!odd[@]}"; do
    has "${odd[i]}" "odd $i" "first build"
done

# Again unchanged, and once more with each of them changed in data/.
stage second
for i in "${!odd[@]}"; do
    has "${odd[i]}" "odd $i" "second build"
done
for i in "${!odd[@]}"; do
    echo "odd $i changed" > "$data/${odd[i]}"
done
stage third
for i in "${!odd[@]}"; do
    has "${odd[i]}" "odd $i changed" "changed in data/"
done

# The user's own files in the run directory: a map saved beside the demo, a
# picture in a folder that data/ is about to lose, files with odd names and a
# staged picture the user saved over.
mkdir -p "$run/programs" "$run/maps" "$run/图片;[x] #2"
echo mine > "$run/maps/mine.map"
echo program > "$run/programs/brenmoor"
echo drawn > "$run/image/gui/panel.bmp"
mkdir -p "$run/image/object/old/kept"
echo sketch > "$run/image/object/old/kept/sketch.bmp"
echo mine > "$run/mine 装;[x] \$y.map"
echo mine > "$run/图片;[x] #2/mine.bmp"
echo drawn > "$run/[both].bmp"

# data/ loses files and a folder, changes one and gains one; every odd name
# leaves it.
rm "$data/image/object/rock.bmp" "$data/.notes" "$data/image/gui/panel.bmp"
rm -r "$data/image/object/old"
echo demo2 > "$data/maps/demo.map"
mkdir -p "$data/sound"
echo bang > "$data/sound/bang.wav"
for name in "${odd[@]}"; do
    rm "$data/$name"
done
stage fourth
lacks image/object/rock.bmp "removed from data/"
lacks .notes "removed from data/"
lacks image/object/old/tree.bmp "its folder left data/"
has image/object/old/kept/sketch.bmp sketch "the user's file in a folder data/ lost"
has image/gui/panel.bmp drawn "saved over after staging: the user's now"
has maps/mine.map mine "the user's map"
has programs/brenmoor program "not staged"
has maps/demo.map demo2 "changed in data/"
has sound/bang.wav bang "new in data/"
for i in "${!odd[@]}"; do
    [ "${odd[i]}" = "[both].bmp" ] || lacks "${odd[i]}" "removed from data/"
done
has "[both].bmp" drawn "saved over after staging: the user's now"
has "mine 装;[x] \$y.map" mine "the user's file"
has "图片;[x] #2/mine.bmp" mine "the user's file in a folder data/ lost"

# A folder that data/ lost goes once staging empties it.
rm -r "$data/sound"
stage fifth
lacks sound "its only file left data/"

# A path that was a file in data/ and is now a folder.
rm "$data/maps/demo.map"
mkdir -p "$data/maps/demo.map"
echo inner > "$data/maps/demo.map/inner"
stage sixth
has maps/demo.map/inner inner "a file became a folder"
has maps/mine.map mine "the user's map"

# And back: the folder that staging empties makes way for the file.
rm -r "$data/maps/demo.map"
echo demo3 > "$data/maps/demo.map"
stage seventh
has maps/demo.map demo3 "a folder became a file"

# A folder linked into data/ stages as if it were there; a link back up the
# tree is not followed round.
mkdir -p "$work/shared"
echo shared > "$work/shared/boom.wav"
ln -s "$work/shared" "$data/sound"
ln -s .. "$data/maps/up"
stage eighth
has sound/boom.wav shared "in a linked folder"
lacks maps/up/maps "a link back up the tree"

# What is neither a file nor a folder is skipped with a line naming it, and the
# rest stages: an editor's lock (a link to a name that does not exist), a
# FIFO (where a staged file was) and a socket.
mkdir -p "$data/script"
echo main > "$data/script/main.tbs"
echo piped > "$data/pipe.bmp"
stage ninth
rm "$data/pipe.bmp"
mkfifo "$data/pipe.bmp"
ln -s user@host.1234:1700000000 "$data/script/.#main.tbs"
(cd "$data" && python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("game.sock")')
stage tenth
has script/main.tbs main "beside an editor's lock"
for name in "script/.#main.tbs" pipe.bmp game.sock; do
    lacks "$name" "neither a file nor a folder in data/"
    if [ "$(grep -cF "Skipped $data/$name: " "$work/stage.log")" != 1 ]; then
        printf 'FAIL: no line (or more than one) says %q is skipped:\n' "$name"
        grep -v '^g\?make' "$work/stage.log" | tail -n 8
        failures=$((failures + 1))
    fi
done
rm "$data/pipe.bmp" "$data/script/.#main.tbs" "$data/game.sock"

# The same for a file that goes, or becomes a FIFO or a folder, between the
# listing of data/ and its copy: the step (as the target runs it) changes it
# as it opens it. The copy an earlier build staged goes too.
mkdir -p "$data/race"
for name in gone.bmp pipe.bmp folder.bmp kept.bmp; do
    echo "$name" > "$data/race/$name"
done
stage eleventh
for name in gone.bmp pipe.bmp folder.bmp kept.bmp; do
    echo "$name changed" > "$data/race/$name"
done
racer=$(cat <<'END'
import os, runpy, sys
script, data, run, record = sys.argv[1:]
race = os.fsencode(data) + b"/race/"
done = set()
def swap(event, details):
    if event != "open" or not isinstance(details[0], (str, bytes)) or details[2] & (os.O_WRONLY | os.O_RDWR):
        return
    path = os.fsencode(details[0])
    name = path[len(race):] if path.startswith(race) else None
    if name in (b"gone.bmp", b"pipe.bmp", b"folder.bmp") and name not in done:
        done.add(name)
        os.remove(path)
        if name == b"pipe.bmp":
            os.mkfifo(path)
        elif name == b"folder.bmp":
            os.mkdir(path)
sys.addaudithook(swap)
sys.argv = [script, data, run, record]
runpy.run_path(script, run_name="__main__")
END
)
if ! timeout 300 python3 -I -S -c "$racer" "$source/scripts/stage-data.py" \
        "$data" "$run" "$build/staged-data.nul" >"$work/stage.log" 2>&1; then
    echo "FAIL: staging failed when files changed while it ran:"
    tail -n 8 "$work/stage.log"
    failures=$((failures + 1))
fi
has race/kept.bmp "kept.bmp changed" "beside files that changed while staging ran"
for name in gone.bmp pipe.bmp folder.bmp; do
    lacks "race/$name" "not a file in data/ by the time it was copied"
    if [ "$(grep -cF "Skipped $data/race/$name: " "$work/stage.log")" != 1 ]; then
        printf 'FAIL: no line (or more than one) says race/%q is skipped:\n' "$name"
        tail -n 8 "$work/stage.log"
        failures=$((failures + 1))
    fi
done
rm -r "$data/race"

# A staging cut short, wherever it stops, leaves nothing behind once the
# next build has run: data/ gains many files, the step is stopped part-way,
# the files leave data/ again, and the run directory is then as it was before
# they came, but for what the user saved there meanwhile. The step stops
# deterministically: it kills itself with SIGKILL as it is about to write
# its copy number N+1, or it is killed by the file size limit (SIGXFSZ) in
# the middle of copying a file larger than that.
stage twelfth
rm -rf "$work/expected"
cp -a "$run" "$work/expected"
# The step as the target runs it, stopped: <script> <copies> <its arguments>.
stopper=$(cat <<'END'
import os, runpy, signal, sys
script, copies, data, run, record = sys.argv[1:]
# Python ignores SIGXFSZ; as a program that does not, the step dies of it.
signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
run = os.fsencode(run) + b"/"
opened = 0
def stop(event, details):
    global opened
    if event == "open" and isinstance(details[0], (str, bytes)) \
            and os.fsencode(details[0]).startswith(run) and details[2] & (os.O_WRONLY | os.O_RDWR):
        opened += 1
        if opened > int(copies):
            os.kill(os.getpid(), signal.SIGKILL)
sys.addaudithook(stop)
sys.argv = [script, data, run, record]
runpy.run_path(script, run_name="__main__")
END
)
# cut_short <copies made before it is killed> [file size limit in KiB]
cut_short() {
    local status=0
    # (The shell's own line on how the step died goes too.)
    { (
        [ -z "${2:-}" ] || ulimit -f "$2"
        exec python3 -I -S -c "$stopper" "$source/scripts/stage-data.py" "$1" "$data" "$run" "$build/staged-data.nul"
    ) >"$work/cut.log" 2>&1; } 2>/dev/null || status=$?
    local copied
    copied=$(find "$run/burst" -type f 2>/dev/null | wc -l)
    if [ "$status" -le 128 ] || [ "$copied" -eq 0 ]; then
        echo "FAIL: staging was not cut short part-way (status $status, $copied files copied):"
        tail -n 4 "$work/cut.log"
        failures=$((failures + 1))
    fi
}
for case in between twice mid-copy; do
    mkdir -p "$data/burst/a" "$data/burst/b"
    for i in $(seq 1 150); do
        echo "a $i" > "$data/burst/a/$i.bmp"
        echo "b $i" > "$data/burst/b/$i.bmp"
    done
    head -c 1048576 /dev/zero > "$data/burst/c.wav"
    echo "d" > "$data/burst/d.wav"
    case $case in
        between) cut_short 100 ;;
        twice) cut_short 100; cut_short 100 ;;
        mid-copy) cut_short 1000 64 ;;
    esac
    if [ "$case" = between ]; then
        # The user saves over a copy and puts a map of their own beside it.
        echo drawn > "$run/burst/a/1.bmp"
        echo mine > "$run/burst/a/mine.map"
    fi
    rm -r "$data/burst"
    stage "$case"
    if [ "$case" = between ]; then
        has burst/a/1.bmp drawn "saved over after a staging cut short"
        has burst/a/mine.map mine "the user's map"
        # Those two kept their folders; nothing else may have.
        rm -f "$run/burst/a/1.bmp" "$run/burst/a/mine.map"
        rmdir "$run/burst/a" "$run/burst" 2>/dev/null || true
    fi
    if ! diff -r "$work/expected" "$run" >"$work/diff.log" 2>&1; then
        echo "FAIL: the run directory after staging cut short ($case) and mended:"
        head -n 8 "$work/diff.log"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "staging: all cases pass"
