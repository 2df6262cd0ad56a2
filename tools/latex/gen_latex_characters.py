#!/usr/bin/env python3
"""Writes convert/model/mllatexchars_data.cpp: the characters that a standard
math command of LaTeX, amsmath or amssymb stands for, and the command, for the
LaTeX writer. A character the equation keeps by its code point (one no
symbol of the character table stands for: ✠, ⌜, ⨌, read from LaTeX, MathML,
AsciiMath, MTEF or speech) is written as its command, with the package the
command needs; a character no standard command stands for is named in a
warning.

Sources:

  commands  tests/data/convert/latex/math-commands.tsv (tools/latex/
            make_math_commands.py, from TeX Live's own files): the commands
            of a formula that take no argument, each with the file that
            defines it; amsmath's and amssymb's files (and those they load)
            need the package bit 0x1, LaTeX's own and TeX's none.
  meaning   what each command stands for, from three outside sources, each
            a vote: pylatexenc (Debian's python3-pylatexenc), the character
            its LaTeX-to-text macros give the command, and the one character
            its Unicode-to-LaTeX tables (its own and the one from the W3C's
            unicode.xml) write as the command; and the TeX names the MathML 2
            entity sets (Debian's w3c-sgml-lib) note beside their characters
            ("/maltese"). The character most votes give is the command's; a
            tie goes to the entity sets, whose names say which command draws
            the character, where pylatexenc's text gives the nearest
            character of a plain text (\\bigoplus as U+2295, \\diamond as a
            card suit).
  by name   KNOWN_BY_NAME below: commands that no source relates to a
            character, by the Unicode names of the characters (Python's
            unicodedata gives the code points).

A character several commands stand for is written with one of them: first a
command of LaTeX itself (every flavour of the writer has it), then the one
pylatexenc writes for the character, then the first in the list's order.

Left out: the characters a symbol of the character table stands for
(convert/model/mltables_data.cpp), which are written as that symbol is, and
the commands a symbol row writes, which the reader reads as that symbol
(amssymb's \diagup is the table's symbol "diagup"); characters of ASCII,
which are typed characters; the letters of the mathematical alphabets beyond
U+FFFF, which the readers read as letters in their style; and marks, which
would act on their neighbour.

Run by hand after the list changes; the output is committed, so that neither
a build nor the tests need these sources. With --check it writes nothing and
exits 1 when the committed file differs from what the sources give now (the
ctest "LatexCharacters.MatchesItsSources" runs that).
"""

import os
import re
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
# The MathML entity sets are read as the program's character tables read them.
sys.dont_write_bytecode = True  # nothing compiled is left in the source tree
sys.path.insert(0, os.path.join(ROOT, 'tools', 'tables'))
import gen_tables  # noqa: E402
COMMANDS = os.path.join(ROOT, 'tests', 'data', 'convert', 'latex', 'math-commands.tsv')
OUT = os.path.join(ROOT, 'convert', 'model', 'mllatexchars_data.cpp')
DEBIAN_PYTHON = '/usr/lib/python3/dist-packages'

# The files of amsmath and amssymb (and those they load): their commands need
# the package bit 0x1, which loads both.
AMS_SOURCES = ('amsmath.sty', 'amsopn.sty', 'amsbsy.sty', 'amstext.sty', 'amsfonts.sty', 'amssymb.sty')

# Commands no source relates to a character, by the Unicode names of their
# characters. fontmath.ltx describes the delimiters:
# \lgroup "extensible ( with sharper tips", \arrowvert "arrow without
# arrowheads", \bracevert "the vertical bar that extends braces".
KNOWN_BY_NAME = {
    '\\lgroup': 'MATHEMATICAL LEFT FLATTENED PARENTHESIS',
    '\\rgroup': 'MATHEMATICAL RIGHT FLATTENED PARENTHESIS',
    '\\arrowvert': 'VERTICAL LINE EXTENSION',
    '\\bracevert': 'CURLY BRACKET EXTENSION',
    '\\eqsim': 'MINUS TILDE',
    '\\mathparagraph': 'PILCROW SIGN',
    '\\mathsection': 'SECTION SIGN',
    '\\mathsterling': 'POUND SIGN',
}

