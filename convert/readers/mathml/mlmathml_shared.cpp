// Operations the MathML element readers share: positions among children,
// the text of a node, one argument through the dispatcher, symbols and
// fences, style attributes with their colour and size values, delimiter
// codes, token-text substitutions, annotations and mspace.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "convert/model/mlxml.h"
#include "convert/readers/mathml/mlmathml.h"
#include "platform/numfmt.h"

// ---- helpers over children ----

std::string MlTrimBlanks(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  std::size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

MlWordList::MlWordList(std::string text) : text_(std::move(text)) {
  std::size_t i = 0;
  while (i < text_.size()) {
    while (i < text_.size() && text_[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < text_.size() && text_[i] != ' ') ++i;
    if (i == b) continue;
    last_ = {b, i - b};
    if (count_ < kKept) kept_[count_] = last_;
    ++count_;
  }
}

std::string_view MlWordList::At(std::size_t position) const {
  if (count_ == 0) return {};
  const Word& w = position < std::min(count_, kKept) ? kept_[position] : last_;
  return std::string_view(text_).substr(w.start, w.length);
}

bool MlWordList::AnyOtherThan(std::string_view word) const {
  std::size_t i = 0;
  while (i < text_.size()) {
    while (i < text_.size() && text_[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < text_.size() && text_[i] != ' ') ++i;
    if (i > b && std::string_view(text_).substr(b, i - b) != word) return true;
  }
  return false;
}

int MlCountElementNodes(CMlXMLNode first) {
  int n = 0;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling())
    if (c.GetNodeType() == kMlXmlElementNode) ++n;
  return n;
}

std::vector<CMlXMLNode> MlElementNodes(CMlXMLNode first) {
  std::vector<CMlXMLNode> v;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling())
    if (c.GetNodeType() == kMlXmlElementNode) v.push_back(c);
  return v;
}

bool MlGetElementNode(CMlXMLNode first, int n, CMlXMLNode* out) {
  int k = 0;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    if (++k == n) {
      *out = c;
      return true;
    }
  }
  return false;
}

int MlFindElementByName(CMlXMLNode first, const std::string& name, int n, CMlXMLNode* out) {
  int position = 0, matches = 0;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    ++position;
    if (c.GetNodeName() != name) continue;
    if (++matches == n || n == -1) {
      if (out) *out = c;
      return position;
    }
  }
  return -1;
}

void MlGetNodeText(const CMlXMLNode& node, std::string* text, unsigned short* code, int* count) {
  for (CMlXMLNode c = node.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
    int type = c.GetNodeType();
    if (type == kMlXmlElementNode) {
      MlGetNodeText(c, text, code, count);  // nesting bounded by the parse
    } else if (type == kMlXmlTextNode) {
      bool wide = false;
      unsigned short unit = 0;
      std::string narrow;
      int position = 0;
      if (c.GetNextValueChar(&wide, &unit, &narrow, &position)) continue;
      if (*count == 0) *text = narrow;
      *code = unit;
      *count += unit > 0x7E ? 1 : static_cast<int>(narrow.size());
    }
  }
}

namespace {

// The star operator U+22C6 is not among them: the table has its own row
// for it, which the big star U+2605 would replace. Nor are the letterlike
// characters that only look like a letter of the table (the Euler constant
// U+2107 and the Greek rho with a stroke U+03FC are no dotless i, the
// estimate sign U+212E no aleph, the turned iota U+2129 no iota): each is
// kept as itself. The n-ary circled and square signs map to the sign whose
// code point the large-operator table gives their large form under; the
// token reader takes them as that large operator.
unsigned short MapVariant(unsigned short code) {
  switch (code) {
    case 0x03B5: case 0x03F5: case 0x2127: return 0x025B;
    case 0x220E: return 0x25AA;
    case 0x2219: return 0x00B7;
    case 0x2A00: return 0x2299;
    case 0x2A01: return 0x2295;
    case 0x2A02: return 0x2297;
    case 0x2A04: return 0x228E;
    case 0x2A06: return 0x2294;
    default: return code;
  }
}

}  // namespace

unsigned short MlMapVariantCode(unsigned short code) {
  // Variant forms that the character table holds under another character;
  // a substitute the table has no row for would lose the character, so the
  // character stays itself then.
  unsigned short mapped = MapVariant(code);
  return mapped == code || LookupUnicodeSymbol(mapped) != -1 ? mapped : code;
}

