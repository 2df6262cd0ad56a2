#include "convert/model/mlaccent.h"

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlstroke.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "core/ceqinfo.h"
#include "core/gaps.h"
#include "core/kind_ids.h"
#include "core/symbol_codes.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"

#include <cstring>

namespace {

const char* const kSpecial = "special upper accent";

// Over-the-base texts; nullptr with a detail means "not converted".
struct Over {
  int kind;
  const char* latex;
  const char* latex_warn;
  const char* ascii;
  const char* ascii_warn;
  const char* knowledge;
  const char* knowledge_warn;
  const char* speech_over;  // "over" + word
  const char* speech_warn;
};
const Over kOver[] = {
    {2, "\\bar", nullptr, "bar", nullptr, nullptr, kSpecial, "bar", nullptr},
    {3, "\\vec", nullptr, "vec", nullptr, "\\[RightArrow]", nullptr, nullptr, nullptr},
    {4, "\\tilde", nullptr, "tilde", nullptr, "\\[Thide]", nullptr, "tilde", nullptr},
    {8, "\\dot", nullptr, "dot", nullptr, "\\[Bullet]", nullptr, "dot", nullptr},
    {9, "\\ddot", nullptr, "ddot", nullptr, nullptr, kSpecial, "double dot", nullptr},
    {10, "\\dddot", nullptr, "dddot", nullptr, nullptr, kSpecial, "triple dot", nullptr},
    {11, "\\check", nullptr, nullptr, "check", nullptr, kSpecial, nullptr, "check"},
    {12, "\\hat", nullptr, "hat", nullptr, "\\[Wedge]", nullptr, "hat", nullptr},
    {13, "\\breve", nullptr, nullptr, "brave", nullptr, kSpecial, nullptr, "brave"},
    {14, "\\acute", nullptr, nullptr, "acute", "'", nullptr, nullptr, "acute"},
    // The plain-TeX dialect's grave, which the editor draws as the grave.
    {15, "\\grave", nullptr, nullptr, "grave", nullptr, kSpecial, nullptr, "grave"},
    {16, "\\grave", nullptr, nullptr, "grave", nullptr, kSpecial, nullptr, "grave"},
    {19, nullptr, "upper hacute accent", nullptr, "upper hacute accent", "\"", nullptr, nullptr, "upper hacute accent"},
    {20, "\\mathring", nullptr, nullptr, "upper circle accent", "degree", nullptr, "degree", nullptr},
    {25, nullptr, "frawn", nullptr, "frawn", nullptr, kSpecial, nullptr, "frawn"},
    {26, nullptr, kSpecial, nullptr, kSpecial, "\\[LeftRightArrow]", nullptr, nullptr, kSpecial},
    {27, nullptr, kSpecial, nullptr, kSpecial, "\\[LeftArrow]", nullptr, nullptr, kSpecial},
    {28, nullptr, kSpecial, nullptr, kSpecial, "\\[RightVector]", nullptr, nullptr, kSpecial},
    {29, nullptr, kSpecial, nullptr, kSpecial, "\\[LeftVector]", nullptr, nullptr, kSpecial},
};
const Over kOverUnknown = {-1, nullptr, kSpecial, nullptr, kSpecial, nullptr, kSpecial, nullptr, kSpecial};
const Over& over(int kind) {
  for (const Over& o : kOver)
    if (o.kind == kind) return o;
  return kOverUnknown;
}

std::string warn(const char* detail) {
  AddWarning("The Equation was not converted", detail);
  return "";
}

// The one item a struck box holds (a template's slot holds its row as a box
// of its own), or nullptr when it holds anything else.
CMlBase* lone_item(const CMlBox* box) {
  const CMlBase* row = box;
  while (row->GetKind() == kMlKindBox && static_cast<const CMlBox*>(row)->GetChildCount() == 1 &&
         static_cast<const CMlBox*>(row)->GetChild(0)->GetKind() == kMlKindBox)
    row = static_cast<const CMlBox*>(row)->GetChild(0);
  if (row->GetKind() != kMlKindBox || static_cast<const CMlBox*>(row)->GetChildCount() != 1) return nullptr;
  return static_cast<const CMlBox*>(row)->GetChild(0);
}

// The symbol of the negated sign that a sign struck through is, where the
// table has one ("<" struck is U+226E, a superset struck U+2285), else -1.
// Readers compose a sign and the combining stroke into that character, so
// the struck sign is written as it: the same text comes back on every
// round, and the glyph still shows the stroke.
int negated_symbol(const CMlBox* box) {
  const CMlBase* item = lone_item(box);
  if (!item) return -1;
  int code = 0;
  if (item->GetKind() == kMlKindSymbol) {
    int mark = 0;
    code = GetSymbolTextCharacter(static_cast<const CMlSymbol*>(item)->GetSymbolId(), &mark);
    if (mark) return -1;
  } else if (item->GetKind() == kMlKindCharacter) {
    const std::string& text = static_cast<const CMlCharacter*>(item)->GetText();
    if (text.size() != 1) return -1;
    code = static_cast<unsigned char>(text[0]);
  }
  if (code <= 0 || code > 0xFFFF) return -1;
  const unsigned short negated = MlNegatedByStroke(static_cast<unsigned short>(code));
  return negated ? LookupUnicodeSymbol(negated) : -1;
}

}  // namespace

