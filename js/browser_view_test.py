#!/usr/bin/env python3
"""The view object's WebAssembly in headless Chromium.

Serves the built js/ folder on 127.0.0.1 (a free port), opens a page that
runs the sample maze (view-test.html: through the ES module;
standalone-test.html: the standalone tarnwick_view.wasm), and compares what
it publishes with examples/embed/expected.txt, the output of the native C
program.

    browser_view_test.py --dir BUILD/js --expected FILE [--page PAGE] [--digest FILE] [--chromium PATH] [--chromedriver PATH]
"""
import argparse
import functools
import http.server
import shutil
import socketserver
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".mjs": "text/javascript",
                      ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dir", required=True)
    ap.add_argument("--expected", required=True)
    ap.add_argument("--page", default="view-test.html")
    ap.add_argument("--digest", help="the file whose first word is the records' digest (records-digest.txt)")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "")
    ap.add_argument("--chromedriver", default=shutil.which("chromedriver") or "")
    args = ap.parse_args()
    with open(args.expected, encoding="utf-8") as f:
        expected = f.read()

    handler = functools.partial(QuietHandler, directory=args.dir)
    with socketserver.TCPServer(("127.0.0.1", 0), handler) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        port = server.server_address[1]
        options = webdriver.ChromeOptions()
        if args.chromium:
            options.binary_location = args.chromium
        profile = tempfile.mkdtemp(prefix="tarnwick-view-chromium-")
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", f"--user-data-dir={profile}"):
            options.add_argument(flag)
        service = Service(executable_path=args.chromedriver) if args.chromedriver else Service()
        driver = webdriver.Chrome(service=service, options=options)
        try:
            driver.get(f"http://127.0.0.1:{port}/{args.page}")
            state = None
            deadline = time.time() + 60
            while time.time() < deadline:
                state = driver.execute_script("return window.viewTest || null;")
                if state and state.get("done"):
                    break
                time.sleep(0.1)
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
        server.shutdown()

    if not state or not state.get("done"):
        print("FAIL: the page did not finish", file=sys.stderr)
        return 1
    if "error" in state:
        print(f"FAIL: the page failed: {state['error']}", file=sys.stderr)
        return 1
    if state["result"] != expected:
        print(f"FAIL: the records in the browser differ from {args.expected}:\n{state['result']}", file=sys.stderr)
        return 1
    if args.digest:
        with open(args.digest, encoding="utf-8") as f:
            digest = f.read().split()[0]
        if state.get("digest") != digest:
            print(f"FAIL: the records in the browser digest to {state.get('digest')}, {args.digest} says {digest}", file=sys.stderr)
            return 1
    print(f"{args.page} in Chromium: the sample's records are the native ones ({state.get('digest')})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
