#!/usr/bin/env python3
"""The demo's page in headless Chromium, one case a run, each in a browser of its own:
  browser_test.py PAGE_DIR CASE
  frames      the title is the demo's; the canvas shows demo frames, and a moment later another
  fit         in windows of 1366 x 768, 500 x 700 and 1920 x 1200, at each zoom and after each
              resize, the canvas shows the frame at a whole scale, centred, as large as fits
              (whole where the frame fits at all); the menu says at what size a zoom is shown
              where that is not its own
  crisp       at pixel ratios 1, 1.25, 1.5, 2 and 3 in viewports of 1366 x 768, 1920 x 1080,
              390 x 844 and 844 x 390, at zoom 1 and 4: each frame pixel is the expected whole
              number of device pixels, its colours only the frame's, and the screen shows the
              canvas's pixels one for one
  zoom        right click offers the zoom entries; Zoom 2 x 2 doubles the canvas, centred, its
              pixels repeated 2 x 2, and Zoom 1 x 1 brings it back
  escape      Escape ends the demo (status 0): the canvas goes, the page says so and offers to
              start again, which does
  close       so does the context menu's Close, the system's own entry above the zoom ones;
              Escape with the menu open closes only the menu
  keyboard    Tab moves the focus into the canvas, with a ring, and out again; Shift+F10 opens
              the menu on its first entry; the arrows, Enter and Escape use it
  no-canvas   without a 2D context the display cannot be opened (status -1): no help shown
  options     the address's query is the command line: ?zoom=2 opens zoomed; a bad query is
              told in the address's terms, aligned, and the demo does not start
  help        the page says how to end the demo, where the zoom is (for a mouse) and what the
              address takes; once ended, how to start again rather than how to use it
  pace        60 frames a second unless the address asks, ?fps=0 the display's rate (here an
              unthrottled one)
  console     served by scripts/serve-web, a run with a zoom, a resize, an Escape, a new start
              and a Close logs nothing in the console; the files came gzipped, and a second
              visit fetches none of them again
  file        the page's folder holds its files alone; opened from a file, the page says how to
              serve it, and logs nothing
  policy      under a Content-Security-Policy of the site's own files alone (WebAssembly let
              compile), the demo runs, styled, zooms and ends, and nothing is logged
  cannot-start  a page that cannot start says why: a policy that refuses WebAssembly, a script
              missing or refused, the program missing or no program; without its start script
              it says, after a while, that no script ran
  wake-lock   the screen wake lock is held while the demo runs, asked for again when the page
              is shown again, and let go at the end
  touch       on an emulated phone with touch alone: the help speaks of the long press and the
              Menu control; a tap opens nothing, a long press and the control open the menu,
              its entries named apart from their notes; a zoom and Close chosen by touch
Every case but touch is a visitor with a mouse (pointer: fine, hover: hover)."""

import base64
import contextlib
import os
import re
import shutil
import subprocess
import sys
import time

from browser import Browser, die_with_parent, serve

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE_WEB = os.path.join(HERE, "..", "..", "scripts", "serve-web")
TITLE = "Tarnweave v0.01 - Vexoid win demo(Mornick)"
ZOOM_ENTRIES = [("1025", "Zoom 1 x 1"), ("1026", "Zoom 2 x 2"), ("1028", "Zoom 4 x 4")]
FRAME = (640, 480)
NO_2D_CONTEXT = "HTMLCanvasElement.prototype.getContext = function() { return null; };"
# A wake lock of our own, and a page that can be hidden and shown again: the browser lets its
# lock go when the page is hidden, as here.
FAKE_WAKE_LOCK = """(function() {
  var state = 'visible';
  Object.defineProperty(document, 'visibilityState', {get: function() { return state; }});
  var locks = [];
  window.wakeTest = {requests: 0, held: 0,
    hide: function() {
      state = 'hidden';
      locks.forEach(function(lock) { lock.release(); });
      document.dispatchEvent(new Event('visibilitychange'));
    },
    show: function() { state = 'visible'; document.dispatchEvent(new Event('visibilitychange')); }};
  Object.defineProperty(navigator, 'wakeLock', {value: {request: function() {
    wakeTest.requests++;
    wakeTest.held++;
    var lock = new EventTarget();
    lock.released = false;
    lock.release = function() {
      if (!lock.released) {
        lock.released = true;
        wakeTest.held--;
        lock.dispatchEvent(new Event('release'));
      }
      return Promise.resolve();
    };
    locks.push(lock);
    return Promise.resolve(lock);
  }}});
})();"""
ESCAPE, ENTER, SHIFT, F10 = "\ue00c", "\ue007", "\ue008", "\ue03a"
ARROW_DOWN, ARROW_UP, END, TAB = "\ue015", "\ue013", "\ue010", "\ue004"


def demo_colours():
    """Every colour of a demo frame: a edges of red 18 blue 12 and b of red 8 green 18 added,
    each channel saturating at 255."""
    sat = lambda v: min(v, 255)
    return {(sat(18 * a + 8 * b), sat(18 * b), sat(12 * a)) for a in range(23) for b in range(33)}


