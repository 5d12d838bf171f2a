#!/usr/bin/env python3
"""The input a program gets in the page, in headless Chromium: the key tester of examples/ (it
prints each key, character, button, wheel turn and pointer position it is given) receives exactly
what WebDriver sends, in frame pixels at zoom 1 and 2 and with the canvas shown smaller than its
client area; every key of the keyboard by its virtual key, each shown in its table, and the wheel
one notch a notch in every unit the browser scrolls by; the page's title names the last key; with
the close reported, Escape and the menu's Close return from main (status 0).
  input_test.py BUILD_DIR CASE      CASE: keys, pointer, close, window (the window probe),
                                    open (the open probe: screen_open's answers)"""

import os
import sys
import time

from browser import Browser, serve

# The probe's lines, as the program prints them.
CAPTURE_PRINT = """window.probeLines = [];
(function() {
  var log = console.log;
  console.log = function() {
    window.probeLines.push(Array.prototype.join.call(arguments, ' '));
    log.apply(console, arguments);
  };
})();"""
ESCAPE, SHIFT, ENTER, F10, CONTROL = "\ue00c", "\ue008", "\ue007", "\ue03a", "\ue009"


def about_input(line):
    return not line.startswith(("active", "client", "open", "saved "))


class Probe:
    def __init__(self, browser, page):
        self.browser = browser
        browser.open(page)
        browser.wait_for("var c = document.getElementById('canvas');"
                         "return c && !c.hidden && document.body.dataset.state === 'running' &&"
                         " window.probeLines.indexOf('open') >= 0;")
        self.canvas = browser.element("#canvas")
        time.sleep(0.3)
        self.seen = len(self.lines())
        self.at = (0, 0)

    def lines(self):
        return self.browser.run("return window.probeLines;")

    def actions(self, *sources, release=True):
        self.browser.call("POST", "/actions", {"actions": list(sources)})
        if release:
            self.browser.call("DELETE", "/actions")

    def keys(self, *actions):
        self.actions({"type": "key", "id": "keyboard", "actions": list(actions)})

    def point(self, x, y):
        """Moves the pointer to the page's CSS pixel (x, y)."""
        self.at = (int(x), int(y))
        self.buttons()

    def buttons(self, *actions):
        """Button actions where the pointer is (each set of actions starts from scratch)."""
        move = {"type": "pointerMove", "origin": "viewport", "x": self.at[0], "y": self.at[1]}
        self.actions({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                      "actions": [move] + list(actions)})

    def step(self, act, expected, optional=(), once=False):
        """Does act and expects exactly these input lines, in any order within the step (and
        perhaps the optional ones); once: each at least once, however the frames group them."""
        act()
        deadline = time.time() + 20
        got = []
        while time.time() < deadline:
            got = [l for l in self.lines()[self.seen:] if about_input(l)]
            # With once, lines that repeat may come fewer times than expected: every one seen
            # is enough, and waiting for the count would last until the deadline.
            if set(expected) <= set(got) if once else len(got) >= len(expected):
                break
            time.sleep(0.05)
        time.sleep(0.2)
        lines = self.lines()
        got = [l for l in lines[self.seen:] if about_input(l) and l not in optional]
        self.seen = len(lines)
        if once:
            got, expected = set(got), set(expected)
        assert sorted(got) == sorted(expected), "got %s, expected %s" % (got, expected)

    def wait_client(self, width, height):
        line = "client %d %d" % (width, height)
        self.browser.wait_for("return window.probeLines.slice(arguments[0]).indexOf("
                              "arguments[1]) >= 0;", 20, self.seen, line)
        time.sleep(0.3)
        self.seen = len(self.lines())

    def box(self):
        return self.browser.run("var r = document.getElementById('canvas')"
                                ".getBoundingClientRect(); return [r.left, r.top, r.width,"
                                " r.height];")

    def ended(self):
        status = self.browser.wait_for("return document.getElementById('status').dataset.status;")
        assert status == "0", "ended with status %s" % status


def frame_pixel(css, shown, client, frame):
    """Where the page's pointer at css pixels into a canvas shown `shown` wide, for a client area
    `client` wide, lands in a frame `frame` wide: the page's pixel to the client's, then the
    client pixel's centre through the stretch."""
    c = css * client // shown
    return (2 * c + 1) * frame // (2 * client)


