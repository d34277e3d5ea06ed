#!/usr/bin/env python3
"""Figures of the browser build in Debian's chromium, headless, each beside
its floor or its goal:

- page open to its first frame (the machine's black screen as it starts),
  to the program's first frame, and to the first picture (the loading
  screen): on a first visit (a fresh profile, nothing kept) and on later
  ones (the site kept by the service worker), medians of five; beside the
  first frame of the floor page (bench/web_floor.html, which puts a fresh
  320 x 200 frame on a canvas 18 times a second);
- the share of one core that the tab's main thread takes (the DevTools
  protocol's performance metrics: the growth of TaskDuration over a
  sample; and the time the thread ran, as the kernel's scheduler counts
  it, which a loaded machine does not inflate): the menu waiting for a
  key, a game with the player idle, and the floor page, the game and the
  floor each in a browser of its own and measured over the same seconds,
  medians of three;
- with PulseAudio (bench/null_sink.sh starts a null sink of its own): key
  to sound in the menu, from the key event sent through the DevTools
  protocol to the first sample of the menu's tone that plays in the sink,
  recorded from its monitor by build/bench/sound_latency as the window's
  figure is, on an idle machine and with every core busy (stress-ng),
  beside the browser's own output latency (AudioContext.baseLatency plus
  outputLatency); dropouts (gaps of silence within a sound) in a minute of
  the intro's tunes with every core busy; and the audio at rest in the
  waiting menu: its AudioContext suspended, and the share of a core that
  chromium's audio service and all of chromium's processes take (and of
  them the browser's own thread that looks for game controllers).

  bench/web_figures.py [site] [build]    (default: build-web/site, build)

ORV_SAMPLE_SECONDS sets the length of each CPU sample (default 5). When
ORV_FIGURES_VALUES names a file, the figures are also written there as
name=value lines (bench/figures.sh reads them)."""

import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import devtools  # noqa: E402
import null_sink  # noqa: E402

LOADS = 5
PRESSES = 20


def metrics(page):
    values = page.call("Performance.getMetrics")["metrics"]
    return {m["name"]: m["value"] for m in values}


def main_thread_share(page, seconds):
    before = metrics(page)
    time.sleep(seconds)
    after = metrics(page)
    busy = after["TaskDuration"] - before["TaskDuration"]
    return 100 * busy / (after["Timestamp"] - before["Timestamp"])


def wait_for_key_wait(page):
    time.sleep(0.3)
    page.wait_for("Orvantis.status.waitingForKey", 30, "the game to wait for a key")


def open_game(page, url):
    page.navigate(url)
    page.wait_for("typeof Orvantis !== 'undefined' && Orvantis.status.firstPictureAt > 0", 30,
                  "the first picture")
    return page.evaluate("[Orvantis.status.firstFrameAt, Orvantis.status.programFrameAt,"
                         " Orvantis.status.firstPictureAt]")


def open_floor(page, url):
    page.navigate(url)
    page.wait_for("typeof status !== 'undefined' && status.frames > 0", 20, "the floor's first frame")
    return page.evaluate("status.firstFrameAt")


WORKER_ACTIVE = "navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))"


def to_the_menu(page, opened):
    """The intro skipped, the menu waiting for a key, and the site kept by
    the service worker (which is busy keeping it on a first visit)."""
    page.wait_for(WORKER_ACTIVE, 20, "the service worker to keep the site")
    time.sleep(max(0, 4 - (time.monotonic() - opened)))
    page.press("Space", " ")  # skips the intro
    wait_for_key_wait(page)


def open_to_the_menu(browser, site_url):
    """A page of the game, opened in `browser` and taken to the menu."""
    page = browser.page()
    page.navigate(site_url)
    opened = time.monotonic()
    page.wait_for("typeof Orvantis !== 'undefined' && Orvantis.status.frames > 0", 20, "the game")
    to_the_menu(page, opened)
    return page


def ms(values):
    return "%.0f ms" % statistics.median(values)


def listing(values):
    return ", ".join("%.0f" % v for v in values)


# ---- Start and the main thread ----

