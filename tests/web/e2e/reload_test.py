#!/usr/bin/python3
"""A seat survives a reload: a phone (390 x 844 CSS pixels at a pixel ratio of 3, touch) joins
the desktop program's game through a real tessarin-server on 127.0.0.1, both play a turn,
and then
  - the phone's page reloads: the desktop tells of the lost line, then both screens show the
    same board, names, scores and series again, and the next move of each shows on both;
  - the old invite link opened in a new tab of the same browser goes back into the seat the
    same way; the old tab, brought back, has stopped and does not take the seat back;
  - the link opened in another browser profile cannot take the seat while it is held: it is
    told the game has two players, and the game goes on.
Each case prints how long the game took to come back on both screens."""

import sys
import time
import types

from PIL import Image

import runner
from devtools import Browser, wait_until
from game_page import GamePage, require
from online_test import (desktop_tells_lost_line, join_desktop_game, open_desktop,
                         require_native, same, side_labels)
from play import Play

PHONE = {"viewport": (390, 844), "scale": 3, "mobile": True, "touch": True}
# How long the game may take to come back on both screens: generous, for a loaded machine;
# the time it took is printed.
BACK_WITHIN = 30


def on_phone(function):
    return runner.online_case(
        runner.on_screen(PHONE["viewport"][0], PHONE["viewport"][1], scale=PHONE["scale"],
                         mobile=True, touch=True)(function))


# The score boxes inside their borders, in side_labels' pixels.
SCORE_BOXES = [(14, 62, 130, 98), (14, 202, 130, 238)]


def labels_differ(a, b):
    """Pixels of two screens' side labels (names, scores, counters) that show something else:
    elsewhere more than two levels apart in a channel (the browser's SDL blends text edges a
    level or two apart from the desktop's), in the score boxes only where one shows a digit
    and the other not. A score of 0 keeps the colour of the score before it, which a page
    that came back into its seat cannot know."""
    a, b = side_labels(a), side_labels(b)
    differing = 0
    for left, top, right, bottom in SCORE_BOXES:
        box_a, box_b = a.crop((left, top, right, bottom)), b.crop((left, top, right, bottom))
        most_a = max(1, max(max(p) for p in box_a.getdata()))
        most_b = max(1, max(max(p) for p in box_b.getdata()))
        for p, q in zip(box_a.getdata(), box_b.getdata()):
            lit_a, lit_b = 4 * max(p), 4 * max(q)
            if ((lit_a >= 3 * most_a and lit_b < most_b) or
                    (lit_b >= 3 * most_b and lit_a < most_a)):
                differing += 1
        black = Image.new("RGB", box_a.size)
        a.paste(black, (left, top))
        b.paste(black, (left, top))
    return differing + sum(1 for p, q in zip(a.getdata(), b.getdata())
                           if max(abs(x - y) for x, y in zip(p, q)) > 2)


def one_turn_each(play, game, side, turn):
    """The desktop (player 1) steps and takes, then the page (player 2); each shows on the
    other's screen. The board after them."""
    a = side.step("Right" if turn % 2 == 0 else "Left")
    require(wait_until(lambda: same(play.board(game), a)),
            "the page did not show the desktop's move")
    a = side.take()
    require(wait_until(lambda: same(play.board(game), a)),
            "the page did not show the desktop's take")
    _, b = play.hold(game, play.board(game), "Down" if turn % 2 == 0 else "Up", 1)
    b = play.take(game, b)
    require(wait_until(lambda: same(side.board(), b)),
            "the desktop did not show the page's move and take\n%r\n%r" % (b, side.board()))
    return b


def started(ctx):
    """The desktop program invites, the phone joins by its link, both name themselves and
    play a turn each. The desktop, its side, the page's Play and game window, the link."""
    desktop = open_desktop(ctx, ["--online", ctx.site.address])
    try:
        play = Play(ctx)
        game, side = join_desktop_game(ctx, desktop, play)
        require(wait_until(lambda: same(play.board(game), side.settled())),
                "the page does not show the desktop's board")
        one_turn_each(play, game, side, 0)
        return desktop, side, play, game, desktop.printed("Invite link: ")
    except BaseException:
        desktop.close()
        raise


def back_on_both(play, side, before, what, started_at):
    """Waits until the page's game window shows the board `before` and the same names and
    scores as the desktop, and the desktop no longer tells of the lost line; the game window
    and the seconds since `started_at`."""
    game = play.page.wait_for_window("game", deadline=BACK_WITHIN)

    def back():
        desktop_frame = side.desktop.frame()
        return (same(play.board(game), before) and not desktop_tells_lost_line(desktop_frame) and
                labels_differ(desktop_frame, play.page.frame(game)) == 0)
    came = wait_until(back, deadline=BACK_WITHIN, poll=0.02)
    elapsed = time.monotonic() - started_at
    if not came:
        play.ctx.save(side.desktop.frame(), "desktop-not-back")
        play.ctx.save(play.page.frame(game), "page-not-back")
    require(came, "%s: the game did not come back on both screens within %d s (the page shows"
            "\n%r\nthe desktop\n%r)" % (what, BACK_WITHIN, play.board(game), side.board()))
    return game, elapsed


