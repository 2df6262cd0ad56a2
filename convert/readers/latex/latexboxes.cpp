// Readers of fractions, roots, framed and invisible content, strike-throughs
// and horizontal and vertical spacing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mlspace.h"
#include "convert/model/mltables.h"
#include "convert/readers/latex/mllatex.h"
#include "core/cunit.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

namespace {

constexpr int kNegativeThinSpaceNudge = -55;  // a quarter of an em
// A length without a unit, or with what is no unit, moves nothing: TeX stops
// there, and a guess would move the next element by an unknown amount.
constexpr const char* kLengthNotRead = "The length was not read. Ignored.";

const LatexText& argument(const LatexToken& t, size_t i) {
  static const LatexText empty;
  return i < t.arguments.size() ? t.arguments[i] : empty;
}

// Nudges are 50 to the point.
constexpr long long kNudgesPerPoint = 50;
constexpr long long kMostNudge = static_cast<long long>(kMaxSettingPoints) * kNudgesPerPoint;

// A length times its unit factor, as a whole nudge, truncated toward zero and
// kept within the bound of a spacing.
int nudge_of(const std::string& number, const std::string& unit) {
  double v = qv::parse_double(number.c_str()) * GetLatexUnitFactor(unit);
  if (!(v > -static_cast<double>(kMostNudge))) return static_cast<int>(-kMostNudge);
  if (v > static_cast<double>(kMostNudge)) return static_cast<int>(kMostNudge);
  return static_cast<int>(std::trunc(v));
}

// The text of an argument without the braces around it.
std::string_view unbraced(std::string_view text) {
  text = CMlLatex::TrimmedPiece(text);
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = CMlLatex::TrimmedPiece(text.substr(1, text.size() - 2));
  return text;
}

}  // namespace

int BoundedLatexNudge(long long nudge) {
  return static_cast<int>(std::clamp(nudge, -kMostNudge, kMostNudge));
}

bool CMlLatex::ReadFraction(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  auto* f = new CMlFraction(token.text == "\\tfrac" ? kTemplateScriptVerticalFraction : kTemplateVerticalFraction, -1);
  parent->AddChild(f);
  f->SetAttribute(a);
  // A fraction's parts are set smaller than the fraction, "\\dfrac"'s too:
  // never in display style.
  return ReadSlotIn(PartStyle::kSmaller, argument(token, 0), a, f->GetNumerator(), level) &&
         ReadSlotIn(PartStyle::kSmaller, argument(token, 1), a, f->GetDenominator(), level);
}

bool CMlLatex::ReadStacked(std::string_view top, std::string_view bottom, bool bar, int left_id, int right_id,
                           const CMlAttribute& a, CMlTemplate* parent, int level) {
  CMlTemplate* into = parent;
  if (left_id >= 0 || right_id >= 0) {
    auto* fence = new CMlFence(left_id < 0    ? kTemplateRight
                               : right_id < 0 ? kTemplateLeft
                                              : kTemplateLeftRight,
                               left_id, right_id);
    parent->AddChild(fence);
    fence->SetAttribute(a);
    into = fence->GetBody();
  }
  auto* f = new CMlFraction(bar ? kTemplateVerticalFraction : kTemplateBuildrel, -1);
  into->AddChild(f);
  f->SetAttribute(a);
  return ReadSlotIn(PartStyle::kSmaller, top, a, f->GetNumerator(), level) &&
         ReadSlotIn(PartStyle::kSmaller, bottom, a, f->GetDenominator(), level);
}

bool CMlLatex::ReadBinom(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  if (token.text != "\\genfrac")
    return ReadStacked(argument(token, 0), argument(token, 1), false, kVariableLparen, kVariableRparen, a, parent,
                       level);
  // "\genfrac{left}{right}{rule thickness}{style}{top}{bottom}": a rule of
  // no thickness stacks the rows without a bar, an empty one is the bar of a
  // fraction.
  auto delimiter = [&](size_t i) {
    std::string d = TrimBlanks(argument(token, i));
    if (d.size() >= 2 && d.front() == '{' && d.back() == '}') d = TrimBlanks(d.substr(1, d.size() - 2));
    return d.empty() || d == "." ? -1 : GetLatexFenceType(d);
  };
  std::string thickness = TrimBlanks(argument(token, 2));
  if (thickness.size() >= 2 && thickness.front() == '{' && thickness.back() == '}')
    thickness = TrimBlanks(thickness.substr(1, thickness.size() - 2));
  const bool no_bar = !thickness.empty() && qv::parse_double(thickness.c_str()) == 0;
  return ReadStacked(argument(token, 4), argument(token, 5), !no_bar, delimiter(0),
                     delimiter(1), a, parent, level);
}

