#!/usr/bin/env bash
# bench/benchmark-source.sh DIR: unpacks the source of Debian's Google
# Benchmark package (the version installed natively) into DIR/benchmark, for
# the 32-bit Windows build of the suite, which Debian does not package.
#
# The source list is made from the machine's own apt sources (the same
# registry, as deb-src) in a private apt state under DIR, so the system's
# apt configuration is left as it is and no root is needed.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
[ -f "$dir/benchmark/CMakeLists.txt" ] && exit 0

state=$dir/apt
mkdir -p "$state/lists/partial" "$state/archives/partial" "$state/etc"
: > "$state/etc/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
	[ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f"
	echo
done | grep -v '^#' > "$state/etc/src.sources"
mkdir -p "$state/etc/sources.list.d"
mv "$state/etc/src.sources" "$state/etc/sources.list.d/src.sources"
if [ -f /etc/apt/sources.list ]; then
	sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$state/etc/sources.list"
fi

apt_opts=(-o "Dir::Etc::SourceList=$state/etc/sources.list"
	-o "Dir::Etc::SourceParts=$state/etc/sources.list.d"
	-o "Dir::State::Lists=$state/lists"
	-o "Dir::Cache::Archives=$state/archives"
	-o "Debug::NoLocking=1")
apt-get "${apt_opts[@]}" update -qq
version=$(dpkg-query -W -f='${source:Version}' libbenchmark-dev 2> /dev/null || true)
spec=benchmark${version:+=$version}
(cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$spec")
src=$(find "$dir" -maxdepth 1 -type d -name 'benchmark-*' | head -1)
[ -n "$src" ] || { echo "benchmark-source: no source unpacked" >&2; exit 1; }
rm -rf "$dir/benchmark"
mv "$src" "$dir/benchmark"
echo "Google Benchmark source in $dir/benchmark"