bool MlStruckMathML(CMlBox* box, CMlXMLDocument& doc, CMlXMLElement& parent, const CMlMathMLExportOptions* o) {
  CMlXMLElement row = doc.CreateElement("mrow");
  if (!box->GenerateMathML(doc, row, false, false, o)) return false;
  CMlXMLNode token = row.GetFirstChild();
  const std::string name = token.IsNull() ? std::string() : token.GetNodeName();
  const bool one_token = row.GetChildNodes().GetLength() == 1 && (name == "mo" || name == "mi" || name == "mn") &&
                         token.GetChildNodes().GetLength() == 1 &&
                         (token.GetFirstChild().GetNodeType() == kMlXmlTextNode ||
                          token.GetFirstChild().GetNodeType() == kMlXmlEntityReferenceNode);
  if (one_token) {
    CMlXMLElement element(token.GetData());
    if (const int negated = negated_symbol(box); negated >= 0) {
      // Moving the character into a scratch element takes it out of the token.
      doc.CreateElement("mrow").AppendChild(element.GetFirstChild());
      CMlBase::AppendEntityText(GetSymbolEntityText(negated, o ? o->entity_mode : 0), doc, element);
    } else {
      element.AppendChild(doc.CreateTextNode("&#x338;"));
    }
    parent.AppendChild(token);
  } else {
    CMlXMLElement strike = CMlBase::AppendElement(doc, parent, "menclose");
    strike.SetAttribute("notation", "updiagonalstrike");
    while (!row.GetFirstChild().IsNull()) strike.AppendChild(row.GetFirstChild());
  }
  return true;
}

CMlAccent::CMlAccent(int position, int accent_kind, int enclosing)
    : position_(position), kind_code_(accent_kind), enclosing_(enclosing) {
  kind_ = kMlKindAccent;
  base_ = AddNewChild<CMlBox>();
}

