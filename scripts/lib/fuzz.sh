# The steps every fuzz check shares; sourced by scripts/check-*-fuzz.sh.
# Each builds one libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer too) in a build folder of its own and runs it
# for a fixed time on its corpus. FUZZ_SECONDS (default 60) sets the time.

fuzz_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
fuzz_seconds="${FUZZ_SECONDS:-60}"

# fuzz_build BUILD_DIR TARGET [CMAKE_OPTION ...]: configures BUILD_DIR with
# the fuzzing flags and the options given, and builds TARGET alone.
fuzz_build() {
    local build=$1 target=$2
    shift 2
    local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
    cmake -S "$fuzz_root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DBRENMOOR_EDITOR=OFF -DBRENMOOR_BENCH=OFF -DBRENMOOR_TESTS=ON "$@" >/dev/null
    cmake --build "$build" --target "$target" -j"$(nproc)" >/dev/null
    mkdir -p "$build/corpus" "$build/artifacts"
}

# fuzz_run NAME BUILD_DIR PROGRAM DICTIONARY: runs the target on
# BUILD_DIR/corpus (which keeps what earlier runs found) in the current
# folder. Fails on any crash, hang (-timeout), memory blow-up or sanitizer
# report, and leaves the input that caused it in BUILD_DIR/artifacts/.
fuzz_run() {
    local name=$1 build=$2 program=$3 dictionary=$4
    ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$program" \
        -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -dict="$dictionary" \
        -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
        "$build/corpus" 2>"$build/fuzz.log" || {
            tail -n 60 "$build/fuzz.log"
            echo "$name: the fuzzer found a fault (input in $build/artifacts/)" >&2
            return 1
        }
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz.log" || true
    echo "$name: no crash, hang or sanitizer report in ${fuzz_seconds}s"
}
