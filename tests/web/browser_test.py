#!/usr/bin/env python3
"""The browser build in a real browser: Debian's chromium, headless, driven
through the DevTools protocol with real key and touch events.

  browser_test.py SITE NATIVE_ORVANTIS SHIPPED_DATA

The page loads and shows the loading screen at 4:3; a key skips the
intro, Enter starts a game, Space closes the first message, Esc ends it,
a name goes into a blank hall of fame; the hall of fame survives a reload;
the run, recorded in the page, replays natively (orvantis --replay FILE
--headless) to the same files and closing screen; on an emulated touch
screen the on-screen buttons start a game and a name typed on the device's
keyboard goes into the hall of fame; where the browser refuses
storage the page says that scores will not be kept and the game plays.
Exits 77 (skipped) with the
reason when the site is not built or no browser can start."""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77

try:
    import devtools
except ImportError as error:  # python3-websocket is missing
    print("SKIPPED: the DevTools client needs Debian's python3-websocket (%s)" % error)
    sys.exit(SKIPPED)

# Seven blank names with score 0, as the game writes numbers: a game's
# score, even 0, takes place 1.
BLANK_HALL_OF_FAME = ("".join(" 1024 " for _ in range(20)) + " 0 ") * 7

CANVAS_STATS = """(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0, red = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i] + d[i + 1] + d[i + 2] > 0) lit++;
    if (d[i] > 150 && d[i + 1] < 100) red++;
  }
  const r = c.getBoundingClientRect();
  return {width: c.width, height: c.height, lit: lit / (d.length / 4), red,
          shownWidth: r.width, shownHeight: r.height};
})()"""


def read_file_js(path):
    return ("(() => { try { const b = FS.readFile(%r); let s = '';"
            " for (const x of b) s += String.fromCharCode(x); return btoa(s); }"
            " catch (e) { return null; } })()" % path)


class PageRun:
    def __init__(self, page, url):
        self.page = page
        self.url = url

    def open(self, query=""):
        self.page.navigate(self.url + query)
        self.started = time.monotonic()
        self.page.wait_for("typeof Orvantis !== 'undefined' && Orvantis.status.frames > 0", 20,
                           "the first frame")

    def status(self, field):
        return self.page.evaluate("Orvantis.status.%s" % field)

    def file(self, path):
        data = self.page.evaluate(read_file_js(path))
        return None if data is None else base64.b64decode(data)

    def wait_for_key_wait(self, what):
        time.sleep(0.15)
        self.page.wait_for("Orvantis.status.waitingForKey", 20,
                           "the game to wait for a key (%s)" % what)

    def press(self, code, key, what, wait=True):
        if wait:
            self.wait_for_key_wait(what)
        self.page.press(code, key)

    def type_name(self, name):
        for c in name:
            self.wait_for_key_wait("the name's " + c)
            code = "Key" + c.upper()
            if c.isupper():
                self.page.key("ShiftLeft", "Shift", True)
                self.page.press(code, c)
                self.page.key("ShiftLeft", "Shift", False)
            else:
                self.page.press(code, c)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def loading_screen(run):
    # The start-up text screen scrolls away first.
    try:
        run.page.wait_for("(() => { const s = %s; return s.width == 320 && s.red > 100; })()"
                          % CANVAS_STATS, 10, "the loading screen")
    except AssertionError:
        raise AssertionError("the canvas shows no loading screen: %s"
                             % run.page.evaluate(CANVAS_STATS))
    stats = run.page.evaluate(CANVAS_STATS)
    check((stats["width"], stats["height"]) == (320, 200), "the canvas is %s" % stats)
    check(0.02 < stats["lit"] < 0.6, "the canvas does not show the loading screen: %s" % stats)
    check(abs(stats["shownWidth"] / stats["shownHeight"] - 4 / 3) < 0.01,
          "the picture is not shown at 4:3: %s" % stats)
    check("Press a key or click to start" in run.page.evaluate(
        "document.getElementById('notice').textContent"), "the page does not ask for a key")


