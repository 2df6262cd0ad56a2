#!/usr/bin/env python3
"""Lists the math-mode commands of LaTeX without packages, of amsmath and of
amssymb, from TeX Live's own files, for the reader's test that none of them
reads as its letters (tests/data/latex/math-commands.tsv).

Sources (Debian's texlive-latex-base and texlive-base, which
tools/install-deps.sh installs), under /usr/share/texlive/texmf-dist/tex:
  latex/base/fontmath.ltx     LaTeX's math symbols, delimiters, accents, alphabets
  latex/base/latex.ltx        the part made from ltmath.dtx: LaTeX's math commands
  latex/amsmath/amsmath.sty   amsmath, with amsopn.sty, amsbsy.sty, amstext.sty
                              and amsgen.sty that it loads
  latex/amsfonts/amssymb.sty  amssymb, with amsfonts.sty that it loads
and TeX's own math primitives as The TeXbook lists them (chapter 17 and
appendix B), which no file defines.

Every command a source defines is listed, except those whose name holds "@"
(internal), and those that kExcluded names with the reason: commands for the
preamble, for the document around the formula, or parts of another command.
A command defined in several sources is listed once, with the first source
that defines it; its argument count is the largest any source gives it.

Usage: tools/latex/make_math_commands.py [TEXMF_TEX] > tests/data/latex/math-commands.tsv
"""
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/texlive/texmf-dist/tex"

SOURCES = [
    ("latex/base/fontmath.ltx", None),
    ("latex/base/latex.ltx", "ltmath.dtx"),
    ("latex/amsmath/amsmath.sty", None),
    ("latex/amsmath/amsopn.sty", None),
    ("latex/amsmath/amsbsy.sty", None),
    ("latex/amsmath/amstext.sty", None),
    ("latex/amsfonts/amsfonts.sty", None),
    ("latex/amsfonts/amssymb.sty", None),
]

# TeX's primitives of math mode (The TeXbook, chapter 17 and appendix B),
# with the number of arguments a formula gives them.
PRIMITIVES = [
    ("mathord", 0), ("mathop", 0), ("mathbin", 0), ("mathrel", 0), ("mathopen", 0), ("mathclose", 0),
    ("mathpunct", 0), ("mathinner", 0), ("underline", 1), ("overline", 1), ("left", 0), ("right", 0),
    ("middle", 0), ("over", 0), ("atop", 0), ("above", 0), ("overwithdelims", 0), ("atopwithdelims", 0),
    ("abovewithdelims", 0), ("limits", 0), ("nolimits", 0), ("displaylimits", 0), ("displaystyle", 0),
    ("textstyle", 0), ("scriptstyle", 0), ("scriptscriptstyle", 0), ("mathchoice", 4), ("radical", 0),
    ("mathaccent", 0), ("delimiter", 0), ("mathchar", 0), ("mkern", 0), ("mskip", 0), ("nonscript", 0),
    ("vcenter", 1), ("eqno", 0), ("leqno", 0), ("kern", 0), ("hskip", 0), ("raise", 0), ("lower", 0),
    ("hbox", 1), ("vbox", 1), ("vrule", 0), ("hfil", 0), ("hfill", 0), ("relax", 0), ("mathsurround", 0),
    ("fam", 0), ("cr", 0), ("crcr", 0), ("noalign", 1), ("omit", 0), ("halign", 1), ("displayindent", 0),
]

# Commands a source defines that are no command of a formula, with why.
EXCLUDED = {
    # The preamble, the document around the formula, counters and messages.
    "DeclareMathOperator": "preamble", "numberwithin": "preamble", "allowdisplaybreaks": "preamble",
    "AmSfont": "preamble", "newsymbol": "preamble", "DeclareMathDelimiter": "preamble",
    "DeclareRelease": "preamble", "DeclareCurrentRelease": "preamble", "MakeRobust": "preamble",
    "stepcounter": "a counter", "addtocounter": "a counter", "theequation": "a counter",
    "GenericInfo": "a message", "GenericWarning": "a message", "GenericError": "a message",
    "minalignsep": "a length", "mintagsep": "a length", "arraystretch": "a length", "mathindent": "a length",
    "openup": "a length: the room between a display's lines, set before them",
    "ignorespacesafterend": "the end of an environment", "AmS": "a logo of text mode",
    "do": "TeX programming", "qopname": "part of \\operatorname",
    "csname": "TeX programming", "let": "TeX programming", "newcommand": "TeX programming",
    "providecommand": "TeX programming", "noexpand": "TeX programming", "or": "TeX programming",
    # Parts that other commands are made of, no command of their own.
    "tmspace": "part of the spacing commands", "primfrac": "part of \\over", "MultiIntegral": "part of \\iint",
    "mathaccentV": "part of the accents", "DOTSI": "a hint to \\dots", "DOTSB": "a hint to \\dots",
    "DOTSX": "a hint to \\dots", "rightarrowfill": "part of \\overrightarrow", "leftarrowfill": "part of \\overleftarrow",
    "downbracefill": "part of \\overbrace", "upbracefill": "part of \\underbrace", "sqrtsign": "part of \\sqrt",
    "mathpalette": "a macro for macro writers", "veqno": "part of \\eqno", "operatorfont": "part of \\operatorname",
    "lhook": "part of \\hookrightarrow", "rhook": "part of \\hookleftarrow", "mapstochar": "part of \\mapsto",
    "joinrel": "part of the long arrows", "relbar": "part of the long arrows", "Relbar": "part of the long arrows",
    "braceld": "part of \\overbrace", "bracerd": "part of \\overbrace", "bracelu": "part of \\underbrace",
    "braceru": "part of \\underbrace", "mathdisplay": "part of the display environments",
    "nobreakdash": "text mode", "mathhexbox": "text mode",
}


