#!/usr/bin/env bash
# Builds and runs every test: native (debug), native under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the 32-bit Windows build under Wine.
#   scripts/test.sh [debug] [asan] [win32]   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh all

jobs=$(nproc 2>/dev/null || echo 2)
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(debug asan win32)

werror=OFF
[ "${CI:-}" = true ] && werror=ON

if [[ " ${presets[*]} " == *" win32 "* ]]; then
	# a Wine prefix of our own, made once, so the first test does not pay for it
	export WINEPREFIX="${WINEPREFIX:-${HOME:-/tmp}/.wine-tarnwick}"
	export WINEDEBUG=-all
	if [ ! -f "$WINEPREFIX/system.reg" ]; then
		echo "== preparing Wine prefix $WINEPREFIX"
		WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
		wineserver -w || true
	fi
fi

failed=()
for p in "${presets[@]}"; do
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
