#!/usr/bin/python3
"""The page for every player: the settings panel's switches (clear stones, still pointer) reach
the canvas and are remembered; the system's "reduce motion" stills the pointer unless the player
set it; the live region says in words what each step and take did, and the read-out keys give
the line, the scores and the series as the game holds them; the page passes the axe-core audit
with the settings panel open."""

import json
import os
import sys
import time

import runner
from devtools import wait_until
from game_page import require
from play import Play

SPOKEN = 'document.getElementById("spoken").textContent.replace(/\\u00a0+$/, "")'


def value_words(value):
    if value == 0:
        return "empty"
    return ("minus %d" if value < 0 else "plus %d") % abs(value)


def score_words(points):
    return "0" if points == 0 else value_words(points)


def cell_words(cell):
    return "row %d, column %d" % (cell[1], cell[0])


def activate(tab, key):
    """Enter or Space as a keyboard types them on the focused control (with their character,
    which is what presses a button or turns a switch)."""
    name, text, vk = {"Enter": ("Enter", "\r", 13), "Space": (" ", " ", 32)}[key]
    tab.call("Input.dispatchKeyEvent", {"type": "keyDown", "key": name, "code": key,
                                        "windowsVirtualKeyCode": vk, "text": text})
    tab.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": name, "code": key,
                                        "windowsVirtualKeyCode": vk})


def switch(ctx, name, on):
    """Opens the settings panel from the keyboard, sets the switch with Space, closes it."""
    tab = ctx.tab
    if tab.evaluate('document.getElementById("settings-panel").hidden'):
        tab.evaluate('document.getElementById("access-open").focus()')
        activate(tab, "Enter")
        require(wait_until(lambda: tab.evaluate(
            'document.activeElement.id === "clear-stones"')),
            "the opened panel does not hold the focus on its first switch")
    tab.evaluate('document.getElementById("%s").focus()' % name)
    if tab.evaluate('document.getElementById("%s").checked' % name) != on:
        activate(tab, "Space")
    require(tab.evaluate('document.getElementById("%s").checked' % name) == on,
            "Space did not set %s %s" % (name, "on" if on else "off"))
    tab.press("Escape")
    require(tab.evaluate('document.getElementById("settings-panel").hidden'),
            "Escape did not close the panel")
    require(tab.evaluate('document.activeElement.id') == "access-open",
            "the closed panel does not give the focus back to its button")


def ring_rows(ctx, game, board):
    """The pointer ring's left edge, row by row, as the canvas shows it now."""
    c, r = board.pointer
    points = [(c * 60 + 1, r * 60 + y) for y in range(0, 60, 3)]
    return tuple(ctx.page.pixels(game, points))


def rings_seen(ctx, game, board, looks=60):
    """The different rings over more than a second and a half: the pulse runs through its four
    frames in under half a second."""
    seen = set()
    for _ in range(looks):
        seen.add(ring_rows(ctx, game, board))
        time.sleep(0.025)
    return seen


def pulses(ctx, game, board):
    """Whether the ring changes, however slowly the machine runs."""
    first = ring_rows(ctx, game, board)
    return bool(wait_until(lambda: ring_rows(ctx, game, board) != first, deadline=20))


def settings_reach_canvas(ctx):
    """Clear stones on: every stone of the board is of the clear set; still pointer on: the
    same ring in every frame, and pulsing again once it is off. A reload keeps both."""
    play = Play(ctx)
    game, board = play.start(play.choose(2))
    require(not board.clear, "the original look is not the default: %s" % sorted(board.clear))
    require(pulses(ctx, game, board), "the default pointer does not pulse")

    switch(ctx, "clear-stones", True)
    board = wait_until(lambda: (lambda b: b if len(b.clear) == 63 else None)(play.board(game)))
    require(board, "the board does not show the clear stones:\n%r" % play.board(game))
    ctx.save(ctx.page.frame(game), "clear-stones")
    switch(ctx, "still-pointer", True)
    time.sleep(0.1)  # a tick to take the switch
    rings = rings_seen(ctx, game, board)
    require(len(rings) == 1, "the still pointer showed %d rings" % len(rings))
    switch(ctx, "still-pointer", False)
    require(pulses(ctx, game, board), "the pointer does not pulse again")
    switch(ctx, "still-pointer", True)

    ctx.tab.evaluate("location.reload()")
    game, board = play.start(play.choose(2))
    require(len(board.clear) == 63, "after a reload the board shows %d clear stones"
            % len(board.clear))
    require(ctx.tab.evaluate('document.getElementById("still-pointer").checked'),
            "the still pointer was not remembered")
    require(len(rings_seen(ctx, game, board)) == 1, "after a reload the pointer pulses")


