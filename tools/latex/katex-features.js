// The structure of a formula's MathML in the terms TeX sets it by, for
// comparing this program's LaTeX reader with KaTeX's (tools/latex/katex-compare.sh):
//
//   node katex-features.js render KATEX_DIR display|inline < FORMULAS   KaTeX's MathML of each line, a line each
//   node katex-features.js features < MATHML_LINES                       the features of each MathML line
//   node katex-features.js compare FORMULAS THEIRS OURS [N]              the kinds that differ, with N examples
//
// A formula's features are words, one for each construct TeX decides
// something about, in document order:
//   limits:B / beside:B   the scripts of an operator B (a large operator, a
//                         name such as lim, a \mathop) under and over it or beside it
//   frac / stack          a fraction with a bar, or rows stacked without one
//   cols:LCR              a table's column alignments
//   grow:C / fixed:C      a bracket C that takes the height of what it holds, or not
//   accent:C              an accent C over or under a base
//   chars:TEXT            the characters of the formula's tokens, in order
// Both sides' MathML is normalised first: blanks, invisible operators and
// spaces go, and the characters that name the same sign (the hyphen and the
// minus, the accents' spacing and combining forms, the bars) become one.
"use strict";
const fs = require("fs");

function decode(text) {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos|nbsp);/g, (m, e) => {
    if (e[0] === "#") return String.fromCodePoint(e[1] === "x" ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10));
    return { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: " " }[e];
  });
}
function parse(xml) {
  const root = { name: "#root", attrs: {}, children: [] };
  const stack = [root];
  const re = /<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<\/([^\s>]+)\s*>|<([^\s/>]+)((?:\s+[^\s=]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>|([^<]+)/g;
  let m;
  while ((m = re.exec(xml))) {
    const top = stack[stack.length - 1];
    if (m[1]) { if (stack.length > 1) stack.pop(); } else if (m[2]) {
      const el = { name: m[2].replace(/^.*:/, ""), attrs: {}, children: [] };
      const ar = /([^\s=]+)\s*=\s*("([^"]*)"|'([^']*)')/g;
      let a;
      while ((a = ar.exec(m[3]))) el.attrs[a[1]] = decode(a[3] !== undefined ? a[3] : a[4]);
      top.children.push(el);
      if (!m[4]) stack.push(el);
    } else if (m[5]) top.children.push({ text: decode(m[5]) });
  }
  return root;
}

// Characters that name the same sign.
const SAME = {
  "-": "−", "\u2500": "‾", "\u00AF": "‾", "\u0305": "‾", "_": "‾", "\u0302": "^", "\u02C6": "^", "\u0303": "~",
  "\u02DC": "~", "\u0307": "˙", "\u0308": "¨", "\u030C": "ˇ", "\u0306": "˘", "\u0301": "´", "\u0300": "`",
  "\u20D7": "→", "\u2223": "|", "\u2329": "⟨", "\u232A": "⟩", "\u2032": "′", "\u00B4": "´",
  "\u02CA": "´", "\u02CB": "`", "\u02C9": "‾", "\u02C7": "ˇ", "\u02D8": "˘", "\u02D9": "˙", "\u2225": "‖",
  "\u2016": "‖", "\u2212": "−", "\u2013": "−",
};
const UNSEEN = /[\s\u2061-\u2064\u200B\u00A0]/u;
const TOKENS = new Set(["mi", "mn", "mo", "mtext", "ms"]);
const SCRIPTS = { munder: "limits", mover: "limits", munderover: "limits", msub: "beside", msup: "beside", msubsup: "beside" };
const BRACKETS = new Set([..."()[]{}|‖⟨⟩⌊⌋⌈⌉"]);
const NAMES = /^(lim|liminf|limsup|lim inf|lim sup|max|min|sup|inf|det|gcd|Pr|injlim|projlim|arg ?max|arg ?min)$/;

function norm(text) {
  let out = "";
  for (const ch of text) if (!UNSEEN.test(ch)) out += SAME[ch] || ch;
  return out;
}
function textOf(n) {
  if (n.text !== undefined) return n.text;
  return n.children.map(textOf).join("");
}
// The one element a row, style or padding holds, through them.
function inner(n) {
  while (n && n.children && ["mrow", "mstyle", "mpadded", "semantics"].includes(n.name)) {
    const els = n.children.filter((c) => c.name && !(c.name === "mo" && norm(textOf(c)) === ""));
    if (els.length !== 1) break;
    n = els[0];
  }
  return n;
}
// The operator a script element stands on, or null: a large-operator sign
// or a name that takes limits (a mo, or an upright name; KaTeX's \mathop is a mo).
function operatorOf(base) {
  base = inner(base);
  if (!base || !base.name) return null;
  const t = norm(textOf(base));
  if (base.name === "mo" && t !== "" && !BRACKETS.has(t) && t !== "‾" && t !== "^" && t !== "~" && t !== "→") return t;
  if (base.name === "mi" && NAMES.test(t)) return t;
  // A name of two words ("lim sup") is a row of names.
  if (base.name === "mrow" && base.children.every((c) => !c.name || ["mi", "mspace", "mo"].includes(c.name)) &&
      NAMES.test(t.trim()))
    return t.trim();
  return null;
}
function features(root) {
  const out = [];
  let chars = "";
  const walk = (n, inFence) => {
    if (n.text !== undefined || !n.name) return;
    const kids = n.children.filter((c) => c.name);
    if (TOKENS.has(n.name)) {
      const t = norm(textOf(n));
      chars += t;
      // (KaTeX writes a bar that is no fence as an ordinary letter.)
      if ((n.name === "mo" || n.name === "mi") && BRACKETS.has(t)) {
        const grows = n.name === "mo" && (n.attrs.fence === "true" && n.attrs.stretchy !== "false" ||
                                          n.attrs.stretchy === "true" || inFence);
        out.push((grows && !n.attrs.minsize ? "grow:" : "fixed:") + t);
      } else if (n.name === "mo" && n.attrs.fence === "true" && (t === "<" || t === ">")) {
        out.push("grow:" + (t === "<" ? "⟨" : "⟩"));
      }
      return;
    }
    if (n.name === "mfenced") {
      const open = norm(n.attrs.open === undefined ? "(" : n.attrs.open), close = norm(n.attrs.close === undefined ? ")" : n.attrs.close);
      if (open) { chars += open; out.push("grow:" + open); }
      kids.forEach((k) => walk(k, false));
      if (close) { chars += close; out.push("grow:" + close); }
      return;
    }
    if (SCRIPTS[n.name]) {
      const script = inner(kids[1]);
      const accent = (n.name === "mover" || n.name === "munder") && script && script.name === "mo" &&
                     ["^", "~", "˙", "¨", "ˇ", "˘", "´", "`", "‾", "→", "←"].includes(norm(textOf(script)));
      if (accent && (n.attrs.accent === "true" || n.attrs.accentunder === "true" || script.attrs.accent === "true")) {
        out.push("accent:" + norm(textOf(script)));
      } else {
        const op = operatorOf(kids[0]);
        if (op) out.push(SCRIPTS[n.name] + ":" + op);
      }
    }
    if (n.name === "mfrac") {
      const t = (n.attrs.linethickness || "").replace(/[a-z]+$/, "");
      out.push(t !== "" && parseFloat(t) === 0 ? "stack" : "frac");
    }
    if (n.name === "mtable") {
      const rows = kids.filter((k) => k.name === "mtr" || k.name === "mlabeledtr");
      const table = (n.attrs.columnalign || "").split(/\s+/).filter(Boolean);
      let cols = "";
      const first = rows.length ? rows[0].children.filter((c) => c.name === "mtd") : [];
      first.forEach((cell, j) => {
        const a = cell.attrs.columnalign || table[Math.min(j, table.length - 1)] || "center";
        cols += a[0].toUpperCase();
      });
      out.push("cols:" + cols);
    }
    kids.forEach((k) => walk(k, false));
  };
  walk(root, false);
  out.push("chars:" + chars);
  return out;
}

// The formulas whose features of a kind differ, by kind: the count and the
// first examples, each with the words that differ (KaTeX's, then ours).
function compare(formulas, theirs, ours, examples) {
  const kind = (w) => ({ limits: "limits", beside: "limits", frac: "fraction", stack: "fraction", cols: "columns",
                         grow: "fence", fixed: "fence", accent: "accent", chars: "characters" })[w.split(":")[0]];
  const by = {};
  formulas.forEach((f, i) => {
    if (theirs[i] === "(none)") return;  // KaTeX refuses it
    const split = (l) => { const m = {}; for (const w of l.split(" ")) (m[kind(w)] = m[kind(w)] || []).push(w); return m; };
    const t = split(theirs[i]), o = split(ours[i] || "");
    for (const k of new Set([...Object.keys(t), ...Object.keys(o)])) {
      const a = (t[k] || []).join(" "), b = (o[k] || []).join(" ");
      if (a === b) continue;
      // Only the words that differ where both have as many.
      let detail = [a, b];
      if ((t[k] || []).length === (o[k] || []).length && k !== "characters") {
        const x = [], y = [];
        t[k].forEach((w, j) => { if (w !== o[k][j]) { x.push(w); y.push(o[k][j]); } });
        detail = [x.join(" "), y.join(" ")];
      }
      const key = k + (k === "characters" ? "" : "  " + detail[0] + "  |  " + detail[1]);
      (by[key] = by[key] || []).push(f);
    }
  });
  const keys = Object.keys(by).sort((a, b) => by[b].length - by[a].length || (a < b ? -1 : 1));
  for (const k of keys) {
    console.log(String(by[k].length).padStart(5) + "  " + k);
    for (const f of by[k].slice(0, examples)) {
      console.log("         " + f);
      if (k === "characters") {
        const i = formulas.indexOf(f);
        const chars = (l) => (l.split(" ").find((w) => w.startsWith("chars:")) || "").slice(6);
        console.log("           KaTeX " + chars(theirs[i]) + "\n           ours  " + chars(ours[i] || ""));
      }
    }
  }
}

const mode = process.argv[2];
if (mode === "compare") {
  const read = (p) => { const l = fs.readFileSync(p, "utf8").split("\n"); if (l[l.length - 1] === "") l.pop(); return l; };
  compare(read(process.argv[3]), read(process.argv[4]), read(process.argv[5]), parseInt(process.argv[6] || "2", 10));
  process.exit(0);
}
const lines = fs.readFileSync(0, "utf8").split("\n");
if (lines.length && lines[lines.length - 1] === "") lines.pop();
if (mode === "render") {
  const katex = require(require("path").resolve(process.argv[3], "node_modules/katex"));
  const display = process.argv[4] === "display";
  for (const f of lines) {
    let m;
    try { m = katex.renderToString(f, { output: "mathml", displayMode: display, throwOnError: true }); } catch (e) { m = ""; }
    console.log(m.replace(/<annotation[\s\S]*?<\/annotation>/, "").replace(/\n/g, " "));
  }
} else if (mode === "features") {
  for (const l of lines) console.log(l.trim() === "" ? "(none)" : features(parse(l)).join(" "));
} else {
  console.error("usage: katex-features.js render KATEX_DIR display|inline | features");
  process.exit(2);
}