def play_a_recorded_game(run):
    """The game as the native end-to-end tests play it, recorded."""
    run.open("?record=1")
    loading_screen(run)
    time.sleep(max(0, 4 - (time.monotonic() - run.started)))
    run.press("Space", " ", "the intro", wait=False)  # skips the intro
    check(run.status("sound"), "the first key did not start the sound")
    run.press("Enter", "Enter", "the menu")           # play
    run.press("Space", " ", "the first message")      # closes "You have 3 lives"
    run.page.wait_for("Orvantis.status.soundPeak > 0.01", 5, "the speaker to sound")
    time.sleep(5)
    run.press("Escape", "Escape", "the game", wait=False)
    run.type_name("Player")
    run.press("Enter", "Enter", "the name")
    # The page does not scroll on the game's keys: their default is prevented.
    run.page.evaluate("window.addEventListener('keydown', (e) => {"
                      " window.orvPrevented = e.defaultPrevented; }) || true")
    run.press("ArrowUp", "ArrowUp", "the menu again")  # quit
    check(run.page.evaluate("window.orvPrevented === true"), "the arrow scrolled the page")
    run.press("Enter", "Enter", "the menu's quit")
    run.press("Space", " ", "the credits")
    run.page.wait_for("Orvantis.status.ended", 30, "the end of the program")
    # A silent speaker costs nothing: the audio is stopped.
    run.page.wait_for("Orvantis.audioState() == 'suspended'", 5, "the silent audio to stop")
    check(run.page.evaluate("!document.getElementById('again').hidden"), "no way to play again")
    check(run.page.evaluate("document.getElementById('download').href.startsWith('blob:')"),
          "the recording is not offered for download")
    run.page.wait_for("Orvantis.status.synced > 0 && !Orvantis.status.syncing", 10,
                      "the player's files to reach IndexedDB")


def game_read(run, name):
    """The line of the page's recording that notes the file `name` read."""
    prefix = "read %s " % name
    run.page.wait_for("(() => { try { return new TextDecoder().decode("
                      "FS.readFile(Orvantis.recordingPath)).includes('\\n' + %r); }"
                      " catch (e) { return false; } })()" % prefix, 10, "the game to read " + name)
    lines = run.file(run.page.evaluate("Orvantis.recordingPath")).decode().split("\n")
    return next(line for line in lines if line.startswith(prefix))


