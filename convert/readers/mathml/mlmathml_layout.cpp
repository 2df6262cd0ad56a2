// Layout schemata: rows with their bracket pairs, style and phantom groups,
// fractions, roots, enclosures and fenced groups.
#include <algorithm>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mltables.h"
#include "convert/readers/mathml/mlmathml.h"

namespace {

bool IsOpening(const std::string& s) { return s == "(" || s == "[" || s == "{"; }
bool IsClosing(const std::string& s) { return s == ")" || s == "]" || s == "}"; }

// Template ids of the fractions and roots written here.
constexpr int kVerticalFraction = 6;
constexpr int kSlashFraction = 10;
constexpr int kBarlessFraction = 52;
constexpr int kLongDivision = 13;
constexpr int kSquareRoot = 11;
constexpr int kIndexRoot = 12;
constexpr int kSquareRootRtl = 61;
constexpr int kIndexRootRtl = 62;

}  // namespace

bool CMlMathML::ReadMRow(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  CMlXMLNode first = node.GetFirstChild();
  const bool rtl = node.GetAttribute("dir") == "rtl";
  // The element children, and the bracket operators among them by position
  // (1-based), collected once: rows may be long.
  std::vector<CMlXMLNode> elements = MlElementNodes(first);
  struct Bracket {
    int position;
    std::string text;
    unsigned short code;
  };
  std::vector<Bracket> brackets;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].GetNodeName() != "mo") continue;
    // A bracket that keeps its size is a character (a typed bracket); a
    // fence grows with its body.
    if (elements[i].HasAttributes() && elements[i].GetAttribute("stretchy") == "false") continue;
    Bracket b{static_cast<int>(i + 1), "", 0};
    int count = 0;
    MlGetNodeText(elements[i], &b.text, &b.code, &count);
    if (IsOpening(b.text) || IsClosing(b.text)) brackets.push_back(std::move(b));
  }
  if (brackets.empty()) return ReadNodeList(first, a, t, rtl);
  const int count = static_cast<int>(elements.size());
  const int n = static_cast<int>(brackets.size());
  auto read_range = [&](int from, int to, CMlTemplate* into) {
    for (int i = from; i <= to; ++i)
      if (!ReadElement(elements[i - 1], a, into, nullptr, nullptr, false)) return false;
    return true;
  };
  // Brackets pair with the next bracket, left to right, without nesting;
  // the elements between become a fence's body.
  int end = 0;
  for (int k = 1; k <= n; ++k) {
    const Bracket& b = brackets[k - 1];
    std::string open, close;
    unsigned short open_code = 0, close_code = 0;
    int body_from = end + 1, body_to = b.position - 1, q = b.position;
    if (IsOpening(b.text)) {
      if (!read_range(end + 1, b.position - 1, t)) return false;
      open = b.text;
      open_code = b.code;
      body_from = b.position + 1;
      if (k < n) {
        const Bracket& after = brackets[k];
        q = after.position;
        if (IsClosing(after.text)) {
          close = after.text;
          close_code = after.code;
          ++k;
        }
      } else {
        q = count + 1;
      }
      body_to = q - 1;
    } else {
      close = b.text;
      close_code = b.code;
    }
    if (body_from > body_to) {
      if (!open.empty() && !CreateCharacter(open, a, t)) return false;
      if (!close.empty() && !CreateCharacter(close, a, t)) return false;
    } else {
      CMlFence* f = CreateFence(open, close, open_code, close_code, a, t);
      if (!f || !read_range(body_from, body_to, f->GetBody())) return false;
    }
    end = q;
  }
  return read_range(end + 1, count, t);
}

bool CMlMathML::ReadMStyle(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool phantom) {
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  if (!phantom) return ReadChildren(node, copy, t);
  // Phantom content takes its room and shows nothing: the model's phantom,
  // which every writer writes as a phantom again (white content was set as
  // text by the writers of text).
  auto* p = new CMlPhantom(CMlPhantom::kWhole);
  t->AddChild(p);
  p->SetAttribute(copy);
  return ReadChildren(node, copy, p);
}

bool CMlMathML::ReadMFrac(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  const bool bevelled = node.GetAttribute("bevelled") == "true";
  const bool barless = node.HasAttribute("linethickness") && node.GetAttribute("linethickness") == "0";
  CMlFraction* f = new CMlFraction(bevelled ? kSlashFraction : barless ? kBarlessFraction : kVerticalFraction, -1);
  t->AddChild(f);
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  f->SetAttribute(copy);
  CMlXMLNode first = node.GetFirstChild();
  return ReadChildNode(first, copy, f->GetNumerator(), 1) && ReadChildNode(first, copy, f->GetDenominator(), 2);
}

