#!/usr/bin/env python3
"""The world hall of fame in the page, in a real browser: Debian's
chromium, headless, driven through the DevTools protocol with real key
events, against the real server of the build on a free loopback port
(verifying with the real game), the browser build served by it under
/play/.

  world_test.py SITE SERVER GAME CHECK

  send     a game played in the page is offered to the world hall of fame
           with the name typed into the game's own; sent, it gets its rank
           and a link to its entry, and stands in the world table; its
           watch link plays it in the canvas, its pace set by the buttons,
           to the screen the page showed when it was sent, and then tells
           where it stands
  silent   with ?server=URL of a server that takes the connection and never
           answers, the game starts and reaches its menu while the page
           still waits for the answer, recording from its first frame; once
           the page gives up it says no error, offers nothing and keeps no
           recording. A game that ended before the server answered is
           offered once it does
  phone    on a phone's touch screen, upright (390 x 844, and 390 x 664 as
           its browser's bars leave it) and on its side, the offer and
           then the watched run's buttons shown: nothing scrolls or
           overlaps; upright at 390 x 844 the picture is as wide as the
           screen, the offer below it and the controls below that. With
           ORV_WEB_SCREENSHOTS set to a folder, the layouts are saved there
  none     served without a server (at the root of a plain web server),
           the page offers nothing of the world hall of fame and says no
           error; with ?server=URL of a server that allows no other
           origin neither; of one that allows the page's origin
           (--allow-origin) the run is sent across origins

Exits 77 (skipped) with the reason when the site is not built or no
browser can start."""

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import page_check  # exits as skipped without the DevTools client
from page_check import check
import browser_test as page_checks
import devtools

# The canvas's pixels as a short digest, to hold two screens to each other.
CANVAS_DIGEST = """(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let h = 2166136261;
  for (let i = 0; i < d.length; i++) { h ^= d[i]; h = Math.imul(h, 16777619) >>> 0; }
  return c.width + 'x' + c.height + ':' + h;
})()"""

WORLD = "OrvantisWorld.status.%s"


class WorldServer:
    """orvantis-server of the build on a free loopback port, with the site."""

    def __init__(self, binary, game, site, work, allow_origin=None):
        args = [binary, "--listen", "127.0.0.1:0", "--state", os.path.join(work, "state"),
                "--game", game, "--site", site]
        if allow_origin:
            args += ["--allow-origin", allow_origin]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        match = re.search(r"listening on (http://127\.0\.0\.1:\d+/)", self.process.stdout.readline())
        if not match:
            self.close()
            raise AssertionError("the server did not start")
        self.url = match.group(1)

    def get(self, path):
        with urllib.request.urlopen(self.url + path) as answer:
            return json.load(answer)

    def close(self):
        self.process.terminate()
        self.process.wait(20)

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.close()


class SilentServer:
    """A server on a free loopback port that takes every connection and
    reads what comes, but answers nothing until `answer` is called. `asked`
    is set once a request came, `dropped` once the page closed a
    connection it had asked on."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.url = "http://127.0.0.1:%d/" % self.listener.getsockname()[1]
        self.asked = threading.Event()
        self.dropped = threading.Event()
        self.connections = []
        self.lock = threading.Lock()
        self.held = []      # the connections asked on and not answered
        self.body = None    # once answering: what every request is answered
        threading.Thread(target=self.take, daemon=True).start()

    def reply(self, connection):
        head = ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                "Access-Control-Allow-Origin: *\r\nCache-Control: no-store\r\n"
                "Content-Length: %d\r\nConnection: close\r\n\r\n" % len(self.body))
        try:
            connection.sendall(head.encode() + self.body)
            connection.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def answer(self, body):
        """From now on every request, held or new, is answered `body`."""
        with self.lock:
            self.body = body.encode()
            held, self.held = self.held, []
        for connection in held:
            self.reply(connection)

    def take(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:  # closed
                return
            self.connections.append(connection)
            threading.Thread(target=self.read, args=(connection,), daemon=True).start()

    def read(self, connection):
        asked = False
        try:
            while True:
                data = connection.recv(4096)
                if not data:
                    break
                if not asked:
                    asked = True
                    self.asked.set()
                    with self.lock:
                        if self.body is None:
                            self.held.append(connection)
                            continue
                    self.reply(connection)
        except OSError:
            return
        if asked:
            with self.lock:
                if connection in self.held:
                    self.dropped.set()

    def close(self):
        for s in [self.listener, *self.connections]:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()


def console_errors(page):
    """The page's errors so far: exceptions thrown and console errors."""
    errors = []
    for event in page.events:
        method = event.get("method")
        params = event.get("params", {})
        if method == "Runtime.exceptionThrown":
            errors.append(params["exceptionDetails"].get("text", "an exception"))
        elif method == "Runtime.consoleAPICalled" and params.get("type") == "error":
            errors.append(" ".join(str(a.get("value", "")) for a in params.get("args", [])))
    return errors


