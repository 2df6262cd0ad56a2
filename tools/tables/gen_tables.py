#!/usr/bin/env python3
"""Generates the converters' character tables and the bundled MathML entity DTD.

Run by hand after editing symbols.tsv or extrachars.tsv; the outputs are
committed so that a build needs neither this script nor its data packages:

  convert/model/mltables_data.cpp   the symbol table and the extra-character table
  resources/mathml/mathml.dtd       entity declarations served to the XML parser
  tools/tables/conflicts.txt        rows where the derived data and the row data disagree

Inputs (Debian packages):
  w3c-sgml-lib   the MathML 2 entity sets and the HTML 4 entity sets
  tcl8.6         symbol.enc, the Symbol font's code page (for the typeface-6 checks; optional)

symbols.tsv gives every row of the symbol table. A code point of "-" is
derived from the row's name (then from its LaTeX command) through the MathML 2
entity names and the TeX names noted beside them in the entity sets; an entity
of "-" is derived from the code point (the first name a non-alias entity set
gives it, in the order the MathML 2 DTD loads the sets), "#x" means the numeric
form, anything else is taken as it stands. A Mac code of "cp" is the code point.

A symbol that Unicode has no character of its own for is a character and a
mark after it: "U+2266 U+0338" (the combining long solidus overlay of a
negated relation) or a variation selector. The code column may give such a
pair, and the first symbol proposal gives them where nothing else names the
symbol's character; the pair's entity is the first name a non-alias set
gives the pair.
"""

import codecs
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
DTD = '/usr/share/xml/w3c-sgml-lib/schema/dtd'
MML = DTD + '/XX-MathML2-20031104'
HTML4 = DTD + '/REC-html401-19991224'
SYMBOL_ENC = '/usr/share/tcltk/tcl8.6/encoding/symbol.enc'

# The order in which the MathML 2 DTD loads its entity sets.
MML_SETS = ['iso9573-13/isoamsa.ent', 'iso9573-13/isoamsb.ent', 'iso9573-13/isoamsc.ent',
            'iso9573-13/isoamsn.ent', 'iso9573-13/isoamso.ent', 'iso9573-13/isoamsr.ent',
            'iso9573-13/isogrk3.ent', 'iso9573-13/isomfrk.ent', 'iso9573-13/isomopf.ent',
            'iso9573-13/isomscr.ent', 'iso9573-13/isotech.ent', 'iso8879/isobox.ent',
            'iso8879/isocyr1.ent', 'iso8879/isocyr2.ent', 'iso8879/isodia.ent',
            'iso8879/isolat1.ent', 'iso8879/isolat2.ent', 'iso8879/isonum.ent',
            'iso8879/isopub.ent', 'mathml/mmlextra.ent', 'mathml/mmlalias.ent']

ENTITY_RE = re.compile(r'<!ENTITY\s+([A-Za-z0-9.]+)\s+(?:CDATA\s+)?"([^"]*)"\s*(?:>|--)\s*(?:<!--(.*?)-->)?')


def char_refs(text):
    """Code points of a replacement text made of character references."""
    text = text.replace('&#38;', '&')
    cps = []
    for m in re.finditer(r'&#(x[0-9A-Fa-f]+|[0-9]+);', text):
        v = m.group(1)
        cps.append(int(v[1:], 16) if v[0] == 'x' else int(v))
    return cps


def load_mathml():
    """name -> (replacement text, code point or None, is alias), names in load order,
    TeX name -> code point."""
    ents, order, tex = {}, [], {}
    for f in MML_SETS:
        alias = f.endswith('mmlalias.ent')
        for line in open(os.path.join(MML, f), encoding='utf-8'):
            m = ENTITY_RE.search(line)
            if not m:
                continue
            name, repl, comment = m.group(1), m.group(2), m.group(3) or ''
            if name in ents:
                continue  # the first declaration of a name wins, as in XML
            cps = char_refs(repl)
            cp = cps[0] if len(cps) == 1 else None
            ents[name] = (repl, cp, alias, tuple(cps) if len(cps) == 2 else None)
            order.append(name)
            if cp is not None:
                for t in re.findall(r'/([A-Za-z]+)', comment.split(':')[0] if ':' in comment else comment):
                    tex.setdefault(t, cp)
    return ents, order, tex


def load_html4():
    """code point -> first HTML 4 name, name -> code point"""
    names, by_name = {}, {}
    for f in ('HTMLlat1.ent', 'HTMLsymbol.ent', 'HTMLspecial.ent'):
        for line in open(os.path.join(HTML4, f), encoding='latin-1'):
            m = ENTITY_RE.search(line)
            if m:
                cps = char_refs(m.group(2))
                if len(cps) == 1:
                    names.setdefault(cps[0], m.group(1))
                    by_name.setdefault(m.group(1), cps[0])
    return names, by_name


