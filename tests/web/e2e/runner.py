"""Runs the cases of a test script: each case gets the site served on a free port of
127.0.0.1 and a fresh headless Chromium with the game's page open in a tab of 1024 x 768.

    <script> --site DIR --pictures DIR [--native PROGRAM] [--server PROGRAM]
             [--tls-front PROGRAM] [--home-page URL] [--out DIR] [--axe FILE] [CASE ...]

Without case names every case of the script runs. Cases of online play have the site served
by tessarin-server (--server), which also keeps their rooms; the proxied ones by two instances
sharing their rooms through Redis behind nginx ending TLS (--tls-front starts nginx). Exit status 0 when all passed, 77 when all
were skipped, 1 otherwise."""

import argparse
import os
import sys
import traceback

from desktop import ServerSite
from devtools import Browser, Site
from game_page import GamePage
from proxied_site import ProxiedSite

SKIPPED = 77


class Skip(Exception):
    pass


class Context:
    def __init__(self, options, site, browser, tab, page, name):
        self.options = options
        self.site = site
        self.browser = browser
        self.tab = tab
        self.page = page
        self.name = name

    def save(self, image, what):
        """Keeps a picture in the output folder, for a look at what the test saw."""
        if self.options.out:
            os.makedirs(self.options.out, exist_ok=True)
            image.save(os.path.join(self.options.out, "%s-%s.png" % (self.name, what)))


def open_game(browser, site, viewport=(1024, 768), touch=False, scale=1, mobile=False):
    tab = browser.attach(browser.targets()[0]["targetId"])
    tab.set_viewport(*viewport, scale=scale, mobile=mobile, touch=touch)
    # The headless window never has the system's focus; the page behaves as if it had.
    tab.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
    page = GamePage(tab, site.url)
    page.open()
    return tab, page


def main(cases):
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--native", default="")
    # A program the desktop program is started through: Wine's runner for the Windows one.
    parser.add_argument("--desktop-runner", default="")
    parser.add_argument("--server", default="")
    parser.add_argument("--tls-front", default="")
    parser.add_argument("--home-page", default="")
    parser.add_argument("--out", default="")
    # axe-core's script (axe.min.js), for the accessibility audit.
    parser.add_argument("--axe", default="")
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()
    chosen = options.names or [name for name, _ in cases]
    table = dict(cases)
    failed = skipped = 0
    for name in chosen:
        if name not in table:
            print("unknown case %s" % name)
            return 1
        case = table[name]
        if getattr(case, "online", False) and not options.server:
            skipped += 1
            print("SKIP %s: no tessarin-server given (--server)" % name)
            continue
        if getattr(case, "proxied", False) and not options.tls_front:
            skipped += 1
            print("SKIP %s: no helper for nginx in front given (--tls-front)" % name)
            continue
        try:
            if getattr(case, "proxied", False):
                site = ProxiedSite(options.server, options.site, options.tls_front)
            elif getattr(case, "online", False):
                site = ServerSite(options.server, options.site)
            else:
                site = Site(options.site)
        except Exception:
            # The servers the case needs did not start: the case fails with their reason.
            failed += 1
            print("FAIL %s: its site did not start" % name)
            traceback.print_exc(file=sys.stdout)
            continue
        log = os.path.join(options.out, name + "-chromium.log") if options.out else None
        if log:
            os.makedirs(options.out, exist_ok=True)
        try:
            with Browser(log_path=log,
                         extra_args=tuple(getattr(case, "browser_args", ())) +
                         tuple(getattr(site, "browser_args", ()))) as browser:
                screen = getattr(case, "screen", None) or {
                    "viewport": (1024, 768), "touch": getattr(case, "touch", False)}
                tab, page = open_game(browser, site, **screen)
                context = Context(options, site, browser, tab, page, name)
                try:
                    case(context)
                    print("PASS %s" % name)
                except Skip as why:
                    skipped += 1
                    print("SKIP %s: %s" % (name, why))
                except Exception:
                    failed += 1
                    print("FAIL %s" % name)
                    traceback.print_exc(file=sys.stdout)
                    try:
                        context.save(tab.screenshot(), "failed")
                    except Exception:
                        pass
        finally:
            site.close()
        sys.stdout.flush()
    if failed:
        return 1
    if skipped == len(chosen):
        return SKIPPED
    return 0


def touch_case(function):
    """Marks a case that runs on a touch screen (touch events, the page's touch controls)."""
    function.touch = True
    return function


def on_screen(width, height, scale=1, mobile=False, touch=False):
    """Marks a case that runs on a screen of width x height CSS pixels at a device pixel
    ratio: a phone's or a tablet's (mobile, touch) or a desktop's."""
    def mark(function):
        function.screen = {"viewport": (width, height), "scale": scale, "mobile": mobile,
                           "touch": touch}
        function.touch = touch
        return function
    return mark


def online_case(function):
    """Marks a case of online play: the site comes from tessarin-server, which also keeps the
    rooms (ctx.site.address is its host:port)."""
    function.online = True
    return function


def proxied_online_case(function):
    """Marks a case of online play over https and wss://: nginx in front of two instances
    sharing their rooms through Redis (ctx.site is a ProxiedSite: its address is
    wss://localhost:PORT, its certificate the one the desktop program must trust)."""
    function.online = True
    function.proxied = True
    return function


def browser_args(*args):
    """Marks a case that starts the browser with these command-line switches."""
    def mark(function):
        function.browser_args = args
        return function
    return mark