bool CMlLatex::ReadRootOf(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  auto* r = new CMlRoot(kTemplateRootOf);
  parent->AddChild(r);
  r->SetAttribute(a);
  return ReadSlotIn(PartStyle::kSmaller, argument(token, 0), a, r->GetIndex(), level) &&
         ReadSlot(token.options.empty() ? LatexText() : token.options[0], a, r->GetRadicand(), level);
}

bool CMlLatex::ReadOver(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // The rows stacked in parentheses, braces or brackets.
  if (token.text == "\\choose" || token.text == "\\brace" || token.text == "\\brack") {
    const int left = token.text == "\\choose"  ? kVariableLparen
                     : token.text == "\\brace" ? kVariableLbrace
                                                : kVariableLbracket;
    return ReadStacked(argument(token, 0), argument(token, 1), false, left, left + 1, a, parent, level);
  }
  CMlError* error = CMlError::GetInstance();
  int code = error->GetCode();
  std::string place = error->GetWhere();
  // The generalised fractions state their delimiters and their rule's
  // thickness first: "a \\abovewithdelims() 1pt b".
  const std::string_view name = token.text;
  const bool delimited = name.size() > 10 && name.substr(name.size() - 10) == "withdelims";
  const bool ruled = name.substr(0, 6) == "\\above";
  if (delimited || ruled) {
    std::string_view bottom = argument(token, 1);
    size_t p = 0;
    std::string left, right, number, unit;
    if (delimited && !(GetFenceCharacter(bottom, p, &left) && GetFenceCharacter(bottom, p, &right))) {
      left.clear();
      right.clear();
    }
    if (ruled && !GetSizeParameter(bottom, p, &number, &unit)) {
      if (code) error->Set(code, place);
      else error->Clear();
    }
    const bool bar = ruled ? qv::parse_double(number.c_str()) != 0 : name == "\\overwithdelims";
    auto id = [](const std::string& d) { return d.empty() || d == "." ? -1 : GetLatexFenceType(d); };
    return ReadStacked(argument(token, 0), bottom.substr(std::min(p, bottom.size())), bar, id(left), id(right), a,
                       parent, level);
  }
  auto* f = new CMlFraction(token.text == "\\atop" ? kTemplateBuildrel : kTemplateVerticalFraction, -1);
  parent->AddChild(f);
  f->SetAttribute(a);
  if (ReadSlotIn(PartStyle::kSmaller, argument(token, 0), a, f->GetNumerator(), level) &&
      ReadSlotIn(PartStyle::kSmaller, argument(token, 1), a, f->GetDenominator(), level))
    return true;
  // A failure that left no error of its own is told here.
  if (error->GetCode() == code && error->GetWhere() == place) SetError(kMlIllegalLatex, "CMlLatex::ReadOver");
  return false;
}

bool CMlLatex::ReadFBox(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  auto* b = new CMlTempBox(0);
  parent->AddChild(b);
  b->SetAttribute(a);
  // amsmath sets a box's formula in display style; "\\fbox" holds text,
  // whose formulas are in text style.
  if (token.text == "\\boxed") return ReadSlotIn(PartStyle::kDisplay, argument(token, 0), a, b->GetBody(), level);
  return ReadSlot(argument(token, 0), a, b->GetBody(), level);
}

bool CMlLatex::ReadRoot(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // "\\sqrt[]{x}" is how a root whose index is still empty is written: it
  // reads back as that root, not as a square root.
  const bool empty_index = token.kind == kLatexSqrt && token.options.empty() && token.empty_option;
  bool with_index = token.kind != kLatexSqrt || token.options.size() == 1 || empty_index;
  auto* r = new CMlRoot(with_index ? kTemplateRootOf : kTemplateSqrt);
  parent->AddChild(r);
  r->SetAttribute(a);
  if (token.kind == kLatexCubeRoot || token.kind == kLatexFourthRoot) {
    if (!CreateCharacter(token.kind == kLatexCubeRoot ? "3" : "4", a, r->GetIndex())) return false;
  } else if (with_index && !empty_index && !ReadSlotIn(PartStyle::kSmaller, token.options[0], a, r->GetIndex(), level)) {
    return false;
  }
  return ReadSlot(argument(token, 0), a, r->GetRadicand(), level);
}