def blank_hall_of_fame(run, url):
    """The page opened with a blank hall of fame, so that a score of 0
    takes place 1 and asks for a name."""
    run.open()
    page_checks.store(run.page, "highscre.dat", page_checks.BLANK_HALL_OF_FAME)
    run.open()


def a_game_ended(run, seconds):
    """From a page just opened: the intro skipped, a game played for
    `seconds` and ended with Esc."""
    time.sleep(max(0, 4 - (time.monotonic() - run.started)))
    run.press("Space", " ", "the intro", wait=False)
    run.press("Enter", "Enter", "the menu")
    run.press("Space", " ", "the first message")
    time.sleep(seconds)
    run.press("Escape", "Escape", "the game", wait=False)


def a_game_with_a_name(run, name):
    """From a page just opened: a game ended with Esc, `name` typed into
    the game's hall of fame, the menu waiting."""
    a_game_ended(run, 3)
    run.type_name(name)
    run.press("Enter", "Enter", "the name")
    run.wait_for_key_wait("the menu after the game")
    time.sleep(0.3)  # the menu's last frame on the canvas


def click(page, selector):
    page.evaluate("document.querySelector(%r).click() || true" % selector)


def shown(page, element_id):
    return page.evaluate("(() => { const e = document.getElementById(%r);"
                         " return !!e && !e.hidden && !!e.offsetParent; })()" % element_id)


