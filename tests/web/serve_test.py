#!/usr/bin/env python3
"""scripts/serve-web over a folder like the web build's: it gives out the page's own files with
their types and nothing else of the folder, answers only a Host of 127.0.0.1 or localhost, at
any port as through a tunnel, turns bad requests into
400s without a word on its error output, gzips for clients that take it, answers 304 to a
client that has a file already and 200 once it changed, lets go of clients that are silent or too slow to send
their request, serves no more requests at once than it has workers, and refuses a bad port, a
bad setting, a missing page and a port in use in one line with a nonzero status.
  serve_test.py"""

import contextlib
import email.utils
import gzip
import http.client
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

from browser import die_with_parent

SERVE_WEB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                         "serve-web")
PAGE = {"index.html": (b"<!doctype html><title>page</title>", "text/html; charset=utf-8"),
        "index.js": (b"var Module;\n" + b"// Large enough for gzip to make smaller.\n" * 100,
                     "text/javascript; charset=utf-8"),
        "index.wasm": (b"\0asm\1\0\0\0", "application/wasm"),
        "icon.svg": (b"<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"),
        "page.css": (b"body { margin: 0; }", "text/css; charset=utf-8"),
        "start.js": (b"var Module = {};", "text/javascript; charset=utf-8"),
        "address.js": (b"var pageAddress = {};", "text/javascript; charset=utf-8")}
# Short clocks and few workers, so that the tests of them take seconds.
QUICK = {"TW_WEB_IDLE": "0.5", "TW_WEB_REQUEST": "1.5", "TW_WEB_WORKERS": "4"}
# What else a build folder holds.
PRIVATE = {"CMakeCache.txt": b"SECRET_CACHE", "compile_commands.json": b"SECRET_PATHS",
           ".ninja_log": b"SECRET_LOG", "lib/libtw.a": b"SECRET_LIBRARY"}


