"""The game's page as the tests see it: what the canvas shows (the start menu or the game
screen, at which scale), the board read back against the picture set, and input at the
picture's own coordinates."""

import base64
import io
import os

from PIL import Image, ImageChops

from devtools import wait_until

MENU_SIZE = (638, 476)
GAME_SIZE = (800, 600)

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREEN = (0, 128, 0)
LIME = (0, 255, 0)
RED = (255, 0, 0)
FRONT_FACE = (0, 255, 16)

# The menu's places (its own pixels): the player counts, name 1's field, Start.
ONE = (320, 264)
TWO = (344, 264)
NAME1 = (360, 288)
START = (388, 378)
# The game screen's close mark.
CLOSE_MARK = (785, 15)
CELL = 60

# Runs in the page before its own scripts: counts the frames the program puts on the canvas,
# notes when the first one and the first one of the start menu came (the menu's window colour
# in its top left corner), and reads pixels for the tests.
INSTRUMENT = r"""
(() => {
  const seen = { frames: 0, firstFrame: null, firstMenuFrame: null, opened: [] };
  window.__e2e = seen;
  const count = (context, image) => {
    if (!context.canvas || context.canvas.id !== "canvas") return;
    const now = performance.now();
    seen.frames++;
    if (seen.firstFrame === null) seen.firstFrame = now;
    if (seen.firstMenuFrame === null && image && image.data && image.width >= 638) {
      const at = (10 * image.width + 10) * 4;
      const d = image.data;
      if (d[at] === 255 && d[at + 1] === 255 && d[at + 2] === 255) seen.firstMenuFrame = now;
    }
  };
  const proto = CanvasRenderingContext2D.prototype;
  const put = proto.putImageData;
  proto.putImageData = function (image, ...rest) {
    count(this, image);
    return put.call(this, image, ...rest);
  };
  const draw = proto.drawImage;
  proto.drawImage = function (...args) {
    count(this, null);
    return draw.apply(this, args);
  };
  seen.pixels = (points) => {
    const canvas = document.getElementById("canvas");
    const context = canvas.getContext("2d");
    return points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)));
  };
})();
"""


class Shown:
    """Which window the canvas shows (menu, game or None), at which whole scale, and where the
    canvas lies in the page (CSS pixels)."""

    def __init__(self, info):
        self.info = info
        self.window = None
        self.scale = 0
        if not info:
            return
        w, h = info["width"], info["height"]
        # At a whole pixel ratio the canvas may be a few pixels wider and higher than the
        # picture (a whole number of CSS pixels); the picture lies at its top left.
        for name, (lw, lh) in (("menu", MENU_SIZE), ("game", GAME_SIZE)):
            scale = w // lw
            if scale > 0 and h // lh == scale and w - lw * scale < 4 and h - lh * scale < 4:
                self.window, self.scale = name, scale
                self.size = (lw, lh)

    def picture_share(self):
        """How much of the canvas's width and height the picture takes."""
        lw, lh = self.size
        return (lw * self.scale / self.info["width"], lh * self.scale / self.info["height"])

    def page_point(self, x, y):
        """The CSS point of the page over the picture's pixel (x, y), at its centre."""
        lw, lh = self.size
        share_w, share_h = self.picture_share()
        return (self.info["left"] + (x + 0.5) * self.info["cssWidth"] * share_w / lw,
                self.info["top"] + (y + 0.5) * self.info["cssHeight"] * share_h / lh)


