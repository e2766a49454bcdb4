#!/bin/bash
# The run directory's staging (cmake/StageData.cmake, run by the stage_data
# target on every build), on a small data folder: what data/ gains or changes
# is copied, what it loses is removed with the folders that emptied, and what
# the user put into the run directory stays.
#   staging_test.sh <StageData.cmake>
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/data" run="$work/run"
failures=0

stage() {
    cmake -DDATA_DIR="$data" -DRUN_DIR="$run" -DMANIFEST="$work/staged.txt" -P "$script" >/dev/null
}
# has <path under run> <content>, or lacks <path under run>
has() {
    if [ ! -f "$run/$1" ] || [ "$(cat "$run/$1")" != "$2" ]; then
        echo "FAIL: run/$1 should hold \"$2\"${3:+ ($3)}"
        failures=$((failures + 1))
    fi
}
lacks() {
    if [ -e "$run/$1" ]; then
        echo "FAIL: run/$1 should be gone${2:+ ($2)}"
        failures=$((failures + 1))
    fi
}

mkdir -p "$data/maps" "$data/image/object/old" "$data/image/gui"
echo demo > "$data/maps/demo.map"
echo rock > "$data/image/object/rock.bmp"
echo tree > "$data/image/object/old/tree.bmp"
echo panel > "$data/image/gui/panel.bmp"
echo notes > "$data/.notes"
stage
has maps/demo.map demo
has image/object/old/tree.bmp tree
has .notes notes

# The user's own files in the run directory: a map saved beside the demo, a
# picture in a folder that data/ is about to lose, and a staged picture the
# user saved over.
mkdir -p "$run/programs"
echo mine > "$run/maps/mine.map"
echo program > "$run/programs/brenmoor"
echo drawn > "$run/image/gui/panel.bmp"
mkdir -p "$run/image/object/old/kept"
echo sketch > "$run/image/object/old/kept/sketch.bmp"

# data/ loses files and a folder, changes one and gains one.
rm "$data/image/object/rock.bmp" "$data/.notes" "$data/image/gui/panel.bmp"
rm -r "$data/image/object/old"
echo demo2 > "$data/maps/demo.map"
mkdir -p "$data/sound"
echo bang > "$data/sound/bang.wav"
stage
lacks image/object/rock.bmp "removed from data/"
lacks .notes "removed from data/"
lacks image/object/old/tree.bmp "its folder left data/"
has image/object/old/kept/sketch.bmp sketch "the user's file in a folder data/ lost"
has image/gui/panel.bmp drawn "saved over after staging: the user's now"
has maps/mine.map mine "the user's map"
has programs/brenmoor program "not staged"
has maps/demo.map demo2 "changed in data/"
has sound/bang.wav bang "new in data/"

# A folder that data/ lost goes once staging empties it.
rm -r "$data/sound"
stage
lacks sound "its only file left data/"

# A path that was a file in data/ and is now a folder.
rm "$data/maps/demo.map"
mkdir -p "$data/maps/demo.map"
echo inner > "$data/maps/demo.map/inner"
stage
has maps/demo.map/inner inner "a file became a folder"
has maps/mine.map mine "the user's map"

[ "$failures" -eq 0 ] || exit 1
echo "staging: all cases pass"
