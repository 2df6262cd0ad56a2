#!/usr/bin/env python3
"""Writes tools/tables/unicode-reference.tsv: the character each symbol of the
converters' table stands for, as sources outside this program give it.

The MathML writer writes a symbol as the character of its table row (with a
mark after it where Unicode composes the symbol of a sign and a stroke). A
test (tests/convert/model/mlcharacters_test.cpp) holds every row against this
file; this script makes the file from:

  LaTeX    the characters that pylatexenc (Debian's python3-pylatexenc) gives
           the row's LaTeX command and the command of the row's own name: its
           LaTeX-to-text macros and its Unicode-to-LaTeX tables, which it
           takes from the W3C's unicode.xml;
  Unicode  for symbols these LaTeX sources have no command for, the Unicode names of the
           characters (KNOWN_BY_NAME below), which Python's unicodedata turns
           into code points: the words say what the symbol is, the code point
           comes from Unicode.

Run by hand after a change of the table; the output is committed, so that
neither a build nor the test needs pylatexenc. With --check it writes nothing
and exits 1 when the committed file differs from what the sources give now
(the ctest "UnicodeReference.MatchesItsSources" runs that).

Lines of the output: the row's name, the source ("latex \\cmd" or "unicode"),
and each character sequence the source allows, as "U+2208 U+20E5".
"""

import os
import re
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'unicode-reference.tsv')
DEBIAN_PYTHON = '/usr/lib/python3/dist-packages'

# Symbols no LaTeX source names, by the Unicode names of their characters: a
# sign, or a sign and the combining stroke drawn through it.
KNOWN_BY_NAME = {
    'Bbbk': ['MATHEMATICAL DOUBLE-STRUCK SMALL K'],
    'jlbracket': ['LATIN SMALL LETTER DOTLESS J'],
    'Finv': ['TURNED CAPITAL F'],
    'Game': ['TURNED SANS-SERIF CAPITAL G'],
    'Join': ['JOIN'],
    'diamonddots': ['FOUR DOT PUNCTUATION'],
    'fivedots': ['FIVE DOT PUNCTUATION'],
    'longmapsfrom': ['LONG LEFTWARDS ARROW FROM BAR'],
    'leftrightharpoon': ['LEFT BARB UP RIGHT BARB DOWN HARPOON'],
    'rightleftharpoon': ['LEFT BARB DOWN RIGHT BARB UP HARPOON'],
    'inupsmall': ['ELEMENT OF OPENING UPWARDS'],
    'reverseDelta': ['NABLA'],
    'vertDelta': ['INCREMENT', 'COMBINING LONG VERTICAL LINE OVERLAY'],
    'ninlslash': ['ELEMENT OF', 'COMBINING REVERSE SOLIDUS OVERLAY'],
    'nnilslash': ['CONTAINS AS MEMBER', 'COMBINING REVERSE SOLIDUS OVERLAY'],
    'ninsmall': ['SMALL ELEMENT OF', 'COMBINING LONG VERTICAL LINE OVERLAY'],
    'nin': ['ELEMENT OF', 'COMBINING LONG VERTICAL LINE OVERLAY'],
    'nni': ['CONTAINS AS MEMBER', 'COMBINING LONG VERTICAL LINE OVERLAY'],
    'emptysetsmall': ['DIAMETER SIGN'],
    'lhd': ['WHITE LEFT-POINTING TRIANGLE'],
    'rhd': ['WHITE RIGHT-POINTING TRIANGLE'],
    'squareb': ['WHITE MEDIUM SQUARE'],
    'squareb_L': ['WHITE LARGE SQUARE'],
    'ninsmallrslash': ['SMALL ELEMENT OF', 'COMBINING LONG SOLIDUS OVERLAY'],
    'ninsmalllslash': ['SMALL ELEMENT OF', 'COMBINING REVERSE SOLIDUS OVERLAY'],
    'nnismall': ['SMALL CONTAINS AS MEMBER', 'COMBINING LONG SOLIDUS OVERLAY'],
    'varsubsetneqqleft': ['SUBSET OF ABOVE EQUALS SIGN', 'COMBINING REVERSE SOLIDUS OVERLAY'],
    'varsupsetneqqleft': ['SUPERSET OF ABOVE EQUALS SIGN', 'COMBINING REVERSE SOLIDUS OVERLAY'],
    'varsubsetneqqvert': ['SUBSET OF ABOVE EQUALS SIGN', 'COMBINING LONG VERTICAL LINE OVERLAY'],
    'varsupsetneqqvert': ['SUPERSET OF ABOVE EQUALS SIGN', 'COMBINING LONG VERTICAL LINE OVERLAY'],
    'neleft': ['EQUALS SIGN', 'COMBINING REVERSE SOLIDUS OVERLAY'],
    'nequivleft': ['IDENTICAL TO', 'COMBINING REVERSE SOLIDUS OVERLAY'],
    'DiamondM': ['WHITE DIAMOND'],
    'DiamondL': ['WHITE DIAMOND'],
    'varpropto': ['PROPORTIONAL TO'],
    'smallint': ['INTEGRAL'],
    'CheckedBox': ['BALLOT BOX WITH CHECK'],
    'hexagon_L': ['WHITE HEXAGON'],
    'pentagon': ['WHITE PENTAGON'],
    'pentagon_L': ['WHITE PENTAGON'],
    'parallelgram': ['WHITE PARALLELOGRAM'],
    'parallelgram_L': ['WHITE PARALLELOGRAM'],
    'trapezoid': ['WHITE TRAPEZIUM'],
    'trapezoid_L': ['WHITE TRAPEZIUM'],
    'circb': ['WHITE CIRCLE'],
    'circb_L': ['LARGE CIRCLE'],
    'aast': ['TWO ASTERISKS ALIGNED VERTICALLY'],
    'aaast': ['ASTERISM'],
    'female': ['FEMALE SIGN'],
    'male': ['MALE SIGN'],
    'neswarrow': ['NORTH EAST AND SOUTH WEST ARROW'],
    'nwsearrow': ['NORTH WEST AND SOUTH EAST ARROW'],
}