def reduced_motion_stills_pointer(ctx):
    """The system's "reduce motion" (emulated) stills the pointer, and its switch shows it on,
    until the player turns the switch off, which holds also after a reload."""
    ctx.tab.call("Emulation.setEmulatedMedia",
                 {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
    ctx.tab.evaluate("location.reload()")
    play = Play(ctx)
    game, board = play.start(play.choose(2))
    require(ctx.tab.evaluate('document.getElementById("still-pointer").checked'),
            "the still pointer's switch is off under reduce motion")
    rings = rings_seen(ctx, game, board)
    require(len(rings) == 1, "under reduce motion the pointer showed %d rings" % len(rings))

    switch(ctx, "still-pointer", False)
    require(pulses(ctx, game, board), "turned off by the player, the pointer stays still")
    ctx.tab.evaluate("location.reload()")
    game, board = play.start(play.choose(2))
    require(not ctx.tab.evaluate('document.getElementById("still-pointer").checked'),
            "after a reload reduce motion overrode the player's choice")
    require(pulses(ctx, game, board), "after a reload the player's pulsing pointer is still")


class Listener:
    """What the live region says: its text now, and every text it took (for the record)."""

    def __init__(self, ctx):
        self.tab = ctx.tab
        self.tab.evaluate("""(() => {
            window.__spoken = [];
            const region = document.getElementById("spoken");
            new MutationObserver(() => __spoken.push(region.textContent))
                .observe(region, {childList: true, characterData: true, subtree: true});
        })()""")

    def now(self):
        return self.tab.evaluate(SPOKEN)

    def all(self):
        return self.tab.evaluate("window.__spoken")

    def expect(self, want, what):
        said = wait_until(lambda: self.now() == want and want, deadline=10)
        require(said, "after %s the live region says\n  %r\nnot\n  %r" % (what, self.now(), want))


def screen_reader_words(ctx):
    """Two players, Anna and Bo, step and take in turn; after each the live region names the
    pointer's cell and stone as the board shows it, and after each take the taker, the stone,
    both scores and whose move it is. W, R, S and G on the game read out where the pointer
    stands, the mover's line (every value as the board holds it), the scores and the series."""
    play = Play(ctx)
    menu = play.choose(2)
    ctx.tab.type_text("Anna")
    ctx.tab.press("Tab")
    ctx.tab.type_text("Bo")
    listen = Listener(ctx)
    game, board = play.start(menu)
    names = {1: "Anna", 2: "Bo"}
    scores = {1: 0, 2: 0}

    def where(mover, b):
        line = "row %d" % b.pointer[1] if mover == 1 else "column %d" % b.pointer[0]
        return "%s to move along %s. Pointer on %s: %s." % (
            names[mover], line, cell_words(b.pointer), value_words(b.value[b.pointer]))

    def scores_text():
        return "Scores: Anna %s, Bo %s." % (score_words(scores[1]), score_words(scores[2]))

    listen.expect("Game 1. Level 1, won 0, lost 0. " + where(1, board), "the game's start")
    mover = 1
    for turn, key in enumerate(["Right", "Down", "Left", "Up", "Right", "Down"]):
        _, board = play.hold(game, board, key, 1)
        listen.expect("Pointer on %s: %s." % (cell_words(board.pointer),
                                              value_words(board.value[board.pointer])),
                      "%s's step %s" % (names[mover], key))
        cell, value = board.pointer, board.value[board.pointer]
        board = play.take(game, board)
        scores[mover] += value
        taker, mover = mover, 3 - mover
        listen.expect("%s takes %s at %s. %s %s" % (names[taker], value_words(value),
                                                    cell_words(cell), scores_text(),
                                                    where(mover, board)),
                      "%s's take %d" % (names[taker], turn + 1))

        # The read-outs, on the game's canvas.
        if turn in (0, 3):
            ctx.tab.evaluate("document.getElementById('canvas').focus()")
            c, r = board.pointer
            cells = [(i, r) if mover == 1 else (c, i) for i in range(1, 9)]
            line = ", ".join(value_words(board.value[x]) + (" (pointer)" if x == board.pointer
                                                           else "") for x in cells)
            head = ("Row %d, column 1 to 8: " % r) if mover == 1 else \
                ("Column %d, row 1 to 8: " % c)
            for key, want in (("R", head + line + "."), ("S", scores_text()),
                              ("G", "Game 1. Level 1, won 0, lost 0."),
                              ("W", where(mover, board)), ("W", where(mover, board))):
                before = len(listen.all())
                ctx.tab.press(key)
                require(wait_until(lambda: len(listen.all()) > before),
                        "%s said nothing (the same words again must be said too)" % key)
                listen.expect(want, "the read-out key %s" % key)
    require(board == play.board(game), "the read-out keys moved the game")
    if ctx.options.out:
        with open(os.path.join(ctx.options.out, "spoken.txt"), "w") as out:
            out.write("\n".join(listen.all()) + "\n")


def audit_with_settings_open(ctx):
    """axe-core's audit of the page (every rule it runs by default) finds nothing, on the
    start menu and on the game screen, each with the settings panel open."""
    axe = ctx.options.axe
    if not axe:
        raise runner.Skip("axe-core could not be installed from npm (scripts/web/test-deps.sh "
                          "said why when the browser leg was built)")
    require(os.path.isfile(axe), "axe-core not found at %r (--axe; the browser tests' deps "
            "step installs it: scripts/web/test-deps.sh)" % axe)
    with open(axe, encoding="utf-8") as f:
        source = f.read()
    play = Play(ctx)

    def audit(where):
        ctx.tab.evaluate(source + "\n;0")
        ctx.tab.evaluate('document.getElementById("access-open").click()')
        require(not ctx.tab.evaluate('document.getElementById("settings-panel").hidden'),
                "the settings panel did not open")
        found = ctx.tab.evaluate("""axe.run(document).then(r => r.violations.map(v => ({
            id: v.id, impact: v.impact, help: v.help,
            nodes: v.nodes.map(n => n.target.join(" "))})))""")
        ctx.save(ctx.tab.screenshot(), "audit-" + where)
        require(not found, "axe-core on the %s:\n%s" % (where, json.dumps(found, indent=1)))
        ctx.tab.evaluate('document.getElementById("access-close").click()')

    menu = play.choose(2)
    audit("start menu")
    play.start(menu)
    audit("game screen")

    # From the keyboard alone: Tab goes through the page's controls in their order, the game's
    # canvas among them, and on out of it; Shift+Tab comes back.
    want = ctx.tab.evaluate("""Array.from(document.querySelectorAll(
        "a[href], button, input, [tabindex='0']")).filter(e => e.offsetParent !== null &&
        e.tabIndex >= 0 && !e.closest("[hidden]")).map(e => e.id)""")
    require(want[-2:] == ["access-open", "canvas"] and "play-online" in want,
            "the page's controls, in their order: %s" % want)
    ctx.tab.evaluate("document.getElementById(%s).focus()" % json.dumps(want[0]))
    seen = [want[0]]
    for _ in want[1:]:
        ctx.tab.press("Tab")
        seen.append(ctx.tab.evaluate("document.activeElement.id"))
    require(seen == want, "Tab went through %s, not %s" % (seen, want))
    ctx.tab.press("Tab")
    require(ctx.tab.evaluate("document.activeElement.id") != "canvas",
            "Tab does not leave the game's canvas")
    ctx.tab.evaluate("document.getElementById('canvas').focus()")
    ctx.tab.call("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Tab", "code": "Tab",
                                            "windowsVirtualKeyCode": 9, "modifiers": 8})
    ctx.tab.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Tab", "code": "Tab",
                                            "windowsVirtualKeyCode": 9, "modifiers": 8})
    require(ctx.tab.evaluate("document.activeElement.id") == "access-open",
            "Shift+Tab from the canvas does not go back to the settings button")


