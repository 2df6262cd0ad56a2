#!/usr/bin/env python3
"""Builds the QVF corpus: one small document per keyword, per template id
and per stretchy-symbol id, and settings documents in the long and the
compact form. Each document is written by qvtool from a short text and then
checked: its content section must be the text it was made from, so that
every file is in the writer's own form.

    make_corpus.py QVTOOL
    make_corpus.py --seeds QVF_DIR BLOB_DIR   (short seeds for the fuzz targets)
"""
import struct
import zlib
import os
import re
import subprocess
import sys
import tempfile

DATE = "\\DATE(1, 1, 2027, 00:00:00)"

KEYWORDS = {
    "kw_B": r"\B[,,,,,,,,7,5,9]{\LS(1,2,6)\LS(2,1,150)\C(ab)}",
    "kw_M": r"\M[,,1,,,,,,,](2,0){\B{\C(a)}\B{\C(b)}}",
    "kw_R": r"\B{\T(47,2,1,0,1,2){\HL(23,0,0,0,3)\R[,,1,,,,,,,](1,0){\B{\C(a)}\B{\C(b)}}}}",
    "kw_C": r"\B{\C[2,-3,,,,,012,2,,](ab)\C[2,-3,,,,,012,2,,](\(\\\)\,)}",
    "kw_u": r"\B{\u(233,8364,8222)}",
    "kw_S": r"\B{\S[,,1,,,,,,4,](57,163)}",
    "kw_W": "\\B{\\W(\x81\x40\x82\xa0)}",
    "kw_A": r"\B{\A[,,,,,,,,2,](2,12){\A(1,5){\C(x)}}}",
    "kw_V": r"\B{\V[1,2,,,,,,,3,,9](9)}",
    "kw_L": r"\B{\L[,,,,,,,,5,](389,2)}",
    "kw_VS": r"\B{\VS[4,5,,,,,,,6,](523)}",
    "kw_I": r"\B{\I(2,3)}",
    "kw_MS": r"\B{\C(x)\MS}",
    "kw_MSA": r"\B{\MSA\C(x)}",
    "kw_MSD": r"\B{\MSD\C(x)}",
    "kw_MSH": r"\B{\MSH(3)\C(x)}",
    "kw_VP": r"\B{\C(x)\VP{\B{\C(y)}}}",
    "kw_HP": r"\B{\HP{\B{\C(y)}}\C(x)}",
    "kw_align": r"\M(3,0){\B{\C(a)&\C(b)}\B{\C(c)&\C(d)}}",
    "kw_SP": r"\B{\C(a)\SP(5)\C(b)\SP(31)\C(c)}",
    "kw_HF": r"\B{\C(a)\HF\C(b)}",
    "kw_LS": r"\B{\LS(2,3,4.5)\C(a)}",
    "kw_T": r"\B{\T[,,1,,,,,,,](16){\B{\C(i)}}}",
}

