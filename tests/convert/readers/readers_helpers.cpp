/*
 * Builds QVF test input from bare content, takes a text format through write, read and write
 * again, and reduces formula trees and MathML to short strings that tests can compare. MathML is
 * first parsed into a tree of nodes, with one position carried through the recursion. Two separate
 * walks then turn the tree into text: one lists compact pieces, the other gives a normal form in
 * which styles, fences and limits written in different ways come out alike. Both walks append to a
 * list handed down by the caller.
 */
#include "readers_helpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/readers/mltreedump.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "platform/codepage.h"

std::string AsDocumentQvf(const std::string& qvf) {
  // Both hooks are set anew on each call and stay set after it, so code run later in the same
  // process sees an empty style folder and the compact format off.
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  std::string out;
  return QvfAsDocument(qvf, &out) ? out : "";
}

// Content and settings go in verbatim, so their braces must balance and signs must be escaped by
// the caller. The content lands inside one \B{...}, as a single row.
std::string QvfOfContent(const std::string& content, const std::string& settings) {
  return "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{" + settings + "}\\CONTENT{\\B{" +
         content + "}}";
}

// Stops at the first step that fails and names it in `failed`, with the place the error object
// reports; `failed` is left alone on success. The two written texts are not compared here: that is
// the caller's part.
RoundTrip RoundTripOf(const TextFormat& format, const std::string& qvf) {
  RoundTrip r;
  if (!format.write(qvf, &r.first)) {
    r.failed = "the first write: " + CMlError::GetInstance()->GetWhere();
    return r;
  }
  const std::string back = format.read(r.first);
  // A read is judged by its result: without a \CONTENT part it counts as failed. Cutting there
  // also keeps the header and settings, which may differ from the input's, out of what the caller
  // compares.
  const size_t content = back.find("\\CONTENT");
  if (content == std::string::npos) {
    r.failed = "the read of " + r.first + ": " + CMlError::GetInstance()->GetWhere();
    return r;
  }
  r.content_back = back.substr(content);
  if (!format.write(back, &r.second)) r.failed = "the second write: " + CMlError::GetInstance()->GetWhere();
  return r;
}

// Drops the root's line and takes two characters of indent off each line below it: "root\n  a\n
// b\n" gives "a\n  b\n". The dump must end in a line feed, since the loop moves on from the one it
// finds.
std::string DumpMlChildren(const CMlBase& root, int flags) {
  std::string dump = DumpMlTree(root, flags), out;
  size_t pos = dump.find('\n') + 1;
  while (pos < dump.size()) {
    size_t end = dump.find('\n', pos);
    out += dump.substr(pos + 2, end - pos - 2) + "\n";
    pos = end + 1;
  }
  return out;
}

namespace {

struct XmlNode {
  std::string name;  // "" for text
  std::string text;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlNode> children;
  // A missing attribute and an empty one both give "". Code that must tell them apart looks
  // through `attributes` itself.
  std::string Attribute(const std::string& key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return "";
  }
};

// Decodes once, from left to right: "&amp;lt;" gives "&lt;", not "<". "&#x2212;" and "&#8722;"
// give the same character. An unknown entity is kept as written, and so is an "&" with no
// semicolon after it.
std::string Decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (semicolon == std::string_view::npos) {
      out += text[i];
      continue;
    }
    const std::string entity(text.substr(i + 1, semicolon - i - 1));
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (!entity.empty() && entity[0] == '#')
      qv::append_utf8(out, static_cast<char32_t>(entity[1] == 'x' ? std::strtoul(entity.c_str() + 2, nullptr, 16)
                                                                 : std::strtoul(entity.c_str() + 1, nullptr, 10)));
    else out += "&" + entity + ";";
    i = semicolon;
  }
  return out;
}

