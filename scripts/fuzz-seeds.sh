#!/usr/bin/env bash
# Remakes the fuzzers' seed corpora, fuzz/corpus/fuzz_calls and
# fuzz/corpus/fuzz_session, from every session script of tests/sessions/
# and examples/: run it after adding or changing a session script, and
# commit the result (the test fuzz_corpus checks it). Builds the seed
# generator in the debug preset. JOBS sets the build jobs (default: the
# number of CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh native

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target fuzz_seeds
cmake -DSEEDS=build/debug/bin/fuzz_seeds -DSOURCE="$PWD" -DUPDATE=ON -P fuzz/Seeds.cmake
echo "remade fuzz/corpus/fuzz_calls ($(ls fuzz/corpus/fuzz_calls | wc -l) files) and fuzz/corpus/fuzz_session ($(ls fuzz/corpus/fuzz_session | wc -l) files)"