TEMPLATES = {
    0: r"\T(0,2){\B{\C(x)}\V(3)\V(4)}", 1: r"\T(1,2,-2){\B{\C(x)}\V(5)}", 2: r"\T(2,4){\B{\C(x)}\V(6)}",
    3: r"\T(3){\B{\C(x)}\B{\C(y)}\V(15)}", 4: r"\T(4,1){\B{\C(x)}\B{\C(y)}\V(16)}",
    5: r"\T(5,2){\B{\C(x)}\B{\C(y)}\V(22)}", 6: r"\T(6){\B{\C(1)}\B{\C(2)}\V(23)}",
    7: r"\T(7){\B{\C(1)}\B{\C(2)}\V(23)}", 8: r"\T(8){\B{\C(1)}\B{\C(2)}\V(21)}",
    9: r"\T(9){\B{\C(1)}\B{\C(2)}\V(21)}", 10: r"\T(10,2){\B{\C(1)}\B{\C(2)}\V(21)}",
    11: r"\T(11,0){\B{\C(x)}\V(0)}", 12: r"\T(12,1){\B{\C(x)}\B{\C(3)}\V(0)}",
    13: r"\T(13){\B{\C(x)}\V(32)}", 14: r"\T(14){\B{\C(x)}\B{\C(y)}\V(32)}",
    15: r"\T(15){\B{\C(i)}\B{\C(2)}}", 16: r"\T(16,3){\B{\C(i)}}", 17: r"\T(17,5,-20){\B{\C(2)}}",
    18: r"\T(18){\B{\C(i)}\B{\C(2)}}", 19: r"\T(19){\B{\C(i)}}", 20: r"\T(20){\B{\C(2)}}",
    21: r"\T(21){\B{\C(x)}\B{\C(a)}\B{\C(b)}}", 22: r"\T(22){\B{\C(x)}\B{\C(a)}}",
    23: r"\T(23){\B{\C(x)}\B{\C(b)}}", 24: r"\T(24){\B{\C(x)}\B{\C(a)}\B{\C(b)}}",
    25: r"\T(25){\B{\C(x)}\B{\C(a)}}", 26: r"\T(26){\B{\C(x)}\B{\C(b)}}",
    27: r"\T(27){\B{\C(x)}\B{\C(a)}\B{\C(b)}}", 28: r"\T(28){\B{\C(x)}\B{\C(a)}}",
    29: r"\T(29){\B{\C(x)}\B{\C(b)}}", 30: r"\T(30,0){\B{\C(x)}\I(0,1)}",
    31: r"\T(31,0){\B{\C(x)}\B{\C(a)}\V(1,1)}", 32: r"\T(32,1){\B{\C(x)}\B{\C(a)}\B{\C(b)}\V(2,1)}",
    33: r"\T(33,0){\B{\C(x)}\B{\C(a)}\I(1,2)}", 34: r"\T(34,0){\B{\C(x)}\B{\C(a)}\B{\C(b)}\V(43,1)}",
    35: r"\T(35,0){\B{\C(x)}\L(450,1)}", 36: r"\T(36,0){\B{\C(x)}\B{\C(a)}\L(389,1)}",
    37: r"\T(37,1){\B{\C(x)}\B{\C(a)}\B{\C(b)}\L(145,1)}", 38: r"\T(38,0){\B{\C(x)}\B{\C(a)}\L(84,1)}",
    39: r"\T(39,0){\B{\C(x)}\B{\C(a)}\B{\C(b)}\L(86,1)}", 40: r"\T(40){\B{\C(a)}\B{\C(b)}\V(46)}",
    41: r"\T(41){\B{\C(a)}\V(29)}", 42: r"\T(42,3){\B{\C(b)}\V(31)}", 43: r"\T(43){\B{\C(x)}\V(52)}",
    44: r"\T(44){\B{\C(x)}\V(30)}", 45: r"\T(45){\B{\C(x)}\V(16)}", 46: r"\T(46){\B{\C(x)}\V(42)}",
    47: r"\T(47,2,2,0,1){\R(1,0){\B{\C(a)}\B{\C(b)}}\R(1,0){\B{\C(c)}\B{\C(d)}}}",
    48: r"\T(48){\B{\C(x)}\A(0,16)}", 49: r"\T(49){\B{\C(x)}\A(2,12)}", 50: r"\T(50){\B{\C(x)}\A(1,5)}",
    51: r"\T(51){\B{\C(x)}}", 52: r"\T(52){\B{\C(x)}\B{\S(187)}}", 53: r"\T(53){\B{\C(x)}\VS(523)}",
    54: r"\T(54){\B{\C(x)}\V(35)}", 55: r"\T(55){\B{\C(x)}\B{\C(y)}\V(35)}", 56: r"\T(56){\B{\C(x)}\V(21)}",
    57: r"\T(57){\B{\C(x)}\V(38,1)}", 58: r"\T(58){\B{\C(x)}}", 59: r"\T(59){\B{\C(x)}}",
    60: r"\T(60){\B{\C(x)}\V(55)}", 61: r"\T(61,0){\B{\C(x)}\V(62)}",
    62: r"\T(62,0){\B{\C(x)}\B{\C(3)}\V(62)}", 63: r"\T(63){\B{\C(x)}\V(30)}",
}