// The children of an element up to its end tag, from `pos`.
void ParseChildren(std::string_view xml, size_t& pos, std::vector<XmlNode>& children) {
  // `pos` is shared with the calls below: a nested call leaves it just past its element's end tag,
  // where this loop goes on with the next sibling. The text must be well formed, as missing signs
  // are not looked for.
  while (pos < xml.size()) {
    if (xml[pos] != '<') {
      const size_t end = std::min(xml.find('<', pos), xml.size());
      children.push_back({"", Decoded(xml.substr(pos, end - pos)), {}, {}});
      pos = end;
      continue;
    }
    // The end tag closes whatever element is open; its name is not compared.
    if (xml.compare(pos, 2, "</") == 0) {
      pos = xml.find('>', pos) + 1;
      return;
    }
    if (xml.compare(pos, 2, "<?") == 0 || xml.compare(pos, 2, "<!") == 0) {
      pos = xml.find('>', pos) + 1;
      continue;
    }
    XmlNode node;
    size_t p = pos + 1;
    while (p < xml.size() && xml[p] != ' ' && xml[p] != '>' && xml[p] != '/') node.name += xml[p++];
    for (;;) {
      while (p < xml.size() && xml[p] == ' ') ++p;
      if (p >= xml.size() || xml[p] == '>' || xml[p] == '/') break;
      // Expects name="value" with double quotes and no blanks around the equals sign. For open="["
      // the equals sign is at 4 from the start of the name, the value starts two further on, at 6,
      // and ends before the quote at 7.
      const size_t eq = xml.find('=', p), close = xml.find('"', eq + 2);
      node.attributes.emplace_back(std::string(xml.substr(p, eq - p)), Decoded(xml.substr(eq + 2, close - eq - 2)));
      p = close + 1;
    }
    // A self-closed element has no end tag. Reading children for it would swallow its siblings and
    // stop at the parent's end tag instead.
    const bool empty = xml[p] == '/';
    pos = xml.find('>', p) + 1;
    if (!empty) ParseChildren(xml, pos, node.children);
    children.push_back(std::move(node));
  }
}

// Leaves give their text, grouping elements vanish and others become name(pieces): a over 2 is
// "mfrac(a 2)". As groups leave no mark, "mfrac(a b c)" does not tell where the numerator ends;
// Argument() keeps that boundary in the other walk.
void Compact(const XmlNode& node, std::vector<std::string>& out) {
  auto in = [&node](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (node.name == n) return true;
    return false;
  };
  // Text outside a token is only the layout between tags. A token's own text is taken from its
  // children below, before the walk could reach it.
  if (node.name.empty()) return;
  if (in({"annotation", "annotation-xml", "mspace"})) return;
  if (in({"math", "semantics", "mstyle", "mrow", "mpadded"})) {
    for (const XmlNode& c : node.children) Compact(c, out);
    return;
  }
  if (in({"mi", "mn", "mo", "mtext"})) {
    std::string text;
    for (const XmlNode& c : node.children) text += c.text;
    const bool bold = node.Attribute("mathvariant").find("bold") != std::string::npos;
    out.push_back((bold ? "bold:" : "") + text);
    return;
  }
  // The fences become pieces of their own, so a fenced element reads like a row with the brackets
  // written as operators. Only fences given as attributes are written, and separators are left
  // out.
  const bool fenced = node.name == "mfenced";
  if (fenced && !node.Attribute("open").empty()) out.push_back(node.Attribute("open"));
  std::vector<std::string> inner;
  for (const XmlNode& c : node.children) Compact(c, inner);
  if (fenced) {
    out.insert(out.end(), inner.begin(), inner.end());
    if (!node.Attribute("close").empty()) out.push_back(node.Attribute("close"));
    return;
  }
  std::string joined;
  for (const std::string& piece : inner) joined += (joined.empty() ? "" : " ") + piece;
  out.push_back(node.name + "(" + joined + ")");
}

}  // namespace

std::string CompactMathML(const std::string& mathml) {
  std::vector<XmlNode> nodes;
  size_t pos = 0;
  ParseChildren(mathml, pos, nodes);
  std::vector<std::string> pieces;
  for (const XmlNode& n : nodes) Compact(n, pieces);
  std::string out;
  for (const std::string& piece : pieces) out += (out.empty() ? "" : " ") + piece;
  return out;
}

