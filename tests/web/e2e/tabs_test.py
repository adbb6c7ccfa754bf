#!/usr/bin/python3
"""The game's tab among others: the player arrives at the start menu (no box, no tab opened by
itself), the home page's link opens it in a new tab at the player's click and the game goes on
once it is back in front; a hidden tab draws and ticks no more, and the game goes on where it
was."""

import sys

import runner
from devtools import wait_until
from game_page import require
from play import Play


def home_page_link(ctx):
    """The page's own link to the home page once the program has shown it: its address and
    the CSS point at its middle."""
    return wait_until(lambda: ctx.tab.evaluate("""(() => {
        const a = document.getElementById("home-page");
        if (!a || a.hidden || a.offsetParent === null) return null;
        const r = a.getBoundingClientRect();
        return {href: a.href, text: a.textContent, x: r.left + r.width / 2,
                y: r.top + r.height / 2};
    })()"""), deadline=30)


def other_pages(ctx):
    return [t for t in ctx.browser.targets()
            if t["type"] == "page" and t["targetId"] != ctx.tab.target_id]


def arrival(ctx):
    """A player lands on the start menu: the first picture is the menu, no tab opens by
    itself, and the header shows the home page's link plainly."""
    Play(ctx).menu()
    stats = ctx.page.stats()
    require(stats["firstFrame"] == stats["firstMenuFrame"],
            "the first picture on the canvas was not the start menu (%s)" % stats)
    if ctx.options.home_page:
        link = home_page_link(ctx)
        require(link, "the page shows no link to the home page")
        home = ctx.options.home_page
        want = home if "://" in home else ctx.site.url + home
        require(link["href"] == want, "the link leads to %r, not %r" % (link["href"], want))
    require(not other_pages(ctx), "a tab opened by itself: %s" % other_pages(ctx))
    Play(ctx).choose(2)


def home_page_tab(ctx):
    """The player's own click on the link opens the home page in a new tab (no pop-up
    blocker stops it); back in the game's tab, the menu answers."""
    if not ctx.options.home_page:
        raise runner.Skip("the program was built without a home page")
    Play(ctx).menu()
    link = home_page_link(ctx)
    require(link, "the page shows no link to the home page")
    ctx.tab.click(link["x"], link["y"])
    opened = ctx.browser.wait_event(
        lambda e: e.get("method") == "Target.targetCreated"
        and e["params"]["targetInfo"]["type"] == "page"
        and e["params"]["targetInfo"]["targetId"] != ctx.tab.target_id, timeout=30)
    require(opened, "no new tab opened")
    target = opened["params"]["targetInfo"]["targetId"]
    # The address shows once the tab has started loading it.
    url = wait_until(lambda: next((t["url"] for t in ctx.browser.targets()
                                   if t["targetId"] == target and t["url"]
                                   and t["url"] != "about:blank"), None))
    require(url == link["href"], "the new tab shows %r, not the home page %r"
            % (url, link["href"]))
    ctx.browser.call("Target.closeTarget", {"targetId": target})
    ctx.tab.bring_to_front()
    Play(ctx).choose(2)


def hidden_tab_stops_ticks(ctx):
    """Another tab in front hides the game's: no frame is drawn while hidden (the pointer's
    pulse would draw some every few ticks); back in front the game goes on where it was."""
    play = Play(ctx)
    game, board = play.start(play.choose(2))
    before = play.settled(game)
    # A page that emulates having the focus counts as shown.
    ctx.tab.call("Emulation.setFocusEmulationEnabled", {"enabled": False})
    other = ctx.browser.new_tab()
    ctx.browser.call("Target.activateTarget", {"targetId": other.target_id})
    require(wait_until(lambda: ctx.tab.evaluate("document.visibilityState") == "hidden"),
            "the game's tab did not go to the background")
    frames = ctx.page.frames()
    require(not wait_until(lambda: ctx.page.frames() != frames, deadline=1.0),
            "the hidden tab went on drawing (%d frames)" % (ctx.page.frames() - frames))
    other.close()
    ctx.tab.bring_to_front()
    ctx.tab.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
    require(wait_until(lambda: ctx.tab.evaluate("document.visibilityState") == "visible"),
            "the game's tab did not come back")
    after = play.settled(game)
    require(after == before, "the board changed while hidden:\n%r\n%r" % (before, after))
    seen, moved = play.hold(game, after, "Right", 1)
    require(moved.pointer != after.pointer, "the game does not go on after the tab came back")


CASES = [
    ("arrival", arrival),
    ("home_page_tab", home_page_tab),
    ("hidden_tab_stops_ticks", hidden_tab_stops_ticks),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
