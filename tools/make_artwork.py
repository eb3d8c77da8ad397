#!/usr/bin/python3
"""Draws every picture Kesmira ships: frame bitmaps, title glyphs, banners,
panel artwork and icons.

All artwork is drawn here by code; nothing is traced or copied. The output is
deterministic: running the script again rewrites byte-identical files.

Usage: tools/make_artwork.py [OUTPUT_ASSETS_DIR]
The default output directory is the repository's assets/ folder.

Needs Python 3 and Pillow (Debian: python3-pil) and the Liberation fonts
(Debian: fonts-liberation2).
"""

import io
import math
import os
import random
import sys
from collections import deque

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(os.path.dirname(HERE), "assets")
FONT_DIR = "/usr/share/fonts/truetype/liberation2"

# ---------------------------------------------------------------------------
# Colours and frame geometry
# ---------------------------------------------------------------------------

TITLE_BLUE = (21, 98, 175)
TITLE_LIGHT = (85, 141, 197)   # brightest title row
TITLE_DARK = (13, 63, 112)     # darkest title row
FRAME_GREY = (207, 207, 207)
BEVEL_LIGHT = (220, 220, 220)
BEVEL_DARK = (132, 132, 132)
MAGENTA = (255, 0, 255)        # never shown: lies outside the window region

PIECE_W, PIECE_H = 19, 30
GLYPH = 13
GLYPH_TOP = 8                   # glyphs sit on the title bar at y = 8

# Pixels cut from each corner of the window region, per row counted from the
# outer edge row inward. Matches a rounded-rectangle region with 24 x 24
# corner ellipses; 27 pixels per corner.
CORNER_DROP = [8, 6, 4, 3, 2, 2, 1, 1]
assert sum(CORNER_DROP) == 27

# Grey bevels, indexed by the distance (in pixels) from the outer outline.
LIGHT_BEVEL = [BEVEL_LIGHT[0], 215, 211]
DARK_BEVEL = [BEVEL_DARK[0], 160, 182, 197, 204]


def lerp(a, b, t):
    return a + (b - a) * t


