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


def browser(args, profile, ratio=1):
    options = webdriver.ChromeOptions()
    options.add_argument('--force-device-scale-factor=%d' % ratio)
    options.binary_location = args.chromium
    for flag in ('--headless', '--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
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


def native_frames(args, view, poses, workdir):
    path = os.path.join(workdir, 'poses.txt')
    with open(path, 'w') as f:
        for p in poses:
            f.write('%r %r %r\n' % (p['x'], p['y'], p['heading']))
    out = subprocess.run([args.native, '--size', '%dx%d' % (view['width'], view['height']),
                          '--rays', str(view['rays']), '--fov', repr(float(view['fov'])), 'poses', path, 'sample'],
                         check=True, capture_output=True, text=True).stdout
    return [(int(c), h) for c, h in (line.split() for line in out.splitlines())]


def near_solid(cells, width, height, x, y, margin):
    """Whether (x, y) in grid cells lies nearer than margin to a solid cell (row 0 northmost)."""
    for gy in range(int(y - margin) - 1, int(y + margin) + 2):
        for gx in range(int(x - margin) - 1, int(x + margin) + 2):
            column, row = gx - 1, height - gy
            solid = not (0 <= column < width and 0 <= row < height) or cells[row * width + column] == 0
            if solid:
                dx = max(gx - x, 0.0, x - (gx + 1))
                dy = max(gy - y, 0.0, y - (gy + 1))
                if (dx * dx + dy * dy) ** 0.5 < margin - 1e-9:
                    return True
    return False


def hold(driver, key, seconds):
    ActionChains(driver).key_down(key).pause(seconds).key_up(key).perform()
    time.sleep(0.1)


def walk_to_wall(driver, key=Keys.ARROW_UP, timeout=15):
    """Holds key until the camera stops (at a wall), as a user walking to the end of a corridor would."""
    ActionChains(driver).key_down(key).perform()
    end = time.time() + timeout
    try:
        last = None
        still = 0
        while time.time() < end and still < 4:
            time.sleep(0.1)
            p = state(driver)['pose']
            still = still + 1 if last is not None and abs(p['x'] - last['x']) + abs(p['y'] - last['y']) < 0.02 else 0
            last = p
    finally:
        ActionChains(driver).key_up(key).perform()
    time.sleep(0.1)
    return state(driver)['pose']


def turn_to(driver, target):
    """Turns to within a degree of target as a user watching the view would: holds the key, then taps."""
    def error():
        h = state(driver)['pose']['heading']
        return (target - h + 180.0) % 360.0 - 180.0
    for _ in range(40):
        e = error()
        if abs(e) <= 1.0:
            return
        key = Keys.ARROW_RIGHT if e > 0 else Keys.ARROW_LEFT
        if abs(e) > 20:
            ActionChains(driver).key_down(key).perform()
            end = time.time() + 5
            try:
                while abs(error()) > 15 and time.time() < end:
                    time.sleep(0.005)
            finally:
                ActionChains(driver).key_up(key).perform()
        else:
            ActionChains(driver).send_keys(key).perform()
        time.sleep(0.08)
    raise AssertionError('turned to %r, wanted %r' % (state(driver)['pose']['heading'], target))


BARE_MOST = 0.02       # the most of a frame that may be bare background


def check_frames(s, what):
    """Every frame of the walk so far: at most BARE_MOST bare background."""
    bare = s['bare']
    assert len(bare) == len(s['poses']), (len(bare), len(s['poses']))
    worst = max(range(len(bare)), key=lambda i: bare[i])
    assert bare[worst] <= BARE_MOST, '%s: frame %d at %r is %.1f%% bare background' % (
        what, worst, s['poses'][worst], 100 * bare[worst])
    return bare[worst]


def shot(driver, out, name, shots):
    path = os.path.join(out, name)
    driver.save_screenshot(path)
    shots[name] = state(driver)['bare'][-1]


def check_walk(driver, args, workdir, shots):
    """Held keys along the sample: east to the end wall, south, west into the side corridor, south, east."""
    driver.execute_script('window.tarnwickState.measureBare = true; window.tarnwick.loadMap(window.tarnwick.sampleText(), "sample-maze.txt")')
    driver.find_element(By.ID, 'view').click()
    start = state(driver)['poses'][0]
    assert (start['x'], start['y'], start['heading']) == (2.5, 10.5, 90.0), start
    margin = driver.execute_script('return window.tarnwick.wallMargin')
    p = walk_to_wall(driver)                # five cells east, into the end wall
    assert abs(p['x'] - (7.0 - margin)) < 1e-6 and p['y'] == 10.5, 'east end of the corridor: %r' % p
    shot(driver, args.out, 'close-to-wall.png', shots)
    turn_to(driver, 180)
    walk_to_wall(driver)                    # south to the corner
    turn_to(driver, 270)
    hold(driver, 'w', 0.5)                  # west into the side corridor
    p = state(driver)['pose']
    assert p['x'] < 6.0 and 8.0 < p['y'] < 9.0, 'into the side corridor: %r' % p
    shot(driver, args.out, 'side-corridor.png', shots)
    walk_to_wall(driver)
    hold(driver, Keys.ARROW_DOWN, 0.08)     # a step back from the wall, to the middle of the way south
    turn_to(driver, 180)
    walk_to_wall(driver)                    # south along the side corridor
    turn_to(driver, 90)
    hold(driver, Keys.ARROW_UP, 1.0)
    hold(driver, Keys.ARROW_DOWN, 0.4)
    ActionChains(driver).send_keys(Keys.ARROW_LEFT).perform()    # a tap still turns
    time.sleep(0.2)
    s = state(driver)
    poses = s['poses']
    p = poses[-1]
    assert p['y'] < 4.0 and p['x'] > 5.0, 'south and east again: %r' % p
    assert len(poses) >= 60, 'only %d frames' % len(poses)
    mc = driver.execute_script('const m = window.tarnwick.mapCells(); return [Array.from(m.cells), m.width, m.height]')
    for i, q in enumerate(poses):
        assert 0.0 <= q['heading'] < 360.0, 'frame %d heading %r' % (i, q['heading'])
        assert not near_solid(mc[0], mc[1], mc[2], q['x'], q['y'], margin), 'frame %d nearer a wall than the margin: %r' % (i, q)
    worst = check_frames(s, 'walk')
    native = native_frames(args, s['view'], poses, workdir)
    page = list(zip(s['counts'], s['hashes']))
    assert native == page, 'page and native differ:\n' + '\n'.join(
        '%d %r page %s native %s' % (i, poses[i], page[i], native[i]) for i in range(len(page)) if page[i] != native[i])
    return len(page), worst, s


def check_tour(driver, args, workdir):
    """The left-hand walk of the sample, every cell and side corridor, each pose drawn and checked."""
    driver.execute_script('window.tarnwickState.measureBare = true; window.tarnwick.loadMap(window.tarnwick.sampleText(), "sample-maze.txt")')
    plan = driver.execute_script('return window.tarnwick.planWalk(1000)')
    for p in plan:
        driver.execute_script('window.tarnwick.setPose(arguments[0], arguments[1], arguments[2])', p['x'], p['y'], p['heading'])
    s = state(driver)
    assert len(s['poses']) == len(plan) + 1
    worst = check_frames(s, 'tour')
    native = native_frames(args, s['view'], s['poses'], workdir)
    assert native == list(zip(s['counts'], s['hashes'])), 'tour: page and native differ'
    return len(plan), worst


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
    in_inset = lambda x, y: x >= inset['x0'] - 20 and y <= inset['y0'] + inset['cell'] * inset['rows'] + 20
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

    # the inset: the camera's dot and the inset's north-west corner cell (solid on the sample)
    p = s['pose']
    cam = (inset['x0'] + (p['x'] - 1 - inset['column0']) * inset['cell'],
           inset['y0'] + (mh - inset['row0'] + 1 - p['y']) * inset['cell'])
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
    name = state(driver)['mapName']
    native = subprocess.run([args.native, 'map', path, name], capture_output=True, text=True).stdout.strip()
    line, column = (int(v) for v in native.split(':')[1:3])
    assert (err['line'], err['column']) == (line, column), err
    assert text.split('\n')[line - 1][column - 1] == 'Z', 'the error is not at the typed cell'
    assert err['text'] == native and not native.startswith('<'), 'page says %r, native %r' % (err['text'], native)
    shown = driver.find_element(By.ID, 'map-error')
    assert shown.is_displayed() and shown.text == native, shown.text
    marked = driver.find_element(By.CSS_SELECTOR, '#gutter .bad').text
    assert marked == str(line), marked
    # the mark over the cell: its line and column, and over the typed character on the screen
    mark = driver.find_element(By.ID, 'error-mark')
    assert mark.is_displayed(), 'no mark at the column'
    assert (mark.get_attribute('data-line'), mark.get_attribute('data-column')) == (str(line), str(column))
    where = driver.execute_script("""
        const t = document.getElementById('map-text'), m = document.getElementById('error-mark');
        const probe = document.createElement('canvas').getContext('2d');
        probe.font = getComputedStyle(t).font;
        const r = t.getBoundingClientRect(), b = m.getBoundingClientRect(), s = getComputedStyle(t);
        const x = r.left + parseFloat(s.paddingLeft) + probe.measureText(t.value.split('\\n')[arguments[0] - 1].slice(0, arguments[1] - 1)).width - t.scrollLeft;
        return [b.left, x, b.width];
    """, line, column)
    assert abs(where[0] - where[1]) < 1.5 and where[2] > 3, 'mark at %r, the column at %r' % (where[0], where[1])
    editor.send_keys(Keys.BACKSPACE)
    wait_for(driver, 'return window.tarnwickState.error === null', 'the mended map')
    assert not mark.is_displayed()
    head = driver.find_element(By.ID, 'editor-head').text
    assert head == '%s (edited) %d × %d' % (name, 15, 11), head
    return err


def check_header_follows_the_map(driver):
    editor = driver.find_element(By.ID, 'map-text')
    driver.execute_script('arguments[0].value = "#####\\n#>..#\\n#####\\n"; arguments[0].dispatchEvent(new Event("input"))', editor)
    wait_for(driver, 'return document.getElementById("map-size").textContent === "5 × 3"', 'the header of the new map')


def check_resize_and_camera(driver, args, workdir):
    before = state(driver)['view']
    driver.set_window_size(900, 640)
    wait_for(driver, 'return window.tarnwickState.view.width !== %d' % before['width'], 'the resized view')
    s = state(driver)
    size = driver.execute_script('const c = document.getElementById("view"); return [c.width, c.height, c.clientWidth, c.clientHeight]')
    assert size[:2] == [s['view']['width'], s['view']['height']], size
    assert size[:2] == [round(size[2] * s['view']['ratio']), round(size[3] * s['view']['ratio'])], 'canvas in device pixels: %r' % size
    assert native_frames(args, s['view'], [s['pose']], workdir) == [(s['quadCount'], s['recordsHash'])], 'resized frame'
    driver.find_element(By.ID, 'copy-camera').click()
    camera = wait_for(driver, 'return window.tarnwickState.camera', 'the camera options')
    p, v = s['pose'], s['view']
    js = lambda n: str(int(n)) if float(n).is_integer() else repr(float(n))    # as JavaScript prints a number
    want = 'tarnwick render --pos %s,%s --heading %s --fov %s --rays %d --size %dx%d' % (
        js(p['x']), js(p['y']), js(p['heading']), js(v['fov']), v['rays'], v['width'], v['height'])
    assert camera == want, (camera, want)
    # the command's numbers are in the command line's ranges
    assert 0 <= p['heading'] < 360 and 2 <= v['width'] <= 8192 and 2 <= v['height'] <= 8192
    driver.set_window_size(*SIZE)
    return s['view']


def check_layouts(driver):
    """The toolbar in one row at 800 px; at 480 px nothing overflows and view and editor both show."""
    results = {}
    for width in (800, 480):
        driver.set_window_size(width, 700)
        wait_for(driver, 'return document.documentElement.clientWidth <= %d' % width, 'the window at %d px' % width)
        time.sleep(0.2)
        r = driver.execute_script("""
            const tops = Array.from(document.querySelectorAll('#toolbar button')).map((b) => b.getBoundingClientRect());
            const v = document.getElementById('view').getBoundingClientRect();
            const e = document.getElementById('map-text').getBoundingClientRect();
            return { rows: new Set(tops.map((b) => Math.round(b.top))).size,
                     right: Math.max(...tops.map((b) => b.right)), page: document.documentElement.scrollWidth,
                     inner: document.documentElement.clientWidth, view: [v.width, v.height], editor: [e.width, e.height] };
        """)
        assert r['page'] <= r['inner'] and r['right'] <= r['inner'], '%d px: wider than the window: %r' % (width, r)
        assert r['view'][1] >= 150 and r['editor'][1] >= 100 and r['editor'][0] >= 200, '%d px: %r' % (width, r)
        if width == 800:
            assert r['rows'] == 1, 'the toolbar wraps at 800 px: %r' % r
        results[width] = r
    scheme = driver.execute_script('return getComputedStyle(document.documentElement).colorScheme')
    assert scheme == 'dark', 'scrollbars: color-scheme %r' % scheme
    driver.set_window_size(*SIZE)
    time.sleep(0.2)
    return results


def check_generated(driver, args, shots):
    """A 255 x 255 maze made in steps, the page drawing in between (one call of the module, the lookup
    table, takes about 0.3 s); its inset a readable window around the camera."""
    driver.execute_script('window.tarnwickState.measureBare = true')
    driver.find_element(By.ID, 'load-generated').click()
    wait_for(driver, 'return window.tarnwickState.mapName === "generated-255.txt" && !window.tarnwickState.busy', 'the generated maze')
    s = state(driver)
    assert s['longestPause'] < 400, 'the page stood still %.0f ms while the maze was made: %r' % (s['longestPause'], s['pauses'])
    driver.find_element(By.ID, 'view').click()
    hold(driver, Keys.ARROW_UP, 0.6)
    turn_to(driver, (state(driver)['pose']['heading'] + 90) % 360)
    hold(driver, Keys.ARROW_UP, 0.6)
    s = state(driver)
    worst = check_frames(s, '255 x 255')
    inset = s['inset']
    assert inset['columns'] <= 41 and inset['cell'] >= 6, 'inset: %r' % inset
    p = s['pose']
    assert inset['column0'] <= p['x'] - 1 < inset['column0'] + inset['columns'], 'the camera is off the inset: %r %r' % (p, inset)
    shot(driver, args.out, 'generated-255.png', shots)
    return s['longestPause'], worst


def check_device_pixel_ratio(args, workdir, url, shots):
    """At device pixel ratio 2 the canvas has twice the CSS pixels each way, and the walk is drawn whole."""
    driver = browser(args, os.path.join(workdir, 'profile-2x'), ratio=2)
    try:
        driver.get(url)
        wait_for(driver, 'return window.tarnwickState && window.tarnwickState.ready', 'the page at ratio 2')
        size = driver.execute_script('const c = document.getElementById("view"); return [c.width, c.height, c.clientWidth, c.clientHeight, devicePixelRatio]')
        assert size[4] == 2 and size[0] == 2 * size[2] and size[1] == 2 * size[3], 'canvas at ratio 2: %r' % size
        driver.execute_script('window.tarnwickState.measureBare = true; window.tarnwick.loadMap(window.tarnwick.sampleText(), "sample-maze.txt")')
        driver.find_element(By.ID, 'view').click()
        hold(driver, Keys.ARROW_UP, 0.8)
        turn_to(driver, 135)
        s = state(driver)
        worst = check_frames(s, 'ratio 2')
        native = native_frames(args, s['view'], s['poses'], workdir)
        assert native == list(zip(s['counts'], s['hashes'])), 'ratio 2: page and native differ'
        shot(driver, args.out, 'ratio-2.png', shots)
        return size, worst
    finally:
        driver.quit()


def frame_times(driver, button, name, frames=40):
    driver.execute_script('window.tarnwickState.measureBare = false')
    if button:
        driver.find_element(By.ID, button).click()
        wait_for(driver, 'return window.tarnwickState.mapName === %s' % json.dumps(name), name)
    driver.find_element(By.ID, 'view').click()
    before = len(state(driver)['poses'])
    hold(driver, Keys.ARROW_RIGHT, 1.5)
    s = state(driver)
    made = len(s['poses']) - before
    assert made >= frames, 'only %d frames in 1.5 s of a held key' % made
    return statistics.median(s['frameTimes'][-frames:])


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
    shots = {}
    with tempfile.TemporaryDirectory() as workdir:
        driver = browser(args, os.path.join(workdir, 'profile'))
        try:
            driver.get(url)
            wait_for(driver, 'return window.tarnwickState && window.tarnwickState.ready', 'the page')
            first = state(driver)['counts'][0]
            driver.execute_script('window.tarnwick.setTextures(false)')
            print('pixels: %d quads sampled, inset camera and cell checked' % check_pixels(driver, state(driver)))
            driver.execute_script('window.tarnwick.setTextures(true)')
            driver.save_screenshot(os.path.join(args.out, 'web.png'))
            frames, worst, s = check_walk(driver, args, workdir, shots)
            print('walk with held keys: %d frames, at most %.2f%% bare background, page and native agree on every record hash'
                  % (frames, 100 * worst))
            frames, worst = check_tour(driver, args, workdir)
            print('left-hand tour of the sample: %d poses, at most %.2f%% bare background' % (frames, 100 * worst))
            v = check_resize_and_camera(driver, args, workdir)
            print('resized to %dx%d device pixels: page and native agree; camera command copied' % (v['width'], v['height']))
            err = check_error(driver, args, workdir)
            print('map error shown at line %d, column %d (marked): %s' % (err['line'], err['column'], err['text']))
            check_header_follows_the_map(driver)
            layouts = check_layouts(driver)
            print('layouts: toolbar in one row at 800 px; at 480 px view %dx%d, editor %dx%d' % (
                tuple(layouts[480]['view']) + tuple(layouts[480]['editor'])))
            times = {'sample': frame_times(driver, 'load-sample', 'sample-maze.txt')}
            pause, worst = check_generated(driver, args, shots)
            print('generated 255x255: the page stood still at most %.0f ms; at most %.2f%% bare background' % (pause, 100 * worst))
            times['generated 255x255'] = frame_times(driver, None, 'generated-255.txt')
            for k, t in times.items():
                print('frame time, %s: %.3f ms (median of 40)' % (k, t))
            with open(os.path.join(args.out, 'frame-times.json'), 'w') as f:
                json.dump(times, f, indent=1)

            driver.get('file://' + os.path.abspath(os.path.join(args.page, 'index.html')))
            wait_for(driver, 'return window.tarnwickState && window.tarnwickState.ready', 'the page from file://')
            assert state(driver)['counts'][0] == first, 'file:// first frame'
            print('file://: the page starts, %d quads in its first frame' % first)
        finally:
            driver.quit()
        size, worst = check_device_pixel_ratio(args, workdir, url, shots)
        print('device pixel ratio 2: canvas %dx%d for %dx%d CSS pixels, at most %.2f%% bare background' % (
            size[0], size[1], size[2], size[3], 100 * worst))
        server.shutdown()
    with open(os.path.join(args.out, 'screenshots.json'), 'w') as f:
        json.dump(shots, f, indent=1)
    for name, bare in sorted(shots.items()):
        print('screenshot: %s, %.2f%% bare background' % (os.path.join(args.out, name), 100 * bare))


if __name__ == '__main__':
    main()
