#!/usr/bin/env python3
"""The browser build in a real browser: Debian's chromium, headless, driven
through the DevTools protocol with real key and touch events.

  browser_test.py SITE NATIVE_ORVANTIS SHIPPED_DATA CHECK

Each CHECK runs in a browser of its own with a fresh profile:

  plays      the page loads and shows the loading screen at 4:3; a key
             skips the intro, Enter starts a game, Space closes the first
             message, Esc ends it, a name goes into a blank hall of fame;
             the hall of fame survives a reload; the run, recorded in the
             page, replays natively (orvantis --replay FILE --headless) to
             the same files and closing screen
  touch      on an emulated touch screen the on-screen buttons start a game
             and a name typed on the device's keyboard goes into the hall
             of fame
  refused    where the browser refuses storage the page says that scores
             will not be kept and the game plays
  tabs       three tabs of one profile: a tab that only starts a game
             leaves the stored hall of fame as another tab stored it, also
             on a first visit
  tabs_merge the same, and then names entered in two tabs are both kept
  full       a full store: the game goes on, the page says that the scores
             could not be kept, and once there is room the next save keeps
             them
  broken     a broken stored hall of fame ends on the error screen, and the
             page offers the broken file for download and puts the shipped
             hall of fame back
  leftovers  what unfinished saves of earlier pages left in the store is
             removed at the start, and nothing else
  sound      the speaker plays in the audio thread (an AudioWorklet fed
             through its port): the menu's tone after a key is heard, and
             the audio stops at rest, before and after it
  sound_isolated  the same, the page cross-origin isolated: the worklet
             fed through shared memory
  sound_script  the same without worklets: a ScriptProcessor
  pad        a game controller (navigator.getGamepads scripted) is read only
             while it is connected; Start skips the intro and starts a
             game, Y closes the first message, A fires, the D-pad and the
             stick move, Back ends the game; the recording holds them as PC
             keys and replays natively to the same end
  offline    after one visit the service worker keeps the site: with the
             network cut (DevTools' offline emulation) a reload starts a
             game, nothing asked of the server; a new build of the site
             replaces the kept files and runs at the next visit, and the
             player's files stay
  manifest   the web app manifest has its fields (name, icons at their
             sizes, landscape, fullscreen, colours) and the browser finds
             nothing that keeps the page from being installed
  phone      on a touch screen of 390 x 844 and of 844 x 390 (a phone upright
             and on its side): nothing scrolls or overlaps, zooming is not
             forbidden; upright the picture is as wide as the screen with
             the controls below it, on its side they are beside it; the
             page asks for a tap, which starts the sound, and the notice
             goes; Play again runs the program again in the same page, its
             sound going without another tap. With ORV_WEB_SCREENSHOTS set
             to a folder, both layouts are saved there
  sound_server  the same through a real sound server (PulseAudio with a null
             sink of the check's own, recorded from its monitor): each of
             three tones of the menu is heard, the audio stopping at rest
             between them; skipped without pulseaudio
  sound_keys F8 mutes (the tone is rendered, nothing is heard), the page's
             button unmutes, F9 and F10 set the volume; the volume and mute
             are remembered at the next visit; a hidden tab is silent

Exits 77 (skipped) with the reason when the site is not built or no
browser can start."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import page_check  # exits as skipped without the DevTools client
from page_check import Skipped, check
import devtools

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
    store(page, "highscre.dat", BLANK_HALL_OF_FAME)  # so that a score of 0 takes place 1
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


# The player's store as the page keeps it: IndexedDB's database "/player",
# one entry a path, in the layout of Emscripten's IDBFS.
STORE_JS = """(() => {
  const open = () => new Promise((done, failed) => {
    const r = indexedDB.open('/player', 21);
    r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA')
        .createIndex('timestamp', 'timestamp', {unique: false});
    r.onsuccess = () => done(r.result);
    r.onerror = () => failed(r.error);
  });
  const run = async (mode, act) => {
    const db = await open();
    const t = db.transaction('FILE_DATA', mode);
    const result = await act(t.objectStore('FILE_DATA'));
    await new Promise((done, failed) => { t.oncomplete = done; t.onabort = () => failed(t.error); });
    db.close();
    return result;
  };
  const asked = (r) => new Promise((done) => { r.onsuccess = () => done(r.result); });
  window.orvStore = {
    put: (name, text) => run('readwrite', (s) => asked(s.put({timestamp: new Date(),
        mode: 33206, contents: new TextEncoder().encode(text)}, '/player/' + name))),
    get: (name) => run('readonly', (s) => asked(s.get('/player/' + name))).then((e) => {
      if (!e) return null;
      let text = '';
      for (const x of new Uint8Array(e.contents)) text += String.fromCharCode(x);
      return btoa(text);
    }),
    names: () => run('readonly', (s) => asked(s.getAllKeys())),
  };
  return true;
})()"""


def stored(page, name):
    """A file as the store holds it, or None."""
    page.evaluate(STORE_JS)
    data = page.evaluate("orvStore.get(%r)" % name)
    return None if data is None else base64.b64decode(data)


def store(page, name, text):
    page.evaluate(STORE_JS)
    page.evaluate("orvStore.put(%r, %r)" % (name, text))


def stored_names(page):
    page.evaluate(STORE_JS)
    return sorted(page.evaluate("orvStore.names()"))


def table_entries(table):
    """A hall of fame's entries: (name, score), as the game writes them."""
    numbers = [int(n) for n in table.split()]
    return [("".join(chr(round(v ** 0.5)) for v in numbers[i:i + 20]).rstrip(), numbers[i + 20])
            for i in range(0, 147, 21)]