def start_figures(site_url, floor_url, figures):
    # A first visit: each in a fresh profile, so nothing is kept.
    cold = []
    for _ in range(LOADS):
        browser = devtools.Browser()
        try:
            cold.append(open_game(browser.page(), site_url))
        finally:
            browser.close()
    browser = devtools.Browser()
    try:
        page = browser.page()
        open_game(page, site_url)
        page.wait_for(WORKER_ACTIVE, 20, "the service worker to keep the site")
        warm = [open_game(page, site_url) for _ in range(LOADS)]
        floor = [open_floor(page, floor_url) for _ in range(LOADS)]
    finally:
        browser.close()
    for name, loads in (("first visit", cold), ("later visits", warm)):
        print("page open, %s: the first frame %s, the program's first frame %s, the first picture"
              " %s (medians of %d: %s)" % (name, ms([l[0] for l in loads]), ms([l[1] for l in loads]),
                                          ms([l[2] for l in loads]), LOADS,
                                          listing(l[2] for l in loads)))
    print("the floor page's first frame: %s (%s)" % (ms(floor), listing(floor)))
    figures.update(web_first_frame=statistics.median(l[0] for l in warm),
                   web_first_frame_cold=statistics.median(l[0] for l in cold),
                   web_first_picture=statistics.median(l[2] for l in warm),
                   web_first_picture_cold=statistics.median(l[2] for l in cold),
                   web_floor_first_frame=statistics.median(floor))


def renderer_main_threads(browser):
    """The main threads of the browser's renderers (the pages' own, not
    the browser's user interface): (pid, tid), the main thread's id being
    its process's."""
    return [(pid, pid) for pid, line in chromium_processes(browser.process.pid)
            if "--type=renderer" in line and "--top-chrome-webui" not in line]