def case_keys(probe):
    press = lambda *keys: lambda: probe.keys(*[{"type": "keyDown", "value": k} for k in keys],
                                             *[{"type": "keyUp", "value": k}
                                               for k in reversed(keys)])
    probe.step(press("a"), ["down 65", "text a", "up 65"])
    assert probe.browser.run("return document.title;") == "Tarnweave keys: A 0x41", \
        "the title is %r after the key a" % probe.browser.run("return document.title;")
    probe.step(press(SHIFT, "B"), ["down 16", "down 66", "text B", "up 66", "up 16"])
    probe.step(press("7"), ["down 55", "text 7", "up 55"])
    probe.step(press("\u00e9"), ["text \u00e9"] + probe_key_lines("\u00e9"))
    probe.step(press(" "), ["down 32", "text  ", "up 32"])
    probe.step(press("\ue004"), ["down 9", "up 9"])  # Tab reaches the program, and moves the focus
    # Every key of the keyboard by its place, as the browser names it, with the US layout's
    # character: each its virtual key. Sent by the page itself, since WebDriver's keyboard has no
    # lock keys, Print Screen or Menu.
    probe.step(lambda: probe.browser.run(DISPATCH, [[c, k] for c, k, _ in KEYBOARD]),
               ["%s %d" % (edge, vk) for _, _, vk in KEYBOARD for edge in ("down", "up")],
               optional=TYPED, once=True)
    # The tester's table shows each of them as come: its cell (40 x 20, 16 a row from y = 40)
    # in green, or in the yellow or orange of a key held.
    shown = set(probe.browser.run(SHOWN))
    unseen = [code for code, _, vk in KEYBOARD if vk not in shown]
    assert not unseen, "the table shows no %s as come" % unseen
    # The menu key reaches the program, then opens the menu; Escape closes it unseen.
    probe.step(lambda: probe.browser.run(DISPATCH, [["ContextMenu", "ContextMenu"]]),
               ["down 93", "up 93"])
    probe.browser.run(DISPATCH, [["Escape", "Escape"]])
    assert probe.browser.run("return document.getElementById('menu').hidden;"), "menu still open"
    # A letter's place is the layout's letter, or punctuation where the layout has it there; a
    # release is the key its press was.
    probe.step(lambda: probe.browser.run(DISPATCH, [["KeyQ", "a"], ["KeyM", ",", "?"],
                                                    ["KeyF", "\u0430"]]),
               ["down 65", "up 65", "down 188", "up 188", "down 70", "up 70"], optional=TYPED)
    # A mouse wheel's notches as the browsers count them (120 each), one notch a notch whatever
    # the browser scrolls by: 53 or 110 pixels a notch, 3 lines, a page.
    for mode, delta, notches in [(0, -53, 1), (0, 220, -2), (1, -3, 1), (2, -1, 1)]:
        probe.step(lambda: probe.browser.run(WHEEL, mode, delta, notches * 120),
                   ["wheel %d" % notches])
    # The release may come in the same frame, before the program ends.
    probe.step(press(ESCAPE), ["down 27", "escape"], optional=["up 27"])
    probe.ended()
    print("keys: letters, Shift, digits, a character beyond ASCII, Space, Tab; Escape ended it")


# Each key: the browser's name of its place, the US layout's key value there, its virtual key.
KEYBOARD = [
    ("Escape", "Escape", 0x1B)] + [("F%d" % n, "F%d" % n, 0x6F + n) for n in range(1, 13)] + [
    ("PrintScreen", "PrintScreen", 0x2C), ("ScrollLock", "ScrollLock", 0x91),
    ("Pause", "Pause", 0x13), ("Backquote", "`", 0xC0)] + [
    ("Digit%d" % n, str(n), 0x30 + n) for n in range(10)] + [
    ("Minus", "-", 0xBD), ("Equal", "=", 0xBB), ("Backspace", "Backspace", 0x08),
    ("Tab", "Tab", 0x09), ("BracketLeft", "[", 0xDB), ("BracketRight", "]", 0xDD),
    ("Backslash", "\\", 0xDC), ("CapsLock", "CapsLock", 0x14), ("Semicolon", ";", 0xBA),
    ("Quote", "'", 0xDE), ("Enter", "Enter", 0x0D), ("ShiftLeft", "Shift", 0x10),
    ("IntlBackslash", "\\", 0xE2), ("Comma", ",", 0xBC), ("Period", ".", 0xBE),
    ("Slash", "/", 0xBF), ("ShiftRight", "Shift", 0x10), ("ControlLeft", "Control", 0x11),
    ("MetaLeft", "Meta", 0x5B), ("AltLeft", "Alt", 0x12), ("Space", " ", 0x20),
    ("AltRight", "Alt", 0x12), ("MetaRight", "Meta", 0x5C), ("ControlRight", "Control", 0x11),
    ("Insert", "Insert", 0x2D), ("Home", "Home", 0x24), ("PageUp", "PageUp", 0x21),
    ("Delete", "Delete", 0x2E), ("End", "End", 0x23), ("PageDown", "PageDown", 0x22),
    ("ArrowLeft", "ArrowLeft", 0x25), ("ArrowUp", "ArrowUp", 0x26),
    ("ArrowRight", "ArrowRight", 0x27), ("ArrowDown", "ArrowDown", 0x28),
    ("NumLock", "NumLock", 0x90), ("NumpadDivide", "/", 0x6F), ("NumpadMultiply", "*", 0x6A),
    ("NumpadSubtract", "-", 0x6D), ("NumpadAdd", "+", 0x6B), ("NumpadEnter", "Enter", 0x0D),
    ("NumpadDecimal", ".", 0x6E)] + [
    ("Numpad%d" % n, str(n), 0x60 + n) for n in range(10)] + [
    ("Key" + c, c.lower(), ord(c)) for c in "QWERTYUIOPASDFGHJKLZXCVBNM"]