def frame_of(browser, canvas):
    """The canvas's pixels, checked to be a demo frame: only the edge colours' mixes, many lit."""
    width, height, rows = browser.screenshot(canvas)
    colours = demo_colours()
    lit, strange = 0, set()
    for row in rows:
        for pixel in row:
            if pixel != (0, 0, 0):
                lit += 1
            if pixel not in colours:
                strange.add(pixel)
    assert not strange, "not a demo frame: colours %s" % sorted(strange)[:8]
    assert lit > 2000, "only %d lit pixels" % lit
    print("canvas %dx%d: %d lit pixels, all of them demo colours" % (width, height, lit))
    return rows


def state(browser):
    return browser.run("return document.body.dataset.state;")


def status(browser):
    return browser.run("return document.getElementById('status').textContent;")


def wait_running(browser, page):
    browser.open(page)
    browser.wait_for("var c = document.getElementById('canvas');"
                     "return c && !c.hidden && document.body.dataset.state === 'running';")
    return browser.element("#canvas")


def wait_ended(browser, exit_status="0"):
    browser.wait_for("return document.getElementById('status').dataset.status === '%s';"
                     % exit_status)


def layout(browser):
    return browser.run(
        "var c = document.getElementById('canvas'), r = c.getBoundingClientRect(),"
        " p = document.documentElement;"
        "return {backing: [c.width, c.height], box: [r.left, r.top, r.width, r.height],"
        " view: [p.clientWidth, p.clientHeight], layout: document.body.dataset.layout,"
        " help: document.getElementById('help').getBoundingClientRect().top};")


def check_fit(browser, asked):
    """The canvas for a client area of asked (width, height), a whole zoom of the frame, at
    ratio 1: the frame at a whole scale, no larger than asked, as large as fits clear of the help
    and never smaller than the frame; whole and centred where it fits at all, else from the
    page's corner; its own pixels the ones shown. Returns the size shown."""
    at = layout(browser)
    left, top, width, height = at["box"]
    view_w, view_h = at["view"]
    what = "%s for %s in %s" % (at["box"], asked, at["view"])
    scale = width / FRAME[0]
    assert scale == int(scale) >= 1 and height == scale * FRAME[1], "not a whole scale: " + what
    assert width <= asked[0] or scale == 1, "larger than asked: " + what
    assert at["backing"] == [width, height], "canvas of %s shown at %s" % (at["backing"], what)
    if width <= view_w and height <= view_h:
        assert left >= 0 and top >= 0 and left + width <= view_w and top + height <= at["help"], \
            "not whole: " + what
        assert abs(left - (view_w - width) / 2) <= 1 and abs(top - (view_h - height) / 2) <= 1, \
            "not centred: " + what
    else:
        assert scale == 1 and (left == 0 or top == 0), "neither whole nor from the corner: " + what
    if at["layout"] == "bottom":
        room_h = view_h - 2 * (view_h - at["help"])
        larger = ((scale + 1) * FRAME[0], (scale + 1) * FRAME[1])
        assert larger[0] > asked[0] or larger[0] > view_w or larger[1] > room_h, \
            "smaller than fits: " + what
    return (int(width), int(height))


def lit_pixels(browser, canvas):
    width, height, rows = browser.screenshot(canvas)
    return sum(pixel != (0, 0, 0) for row in rows for pixel in row)


def open_menu(browser, canvas):
    browser.right_click(canvas)
    browser.wait_for("var m = document.getElementById('menu'); return m && !m.hidden;")
    return browser.run("return Array.from(document.querySelectorAll('#menu .entry')).map("
                       "function(e) { return [e.dataset.id, e.querySelector('.label').textContent,"
                       " e.querySelector('.note').textContent]; });")


def choose(browser, canvas, text):
    """Chooses a zoom entry from the menu; returns its note, as the menu showed it."""
    entries = open_menu(browser, canvas)
    zooms = [(e[0], e[1]) for e in entries if e[1].startswith("Zoom")]
    assert zooms == ZOOM_ENTRIES, entries
    entry = next(e for e in entries if e[1] == text)
    browser.click(browser.element("#menu .entry[data-id='%s']" % entry[0]))
    factor = int(text.split()[1])
    browser.wait_for("return tw.client.width === %d && tw.client.height === %d;"
                     % (factor * FRAME[0], factor * FRAME[1]))
    assert browser.run("return document.getElementById('menu').hidden;"), "the menu stayed open"
    return entry[2]


def case_frames(browser, page):
    canvas = wait_running(browser, page)
    assert browser.title() == TITLE, "title %r" % browser.title()
    size = browser.run("var c = document.getElementById('canvas'); return [c.width, c.height];")
    assert size == [640, 480], "canvas %s" % size
    first = frame_of(browser, canvas)
    time.sleep(0.5)
    second = frame_of(browser, canvas)
    assert first != second, "the frame did not change"