# A settings document with values other than the defaults; its content uses
# explicit faces so that the font table is listed.
SETTINGS = (r"\SSNAME(Mine)\STYLE(2,Q\(V\) Italic, 2)\SIZE(0,2,10.5)\SIZE(3,1,150)\SPACING(7,2,0.4)"
            r"\SPACING(117,4,12.5)\GAP(11,1,0,0,0,0,0,0,0,0,0,6)\QVFONTS(9,ZIv Variable2)"
            r"\al(5,30,100,70,70,40,100,70,0,35,100,0,70,30)"
            r"\CLR(130,Deep\,Red,1,1,40000,0,0,0,1.0,1)\CLR(131,Ink,2,1,0,0,0,65535,0.5,2)"
            r"\BKCLR(130)\SUM(1)\INT(3)")
SETTINGS_CONTENT = r"\B{\C[,,,,,0,,,130,](ab)\C[,,,,,1,,,,](c)\C[,,,,,0,,,,](d)}"
SETTINGS_FONTS = r"\FONT(0,Odd\,Face)\FONT(1,Times New Roman)"


def canonical(qvtool, text, long_form):
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, "in.qvf"), os.path.join(d, "out.qvf")
        with open(src, "wb") as f:
            f.write(text.encode("latin-1"))
        subprocess.run([qvtool, "qvf", "--long" if long_form else "--compact", src, dst], check=True)
        with open(dst, "rb") as f:
            out = f.read().decode("latin-1")
    return re.sub(r"\\DATE\([^)]*\)", lambda m: DATE, out)


def content_of(doc):
    head = "\\CONTENT\r{\r"
    a = doc.index(head) + len(head)
    return doc[a:doc.rindex("\r}\r")]


def seeds(qvf_dir, blob_dir):
    texts = dict(KEYWORDS)
    for tid, t in TEMPLATES.items():
        texts["template_%02d" % tid] = "\\B{" + t + "}"
    texts["settings"] = SETTINGS_CONTENT
    for name, content in texts.items():
        settings = SETTINGS + SETTINGS_FONTS if name == "settings" else ""
        text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{%s}\\CONTENT{%s}" % (settings, content)
        with open(os.path.join(qvf_dir, name), "wb") as f:
            f.write(text.encode("latin-1"))
    for name in ("kw_B", "template_47", "settings"):
        with open(os.path.join(qvf_dir, name), "rb") as f:
            text = f.read()
        packer = zlib.compressobj(6, zlib.DEFLATED, -15)
        packed = packer.compress(text) + packer.flush()
        blob = b"\x1f\x8b" + struct.pack("<I", len(text) + 10) + packed + struct.pack("<I", zlib.crc32(text))
        with open(os.path.join(blob_dir, name), "wb") as f:
            f.write(blob)


def main():
    if sys.argv[1] == "--seeds":
        seeds(sys.argv[2], sys.argv[3])
        return
    qvtool = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    docs = {}
    for name, content in KEYWORDS.items():
        docs[name] = (content, "")
    for tid, t in TEMPLATES.items():
        docs["template_%02d" % tid] = ("\\B{" + t + "}", "")
    for vid in range(71):
        if vid == 69:
            continue  # not accepted by the reader: 63 stands for it
        arg = {1: ",2", 2: ",1", 43: ",1", 44: ",3", 38: ",7"}.get(vid, "")
        docs["symbol_%02d" % vid] = ("\\B{\\V(%d%s)}" % (vid, arg), "")
    docs["settings_long"] = (SETTINGS_CONTENT, SETTINGS + SETTINGS_FONTS)
    docs["settings_compact"] = (SETTINGS_CONTENT, SETTINGS + SETTINGS_FONTS)
    bad = 0
    for name, (content, settings) in sorted(docs.items()):
        text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{%s}\\CONTENT{%s}" % (settings, content)
        doc = canonical(qvtool, text, name != "settings_compact")
        if content_of(doc) != content:
            print("%s: not in the writer's form:\n  %r\n  %r" % (name, content, content_of(doc)))
            bad += 1
            continue
        with open(os.path.join(here, name + ".qvf"), "wb") as f:
            f.write(doc.encode("latin-1"))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
