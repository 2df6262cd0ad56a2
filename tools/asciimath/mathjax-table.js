// MathJax's AsciiMath input over a list of AsciiMath texts, each one's MathML
// written in the compact structural form that the AsciiMath reader's test
// compares with (tests/convert/readers/readers_helpers.cpp, StructureOfMathML,
// is the same form in C++; the two must agree).
//
//   node mathjax-table.js MATHJAX_DIR INPUTS            input TAB compact form, a line each
//   node mathjax-table.js --mathml < FILE               the compact form of each MathML line
//   node mathjax-table.js --version MATHJAX_DIR         the version of mathjax-full
//
// The compact form keeps what a formula means and leaves out how it is set:
//   - the characters of neighbouring tokens (mi, mn, mo, mtext, ms) of one
//     row are one run, so "3.14" is alike as one number or three tokens;
//     blanks, invisible operators (U+2061-U+2064) and spaces (mspace) go;
//     the hyphen-minus is the minus sign (U+2212) and the deprecated angle
//     brackets U+2329 and U+232A are U+27E8 and U+27E9;
//   - a letter or digit in a style other than upright or italic is written
//     "style:X" (bold, double-struck, script, fraktur, sans-serif,
//     monospace, the bold forms "bold-..."), whether the MathML says it by
//     mathvariant (on the token or an mstyle around it) or by the character
//     of Unicode's mathematical alphabets;
//   - rows, styles, mpadded, math and semantics leave their children; a
//     fence (mfenced) leaves its delimiters and separators as characters;
//   - every other element is its name with its children in parentheses;
//     the children of a script, fraction or root (mfrac, msub, msup,
//     msubsup, munder, mover, munderover, mroot, mmultiscripts) are parted
//     by blanks, each one in braces when it is more than one item ("{}"
//     when it is nothing);
//   - the limits of a large operator or of lim, min, max, sup, inf are
//     scripts (msub, msup, msubsup) whether set under and over it or
//     beside it: where limits stand is a matter of display;
//   - an accent over or under one argument (mover, munder whose script is
//     one accent character) is "accent:NAME" (hat, bar, vec, dot, ddot,
//     dddot, tilde, line), whichever of the characters of that accent
//     stands there.
"use strict";
const fs = require("fs");

