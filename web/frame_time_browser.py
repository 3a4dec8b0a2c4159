#!/usr/bin/env python3
"""web_frame_time of a WebAssembly build in headless Chromium.

Serves the build's bin/ folder (web_frame_time.js and .wasm, with
frame-time.html and frame-time-worker.js beside them) on 127.0.0.1 at a free
port, cross-origin isolated so that the page's clock is the browser's
finest, opens frame-time.html with the arguments given, lets the browser
finish starting for --settle seconds, and prints what the program printed.
The script waits for the page in one call, so that nothing of its own runs
in the browser while the frames are timed. Exit status: the program's; 1
when the page failed or did not finish in --timeout seconds. Pinning this
script to a processor (taskset) pins the browser with it.

    frame_time_browser.py --dir BUILD/bin [--settle S] [--timeout S] [--chromium PATH] [--chromedriver PATH] -- ARG...
"""
import argparse
import functools
import http.server
import shutil
import socketserver
import sys
import tempfile
import threading
import urllib.parse

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dir", required=True)
    ap.add_argument("--settle", type=float, default=2.0)
    ap.add_argument("--timeout", type=float, default=120.0)
    ap.add_argument("--chromium", default=shutil.which("chromium") or "")
    ap.add_argument("--chromedriver", default=shutil.which("chromedriver") or "")
    ap.add_argument("args", nargs="*")
    args = ap.parse_args()

    query = urllib.parse.urlencode([("arg", a) for a in args.args] + [("settle", str(int(1000 * args.settle)))])
    handler = functools.partial(IsolatedHandler, directory=args.dir)
    state = None
    with socketserver.TCPServer(("127.0.0.1", 0), handler) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        port = server.server_address[1]
        options = webdriver.ChromeOptions()
        if args.chromium:
            options.binary_location = args.chromium
        profile = tempfile.mkdtemp(prefix="tarnwick-frame-time-chromium-")
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", f"--user-data-dir={profile}"):
            options.add_argument(flag)
        service = Service(executable_path=args.chromedriver) if args.chromedriver else Service()
        driver = webdriver.Chrome(service=service, options=options)
        try:
            driver.set_script_timeout(args.settle + args.timeout)
            driver.get(f"http://127.0.0.1:{port}/frame-time.html?{query}")
            state = driver.execute_async_script(
                "const done = arguments[arguments.length - 1]; window.frameTimeDone.then(done);")
        except WebDriverException as e:  # the page did not finish in time, or has no frameTimeDone
            print(f"frame_time_browser: {e.msg}", file=sys.stderr)
            state = None
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
        server.shutdown()

    if not state or not state.get("done"):
        print("frame_time_browser: the page did not finish", file=sys.stderr)
        return 1
    for line in state["lines"]:
        print(line)
    if state.get("error"):
        print(f"frame_time_browser: the program failed: {state['error']}", file=sys.stderr)
        return 1
    if not state.get("isolated"):
        print("frame_time_browser: note: the page is not cross-origin isolated (a coarser clock)", file=sys.stderr)
    status = state.get("status")
    return status if isinstance(status, int) else 1


if __name__ == "__main__":
    sys.exit(main())
