#!/usr/bin/python3
"""Builds the program's fonts in resources/fonts from free fonts of Debian.

Every face gets the 8-bit layout the program expects of it: the text faces
the Windows-1252 characters (with the minus sign at code 45), the Greek faces
Greek letters at the Latin letter codes, the symbol faces the glyphs of the
symbol table (symbols.tsv) and the size variants (extra.tsv), the "Symbol"
face the classic symbol layout (symbolfont.tsv). Glyphs are copied from the
source fonts by Unicode character, by size variant or extensible part of the
sources' math tables, or composed by the recipes below; the result is
TrueType (glyf outlines) with a (3,1) cmap keyed by the code page character
of each code.

Run with Debian's python3 (it needs python3-fontforge):
    /usr/bin/python3 tools/fonts/makefonts.py [face ...]
tools/fonts/install-font-tools.sh installs what it needs. The generated files
are committed; builds never run this.

Recipe syntax (source column of the tables):
    U+XXXX            the character from the face's source chain
    U+XXXX.vN .hN     vertical / horizontal size variant N of the math table
    @key:U+XXXX       the character from one named source
    vpart(X;role)     part of X's vertical assembly: bottom, ext, mid, top
    hpart(X;role)     part of X's horizontal assembly: left, ext, mid, right,
                      moved so that the assembly's left end stands on y = 0
    hvar(X;N)         horizontal variant N of X, moved as hpart moves it
    flipon(R;A)       R turned over about the middle line of A's ink
    neg neg b negv negh neglow negblow negvlow (R)
                      R struck through (slash, backslash, vertical, horizontal;
                      the -low forms only through the lower 45 %)
    negslash negbslash negvbar   the strokes alone
    small(R) scale(R;k) yscale(R;k) bold(R) mirror(R) flip(R) rot(R;deg)
    spacing(R)        a combining mark made a spacing glyph
    overlay(A;B) pair(A;B) above(A;B) underbar(R) eqbar(R) fitto(A;B)
    draw:NAME         drawn here (see DRAWINGS)
    R|op(args)        the same operations written after the operand
"""

import csv
import math
import os
import re
import sys

# Fixed timestamps, so that the same tables give the same files.
os.environ.setdefault("SOURCE_DATE_EPOCH", "1700000000")

import fontforge
import psMat

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "resources", "fonts")

TG = "/usr/share/texmf/fonts/opentype/public/tex-gyre/"
TGM = "/usr/share/texmf/fonts/opentype/public/tex-gyre-math/"
SOURCES = {
    "schola_math": TGM + "texgyreschola-math.otf",
    "termes_math": TGM + "texgyretermes-math.otf",
    "dejavu_math": "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",
    "schola": TG + "texgyreschola-regular.otf",
    "schola_i": TG + "texgyreschola-italic.otf",
    "schola_b": TG + "texgyreschola-bold.otf",
    "schola_bi": TG + "texgyreschola-bolditalic.otf",
    "termes": TG + "texgyretermes-regular.otf",
    "termes_i": TG + "texgyretermes-italic.otf",
    "termes_b": TG + "texgyretermes-bold.otf",
    "termes_bi": TG + "texgyretermes-bolditalic.otf",
    "dejavu_serif": "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "dejavu_serif_i": "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
    "dejavu_serif_b": "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "dejavu_serif_bi": "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf",
    "dejavu_sans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "stix_math": "/usr/share/fonts/opentype/stix-word/STIXMath-Regular.otf",
    "stix": "/usr/share/fonts/opentype/stix/STIXGeneral-Regular.otf",
    "stix_int_d": "/usr/share/fonts/opentype/stix/STIXIntegralsD-Regular.otf",
    "stix_int_up": "/usr/share/fonts/opentype/stix/STIXIntegralsUp-Regular.otf",
    "stix_int_upd": "/usr/share/fonts/opentype/stix/STIXIntegralsUpD-Regular.otf",
    "katex_size1": "/usr/share/fonts/truetype/katex/KaTeX_Size1-Regular.ttf",
    "katex_fraktur": "/usr/share/fonts/truetype/katex/KaTeX_Fraktur-Regular.ttf",
}
LICENCE = {
    "schola_math": "TeX Gyre Schola Math (GUST Font License)",
    "termes_math": "TeX Gyre Termes Math (GUST Font License)",
    "dejavu_math": "DejaVu Math TeX Gyre (GUST Font License)",
    "schola": "TeX Gyre Schola (GUST Font License)",
    "termes": "TeX Gyre Termes (GUST Font License)",
    "dejavu_serif": "DejaVu Serif (Bitstream Vera / DejaVu licence)",
    "dejavu_sans": "DejaVu Sans (Bitstream Vera / DejaVu licence)",
    "stix_math": "STIX Math (SIL Open Font License 1.1)",
    "stix": "STIX General (SIL Open Font License 1.1)",
    "katex_size1": "KaTeX Size1 (SIL Open Font License 1.1)",
    "katex_fraktur": "KaTeX Fraktur (SIL Open Font License 1.1)",
}


def licence(key):
    """The source font and licence of a source key (styles share their family's)."""
    if key in LICENCE:
        return LICENCE[key]
    if key.startswith("stix_int"):
        return "STIX Integrals (SIL Open Font License 1.1)"
    return LICENCE[key.rsplit("_", 1)[0]]

STYLES = ["regular", "italic", "bold", "bolditalic"]
STYLE_NAMES = {"regular": "Regular", "italic": "Italic", "bold": "Bold", "bolditalic": "Bold Italic"}

