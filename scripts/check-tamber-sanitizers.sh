#!/bin/bash
# Builds the Tamber library and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the tests there. Any
# sanitizer report aborts the test binary, so the check fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DBRENMOOR_GAME=OFF -DBRENMOOR_EDITOR=OFF -DBRENMOOR_BENCH=OFF -DBRENMOOR_TESTS=ON >/dev/null
cmake --build "$build" --target tamber_tests -j"$(nproc)" >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# One process per test, so that one report names its test and the others
# still run.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 120

echo "check-tamber-sanitizers: the Tamber tests pass under ASan and UBSan"