bool CMlAccent::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                               const CMlMathMLExportOptions* o) {
  // The negation over a sign has no accent character: it is the combining
  // stroke after the sign's character in the sign's token ("<" and U+0338,
  // which Unicode composes into the negated sign where it has one), as the
  // reader takes it back. Over anything but one token it is a strike
  // through the base.
  if (kind_code_ == kAccentTypeNot && position_ == kAccentUpper) {
    CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
    return MlStruckMathML(base_, doc, c, o);
  }
  const int entity_mode = o ? o->entity_mode : 0;
  // The back prime over its base is the grave accent (it reads so from
  // LaTeX's \grave and the palette draws it so); before its base it stays
  // the reversed prime.
  std::string e = kind_code_ == kAccentTypeBackPrime && position_ == kAccentUpper
                      ? GetAccentEntityText(kAccentTypeGrave, entity_mode)
                      : GetAccentEntityText(kind_code_, entity_mode);
  if (e == "?") {
    e = "#x003F";
    if (o && o->warning_comment == 1) AppendWarningComment("The Accent is not supported. Converted to '?'", kind_code_, doc, parent);
    AddWarningNumber("The Accent is not supported. Converted to '?'", kind_code_);
  }
  std::string text = "&" + e + ";";
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  const char* name = position_ == kAccentLeft
                         ? "mmultiscripts"
                         : (position_ == kAccentRight ? "msup" : (position_ == kAccentUpper ? "mover" : nullptr));
  if (!name) return true;
  CMlXMLElement g = AppendElement(doc, c, name);
  if (!base_->GenerateMathML(doc, g, false, true, o)) return false;
  if (position_ == kAccentLeft) {
    AppendElement(doc, g, "mprescripts");
    AppendElement(doc, g, "none");
  }
  CMlXMLElement mo = AppendElement(doc, g, "mo");
  mo.SetAttribute("accent", "true");
  mo.AppendChild(doc.CreateTextNode(text));
  return true;
}

std::string CMlAccent::GenerateQvf(const CMlImportOptions* o) {
  // "\A[...](position,kind" with the base's row inside the accent, or the
  // accent after the base's box in its enclosing template.
  auto accent = [&](std::string& s) {
    s += "\\A";
    AppendQvfAttributeText(s, o, 1, true);
    s += '(';
    MlAppendQvfNumber(s, position_);
    s += ',';
    MlAppendQvfNumber(s, kind_code_);
  };
  std::string s;
  int enclosing = enclosing_;
  if (enclosing < 1) {
    accent(s);
    s += "){";
    // The base's row without its "\B{" and "}".
    const size_t at = s.size();
    base_->AppendQvf(s, o);
    const size_t length = s.size() - at;
    if (length > 4) {
      s.pop_back();
      s.erase(at, 3);
      s += '}';
      return s;
    }
    // An accent over nothing ("bar()", "\\hat{}") has no character to
    // hang on, and a bare accent item without one is dropped when the
    // text is read: it is the accent template of its place around an
    // empty slot instead, which the writers give back as they read it.
    s.clear();
    enclosing = position_ == kAccentLeft    ? kTemplateLeftAccent
                : position_ == kAccentRight ? kTemplateRightAccent
                : position_ == kAccentUpper ? kTemplateUpperAccent
                                            : 0;
    if (!enclosing) return s;
  }
  s += "\\T";
  AppendMacQvfAttributeText(s, o);
  s += '(';
  MlAppendQvfNumber(s, enclosing);
  s += "){";
  base_->AppendQvf(s, o);
  accent(s);
  s += ")}";
  return s;
}

