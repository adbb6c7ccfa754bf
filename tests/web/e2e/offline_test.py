#!/usr/bin/python3
"""The site as an app that keeps itself: after a first visit a second one plays without a
network, every request answered; an update of the site is fetched in the background and takes
over whole at the next start, while a page already open keeps every file of its own version."""

import base64
import contextlib
import hashlib
import os
import re
import shutil
import sys
import tempfile
import types

import runner
from devtools import Site, wait_until
from game_page import GamePage, require
from play import Play

KEPT = """(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const names = (await caches.keys()).filter((name) => name.startsWith("tessarin-"));
    const sizes = await Promise.all(names.map(async (name) =>
        (await (await caches.open(name)).keys()).length));
    return {active: !!(registration && registration.active
                       && registration.active.state === "activated"),
            installing: !!(registration && registration.installing),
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
    # The look for a newer version that the first visit began is over too (the browser runs
    # them one after another), so that a later change of the site is seen by a later start.
    ctx.tab.evaluate("navigator.serviceWorker.getRegistration().then((r) => r.update())")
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


@contextlib.contextmanager
def served_copy(ctx):
    """A copy of the built site in a scratch folder, served, with the page pointed at it; the
    server stopped and the folder gone afterwards. Yields the folder and the server."""
    folder = tempfile.mkdtemp(prefix="tessarin-site-")
    site = None
    try:
        shutil.copytree(ctx.options.site, folder, dirs_exist_ok=True)
        site = Site(folder)
        ctx.page.url = site.url
        yield folder, site
    finally:
        if site:
            site.close()
        shutil.rmtree(folder, ignore_errors=True)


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
    """The site updated while it is kept: the start that finds the update plays the kept
    version while the new one is fetched; the next start is the new one, page and program, and
    the old one is gone."""
    with served_copy(ctx) as (folder, _):
        play = Play(ctx)
        ctx.page.open()
        play.menu()
        wait_until_kept(ctx)

        _publish_update(folder)
        new, _ = _version(folder)
        mark = "!!document.querySelector('meta[name=site-mark]')"
        ctx.page.open()
        play.menu()
        require(not ctx.tab.evaluate(mark), "the start that found the update runs it at once")
        installed(ctx.tab, folder)

        ctx.page.open()
        play.menu()
        require(ctx.tab.evaluate(mark), "the start after the update arrived shows the old page")
        program = ctx.tab.evaluate("fetch('tessarin.js').then((r) => r.text())")
        require(program.endswith("// site 2\n"), "the updated page runs the old program")
        state = cache_state(ctx.tab, {new})
        require(set(state["caches"]) == {new},
                "the old version is still kept beside the new one: %s" % state)
        Play(ctx).choose(2)


def _version(folder):
    """The version the worker in the folder keeps: its cache's name and each file's SHA-256."""
    with open(os.path.join(folder, "service-worker.js"), encoding="utf-8") as f:
        text = f.read()
    cache = re.search(r'const CACHE = "([^"]+)"', text)
    require(cache, "the worker names no cache of its version")
    files = dict(re.findall(r'\["([^"]+)", "([0-9a-f]{64})"\]', text))
    require("index.html" in files and "tessarin.js" in files, "the worker lists no site")
    return cache.group(1), files


class _Start:
    """A page of the site started in a tab of its own, whose every response is recorded."""

    def __init__(self, ctx, url):
        self.ctx = ctx
        self.tab = ctx.browser.new_tab()
        self.tab.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
        self.tab.call("Network.enable", {"maxTotalBufferSize": 200 << 20,
                                         "maxResourceBufferSize": 50 << 20})
        self.url = url
        self.page = GamePage(self.tab, url)
        self.page.open()
        Play(types.SimpleNamespace(page=self.page, tab=self.tab, options=ctx.options)).menu()
        # What the page asked for after its start, as it read it; the browser's events until
        # then (None: all).
        self.fetched = []
        self.loaded = None

    def fetch_all(self, names):
        """The page asks for every file of the site again (as it asks for a face when a name
        needs one); it then holds what came."""
        self.ctx.browser.pump()
        self.loaded = len(self.ctx.browser.events)
        self.fetched = self.tab.evaluate("""Promise.all(%r.map(async (name) => {
            const body = await (await fetch(name)).arrayBuffer();
            const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", body));
            return [name, Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("")];
        }))""" % sorted(names))

    def got(self):
        """Each file of the site the page now shown got (a page that started again is the
        last start), with the SHA-256 of what came: [(name, sha256, whether it is the page's
        document)]."""
        browser = self.ctx.browser
        browser.pump()
        # What the page loaded at its start, as the browser saw it arrive; what it asked for
        # later, as the page read it.
        received = [e["params"] for e in browser.events[:self.loaded]
                    if e.get("sessionId") == self.tab.session
                    and e.get("method") == "Network.responseReceived"
                    and e["params"]["response"]["url"].startswith(self.url)]
        starts = [i for i, params in enumerate(received) if params["type"] == "Document"]
        responses = {params["requestId"]: params for params in received[starts[-1]:]} \
            if starts else {}

        def done():
            browser.pump()
            ended = {e["params"]["requestId"] for e in browser.events
                     if e.get("sessionId") == self.tab.session
                     and e.get("method") in ("Network.loadingFinished", "Network.loadingFailed")}
            return set(responses) <= ended
        require(wait_until(done, deadline=60), "the page's downloads did not end")
        found = []
        for request, params in responses.items():
            body = self.tab.call("Network.getResponseBody", {"requestId": request})
            data = (base64.b64decode(body["body"]) if body["base64Encoded"]
                    else body["body"].encode("utf-8"))
            url = params["response"]["url"]
            name = url[len(self.url):].split("?")[0] or "index.html"
            found.append((name, hashlib.sha256(data).hexdigest(), params["type"] == "Document"))
        return found + [(name, sha, False) for name, sha in self.fetched]


def _one_version(start, versions):
    """The version (of `versions`: {cache: files}) every file the page got belongs to."""
    got = start.got()
    page = [sha for _, sha, document in got if document]
    require(len(page) == 1, "the page's document was not seen: %s" % got)
    own = [cache for cache, files in versions.items() if files["index.html"] == page[0]]
    require(own, "the page is of no version the site had")
    files = versions[own[0]]
    other = {name: [cache for cache, listed in versions.items() if listed.get(name) == sha]
             for name, sha, _ in got if name in files and files[name] != sha}
    require(not other, "a page of version %s got files of another version (half old, half "
            "new): %s" % (own[0], ", ".join("%s (%s)" % (name, " ".join(caches) or "neither")
                                            for name, caches in sorted(other.items()))))
    require(len({name for name, _, _ in got} & set(files)) >= 4,
            "the page got too few of the site's files to tell: %s" % got)
    return own[0]


def installed(tab, folder):
    """Waits until the version the folder's worker lists is installed: its cache holds every
    file, and no version is being installed."""
    cache, files = _version(folder)

    def done():
        state = tab.evaluate(KEPT)
        return (cache in state["caches"] and not state["installing"]
                and state["files"][state["caches"].index(cache)] >= len(files))
    require(wait_until(done, deadline=120, poll=0.25),
            "the version %s was never installed: %s" % (cache, tab.evaluate(KEPT)))


def cache_state(tab, want):
    """Waits until the kept versions' caches are `want` (a set); the state seen last when they
    are not."""
    state = wait_until(lambda: (lambda k: k if set(k["caches"]) == want else None)(
        tab.evaluate(KEPT)), deadline=120, poll=0.25)
    return state or tab.evaluate(KEPT)


def pages_stay_whole(ctx):
    """Version B of the site published while a page of version A is open: a page started before
    B took over plays A to its end, every file it gets after the takeover A's too; a page
    started after the takeover is B, whole; A's cache stays while a page of A is open and goes
    once none is."""
    with served_copy(ctx) as (folder, site):
        ctx.page.open()
        Play(ctx).menu()
        wait_until_kept(ctx)
        old, old_files = _version(folder)

        _publish_update(folder)
        new, new_files = _version(folder)
        versions = {old: old_files, new: new_files}
        # Started while the site still answers with A; B is fetched meanwhile.
        before = _Start(ctx, site.url)
        installed(ctx.tab, folder)
        # Started once B is installed, whether or not the browser has let B's worker take over
        # yet: B.
        after = _Start(ctx, site.url)
        taken = wait_until(lambda: (lambda k: k if k["active"] and not k["waiting"] and new in
                                    k["caches"] else None)(after.tab.evaluate(KEPT)),
                           deadline=120, poll=0.25)
        require(taken, "B never took over: %s" % after.tab.evaluate(KEPT))
        # B is in charge of every page now; the page started with A asks for its files again.
        before.fetch_all(old_files)
        require(_one_version(before, versions) == old, "the page started before B is not A")
        after.fetch_all(new_files)
        require(_one_version(after, versions) == new, "the page started after B came is not B")
        state = kept(ctx)
        require(set(state["caches"]) == {old, new},
                "A's cache is not kept beside B's while pages of A are open: %s" % state)

        # No page of A remains: only B is kept, and a start is B.
        for start in (before, after):
            start.tab.close()
            require(wait_until(lambda: all(t["targetId"] != start.tab.target_id
                                           for t in ctx.browser.targets()), deadline=30),
                    "a closed tab stays open")
        ctx.page.open()
        Play(ctx).menu()
        state = cache_state(ctx.tab, {new})
        require(set(state["caches"]) == {new},
                "A's cache is still kept with no page of A open: %s" % state)
        last = _Start(ctx, site.url)
        require(_one_version(last, versions) == new, "a start after the update is not B")


CASES = [
    ("second_visit_offline", second_visit_offline),
    ("update_at_next_start", update_at_next_start),
    ("pages_stay_whole", pages_stay_whole),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
