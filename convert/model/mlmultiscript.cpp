#include "convert/model/mlmultiscript.h"

#include <vector>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlsymbol.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

namespace {

// Whether an element's AsciiMath ends in a script, where the reader joins
// or refuses a script written next: an operator's limits with a lower one
// ("sum_(i)^(n)", "int_(a)"), or an operand or integrand that ends so
// ("int b^2").
bool ends_in_script(const CMlBase* e) {
  auto box_ends_in_script = [](const CMlBox* b) {
    return b->GetChildCount() > 0 && ends_in_script(b->GetChild(b->GetChildCount() - 1));
  };
  if (const auto* box = dynamic_cast<const CMlBox*>(e)) return box_ends_in_script(box);
  if (const auto* s = dynamic_cast<const CMlScript*>(e))
    return s->GetType() == kTemplateOpSub || s->GetType() == kTemplateOpSubSuper;
  if (const auto* m = dynamic_cast<const CMlMultiScript*>(e)) return m->GetPostCount() > 0;
  if (const auto* s = dynamic_cast<const CMlSum*>(e))
    return s->GetOperand()->GetChildCount() == 0 ? s->GetType() != kTemplateOpBox : box_ends_in_script(s->GetOperand());
  if (const auto* i = dynamic_cast<const CMlIntegral*>(e))
    return i->GetIntegrand()->GetChildCount() == 0 ? i->GetType() != kTemplateIntBox
                                                   : box_ends_in_script(i->GetIntegrand());
  return false;
}

// Whether an element's AsciiMath ends in a fraction's denominator: a
// fraction, or a box, a large operator or an integral whose last part is one.
bool ends_in_fraction(const CMlBase* e) {
  auto box_ends_in_fraction = [](const CMlBox* b) {
    return b->GetChildCount() > 0 && ends_in_fraction(b->GetChild(b->GetChildCount() - 1));
  };
  if (e->GetKind() == kMlKindFraction) return true;
  if (const auto* box = dynamic_cast<const CMlBox*>(e)) return box_ends_in_fraction(box);
  if (const auto* s = dynamic_cast<const CMlSum*>(e)) return box_ends_in_fraction(s->GetOperand());
  if (const auto* i = dynamic_cast<const CMlIntegral*>(e)) return box_ends_in_fraction(i->GetIntegrand());
  return false;
}

}  // namespace

std::string MlAsciiMathScriptBase(const CMlBase* base, std::string written) {
  return ends_in_fraction(base) ? "{:" + written + ":}" : written;
}

CMlMultiScript::CMlMultiScript(int pre_count, int post_count)
    : pre_count_(pre_count < 0 ? 0 : pre_count), post_count_(post_count < 0 ? 0 : post_count) {
  kind_ = kMlKindMultiScript;
  if (pre_count_ + post_count_ > 1) more_types_ = std::make_unique<int[]>(pre_count_ + post_count_);
  const int boxes = 1 + 2 * (pre_count_ + post_count_);
  ReserveChildren(boxes);
  for (int i = 0; i < boxes; ++i) AddChild(new CMlBox());
}

void CMlMultiScript::SetPreScriptType(int i, int type) {
  if (i >= 0 && i < pre_count_) Type(i) = type;
}
void CMlMultiScript::SetPostScriptType(int i, int type) {
  if (i >= 0 && i < post_count_) Type(pre_count_ + i) = type;
}

void CMlMultiScript::ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) {
  level_ = *level;
  Base()->ApplyLevelSize(level, s, su, ss, ssu);
  ++*level;
  for (int i = 0; i < pre_count_; ++i) {
    PreSub(i)->ApplyLevelSize(level, s, su, ss, ssu);
    PreSup(i)->ApplyLevelSize(level, s, su, ss, ssu);
  }
  for (int i = 0; i < post_count_; ++i) {
    PostSub(i)->ApplyLevelSize(level, s, su, ss, ssu);
    PostSup(i)->ApplyLevelSize(level, s, su, ss, ssu);
  }
  --*level;
}

CMlCharacter* CMlMultiScript::SplitBase() const {
  if (Base()->GetChildCount() != 1 || Base()->GetChild(0)->GetKind() != kMlKindCharacter) return nullptr;
  auto* ch = static_cast<CMlCharacter*>(Base()->GetChild(0));
  if (pre_count_ > 0 && ch->WritesLetterTokens()) return nullptr;
  return ch->WritesSeveralTokens() && !ch->IsWide() ? ch : nullptr;
}