def table_text(entries):
    return "".join("".join(" %d " % ord(c) ** 2 for c in name.ljust(20)) + " %d " % score
                   for name, score in entries)


def stored_name(name):
    """The hall of fame's numbers of a name: each character's code squared."""
    return ("".join(" %d " % (ord(c) ** 2) for c in name)).encode()


def store_settled(run, what):
    run.page.wait_for("!Orvantis.status.syncing", 10, what)


def to_the_menu(run):
    """From a page just opened: the intro skipped, the menu waiting (the
    hall of fame read)."""
    run.page.call("Page.bringToFront")
    time.sleep(max(0, 4 - (time.monotonic() - run.started)))
    run.press("Space", " ", "the intro", wait=False)
    run.wait_for_key_wait("the menu")


def start_a_game(run):
    """From the menu: a game started (its background written), its first
    message closed."""
    run.page.call("Page.bringToFront")
    run.press("Enter", "Enter", "the menu")
    run.press("Space", " ", "the first message")


def end_the_game_with(run, name):
    time.sleep(1)  # the game under way
    run.press("Escape", "Escape", "the game", wait=False)
    run.type_name(name)
    run.press("Enter", "Enter", "the name")
    run.wait_for_key_wait("the menu after the name")
    store_settled(run, "the name to be stored")


def game_runs(run, what):
    frames = run.status("frames")
    time.sleep(1.5)
    moving = run.status("frames") - frames
    check(moving > 10, "%s: no game runs (%d frames in 1.5 s)" % (what, moving))


def tabs_keep_the_table(browser, url, merge):
    # A first visit: nothing is stored yet.
    first = PageRun(browser.page(), url)
    first.open()
    check(stored_names(first.page) == [], "the store is not empty: %s" % stored_names(first.page))
    # Two more tabs, opened on a blank hall of fame.
    second = PageRun(browser.new_page(), url)
    second.open()
    store(second.page, "highscre.dat", BLANK_HALL_OF_FAME)
    second.open()
    third = PageRun(browser.new_page(), url)
    third.open()
    for run in (first, second, third):
        to_the_menu(run)

    start_a_game(second)
    end_the_game_with(second, "Bee")
    check(stored_name("Bee") in stored(second.page, "highscre.dat"), "the second tab's name is not stored")

    # The first tab starts a game: it writes its background, and only that.
    start_a_game(first)
    store_settled(first, "the first tab's background to be stored")
    check(stored(first.page, "gameback.gra") is not None, "the first tab's background is not stored")
    table = stored(first.page, "highscre.dat")
    check(table is not None, "a tab that had no hall of fame removed the stored one")
    check(stored_name("Bee") in table, "a tab that only started a game put back another table")

    if not merge:
        return
    # Another tab stores a name of its own, and the third tab is not told
    # (as when both store at once).
    entries = table_entries(stored(third.page, "highscre.dat"))
    store(third.page, "highscre.dat", table_text(entries[:1] + [("Dee", 0)] + entries[1:6]))
    # The third tab, which read the blank table and was told of the second
    # tab's, enters a name of its own: every name is kept.
    start_a_game(third)
    end_the_game_with(third, "Cee")
    table = stored(third.page, "highscre.dat")
    for name in ("Bee", "Cee", "Dee"):
        check(stored_name(name) in table, "%s's name is not kept: %s" % (name, table_entries(table)))
    check(third.page.evaluate("OrvantisStore.status.merged") == 1,
          "the store did not merge the table it was not told of")