std::string CMlAccent::GenerateLatex(const CMlLatexExportOptions* o) {
  const std::string base = base_->GenerateLatex(o);
  std::string b = WrapLatexArgument(base, 1);
  auto fail = [&](const char* detail) {
    AddWarning("The Equation was not converted", detail);
    return (o && o->warning_comment == 1 ? MakeLatexComment("The Equation was not converted", detail, o->line_end)
                                        : std::string()) +
           base;
  };
  std::string t;
  // The negation over one sign is a slash through it.
  if (position_ == kAccentUpper && kind_code_ == kAccentTypeNot) {
    int spacing_class = kClassOrdinary;
    const std::string struck = MlStruckLatex(base_, true, o, &spacing_class);
    if (!struck.empty()) {
      const std::string styled = ApplyLatexStyle(struck, o);
      return styled == struck ? styled : LatexOfClass(styled, spacing_class);
    }
  }
  if (position_ == kAccentUpper) {
    const Over& v = over(kind_code_);
    t = v.latex ? std::string(v.latex) + b : fail(v.latex_warn);
  } else if (position_ == kAccentLeft || position_ == kAccentRight) {
    switch (kind_code_) {
      // TeX's "'" raises a small stroke beside its base, as the editor
      // draws the accent ("\prime" alone sits full size on the baseline).
      case kAccentTypePrime: t = position_ == kAccentRight ? b + "'" : ""; break;
      case kAccentTypeDoublePrime: t = position_ == kAccentRight ? b + "''" : ""; break;
      case kAccentTypeTriplePrime: t = position_ == kAccentRight ? b + "'''" : ""; break;
      case kAccentTypeDegree: t = position_ == kAccentRight ? "\\mathop " + b + "\\nolimits^{\\circ}" : ""; break;
      case kAccentTypeBackPrime:
        if (position_ == kAccentLeft) {
          // A reversed prime raised before its base, as TeX sets a prime:
          // a superscript of an empty base. The sign is an AMS one; without
          // that package there is none to write.
          int mask = 0;
          const std::string sign = GetSymbolLatex(kSymBackPrime, o ? o->package_mask : 0, &mask);
          if (sign != "?") return ApplyLatexStyle("{}^{" + sign + "}" + b, o);
          std::string detail = "left bprime accent";
          if (o && (o->flavour == 0 || o->flavour == 1)) detail += GetLatexPackageHint(&mask);
          AddWarning("The Equation was not converted", detail);
          return ApplyLatexStyle(
              (o && o->warning_comment == 1 ? MakeLatexComment("The Equation was not converted", detail, o->line_end)
                                            : std::string()) +
                  base,
              o);
        }
        break;
      default: break;
    }
    // A sign LaTeX has no form for on that side: its base is still written.
    if (t.empty()) t = fail(position_ == kAccentLeft ? "left accent" : "right accent");
  }
  return ApplyLatexStyle(t, o);
}

std::string MlStruckLatex(CMlBox* box, bool slash, const CMlLatexExportOptions* o, int* spacing_class) {
  CMlBase* item = lone_item(box);
  if (!item) return "";
  int cls = kClassOrdinary;
  if (item->GetKind() == kMlKindSymbol) {
    int mask = 0;
    const int id = static_cast<const CMlSymbol*>(item)->GetSymbolId();
    if (MlSymbolLatex(id, o, &mask) == "?") return "";
    cls = MlSymbolSpacingClass(id);
  } else if (item->GetKind() == kMlKindCharacter) {
    const std::string& text = static_cast<const CMlCharacter*>(item)->GetText();
    if (text.size() != 1) return "";
    cls = MlCharacterSpacingClass(static_cast<unsigned char>(text[0]));
  } else {
    return "";
  }
  // Only a sign written as itself: a styled one is an atom of its own.
  const std::string sign = CMlBase::TrimBlanks(item->GenerateLatex(o));
  const bool one_sign = sign.size() == 1 || (sign.size() > 1 && sign[0] == '\\' && LookupLatexSymbol(sign) >= 0);
  if (!one_sign) return "";
  if (spacing_class) *spacing_class = cls;
  // A relation struck through is a relation: the negated relation where the
  // table has one for it (what the LaTeX reader takes TeX's negation slash
  // over the sign as), else that slash over the sign, which TeX sets as
  // one relation.
  if (slash && cls == kClassRelation) {
    const int code_point = sign.size() == 1 ? static_cast<unsigned char>(sign[0])
                                            : GetSymbolCodePoint(LookupLatexSymbol(sign));
    const int negated = LookupNegatedSymbol(sign[0] == '\\' ? sign : std::string(), code_point < 0x80 || sign.size() > 1 ? code_point : 0);
    if (negated >= 0) {
      int mask = 0;
      const std::string text = MlSymbolLatex(negated, o, &mask);
      if (text != "?") return text;
    }
    return MlNegatedSignLatex(sign);
  }
  // Any other sign is the stroke laid over it, which makes an ordinary atom
  // of it: a binary operator says its class again.
  const bool latex = o && (o->flavour == 0 || o->flavour == 1);
  const char* stroke = slash ? (latex ? "\\rlap{/}" : "\\diagup\\!\\!\\!\\!") : (latex ? "\\rlap{--}" : "{-}\\!\\!\\!");
  return LatexOfClass(stroke + CMlBase::WrapLatexArgument(sign, 1), cls);
}

