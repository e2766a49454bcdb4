#!/bin/bash
# Builds the run-length picture decoder's fuzz target with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz-picture/ and
# runs it for about a minute on a corpus seeded with small run-length
# pictures (ImageMagick's where it is installed, and hand-made RLE4 ones).
# Fails on any crash, hang (-timeout), memory blow-up or sanitizer report; the
# input that caused it is left in build-fuzz-picture/artifacts/.
#   FUZZ_SECONDS (default 60) sets the run's length.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz-picture"
seconds="${FUZZ_SECONDS:-60}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"

# The target needs the picture rule alone; the game's part is configured (its
# tests hold the target) but only the rule's library is built.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DBRENMOOR_GAME=ON -DBRENMOOR_EDITOR=OFF -DBRENMOOR_BENCH=OFF \
    -DBRENMOOR_TESTS=ON -DBRENMOOR_PICTURE_FUZZ=ON >/dev/null
cmake --build "$build" --target picture_fuzz -j"$(nproc)" >/dev/null

corpus="$build/corpus"
mkdir -p "$corpus" "$build/artifacts"
# Seeds for the stream alone: width, height and depth bytes, then runs,
# copies, moves and row ends (the corpus keeps what earlier runs found).
printf '\x03\x02\x01\x03\x05\x00\x03\x01\x02\x03\x00\x00\x00\x02\x01\x01\x02\x07\x00\x01' >"$corpus/seed-rle8-stream"
printf '\x04\x01\x00\x05\x12\x00\x05\x34\x56\x70\x00\x00\x00\x02\x01\x00\x03\xab\x00\x01' >"$corpus/seed-rle4-stream"
# A whole RLE4 picture, 3 by 2, four colours.
printf 'BM\x52\x00\x00\x00\x00\x00\x00\x00\x46\x00\x00\x00\x28\x00\x00\x00\x03\x00\x00\x00\x02\x00\x00\x00\x01\x00\x04\x00\x02\x00\x00\x00\x0c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00''\x00\x00\x00\x00\xff\x00\x00\x00\x00\xff\x00\x00\x00\x00\xff\x00''\x05\x12\x00\x00\x00\x02\x01\x00\x01\x30\x00\x01' >"$corpus/seed-rle4-file"
if command -v convert >/dev/null; then
    convert -seed 3 -size 12x9 plasma: -type Palette -colors 40 "$corpus/seed-rle8-file" 2>/dev/null || true
    convert -seed 3 -size 12x9 plasma: -type Palette -colors 40 -compress RLE "bmp3:$corpus/seed-rle8-file-40" 2>/dev/null || true
fi

ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
"$build/tests/game/picture_fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -dict="$root/tests/game/fuzz/runlength.dict" \
    -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
    "$corpus" 2>"$build/fuzz.log" || {
        tail -n 60 "$build/fuzz.log"
        echo "check-picture-fuzz: the fuzzer found a fault (input in $build/artifacts/)" >&2
        exit 1
    }
grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz.log" || true
echo "check-picture-fuzz: no crash, hang or sanitizer report in ${seconds}s"