def full_store_plays_on(browser, url):
    page = browser.page()
    run = PageRun(page, url)
    run.open()
    page.wait_for(WORKER_ACTIVE_JS, 20, "the service worker to keep the site")
    # Room for the hall of fame, none for the 64 kB background. (The browser
    # takes a smaller quota up only before the first write of its session.)
    origin = url.rstrip("/")
    used = page.call("Storage.getUsageAndQuota", origin=origin)["usage"]
    page.call("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=used + 4096)
    store(page, "highscre.dat", BLANK_HALL_OF_FAME)
    run.open()
    to_the_menu(run)
    start_a_game(run)
    game_runs(run, "a game whose background could not be kept")
    page.wait_for("(() => { const s = document.getElementById('storage');"
                  " return !s.hidden && s.textContent.includes('could not be kept'); })()", 10,
                  "the page to say that the scores could not be kept")
    # Room again: the next save keeps the name, and the background too.
    page.call("Storage.overrideQuotaForOrigin", origin=origin)
    end_the_game_with(run, "Full")
    check(stored_name("Full") in (stored(page, "highscre.dat") or b""), "the name is not stored")
    check(len(stored(page, "gameback.gra") or b"") == 64007, "the background is not stored")
    check(page.evaluate("document.getElementById('storage').hidden"),
          "the page still says that the scores could not be kept")


BROKEN_HALL_OF_FAME = " 1  2  3 "


def broken_table_can_be_put_back(browser, url):
    page = browser.page()
    run = PageRun(page, url)
    run.open()
    store(page, "highscre.dat", BROKEN_HALL_OF_FAME)
    run.open()
    page.wait_for("Orvantis.status.ended", 30, "the error screen")
    check("Error number 62" in run.status("endText"), "no error 62: %s" % run.status("endText"))
    check(page.evaluate("!document.getElementById('restore').hidden"),
          "the page does not offer to put the shipped hall of fame back")
    kept = page.evaluate("(async () => { const a = document.getElementById('broken');"
                         " if (a.hidden) return null;"
                         " return [a.download, await (await fetch(a.href)).text()]; })()")
    check(kept == ["highscre.dat", BROKEN_HALL_OF_FAME],
          "the broken hall of fame is not offered for download: %s" % kept)
    page.evaluate("document.getElementById('restore').click() || true")
    page.wait_for("Orvantis.status.restored", 10, "the shipped hall of fame to be put back")
    check(stored(page, "highscre.dat") is None, "the broken hall of fame is still stored")
    page.evaluate("document.getElementById('again').click() || true")
    time.sleep(0.5)
    run.open()
    to_the_menu(run)
    start_a_game(run)
    game_runs(run, "the game after the shipped hall of fame came back")


def leftovers_are_removed(browser, url):
    page = browser.page()
    run = PageRun(page, url)
    run.open()
    leftovers = ["highscre.dat.orvantis-42-1.tmp", "gameback.gra.orvantis-42-17.tmp"]
    others = ["notes.orvantis-42.tmp", "highscre.dat.orvantis-42-0.tmp"]
    for name in leftovers + others:
        store(page, name, "left")
    run.open()
    store_settled(run, "the store to settle")
    check(stored_names(page) == sorted("/player/" + n for n in others),
          "the store holds %s" % stored_names(page))
    check(sorted(run.status("removedLeftovers")) == sorted(leftovers),
          "the page says it removed %s" % run.status("removedLeftovers"))


def plays_keeps_and_replays(browser, url, native, data):
    out = tempfile.mkdtemp(prefix="orv-web-out-")
    try:
        page = browser.page()
        run = PageRun(page, url)

        # A first visit, whose hall of fame is made blank, as if an earlier
        # game had left it so.
        run.open()
        loading_screen(run)
        check(run.status("storage") == "ok", "IndexedDB was refused: %s" % run.status("storage"))
        store(page, "highscre.dat", BLANK_HALL_OF_FAME)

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
    finally:
        shutil.rmtree(out, ignore_errors=True)


# Listens to what the page plays: the loudest sample out of the sound's
# gain since the last reset, from an AudioWorklet of the test's own that
# is handed each quantum as it is rendered (it plays nothing itself); where
# worklets are missing, from a ScriptProcessor.
LISTEN_JS = """(async () => {
  if (window.orvHeard) return true;
  const out = OrvantisSound.output();
  // A stopped context's time is the start of the last block it rendered,
  // whose message can come after a reset on a busy machine: only the
  // blocks after it are counted.
  window.orvHeard = {loudest: 0, since: 0,
                     reset() { this.loudest = 0; this.since = out.context.currentTime; },
                     take(time, m) { if (time > this.since) this.loudest = Math.max(this.loudest, m); }};
  if (!out.context.audioWorklet) {
    const tap = out.context.createScriptProcessor(256, 1, 1);
    tap.onaudioprocess = (e) => {
      let m = 0;
      for (const x of e.inputBuffer.getChannelData(0)) m = Math.max(m, Math.abs(x));
      orvHeard.take(e.playbackTime, m);
    };
    out.connect(tap);
    tap.connect(out.context.destination);
    return true;
  }
  const source = `registerProcessor('orv-listener', class extends AudioWorkletProcessor {
    process(inputs) {
      const x = inputs[0][0];
      if (x) {
        let m = 0;
        for (let i = 0; i < x.length; i++) m = Math.max(m, Math.abs(x[i]));
        this.port.postMessage([currentTime, m]);
      }
      return true;
    }
  });`;
  await out.context.audioWorklet.addModule(URL.createObjectURL(
      new Blob([source], {type: 'text/javascript'})));
  const tap = new AudioWorkletNode(out.context, 'orv-listener');
  tap.port.onmessage = (e) => orvHeard.take(e.data[0], e.data[1]);
  out.connect(tap);
  tap.connect(out.context.destination);
  return true;
})()"""


def sound_status(page, field):
    return page.evaluate("OrvantisSound.status.%s" % field)


def at_rest(run, what):
    run.page.wait_for("OrvantisSound.state() === 'suspended'", 5, "the audio to stop at rest (%s)" % what)


def menu_tone(run, heard):
    """Down in the menu, whose tone the speaker renders: `heard` says
    whether it comes out of the page. The audio stops again after it."""
    page = run.page
    at_rest(run, "before the tone")
    page.evaluate("orvHeard.reset() || true")
    blocks = sound_status(page, "blocks")
    run.press("ArrowDown", "ArrowDown", "the menu")
    page.wait_for("OrvantisSound.status.blocks > %d" % blocks, 5, "the speaker to render the tone")
    at_rest(run, "after the tone")
    time.sleep(0.05)
    loudest = page.evaluate("orvHeard.loudest")
    if heard:
        check(loudest > 0.01, "the menu's tone was not heard (loudest %g)" % loudest)
    else:
        check(loudest < 1e-4, "the muted tone was heard (loudest %g)" % loudest)


def sound_from_the_worklet(page, url, expected_path="worklet"):
    run = PageRun(page, url)
    run.open()
    to_the_menu(run)
    check(sound_status(page, "path") == expected_path,
          "the speaker plays through %s" % sound_status(page, "path"))
    page.evaluate(LISTEN_JS)
    menu_tone(run, heard=True)
    return run


def sound_keys(browser, url):
    run = sound_from_the_worklet(browser.page(), url)
    page = run.page
    page.press("F8", "F8")
    page.wait_for("OrvantisSound.status.muted", 5, "F8 to mute")
    menu_tone(run, heard=False)
    page.evaluate("document.getElementById('mute').click() || true")  # the page's button
    page.wait_for("!OrvantisSound.status.muted", 5, "the button to unmute")
    menu_tone(run, heard=True)
    for _ in range(3):
        page.press("F9", "F9")  # softer: 20 %
    page.press("F10", "F10")    # louder: 30 %
    page.wait_for("OrvantisSound.status.volume === 30", 5, "F9 and F10 to set the volume")
    page.press("F8", "F8")
    page.wait_for("OrvantisSound.status.muted", 5, "F8 to mute")
    # Remembered in the site's storage.
    run.open()
    check([sound_status(page, "volume"), sound_status(page, "muted")] == [30, True],
          "the volume and mute are not remembered: %s"
          % [sound_status(page, "volume"), sound_status(page, "muted")])
    to_the_menu(run)
    page.evaluate(LISTEN_JS)
    page.press("F8", "F8")
    page.wait_for("!OrvantisSound.status.muted", 5, "F8 to unmute")
    # A hidden tab is silent: another tab in front hides it (where the
    # program crawls, as browsers slow hidden tabs down), and a tab that
    # only says it is hidden plays its tone unheard.
    other = browser.new_page()
    page.wait_for("document.hidden && OrvantisSound.status.gain === 0", 5,
                  "the hidden tab to be silent")
    other.close()
    page.call("Page.bringToFront")
    page.wait_for("!document.hidden && OrvantisSound.status.gain > 0", 5,
                  "the tab to sound again")
    page.evaluate("Object.defineProperty(document, 'hidden', {get: () => true, configurable: true});"
                  " document.dispatchEvent(new Event('visibilitychange')) || true")
    menu_tone(run, heard=False)
    page.evaluate("delete document.hidden; document.dispatchEvent(new Event('visibilitychange')) || true")
    menu_tone(run, heard=True)


def sound_reaches_the_sound_server(url):
    """Through a real sound server: each of the menu's tones is heard in
    its null sink, though the audio stops at rest between them."""
    import null_sink
    folder = tempfile.mkdtemp(prefix="orv-web-sink-")
    try:
        try:
            sink = null_sink.NullSink(folder)
        except null_sink.SinkUnavailable as reason:
            raise Skipped(str(reason))
        browser = devtools.Browser(sound=True)
        try:
            run = PageRun(browser.page(), url)
            run.open()
            to_the_menu(run)
            at_rest(run, "before the tones")
            time.sleep(0.3)
            sink.record()
            time.sleep(0.3)
            for _ in range(3):
                menu_tone_pressed(run)
            time.sleep(0.5)
            heard = null_sink.sounds(sink.stop())
            check(heard == 3, "the sound server played %d of the 3 tones" % heard)
            check(sound_status(run.page, "rests") >= 3, "the audio did not stop between the tones")
        finally:
            browser.close()
            sink.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def menu_tone_pressed(run):
    at_rest(run, "before the tone")
    run.press("ArrowDown", "ArrowDown", "the menu")
    time.sleep(0.3)


def sound_without_worklets(page, url):
    page.call("Page.addScriptToEvaluateOnNewDocument",
              source="delete BaseAudioContext.prototype.audioWorklet; delete window.AudioWorkletNode;")
    sound_from_the_worklet(page, url, expected_path="script")


# A game controller in the standard layout, as navigator.getGamepads gives
# it, plugged in and played by the test (window.orvPad).
FAKE_PAD_JS = """(() => {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: 'test pad (STANDARD GAMEPAD)', index: 0, connected: false, mapping: 'standard',
               timestamp: 0, axes: [0, 0, 0, 0], buttons};
  navigator.getGamepads = () => [pad.connected ? pad : null, null, null, null];
  const tell = (type) => { const e = new Event(type); e.gamepad = pad; window.dispatchEvent(e); };
  window.orvPad = {
    plug() { pad.connected = true; tell('gamepadconnected'); },
    unplug() { pad.connected = false; tell('gamepaddisconnected'); },
    button(i, down) { buttons[i] = {pressed: down, touched: down, value: down ? 1 : 0}; pad.timestamp++; },
    axis(i, value) { pad.axes[i] = value; pad.timestamp++; },
  };
})();"""

PAD_START, PAD_BACK, PAD_A, PAD_Y, PAD_LEFT = 9, 8, 0, 3, 14


def pad_polls(page):
    return page.evaluate("OrvantisPads.status.polls")


def pad_press(page, button, held=0.15):
    page.evaluate("orvPad.button(%d, true) || true" % button)
    time.sleep(held)
    page.evaluate("orvPad.button(%d, false) || true" % button)


def pad_plays_and_replays(browser, url, native, data):
    page = browser.page()
    page.call("Page.addScriptToEvaluateOnNewDocument", source=FAKE_PAD_JS)
    run = PageRun(page, url)
    run.open()
    store(page, "highscre.dat", BLANK_HALL_OF_FAME)
    run.open("?record=1")
    time.sleep(0.5)
    check(pad_polls(page) == 0, "the page reads pads though none is connected")
    page.evaluate("orvPad.plug() || true")
    time.sleep(max(0, 4 - (time.monotonic() - run.started)))
    pad_press(page, PAD_START)              # skips the intro
    run.wait_for_key_wait("the menu")
    pad_press(page, PAD_START)              # play
    run.wait_for_key_wait("the first message")
    pad_press(page, PAD_Y)                  # closes it
    game_runs(run, "a game started with the pad")
    pad_press(page, PAD_A, held=0.8)        # fires
    pad_press(page, PAD_LEFT, held=0.5)     # moves left
    page.evaluate("orvPad.axis(0, 0.9) || true")  # the stick to the right
    time.sleep(0.5)
    page.evaluate("orvPad.axis(0, 0.1) || true")
    pad_press(page, PAD_BACK)               # ends the game
    polls = pad_polls(page)
    check(polls > 30, "the pad was read at %d display frames only" % polls)
    page.evaluate("orvPad.unplug() || true")
    run.type_name("Pad")
    run.press("Enter", "Enter", "the name")
    run.press("ArrowUp", "ArrowUp", "the menu again")  # quit
    run.press("Enter", "Enter", "the menu's quit")
    run.press("Space", " ", "the credits")
    page.wait_for("Orvantis.status.ended", 30, "the end of the program")
    polls = pad_polls(page)
    time.sleep(0.5)
    check(pad_polls(page) == polls, "the page still reads pads after the last went away")

    recording = run.file(page.evaluate("Orvantis.recordingPath"))
    keys = " ".join(line for line in recording.decode().split("\n") if line.startswith("keys "))
    for event, what in (("d28", "Start as Enter"), ("d57", "Y as Space"), ("d29", "A as the left Ctrl"),
                        ("u29", "A let go"), ("d75x", "the D-pad's left"),
                        ("d77x", "the stick's right"), ("d1", "Back as Esc")):
        check(event in keys.split(), "the recording has no %s (%s)" % (event, what))
    end_text = run.status("endText")
    out = tempfile.mkdtemp(prefix="orv-web-out-")
    try:
        closing = replay_natively(native, data, recording, out)
        check(closing.rstrip("\n") == end_text.rstrip("\n"),
              "the closing screens differ:\n%s\n--- native ---\n%s" % (end_text, closing))
        with open(os.path.join(out, "highscre.dat"), "rb") as f:
            check(f.read() == run.file("/player/highscre.dat"),
                  "the native replay wrote another hall of fame")
    finally:
        shutil.rmtree(out, ignore_errors=True)


WORKER_ACTIVE_JS = """navigator.serviceWorker.getRegistration().then((r) =>
    !!(r && r.active && r.active.state === 'activated' && !r.installing && !r.waiting))"""
KEPT_JS = "caches.keys().then((names) => names.filter((n) => n.startsWith('orvantis-')))"


def offline_after_one_visit(browser, server, site):
    page = browser.page()
    run = PageRun(page, server.url)
    run.open()
    page.wait_for(WORKER_ACTIVE_JS, 20, "the service worker to be installed")
    kept = page.evaluate(KEPT_JS)
    check(len(kept) == 1, "the site is kept in %s" % kept)
    store(page, "highscre.dat", BLANK_HALL_OF_FAME)
    run.open()
    check(page.evaluate("!!navigator.serviceWorker.controller"), "the worker does not serve the page")

    # Without the network the page starts, and a game plays: the page is
    # offline, and the server answers nothing (the browser's own check for
    # a new worker goes past the page's emulation).
    page.call("Network.enable")
    page.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
              uploadThroughput=-1)
    server.cut.set()
    del server.requests[:]
    run.open("?record=1")
    to_the_menu(run)
    start_a_game(run)
    game_runs(run, "a game without the network")
    asked = [path for path in server.requests if path != "/service-worker.js"]
    check(asked == [], "the page went to the network for %s" % asked)
    server.cut.clear()

    # A new build of the site: the next visit runs it; the player's files stay.
    page.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
              uploadThroughput=-1)
    worker = os.path.join(site, "service-worker.js")
    with open(worker) as f:
        text = f.read()
    with open(worker, "w") as f:
        f.write(text.replace(kept[0], "orvantis-0123456789abcdef"))
    page_file = os.path.join(site, "index.html")
    with open(page_file) as f:
        text = f.read()
    with open(page_file, "w") as f:
        f.write(text.replace("</style>", "#bar { --new-build: 1; }\n</style>", 1))
    run.open()
    page.wait_for("caches.keys().then((names) => names.includes('orvantis-0123456789abcdef')"
                  " && !names.includes(%r))" % kept[0], 20, "the new build to replace the kept files")
    page.wait_for(WORKER_ACTIVE_JS, 20, "the new worker to take over")
    run.open()
    check(page.evaluate("getComputedStyle(document.getElementById('bar'))"
                        ".getPropertyValue('--new-build').trim()") == "1",
          "the next visit does not run the new build")
    check(stored(page, "highscre.dat") == BLANK_HALL_OF_FAME.encode(),
          "the new build touched the player's files")