bool CMlMathML::ReadMRoot(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool square, bool rtl) {
  int type = square ? (rtl ? kSquareRootRtl : kSquareRoot) : (rtl ? kIndexRootRtl : kIndexRoot);
  CMlRoot* r = new CMlRoot(type);
  t->AddChild(r);
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  r->SetAttribute(copy);
  CMlXMLNode first = node.GetFirstChild();
  if (square) {
    // msqrt is an inferred row: all its children are the radicand, and
    // none an empty one, as an empty mrow is.
    return ReadNodeList(first, copy, r->GetRadicand(), false);
  }
  return ReadChildNode(first, copy, r->GetRadicand(), 1) && ReadChildNode(first, copy, r->GetIndex(), 2);
}

bool CMlMathML::ReadMEnclose(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  std::string notation = node.GetAttribute("notation");
  struct Frame {
    const char* notation;
    int kind;  // 0 long division, 1 frame, 2 strike
    int code;
  } static const kFrames[] = {
      {"longdiv", 0, -1},
      {"box", 1, 0},
      {"left top", 1, 1},
      {"top left", 1, 1},
      {"actuarial", 1, 2},
      {"top right", 1, 2},
      {"right top", 1, 2},
      {"left bottom", 1, 3},
      {"bottom left", 1, 3},
      {"right bottom", 1, 4},
      {"bottom right", 1, 4},
      {"top bottom", 1, 5},
      {"bottom top", 1, 5},
      {"circle", 1, 7},
      {"roundedbox", 1, 10},
      {"updiagonalstrike downdiagonalstrike", 2, 37},
      {"downdiagonalstrike updiagonalstrike", 2, 37},
      {"updiagonalstrike", 2, 21},
      {"downdiagonalstrike", 2, 36},
      {"horizontalstrike", 2, 23},
      {"verticalstrike", 2, 22},
  };
  for (const Frame& f : kFrames) {
    if (notation != f.notation) continue;
    CMlTemplate* element = nullptr;
    CMlTemplate* box = nullptr;
    if (f.kind == 0) {
      auto* d = new CMlFraction(kLongDivision, -1);
      element = d;
      box = d->GetNumerator();
    } else if (f.kind == 1) {
      auto* b = new CMlTempBox(f.code);
      element = b;
      box = b->GetBody();
    } else {
      auto* s = new CMlThrough(f.code, -1);
      element = s;
      box = s->GetBody();
    }
    t->AddChild(element);
    element->SetAttribute(copy);
    return ReadChildren(node, copy, box);
  }
  return ReadChildren(node, copy, t);
}

bool CMlMathML::ReadMFenced(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  std::string open = "(", close = ")";
  unsigned short open_code = 0, close_code = 0;
  if (node.HasAttribute("open")) {
    open = node.GetAttribute("open");
    open_code = node.GetAttributeChar("open");
  }
  if (node.HasAttribute("close")) {
    close = node.GetAttribute("close");
    close_code = node.GetAttributeChar("close");
  }
  CMlXMLNode first = node.GetFirstChild();
  const int count = MlCountElementNodes(first);
  // One character a separator, blanks left out, in the attribute's own
  // text: a list of millions costs its length once (a string each cost
  // about 70 bytes a character).
  std::string separators = node.GetAttribute("separators");
  const bool stated = !separators.empty();
  separators.erase(std::remove(separators.begin(), separators.end(), ' '), separators.end());
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  if (open.empty() && close.empty() && stated && count == 2) {
    int bar = -1;
    if (!separators.empty() && separators[0] == '|') bar = 22;
    else if (node.GetAttributeChar("separators") == 0x2016) bar = 24;
    // Any other stretchy sign the middle bar can be (a triple bar, say), as
    // our writer writes it: refused, it failed the whole equation.
    else bar = LookupStretchyByUnicode(node.GetAttributeChar("separators"));
    if (bar > 0) {
      CMlMid* m = new CMlMid(bar);
      t->AddChild(m);
      m->SetAttribute(a);
      return ReadChildNode(first, a, m->GetLeftPart(), 1) && ReadChildNode(first, a, m->GetRightPart(), 2);
    }
  }
  // No fence at all: the children and their separators stand in the row.
  CMlTemplate* body = t;
  if (!open.empty() || !close.empty()) {
    CMlFence* f = CreateFence(open, close, open_code, close_code, copy, t);
    if (!f) return false;
    body = f->GetBody();
  }
  std::size_t i = 0;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    if (i > 0) {
      const char sep = separators.empty() ? ',' : separators[std::min(i - 1, separators.size() - 1)];
      if (!CreateCharacter(std::string(1, sep), a, body)) return false;
    }
    ++i;
    if (!ReadElement(c, copy, body, nullptr, nullptr, false)) return false;
  }
  return true;
}
