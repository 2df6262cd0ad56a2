/*
 * Writes a large operator, with its operand and limits, as MathML, Qvf, LaTeX, AsciiMath,
 * WolframAlpha text or speech. The template type decides which limits are written and whether they
 * stand beside the sign or above and below it, while the symbol id picks the operator's word from
 * one table shared by the text formats. Each generator asks the operand and limit boxes for their
 * text in the same format and joins the pieces around that word. Where a format has no word for
 * the operator, a warning is added and the format falls back in its own way.
 */
#include "convert/model/mlsum.h"

#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

namespace {
// The spellings of one operator, keyed by symbol id. An empty string means the format has no word
// for it, which the generators test before use; "knowledge" is the WolframAlpha word.
struct OperatorWords {
  int id;
  const char* latex;
  const char* asciimath;
  const char* knowledge;
  const char* speech;
};
const OperatorWords kOperators[] = {
    {450, "\\sum", "sum", "sum", "sum"},          {389, "\\prod", "prod", "prod", "product"},
    {145, "\\coprod", "", "", "coproduct"},       {84, "\\bigcap", "bigcap", "intersect", "intersection"},
    {86, "\\bigcup", "bigcup", "union", "union"}, {87, "\\bigodot", "", "", ""},
    {88, "\\bigoplus", "", "", ""},               {89, "\\bigotimes", "", "", ""},
    {90, "\\bigsqcup", "", "", ""},               {94, "\\biguplus", "", "", ""},
    {95, "\\bigvee", "", "", ""},                 {96, "\\bigwedge", "", "", ""},
};
// Gives null for an id outside the table, so callers test the pointer before they read a word.
const OperatorWords* op_words(int id) {
  for (const auto& w : kOperators)
    if (w.id == id) return &w;
  return nullptr;
}
}  // namespace

// All three boxes are made whatever the type is, so the generators use them without a null test; a
// limit the type lacks is simply not written.
CMlSum::CMlSum(int type, int symbol_id)
    : type_(type), symbol_(symbol_id) {
  operand_ = AddNewChild<CMlBox>();
  upper_ = AddNewChild<CMlBox>();
  lower_ = AddNewChild<CMlBox>();
}

// The operand keeps the operator's own level and the limits go one deeper. At level 0 the operand
// gets 0 and both limits 1, and the counter is back at 0 on return, which the caller's next
// element relies on.
void CMlSum::ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) {
  level_ = *level;
  operand_->ApplyLevelSize(level, s, su, ss, ssu);
  ++*level;
  upper_->ApplyLevelSize(level, s, su, ss, ssu);
  lower_->ApplyLevelSize(level, s, su, ss, ssu);
  --*level;
}

bool CMlSum::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                            const CMlMathMLExportOptions* o) {
  // The coproduct, intersection and union take the presentation branch below even when content
  // markup is asked for.
  if (o && o->content_markup && symbol_ != 145 && symbol_ != 84 && symbol_ != 86) {
    CMlXMLElement apply = AppendElement(doc, parent, "apply");
    AppendElement(doc, apply, symbol_ == 450 ? "sum" : "product");
    if (type_ == kTemplateOpSubBox || type_ == kTemplateOpSubSuperBox || type_ == kTemplateOpUnderBox ||
        type_ == kTemplateOpUnderOverBox) {
      CMlXMLElement low = AppendElement(doc, apply, "lowlimit");
      if (!lower_->GenerateMathML(doc, low, true, false, o)) return false;
      if (type_ == kTemplateOpSubSuperBox || type_ == kTemplateOpUnderOverBox) {
        CMlXMLElement up = AppendElement(doc, apply, "uplimit");
        if (!upper_->GenerateMathML(doc, up, true, false, o)) return false;
      }
    }
    if (type_ >= kTemplateOpBox && type_ <= kTemplateOpUnderOverBox)
      return operand_->GenerateMathML(doc, apply, true, true, o);
    return true;
  }
  std::string t = GetSymbolEntityText(symbol_, o ? o->entity_mode : 0);
  // "?" means the symbol has no text in this entity mode. The test comes before anything is
  // appended, so this failure leaves the parent as it was.
  if (t == "?") {
    SetError(kMlIllegalQvf, "CMlSum::GenerateMathML");
    return false;
  }
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement row = AppendElement(doc, c, "mrow");
  // Also guards the index into kNames below, which holds only for types 36 to 39.
  if (type_ < kTemplateOpBox || type_ > kTemplateOpUnderOverBox) return true;
  CMlXMLElement group = row;
  if (type_ != kTemplateOpBox) {
    static const char* const kNames[] = {"msub", "msubsup", "munder", "munderover"};
    // Type 36 is entry 0 (msub) and type 39 entry 3 (munderover). A bare operator gets no group,
    // and its sign goes straight into the row.
    group = AppendElement(doc, row, kNames[type_ - 36]);
  }
  CMlXMLElement mo = AppendElement(doc, group, "mo");
  AppendEntityText(t, doc, mo);
  // MathML tells the parts of a script element by position: sign, then lower limit, then upper.
  // The operand follows in the row, outside the group.
  if (type_ != kTemplateOpBox && !lower_->GenerateMathML(doc, group, false, true, o)) return false;
  if ((type_ == kTemplateOpSubSuperBox || type_ == kTemplateOpUnderOverBox) &&
      !upper_->GenerateMathML(doc, group, false, true, o))
    return false;
  return operand_->GenerateMathML(doc, row, false, true, o);
}