def manifest_is_complete(page, url):
    run = PageRun(page, url)
    run.open()
    page.wait_for(WORKER_ACTIVE_JS, 20, "the service worker to be installed")
    run.open()
    got = page.call("Page.getAppManifest")
    check(not got.get("errors"), "the manifest has errors: %s" % got.get("errors"))
    manifest = json.loads(got["data"])
    for field in ("name", "short_name", "start_url", "display", "orientation", "icons",
                  "background_color", "theme_color"):
        check(field in manifest, "the manifest lacks %s" % field)
    check((manifest["display"], manifest["orientation"]) == ("fullscreen", "landscape"),
          "the manifest asks for %s" % [manifest["display"], manifest["orientation"]])
    sizes = {icon["sizes"] for icon in manifest["icons"]}
    check({"192x192", "512x512"} <= sizes, "the manifest's icons are %s" % sizes)
    for icon in manifest["icons"]:
        size = page.evaluate("new Promise((done) => { const i = new Image(); i.onload = () =>"
                             " done(i.naturalWidth + 'x' + i.naturalHeight); i.onerror = () =>"
                             " done('missing'); i.src = %r; })" % icon["src"])
        check(size == icon["sizes"], "the icon %s is %s" % (icon["src"], size))
    errors = page.call("Page.getInstallabilityErrors")["installabilityErrors"]
    check(errors == [], "the page cannot be installed: %s" % errors)


