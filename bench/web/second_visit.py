#!/usr/bin/python3
"""How fast a second visit without a network reaches the start menu: the site served by
tessarin-server on 127.0.0.1 is visited once in headless Chromium until its service worker
keeps it, the server stops, and the page is opened again `--starts` times, each time timed from
the page's start to the first frame of the start menu. Prints each time and the median; judges
nothing.

    bench/web/second_visit.py [--build build-web] [--host build-web-host] [--starts 5]

Run it with Debian's Python on a web build with the tests (bash scripts/web/test.sh makes one,
with build-web-host/ beside it), inside a network namespace of its own like the browser
tests."""

import argparse
import os
import statistics
import sys
import types

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..")
sys.path.insert(0, os.path.join(root, "tests", "web", "e2e"))

from desktop import ServerSite  # noqa: E402
from devtools import Browser, wait_until  # noqa: E402
from game_page import GamePage  # noqa: E402
from offline_test import wait_until_kept  # noqa: E402


def menu_frame(page):
    """Milliseconds from the page's start to its first menu frame, once shown."""
    shown = wait_until(lambda: (page.stats() or {}).get("firstMenuFrame"), deadline=60)
    if not shown:
        raise RuntimeError("the start menu did not show")
    return shown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build-web"))
    parser.add_argument("--host", default=os.path.join(root, "build-web-host"))
    parser.add_argument("--starts", type=int, default=5)
    args = parser.parse_args()
    site = ServerSite(os.path.join(args.host, "server", "tessarin-server"),
                      os.path.join(args.build, "app"))
    with Browser() as browser:
        tab = browser.attach(browser.targets()[0]["targetId"])
        tab.set_viewport(1024, 768)
        page = GamePage(tab, site.url)
        page.open()
        first = menu_frame(page)
        wait_until_kept(types.SimpleNamespace(tab=tab))
        site.close()
        times = []
        for _ in range(args.starts):
            page.open()
            times.append(menu_frame(page))
    print("first visit: first menu frame %.0f ms from the page's start" % first)
    print("second visit without a network: %s ms; median %.0f ms"
          % (", ".join("%.0f" % t for t in times), statistics.median(times)))


if __name__ == "__main__":
    main()
