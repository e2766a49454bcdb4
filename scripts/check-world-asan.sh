#!/bin/bash
# Runs the game's unit tests in an AddressSanitizer and UndefinedBehaviorSanitizer
# build of their own, build-asan-world/. Bodies, the object list and the
# collision grid hold plain pointers to one another; a pointer that outlives
# its object, or a cell index outside the grid, stops the run with a report.
set -euo pipefail
cd "$(dirname "$0")/.."

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan-world -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRENMOOR_EDITOR=OFF -DBRENMOOR_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build build-asan-world -j"$(nproc)" --target game_tests

# The game object lives until exit on purpose; leaks are not what this checks.
export ASAN_OPTIONS="detect_leaks=0 halt_on_error=1"
cd build-asan-world/tests/game
./game_tests --gtest_brief=1
