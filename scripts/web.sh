#!/usr/bin/env bash
# Builds the walk page (the wasm preset) and serves it on 127.0.0.1.
#   scripts/web.sh [PORT]   (default 8417); JOBS sets the build jobs (default: the number of CPUs)
# The page also opens without a server: build/wasm/page/index.html.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh web

port=${1:-8417}
case $port in
	'' | *[!0-9]*) echo "web.sh: the port must be a number from 1 to 65535, not '$port'" >&2; exit 2 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
	echo "web.sh: the port must be a number from 1 to 65535, not '$port'" >&2
	exit 2
fi
# a port another program holds is said plainly, before the build
port_taken() {
	python3 - "$1" <<'PY'
import socket, sys
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(0)
sys.exit(1)
PY
}
if port_taken "$port"; then
	echo "web.sh: port $port on 127.0.0.1 is taken by another program; stop it, or give another port: scripts/web.sh PORT" >&2
	exit 1
fi
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target web_page
echo "serving build/wasm/page at http://127.0.0.1:$port/index.html (Ctrl-C stops)"
# the port may still be taken in between: the server's own failure is then said the same way
exec python3 - "$port" build/wasm/page <<'PY'
import functools, http.server, sys
port, folder = int(sys.argv[1]), sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as e:
    sys.exit("web.sh: cannot serve on 127.0.0.1:%d: %s" % (port, e.strerror or e))
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
