#include "convert/model/mlfence.h"

#include "convert/model/mlasciimathwords.h"
#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "core/kind_ids.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"

#include <string_view>

namespace {

struct DelimiterTexts {
  int id;
  const char* latex;
  const char* asciimath;
  const char* knowledge;
  const char* speech;
};

const DelimiterTexts kDelimiters[] = {
    {3, "(", "(", "(", "left parenthesis"},
    {4, ")", ")", ")", "right parenthesis"},
    {5, "[", "[", "[", "left bracket"},
    {6, "]", "]", "]", "right bracket"},
    {7, "\\{", "{", "{", "left brace"},
    {8, "\\}", "}", "}", "right brace"},
    {9, "\\langle", "langle", "\\[LeftAngleBracket]", "left anglebracket"},
    {10, "\\rangle", "rangle", "\\[RightAngleBracket]", "right anglebracket"},
    {11, "\\lfloor", "lfloor", "\\[LeftFloor]", "left bracket"},
    {12, "\\rfloor", "rfloor", "\\[RightFloor]", "right bracket"},
    {13, "\\lceil", "lceiling", "\\[LeftCeiling]", "left bracket"},
    {14, "\\rceil", "rceiling", "\\[RightCeiling]", "right bracket"},
    {22, "|", "|", "|", "vertical line"},
    // AsciiMath has brackets of its own for the corners; the double bar is
    // a norm's ("norm(x)", written whole below); a delimiter it has no
    // bracket for is its character inside an invisible bracket.
    {24, "\\|", "", "\\[DoubleVerticalbar]", "double vertical line"},
    {33, "[\\kern-0.15em\\left[", "", "\\[LeftDoubleBracket]", "left barred bracket"},
    {34, "]\\kern-0.15em\\right]", "", "\\[RightDoubleBracket]", "right barred bracket"},
    {39, "[", "", "[", "left bracket"},
    {40, "]", "", "]", "right bracket"},
    {57, "\\|", "", "", "triple vertical line"},
    {63, "[", "ulcorner", "[", "left bracket"},
    {64, "]", "urcorner", "]", "right bracket"},
    {65, "[", "llcorner", "[", "left bracket"},
    {66, "]", "lrcorner", "]", "right bracket"},
    {67, "[", "", "[", "left bracket"},
    {68, "]", "", "]", "right bracket"},
};

const DelimiterTexts* texts(int id) {
  for (const auto& d : kDelimiters)
    if (d.id == id) return &d;
  return nullptr;
}

std::string latex_of(int id, int flavour) {
  if (flavour == 2 && id == kVariableLbbracket) return "[\\!\\left[";
  if (flavour == 2 && id == kVariableRbbracket) return "]\\!\\right]";
  const DelimiterTexts* d = texts(id);
  return d ? d->latex : "";
}
// The AsciiMath bracket of a delimiter on the opening or closing side; ""
// where AsciiMath has none there (a closing corner cannot open a group).
std::string ascii_of(int id, bool opening) {
  const DelimiterTexts* d = texts(id);
  if (!d) return "";
  for (const char* bracket : opening ? kAsciiMathLeftDelimiters : kAsciiMathRightDelimiters)
    if (std::string_view(d->asciimath) == bracket) return d->asciimath;
  return "";
}
// Whether an element is written in no bracket of AsciiMath: only boxes
// between it and the equation.
bool stands_outside_groups(const CMlBase* e) {
  for (const CMlBase* p = e->GetParent(); p; p = p->GetParent())
    if (p->GetKind() != kMlKindBox && p->GetKind() != kMlKindRoot) return false;
  return true;
}
// What keeps a bracket's body from being read as the rows of a matrix
// where it would be (brackets in a bracket, "((a,b))" or "[(x),(y)]"): an
// empty invisible group after the last row, which neither this program's
// reader nor standard AsciiMath takes as a row. "" where none is needed.
std::string rows_kept_apart(std::string_view body, std::string_view open, std::string_view close) {
  AsciiMathRows rows;
  return AsciiMathRowsOf(body, AsciiMathRowsContextOf(open, close), &rows) ? "{::}" : "";
}
std::string knowledge_of(int id) {
  const DelimiterTexts* d = texts(id);
  return d ? d->knowledge : "";
}
std::string speech_of(int id) {
  const DelimiterTexts* d = texts(id);
  return d ? d->speech : "";
}

std::string mathml_of(int id, int entity_mode) {
  static const char kChars[] = "()[]{}";
  if (id >= kVariableLparen && id <= kVariableRbrace) return std::string(1, kChars[id - kVariableLparen]);
  if (id == kVariableVerticalLine || id == kVariableVerticalTripleLine) return "|";
  return MlStretchyAttributeText(id, entity_mode, "fence");
}

}  // namespace