bool MlIsNaryForm(unsigned short code) {
  // The n-ary square cap U+2A05 is not among them: the program has no large
  // form of that sign, and the character is kept as itself.
  return code != MapVariant(code) && code >= 0x2A00 && code <= 0x2A06;
}

bool MlStatesNoLargeOperator(const CMlXMLNode& node) {
  return node.GetNodeType() == kMlXmlElementNode && node.GetNodeName() == "mo" && node.HasAttributes() &&
         node.GetAttribute("largeop") == "false";
}

CMlIntegral* MlNewIntegral(int type, const CMlIntegralEntry& row, const CMlXMLNode& sign) {
  const bool stretchy = !sign.IsNull() && sign.GetNodeType() == kMlXmlElementNode && sign.GetNodeName() == "mo" &&
                        sign.HasAttributes() && sign.GetAttribute("stretchy") == "true";
  if (stretchy && row.glyph_flag != 0 && (row.kind == 0 || row.kind == 1))
    return new CMlIntegral(type, false, row.kind + 1, row.count);
  return new CMlIntegral(type, row.glyph_flag != 0, row.kind, row.count);
}

int MlGetFenceType(const std::string& text, unsigned short code) {
  static const struct {
    const char* text;
    int id;
  } kBrackets[] = {{"(", 3}, {")", 4}, {"[", 5}, {"]", 6}, {"{", 7}, {"}", 8}, {"<", 9}, {">", 10}, {"|", 22}};
  for (const auto& b : kBrackets)
    if (text == b.text) return b.id;
  return LookupStretchyByUnicode(code);
}

bool MlFindAnnotation(const CMlXMLNode& node, const std::string& encoding, std::string* text) {
  if (node.GetNodeType() != kMlXmlElementNode) return false;
  if (node.GetNodeName() == "annotation") {
    if (node.GetAttribute("encoding") != encoding) return false;
    for (CMlXMLNode c = node.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
      if (c.GetNodeType() == kMlXmlTextNode) {
        *text = c.GetNodeValue();
        return true;
      }
    }
    return false;
  }
  for (CMlXMLNode c = node.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling())
    if (MlFindAnnotation(c, encoding, text)) return true;  // nesting bounded by the parse
  return false;
}

// ---- shared reader operations ----

bool CMlMathML::ReadChildNode(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t, int n) {
  CMlXMLNode node;
  if (!MlGetElementNode(first, n, &node)) {
    MissingChild();
    return false;
  }
  return ReadElement(node, a, t, nullptr, nullptr, false);
}

void CMlMathML::MissingChild() {
  const std::string element = element_ ? "The element <" + element_->GetNodeName() + ">" : "An element";
  const int held = element_ ? MlCountElementNodes(element_->GetFirstChild()) : 0;
  SetErrorWithReason(kMlIllegalMathML, "CMlMathML::ReadChildNode",
                     element + " holds too few child elements: " + std::to_string(held));
}

bool CMlMathML::ReadMSpace(const CMlXMLNode& node, CMlTemplate* t) {
  std::string width = node.GetAttribute("width");
  if (width.empty()) return true;
  int kind = LookupSpaceKindByWidth(width, frame_.Platform(), frame_.Version());
  // The fixed spaces the table gives only the other platform's reader
  // (points, quarter millimetres, sixteenths of an em) are written on every
  // platform: read back, not dropped.
  if (kind == -1) kind = LookupSpaceKindByWidth(width, 1, 65534);
  if (kind != -1) t->AddChild(new CMlSpace(kind));
  return true;
}

namespace {
// The nudge (in 32nds of a point) of a left padding in points ("4.6875pt",
// "-0.5pt"), as our writer gives a nudged token; false for any other text.
bool NudgeOfPadding(const std::string& text, int* nudge) {
  std::size_t n = text.size() > 2 && text.compare(text.size() - 2, 2, "pt") == 0 ? text.size() - 2 : 0;
  if (n == 0) return false;
  std::size_t i = text[0] == '-' ? 1 : 0, digits = 0;
  for (std::size_t k = i; k < n; ++k) {
    if (text[k] >= '0' && text[k] <= '9') ++digits;
    else if (text[k] != '.') return false;
  }
  if (digits == 0 || digits > 9) return false;
  const double points = qv::parse_double(text.substr(0, n).c_str());
  if (!(std::fabs(points) < 1e5)) return false;  // far off any page
  *nudge = static_cast<int>(std::lround(points * 32));
  return *nudge != 0;
}
}  // namespace

