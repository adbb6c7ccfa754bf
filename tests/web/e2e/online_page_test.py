#!/usr/bin/python3
"""Online play as two friends meet it with a phone: a phone (390 x 844 at a pixel ratio of 3,
touch) and a desktop-sized page in windows of one headless Chromium, through a real
tessarin-server on 127.0.0.1. A new invite link in an open tab reaches the names; a code typed
into the page's own field joins, and a code that is none, or no game's, is told in words; the
online screens' controls on touch screens are of a finger's size, measured on every phone and
tablet screen; the page says whose move it is and whose line was lost, and the hidden tab's
title tells that the friend moved."""

import sys
import types

import runner
from devtools import wait_until
from game_page import CLOSE_MARK, GAME_SIZE, GREEN, GamePage, require
from online_test import CODE, NAME_FIELD, shown_invite
from play import Play
from touch_test import arrow, holding

# Made before the page's own scripts: every WebSocket the page opens is kept in sight, and
# while __e2eBlockLines is set a new one goes to a port where nothing listens (a lost line
# that stays lost until let go).
LINES = r"""
(() => {
  const Real = window.WebSocket;
  const made = [];
  window.__e2eSockets = made;
  window.__e2eBlockLines = false;
  function Line(url, protocols) {
    const socket = new Real(window.__e2eBlockLines ? "ws://127.0.0.1:9/" : url, protocols);
    made.push(socket);
    return socket;
  }
  Line.prototype = Real.prototype;
  for (const name of ["CONNECTING", "OPEN", "CLOSING", "CLOSED"]) Line[name] = Real[name];
  window.WebSocket = Line;
})();
"""

# The page's online controls, each as shown: its box (CSS px), its text's size.
CONTROLS = ["play-online", "join-open", "online-name", "online-a", "online-b", "invite-link",
            "invite-copy", "invite-share", "join-code", "join-go"]
BOXES = """((ids) => ids.map((id) => {
    const e = document.getElementById(id);
    if (!e || e.offsetParent === null) return null;
    const r = e.getBoundingClientRect();
    return {id: id, text: e.value || e.textContent, box: [r.left, r.top, r.width, r.height],
            font: parseFloat(getComputedStyle(e).fontSize)};
}).filter((c) => c !== null))(%r)"""

# (Each look allows for a page between two documents, while it starts again: null then.)
STATUS = """(() => {
    const turn = document.getElementById("online-turn");
    if (!turn) return {turn: null, notice: null, side: "", help: "", title: document.title};
    return {turn: turn.textContent,
            notice: document.getElementById("online-notice").textContent,
            side: document.body.dataset.side || "",
            help: document.getElementById("help").innerText, title: document.title};
})()"""

SCREEN = """(() => {
    const s = document.getElementById("online-screen");
    if (!s || s.hidden) return null;
    const shown = (id) => { const e = document.getElementById(id);
                            return e.offsetParent !== null ? e.textContent : ""; };
    return {title: shown("online-title"), text: shown("online-text"), a: shown("online-a"),
            b: shown("online-b"), field: document.getElementById("online-name-form").hidden
                                         ? null : document.getElementById("online-name").value};
})()"""


def screen_of(tab):
    """The online screen as shown; None while there is none, or while the page is between two
    documents."""
    return tab.look(SCREEN)


def wait_screen(tab, title, what, deadline=20):
    screen = wait_until(lambda: (lambda s: s if s and s["title"] == title else None)(
        screen_of(tab)), deadline=deadline, poll=0.05)
    require(screen, "%s: the page's screen is not %r but %r" % (what, title, screen_of(tab)))
    return screen


def centre(tab, element_id):
    box = tab.evaluate("""(() => {
        const e = document.getElementById(%r);
        if (!e || e.offsetParent === null) return null;
        const r = e.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
    })()""" % element_id)
    require(box, "the page shows no %s" % element_id)
    return box


def tap(tab, element_id):
    tab.tap(*centre(tab, element_id))


