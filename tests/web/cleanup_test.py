#!/usr/bin/env python3
"""However a browser test ends, its chromedriver, its Chromium and its folder go: after a failed
start, an exception, SIGTERM, SIGINT and SIGKILL (ctest's timeout), no process keeps naming the
test's temporary folder, in its command line or its environment, and the folder is empty.
  cleanup_test.py"""

import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The test: a browser on an empty page, then the ending asked for.
TEST = """import faulthandler, os, signal, sys, time
sys.path.insert(0, %r)
from browser import Browser
faulthandler.register(signal.SIGUSR1, all_threads=True)
with Browser(400, 300) as browser:
    browser.open("about:blank")
    print("open", flush=True)
    if "CLEANUP_RAISE" in os.environ:
        raise AssertionError("a failing test")
    time.sleep(60)
""" % HERE
# What ends the test, what its environment adds, the status it ends with and its last words.
ENDINGS = [("a failed start", None, {"CHROMIUM": "/bin/false"}, 1, "POST /session"),
           ("an exception", None, {"CLEANUP_RAISE": "1"}, 1, "AssertionError: a failing test"),
           ("SIGTERM", signal.SIGTERM, {}, 128 + signal.SIGTERM, ""),
           ("SIGINT", signal.SIGINT, {}, -signal.SIGINT, "KeyboardInterrupt"),
           ("SIGKILL", signal.SIGKILL, {}, -signal.SIGKILL, "")]


def naming(folder):
    """The processes of this user whose command line or environment names folder."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                text = f.read()
            with open("/proc/%s/environ" % entry, "rb") as f:
                text += f.read()
            with open("/proc/%s/stat" % entry, "rb") as f:
                zombie = f.read().rsplit(b")", 1)[1].split()[0] == b"Z"
        except OSError:
            continue
        if not zombie and folder.encode() in text:
            found.append(text.split(b"\0")[0].decode(errors="replace"))
    return found


def main():
    failures = []
    for what, number, variables, status, words in ENDINGS:
        with tempfile.TemporaryDirectory(prefix="tw-cleanup-") as folder:
            environment = dict(os.environ, TMPDIR=folder, **variables)
            test = subprocess.Popen([sys.executable, "-c", TEST], env=environment,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if number is not None:
                # Past a line on the browser's sandbox, if any.
                if "open\n" in iter(test.stdout.readline, ""):
                    test.send_signal(number)
            try:
                _, errors = test.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                # Where it is stuck, for the failure's line: every thread's stack, then its end.
                test.send_signal(signal.SIGUSR1)
                time.sleep(1)
                test.kill()
                _, errors = test.communicate()
                errors += "\n(still running 60 s after its ending began: stopped)"
            # After a SIGKILL the keeper cleans up on its own time.
            deadline = time.time() + 20
            while (naming(folder) or os.listdir(folder)) and time.time() < deadline:
                time.sleep(0.1)
            left, files = naming(folder), os.listdir(folder)
            last = (errors.strip().splitlines() or [""])[-1]
            ok = test.returncode == status and words in last and not left and not files
            print(("ok: " if ok else "FAIL: ") + "%s: status %d, %d processes and %s left"
                  % (what, test.returncode, len(left), files or "no files"))
            if not ok:
                failures.append(what)
                print("  processes: %s\n  its errors: %s" % (left, errors[-4000:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
