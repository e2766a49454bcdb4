#!/bin/bash
# Builds the Tamber fuzz target in build-fuzz/ and runs it for about a minute
# on a corpus seeded from the script fixtures (see scripts/lib/fuzz.sh).
#   FUZZ_SECONDS (default 60) sets the run's length.
set -euo pipefail
. "$(dirname "$0")/lib/fuzz.sh"
build="$fuzz_root/build-fuzz"
fuzz_build "$build" tamber_fuzz -DBRENMOOR_GAME=OFF -DBRENMOOR_TAMBER_FUZZ=ON

fixtures="$fuzz_root/tests/tamber/fixtures"
work="$build/work"
# Seeds: every fixture source.
find "$fixtures" -name '*.tbs' | while read -r f; do
    cp "$f" "$build/corpus/seed-$(echo "${f#$fixtures/}" | tr '/' '_')"
done
# IMPORT lines open files relative to the working directory: run where the
# import fixtures' files are.
rm -rf "$work"
cp -r "$fixtures/imports" "$work"
cd "$work"
fuzz_run check-tamber-fuzz "$build" "$build/tests/tamber/tamber_fuzz" "$fuzz_root/tests/tamber/fuzz/tamber.dict"