def lerp_rgb(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def title_rows():
    """Colour of each of the 30 rows of the title bar."""
    rows = []
    for y in range(PIECE_H):
        if y == 0:
            c = TITLE_LIGHT
        elif y < 8:
            c = lerp_rgb(TITLE_LIGHT, TITLE_BLUE, (y / 8.0) ** 0.85)
        elif y <= 22:
            c = TITLE_BLUE
        else:
            c = lerp_rgb(TITLE_BLUE, TITLE_DARK, ((y - 22) / 7.0) ** 1.2)
        rows.append(c)
    rows[-1] = TITLE_DARK
    return rows


TITLE_ROWS = title_rows()


def grey(v):
    return (v, v, v)


# ---------------------------------------------------------------------------
# Frame pieces
# ---------------------------------------------------------------------------

def corner_outside(corner, x, y, s=1):
    """True if pixel (x, y) of a 19 x 30 corner picture drawn at s times the
    design density lies outside the window region (the 27 design pixels of
    its outer corner; at 2x the same outline doubled)."""
    if corner is None:
        return False
    x, y = x // s, y // s
    r = y if corner[0] == "t" else PIECE_H - 1 - y
    c = x if corner[1] == "l" else PIECE_W - 1 - x
    return r < len(CORNER_DROP) and c < CORNER_DROP[r]


def sample(table, d, s):
    """A design-pixel table read at pixel d of an s-times-denser picture:
    linear between entries, so 2x pictures get the steps in between."""
    t = max(0.0, (d + 0.5) / s - 0.5)
    i = int(t)
    if i + 1 >= len(table):
        return table[-1]
    a, b = table[i], table[i + 1]
    if isinstance(a, tuple):
        return lerp_rgb(a, b, t - i)
    if isinstance(a, float):
        return lerp(a, b, t - i)
    return int(round(lerp(a, b, t - i)))


def outline_depth(corner, sides, s=1):
    """City-block distance of every inside pixel from the window's outline.

    sides: the picture's sides that lie on the window's outer edge, a subset
    of "top", "bottom", "left", "right". Pixels touching such a side or a cut
    corner pixel have depth 0."""
    w, h = PIECE_W * s, PIECE_H * s
    inf = 10 ** 6
    depth = [[inf] * w for _ in range(h)]
    queue = deque()

    def outside(x, y):
        if x < 0:
            return "left" in sides
        if x >= w:
            return "right" in sides
        if y < 0:
            return "top" in sides
        if y >= h:
            return "bottom" in sides
        return corner_outside(corner, x, y, s)

    for y in range(h):
        for x in range(w):
            if corner_outside(corner, x, y, s):
                continue
            if any(outside(x + dx, y + dy)
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                depth[y][x] = 0
                queue.append((x, y))
    while queue:
        x, y = queue.popleft()
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            nx, ny = x + dx, y + dy
            if 0 <= nx < w and 0 <= ny < h and not corner_outside(corner, nx, ny, s):
                if depth[ny][nx] > depth[y][x] + 1:
                    depth[ny][nx] = depth[y][x] + 1
                    queue.append((nx, ny))
    return depth


def facing(corner, sides, x, y, s=1):
    """Which outer side a pixel belongs to for shading purposes."""
    vert = [s for s in sides if s in ("left", "right")]
    horz = [s for s in sides if s in ("top", "bottom")]
    if not vert:
        return horz[0] if horz else None
    if not horz:
        return vert[0]
    # Both: split the picture along the corner's diagonal.
    r = y if horz[0] == "top" else PIECE_H * s - 1 - y
    c = x if vert[0] == "left" else PIECE_W * s - 1 - x
    return horz[0] if r < c else vert[0]


def grey_piece(corner, sides, s=1):
    depth = outline_depth(corner, sides, s)
    im = Image.new("RGB", (PIECE_W * s, PIECE_H * s), FRAME_GREY)
    px = im.load()
    for y in range(PIECE_H * s):
        for x in range(PIECE_W * s):
            if corner_outside(corner, x, y, s):
                px[x, y] = MAGENTA
                continue
            d = depth[y][x]
            side = facing(corner, sides, x, y, s)
            table = LIGHT_BEVEL if side in ("left", "top") else DARK_BEVEL
            if side is not None and d < len(table) * s:
                px[x, y] = grey(sample(table + [FRAME_GREY[0]], d, s))
    return im


def title_piece(corner, sides, s=1):
    depth = outline_depth(corner, sides, s)
    im = Image.new("RGB", (PIECE_W * s, PIECE_H * s))
    px = im.load()
    for y in range(PIECE_H * s):
        for x in range(PIECE_W * s):
            if corner_outside(corner, x, y, s):
                px[x, y] = MAGENTA
                continue
            d = depth[y][x]
            side = facing(corner, sides, x, y, s)
            base = sample(TITLE_ROWS, y, s)
            if side == "top":
                # The highlight bands follow the rounded outline.
                c = sample(TITLE_ROWS, min(d, y), s)
            elif side in ("left", "right"):
                rim = TITLE_LIGHT if side == "left" else TITLE_DARK
                if s == 1:
                    c = rim if d == 0 else lerp_rgb(base, rim, 0.4) if d == 1 else base
                else:
                    c = lerp_rgb(base, rim, sample([1.0, 0.4, 0.0], d, s))
            else:
                c = base
            px[x, y] = c
    return im


def density_name(name, s):
    """File name of a picture at s times the design density: "name@2x"."""
    return name if s == 1 else "%s@%dx" % (name, s)


def make_frame(out):
    d = os.path.join(out, "frame")
    os.makedirs(d, exist_ok=True)
    for s in (1, 2):
        pieces = {
            "imgTitleLeft": title_piece("tl", ("top", "left"), s),
            "imgTitleMain": title_piece(None, ("top",), s),
            "imgTitleRight": title_piece("tr", ("top", "right"), s),
            "imgWindowLeft": grey_piece(None, ("left",), s),
            "imgWindowRight": grey_piece(None, ("right",), s),
            "imgWindowBottomLeft": grey_piece("bl", ("bottom", "left"), s),
            "imgWindowBottom": grey_piece(None, ("bottom",), s),
            "imgWindowBottomRight": grey_piece("br", ("bottom", "right"), s),
        }
        pieces.update(make_glyphs(s))
        for name, im in pieces.items():
            im.save(os.path.join(d, density_name(name, s) + ".bmp"))


# ---------------------------------------------------------------------------
# Title glyphs
# ---------------------------------------------------------------------------

GLYPH_SHAPES = {
    "imgTitleHelp": [
        ".............",
        ".............",
        ".............",
        ".....XXX.....",
        "....XX.XX....",
        ".......XX....",
        "......XX.....",
        "......X......",
        ".............",
        "......X......",
        ".............",
        ".............",
        ".............",
    ],
    "imgTitleMinimize": [
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        "....XXXXX....",
        "....XXXXX....",
        ".............",
        ".............",
        ".............",
    ],
    "imgTitleClose": [
        ".............",
        ".............",
        ".............",
        "...XX...XX...",
        "....XX.XX....",
        ".....XXX.....",
        "......X......",
        ".....XXX.....",
        "....XX.XX....",
        "...XX...XX...",
        ".............",
        ".............",
        ".............",
    ],
}


def glyph_face(scale=1):
    """The round button face as RGBA at 13 x 13 design pixels, soft-edged."""
    s = 16
    size = GLYPH * s
    cx = cy = size / 2.0
    radius = 6.45 * s
    rim_w = 1.1 * s
    face = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = face.load()
    top = (168, 208, 246)
    bottom = (64, 132, 210)
    rim = (16, 58, 118)
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            r = math.hypot(dx, dy)
            if r > radius:
                continue
            t = (y + 0.5) / size
            c = lerp_rgb(top, bottom, t)
            # soft light spot towards the upper left
            hl = max(0.0, 1.0 - math.hypot(dx + 0.25 * size, dy + 0.3 * size) / (0.35 * size))
            c = lerp_rgb(c, (235, 245, 255), 0.55 * hl * hl)
            if r > radius - rim_w:
                k = (r - (radius - rim_w)) / rim_w
                c = lerp_rgb(c, rim, min(1.0, 0.35 + 0.65 * k))
            px[x, y] = c + (255,)
    return face.resize((GLYPH * scale, GLYPH * scale), Image.BOX)


def make_glyphs(s=1):
    face = glyph_face(s)
    out = {}
    for name, shape in GLYPH_SHAPES.items():
        im = Image.new("RGB", (GLYPH * s, GLYPH * s))
        px = im.load()
        for y in range(GLYPH * s):
            for x in range(GLYPH * s):
                px[x, y] = sample(TITLE_ROWS, GLYPH_TOP * s + y, s)
        im.paste(face, (0, 0), face)
        px = im.load()
        for y, row in enumerate(shape):
            for x, ch in enumerate(row):
                if ch == "X":
                    for yy in range(y * s, (y + 1) * s):
                        for xx in range(x * s, (x + 1) * s):
                            px[xx, yy] = (0, 0, 0)
        out[name] = im
    return out


# ---------------------------------------------------------------------------
# GIF helpers
# ---------------------------------------------------------------------------

def palette_image(size, palette, fill=0):
    """A P-mode image with the given list of RGB colours as its palette."""
    im = Image.new("P", size, fill)
    flat = []
    for c in palette:
        flat.extend(c)
    flat.extend([0, 0, 0] * (256 - len(palette)))
    im.putpalette(flat)
    return im


def doubled(frame, rims):
    """A P-mode frame at twice the density: each pixel doubled, then the
    rims (palette indices) thinned to one pixel along the transparent
    outside, their inner half taking the colour just inside them."""
    w, h = frame.size
    big = frame.resize((2 * w, 2 * h), Image.NEAREST)
    src = big.load()
    out = big.copy()
    px = out.load()

    def outside(x, y):
        return not (0 <= x < 2 * w and 0 <= y < 2 * h) or src[x, y] == 0

    for y in range(2 * h):
        for x in range(2 * w):
            if src[x, y] not in rims or any(outside(x + dx, y + dy) for dx, dy in
                                            ((1, 0), (-1, 0), (0, 1), (0, -1))):
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (2, 0), (-2, 0), (0, 2), (0, -2)):
                nx, ny = x + dx, y + dy
                if not outside(nx, ny) and src[nx, ny] not in rims:
                    px[x, y] = src[nx, ny]
                    break
    return out


def save_animated_gif(path, frames, durations, transparency=None):
    kw = dict(save_all=True, append_images=frames[1:], duration=durations,
              loop=0, disposal=1, optimize=False)
    if transparency is not None:
        kw["transparency"] = transparency
    frames[0].save(path, format="GIF", **kw)


# ---------------------------------------------------------------------------
# Program-folder banners
# ---------------------------------------------------------------------------

LETTERS = {
    "N": [
        "XX...XX",
        "XXX..XX",
        "XXX..XX",
        "XX.X.XX",
        "XX.X.XX",
        "XX.X.XX",
        "XX..XXX",
        "XX..XXX",
        "XX...XX",
    ],
    "E": [
        "XXXXX",
        "XX...",
        "XX...",
        "XX...",
        "XXXX.",
        "XX...",
        "XX...",
        "XX...",
        "XXXXX",
    ],
    "W": [
        "XX.....XX",
        "XX.....XX",
        "XX.....XX",
        "XX..X..XX",
        "XX.XXX.XX",
        "XX.XXX.XX",
        "XXXX.XXXX",
        "XXX...XXX",
        "XX.....XX",
    ],
}


def rounded_box_mask(w, h, cut):
    """Per-row corner cut for a small rounded box: cut[i] pixels on row i
    (and the mirrored rows) are outside."""
    inside = [[True] * w for _ in range(h)]
    for i, n in enumerate(cut):
        for x in range(n):
            for y in (i, h - 1 - i):
                inside[y][x] = False
                inside[y][w - 1 - x] = False
    return inside


def make_new_badge(path, s=1):
    w, h = 33, 17
    # palette: 0 transparent (white), then badge colours
    pal = [
        (255, 255, 255),   # 0 transparent / panel white
        (214, 16, 16),     # 1 red
        (255, 226, 0),     # 2 yellow
        (128, 0, 0),       # 3 dark red rim
        (176, 120, 0),     # 4 dark yellow rim
        (255, 120, 110),   # 5 red highlight
        (255, 250, 170),   # 6 yellow highlight
        (150, 6, 6),       # 7 red text shadow
        (214, 160, 0),     # 8 yellow text shadow
    ]
    inside = rounded_box_mask(w, h, [3, 1, 1])
    rim = [[False] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if inside[y][x]:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if not (0 <= nx < w and 0 <= ny < h) or not inside[ny][nx]:
                        rim[y][x] = True
    # text layout
    word = "NEW"
    widths = [len(LETTERS[ch][0]) for ch in word]
    total = sum(widths) + (len(word) - 1)
    x0 = (w - total) // 2
    y0 = (h - 9) // 2
    text = set()
    x = x0
    for ch, cw in zip(word, widths):
        for yy, row in enumerate(LETTERS[ch]):
            for xx, c in enumerate(row):
                if c == "X":
                    text.add((x + xx, y0 + yy))
        x += cw + 1

    def frame(bg, rimc, hl, fg, shadow):
        im = palette_image((w, h), pal, 0)
        px = im.load()
        for y in range(h):
            for x in range(w):
                if not inside[y][x]:
                    continue
                if rim[y][x]:
                    px[x, y] = rimc
                elif y <= 2:
                    px[x, y] = hl
                else:
                    px[x, y] = bg
        for (x, y) in text:
            if (x + 1, y + 1) not in text and inside[y + 1][x + 1] and not rim[y + 1][x + 1]:
                px[x + 1, y + 1] = shadow
        for (x, y) in text:
            px[x, y] = fg
        return im

    frames = [frame(1, 3, 5, 2, 7), frame(2, 4, 6, 1, 8)]
    if s == 2:
        frames = [doubled(f, (3, 4)) for f in frames]
    save_animated_gif(path, frames, [450, 450], transparency=0)


def make_films_sign(path, s=1):
    w = h = 17
    # transparent colour: the feature panel's blue where the sign sits
    pal = [
        (0, 90, 180),      # 0 transparent
        (34, 34, 40),      # 1 film body
        (12, 12, 16),      # 2 film rim
        (236, 236, 236),   # 3 sprocket hole
        (255, 214, 0),     # 4 play yellow
        (255, 150, 0),     # 5 play orange
        (70, 70, 80),      # 6 frame window border
        (24, 44, 96),      # 7 window night blue
    ]
    inside = rounded_box_mask(w, h, [1])
    frames = []
    for n in range(4):
        im = palette_image((w, h), pal, 0)
        px = im.load()
        for y in range(h):
            for x in range(w):
                if not inside[y][x]:
                    continue
                edge = x in (0, w - 1) or y in (0, h - 1)
                px[x, y] = 2 if edge else 1
        # sprocket holes run downwards, one pixel per frame
        for y in range(-4, h + 4):
            if (y - n) % 4 == 0:
                for x in (2, 14):
                    for yy in (y, y + 1):
                        if 1 <= yy <= h - 2:
                            px[x, yy] = 3
        # picture window
        for y in range(2, 15):
            for x in range(4, 13):
                edge = x in (4, 12) or y in (2, 14)
                px[x, y] = 6 if edge else 7
        # play triangle, pulsing colour
        fill = 4 if n % 2 == 0 else 5
        for y in range(4, 13):
            reach = 4 - abs(y - 8)
            for x in range(6, 7 + math.ceil(reach * 1.25)):
                px[x, y] = fill
        frames.append(doubled(im, (2,)) if s == 2 else im)
    save_animated_gif(path, frames, [160, 160, 160, 160], transparency=0)


# ---------------------------------------------------------------------------
# Feature and news panel
# ---------------------------------------------------------------------------

GRAD_LEFT = (0, 65, 130)
GRAD_RIGHT = (0, 127, 254)


# The gradient spans the panel background's 600 x 420, of which the feature
# panel shows only the top-left 517 x 253 (it sits at -56,0 in a 461 x 253
# client): the file holds only that part, and the program decodes no more.
GRAD_SPAN = 600
GRAD_SHOWN = (517, 253)


def make_gradient(path, s=1):
    w, h = GRAD_SHOWN[0] * s, GRAD_SHOWN[1] * s
    span = GRAD_SPAN * s
    cols = [lerp_rgb(GRAD_LEFT, GRAD_RIGHT, x / (span - 1)) for x in range(w)]
    palette = []
    index = {}
    for c in cols:
        if c not in index:
            index[c] = len(palette)
            palette.append(c)
    assert len(palette) <= 256
    im = palette_image((w, h), palette)
    row = bytes(index[c] for c in cols)
    im.frombytes(row * h)
    # A palette PNG: the program's reader keeps it 8 bits a pixel until the
    # pixmap is made, and the file stays a few kilobytes.
    im.save(path, format="PNG", optimize=False, compress_level=9)


def as_jpeg_decodes(im, **options):
    """The pixels a JPEG decoder gives back for im saved as JPEG: the
    pictures keep the look they were drawn with as JPEG, but are stored as
    raw PPM, which the program reads without an image plugin and faster
    than any compressed format."""
    data = io.BytesIO()
    im.save(data, format="JPEG", optimize=False, **options)
    return Image.open(data).convert("RGB")


def font(name, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def bat_emblem(draw, cx, cy, span, fill):
    """A winged silhouette of our own: pointed wings with a scalloped
    trailing edge, a small body with two ear tips."""
    s = span / 2.0
    lead = [(-1.0, 0.05), (-0.78, -0.22), (-0.5, -0.3), (-0.22, -0.18),
            (-0.1, -0.12)]
    head = [(-0.07, -0.26), (-0.035, -0.14), (0.035, -0.14), (0.07, -0.26),
            (0.1, -0.12)]
    right_lead = [(-x, y) for (x, y) in reversed(lead[:-1])]
    fingers = [(1.0, 0.05), (0.72, 0.16), (0.46, 0.22), (0.2, 0.3)]
    trail = []
    for (ax, ay), (bx, by) in zip(fingers, fingers[1:]):
        for k in range(1, 9):
            t = k / 8.0
            trail.append((lerp(ax, bx, t), lerp(ay, by, t) - 0.1 * math.sin(math.pi * t)))
    trail += [(0.06, 0.36), (0.0, 0.44)]
    left_trail = [(-x, y) for (x, y) in reversed(trail[:-1])]
    outline = lead + head + right_lead + trail + left_trail
    draw.polygon([(cx + x * s, cy + y * s) for (x, y) in outline], fill=fill)


def make_poster(path, s=1):
    w, h = 325, 130
    k = 3
    W, H = w * k, h * k
    rng = random.Random(20050714)
    im = Image.new("RGB", (W, H))
    px = im.load()
    horizon = int(0.80 * H)
    for y in range(H):
        t = min(1.0, y / horizon)
        c = lerp_rgb((6, 8, 26), (58, 40, 86), t ** 1.6)
        for x in range(W):
            px[x, y] = c
    draw = ImageDraw.Draw(im)

    # stars
    for _ in range(70):
        x = rng.randrange(W)
        y = rng.randrange(int(H * 0.55))
        b = rng.randrange(120, 230)
        r = rng.choice((1, 1, 2))
        draw.ellipse((x - r, y - r, x + r, y + r), fill=(b, b, min(255, b + 20)))

    # moon with glow
    mx, my, mr = 78 * k, 46 * k, 30 * k
    glow = Image.new("L", (W, H), 0)
    gd = ImageDraw.Draw(glow)
    gd.ellipse((mx - mr * 1.9, my - mr * 1.9, mx + mr * 1.9, my + mr * 1.9), fill=110)
    glow = glow.filter(ImageFilter.GaussianBlur(14 * k))
    im = Image.composite(Image.new("RGB", (W, H), (120, 120, 160)), im, glow)
    draw = ImageDraw.Draw(im)
    draw.ellipse((mx - mr, my - mr, mx + mr, my + mr), fill=(238, 230, 196))
    # faint maria on the moon
    for (ox, oy, rr) in ((-13, -3, 8), (5, 8, 6), (9, -13, 4), (-2, 16, 3), (15, 2, 3)):
        draw.ellipse((mx + ox * k - rr * k, my + oy * k - rr * k,
                      mx + ox * k + rr * k, my + oy * k + rr * k), fill=(222, 214, 182))

    # search-light beams
    beams = Image.new("L", (W, H), 0)
    bd = ImageDraw.Draw(beams)
    bd.polygon([(150 * k, 104 * k), (156 * k, 104 * k), (236 * k, -5), (196 * k, -5)], fill=60)
    bd.polygon([(262 * k, 104 * k), (268 * k, 104 * k), (214 * k, -5), (180 * k, -5)], fill=45)
    beams = beams.filter(ImageFilter.GaussianBlur(3 * k))
    im = Image.composite(Image.new("RGB", (W, H), (200, 200, 230)), im, beams)
    draw = ImageDraw.Draw(im)

    # the winged emblem crossing the moon
    bat_emblem(draw, mx + 4 * k, my + 2 * k, 50 * k, (10, 10, 18))

    # skyline
    city = (12, 12, 24)
    base = 108 * k
    x = -4 * k
    buildings = []
    while x < W:
        bw = rng.randrange(9, 24) * k
        bh = rng.randrange(18, 52) * k
        if 150 * k < x < 210 * k:
            bh += 14 * k
        buildings.append((x, base - bh, x + bw, base))
        x += bw + rng.randrange(0, 3) * k
    for (x0, y0, x1, y1) in buildings:
        draw.rectangle((x0, y0, x1, y1), fill=city)
        kind = rng.randrange(4)
        if kind == 0:      # antenna
            ax = (x0 + x1) // 2
            draw.rectangle((ax - k // 2, y0 - 10 * k, ax + k // 2, y0), fill=city)
        elif kind == 1:    # stepped top
            draw.rectangle((x0 + 3 * k, y0 - 5 * k, x1 - 3 * k, y0), fill=city)
        elif kind == 2:    # spire
            draw.polygon([(x0 + 2 * k, y0), (x1 - 2 * k, y0), ((x0 + x1) // 2, y0 - 12 * k)], fill=city)
        # lit windows
        for wy in range(y0 + 3 * k, y1 - 2 * k, 4 * k):
            for wx in range(x0 + 2 * k, x1 - 2 * k, 3 * k):
                if rng.random() < 0.28:
                    lum = rng.choice(((255, 214, 110), (250, 190, 90), (200, 210, 255)))
                    draw.rectangle((wx, wy, wx + k, wy + k + k // 2), fill=lum)

    # title band
    band_top = 108 * k
    for y in range(band_top, H):
        t = (y - band_top) / (H - band_top)
        draw.line([(0, y), (W, y)], fill=lerp_rgb((8, 8, 12), (26, 18, 8), t))
    gold = (232, 186, 72)
    draw.line([(0, band_top), (W, band_top)], fill=gold, width=k)
    draw.line([(0, H - 2 * k), (W, H - 2 * k)], fill=(120, 90, 30), width=k)
    title = "CITY OF WINGS"
    f = font("LiberationSerif-Bold.ttf", 15 * k)
    # letter-spaced title, centred in the visible part (right 5 px are covered)
    spacing = 2 * k
    widths = [draw.textlength(ch, font=f) for ch in title]
    total = sum(widths) + spacing * (len(title) - 1)
    tx = ((w - 5) * k - total) / 2.0
    ty = band_top + 2 * k
    for ch, cw in zip(title, widths):
        draw.text((tx + k, ty + k), ch, font=f, fill=(0, 0, 0))
        draw.text((tx, ty), ch, font=f, fill=gold)
        tx += cw + spacing
    small = font("LiberationSans-Bold.ttf", 7 * k)
    tag = "THE NIGHT HAS A GUARDIAN"
    tw = draw.textlength(tag, font=small)
    draw.text(((w - 5) * k - tw - 6 * k, 6 * k), tag, font=small, fill=(200, 200, 225))

    im = im.resize((w * s, h * s), Image.LANCZOS)
    as_jpeg_decodes(im, quality=90, subsampling=0).save(path, format="PPM")


def make_bullet(path, scale=1):
    s = 64
    n = 8
    size = n * s
    im = Image.new("RGB", (size, size), (255, 255, 255))
    px = im.load()
    cx = cy = size / 2.0
    r = 3.7 * s
    hx, hy = cx - 1.2 * s, cy - 1.3 * s
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d > r:
                continue
            t = d / r
            c = lerp_rgb((226, 24, 24), (118, 0, 0), t ** 2.2)
            h = max(0.0, 1.0 - math.hypot(x + 0.5 - hx, y + 0.5 - hy) / (1.9 * s))
            c = lerp_rgb(c, (255, 214, 214), h ** 1.5)
            px[x, y] = c
    im = im.resize((n * scale, n * scale), Image.BOX)
    as_jpeg_decodes(im, quality=95, subsampling=0).save(path, format="PPM")


SILVER = (192, 192, 192)


def make_play_button(path, scale=1):
    w, h = 20, 17
    s = 16
    W, H = w * s, h * s
    im = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    px = im.load()
    cx, cy = W / 2.0, H / 2.0
    r = 7.9 * s
    for y in range(H):
        for x in range(W):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            if d > r:
                continue
            # silver face, lit from the upper left
            t = (dy / r + 1) / 2.0
            c = lerp_rgb((246, 246, 248), (150, 152, 158), t)
            spot = max(0.0, 1.0 - math.hypot(dx + 0.35 * r, dy + 0.4 * r) / (0.55 * r))
            c = lerp_rgb(c, (255, 255, 255), 0.7 * spot)
            if d > r - 1.0 * s:
                c = (96, 98, 104)
            elif d > r - 2.0 * s:
                # inner bevel: light top-left, dark bottom-right
                k = (-(dx + dy) / (d * math.sqrt(2)) + 1) / 2.0 if d else 0.5
                c = lerp_rgb((132, 134, 140), (250, 250, 252), k)
            px[x, y] = c + (255,)
    d = ImageDraw.Draw(im)
    tri = [(cx - 2.6 * s, cy - 3.8 * s), (cx - 2.6 * s, cy + 3.8 * s), (cx + 4.0 * s, cy)]
    d.polygon(tri, fill=(150, 0, 0, 255))
    inner = [(cx - 1.85 * s, cy - 2.55 * s), (cx - 1.85 * s, cy + 2.55 * s), (cx + 2.55 * s, cy)]
    d.polygon(inner, fill=(232, 28, 28, 255))
    w, h = w * scale, h * scale
    small = im.resize((w, h), Image.BOX)

    # flatten: solid button pixels over the panel white, the rest transparent
    rgb = Image.new("RGB", (w, h), (255, 255, 255))
    rgb.paste(small, (0, 0), small)
    if scale > 1:
        # The finer drawing has more shades than a GIF palette holds.
        rgb = rgb.quantize(colors=250, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).convert("RGB")
    alpha = small.getchannel("A").load()
    src = rgb.load()
    colours = []
    index = {}
    pix = []
    for y in range(h):
        for x in range(w):
            if alpha[x, y] < 96:
                pix.append(None)
                continue
            c = src[x, y]
            if c == SILVER:
                c = (193, 193, 193)
            if c not in index:
                index[c] = len(colours)
                colours.append(c)
            pix.append(c)
    if len(colours) > 255:
        raise SystemExit("play button: too many colours")
    # Its shades were fitted to one GIF palette, silver the transparent
    # colour; stored with an alpha channel, transparent pixels keep silver.
    out = Image.new("RGBA", (w, h))
    out.putdata([SILVER + (0,) if c is None else c + (255,) for c in pix])
    out.save(path, format="PNG", optimize=False, compress_level=9)


# ---------------------------------------------------------------------------
# Icons
# ---------------------------------------------------------------------------

def smooth_closed(points, steps=8):
    """Catmull-Rom spline through points, closed."""
    out = []
    n = len(points)
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t
                       + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                       + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3)
                for j in range(2)))
    return out


def smooth_open(points, steps=8):
    out = []
    n = len(points)
    pts = [points[0]] + list(points) + [points[-1]]
    for i in range(1, n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t
                       + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                       + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3)
                for j in range(2)))
    out.append(points[-1])
    return out


def thick_line(draw, pts, width, fill, closed=False):
    """A smooth stroke with a round brush along a polyline."""
    r = width / 2.0
    step = max(1.0, width / 5.0)
    path = list(pts) + ([pts[0]] if closed else [])
    for (x0, y0), (x1, y1) in zip(path, path[1:]):
        n = max(1, int(math.ceil(math.hypot(x1 - x0, y1 - y0) / step)))
        for i in range(n + 1):
            x, y = lerp(x0, x1, i / n), lerp(y0, y1, i / n)
            draw.ellipse((x - r, y - r, x + r, y + r), fill=fill)


def shade_layer(size, mask, top_left, bottom_right, centre=(0.35, 0.3)):
    """A radial gradient filling mask, light near centre, dark away from it."""
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = im.load()
    m = mask.load()
    cx, cy = centre[0] * size, centre[1] * size
    far = size * 0.95
    for y in range(size):
        for x in range(size):
            if m[x, y]:
                t = min(1.0, math.hypot(x - cx, y - cy) / far)
                px[x, y] = lerp_rgb(top_left, bottom_right, t) + (m[x, y],)
    return im


# Colours of the ear icon.
EAR_COLOURS = {
    "light": (222, 222, 228),
    "dark": (130, 130, 140),
    "band": (236, 236, 240),
    "groove": (112, 112, 122),
    "hollow": (104, 104, 114),
    "outline": (62, 62, 70),
    "cable": (28, 28, 34),
    "body": (26, 26, 32),
    "ring": (200, 204, 214),
    "grille": (34, 104, 206),
    "shine": (170, 214, 255),
}


def ear_geometry(k):
    outer = [(80, 86), (104, 42), (150, 20), (198, 30), (226, 68), (230, 118),
             (214, 160), (188, 190), (172, 214), (162, 242), (136, 254),
             (110, 246), (98, 222), (100, 200), (88, 184), (80, 162),
             (86, 140), (92, 118)]
    groove = [(104, 112), (116, 70), (152, 46), (190, 56), (206, 88),
              (206, 126), (192, 158), (172, 180), (156, 204)]
    hollow = [(100, 128), (122, 110), (160, 112), (174, 140), (160, 170),
              (130, 184), (104, 168)]
    cable = [(116, 168), (100, 196), (80, 228), (62, 256)]
    scale = lambda pts: [(x * k, y * k) for (x, y) in pts]
    return scale(outer), scale(groove), scale(hollow), scale(cable)


# At 16 x 16 pixels the ear is drawn pixel by pixel, so it stays crisp.
EAR_16 = [
    "......KKKKK.....",
    "....KKLLLLLKK...",
    "...KLLGDDDGLLK..",
    "...KLGDGGGDDLK..",
    "..KLGDGGGGGDLLK.",
    "..KLDGGGGGGGDLK.",
    "..KGBBBGGGGGDLK.",
    "..KBRRRBGGGGDLK.",
    "..BRcbbRBGGDGLK.",
    "..BRbbbRBGGDLLK.",
    "..BRbbbRBGDGLK..",
    "...BRRRBGGDLK...",
    "...BBBBGGDLLK...",
    "..BB.KGGGGLK....",
    ".BB...KGGLK.....",
    "BB.....KKK......",
]
EAR_16_KEYS = {"K": "outline", "L": "band", "G": "light", "D": "groove",
               "B": "body", "R": "ring", "b": "grille", "c": "shine"}


def draw_ear_16():
    im = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    px = im.load()
    for y, row in enumerate(EAR_16):
        for x, ch in enumerate(row):
            if ch != ".":
                c = EAR_COLOURS[EAR_16_KEYS[ch]]
                if ch == "G":
                    # a touch of shading from top to bottom
                    c = lerp_rgb((214, 214, 220), (164, 164, 174), y / 15.0)
                px[x, y] = c + (255,)
    return im


def draw_ear(size):
    """The window icon: a grey ear with a round earphone in it."""
    if size == 16:
        return draw_ear_16()
    S = 512                      # drawing grid
    k = S / 256.0
    col = {name: c + (255,) for name, c in EAR_COLOURS.items()}
    # stroke widths in output pixels, converted to the drawing grid
    unit = S / float(size)
    small = size <= 16
    outline_w = max(1.15 * unit, 7 * k)
    groove_w = max(1.1 * unit, 14 * k)
    cable_w = max((1.3 if small else 1.1) * unit, 6 * k)

    outer, groove, hollow, cable = ear_geometry(k)
    poly = smooth_closed(outer, 12)
    mask = Image.new("L", (S, S), 0)
    ImageDraw.Draw(mask).polygon(poly, fill=255)
    img = shade_layer(S, mask, col["light"][:3], col["dark"][:3], (0.42, 0.18))
    d = ImageDraw.Draw(img)

    # the rim of the ear: a bright band along the edge, a groove inside it
    g = smooth_open(groove, 12)
    thick_line(d, g, groove_w, col["groove"])
    if not small:
        band = [(x + 0.35 * groove_w * (x - 150 * k) / (110 * k),
                 y + 0.35 * groove_w * (y - 140 * k) / (110 * k)) for (x, y) in g]
        thick_line(d, band, 0.4 * groove_w, col["band"])
    d.polygon(smooth_closed(hollow, 10), fill=col["hollow"])
    thick_line(d, poly, outline_w, col["outline"], closed=True)

    # the cable leaves the ear downwards
    thick_line(d, smooth_open(cable, 10), cable_w, col["cable"])

    # the earphone: round dark body, bright ring, blue grille with a shine
    ex, ey = 128 * k, 146 * k
    er = (46 if small else 40) * k
    d.ellipse((ex - er, ey - er, ex + er, ey + er), fill=col["body"])
    ring = er - max(0.9 * unit, 8 * k)
    d.ellipse((ex - ring, ey - ring, ex + ring, ey + ring), fill=col["ring"])
    grille = ring - max(0.8 * unit, 7 * k)
    d.ellipse((ex - grille, ey - grille, ex + grille, ey + grille), fill=col["grille"])
    hl = grille * 0.42
    hx, hy = ex - grille * 0.3, ey - grille * 0.3
    d.ellipse((hx - hl, hy - hl, hx + hl, hy + hl), fill=col["shine"])
    return downsample(img, size)


def downsample(img, size):
    """Reduce a large RGBA drawing to size x size; small icons by plain
    averaging, which leaves no halo around them."""
    if size <= 32:
        small = img.resize((size, size), Image.BOX)
        alpha = small.getchannel("A")
        small = small.convert("RGB").filter(ImageFilter.UnsharpMask(1, 60, 0))
        small.putalpha(alpha)
        return small
    return img.resize((size, size), Image.LANCZOS)


def blob(cx, cy, r, seed, lobes=5, amp=0.28, n=48):
    rng = random.Random(seed)
    terms = [(rng.uniform(0.3, 1.0) * amp / (i + 1) ** 0.6, i + 1, rng.uniform(0, 2 * math.pi))
             for i in range(1, lobes + 1)]
    pts = []
    for j in range(n):
        a = 2 * math.pi * j / n
        rr = r * (1 + sum(am * math.sin(f * a + ph) for am, f, ph in terms))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * 1.1))
    return pts


GLOBE_COLOURS = {
    "sea_light": (120, 184, 255),
    "sea_dark": (8, 38, 128),
    "land_light": (120, 214, 92),
    "land_dark": (18, 104, 30),
    "lines": (215, 235, 255),
    "rim": (6, 24, 80),
}


def draw_globe(size):
    """A globe: blue sphere, green land of our own shapes, meridians."""
    S = 512
    unit = S / float(size)
    col = dict(GLOBE_COLOURS)
    c = S / 2.0
    R = S * 0.46
    sphere = Image.new("L", (S, S), 0)
    ImageDraw.Draw(sphere).ellipse((c - R, c - R, c + R, c + R), fill=255)
    img = shade_layer(S, sphere, col["sea_light"], col["sea_dark"], (0.36, 0.3))

    land = Image.new("L", (S, S), 0)
    ld = ImageDraw.Draw(land)
    for (x, y, r, seed) in ((0.36, 0.34, 0.17, 11), (0.60, 0.66, 0.15, 23),
                            (0.74, 0.30, 0.10, 37), (0.30, 0.74, 0.07, 41)):
        ld.polygon(smooth_closed(blob(x * S, y * S, r * S, seed), 3), fill=255)
    land = ImageChops.multiply(land, sphere)
    img.alpha_composite(shade_layer(S, land, col["land_light"], col["land_dark"], (0.36, 0.3)))

    # meridians and parallels
    lines = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    dl = ImageDraw.Draw(lines)
    lw = max(1, int(round((1.0 if size <= 16 else 0.8 if size <= 32 else 0.75) * unit)))
    lc = col["lines"] + (200,)
    meridians = (0.0,) if size <= 16 else (0.0, 0.5, 0.87)
    for f in meridians:
        rx = R * f
        if rx < 1:
            dl.line([(c, c - R), (c, c + R)], fill=lc, width=lw)
        else:
            dl.ellipse((c - rx, c - R, c + rx, c + R), outline=lc, width=lw)
    parallels = (0.0,) if size <= 16 else (0.0, -0.5, 0.5)
    for f in parallels:
        y = c + R * f
        half = math.sqrt(max(0.0, R * R - (R * f) ** 2))
        ry = half * 0.18
        dl.arc((c - half, y - ry, c + half, y + ry), 0, 180, fill=lc, width=lw)
    lines.putalpha(ImageChops.multiply(lines.getchannel("A"), sphere))
    img.alpha_composite(lines)

    sheen = Image.new("L", (S, S), 0)
    sd = ImageDraw.Draw(sheen)
    sd.ellipse((c - R * 0.62, c - R * 0.78, c + R * 0.05, c - R * 0.22), fill=90)
    sheen = sheen.filter(ImageFilter.GaussianBlur(S * 0.04))
    sheen = ImageChops.multiply(sheen, sphere)
    white = Image.new("RGBA", (S, S), (255, 255, 255, 0))
    white.putalpha(sheen)
    img.alpha_composite(white)
    rim_w = max(1, int(round((1.3 if size <= 16 else 1.1) * unit)))
    ImageDraw.Draw(img).ellipse((c - R, c - R, c + R, c + R), outline=col["rim"] + (255,), width=rim_w)
    return downsample(img, size)


def make_icons(out):
    d = os.path.join(out, "icons")
    os.makedirs(d, exist_ok=True)
    for n in (16, 32, 48, 64, 128, 256):
        draw_ear(n).save(os.path.join(d, "kesmira-%d.png" % n), optimize=False)
    draw_globe(32).save(os.path.join(d, "globe-32.png"), optimize=False)
    draw_globe(64).save(os.path.join(d, "globe-32@2x.png"), optimize=False)


# ---------------------------------------------------------------------------
# Checks of the exact colours the program relies on
# ---------------------------------------------------------------------------

def verify(out):
    frame = os.path.join(out, "frame")

    def load(name):
        im = Image.open(os.path.join(frame, name + ".bmp"))
        assert im.mode == "RGB" and im.size == (PIECE_W, PIECE_H), name
        return im

    corners = {"imgTitleLeft": "tl", "imgTitleRight": "tr",
               "imgWindowBottomLeft": "bl", "imgWindowBottomRight": "br"}
    for name in ("imgTitleLeft", "imgTitleMain", "imgTitleRight", "imgWindowLeft",
                 "imgWindowRight", "imgWindowBottomLeft", "imgWindowBottom",
                 "imgWindowBottomRight"):
        im = load(name)
        px = im.load()
        for y in range(PIECE_H):
            for x in range(PIECE_W):
                assert (px[x, y] == MAGENTA) == corner_outside(corners.get(name), x, y), name
    for name, corner in corners.items():
        px = Image.open(os.path.join(frame, name + "@2x.bmp")).load()
        # The outline at twice the density is the design outline doubled.
        for y in range(2 * PIECE_H):
            for x in range(2 * PIECE_W):
                assert (px[x, y] == MAGENTA) == corner_outside(corner, x // 2, y // 2), name
    main_px = load("imgTitleMain").load()
    rows = [main_px[0, y] for y in range(PIECE_H)]
    assert all(main_px[x, y] == rows[y] for x in range(PIECE_W) for y in range(PIECE_H))
    assert max(rows, key=sum) == TITLE_LIGHT and min(rows, key=sum) == TITLE_DARK
    for name, lightest, darkest in (("imgWindowLeft", BEVEL_LIGHT, FRAME_GREY),
                                    ("imgWindowRight", FRAME_GREY, BEVEL_DARK)):
        px = load(name).load()
        assert all(px[x, y] == px[x, 0] for x in range(PIECE_W) for y in range(PIECE_H))
        cols = [px[x, 0] for x in range(PIECE_W)]
        assert max(cols) == lightest and min(cols) == darkest, name
    px = load("imgWindowBottom").load()
    assert all(px[x, y] == px[0, y] for x in range(PIECE_W) for y in range(PIECE_H))
    assert min(px[0, y] for y in range(PIECE_H)) == BEVEL_DARK
    for name in GLYPH_SHAPES:
        im = Image.open(os.path.join(frame, name + ".bmp"))
        assert im.mode == "RGB" and im.size == (GLYPH, GLYPH)
        assert MAGENTA not in set(im.getdata())

    grad = Image.open(os.path.join(out, "panel", "Image10.png"))
    assert grad.mode == "P" and "transparency" not in grad.info
    grad = grad.convert("RGB")
    assert grad.size == GRAD_SHOWN and grad.getpixel((0, 0)) == GRAD_LEFT
    assert grad.getpixel((GRAD_SHOWN[0] - 1, 0)) == lerp_rgb(GRAD_LEFT, GRAD_RIGHT, (GRAD_SHOWN[0] - 1) / (GRAD_SPAN - 1))

    play = Image.open(os.path.join(out, "panel", "Image3.png"))
    assert play.mode == "RGBA"
    for c in play.getdata():
        assert c[3] in (0, 255) and (c[3] == 0) == (c[:3] == SILVER), c


def main(argv):
    out = argv[1] if len(argv) > 1 else DEFAULT_OUT
    make_frame(out)
    folder = os.path.join(out, "program-folder")
    os.makedirs(folder, exist_ok=True)
    panel = os.path.join(out, "panel")
    os.makedirs(panel, exist_ok=True)
    # Every picture at the design density and at twice it ("name@2x").
    for s in (1, 2):
        make_new_badge(os.path.join(folder, density_name("new1", s) + ".gif"), s)
        make_films_sign(os.path.join(folder, density_name("films", s) + ".gif"), s)
        make_gradient(os.path.join(panel, density_name("Image10", s) + ".png"), s)
        make_poster(os.path.join(panel, density_name("Image9", s) + ".ppm"), s)
        make_bullet(os.path.join(panel, density_name("bullet", s) + ".ppm"), s)
        make_play_button(os.path.join(panel, density_name("Image3", s) + ".png"), s)
    make_icons(out)
    verify(out)


if __name__ == "__main__":
    main(sys.argv)