bool CMlLatex::ReadPhantom(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // Room the size of the content, which nothing draws (the model has a
  // phantom of the whole content and one without width, not one without
  // height: "\\hphantom" takes the whole one's room).
  auto* p = new CMlPhantom(token.text == "\\vphantom" ? CMlPhantom::kVertical : CMlPhantom::kWhole);
  parent->AddChild(p);
  p->SetAttribute(a);
  return ReadExpression(argument(token, 0), a, p, level, false, false);
}

bool CMlLatex::ReadLap(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  std::string strike = TrimBlanks(argument(token, 0));
  std::string content = TrimBlanks(argument(token, 1));
  if (!content.empty() && content[0] == '{') {
    size_t p = 0;
    content = GetBracketGroup(2, content, p);
  }
  bool one_symbol = !content.empty() && (content[0] == '\\' ? LookupLatexSymbol(content) >= 0
                                                            : static_cast<size_t>(MlCharLength(content, 0)) == content.size());
  int symbol = strike == "{/}" ? kVariableSlash : (strike == "{--}" ? kVariableHorizontalLine : -1);
  if (!one_symbol || symbol < 0) {
    // Not the strike-through idiom: the overlap is lost, the content stays.
    Ignored(token.text);
    return ReadExpression(argument(token, 0), a, parent, level, false, false) &&
           ReadExpression(argument(token, 1), a, parent, level, false, false);
  }
  auto* t = new CMlThrough(symbol, -1);
  parent->AddChild(t);
  t->SetAttribute(a);
  return ReadSlot(content, a, t->GetBody(), level);
}

bool CMlLatex::ReadMSpace(const LatexToken& token, CMlTemplate* parent) {
  int kind = SpaceOf(token.text, frame_.Platform(), frame_.Version());
  if (kind < 0) {
    Ignored(token.text);
    return true;
  }
  parent->AddChild(new CMlSpace(kind));
  return true;
}

bool CMlLatex::ReadHSpace(const LatexToken& token, CMlTemplate* parent, int* pending_nudge) {
  *pending_nudge = 0;
  const LatexText& arg = argument(token, 0);
  int kind = SpaceOf("\\hspace" + arg, frame_.Platform(), frame_.Version());
  // A width the writer gives one of the program's fixed spaces reads back
  // as that space, also where this platform's table does not list it
  // (the point and millimetre spaces): else it would be dropped, or taken
  // for the nearest space of another width.
  if (kind < 0) kind = SpaceOf("\\hspace" + arg, frame_.Platform() == 0 ? 1 : 0, INT_MAX);
  if (kind < 0) {
    std::string number, unit;
    size_t p = 0;
    CMlError* error = CMlError::GetInstance();
    int code = error->GetCode();
    std::string place = error->GetWhere();
    // A length that is no number ("\fill", "\stretch{1}") or has no unit
    // of its own ("0.5\textwidth") is named and ignored.
    const std::string written = std::string(token.text) + std::string(arg);
    if (!GetSizeParameter(arg, p, &number, &unit)) {
      if (code) {
        error->Set(code, place);
      } else {
        error->Clear();
      }
      AddWarning(kLengthNotRead, written);
      return true;
    }
    if (!LengthReads(unit, written)) return true;
    // A width no fixed space has ("\hspace{1cm}", or one backwards) is the
    // room "\kern" and "\hskip" give: the next element moves by it.
    if (qv::parse_double(number.c_str()) >= 0)
      kind = LookupSpaceKindByLength(number, unit, frame_.Platform(), frame_.Version());
    if (kind < 0 && NudgeGate()) {
      *pending_nudge = nudge_of(number, unit);
      return true;
    }
  }
  if (kind < 0) {
    Ignored(token.text);
    return true;
  }
  parent->AddChild(new CMlSpace(kind));
  return true;
}

bool CMlLatex::NudgeGate() const {
  if (frame_.Platform() == 0) return frame_.Version() >= 370;
  if (frame_.Platform() == 1) return frame_.Version() >= 570;
  return true;
}