LAYOUT_JS = """(() => {
  const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
                        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; };
  const page = document.scrollingElement;
  return {screen: box('screen'), pad: box('pad'), buttons: box('buttons'), bar: box('bar'),
          world: box('world'),
          width: innerWidth, height: innerHeight,
          scrolls: page.scrollHeight > innerHeight || page.scrollWidth > innerWidth,
          viewport: document.querySelector('meta[name=viewport]').content};
})()"""


def apart(a, b):
    return a["right"] <= b["left"] or b["right"] <= a["left"] or \
        a["bottom"] <= b["top"] or b["bottom"] <= a["top"]


def inside(a, layout):
    return a["left"] >= 0 and a["top"] >= 0 and a["right"] <= layout["width"] + 0.5 and \
        a["bottom"] <= layout["height"] + 0.5


def phone_layout(page, width, height, shots, name, parts=("screen", "pad", "buttons", "bar")):
    """The page laid out on a phone's screen: nothing scrolls, `parts` are
    on the screen, the controls and the picture (and the world hall of
    fame's part, when among `parts`) do not overlap."""
    upright = height > width
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=3,
              mobile=True, screenOrientation={"type": "portraitPrimary" if upright else "landscapePrimary",
                                              "angle": 0 if upright else 90})
    time.sleep(0.5)
    layout = page.evaluate(LAYOUT_JS)
    if shots:
        page.screenshot(os.path.join(shots, "phone-%s.png" % name))
    screen = layout["screen"]
    check(not layout["scrolls"], "the page scrolls at %dx%d: %s" % (width, height, layout))
    for part in parts:
        check(inside(layout[part], layout), "the %s is off the screen at %dx%d: %s"
              % (part, width, height, layout))
    check(apart(layout["pad"], layout["buttons"]) and apart(layout["pad"], screen)
          and apart(layout["buttons"], screen), "the controls overlap at %dx%d: %s"
          % (width, height, layout))
    if "world" in parts:
        check(all(apart(layout["world"], layout[part]) for part in ("screen", "pad", "buttons", "bar")),
              "the world hall of fame's part overlaps at %dx%d: %s" % (width, height, layout))
    shown = (screen["right"] - screen["left"], screen["bottom"] - screen["top"])
    check(abs(shown[0] / shown[1] - 4 / 3) < 0.02, "the picture is %s, not at 4:3" % (shown,))
    return layout, shown