# Escape ends the probe, and the Menu key opens the menu: each comes on its own.
KEYBOARD = KEYBOARD[1:]
assert len(KEYBOARD) == 105 - 2


class AnyText:
    """What the keys type, left to the cases that are about text."""
    def __contains__(self, line):
        return line.startswith("text ")


TYPED = AnyText()

# Presses and releases each [code, key] in turn, as the browser would send them ([code, key,
# key released]: Shift changed the character in between).
DISPATCH = """arguments[0].forEach(function(k) {
  ['keydown', 'keyup'].forEach(function(type) {
    var key = type === 'keyup' && k[2] ? k[2] : k[1];
    document.dispatchEvent(new KeyboardEvent(type, {code: k[0], key: key, bubbles: true,
                                                    cancelable: true}));
  });
});"""
# The codes whose cell in the canvas's table has a pixel of those colours.
SHOWN = """var data = document.getElementById('canvas').getContext('2d')
    .getImageData(0, 40, 640, 320).data;
var shown = {};
for (var i = 0; i < data.length; i += 4) {
  var rgb = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
  if (rgb === 0x60E060 || rgb === 0xE0C040 || rgb === 0xFF8020) {
    var x = (i / 4) % 640, y = Math.floor(i / 4 / 640);
    shown[Math.floor(x / 40) + 16 * Math.floor(y / 20)] = true;
  }
}
return Object.keys(shown).map(Number);"""
# Turns the wheel over the canvas: deltaMode, deltaY, wheelDeltaY.
WHEEL = """document.getElementById('canvas').dispatchEvent(new WheelEvent('wheel', {
  deltaMode: arguments[0], deltaY: arguments[1], wheelDeltaY: arguments[2], bubbles: true,
  cancelable: true}));"""


def probe_key_lines(character):
    # A character with no key of its own on the keyboard WebDriver pretends to have comes with
    # no virtual key; it is typed all the same.
    return []