# Designs: the text fonts by style and the chain of symbol sources.
DESIGNS = {
    "century": {
        "text": {"regular": "schola", "italic": "schola_i", "bold": "schola_b", "bolditalic": "schola_bi"},
        "math": ["schola_math", "stix_math", "dejavu_sans"],
    },
    "times": {
        "text": {"regular": "termes", "italic": "termes_i", "bold": "termes_b", "bolditalic": "termes_bi"},
        "math": ["termes_math", "stix_math", "dejavu_sans"],
    },
    "dejavu": {
        "text": {"regular": "dejavu_serif", "italic": "dejavu_serif_i", "bold": "dejavu_serif_b",
                 "bolditalic": "dejavu_serif_bi"},
        "math": ["dejavu_math", "stix_math", "dejavu_sans"],
    },
}

# Faces: (family, kind, design, slot or None, styles, file stem).
FACES = [
    ("QVCenturyNew", "text", "century", None, STYLES, "QVCenturyNew"),
    ("QVTimes", "text", "times", None, STYLES, "QVTimes"),
    ("ZIv Century", "text", "dejavu", None, STYLES, "ZIvCentury"),
    ("QVCenturyOldGreek", "greek", "century", None, STYLES, "QVCenturyOldGreek"),
    ("QVGreek", "greek", "times", None, STYLES, "QVGreek"),
    ("ZIv Greek", "greek", "dejavu", None, STYLES, "ZIvGreek"),
    ("QVArrow", "slot", "century", 5, ["regular"], "QVArrow"),
    ("QVBinary", "slot", "century", 6, ["regular"], "QVBinary"),
    ("QVNegate", "slot", "century", 7, ["regular"], "QVNegate"),
    ("QVRelation", "slot", "century", 8, ["regular"], "QVRelation"),
    ("DEDevavudu2", "slot", "century", 9, ["regular"], "DEDevavudu2"),
    ("QVEtc", "slot", "century", 10, ["regular"], "QVEtc"),
    ("QVExtra", "slot", "century", 11, ["regular"], "QVExtra"),
    ("DEDevavuduF", "slot", "century", 12, ["regular"], "DEDevavuduF"),
    ("ZIv Arrow", "slot", "dejavu", 5, ["regular"], "ZIvArrow"),
    ("ZIv Binary", "slot", "dejavu", 6, ["regular"], "ZIvBinary"),
    ("ZIv Negate", "slot", "dejavu", 7, ["regular"], "ZIvNegate"),
    ("ZIv Relation", "slot", "dejavu", 8, ["regular"], "ZIvRelation"),
    ("ZIv Variable2", "slot", "dejavu", 9, ["regular"], "ZIvVariable2"),
    ("ZIv Etc", "slot", "dejavu", 10, ["regular"], "ZIvEtc"),
    ("ZIv Extra", "slot", "dejavu", 11, ["regular"], "ZIvExtra"),
    ("ZIv Fermat", "fermat", "dejavu", None, ["regular"], "ZIvFermat"),
    ("ZIv Pascal", "pascal", "dejavu", None, ["regular"], "ZIvPascal"),
    ("ZIv Fraktur", "fraktur", "dejavu", None, ["regular"], "ZIvFraktur"),
    ("Symbol", "symbol", "times", None, ["regular"], "Symbol"),
]

# Vertical metrics of every generated face (1000 units per em), so that
# faces of one equation measure alike: ascent 0.9 em, descent 0.22 em,
# line gap 0.042 em.
EM = 1000
ASCENT, DESCENT, LINE_GAP = 900, 220, 42


def cp1252_char(b):
    try:
        return ord(bytes([b]).decode("cp1252"))
    except UnicodeDecodeError:
        return None


class Fail(Exception):
    pass


# --- sources ---------------------------------------------------------------

class Source:
    def __init__(self, key):
        self.key = key
        self.font = fontforge.open(SOURCES[key])
        self.scale = EM / self.font.em
        self.cmap = {}
        for g in self.font.glyphs():
            if g.unicode >= 0:
                self.cmap.setdefault(g.unicode, g.glyphname)
            for alt in g.altuni or ():
                self.cmap.setdefault(alt[0], g.glyphname)

    def glyph(self, name):
        if name not in self.font:
            return None
        g = self.font[name]
        if g.references:
            g.unlinkRef()
        return g

    def by_char(self, cp):
        name = self.cmap.get(cp)
        return self.glyph(name) if name else None


_sources = {}


def source(key):
    if key not in _sources:
        _sources[key] = Source(key)
    return _sources[key]


class Shape:
    """A glyph being built: a cubic layer in 1000 units and an advance."""

    def __init__(self, layer, width, used):
        self.layer = layer
        self.width = width
        self.used = set(used)

    def dup(self):
        return Shape(self.layer.dup(), self.width, self.used)

    def bbox(self):
        if self.layer.isEmpty():
            return None
        return self.layer.boundingBox()

    def transform(self, m):
        self.layer.transform(m)
        return self


def from_glyph(src, g):
    layer = g.foreground.dup()
    if layer.is_quadratic:
        layer.is_quadratic = False
    if src.scale != 1:
        layer.transform(psMat.scale(src.scale))
    return Shape(layer, int(round(g.width * src.scale)), [src.key])


# --- recipe evaluation -----------------------------------------------------

class Context:
    def __init__(self, design, style="regular"):
        self.design = design
        self.style = style

    @property
    def chain(self):
        return DESIGNS[self.design]["math"]

    def text_key(self, style=None):
        return DESIGNS[self.design]["text"][style or self.style]


def char_glyph(ctx, cp, keys):
    for k in keys:
        s = source(k)
        g = s.by_char(cp)
        if g is not None:
            return s, g
    raise Fail("U+%04X in none of %s" % (cp, ", ".join(keys)))


