"""Headless Chromium driven over WebDriver (Debian's chromedriver), a static server for the page,
and a PNG reader for the screenshots: only Python's standard library.

The browser comes from $CHROMIUM (default: chromium on PATH), its driver from $CHROMEDRIVER
(default: chromedriver on PATH)."""

import base64
import contextlib
import ctypes
import functools
import http.server
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import zlib


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class _Handler(http.server.SimpleHTTPRequestHandler):
    # Pages served with a script put first into their head, for browsers that lack something.
    variants = {}

    def log_message(self, *args):
        pass

    # Cross-origin isolation (for benchmarks) makes performance.now() finer: 5 us, not 100.
    isolated = False
    # Headers of the site's own for every reply, such as a Content-Security-Policy.
    headers_sent = {}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        for name, value in self.headers_sent.items():
            self.send_header(name, value)
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path in self.variants:
            page, script = self.variants[path]
            with open(os.path.join(self.directory, page), "rb") as f:
                body = f.read().replace(b"<head>", b"<head><script>" + script.encode() + b"</script>", 1)
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()


@contextlib.contextmanager
def serve(directory, variants=None, isolated=False, headers=None):
    """Serves directory on 127.0.0.1, with these headers on every reply; yields the base
    address."""
    handler = type("Handler", (_Handler,), {"variants": dict(variants or {}), "isolated": isolated,
                                            "headers_sent": dict(headers or {})})
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(handler, directory=directory))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def _program(variable, name):
    found = os.environ.get(variable) or shutil.which(name)
    if not found:
        raise RuntimeError("%s not found: install it or set %s" % (name, variable))
    return found


_prctl = ctypes.CDLL(None, use_errno=True).prctl


def die_with_parent():
    """For Popen's preexec_fn: the child gets SIGTERM when the test ends, even by SIGKILL (ctest's
    timeout), rather than serving on for nobody."""
    _prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def stop_on_sigterm():
    """A SIGTERM ends the test as Ctrl+C does, through every finally on the way out."""
    if (threading.current_thread() is threading.main_thread()
            and signal.getsignal(signal.SIGTERM) == signal.SIG_DFL):
        signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))