class Friend:
    """The other player's page: a window of its own beside the phone's (both shown), in a
    browser context of its own, at a desktop's size without touch unless told."""

    def __init__(self, ctx, viewport=(1024, 768), touch=False, scale=1, mobile=False):
        # A browser context of its own (as another device's browser): its window is apart from
        # the phone's, so that a tab put in front of the phone's hides that one alone.
        context = ctx.browser.call("Target.createBrowserContext")["browserContextId"]
        target = ctx.browser.call("Target.createTarget", {"url": "about:blank",
                                                          "browserContextId": context,
                                                          "newWindow": True,
                                                          "background": False})["targetId"]
        self.tab = ctx.browser.attach(target)
        self.tab.set_viewport(*viewport, scale=scale, mobile=mobile, touch=touch)
        self.tab.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
        self.tab.add_script(LINES)
        self.page = GamePage(self.tab, ctx.site.url)
        self.play = Play(types.SimpleNamespace(page=self.page, tab=self.tab,
                                               options=ctx.options))

    def open(self, url):
        self.tab.navigate(url)

    def invite(self):
        """Play online in this page: its invite (link and code)."""
        self.open(self.page.url)
        self.play.menu()
        centre_point = centre(self.tab, "play-online")
        self.tab.click(*centre_point)
        invite = wait_until(lambda: self.tab.evaluate("""(() => {
            const i = document.getElementById("invite");
            return !i || i.hidden ? null : {link: document.getElementById("invite-link").value,
                                      code: document.getElementById("invite-code").textContent};
        })()"""), deadline=30, poll=0.1)
        require(invite and CODE.match(invite["code"]), "the friend's page shows no invite: %r"
                % invite)
        return invite

    def names_shown(self):
        game = self.page.wait_for_window("game")
        return wait_until(lambda: self.page.pixels(game, [NAME_FIELD])[0] == GREEN,
                          deadline=20)

    def name_and_start(self, name):
        """The drawn names screen (the default selected): typed over, and Enter."""
        require(self.names_shown(), "the friend's page shows no names screen")
        self.tab.type_text(name)
        self.tab.press("Enter")

    def status(self):
        return self.tab.evaluate(STATUS)


def phone_page(ctx):
    """The phone's page (the case's own tab), its lines in sight from its next load on."""
    ctx.tab.add_script(LINES)
    return Play(ctx, tap=True)


def name_on_the_phone(ctx, name):
    """The page's names screen on the phone: the first tap into the field selects the default
    name whole, so that the name typed replaces it; then Start."""
    screen = wait_screen(ctx.tab, "Your name", "the phone after the link")
    default = screen["field"]
    require(default and default.startswith("Spieler"), "the name field holds %r" % default)
    tap(ctx.tab, "online-name")
    selected = wait_until(lambda: ctx.tab.evaluate(
        "(() => { const e = document.getElementById('online-name');"
        " return document.activeElement === e && e.selectionStart === 0 &&"
        " e.selectionEnd === e.value.length; })()"))
    require(selected, "the first tap into the default name did not select it whole")
    ctx.tab.call("Input.insertText", {"text": name})
    value = ctx.tab.evaluate("document.getElementById('online-name').value")
    require(value == name, "typing after the tap made the name %r, not %r" % (value, name))
    tap(ctx.tab, "online-a")


def statuses(ctx, friend, phone_turn, friend_turn, what):
    """Waits until the phone and the friend's page say these turns."""
    def both():
        p, f = ctx.tab.evaluate(STATUS), friend.status()
        return (p, f) if p["turn"] == phone_turn and f["turn"] == friend_turn else None
    seen = wait_until(both, deadline=15, poll=0.05)
    require(seen, "%s: the phone says %r and the friend %r, not %r and %r"
            % (what, ctx.tab.evaluate(STATUS)["turn"], friend.status()["turn"], phone_turn,
               friend_turn))
    return seen


def friend_turn(friend, game):
    """The friend (the rows) steps to the next stone along its row with the keys and takes
    it."""
    board = friend.play.settled(game)
    if board.value.get(board.pointer) == 0:
        _, board = friend.play.hold(game, board, "Right", 1)
    friend.play.take(game, board)


def phone_turn(ctx, play, game):
    """The phone (the columns) steps along its column with the touch pad and takes with Take."""
    board = play.settled(game)
    if board.value.get(board.pointer) == 0:
        press, release = holding(ctx, arrow("Down"))
        _, board = play.hold(game, board, "Down", 1, press, release)
    press, release = holding(ctx, "#take")
    play.take(game, board, press, release)


