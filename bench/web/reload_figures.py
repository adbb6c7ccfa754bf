#!/usr/bin/python3
"""How long a reload in the middle of an online game takes to bring the game back on both
screens: a phone's page (390 x 844 at a pixel ratio of 3, touch) in headless Chromium joins the
desktop program's game (in Xvfb) through tessarin-server on 127.0.0.1, both play a turn, and
the phone's page reloads again and again; each time from the reload until the page shows the
board as it was, the desktop no longer tells of the lost line and both show the same names and
scores. Prints each time, the median and the slowest; judges nothing.

    bench/web/reload_figures.py [--build build-web] [--reloads 10]

Run it with Debian's Python on a web build with the tests (bash scripts/web/test.sh makes
one, with build-web-host/ beside it)."""

import argparse
import os
import statistics
import sys
import types

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..")
sys.path.insert(0, os.path.join(root, "tests", "web", "e2e"))

from desktop import ServerSite  # noqa: E402
from devtools import Browser  # noqa: E402
from reload_test import PHONE, one_turn_each, reload_phone, started  # noqa: E402
from runner import open_game  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build-web"))
    parser.add_argument("--host", default=os.path.join(root, "build-web-host"))
    parser.add_argument("--reloads", type=int, default=10)
    args = parser.parse_args()
    options = types.SimpleNamespace(
        native=os.path.join(args.host, "app", "tessarin"),
        pictures=os.path.join(args.host, "assets", "pictures"),
        desktop_runner="", out="")
    site = ServerSite(os.path.join(args.host, "server", "tessarin-server"),
                      os.path.join(args.build, "app"))
    try:
        with Browser() as browser:
            tab, page = open_game(browser, site, **PHONE)
            ctx = types.SimpleNamespace(options=options, site=site, browser=browser, tab=tab,
                                        page=page, save=lambda image, what: None)
            desktop, side, play, game, _ = started(ctx)
            with desktop:
                times = []
                for i in range(args.reloads):
                    game, seconds = reload_phone(ctx, side, play)
                    times.append(seconds)
                    print("reload %2d: %5.0f ms" % (i + 1, 1000 * seconds))
                    if i % 3 == 2:  # play on now and then: a game that goes on, reloaded
                        one_turn_each(play, game, side, i)
                print("reload to the game back on both screens, %d reloads: median %.0f ms, "
                      "slowest %.0f ms" % (len(times), 1000 * statistics.median(times),
                                           1000 * max(times)))
    finally:
        site.close()


if __name__ == "__main__":
    main()
