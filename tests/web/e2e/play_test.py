#!/usr/bin/python3
"""The game in a real browser with the keyboard and the mouse: the start menu as the native
program draws it, a two-player game (names, the board, held keys, takes and scores), the
computer's answer, and the close mark with play again."""

import sys

import runner
from devtools import wait_until
from game_page import CLOSE_MARK, FRONT_FACE, label_colours, next_stone, require
from native_menu import native_menu_frame
from play import Play, check_held_moves


def menu_matches_native(ctx):
    """The start menu in the page is the native program's menu: the title picture pixel for
    pixel, the controls and their text within two levels a channel (blending the text's edges
    rounds differently in the browser's SDL, which has no SIMD blitters)."""
    if not ctx.options.native:
        raise runner.Skip("no native program given (--native)")
    play = Play(ctx)
    shown = play.menu()
    page_menu = ctx.page.frame(shown)
    native = native_menu_frame(ctx.options.native)
    ctx.save(page_menu, "page")
    ctx.save(native, "native")
    off = []
    for y in range(native.height):
        for x in range(native.width):
            a, b = page_menu.getpixel((x, y)), native.getpixel((x, y))
            if max(abs(p - q) for p, q in zip(a, b)) > 2:
                off.append(((x, y), a, b))
    require(not off, "%d pixels differ from the native menu, the first (place, page, native): %s"
            % (len(off), off[:5]))


def score_shows(image, top, total):
    red, lime = label_colours(image, top)
    return (lime > 20 and red == 0) if total > 0 else (red > 20 and lime == 0)


def two_players(ctx):
    """"2", two names typed (in Latin and Chinese, Greek and Arabic), Start; the dealt board read back; held keys move
    the pointer stone by stone with the cool-down; each player's take counts for them."""
    play = Play(ctx)
    menu = play.choose(2)
    # Name 1 comes with the focus and its text selected: typing replaces it.
    ctx.tab.type_text("Zoë 李")
    ctx.tab.press("Tab")  # to name 2, its text selected
    ctx.tab.type_text("Αλέξης محمد")
    game, board = play.start(menu)
    # The characters Liberation lacks come from the site's faces, fetched when first typed:
    # Chinese from a slice of WenQuanYi, Arabic from DejaVu Sans (Bold in the name fields).
    fetched = ctx.tab.evaluate(
        'performance.getEntriesByType("resource").map(e => e.name)'
        '.filter(n => n.includes("/fonts/")).map(n => n.split("/").pop())')
    for face in ("wqy", "DejaVuSans"):
        require(any(name.startswith(face) for name in fetched),
                "no face %s fetched for the names (fetched: %s)" % (face, fetched))
    ctx.save(ctx.page.frame(game), "dealt")

    # 63 stones, one empty cell, the pointer on the stone right of it.
    require(not board.unknown, "cells matching no stone: %s\n%r" % (board.unknown, board))
    require(len(board.empties()) == 1, "the deal shows %s empty\n%r" % (board.empties(), board))
    (ec, er), = board.empties()
    require(board.pointer == (ec % 8 + 1, er), "the pointer is at %s\n%r" % (board.pointer, board))

    # The name labels show the typed names (ink in both, and not the same ink).
    image = ctx.page.frame(game)
    names = [image.crop((614, top + 2, 730, top + 38)).tobytes() for top in (70, 210)]
    require(names[0] != names[1], "both name labels show the same")
    for top in (70, 210):
        bright = sum(1 for p in image.crop((614, top + 2, 730, top + 38)).getdata()
                     if max(p) > 128)
        require(bright > 30, "the name label at %d shows no name" % top)

    # Player 1 holds Right: three moves along the row, one stone at a time, with the cool-down.
    seen, after = play.hold(game, board, "Right", 3)
    check_held_moves(board, seen, "Right")
    require(after.pointer[1] == er, "the pointer left its row")
    # After the release it stands where it was last seen, or one stone on if a tick moved it
    # between the look and the release.
    last = seen[-1][0]
    require(after.pointer in (last, next_stone(board, last, 1, 0)),
            "the pointer came to rest at %s after being seen at %s" % (after.pointer, last))

    # Player 1 takes; the pointer stays on the emptied cell.
    cell1 = after.pointer
    value1 = after.value[cell1]
    board = play.take(game, after)
    require(board.pointer == cell1 and board.value[cell1] == 0, "player 1's take\n%r" % board)
    image = ctx.page.frame(game)
    require(score_shows(image, 120, value1), "player 1's score after taking %d: red %d, lime %d"
            % ((value1,) + label_colours(image, 120)))

    # Player 2 moves down the column and takes; their score counts their stone alone.
    seen, after = play.hold(game, board, "Down", 1)
    check_held_moves(board, seen, "Down")
    cell2 = after.pointer
    require(cell2[0] == cell1[0] and cell2 != cell1, "player 2's pointer at %s" % (cell2,))
    value2 = after.value[cell2]
    board = play.take(game, after)
    require(board.value[cell2] == 0 and len(board.empties()) == 3, "player 2's take\n%r" % board)
    image = ctx.page.frame(game)
    ctx.save(image, "taken")
    require(score_shows(image, 260, value2), "player 2's score after taking %d: red %d, lime %d"
            % ((value2,) + label_colours(image, 260)))
    require(score_shows(image, 120, value1), "player 1's score changed with player 2's take")


def computer_answers(ctx):
    """Alone against the computer: its answer comes with player 1's take, in the taken
    stone's column."""
    play = Play(ctx)
    menu = play.choose(1)
    game, board = play.start(menu)
    seen, after = play.hold(game, board, "Left", 1)
    check_held_moves(board, seen, "Left")
    cell = after.pointer
    value = after.value[cell]
    board = play.take(game, after)
    require(len(board.empties()) == 3, "after the take and the answer\n%r" % board)
    answer = board.pointer
    require(answer[0] == cell[0] and answer != cell and board.value[answer] == 0,
            "the computer's answer is not in column %d\n%r" % (cell[0], board))
    image = ctx.page.frame(game)
    ctx.save(image, "answered")
    require(score_shows(image, 120, value), "player 1's score after taking %d" % value)
    require(sum(label_colours(image, 260)) > 20, "the computer's score did not change colour")


def close_mark_and_play_again(ctx):
    """The close mark ends the program; the page says so and offers to play again, which
    brings back the start menu."""
    play = Play(ctx)
    menu = play.choose(2)
    game, _ = play.start(menu)
    ctx.page.click(game, CLOSE_MARK)
    ended = wait_until(lambda: ctx.tab.evaluate(
        "(() => { const e = document.getElementById('again');"
        " return !!e && e.offsetParent !== null; })()"))
    require(ended, "the page offers no play again after the close mark")
    frames = ctx.page.frames()
    require(not wait_until(lambda: ctx.page.frames() != frames, deadline=0.5),
            "the canvas is still drawn after the program ended")
    ctx.tab.evaluate("document.getElementById('again').click()")
    menu = play.menu()
    require(ctx.page.pixels(menu, [(300, 330)])[0] == FRONT_FACE,
            "play again did not bring back the start menu")


CASES = [
    ("menu_matches_native", menu_matches_native),
    ("two_players", two_players),
    ("computer_answers", computer_answers),
    ("close_mark_and_play_again", close_mark_and_play_again),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
