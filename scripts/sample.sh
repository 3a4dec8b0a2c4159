#!/usr/bin/env bash
# The main job on the built-in sample: builds the module and the tarnwick
# program (native release), compiles the built-in sample maze and renders
# what its start camera sees, with a top-down inset, to out/sample.png.
# Fails when the sample session does. JOBS sets the build jobs (default:
# the number of CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh native

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target tarnwick Pellavon
mkdir -p out
bin=build/release/bin/tarnwick
"$bin" maze --session -o out/sample.ls
if ! "$bin" run out/sample.ls > out/sample-transcript.txt; then
	echo "sample.sh: the sample session failed: see out/sample-transcript.txt" >&2
	exit 1
fi
"$bin" render --map -o out/sample.png
echo "rendered the built-in sample maze: out/sample.png (its session: out/sample.ls, transcript: out/sample-transcript.txt)"