std::string MlStretchyAttributeText(int variable_id, int entity_mode, const char* what) {
  std::string e = GetStretchyEntityText(variable_id, entity_mode);
  if (e == "?" || e.empty()) {
    // No spelling: a plain "?" (never "&?;") and the warning unsupported
    // symbols get.
    AddWarningNumber("The Symbol is not supported. Converted to '?'", variable_id);
    (void)what;
    return "?";
  }
  return "&" + e + ";";
}

CMlFence::CMlFence(int type, int open_id, int close_id) : type_(type), open_(open_id), close_(close_id) {
  kind_ = kMlKindFence;
  body_ = AddNewChild<CMlBox>();
}

bool CMlFence::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                              const CMlMathMLExportOptions* o) {
  int mode = o ? o->entity_mode : 0;
  std::string open = type_ == kTemplateLeftRight || type_ == kTemplateLeft ? mathml_of(open_, mode) : "";
  std::string close = type_ == kTemplateLeftRight || type_ == kTemplateRight ? mathml_of(close_, mode) : "";
  CMlXMLElement container = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement f = AppendElement(doc, container, "mfenced");
  f.SetAttribute("open", open);
  f.SetAttribute("close", close);
  return GenerateChildrenMathML(doc, f, false, true, o);
}

std::string CMlFence::GenerateQvf(const CMlImportOptions* o) {
  std::string s;
  AppendQvf(s, o);
  return s;
}

// Written straight into the row's text, as the characters are.
void CMlFence::AppendQvf(std::string& s, const CMlImportOptions* o) {
  const size_t start = s.size();
  s += "\\T";
  AppendMacQvfAttributeText(s, o);
  s += '(';
  MlAppendQvfNumber(s, type_);
  s += ",3){";
  body_->AppendQvf(s, o);
  // A side with an attribute of its own writes it; else the fence's.
  auto side = [&](bool own, const CMlAttribute& attribute, int delimiter) {
    s += "\\V";
    if (own) {
      AppendQvfAttributeTextOf(s, o, attribute, 0, true);
    } else {
      AppendQvfAttributeText(s, o, 1, true);
    }
    s += '(';
    MlAppendQvfNumber(s, delimiter);
    s += ')';
  };
  if (type_ == kTemplateLeftRight || type_ == 1) side(open_attr_set_, open_attr_, open_);
  if (type_ == kTemplateLeftRight || type_ == 2) side(close_attr_set_, close_attr_, close_);
  // Another kind writes nothing (its content is still walked).
  if (type_ != kTemplateLeftRight && type_ != 1 && type_ != 2) {
    s.resize(start);
    return;
  }
  s += '}';
}

std::string CMlFence::GenerateLatex(const CMlLatexExportOptions* o) {
  int flavour = o ? o->flavour : 0;
  std::string open = type_ == kTemplateLeftRight || type_ == kTemplateLeft ? latex_of(open_, flavour) : ".";
  std::string close = type_ == kTemplateLeftRight || type_ == kTemplateRight ? latex_of(close_, flavour) : ".";
  std::string comment;
  if (open.empty() || close.empty()) {
    // A side LaTeX has no delimiter for is left open; the body is written.
    AddWarning("The Equation was not converted", "fence");
    if (o && o->warning_comment == 1) comment = MakeLatexComment("The Equation was not converted", "fence", o->line_end);
    if (open.empty()) open = ".";
    if (close.empty()) close = ".";
  }
  // A double bracket is drawn as two brackets, the inner one a "\left" or
  // "\right" of its own; the other side gets an invisible partner for each
  // such word, so that every "\left" meets its "\right" (the inner pair
  // innermost). A bracket of either hand may stand on either side: its inner
  // word is the side's own.
  auto inner_word = [](std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  open = inner_word(open, "\\right", "\\left");
  close = inner_word(close, "\\left", "\\right");
  auto count = [](const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
  };
  const int inner_lefts = count(open, "\\left"), inner_rights = count(close, "\\right");
  std::string before, after;
  for (int i = inner_rights; i < inner_lefts; ++i) after += "\\right.";
  for (int i = inner_lefts; i < inner_rights; ++i) before += "\\left.";
  return comment +
         ApplyLatexStyle("\\left" + open + before + WrapLatexArgument(body_->GenerateLatex(o), 1) + after + "\\right" + close,
                         o);
}

std::string CMlFence::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  if (type_ == kTemplateLeftRight && open_ == kVariableVerticalDoubleLine && close_ == kVariableVerticalDoubleLine) {
    // Double bars on both sides are a norm, AsciiMath's one way to set them.
    std::string body = body_->GenerateAsciiMath(o);
    body += rows_kept_apart(body, "(", ")");
    return " norm(" + body + ") ";
  }
  std::string open = type_ == kTemplateLeftRight || type_ == kTemplateLeft ? ascii_of(open_, true) : "{:";
  std::string close = type_ == kTemplateLeftRight || type_ == kTemplateRight ? ascii_of(close_, false) : ":}";
  if (open.empty() || close.empty()) {
    // A side without an AsciiMath bracket becomes an invisible one, with
    // the delimiter's character (where it has one) inside it, a sign that
    // reads back beside the body (and a script after the fence on all).
    AddWarning("The Equation was not converted", "fence");
    auto character = [](int id) {
      std::string c;
      const int code_point = GetStretchyCodePoint(id);
      if (code_point >= 0x80) qv::append_utf8(c, static_cast<char32_t>(code_point));
      return c;
    };
    if (open.empty()) open = "{:" + character(open_);
    if (close.empty()) close = character(close_) + ":}";
  }
  // A bar with no bar to pair with closes the group it stands in ("(|x])"
  // reads as "(|" and stray brackets): only outside every group does it
  // open a fence of its own.
  if (open == "|" && close != "|" && !stands_outside_groups(this)) AddWarning("The Equation was not converted", "fence");
  std::string body = body_->GenerateAsciiMath(o);
  body += rows_kept_apart(body, open, close);
  return open + body + close;
}

