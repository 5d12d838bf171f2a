#!/usr/bin/env python3
"""The page as an outside developer gets it: the web build installed into a scratch prefix,
examples/ configured with emcmake against it (no NODE_PATH, nothing copied from the sources),
built, and each example's page folder served under the strictest policy and run in one headless
Chromium. Each folder holds the page's files alone; each page shows its program's own title,
passes it no argument the address asks for, has no help line of the demo's, takes its input, and
ends saying "The program ended." (and a project of faulty calls of tarnweave_add_page fails to
configure, naming each):
  bounce  its box drawn; Escape ends it
  paint   a drag with the left button draws; Escape saves the picture and returns from main
  stars   its ship read from ship.png (built into the program); the right arrow held moves it;
          the menu's Close, from the keyboard, saves the best score and returns from main
  keys    the key tester: a key names itself in the page's title; Escape saves its screenshot and
          returns from main
  kit_test.py BUILD_DIR SOURCE_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from browser import Browser, serve

STRICT = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"
PAGE = {"index.html", "index.js", "index.wasm", "icon.svg", "page.css", "start.js"}
# (example, its title, files of its own beside the page's)
EXAMPLES = [("bounce", "Tarnweave example", set()), ("paint", "Tarnweave paint", set()),
            ("stars", "Stars", {"ship.png"}), ("keys", "Tarnweave keys", {"pointer.png"})]
ESCAPE, SHIFT, F10, ENTER, RIGHT = "\ue00c", "\ue008", "\ue03a", "\ue007", "\ue014"
BOX_COLOUR = (0xFF, 0xC0, 0x20)


def run(command, log, **options):
    """Runs a build step with its output in log; on a failure, shows the end of it."""
    with open(log, "ab") as out:
        done = subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, **options)
    if done.returncode != 0:
        with open(log, errors="replace") as f:
            sys.exit("failed: %s\n%s" % (" ".join(command), "".join(f.readlines()[-40:])))


def build(build_dir, source_dir, scratch):
    """The installed package and the examples built against it; the examples' build folder."""
    prefix, examples = os.path.join(scratch, "prefix"), os.path.join(scratch, "examples")
    log = os.path.join(scratch, "build.log")
    # Nothing of this build's environment: emscripten's packages are the package's to find.
    environment = {k: v for k, v in os.environ.items() if k != "NODE_PATH"}
    run(["cmake", "--install", build_dir, "--prefix", prefix], log)
    run(["emcmake", "cmake", "-S", os.path.join(source_dir, "examples"), "-B", examples,
         "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_FIND_ROOT_PATH=" + prefix], log,
        env=environment)
    run(["cmake", "--build", examples, "-j", "2"], log, env=environment)
    print("the function named each of %d faulty calls" % faults(scratch, prefix))
    return examples


def pixels(browser, canvas):
    return browser.screenshot(canvas)[2]


def lit_columns(rows, top):
    """The mean column of the lit pixels in rows from top down, and how many there are."""
    xs = [x for row in rows[top:] for x, pixel in enumerate(row) if pixel != (0, 0, 0)]
    return (sum(xs) / len(xs) if xs else -1, len(xs))


def keys(browser, *actions):
    browser.call("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard",
                                                   "actions": list(actions)}]})
    browser.call("DELETE", "/actions")


def drag(browser, canvas, points):
    """The left button down at the first point (CSS pixels from the canvas's centre), moved
    through the others and let go: slowly, so that a loaded machine's program sees each step in a
    frame of its own."""
    moves = [{"type": "pointerMove", "duration": 200, "x": x, "y": y,
              "origin": {"element-6066-11e4-a52e-4f735466cecf": canvas}} for x, y in points]
    pause = {"type": "pause", "duration": 200}
    browser.call("POST", "/actions", {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": moves[:1] + [{"type": "pointerDown", "button": 0}, pause] + moves[1:] +
                   [pause, {"type": "pointerUp", "button": 0}]}]})
    browser.call("DELETE", "/actions")


def bounce(browser, canvas):
    rows = pixels(browser, canvas)
    assert any(BOX_COLOUR in row for row in rows), "no box of the bounce's colour"
    keys(browser, {"type": "keyDown", "value": ESCAPE}, {"type": "keyUp", "value": ESCAPE})
    return "its box drawn; Escape ended it"


def paint(browser, canvas):
    before = lit_columns(pixels(browser, canvas), 0)[1]
    drag(browser, canvas, [(-200, -100), (0, 0), (200, 100)])
    time.sleep(0.3)
    after = lit_columns(pixels(browser, canvas), 0)[1]
    assert after > before + 200, "the drag drew %d pixels" % (after - before)
    keys(browser, {"type": "keyDown", "value": ESCAPE}, {"type": "keyUp", "value": ESCAPE})
    return "a drag drew %d pixels; Escape saved and ended it" % (after - before)


