#!/usr/bin/env python3
"""The walk page in headless Chromium, against the native build.

Serves the built page on 127.0.0.1 (a free port), loads it, presses keys and
checks what the page publishes in window.tarnwickState: the pose of every
frame (walking, turning, stopping at a wall), and for each pose the record
count and record hash, which must equal what the native web_walk_hash gives
for the same poses. Then pixels: inside drawn quads the fill the renderer
gives them, in the inset the camera and a solid cell. Then a map edited with
an error must show the error at its line and column, exactly as the native
build words it, and the error's cell must be scrolled into view. Then an
author's own map typed in and named: its exports, Copy camera's texts and
view must be what the native build gives for the same map and pose, and a
faulty drop (a picture, a bad map) must change nothing. The page must also start from file://. Saves a screenshot
and the frame times (sample and a generated 255 x 255 maze) in --out.

    browser_test.py --page DIR --native WEB_WALK_HASH --author WEB_AUTHOR_PATH --out DIR
                    [--chromium PATH] [--chromedriver PATH]
"""
import argparse
import functools
import http.server
import json
import os
import re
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
from selenium.webdriver.support.ui import Select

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
    name = 'untitled-map.txt'      # typed over the sample, the map is the author's own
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
    assert head == '%s %d × %d' % (name, 15, 11), head
    return err


def check_error_in_view(driver):
    """An error far to the right (column 257 of a row too long) is scrolled into the editor's view."""
    editor = driver.find_element(By.ID, 'map-text')
    driver.execute_script('arguments[0].scrollLeft = 0; arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event("input"))',
                          editor, '#' * 300 + '\n#>.#\n####\n')
    err = wait_for(driver, 'return window.tarnwickState.error', 'the error of the long row')
    assert (err['line'], err['column']) == (1, 257), err
    box = driver.execute_script("""
        const t = document.getElementById('map-text').getBoundingClientRect(), m = document.getElementById('error-mark').getBoundingClientRect();
        return [m.left, m.right, t.left, t.right, document.getElementById('map-text').scrollLeft];""")
    assert box[0] >= box[2] and box[1] <= box[3] and box[4] > 0, 'the error cell is not in view: %r' % box
    return err


AUTHOR_MAP = '''; my own maze, 12 x 9
############
#S...#.....#
#.##.#.###.#
#.#..:..#..#
#.#.###.#.##
#...#...#..#
###.#.####.#
#.....:...X#
############
'''


def drop(driver, name, data):
    """Drops a file of bytes on the editor, as a user drags one from the desktop."""
    driver.execute_script("""
        const dt = new DataTransfer();
        dt.items.add(new File([new Uint8Array(arguments[1])], arguments[0]));
        document.getElementById('editor-pane').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    """, name, list(data))


def check_author_map(driver, args, workdir):
    """An author's own map, typed in and named: the page's exports and Copy camera's texts are the native
    build's for the same map and pose (which the compiler's test holds to tarnwick maze), and so is its view."""
    editor = driver.find_element(By.ID, 'map-text')
    editor.send_keys(Keys.CONTROL, 'a')
    editor.send_keys(AUTHOR_MAP)
    wait_for(driver, 'return document.getElementById("editor-head").textContent === "untitled-map.txt 12 × 9"', 'the typed map, untitled')
    driver.find_element(By.ID, 'map-name').click()
    prompt = driver.switch_to.alert
    prompt.send_keys('my-maze.txt')
    prompt.accept()
    wait_for(driver, 'return window.tarnwickState.mapName === "my-maze.txt"', 'the renamed map')
    driver.execute_script('window.tarnwick.setPose(4.371234, 2.618765, 47.34567)')
    exported = {}
    for value, ending in (('lingo', '-lists.txt'), ('json', '.json'), ('session', '.ls')):
        Select(driver.find_element(By.ID, 'export')).select_by_value(value)
        e = wait_for(driver, 'return window.tarnwickState.exported && window.tarnwickState.exported.name === "my-maze%s" && window.tarnwickState.exported' % ending,
                     'the %s export' % value)
        exported[ending] = e['text']
    texts = {}
    for platform in ('posix', 'windows'):
        driver.execute_script('window.tarnwick.setPlatform(arguments[0])', platform)
        driver.find_element(By.ID, 'copy-camera').click()
        texts[platform] = wait_for(driver, 'const s = window.tarnwickState; return s.camera.includes(%s) && [s.cameraCall, s.camera]'
                                   % json.dumps('.exe' if platform == 'windows' else 'render'), 'the %s camera' % platform)
    s = state(driver)
    p, v = s['pose'], s['view']
    path = os.path.join(workdir, 'my-maze.txt')
    with open(path, 'w') as f:
        f.write(editor.get_attribute('value'))
    folder = os.path.join(workdir, 'author')
    os.makedirs(folder, exist_ok=True)
    subprocess.run([args.author, path, 'my-maze.txt', repr(float(p['x'])), repr(float(p['y'])), repr(float(p['heading'])), str(v['width']), str(v['height']), folder],
                   check=True)
    for ending, native in (('-lists.txt', 'lists.txt'), ('.json', 'lists.json'), ('.ls', 'view.ls')):
        with open(os.path.join(folder, native)) as f:
            assert exported[ending] == f.read(), 'the page\'s my-maze%s is not the native build\'s' % ending
    with open(os.path.join(folder, 'camera.txt')) as f:
        call, render, windows = f.read().splitlines()
    assert texts['posix'] == [call, render] and texts['windows'] == [call, windows], (texts, call, render, windows)
    assert native_frames(args, v, [p], workdir) != [], 'no native frame'
    return call, windows