COMMAND_RE = re.compile(r'\\[A-Za-z]+')
SYMBOL_ROW_RE = re.compile(r'\s*\{(\d+), "[^"]*", 0x([0-9A-F]+), 0x([0-9A-F]+), \d, \d, "[^"]*", "((?:[^"\\]|\\.)*)"')


def reader_aliases():
    """The commands the LaTeX reader reads as another command ("\\lnot" as "\\neg"), from its
    table of aliases (convert/readers/latex/latexlexer.cpp): they come back as that one."""
    text = open(os.path.join(ROOT, 'convert', 'readers', 'latex', 'latexlexer.cpp'), encoding='utf-8').read()
    start = text.index('kTextAliases[] = {')
    block = text[start:text.index('};', start)]
    return {m.group(1).replace('\\\\', '\\') for m in re.finditer(r'\{"(\\\\[A-Za-z]+)", "\\\\[A-Za-z]+"\}', block)}


def in_code_page(cp):
    """Whether the character is one of the upper half of Windows-1252, the core's code page."""
    try:
        return cp >= 0x80 and len(chr(cp).encode('cp1252')) == 1
    except UnicodeEncodeError:
        return False


def symbol_rows():
    """The characters symbols of the character table stand for (rows without a mark), and
    the LaTeX commands the rows write."""
    characters, commands = set(), set()
    for line in open(os.path.join(ROOT, 'convert', 'model', 'mltables_data.cpp'), encoding='utf-8'):
        if 'kExtraCharTable' in line:
            break
        m = SYMBOL_ROW_RE.match(line)
        if m:
            if int(m.group(3), 16) == 0:
                characters.add(int(m.group(2), 16))
            commands.add(m.group(4).replace('\\\\', '\\'))
    return characters, commands


def listed_commands():
    """[(command, package mask)] of the commands without arguments, in the list's order."""
    out = []
    for line in open(COMMANDS, encoding='utf-8'):
        if line.startswith('#') or not line.strip():
            continue
        command, arguments, source = line.rstrip('\n').split('\t')
        if arguments == '0' and COMMAND_RE.fullmatch(command):
            out.append((command, 0x1 if source in AMS_SOURCES else 0))
    return out


def pylatexenc_votes():
    """command -> [(code point, source)] from pylatexenc's text macros and its two Unicode
    tables; code point -> the command pylatexenc writes for it."""
    if DEBIAN_PYTHON not in sys.path:
        sys.path.append(DEBIAN_PYTHON)
    from pylatexenc.latex2text import get_default_latex_context_db
    from pylatexenc.latexencode import _uni2latexmap, _uni2latexmap_xml
    votes = {}
    written = {}
    db = get_default_latex_context_db()
    for command, _ in listed_commands():
        spec = db.get_macro_spec(command[1:])
        text = getattr(spec, 'simplify_repl', None)
        if isinstance(text, str) and len(text) == 1:
            votes.setdefault(command, []).append((ord(text), 'pylatexenc'))
    for table in (_uni2latexmap.uni2latex, _uni2latexmap_xml.uni2latex):
        by_command = {}
        for cp, latex in table.items():
            # "\ensuremath{\cmd}" is the command alone ("\ensuremath{\sqrt{}}"
            # is a construct with an empty slot).
            m = re.fullmatch(r'(\\[A-Za-z]+)|\\ensuremath\{(\\[A-Za-z]+)\}', latex.strip())
            if m:
                command = m.group(1) or m.group(2)
                by_command.setdefault(command, set()).add(cp)
                written.setdefault(cp, command)
        # A table that writes several characters as one command says which
        # command each is, not which character the command is.
        for command, cps in by_command.items():
            if len(cps) == 1:
                votes.setdefault(command, []).append((next(iter(cps)), 'pylatexenc'))
    return votes, written


