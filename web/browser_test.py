#!/usr/bin/env python3
"""The walk page in headless Chromium, against the native build.

Serves the built page on 127.0.0.1 (a free port), loads it, presses keys and
checks what the page publishes in window.tarnwickState: the pose of every
frame (walking, turning, stopping at a wall), and for each pose the record
count and record hash, which must equal what the native web_walk_hash gives
for the same poses. Then pixels: inside drawn quads the fill the renderer
gives them, in the inset the camera and a solid cell. Then a map edited with
an error must show the error at its line and column, exactly as the native
build words it; the page must also start from file://. Saves a screenshot
and the frame times (sample and a generated 255 x 255 maze) in --out.

    browser_test.py --page DIR --native WEB_WALK_HASH --out DIR
                    [--chromium PATH] [--chromedriver PATH]
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

STEP = 0.25      # cells per step and degrees per turn, as the page moves
TURN = 15.0
SIZE = (1200, 800)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(args, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--user-data-dir=' + profile, '--window-size=%d,%d' % SIZE):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')    # Chromium refuses to run as root with its sandbox
    return webdriver.Chrome(service=Service(args.chromedriver), options=options)


def wait_for(driver, script, what, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.05)
    failure = driver.execute_script('return window.tarnwickState && window.tarnwickState.failure')
    raise AssertionError('timed out waiting for ' + what + (': ' + failure if failure else ''))


def state(driver):
    return driver.execute_script('return window.tarnwickState')


def press(driver, keys):
    before = len(state(driver)['poses'])
    for k in keys:
        ActionChains(driver).send_keys(k).perform()
    wait_for(driver, 'return window.tarnwickState.poses.length >= %d' % (before + len(keys)), 'the frames of the keys')


def native_frames(args, view, poses, workdir):
    path = os.path.join(workdir, 'poses.txt')
    with open(path, 'w') as f:
        for p in poses:
            f.write('%r %r %r\n' % (p['x'], p['y'], p['heading']))
    out = subprocess.run([args.native, '--size', '%dx%d' % (view['width'], view['height']),
                          '--rays', str(view['rays']), '--fov', repr(float(view['fov'])), 'poses', path, 'sample'],
                         check=True, capture_output=True, text=True).stdout
    return [(int(c), h) for c, h in (line.split() for line in out.splitlines())]


def check_walk(driver, args, workdir):
    driver.find_element(By.ID, 'view').click()
    s = state(driver)
    start = s['poses'][0]
    assert (start['x'], start['y'], start['heading']) == (2.5, 10.5, 90.0), start
    # east along the top corridor into its end wall, a quarter turn right, south into the next wall
    keys = [Keys.ARROW_UP] * 20 + [Keys.ARROW_RIGHT] * 3 + ['d'] * 3 + ['w'] * 12 + [Keys.ARROW_LEFT, 'a', Keys.ARROW_DOWN, 's']
    press(driver, keys)
    s = state(driver)
    poses = s['poses']
    assert len(poses) == 1 + len(keys), len(poses)
    expect = [(2.5, 10.5, 90.0)]
    x, y, h = expect[0]
    for k in keys:
        if k in (Keys.ARROW_RIGHT, 'd'):
            h += TURN
        elif k in (Keys.ARROW_LEFT, 'a'):
            h -= TURN
        expect.append((x, y, h))
    got = [(p['x'], p['y'], p['heading']) for p in poses]
    assert [g[2] for g in got] == [e[2] for e in expect], 'headings ' + str(got)
    assert got[17] == (6.75, 10.5, 90.0) and got[20] == got[17], 'east end of the corridor: ' + str(got[15:21])
    south = [g[1] for g in got[27:39]]
    assert abs(got[26][0] - 6.75) < 1e-12 and min(south) > 8.0 and south[-1] == south[-2], 'south stop: ' + str(got[26:39])
    native = native_frames(args, s['view'], poses, workdir)
    page = list(zip(s['counts'], s['hashes']))
    assert native == page, 'page and native differ:\n' + '\n'.join(
        '%d %r page %s native %s' % (i, poses[i], page[i], native[i]) for i in range(len(page)) if page[i] != native[i])
    return len(page), s


def pixels(driver, points):
    return driver.execute_script("""
        const c = document.getElementById('view').getContext('2d');
        return arguments[0].map(([x, y]) => Array.from(c.getImageData(Math.round(x), Math.round(y), 1, 1).data));
    """, points)


def inside(poly, x, y):
    hit = False
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def edge_distance(poly, x, y):
    best = float('inf')
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        dx, dy = x2 - x1, y2 - y1
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        best = min(best, ((x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2) ** 0.5)
    return best


def check_pixels(driver, s):
    shapes = driver.execute_script('return window.tarnwick.paintList()')
    polys = [[(sh['corners'][2 * k], sh['corners'][2 * k + 1]) for k in range(4)] for sh in shapes]
    inset = s['inset']
    w, h = s['view']['width'], s['view']['height']
    mw, mh = driver.execute_script('return [window.tarnwick.mapSize().width, window.tarnwick.mapSize().height]')
    in_inset = lambda x, y: x >= inset['x0'] - 20 and y <= inset['y0'] + inset['cell'] * mh + 20
    samples = {}
    for y in range(7, h - 4, 23):
        for x in range(7, w - 4, 23):
            covering = [j for j in range(len(polys)) if inside(polys[j], x, y)]
            if not covering or in_inset(x, y):
                continue
            # the nearest shape painted over the point, and no edge of it or of a later one close by
            top = covering[-1]
            if top in samples or any(edge_distance(polys[j], x, y) < 4 for j in range(top, len(polys))):
                continue
            samples[top] = (x, y, [round(v * 255) for v in shapes[top]['fill']])
    samples = list(samples.values())
    assert len(samples) >= 3, 'too few quads to sample: %d' % len(samples)
    got = pixels(driver, [(x, y) for x, y, _ in samples])
    for (x, y, want), have in zip(samples, got):
        assert all(abs(a - b) <= 2 for a, b in zip(want, have[:3])), 'pixel (%d, %d): %s, want %s' % (x, y, have, want)

    # the inset: the camera's dot and the map's north-west corner cell (solid)
    p = s['pose']
    cam = (inset['x0'] + (p['x'] - 1) * inset['cell'], inset['y0'] + (mh + 1 - p['y']) * inset['cell'])
    corner = (inset['x0'] + inset['cell'] * 0.5, inset['y0'] + inset['cell'] * 0.5)
    dot, solid = pixels(driver, [cam, corner])
    assert dot[:3] == [242, 51, 38], 'camera dot %s' % dot
    base = [0.22 * 0.9 * 255, 0.22 * 0.9 * 255, 0.26 * 0.9 * 255]     # solid cell at 0.9 over 0.6 black
    assert all(b - 2 <= v <= b + 0.04 * 255 + 2 for b, v in zip(base, solid[:3])), 'solid cell %s' % solid
    return len(samples)


def check_error(driver, args, workdir):
    editor = driver.find_element(By.ID, 'map-text')
    editor.send_keys(Keys.CONTROL, Keys.END)
    editor.send_keys('Z')         # a cell that no map knows, at the end of the last row
    err = wait_for(driver, 'return window.tarnwickState.error', 'the map error')
    text = driver.execute_script('return document.getElementById("map-text").value')
    path = os.path.join(workdir, 'edited.txt')
    with open(path, 'w') as f:
        f.write(text)
    native = subprocess.run([args.native, 'map', path, '<editor>'], capture_output=True, text=True).stdout.strip()
    line, column = (int(v) for v in native.split(':')[1:3])
    assert (err['line'], err['column']) == (line, column), err
    assert text.split('\n')[line - 1][column - 1] == 'Z', 'the error is not at the typed cell'
    assert err['text'] == native, 'page says %r, native %r' % (err['text'], native)
    shown = driver.find_element(By.ID, 'map-error')
    assert shown.is_displayed() and shown.text == native, shown.text
    marked = driver.find_element(By.CSS_SELECTOR, '#gutter .bad').text
    assert marked == str(line), marked
    editor.send_keys(Keys.BACKSPACE)
    wait_for(driver, 'return window.tarnwickState.error === null', 'the mended map')
    return err


def check_resize_and_camera(driver, args, workdir):
    before = state(driver)['view']
    driver.set_window_size(900, 640)
    wait_for(driver, 'return window.tarnwickState.view.width !== %d' % before['width'], 'the resized view')
    s = state(driver)
    size = driver.execute_script('const c = document.getElementById("view"); return [c.width, c.height]')
    assert size == [s['view']['width'], s['view']['height']], size
    assert native_frames(args, s['view'], [s['pose']], workdir) == [(s['quadCount'], s['recordsHash'])], 'resized frame'
    driver.find_element(By.ID, 'copy-camera').click()
    camera = wait_for(driver, 'return window.tarnwickState.camera', 'the camera options')
    p, v = s['pose'], s['view']
    js = lambda n: str(int(n)) if float(n).is_integer() else repr(float(n))    # as JavaScript prints a number
    want = 'tarnwick render --pos %s,%s --heading %s --fov %s --rays %d --size %dx%d' % (
        js(p['x']), js(p['y']), js(p['heading']), js(v['fov']), v['rays'], v['width'], v['height'])
    assert camera == want, (camera, want)
    driver.set_window_size(*SIZE)
    return s['view']


def frame_times(driver, button, name, frames=40):
    if button:
        driver.find_element(By.ID, button).click()
        wait_for(driver, 'return window.tarnwickState.mapName === %s' % json.dumps(name), name)
    driver.find_element(By.ID, 'view').click()
    press(driver, [Keys.ARROW_RIGHT] * frames)
    return statistics.median(state(driver)['frameTimes'][-frames:])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--page', required=True)
    ap.add_argument('--native', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--chromium', default=os.environ.get('TARNWICK_CHROMIUM') or shutil.which('chromium'))
    ap.add_argument('--chromedriver', default=os.environ.get('TARNWICK_CHROMEDRIVER') or shutil.which('chromedriver'))
    args = ap.parse_args()
    if not args.chromium or not args.chromedriver:
        sys.exit('browser_test: chromium and chromedriver are needed (Debian: chromium chromium-driver)')
    os.makedirs(args.out, exist_ok=True)

    server = serve(args.page)
    url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    with tempfile.TemporaryDirectory() as workdir:
        driver = browser(args, os.path.join(workdir, 'profile'))
        try:
            driver.get(url)
            wait_for(driver, 'return window.tarnwickState && window.tarnwickState.ready', 'the page')
            first = state(driver)['counts'][0]
            print('pixels: %d quads sampled, inset camera and cell checked' % check_pixels(driver, state(driver)))
            driver.save_screenshot(os.path.join(args.out, 'web.png'))
            frames, s = check_walk(driver, args, workdir)
            print('walk: %d frames, page and native agree on every record hash' % frames)
            v = check_resize_and_camera(driver, args, workdir)
            print('resized to %dx%d: page and native agree; camera options copied' % (v['width'], v['height']))
            err = check_error(driver, args, workdir)
            print('map error shown at line %d, column %d: %s' % (err['line'], err['column'], err['text']))
            times = {'sample': frame_times(driver, 'load-sample', 'sample'),
                     'generated 255x255': frame_times(driver, 'load-generated', 'generated-255.txt')}
            for k, v in times.items():
                print('frame time, %s: %.3f ms (median of 40)' % (k, v))
            with open(os.path.join(args.out, 'frame-times.json'), 'w') as f:
                json.dump(times, f, indent=1)

            driver.get('file://' + os.path.abspath(os.path.join(args.page, 'index.html')))
            wait_for(driver, 'return window.tarnwickState && window.tarnwickState.ready', 'the page from file://')
            assert state(driver)['counts'][0] == first, 'file:// first frame'
            print('file://: the page starts, %d quads in its first frame' % first)
        finally:
            driver.quit()
            server.shutdown()
    print('screenshot: ' + os.path.join(args.out, 'web.png'))


if __name__ == '__main__':
    main()