std::string MlStruckAsciiMath(const CMlBox* box, const CMlAsciiMathExportOptions* o) {
  CMlBase* item = lone_item(box);
  if (!item) return "";
  if (const int negated = negated_symbol(box); negated >= 0) return CMlSymbol(negated, 0).GenerateAsciiMath(o);
  char32_t character = 0;
  if (item->GetKind() == kMlKindSymbol) {
    int mark = 0;
    const int c = GetSymbolTextCharacter(static_cast<const CMlSymbol*>(item)->GetSymbolId(), &mark);
    if (c > 0 && !mark) character = static_cast<char32_t>(c);
  } else if (item->GetKind() == kMlKindCharacter) {
    // A letter or digit as it stands (an italic variable, a digit), or a
    // sign of the keyboard: one that a bracket or a word of its own would
    // not swallow. A styled letter keeps its stroke only where it can say
    // its style, which a font word before the pair cannot.
    auto* letter = static_cast<CMlCharacter*>(item);
    const std::string& text = letter->GetText();
    if (text.size() != 1) return "";
    const char c = text[0];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && !(c > 0x20 && c < 0x7F && std::strchr("+-=<>|~", c))) return "";
    if (alnum && CMlBase::TrimBlanks(letter->GenerateAsciiMath(o)) != text) return "";
    character = static_cast<unsigned char>(c);
  }
  if (!character) return "";
  std::string t = " ";
  qv::append_utf8(t, character);
  qv::append_utf8(t, 0x338);
  return t + " ";
}

std::string CMlAccent::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  if (position_ < 0 || position_ > 2) return "";
  // The negation over one sign is the sign's character and the combining
  // stroke, which the reader takes back as the sign struck through (or as
  // the negated sign Unicode composes of the two).
  if (position_ == kAccentUpper && kind_code_ == kAccentTypeNot) {
    const std::string struck = MlStruckAsciiMath(base_, o);
    if (!struck.empty()) return struck;
  }
  std::string b = base_->GenerateAsciiMath(o);
  if (position_ == kAccentUpper) {
    const Over& v = over(kind_code_);
    return v.ascii ? v.ascii + AsciiMathArgument(b) : warn(v.ascii_warn) + b;
  }
  switch (kind_code_) {
    case kAccentTypePrime: return b + "'";
    case kAccentTypeDoublePrime: return b + "''";
    case kAccentTypeTriplePrime: return b + "'''";
    case kAccentTypeDegree: return b + warn("degree");
    case kAccentTypeBackPrime: return position_ == kAccentLeft ? warn("left bprime accent") + b : b;
    default: return "";
  }
}

std::string CMlAccent::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  if (position_ < 0 || position_ > 2) return "";
  std::string b = base_->GenerateWolframAlpha(o);
  if (position_ == kAccentUpper) {
    const Over& v = over(kind_code_);
    return v.knowledge ? "OverScript[" + StripOuterParentheses(b) + "," + v.knowledge + "]" : warn(v.knowledge_warn);
  }
  bool known = kind_code_ == kAccentTypePrime || kind_code_ == kAccentTypeDoublePrime ||
               kind_code_ == kAccentTypeTriplePrime || kind_code_ == kAccentTypeDegree;
  if (position_ == kAccentLeft || !known) AddWarning("The Equation was not converted", "script");
  switch (kind_code_) {
    case kAccentTypePrime: return b + "'";
    case kAccentTypeDoublePrime: return b + "''";
    case kAccentTypeTriplePrime: return b + "'''";
    case kAccentTypeDegree: return b + "Degree";
    default: return "";
  }
}

