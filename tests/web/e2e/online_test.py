#!/usr/bin/python3
"""Online play in the browser, through a real tessarin-server on 127.0.0.1 that serves the
built site: the page's "Play online" starts a room and shows its invite beside the game (a
desktop program joins by the code); a desktop program (the native Linux one, in Xvfb) invites
and the browser opens its link straight into the names, then both play the first moves, each
screen showing the other's, with the same scores; the close mark in the page tells the desktop
that the friend left, while a page that goes (its tab closed or sent elsewhere) keeps its seat
for the tab that comes back (reload_test.py has the rest of coming back). Last, the
same over https and wss:// through nginx in front of two instances that share their rooms. The
desktop program may be the Windows one under Wine (--desktop-runner)."""

import re
import statistics
import sys
import threading
import time

import runner
from desktop import Desktop
from devtools import wait_until
from game_page import CLOSE_MARK, GAME_SIZE, GREEN, Board, next_stone, require, ring_points
from play import Play

# The names screen: its green field (the default name selected at its left).
NAME_FIELD = (490, 258)
# How long a step's key is held: one move, well within the cool-down of 15 ticks before the
# next one.
STEP_HOLD = 0.12
CODE = re.compile(r"^[2-9A-HJ-NP-Z]{6}$")

INVITE = """(() => {
    const panel = document.getElementById("invite");
    if (!panel || panel.hidden || panel.offsetParent === null) return null;
    const copy = document.getElementById("invite-copy").getBoundingClientRect();
    return {link: document.getElementById("invite-link").value,
            code: document.getElementById("invite-code").textContent,
            share: !document.getElementById("invite-share").hidden,
            canShare: typeof navigator.share === "function",
            hash: location.hash, copy: [copy.left + copy.width / 2, copy.top + copy.height / 2]};
})()"""


def shown_invite(ctx, deadline=30):
    return wait_until(lambda: ctx.tab.evaluate(INVITE), deadline=deadline, poll=0.1)


def click_element(ctx, element_id):
    box = ctx.tab.evaluate("""(() => {
        const r = document.getElementById("%s").getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2, r.width];
    })()""" % element_id)
    require(box[2] > 0, "the page shows no %s" % element_id)
    ctx.tab.click(box[0], box[1])


def require_native(ctx):
    if not ctx.options.native:
        raise runner.Skip("no native program given (--native)")


def open_desktop(ctx, args, env=None):
    """The desktop program (--native, through --desktop-runner when given) with `args`, and
    `env` added to its environment."""
    return Desktop(ctx.options.native, args, ctx.options.desktop_runner, env)


def program_path(ctx, path):
    """A file's path as the desktop program names it: Wine's drive Z: holds the whole file
    system."""
    return "Z:" + path.replace("/", "\\") if ctx.options.desktop_runner else path