bool CMlMultiScript::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                    const CMlMathMLExportOptions* o) {
  CMlXMLElement c = AppendSemanticsWrapper(semantics, doc, parent);
  // Letters of an alphabet style are a token each: the scripts go on the
  // last one and the others stand before it, as the scripts of a run sit on
  // its end (a row as the base would read back as an operator).
  CMlCharacter* split = SplitBase();
  CMlCharacter* whole = nullptr;
  // Italic letters with scripts in front of them stay one token, the base
  // of all the scripts, as the editor sets them.
  if (!split && pre_count_ > 0 && Base()->GetChildCount() == 1 && Base()->GetChild(0)->GetKind() == kMlKindCharacter) {
    auto* ch = static_cast<CMlCharacter*>(Base()->GetChild(0));
    if (ch->WritesLetterTokens()) whole = ch;
  }
  struct OneToken {
    CMlCharacter* c;
    explicit OneToken(CMlCharacter* ch) : c(ch) {
      if (c) c->SetOneToken(true);
    }
    ~OneToken() {
      if (c) c->SetOneToken(false);
    }
  } one_token(whole);
  if (split && !split->GenerateMathMLOf(split->GetText().substr(0, split->GetText().size() - 1), doc, c, false, false, o))
    return false;
  auto box = [&](CMlBox* b, CMlXMLElement& into) {
    // Scripts with nothing to stand on stand on an empty row.
    if (b == Base() && b->GetChildCount() == 0) {
      AppendElement(doc, into, "mrow");
      return true;
    }
    if (b == Base() && split)
      return split->GenerateMathMLOf(split->GetText().substr(split->GetText().size() - 1), doc, into, false, false, o);
    return b->GenerateMathML(doc, into, false, true, o);
  };
  if (Simple()) {
    int t = Type(pre_count_ + 0);
    if (t != kTemplateSubscriptSuperscript && t != kTemplateSubscript && t != kTemplateSuperscript) return true;
    CMlXMLElement e = AppendElement(
        doc, c, t == kTemplateSubscriptSuperscript ? "msubsup" : (t == kTemplateSubscript ? "msub" : "msup"));
    if (!box(Base(), e)) return false;
    if (t != kTemplateSuperscript && !box(PostSub(0), e)) return false;
    return t == kTemplateSubscript || box(PostSup(0), e);
  }
  CMlXMLElement e = AppendElement(doc, c, "mmultiscripts");
  if (!box(Base(), e)) return false;
  auto pair = [&](int type, int both, int sub_only, int sup_only, CMlBox* sub, CMlBox* sup) {
    if (type == both) return box(sub, e) && box(sup, e);
    if (type == sub_only) {
      if (!box(sub, e)) return false;
      AppendElement(doc, e, "none");
      return true;
    }
    if (type == sup_only) {
      AppendElement(doc, e, "none");
      return box(sup, e);
    }
    return true;
  };
  for (int i = 0; i < post_count_; ++i)
    if (!pair(Type(pre_count_ + i), 15, 16, 17, PostSub(i), PostSup(i))) return false;
  if (pre_count_ >= 1) {
    AppendElement(doc, e, "mprescripts");
    for (int i = 0; i < pre_count_; ++i)
      if (!pair(Type(i), 18, 19, 20, PreSub(i), PreSup(i))) return false;
  }
  return true;
}

std::string CMlMultiScript::GenerateQvf(const CMlImportOptions* o) {
  std::string s;
  AppendQvf(s, o);
  return s;
}

// Written straight into the row's text, as the characters are.
void CMlMultiScript::AppendQvf(std::string& s, const CMlImportOptions* o) {
  auto head = [&](int type) {
    s += "\\T";
    AppendMacQvfAttributeText(s, o);
    s += '(';
    MlAppendQvfNumber(s, type);
    s += "){";
  };
  for (int i = 0; i < pre_count_; ++i) {
    int t = Type(i);
    head(t);
    if (t == kTemplateLsubscriptLsuperscript || t == kTemplateLsubscript) PreSub(i)->AppendQvf(s, o);
    if (t != kTemplateLsubscript) PreSup(i)->AppendQvf(s, o);
    s += '}';
  }
  // The base's row without its "\B{" and "}"; a base that is a box of its
  // own (a group of several atoms) stays that box, the atom the script
  // hangs on.
  const size_t at = s.size();
  Base()->AppendQvf(s, o);
  const bool boxed = Base()->GetChildCount() == 1 && Base()->GetChild(0)->GetKind() == kMlKindBox;
  if (boxed) {
    // (written bare by its box: "\B{...}")
  } else if (s.size() - at >= 4) {
    s.pop_back();
    s.erase(at, 3);
  } else {
    s.resize(at);
  }
  for (int i = 0; i < post_count_; ++i) {
    int t = Type(pre_count_ + i);
    head(t);
    if (t == kTemplateSubscriptSuperscript || t == kTemplateSubscript) PostSub(i)->AppendQvf(s, o);
    if (t != kTemplateSubscript) PostSup(i)->AppendQvf(s, o);
    s += '}';
  }
}

