"""A small client of the DevTools protocol: starts Debian's chromium
headless on a profile of its own, serves a folder on the loopback, and
drives one page with real input events (Input.dispatchKeyEvent and
Input.dispatchTouchEvent) and JavaScript evaluated in it."""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.parse
import urllib.request

import websocket  # Debian's python3-websocket


class BrowserUnavailable(Exception):
    """No browser could be started here: the tests are skipped."""


def find_browser():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}
    headers_to_add = {}
    requests = None  # the paths asked for, when a list
    cut = None       # a set while the server acts as if the network were down

    def log_message(self, *args):
        pass

    def send_head(self):
        if self.requests is not None:
            self.requests.append(self.path)
        if self.cut is not None and self.cut.is_set():
            self.close_connection = True
            return None  # no answer at all
        return super().send_head()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        for name, value in self.headers_to_add.items():
            self.send_header(name, value)
        super().end_headers()


# The headers that make a page cross-origin isolated (shared memory allowed).
ISOLATED = {"Cross-Origin-Opener-Policy": "same-origin",
            "Cross-Origin-Embedder-Policy": "require-corp"}


class SiteServer:
    """The site's folder served on 127.0.0.1 at a free port, with `headers`
    on every answer."""

    def __init__(self, folder, headers=None):
        self.requests = []  # every path asked for
        self.cut = threading.Event()  # set: every request goes unanswered
        handler = type("Handler", (QuietHandler,), {"headers_to_add": dict(headers or {}),
                                                    "requests": self.requests, "cut": self.cut})
        handler = functools.partial(handler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.close()


class Browser:
    """Chromium headless with its own profile (kept across reloads); with
    `sound`, its audio goes to the sound server (PULSE_SERVER)."""

    def __init__(self, window=(1024, 800), sound=False):
        path = find_browser()
        if not path:
            raise BrowserUnavailable("no chromium is installed (Debian's package chromium)")
        self.profile = tempfile.mkdtemp(prefix="orv-chromium-")
        args = [path, "--headless=new", "--remote-debugging-port=0",
                "--user-data-dir=" + self.profile, "--no-first-run",
                "--no-default-browser-check", "--disable-gpu",
                "--window-size=%d,%d" % window, "about:blank"]
        if not sound:
            args.insert(-1, "--mute-audio")  # the tests' pages play to nobody
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium's sandbox refuses root
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                error = self.process.stderr.read().decode(errors="replace")[-600:]
                self.close()
                raise BrowserUnavailable("chromium did not start: " + error.strip())
            time.sleep(0.05)
        time.sleep(0.1)
        with open(port_file) as f:
            self.port = int(f.readline())

    def page(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
            targets = json.load(r)
        for t in targets:
            if t.get("type") == "page":
                return Page(t["webSocketDebuggerUrl"])
        raise BrowserUnavailable("chromium has no page to drive")

    def new_page(self, url="about:blank"):
        """Another tab of the same profile (its storage shared with the first)."""
        request = urllib.request.Request(
            "http://127.0.0.1:%d/json/new?%s" % (self.port, urllib.parse.quote(url, safe=":/")),
            method="PUT")
        with urllib.request.urlopen(request) as r:
            return Page(json.load(r)["webSocketDebuggerUrl"])

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20, what=None):
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for " + (what or expression))
            time.sleep(0.05)

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload", ignoreCache=True)

    # ---- Keys: real key events, as the keyboard sends them ----
    def key(self, code, key, down, text=None):
        params = {"type": "keyDown" if down else "keyUp", "code": code, "key": key}
        if down and text:
            params["text"] = text
        self.call("Input.dispatchKeyEvent", **params)

    def press(self, code, key, text=None, held=0.05):
        self.key(code, key, True, text)
        time.sleep(held)
        self.key(code, key, False)

    def tap(self, x, y, held=0.08):
        point = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        time.sleep(held)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        """Closes the tab, then the connection."""
        try:
            self.call("Page.close")
        except Exception:
            pass
        self.ws.close()