namespace {

// The form of tools/asciimath/mathjax-table.js, which writes the MathJax
// table the AsciiMath reader is compared with: both must say the same.

// The style a mathvariant stands for: upright and italic are none.
std::string StyleOfVariant(const std::string& variant) {
  static const std::map<std::string, std::string> kStyles = {
      {"normal", ""},
      {"italic", ""},
      {"bold", "bold"},
      {"bold-italic", "bold"},
      {"double-struck", "double-struck"},
      {"script", "script"},
      {"bold-script", "bold-script"},
      {"fraktur", "fraktur"},
      {"bold-fraktur", "bold-fraktur"},
      {"sans-serif", "sans-serif"},
      {"sans-serif-italic", "sans-serif"},
      {"bold-sans-serif", "bold-sans-serif"},
      {"sans-serif-bold-italic", "bold-sans-serif"},
      {"monospace", "monospace"},
  };
  // A variant not in the table passes through unchanged, so it still shows in a comparison.
  const auto it = kStyles.find(variant);
  return it == kStyles.end() ? variant : it->second;
}

// The style and the plain letter of a character of Unicode's mathematical
// alphabets; false for any other character.
bool PlainOf(char32_t c, std::string* style, std::string* plain) {
  // Letters that Unicode had placed elsewhere before the mathematical alphabets were added. Their
  // slots in those alphabets are reserved, so the arithmetic below cannot reach them and they need
  // a table.
  static const std::map<char32_t, std::pair<const char*, char>> kLetterlike = {
      {0x210E, {"", 'h'}},
      {0x212C, {"script", 'B'}},        {0x2130, {"script", 'E'}},        {0x2131, {"script", 'F'}},
      {0x210B, {"script", 'H'}},        {0x2110, {"script", 'I'}},        {0x2112, {"script", 'L'}},
      {0x2133, {"script", 'M'}},        {0x211B, {"script", 'R'}},        {0x212F, {"script", 'e'}},
      {0x210A, {"script", 'g'}},        {0x2134, {"script", 'o'}},        {0x212D, {"fraktur", 'C'}},
      {0x210C, {"fraktur", 'H'}},       {0x2111, {"fraktur", 'I'}},       {0x211C, {"fraktur", 'R'}},
      {0x2128, {"fraktur", 'Z'}},       {0x2102, {"double-struck", 'C'}}, {0x210D, {"double-struck", 'H'}},
      {0x2115, {"double-struck", 'N'}}, {0x2119, {"double-struck", 'P'}}, {0x211A, {"double-struck", 'Q'}},
      {0x211D, {"double-struck", 'R'}}, {0x2124, {"double-struck", 'Z'}},
  };
  // One style for each run of 52 letters from U+1D400, in Unicode's order, which the index relies
  // on. Italic alphabets share the style of their upright ones. U+1D468 is 104 past the start: 104
  // / 52 = 2 is "bold", and the remainder 0 is 'A'.
  static const char* const kLatin[] = {"bold",       "",           "bold",          "script",    "bold-script",
                                       "fraktur",    "double-struck", "bold-fraktur", "sans-serif", "bold-sans-serif",
                                       "sans-serif", "bold-sans-serif", "monospace"};
  static const char* const kDigits[] = {"bold", "double-struck", "sans-serif", "bold-sans-serif", "monospace"};
  static const char* const kGreekStyles[] = {"bold", "", "bold", "bold-sans-serif", "bold-sans-serif"};
  // The 58 characters of one Greek alphabet in Unicode's order: 26 capitals with nabla, 25 small
  // letters, the partial sign and six variant forms. U+1D6FC is 84 past the start, so alphabet 1,
  // which has no style, and entry 26, alpha.
  static const char32_t kGreek[] = U"\u0391\u0392\u0393\u0394\u0395\u0396\u0397\u0398\u0399\u039A\u039B\u039C\u039D"
                                   U"\u039E\u039F\u03A0\u03A1\u03F4\u03A3\u03A4\u03A5\u03A6\u03A7\u03A8\u03A9\u2207"
                                   U"\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA\u03BB\u03BC\u03BD"
                                   U"\u03BE\u03BF\u03C0\u03C1\u03C2\u03C3\u03C4\u03C5\u03C6\u03C7\u03C8\u03C9\u2202"
                                   U"\u03F5\u03D1\u03F0\u03D5\u03F1\u03D6";
  // `plain` is emptied even when the result is false, while `style` is then left as it was; read
  // both only after true.
  plain->clear();
  if (const auto it = kLetterlike.find(c); it != kLetterlike.end()) {
    *style = it->second.first;
    *plain = std::string(1, it->second.second);
    return true;
  }
  if (c >= 0x1D400 && c < 0x1D400 + 13 * 52) {
    const unsigned i = c - 0x1D400, k = i % 52;
    *style = kLatin[i / 52];
    *plain = std::string(1, static_cast<char>(k < 26 ? 'A' + k : 'a' + k - 26));
    return true;
  }
  if (c >= 0x1D6A8 && c < 0x1D6A8 + 5 * 58) {
    const unsigned i = c - 0x1D6A8;
    *style = kGreekStyles[i / 58];
    qv::append_utf8(*plain, kGreek[i % 58]);
    return true;
  }
  if (c >= 0x1D7CE && c <= 0x1D7FF) {
    // Ten digits a style: U+1D7D8 is 10 past the start, so style 1, "double-struck", and the digit
    // 0.
    const unsigned i = c - 0x1D7CE;
    *style = kDigits[i / 10];
    *plain = std::string(1, static_cast<char>('0' + i % 10));
    return true;
  }
  return false;
}

bool IsLetterOrDigit(char32_t c) {
  // ASCII letters and digits, Greek and the other letters beyond ASCII that
  // a style applies to (signs and punctuation have none).
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  // The multiplication and division signs lie among the Latin letters of this range and are taken
  // out, or they would carry a style.
  return (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x0370 && c <= 0x03FF) ||
         (c >= 0x0400 && c <= 0x04FF);
}

// Blanks and invisible operators, which no reader sees.
bool IsUnseen(char32_t c) {
  return c <= ' ' || c == 0x00A0 || (c >= 0x2000 && c <= 0x200B) || (c >= 0x2061 && c <= 0x2064) || c == 0xFEFF;
}

// Characters written for the same sign: the hyphen-minus a renderer draws as
// the minus sign, and the angle brackets Unicode deprecates for mathematics.
char32_t SameCharacter(char32_t c) {
  switch (c) {
    case '-': return 0x2212;
    case 0x2329: return 0x27E8;
    case 0x232A: return 0x27E9;
    default: return c;
  }
}

// Takes a whole run: two or three full stops, or exactly one character. Anything else, the empty
// text included, gives nullptr, which the caller reads as "no accent".
const char* AccentName(const std::string& text) {
  if (text == "..") return "ddot";
  if (text == "...") return "dddot";
  size_t at = 0;
  const char32_t c = text.empty() ? 0 : qv::next_utf8(text, at);
  if (at != text.size()) return nullptr;
  static const struct {
    const char* name;
    std::u32string_view characters;
  } kAccents[] = {
      {"hat", U"^\u02C6\u0302"},     {"bar", U"\u00AF\u203E\u0305"}, {"vec", U"\u2192\u20D7"},
      {"dot", U".\u02D9\u0307"},     {"ddot", U"\u00A8\u0308"},      {"dddot", U"\u20DB"},
      {"tilde", U"~\u02DC\u0303"},   {"line", U"\u0332\u2500_\u2015"},
  };
  for (const auto& a : kAccents)
    if (a.characters.find(c) != std::u32string_view::npos) return a.name;
  return nullptr;
}

// The whole run must match: "lim" does, "2lim" does not.
bool TakesLimits(const std::string& run) {
  static const char* const kLimits[] = {"\u2211", "\u220F", "\u2210", "\u22C2", "\u22C3", "\u22C0", "\u22C1",
                                        "\u2A00", "\u2A01", "\u2A02", "\u2A04", "\u2A06", "\u222B", "\u222C",
                                        "\u222D", "\u222E", "\u222F", "\u2230", "lim",    "Lim",    "min",
                                        "max",    "sup",    "inf",    "liminf", "limsup"};
  for (const char* l : kLimits)
    if (run == l) return true;
  return false;
}

// Either a run of characters, which may still grow, or a finished element, which is closed text.
struct Item {
  bool run = false;
  std::string text;   // a run's characters, or an element's form
  std::string style;  // a run's style
  std::string Form() const { return run && !style.empty() ? style + ":" + text : text; }
};

// Joins neighbours of the same style, so the split into tokens does not matter: "sin" in one token
// and in three give one item. An element or a change of style starts a new run.
void PushRun(std::vector<Item>& items, const std::string& text, const std::string& style) {
  if (!items.empty() && items.back().run && items.back().style == style) {
    items.back().text += text;
  } else {
    items.push_back({true, text, style});
  }
}

void TokenItems(const XmlNode& node, const std::string& style, std::vector<Item>& items) {
  // Asks whether the attribute is there, not what it maps to: "normal" maps to "" and must still
  // cancel a style inherited from outside.
  const bool own = std::any_of(node.attributes.begin(), node.attributes.end(),
                               [](const auto& a) { return a.first == "mathvariant"; });
  const std::string variant = own ? StyleOfVariant(node.Attribute("mathvariant")) : style;
  std::string text;
  for (const XmlNode& c : node.children) text += c.text;
  for (size_t at = 0; at < text.size();) {
    const char32_t c = qv::next_utf8(text, at);
    if (IsUnseen(c)) continue;
    std::string plain_style, plain;
    // A character of the mathematical alphabets brings its own style, which wins over the variant.
    // U+1D524 and a plain g marked "fraktur" both give "fraktur:g".
    if (PlainOf(c, &plain_style, &plain)) {
      PushRun(items, plain, plain_style);
      continue;
    }
    std::string one;
    qv::append_utf8(one, SameCharacter(c));
    // Signs drop the style, so a bold "x+y" becomes three items: "bold:x", "+" and "bold:y".
    PushRun(items, one, IsLetterOrDigit(c) ? variant : "");
  }
}

// Rows are dissolved while collecting, so braces bring back the extent of an argument: 2 before x
// with index 1 is "{2 msub(x 1)}". A single item stands bare and an empty argument is "{}", which
// keeps the others in their places.
std::string Argument(const std::vector<Item>& items) {
  if (items.empty()) return "{}";
  if (items.size() == 1) return items[0].Form();
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? " " : "") + items[i].Form();
  return out + "}";
}

