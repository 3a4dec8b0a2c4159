#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, or, when not root,
# prints the exact install line and stops.
#   scripts/deps.sh [GROUP ...]   (default: all)
#   format   the layout check (scripts/format.sh --check): clang-format, diff, find
#   native   the native build, the renderer and the tests (zip and unzip for the
#            test that packs and unpacks the release archive)
#   sanitize the sanitizer and fuzzer builds (clang and its runtimes)
#   cross    the 32-bit Windows cross-build, Wine and the fuzzing runtime
#   web      the WebAssembly build and the browser test; npm, and with it the
#            TypeScript compiler of js/typecheck (npm ci: pinned by its lockfile)
#   bench    the benchmark suite, its plot, and the 32-bit suite's compiler and Google Benchmark source
#   release  the release archives
#   all      every group
set -euo pipefail

native=(cmake ninja-build g++ clang clang-format libgtest-dev googletest libbenchmark-dev
	libcli11-dev libcairo2-dev libgif-dev libeigen3-dev pkg-config python3 python3-mpmath valgrind groff-base zip unzip acl attr)
format=(clang-format diffutils findutils)
sanitize=(clang libclang-rt-14-dev)
cross=(g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 wine wine32:i386 libclang-rt-14-dev)
web=(emscripten chromium chromium-driver python3-selenium)
# Debian's npm, unless a node of another maker brings its own
command -v npm >/dev/null 2>&1 || web+=(npm)
bench=(python3-matplotlib g++-mingw-w64-i686-posix dpkg-dev)
release=(zip unzip)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(all)
want=()
node_tools=0
for g in "${groups[@]}"; do
	case "$g" in web | all) node_tools=1 ;; esac
	case "$g" in
		format)  want+=("${format[@]}") ;;
		native)  want+=("${native[@]}") ;;
		sanitize) want+=("${native[@]}" "${sanitize[@]}") ;;
		cross)   want+=("${native[@]}" "${cross[@]}") ;;
		web)     want+=("${native[@]}" "${web[@]}") ;;
		bench)   want+=("${native[@]}" "${bench[@]}") ;;
		release) want+=("${native[@]}" "${cross[@]}" "${release[@]}") ;;
		all)     want+=("${format[@]}" "${native[@]}" "${sanitize[@]}" "${cross[@]}" "${web[@]}" "${bench[@]}" "${release[@]}") ;;
		*) echo "deps.sh: unknown group '$g' (format, native, sanitize, cross, web, bench, release, all)" >&2; exit 2 ;;
	esac
done

# the npm registry's tools, once the Debian packages are there. Where the
# registry cannot be reached, Debian's own TypeScript (node-typescript)
# stands in for the pinned one: the check it runs is the same.
install_node_tools() {
	[ $node_tools -eq 1 ] || return 0
	local dir
	dir="$(cd "$(dirname "$0")/.." && pwd)/js/typecheck"
	[ -x "$dir/node_modules/.bin/tsc" ] && return 0
	echo "Installing from the npm registry: js/typecheck (npm ci)" >&2
	npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error >/dev/null && return 0
	command -v tsc >/dev/null 2>&1 && return 0
	echo "deps.sh: the npm registry cannot be reached; Debian's node-typescript instead" >&2
	if [ "$(id -u)" -ne 0 ]; then
		echo "  sudo apt-get install -y node-typescript" >&2
		return 1
	fi
	DEBIAN_FRONTEND=noninteractive apt-get install -y -qq node-typescript >/dev/null
}

missing=()
for p in "${want[@]}"; do
	case " ${missing[*]} " in *" $p "*) continue ;; esac
	if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
		missing+=("$p")
	fi
done
if [ ${#missing[@]} -eq 0 ]; then
	install_node_tools
	exit 0
fi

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
install_node_tools