def parse_code(text):
    """(code point, mark) of "U+2266" or "U+2266 U+0338"; the mark is 0 when there is none."""
    cps = [int(c[2:], 16) for c in text.split()]
    if len(cps) > 2 or not all(c.startswith('U+') for c in text.split()):
        sys.exit('code "%s": one character, or a character and a mark, expected' % text)
    return cps[0], cps[1] if len(cps) == 2 else 0


def load_draft():
    """symbol id -> (code point, mark) of the first proposal of the font work (fallback only)."""
    draft = {}
    path = os.path.join(HERE, 'symbol-unicode-draft.tsv')
    if os.path.exists(path):
        for r in read_tsv(path)[1:]:
            if len(r) > 5 and r[5].startswith('U+'):
                draft[int(r[0])] = parse_code(r[5])
    return draft


def load_symbol_font():
    if not os.path.exists(SYMBOL_ENC):
        return None
    lines = open(SYMBOL_ENC).read().split('\n')
    codes = ''.join(l.strip() for l in lines[4:])
    table = {}
    for i in range(256):
        v = int(codes[4 * i:4 * i + 4], 16)
        if v:
            table[i] = v
    return table


def derive_code(name, latex, ent, wtf, wcode, ents, tex, html4_names, symfont):
    """The (code point, mark) a row's name stands for, and how it was found."""
    if ent not in ('-', '#x', '?') and not ent.startswith('#x'):
        if ent in ents and ents[ent][1] is not None:
            return (ents[ent][1], 0), 'entity'
        if ent in html4_names:
            return (html4_names[ent], 0), 'entity'
    cmd = latex[1:] if latex.startswith('\\') and latex[1:].isalpha() else None
    if name in tex:
        return (tex[name], 0), 'tex'
    if symfont and wtf in (4, 5, 6) and wcode in symfont and wcode != 0xFF:
        return (symfont[wcode], 0), 'symbol font'
    for key in (name, cmd):
        if key is None:
            continue
        if key in ents and ents[key][1] is not None:
            return (ents[key][1], 0), 'entity name'
        if key in html4_names:
            return (html4_names[key], 0), 'html name'
        if key in tex:
            return (tex[key], 0), 'tex'
    return None, None


def u_text(seq):
    """ "U+2266" or "U+2266 U+0338" of a (code point, mark)."""
    return ' '.join('U+%04X' % c for c in seq if c)


def read_tsv(path):
    rows = []
    for line in open(path, encoding='utf-8'):
        line = line.rstrip('\n')
        if not line or line.startswith('#'):
            continue
        rows.append(line.split('\t'))
    return rows


def c_str(s):
    out = '"'
    for ch in s:
        if ch in '\\"':
            out += '\\' + ch
        elif 32 <= ord(ch) < 127:
            out += ch
        else:
            out += '\\x%02X' % ord(ch)
    return out + '"'


def parse_int(s):
    return int(s, 16) if s.lower().startswith('0x') else int(s)