void CMlLatex::ReadNegativeThinSpace(const LatexToken& token, int* pending_nudge) {
  *pending_nudge = 0;
  if (!NudgeGate()) {
    Ignored(token.text);
    return;
  }
  *pending_nudge = kNegativeThinSpaceNudge;
}

bool CMlLatex::LengthReads(const std::string& unit, const std::string& written) {
  if (IsLatexUnit(unit)) return true;
  AddWarning(kLengthNotRead, written);
  return false;
}

void CMlLatex::ReadKern(const LatexToken& token, int* pending_nudge) {
  *pending_nudge = 0;
  if (token.options.size() < 2 || !NudgeGate()) {
    Ignored(token.text);
    return;
  }
  if (!LengthReads(token.options[1], token.text + token.options[0] + token.options[1])) return;
  *pending_nudge = nudge_of(token.options[0], token.options[1]);
}

void CMlLatex::ReadMuSpace(const LatexToken& token, int* pending_nudge) {
  *pending_nudge = 0;
  std::string number, unit;
  size_t p = 0;
  CMlError* error = CMlError::GetInstance();
  const int code = error->GetCode();
  const std::string place = error->GetWhere();
  const LatexText& arg = argument(token, 0);
  if (!NudgeGate()) {
    Ignored(token.text);
    return;
  }
  if (!GetSizeParameter(arg, p, &number, &unit)) {
    if (code) error->Set(code, place);
    else error->Clear();
    AddWarning(kLengthNotRead, std::string(token.text) + std::string(arg));
    return;
  }
  if (!LengthReads(unit, std::string(token.text) + std::string(arg))) return;
  *pending_nudge = nudge_of(number, unit);
}

bool CMlLatex::ReadCancel(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  const int stroke = token.text == "\\bcancel"   ? kVariableBackslash
                     : token.text == "\\xcancel" ? kVariableCross
                                                  : kVariableSlash;
  auto* t = new CMlThrough(stroke, -1);
  parent->AddChild(t);
  t->SetAttribute(a);
  return ReadSlot(argument(token, 0), a, t->GetBody(), level);
}

bool CMlLatex::ReadColorBox(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  Ignored(token.text);
  if (token.text != "\\fcolorbox") return ReadExpression(argument(token, 1), a, parent, level, false, false);
  // The frame stays: the equation has framed boxes.
  auto* b = new CMlTempBox(0);
  parent->AddChild(b);
  b->SetAttribute(a);
  return ReadSlot(argument(token, 2), a, b->GetBody(), level);
}

bool CMlLatex::RuleHasWidth(const LatexToken& token) {
  // "\\rule[raise]{width}{height}"; "\\vrule" states no width here.
  if (token.text != "\\rule") return true;
  const std::string_view width = unbraced(argument(token, 0));
  size_t digits = width.find_first_of("123456789");
  const size_t unit = width.find_first_not_of("+-0123456789. ");
  return digits != std::string_view::npos && (unit == std::string_view::npos || digits < unit);
}

bool CMlLatex::ReadTag(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // The equation has no number of its own to put at the margin, and no
  // numbers to refer to: the text the number or the label has, named in a
  // warning, in parentheses as LaTeX sets it ("\\tag*" without them).
  const bool warned = token.text != "\\thetag";
  if (warned) Ignored(token.text);
  const std::string_view label = unbraced(argument(token, 0));
  CMlAttribute upright = a;
  upright.style_bits = 1;
  upright.explicit_ = true;
  const bool parentheses = token.text != "\\tag*";
  if (parentheses && !CreateCharacter("(", a, parent)) return false;
  // A label's name is text; a tag's text is what it shows.
  const bool ok = token.text == "\\eqref" ? CreateCharacter(std::string(label), upright, parent)
                                           : ReadExpression(label, a, parent, level, false, false);
  return ok && (!parentheses || CreateCharacter(")", a, parent));
}

bool CMlLatex::ReadRaise(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  if (token.options.size() < 2) {
    Ignored(token.text);
    return true;
  }
  CMlAttribute moved = a;
  if (!NudgeGate()) {
    Ignored(token.text);
  } else if (LengthReads(token.options[1], token.text + token.options[0] + token.options[1])) {
    int v = nudge_of(token.options[0], token.options[1]);
    // Up is negative.
    moved.nudge_y = token.kind == kLatexRaise ? -v : v;
  }
  return ReadExpression(argument(token, 0), moved, parent, level, false, false);
}