@contextlib.contextmanager
def server(folder, settings=None):
    process = subprocess.Popen([sys.executable, SERVE_WEB, folder, "0"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent,
                               env=dict(os.environ, **(settings or {})))
    try:
        line = process.stdout.readline()
        assert line.startswith("The page is at http://127.0.0.1:"), line + process.stderr.read()
        yield int(line.split()[4].rstrip("/").rsplit(":", 1)[1]), process
    finally:
        process.terminate()
        process.wait(timeout=10)


def request(port, path, host=None, method="GET"):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.putrequest(method, path, skip_host=True)
    connection.putheader("Host", "127.0.0.1:%d" % port if host is None else host)
    connection.endheaders()
    reply = connection.getresponse()
    body = reply.read()
    connection.close()
    return reply.status, reply.getheader("Content-Type"), body


def answer(port, path, headers, method="GET"):
    """(status, the reply's headers, its body) for a request with these headers."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.request(method, path, headers=headers)
    reply = connection.getresponse()
    body = reply.read()
    connection.close()
    return reply.status, reply.headers, body


def raw(port, data):
    """The status of the reply to bytes sent as they are."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(data)
        s.shutdown(socket.SHUT_WR)
        reply = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
    return int(reply.split(b" ", 2)[1]) if reply.startswith(b"HTTP/") else reply


def closed_after(port, first, trickle=b"", limit=8.0):
    """Sends first, then a byte of trickle every 0.3 s until the server hangs up: (the seconds
    that took, what it sent), or (None, ...) if it still had not after limit seconds."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        start = time.monotonic()
        s.sendall(first)
        reply = b""
        while time.monotonic() - start < limit:
            if select.select([s], [], [], 0.3)[0]:
                try:
                    chunk = s.recv(65536)
                except ConnectionResetError:
                    chunk = b""
                if not chunk:
                    return time.monotonic() - start, reply
                reply += chunk
            elif trickle:
                try:
                    s.sendall(trickle[:1])
                except (BrokenPipeError, ConnectionResetError):
                    return time.monotonic() - start, reply
                trickle = trickle[1:] or trickle
        return None, reply


def threads(process):
    return len(os.listdir("/proc/%d/task" % process.pid))


def refusal(arguments, settings=None):
    """Runs serve-web expecting it to refuse: (status, its error lines)."""
    done = subprocess.run([sys.executable, SERVE_WEB] + arguments, capture_output=True,
                          text=True, timeout=30, env=dict(os.environ, **(settings or {})))
    return done.returncode, done.stderr.splitlines() + done.stdout.splitlines()


def main():
    failures = []

    def expect(condition, what):
        print(("ok: " if condition else "FAIL: ") + what)
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        for name, (body, _) in PAGE.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(body)
        for name, body in PRIVATE.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(body)

        with server(folder) as (port, process):
            for name, (body, kind) in PAGE.items():
                got = request(port, "/" + name)
                expect(got == (200, kind, body), "/%s: %s %s" % (name, got[0], got[1]))
            got = request(port, "/")
            expect(got[0] == 200 and got[2] == PAGE["index.html"][0], "/ is the page")
            policy = answer(port, "/", {})[1]["Content-Security-Policy"]
            expect(policy == "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'",
                   "the page's policy: %s" % policy)
            got = request(port, "/index.html?fps=30&zoom=2")
            expect(got[0] == 200 and got[2] == PAGE["index.html"][0], "the page with a query")
            got = request(port, "/", method="HEAD")
            expect(got[0] == 200 and got[2] == b"", "HEAD: %s, %d bytes" % (got[0], len(got[2])))
            for path in ["/CMakeCache.txt", "/compile_commands.json", "/.ninja_log",
                         "/lib/libtw.a", "/lib/", "/lib", "/../CMakeCache.txt",
                         "/%2e%2e/CMakeCache.txt", "//CMakeCache.txt", "/index.html/",
                         "/favicon.ico", "http://127.0.0.1/CMakeCache.txt"]:
                status, _, body = request(port, path)
                expect(status == 404 and b"SECRET" not in body and b"<a href" not in body,
                       "%s: %s" % (path, status))
            # Through ssh -L 9000:127.0.0.1:PORT the browser names the tunnel's port.
            for host in ["localhost:%d" % port, "localhost:9000", "127.0.0.1:9000",
                         "LocalHost:65535", "127.0.0.1", "localhost"]:
                got = request(port, "/", host=host)
                expect(got[0] == 200 and got[2] == PAGE["index.html"][0],
                       "Host %r: %s" % (host, got[0]))
            # Other names pointed at this machine, and ports that are none.
            for host in ["evil.example", "evil.example:%d" % port, "evil.example:9000",
                         "localhost.evil.example:9000", "127.0.0.1.evil.example", "[::1]:9000",
                         "::1", "localhost:", "localhost:0", "localhost:65536", "localhost:x",
                         "localhost:9000:9000", "localhost:+9000", ""]:
                status, _, body = request(port, "/", host=host)
                expect(status == 403 and b"<title>" not in body, "Host %r: %s" % (host, status))
            for data in [b"GET /\0 HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port,
                         b"GET /index.html\xff HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port,
                         b"\0\1\2 garbage\r\n\r\n", b"GET\r\n\r\n",
                         # No version: an answer of the oldest HTTP would have no status.
                         b"GET /\r\n\r\n", b"GET /index.html\r\n",
                         # Two names, even the same one twice: which one is meant?
                         b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nHost: evil.example\r\n\r\n"
                         % port,
                         b"GET / HTTP/1.0\r\nHost: localhost\r\nhost: localhost\r\n\r\n"]:
                status = raw(port, data)
                expect(status == 400, "%r: %s" % (data[:24], status))
            expect(request(port, "/index.js")[0] == 200, "still serving after them")

            script = PAGE["index.js"][0]
            # Accept-Encoding, and whether it takes gzip.
            for accepted, packed in [("gzip", True), ("gzip, deflate, br", True),
                                     ("br;q=1.0, GZIP;q=0.5", True), ("*", True),
                                     ("gzip;q=0", False), ("gzip;q=0, *", False),
                                     ("deflate, br", False), ("identity", False), (None, False)]:
                headers = {} if accepted is None else {"Accept-Encoding": accepted}
                status, got, body = answer(port, "/index.js", headers)
                sent = gzip.decompress(body) if got["Content-Encoding"] == "gzip" else body
                expect(status == 200 and sent == script and
                       (got["Content-Encoding"] == "gzip") == packed and
                       got["Content-Length"] == str(len(body)) and
                       "Accept-Encoding" in (got["Vary"] or ""),
                       "Accept-Encoding %r: %s, %s, %d bytes for %d, Vary %s"
                       % (accepted, status, got["Content-Encoding"], len(body), len(script),
                          got["Vary"]))
            _, got, body = answer(port, "/index.js", {"Accept-Encoding": "gzip"}, "HEAD")
            expect(body == b"" and int(got["Content-Length"]) < len(script),
                   "HEAD with gzip: Content-Length %s" % got["Content-Length"])

            # What the client holds (by its validators), and whether that is still the file.
            _, first, _ = answer(port, "/index.js", {})
            tag, modified = first["ETag"], first["Last-Modified"]
            gzip_tag = answer(port, "/index.js", {"Accept-Encoding": "gzip"})[1]["ETag"]
            before = email.utils.formatdate(
                email.utils.parsedate_to_datetime(modified).timestamp() - 86400, usegmt=True)
            expect(tag and modified and gzip_tag and gzip_tag != tag,
                   "validators: ETag %s (%s gzipped), Last-Modified %s" % (tag, gzip_tag, modified))
            for headers, unchanged in [
                    ({"If-None-Match": tag}, True), ({"If-None-Match": "W/" + tag}, True),
                    ({"If-None-Match": '"other", ' + tag}, True), ({"If-None-Match": "*"}, True),
                    ({"If-None-Match": '"other"'}, False),
                    # The gzipped file's tag, asked by a client that does not take gzip.
                    ({"If-None-Match": gzip_tag}, False),
                    ({"If-None-Match": gzip_tag, "Accept-Encoding": "gzip"}, True),
                    ({"If-Modified-Since": modified}, True),
                    ({"If-Modified-Since": before}, False),
                    ({"If-Modified-Since": "yesterday"}, False),
                    # A tag that differs outweighs the date.
                    ({"If-None-Match": '"other"', "If-Modified-Since": modified}, False)]:
                status, got, body = answer(port, "/index.js", headers)
                expect((status, body == b"") == ((304, True) if unchanged else (200, False))
                       and got["ETag"] and "Accept-Encoding" in (got["Vary"] or ""),
                       "%s: %s, %d bytes" % (headers, status, len(body)))
            status, _, _ = answer(port, "/CMakeCache.txt", {"If-None-Match": "*"})
            expect(status == 404, "If-None-Match: * on a private file: %s" % status)
            # The file rebuilt: what the client holds is stale, by its tag and by its date.
            changed = script + b"// rebuilt\n"
            path = os.path.join(folder, "index.js")
            with open(path, "wb") as f:
                f.write(changed)
            later = os.stat(path).st_mtime + 10
            os.utime(path, (later, later))
            for headers in [{"If-None-Match": tag}, {"If-Modified-Since": modified}]:
                status, got, body = answer(port, "/index.js", headers)
                expect(status == 200 and body == changed and got["ETag"] != tag,
                       "after a rebuild, %s: %s, %d bytes" % (headers, status, len(body)))
            with open(path, "wb") as f:
                f.write(script)
            process.terminate()
            process.wait(timeout=10)
            errors = process.stderr.read()
            expect(errors == "", "nothing on the error output: %r" % errors[:300])

        with server(folder, QUICK) as (port, process):
            idle, whole = float(QUICK["TW_WEB_IDLE"]), float(QUICK["TW_WEB_REQUEST"])
            # (what the client sends before it goes quiet or slow, a byte at a time after it,
            # when the server hangs up at the earliest and at the latest)
            for what, first, trickle, earliest, latest in [
                    ("a silent client", b"", b"", idle, idle + 1),
                    ("half a request line", b"GET / HT", b"", idle, idle + 1),
                    ("headers that stop", b"GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n", b"",
                     idle, idle + 1),
                    ("a header a byte every 0.3 s", b"GET / HTTP/1.0\r\nX-Slow: ", b"a",
                     whole, whole + 1),
                    ("a request line a byte every 0.3 s", b"", b"GET /index.html HTTP/1.0",
                     whole, whole + 1)]:
                took, reply = closed_after(port, first, trickle)
                expect(took is not None and earliest - 0.1 <= took <= latest and reply == b"",
                       "%s: let go after %s s, %r" % (what, took and round(took, 2), reply[:40]))
            # Four workers for twenty silent clients: the others wait to be taken, threadless.
            workers = int(QUICK["TW_WEB_WORKERS"])
            waiting = [socket.create_connection(("127.0.0.1", port), timeout=1)
                       for _ in range(20)]
            most, start = threads(process), time.monotonic()
            while waiting and time.monotonic() - start < 20:
                most = max(most, threads(process))
                for s in select.select(waiting, [], [], 0.05)[0]:
                    if not s.recv(1):
                        waiting.remove(s)
                        s.close()
            took = time.monotonic() - start
            # The main thread, the workers, and one that has given its place up but not yet
            # ended (a busy machine catches it so), never a thread a client.
            expect(not waiting and most <= workers + 2,
                   "twenty silent clients: %d threads at most, let go in %.1f s, %d left"
                   % (most, took, len(waiting)))
            for s in waiting:
                s.close()
            expect(request(port, "/index.js")[0] == 200, "still serving after them")

        empty = os.path.join(folder, "lib")
        # A build folder, its page in page/: refused, naming the page's folder.
        build = os.path.join(folder, "lib", "build")
        os.makedirs(os.path.join(build, "page"))
        os.symlink(os.path.join(folder, "index.html"), os.path.join(build, "page", "index.html"))
        status, lines = refusal([build])
        expect(status == 1 and lines == ["serve-web: %s is a build folder: its page is %s"
                                         % (build, os.path.join(build, "page"))],
               "a build folder: status %d, %s" % (status, lines))
        for arguments, what in [([folder, "http"], "a port that is no number"),
                                ([folder, "70000"], "a port past 65535"),
                                ([folder, "-1"], "a negative port"),
                                ([empty], "a folder without the page"),
                                ([os.path.join(folder, "missing")], "a missing folder")]:
            status, lines = refusal(arguments)
            expect(status != 0 and len(lines) == 1 and "Traceback" not in lines[0],
                   "%s: status %d, %s" % (what, status, lines))
        for name, value in [("TW_WEB_IDLE", "soon"), ("TW_WEB_IDLE", "0"),
                            ("TW_WEB_REQUEST", "-1"), ("TW_WEB_REQUEST", "nan"),
                            ("TW_WEB_WORKERS", "1.5"), ("TW_WEB_WORKERS", "0")]:
            status, lines = refusal([folder, "0"], {name: value})
            expect(status == 2 and len(lines) == 1 and name in lines[0],
                   "%s=%s: status %d, %s" % (name, value, status, lines))
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            status, lines = refusal([folder, str(taken.getsockname()[1])])
            expect(status != 0 and len(lines) == 1 and "cannot serve" in lines[0],
                   "a port in use: status %d, %s" % (status, lines))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