// --- A small XML reader: elements, attributes, text, character references.
function decode(text) {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos|nbsp);/g, (m, e) => {
    if (e[0] === "#") return String.fromCodePoint(e[1] === "x" ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10));
    return { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00A0" }[e];
  });
}
function parse(xml) {
  const root = { name: "#root", attrs: {}, children: [] };
  const stack = [root];
  const re = /<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<!\[CDATA\[([\s\S]*?)\]\]>|<\/([^\s>]+)\s*>|<([^\s/>]+)((?:\s+[^\s=]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>|([^<]+)/g;
  let m;
  while ((m = re.exec(xml))) {
    const top = stack[stack.length - 1];
    if (m[1] !== undefined) top.children.push({ text: m[1] });
    else if (m[2]) stack.pop();
    else if (m[3]) {
      const el = { name: m[3].replace(/^.*:/, ""), attrs: {}, children: [] };
      const ar = /([^\s=]+)\s*=\s*("([^"]*)"|'([^']*)')/g;
      let a;
      while ((a = ar.exec(m[4]))) el.attrs[a[1]] = decode(a[3] !== undefined ? a[3] : a[4]);
      top.children.push(el);
      if (!m[5]) stack.push(el);
    } else if (m[6]) top.children.push({ text: decode(m[6]) });
  }
  return root;
}

// --- Styles of letters and digits.
const STYLE_OF_VARIANT = {
  normal: "", italic: "", bold: "bold", "bold-italic": "bold", "double-struck": "double-struck",
  script: "script", "bold-script": "bold-script", fraktur: "fraktur", "bold-fraktur": "bold-fraktur",
  "sans-serif": "sans-serif", "sans-serif-italic": "sans-serif", "bold-sans-serif": "bold-sans-serif",
  "sans-serif-bold-italic": "bold-sans-serif", monospace: "monospace",
};
// The Latin alphabets of Unicode's mathematical block, in block order.
const LATIN = ["bold", "", "bold", "script", "bold-script", "fraktur", "double-struck", "bold-fraktur",
  "sans-serif", "bold-sans-serif", "sans-serif", "bold-sans-serif", "monospace"];
const DIGITS = ["bold", "double-struck", "sans-serif", "bold-sans-serif", "monospace"];
// Letters the block leaves to the Letterlike Symbols.
const LETTERLIKE = {
  0x210E: ["", "h"], 0x212C: ["script", "B"], 0x2130: ["script", "E"], 0x2131: ["script", "F"],
  0x210B: ["script", "H"], 0x2110: ["script", "I"], 0x2112: ["script", "L"], 0x2133: ["script", "M"],
  0x211B: ["script", "R"], 0x212F: ["script", "e"], 0x210A: ["script", "g"], 0x2134: ["script", "o"],
  0x212D: ["fraktur", "C"], 0x210C: ["fraktur", "H"], 0x2111: ["fraktur", "I"], 0x211C: ["fraktur", "R"],
  0x2128: ["fraktur", "Z"], 0x2102: ["double-struck", "C"], 0x210D: ["double-struck", "H"],
  0x2115: ["double-struck", "N"], 0x2119: ["double-struck", "P"], 0x211A: ["double-struck", "Q"],
  0x211D: ["double-struck", "R"], 0x2124: ["double-struck", "Z"],
};
const GREEK = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡϴΣΤΥΦΧΨΩ∇αβγδεζηθικλμνξοπρςστυφχψω∂ϵϑϰϕϱϖ";
const GREEK_STYLES = ["bold", "", "bold", "bold-sans-serif", "bold-sans-serif"];
// [style, plain character] of a character of the mathematical alphabets, or null.
function plainOf(cp) {
  if (LETTERLIKE[cp]) return LETTERLIKE[cp];
  if (cp >= 0x1D400 && cp < 0x1D400 + 13 * 52) {
    const i = cp - 0x1D400, k = i % 52;
    return [LATIN[Math.floor(i / 52)], String.fromCharCode(k < 26 ? 65 + k : 97 + k - 26)];
  }
  if (cp >= 0x1D6A8 && cp < 0x1D6A8 + 5 * 58) {
    const i = cp - 0x1D6A8;
    return [GREEK_STYLES[Math.floor(i / 58)], [...GREEK][i % 58]];
  }
  if (cp >= 0x1D7CE && cp <= 0x1D7FF) {
    const i = cp - 0x1D7CE;
    return [DIGITS[Math.floor(i / 10)], String.fromCharCode(48 + (i % 10))];
  }
  return null;
}
// Characters written for the same sign: the hyphen-minus a renderer draws
// as the minus sign, and the angle brackets Unicode deprecates for
// mathematics (U+2329, U+232A).
const SAME_CHARACTER = { "-": "\u2212", "\u2329": "\u27E8", "\u232A": "\u27E9" };
// The characters a style applies to: ASCII letters and digits, the Latin
// letters beyond ASCII, Greek and Cyrillic (signs and punctuation have none).
function isLetterOrDigit(ch) {
  const c = ch.codePointAt(0);
  if (c < 0x80) return /[0-9A-Za-z]/.test(ch);
  return (c >= 0xC0 && c <= 0x24F && c !== 0xD7 && c !== 0xF7) || (c >= 0x370 && c <= 0x3FF) ||
         (c >= 0x400 && c <= 0x4FF);
}
// Blanks and invisible operators, which no reader sees.
function isUnseen(ch) {
  const c = ch.codePointAt(0);
  return c <= 0x20 || c === 0xA0 || (c >= 0x2000 && c <= 0x200B) || (c >= 0x2061 && c <= 0x2064) || c === 0xFEFF;
}

// --- Accents, limits.
const ACCENTS = [
  ["hat", "^\u02C6\u0302"], ["bar", "\u00AF\u203E\u0305"], ["vec", "\u2192\u20D7"], ["dot", ".\u02D9\u0307"],
  ["ddot", "\u00A8\u0308"], ["dddot", "\u20DB"], ["tilde", "~\u02DC\u0303"], ["line", "\u0332\u2500_\u2015"],
];
function accentName(text) {
  if (text === "..") return "ddot";
  if (text === "...") return "dddot";
  if ([...text].length !== 1) return null;
  for (const [name, chars] of ACCENTS) if (chars.includes(text)) return name;
  return null;
}
const LIMITS = new Set(["\u2211", "\u220F", "\u2210", "\u22C2", "\u22C3", "\u22C0", "\u22C1", "\u2A00", "\u2A01",
  "\u2A02", "\u2A04", "\u2A06", "\u222B", "\u222C", "\u222D", "\u222E", "\u222F", "\u2230", "lim", "Lim", "min",
  "max", "sup", "inf", "liminf", "limsup"]);
const SCRIPT_OF = { munder: "msub", mover: "msup", munderover: "msubsup" };
const FIXED = new Set(["mfrac", "msub", "msup", "msubsup", "munder", "mover", "munderover", "mroot", "mmultiscripts"]);
const TRANSPARENT = new Set(["#root", "math", "semantics", "mstyle", "mrow", "mpadded"]);
const DROPPED = new Set(["annotation", "annotation-xml", "mspace", "maligngroup", "malignmark"]);

// Items: {run: text, style} or {el: "name(...)"}.
function pushRun(items, text, style) {
  const last = items[items.length - 1];
  if (last && last.run !== undefined && last.style === style) last.run += text;
  else items.push({ run: text, style });
}
function tokenItems(node, style, items) {
  const own = node.attrs.mathvariant;
  const variant = own !== undefined ? STYLE_OF_VARIANT[own] ?? own : style;
  let text = "";
  for (const c of node.children) if (c.text !== undefined) text += c.text;
  for (const ch of text) {
    if (isUnseen(ch)) continue;
    const plain = plainOf(ch.codePointAt(0));
    if (plain) pushRun(items, plain[1], plain[0]);
    else pushRun(items, SAME_CHARACTER[ch] ?? ch, isLetterOrDigit(ch) ? variant : "");
  }
}
function itemText(item) {
  if (item.el !== undefined) return item.el;
  return item.style ? item.style + ":" + item.run : item.run;
}
function argument(items) {
  if (items.length === 0) return "{}";
  if (items.length === 1) return itemText(items[0]);
  return "{" + items.map(itemText).join(" ") + "}";
}
function collect(node, style, items) {
  if (node.text !== undefined) return;
  const name = node.name;
  if (DROPPED.has(name)) return;
  if (name === "mstyle" && node.attrs.mathvariant !== undefined)
    style = STYLE_OF_VARIANT[node.attrs.mathvariant] ?? node.attrs.mathvariant;
  if (TRANSPARENT.has(name)) {
    for (const c of node.children) collect(c, style, items);
    return;
  }
  if (["mi", "mn", "mo", "mtext", "ms"].includes(name)) return tokenItems(node, style, items);
  if (name === "mfenced") {
    const open = node.attrs.open ?? "(", close = node.attrs.close ?? ")";
    const seps = [...(node.attrs.separators ?? ",")].filter((c) => !isUnseen(c));
    const characters = (text) => {
      for (const c of text) if (!isUnseen(c)) pushRun(items, SAME_CHARACTER[c] ?? c, "");
    };
    characters(open);
    const kids = node.children.filter((c) => c.text === undefined);
    kids.forEach((c, i) => {
      if (i > 0 && seps.length) characters(seps[Math.min(i - 1, seps.length - 1)]);
      collect(c, style, items);
    });
    characters(close);
    return;
  }
  const kids = node.children.filter((c) => c.text === undefined).map((c) => {
    const inner = [];
    collect(c, style, inner);
    return inner;
  });
  if (FIXED.has(name)) {
    let el = name;
    const args = kids.map(argument);
    if (SCRIPT_OF[name] && kids[0].length === 1 && LIMITS.has(kids[0][0].run)) el = SCRIPT_OF[name];
    else if ((name === "mover" || name === "munder") && kids.length === 2 && kids[1].length === 1 &&
             kids[1][0].run !== undefined && accentName(kids[1][0].run))
      args[1] = "accent:" + accentName(kids[1][0].run);
    items.push({ el: el + "(" + args.join(" ") + ")" });
    return;
  }
  if (name === "none") return items.push({ el: "{}" });
  items.push({ el: name + "(" + kids.map((k) => k.map(itemText).join(" ")).join(" ") + ")" });
}
function compact(mathml) {
  const items = [];
  collect(parse(mathml), "", items);
  return items.map(itemText).join(" ");
}

// --- MathJax.
function mathjax(dir) {
  const base = dir + "/node_modules/mathjax-full/js/";
  const { mathjax } = require(base + "mathjax.js");
  const { AsciiMath } = require(base + "input/asciimath.js");
  const { liteAdaptor } = require(base + "adaptors/liteAdaptor.js");
  const { RegisterHTMLHandler } = require(base + "handlers/html.js");
  const { SerializedMmlVisitor } = require(base + "core/MmlTree/SerializedMmlVisitor.js");
  const { STATE } = require(base + "core/MathItem.js");
  RegisterHTMLHandler(liteAdaptor());
  const doc = mathjax.document("", { InputJax: new AsciiMath() });
  const visitor = new SerializedMmlVisitor();
  return (text) => visitor.visitTree(doc.convert(text, { display: false, end: STATE.CONVERT }));
}

const args = process.argv.slice(2);
if (args[0] === "--mathml") {
  for (const line of fs.readFileSync(0, "utf8").split("\n")) if (line.trim()) console.log(compact(line));
} else if (args[0] === "--version") {
  console.log(require(args[1] + "/node_modules/mathjax-full/package.json").version);
} else {
  const toMathML = mathjax(args[0]);
  for (const line of fs.readFileSync(args[1], "utf8").split("\n")) {
    if (!line.trim() || line.startsWith("#")) continue;
    console.log(line + "\t" + compact(toMathML(line)));
  }
}