@runner.online_case
def play_online_shows_invite(ctx):
    """"Play online" beside the game starts a room on the server that served the page: the
    panel shows the page's own link with #join= and the short code, Copy puts the link on the
    clipboard, Share is offered only where the browser has it; a desktop program that joins
    by the code reaches the names, and the panel goes."""
    require_native(ctx)
    Play(ctx).menu()
    ctx.browser.call("Browser.grantPermissions",
                     {"origin": ctx.site.url.rstrip("/"),
                      "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    click_element(ctx, "play-online")
    invite = shown_invite(ctx)
    require(invite, "no invite beside the game after Play online")
    link = re.match(re.escape(ctx.site.url) + r"#join=([A-Za-z0-9_-]{16,64})$", invite["link"])
    require(link, "the invite link %r is not the page's address with #join=" % invite["link"])
    require(CODE.match(invite["code"]), "the code %r" % invite["code"])
    require(invite["hash"] == "", "the address still asks for a room: %r" % invite["hash"])
    require(invite["share"] == invite["canShare"],
            "Share is %s where the browser %s share" % (
                "offered" if invite["share"] else "hidden",
                "can" if invite["canShare"] else "cannot"))
    ctx.tab.click(*invite["copy"])
    copied = wait_until(lambda: ctx.tab.evaluate(
        "document.getElementById('invite-copy').textContent") == "Copied")
    require(copied, "Copy says %r" % ctx.tab.evaluate(
        "document.getElementById('invite-copy').textContent"))
    clipboard = ctx.tab.evaluate("navigator.clipboard.readText()")
    require(clipboard == invite["link"], "the clipboard holds %r" % clipboard)
    ctx.save(ctx.tab.screenshot(), "invite")

    with open_desktop(ctx, ["--join", invite["code"], "--online", ctx.site.address]) as friend:
        friend.find_window(GAME_SIZE)
        require(wait_until(lambda: friend.frame().getpixel(NAME_FIELD) == GREEN, deadline=20),
                "the desktop that joined by the code shows no names screen; it printed %r, %r"
                % (friend.output(), friend.errors()))
        game = ctx.page.wait_for_window("game")
        require(wait_until(lambda: ctx.page.pixels(game, [NAME_FIELD])[0] == GREEN),
                "the page shows no names screen once the friend came")
        require(wait_until(lambda: ctx.tab.evaluate(INVITE) is None),
                "the invite is still shown once the friend came")


def same(a, b):
    return a is not None and b is not None and a == b


class DesktopSide:
    """Player 1 on the desktop: its board read from screen grabs, its keys through xdotool."""

    def __init__(self, desktop, pictures):
        self.desktop = desktop
        self.pictures = pictures

    def board(self):
        return Board(self.desktop.frame(), self.pictures)

    def settled(self):
        """The board once two grabs in a row agree."""
        last = [None]

        def steady():
            now = self.board()
            agreed = now if last[0] is not None and now == last[0] else None
            last[0] = now
            return agreed
        board = wait_until(steady, deadline=10, poll=0.05)
        require(board, "the desktop's board does not settle")
        return board

    def tap(self, key):
        """The key held for STEP_HOLD: a grab takes longer than that, so the key goes up on
        time whatever the looks at the screen meanwhile."""
        self.desktop.tap(key, STEP_HOLD)

    def step(self, key):
        before = self.board()
        self.tap(key)
        moved = wait_until(lambda: self.board().pointer not in (None, before.pointer),
                           deadline=10, poll=0.01)
        require(moved, "the desktop's pointer did not move with %s" % key)
        return self.settled()

    def take(self):
        cell = self.board().pointer
        self.tap("Return")
        taken = wait_until(lambda: self.board().value.get(cell) == 0, deadline=10, poll=0.01)
        require(taken, "the desktop could not take the stone at %s" % (cell,))
        return self.settled()

    def ring_at(self, cell):
        image = self.desktop.frame()
        return all(p[0] == 255 and p[1] == 255 and p[2] >= 24
                   for p in (image.getpixel(q) for q in ring_points(cell)))


def side_labels(image):
    """The names, scores and counters along the right edge."""
    return image.crop((600, 60, 800, 480))


def labels_differ(a, b):
    """Pixels of the side labels more than two levels apart in a channel (the browser's SDL
    blends text edges a level or two apart from the desktop's)."""
    return sum(1 for p, q in zip(side_labels(a).getdata(), side_labels(b).getdata())
               if max(abs(x - y) for x, y in zip(p, q)) > 2)


def link_taken(ctx):
    """Whether the page's program has taken the address's #join= (it clears the fragment once
    it has); false while the page is between two documents."""
    return bool(ctx.tab.look("location.hash === '' && !!window.__e2e && __e2e.frames > 0"))


def join_desktop_game(ctx, desktop, play):
    """The desktop invites; the page opens its link, and both name themselves until the
    desktop shows the board. The page's game window and the desktop's side."""
    desktop.find_window(GAME_SIZE)
    link = desktop.printed("Invite link: ")
    require(link, "the desktop printed no invite link: %r, %r"
            % (desktop.output(), desktop.errors()))
    require(link.startswith(ctx.site.url + "#join="),
            "the desktop's link %r is not the site's page" % link)
    # The friend opens the link in the tab that shows the page already, as a player puts it
    # into the address bar: only the fragment changes, and the page takes it (a program that
    # has not started yet at its start, a running one by starting again). Not by way of
    # about:blank: the browser may then never answer for the page's address when it comes
    # right after the page that registered the site's service worker has gone.
    since = len(ctx.browser.events)
    ctx.tab.navigate(link)
    require(wait_until(lambda: link_taken(ctx), deadline=30),
            "the page did not take the link %s\n%s"
            % (link, ctx.browser.describe(ctx.tab, since)))
    game = ctx.page.wait_for_window("game")
    require(wait_until(lambda: ctx.page.pixels(game, [NAME_FIELD])[0] == GREEN,
                       deadline=20),
            "the page opened with the link shows no names screen")
    ctx.tab.type_text("Bo")
    ctx.tab.press("Enter")
    side = DesktopSide(desktop, play.pictures)
    require(wait_until(lambda: desktop.frame().getpixel(NAME_FIELD) == GREEN),
            "the desktop shows no names screen once the friend came")
    desktop.type_text("Ann")
    desktop.key("Return", True)
    desktop.key("Return", False)
    require(wait_until(lambda: side.board().pointer is not None, deadline=20),
            "the desktop's board did not show")
    return game, side


def play_two_turns(play, game, side):
    """From the deal both screens show: two turns each, each side's move and take shown on the
    other's screen. The board after them."""
    for turn in range(2):
        # Player 1 on the desktop steers along the row and takes; the page follows.
        a = side.step("Right")
        require(wait_until(lambda: same(play.board(game), a)),
                "the page did not show the desktop's move (turn %d)" % turn)
        a = side.take()
        require(wait_until(lambda: same(play.board(game), a)),
                "the page did not show the desktop's take (turn %d)" % turn)
        # Player 2 in the page steers along the column and takes; the desktop follows.
        _, b = play.hold(game, play.board(game), "Down" if turn == 0 else "Up", 1)
        b = play.take(game, b)
        require(wait_until(lambda: same(side.board(), b)),
                "the desktop did not show the page's move and take (turn %d)\n%r\n%r"
                % (turn, b, side.board()))
    require(len(b.empties()) == 5, "after two turns each\n%r" % b)
    return b


def same_labels(desktop, play, game):
    """Waits until both screens show the same names, scores and counters."""
    require(wait_until(lambda: labels_differ(desktop.frame(), play.page.frame(game)) == 0,
                       deadline=5),
            "the screens show different names or scores (%d pixels differ)"
            % labels_differ(desktop.frame(), play.page.frame(game)))


@runner.online_case
def desktop_invites_browser_joins(ctx):
    """The desktop program invites (tessarin --online SERVER); the page opened with its link
    goes straight to the names; both type a name and play: each side's moves and takes show on
    the other's screen, the scores agree, and the page's close mark tells the desktop the
    friend left. Prints how long a step takes from the key to the friend's screen each way."""
    require_native(ctx)
    play = Play(ctx)
    with open_desktop(ctx, ["--online", ctx.site.address]) as desktop:
        game, side = join_desktop_game(ctx, desktop, play)
        a = side.settled()
        require(not a.unknown and len(a.empties()) == 1, "the desktop's deal\n%r" % a)
        require(wait_until(lambda: same(play.board(game), a)),
                "the boards differ at the start:\ndesktop\n%r\npage\n%r" % (a, play.board(game)))

        a = play_two_turns(play, game, side)

        # Key to the friend's screen, each way: printed, not judged. The page is read a few
        # pixels at a time; the desktop by whole screen grabs, which take tens of ms each.
        to_page = []
        for i in range(6):
            dc = 1 if i % 2 == 0 else -1
            target = next_stone(a, a.pointer, dc, 0)
            start = time.monotonic()
            side.tap("Right" if dc > 0 else "Left")
            seen = wait_until(lambda: play.pointer_among(game, [target]) == target,
                              deadline=5, poll=0.002)
            to_page.append(time.monotonic() - start)
            require(seen, "the page did not see the desktop's step %d" % i)
            a = side.settled()
            require(a.pointer == target, "the desktop's pointer went past (step %d)" % i)
            time.sleep(0.3)  # the step's cool-down
        a = side.take()
        require(wait_until(lambda: same(play.board(game), a)), "the page missed the take")
        to_desktop = []
        for i in range(4):
            dr = 1 if i % 2 == 0 else -1
            target = next_stone(a, a.pointer, 0, dr)
            key = "Down" if dr > 0 else "Up"
            # The desktop is watched from a thread of its own (grabs are slow) while this one
            # lets the page's key go on time.
            seen = []
            watcher = threading.Thread(target=lambda: seen.append(
                wait_until(lambda: side.ring_at(target) and time.monotonic(), deadline=5,
                           poll=0)))
            start = time.monotonic()
            ctx.tab.key(key, True)
            watcher.start()
            # Let go once the page shows the step, long before the cool-down ends.
            try:
                wait_until(lambda: play.pointer_among(game, [target]) == target, deadline=5,
                           poll=0.002)
            finally:
                ctx.tab.key(key, False)
            watcher.join()
            require(seen[0], "the desktop did not see the page's step %d" % i)
            to_desktop.append(seen[0] - start)
            a = play.settled(game)
            require(a.pointer == target, "the page's pointer went past (step %d)" % i)
            time.sleep(0.3)
        print("  key to the friend's screen: desktop -> page median %.0f ms (slowest %.0f), "
              "page -> desktop median %.0f ms (slowest %.0f, read by screen grabs)"
              % (1000 * statistics.median(to_page), 1000 * max(to_page),
                 1000 * statistics.median(to_desktop), 1000 * max(to_desktop)))

        # The same names, scores and counters on both screens.
        same_labels(desktop, play, game)
        ctx.save(desktop.frame(), "desktop")
        ctx.save(ctx.page.frame(game), "page")

        # The page's close mark ends its program; the desktop is told the friend left.
        ctx.page.click(game, CLOSE_MARK)
        require(wait_until(lambda: ctx.tab.evaluate(
            "(() => { const e = document.getElementById('again');"
            " return !!e && e.offsetParent !== null; })()")),
            "the page did not end after its close mark")
        told = desktop.printed("Online: ")
        require(told is not None and "left" in told,
                "the desktop was told %r, not that the friend left" % told)
        require(wait_until(lambda: side.board().pointer is None),
                "the desktop still shows the board after the friend left")
        ctx.save(desktop.frame(), "desktop-left")


@runner.online_case
def page_that_goes_keeps_its_seat(ctx):
    """A page that goes in the middle of a game (here: its tab sent to another address, as a
    closed or reloaded tab goes) says nothing to the server: the desktop tells of the friend's
    lost line, and the server keeps the seat for its two minutes. The tab that comes back to
    the site goes back into it, and the game goes on; its close mark leaves at once."""
    require_native(ctx)
    play = Play(ctx)
    with open_desktop(ctx, ["--online", ctx.site.address]) as desktop:
        game, side = join_desktop_game(ctx, desktop, play)
        a = side.settled()
        require(wait_until(lambda: same(play.board(game), a)),
                "the page does not show the desktop's board")
        ctx.tab.navigate("about:blank")
        require(wait_until(lambda: desktop_tells_lost_line(desktop.frame()), deadline=15),
                "the desktop does not tell of the friend's lost line")
        ctx.tab.navigate(ctx.site.url)
        game = ctx.page.wait_for_window("game")
        require(wait_until(lambda: same(play.board(game), a) and
                           not desktop_tells_lost_line(desktop.frame()), deadline=30),
                "the page that came back is not in its seat:\n%r" % play.board(game))
        a = side.step("Right")
        require(wait_until(lambda: same(play.board(game), a)),
                "the page that came back does not see the desktop's move")

        ctx.page.click(game, CLOSE_MARK)
        told = desktop.printed("Online: ", deadline=15)
        require(told is not None and "left" in told,
                "the desktop was told %r, not that the friend left" % told)


def desktop_tells_lost_line(image):
    """The notice of a lost line: a black box over the middle of the board."""
    box = image.crop((100, 280, 500, 320))
    return sum(1 for p in box.getdata() if p == (0, 0, 0)) > box.width * box.height * 3 // 4


@runner.proxied_online_case
def secure_page_plays_through_two_instances(ctx):
    """Over https and wss:// only, as players on the internet reach a server: nginx ends TLS in
    front of two instances sharing their rooms through Redis, each line passed to either. The
    desktop program, trusting the test's certificate (SSL_CERT_FILE), invites through
    wss://localhost; the page opened with its https:// link joins (a page that came over https
    may open wss:// only); both play two turns, each screen showing the other's moves, and the
    names and scores agree."""
    require_native(ctx)
    play = Play(ctx)
    trust = {"SSL_CERT_FILE": program_path(ctx, ctx.site.certificate)}
    with open_desktop(ctx, ["--online", ctx.site.address], trust) as desktop:
        game, side = join_desktop_game(ctx, desktop, play)
        require(ctx.tab.evaluate("location.protocol") == "https:",
                "the page was not opened over https: %s" % ctx.tab.evaluate("location.href"))
        a = side.settled()
        require(not a.unknown and len(a.empties()) == 1, "the desktop's deal\n%r" % a)
        require(wait_until(lambda: same(play.board(game), a)),
                "the boards differ at the start:\ndesktop\n%r\npage\n%r\n%s"
                % (a, play.board(game), ctx.site.logs()))
        play_two_turns(play, game, side)
        same_labels(desktop, play, game)
        ctx.save(desktop.frame(), "desktop")
        ctx.save(ctx.page.frame(game), "page")


CASES = [
    ("play_online_shows_invite", play_online_shows_invite),
    ("desktop_invites_browser_joins", desktop_invites_browser_joins),
    ("page_that_goes_keeps_its_seat", page_that_goes_keeps_its_seat),
    ("secure_page_plays_through_two_instances", secure_page_plays_through_two_instances),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