# Keeps every text the live region takes, in each document the tab loads.
SPOKEN_LOG = """document.addEventListener("DOMContentLoaded", () => {
    window.__spoken = [];
    const region = document.getElementById("spoken");
    new MutationObserver(() => __spoken.push(region.textContent))
        .observe(region, {childList: true, characterData: true, subtree: true});
});"""


@runner.online_case
def online_settings_are_each_players_own(ctx):
    """Online, the page's switches are the page's alone: with clear stones on in the page, the
    page's board shows them and the desktop friend's the original stones. The live region says
    the online screens' notices (the names screen) and what the friend's take did."""
    from online_test import join_desktop_game, open_desktop, require_native
    require_native(ctx)
    play = Play(ctx)
    play.menu()
    switch(ctx, "clear-stones", True)
    ctx.tab.add_script(SPOKEN_LOG)
    with open_desktop(ctx, ["--online", ctx.site.address]) as desktop:
        game, side = join_desktop_game(ctx, desktop, play)
        spoken = ctx.tab.evaluate("window.__spoken")
        require(any("Your name" in s for s in spoken),
                "the names screen was not said: %s" % spoken)
        board = wait_until(lambda: (lambda b: b if len(b.clear) == 63 else None)(
            play.board(game)), deadline=20)
        require(board, "the page's board does not show the clear stones:\n%r"
                % play.board(game))
        friend = side.settled()
        require(not friend.clear and not friend.unknown and len(friend.empties()) == 1,
                "the desktop's board does not show the original stones:\n%r" % friend)
        # Whoever is to move (W says) takes the stone under the pointer: the page says it.
        ctx.tab.evaluate("document.getElementById('canvas').focus()")
        ctx.tab.press("W")
        require(wait_until(lambda: " to move along " in ctx.tab.evaluate(SPOKEN)),
                "W said %r" % ctx.tab.evaluate(SPOKEN))
        desktop_moves = ctx.tab.evaluate(SPOKEN).startswith("Ann ")
        cell = friend.pointer
        value = friend.value[cell]
        if desktop_moves:
            desktop.key("Return", True)
            require(wait_until(lambda: side.board().value.get(cell) == 0),
                    "the desktop's take did not show")
            desktop.key("Return", False)
        else:
            play.take(game, board)
        want = "%s takes %s at %s." % ("Ann" if desktop_moves else "Bo", value_words(value),
                                       cell_words(cell))
        require(wait_until(lambda: ctx.tab.evaluate(SPOKEN).startswith(want)),
                "the page said %r, not %r" % (ctx.tab.evaluate(SPOKEN), want))


CASES = [(f.__name__, f) for f in (settings_reach_canvas, reduced_motion_stills_pointer,
                                   screen_reader_words, audit_with_settings_open,
                                   online_settings_are_each_players_own)]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