def case_pointer(probe):
    left, top, width, height = probe.box()
    assert (width, height) == (640, 480), "canvas shown at %sx%s" % (width, height)
    at = lambda x, y: lambda: probe.point(left + x, top + y)
    probe.step(at(100, 50), ["move 100 50"])
    probe.step(lambda: probe.buttons({"type": "pointerDown", "button": 0},
                                     {"type": "pointerUp", "button": 0}),
               ["press 0 100 50", "release 0 100 50"])
    probe.step(lambda: probe.buttons({"type": "pointerDown", "button": 2},
                                     {"type": "pointerUp", "button": 2}),
               ["press 1 100 50", "release 1 100 50"])
    assert probe.browser.run("var m = document.getElementById('menu'); return !m || m.hidden;"), \
        "the right button opened the menu though the program took it"
    probe.step(lambda: probe.actions({"type": "wheel", "id": "wheel", "actions": [
        {"type": "scroll", "x": int(left + 100), "y": int(top + 50), "deltaX": 0,
         "deltaY": -100, "origin": "viewport"}]}), ["wheel 1"])
    probe.step(at(639, 479), ["move 639 479"])

    # Zoom 2 (Ctrl+2): each frame pixel is 2 x 2 of the page's. Control is let go once the
    # tester has zoomed: a command's modifier must still be held as its frame ends.
    probe.actions({"type": "key", "id": "keyboard", "actions": [
        {"type": "keyDown", "value": CONTROL}, {"type": "keyDown", "value": "2"},
        {"type": "keyUp", "value": "2"}]}, release=False)
    probe.wait_client(1280, 960)
    probe.keys({"type": "keyUp", "value": CONTROL})
    time.sleep(0.3)
    probe.seen = len(probe.lines())
    left, top, width, height = probe.box()
    assert (width, height) == (1280, 960), "zoom 2 shown at %sx%s" % (width, height)
    probe.step(at(201, 101), ["move 100 50"])
    probe.step(at(1279, 959), ["move 639 479"])

    # A page too small for zoom 2: the canvas is shown smaller than its client area.
    probe.browser.resize(900, 700)
    time.sleep(0.5)
    left, top, width, height = probe.box()
    assert width < 1280, "not shown smaller: %s" % width
    for x, y in [(0, 0), (int(width) // 3, int(height) // 2), (int(width) - 1, int(height) - 1)]:
        expected = "move %d %d" % (frame_pixel(x, int(width), 1280, 640),
                                   frame_pixel(y, int(height), 960, 480))
        probe.step(at(x, y), [expected])
    print("pointer: frame pixels at zoom 1, zoom 2 and shown at %dx%d; the buttons and the wheel"
          % (width, height))


def case_close(probe):
    # The menu from the keyboard, its first entry the system's Close.
    probe.keys({"type": "keyDown", "value": SHIFT}, {"type": "keyDown", "value": F10},
               {"type": "keyUp", "value": F10}, {"type": "keyUp", "value": SHIFT})
    probe.browser.wait_for("return !document.getElementById('menu').hidden;")
    probe.keys({"type": "keyDown", "value": ENTER}, {"type": "keyUp", "value": ENTER})
    probe.browser.wait_for("return window.probeLines.indexOf('close') >= 0;")
    probe.ended()
    print("close: the menu's Close came back to the program, which returned from main")


def case_window(probe):
    """The window probe (its steps one press of N each): the title is the page's, zoom 3 is
    exactly 960 x 600, the whole screen is the page's visible area and the window comes back,
    the pointer hides over the canvas."""
    def next_step(line):
        probe.keys({"type": "keyDown", "value": "n"}, {"type": "keyUp", "value": "n"})
        probe.browser.wait_for("return window.probeLines.indexOf(arguments[0]) >= 0;", 20, line)

    next_step("step title 320 200")
    title = probe.browser.run("return document.title;")
    assert title == "Zo\u00eb \u2713", "the page's title is %r" % title
    next_step("step zoom 960 600")
    width, height = probe.browser.run("return [document.documentElement.clientWidth,"
                                      " document.documentElement.clientHeight];")
    next_step("step fullscreen %d %d" % (width, height))
    next_step("step windowed 960 600")
    next_step("step cursor 960 600")
    cursor = probe.browser.run("return document.getElementById('canvas').style.cursor;")
    assert cursor == "none", "the canvas's cursor is %r" % cursor
    print("window: the title, zoom 3, the whole page and back, the pointer hidden")


# screen_open's answers, as the contract gives them on every platform (and natively so): a NULL
# title or one of more than 255 bytes is refused, any other bytes taken; a side from 1 to 4096
# is taken, the largest frame too; a second open while the first stands is refused.
OPEN_ANSWERS = ["open null-title 0", "open empty-title 1", "open title-255 1",
                "open title-256 0", "open not-utf8 1", "open width-0 0", "open height-0 0",
                "open width-negative 0", "open width-4097 0", "open height-4097 0",
                "open largest 1", "open widest 1", "open tallest 1", "open smallest 1",
                "open again 1 0", "done"]


def case_open(browser, page):
    browser.open(page)
    browser.wait_for("return document.getElementById('status').dataset.status === '0';")
    lines = browser.run("return window.probeLines;")
    assert lines == OPEN_ANSWERS, "screen_open answered:\n%s" % "\n".join(lines)
    print("open: %d cases answered as natively" % (len(lines) - 1))


CASES = {"keys": case_keys, "pointer": case_pointer, "close": case_close, "window": case_window}
PROBES = {"window": "window", "open": "open"}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in list(CASES) + ["open"]:
        sys.exit(__doc__)
    build_dir, case = sys.argv[1:]
    probe = os.path.join(build_dir, "probes", PROBES.get(case, "input"))
    with serve(probe, {"/probe.html": ("index.html", CAPTURE_PRINT)}) as base, \
            Browser(1600, 1200) as browser:
        if case == "open":
            case_open(browser, base + "/probe.html")
        else:
            CASES[case](Probe(browser, base + "/probe.html"))


if __name__ == "__main__":
    main()
