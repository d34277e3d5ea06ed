"""The frame that the page's checks in a real browser share (browser_test.py,
world_test.py): the command line `SCRIPT SITE FIRST SECOND CHECK`, the
site that must be built, a browser of its own for the check, a check
skipped with its reason (exit status 77) and a failed one.

Imported before devtools: without Debian's python3-websocket, the
DevTools client's, the script exits as skipped, saying so."""

import os
import sys

SKIPPED = 77

try:
    import devtools
except ImportError as error:  # python3-websocket is missing
    print("SKIPPED: the DevTools client needs Debian's python3-websocket (%s)" % error)
    sys.exit(SKIPPED)


class Skipped(Exception):
    """A check that cannot run here, and why."""


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main(usage, checks, run):
    """Runs the check the command line names, `run(browser, site, first,
    second, check)` with the three paths made absolute, in a browser of
    its own that is closed after it. Returns the exit status: 0 passed,
    2 a wrong command line, SKIPPED where the site is not built, no
    browser starts, or the check raised Skipped; a failed check raises."""
    if len(sys.argv) != 5 or sys.argv[4] not in checks:
        print("usage: %s\n  CHECK: %s" % (usage, " ".join(checks)), file=sys.stderr)
        return 2
    site, first, second = (os.path.abspath(a) for a in sys.argv[1:4])
    name = sys.argv[4]
    if not os.path.exists(os.path.join(site, "orvantis.wasm")):
        print("SKIPPED: the site is not built (scripts/web.sh builds it; it needs Debian's "
              "emscripten): %s" % site)
        return SKIPPED
    try:
        browser = devtools.Browser()
    except devtools.BrowserUnavailable as reason:
        print("SKIPPED: %s" % reason)
        return SKIPPED
    try:
        run(browser, site, first, second, name)
    except Skipped as reason:
        print("SKIPPED: %s" % reason)
        return SKIPPED
    finally:
        browser.close()
    print("%s: passed" % name)
    return 0