def variant_names(g, kind):
    v = g.verticalVariants if kind == "v" else g.horizontalVariants
    return v.split() if v else [g.glyphname]


def assembly(g, kind):
    comps = g.verticalComponents if kind == "v" else g.horizontalComponents
    if not comps:
        raise Fail("%s has no %s assembly" % (g.glyphname, kind))
    ext = [c[0] for c in comps if c[1]]
    ends = [c[0] for c in comps if not c[1]]
    roles = {"ext": ext[0]}
    first, last = ("bottom", "top") if kind == "v" else ("left", "right")
    roles[first] = ends[0]
    roles[last] = ends[-1]
    if len(ends) >= 3:
        roles["mid"] = ends[len(ends) // 2]
    return roles


def atom(ctx, text):
    keys = ctx.chain
    m = re.fullmatch(r"@(\w+):(.*)", text)
    if m:
        key = m.group(1)
        if key == "text":
            key = ctx.text_key("regular")
        elif key == "text_italic":
            key = ctx.text_key("italic")
        keys, text = [key], m.group(2)
    m = re.fullmatch(r"U\+([0-9A-Fa-f]{4,5})(?:\.([vh])(\d+))?", text)
    if not m:
        raise Fail("bad atom " + text)
    cp = int(m.group(1), 16)
    s, g = char_glyph(ctx, cp, keys)
    if m.group(2):
        names = variant_names(g, m.group(2))
        n = int(m.group(3))
        if n >= len(names):
            raise Fail("%s has only %d variants" % (text, len(names)))
        g = s.glyph(names[n])
    return from_glyph(s, g)


def math_glyph(ctx, text):
    """The source glyph of a U+ atom (for variants and assemblies)."""
    m = re.fullmatch(r"U\+([0-9A-Fa-f]{4,5})", text)
    if not m:
        raise Fail("bad character " + text)
    return char_glyph(ctx, int(m.group(1), 16), ctx.chain)


def ink(shape):
    bb = shape.bbox()
    if bb is None:
        raise Fail("empty glyph")
    return bb


def centre(bb):
    return ((bb[0] + bb[2]) / 2, (bb[1] + bb[3]) / 2)


def axis(ctx):
    bb = ink(atom(ctx, "U+2212"))
    return (bb[1] + bb[3]) / 2


def rule(ctx):
    bb = ink(atom(ctx, "U+2212"))
    return max(30, bb[3] - bb[1])


def rect_contour(x0, y0, x1, y1):
    c = fontforge.contour()
    c.moveTo(x0, y0)
    c.lineTo(x0, y1)
    c.lineTo(x1, y1)
    c.lineTo(x1, y0)
    c.closed = True
    return c


def poly_contour(points):
    c = fontforge.contour()
    c.moveTo(*points[0])
    for p in points[1:]:
        c.lineTo(*p)
    c.closed = True
    return c


def stroke_contour(x0, y0, x1, y1, t):
    """A straight band of thickness t from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy) or 1
    ox, oy = -dy / n * t / 2, dx / n * t / 2
    return poly_contour([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)])


def disc_contour(cx, cy, r):
    c = fontforge.unitShape(0)
    c.transform(psMat.compose(psMat.scale(r), psMat.translate(cx, cy)))
    return c


def ring(layer, cx, cy, r, t):
    outer = disc_contour(cx, cy, r)
    inner = disc_contour(cx, cy, r - t)
    inner.reverseDirection()
    layer += outer
    layer += inner


def clean(shape):
    if not shape.layer.isEmpty():
        shape.layer.removeOverlap()
        shape.layer.correctDirection()
    return shape


def merge(a, b):
    out = a.dup()
    out.layer += b.layer
    out.used |= b.used
    return clean(out)


def relation_box(ctx):
    return ink(atom(ctx, "U+2264"))


def neg_stroke(ctx, bb, kind, low=False):
    """The negation stroke through an ink box."""
    t = rule(ctx) * 0.9
    x0, y0, x1, y1 = bb
    h = y1 - y0
    if low:
        y1 = y0 + 0.45 * h
        h = y1 - y0
    cx = (x0 + x1) / 2
    ext = 0.12 * max(h, 300)
    lo, hi = y0 - ext, y1 + ext
    slant = 0.22 * (hi - lo)
    if kind == "slash":
        return stroke_contour(cx - slant, lo, cx + slant, hi, t)
    if kind == "bslash":
        return stroke_contour(cx + slant, lo, cx - slant, hi, t)
    if kind == "vert":
        return stroke_contour(cx, lo, cx, hi, t)
    # horizontal: across the width
    cy = (y0 + y1) / 2
    w = x1 - x0
    return stroke_contour(x0 - 0.1 * w, cy, x1 + 0.1 * w, cy, t)


def lone_stroke(ctx, kind):
    bb = relation_box(ctx)
    c = neg_stroke(ctx, bb, kind)
    layer = fontforge.layer()
    layer += c
    shape = Shape(layer, 0, ctx.chain[:1])
    x0, _, x1, _ = ink(shape)
    shape.transform(psMat.translate(60 - x0, 0))
    shape.width = int(round(x1 - x0 + 120))
    return shape


def op_neg(ctx, r, kind, low=False):
    out = r.dup()
    out.layer += neg_stroke(ctx, ink(r), kind, low)
    return clean(out)


def scale_about(shape, sx, sy, cx, cy):
    shape.transform(psMat.compose(psMat.translate(-cx, -cy),
                                  psMat.compose(psMat.scale(sx, sy), psMat.translate(cx, cy))))


def op_scale(r, k, ky=None):
    out = r.dup()
    bb = ink(out)
    cx, cy = centre(bb)
    ky = k if ky is None else ky
    lsb = bb[0]
    rsb = r.width - bb[2]
    scale_about(out, k, ky, cx, cy)
    nb = ink(out)
    # keep the side bearings, scaled with the ink
    out.transform(psMat.translate(lsb * k - nb[0], 0))
    out.width = int(round(lsb * k + (nb[2] - nb[0]) + rsb * k))
    return out


def op_yscale(r, k):
    out = r.dup()
    bb = ink(out)
    scale_about(out, 1, k, *centre(bb))
    return out


def op_bold(r):
    f = fontforge.font()
    f.em = EM
    g = f.createChar(0x41, "A")
    g.foreground = r.layer
    g.width = r.width
    g.changeWeight(28, "auto", 0, 0, "auto")
    out = Shape(g.foreground.dup(), g.width, r.used)
    return clean(out)


def op_mirror(r):
    out = r.dup()
    out.transform(psMat.compose(psMat.scale(-1, 1), psMat.translate(r.width, 0)))
    out.layer.correctDirection()
    return out


def op_flip_about(r, y):
    out = r.dup()
    out.transform(psMat.compose(psMat.translate(0, -y), psMat.compose(psMat.scale(1, -1), psMat.translate(0, y))))
    out.layer.correctDirection()
    return out


def op_rot(r, deg):
    out = r.dup()
    bb = ink(out)
    cx, cy = centre(bb)
    out.transform(psMat.compose(psMat.translate(-cx, -cy),
                                psMat.compose(psMat.rotate(math.radians(deg)), psMat.translate(cx, cy))))
    nb = ink(out)
    side = (bb[0] + (r.width - bb[2])) / 2
    out.transform(psMat.translate(side - nb[0], 0))
    out.width = int(round(nb[2] - nb[0] + 2 * side))
    return out


def op_spacing(r):
    out = r.dup()
    bb = ink(out)
    if r.width > 0 and bb[0] >= 0 and bb[2] <= r.width:
        return out
    out.transform(psMat.translate(50 - bb[0], 0))
    out.width = int(round(bb[2] - bb[0] + 100))
    return out


def op_overlay(a, b):
    ca, cb = centre(ink(a)), centre(ink(b))
    b2 = b.dup()
    b2.transform(psMat.translate(ca[0] - cb[0], ca[1] - cb[1]))
    out = merge(a, b2)
    out.width = a.width
    return out


def place(shape, x, y):
    s = shape.dup()
    s.transform(psMat.translate(x, y))
    return s


def op_pair(ctx, a, b, ref):
    """A above B, their middle lines as far apart as those of the pair `ref`."""
    ba, bb = ink(a), ink(b)
    w = max(ba[2] - ba[0], bb[2] - bb[0])
    br = ink(ref)
    d = (br[3] - br[1]) - max(ba[3] - ba[1], bb[3] - bb[1])
    ax = axis(ctx)
    side = 80
    ua = place(a, side + (w - (ba[2] - ba[0])) / 2 - ba[0], ax + d / 2 - (ba[1] + ba[3]) / 2)
    lb = place(b, side + (w - (bb[2] - bb[0])) / 2 - bb[0], ax - d / 2 - (bb[1] + bb[3]) / 2)
    out = merge(ua, lb)
    out.width = int(round(w + 2 * side))
    return out


def op_above(ctx, a, b):
    ba, bb = ink(a), ink(b)
    gap = rule(ctx) * 1.5
    w = max(ba[2] - ba[0], bb[2] - bb[0])
    left = min(bb[0], ba[0])
    b2 = place(b, (w - (bb[2] - bb[0])) / 2 - bb[0] + left, 0)
    a2 = place(a, (w - (ba[2] - ba[0])) / 2 - ba[0] + left, bb[3] + gap - ba[1])
    out = merge(a2, b2)
    # the pair is centred on the axis
    nb = ink(out)
    out.transform(psMat.translate(0, axis(ctx) - (nb[1] + nb[3]) / 2))
    out.width = max(a.width, b.width)
    return out


def op_underbar(ctx, r, gap_k=1.4):
    bb = ink(r)
    t = rule(ctx)
    out = r.dup()
    y = bb[1] - gap_k * t
    out.layer += rect_contour(bb[0], y - t, bb[2], y)
    return clean(out)


def op_eqbar(ctx, r):
    small = op_scale(r, 0.8)
    bb = ink(small)
    t = rule(ctx)
    small.transform(psMat.translate(0, 1.6 * t))
    return op_underbar(ctx, small)


def op_fitto(a, b):
    ba, bb = ink(a), ink(b)
    k = (bb[3] - bb[1]) / (ba[3] - ba[1])
    out = a.dup()
    out.transform(psMat.scale(k))
    na = ink(out)
    out.transform(psMat.translate((b.width - (na[2] - na[0])) / 2 - na[0], (bb[1] + bb[3]) / 2 - (na[1] + na[3]) / 2))
    out.width = b.width
    return out


_hshift = {}


def hshift(ctx, x):
    key = (ctx.design, x)
    if key not in _hshift:
        s, g = math_glyph(ctx, x)
        left = from_glyph(s, s.glyph(assembly(g, "h")["left"]))
        _hshift[key] = -ink(left)[1]
    return _hshift[key]


def op_hpart(ctx, x, role):
    s, g = math_glyph(ctx, x)
    part = from_glyph(s, s.glyph(assembly(g, "h")[role]))
    return part.transform(psMat.translate(0, hshift(ctx, x)))


def op_hvar(ctx, x, n):
    s, g = math_glyph(ctx, x)
    names = variant_names(g, "h")
    shape = from_glyph(s, s.glyph(names[n]))
    return shape.transform(psMat.translate(0, hshift(ctx, x)))


def op_vpart(ctx, x, role):
    s, g = math_glyph(ctx, x)
    return from_glyph(s, s.glyph(assembly(g, "v")[role]))


# --- drawings --------------------------------------------------------------

def new_shape(ctx):
    return Shape(fontforge.layer(), 0, [])


def draw_spoon_filled_right(ctx):
    bb = ink(atom(ctx, "U+22B8"))
    t = rule(ctx)
    ax = axis(ctx)
    r = (bb[3] - bb[1]) / 2
    s = new_shape(ctx)
    s.layer += rect_contour(bb[0], ax - t / 2, bb[2] - 2 * r + t, ax + t / 2)
    s.layer += disc_contour(bb[2] - r, ax, r)
    s.width = atom(ctx, "U+22B8").width
    return clean(s)


def draw_boxvoid(ctx):
    ref = atom(ctx, "U+229E")
    bb = ink(ref)
    t = rule(ctx) * 0.85
    s = new_shape(ctx)
    s.layer += rect_contour(bb[0], bb[1], bb[2], bb[3])
    inner = rect_contour(bb[0] + t, bb[1] + t, bb[2] - t, bb[3] - t)
    inner.reverseDirection()
    s.layer += inner
    s.width = ref.width
    return s


def draw_widetriangle(ctx):
    t = rule(ctx) * 0.8
    s = new_shape(ctx)
    x0, x1, y0, y1 = 40, 1040, 560, 760
    outer = poly_contour([(x0, y0), ((x0 + x1) / 2, y1), (x1, y0)])
    s.layer += outer
    k = t / (y1 - y0) * 2.2
    inner = poly_contour([(x0 + t * 2.6, y0 + t), ((x0 + x1) / 2, y1 - t * 1.15), (x1 - t * 2.6, y0 + t)])
    inner.reverseDirection()
    s.layer += inner
    s.width = 1080
    return clean(s)


def shape_outline(ctx, name, large):
    """Outline shapes of the extra face, on the math axis."""
    t = rule(ctx) * 0.85
    ax = axis(ctx)
    h = 760 if large else 560
    w = h
    y0, y1 = ax - h / 2, ax + h / 2
    x0 = 70
    pts = None
    if name == "rect":
        w = h * 1.4
    elif name == "rectlong":
        w = h * 2.0
    elif name == "parallelogram":
        w = h * 1.5
    elif name in ("trapezoid",):
        w = h * 1.4
    x1 = x0 + w
    xm, ym = (x0 + x1) / 2, ax
    s = new_shape(ctx)
    if name == "circle":
        ring(s.layer, xm, ym, h / 2, t)
        s.width = int(round(w + 2 * x0))
        return clean(s)
    if name in ("square", "rect", "rectlong"):
        pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    elif name == "parallelogram":
        d = h * 0.4
        pts = [(x0, y0), (x0 + d, y1), (x1, y1), (x1 - d, y0)]
    elif name == "diamond":
        pts = [(xm, y0), (x0, ym), (xm, y1), (x1, ym)]
    elif name in ("triangle",):
        pts = [(x0, y0), (xm, y1), (x1, y0)]
    elif name == "trapezoid":
        d = w * 0.22
        pts = [(x0, y0), (x0 + d, y1), (x1 - d, y1), (x1, y0)]
    elif name in ("trapezoidleft", "trapezoidright"):
        d = h * 0.22
        if name == "trapezoidleft":
            pts = [(x0, y0 + d), (x0, y1 - d), (x1, y1), (x1, y0)]
        else:
            pts = [(x0, y0), (x0, y1), (x1, y1 - d), (x1, y0 + d)]
    elif name in ("pentagon", "hexagon"):
        n = 5 if name == "pentagon" else 6
        r = h / 2
        a0 = math.pi / 2 if n == 5 else 0
        pts = [(xm + r * math.cos(a0 - 2 * math.pi * i / n), ym + r * math.sin(a0 - 2 * math.pi * i / n))
               for i in range(n)]
    elif name in ("femaleblock", "maleblock"):
        # a square with a notch (female) or a tab (male) in its top side
        nw, nh = w * 0.34, h * 0.22
        a, b = xm - nw / 2, xm + nw / 2
        if name == "femaleblock":
            pts = [(x0, y0), (x0, y1), (a, y1), (a, y1 - nh), (b, y1 - nh), (b, y1), (x1, y1), (x1, y0)]
        else:
            pts = [(x0, y0), (x0, y1 - nh), (a, y1 - nh), (a, y1), (b, y1), (b, y1 - nh), (x1, y1 - nh), (x1, y0)]
    else:
        raise Fail("no drawing " + name)
    outer = poly_contour(pts)
    s.layer += outer
    # the inner outline: the same polygon moved inwards by t along each side
    inner = poly_contour(inset(pts, t))
    inner.reverseDirection()
    s.layer += inner
    s.width = int(round(max(p[0] for p in pts) + x0))
    return clean(s)


def inset(pts, t):
    """Offsets a convex or simple polygon inwards by t (clockwise or not)."""
    n = len(pts)
    area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1] for i in range(n))
    sign = 1 if area > 0 else -1
    lines = []
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        L = math.hypot(dx, dy)
        nx, ny = -dy / L * sign, dx / L * sign
        lines.append(((x0 + nx * t, y0 + ny * t), (dx, dy)))
    out = []
    for i in range(n):
        (p, d), (q, e) = lines[i - 1], lines[i]
        den = d[0] * e[1] - d[1] * e[0]
        if abs(den) < 1e-9:
            out.append(q)
            continue
        u = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / den
        out.append((p[0] + d[0] * u, p[1] + d[1] * u))
    return out


def draw_dagger(ctx, bars):
    t = rule(ctx) * 1.1
    s = new_shape(ctx)
    x = 250
    top, bottom = 700, -180
    s.layer += rect_contour(x - t / 2, bottom, x + t / 2, top)
    step = (top - bottom) * 0.55 / max(1, bars - 1)
    for i in range(bars):
        y = top - 150 - i * step
        s.layer += rect_contour(x - 170, y - t / 2, x + 170, y + t / 2)
    s.width = 500
    return clean(s)


def draw_dots(ctx, n):
    dot = ink(atom(ctx, "U+22C5"))
    r = (dot[3] - dot[1]) / 2
    ax = axis(ctx)
    g = r * 3.2
    grids = {
        6: [(c, rw) for rw in (-1, 0, 1) for c in (-0.5, 0.5)],
        7: [(0, 0)] + [(math.cos(a), math.sin(a)) for a in [i * math.pi / 3 for i in range(6)]],
        8: [(c, rw) for rw in (-1, 0, 1) for c in (-1, 0, 1) if (c, rw) != (0, 0)],
        9: [(c, rw) for rw in (-1, 0, 1) for c in (-1, 0, 1)],
    }
    s = new_shape(ctx)
    cx = 100 + g + r
    for c, rw in grids[n]:
        s.layer += disc_contour(cx + c * g, ax + rw * g, r)
    s.width = int(round(2 * cx))
    return clean(s)


DRAWINGS = {
    "spoon_filled_right": draw_spoon_filled_right,
    "boxvoid": draw_boxvoid,
    "widetriangle": draw_widetriangle,
    "dagger3": lambda ctx: draw_dagger(ctx, 3),
    "dagger4": lambda ctx: draw_dagger(ctx, 4),
    "dots6": lambda ctx: draw_dots(ctx, 6),
    "dots7": lambda ctx: draw_dots(ctx, 7),
    "dots8": lambda ctx: draw_dots(ctx, 8),
    "dots9": lambda ctx: draw_dots(ctx, 9),
}


def split_args(text):
    out, depth, cur = [], 0, ""
    for ch in text:
        if ch == ";" and depth == 0:
            out.append(cur)
            cur = ""
            continue
        depth += ch == "("
        depth -= ch == ")"
        cur += ch
    out.append(cur)
    return [a.strip() for a in out]


def split_pipe(text):
    depth = 0
    for i in range(len(text) - 1, -1, -1):
        ch = text[i]
        if ch == ")":
            depth += 1
        elif ch == "(":
            depth -= 1
        elif ch == "|" and depth == 0:
            return text[:i], text[i + 1:]
    return None


def evaluate(ctx, text):
    text = text.strip()
    p = split_pipe(text)
    if p:
        base, op = p
        m = re.fullmatch(r"(\w+)(?:\((.*)\))?", op)
        if not m:
            raise Fail("bad operation " + op)
        args = base + (";" + m.group(2) if m.group(2) else "")
        return evaluate(ctx, "%s(%s)" % (m.group(1), args))
    if text.startswith("draw:"):
        name = text[5:]
        if name.startswith("shape_"):
            return shape_outline(ctx, name[6:], False)
        if name.startswith("shapeL_"):
            return shape_outline(ctx, name[7:], True)
        if name not in DRAWINGS:
            raise Fail("no drawing " + name)
        return DRAWINGS[name](ctx)
    if text in ("negslash", "negbslash", "negvbar"):
        return lone_stroke(ctx, {"negslash": "slash", "negbslash": "bslash", "negvbar": "vert"}[text])
    m = re.fullmatch(r"(\w+)\((.*)\)", text)
    if not m:
        return atom(ctx, text)
    fn, args = m.group(1), split_args(m.group(2))
    if fn in ("vpart", "hpart"):
        return (op_vpart if fn == "vpart" else op_hpart)(ctx, args[0], args[1])
    if fn == "hvar":
        return op_hvar(ctx, args[0], int(args[1]))
    num = lambda i: float(args[i])
    r = lambda i: evaluate(ctx, args[i])
    negs = {"neg": ("slash", False), "negb": ("bslash", False), "negv": ("vert", False), "negh": ("horiz", False),
            "neglow": ("slash", True), "negblow": ("bslash", True), "negvlow": ("vert", True)}
    if fn in negs:
        return op_neg(ctx, r(0), *negs[fn])
    if fn == "small":
        return op_scale(r(0), 0.75)
    if fn == "scale":
        return op_scale(r(0), num(1))
    if fn == "yscale":
        return op_yscale(r(0), num(1))
    if fn == "bold":
        return op_bold(r(0))
    if fn == "mirror":
        return op_mirror(r(0))
    if fn == "flip":
        s = r(0)
        return op_flip_about(s, centre(ink(s))[1])
    if fn == "flipon":
        s, a = r(0), r(1)
        return op_flip_about(s, centre(ink(a))[1])
    if fn == "rot":
        return op_rot(r(0), num(1))
    if fn == "spacing":
        return op_spacing(r(0))
    if fn == "overlay":
        return op_overlay(r(0), r(1))
    if fn == "pair":
        return op_pair(ctx, r(0), r(1), r(2))
    if fn == "above":
        return op_above(ctx, r(0), r(1))
    if fn == "underbar":
        return op_underbar(ctx, r(0))
    if fn == "eqbar":
        return op_eqbar(ctx, r(0))
    if fn == "fitto":
        return op_fitto(r(0), r(1))
    raise Fail("unknown operation " + fn)


# --- tables ----------------------------------------------------------------

def read_tsv(name):
    rows = []
    with open(os.path.join(HERE, name), newline="") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            rows.append(line.rstrip("\n").split("\t"))
    return rows


def slot_cells(slot):
    """code -> (recipe, names) for one symbol slot, from both tables."""
    cells = {}
    for code, name, s, glyph, recipe, *note in read_tsv("symbols.tsv"):
        if int(s) != slot:
            continue
        g = int(glyph)
        if g in cells and cells[g][0] != recipe:
            raise Fail("slot %d code %d: %s for %s but %s for %s" % (slot, g, cells[g][0], cells[g][1], recipe, name))
        cells.setdefault(g, [recipe, name])
    for s, glyph, recipe, *note in read_tsv("extra.tsv"):
        if int(s) != slot:
            continue
        g = int(glyph)
        if g in cells:
            raise Fail("slot %d code %d defined twice" % (slot, g))
        cells[g] = [recipe, "(extra)"]
    return cells


GREEK_CAP = list(range(0x391, 0x3A2)) + list(range(0x3A3, 0x3AA))
MATH_GREEK_BASE = {"bold": 0x1D6A8, "italic": 0x1D6E2, "bolditalic": 0x1D71C}


def math_greek(cp, style):
    base = MATH_GREEK_BASE[style]
    if 0x391 <= cp <= 0x3A9:
        return base + (cp - 0x391)
    if cp == 0x3F4:
        return base + 0x11
    if 0x3B1 <= cp <= 0x3C9:
        return base + 0x1A + (cp - 0x3B1)
    extra = {0x2202: 0x33, 0x3F5: 0x34, 0x3D1: 0x35, 0x3F0: 0x36, 0x3D5: 0x37, 0x3F1: 0x38, 0x3D6: 0x39}
    if cp in extra:
        return base + extra[cp]
    return None


def greek_cells():
    cells = {}
    for code, name, s, glyph, recipe, *note in read_tsv("symbols.tsv"):
        if int(s) == 4:
            cells[int(glyph)] = recipe
    cells.setdefault(84, cells[90])  # the code left between Tau and Phi draws Upsilon too
    return cells


FRAKTUR_NONE = {}
DOUBLE_STRUCK_HOLES = {"C": 0x2102, "H": 0x210D, "N": 0x2115, "P": 0x2119, "Q": 0x211A, "R": 0x211D, "Z": 0x2124}
SCRIPT_HOLES = {"B": 0x212C, "E": 0x2130, "F": 0x2131, "H": 0x210B, "I": 0x2110, "L": 0x2112, "M": 0x2133,
                "R": 0x211B, "e": 0x212F, "g": 0x210A, "o": 0x2134}


def alphabet_cp(kind, ch):
    if kind == "fermat":
        if ch in DOUBLE_STRUCK_HOLES:
            return DOUBLE_STRUCK_HOLES[ch]
        if "A" <= ch <= "Z":
            return 0x1D538 + ord(ch) - 65
        if "a" <= ch <= "z":
            return 0x1D552 + ord(ch) - 97
        if "0" <= ch <= "9":
            return 0x1D7D8 + ord(ch) - 48
    if kind == "pascal":
        if ch in SCRIPT_HOLES:
            return SCRIPT_HOLES[ch]
        if "A" <= ch <= "Z":
            return 0x1D49C + ord(ch) - 65
        if "a" <= ch <= "z":
            return 0x1D4B6 + ord(ch) - 97
    return None


# --- building faces --------------------------------------------------------

class Builder:
    def __init__(self, family, style, stem):
        self.family, self.style, self.stem = family, style, stem
        f = fontforge.font()
        f.encoding = "UnicodeFull"
        f.em = EM
        self.font = f
        self.used = set()
        self.cells = {}  # code -> glyph name

    def put(self, code, shape, name=None):
        cp = cp1252_char(code)
        if cp is None:
            raise Fail("code %d has no character" % code)
        gname = name or "c%03d" % code
        g = self.font.createChar(cp, gname)
        g.foreground = shape.layer
        g.width = max(0, int(round(shape.width)))
        self.used |= shape.used
        self.cells[code] = gname

    def space(self, width):
        g = self.font.createChar(0x20, "space")
        g.width = int(width)
        self.cells[32] = "space"

    def finish(self):
        f = self.font
        notdef = f.createChar(-1, ".notdef")
        notdef.width = 500
        style_name = STYLE_NAMES[self.style]
        bold = "bold" in self.style
        italic = "italic" in self.style
        ps_family = self.family.replace(" ", "")
        f.familyname = self.family
        f.fontname = ps_family + ("-" + style_name.replace(" ", "") if self.style != "regular" else "")
        f.fullname = self.family + ("" if self.style == "regular" else " " + style_name)
        f.weight = "Bold" if bold else "Regular"
        f.os2_weight = 700 if bold else 400
        f.italicangle = -12 if italic else 0
        f.macstyle = (1 if bold else 0) | (2 if italic else 0)
        f.os2_stylemap = (0x20 if bold else 0) | (0x01 if italic else 0) | (0x40 if not bold and not italic else 0)
        f.os2_version = 4
        f.os2_fstype = 0
        f.copyright = ("Glyphs derived from: " + "; ".join(sorted(set(licence(k) for k in self.used))) +
                       ". Modified for the Quillvane Equation Editor (renamed, re-encoded, subset, composed).")
        f.appendSFNTName("English (US)", "SubFamily", style_name)
        f.appendSFNTName("English (US)", "License",
                         "See the licence texts shipped beside this font (resources/fonts/licenses).")
        for attr in ("os2_winascent_add", "os2_windescent_add", "os2_typoascent_add", "os2_typodescent_add",
                     "hhea_ascent_add", "hhea_descent_add"):
            setattr(f, attr, False)
        f.ascent, f.descent = ASCENT, EM - ASCENT
        f.os2_winascent, f.os2_windescent = ASCENT, DESCENT
        f.os2_typoascent, f.os2_typodescent, f.os2_typolinegap = ASCENT, -DESCENT, LINE_GAP
        f.hhea_ascent, f.hhea_descent, f.hhea_linegap = ASCENT, -DESCENT, LINE_GAP
        f.os2_use_typo_metrics = False
        for g in f.glyphs():
            if not g.foreground.isEmpty():
                g.removeOverlap()
                g.correctDirection()
                g.round()
        path = os.path.join(OUT, self.stem + ("" if self.style == "regular" else "-" + style_name.replace(" ", "")) +
                            ".ttf")
        f.generate(path, flags=("opentype", "omit-instructions"))
        return path


def build_text(family, design, style, stem):
    b = Builder(family, style, stem)
    key = DESIGNS[design]["text"][style]
    s = source(key)
    ctx = Context(design, style)
    for code in range(0x20, 0x100):
        cp = cp1252_char(code)
        if cp is None or code == 0x7F:
            continue
        want = 0x2212 if code == 0x2D else cp
        g = s.by_char(want)
        if g is None:
            raise Fail("%s lacks U+%04X" % (key, want))
        b.put(code, from_glyph(s, g), name=g.glyphname)
    return b.finish(), b.used


def build_greek(family, design, style, stem):
    b = Builder(family, style, stem)
    ctx = Context(design, style)
    text = source(DESIGNS[design]["text"][style])
    cells = greek_cells()
    for code in list(range(0x20, 0x7F)):
        if code in cells:
            recipe = cells[code]
            if style != "regular":
                m = re.fullmatch(r"U\+([0-9A-F]{4})", recipe)
                cp = int(m.group(1), 16)
                alt = math_greek(cp, style)
                shape = None
                if alt is not None:
                    try:
                        shape = atom(ctx, "U+%04X" % alt)
                    except Fail:
                        shape = None
                if shape is None:
                    shape = evaluate(ctx, recipe)
                    if "italic" in style:
                        shape.transform(psMat.skew(math.radians(12)))
                    if "bold" in style:
                        shape = op_bold(shape)
            else:
                shape = evaluate(ctx, recipe)
            b.put(code, shape)
        else:
            g = text.by_char(code)
            if g is None:
                raise Fail("%s lacks U+%04X" % (text.key, code))
            b.put(code, from_glyph(text, g), name=g.glyphname)
    return b.finish(), b.used


def build_slot(family, design, slot, stem):
    b = Builder(family, "regular", stem)
    ctx = Context(design)
    text = source(DESIGNS[design]["text"]["regular"])
    b.space(text.by_char(0x20).width * text.scale)
    for code, (recipe, name) in sorted(slot_cells(slot).items()):
        try:
            b.put(code, evaluate(ctx, recipe))
        except Fail as e:
            raise Fail("%s code %d (%s, %s): %s" % (family, code, name, recipe, e))
    return b.finish(), b.used


def build_alphabet(family, design, kind, stem):
    b = Builder(family, "regular", stem)
    ctx = Context(design)
    text = source(DESIGNS[design]["text"]["regular"])
    for code in range(0x20, 0x7F):
        ch = chr(code)
        if kind == "fraktur":
            s = source("katex_fraktur")
            g = s.by_char(code)
            if g is not None and code != 0x20:
                b.put(code, from_glyph(s, g))
                continue
        cp = alphabet_cp(kind, ch)
        if cp is not None:
            b.put(code, atom(ctx, "U+%04X" % cp))
            continue
        g = text.by_char(code)
        b.put(code, from_glyph(text, g), name=g.glyphname)
    return b.finish(), b.used


def build_symbol(family, design, stem):
    b = Builder(family, "regular", stem)
    ctx = Context(design)
    text = source(DESIGNS[design]["text"]["regular"])
    for code, recipe, *note in read_tsv("symbolfont.tsv"):
        code = int(code, 16)
        if recipe.startswith("text:"):
            cp = int(recipe[7:], 16)
            g = text.by_char(cp)
            b.put(code, from_glyph(text, g))
        else:
            b.put(code, evaluate(ctx, recipe))
    return b.finish(), b.used


def build(face):
    family, kind, design, slot, styles, stem = face
    results = []
    for style in styles:
        if kind == "text":
            results.append(build_text(family, design, style, stem))
        elif kind == "greek":
            results.append(build_greek(family, design, style, stem))
        elif kind == "slot":
            results.append(build_slot(family, design, slot, stem))
        elif kind in ("fermat", "pascal", "fraktur"):
            results.append(build_alphabet(family, design, kind, stem))
        elif kind == "symbol":
            results.append(build_symbol(family, design, stem))
    return results


def main(argv):
    wanted = set(argv[1:])
    manifest = []
    errors = 0
    for face in FACES:
        if wanted and face[0] not in wanted and face[5] not in wanted:
            continue
        try:
            for path, used in build(face):
                manifest.append("%s\t%s" % (os.path.basename(path), "; ".join(sorted(set(licence(k) for k in used)))))
                print("wrote", os.path.relpath(path, ROOT))
        except Fail as e:
            errors += 1
            print("error:", e, file=sys.stderr)
    if not wanted and not errors:
        with open(os.path.join(OUT, "SOURCES.txt"), "w") as f:
            f.write("# Generated by tools/fonts/makefonts.py: each font file and the fonts its glyphs come from.\n")
            f.write("\n".join(manifest) + "\n")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