// The widths our writer gives a horizontal strut around one token (kinds 4
// to 6), and the left padding alone of a nudged token: read back onto the
// token, so neither is lost. Any other padding is read as its content.
bool CMlMathML::ReadMPadded(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  const std::string lspace = node.GetAttribute("lspace"), width = node.GetAttribute("width");
  // A phantom without width is the vertical phantom (TeX's \\vphantom).
  if ((width == "0" || width == "0em" || width == "0pt") && lspace.empty()) {
    const std::vector<CMlXMLNode> inner = MlElementNodes(node.GetFirstChild());
    if (inner.size() == 1 && inner[0].GetNodeName() == "mphantom") {
      CMlAttribute copy = a;
      ReadStyleAttributes(inner[0], &copy);
      auto* p = new CMlPhantom(CMlPhantom::kVertical);
      t->AddChild(p);
      p->SetAttribute(copy);
      return ReadChildren(inner[0], copy, p);
    }
  }
  int kind = 0, nudge = 0;
  if (lspace == ".5 width" && width == "2 width") kind = 4;
  else if (lspace.empty() && width == "2 width") kind = 5;
  else if (lspace == "1 width" && width.empty()) kind = 6;
  else if (width.empty() && node.GetAttribute("height").empty() && node.GetAttribute("depth").empty())
    NudgeOfPadding(lspace, &nudge);
  const int before = t->GetChildCount();
  if (!ReadChildren(node, a, t)) return false;
  // Letters of one run in several tokens (the writer gives each letter of
  // a run in an alphabet style its own) are nudged alike: they read back as
  // that run, which the nudge moves as a whole.
  if (nudge != 0 && t->GetChildCount() > before + 1) {
    for (int i = before; i < t->GetChildCount(); ++i)
      if (!dynamic_cast<CMlCharacter*>(t->GetChild(i))) return true;
    for (int i = before; i < t->GetChildCount(); ++i) t->GetChild(i)->Attribute().nudge_x = nudge;
    return true;
  }
  // A strut around a run of letters holds a token per letter: the run
  // reads back with its strut, which the first letter's character carries.
  if (kind != 0 && t->GetChildCount() > before + 1) {
    for (int i = before; i < t->GetChildCount(); ++i)
      if (!dynamic_cast<CMlCharacter*>(t->GetChild(i))) return true;
    static_cast<CMlCharacter*>(t->GetChild(before))->SetStrutKind(kind);
    return true;
  }
  if ((kind == 0 && nudge == 0) || MlCountElementNodes(node.GetFirstChild()) != 1 ||
      t->GetChildCount() != before + 1)
    return true;
  CMlBase* read = t->GetChild(before);
  if (nudge != 0) {
    if (dynamic_cast<CMlCharacter*>(read) || dynamic_cast<CMlSymbol*>(read) || dynamic_cast<CMlUnicode*>(read))
      read->Attribute().nudge_x = nudge;
    return true;
  }
  if (auto* c = dynamic_cast<CMlCharacter*>(read)) c->SetStrutKind(kind);
  else if (auto* s = dynamic_cast<CMlSymbol*>(read)) s->SetStrutKind(kind);
  else if (auto* u = dynamic_cast<CMlUnicode*>(read)) u->SetStrutKind(kind);
  return true;
}

bool CMlMathML::CreateSymbol(int id, const CMlAttribute& a, CMlTemplate* t) {
  CMlAttribute copy = a;
  if (copy.explicit_) {
    bool upper = IsUpperGreekSymbol(id), lower = IsLowerGreekSymbol(id);
    const CMlAttribute entry =
        AtScriptLevel(frame_.Style(upper ? kMlUpperGreekStyle : lower ? kMlLowerGreekStyle : kMlDefaultStyle));
    // A Greek letter keeps the slant it states: our writer says italic
    // where the letter is italic and nothing where an operator token holds
    // it upright, whichever its style's slant.
    if ((upper || lower) && copy.style_bits == -1 && operator_token_) copy.style_bits = 0;
    if (copy.MatchesStyle(entry) && !copy.size_stated) {
      copy.explicit_ = false;
    } else if (copy.size == entry.size && !copy.size_stated) {
      // Style bits stay as stated: unset bits read as plain (NormalizeStyle),
      // so an italic Greek letter with a colour or size would come back
      // upright.
      copy.size = -1;
    }
  }
  CMlSymbol* s = new CMlSymbol(id, 0);
  t->AddChild(s);
  s->SetAttribute(copy);
  return true;
}