def case_fit(browser, page):
    canvas = wait_running(browser, page)
    check_fit(browser, FRAME)
    for window in [(1366, 768), (500, 700), (1920, 1200)]:
        browser.resize(*window)
        # After the resize, the zoom of before, fitted again and drawn.
        browser.wait_for("return document.documentElement.clientWidth === %d;" % window[0])
        time.sleep(0.2)
        asked = tuple(browser.run("return [tw.client.width, tw.client.height];"))
        print("window %s, viewport %s: after the resize %s shown at %s"
              % (window, layout(browser)["view"], asked, check_fit(browser, asked)))
        assert lit_pixels(browser, canvas) > 1000, "nothing drawn after the resize"
        for _, text in ZOOM_ENTRIES:
            factor = int(text.split()[1])
            asked = (factor * FRAME[0], factor * FRAME[1])
            note = choose(browser, canvas, text)
            time.sleep(0.1)
            shown = check_fit(browser, asked)
            expected = "" if shown == asked else "shown at %d \u00d7 %d" % shown
            assert note == expected, "%s: the menu said %r, shown at %s" % (text, note, shown)
            print("  %s: shown at %s%s" % (text, shown, " (%s)" % note if note else ""))


def case_zoom(browser, page):
    canvas = wait_running(browser, page)
    before = layout(browser)
    assert check_fit(browser, FRAME) == FRAME, before
    choose(browser, canvas, "Zoom 2 x 2")
    assert check_fit(browser, (1280, 960)) == (1280, 960), layout(browser)
    # Scaled frames: every pixel still a demo colour, each one repeated 2 x 2.
    time.sleep(0.2)
    rows = frame_of(browser, canvas)
    assert all(rows[y][x] == rows[y][x + 1] == rows[y + 1][x]
               for y in range(0, 960, 2) for x in range(0, 1280, 16)), "not a 2 x 2 zoom"
    choose(browser, canvas, "Zoom 1 x 1")
    assert layout(browser)["box"] == before["box"], layout(browser)
    print("zoom: %s -> %s -> back" % (before["box"], "1280 x 960"))


def case_escape(browser, page):
    canvas = wait_running(browser, page)
    frame_of(browser, canvas)
    browser.press(ESCAPE)
    wait_ended(browser)
    assert status(browser) == "The program ended.", status(browser)
    assert browser.run("return document.getElementById('canvas').hidden;"), "the canvas stayed"
    again = browser.run("var b = document.getElementById('again');"
                        "return [b.hidden, b.textContent, document.activeElement === b];")
    assert again == [False, "Start again", True], again
    ended = status(browser)
    browser.click(browser.element("#again"))
    browser.wait_for("var c = document.getElementById('canvas');"
                     "return !c.hidden && document.body.dataset.state === 'running';")
    frame_of(browser, browser.element("#canvas"))
    print("escape: %s, and started again" % ended)


def case_close(browser, page):
    canvas = wait_running(browser, page)
    # Escape with the menu open only closes the menu.
    open_menu(browser, canvas)
    browser.press(ESCAPE)
    browser.wait_for("return document.getElementById('menu').hidden;")
    time.sleep(0.2)
    assert state(browser) == "running", "Escape on the menu ended the demo"
    frame_of(browser, canvas)
    entries = open_menu(browser, canvas)
    assert entries[0][1] == "Close", "first entry %r" % entries[0][1]
    browser.click(browser.element("#menu .entry"))
    wait_ended(browser)
    assert status(browser) == "The program ended.", status(browser)
    print("close: " + status(browser))


def keys(browser, *values):
    """Presses the keys together, then lets them go in the reverse order."""
    actions = [{"type": "keyDown", "value": v} for v in values]
    actions += [{"type": "keyUp", "value": v} for v in reversed(values)]
    browser.call("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard",
                                                   "actions": actions}]})


def focused_entry(browser):
    return browser.run("var e = document.activeElement;"
                       "return e && e.classList.contains('entry') ?"
                       " e.querySelector('.label').textContent : null;")


def focus(browser):
    """Whether the canvas has the focus, and the ring it shows for it."""
    return browser.run("var c = document.getElementById('canvas'), s = getComputedStyle(c);"
                       "return [document.activeElement === c, c.matches(':focus-visible'),"
                       " s.outlineStyle, s.outlineWidth];")