def cpu_nanoseconds(threads):
    """The time the threads ran, in nanoseconds (the scheduler's count)."""
    total = 0
    for pid, tid in threads:
        try:
            with open("/proc/%d/task/%d/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass
    return total


def shares(tabs, seconds):
    """The tabs' main threads over the same `seconds`, each tab (browser,
    page) in a browser of its own: for each, the share of one core its
    tasks took (TaskDuration) and the share it ran (the scheduler's count,
    which a loaded machine does not inflate)."""
    threads = [renderer_main_threads(browser) for browser, _ in tabs]
    before = [(metrics(page), cpu_nanoseconds(t)) for (_, page), t in zip(tabs, threads)]
    time.sleep(seconds)
    found = []
    for (_, page), t, (start, ran) in zip(tabs, threads, before):
        end = metrics(page)
        wall = end["Timestamp"] - start["Timestamp"]
        found.append((100 * (end["TaskDuration"] - start["TaskDuration"]) / wall,
                      100 * (cpu_nanoseconds(t) - ran) / 1e9 / wall))
    return found


def main_thread_figures(site_url, floor_url, sample, figures):
    game, floor = devtools.Browser(), devtools.Browser()
    try:
        page = open_to_the_menu(game, site_url)
        page.call("Performance.enable", timeDomain="timeTicks")
        time.sleep(1)
        menu = shares([(game, page)], sample)[0]
        print("menu waiting for a key: %.2f %% of one core (the tab's main thread, %g s; it ran"
              " %.2f %%)" % (menu[0], sample, menu[1]))
        # A game (the player idle: it lasts about half a minute) and the
        # floor, each in a browser of its own, measured over the same
        # seconds, so that both see the same machine.
        floor_page = floor.page()
        floor_page.call("Performance.enable", timeDomain="timeTicks")
        floor_page.navigate(floor_url)
        page.press("Enter", "Enter")
        wait_for_key_wait(page)
        page.press("Space", " ")  # closes the first message: the game runs
        time.sleep(1)
        both = [shares([(game, page), (floor, floor_page)], sample) for _ in range(3)]
        if page.evaluate("Orvantis.status.waitingForKey"):
            print("(the game had ended before the last sample)")
    finally:
        game.close()
        floor.close()
    playing, floors = [b[0] for b in both], [b[1] for b in both]
    for name, index in (("tasks", 0), ("running", 1)):
        print("a game, the player idle, the tab's main thread %s: %.2f %% of one core; the floor page:"
              " %.2f %% (medians of 3: %s and %s)"
              % (name, statistics.median(p[index] for p in playing),
                 statistics.median(f[index] for f in floors),
                 ", ".join("%.2f" % p[index] for p in playing), ", ".join("%.2f" % f[index] for f in floors)))
    figures.update(web_menu=menu[0], web_playing=statistics.median(p[0] for p in playing),
                   web_floor=statistics.median(f[0] for f in floors),
                   web_playing_ran=statistics.median(p[1] for p in playing),
                   web_floor_ran=statistics.median(f[1] for f in floors))


# ---- The sound ----

class Meter:
    """build/bench/sound_latency recording the sink's monitor, told of each press."""

    def __init__(self, build):
        self.process = subprocess.Popen([os.path.join(build, "bench", "sound_latency"), "stamps",
                                         "--source", "orvantis.monitor"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "recording":
            raise RuntimeError("the sound meter does not record")

    def pressed(self, at):
        self.process.stdin.write("%.9f\n" % at)
        self.process.stdin.flush()

    def figures(self):
        self.process.stdin.close()
        lines = self.process.stdout.read().strip().split("\n")
        self.process.wait()
        return dict(field.split("=", 1) for field in lines[-1].split() if "=" in field)


class Load:
    """stress-ng keeping every core busy."""

    def __init__(self):
        self.process = subprocess.Popen(["stress-ng", "--cpu", str(os.cpu_count()), "--quiet"])
        time.sleep(1)

    def close(self):
        self.process.terminate()
        self.process.wait()


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def chromium_processes(root):
    """Every process of the browser: (pid, command line)."""
    children, lines = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % name, "rb") as f:
                lines[int(name)] = f.read().replace(b"\0", b" ").decode(errors="replace")
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        children.setdefault(parent, []).append(int(name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append((pid, lines.get(pid, "")))
        todo.extend(children.get(pid, []))
    return found


def thread_ids(pid):
    try:
        return [int(tid) for tid in os.listdir("/proc/%d/task" % pid)]
    except FileNotFoundError:
        return []


def thread_name(pid, tid):
    try:
        with open("/proc/%d/task/%d/comm" % (pid, tid)) as f:
            return f.read().strip()
    except FileNotFoundError:
        return ""


def key_presses(site_url, build, busy):
    """Key to sound in the menu; the meter's figures and the browser's latency."""
    browser = devtools.Browser(sound=True)
    meter = None
    load = Load() if busy else None
    try:
        page = open_to_the_menu(browser, site_url)
        meter = Meter(build)
        spread = random.Random(12345)
        for _ in range(PRESSES):
            page.wait_for("OrvantisSound.state() === 'suspended'", 5, "the audio to stop at rest")
            time.sleep(spread.uniform(0.15, 0.2))
            at = time.monotonic()
            page.key("ArrowDown", "ArrowDown", True)
            meter.pressed(at)
            time.sleep(0.03)
            page.key("ArrowDown", "ArrowDown", False)
            time.sleep(0.3)
        latency = page.evaluate("OrvantisSound.latency()")
        path = page.evaluate("OrvantisSound.status.path")
        time.sleep(0.5)
        return meter.figures(), latency, path
    finally:
        if meter and not meter.process.stdin.closed:
            meter.figures()
        if load:
            load.close()
        browser.close()


def intro_tunes(site_url, build, seconds):
    """Dropouts while the intro's tunes play for `seconds`, every core busy:
    the intro again and again, its sound started by a click (no key)."""
    browser = devtools.Browser(sound=True)
    load = Load()
    meter = Meter(build)
    try:
        page = browser.page()
        began = time.monotonic()
        while time.monotonic() - began < seconds:
            page.navigate(site_url)
            page.wait_for("typeof Orvantis !== 'undefined' && Orvantis.status.frames > 0", 20, "the game")
            box = page.evaluate("(() => { const r = document.getElementById('screen')"
                                ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
            for kind in ("mousePressed", "mouseReleased"):
                page.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                          clickCount=1)
            page.wait_for("Orvantis.status.waitingForKey", 60, "the intro to end in the menu")
            page.wait_for("OrvantisSound.state() === 'suspended'", 5, "the audio to stop")
        played = time.monotonic() - began
        return meter.figures(), played
    finally:
        if not meter.process.stdin.closed:
            meter.figures()
        load.close()
        browser.close()


def audio_at_rest(site_url, sample):
    """The waiting menu with sound on: the audio's state, and what the
    audio service and all of chromium take."""
    browser = devtools.Browser(sound=True)
    try:
        page = open_to_the_menu(browser, site_url)
        page.press("ArrowDown", "ArrowDown")  # a tone, then rest
        page.wait_for("OrvantisSound.state() === 'suspended'", 5, "the audio to stop at rest")
        time.sleep(1)
        processes = chromium_processes(browser.process.pid)
        audio = [pid for pid, line in processes if "AudioService" in line]
        everything = [pid for pid, _ in processes]
        pads = [(pid, tid) for pid, _ in processes for tid in thread_ids(pid)
                if thread_name(pid, tid) == "Gamepad polling"]
        hz = os.sysconf("SC_CLK_TCK")
        before = (cpu_ticks(audio), cpu_ticks(everything), cpu_nanoseconds(pads))
        time.sleep(sample)
        after = (cpu_ticks(audio), cpu_ticks(everything), cpu_nanoseconds(pads))
        state = page.evaluate("OrvantisSound.state()")
        return (state, 100 * (after[0] - before[0]) / hz / sample,
                100 * (after[1] - before[1]) / hz / sample, bool(audio),
                100 * (after[2] - before[2]) / 1e9 / sample)
    finally:
        browser.close()


def sound_figures(site_url, build, sample, figures):
    if not shutil.which("stress-ng"):
        print("the sound: not measured (no stress-ng: bench/sound_latency.sh installs it)")
        return
    if not os.access(os.path.join(build, "bench", "sound_latency"), os.X_OK):
        print("the sound: not measured (%s/bench/sound_latency is missing)" % build)
        return
    folder = tempfile.mkdtemp(prefix="orv-web-sound-")
    try:
        sink = null_sink.NullSink(folder)
    except null_sink.SinkUnavailable as reason:
        print("the sound: not measured (%s; bench/sound_latency.sh installs it)" % reason)
        return
    try:
        for busy in (False, True):
            heard, latency, path = key_presses(site_url, build, busy)
            reported = 1000 * (latency["base"] + latency["output"])
            median = float(heard.get("median_ms", "nan"))
            label = "every core busy (stress-ng)" if busy else "idle machine"
            print("key to sound in the menu, %s: median %s ms, 90 %% within %s ms, at most %s ms;"
                  " %s of %s presses heard (%s; the browser's own latency %.1f ms: %.1f base,"
                  " %.1f output, at %d Hz)" % (label, heard.get("median_ms", "?"), heard.get("p90_ms", "?"),
                                               heard.get("max_ms", "?"), heard.get("heard", "0"),
                                               heard.get("events", "?"), path, reported,
                                               1000 * latency["base"], 1000 * latency["output"],
                                               latency["rate"]))
            key = "web_key_busy" if busy else "web_key"
            figures[key + "_ms"] = median
            figures[key + "_beyond_ms"] = median - reported
            figures["web_reported_latency_ms"] = reported
        tunes, played = intro_tunes(site_url, build, 60)
        print("dropouts in %.0f s of the intro's tunes, every core busy: %s"
              % (played, tunes.get("dropouts", "?")))
        figures["web_dropouts_busy"] = tunes.get("dropouts", "")
        state, audio, everything, found, pads = audio_at_rest(site_url, sample)
        print("the waiting menu with sound on: the audio %s; chromium's audio service %s of one core,"
              " all of chromium %.2f %% (of which its own thread that looks for game controllers,"
              " which runs while a page listens for them: %.2f %%)"
              % (state, "%.2f %%" % audio if found else "(not found)", everything, pads))
        figures.update(web_menu_audio_service=audio if found else "", web_menu_chromium=everything,
                       web_menu_pad_polling=pads)
    finally:
        sink.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web/site")
    build = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build")
    sample = float(os.environ.get("ORV_SAMPLE_SECONDS", "5"))
    if not os.path.exists(os.path.join(site, "orvantis.wasm")):
        print("web figures: the site is not built (scripts/web.sh): %s" % site, file=sys.stderr)
        return 1
    floor_folder = tempfile.mkdtemp(prefix="orv-web-floor-")
    shutil.copy(os.path.join(HERE, "web_floor.html"), floor_folder)
    server = devtools.SiteServer(site)
    floor_server = devtools.SiteServer(floor_folder)
    figures = {}
    try:
        floor_url = floor_server.url + "web_floor.html"
        start_figures(server.url, floor_url, figures)
        main_thread_figures(server.url, floor_url, sample, figures)
        sound_figures(server.url, build, sample, figures)
    finally:
        server.close()
        floor_server.close()
        shutil.rmtree(floor_folder, ignore_errors=True)
    files = [os.path.join(d, n) for d, _, names in os.walk(site) for n in names]
    size = sum(os.path.getsize(f) for f in files)
    print("the site: %.0f KiB in %d files" % (size / 1024, len(files)))
    figures["web_site_kib"] = size / 1024
    values = os.environ.get("ORV_FIGURES_VALUES")
    if values:
        with open(values, "w") as f:
            for name, value in figures.items():
                f.write("%s=%s\n" % (name, "%.2f" % value if isinstance(value, float) else value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