def _user_namespaces_refused():
    """True if this system refuses an unprivileged process a user namespace, as chroots and
    default containers do; Chromium's sandbox is built on them."""
    try:
        return subprocess.run(["unshare", "--user", "--map-root-user", "true"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=30).returncode != 0
    except (OSError, subprocess.TimeoutExpired):
        return False


class _StartFailed(RuntimeError):
    pass


class Browser:
    """One headless Chromium session with a fresh profile. A keeper process of its own owns the
    driver, the browser and their folder, and takes all of them away when told to or when this
    process ends, however it ends: its input closes then, and its output closes when all is
    gone."""

    def __init__(self, width=1600, height=1200, extra_args=()):
        stop_on_sigterm()
        self.session = None
        port = free_port()
        self.base = "http://127.0.0.1:%d" % port
        keeper = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "keep",
             _program("CHROMEDRIVER", "chromedriver"), str(port)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, start_new_session=True)
        # The keeper goes on in a process that is no child of this one, so that a timeout that
        # kills this process's tree leaves it to clean up.
        keeper.wait()
        self.to_keeper, self.from_keeper = keeper.stdin, keeper.stdout
        try:
            self._start(width, height, extra_args)
        except BaseException:
            self.close()
            raise

    def _start(self, width, height, extra_args):
        line = self.from_keeper.readline().rstrip("\n")
        if not line.startswith("ready "):
            raise RuntimeError("chromedriver did not start: " + (line or "its keeper ended"))
        self.folder = line[len("ready "):]
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-dev-shm-usage",
                "--user-data-dir=" + os.path.join(self.folder, "profile"),
                "--window-size=%d,%d" % (width, height), "--force-device-scale-factor=1"]
        args += list(extra_args)
        binary = _program("CHROMIUM", "chromium")
        if binary.endswith("/usr/bin/chromium"):
            # Debian's launcher is a shell script; the driver wants the browser itself.
            real = "/usr/lib/chromium/chromium"
            if os.path.exists(real):
                binary = real
        # Chromium's sandbox refuses root; our users are not root.
        if os.geteuid() == 0:
            self.session = self._session(binary, args + ["--no-sandbox"])
            return
        try:
            self.session = self._session(binary, args)
        except _StartFailed as error:
            # Only where the sandbox cannot work: the sandboxed start failed, and the system
            # or Chromium itself says why.
            if _user_namespaces_refused():
                reason = "this system refuses the user namespaces it needs"
            elif "No usable sandbox" in str(error):
                reason = "Chromium finds no usable sandbox on this system"
            else:
                raise
            print("the browser runs without its sandbox: " + reason, flush=True)
            self.session = self._session(binary, args + ["--no-sandbox"])

    def _session(self, binary, args):
        log = os.path.join(self.folder, "driver.log")
        with contextlib.suppress(OSError):
            os.truncate(log, 0)
        try:
            reply = self._call("POST", "/session", {"capabilities": {"alwaysMatch": {
                "browserName": "chrome", "goog:chromeOptions": {"binary": binary, "args": args},
                "goog:loggingPrefs": {"browser": "ALL"}}}})
        except RuntimeError as error:
            # What the browser said on its way out tells more than the driver's "exited".
            said = []
            with contextlib.suppress(OSError), open(log, errors="replace") as f:
                said = [line.strip() for line in f
                        if ":FATAL:" in line or "No usable sandbox" in line]
            raise _StartFailed(str(error) + "".join("\n  Chromium: " + line for line in said[-3:]))
        return "/session/" + reply["sessionId"]

    def _call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.loads(reply.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            detail = json.loads(error.read() or b"{}").get("value", {})
            raise RuntimeError("WebDriver %s %s: %s" % (method, path, detail.get("message", error)))

    def call(self, method, path, body=None):
        return self._call(method, self.session + path, body)

    def cdp(self, command, **params):
        """A command of the DevTools protocol, through the driver."""
        return self.call("POST", "/goog/cdp/execute", {"cmd": command, "params": params})

    def device_screenshot(self, x, y, width, height):
        """(width, height, rows) of the page's area at CSS pixels (x, y, width, height), in the
        device's pixels."""
        shot = self.cdp("Page.captureScreenshot", format="png",
                        clip={"x": x, "y": y, "width": width, "height": height, "scale": 1})
        return read_png(base64.b64decode(shot["data"]))

    def open(self, address):
        self.call("POST", "/url", {"url": address})

    def resize(self, width, height):
        """Sets the browser window's outer size."""
        self.call("POST", "/window/rect", {"width": width, "height": height})

    def console(self):
        """The console's and the network's messages since the last call: [(level, text)]."""
        entries = self.call("POST", "/se/log", {"type": "browser"}) or []
        return [(e.get("level"), e.get("message")) for e in entries]

    def title(self):
        return self.call("GET", "/title")

    def run(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def element(self, selector):
        found = self.call("POST", "/element", {"using": "css selector", "value": selector})
        return next(iter(found.values()))

    def screenshot(self, element):
        encoded = self.call("GET", "/element/%s/screenshot" % element)
        return read_png(base64.b64decode(encoded))

    def right_click(self, element):
        self.call("POST", "/actions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "origin": {"element-6066-11e4-a52e-4f735466cecf": element},
                         "x": 0, "y": 0},
                        {"type": "pointerDown", "button": 2}, {"type": "pointerUp", "button": 2}]}]})

    def click(self, element):
        self.call("POST", "/element/%s/click" % element, {})

    def press(self, key):
        self.call("POST", "/actions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})

    def wait_for(self, script, timeout=20, *args):
        """Runs script until it returns something true; returns that, or raises after timeout."""
        deadline = time.time() + timeout
        while True:
            value = self.run(script, *args)
            if value:
                return value
            if time.time() > deadline:
                raise AssertionError("timed out waiting for: " + script)
            time.sleep(0.05)

    def close(self):
        if self.session:
            with contextlib.suppress(Exception):
                self._call("DELETE", self.session, timeout=10)
            self.session = None
        # The keeper's input closing is its word to take everything away; it answers by ending.
        with contextlib.suppress(OSError):
            self.to_keeper.close()
        if not self.from_keeper.closed:
            self.from_keeper.read()
            self.from_keeper.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def read_png(data):
    """(width, height, rows) of an 8-bit RGB or RGBA PNG; rows hold (r, g, b) tuples."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    position, idat = 8, b""
    while position < len(data):
        length = int.from_bytes(data[position:position + 4], "big")
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout"
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    raw = zlib.decompress(idat)
    size = 3 if colour == 2 else 4
    stride = width * size
    # Each byte is unfiltered in Python only where the filter needs the bytes before it in the
    # row: a screenshot of a zoomed page has millions, and a row of Up adds the row above
    # byte for byte in one sum of two integers, its carries kept within each byte.
    low, high = int.from_bytes(b"\x7f" * stride, "big"), int.from_bytes(b"\x80" * stride, "big")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(size, stride):
                line[i] = (line[i] + line[i - size]) & 255
        elif kind == 2:
            x, u = int.from_bytes(line, "big"), int.from_bytes(previous, "big")
            line = bytearray((((x & low) + (u & low)) ^ ((x ^ u) & high)).to_bytes(stride, "big"))
        elif kind == 3:
            for i in range(size):
                line[i] = (line[i] + (previous[i] >> 1)) & 255
            for i in range(size, stride):
                line[i] = (line[i] + ((line[i - size] + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - size] if i >= size else 0
                b = previous[i]
                c = previous[i - size] if i >= size else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(list(zip(line[0::size], line[1::size], line[2::size])))
        previous = line
    return width, height, rows


def _processes_of(group, folder):
    """The live processes in the driver's process group or naming the folder: the browser's stay
    in the driver's group when it ends, and its crash handlers leave the group but name the
    folder they keep their reports in."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read()
        except OSError:
            continue
        if fields[0] != b"Z" and (int(fields[2]) == group or folder.encode() in command):
            found.append(int(entry))
    return found


class _Ended(Exception):
    pass


def _keep(driver_path, port):
    """browser.py keep CHROMEDRIVER PORT: makes the folder, runs chromedriver on PORT from it and
    says "ready FOLDER" once it answers; when its input closes (the test closed the browser, or
    ended in whatever way) or on SIGTERM, it ends the driver and every process of the browser,
    removes the folder and ends."""
    if os.fork():
        os._exit(0)
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)

    def ended(number, frame):
        raise _Ended()
    signal.signal(signal.SIGTERM, ended)
    folder = tempfile.mkdtemp(prefix="tw-chromium-")
    driver = short = None
    try:
        # Chromium's temporary folders, its crash reports and its caches go with the folder too.
        places = {"TMPDIR": "tmp", "XDG_CONFIG_HOME": "config", "XDG_CACHE_HOME": "cache"}
        environment = dict(os.environ)
        for variable, name in places.items():
            environment[variable] = os.path.join(folder, name)
            os.mkdir(environment[variable])
        # Chromium's singleton socket is made in its TMPDIR, and a socket's path holds at most 107
        # bytes: under a long TMPDIR its temporary folders go to a short one of their own.
        if len(environment["TMPDIR"]) > 56:
            short = tempfile.mkdtemp(prefix="twc-", dir="/tmp")
            environment["TMPDIR"] = short
        with open(os.path.join(folder, "driver.log"), "ab") as log:
            driver = subprocess.Popen([driver_path, "--port=" + port, "--enable-chrome-logs"],
                                      stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                      env=environment, start_new_session=True)
        deadline = time.time() + 30
        while True:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%s/status" % port, timeout=5):
                    print("ready " + folder, flush=True)
                    break
            except (urllib.error.URLError, ConnectionError):
                pass
            if driver.poll() is not None:
                print("it ended with status %d" % driver.returncode, flush=True)
                break
            if time.time() > deadline:
                print("it did not answer in 30 seconds", flush=True)
                break
            if select.select([sys.stdin], [], [], 0.1)[0]:
                break
        sys.stdin.read()
    except _Ended:
        pass
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        if driver:
            driver.terminate()
            try:
                driver.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            for _ in range(100):
                left = _processes_of(driver.pid, folder)
                if not left:
                    break
                for pid in left:
                    with contextlib.suppress(OSError):
                        os.kill(pid, signal.SIGKILL)
                time.sleep(0.05)
            with contextlib.suppress(Exception):
                driver.wait(timeout=5)
        shutil.rmtree(folder, ignore_errors=True)
        if short:
            shutil.rmtree(short, ignore_errors=True)


if __name__ == "__main__" and sys.argv[1:2] == ["keep"] and len(sys.argv) == 4:
    _keep(*sys.argv[2:])