int CMlMultiScript::LeadingBasePrimes() const {
  if (pre_count_ > 0) return 0;
  const int count = Base()->GetChildCount();
  int k = 0;
  while (k < count && Base()->GetChild(k)->GetKind() == kMlKindSymbol &&
         MlPrimeStrokes(static_cast<const CMlSymbol*>(Base()->GetChild(k))->GetSymbolId()) > 0)
    ++k;
  return k < count ? k : 0;
}

std::string CMlMultiScript::GenerateLatex(const CMlLatexExportOptions* o) { return GenerateLatexFrom(o, 0); }

std::string CMlMultiScript::GenerateLatexFrom(const CMlLatexExportOptions* o, int base_from) {
  auto w = [&](CMlBox* b) {
    if (b == Base() && base_from > 0)
      return WrapLatexArgument(b->ApplyLatexStyle(b->ChildrenLatex(o, static_cast<size_t>(base_from)), o), 1);
    return WrapLatexArgument(b->GenerateLatex(o), 1);
  };
  std::string t;
  for (int i = 0; i < pre_count_; ++i) {
    switch (Type(i)) {
      case kTemplateLsubscriptLsuperscript: {
        std::string sub = w(PreSub(i));
        t += "{}_" + sub + "^" + w(PreSup(i));
        break;
      }
      case kTemplateLsubscript: t += "{}_" + w(PreSub(i)); break;
      case kTemplateLsuperscript: t += "{}^" + w(PreSup(i)); break;
      default: break;
    }
  }
  std::string g = w(Base());
  // Left scripts with nothing after them need no empty group to stand on.
  if (post_count_ == 0 && (Base()->GetChildCount() > 0 || pre_count_ == 0)) t += g;
  for (int i = 0; i < post_count_; ++i) {
    std::string head = i == 0 ? g : "{}";
    switch (Type(pre_count_ + i)) {
      case kTemplateSubscriptSuperscript: {
        std::string sub = w(PostSub(i));
        t += head + "_" + sub + "^" + w(PostSup(i));
        break;
      }
      case kTemplateSubscript: t += head + "_" + w(PostSub(i)); break;
      case kTemplateSuperscript: t += head + "^" + w(PostSup(i)); break;
      default: break;
    }
  }
  return ApplyLatexStyle(t, o);
}

std::string CMlMultiScript::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  auto p = [&](CMlBox* b) { return AsciiMathArgument(b->GenerateAsciiMath(o)); };
  std::string t;
  for (int i = 0; i < pre_count_; ++i) {
    switch (Type(i)) {
      case kTemplateLsubscriptLsuperscript: {
        std::string sub = p(PreSub(i));
        t += "{::}_" + sub + "^" + p(PreSup(i));
        break;
      }
      case kTemplateLsubscript: t += "{::}_" + p(PreSub(i)); break;
      case kTemplateLsuperscript: t += "{::}^" + p(PreSup(i)); break;
      default: break;
    }
  }
  std::string b = Base()->GenerateAsciiMath(o);
  if (b.find_first_not_of(' ') == std::string::npos && post_count_ > 0) b = "{::}";
  // After an operator's lower limit the reader takes no further script
  // ("sum_(i)^(n)^2" loses the 2), and after a script it joins the two
  // ("int b^2_(d)" is a subscript and a superscript on b): the script
  // stands on an invisible group.
  else if (post_count_ > 0 && ends_in_script(Base()))
    b += "{::}";
  else if (post_count_ > 0)
    b = MlAsciiMathScriptBase(Base(), std::move(b));
  if (post_count_ == 0) t += b;
  for (int i = 0; i < post_count_; ++i) {
    // A later script stands on an invisible group ("{}" would be braces).
    std::string head = i == 0 ? b : "{::}";
    switch (Type(pre_count_ + i)) {
      case kTemplateSubscriptSuperscript: {
        std::string sub = p(PostSub(i));
        t += head + "_" + sub + "^" + p(PostSup(i));
        break;
      }
      case kTemplateSubscript: t += head + "_" + p(PostSub(i)); break;
      case kTemplateSuperscript: t += head + "^" + p(PostSup(i)); break;
      default: break;
    }
  }
  return t;
}

