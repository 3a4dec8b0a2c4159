#!/usr/bin/env bash
# Checks the layout of the C++ sources (scripts/format.sh --check), then builds
# and runs every test: native (debug), native under AddressSanitizer
# and UndefinedBehaviorSanitizer, the 32-bit Windows build under Wine, the
# WebAssembly build (core tests under node, native against wasm, the page in
# headless Chromium), and the fuzzers for a bounded time
# (TARNWICK_FUZZ_SECONDS each, default 60; fuzz_session, whose faults lie
# deepest, TARNWICK_FUZZ_SESSION_SECONDS, default 600).
#   scripts/test.sh [format] [debug] [asan] [win32] [wasm] [fuzz]   (default: all six)
# JOBS sets the parallel build and test jobs (default: the number of CPUs).
# The win32 tests make and use a Wine prefix of their build's own.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(format debug asan win32 wasm fuzz)

# what each step needs from Debian (scripts/deps.sh groups), installed once for the steps asked
groups=()
for p in "${presets[@]}"; do
	case "$p" in
		format) groups+=(format) ;;
		debug)  groups+=(native) ;;
		asan | fuzz) groups+=(sanitize) ;;
		win32)  groups+=(cross) ;;
		wasm)   groups+=(web) ;;
		*) echo "test.sh: unknown step '$p' (format, debug, asan, win32, wasm, fuzz)" >&2; exit 2 ;;
	esac
done
scripts/deps.sh "${groups[@]}"
fuzz_seconds=${TARNWICK_FUZZ_SECONDS:-60}
session_seconds=${TARNWICK_FUZZ_SESSION_SECONDS:-600}

# each fuzzer from its seed corpus (copied, so the repository's stays as it
# is) for fuzz_seconds; any crash, leak or sanitizer report fails
run_fuzzers() {
	local dir=build/fuzz ok=0
	rm -rf "$dir/fuzz-work" && mkdir -p "$dir/fuzz-work"
	for h in fuzz_calls fuzz_session fuzz_view fuzz_page; do
		local seconds=$fuzz_seconds
		[ "$h" = fuzz_session ] && seconds=$session_seconds
		mkdir -p "$dir/fuzz-work/$h/corpus" "$dir/fuzz-work/$h/artifacts"
		cp fuzz/corpus/$h/* "$dir/fuzz-work/$h/corpus/"
		echo "== fuzz: $h for ${seconds}s"
		if "$dir/bin/$h" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
				-artifact_prefix="$dir/fuzz-work/$h/artifacts/" "$dir/fuzz-work/$h/corpus" \
				>"$dir/fuzz-work/$h.log" 2>&1; then
			echo "$h: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$dir/fuzz-work/$h.log"), no crash"
		else
			tail -n 60 "$dir/fuzz-work/$h.log"
			echo "$h FAILED: log in $dir/fuzz-work/$h.log, input in $dir/fuzz-work/$h/artifacts/" >&2
			ok=1
		fi
	done
	return $ok
}

werror=OFF
[ "${CI:-}" = true ] && werror=ON

failed=()
for p in "${presets[@]}"; do
	if [ "$p" = format ]; then
		echo "== format: check the layout"
		scripts/format.sh --check || failed+=(format)
		continue
	fi
	if [ "$p" = fuzz ]; then
		echo "== fuzz: configure and build the harnesses"
		cmake --preset fuzz -DTARNWICK_WERROR=$werror >/dev/null
		cmake --build --preset fuzz -j "$jobs" --target fuzz_calls fuzz_session fuzz_view fuzz_page
		run_fuzzers || failed+=(fuzz)
		continue
	fi
	echo "== $p: configure and build"
	cmake --preset "$p" -DTARNWICK_WERROR=$werror >/dev/null
	cmake --build --preset "$p" -j "$jobs"
	echo "== $p: test"
	if ! ctest --preset "$p" -j "$jobs"; then
		failed+=("$p")
	fi
done

if [ ${#failed[@]} -ne 0 ]; then
	echo "FAILED: ${failed[*]}" >&2
	exit 1
fi
echo "all test builds passed: ${presets[*]}"