@runner.online_case
@runner.on_screen(390, 844, 3, mobile=True, touch=True)
def link_in_open_tab_and_clear_words(ctx):
    """The friend's invite link opened in the phone's tab that already shows the page (only
    the fragment changes) reaches the names; both name themselves and play: "Your move" and
    "Ann's move" follow each take on both screens, the help line names the own side's keys
    only, the hidden tab's title says "Your move" once the friend moved, and a lost line is
    told as whose it is on each screen."""
    play = phone_page(ctx)
    play.menu()
    friend = Friend(ctx)
    invite = friend.invite()
    require(ctx.tab.evaluate("document.visibilityState") == "visible"
            and friend.tab.evaluate("document.visibilityState") == "visible",
            "the two windows are not both shown")
    ctx.tab.navigate(invite["link"])
    name_on_the_phone(ctx, "Bo")
    friend.name_and_start("Ann")
    ctx.save(ctx.tab.screenshot(), "names")

    # The friend invited: player 1, the rows, the first move.
    p, f = statuses(ctx, friend, "Ann's move", "Your move", "at the deal")
    require(p["side"] == "2" and "You play the columns" in p["help"] and "row" not in p["help"],
            "the phone's help line: %r" % p["help"])
    require(f["side"] == "1" and "You play the rows" in f["help"]
            and "column" not in f["help"], "the friend's help line: %r" % f["help"])
    ctx.save(ctx.tab.screenshot(), "playing")

    game = ctx.page.wait_for_window("game")
    friend_game = friend.page.wait_for_window("game")
    friend_turn(friend, friend_game)
    statuses(ctx, friend, "Your move", "Bo's move", "after the friend's take")
    phone_turn(ctx, play, game)
    statuses(ctx, friend, "Ann's move", "Your move", "after the phone's take")

    # The phone's tab behind another: the friend takes, and the tab's title says so.
    # (A page that emulates having the focus counts as shown.)
    ctx.tab.call("Emulation.setFocusEmulationEnabled", {"enabled": False})
    ctx.browser.call("Target.activateTarget", {"targetId": ctx.tab.target_id})
    other = ctx.browser.call("Target.createTarget", {"url": "about:blank", "newWindow": False,
                                                     "background": False})["targetId"]
    require(wait_until(lambda: ctx.tab.evaluate("document.visibilityState") == "hidden"),
            "the phone's tab did not go behind the other")
    require(friend.tab.evaluate("document.visibilityState") == "visible",
            "the friend's window went behind too")
    require(ctx.tab.evaluate("document.title") == "Tessarin", "the hidden tab's title changed "
            "before the friend moved: %r" % ctx.tab.evaluate("document.title"))
    friend_turn(friend, friend_game)
    titled = wait_until(lambda: ctx.tab.evaluate("document.title") == "Your move \u2014 Tessarin",
                        deadline=15, poll=0.1)
    require(titled, "the hidden tab's title is %r after the friend moved"
            % ctx.tab.evaluate("document.title"))
    ctx.browser.call("Target.closeTarget", {"targetId": other})
    ctx.tab.bring_to_front()
    ctx.tab.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
    require(wait_until(lambda: ctx.tab.evaluate("document.visibilityState") == "visible"),
            "the phone's tab did not come back")
    require(wait_until(lambda: ctx.tab.evaluate("document.title") == "Tessarin"),
            "the title still says %r back in front" % ctx.tab.evaluate("document.title"))
    statuses(ctx, friend, "Your move", "Bo's move", "back in front")

    # The phone's line lost and kept from coming back: each screen says whose line it is.
    ctx.tab.evaluate("(() => { window.__e2eBlockLines = true;"
                     " __e2eSockets.forEach((s) => s.close()); })()")
    told = wait_until(lambda: ctx.tab.evaluate(STATUS)["notice"] ==
                      "Your connection was lost; reconnecting\u2026", deadline=15, poll=0.05)
    require(told, "the phone whose line is down says %r" % ctx.tab.evaluate(STATUS)["notice"])
    told = wait_until(lambda: friend.status()["notice"] ==
                      "Bo's connection was lost; waiting for Bo\u2026", deadline=15, poll=0.05)
    require(told, "the friend whose line is fine says %r" % friend.status()["notice"])
    ctx.save(ctx.tab.screenshot(), "own-line-lost")
    friend.tab.bring_to_front()
    ctx.save(friend.tab.screenshot(), "friend-line-lost")
    ctx.tab.evaluate("window.__e2eBlockLines = false")
    back = wait_until(lambda: ctx.tab.evaluate(STATUS)["notice"] == ""
                      and friend.status()["notice"] == "", deadline=30, poll=0.1)
    require(back, "the notices stay once the line is back: %r, %r"
            % (ctx.tab.evaluate(STATUS)["notice"], friend.status()["notice"]))
    phone_turn(ctx, play, game)
    statuses(ctx, friend, "Ann's move", "Your move", "after the line came back")

    # A new address in the bar during the game is asked about first: kept out, the game goes
    # on; let in, the page starts afresh with it (a room of its own) and the friend is told.
    def asked():
        ctx.tab.evaluate("location.hash = 'online'")
        dialog = ctx.browser.wait_event(
            lambda e: e.get("method") == "Page.javascriptDialogOpening"
            and e.get("sessionId") == ctx.tab.session, timeout=15)
        require(dialog and dialog["params"]["type"] == "confirm",
                "a new address during the game was not asked about: %r" % dialog)
        return dialog
    asked()
    ctx.tab.call("Page.handleJavaScriptDialog", {"accept": False})
    require(wait_until(lambda: ctx.tab.evaluate("location.hash") == ""),
            "the address kept %r after staying" % ctx.tab.evaluate("location.hash"))
    friend_turn(friend, friend_game)
    statuses(ctx, friend, "Your move", "Bo's move", "after staying in the game")
    asked()
    # Let in, the page starts again: its screen is read once the new document is there (a
    # question asked while the old one goes finds no page to answer it).
    since = len(ctx.browser.events)
    ctx.tab.call("Page.handleJavaScriptDialog", {"accept": True})
    require(ctx.tab.new_document(since), "the page did not start again for the new address\n%s"
            % ctx.browser.describe(ctx.tab, since))
    wait_screen(ctx.tab, "Waiting for your friend\u2026", "after leaving for a new room")
    told = wait_until(lambda: friend.status()["turn"] == "", deadline=15)
    require(told, "the friend still plays after the phone left: %r" % friend.status())


