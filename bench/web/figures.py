#!/usr/bin/python3
"""The browser program's figures, printed as tables:
  - each file of the site, plain and compressed (gzip -9), and the whole site;
  - the time from the page's start to the first frame of the start menu in headless Chromium
    (a fresh profile each run, the site served on 127.0.0.1);
  - the CPU of all the browser's processes (utime + stime of its process group) over a span
    while the start menu shows, while a game runs, with the game's tab hidden, and for a bare
    SDL loop that presents a whole 800 x 600 frame at every display refresh, in one browser run.

    bench/web/figures.py [--build build-web] [--seconds 10] [--starts 3]

Run it with Debian's Python (its websocket and PIL modules) on a web build with the
benchmarks (bash scripts/web/test.sh makes one). The menu is the first picture: the page shows
the home page's link, nothing opens by itself."""

import argparse
import gzip
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "web", "e2e"))

from devtools import Browser, Site, wait_until  # noqa: E402
from game_page import GamePage, ONE, START, GREEN  # noqa: E402

# What a first visit downloads: the page, the program, its data, the worker that keeps them,
# the manifest and the page icon (about.html only when the player opens it).
SITE_FILES = ["index.html", "tessarin.js", "tessarin.wasm", "tessarin.data",
              "service-worker.js", "manifest.webmanifest", "icons/tessarin.svg"]


def sizes(site):
    print("%-16s %12s %12s" % ("file", "bytes", "gzip -9"))
    total = total_gz = 0
    for name in SITE_FILES:
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, 9))
        total += len(data)
        total_gz += packed
        print("%-16s %12d %12d" % (name, len(data), packed))
    print("%-16s %12d %12d" % ("whole site", total, total_gz))


def open_page(browser, url):
    tab = browser.attach(browser.targets()[0]["targetId"])
    tab.set_viewport(1024, 768)
    tab.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
    page = GamePage(tab, url)
    page.open()
    return tab, page


def to_menu(tab, page):
    """The start menu once shown."""
    shown = wait_until(lambda: (lambda s: s if s.window == "menu" else None)(page.shown()),
                       deadline=60, poll=0.05)
    if not shown:
        raise RuntimeError("the start menu did not show")
    return shown


def first_frames(site_url, starts):
    print("\ntime to the first frame of the start menu (ms from the page's start)")
    for run in range(starts):
        with Browser() as browser:
            tab, page = open_page(browser, site_url)
            stats = wait_until(lambda: (page.stats() or {}).get("firstMenuFrame"), deadline=60)
            first = page.stats()
            print("  run %d: first frame %s, first menu frame %s"
                  % (run + 1, _ms(first and first["firstFrame"]), _ms(stats)))


def _ms(value):
    return "-" if value is None else "%.0f" % value


def cpu_over(browser, seconds):
    start_cpu = browser.cpu_seconds()
    start = time.monotonic()
    time.sleep(seconds)  # the span measured
    used = browser.cpu_seconds() - start_cpu
    return 100.0 * used / (time.monotonic() - start)


def frames_over(page, seconds):
    before = page.frames()
    time.sleep(seconds)
    return page.frames() - before


def cpu(site_url, bare_url, seconds):
    print("\nCPU of all the browser's processes over %g s (%% of one core)" % seconds)
    rows = []
    with Browser() as browser:
        tab, page = open_page(browser, "about:blank")
        rows.append(("about:blank", cpu_over(browser, seconds)))
        page.url = site_url
        page.open()
        menu = to_menu(tab, page)
        # The browser's compiler and caches settle after the start.
        time.sleep(3)
        frames = page.frames()
        rows.append(("start menu", cpu_over(browser, seconds)))
        menu_frames = page.frames() - frames

        page.click(menu, ONE)
        wait_until(lambda: page.pixels(menu, [(362, 370)])[0] == GREEN)
        page.click(menu, START)
        page.wait_for_window("game")
        frames = page.frames()
        rows.append(("playing (game screen)", cpu_over(browser, seconds)))
        played_frames = page.frames() - frames

        other = browser.new_tab()
        browser.call("Target.activateTarget", {"targetId": other.target_id})
        wait_until(lambda: tab.evaluate("document.visibilityState") == "hidden")
        rows.append(("game tab hidden", cpu_over(browser, seconds)))
        # The tab in front shows the bare loop; the game's goes.
        tab.close()
        other.set_viewport(1024, 768)
        bare_page = GamePage(other, bare_url)
        bare_page.open()
        wait_until(lambda: bare_page.frames() > 0, deadline=60)
        frames = bare_page.frames()
        rows.append(("bare SDL loop", cpu_over(browser, seconds)))
        bare_frames = bare_page.frames() - frames
    for name, value in rows:
        print("  %-24s %6.1f %%" % (name, value))
    print("  frames drawn: start menu %d, playing %d, bare loop %d (in %g s each)"
          % (menu_frames, played_frames, bare_frames, seconds))
    playing = rows[2][1]
    loop = rows[4][1]
    if loop > 0:
        print("  playing / bare loop: %.2f" % (playing / loop))


def main():
    root = os.path.normpath(os.path.join(here, "..", ".."))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build-web"))
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--starts", type=int, default=3)
    options = parser.parse_args()
    site = os.path.join(options.build, "app")
    bare = os.path.join(options.build, "bench", "web")
    sizes(site)
    site_server = Site(site)
    bare_server = Site(bare)
    try:
        first_frames(site_server.url, options.starts)
        cpu(site_server.url, bare_server.url + "bare_loop.html", options.seconds)
    finally:
        site_server.close()
        bare_server.close()


if __name__ == "__main__":
    main()