def send_and_watch(browser, server):
    page = browser.page()
    run = page_checks.PageRun(page, server.url + "play/")
    blank_hall_of_fame(run, server.url)
    page.wait_for(WORLD % "server", 10, "the page to know its server")
    check(page.evaluate(WORLD % "server") == server.url, "the page's server: %s"
          % page.evaluate(WORLD % "server"))
    check(shown(page, "world-table") and
          page.evaluate("document.getElementById('world-table').href") == server.url,
          "no link to the world table")
    check(not shown(page, "world-offer"), "the page offers to send a run before a game")

    a_game_with_a_name(run, "Tester")
    page.wait_for(WORLD % "offered", 10, "the offer to send the run")
    check(shown(page, "world-offer"), "the offer is not beside the picture")
    check(page.evaluate("document.getElementById('world-name').value") == "Tester",
          "the name field does not hold the name typed into the game")
    sent_screen = page.evaluate(CANVAS_DIGEST)

    click(page, "#world-send")
    page.wait_for(WORLD % "rank", 30, "the server's answer")
    answer = page.evaluate(WORLD % "answer")
    check(answer.startswith("rank 1 in the world hall of fame, 0 points at level 1."), answer)
    entry = page.evaluate(WORLD % "entry")
    check(re.fullmatch(re.escape(server.url) + r"play/\?watch=\d+", entry), "the entry: %s" % entry)
    check(page.evaluate("document.getElementById('world-entry').href") == entry,
          "no link to the entry")
    check(not shown(page, "world-offer"), "the offer stays after the run was sent")
    table = server.get("api/v1/table")
    check([(e["rank"], e["name"], e["score"]) for e in table["entries"]] == [(1, "Tester", 0)],
          "the world table: %s" % table)
    # The game went on: the menu still takes its keys.
    check(not page.evaluate("Orvantis.status.ended"), "sending ended the game")
    check(console_errors(page) == [], "the page's errors: %s" % console_errors(page))

    # Its watch link: the run played in the canvas, at 4x for a while,
    # paused and on again, to the screen the page showed when it was sent.
    page.navigate(entry)
    page.wait_for("typeof OrvantisWorld !== 'undefined' && OrvantisWorld.status.watchReady", 20,
                  "the run to watch to be fetched")
    page.wait_for("Orvantis.status.frames > 0", 20, "the watched run's first frame")
    check(shown(page, "world-watch"), "no pace buttons while watching")
    check(not shown(page, "world-offer"), "a watched run is offered to be sent")
    click(page, "#world-watch [data-pace='4']")
    check(page.evaluate(WORLD % "pace") == 4, "the 4x button")
    time.sleep(2)
    click(page, "#world-watch [data-pace='pause']")
    time.sleep(0.5)  # the frame held back at 4x is shown as it pauses
    frames = page.evaluate("Orvantis.status.frames")
    time.sleep(1.5)
    check(page.evaluate("Orvantis.status.frames") == frames, "the picture moves while paused")
    click(page, "#world-watch [data-pace='pause']")
    page.wait_for(WORLD % "watchEnded", 60, "the watched run's end")
    page.wait_for(WORLD % "stands", 10, "where the run stands")
    time.sleep(0.3)
    check(page.evaluate(CANVAS_DIGEST) == sent_screen,
          "the watched run ends on another screen than the one it was sent on")
    stands = page.evaluate(WORLD % "stands")
    check(stands == "Tester: 0 points at level 1, rank 1 of the world table.", stands)
    check(console_errors(page) == [], "the page's errors: %s" % console_errors(page))

    # Restarted, it plays to the same end again.
    click(page, "#world-restart")
    page.wait_for("!%s" % (WORLD % "watchEnded"), 10, "the restart")
    click(page, "#world-watch [data-pace='4']")
    page.wait_for(WORLD % "watchEnded", 60, "the restarted run's end")
    time.sleep(0.3)
    check(page.evaluate(CANVAS_DIGEST) == sent_screen, "the restarted run ends elsewhere")


def nothing_without_a_server(browser, site, binary, game, work):
    plain = devtools.SiteServer(site)
    try:
        page = browser.page()
        run = page_checks.PageRun(page, plain.url)
        blank_hall_of_fame(run, plain.url)
        time.sleep(0.5)
        check(page.evaluate(WORLD % "server") == "", "a server without one")
        check(page.evaluate(page_checks.read_file_js("/recording/orvantis.rec")) is None,
              "the run is recorded without a server")
        a_game_with_a_name(run, "Nobody")
        time.sleep(0.5)
        check(not page.evaluate(WORLD % "offered") and not shown(page, "world"),
              "the page offers to send a run without a server")
        check(not shown(page, "world-table"), "a link to a world table without a server")
        check(console_errors(page) == [], "the page's errors: %s" % console_errors(page))

        # Another origin's server, which allows no other origin: the page
        # cannot speak to it, and so knows no server.
        closed = WorldServer(binary, game, site, os.path.join(work, "closed"))
        try:
            run.open("?server=" + closed.url)
            time.sleep(1)
            page.wait_for("Orvantis.status.frames > 0", 10, "the first frame")
            check(page.evaluate(WORLD % "server") == "", "a server that refuses the page's origin")
            check(page.evaluate(page_checks.read_file_js("/recording/orvantis.rec")) is None,
                  "recorded for a server it cannot reach")
        finally:
            closed.close()

        # One that allows the page's origin: the run is sent across origins.
        origin = plain.url.rstrip("/")
        opened = WorldServer(binary, game, site, os.path.join(work, "open"), allow_origin=origin)
        try:
            run.open("?server=" + opened.url)
            page.wait_for(WORLD % "server", 10, "the page to know the other origin's server")
            a_game_with_a_name(run, "Abroad")
            page.wait_for(WORLD % "offered", 10, "the offer to send the run")
            click(page, "#world-send")
            page.wait_for(WORLD % "rank", 30, "the other origin's answer")
            check(page.evaluate(WORLD % "entry").startswith(opened.url + "play/?watch="),
                  "the entry: %s" % page.evaluate(WORLD % "entry"))
            check([e["name"] for e in opened.get("api/v1/table")["entries"]] == ["Abroad"],
                  "the other origin's table")
        finally:
            opened.close()
    finally:
        plain.close()


