#!/usr/bin/python3
"""The game's tab among others: the home page opens in a new tab and the game goes on once it
is back in front; a hidden tab draws and ticks no more, and the game goes on where it was."""

import sys

import runner
from devtools import wait_until
from game_page import require
from play import Play


def error_box_shows(ctx):
    """The canvas shows a picture that is neither the menu nor the game screen: the error box
    about the blocked tab."""
    shown = wait_until(lambda: ctx.page.shown().info and ctx.page.shown(), deadline=30)
    return shown and shown.window is None


def home_page_blocked(ctx):
    """A browser that blocks the home page's tab: the error box says so; Enter closes it and
    the start menu answers."""
    if not ctx.options.home_page:
        raise runner.Skip("the program was built without a home page")
    require(error_box_shows(ctx), "no error box about the blocked tab")
    ctx.save(ctx.tab.screenshot(), "error-box")
    Play(ctx).choose(2)


@runner.browser_args("--disable-popup-blocking")
def home_page_tab(ctx):
    """A browser that lets the page open tabs: the home page opens in a new tab with the start
    menu; closed again, the game's tab in front, the menu answers."""
    if not ctx.options.home_page:
        raise runner.Skip("the program was built without a home page")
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
    # A page of the program's own lies beside the game's page; a full address stays as it is.
    home = ctx.options.home_page
    want = home if "://" in home else ctx.site.url + home
    require(url == want, "the new tab shows %r, not the home page %r" % (url, want))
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
    ("home_page_blocked", home_page_blocked),
    ("home_page_tab", home_page_tab),
    ("hidden_tab_stops_ticks", hidden_tab_stops_ticks),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
