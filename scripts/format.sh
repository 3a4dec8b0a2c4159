#!/usr/bin/env bash
# Lays out the project's own C++ sources with clang-format and .clang-format.
#   scripts/format.sh [FILE...]          rewrites the files in place
#   scripts/format.sh --check [FILE...]  changes nothing; prints each file that
#                                        does not match and the start of its
#                                        diff, and exits 1 if there is any
# Without FILEs: every C++ source and header git knows of (tracked, or new and
# not ignored; without git or outside a checkout, every one below the root but
# build/ and out/), except third-party code (cmake/gtest-win32/) and generated
# files (those whose first line starts "// Generated"). CLANG_FORMAT names
# the binary; the layout is tuned for clang-format 14. scripts/deps.sh format
# installs what the check uses.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = --check ]; then
	check=true
	shift
fi
diff_lines=${FORMAT_DIFF_LINES:-20}		# lines of diff shown per file

cf=${CLANG_FORMAT:-}
if [ -z "$cf" ]; then
	for c in clang-format-14 clang-format; do
		if command -v "$c" >/dev/null 2>&1; then cf=$c; break; fi
	done
fi
if [ -z "$cf" ]; then
	echo "format.sh: clang-format not found (scripts/deps.sh format installs it)" >&2
	exit 2
fi
version=$("$cf" --version | grep -o 'version [0-9]*' | grep -o '[0-9]*$' || true)
if [ "$version" != 14 ]; then
	echo "format.sh: note: $cf is version ${version:-unknown}; the layout is tuned for 14" >&2
fi

# the project's C++ sources: those git knows of (tracked, or new and not
# ignored); on a tree without git (an unpacked archive, a machine without
# git) every such file below the root except the ignored build/ and out/
list_sources() {
	if command -v git >/dev/null 2>&1 && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
		git ls-files --cached --others --exclude-standard -- '*.cpp' '*.cc' '*.h' '*.hpp' '*.inc'
	else
		find . \( -path ./build -o -path ./out -o -path ./.git \) -prune -o -type f \
			\( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' -o -name '*.inc' \) -print | sed 's|^\./||'
	fi
}

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
	while IFS= read -r f; do
		[ -f "$f" ] || continue
		case "$f" in
			cmake/gtest-win32/*) continue ;;
		esac
		head -n 1 "$f" | grep -q '^// Generated' && continue
		files+=("$f")
	done < <(list_sources | LC_ALL=C sort -u)
fi

if ! $check; then
	"$cf" -i --style=file "${files[@]}"
	echo "format.sh: laid out ${#files[@]} files"
	exit 0
fi

bad=0
for f in "${files[@]}"; do
	if ! d=$("$cf" --style=file --assume-filename="$f" <"$f" | diff -u --label "$f" --label "$f (formatted)" "$f" -); then
		bad=$((bad + 1))
		echo "== $f: $(tail -n +3 <<<"$d" | grep -c '^-' || true) lines differ"
		head -n $((diff_lines + 2)) <<<"$d" | tail -n +3
	fi
done
if [ $bad -ne 0 ]; then
	echo "format.sh: $bad of ${#files[@]} files do not match .clang-format (scripts/format.sh rewrites them)" >&2
	exit 1
fi
echo "format.sh: all ${#files[@]} files match .clang-format"
