#!/usr/bin/env python3
"""Figures of the browser build in Debian's chromium, headless: the time from
opening the page to its first frame, and the share of one core that the
tab's main thread takes while the menu waits for a key and during a game
in which the player does nothing (the DevTools protocol's performance
metrics: the growth of TaskDuration over a sample).

  bench/web_figures.py [site]        (default: build-web/site; scripts/web.sh builds it)

ORV_SAMPLE_SECONDS sets the length of each sample (default 5). When
ORV_FIGURES_VALUES names a file, the figures are also written there as
name=value lines (bench/figures.sh reads them)."""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import devtools  # noqa: E402


def metrics(page):
    values = page.call("Performance.getMetrics")["metrics"]
    return {m["name"]: m["value"] for m in values}


def main_thread_share(page, seconds):
    before = metrics(page)
    time.sleep(seconds)
    after = metrics(page)
    busy = after["TaskDuration"] - before["TaskDuration"]
    return 100 * busy / (after["Timestamp"] - before["Timestamp"])


def open_page(page, url):
    page.navigate(url)
    page.wait_for("typeof Orvantis !== 'undefined' && Orvantis.status.frames > 0", 20,
                  "the first frame")
    return page.evaluate("Orvantis.status.firstFrameAt")


def wait_for_key_wait(page):
    time.sleep(0.3)
    page.wait_for("Orvantis.status.waitingForKey", 20, "the game to wait for a key")


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web/site")
    sample = float(os.environ.get("ORV_SAMPLE_SECONDS", "5"))
    if not os.path.exists(os.path.join(site, "orvantis.wasm")):
        print("web figures: the site is not built (scripts/web.sh): %s" % site, file=sys.stderr)
        return 1
    browser = devtools.Browser()
    server = devtools.SiteServer(site)
    try:
        page = browser.page()
        page.call("Performance.enable", timeDomain="timeTicks")
        first_frames = [open_page(page, server.url) for _ in range(5)]
        first_frame = statistics.median(first_frames)
        print("page open to the first frame: %.0f ms (median of %d loads: %s)"
              % (first_frame, len(first_frames), ", ".join("%.0f" % t for t in first_frames)))

        time.sleep(4)
        page.press("Space", " ")  # skips the intro
        wait_for_key_wait(page)
        time.sleep(1)
        menu = main_thread_share(page, sample)
        print("menu waiting for a key: %.2f %% of one core (the tab's main thread, %g s)"
              % (menu, sample))

        page.press("Enter", "Enter")
        wait_for_key_wait(page)
        page.press("Space", " ")  # closes the first message: the game runs
        time.sleep(1)
        playing = main_thread_share(page, sample)
        print("a game, the player idle: %.2f %% of one core" % playing)
        page.press("Escape", "Escape")
        page.close()
    finally:
        browser.close()
        server.close()
    size = sum(os.path.getsize(os.path.join(site, n)) for n in os.listdir(site))
    print("the site: %.0f KiB in %d files" % (size / 1024, len(os.listdir(site))))
    values = os.environ.get("ORV_FIGURES_VALUES")
    if values:
        with open(values, "w") as f:
            f.write("web_first_frame=%.0f\nweb_menu=%.2f\nweb_playing=%.2f\nweb_site_kib=%.0f\n"
                    % (first_frame, menu, playing, size / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
