#!/bin/bash
# Builds the Tamber fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for about a minute
# on a corpus seeded from the script fixtures. Fails on any crash, hang
# (-timeout), memory blow-up or sanitizer report; the input that caused it is
# left in build-fuzz/artifacts/.
#   FUZZ_SECONDS (default 60) sets the run's length.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DBRENMOOR_GAME=OFF -DBRENMOOR_EDITOR=OFF -DBRENMOOR_BENCH=OFF \
    -DBRENMOOR_TESTS=ON -DBRENMOOR_TAMBER_FUZZ=ON >/dev/null
cmake --build "$build" --target tamber_fuzz -j"$(nproc)" >/dev/null

fixtures="$root/tests/tamber/fixtures"
corpus="$build/corpus"
work="$build/work"
mkdir -p "$corpus" "$build/artifacts"
# Seeds: every fixture source (the corpus keeps what earlier runs found).
find "$fixtures" -name '*.tbs' | while read -r f; do
    cp "$f" "$corpus/seed-$(echo "${f#$fixtures/}" | tr '/' '_')"
done
# IMPORT lines open files relative to the working directory: run where the
# import fixtures' files are.
rm -rf "$work"
cp -r "$fixtures/imports" "$work"

cd "$work"
ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
"$build/tests/tamber/tamber_fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -dict="$root/tests/tamber/fuzz/tamber.dict" \
    -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
    "$corpus" 2>"$build/fuzz.log" || {
        tail -n 60 "$build/fuzz.log"
        echo "check-tamber-fuzz: the fuzzer found a fault (input in $build/artifacts/)" >&2
        exit 1
    }
grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz.log" || true
echo "check-tamber-fuzz: no crash, hang or sanitizer report in ${seconds}s"