def case_keyboard(browser, page):
    wait_running(browser, page)
    # Tab moves the focus into the canvas, with a ring, and out of it; Shift+Tab back.
    browser.press(TAB)
    assert focus(browser) == [True, True, "solid", "2px"], focus(browser)
    browser.press(TAB)
    assert not focus(browser)[0], "Tab did not leave the canvas"
    keys(browser, SHIFT, TAB)
    assert focus(browser)[0], "Shift+Tab did not come back to the canvas"
    assert state(browser) == "running"
    keys(browser, SHIFT, F10)
    browser.wait_for("return !document.getElementById('menu').hidden;")
    assert focused_entry(browser) == "Close", focused_entry(browser)
    browser.press(ARROW_DOWN)
    browser.press(ARROW_DOWN)
    assert focused_entry(browser) == "Zoom 2 x 2", focused_entry(browser)
    browser.press(ENTER)
    browser.wait_for("return tw.client.width === 1280;")
    assert browser.run("return document.getElementById('menu').hidden;"), "the menu stayed open"
    keys(browser, SHIFT, F10)
    browser.wait_for("return !document.getElementById('menu').hidden;")
    browser.press(END)
    assert focused_entry(browser) == "Zoom 4 x 4", focused_entry(browser)
    browser.press(ARROW_DOWN)
    assert focused_entry(browser) == "Close", "the arrows do not wrap: %s" % focused_entry(browser)
    browser.press(ARROW_UP)
    assert focused_entry(browser) == "Zoom 4 x 4", focused_entry(browser)
    browser.press(ESCAPE)
    browser.wait_for("return document.getElementById('menu').hidden;")
    time.sleep(0.2)
    assert state(browser) == "running" and browser.run("return tw.client.width;") == 1280
    keys(browser, SHIFT, F10)
    browser.wait_for("return !document.getElementById('menu').hidden;")
    browser.press(ENTER)  # Close
    wait_ended(browser)
    print("keyboard: Shift+F10, arrows, Enter and Escape work the menu; Enter on Close ended it")


def case_no_canvas(browser, page):
    browser.open(page)
    wait_ended(browser, "-1")
    assert status(browser) == "The display could not be opened.", status(browser)
    assert browser.run("return document.getElementById('canvas').hidden;"), "a canvas is shown"
    # It never ran: no help on using it.
    shown = browser.run("return [document.body.dataset.state,"
                        " document.getElementById('help').offsetHeight];")
    assert shown == ["failed", 0], "state and help: %s" % shown
    print("no 2D canvas: " + status(browser))


def address_message(browser, page, query):
    browser.open(page + query)
    browser.wait_for("return document.body.dataset.state === 'address';")
    time.sleep(0.3)
    assert browser.run("return !window.Module.calledRun;"), query + " started the demo"
    return browser.run("return document.getElementById('message').textContent;")


def case_options(browser, page):
    canvas = wait_running(browser, page + "?zoom=2")
    assert check_fit(browser, (1280, 960)) == (1280, 960), layout(browser)
    problems = {
        "?speed=2": '"?speed=2" is not something this page can be asked for.',
        "?fps=abc": '"?fps=abc": ?fps=N takes a whole number from 0 to 1000.',
        "?fps=1001": '"?fps=1001": ?fps=N takes a whole number from 0 to 1000.',
        "?fps=": '"?fps": ?fps=N takes a whole number from 0 to 1000.',
        "?zoom=3": '"?zoom=3": ?zoom=F takes 1, 2 or 4.',
        "?zoom=2&fps=-5": '"?fps=-5": ?fps=N takes a whole number from 0 to 1000.',
    }
    for query, problem in problems.items():
        message = address_message(browser, page, query)
        lines = message.splitlines()
        assert lines[0] == "The program did not start: " + problem, lines[0]
        assert "--" not in message and "status" not in message, message
        # The options in two columns: every description starts at the same place.
        options = [line for line in lines if line.startswith("  ")]
        starts = {re.match(r"  \?\S+ +| +", line).end() for line in options}
        assert len(options) >= 3 and len(starts) == 1, "ragged columns:\n" + message
        assert "?fps=N" in message and "?zoom=F" in message, message
    align = browser.run("return getComputedStyle(document.getElementById('message')).textAlign;")
    assert align in ("left", "start"), align
    assert browser.run("return document.getElementById('help').offsetHeight === 0;"), \
        "the help on a demo that does not start"
    print("options: ?zoom=2 opens at 1280 x 960; %s says:\n%s" % (query, message))
    # The way out: the same page without the query.
    browser.click(browser.element("#plain"))
    wait_running(browser, page)
    assert browser.run("return Module.arguments;") == ["--fps", "60"]


def case_help(browser, page):
    wait_running(browser, page)
    # What a visitor with a mouse reads: nothing of a touch screen's ways.
    help_text = shown_help(browser)
    for words in ["Escape ends the demo", "right click", "Shift+F10", "zoom", "?fps=N",
                  "0 to 1000", "?zoom=1"]:
        assert words in help_text, "%r not in the help: %r" % (words, help_text)
    assert "long press" not in help_text and "Start again" not in help_text, help_text
    assert browser.run("return document.getElementById('menu-button').offsetHeight === 0;"), \
        "the touch screen's menu control shown with a mouse"
    box = browser.run("var r = document.getElementById('help').getBoundingClientRect();"
                      "return [r.top, r.bottom, document.documentElement.clientHeight];")
    assert 0 <= box[0] and box[1] <= box[2], "the help is off the page: %s" % box
    # Once the demo has ended, the help no longer says how to use it.
    browser.press(ESCAPE)
    wait_ended(browser)
    ended_text = shown_help(browser)
    assert "Start again" in ended_text and "?fps=N" in ended_text, ended_text
    assert "Escape" not in ended_text and "right click" not in ended_text, ended_text
    browser.open(page + "?help")
    browser.wait_for("return document.body.dataset.state === 'help';")
    message = browser.run("return document.getElementById('message').textContent;")
    assert message.startswith("The address can ask for:") and "?fps=N" in message, message
    print("help: %s; ended: %s" % (help_text, ended_text))


