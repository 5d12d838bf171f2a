#!/usr/bin/env python3
"""The demo's page in headless Chromium, one case a run, each in a browser of its own:
  browser_test.py PAGE_DIR CASE
  frames      the title is the demo's; the canvas shows demo frames, and a moment later another
  zoom        right click offers the zoom entries; Zoom 2 x 2 doubles the canvas, centred, and
              Zoom 1 x 1 brings it back
  escape      Escape ends the demo (status 0): the canvas goes and the page says so
  close       so does the context menu's Close, the system's own entry above the zoom ones;
              Escape with the menu open closes only the menu
  no-canvas   without a 2D context the display cannot be opened (status -1)
  options     the address's query is the command line: ?zoom=2 opens zoomed, and a bad option
              ends with status 2 and the usage on the page"""

import sys
import time

from browser import Browser, serve

TITLE = "Tarnweave v0.01 - Vexoid win demo(Mornick)"
ZOOM_ENTRIES = [("1025", "Zoom 1 x 1"), ("1026", "Zoom 2 x 2"), ("1028", "Zoom 4 x 4")]
NO_2D_CONTEXT = ("HTMLCanvasElement.prototype.getContext = function() { return null; };")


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


def status(browser):
    return browser.run("return document.getElementById('status').textContent;")


def wait_running(browser, page):
    browser.open(page)
    browser.wait_for("var c = document.getElementById('canvas');"
                     "return c && !c.hidden && window.Module && Module.calledRun;")
    return browser.element("#canvas")


def case_frames(browser, page):
    canvas = wait_running(browser, page)
    assert browser.title() == TITLE, "title %r" % browser.title()
    size = browser.run("var c = document.getElementById('canvas'); return [c.width, c.height];")
    assert size == [640, 480], "canvas %s" % size
    first = frame_of(browser, canvas)
    time.sleep(0.5)
    second = frame_of(browser, canvas)
    assert first != second, "the frame did not change"


def canvas_box(browser):
    return browser.run("var c = document.getElementById('canvas'), r = c.getBoundingClientRect();"
                       "return [c.width, c.height, r.left, r.top, r.width, r.height,"
                       " document.documentElement.clientWidth, document.documentElement.clientHeight];")


def choose(browser, canvas, text):
    browser.right_click(canvas)
    browser.wait_for("var m = document.getElementById('menu'); return m && !m.hidden;")
    entries = browser.run("return Array.from(document.querySelectorAll('#menu .entry'))"
                          ".map(function(e) { return [e.dataset.id, e.textContent]; });")
    assert [tuple(e) for e in entries if e[1].startswith("Zoom")] == ZOOM_ENTRIES, entries
    browser.click(browser.element("#menu .entry[data-id='%s']" % dict(
        (t, i) for i, t in ZOOM_ENTRIES)[text]))


def case_zoom(browser, page):
    canvas = wait_running(browser, page)
    before = canvas_box(browser)
    screen_w, screen_h = before[6], before[7]
    assert before[:2] == [640, 480] and before[2:4] == [(screen_w - 640) >> 1, (screen_h - 480) >> 1], before

    choose(browser, canvas, "Zoom 2 x 2")
    box = browser.wait_for("var c = document.getElementById('canvas');"
                           "return c.width === 1280 ? [c.width, c.height] : null;")
    after = canvas_box(browser)
    assert after[:2] == [1280, 960] and after[4:6] == [1280, 960], after
    assert after[2:4] == [(screen_w - 1280) >> 1, (screen_h - 960) >> 1], "not centred: %s" % after
    menu_hidden = browser.run("return document.getElementById('menu').hidden;")
    assert menu_hidden, "the menu stayed open"
    # Scaled frames: every pixel still a demo colour, each one repeated 2 x 2.
    time.sleep(0.2)
    rows = frame_of(browser, canvas)
    assert all(rows[y][x] == rows[y][x + 1] == rows[y + 1][x]
               for y in range(0, 960, 2) for x in range(0, 1280, 16)), "not a 2 x 2 zoom"

    choose(browser, canvas, "Zoom 1 x 1")
    browser.wait_for("return document.getElementById('canvas').width === 640;")
    assert canvas_box(browser)[:4] == before[:4], canvas_box(browser)
    print("zoom: %s -> %s -> back" % (before[:4], after[:4]))


def case_escape(browser, page):
    canvas = wait_running(browser, page)
    frame_of(browser, canvas)
    browser.press("\ue00c")  # Escape
    browser.wait_for("return document.getElementById('status').dataset.status === '0';")
    assert status(browser) == "The demo ended.", status(browser)
    assert browser.run("return document.getElementById('canvas').hidden;"), "the canvas stayed"
    print("escape: " + status(browser))


def case_close(browser, page):
    canvas = wait_running(browser, page)
    # Escape with the menu open only closes the menu.
    browser.right_click(canvas)
    browser.wait_for("var m = document.getElementById('menu'); return m && !m.hidden;")
    browser.press("\ue00c")
    browser.wait_for("return document.getElementById('menu').hidden;")
    time.sleep(0.2)
    assert browser.run("return document.getElementById('status').dataset.status === undefined;"), \
        "Escape on the menu ended the demo"
    frame_of(browser, canvas)
    browser.right_click(canvas)
    browser.wait_for("var m = document.getElementById('menu'); return m && !m.hidden;")
    first = browser.run("return document.querySelector('#menu .entry').textContent;")
    assert first == "Close", "first entry %r" % first
    browser.click(browser.element("#menu .entry"))
    browser.wait_for("return document.getElementById('status').dataset.status === '0';")
    assert status(browser) == "The demo ended.", status(browser)
    print("close: " + status(browser))


def case_no_canvas(browser, page):
    browser.open(page)
    browser.wait_for("return document.getElementById('status').dataset.status !== undefined;")
    exit_status = browser.run("return document.getElementById('status').dataset.status;")
    assert exit_status == "-1", "status %s" % exit_status
    assert status(browser) == "The display could not be opened.", status(browser)
    assert browser.run("return document.getElementById('canvas').hidden;"), "a canvas is shown"
    print("no 2D canvas: " + status(browser))


def case_options(browser, page):
    wait_running(browser, page + "?zoom=2")
    box = canvas_box(browser)
    assert box[:2] == [1280, 960], "zoom 2 gave %s" % box[:2]
    browser.open(page + "?speed=2")
    browser.wait_for("return document.getElementById('status').dataset.status !== undefined;")
    exit_status = browser.run("return document.getElementById('status').dataset.status;")
    message = browser.run("return document.getElementById('message').textContent;")
    assert exit_status == "2", "status %s" % exit_status
    assert "usage: demo-windowed" in message and "--speed" in message, message
    print("options: ?zoom=2 opens at %s; ?speed=2 ends with 2 and says %r"
          % (box[:2], message.splitlines()[0]))


CASES = {"frames": case_frames, "zoom": case_zoom, "escape": case_escape, "close": case_close,
         "no-canvas": case_no_canvas, "options": case_options}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.exit(__doc__)
    page_dir, case = sys.argv[1:]
    variants = {"/no-canvas.html": ("index.html", NO_2D_CONTEXT)}
    with serve(page_dir, variants) as base, Browser() as browser:
        page = base + ("/no-canvas.html" if case == "no-canvas" else "/index.html")
        CASES[case](browser, page)


if __name__ == "__main__":
    main()
