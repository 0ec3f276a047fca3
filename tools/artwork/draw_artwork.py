#!/usr/bin/env python3
"""Draws the product's pictures and writes them as XBM sources.

The logo "Qel" is drawn once, as pen strokes in an 88 x 27 box, and every
picture that shows it is rendered from that drawing: the About box's logo at
rest, in motion, in its three animation phases and under the six sparkles;
the saver's picture; the set-up program's large logo. The set-up program's
"presents" and the name logo are drawn with a small stroke alphabet of the
same pen. Nothing here is traced from another picture.

  draw_artwork.py            write the C++ sources under resources/
  draw_artwork.py --check    exit 1 when a written source is not what the
                             drawing gives (the test suite runs this)
  draw_artwork.py --preview DIR
                             also write enlarged PNG previews into DIR

Black (ink) pixels are XBM's set bits: LoadBitmap makes them black, and the
About box shows them red on the window's colour. The saver's picture is the
other way round: its white pixels are the logo.
"""

import argparse
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Pictures that are stretched by FitAspect at run time are drawn for pixels
# of aspect 38:48, that is squashed to 38/48 of their height.
ASPECT = 38.0 / 48.0


# ---- Pictures ------------------------------------------------------------------


class Pic:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[False] * w for _ in range(h)]

    def get(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h and self.px[y][x]

    def set(self, x, y, v=True):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = v

    def copy(self):
        p = Pic(self.w, self.h)
        p.px = [row[:] for row in self.px]
        return p


def render(w, h, inside, samples=3):
    """Ink where most of a pixel's sample points lie inside the shape."""
    pic = Pic(w, h)
    offsets = [(i + 0.5) / samples for i in range(samples)]
    need = (samples * samples) // 2 + 1
    for y in range(h):
        for x in range(w):
            n = 0
            for oy in offsets:
                for ox in offsets:
                    if inside(x + ox, y + oy):
                        n += 1
            pic.px[y][x] = n >= need
    return pic


# ---- Pen strokes ---------------------------------------------------------------


def seg_distance(px, py, a, b):
    """Distance from (px, py) to segment a-b and the position t along it."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy), t


class Stroke:
    """A polyline drawn with a round pen whose radius may change along it."""

    def __init__(self, points, radius):
        self.points = points
        if isinstance(radius, (int, float)):
            radius = [radius] * len(points)
        self.radius = radius
        # Each segment with its box, so that far points are refused at once.
        self.segs = []
        for i in range(len(points) - 1):
            (ax, ay), (bx, by) = points[i], points[i + 1]
            r = max(radius[i], radius[i + 1])
            self.segs.append((min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r, i))
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        r = max(radius)
        self.box = (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r)

    def inside(self, x, y):
        l, t0, r0, b = self.box
        if x < l or x > r0 or y < t0 or y > b:
            return False
        for l, t0, r0, b, i in self.segs:
            if x < l or x > r0 or y < t0 or y > b:
                continue
            d, t = seg_distance(x, y, self.points[i], self.points[i + 1])
            r = self.radius[i] + t * (self.radius[i + 1] - self.radius[i])
            if d <= r:
                return True
        return False


def arc(cx, cy, rx, ry, a0, a1, n=48):
    """Points of an elliptic arc from angle a0 to a1 (degrees; y grows down)."""
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


class Drawing:
    """Strokes in a box of their own, rendered through a mapping."""

    def __init__(self, strokes, cut=None):
        self.strokes = strokes
        self.cut = cut or (lambda x, y: False)

    def inside(self, x, y):
        return not self.cut(x, y) and any(s.inside(x, y) for s in self.strokes)

    def pic(self, w, h, sx=1.0, sy=1.0, ox=0.0, oy=0.0, shear=0.0):
        """Pixel (X, Y) shows drawing point ((X - ox) / sx + shear * (h0 - v), v)."""

        def inside(X, Y):
            v = (Y - oy) / sy
            u = (X - ox) / sx + shear * (27.0 - v)
            return self.inside(u, v)

        return render(w, h, inside)


# ---- The logo "Qel", 88 x 27 ----------------------------------------------------------

PEN = 2.9


def logo_drawing():
    q_ring = Stroke(arc(14.2, 11.3, 10.9, 8.4, 0, 360, 72), PEN)
    # The Q's tail crosses its ring and sweeps on under the other letters,
    # thinning out.
    tail = Stroke([(16.0, 13.0), (25.5, 22.6), (31.0, 24.6), (44.0, 25.2), (60.0, 24.7), (75.0, 23.7),
                   (86.6, 22.2)], [2.2, 2.6, 2.1, 1.8, 1.5, 1.1, 0.6])
    e_arc = Stroke(arc(42.0, 15.2, 7.6, 5.3, 0, -305, 60), 2.1)
    e_bar = Stroke([(34.8, 15.0), (49.4, 15.0)], 1.2)
    l_stem = Stroke([(59.0, 2.9), (59.0, 16.0)] + arc(63.4, 16.0, 4.4, 4.2, 180, 110, 8)[1:], PEN)
    return Drawing([q_ring, tail, e_arc, e_bar, l_stem])


LOGO = logo_drawing()


def qel_small():
    return LOGO.pic(88, 27)


def qel_move():
    """The logo leaning into its motion (it enters from the right), 24 rows
    high with the logo at rest's bottom edge, and speed lines trailing."""
    pic = LOGO.pic(124, 24, sy=24.0 / 27.0, shear=0.22)
    # Speed lines behind the letters: dashes that thin out to the right.
    for row, start in ((3, 66), (7, 63), (11, 71), (15, 75), (19, 80)):
        x = start
        length, gap = 14, 3
        while x < 124 and length > 0:
            for i in range(length):
                pic.set(x + i, row)
                if length > 6:
                    pic.set(x + i, row + 1)
            x += length + gap
            length -= 4
            gap += 2
    return pic


def outline(pic):
    out = Pic(pic.w, pic.h)
    for y in range(pic.h):
        for x in range(pic.w):
            if pic.get(x, y) and not (pic.get(x - 1, y) and pic.get(x + 1, y) and pic.get(x, y - 1)
                                      and pic.get(x, y + 1)):
                out.set(x, y)
    return out


def hatched(pic):
    out = pic.copy()
    for y in range(pic.h):
        for x in range(pic.w):
            if (x + y) % 4 == 0:
                out.set(x, y, False)
    return out


def negative(pic):
    """The letters cut out of a rounded block."""
    out = Pic(pic.w, pic.h)
    for y in range(pic.h):
        for x in range(pic.w):
            corner = (x < 2 or x > pic.w - 3) and (y < 2 or y > pic.h - 3)
            out.set(x, y, not corner and not pic.get(x, y))
    return out


# Where the sparkle sits over the logo at rest: the About box copies the
# sparkle pictures to (x + 47, y - 6), 24 x 24.
SPARKLE_AT = (47, -6)
SPARKLE_SIZE = [0.0, 3.2, 5.2, 7.4, 9.4, 11.6]
SPARKLE_CENTRE = (12.0, 7.0)  # over the top of the "l"


def star_inside(r, x, y):
    """A four-pointed star of arm length r: thin arms that taper to points,
    short diagonal rays once it is large, and a round core."""
    if r <= 0:
        return False
    dx, dy = abs(x), abs(y)
    half = 0.5 + 0.13 * r  # half the arms' width at the core
    if dx <= r and dy <= half * (1.0 - dx / r):
        return True
    if dy <= r and dx <= half * (1.0 - dy / r):
        return True
    if r >= 7 and abs(dx - dy) < 0.6 and dx + dy <= 0.75 * r:
        return True
    return dx * dx + dy * dy <= (0.2 * r) ** 2


def sparkle(n, small):
    """Sparkle n (1..6) over the part of the logo beneath it; 1 is none."""
    r = SPARKLE_SIZE[n - 1]
    ox, oy = SPARKLE_AT
    cx, cy = SPARKLE_CENTRE
    pic = Pic(24, 24)
    for y in range(24):
        for x in range(24):
            pic.set(x, y, small.get(ox + x, oy + y))
    star = render(24, 24, lambda x, y: star_inside(r, x - cx, y - cy))
    # Over the letters the star shows in the paper's colour, over the paper
    # in the ink's.
    for y in range(24):
        for x in range(24):
            if star.get(x, y):
                pic.set(x, y, not pic.get(x, y))
    return pic


def scrnsave():
    """The saver's picture: the logo in white on black, 88 x 27, drawn for
    38:48 pixels (FitAspect makes it 88 x 34 on square ones)."""
    h = 27 * ASPECT
    logo = LOGO.pic(88, 27, sy=ASPECT, oy=(27 - h) / 2)
    out = Pic(88, 27)
    for y in range(27):
        for x in range(88):
            out.set(x, y, not logo.get(x, y))
    return out


# ---- A stroke alphabet for the set-up program's words ------------------------------
# Glyphs in a box 0..1 wide (times the glyph's width) and 0..1 high (cap
# height; lower-case x-height 0.62, descenders to 1.3).

X_H = 0.38  # top of the lower-case letters (y grows down)


def glyphs():
    g = {}
    g["C"] = (0.86, [arc(0.45, 0.5, 0.42, 0.47, -40, -320)])
    g["O"] = (0.92, [arc(0.46, 0.5, 0.43, 0.47, 0, 360, 64)])
    g["R"] = (0.78, [[(0.06, 1.0), (0.06, 0.0), (0.46, 0.0)] + arc(0.46, 0.25, 0.26, 0.25, -90, 90, 16)
                     + [(0.06, 0.5)], [(0.40, 0.52), (0.74, 1.0)]])
    g["V"] = (0.84, [[(0.02, 0.0), (0.42, 1.0), (0.82, 0.0)]])
    g["A"] = (0.86, [[(0.02, 1.0), (0.43, 0.0), (0.84, 1.0)], [(0.2, 0.62), (0.66, 0.62)]])
    g["N"] = (0.82, [[(0.06, 1.0), (0.06, 0.0), (0.76, 1.0), (0.76, 0.0)]])
    g["E"] = (0.70, [[(0.66, 0.0), (0.06, 0.0), (0.06, 1.0), (0.66, 1.0)], [(0.06, 0.5), (0.52, 0.5)]])
    m = (X_H + 1.0) / 2
    rx, ry = 0.28, (1.0 - X_H) / 2
    g["p"] = (0.66, [[(0.06, X_H), (0.06, 1.3)], arc(0.32, m, rx, ry, 0, 360, 40)])
    g["r"] = (0.44, [[(0.06, 1.0), (0.06, X_H)], arc(0.36, X_H + 0.2, 0.3, 0.2, 180, 300, 12)])
    g["e"] = (0.62, [arc(0.31, m, rx, ry, 0, -320, 40), [(0.03, m), (0.59, m)]])
    g["s"] = (0.52, [arc(0.26, X_H + 0.15, 0.2, 0.15, -20, -270, 20)
                     + arc(0.26, 1.0 - 0.16, 0.21, 0.16, -90, 160, 20)])
    g["n"] = (0.62, [[(0.06, 1.0), (0.06, X_H)], arc(0.3, X_H + 0.24, 0.24, 0.24, 180, 360, 16)
                     + [(0.54, 1.0)]])
    g["t"] = (0.42, [[(0.16, 0.26), (0.16, 0.86)] + arc(0.3, 0.86, 0.14, 0.14, 180, 90, 8), [(0.0, X_H), (0.36, X_H)]])
    g[" "] = (0.4, [])
    return g


GLYPHS = glyphs()


def word(text, w, h, height, pen, spacing, slant=0.0, top=0.0):
    """The word in the alphabet, letters `height` pixels high (cap height)
    with a pen of radius `pen`, centred across a w x h picture."""
    strokes = []
    x = 0.0
    for ch in text:
        gw, polys = GLYPHS[ch]
        for poly in polys:
            pts = [(x + px * height, top + py * height) for px, py in poly]
            strokes.append(Stroke(pts, pen))
        x += gw * height + spacing
    x -= spacing
    ox = (w - x) / 2.0
    d = Drawing(strokes)

    def inside(X, Y):
        return d.inside(X - ox + slant * (Y - top - height), Y)

    return render(w, h, inside)


def squashed(pic_fn, w, h):
    """A picture drawn as it should look, squashed to 38:48 pixels."""
    full = pic_fn(w, round(h / ASPECT))
    out = Pic(w, h)
    for y in range(h):
        sy = min(full.h - 1, int((y + 0.5) / ASPECT))
        for x in range(w):
            out.set(x, y, full.get(x, sy))
    return out


def qel_logo():
    """The set-up program's large logo: the logo at three times its size."""
    return LOGO.pic(264, 64, sx=3.0, sy=3.0 * ASPECT)


def presents():
    return squashed(lambda w, h: word("presents", w, h, 17.0, 1.5, 2.0, slant=0.22, top=-4.0), 112, 16)


def name_logo():
    return squashed(lambda w, h: word("CORVANE", w, h, 36.0, 3.8, 6.0, top=4.0), 304, 35)


def app_icon():
    """A floppy disk with the logo's Q on its label: AND and XOR masks."""
    disk = Pic(32, 32)   # inside the disk (opaque)
    white = Pic(32, 32)  # the white parts within it
    for y in range(2, 30):
        for x in range(3, 29):
            cut = x >= 25 and y <= 4 + (x - 25)  # the clipped corner
            if not cut:
                disk.set(x, y)
    for y in range(3, 29):
        for x in range(4, 28):
            if disk.get(x, y) and disk.get(x + 1, y - 1):
                white.set(x, y)
    # The shutter (black with a slot) at the top, the label (white) below.
    for y in range(3, 12):
        for x in range(9, 22):
            white.set(x, y, False)
    for y in range(4, 10):
        for x in range(16, 19):
            white.set(x, y)
    ring = Stroke(arc(15.5, 21.0, 4.6, 4.2, 0, 360, 40), 1.05)
    tail = Stroke([(16.8, 22.6), (20.6, 26.6)], 1.0)
    q = render(32, 32, lambda x, y: ring.inside(x, y) or tail.inside(x, y))
    for y in range(14, 29):
        for x in range(6, 26):
            if q.get(x, y):
                white.set(x, y, False)
    and_mask = [[not disk.get(x, y) for x in range(32)] for y in range(32)]
    xor_mask = [[disk.get(x, y) and white.get(x, y) for x in range(32)] for y in range(32)]
    return and_mask, xor_mask


# ---- Writing ---------------------------------------------------------------------


def xbm_bytes(pic):
    out = []
    for y in range(pic.h):
        for bx in range(0, pic.w, 8):
            v = 0
            for i in range(8):
                if pic.get(bx + i, y):
                    v |= 1 << i
            out.append(v)
    return out


def xbm_literal(cname, name, pic):
    lines = [f'const char {cname}[] =',
             f'    "#define {name}_width {pic.w}\\n"',
             f'    "#define {name}_height {pic.h}\\n"',
             f'    "static char {name}_bits[] = {{\\n"']
    data = xbm_bytes(pic)
    for i in range(0, len(data), 12):
        chunk = ", ".join(f"0x{b:02x}" for b in data[i:i + 12])
        lines.append(f'    "{chunk},\\n"')
    lines.append('    "};\\n";')
    return "\n".join(lines) + "\n"


def art_lines(pic, on="#", off="."):
    return ["// " + "".join(on if pic.get(x, y) else off for x in range(pic.w)) for y in range(pic.h)]


GENERATED = "// Drawn by tools/artwork/draw_artwork.py; change the drawing there, not here.\n"


def bitmaps_source(header, include, items):
    parts = [header, GENERATED, f'#include "{include}"\n']
    for cname, name, pic in items:
        parts.append("\n" + "\n".join(art_lines(pic)) + "\n" + xbm_literal(cname, name, pic))
    return "".join(parts)


def icon_source(and_mask, xor_mask):
    def rows(mask):
        out = []
        for y in range(32):
            bs = []
            for bx in range(0, 32, 8):
                v = 0
                for i in range(8):
                    if mask[y][bx + i]:
                        v |= 0x80 >> i
                bs.append(f"0x{v:02X}")
            out.append("    " + ", ".join(bs) + ",")
        return "\n".join(out)

    pic = Pic(32, 32)
    for y in range(32):
        for x in range(32):
            pic.set(x, y, not and_mask[y][x] and not xor_mask[y][x])
    art = []
    for y in range(32):
        art.append("// " + "".join(" " if and_mask[y][x] else ("." if xor_mask[y][x] else "#")
                                   for x in range(32)))
    return ("// Icon \"AppIcon\" of the set-up program: a floppy disk with the logo's Q\n"
            "// on its label, 32 x 32 (# black, . white, blank transparent).\n" + GENERATED +
            '#include "platform/user/cursor.h"\n#include "resources/setup/setup_resources.h"\n\n' +
            "\n".join(art) + "\n"
            "const IconResource iconAppIcon = {\n    {\n" + rows(and_mask) + "\n    },\n    {\n" +
            rows(xor_mask) + "\n    },\n};\n")


def sources():
    small = qel_small()
    about_items = [("szQelMoveXbm", "qelmove", qel_move()), ("szQelSmallXbm", "qelsmall", small),
                   ("szQelAnim1Xbm", "qelanim1", outline(small)),
                   ("szQelAnim2Xbm", "qelanim2", hatched(small)),
                   ("szQelAnim3Xbm", "qelanim3", negative(small))]
    for n in range(1, 7):
        about_items.append((f"szSparkle{n}Xbm", f"sparkle{n}", sparkle(n, small)))
    out = {}
    out["resources/about/bmp_about.cpp"] = bitmaps_source(
        "// The About box's pictures: the logo \"Qel\" in motion (124 x 24), at rest\n"
        "// and in three animation phases (88 x 27: outlined, hatched, cut out of a\n"
        "// block), and six phases of a sparkle over the top of its \"l\" (24 x 24,\n"
        "// the first none), each holding the part of the logo beneath it.\n",
        "resources/about/about_resources.h", about_items)
    out["resources/frame/bmp_scrnsave.cpp"] = bitmaps_source(
        "// The saver's picture, \"ScrnSave\": 88 x 27, the logo \"Qel\" in white on\n"
        "// black, drawn for 38:48 pixels.\n",
        "resources/frame/frame_resources.h", [("szScrnSaveXbm", "scrnsave", scrnsave())])
    out["resources/setup/bmp_setup.cpp"] = bitmaps_source(
        "// The set-up program's logo screen: \"QelLogo\" (the logo, 264 x 64),\n"
        "// \"Presents\" (112 x 16) and \"NameLogo\" (\"CORVANE\", 304 x 35), drawn\n"
        "// for 38:48 pixels.\n",
        "resources/setup/setup_resources.h",
        [("szQelLogoXbm", "qellogo", qel_logo()), ("szPresentsXbm", "presents", presents()),
         ("szNameLogoXbm", "namelogo", name_logo())])
    out["resources/setup/icon_appicon.cpp"] = icon_source(*app_icon())
    previews = {name: pic for _, name, pic in about_items}
    previews["scrnsave"] = scrnsave()
    previews["qellogo"] = qel_logo()
    previews["presents"] = presents()
    previews["namelogo"] = name_logo()
    return out, previews


# ---- Previews ------------------------------------------------------------------


def write_png(path, pic, scale, ink=(255, 0, 0), paper=(255, 255, 255)):
    w, h = pic.w * scale, pic.h * scale
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        row = pic.px[y // scale]
        for x in range(w):
            raw.extend(ink if row[x // scale] else paper)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--preview")
    ap.add_argument("--scale", type=int, default=4)
    args = ap.parse_args()
    out, previews = sources()
    stale = []
    for rel, text in out.items():
        path = os.path.join(ROOT, rel)
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        if args.check:
            stale.append(rel)
        else:
            with open(path, "w") as f:
                f.write(text)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        for name, pic in previews.items():
            # As the programs show them.
            ink, paper = {"scrnsave": ((0, 0, 0), (255, 0, 0)), "presents": ((0, 0, 255), (255, 255, 255)),
                          "namelogo": ((0, 0, 0), (255, 255, 255))}.get(name, ((255, 0, 0), (255, 255, 255)))
            write_png(os.path.join(args.preview, name + ".png"), pic, args.scale, ink, paper)
    if stale:
        print("not as drawn: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