def reload_phone(ctx, side, play):
    """Reloads the page in the middle of the game; the game is back on both screens. The game
    window and the seconds it took. (The desktop's notice of the lost line shows only while
    the page loads, often shorter than a screen grab of the desktop takes: the test where the
    page goes for longer, online_test's page_that_goes_keeps_its_seat, checks it.)"""
    before = side.settled()
    start = time.monotonic()
    ctx.tab.call("Page.reload")
    return back_on_both(play, side, before, "after the reload", start)


@on_phone
def phone_reload_keeps_seat(ctx):
    """The phone reloads mid-game (a pull to refresh, a discarded tab coming back): back in its
    seat with the board, names, scores and series as they were, and both play on."""
    require_native(ctx)
    desktop, side, play, game, _ = started(ctx)
    with desktop:
        game, seconds = reload_phone(ctx, side, play)
        print("  reload to the game back on both screens: %.0f ms" % (1000 * seconds))
        ctx.save(ctx.page.frame(game), "phone-after-reload")
        ctx.save(desktop.frame(), "desktop-after-reload")
        one_turn_each(play, game, side, 1)
        # Once more: the seat kept by the first reload is kept again.
        game, _ = reload_phone(ctx, side, play)
        one_turn_each(play, game, side, 2)


def phone_tab(browser, url):
    """A new tab of `browser` in front, a phone's screen, opening `url`: its Play-like context
    parts (tab, page)."""
    tab = browser.new_tab()
    tab.set_viewport(*PHONE["viewport"], scale=PHONE["scale"], mobile=True, touch=True)
    tab.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
    page = GamePage(tab, url)
    page.open()
    return tab, page


@on_phone
def old_link_in_new_tab_keeps_seat(ctx):
    """The invite link opened again in a new tab of the same browser goes back into the seat;
    the old tab, once shown again, has stopped (its seat went on elsewhere) and takes nothing
    back: the new tab plays on."""
    require_native(ctx)
    desktop, side, play, game, link = started(ctx)
    with desktop:
        before = side.settled()
        start = time.monotonic()
        tab, page = phone_tab(ctx.browser, link)
        new = Play(types.SimpleNamespace(page=page, tab=tab, options=ctx.options, save=ctx.save))
        game2, seconds = back_on_both(new, side, before, "in the new tab", start)
        print("  link in a new tab to the game back on both screens: %.0f ms"
              % (1000 * seconds))
        one_turn_each(new, game2, side, 1)

        ctx.tab.bring_to_front()
        old = ctx.page.wait_for_window("game")
        require(wait_until(lambda: play.board(old).pointer is None, deadline=BACK_WITHIN),
                "the old tab still shows the board after its seat went on in the new one")
        ctx.save(ctx.page.frame(old), "old-tab")
        tab.bring_to_front()
        one_turn_each(new, game2, side, 2)


def console_line(browser, text):
    """The first line of the page's console (its program's output) that holds `text`."""
    def holds(event):
        if event.get("method") != "Runtime.consoleAPICalled":
            return False
        return any(text in str(a.get("value", "")) for a in event["params"].get("args", []))
    return browser.wait_event(holds, timeout=BACK_WITHIN)


@on_phone
def link_in_other_profile_cannot_take_seat(ctx):
    """The link opened in another browser profile (another device) while the seat is held:
    told that the game has two players; the phone and the desktop play on."""
    require_native(ctx)
    desktop, side, play, game, link = started(ctx)
    with desktop, Browser() as other:
        tab = other.attach(other.targets()[0]["targetId"])
        tab.set_viewport(*PHONE["viewport"], scale=PHONE["scale"], mobile=True, touch=True)
        GamePage(tab, link).open()
        told = console_line(other, "two players")
        require(told, "the other profile was not told that the game has two players")
        ctx.save(tab.screenshot(), "other-profile")
        ctx.tab.bring_to_front()
        one_turn_each(play, game, side, 1)
        require(wait_until(lambda: labels_differ(desktop.frame(), play.page.frame(game)) == 0),
                "the screens show different names or scores after the other profile tried")


CASES = [
    ("phone_reload_keeps_seat", phone_reload_keeps_seat),
    ("old_link_in_new_tab_keeps_seat", old_link_in_new_tab_keeps_seat),
    ("link_in_other_profile_cannot_take_seat", link_in_other_profile_cannot_take_seat),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
