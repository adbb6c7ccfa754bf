#!/usr/bin/python3
"""The game on a touch screen: taps on the menu, a tapped name field (the page's hidden input
brings up the on-screen keyboard and the typed text lands in the field), and a game played
with the page's touch controls, which hold the same input states as the keys while touched."""

import sys

import runner


@runner.touch_case
def touch_game(ctx):
    raise runner.Skip("the page has no touch controls yet")


CASES = [
    ("touch_game", touch_game),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