def check_faulty_drops(driver):
    """A picture or a bad map dropped changes nothing: the editor, the name and the view stay; a good one is taken."""
    before = state(driver)
    text = driver.execute_script('return document.getElementById("map-text").value')
    png = b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR' + bytes(range(256))
    for name, data, said in (('photo.png', png, 'photo.png: not a text map'),
                             ('latin1.txt', b'#####\n#>\xe9.#\n#####\n', 'latin1.txt: not a text map'),
                             ('bad.txt', b'#####\n#>.q#\n#####\n', 'bad.txt:2:4: unknown character')):
        drop(driver, name, data)
        refused = wait_for(driver, 'return window.tarnwickState.dropRefused', 'the refusal of %s' % name)
        assert refused.startswith(said), refused
        s = state(driver)
        assert s['mapName'] == before['mapName'] and s['recordsHash'] == before['recordsHash'], name
        assert driver.execute_script('return document.getElementById("map-text").value') == text, name
        driver.execute_script('window.tarnwickState.dropRefused = null')
    drop(driver, 'dropped.txt', b'#####\n#>..#\n#####\n')
    wait_for(driver, 'return window.tarnwickState.mapName === "dropped.txt"', 'the dropped map')
    return 3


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
    # the camera snapped to what the command says: a ten-thousandth of a cell, a hundredth of a degree
    was, s = s['pose'], state(driver)
    p, v = s['pose'], s['view']
    assert (p['x'], p['y'], p['heading']) == (round(was['x'], 4), round(was['y'], 4), round(was['heading'], 2) % 360), (was, p)
    want = 'tarnwick render --pos %r,%r --heading %r --fov %r --rays %d --size %dx%d' % (
        float(p['x']), float(p['y']), float(p['heading']), float(v['fov']), v['rays'], v['width'], v['height'])
    assert camera == want, (camera, want)
    assert s['cameraCall'].startswith('newViewAndPos(gView, '), s['cameraCall']
    assert native_frames(args, v, [p], workdir) == [(s['quadCount'], s['recordsHash'])], 'the copied pose'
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


CHECKER = 8     # texels each way of the test's checkerboard


def drop_image(driver, name, script):
    """Drops a made image file on the view, as a user dropping a file from their desktop; script draws
    on a 2d context c of a canvas CHECKER texels each way."""
    driver.execute_async_script("""
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = arguments[2];
        const c = canvas.getContext('2d');
        %s
        const done = arguments[arguments.length - 1];
        canvas.toBlob((blob) => {
            const data = new DataTransfer();
            data.items.add(new File([blob], arguments[0], { type: 'image/png' }));
            document.getElementById('view').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
            done();
        });
    """ % script, name, None, CHECKER)
    wait_for(driver, 'return document.getElementById("status").textContent.includes("your images for")', 'the dropped image')


CHECKERBOARD = """
    for (let y = 0; y < arguments[2]; y++) for (let x = 0; x < arguments[2]; x++) {
        c.fillStyle = (x + y) %% 2 ? 'rgb(%d,%d,%d)' : 'rgb(%d,%d,%d)';
        c.fillRect(x, y, 1, 1);
    }"""