// `style` is a copy, so what an mstyle sets reaches its own descendants and not the elements after
// it.
void Collect(const XmlNode& node, std::string style, std::vector<Item>& items) {
  const std::string& name = node.name;
  auto in = [&name](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (name == n) return true;
    return false;
  };
  if (name.empty() || in({"annotation", "annotation-xml", "mspace", "maligngroup", "malignmark"})) return;
  if (name == "mstyle" && std::any_of(node.attributes.begin(), node.attributes.end(),
                                      [](const auto& a) { return a.first == "mathvariant"; }))
    style = StyleOfVariant(node.Attribute("mathvariant"));
  if (in({"math", "semantics", "mstyle", "mrow", "mpadded"})) {
    for (const XmlNode& c : node.children) Collect(c, style, items);
    return;
  }
  if (in({"mi", "mn", "mo", "mtext", "ms"})) return TokenItems(node, style, items);
  auto push_characters = [&items](const std::string& text) {
    for (size_t at = 0; at < text.size();) {
      const char32_t c = qv::next_utf8(text, at);
      if (IsUnseen(c)) continue;
      std::string one;
      qv::append_utf8(one, SameCharacter(c));
      PushRun(items, one, "");
    }
  };
  // Layout text between tags is left out, so that an index here is the number of an argument.
  std::vector<const XmlNode*> kids;
  for (const XmlNode& c : node.children)
    if (!c.name.empty()) kids.push_back(&c);
  if (name == "mfenced") {
    // The default stands in only for an absent attribute: open="" means no fence, while no open at
    // all means "(".
    auto attribute_or = [&node](const char* key, const char* otherwise) {
      for (const auto& [k, v] : node.attributes)
        if (k == key) return v;
      return std::string(otherwise);
    };
    std::vector<std::string> separators;
    const std::string given = attribute_or("separators", ",");
    for (size_t at = 0; at < given.size();) {
      const size_t from = at;
      if (!IsUnseen(qv::next_utf8(given, at))) separators.push_back(given.substr(from, at - from));
    }
    push_characters(attribute_or("open", "("));
    for (size_t i = 0; i < kids.size(); ++i) {
      // The last separator repeats when there are too few: ";," with four children gives a;b,c,d.
      if (i > 0 && !separators.empty()) push_characters(separators[std::min(i - 1, separators.size() - 1)]);
      Collect(*kids[i], style, items);
    }
    push_characters(attribute_or("close", ")"));
    return;
  }
  // A list for each child keeps runs from joining across arguments.
  std::vector<std::vector<Item>> inner(kids.size());
  for (size_t i = 0; i < kids.size(); ++i) Collect(*kids[i], style, inner[i]);
  if (in({"mfrac", "msub", "msup", "msubsup", "munder", "mover", "munderover", "mroot", "mmultiscripts"})) {
    std::string element = name;
    std::vector<std::string> args;
    for (const auto& k : inner) args.push_back(Argument(k));
    // Needs two arguments, the second being one run, so a longer expression set above a base is
    // not taken for an accent.
    const char* accent = inner.size() == 2 && inner[1].size() == 1 && inner[1][0].run ? AccentName(inner[1][0].text)
                                                                                       : nullptr;
    const bool limits = !inner.empty() && inner[0].size() == 1 && inner[0][0].run && TakesLimits(inner[0][0].text);
    // A script under or over a limit-taking sign is written as an index: munder on a sum with i
    // gives the same text as msub. This is tested before accents, so a bar over a sum counts as
    // its upper limit.
    if (limits && in({"munder", "mover", "munderover"})) {
      element = name == "munder" ? "msub" : (name == "mover" ? "msup" : "msubsup");
    } else if (accent && in({"mover", "munder"})) {
      // Spellings of one accent get one name: x under "^" or under U+0302 is "mover(x
      // accent:hat)".
      args[1] = std::string("accent:") + accent;
    }
    std::string out = element + "(";
    for (size_t i = 0; i < args.size(); ++i) out += (i ? " " : "") + args[i];
    items.push_back({false, out + ")", ""});
    return;
  }
  // The same text as an empty argument, so that a script left out and one left empty agree.
  if (name == "none") {
    items.push_back({false, "{}", ""});
    return;
  }
  // Children are parted by blanks without braces, and their runs stay apart: a root holding a, +
  // and b directly is "msqrt(a + b)".
  std::string out = name + "(";
  for (size_t i = 0; i < inner.size(); ++i) {
    std::string part;
    for (size_t j = 0; j < inner[i].size(); ++j) part += (j ? " " : "") + inner[i][j].Form();
    out += (i ? " " : "") + part;
  }
  items.push_back({false, out + ")", ""});
}

}  // namespace

// Items at the top level are parted by blanks: 2 followed by x squared gives "2 msup(x 2)".
std::string StructureOfMathML(const std::string& mathml) {
  std::vector<XmlNode> nodes;
  size_t pos = 0;
  ParseChildren(mathml, pos, nodes);
  std::vector<Item> items;
  for (const XmlNode& n : nodes) Collect(n, "", items);
  std::string out;
  for (const Item& item : items) out += (out.empty() ? "" : " ") + item.Form();
  return out;
}