def replay_natively(native, data, recording, out):
    work = tempfile.mkdtemp(prefix="orv-web-replay-")
    try:
        for name in os.listdir(data):
            shutil.copy(os.path.join(data, name), work)
        path = os.path.join(work, "run.rec")
        with open(path, "wb") as f:
            f.write(recording)
        done = subprocess.run([native, "--replay", path, "--headless", "--output", out],
                              cwd=work, capture_output=True, timeout=120)
        check(done.returncode == 0, "the native replay failed: %s" % done.stderr.decode())
        return done.stdout.decode()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def touch_starts_a_game(page, url):
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    run = PageRun(page, url)
    run.open()
    check(page.evaluate("!document.getElementById('pad').hidden && "
                        "!document.getElementById('buttons').hidden"),
          "the touch controls are hidden on a touch screen")

    def tap(code, what, wait=True):
        if wait:
            run.wait_for_key_wait(what)
        box = page.evaluate("(() => { const r = document.querySelector("
                            "'#buttons [data-code=%s]').getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % code)
        page.tap(*box)

    time.sleep(max(0, 4 - (time.monotonic() - run.started)))
    tap("Enter", "the intro", wait=False)  # skips the intro
    tap("Enter", "the menu")               # play
    run.wait_for_key_wait("the first message")
    menu_frames = run.status("frames")
    tap("Space", "the first message")      # closes it: the game runs
    time.sleep(1.5)
    moving = run.status("frames") - menu_frames
    check(moving > 10, "no game runs after the touch buttons: %d frames in 1.5 s" % moving)
    tap("Escape", "the game", wait=False)

    # The name, typed on the device's keyboard: text that comes without key
    # events, as a phone's keyboard sends it; its capital stays one.
    run.wait_for_key_wait("the name")
    keyboard = page.evaluate("(() => { const r = document.getElementById('keyboard')"
                             ".getBoundingClientRect();"
                             " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    page.tap(*keyboard)
    check(page.evaluate("document.activeElement.id") == "typing",
          "no text field for the device's keyboard")
    page.call("Input.insertText", text="Tap")
    tap("Enter", "the name's end")
    page.wait_for("Orvantis.status.synced > 1 && !Orvantis.status.syncing", 10,
                  "the name to be kept")
    check(b" 7056  9409  12544 " in run.file("/player/highscre.dat"),  # T, a, p squared
          "the name typed on the device's keyboard is not in the hall of fame: %s"
          % run.file("/player/highscre.dat")[:200])


def refused_storage_still_plays(page, url):
    page.call("Page.addScriptToEvaluateOnNewDocument",
              source="Object.defineProperty(window, 'indexedDB', {get: () => undefined});")
    run = PageRun(page, url)
    run.open()
    loading_screen(run)
    check(run.status("storage") == "refused", "storage was not refused")
    check("scores will not be kept" in page.evaluate(
        "(() => { const s = document.getElementById('storage');"
        " return s.hidden ? '' : s.textContent; })()"), "the page does not say so")


def main():
    site, native, data = (os.path.abspath(a) for a in sys.argv[1:4])
    if not os.path.exists(os.path.join(site, "orvantis.wasm")):
        print("SKIPPED: the site is not built (scripts/web.sh builds it; it needs Debian's "
              "emscripten): %s" % site)
        return SKIPPED
    try:
        browser = devtools.Browser()
    except devtools.BrowserUnavailable as reason:
        print("SKIPPED: %s" % reason)
        return SKIPPED
    server = devtools.SiteServer(site)
    out = tempfile.mkdtemp(prefix="orv-web-out-")
    try:
        page = browser.page()
        run = PageRun(page, server.url)

        # A first visit, whose hall of fame is made blank, as if an earlier
        # game had left it so.
        run.open()
        loading_screen(run)
        check(run.status("storage") == "ok", "IndexedDB was refused: %s" % run.status("storage"))
        page.evaluate("new Promise((done, failed) => { FS.writeFile('/player/highscre.dat', %r);"
                      " FS.syncfs(false, (e) => e ? failed(e) : done(true)); })"
                      % BLANK_HALL_OF_FAME)

        play_a_recorded_game(run)
        end_text = run.status("endText")
        check(end_text.strip(), "the page shows no closing text screen")
        played = {name: run.file("/player/" + name) for name in ("highscre.dat", "gameback.gra")}
        check(played["highscre.dat"] and b" 6400 " in played["highscre.dat"],  # P, squared
              "the name is not in the hall of fame")
        recording = run.file(page.evaluate("Orvantis.recordingPath"))

        # The hall of fame survives a reload, and the game reads it: the
        # reloaded run, recorded, notes the kept one as the file it read.
        run.open("?record=1")
        check(run.file("/player/highscre.dat") == played["highscre.dat"],
              "the hall of fame did not survive the reload")
        read_line = game_read(run, "highscre.dat")
        check(read_line.endswith(" " + played["highscre.dat"].hex()),
              "the game does not read the kept hall of fame: %s" % read_line[:200])

        # The same run on the desktop's machine, replayed headless.
        closing = replay_natively(native, data, recording, out)
        check(closing.rstrip("\n") == end_text.rstrip("\n"),
              "the closing screens differ:\n%s\n--- native ---\n%s" % (end_text, closing))
        for name, bytes_ in played.items():
            with open(os.path.join(out, name), "rb") as f:
                check(f.read() == bytes_, "the native replay wrote another %s" % name)

        touch_starts_a_game(page, server.url)
        refused_storage_still_plays(page, server.url)
        page.close()
    finally:
        browser.close()
        server.close()
        shutil.rmtree(out, ignore_errors=True)
    print("the browser build plays, keeps its files and replays natively to the same end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
