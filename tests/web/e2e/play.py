"""Steps of a game in the page that several tests take: the menu, the players' choice, the start,
the board once settled, held keys, takes."""

import time

from devtools import wait_until
from game_page import (GREEN, ONE, START, TWO, WHITE, Board, Pictures, next_stone, require,
                       ring_points)


class Play:
    def __init__(self, ctx, tap=False):
        self.ctx = ctx
        self.page = ctx.page
        self.tab = ctx.tab
        self.pictures = Pictures(ctx.options.pictures)
        # Taps instead of clicks, on a touch screen.
        self.point = self.page.tap if tap else self.page.click

    def menu(self):
        """The start menu once drawn; the first picture the canvas shows is the menu (no box
        comes before it)."""
        def drawn():
            shown = self.page.shown()
            if shown.window == "menu":
                if self.page.pixels(shown, [(10, 10)])[0] == WHITE:
                    return shown
            elif shown.info is not None and shown.window is None:
                raise AssertionError("the canvas shows a box before the start menu (%s)"
                                     % shown.info)
            return None
        shown = wait_until(drawn, deadline=30, poll=0.1)
        require(shown, "the start menu did not show (the canvas: %s)" % self.page.shown().info)
        return shown

    def choose(self, players):
        """Clicks "1" or "2" on the shown menu; Start appears."""
        shown = self.menu()
        self.point(shown, ONE if players == 1 else TWO)
        require(wait_until(lambda: self.page.pixels(shown, [(362, 370)])[0] == GREEN),
                "Start did not appear after choosing %d player(s)" % players)
        return shown

    def start(self, shown):
        """Clicks Start; the game screen's board once it shows the pointer."""
        self.point(shown, START)
        game = self.page.wait_for_window("game")
        board = wait_until(lambda: self._board_with_pointer(game), deadline=20)
        require(board, "the game screen shows no pointer")
        return game, board

    def _board_with_pointer(self, game):
        board = self.board(game)
        return board if board.pointer else None

    def board(self, game, image=None):
        return Board(image or self.page.frame(game), self.pictures)

    def settled(self, game, frames=3):
        """The board once the game has seen everything sent before the call: three frames
        later (each frame comes from a tick after the one before; the pointer's pulse keeps
        frames coming while a game runs)."""
        first = self.page.frames()
        require(wait_until(lambda: self.page.frames() >= first + frames),
                "the game screen stopped drawing")
        return self.board(game)

    def pointer_among(self, game, cells):
        """The cell of `cells` whose pointer ring shows, read from a few pixels."""
        points = [p for cell in cells for p in ring_points(cell)]
        seen = self.page.pixels(game, points)
        for i, cell in enumerate(cells):
            if all(p[0] == 255 and p[1] == 255 and p[2] >= 24 for p in seen[3 * i:3 * i + 3]):
                return cell
        return None

    def hold(self, game, board, key, moves, press=None, release=None):
        """Holds `key` until the pointer has moved `moves` times; the cells it was seen on,
        each with the times (monotonic seconds) of the last look that did not see it there yet
        and of the first that did; and the settled board after the release."""
        press = press or (lambda: self.tab.key(key, True))
        release = release or (lambda: self.tab.key(key, False))
        along_row = key in ("Left", "Right")
        c, r = board.pointer
        line = [(i, r) if along_row else (c, i) for i in range(1, 9)]
        looked = time.monotonic()
        seen = [(board.pointer, looked, looked)]
        press()
        try:
            def moved():
                nonlocal looked
                now = self.pointer_among(game, line)
                when = time.monotonic()
                if now is not None and now != seen[-1][0]:
                    seen.append((now, looked, when))
                looked = when
                return len(seen) > moves
            require(wait_until(moved, deadline=15, poll=0.005),
                    "holding %s moved the pointer %d time(s), not %d" % (key, len(seen) - 1,
                                                                          moves))
        finally:
            release()
        return seen, self.settled(game)

    def take(self, game, board, press=None, release=None):
        """Holds Enter until the pointer's cell shows empty; the settled board after."""
        press = press or (lambda: self.tab.key("Enter", True))
        release = release or (lambda: self.tab.key("Enter", False))
        cell = board.pointer
        press()
        try:
            require(wait_until(lambda: self.board(game).value.get(cell) == 0),
                    "the stone at %s was not taken" % (cell,))
        finally:
            release()
        return self.settled(game)


def stones_between(board, start, end, dc, dr):
    """How many moves in direction (dc, dr) take the pointer from `start` to `end`; 0 when
    none do."""
    cell = start
    for moves in range(1, 9):
        cell = next_stone(board, cell, dc, dr)
        if cell == end:
            return moves
    return 0


def check_held_moves(board, seen, key):
    """A held key moves the pointer along its line in its direction, at once and then once
    after every cool-down of 15 ticks (a quarter of a second at 60 ticks a second). The moves
    between two looks happened at most from the look before the first to the look after the
    last: that span must hold an eighth of a second for each cool-down between them (a slow
    machine only makes it longer)."""
    dc, dr = {"Left": (-1, 0), "Right": (1, 0), "Up": (0, -1), "Down": (0, 1)}[key]
    for i, (before, after) in enumerate(zip(seen, seen[1:])):
        moves = stones_between(board, before[0], after[0], dc, dr)
        require(moves > 0, "%s took the pointer from %s to %s" % (key, before[0], after[0]))
        # The first move comes with the press.
        cool_downs = moves - 1 if i == 0 else moves
        longest = after[2] - before[1]
        require(longest >= 0.125 * cool_downs,
                "%s moved the pointer %d stone(s) within %.0f ms" % (key, moves, longest * 1000))
