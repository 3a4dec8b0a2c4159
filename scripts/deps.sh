#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, or, when not root,
# prints the exact install line and stops.
#   scripts/deps.sh [native|all]   native: what the native build and the
#   renderer need; all (default): also the Windows cross-build, Wine and the
#   fuzzing runtime.
set -euo pipefail

native=(cmake ninja-build g++ clang libgtest-dev googletest libbenchmark-dev
	libcli11-dev libcairo2-dev libeigen3-dev pkg-config python3 valgrind)
cross=(g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 wine wine32:i386 libclang-rt-14-dev)

want=("${native[@]}")
if [ "${1:-all}" = all ]; then
	want+=("${cross[@]}")
fi

missing=()
for p in "${want[@]}"; do
	if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
		missing+=("$p")
	fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

need_i386=0
for p in "${missing[@]}"; do
	case "$p" in *:i386) need_i386=1 ;; esac
done

if [ "$(id -u)" -ne 0 ]; then
	echo "Missing packages. Install them with:" >&2
	line="sudo apt-get update && sudo apt-get install -y ${missing[*]}"
	[ $need_i386 -eq 1 ] && line="sudo dpkg --add-architecture i386 && $line"
	echo "  $line" >&2
	exit 1
fi

echo "Installing: ${missing[*]}" >&2
if [ $need_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
	dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
