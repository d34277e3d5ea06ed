#!/usr/bin/env python3
"""The world hall of fame's page in a real browser: Debian's chromium,
headless, on a phone's screen, reading the page of the real server of the
build with runs recorded on the headless host and verified by the real
game. The table shows the runs in their order with their names as given
(an HTML tag and HTML's own characters shown as text, nothing of them run),
its style is let through by the page's Content-Security-Policy, it fits
the phone's width, and each run's watch link points at the browser build's
page: /play/?watch=ID.

  page_test.py SERVER GAME RECORD_RUN

Exits 77 (skipped) with the reason when no browser can start."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

SKIPPED = 77
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
try:
    import devtools
except ImportError as error:  # python3-websocket is missing
    print("SKIPPED: the DevTools client needs Debian's python3-websocket (%s)" % error)
    sys.exit(SKIPPED)

NAMES = ["<img src=x>", "\"'&amp;", "\u00c5ke"]

ROWS = """[...document.querySelectorAll('tbody tr')].map(r => ({
  cells: [...r.querySelectorAll('td')].map(td => td.textContent),
  href: r.querySelector('a.watch').getAttribute('href')}))"""


def main():
    server_binary, game, record_run = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="orv-page-")
    server = None
    browser = None
    failures = []
    try:
        runs = []
        for i, args in enumerate([["--aimed"], ["--esc-after", "3000"], ["--esc-after", "3500"]]):
            path = os.path.join(work, "run%d.rec" % i)
            subprocess.run([record_run, path] + args, check=True)
            runs.append(open(path, "rb").read())
        server = subprocess.Popen([server_binary, "--listen", "127.0.0.1:0", "--state",
                                   os.path.join(work, "state"), "--game", game],
                                  stdout=subprocess.PIPE, text=True)
        match = re.search(r"listening on (http://127\.0\.0\.1:\d+/)", server.stdout.readline())
        if not match:
            raise AssertionError("the server did not start")
        url = match.group(1)
        ids = []
        for name, run in zip(NAMES, runs):
            request = urllib.request.Request(url + "api/v1/runs?name=" + urllib.parse.quote(name),
                                             data=run, method="POST")
            with urllib.request.urlopen(request) as answer:
                ids.append(json.load(answer)["id"])

        try:
            browser = devtools.Browser(window=(390, 844))
        except devtools.BrowserUnavailable as why:
            print("SKIPPED: %s" % why)
            return SKIPPED
        page = browser.page()
        page.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                  deviceScaleFactor=3, mobile=True)
        page.navigate(url)
        page.wait_for("document.readyState === 'complete' && document.querySelectorAll('tbody tr').length > 0",
                      what="the table")
        rows = page.evaluate(ROWS)
        # The aimed run scored and leads; the two of score 0 follow in the
        # order they were sent.
        expected = [(1, NAMES[0], ids[0]), (2, NAMES[1], ids[1]), (3, NAMES[2], ids[2])]
        if len(rows) != len(expected):
            failures.append("the table has %d rows: %s" % (len(rows), rows))
        for row, (rank, name, run_id) in zip(rows, expected):
            if row["cells"][0] != str(rank) or row["cells"][1] != name:
                failures.append("row %d shows %s, not %s" % (rank, row["cells"][:2], name))
            if row["href"] != "/play/?watch=%d" % run_id:
                failures.append("row %d watches %s" % (rank, row["href"]))
        if page.evaluate("document.querySelectorAll('img, script').length") != 0:
            failures.append("a name became an element of the page")
        if page.evaluate("getComputedStyle(document.body).backgroundColor") != "rgb(0, 0, 24)":
            failures.append("the page's style was not applied (its Content-Security-Policy?)")
        if page.evaluate("document.documentElement.scrollWidth > window.innerWidth"):
            failures.append("the table is wider than a phone's screen")
        page.screenshot(os.path.join(work, "page.png"))
        if os.environ.get("ORV_KEEP_SCREENSHOT"):
            shutil.copy(os.path.join(work, "page.png"), os.environ["ORV_KEEP_SCREENSHOT"])
        page.close()
    finally:
        if browser:
            browser.close()
        if server:
            server.terminate()
            server.wait(10)
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
