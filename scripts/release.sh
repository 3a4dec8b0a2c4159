#!/usr/bin/env bash
# Builds, tests and packs the release: the native archive from the release
# preset and the 32-bit Windows archive from the win32 preset (its tests
# under Wine), into out/release/ (OUT=DIR to change):
#   tarnwick-VERSION-linux-x86_64.tar.gz   bin/tarnwick, bin/Pellavon.so, share/
#                                          (the walk page in share/tarnwick/web, the ES
#                                          package and the standalone module in
#                                          share/tarnwick/js and wasm), the C interface
#   tarnwick-VERSION-win32.zip             Xtras/Pellavon.x32, tarnwick.exe, docs, examples,
#                                          the walk page in web/, js/ and wasm/, the C interface
# each with a .sha256 beside it. Every test of both builds must pass first,
# among them release.package, which unpacks the archive and runs it.
# JOBS sets the parallel build and test jobs (default: the number of CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh release web

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
out=${OUT:-out/release}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# the walk page, the ES package and the standalone module first: the archives carry them
echo "== wasm: build the walk page, the ES package and the standalone module"
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$jobs" --target web_page tarnwick_view_js
page=$(pwd)/build/wasm/page
web_files=$(printf '%s;' "$page"/*)
web_files=${web_files%;}
js_dir=$(pwd)/build/wasm/js

for p in release win32; do
	echo "== $p: configure, build and test"
	cmake --preset "$p" "-DTARNWICK_RELEASE_WEB_FILES=$web_files" "-DTARNWICK_RELEASE_JS_DIR=$js_dir" >/dev/null
	cmake --build --preset "$p" -j "$jobs"
	ctest --preset "$p" -j "$jobs"
	echo "== $p: pack"
	cpack --config "build/$p/CPackConfig.cmake" -B "$out" >/dev/null
done
# the checksums are written beside the archives CPack made, before it copies them here
find "$out/_CPack_Packages" -name 'tarnwick-*.sha256' -exec mv {} "$out/" \;
rm -rf "$out/_CPack_Packages"

echo "release archives in $out:"
(cd "$out" && ls -l tarnwick-*.zip tarnwick-*.tar.gz && cat tarnwick-*.sha256)