std::string CMlMultiScript::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  if (!Simple()) {
    AddWarning("The Equation was not converted", "mid");
    return "";
  }
  std::string w = Base()->GenerateWolframAlpha(o);
  std::string raw = w;
  if (!Base()->IsSingleCharacterOrSymbol()) w = "(" + w + ")";
  switch (Type(pre_count_ + 0)) {
    case kTemplateSubscriptSuperscript: {
      std::string sub = ParenthesizeText(PostSub(0)->GenerateWolframAlpha(o));
      return w + "_" + sub + "^" + ParenthesizeText(PostSup(0)->GenerateWolframAlpha(o));
    }
    case kTemplateSubscript: {
      std::string sub = ParenthesizeText(PostSub(0)->GenerateWolframAlpha(o));
      if (raw == " log " || w == " log ") return " log" + sub;
      return w + "_" + sub;
    }
    case kTemplateSuperscript: return w + "^" + ParenthesizeText(PostSup(0)->GenerateWolframAlpha(o));
    default: return "";
  }
}

bool CMlMultiScript::IsLogWithBase(const CMlAsciiMathExportOptions* o) {
  return pre_count_ == 0 && post_count_ == 1 && Type(pre_count_ + 0) == kTemplateSubscript &&
         Base()->GenerateWolframAlpha(o) == " log ";
}

bool CMlMultiScript::WantsWolframBracketAfter() {
  CMlAsciiMathExportOptions o;
  return IsLogWithBase(&o);
}

std::string CMlMultiScript::GenerateSpeech(const CMlSpeechExportOptions* o) {
  auto b = [&](const char* x) { return PadSpeechWords(x, o, 3); };
  auto e = [&](const char* x) { return o && o->all_end_clause == 1 ? PadSpeechWords(x, o, 1) : std::string(","); };
  // One script said after what it stands on.
  auto script = [&](int type, CMlBox* sub, CMlBox* sup) -> std::string {
    switch (type) {
      case kTemplateSubscriptSuperscript:
      case kTemplateLsubscriptLsuperscript: {
        std::string text = b("sub") + sub->GenerateSpeech(o);
        return text + b("super") + sup->GenerateSpeech(o) + e("end subsuper");
      }
      case kTemplateSubscript:
      case kTemplateLsubscript: return b("sub") + sub->GenerateSpeech(o) + e("end sub");
      case kTemplateSuperscript:
      case kTemplateLsuperscript: {
        std::string text = sup->GenerateSpeech(o);
        if (text == "2") return PadSpeechWords("squared", o, 1) + " ";
        if (text == "3") return PadSpeechWords("cubed", o, 1);
        return b("to the power of") + text + ",";
      }
      default: return "";
    }
  };
  std::string s;
  if (!Simple()) {
    // Speech has no left scripts nor chains of scripts: the scripts are said
    // one after another, the left ones before the base on nothing.
    AddWarning("The Equation was not converted", "script");
    for (int i = 0; i < pre_count_; ++i) s += script(Type(i), PreSub(i), PreSup(i));
  }
  s += Base()->GenerateSpeech(o);
  for (int i = 0; i < post_count_; ++i) s += script(Type(pre_count_ + i), PostSub(i), PostSup(i));
  return s;
}

void MlKeepGroupBase(CMlBox* base) {
  const int n = base->GetChildCount();
  // A base that is itself a base with scripts stays a group too: written
  // bare, the outer scripts would join the inner ones ("{x_7}^C" is not
  // "x_7^C").
  if (n == 1 && base->GetChild(0)->GetKind() == kMlKindMultiScript) {
    CMlBase* inner = base->GetChild(0);
    base->ClearChildList();
    base->AddNewChild<CMlBox>()->AddChild(inner);
    return;
  }
  if (n < 2) return;
  bool characters = true;
  for (int k = 0; k < n && characters; ++k) characters = base->GetChild(k)->GetKind() == kMlKindCharacter;
  if (characters) return;
  std::vector<CMlBase*> atoms;
  atoms.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) atoms.push_back(base->GetChild(k));
  base->ClearChildList();
  CMlBox* group = base->AddNewChild<CMlBox>();
  for (CMlBase* atom : atoms) group->AddChild(atom);
}