CMlFence* CMlMathML::CreateFence(const std::string& open, const std::string& close, unsigned short open_code,
                                 unsigned short close_code, const CMlAttribute& a, CMlTemplate* t) {
  if (open.empty() && close.empty()) {
    const std::string element = element_ ? " of <" + element_->GetNodeName() + ">" : "";
    SetErrorWithReason(kMlIllegalMathML, "CMlMathML::CreateFence",
                       "The fence" + element + " has neither an opening nor a closing sign");
    return nullptr;
  }
  int open_id = open.empty() ? -1 : MlGetFenceType(open, open_code);
  int close_id = close.empty() ? -1 : MlGetFenceType(close, close_code);
  if ((!open.empty() && open_id == -1) || (!close.empty() && close_id == -1)) {
    const std::string& sign = !open.empty() && open_id == -1 ? open : close;
    const std::string element = element_ ? " of <" + element_->GetNodeName() + ">" : "";
    SetErrorWithReason(kMlIllegalMathML, "CMlMathML::CreateFence",
                       "The sign \"" + sign + "\"" + element + " is no fence sign the program draws");
    return nullptr;
  }
  int kind = open.empty() ? 2 : close.empty() ? 1 : 0;
  CMlFence* f = new CMlFence(kind, open_id, close_id);
  t->AddChild(f);
  f->SetAttribute(a);
  return f;
}

bool CMlMathML::GetDegreeValue(CMlXMLNode first, std::string* text) const {
  CMlXMLNode degree;
  if (MlFindElementByName(first, "degree", -1, &degree) == -1) return false;
  unsigned short code = 0;
  int count = 0;
  MlGetNodeText(degree, text, &code, &count);
  return true;
}

int CMlMathML::GetDomainOfApplicationValue(CMlXMLNode first, std::string* text) const {
  CMlXMLNode domain;
  int position = MlFindElementByName(first, "domainofapplication", -1, &domain);
  if (position == -1) return -1;
  unsigned short code = 0;
  int count = 0;
  MlGetNodeText(domain, text, &code, &count);
  return position;
}

int CMlMathML::ParseColor(const std::string& text) const {
  if (!text.empty() && text[0] == '#') {
    std::string hex = text.substr(1);
    std::size_t digits = 0;
    while (digits < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[digits]))) ++digits;
    if (digits == 0) return 0;
    // The short form "#RGB" stands for "#RRGGBB".
    if (digits == 3 && hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    unsigned v = 0;
    for (std::size_t i = 0; i < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[i])); ++i) {
      char c = hex[i];
      v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return static_cast<int>(v & 0xFFFFFF);
  }
  static const struct {
    int value;
    const char* name;
  } kColors[] = {{0x00FFFF, "aqua"},   {0x000000, "black"},  {0x0000FF, "blue"},   {0xFF00FF, "fuchsia"},
                 {0x808080, "gray"},   {0x008000, "green"},  {0x00FF00, "lime"},   {0x800000, "maroon"},
                 {0x000080, "navy"},   {0x808000, "olive"},  {0x800080, "purple"}, {0xFF0000, "red"},
                 {0xC0C0C0, "silver"}, {0x008080, "teal"},   {0xFFFFFF, "white"},  {0xFFFF00, "yellow"}};
  for (const auto& c : kColors)
    if (text == c.name) return c.value;
  return 0;
}