LIGHT_TEXEL, DARK_TEXEL = (230, 200, 50), (50, 90, 230)     # told apart by red against blue, as far either way


def textured_shape(driver, membRef):
    """The largest shape of the member drawn whole on the stage, with its image coordinates."""
    shapes = driver.execute_script('return window.tarnwick.paintList()')
    texels = driver.execute_script('return window.tarnwick.texels()')
    w, h = state(driver)['view']['width'], state(driver)['view']['height']
    area = lambda c: abs(sum(c[2 * i] * c[(2 * i + 3) % len(c)] - c[(2 * i + 2) % len(c)] * c[2 * i + 1] for i in range(len(c) // 2))) / 2
    on_stage = lambda c: all(0 <= c[k] < w and 0 <= c[k + 1] < h for k in range(0, len(c), 2))
    best = max((i for i in range(len(shapes)) if texels[i]['membRef'] == membRef and not shapes[i]['cut'] and on_stage(shapes[i]['corners'])),
               key=lambda i: area(shapes[i]['corners']))
    return shapes[best], texels[best]


def check_checkerboard(driver):
    """A checkerboard dropped as the east walls' image, the end wall of a corridor seen squarely: the
    texel's colour, in the wall's light, at the centre of every texel."""
    driver.execute_script('window.tarnwick.setTextures(true); window.tarnwick.showInset(false); window.tarnwick.loadMap("#####\\n#.>.#\\n#####\\n", "corridor.txt")')
    drop_image(driver, 'east.png', CHECKERBOARD % (DARK_TEXEL + LIGHT_TEXEL))
    east = driver.execute_script('return window.tarnwick.memberRef("east")')
    shape, tex = textured_shape(driver, east)
    c = shape['corners']
    assert len(c) == 8 and abs(c[0] - c[6]) < 1e-6 and abs(c[1] - c[3]) < 1e-6, 'the end wall is not square on: %r' % c
    points, want = [], []
    for j in range(CHECKER):
        for i in range(CHECKER):
            u, v = (i + 0.5) / CHECKER, (j + 0.5) / CHECKER
            points.append((c[0] + u * (c[2] - c[0]), c[1] + v * (c[7] - c[1])))
            texel = DARK_TEXEL if (i + j) % 2 else LIGHT_TEXEL
            want.append([round(t * tex['light']) for t in texel])
    got = pixels(driver, points)
    # within 8 of 255: the software GL's filtering blends a few levels in at some texel centres; a wrong
    # texel is a whole colour off
    bad = [(p, g[:3], w) for p, g, w in zip(points, got, want) if any(abs(a - b) > 8 for a, b in zip(g[:3], w))]
    assert not bad, 'texels off at %d of %d points: %r' % (len(bad), len(points), bad)
    driver.execute_script('window.tarnwick.showInset(true)')
    return len(points), (c[2] - c[0]) / CHECKER


def line_fit(points):
    """Least squares b + a t through (t, s) points: the largest distance of a point from the line."""
    n = len(points)
    mt = sum(t for t, _ in points) / n
    ms = sum(s for _, s in points) / n
    a = sum((t - mt) * (s - ms) for t, s in points) / sum((t - mt) ** 2 for t, _ in points)
    return max(abs(s - (ms + a * (t - mt))) for t, s in points), a, ms + a * (0 - mt)


def check_oblique_wall(driver):
    """A long wall seen at 60 degrees from square on, a checkerboard of 2 x 2 on it: the line between
    two bands (at v = 1/4, below the roof, as v = 1/2 is eye level and level anyway) and the line
    between the image's left and right halves stay straight, and the vertical one lies where the
    wall's middle is seen, not half way across the quad on the screen."""
    driver.execute_script('window.tarnwick.setTextures(true); window.tarnwick.showInset(false); window.tarnwick.loadMap("###########\\n#.........#\\n#.........#\\n#.>.......#\\n###########\\n", "room.txt")')
    drop_image(driver, 'north.png', """
        for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) {
            c.fillStyle = ((x >> 2) + (y >> 1)) %% 2 ? 'rgb(%d,%d,%d)' : 'rgb(%d,%d,%d)';
            c.fillRect(x, y, 1, 1);
        }""" % (DARK_TEXEL + LIGHT_TEXEL))
    driver.execute_script('window.tarnwick.setPose(3.5, 2.5, 60)')     # the room's north wall at y = 5
    north = driver.execute_script('return window.tarnwick.memberRef("north")')
    shape, tex = textured_shape(driver, north)
    c = shape['corners']
    assert not shape['cut'] and len(c) == 8, shape
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = [(c[2 * k], c[2 * k + 1]) for k in range(4)]
    d0, d1 = tex['corners'][2], tex['corners'][5]
    width = int(x1 - x0)
    want = (x0 * d0 + x1 * d1) / (d0 + d1)      # u = 1/2: the wall's middle, projected
    assert width > 60 and abs(d0 - d1) > 0.2, 'the wall is too small or too square on: %r %r' % (c, tex)
    # the columns and rows inside the quad, away from its edges; light is a texel, dark its neighbour
    u_of = lambda x: d0 * (x - x0) / (d0 * (x - x0) + d1 * (x1 - x))
    # away from u = 1/2, where the filtered colours of the two bands are alike
    xs = [x for x in range(int(x0) + 4, int(x1) - 3, 2) if abs(u_of(x) - 0.5) > 1 / 16]
    column_tops = [y0 + (y1 - y0) * (x - x0) / (x1 - x0) for x in xs]
    column_bottoms = [y3 + (y2 - y3) * (x - x0) / (x1 - x0) for x in xs]
    grid = driver.execute_script("""
        const c = document.getElementById('view').getContext('2d');
        return arguments[0].map((x, i) => {
            const top = Math.ceil(arguments[1][i]) + 2, bottom = Math.floor(arguments[2][i]) - 2;
            const d = c.getImageData(x, top, 1, bottom - top).data;
            const out = [];
            for (let k = 0; k < d.length; k += 4) out.push(d[k] > d[k + 2] ? 1 : 0);
            return [top, out];
        });
    """, xs, column_tops, column_bottoms)
    # v = 1/4: in each column the first change from the top, the row where the second band begins
    across = []
    for x, (top, column) in zip(xs, grid):
        changes = [k for k in range(1, len(column)) if column[k] != column[k - 1]]
        if changes:
            across.append((x, top + changes[0] - 0.5))
    worst_h, slope, _ = line_fit(across)
    assert len(across) > 30 and worst_h < 1.5, 'the line at v = 1/4 bends: %.2f px off a line (%d columns)' % (worst_h, len(across))
    assert abs(slope) > 0.05, 'the line at v = 1/4 is level: the wall is not seen at an angle'
    # u = 1/2: along the middle of each band (v = 1/8, 3/8, ...), the one column where the colour flips
    across_u = list(range(int(x0) + 4, int(x1) - 3))
    down = []
    for band in range(4):
        v = (2 * band + 1) / 8
        row = driver.execute_script("""
            const c = document.getElementById('view').getContext('2d');
            return arguments[0].map((x, i) => { const d = c.getImageData(x, Math.round(arguments[1][i]), 1, 1).data; return d[0] > d[2] ? 1 : 0; });
        """, across_u, [y0 + (y1 - y0) * (x - x0) / (x1 - x0) + v * (y3 - y0 + ((y2 - y3) - (y1 - y0)) * (x - x0) / (x1 - x0)) for x in across_u])
        flips = [across_u[k] - 0.5 for k in range(1, len(row)) if row[k] != row[k - 1]]
        assert len(flips) == 1, 'band %d: the colour flips at %r' % (band, flips)
        down.append((y0 + v * (y3 - y0), flips[0]))
    worst_v = max(abs(x - statistics.mean(x for _, x in down)) for _, x in down)
    seen = statistics.mean(x for _, x in down)
    assert worst_v < 1.5, 'the line at u = 1/2 bends: %.2f px' % worst_v
    assert abs(seen - want) < 1.5, 'u = 1/2 at x %.1f, the wall\'s middle is seen at %.1f (half way on the screen: %.1f)' % (seen, want, (x0 + x1) / 2)
    driver.execute_script('window.tarnwick.showInset(true)')
    return worst_h, worst_v, seen - (x0 + x1) / 2


def poses_and_hashes(driver):
    s = state(driver)
    out = []
    for p, h in zip(s['poses'], s['hashes']):
        frame = (p['x'], p['y'], p['heading'], h)
        if not out or out[-1] != frame:
            out.append(frame)
    return out


def run_from_start(driver, act):
    driver.execute_script('window.tarnwick.loadMap(window.tarnwick.sampleText(), "sample-maze.txt")')
    act()
    time.sleep(0.15)
    return poses_and_hashes(driver)


POINTERS = [0]


def pointer(kind):
    """A new pointer of kind 'touch' or 'mouse', each press its own, so that no state is left between presses:
    a function that gives an ActionBuilder for it."""
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.pointer_input import PointerInput
    from selenium.webdriver.common.actions import interaction
    POINTERS[0] += 1
    name = '%s%d' % (kind, POINTERS[0])
    kinds = {'touch': interaction.POINTER_TOUCH, 'mouse': interaction.POINTER_MOUSE}
    return lambda driver: ActionBuilder(driver, mouse=PointerInput(kinds[kind], name))


def press_for(driver, kind, element, seconds, moves=()):
    """A press of a new pointer on element, moved by each (dx, dy) of moves from its centre, held seconds
    (0: a tap), let go: one sequence of actions, as the driver lets a touch go only in the sequence that
    pressed it."""
    b = pointer(kind)(driver)
    b.pointer_action.move_to(element).pointer_down()
    for dx, dy in moves:
        b.pointer_action.move_to(element, dx, dy)
    if seconds:
        b.pointer_action.pause(seconds)
    b.pointer_action.pointer_up()
    b.perform()


def check_touch_and_pointer(driver, args, workdir):
    """Each way of walking stands for held keys: with one step a frame, the pad's buttons and drags on
    the view (touch and mouse) give the poses and record hashes of the keys held instead, as far as
    both went (the keys walk on to the wall)."""
    driver.execute_script('window.tarnwick.fixedStep(1 / 60)')
    view = driver.find_element(By.ID, 'view')
    view.click()
    try:
        keys_forward = run_from_start(driver, lambda: walk_to_wall(driver))
        keys_turn = run_from_start(driver, lambda: hold(driver, Keys.ARROW_RIGHT, 0.6))
        keys_strafe = run_from_start(driver, lambda: hold(driver, 'e', 0.6))
        press_for(driver, 'touch', view, 0)        # a tap: the page has seen touch, the pad shows
        pad = lambda key: driver.find_element(By.CSS_SELECTOR, '#pad button[data-key="%s"]' % key)
        assert pad('ArrowUp').is_displayed(), 'no pad after a touch'
        dead = driver.execute_script('return window.tarnwick.deadZone') + 10
        runs = {
            'pad forward': (keys_forward, lambda: press_for(driver, 'touch', pad('ArrowUp'), 1.5)),
            'touch drag up': (keys_forward, lambda: press_for(driver, 'touch', view, 1.5, [(0, -dead // 2), (0, -dead)])),
            'pad turn': (keys_turn, lambda: press_for(driver, 'touch', pad('ArrowRight'), 0.6)),
            'touch drag right': (keys_turn, lambda: press_for(driver, 'touch', view, 0.6, [(dead, 0)])),
            'pad strafe': (keys_strafe, lambda: press_for(driver, 'touch', pad('KeyE'), 0.6)),
            'mouse drag up': (keys_forward, lambda: press_for(driver, 'mouse', view, 1.5, [(0, -dead)])),
        }
        mc = driver.execute_script('const m = window.tarnwick.mapCells(); return [Array.from(m.cells), m.width, m.height]')
        margin = driver.execute_script('return window.tarnwick.wallMargin')
        for name, (want, act) in runs.items():
            got = run_from_start(driver, act)
            n = min(len(got), len(want))
            assert n >= 10, '%s: only %d frames' % (name, n)
            assert got[:n] == want[:n], '%s differs from the keys within %d frames: %r' % (name, n, [(a, b) for a, b in zip(got, want) if a != b][:3])
            for x, y, h, _ in got:
                assert not near_solid(mc[0], mc[1], mc[2], x, y, margin), '%s: nearer a wall than the margin at %r' % (name, (x, y))
        # and the native build agrees with the pad's run
        s = state(driver)
        native = native_frames(args, s['view'], s['poses'], workdir)
        assert native == list(zip(s['counts'], s['hashes'])), 'pad run: page and native differ'
        return len(keys_forward), len(runs)
    finally:
        driver.execute_script('window.tarnwick.fixedStep(0)')


def check_mouse_look(driver, args, workdir):
    """Mouse look: the pointer locked to the view, the mouse turns the camera where it stands and A and
    D strafe square to the heading; every frame's records as the native build's."""
    driver.execute_script('window.tarnwick.loadMap(window.tarnwick.sampleText(), "sample-maze.txt"); window.tarnwick.setPose(3.5, 10.5, 90)')
    driver.find_element(By.ID, 'mouse-look').click()
    wait_for(driver, 'return document.pointerLockElement === document.getElementById("view")', 'the locked pointer')
    try:
        ActionChains(driver).move_by_offset(40, 0).perform()
        time.sleep(0.2)
        p = state(driver)['pose']
        assert (p['x'], p['y']) == (3.5, 10.5) and p['heading'] != 90, 'the mouse did not turn the camera where it stands: %r' % p
        driver.execute_script('window.tarnwick.setPose(3.5, 10.5, 90)')
        hold(driver, 'd', 0.25)         # east-facing: D strafes south, to the margin of the solid cell there
        q = state(driver)['pose']
        assert q['x'] == 3.5 and 10.0 + driver.execute_script('return window.tarnwick.wallMargin') - 1e-9 <= q['y'] < 10.5 and q['heading'] == 90, \
            'D did not strafe: %r' % q
    finally:
        driver.execute_script('document.exitPointerLock()')
    s = state(driver)
    assert native_frames(args, s['view'], s['poses'], workdir) == list(zip(s['counts'], s['hashes'])), 'mouse look: page and native differ'


def check_context_lost(driver):
    """The WebGL context lost (a GPU reset): the page goes on in flat colours, every frame drawn."""
    driver.execute_script('window.tarnwickState.measureBare = true; window.tarnwick.loadMap(window.tarnwick.sampleText(), "sample-maze.txt"); window.tarnwick.loseContext()')
    driver.find_element(By.ID, 'view').click()
    hold(driver, Keys.ARROW_UP, 0.5)
    s = state(driver)
    assert not s['textures'] and len(s['poses']) > 5, 'textures %r after the context went, %d frames' % (s['textures'], len(s['poses']))
    assert driver.find_element(By.ID, 'textures').get_attribute('disabled'), 'the switch to pictures still offered'
    return check_frames(s, 'context lost')


def reopen(driver, link):
    driver.get('about:blank')
    driver.get(link)
    wait_for(driver, 'return window.tarnwickState && window.tarnwickState.ready && !window.tarnwickState.busy', 'the shared link')
    return state(driver)


def check_shared_links(driver):
    """A link of a generated maze (side and seed) and of one's own map (its text deflated), each with
    the camera: opening it shows the same view, record hash and all."""
    results = []
    driver.execute_script('document.getElementById("gen-side").value = 31; document.getElementById("gen-seed").value = 12')
    driver.find_element(By.ID, 'load-generated').click()
    wait_for(driver, 'return window.tarnwickState.mapName === "generated-31.txt" && !window.tarnwickState.busy', 'the 31 x 31 maze')
    p = state(driver)['pose']
    driver.execute_script('window.tarnwick.setPose(%r, %r, 33.3)' % (p['x'] + 0.125, p['y'] - 0.2))
    own = '###########\n#>..#...X.#\n#.#.#.###.#\n#.#...:::.#\n###########\n'
    for setup in (None, own):
        if setup:
            driver.execute_script('window.tarnwick.loadMap(arguments[0], "own.txt"); window.tarnwick.setPose(3.4, 3.7, 101.25)', setup)
        before = state(driver)
        link = driver.execute_script('return window.tarnwick.shareLink()')
        assert link == state(driver)['link'] and ('#maze=31,12&' in link if not setup else '#map=' in link), link
        after = reopen(driver, link)
        assert after['pose'] == before['pose'], (after['pose'], before['pose'])
        assert after['recordsHash'] == before['recordsHash'] and after['quadCount'] == before['quadCount'], 'the link shows another view'
        if setup:
            assert driver.find_element(By.ID, 'map-text').get_attribute('value') == own, 'the map text did not come back'
        results.append(len(link))
    # a damaged link: the page starts on the sample and says so
    after = reopen(driver, link.split('#')[0] + '#map=AAAA-not-deflated&at=1,2,3')
    assert after['mapName'] == 'sample-maze.txt' and after['pose'] == {'x': 2.5, 'y': 10.5, 'heading': 90}, after['pose']
    assert 'could not be opened' in driver.find_element(By.ID, 'status').text
    return results


def check_overlays(driver):
    """Help at every width; the note that the editor has the keys; the exit said; the inset hidden
    with its legend."""
    for width in (1200, 640, 480):
        driver.set_window_size(width, 700)
        time.sleep(0.2)
        box = driver.execute_script("""
            const h = document.getElementById('help'), r = h.getBoundingClientRect();
            return [r.left, r.right, r.top, r.bottom, innerWidth, innerHeight, h.innerText.trim()]""")
        assert box[6] and 0 <= box[0] and box[1] <= box[4] + 1 and 0 <= box[2] and box[3] <= box[5], '%d px: help %r' % (width, box)
    driver.set_window_size(*SIZE)
    time.sleep(0.2)
    driver.execute_script('window.tarnwick.loadMap(window.tarnwick.sampleText(), "sample-maze.txt")')
    note = driver.find_element(By.ID, 'walk-note')
    editor = driver.find_element(By.ID, 'map-text')
    editor.click()
    ActionChains(driver).send_keys(Keys.ARROW_UP).perform()
    assert note.is_displayed() and 'click the view to walk' in note.text, 'no note while the editor has the keys'
    driver.find_element(By.ID, 'view').click()
    assert not note.is_displayed()
    before = state(driver)['pose']
    hold(driver, Keys.ARROW_UP, 0.3)
    assert state(driver)['pose'] != before, 'the click on the view did not give it the keys'

    exit_note = driver.find_element(By.ID, 'exit-note')
    mc = driver.execute_script('const m = window.tarnwick.mapCells(); return [Array.from(m.cells), m.width, m.height]')
    where = mc[0].index(3)
    column, row = where % mc[1], where // mc[1]
    assert not exit_note.is_displayed()
    driver.execute_script('window.tarnwick.setPose(%r, %r, 0)' % (column + 1.5, mc[2] - row + 0.5))
    assert exit_note.is_displayed() and state(driver)['exitReached'], 'the exit is not said'
    driver.execute_script('window.tarnwick.setPose(2.5, 10.5, 90)')
    assert not exit_note.is_displayed()

    legend = driver.find_element(By.ID, 'legend')
    assert legend.is_displayed() and 'exit' in legend.text and 'solid' in legend.text, legend.text
    toggle = driver.find_element(By.ID, 'inset-toggle')
    inset, p, mh = state(driver)['inset'], state(driver)['pose'], mc[2]
    dot = (inset['x0'] + (p['x'] - 1 - inset['column0']) * inset['cell'], inset['y0'] + (mh - inset['row0'] + 1 - p['y']) * inset['cell'])
    assert pixels(driver, [dot])[0][:3] == [242, 51, 38]
    toggle.click()
    s = state(driver)
    assert s['inset'] is None and not s['insetShown'] and not legend.is_displayed(), 'the inset did not hide'
    assert pixels(driver, [dot])[0][:3] != [242, 51, 38] and toggle.text == 'Show map', 'the inset is still drawn'
    toggle.click()
    assert state(driver)['inset'] is not None and legend.is_displayed()


def measure_frames(driver, textures, seconds=2.0):
    """Medians of the held-key turn: the interval between frames, the query and the drawing (ms)."""
    driver.execute_script('window.tarnwick.setTextures(%s); window.tarnwick.loadMap(window.tarnwick.sampleText(), "sample-maze.txt")'
                          % ('true' if textures else 'false'))
    driver.find_element(By.ID, 'view').click()
    before = len(state(driver)['poses'])
    hold(driver, Keys.ARROW_RIGHT, seconds)
    s = state(driver)
    n = min(len(s['intervals']), len(s['poses']) - before - 1)      # the lists keep the last 200
    assert n > 5, 'only %d frames' % n
    status = driver.find_element(By.ID, 'status').text
    assert re.search(r'query [0-9.]+ ms, drawing [0-9.]+ ms, [0-9.]+ ms between frames', status), 'the frame figure: %r' % status
    med = lambda k: statistics.median(s[k][-n:])
    return {'interval': med('intervals'), 'query': med('queryTimes'), 'drawing': med('drawTimes'), 'frames': n,
            'canvas': '%dx%d' % (s['view']['width'], s['view']['height'])}


def frame_figures(args, workdir, url):
    """Frame medians at 1280 x 800 at device pixel ratios 1 and 2, with images and flat (a measurement)."""
    figures = {}
    for ratio in (1, 2):
        driver = browser(args, os.path.join(workdir, 'profile-figures-%d' % ratio), ratio=ratio)
        try:
            driver.set_window_size(1280, 800)
            driver.get(url)
            wait_for(driver, 'return window.tarnwickState && window.tarnwickState.ready', 'the page')
            for textures in (True, False):
                figures['ratio %d, %s' % (ratio, 'images' if textures else 'flat')] = measure_frames(driver, textures)
        finally:
            driver.quit()
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--page', required=True)
    ap.add_argument('--native', required=True)
    ap.add_argument('--author', required=True)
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
            err = check_error_in_view(driver)
            print('map error at line %d, column %d scrolled into view' % (err['line'], err['column']))
            call, windows = check_author_map(driver, args, workdir)
            print('an author\'s own map typed and named: exports and camera as the native build gives them: %s; %s' % (call, windows))
            print('faulty drops refused, nothing changed: %d' % check_faulty_drops(driver))
            layouts = check_layouts(driver)
            print('layouts: toolbar in one row at 800 px; at 480 px view %dx%d, editor %dx%d' % (
                tuple(layouts[480]['view']) + tuple(layouts[480]['editor'])))
            points, texel = check_checkerboard(driver)
            print('checkerboard on a wall seen squarely: %d texel centres of %.0f px texels in the colours of the image' % (points, texel))
            bend_h, bend_v, shift = check_oblique_wall(driver)
            print('wall at 60 degrees: image lines within %.2f px and %.2f px of straight; u = 1/2 %.1f px from half way, where the perspective puts it'
                  % (bend_h, bend_v, shift))
            frames, runs = check_touch_and_pointer(driver, args, workdir)
            print('pad, touch and mouse drags: %d ways, the held keys\' poses and record hashes (%d frames to the wall)' % (runs, frames))
            check_mouse_look(driver, args, workdir)
            print('mouse look: the locked pointer turns the camera, A and D strafe')
            check_overlays(driver)
            print('help at every width; the editor\'s note, the exit and the hideable inset with its legend shown')
            lengths = check_shared_links(driver)
            print('shared links (generated %d characters, own map %d): the same view and record hash' % tuple(lengths))
            times = {'sample': frame_times(driver, 'load-sample', 'sample-maze.txt')}
            pause, worst = check_generated(driver, args, shots)
            print('generated 255x255: the page stood still at most %.0f ms; at most %.2f%% bare background' % (pause, 100 * worst))
            times['generated 255x255'] = frame_times(driver, None, 'generated-255.txt')
            for k, t in times.items():
                print('frame time, %s: %.3f ms (median of 40)' % (k, t))
            with open(os.path.join(args.out, 'frame-times.json'), 'w') as f:
                json.dump(times, f, indent=1)

            print('WebGL context lost: flat colours from then on, at most %.2f%% bare background' % (100 * check_context_lost(driver)))
            driver.get('file://' + os.path.abspath(os.path.join(args.page, 'index.html')))
            wait_for(driver, 'return window.tarnwickState && window.tarnwickState.ready', 'the page from file://')
            assert state(driver)['counts'][0] == first, 'file:// first frame'
            print('file://: the page starts, %d quads in its first frame' % first)
        finally:
            driver.quit()
        size, worst = check_device_pixel_ratio(args, workdir, url, shots)
        print('device pixel ratio 2: canvas %dx%d for %dx%d CSS pixels, at most %.2f%% bare background' % (
            size[0], size[1], size[2], size[3], 100 * worst))
        figures = frame_figures(args, workdir, url)
        for k, f in figures.items():
            print('frames at 1280x800, %s (canvas %s): %.1f ms between frames, query %.2f ms, drawing %.2f ms (medians of %d)' % (
                k, f['canvas'], f['interval'], f['query'], f['drawing'], f['frames']))
        with open(os.path.join(args.out, 'frame-figures.json'), 'w') as f:
            json.dump(figures, f, indent=1)
        server.shutdown()
    with open(os.path.join(args.out, 'screenshots.json'), 'w') as f:
        json.dump(shots, f, indent=1)
    for name, bare in sorted(shots.items()):
        print('screenshot: %s, %.2f%% bare background' % (os.path.join(args.out, name), 100 * bare))


if __name__ == '__main__':
    main()