def on_a_phone(browser, server):
    shots = os.environ.get("ORV_WEB_SCREENSHOTS")
    page = browser.page()
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    run = page_checks.PageRun(page, server.url + "play/")
    blank_hall_of_fame(run, server.url)
    page.wait_for(WORLD % "server", 10, "the page to know its server")
    page_checks.phone_layout(page, 390, 844, None, "world-portrait")
    a_game_with_a_name(run, "Thumbs")
    page.wait_for(WORLD % "offered", 10, "the offer to send the run")
    every_part = ("screen", "pad", "buttons", "bar", "world")
    layout, shown = page_checks.phone_layout(page, 390, 844, shots, "world-portrait", every_part)
    check(shown[0] >= 389, "with the offer the upright picture is %s, not as wide as the screen"
          % (shown,))
    check(layout["world"]["top"] >= layout["screen"]["bottom"] and
          min(layout["pad"]["top"], layout["buttons"]["top"]) >= layout["world"]["bottom"],
          "upright the offer is not between the picture and the controls: %s" % layout)
    # The same phone with its browser's bars, where the picture gives way;
    # and on its side.
    page_checks.phone_layout(page, 390, 664, shots, "world-portrait-bars", every_part)
    page_checks.phone_layout(page, 844, 390, shots, "world-landscape", every_part)

    # The watched run's buttons, upright, and where it stands at its end.
    page_checks.phone_layout(page, 390, 844, None, "world-portrait")
    click(page, "#world-send")
    page.wait_for(WORLD % "rank", 30, "the server's answer")
    page.navigate(page.evaluate(WORLD % "entry"))
    page.wait_for("typeof OrvantisWorld !== 'undefined' && OrvantisWorld.status.watchReady", 20,
                  "the run to watch to be fetched")
    page.wait_for("Orvantis.status.frames > 0", 20, "the watched run's first frame")
    click(page, "#world-watch [data-pace='4']")
    page.wait_for(WORLD % "stands", 60, "where the watched run stands")
    layout, shown = page_checks.phone_layout(page, 390, 844, shots, "world-portrait-watching",
                                             ("screen", "bar", "world"))
    check(shown[0] >= 389, "watching, the upright picture is %s, not as wide as the screen"
          % (shown,))
    check(layout["world"]["top"] >= layout["screen"]["bottom"],
          "upright the watched run's buttons are not below the picture: %s" % layout)
    check(console_errors(page) == [], "the page's errors: %s" % console_errors(page))


def a_server_that_never_answers(browser, site):
    with devtools.SiteServer(site) as plain:
        page = browser.page()
        run = page_checks.PageRun(page, plain.url)
        blank_hall_of_fame(run, plain.url)
        a_silent_server(page, run)
        a_late_answer(page, run)