def code_with(code, change):
    """Another code of the same form: one character changed."""
    alphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ"
    at = alphabet.index(code[change])
    return code[:change] + alphabet[(at + 1) % len(alphabet)] + code[change + 1:]


def join_by_code(ctx, typed):
    if ctx.tab.evaluate("document.getElementById('join-panel').hidden"):
        tap(ctx.tab, "join-open")
    tap(ctx.tab, "join-code")
    ctx.tab.evaluate("document.getElementById('join-code').value = ''")
    ctx.tab.call("Input.insertText", {"text": typed})
    tap(ctx.tab, "join-go")


@runner.online_case
@runner.on_screen(390, 844, 3, mobile=True, touch=True)
def code_typed_in_page(ctx):
    """The code typed into the page's own field: one that cannot be a code is told at once
    beside the field; one of no game is told on the page's screen; the friend's code, in small
    letters and with a space and a dash, joins their game."""
    play = phone_page(ctx)
    play.menu()
    friend = Friend(ctx)
    invite = friend.invite()
    code = invite["code"]

    join_by_code(ctx, "K7P-2Q")
    told = wait_until(lambda: ctx.tab.evaluate("document.getElementById('join-told')"
                                               ".textContent"))
    require(told and "is not a code" in told, "a short code is told %r" % told)
    require(ctx.tab.evaluate("location.hash") == "", "a code that is none changed the address")
    ctx.save(ctx.tab.screenshot(), "not-a-code")

    join_by_code(ctx, code_with(code, 5).lower())
    screen = wait_screen(ctx.tab, "No online game", "a code of no game")
    require("no game for this invite" in screen["text"] and screen["b"] == "Close",
            "a code of no game is told %r" % screen)
    ctx.save(ctx.tab.screenshot(), "no-game")
    tap(ctx.tab, "online-b")
    require(wait_until(lambda: ctx.tab.evaluate(
        "document.getElementById('again').offsetParent !== null")), "Close did not end the game")
    tap(ctx.tab, "again")
    play.menu()

    join_by_code(ctx, code[:3].lower() + " - " + code[3:].lower())
    wait_screen(ctx.tab, "Your name", "the friend's code, typed")
    require(friend.names_shown(), "the friend's page shows no names once the code joined")


