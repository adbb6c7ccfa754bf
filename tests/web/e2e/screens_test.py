#!/usr/bin/python3
"""The game on the screens players bring: phones upright and sideways, tablets, a high-density
laptop and a plain desktop screen. On each the first picture is the start menu; the game fills
the page's room for it and stays sharp (the canvas's pixels are the program's at a whole scale,
and the screen shows them 1:1 or shrunk smoothly, never grown and never with uneven rows);
the touch controls keep their places and a finger's size; and a game is played from the menu
to Play again: "2", each name field tapped and typed into in another script, Start, moves and
takes by both players, the close mark hit by a finger."""

import math
import sys

from PIL import Image, ImageChops, ImageStat

import runner
from devtools import wait_until
from game_page import CLOSE_MARK, FRONT_FACE, require
from play import Play, check_held_moves
from touch_test import arrow, control_centre, holding, ink

FIELDS = {1: (300, 280, 421, 297), 2: (300, 304, 421, 321)}
FIELD_POINTS = {1: (400, 288), 2: (400, 312)}

GEOMETRY = """(() => {
    const box = (e) => { if (!e || e.offsetParent === null) return null;
                         const r = e.getBoundingClientRect();
                         return [r.left, r.top, r.width, r.height]; };
    const canvas = document.getElementById("canvas");
    return {ratio: window.devicePixelRatio, stage: box(document.getElementById("stage")),
            canvas: box(canvas), width: canvas.width, height: canvas.height,
            rendering: getComputedStyle(canvas).imageRendering,
            controls: Array.from(document.querySelectorAll(".control")).map(box)};
})()"""


def check_fills_and_sharp(ctx, shown, what):
    """The shown window fills at least four fifths of the stage's limiting side, is never shown
    larger than its canvas, and the screen shows the canvas's pixels 1:1 or smoothly shrunk."""
    g = ctx.tab.evaluate(GEOMETRY)
    sx, sy, sw, sh = g["stage"]
    cx, cy, cw, ch = g["canvas"]
    cover = max(cw / sw, ch / sh)
    ctx.figures.append("%s %s: %.0f %% of the stage's %s (stage %.0f x %.0f CSS px, canvas "
                       "%d x %d shown %.1f x %.1f)" % (ctx.name, what, 100 * cover,
                                                       "width" if cw / sw >= ch / sh else
                                                       "height", sw, sh, g["width"], g["height"],
                                                       cw, ch))
    require(cover >= 0.8, "the %s covers %.0f %% of the stage's limiting side (%s)"
            % (what, 100 * cover, g))
    require(cx >= sx - 0.5 and cy >= sy - 0.5 and cx + cw <= sx + sw + 0.5
            and cy + ch <= sy + sh + 0.5, "the %s sticks out of the stage (%s)" % (what, g))
    ratio = g["ratio"]
    shown_w = cw * ratio
    require(shown_w <= g["width"] + 1, "the %s's canvas of %d pixels is grown to %.1f device "
            "pixels: blurred" % (what, g["width"], shown_w))

    # The canvas holds the program's picture at a whole scale (Shown found one), at its top
    # left: the canvas may have a few more pixels, so that its CSS size is whole.
    picture = (shown.size[0] * shown.scale, shown.size[1] * shown.scale)
    canvas = ctx.page.frame(shown).resize(picture, Image.NEAREST)
    screen = ctx.tab.screenshot()
    # The browser puts the canvas on whole device pixels, not always the one its layout's
    # fraction rounds to (seen: two pixels lower at a pixel ratio of 3): the best of the places
    # around it.
    def device(css):
        return math.floor(css * ratio + 0.5)
    left, top = device(cx), device(cy)
    # The canvas's edges land on whole device pixels each: its size on the screen.
    full = (device(cx + cw) - left, device(cy + ch) - top)
    one_to_one = full == (g["width"], g["height"])
    size = (math.floor(full[0] * picture[0] / g["width"] + 0.5),
            math.floor(full[1] * picture[1] / g["height"] + 0.5))

    def crop(dx, dy):
        return screen.crop((left + dx, top + dy, left + dx + size[0], top + dy + size[1]))
    if one_to_one:
        # 1:1: every pixel as the canvas has it.
        off = min(_pixels_off(crop(dx, dy), canvas) for dx, dy in NEAR)
        require(off <= size[0] * size[1] // 1000,
                "the %s at 1:1 shows %d pixels unlike its canvas (blurred or shifted)"
                % (what, off))
    else:
        # Shrunk: the screen's picture is the canvas taken down smoothly; nearest-neighbour
        # (dropped and doubled rows) would be much further from it.
        smooth_picture = canvas.resize(size, Image.BOX)
        nearest_picture = canvas.resize(size, Image.NEAREST)
        smooth, nearest = min((_mean_difference(crop(dx, dy), smooth_picture),
                               _mean_difference(crop(dx, dy), nearest_picture))
                              for dx, dy in NEAR)
        ctx.figures.append("%s %s: shrunk %.2f, off the smooth picture by %.2f, the "
                           "nearest-neighbour one by %.2f" % (ctx.name, what,
                                                             size[0] / picture[0], smooth,
                                                             nearest))
        require(g["rendering"] != "pixelated", "the shrunk %s is drawn nearest-neighbour"
                % what)
        require(smooth < 4 and smooth < nearest, "the shrunk %s is not the canvas taken "
                "down smoothly (off by %.2f, nearest-neighbour by %.2f)"
                % (what, smooth, nearest))
    return g