void CMlMathML::ParseMathSize(const std::string& text, CMlAttribute* a) const {
  std::size_t n = 0;
  while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.')) ++n;
  std::string number = text.substr(0, n);
  double value = qv::parse_double(number.c_str());
  std::string unit = text.substr(n);
  if (unit == "%") {
    // A share of the size in force; of the full size when none is set.
    if (a->size == -1) {
      a->size = frame_.FullSize();
      a->size_unit = frame_.FullSizeUnit();
    }
    a->size = value / 100 * a->size;
    return;
  }
  // QVF text holds sizes in points: lengths in other units are converted,
  // relative ones against the size in force. A size without a number (a
  // named size) or with a unit of no known length leaves the size alone.
  if (n == 0) return;
  const double current = a->size == -1 ? frame_.FullSize() : a->size;
  static const struct {
    const char* unit;
    double points;  // per unit; 0: times the size in force
  } kUnits[] = {{"", 1}, {"pt", 1}, {"px", 0.75}, {"in", 72}, {"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"pc", 12}};
  for (const auto& u : kUnits) {
    if (unit != u.unit) continue;
    a->size = value * u.points;
    a->size_unit = unit.empty() ? "" : "pt";
    return;
  }
  if (unit == "em" || unit == "ex") {
    a->size = value * current * (unit == "ex" ? 0.5 : 1.0);
    a->size_unit = "pt";
  }
}

bool CMlMathML::IsLevelSize(const std::string& text) const {
  if (script_level_ < 2) return false;
  double level = 0;
  std::string level_unit;
  if (!frame_.Preference()->GetFontSize(script_level_ == 2 ? 1 : 2, &level, &level_unit)) return false;
  std::size_t n = 0;
  while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.')) ++n;
  if (n == 0) return false;
  std::string unit = text.substr(n);
  // A size without a unit is in points.
  if (unit.empty()) unit = "pt";
  if (level_unit.empty()) level_unit = "pt";
  // The writer states sizes to a tenth.
  return unit == level_unit && std::fabs(qv::parse_double(text.substr(0, n).c_str()) - level) < 0.05;
}

bool CMlMathML::LevelPoints(int level, double* points) const {
  const int id = level <= 1 ? 0 : level == 2 ? 1 : 2;
  double value = 0;
  std::string unit;
  if (!frame_.Preference()->GetFontSize(id, &value, &unit)) return false;
  if (unit == "%") *points = value / 100 * frame_.FullSize();
  else if (unit == "pt") *points = value;
  else return false;
  return *points > 0;
}

CMlAttribute CMlMathML::ScriptAttribute(const CMlAttribute& a) const {
  if (a.size <= 0) return a;
  CMlAttribute scaled = a;
  // The equation's full size is the one the levels are set against: a
  // script at it is at its level's size, which it need not state.
  if (a.size == frame_.FullSize()) {
    scaled.size = -1;
    return scaled;
  }
  // A size the surroundings set (an mstyle's) shrinks as the settings'
  // script sizes do from one level to the next.
  double above = 0, below = 0;
  if (script_level_ > 2 || !LevelPoints(script_level_, &above) || !LevelPoints(script_level_ + 1, &below)) return a;
  scaled.size = a.size * below / above;
  return scaled;
}

CMlAttribute CMlMathML::AtScriptLevel(const CMlAttribute& entry) const {
  // In a script the size a character has by itself is the script's.
  double points = 0;
  if (script_level_ <= 1 || entry.size <= 0 || !LevelPoints(script_level_, &points)) return entry;
  CMlAttribute at = entry;
  at.size = points;
  return at;
}

CMlAttribute CMlMathML::Colored(const CMlAttribute& a, int rgb) {
  CMlAttribute c = a;
  c.color = rgb;
  c.color_index = frame_.Preference()->FindOrAddColor(rgb, true, frame_.Platform());
  return c;
}

void CMlMathML::ReadStyleAttributes(const CMlXMLNode& node, CMlAttribute* a) {
  if (!node.HasAttributes()) return;
  std::string v = node.GetAttribute("mathvariant");
  if (v == "bold-italic" || v == "sans-serif-bold-italic") a->style_bits = 6;
  else if (v == "bold" || v == "bold-fraktur" || v == "bold-script" || v == "bold-sans-serif") a->style_bits = 2;
  else if (v == "italic" || v == "sans-serif-italic") a->style_bits = 4;
  else if (v == "normal") a->style_bits = 0;
  v = node.GetAttribute("mathsize");
  if (!v.empty() && !IsLevelSize(v)) ParseMathSize(v, a);
  v = node.GetAttribute("mathcolor");
  if (!v.empty()) *a = Colored(*a, ParseColor(v));
  v = node.GetAttribute("fontsize");
  if (!v.empty()) ParseMathSize(v, a);
  std::string weight = node.GetAttribute("fontweight"), style = node.GetAttribute("fontstyle");
  if (!weight.empty() || !style.empty()) {
    if (weight == "bold" && style == "italic") a->style_bits = 6;
    else if (weight == "bold") a->style_bits = 2;
    else if (style == "italic") a->style_bits = 4;
    else if (weight == "normal" && style == "normal") a->style_bits = 0;
  }
  v = node.GetAttribute("color");
  if (!v.empty()) *a = Colored(*a, ParseColor(v));
  v = node.GetAttribute("fontfamily");
  if (!v.empty()) a->font_family = v;
}