std::string CMlAccent::GenerateSpeech(const CMlSpeechExportOptions* o) {
  if (position_ < 0 || position_ > 2) return "";
  std::string b = base_->GenerateSpeech(o);
  if (position_ == kAccentUpper) {
    if (kind_code_ == kAccentTypeVec) return b + PadSpeechWords("vector", o, 1);
    const Over& v = over(kind_code_);
    if (v.speech_over) return b + PadSpeechWords("over", o, 3) + PadSpeechWords(v.speech_over, o, 0);
    return warn(v.speech_warn) + b;
  }
  switch (kind_code_) {
    case kAccentTypePrime: return b + PadSpeechWords("prime", o, 1);
    case kAccentTypeDoublePrime: return b + PadSpeechWords("double prime", o, 1);
    case kAccentTypeTriplePrime: return b + PadSpeechWords("triple prime", o, 1);
    case kAccentTypeDegree: return b + PadSpeechWords("degree", o, 1);
    case kAccentTypeBackPrime: return position_ == kAccentLeft ? warn("left bprime accent") + b : b;
    default: return "";
  }
}

CMlWide::CMlWide(int symbol_id) : symbol_(symbol_id) { box_ = AddNewChild<CMlBox>(); }

bool CMlWide::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                             const CMlMathMLExportOptions* o) {
  const int entity_mode = o ? o->entity_mode : 0;
  // The wide hat and tilde are the accents' own characters made to stretch
  // over the base: their symbols' characters (the logical and, the tilde
  // operator) are signs, which a renderer sets as an operator over it.
  const bool stretched = symbol_ == kSymWidehat || symbol_ == kSymWidetilde;
  std::string e = symbol_ == kSymWidehat     ? GetAccentEntityText(kAccentTypeHat, entity_mode)
                  : symbol_ == kSymWidetilde ? GetAccentEntityText(kAccentTypeTilde, entity_mode)
                                             : GetSymbolEntityText(symbol_, entity_mode);
  if (e == "?") {
    // The base is still written; the reader gets a plain "?" over it.
    if (o && o->warning_comment == 1)
      AppendWarningComment("The Symbol is not supported. Converted to '?'", symbol_, doc, parent);
    AddWarningNumber("The Symbol is not supported. Converted to '?'", symbol_);
  }
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement g = AppendElement(doc, c, "mover");
  if (!box_->GenerateMathML(doc, g, false, true, o)) return false;
  // An accent, as the fixed ones are marked, with no operator space round
  // it.
  CMlXMLElement mo = AppendElement(doc, g, "mo");
  mo.SetAttribute("accent", "true");
  if (stretched) mo.SetAttribute("stretchy", "true");
  AppendEntityText(e, doc, mo);
  return true;
}

std::string CMlWide::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, 53);
  box_->AppendQvf(s, o);
  s += "\\VS";
  AppendQvfAttributeText(s, o, 1, true);
  s += '(';
  MlAppendQvfNumber(s, symbol_);
  s += ")}";
  return s;
}

std::string CMlWide::GenerateLatex(const CMlLatexExportOptions* o) {
  std::string t;
  if (symbol_ == kSymWidehat) t = "\\widehat" + WrapLatexArgument(box_->GenerateLatex(o), 1);
  else if (symbol_ == kSymWidetilde) t = "\\widetilde" + WrapLatexArgument(box_->GenerateLatex(o), 1);
  else if (symbol_ == 525) t = "\\stackrel\\bigtriangleup" + WrapLatexArgument(box_->GenerateLatex(o), 1);
  return ApplyLatexStyle(t, o);
}

std::string CMlWide::Unsupported() {
  if (symbol_ == 523) return warn("wide hat");
  if (symbol_ == 525) return warn("wide triangle");
  return "";
}
std::string CMlWide::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  // AsciiMath has no wide accents: the hat and the tilde are written as the
  // accents over the whole base, which they read back as.
  if (symbol_ == 523 || symbol_ == 524)
    return (symbol_ == 523 ? "hat" : "tilde") + AsciiMathArgument(BoxesAsciiMath(o));
  return Unsupported() + BoxesAsciiMath(o);
}
std::string CMlWide::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) { return Unsupported(); }
std::string CMlWide::GenerateSpeech(const CMlSpeechExportOptions* o) { return Unsupported() + BoxesSpeech(o); }