def rows():
    """(symbol id, name, LaTeX command) of each row of the generated table."""
    out = []
    path = os.path.join(HERE, '..', '..', 'convert', 'model', 'mltables_data.cpp')
    for line in open(path, encoding='utf-8'):
        if 'kExtraCharTable' in line:
            break
        m = re.match(r'\s*\{(\d+), "([^"]*)", 0x[0-9A-F]+, 0x[0-9A-F]+, \d, \d, "[^"]*", "((?:[^"\\]|\\.)*)"', line)
        if m:
            out.append((int(m.group(1)), m.group(2), m.group(3).replace('\\\\', '\\')))
    return out


def latex_source():
    """command -> set of character sequences, from pylatexenc."""
    if DEBIAN_PYTHON not in sys.path:
        sys.path.append(DEBIAN_PYTHON)
    from pylatexenc.latex2text import get_default_latex_context_db
    from pylatexenc.latexencode import _uni2latexmap, _uni2latexmap_xml
    ref = {}
    for table in (_uni2latexmap.uni2latex, _uni2latexmap_xml.uni2latex):
        for cp, command in table.items():
            if re.fullmatch(r'\\[A-Za-z]+', command):
                ref.setdefault(command, set()).add((cp,))
    db = get_default_latex_context_db()

    def macro(command):
        spec = db.get_macro_spec(command[1:])
        text = getattr(spec, 'simplify_repl', None)
        # A replacement of one character, or of a character and a mark.
        if isinstance(text, str) and 1 <= len(text) <= 2 and '%' not in text and not text.isascii():
            if len(text) == 1 or unicodedata.combining(text[1]) or unicodedata.category(text[1]) == 'Mn':
                return tuple(ord(c) for c in text)
        return None

    return ref, macro


def entries():
    ref, macro = latex_source()
    lines = []
    seen = set()
    for sid, name, latex in rows():
        if name in seen:
            continue
        seen.add(name)
        for command in ([latex] if re.fullmatch(r'\\[A-Za-z]+', latex) else []) + ['\\' + name]:
            allowed = set(ref.get(command, set()))
            m = macro(command)
            if m:
                allowed.add(m)
            if allowed:
                lines.append((name, 'latex ' + command, allowed))
                break
        else:
            if name in KNOWN_BY_NAME:
                seq = tuple(ord(unicodedata.lookup(n)) for n in KNOWN_BY_NAME[name])
                lines.append((name, 'unicode', {seq}))
    return lines


def text():
    out = ['# The character each symbol of the converters\' table stands for, as outside sources give it.',
           '# Generated by tools/tables/gen_unicode_reference.py from pylatexenc and Unicode\'s names; do not edit.',
           '# name\tsource\tsequences']
    for name, source, allowed in entries():
        seqs = sorted(' '.join('U+%04X' % c for c in s) for s in allowed)
        out.append('\t'.join([name, source] + seqs))
    return '\n'.join(out) + '\n'


def main():
    new = text()
    if '--check' in sys.argv[1:]:
        old = open(OUT, encoding='utf-8').read() if os.path.exists(OUT) else ''
        if old != new:
            sys.stderr.write('tools/tables/unicode-reference.tsv differs from its sources: run %s\n' % sys.argv[0])
            return 1
        return 0
    with open(OUT, 'w', encoding='utf-8') as f:
        f.write(new)
    print('%d rows' % (new.count('\n') - 3))
    return 0


if __name__ == '__main__':
    sys.exit(main())