def entity_votes():
    """command -> code point, from the TeX names the MathML 2 entity sets note
    (read as the program's character tables read them)."""
    return {'\\' + name: cp for name, cp in gen_tables.load_mathml()[2].items()}


def meanings():
    """command -> (code point, the sources that give it) for every listed command that
    stands for a character; code point -> the command pylatexenc writes for it."""
    votes, written = pylatexenc_votes()
    tex = entity_votes()
    out = {}
    for command, _ in listed_commands():
        if command in KNOWN_BY_NAME:
            out[command] = (ord(unicodedata.lookup(KNOWN_BY_NAME[command])), 'by name')
            continue
        ballots = list(votes.get(command, []))
        if command in tex:
            ballots.append((tex[command], 'entity sets'))
        count = {}
        for cp, _ in ballots:
            count[cp] = count.get(cp, 0) + 1
        if not count:
            continue
        best = max(count.values())
        winners = [cp for cp, n in count.items() if n == best]
        if len(winners) > 1:
            if command not in tex or tex[command] not in winners:
                continue  # no source decides: the command stays out
            winners = [tex[command]]
        sources = []
        for cp, source in ballots:
            if cp == winners[0] and source not in sources:
                sources.append(source)
        out[command] = (winners[0], ', '.join(sources))
    return out, written


def rows():
    """[(code point, command, package mask, source)] by code point."""
    listed = listed_commands()
    position = {command: i for i, (command, _) in enumerate(listed)}
    mask_of = dict(listed)
    meaning, written = meanings()
    symbol_characters, symbol_commands = symbol_rows()
    aliases = reader_aliases()
    by_cp = {}
    for command, (cp, source) in meaning.items():
        if (cp in symbol_characters and not in_code_page(cp)) or command in symbol_commands or command in aliases:
            continue
        if cp < 0x80 or 0x1D400 <= cp <= 0x1D7FF or unicodedata.combining(chr(cp)) or \
                unicodedata.category(chr(cp)) in ('Mn', 'Me'):
            continue
        by_cp.setdefault(cp, []).append((command, source))
    out = []
    for cp in sorted(by_cp):
        candidates = by_cp[cp]
        candidates.sort(key=lambda c: (mask_of[c[0]], written.get(cp) != c[0], position[c[0]]))
        command, source = candidates[0]
        out.append((cp, command, mask_of[command], source))
    return out


def text():
    out = ['// Generated by tools/latex/gen_latex_characters.py from tests/data/convert/latex/math-commands.tsv,',
           '// pylatexenc and the MathML 2 entity sets; do not edit. The characters a standard math command of',
           '// LaTeX, amsmath or amssymb stands for, by code point, with the command and the packages it needs.',
           '#include "convert/model/mllatexchars.h"',
           '',
           '#include "convert/model/mloptions.h"',
           '',
           'namespace qvml_data {',
           '',
           'extern const MlLatexCharacter kLatexCharacters[] = {']
    for cp, command, mask, source in rows():
        name = unicodedata.name(chr(cp), '?')
        out.append('    {0x%04X, "%s", %s},  // %s (%s)' % (cp, command.replace('\\', '\\\\'),
                                                       'kLatexAms' if mask else '0', name, source))
    out += ['};',
            'extern const int kLatexCharactersSize = static_cast<int>(sizeof kLatexCharacters / sizeof kLatexCharacters[0]);',
            '',
            '}  // namespace qvml_data',
            '']
    return '\n'.join(out)


def main():
    new = text()
    if '--check' in sys.argv[1:]:
        old = open(OUT, encoding='utf-8').read() if os.path.exists(OUT) else ''
        if old != new:
            sys.stderr.write('convert/model/mllatexchars_data.cpp differs from its sources: run %s\n' % sys.argv[0])
            return 1
        return 0
    with open(OUT, 'w', encoding='utf-8') as f:
        f.write(new)
    print('%d rows' % len(rows()))
    return 0


if __name__ == '__main__':
    sys.exit(main())