def a_silent_server(page, run):
    silent = SilentServer()
    try:
        run.open("?server=" + silent.url)
        check(silent.asked.wait(10), "the page did not ask the server")
        # The game goes on to its menu as without a server, the page still
        # waiting for the answer.
        check(not silent.dropped.is_set(),
              "the game started only after the page gave up on the server")
        time.sleep(max(0, 4 - (time.monotonic() - run.started)))
        run.press("Space", " ", "the intro", wait=False)
        run.wait_for_key_wait("the menu")
        check(not silent.dropped.is_set(),
              "the game reached its menu only after the page gave up on the server")
        check(page.evaluate(WORLD % "server") == "" and not shown(page, "world"),
              "the page knows a server that did not answer")
        check(page.evaluate(page_checks.read_file_js("/recording/orvantis.rec")) is not None,
              "the run is not recorded while the page waits for the server")
        check(console_errors(page) == [], "the page's errors: %s" % console_errors(page))

        # The page gives up: no server, no recording, no offer, no error.
        check(silent.dropped.wait(20), "the page never gave up on the server")
        page.wait_for("%s === null" % page_checks.read_file_js("/recording/orvantis.rec"), 5,
                      "the recording to go once there is no server")
        run.press("Enter", "Enter", "the menu")
        run.press("Space", " ", "the first message")
        time.sleep(1)
        run.press("Escape", "Escape", "the game", wait=False)
        run.type_name("Nobody")
        run.press("Enter", "Enter", "the name")
        run.wait_for_key_wait("the menu after the game")
        time.sleep(0.5)
        check(not page.evaluate(WORLD % "offered") and not shown(page, "world"),
              "the page offers to send a run to a server that never answered")
        check(not shown(page, "world-table"), "a link to a world table that never answered")
        check(page.evaluate("document.getElementById('notice').textContent") == "",
              "the page's notice: %s" % page.evaluate("document.getElementById('notice').textContent"))
        check(console_errors(page) == [], "the page's errors: %s" % console_errors(page))
    finally:
        silent.close()


def a_late_answer(page, run):
    """A server that answers only after a game has ended: the game is
    offered then, its run recorded from its start."""
    late = SilentServer()
    try:
        run.open("?server=" + late.url)
        check(late.asked.wait(10), "the page did not ask the server")
        # A game ended at once, well within the time the page waits.
        a_game_ended(run, 1)
        run.wait_for_key_wait("the name")
        check(not late.dropped.is_set(), "the page gave up on the server during the game")
        check(not page.evaluate(WORLD % "offered"), "an offer before the server answered")
        late.answer('{"entries": []}')
        page.wait_for(WORLD % "offered", 10, "the offer once the server answered")
        check(page.evaluate(WORLD % "server") == late.url, "the late server is not known")
        run.type_name("Later")
        run.press("Enter", "Enter", "the name")
        run.wait_for_key_wait("the menu after the game")
        check(page.evaluate("document.getElementById('world-name').value") == "Later",
              "the name field does not hold the name typed into the game")
        check(page.evaluate(page_checks.read_file_js("/recording/orvantis.rec")) is not None,
              "the run offered is not recorded")
        check(console_errors(page) == [], "the page's errors: %s" % console_errors(page))
    finally:
        late.close()


# The checks against the server of the build, which serves the site, and
# the others, given the site, the server's program, the game and a folder.
SERVED_CHECKS = {"send": send_and_watch, "phone": on_a_phone}
CHECKS = {
    "silent": lambda browser, site, binary, game, work: a_server_that_never_answers(browser, site),
    "none": nothing_without_a_server,
}


def run(browser, site, binary, game, name):
    work = tempfile.mkdtemp(prefix="orv-world-")
    try:
        if name in SERVED_CHECKS:
            with WorldServer(binary, game, site, work) as server:
                SERVED_CHECKS[name](browser, server)
        else:
            CHECKS[name](browser, site, binary, game, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(page_check.main("world_test.py SITE SERVER GAME CHECK",
                             [*SERVED_CHECKS, *CHECKS], run))
