#!/usr/bin/env bash
# Builds the walk page (the wasm preset) and serves it on 127.0.0.1.
#   scripts/web.sh [PORT]   (default 8417); JOBS sets the build jobs (default: the number of CPUs)
# The page also opens without a server: build/wasm/page/index.html.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh web

port=${1:-8417}
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target web_page
echo "serving build/wasm/page at http://127.0.0.1:$port/index.html (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/wasm/page