// Apart from attribute text, a sum of type 37 becomes \T(37){ operand, lower, upper, \L(450,1)}.
// The boxes are written in that order, not in the order the constructor adds them, and a limit the
// type lacks is left out altogether.
std::string CMlSum::GenerateQvf(const CMlImportOptions* o) {
  // Platform 1 from version 570 on gets a second number in the template's parentheses, as in
  // \T(37,0){.
  bool mac570 = o && o->platform == 1 && o->version >= 570;
  std::string s = "\\T";
  AppendMacQvfAttributeText(s, o);
  s += '(';
  MlAppendQvfNumber(s, type_);
  s += mac570 ? ",0){" : "){";
  operand_->AppendQvf(s, o);
  if (type_ != kTemplateOpBox) lower_->AppendQvf(s, o);
  if (type_ == kTemplateOpSubSuperBox || type_ == kTemplateOpUnderOverBox) upper_->AppendQvf(s, o);
  s += "\\L";
  AppendQvfAttributeText(s, o, 1, false);
  s += '(';
  MlAppendQvfNumber(s, symbol_);
  s += ",1)}";
  return s;
}

std::string CMlSum::GenerateLatex(const CMlLatexExportOptions* o) {
  const OperatorWords* w = op_words(symbol_);
  std::string op = w ? w->latex : "";
  std::string r = WrapLatexArgument(operand_->GenerateLatex(o), 1);
  std::string b = type_ >= kTemplateOpSubBox && type_ <= kTemplateOpUnderOverBox
                      ? WrapLatexArgument(lower_->GenerateLatex(o), 1)
                      : "";
  std::string a = type_ == kTemplateOpSubSuperBox || type_ == kTemplateOpUnderOverBox
                      ? WrapLatexArgument(upper_->GenerateLatex(o), 1)
                      : "";
  bool latex = o && (o->flavour == 0 || o->flavour == 1);
  std::string t;
  switch (type_) {
    case kTemplateOpBox: t = op + r; break;
    // \nolimits keeps the limits beside the sign even in display style, where TeX would otherwise
    // set them above and below a \mathop; the under types force the opposite with \limits.
    case kTemplateOpSubBox: t = "\\mathop{" + op + "}\\nolimits_" + b + r; break;
    case kTemplateOpSubSuperBox: t = "\\mathop{" + op + "}\\nolimits_" + b + "\\nolimits^" + a + r; break;
    case kTemplateOpUnderBox:
      t = latex ? "\\mathop{" + op + "}\\limits_" + b + r : "\\underset" + b + "{" + op + "}" + r;
      break;
    case kTemplateOpUnderOverBox:
      t = latex ? "\\mathop{" + op + "}\\limits_" + b + "\\limits^" + a + r
                : "\\underset" + b + "{\\overset" + a + "{" + op + "}}" + r;
      break;
    default: break;
  }
  return ApplyLatexStyle(t, o);
}