def gaps(boxes):
    """The least distance between any two of the boxes (CSS px): along the axis where they lie
    apart."""
    least = None
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            ax, ay, aw, ah = a["box"]
            bx, by, bw, bh = b["box"]
            apart = max(bx - (ax + aw), ax - (bx + bw), by - (ay + ah), ay - (by + bh))
            if least is None or apart < least[0]:
                least = (apart, a["id"], b["id"])
    return least


def measure(ctx, what, figures):
    """Every online control the page shows now: at least 48 CSS px high with text of 16 CSS px,
    and 8 CSS px apart from each other."""
    shown = ctx.tab.evaluate(BOXES % CONTROLS)
    require(shown, "%s: no online control shown" % what)
    for c in shown:
        x, y, w, h = c["box"]
        figures.append("%s %s %r: %.0f x %.0f CSS px, text %.0f px"
                       % (ctx.name, what, c["text"][:24], w, h, c["font"]))
        require(h >= 48 and w >= 48, "%s: %s is %.0f x %.0f CSS px" % (what, c["id"], w, h))
        require(c["font"] >= 16, "%s: %s's text is %.1f CSS px" % (what, c["id"], c["font"]))
    least = gaps(shown)
    if least:
        require(least[0] >= 8, "%s: %s and %s are %.1f CSS px apart" % ((what,) + least[1:] +
                                                                       least[:1]))
    ctx.save(ctx.tab.screenshot(), what)
    return shown


def drawn_sizes(ctx, figures):
    """The program's own drawn screens on this screen, for comparison: the name field (200 x
    24 of the picture's pixels) and the buttons (150 x 32, text of 16) at the scale the page
    shows the game."""
    game = ctx.page.shown()
    if game.window != "game":
        return
    per_pixel = game.info["cssWidth"] * game.picture_share()[0] / GAME_SIZE[0]
    figures.append("%s drawn screens: name field %.0f x %.0f CSS px, buttons %.0f x %.0f, "
                   "text %.0f px" % (ctx.name, 200 * per_pixel, 24 * per_pixel,
                                     150 * per_pixel, 32 * per_pixel, 16 * per_pixel))


def finger_sized(width, height, scale, mobile):
    @runner.online_case
    @runner.on_screen(width, height, scale, mobile=mobile, touch=True)
    def run(ctx):
        """On a touch screen every online control is of a finger's size: the code field and
        Join; Copy, the link and Cancel while waiting; the name field and Start; New invite
        and Close once the friend left."""
        figures = []
        try:
            play = phone_page(ctx)
            play.menu()
            tap(ctx.tab, "join-open")
            measure(ctx, "join", figures)
            tap(ctx.tab, "join-open")
            tap(ctx.tab, "play-online")
            invite = shown_invite(ctx)
            require(invite, "no invite after Play online")
            wait_screen(ctx.tab, "Waiting for your friend\u2026", "after Play online")
            measure(ctx, "waiting", figures)
            drawn_sizes(ctx, figures)
            friend = Friend(ctx)
            friend.open(invite["link"])
            wait_screen(ctx.tab, "Your name", "once the friend came")
            measure(ctx, "names", figures)
            tap(ctx.tab, "online-a")
            friend.name_and_start("Ann")
            require(wait_until(lambda: ctx.tab.evaluate(STATUS)["turn"], deadline=15),
                    "the game did not begin")
            require(screen_of(ctx.tab) is None, "the page's screen stays over the board")
            ctx.save(ctx.tab.screenshot(), "playing")
            # The friend leaves by the close mark (a page that merely goes keeps its seat).
            friend.page.click(friend.page.wait_for_window("game"), CLOSE_MARK)
            screen = wait_screen(ctx.tab, "Your friend left the game.", "the friend left")
            require(screen["a"] == "New invite" and screen["b"] == "Close",
                    "once the friend left: %r" % screen)
            measure(ctx, "left", figures)
        finally:
            for line in figures:
                print("  " + line)
    return run


CASES = [
    ("link_in_open_tab_and_clear_words", link_in_open_tab_and_clear_words),
    ("code_typed_in_page", code_typed_in_page),
    ("controls_phone_upright", finger_sized(390, 844, 3, True)),
    ("controls_phone_sideways", finger_sized(844, 390, 3, True)),
    ("controls_tablet_upright", finger_sized(768, 1024, 2, True)),
    ("controls_tablet_sideways", finger_sized(1024, 768, 2, False)),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