def stars(browser, canvas):
    said = [text for _, text in browser.console() if "the ship is a box" in text]
    assert not said, "ship.png was not read: %s" % said
    rows = pixels(browser, canvas)
    band = len(rows) * 3 // 4  # the ship's rows, below the falling stars' most of the time
    start, count = lit_columns(rows, band)
    keys(browser, {"type": "keyDown", "value": RIGHT}, {"type": "pause", "duration": 700},
         {"type": "keyUp", "value": RIGHT})
    moved = lit_columns(pixels(browser, canvas), band)[0]
    assert count > 200 and moved > start + 40, "the ship from %.0f to %.0f (%d pixels)" % (
        start, moved, count)
    keys(browser, {"type": "keyDown", "value": SHIFT}, {"type": "keyDown", "value": F10},
         {"type": "keyUp", "value": F10}, {"type": "keyUp", "value": SHIFT})
    browser.wait_for("return !document.getElementById('menu').hidden;")
    keys(browser, {"type": "keyDown", "value": ENTER}, {"type": "keyUp", "value": ENTER})
    return "its ship moved right from column %.0f to %.0f; the menu's Close ended it" % (start,
                                                                                       moved)


def key_tester(browser, canvas):
    keys(browser, {"type": "keyDown", "value": "a"}, {"type": "keyUp", "value": "a"})
    browser.wait_for("return document.title === 'Tarnweave keys: A 0x41';")
    keys(browser, {"type": "keyDown", "value": ESCAPE}, {"type": "keyUp", "value": ESCAPE})
    return "A named itself in the title; Escape saved and ended it"


CASES = {"bounce": bounce, "paint": paint, "stars": stars, "keys": key_tester}

# Faulty calls of the installed function, in one project: (the call, what the configure says).
FAULTS = [("tarnweave_add_page(game SPRITE ship.png)", "game: unknown arguments SPRITE ship.png"),
          ("tarnweave_add_page(nothing)", "there is no target nothing"),
          ("tarnweave_add_page(parts)", "parts is a STATIC_LIBRARY, not an executable"),
          ("tarnweave_add_page(game HELP missing.html)", "game: there is no HELP file"),
          ("tarnweave_add_page(game DATA missing.png)", "game: there is no DATA file"),
          ("tarnweave_add_page(game FOLDER ..)", "holds the build's files"),
          ("tarnweave_add_page(game)\ntarnweave_add_page(game)", "game is a page already")]


def faults(scratch, prefix):
    """Configures a project of faulty calls: every one named, and the configure failed."""
    project = os.path.join(scratch, "faults")
    os.mkdir(project)
    with open(os.path.join(project, "main.c"), "w") as f:
        f.write("int main(void) { return 0; }\n")
    with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.25)\nproject(faults C)\n"
                "find_package(Tarnweave REQUIRED COMPONENTS windowed)\n"
                "add_executable(game main.c)\nadd_library(parts STATIC main.c)\n" +
                "\n".join(call for call, _ in FAULTS) + "\n")
    done = subprocess.run(["emcmake", "cmake", "-S", project, "-B", os.path.join(project, "build"),
                           "-G", "Ninja", "-DCMAKE_FIND_ROOT_PATH=" + prefix],
                          capture_output=True, text=True)
    said = " ".join((done.stdout + done.stderr).split())
    missing = [call for call, words in FAULTS if words not in said]
    assert done.returncode != 0 and not missing, "not named: %s\n%s" % (missing, said[-3000:])
    return len(FAULTS)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build_dir, source_dir = sys.argv[1:]
    scratch = tempfile.mkdtemp(prefix="tw-kit-", dir=os.environ.get("TMPDIR", "/tmp"))
    try:
        examples = build(build_dir, source_dir, scratch)
        with Browser(1600, 1200) as browser:
            for name, title, own in EXAMPLES:
                folder = os.path.join(examples, name + "-windowed-page")
                found = set(os.listdir(folder))
                assert found == PAGE | own, "%s's page folder: %s" % (name, sorted(found))
                with serve(folder, headers={"Content-Security-Policy": STRICT}) as base:
                    # The address asks for options the program never asked for.
                    browser.open(base + "/index.html?fps=30&zoom=2")
                    browser.wait_for("var c = document.getElementById('canvas');"
                                     "return !c.hidden && document.body.dataset.state === 'running';")
                    canvas = browser.element("#canvas")
                    time.sleep(0.5)
                    shown = browser.run("return [document.title, Module.arguments,"
                                        " document.getElementById('help').offsetHeight];")
                    assert shown == [title, [], 0], "%s: title, arguments, help: %s" % (name, shown)
                    what = CASES[name](browser, canvas)
                    browser.wait_for("return document.getElementById('status').dataset.status"
                                     " === '0';")
                    said = browser.run("return document.getElementById('status').textContent;")
                    assert said == "The program ended.", "%s: %r" % (name, said)
                    logged = [e for e in browser.console() if e[0] == "SEVERE"]
                    assert not logged, "%s: the console: %s" % (name, logged)
                print("%s: %r, no arguments, no help line; %s; %r" % (name, title, what, said))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