std::string CMlSum::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  // The table has no AsciiMath word for the coproduct either; testing it first only gives the
  // warning its own detail.
  if (symbol_ == 145) {
    AddWarning("The Equation was not converted", "co-product");
    return BoxesAsciiMath(o);
  }
  const OperatorWords* w = op_words(symbol_);
  // An operator AsciiMath has no word for is told, and its parts are kept.
  if (!w || !*w->asciimath) {
    AddWarning("The Equation was not converted", "large operator");
    return BoxesAsciiMath(o);
  }
  std::string n = w->asciimath;
  std::string r = operand_->GenerateAsciiMath(o);
  switch (type_) {
    case kTemplateOpBox: return n + r;
    case kTemplateOpSubBox:
    // The sub and under types are written alike, with "_" and "^", so the text does not keep the
    // difference between them.
    case kTemplateOpUnderBox: return n + "_" + AsciiMathArgument(lower_->GenerateAsciiMath(o)) + r;
    case kTemplateOpSubSuperBox:
    case kTemplateOpUnderOverBox: {
      // Kept in a variable because C++ does not fix the order in which the operands of + are
      // evaluated; this way the lower limit is always generated before the upper, along with any
      // warnings the two raise.
      std::string l = lower_->GenerateAsciiMath(o);
      return n + "_" + AsciiMathArgument(l) + "^" + AsciiMathArgument(upper_->GenerateAsciiMath(o)) + r;
    }
    default: return "";
  }
}

// Unlike AsciiMath, an operator without a word gives an empty text here, and its operand and
// limits are not written.
std::string CMlSum::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  if (symbol_ == 145) {
    AddWarning("The Equation was not converted", "co-product");
    return "";
  }
  const OperatorWords* w = op_words(symbol_);
  if (!w || !*w->knowledge) {
    AddWarning("The Equation was not converted", "large operator");
    return "";
  }
  std::string n = w->knowledge;
  std::string r = operand_->GenerateWolframAlpha(o);
  switch (type_) {
    case kTemplateOpBox: return n + r;
    case kTemplateOpSubBox:
    case kTemplateOpUnderBox:
      // With a lower limit alone the range is closed with infinity: a sum of x from i=1 reads "sum
      // x from i=1 to \[Infinity]", give or take blanks.
      return n + " " + r + " from " + TrimBlanks(lower_->GenerateWolframAlpha(o)) + " to " + "\\[Infinity]";
    case kTemplateOpSubSuperBox: {
      std::string l = lower_->GenerateWolframAlpha(o);
      return n + " " + r + " from " + TrimBlanks(l) + " to " + TrimBlanks(ParenthesizeText(upper_->GenerateWolframAlpha(o)));
    }
    case kTemplateOpUnderOverBox: {
      std::string l = lower_->GenerateWolframAlpha(o);
      return n + " " + r + " from " + TrimBlanks(l) + " to " + TrimBlanks(upper_->GenerateWolframAlpha(o));
    }
    default: return "";
  }
}

std::string CMlSum::GenerateSpeech(const CMlSpeechExportOptions* o) {
  const OperatorWords* w = op_words(symbol_);
  // An operator speech has no word for is told, and its parts are spoken.
  if (type_ < kTemplateOpBox || type_ > kTemplateOpUnderOverBox) {
    AddWarning("The Equation was not converted", "large operator");
    return BoxesSpeech(o);
  }
  std::string word = w && *w->speech ? std::string(w->speech) : std::string();
  if (word.empty()) {
    // Without a word of its own the operator is spoken as its sign is
    // ("symbol of bigoplus"), which reads back as that sign, before its
    // limits and operand: told, as it does not read back as the operator.
    word = GetSymbolSpeech(symbol_, GetSpeechSeparator(o));
    if (word == "?") {
      AddWarning("The Equation was not converted", "large operator");
      return BoxesSpeech(o);
    }
    AddWarning("The Equation was not converted", "large operator");
    word = PadSpeechWords(word, o, 0);
  }
  std::string s = operand_->GenerateSpeech(o);
  auto b = [&](const char* x) { return PadSpeechWords(x, o, 3); };
  // Closes the limits and adds the operand: the end words when all_end_clause is 1, otherwise, or
  // without options, a single comma. It reads s by reference, so the operand must be generated
  // before this is called.
  auto e = [&](const char* end_words) { return (o && o->all_end_clause == 1 ? b(end_words) : std::string(",")) + s; };
  switch (type_) {
    case kTemplateOpBox: return word + " " + s;
    case kTemplateOpSubBox: return word + b("sub") + lower_->GenerateSpeech(o) + e("end sub");
    case kTemplateOpSubSuperBox: {
      std::string l = lower_->GenerateSpeech(o);
      return word + b("sub") + l + b("super") + upper_->GenerateSpeech(o) + e("end subsuper");
    }
    case kTemplateOpUnderBox: return word + b("under") + lower_->GenerateSpeech(o) + e("end under");
    // Only the under-over type gets here, as types outside the range returned at the top.
    default: {
      std::string l = lower_->GenerateSpeech(o);
      return word + b("under") + l + b("over") + upper_->GenerateSpeech(o) + e("end underover");
    }
  }
}
