#!/usr/bin/python3
"""The game on a touch screen: taps on the menu, a tapped name field (the page's hidden input
takes the on-screen keyboard's text and the program gets it), and a two-player game played with
the page's touch controls, which hold the same input states as the keys while touched."""

import sys

import runner
from devtools import wait_until
from game_page import NAME1, label_colours, require
from play import Play, check_held_moves


def control_centre(ctx, selector):
    """The CSS point at the middle of one of the page's controls, None when it is not shown."""
    return ctx.tab.evaluate("""(() => {
        const e = document.querySelector(%r);
        if (!e || e.offsetParent === null) return null;
        const r = e.getBoundingClientRect();
        return r.width > 0 ? [r.left + r.width / 2, r.top + r.height / 2] : null;
    })()""" % selector)


def arrow(key):
    return "#pad .control[data-key='Arrow%s']" % key


def holding(ctx, selector):
    """press and release for Play.hold and Play.take: a finger on the control and off it."""
    point = control_centre(ctx, selector)
    require(point, "the page shows no %s" % selector)
    return (lambda: ctx.tab.touch("touchStart", [point]),
            lambda: ctx.tab.touch("touchEnd", []))


def ink(image, box):
    return sum(1 for p in image.crop(box).getdata() if max(p) > 128)


@runner.touch_case
def touch_game(ctx):
    """Taps choose "2", a tapped name field takes the on-screen keyboard's text, a tap starts;
    the arrows and Take, held by a finger, play both players' moves and takes."""
    play = Play(ctx, tap=True)
    menu = play.menu()
    if ctx.tab.evaluate("document.getElementById('pad') === null"):
        raise runner.Skip("the page has no touch controls")
    require(control_centre(ctx, arrow("Right")) and control_centre(ctx, "#take"),
            "a touch screen shows no touch controls")
    menu = play.choose(2)

    # A tapped name field gives the page's hidden input the focus (the on-screen keyboard);
    # what that keyboard types lands in the field, in place of the default name that the
    # first tap selected whole.
    field = (300, 280, 421, 297)
    before = ctx.page.frame(menu).crop(field).tobytes()
    ctx.page.tap(menu, NAME1)
    require(wait_until(lambda: ctx.tab.evaluate(
        "document.activeElement && document.activeElement.id") == "typing"),
        "a tapped name field did not bring up the on-screen keyboard")
    ctx.tab.call("Input.insertText", {"text": "Zoë"})
    require(wait_until(lambda: ink(ctx.page.frame(menu), field) > 20 and
                       ctx.page.frame(menu).crop(field).tobytes() != before),
            "the on-screen keyboard's text did not land in the name field")
    game, board = play.start(menu)
    require(len(board.empties()) == 1, "the deal\n%r" % board)
    require(wait_until(lambda: ctx.tab.evaluate(
        "document.activeElement && document.activeElement.id") != "typing"),
        "the on-screen keyboard stays up on the game screen")
    image = ctx.page.frame(game)
    require(0 < ink(image, (614, 72, 730, 108)) < ink(image, (614, 212, 730, 248)),
            "name 1 (Zoë in place of its default) is not shorter than the untouched name 2")

    # Player 1 holds the right arrow: moves one stone at a time, with the cool-down.
    press, release = holding(ctx, arrow("Right"))
    seen, after = play.hold(game, board, "Right", 2, press, release)
    check_held_moves(board, seen, "Right")
    cell1 = after.pointer
    value1 = after.value[cell1]
    press, release = holding(ctx, "#take")
    board = play.take(game, after, press, release)
    require(board.value[cell1] == 0 and board.pointer == cell1, "player 1's take\n%r" % board)

    # Player 2 holds the down arrow, then Take.
    press, release = holding(ctx, arrow("Down"))
    seen, after = play.hold(game, board, "Down", 1, press, release)
    check_held_moves(board, seen, "Down")
    cell2 = after.pointer
    value2 = after.value[cell2]
    press, release = holding(ctx, "#take")
    board = play.take(game, after, press, release)
    require(len(board.empties()) == 3, "player 2's take\n%r" % board)
    image = ctx.page.frame(game)
    ctx.save(image, "taken")
    for top, value in ((120, value1), (260, value2)):
        red, lime = label_colours(image, top)
        require(lime > 20 if value > 0 else red > 20,
                "the score at %d after a take of %d: red %d, lime %d" % (top, value, red, lime))


CASES = [
    ("touch_game", touch_game),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