def main():
    ents, order, tex = load_mathml()
    html4, html4_names = load_html4()
    draft = load_draft()
    symfont = load_symbol_font()
    # code point -> first non-alias MathML name
    first_name = {}
    for n in order:
        repl, cp, alias, pair = ents[n]
        if cp is not None and not alias:
            first_name.setdefault((cp, 0), n)
        if pair is not None and not alias:
            first_name.setdefault(pair, n)
    # Characters the MathML 2 sets leave unnamed take their HTML 4 name (the
    # capital Greek letters that look like Latin ones, the euro sign ...).
    for cp, n in html4.items():
        first_name.setdefault((cp, 0), n)

    conflicts = []
    sym_rows = read_tsv(os.path.join(HERE, 'symbols.tsv'))
    out_rows = []
    used_names = set()
    for r in sym_rows:
        (sid, name, code, pref, kind, ent, latex, mask, wtf, wcode, mtf, mcode,
         ascii, speech, know) = r
        where = '%s "%s"' % (sid, name)
        # code point, and the mark after it
        mark = 0
        if code == '-':
            seq, how = derive_code(name, latex, ent, int(wtf), parse_int(wcode), ents, tex, html4_names, symfont)
            if seq is None and int(sid) in draft:
                seq, how = draft[int(sid)], 'draft'
                conflicts.append('%s: %s taken from the first symbol proposal (no entity or TeX name)' % (where, u_text(seq)))
            if seq is None:
                seq = (0, 0)
                conflicts.append('%s: no code point derived from the name or the LaTeX command; 0 used' % where)
            cp, mark = seq
        else:
            cp, mark = (0, 0) if code == '0' else parse_code(code)
        # entity
        if ent == '-':
            if cp == 0:
                ent = '?'
            elif (cp, mark) in first_name:
                ent = first_name[(cp, mark)]
            else:
                ent = '#x%04X' % cp
                conflicts.append('%s: %s has no MathML 2 or HTML 4 entity name; numeric form used' % (where, u_text((cp, mark))))
        elif ent == '#x':
            if cp == 0:
                conflicts.append('%s: numeric entity form listed but the code point is 0' % where)
                ent = '?'
            else:
                if (cp, mark) in first_name:
                    conflicts.append('%s: listed without an entity name, but MathML 2 names %s "%s"' % (where, u_text((cp, mark)), first_name[(cp, mark)]))
                ent = '#x%04X' % cp
        else:
            if not ent.startswith('#x') and ent != '?':
                if ent not in ents:
                    conflicts.append('%s: entity "%s" is not a MathML 2 name (declared in the bundled DTD)' % (where, ent))
                else:
                    stands = (ents[ent][1], 0) if ents[ent][1] is not None else ents[ent][3] or (0, 0)
                    if stands != (cp, mark) and cp != 0:
                        conflicts.append('%s: entity "%s" stands for %s in MathML 2, the row for %s' % (where, ent, u_text(stands), u_text((cp, mark))))
        if ent != '?' and not ent.startswith('#x'):
            used_names.add((ent, cp))
        # checks against the Symbol font codes
        wtf_i, wcode_i = int(wtf), parse_int(wcode)
        if symfont and wtf_i in (4, 5, 6) and wcode_i != 255:
            fc = symfont.get(wcode_i)
            if fc is not None and cp not in (0,) and fc != cp and wcode_i != 0xFF:
                conflicts.append('%s: Symbol font code 0x%02X is U+%04X, the row has U+%04X' % (where, wcode_i, fc, cp))
        mac = cp if mcode == 'cp' else parse_int(mcode)
        out_rows.append((int(sid), name, cp, mark, int(pref), int(kind), ent, latex, parse_int(mask),
                         wtf_i, wcode_i, int(mtf), mac, ascii, speech, know))

    # review notes for multi-row runs whose first row carries an unusual LaTeX spelling
    for row in out_rows:
        if row[7].startswith('\\') and row[7][1:] == row[1] and row[1] in ('greater', 'less'):
            conflicts.append('%d "%s": first row keeps the LaTeX spelling "%s", which LaTeX does not define' % (row[0], row[1], row[7]))

    # extra characters: the upper halves of Windows-1252 and Mac OS Roman
    extra_rows = read_tsv(os.path.join(HERE, 'extrachars.tsv'))
    extra_special = {0x017D: 'Zcaron', 0x017E: 'zcaron', 0x2206: '#x2206', 0x25CA: 'lozenge',
                     0xFB01: 'filig', 0xFB02: 'fllig', 0xF8FF: '#xF8FF', 0x0131: 'imath',
                     0x02D8: 'breve', 0x02D9: 'dot', 0x02DA: 'ring', 0x02DD: 'dblac',
                     0x02DB: 'ogon', 0x02C7: 'caron'}
    extra_kind2 = {0x201E, 0xFB01, 0xFB02}
    extras = []
    for r in extra_rows:
        code, latex, mask, plain = r[0], r[1], r[2], r[3] if len(r) > 3 else '?'
        cp = int(code[2:], 16)
        ch = chr(cp)
        try:
            win = ch.encode('cp1252')[0]
        except UnicodeEncodeError:
            win = 0
        try:
            mac = ch.encode('mac_roman')[0]
        except UnicodeEncodeError:
            mac = 0
        if cp in extra_special:
            ent = extra_special[cp]
        elif cp in html4:
            ent = html4[cp]
        else:
            ent = '#x%04X' % cp
            conflicts.append('extra U+%04X: no HTML 4 entity name; numeric form used' % cp)
        if not ent.startswith('#x'):
            used_names.add((ent, cp))
            if ent not in ents:
                conflicts.append('extra U+%04X: entity "%s" is not a MathML 2 name (declared in the bundled DTD)' % (cp, ent))
        extras.append((cp, 2 if cp in extra_kind2 else 1, ent, latex, parse_int(mask), win, mac, plain))
    # the order the rows must have: Windows-1252 upper half in code order, then Mac-only in Mac order
    want = [ord(bytes([b]).decode('cp1252')) for b in range(0x80, 0x100) if _defined1252(b)]
    want += [ord(bytes([b]).decode('mac_roman')) for b in range(0x80, 0x100)
             if not _in1252(bytes([b]).decode('mac_roman'))]
    if [e[0] for e in extras] != want:
        conflicts.append('extra table: row order differs from the code pages (%d rows, %d expected)' % (len(extras), len(want)))

    write_cpp(out_rows, extras)
    write_dtd(ents, order, used_names)
    with open(os.path.join(HERE, 'conflicts.txt'), 'w') as f:
        f.write('# Rows where the derived data and the row data disagree, for review.\n')
        f.write('# Generated by gen_tables.py; the row data wins unless noted.\n')
        for c in conflicts:
            f.write(c + '\n')
    print('%d symbol rows, %d extra rows, %d notes' % (len(out_rows), len(extras), len(conflicts)))