class GamePage:
    def __init__(self, tab, url):
        self.tab = tab
        self.url = url
        tab.add_script(INSTRUMENT)

    def open(self):
        self.tab.navigate(self.url)

    # Both looks are None while the page is between two documents (a reload, a page that
    # starts again).
    def stats(self):
        return self.tab.look(
            "window.__e2e ? {frames: __e2e.frames, firstFrame: __e2e.firstFrame, "
            "firstMenuFrame: __e2e.firstMenuFrame} : null")

    def frames(self):
        s = self.stats()
        return s["frames"] if s else 0

    def shown(self):
        info = self.tab.look("""(() => {
            const c = document.getElementById("canvas");
            if (!c || !window.__e2e || __e2e.frames === 0) return null;
            const r = c.getBoundingClientRect();
            if (c.offsetParent === null) return null;
            return {width: c.width, height: c.height, left: r.left, top: r.top,
                    cssWidth: r.width, cssHeight: r.height};
        })()""")
        return Shown(info)

    def wait_for_window(self, name, deadline=30):
        found = wait_until(lambda: self._shown_if(name), deadline=deadline)
        if not found:
            raise AssertionError("the canvas did not show the %s (it shows %s)"
                                 % (name, self.shown().info))
        return found

    def _shown_if(self, name):
        shown = self.shown()
        return shown if shown.window == name else None

    def frame(self, shown=None):
        """The shown window's picture in its own pixels (one of every scale x scale block)."""
        shown = shown or self.shown()
        if shown.window is None:
            raise AssertionError("the canvas shows no window")
        url = self.tab.evaluate('document.getElementById("canvas").toDataURL("image/png")')
        image = Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")
        image = image.crop((0, 0, shown.size[0] * shown.scale, shown.size[1] * shown.scale))
        if shown.scale > 1:
            image = image.resize(shown.size, Image.NEAREST)
        return image

    def pixels(self, shown, points):
        """Pixels of the picture (its own coordinates), read off the canvas."""
        s = shown.scale
        spots = [[x * s + s // 2, y * s + s // 2] for x, y in points]
        return [tuple(p) for p in self.tab.evaluate("__e2e.pixels(%s)" % spots)]

    def click(self, shown, point):
        self.tab.click(*shown.page_point(*point))

    def tap(self, shown, point):
        self.tab.tap(*shown.page_point(*point))


class Pictures:
    """The picture set the native generator drew: the stones' faces, to read values off the
    board."""

    def __init__(self, folder):
        self.stones = []
        self.clear_stones = []
        for value in list(range(-11, 0)) + list(range(1, 12)):
            for prefix, stones in (("stone", self.stones), ("clear", self.clear_stones)):
                name = "%s_%s%d.bmp" % (prefix, "m" if value < 0 else "p", abs(value))
                image = Image.open(os.path.join(folder, name)).convert("RGB")
                stones.append((value, _inner(image, 0, 0)))

    def clear_stone(self, image, left, top):
        """The value of the clear stone the cell shows, None for none."""
        return self.stone(image, left, top, self.clear_stones)

    def stone(self, image, left, top, stones=None):
        """The value of the stone whose face the cell at (left, top) shows, None for none. The
        program widens the pictures' 5- and 6-bit levels by repeating their bits (31 -> 255,
        22 -> 181), PIL by v * 255 / 31 (22 -> 180): a face matches within two levels a
        channel."""
        inner = _inner(image, left, top)
        for value, face in self.stones if stones is None else stones:
            if max(high for _, high in ImageChops.difference(inner, face).getextrema()) <= 2:
                return value
        return None


def _inner(image, left, top):
    """The inside of a cell, within the pointer's ring."""
    return image.crop((left + 8, top + 8, left + 52, top + 52))


class Board:
    """The board as the game screen shows it: each cell's stone value (0 for empty) and the
    pointer's cell, columns and rows counted 1 to 8."""

    def __init__(self, image, pictures):
        self.value = {}
        self.pointer = None
        self.unknown = []
        self.clear = set()  # the cells that show a stone of the clear set
        for c in range(1, 9):
            for r in range(1, 9):
                x, y = c * CELL, r * CELL
                stone = pictures.stone(image, x, y)
                if stone is None:
                    stone = pictures.clear_stone(image, x, y)
                    if stone is not None:
                        self.clear.add((c, r))
                if stone is not None:
                    self.value[c, r] = stone
                elif all(image.getpixel((x + dx, y + dy)) == BLACK
                         for dx in (10, 30, 49) for dy in (10, 30, 49)):
                    self.value[c, r] = 0
                else:
                    self.unknown.append((c, r))
                if all(_ring(image.getpixel(p)) for p in
                       ((x + 1, y + 30), (x + 58, y + 30), (x + 30, y + 1))):
                    self.pointer = (c, r)

    def empties(self):
        return sorted(cell for cell, v in self.value.items() if v == 0)

    def __eq__(self, other):
        return self.value == other.value and self.pointer == other.pointer

    def __repr__(self):
        rows = []
        for r in range(1, 9):
            rows.append(" ".join("%3s" % ("??" if (c, r) not in self.value else
                                          ("[]" if self.value[c, r] == 0 else self.value[c, r]))
                                 + ("<" if self.pointer == (c, r) else " ")
                                 for c in range(1, 9)))
        return "\n".join(rows)


def _ring(p):
    return p[0] == 255 and p[1] == 255 and p[2] >= 24


def ring_points(cell):
    c, r = cell
    x, y = c * CELL, r * CELL
    return [(x + 1, y + 30), (x + 58, y + 30), (x + 30, y + 1)]


def next_stone(board, cell, dc, dr):
    """The cell the pointer reaches from `cell` in one move (skipping empty cells, wrapping)."""
    c, r = cell
    for _ in range(8):
        c = (c + dc - 1) % 8 + 1
        r = (r + dr - 1) % 8 + 1
        if board.value.get((c, r), 1) != 0:
            return (c, r)
    return cell


def label_colours(image, top):
    """How many red and how many lime pixels a score label (its top at `top`) shows."""
    box = image.crop((614, top + 2, 730, top + 38))
    data = list(box.getdata())
    return data.count(RED), data.count(LIME)


class Failure(AssertionError):
    pass


def require(condition, message):
    if not condition:
        raise Failure(message)