std::string CMlFence::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  std::string b = body_->GenerateWolframAlpha(o);
  if (open_ == kVariableLfloor && close_ == kVariableRfloor) return "Floor[" + b + "]";
  if (open_ == kVariableLceil && close_ == kVariableRceil) return "Ceiling[" + b + "]";
  if (open_ == kVariableLangle && close_ == kVariableRangle) return "AngleBracket[" + b + "]";
  if (open_ == kVariableVerticalDoubleLine && close_ == kVariableVerticalDoubleLine)
    return "DoubleBracketingBar[" + b + "]";
  std::string open = type_ == kTemplateLeftRight || type_ == kTemplateLeft ? knowledge_of(open_) : " ";
  std::string close = type_ == kTemplateLeftRight || type_ == kTemplateRight ? knowledge_of(close_) : " ";
  if (open.empty() || close.empty()) {
    AddWarning("The Equation was not converted", "fence");
    return "";
  }
  return open + b + close;
}

std::string CMlFence::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string open, close;
  if (type_ == kTemplateLeftRight || type_ == kTemplateLeft) {
    open = speech_of(open_);
    if (open.empty()) {
      AddWarning("The Equation was not converted", "fence");
      return BoxesSpeech(o);
    }
    open = PadSpeechWords(open, o, 2);
  }
  if (type_ == kTemplateLeftRight || type_ == kTemplateRight) {
    close = speech_of(close_);
    if (close.empty()) {
      AddWarning("The Equation was not converted", "fence");
      return BoxesSpeech(o);
    }
    close = PadSpeechWords(close, o, 1);
  }
  std::string r = PadSpeechWords("open", o, 2) + open + body_->GenerateSpeech(o) + close;
  return r + (o && o->all_end_clause == 1 ? PadSpeechWords("close", o, 1) : ",");
}

CMlMid::CMlMid(int bar_id) : bar_(bar_id) {
  left_ = AddNewChild<CMlBox>();
  right_ = AddNewChild<CMlBox>();
}

bool CMlMid::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                            const CMlMathMLExportOptions* o) {
  CMlXMLElement container = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement f = AppendElement(doc, container, "mfenced");
  f.SetAttribute("open", "");
  f.SetAttribute("close", "");
  f.SetAttribute("separators", MlStretchyAttributeText(bar_, o ? o->entity_mode : 0, "mid"));
  return left_->GenerateMathML(doc, f, false, true, o) && right_->GenerateMathML(doc, f, false, true, o);
}

std::string CMlMid::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, 5);
  left_->AppendQvf(s, o);
  right_->AppendQvf(s, o);
  AppendQvfTemplateClosing(s, o, bar_);
  return s;
}

std::string CMlMid::GenerateLatex(const CMlLatexExportOptions* o) {
  std::string bar = bar_ == kVariableVerticalLine ? "\\vert" : (bar_ == kVariableVerticalDoubleLine ? "\\Vert" : "");
  return ApplyLatexStyle(WrapLatexArgument(left_->GenerateLatex(o), 1) + bar + WrapLatexArgument(right_->GenerateLatex(o), 1), o);
}

std::string CMlMid::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  std::string l = left_->GenerateAsciiMath(o), r = right_->GenerateAsciiMath(o);
  if (bar_ == kVariableVerticalLine) return l + "|" + r;
  if (bar_ == kVariableVerticalDoubleLine) {
    AddWarning("The Equation was not converted", "mid");
    return l + " " + r;
  }
  return l + r;
}

std::string CMlMid::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) {
  AddWarning("The Equation was not converted", "mid");
  return "";
}

std::string CMlMid::GenerateSpeech(const CMlSpeechExportOptions* o) {
  AddWarning("The Equation was not converted", "mid");
  return BoxesSpeech(o);
}
