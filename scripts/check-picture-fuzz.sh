#!/bin/bash
# Builds the run-length picture decoder's fuzz target in build-fuzz-picture/
# and runs it for about a minute on a corpus seeded with small run-length
# pictures, ImageMagick's where it is installed and hand-made RLE4 ones (see
# scripts/lib/fuzz.sh).
#   FUZZ_SECONDS (default 60) sets the run's length.
set -euo pipefail
. "$(dirname "$0")/lib/fuzz.sh"
build="$fuzz_root/build-fuzz-picture"
# The target needs the picture rule alone; the game's part is configured (its
# tests hold the target) but only the rule's library is built.
fuzz_build "$build" picture_fuzz -DBRENMOOR_GAME=ON -DBRENMOOR_PICTURE_FUZZ=ON

corpus="$build/corpus"
# Seeds for the stream alone: width, height and depth bytes, then runs,
# copies, moves and row ends.
printf '\x03\x02\x01\x03\x05\x00\x03\x01\x02\x03\x00\x00\x00\x02\x01\x01\x02\x07\x00\x01' >"$corpus/seed-rle8-stream"
printf '\x04\x01\x00\x05\x12\x00\x05\x34\x56\x70\x00\x00\x00\x02\x01\x00\x03\xab\x00\x01' >"$corpus/seed-rle4-stream"
# A whole RLE4 picture, 3 by 2, four colours.
printf 'BM\x52\x00\x00\x00\x00\x00\x00\x00\x46\x00\x00\x00\x28\x00\x00\x00\x03\x00\x00\x00\x02\x00\x00\x00\x01\x00\x04\x00\x02\x00\x00\x00\x0c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00''\x00\x00\x00\x00\xff\x00\x00\x00\x00\xff\x00\x00\x00\x00\xff\x00''\x05\x12\x00\x00\x00\x02\x01\x00\x01\x30\x00\x01' >"$corpus/seed-rle4-file"
if command -v convert >/dev/null; then
    convert -seed 3 -size 12x9 plasma: -type Palette -colors 40 "$corpus/seed-rle8-file" 2>/dev/null || true
    convert -seed 3 -size 12x9 plasma: -type Palette -colors 40 -compress RLE "bmp3:$corpus/seed-rle8-file-40" 2>/dev/null || true
fi

fuzz_run check-picture-fuzz "$build" "$build/tests/game/picture_fuzz" "$fuzz_root/tests/game/fuzz/runlength.dict"