def frame_rate(browser, page):
    wait_running(browser, page)
    time.sleep(0.3)
    start = browser.run("return [tw.yields, performance.now()];")
    time.sleep(2)
    end = browser.run("return [tw.yields, performance.now()];")
    return (end[0] - start[0]) * 1000 / (end[1] - start[1])


def case_pace(browser, page):
    paced = frame_rate(browser, page)
    assert browser.run("return Module.arguments;") == ["--fps", "60"]
    # A loaded machine may fall short of 60; what matters is that it does not run past it.
    assert 40 <= paced <= 66, "%.1f frames a second by default" % paced
    display = frame_rate(browser, page + "?fps=0")
    assert browser.run("return Module.arguments;") == ["--fps", "0"]
    assert display > 1.5 * paced, "?fps=0: %.1f frames a second" % display
    print("pace: %.1f frames a second by default, %.1f with ?fps=0 on an unthrottled display"
          % (paced, display))


@contextlib.contextmanager
def serve_web(page_dir):
    server = subprocess.Popen([sys.executable, SERVE_WEB, page_dir, "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
    try:
        line = server.stdout.readline()
        assert line.startswith("The page is at http://127.0.0.1:"), line + server.stderr.read()
        yield line.split()[4].rstrip("/")
    finally:
        server.terminate()
        server.wait(timeout=10)
    errors = server.stderr.read()
    assert not errors, "serve-web said: " + errors


def quiet_console(browser):
    logged = [entry for entry in browser.console() if entry[0] in ("SEVERE", "WARNING")]
    assert not logged, "the console: %s" % logged


def case_console(browser, page_dir):
    with serve_web(page_dir) as base:
        canvas = wait_running(browser, base + "/")
        quiet_console(browser)
        choose(browser, canvas, "Zoom 2 x 2")
        browser.resize(1000, 700)
        time.sleep(0.3)
        browser.press(ESCAPE)
        wait_ended(browser)
        browser.click(browser.element("#again"))
        canvas = wait_running(browser, base + "/index.html?fps=30")
        open_menu(browser, canvas)
        browser.click(browser.element("#menu .entry"))
        wait_ended(browser)
        icon = browser.run("return fetch('icon.svg').then(function(r) {"
                           " return [r.status, r.headers.get('Content-Type')]; });")
        assert icon == [200, "image/svg+xml"], icon
        time.sleep(0.2)
        quiet_console(browser)
        # Another visit: every file is still the browser's, so only 304s come: fewer bytes than
        # any body's (the icon is left out of these timings).
        browser.open("about:blank")
        wait_running(browser, base + "/")
        again = browser.run(
            "return performance.getEntriesByType('navigation').concat("
            " performance.getEntriesByType('resource')).map(function(e) {"
            " return [e.name.replace(/.*\\//, ''), e.transferSize, e.encodedBodySize,"
            " e.decodedBodySize]; });")
        names = sorted(entry[0] for entry in again)
        assert names == ["", "address.js", "index.js", "index.wasm", "page.css", "start.js"], again
        assert all(entry[1] < entry[2] for entry in again), "fetched again: %s" % again
        program = next(entry for entry in again if entry[0] == "index.wasm")
        assert program[2] < program[3] / 2, "index.wasm not gzipped: %s" % program
        quiet_console(browser)
    print("console: nothing logged through two runs, ended by Escape and by Close; the second "
          "visit: %s" % again)


# The strictest policy the demo runs under: nothing but the site's own files, and WebAssembly.
STRICT = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"
PAGE_FILES = ["index.html", "index.js", "index.wasm", "icon.svg", "page.css", "start.js",
              "address.js"]


def case_policy(browser, page_dir):
    with serve(page_dir, headers={"Content-Security-Policy": STRICT}) as base:
        canvas = wait_running(browser, base + "/index.html")
        frame_of(browser, canvas)
        background = browser.run("return getComputedStyle(document.body).backgroundColor;")
        assert background == "rgb(32, 32, 32)", "page.css not applied: " + background
        # The menu and the canvas's place are styled from the program's side.
        choose(browser, canvas, "Zoom 2 x 2")
        assert check_fit(browser, (1280, 960)) == (1280, 960), layout(browser)
        browser.press(ESCAPE)
        wait_ended(browser)
        time.sleep(0.2)
        quiet_console(browser)
    print("policy: %s: the demo ran, zoomed and ended, nothing logged" % STRICT)


# (what goes wrong, the files of a copy of the page's folder changed (None: missing), the
# site's policy, the words the page must say)
FAILURES = [
    ("a policy that refuses WebAssembly", {}, "default-src 'self'",
     ["Content-Security-Policy", "'wasm-unsafe-eval'"]),
    ("index.js missing", {"index.js": None}, STRICT, ["its script index.js did not load (404"]),
    ("index.js refused", {}, "default-src 'self'; script-src http://127.0.0.1:*/start.js 'wasm-unsafe-eval'",
     ["its script index.js did not load: the site's Content-Security-Policy refused it."]),
    ("index.wasm missing", {"index.wasm": None}, STRICT,
     ["index.wasm could not be fetched (404"]),
    ("index.wasm no program", {"index.wasm": b"<html>not found</html>"}, STRICT,
     ["the browser could not use index.wasm: ", "magic"]),
]


@contextlib.contextmanager
def broken_copy(page_dir, changes):
    folder = os.path.join(os.environ.get("TMPDIR", "/tmp"), "tw-page-%d" % os.getpid())
    os.mkdir(folder)
    try:
        for name in PAGE_FILES:
            if name not in changes:
                os.symlink(os.path.abspath(os.path.join(page_dir, name)),
                           os.path.join(folder, name))
            elif changes[name] is not None:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(changes[name])
        yield folder
    finally:
        shutil.rmtree(folder)


def case_cannot_start(browser, page_dir):
    for what, changes, policy, words in FAILURES:
        with broken_copy(page_dir, changes) as folder, \
                serve(folder, headers={"Content-Security-Policy": policy}) as base:
            browser.open(base + "/index.html")
            browser.wait_for("return document.body.dataset.state !== 'loading';")
            said = status(browser)
            shown = browser.run("var b = document.getElementById('again');"
                                "return [document.body.dataset.state, !b.hidden,"
                                " document.getElementById('help').offsetHeight === 0];")
            assert said.startswith("The program could not start: ") and \
                all(w in said for w in words), "%s: %r" % (what, said)
            assert shown == ["failed", True, True], "%s: state, again, no help: %s" % (what, shown)
            print("%s: %s" % (what, said))
    # No script of the page's ran at all: only its look can tell.
    with broken_copy(page_dir, {"start.js": None}) as folder, serve(folder) as base:
        browser.open(base + "/index.html")
        browser.wait_for("var p = document.getElementById('stuck');"
                         "return p.offsetHeight > 0 && getComputedStyle(p).visibility === 'visible';")
        said = browser.run("return document.getElementById('stuck').textContent;")
        assert "start.js" in said, said
        print("start.js missing: " + " ".join(said.split()))


def case_file(browser, page_dir):
    # The folder a static host gets: the page's files and nothing of the build's.
    assert sorted(os.listdir(page_dir)) == sorted(PAGE_FILES), os.listdir(page_dir)
    browser.open("file://" + os.path.abspath(os.path.join(page_dir, "index.html")))
    browser.wait_for("return document.body.dataset.state === 'no-server';")
    time.sleep(0.5)
    text = status(browser)
    assert "web server" in text and "scripts/serve-web" in text, text
    assert browser.run("return !Module.calledRun;")
    quiet_console(browser)
    print("from a file: " + text)


def case_wake_lock(browser, page):
    wait_running(browser, page)
    browser.wait_for("return wakeTest.held === 1;")
    browser.run("wakeTest.hide();")
    browser.wait_for("return wakeTest.held === 0;")
    time.sleep(0.1)
    assert browser.run("return wakeTest.requests;") == 1, "asked for while hidden"
    browser.run("wakeTest.show();")
    browser.wait_for("return wakeTest.held === 1 && wakeTest.requests === 2;")
    browser.press(ESCAPE)
    wait_ended(browser)
    browser.wait_for("return wakeTest.held === 0;")
    print("wake lock: held, let go while hidden, asked for again when shown, let go at the end")


# The viewports (CSS pixels) and pixel ratios a page must show crisply, and how many device
# pixels a frame pixel is at zoom 1 and at zoom 4 in each: as many as the zoom asks at that ratio
# where there is room, else the largest whole number that fits, never fewer than one. The help
# goes beside the canvas where that shows it larger than the help below it would: on a landscape
# phone at 3, and zoom 4 in 1366 x 768 at 1.25 and 2.
RATIOS = [1, 1.25, 1.5, 2, 3]
CRISP = {
    (1366, 768): {1: [1, 1, 1, 2, 3], 4: [1, 2, 2, 3, 4]},
    (1920, 1080): {1: [1, 1, 1, 2, 3], 4: [2, 2, 3, 4, 6]},
    (390, 844): {1: [1, 1, 1, 1, 1]},
    (844, 390): {1: [1, 1, 1, 1, 2]},
}
# The frame pixels compared, screen against canvas: a square about the frame's lit middle.
MIDDLE = (272, 192, 96)


def canvas_pixels(browser, x, y, size):
    """The canvas's own pixels, size x size device pixels from (x, y): rows of (r, g, b)."""
    data = base64.b64decode(browser.run(
        "var d = document.getElementById('canvas').getContext('2d')"
        ".getImageData(arguments[0], arguments[1], arguments[2], arguments[2]).data, s = '';"
        "for (var i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);"
        "return btoa(s);", x, y, size))
    return [[tuple(data[3 * (row * size + x):3 * (row * size + x) + 3]) for x in range(size)]
            for row in range(size)]


def check_crisp(browser, viewport, ratio, scale):
    """The canvas at a whole scale, its pixels the device's one for one: its backing store as
    large as its box in device pixels, on whole device pixels, each frame pixel scale x scale
    alike and only the frame's colours, and the screen showing exactly the canvas's pixels."""
    at = browser.run(
        "var c = document.getElementById('canvas'), r = c.getBoundingClientRect(),"
        " h = document.getElementById('help').getBoundingClientRect();"
        "return {backing: [c.width, c.height], box: [r.left, r.top, r.width, r.height],"
        " ratio: devicePixelRatio, help: [h.left, h.top, h.right, h.bottom],"
        " view: [innerWidth, innerHeight]};")
    what = "%s at %s: %s" % (viewport, ratio, at)
    assert at["ratio"] == ratio and at["view"] == list(viewport), "not emulated: " + what
    assert at["backing"] == [scale * FRAME[0], scale * FRAME[1]], "not at %d x: %s" % (scale, what)
    # Layout keeps 64ths of a CSS pixel: that much off a device pixel is on it.
    near = lambda v, whole: abs(v - whole) <= ratio / 64 + 0.001
    left, top, width, height = (v * ratio for v in at["box"])
    assert near(left, round(left)) and near(top, round(top)), "not on device pixels: " + what
    assert near(width, at["backing"][0]) and near(height, at["backing"][1]), \
        "the browser scales the canvas: " + what
    inside = width <= viewport[0] * ratio and height <= viewport[1] * ratio
    box = at["box"]
    if inside:
        help_box = at["help"]
        apart = (box[0] + box[2] <= help_box[0] + 0.5 or help_box[2] <= box[0] + 0.5 or
                 box[1] + box[3] <= help_box[1] + 0.5 or help_box[3] <= box[1] + 0.5)
        assert apart, "the help covers the canvas: " + what
    # Frozen for the comparison: the program's next blits are left undrawn.
    browser.run("tw.drawn = tw.draw; tw.draw = function() {};")
    try:
        fx, fy, size = MIDDLE
        x, y, side = round(left) + fx * scale, round(top) + fy * scale, size * scale
        mine = canvas_pixels(browser, fx * scale, fy * scale, side)
        margin = 2
        shot_w, shot_h, shown = browser.device_screenshot(
            (x - margin) / ratio, (y - margin) / ratio, (side + 2 * margin) / ratio,
            (side + 2 * margin) / ratio)
    finally:
        browser.run("tw.draw = tw.drawn;")
    colours = demo_colours()
    strange = {p for row in mine for p in row if p not in colours}
    assert not strange, "not the frame's colours (%s): %s" % (sorted(strange)[:4], what)
    assert sum(p != (0, 0, 0) for row in mine for p in row) > 100 * scale * scale, \
        "too little lit to tell: " + what
    uneven = [(x, y) for y in range(side) for x in range(side)
              if mine[y][x] != mine[y - y % scale][x - x % scale]]
    assert not uneven, "frame pixels not %d x %d alike, at %s: %s" % (scale, scale, uneven[:4], what)
    found = [(dx, dy) for dy in range(2 * margin + 1) for dx in range(2 * margin + 1)
             if dy + side <= shot_h and dx + side <= shot_w and
             all(shown[dy + row][dx:dx + side] == mine[row] for row in range(side))]
    assert found, "the screen does not show the canvas's pixels one for one: " + what


def case_crisp(browser, page):
    canvas = wait_running(browser, page)
    for zoom in (1, 4):
        if zoom != 1:
            choose(browser, canvas, "Zoom %d x %d" % (zoom, zoom))
        for viewport, scales in CRISP.items():
            if zoom not in scales:
                continue
            for ratio, scale in zip(RATIOS, scales[zoom]):
                # Chromium's emulation tells the page of a new ratio alone by no event (a
                # browser's own zoom changes the page's size too): the size changes with it.
                for height in (viewport[1] + 1, viewport[1]):
                    browser.cdp("Emulation.setDeviceMetricsOverride", width=viewport[0],
                                height=height, deviceScaleFactor=ratio, mobile=False)
                    browser.wait_for("return innerHeight === %d;" % height)
                browser.wait_for("return devicePixelRatio === %s && innerWidth === %d &&"
                                 " innerHeight === %d;" % (ratio, viewport[0], viewport[1]))
                # Fitted for the ratio: the canvas's box and backing store agree.
                browser.wait_for("var c = document.getElementById('canvas');"
                                 "return Math.abs(parseFloat(c.style.width) * devicePixelRatio"
                                 " - c.width) < 0.01;")
                check_crisp(browser, viewport, ratio, scale)
                print("zoom %d, %d x %d at %s: %d device pixels a frame pixel, shown one for one"
                      % (zoom, viewport[0], viewport[1], ratio, scale))
        browser.cdp("Emulation.clearDeviceMetricsOverride")
        # The page fitted anew to the browser's own window (ratio 1) before anything points at
        # the canvas: a click placed on the old layout lands beside the canvas as it moves.
        browser.wait_for("var c = document.getElementById('canvas');"
                         "return devicePixelRatio === 1 &&"
                         " Math.abs(parseFloat(c.style.width) - c.width) < 0.01;")


def touch(browser, x, y, hold=0.0):
    """A finger on the page at (x, y) CSS pixels, lifted after hold seconds."""
    browser.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    time.sleep(hold)
    browser.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def middle_of(browser, selector):
    return browser.run("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];", selector)


def menu_names(browser):
    """(name, description) of each menu entry, as the accessibility tree has them."""
    tree = browser.cdp("Accessibility.getFullAXTree")["nodes"]
    value = lambda node, key: node.get(key, {}).get("value", "")
    return [(value(n, "name"), value(n, "description")) for n in tree
            if value(n, "role") == "menuitem" and not n.get("ignored")]


def shown_help(browser):
    return " ".join(browser.run("return document.getElementById('help').innerText;").split())


MENU_HIDDEN = "return document.getElementById('menu').hidden;"


def case_touch(browser, page):
    browser.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    browser.cdp("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3,
                mobile=True)
    wait_running(browser, page)
    said = shown_help(browser)
    assert "long press" in said and "Menu" in said and "right click" not in said, said
    button = browser.run("var b = document.getElementById('menu-button'),"
                         " r = b.getBoundingClientRect(),"
                         " c = document.getElementById('canvas').getBoundingClientRect();"
                         "return [b.offsetHeight > 0, r.bottom <= c.top || r.left >= c.right];")
    assert button == [True, True], "the menu's control, shown and clear of the canvas: %s" % button
    # A tap is the program's click; a long press opens the menu, and its end leaves it open.
    x, y = middle_of(browser, "#canvas")
    touch(browser, x, y)
    time.sleep(0.8)
    assert browser.run(MENU_HIDDEN), "a tap opened the menu"
    touch(browser, x, y, hold=0.8)
    browser.wait_for("return !document.getElementById('menu').hidden;")
    time.sleep(0.3)
    assert not browser.run(MENU_HIDDEN), "the long press's end closed the menu"
    names = menu_names(browser)
    assert [n for n, _ in names] == ["Close"] + [text for _, text in ZOOM_ENTRIES], names
    assert dict(names)["Zoom 2 x 2"].startswith("shown at "), names
    touch(browser, *middle_of(browser, "#menu .entry[data-id='1026']"))
    browser.wait_for("return tw.client.width === 1280 && document.getElementById('menu').hidden;")
    # The control opens it too; its Close ends the demo.
    touch(browser, *middle_of(browser, "#menu-button"))
    browser.wait_for("return !document.getElementById('menu').hidden;")
    touch(browser, *middle_of(browser, "#menu .entry[data-id='61536']"))
    wait_ended(browser)
    said = shown_help(browser)
    assert "Start again" in said and "long press" not in said, said
    assert browser.run("return document.getElementById('menu-button').offsetHeight === 0;"), \
        "the menu's control outlived the demo"
    print("touch: a long press and the Menu control open the menu (%s); zoomed and ended by "
          "touch; the help: %s" % (names, said))


CASES = {"frames": case_frames, "fit": case_fit, "zoom": case_zoom, "escape": case_escape,
         "close": case_close, "keyboard": case_keyboard, "no-canvas": case_no_canvas,
         "options": case_options, "help": case_help, "pace": case_pace,
         "console": case_console, "file": case_file, "wake-lock": case_wake_lock,
         "policy": case_policy, "cannot-start": case_cannot_start, "crisp": case_crisp,
         "touch": case_touch}
# Cases that get the page's folder rather than an address.
FOLDER_CASES = {"console", "file", "policy", "cannot-start"}
TOUCH_CASES = {"touch"}
VARIANTS = {"no-canvas": NO_2D_CONTEXT, "wake-lock": FAKE_WAKE_LOCK}
WINDOWS = {"fit": (1366, 768)}
# Headless Chromium has no pointer of its own (hover: none); the visitor has a mouse, as a
# desktop's browser says: a fine pointer that hovers.
MOUSE = ("--blink-settings=primaryPointerType=4,availablePointerTypes=4,primaryHoverType=2,"
         "availableHoverTypes=2")
# The browser's frames unthrottled, so that the display's rate stands apart from 60.
UNTHROTTLED = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.exit(__doc__)
    page_dir, case = sys.argv[1:]
    variants = {"/%s.html" % name: ("index.html", script) for name, script in VARIANTS.items()}
    width, height = WINDOWS.get(case, (1920, 1200))
    extra = UNTHROTTLED if case == "pace" else []
    if case not in TOUCH_CASES:
        extra = extra + [MOUSE]
    with serve(page_dir, variants) as base, Browser(width, height, extra) as browser:
        if case in FOLDER_CASES:
            CASES[case](browser, page_dir)
        else:
            page = base + ("/%s.html" % case if case in VARIANTS else "/index.html")
            CASES[case](browser, page)


if __name__ == "__main__":
    main()
