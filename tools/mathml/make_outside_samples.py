#!/usr/bin/env python3
"""MathML that other programs make, for the MathML reader's corpus test.

Runs Debian's pandoc and latexml (latexmlmath) over the formulas of the LaTeX
reader's corpus (tests/data/convert/latex/corpus.tex) and writes what they
make into tests/data/convert/mathml: pandoc.xhtml (pandoc's MathML in an
XHTML page), latexml-presentation.xml and latexml-content.xml (latexmlmath's
presentation and content MathML). Each math block is preceded by a comment
naming its formula. The outputs are committed; CI installs neither program.

    sudo apt-get install pandoc latexml
    tools/mathml/make_outside_samples.py
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
CORPUS = os.path.join(ROOT, 'tests', 'data', 'convert', 'latex', 'corpus.tex')
OUT = os.path.join(ROOT, 'tests', 'data', 'convert', 'mathml')


def formulas():
    text = open(CORPUS, encoding='utf-8').read()
    body = text[text.index('\\begin{document}'):]
    out = []
    for m in re.finditer(r'\\\[(.*?)\\\]|\$(.+?)\$', body, re.S):
        f = (m.group(1) or m.group(2)).strip()
        if f:
            out.append(f)
    return out


def comment(formula):
    # "--" may not stand in an XML comment.
    return '<!-- formula: ' + formula.replace('--', '- -').replace('\n', ' ') + ' -->'


def pandoc(formula):
    r = subprocess.run(['pandoc', '-f', 'latex', '-t', 'html5', '--mathml'], input='$$' + formula + '$$',
                       capture_output=True, text=True)
    m = re.search(r'<math.*?</math>', r.stdout, re.S)
    return m.group(0) if r.returncode == 0 and m else None


def latexml(formula, kind):
    r = subprocess.run(['latexmlmath', '--quiet', '--%s=-' % kind, formula], capture_output=True, text=True)
    m = re.search(r'<math.*?</math>', r.stdout, re.S)
    return m.group(0) if r.returncode == 0 and m else None


def write(name, head, tail, blocks):
    with open(os.path.join(OUT, name), 'w', encoding='utf-8') as f:
        f.write(head)
        for formula, mathml in blocks:
            f.write(comment(formula) + '\n' + mathml + '\n')
        f.write(tail)
    print(name, len(blocks), 'blocks')


def main():
    fs = formulas()
    if not fs:
        sys.exit('no formulas in ' + CORPUS)
    version = subprocess.run(['pandoc', '--version'], capture_output=True, text=True).stdout.split('\n')[0]
    write('pandoc.xhtml',
          '<?xml version="1.0" encoding="UTF-8"?>\n<!-- MathML made by ' + version +
          ' (LaTeX to HTML5 with MathML) from the formulas of tests/data/convert/latex/corpus.tex,'
          ' by tools/mathml/make_outside_samples.py. -->\n<html xmlns="http://www.w3.org/1999/xhtml"><body>\n',
          '</body></html>\n', [(f, m) for f in fs for m in [pandoc(f)] if m])
    for kind, name in (('pmml', 'latexml-presentation.xml'), ('cmml', 'latexml-content.xml')):
        write(name,
              '<?xml version="1.0" encoding="UTF-8"?>\n<!-- MathML made by latexmlmath (' +
              ('presentation' if kind == 'pmml' else 'content') + ' MathML) from the formulas of tests/data/convert/latex/corpus.tex, by tools/mathml/make_outside_samples.py. -->\n'
              '<blocks>\n', '</blocks>\n', [(f, m) for f in fs for m in [latexml(f, kind)] if m])


if __name__ == '__main__':
    main()