def notice(page):
    return page.evaluate("document.getElementById('notice').textContent")


def phone(page, url):
    shots = os.environ.get("ORV_WEB_SCREENSHOTS")
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    run = PageRun(page, url)
    run.open()
    page.evaluate("window.orvSamePage = true")
    layout, shown = phone_layout(page, 390, 844, shots, "portrait")
    check("user-scalable=no" not in layout["viewport"] and "maximum-scale" not in layout["viewport"],
          "the page forbids zooming: %s" % layout["viewport"])
    check(shown[0] >= 389, "the upright picture is %s, not as wide as the screen" % (shown,))
    check(min(layout["pad"]["top"], layout["buttons"]["top"]) >= layout["screen"]["bottom"],
          "the controls are not below the upright picture: %s" % layout)
    check("Tap to start" in notice(page), "the touch screen is not asked for a tap: %s" % notice(page))
    # Narrower phones: the controls shrink to fit beside each other.
    for width, height in ((360, 640), (320, 568)):
        layout, shown = phone_layout(page, width, height, shots, "portrait-%d" % width)
        check(shown[0] >= width - 1, "the upright picture is %s on a %d-wide screen" % (shown, width))
        key = layout["pad"]["right"] - layout["pad"]["left"]
        check(key >= 3 * 44, "the D-pad is only %.0f px wide on a %d-wide screen" % (key, width))
    phone_layout(page, 390, 844, None, "portrait")

    # The first tap starts the sound, and the notice goes.
    time.sleep(max(0, 4 - (time.monotonic() - run.started)))
    box = page.evaluate("(() => { const r = document.querySelector('#buttons [data-code=Enter]')"
                        ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    page.tap(*box)  # skips the intro
    page.wait_for("OrvantisSound.allowed()", 5, "the tap to start the sound")
    check("Tap to start" not in notice(page), "the notice to tap stays after the sound runs")

    layout, shown = phone_layout(page, 844, 390, shots, "landscape")
    check(layout["pad"]["right"] <= layout["screen"]["left"] and
          layout["buttons"]["left"] >= layout["screen"]["right"],
          "the controls are not beside the picture on a wide screen: %s" % layout)
    check(shown[1] >= 300, "the picture on a wide screen is only %s" % (shown,))

    # Play again: the same page, the sound going on without another tap.
    run.wait_for_key_wait("the menu")
    run.press("ArrowUp", "ArrowUp", "the menu")      # quit
    run.press("Enter", "Enter", "the menu's quit")
    run.press("Space", " ", "the credits")
    page.wait_for("Orvantis.status.ended", 30, "the end of the program")
    page.evaluate(LISTEN_JS)
    page.evaluate("orvHeard.reset() || true")
    page.evaluate("document.getElementById('again').click() || true")
    page.wait_for("Orvantis.status.runs === 2 && !Orvantis.status.ended", 10,
                  "the program to start again")
    check(page.evaluate("window.orvSamePage === true"), "Play again loaded the page anew")
    page.wait_for("orvHeard.loudest > 0.01", 15, "the intro's tune to sound without another tap")
    check("Tap to start" not in notice(page), "Play again asks for a tap: %s" % notice(page))


CHECKS = {
    "plays": lambda b, url, native, data: plays_keeps_and_replays(b, url, native, data),
    "touch": lambda b, url, native, data: touch_starts_a_game(b.page(), url),
    "refused": lambda b, url, native, data: refused_storage_still_plays(b.page(), url),
    "tabs": lambda b, url, native, data: tabs_keep_the_table(b, url, merge=False),
    "tabs_merge": lambda b, url, native, data: tabs_keep_the_table(b, url, merge=True),
    "full": lambda b, url, native, data: full_store_plays_on(b, url),
    "broken": lambda b, url, native, data: broken_table_can_be_put_back(b, url),
    "leftovers": lambda b, url, native, data: leftovers_are_removed(b, url),
    "sound": lambda b, url, native, data: sound_from_the_worklet(b.page(), url),
    "sound_isolated": lambda b, url, native, data: sound_from_the_worklet(b.page(), url,
                                                                          "worklet-shared"),
    "sound_script": lambda b, url, native, data: sound_without_worklets(b.page(), url),
    "sound_keys": lambda b, url, native, data: sound_keys(b, url),
    "sound_server": lambda b, url, native, data: sound_reaches_the_sound_server(url),
    "pad": lambda b, url, native, data: pad_plays_and_replays(b, url, native, data),
    "manifest": lambda b, url, native, data: manifest_is_complete(b.page(), url),
    "phone": lambda b, url, native, data: phone(b.page(), url),
}
# The checks that serve a copy of the site, which they may change, and are
# handed the server and the copy.
SITE_COPY_CHECKS = {
    "offline": offline_after_one_visit,
}
# The checks whose site is served cross-origin isolated (shared memory).
ISOLATED_CHECKS = {"sound_isolated"}


def run(browser, site, native, data, name):
    copy = None
    if name in SITE_COPY_CHECKS:
        copy = tempfile.mkdtemp(prefix="orv-web-site-")
        site = shutil.copytree(site, os.path.join(copy, "site"))
    try:
        with devtools.SiteServer(site, devtools.ISOLATED if name in ISOLATED_CHECKS else None) \
                as server:
            if copy:
                SITE_COPY_CHECKS[name](browser, server, site)
            else:
                CHECKS[name](browser, server.url, native, data)
    finally:
        if copy:
            shutil.rmtree(copy, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(page_check.main("browser_test.py SITE NATIVE_ORVANTIS SHIPPED_DATA CHECK",
                             [*CHECKS, *SITE_COPY_CHECKS], run))
