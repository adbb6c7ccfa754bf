#!/usr/bin/python3
"""The site as an app that keeps itself: after a first visit a second one plays without a
network, every request answered; an update of the site is fetched in the background and takes
over whole at the next start."""

import hashlib
import os
import re
import shutil
import sys
import tempfile

import runner
from devtools import Site, wait_until
from game_page import require
from play import Play

KEPT = """(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const names = (await caches.keys()).filter((name) => name.startsWith("tessarin-"));
    const sizes = await Promise.all(names.map(async (name) =>
        (await (await caches.open(name)).keys()).length));
    return {active: !!(registration && registration.active
                       && registration.active.state === "activated"),
            waiting: !!(registration && registration.waiting),
            controlled: !!navigator.serviceWorker.controller, caches: names, files: sizes};
})()"""


def kept(ctx):
    return ctx.tab.evaluate(KEPT)


def wait_until_kept(ctx):
    """The first visit's page controlled by an active worker whose cache holds the site."""
    state = wait_until(lambda: (lambda k: k if k["active"] and k["controlled"] and k["files"]
                                and min(k["files"]) >= 10 else None)(kept(ctx)), deadline=60)
    require(state, "the site was not kept for play without a network: %s" % kept(ctx))
    return state


def failed_requests(ctx):
    ctx.browser.pump()
    return [e["params"] for e in ctx.browser.events
            if e.get("method") == "Network.loadingFailed"]


def second_visit_offline(ctx):
    """Loaded once, the server stopped, loaded again: the menu and a game, no request
    failing."""
    play = Play(ctx)
    play.menu()
    first = ctx.page.stats()["firstMenuFrame"]
    wait_until_kept(ctx)
    ctx.site.close()
    ctx.tab.call("Network.enable")
    ctx.page.open()
    menu = play.menu()
    second = ctx.page.stats()["firstMenuFrame"]
    print("  first visit: the menu after %.0f ms; second, offline: %.0f ms" % (first, second))
    game, board = play.start(play.choose(2))
    seen, after = play.hold(game, board, "Right", 1)
    board = play.take(game, after)
    require(board.value[after.pointer] == 0, "the take offline\n%r" % board)
    failures = failed_requests(ctx)
    require(not failures, "requests failed offline: %s" % failures)


def _publish_update(folder):
    """A new build of the site: the page and the program changed, and the worker lists their
    new contents under a new version."""
    page = os.path.join(folder, "index.html")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    with open(page, "w", encoding="utf-8") as f:
        f.write(text.replace("<title>", '<meta name="site-mark" content="2">\n<title>', 1))
    with open(os.path.join(folder, "tessarin.js"), "a", encoding="utf-8") as f:
        f.write("\n// site 2\n")
    worker = os.path.join(folder, "service-worker.js")
    with open(worker, encoding="utf-8") as f:
        text = f.read()
    for name in ("index.html", "tessarin.js"):
        with open(os.path.join(folder, name), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        text, count = re.subn(r'\["%s", "[0-9a-f]+"\]' % re.escape(name),
                              '["%s", "%s"]' % (name, digest), text)
        require(count == 1, "the worker does not list %s" % name)
    text, count = re.subn(r'"tessarin-([0-9a-f]+)"', r'"tessarin-\g<1>2"', text)
    require(count == 1, "the worker names no cache of its version")
    with open(worker, "w", encoding="utf-8") as f:
        f.write(text)


def update_at_next_start(ctx):
    """The site updated while it is kept: the start that finds the update still plays the kept
    version while the new one is fetched; the next start asks the new one to take over, and
    the new one then plays, page and program, the old one gone."""
    folder = tempfile.mkdtemp(prefix="tessarin-site-")
    site = None
    try:
        shutil.copytree(ctx.options.site, folder, dirs_exist_ok=True)
        site = Site(folder)
        ctx.page.url = site.url
        play = Play(ctx)
        ctx.page.open()
        play.menu()
        old = wait_until_kept(ctx)["caches"]

        _publish_update(folder)
        mark = "!!document.querySelector('meta[name=site-mark]')"
        ctx.page.open()
        play.menu()
        require(not ctx.tab.evaluate(mark), "the start that found the update runs it at once")
        require(wait_until(lambda: kept(ctx)["waiting"], deadline=60),
                "the update was not fetched: %s" % kept(ctx))

        # The next start asks it to take over; the browser may hold the old version a while
        # (the old one then plays that start), and the start after that is the new one.
        for _ in range(3):
            ctx.page.open()
            play.menu()
            if ctx.tab.evaluate(mark):
                break
            require(wait_until(lambda: not kept(ctx)["waiting"], deadline=60),
                    "the update never took over: %s" % kept(ctx))
        require(ctx.tab.evaluate(mark), "three starts after the update still show the old page")
        program = ctx.tab.evaluate("fetch('tessarin.js').then((r) => r.text())")
        require(program.endswith("// site 2\n"), "the updated page runs the old program")
        now = wait_until(lambda: (lambda k: k if k["caches"] != old and len(k["caches"]) == 1
                                  else None)(kept(ctx)), deadline=30)
        require(now, "the old version is still kept beside the new one: %s" % kept(ctx))
        Play(ctx).choose(2)
    finally:
        if site:
            site.close()
        shutil.rmtree(folder, ignore_errors=True)


CASES = [
    ("second_visit_offline", second_visit_offline),
    ("update_at_next_start", update_at_next_start),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