NEAR = [(dx, dy) for dx in range(-3, 4) for dy in range(-3, 4)]


def _pixels_off(a, b):
    """How many pixels of a and b differ by more than 2 levels in some channel."""
    bands = [band.point(lambda v: 255 if v > 2 else 0) for band in
             ImageChops.difference(a, b).split()]
    return ImageChops.lighter(ImageChops.lighter(bands[0], bands[1]), bands[2]).histogram()[255]


def _mean_difference(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def check_fills_screen(ctx, g):
    """The game takes at least four fifths of the screen's limiting side (its height on a
    screen wider than the game, else its width)."""
    width, height = ctx.screen_size
    _, _, cw, ch = g["canvas"]
    cover = max(cw / width, ch / height)
    ctx.figures.append("%s game: %.0f %% of the screen's %s (%.0f x %.0f CSS px on %d x %d)"
                       % (ctx.name, 100 * cover, "width" if cw / width >= ch / height else
                          "height", cw, ch, width, height))
    require(cover >= 0.8, "the game covers %.0f %% of the screen's limiting side (%s)"
            % (100 * cover, g))


def check_controls(ctx, g):
    """The touch controls: each at least 48 CSS pixels, beside the stage when sideways, below
    it when upright, never over it."""
    boxes = [b for b in g["controls"] if b]
    require(len(boxes) == 5, "the page shows %d touch controls, not 5" % len(boxes))
    sx, sy, sw, sh = g["stage"]
    landscape = ctx.screen_size[0] > ctx.screen_size[1]
    for x, y, w, h in boxes:
        require(w >= 48 and h >= 48, "a touch control of %.0f x %.0f CSS pixels" % (w, h))
        if landscape:
            require(x + w <= sx + 0.5 or x >= sx + sw - 0.5,
                    "a control at %.0f,%.0f is not beside the stage sideways" % (x, y))
        else:
            require(y >= sy + sh - 0.5, "a control at %.0f,%.0f is not below the stage upright"
                    % (x, y))


def play_through(ctx):
    touch = ctx.screen_touch
    play = Play(ctx, tap=touch)
    menu = play.menu()
    stats = ctx.page.stats()
    require(stats["firstFrame"] == stats["firstMenuFrame"],
            "the first picture on the canvas was not the start menu")
    check_fills_and_sharp(ctx, menu, "menu")
    menu = play.choose(2)

    # "2" gave name 1 the focus with its text selected. Each field tapped (clicked) and typed
    # into, in another script, name 2 first: the text lands in that field alone, and the field
    # that lost the focus shows no selection.
    names = {1: "Αλέξης", 2: "李小龙"}
    for field in (2, 1):
        other = 3 - field
        before = {n: ctx.page.frame(menu).crop(FIELDS[n]) for n in (1, 2)}
        play.point(menu, FIELD_POINTS[field])
        if touch:
            require(wait_until(lambda: ctx.tab.evaluate(
                "document.activeElement && document.activeElement.id") == "typing"),
                "a tapped name field did not bring up the on-screen keyboard")
            # The first tap into a field holding its default name selected it whole: the
            # name typed replaces it.
            ctx.tab.call("Input.insertText", {"text": names[field]})
        else:
            for _ in range(12):
                ctx.tab.press("Backspace")
            ctx.tab.type_text(names[field])

        def typed():
            frame = ctx.page.frame(menu)
            return frame if ink(frame, FIELDS[field]) and \
                frame.crop(FIELDS[field]).tobytes() != before[field].tobytes() else None
        frame = wait_until(typed)
        require(frame, "the name typed after a tap on field %d did not land there" % field)
        # Where the default name began, the new one begins: the default was replaced, not
        # added to (its first letters would stay).
        x0, y0, _, y1 = FIELDS[field]
        start = (x0, y0, x0 + 14, y1)

        def replaced():
            now = ctx.page.frame(menu)
            return ink(now, start) and now.crop(start).tobytes() != \
                before[field].crop((0, 0, 14, y1 - y0)).tobytes()
        require(wait_until(replaced),
                "the default name of field %d is still at its start after typing" % field)
        # The other field kept its text (its caret may have gone: a few pixels) and shows no
        # selection.
        frame = ctx.page.frame(menu)
        kept = abs(ink(frame, FIELDS[other]) - ink(before[other], (0, 0) + before[other].size))
        require(kept <= 20, "typing into field %d changed field %d" % (field, other))
        navy = sum(1 for p in frame.crop(FIELDS[other]).getdata() if p == (0, 0, 128))
        require(navy == 0, "field %d shows a selection without the focus" % other)
    ctx.save(ctx.page.frame(menu), "names")

    game, board = play.start(menu)
    check_fills_screen(ctx, check_fills_and_sharp(ctx, game, "game"))
    if touch:
        check_controls(ctx, ctx.tab.evaluate(GEOMETRY))
    image = ctx.page.frame(game)
    for top in (70, 210):
        require(ink(image, (614, top + 2, 730, top + 38)) > 30,
                "the name label at %d shows no name" % top)

    # Both players steer and take: through the touch controls on a touch screen.
    for key, player in (("Right", 1), ("Down", 2)):
        if touch:
            press, release = holding(ctx, arrow(key))
            seen, after = play.hold(game, board, key, 1, press, release)
        else:
            seen, after = play.hold(game, board, key, 1)
        check_held_moves(board, seen, key)
        if touch:
            press, release = holding(ctx, "#take")
            board = play.take(game, after, press, release)
        else:
            board = play.take(game, after)
        require(board.value[after.pointer] == 0, "player %d's take\n%r" % (player, board))
    ctx.save(ctx.tab.screenshot(), "game")

    # The close mark: a finger's tap lands beside the few pixels it has on a phone.
    if touch:
        x, y = game.page_point(*CLOSE_MARK)
        ctx.tab.tap(x - 12, y + 12)
    else:
        ctx.page.click(game, CLOSE_MARK)
    require(wait_until(lambda: control_centre(ctx, "#again")),
            "the close mark did not end the game")
    again = control_centre(ctx, "#again")
    if touch:
        ctx.tab.tap(*again)
    else:
        ctx.tab.click(*again)
    menu = play.menu()
    require(ctx.page.pixels(menu, [(300, 330)])[0] == FRONT_FACE,
            "play again did not bring back the start menu")


def case(width, height, scale, mobile=False, touch=False):
    @runner.on_screen(width, height, scale, mobile, touch)
    def run(ctx):
        ctx.screen_size = (width, height)
        ctx.screen_touch = touch
        ctx.figures = []
        try:
            play_through(ctx)
        finally:
            for line in ctx.figures:
                print("  " + line)
    return run


CASES = [
    ("phone_upright", case(390, 844, 3, mobile=True, touch=True)),
    ("phone_sideways", case(844, 390, 3, mobile=True, touch=True)),
    ("tablet_upright", case(768, 1024, 2, mobile=True, touch=True)),
    ("tablet_sideways", case(1024, 768, 2, touch=True)),
    ("laptop", case(1440, 900, 2)),
    ("desktop", case(1280, 1024, 1)),
]

if __name__ == "__main__":
    sys.exit(runner.main(CASES))