def _defined1252(b):
    try:
        bytes([b]).decode('cp1252')
        return True
    except UnicodeDecodeError:
        return False


def _in1252(ch):
    try:
        ch.encode('cp1252')
        return True
    except UnicodeEncodeError:
        return False


def write_cpp(rows, extras):
    out = ['// Generated by tools/tables/gen_tables.py from tools/tables/symbols.tsv and',
           '// tools/tables/extrachars.tsv. Do not edit; edit the data and run the generator.',
           '#include "convert/model/mltables.h"', '', 'namespace qvml_data {', '',
           'extern const CMlSymbolEntry kSymbolTable[] = {']
    for (sid, name, cp, mark, pref, kind, ent, latex, mask, wtf, wcode, mtf, mac, ascii, speech, know) in rows:
        out.append('    {%d, %s, 0x%04X, 0x%04X, %d, %d, %s, %s, 0x%X, %d, %d, %d, 0x%04X, %s, %s, %s},' % (
            sid, c_str(name), cp, mark, pref, kind, c_str(ent), c_str(latex), mask, wtf, wcode, mtf, mac,
            c_str(ascii), c_str(speech), c_str(know)))
    out.append('};')
    out.append('extern const int kSymbolTableSize = %d;' % len(rows))
    out.append('')
    out.append('extern const CMlExtraCharEntry kExtraCharTable[] = {')
    for (cp, kind, ent, latex, mask, win, mac, plain) in extras:
        out.append('    {0x%04X, %d, %s, %s, 0x%X, 0x%02X, 0x%02X, %s},' % (
            cp, kind, c_str(ent), c_str(latex), mask, win, mac, c_str(plain)))
    out.append('};')
    out.append('extern const int kExtraCharTableSize = %d;' % len(extras))
    out.append('')
    out.append('}  // namespace qvml_data')
    with open(os.path.join(ROOT, 'convert', 'model', 'mltables_data.cpp'), 'w') as f:
        f.write('\n'.join(out) + '\n')


# Names the converters write that the sets above lack and the generated rows
# cannot declare: the stretchy-symbol table is kept by hand in mltables.cpp,
# and two rows name a character they give no code point. Each is declared with
# the character it stands for.
EXTRA_DECLARATIONS = {
    'VERT': 0x2980,    # stretchy triple bar (mltables.cpp)
    'lthere': 0x2234,  # "lefttherefore": the three dots of therefore
    'rthere': 0x2235,  # "righttherefore": the three dots of because
}


def write_dtd(ents, order, used):
    out = ['<!-- Character entities for MathML, served from memory to the XML parser.',
           '     Generated by tools/tables/gen_tables.py from the W3C MathML 2 entity sets',
           '     (ISO 9573-13, ISO 8879 annexes, MathML extras and aliases) and the names',
           '     the converters\' tables write that those sets lack. -->']
    declared = set()
    for n in order:
        if n in ('amp', 'lt', 'gt', 'quot', 'apos'):
            continue
        out.append('<!ENTITY %s "%s">' % (n, ents[n][0]))
        declared.add(n)
    for n, cp in sorted(used):
        if n not in declared:
            cp = cp or EXTRA_DECLARATIONS.get(n)
            if not cp:
                sys.exit('entity "%s" is written but has no character to declare' % n)
            out.append('<!ENTITY %s "&#x%05X;">' % (n, cp))
            declared.add(n)
    for n, cp in sorted(EXTRA_DECLARATIONS.items()):
        if n not in declared:
            out.append('<!ENTITY %s "&#x%05X;">' % (n, cp))
            declared.add(n)
    with open(os.path.join(ROOT, 'resources', 'mathml', 'mathml.dtd'), 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