def strip_comments(text):
    out = []
    for line in text.splitlines():
        m = re.search(r"(?<!\\)%", line)
        out.append(line[: m.start()] if m else line)
    return "\n".join(out)


DEFINE = re.compile(
    r"\\(ams@newcommand|DeclareMathSymbol|DeclareMathDelimiter|ams@DeclareMathDelimiter|DeclareMathAccent|DeclareMathRadical|"
    r"DeclareSymbolFontAlphabet|DeclareMathAlphabet|DeclareRobustCommand|newcommand|renewcommand|"
    r"providecommand|gdef|edef|xdef|def|let|mathchardef|chardef|DeclareMathOperator)\*?\s*\{?\s*"
    r"\\([A-Za-z]+|[^A-Za-z\s])(?![A-Za-z@])"
)
ENVIRONMENT = re.compile(r"\\(?:newenvironment|renewenvironment)\s*\{([A-Za-z]+\*?)\}")
ARGS_BRACKET = re.compile(r"\s*\}?\s*\[(\d)\]")
ARGS_HASH = re.compile(r"((?:#\d)+)\s*\{")


def commands_of(path, section):
    with open(os.path.join(ROOT, path), encoding="latin-1") as f:
        text = f.read()
    if section:
        start = text.index("%%% From File: " + section)
        end = text.find("%%% From File:", start + 1)
        text = text[start:end]
    text = strip_comments(text)
    found = []
    for m in DEFINE.finditer(text):
        name = m.group(2)
        # An accent and an alphabet take the one argument they act on.
        args = 1 if m.group(1) in ("DeclareMathAccent", "DeclareSymbolFontAlphabet", "DeclareMathAlphabet") else 0
        tail = text[m.end() : m.end() + 40]
        b = ARGS_BRACKET.match(tail)
        if b and m.group(1) in ("DeclareRobustCommand", "newcommand", "ams@newcommand", "renewcommand", "providecommand"):
            args = int(b.group(1))
        h = ARGS_HASH.match(tail)
        if h and m.group(1) in ("def", "gdef", "edef", "xdef"):
            args = len(h.group(1)) // 2
        found.append((name, args))
    envs = [m.group(1) for m in ENVIRONMENT.finditer(text)]
    # A macro pair \X and \endX defined with \def is an environment X.
    names = {n for n, _ in found}
    for n in sorted(names):
        if "end" + n in names and n not in ("", "group"):
            envs.append(n)
    return found, envs


def main():
    rows = {}
    order = []
    envs = []
    for path, section in SOURCES:
        source = os.path.basename(path) + (" (" + section + ")" if section else "")
        found, e = commands_of(path, section)
        for name, args in found:
            if name in EXCLUDED:
                continue
            # An environment's commands: the environment is listed.
            if name in e or (name.startswith("end") and name[3:] in e):
                continue
            if name in rows:
                rows[name] = (max(rows[name][0], args), rows[name][1])
            else:
                rows[name] = (args, source)
                order.append(name)
        for env in e:
            if env not in envs and env not in EXCLUDED:
                envs.append(env)
                rows["begin{" + env + "}"] = (0, source)
                order.append("begin{" + env + "}")
    for name, args in PRIMITIVES:
        if name not in rows:
            rows[name] = (args, "TeX primitive")
            order.append(name)
    print("# Math-mode commands of LaTeX, amsmath and amssymb: made by tools/latex/make_math_commands.py")
    print("# from TeX Live's fontmath.ltx, latex.ltx (ltmath.dtx), amsmath.sty and the files it loads,")
    print("# amssymb.sty and amsfonts.sty, and TeX's math primitives. Columns: command, arguments, source.")
    for name in order:
        args, source = rows[name]
        print("\\%s\t%d\t%s" % (name, args, source))


main()
