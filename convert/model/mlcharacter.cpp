#include "convert/model/mlcharacter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "convert/model/mlaccent.h"
#include "convert/model/mlasciimathwords.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "core/ceqinfo.h"
#include "core/gaps.h"
#include "core/styles.h"
#include "platform/codepage.h"
#include "platform/workmeter.h"

namespace {
constexpr int kBoldBit = 2;  // of an attribute's style bits
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_upper(c) || is_lower(c); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Brackets, punctuation and relations typed as characters (their spacing
// class, as the editor has it), and the bar.
bool is_fence_or_punctuation(char c) { return c != '\0' && std::strchr("()[]{},;:=|", c) != nullptr; }
bool has_letter(const std::string& s) {
  for (char c : s)
    if (is_letter(c)) return true;
  return false;
}
// A function name that AsciiMath reads back as one: written bare. Any other
// ("sup" is the superset sign there, "inf" the element sign and f) is
// upright text, written quoted.
bool AsciiMathFunctionName(const std::string& s) { return IsFunctionName(s) && AsciiMathFunctionWord(s); }
// An AsciiMath text without the backquotes of the characters it was
// written from: a backquote starts or ends the math of a text, wherever it
// stands (in quotes too), so the reader would take the text apart there.
// The warning names what is left out.
std::string WithoutBackquotes(std::string text) {
  if (text.find('`') == std::string::npos) return text;
  AddWarning("The Equation was not converted", "backquote");
  text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
  return text;
}
// The mathvariant of a letter alphabet in a weight and slant (style bits);
// "" for a style that is no alphabet.
const char* AlphabetVariant(int style, int bits) {
  const bool bold = bits != -1 && (bits & 2), italic = bits != -1 && (bits & 4);
  switch (style) {
    case kStyleDoubleStruck: return "double-struck";
    case kStyleScript: return bold ? "bold-script" : "script";
    case kStyleFraktur: return bold ? "bold-fraktur" : "fraktur";
    case kStyleSans:
      return bold && italic ? "sans-serif-bold-italic" : bold ? "bold-sans-serif" : italic ? "sans-serif-italic"
                                                                                        : "sans-serif";
    case kStyleMono: return "monospace";
    default: return "";
  }
}

// Whether the character a letter of an alphabet is written as ("#x" and its
// code point) is a symbol's too (the Fraktur R and the real part): the
// reader takes such a character for the symbol.
bool symbol_shares_letter(const std::string& numeric) {
  if (numeric.size() < 3 || numeric[0] != '#' || numeric[1] != 'x') return false;
  return LookupUnicodeSymbol(static_cast<int>(std::strtol(numeric.c_str() + 2, nullptr, 16))) != -1;
}
}  // namespace

std::string MlStrutQvf(int strut_kind) {
  if (strut_kind < 4 || strut_kind > 6) return std::string();
  return "\\MSH(" + std::to_string(strut_kind - 1) + ")";
}

CMlXMLElement MlStrutContainer(CMlBase& element, int strut_kind, bool* semantics, CMlXMLDocument& doc,
                               CMlXMLElement& parent) {
  if (strut_kind < 4 || strut_kind > 6) return parent;
  CMlXMLElement target = element.AppendSemanticsWrapper(*semantics, doc, parent);
  CMlXMLElement pad = CMlBase::AppendElement(doc, target, "mpadded");
  if (strut_kind == 4) {
    pad.SetAttribute("lspace", ".5 width");
    pad.SetAttribute("width", "2 width");
  } else if (strut_kind == 5) {
    pad.SetAttribute("width", "2 width");
  } else {
    pad.SetAttribute("lspace", "1 width");
  }
  *semantics = false;
  return pad;
}

CMlCharacter::CMlCharacter(const std::string& text, bool wide, int strut_kind)
    : text_(text), wide_(wide), strut_kind_(strut_kind) {
  kind_ = kMlKindCharacter;
  CountMade();
}

CMlCharacter::CMlCharacter(std::string&& text, bool wide, int strut_kind)
    : text_(std::move(text)), wide_(wide), strut_kind_(strut_kind) {
  kind_ = kMlKindCharacter;
  CountMade();
}

bool CMlCharacter::UnnamedWide() const {
  return wide_ && !text_.empty() && !qv::is_lead_byte(static_cast<unsigned char>(text_[0]));
}

int CMlCharacter::WideCode(size_t at) const {
  const int lead = static_cast<unsigned char>(text_[at]);
  return at + 1 < text_.size() ? lead << 8 | static_cast<unsigned char>(text_[at + 1]) : lead;
}

bool CMlCharacter::AlphabetStyle() const {
  return attribute_.explicit_ && attribute_.style_id != -1 && (attribute_.style_id & 32);
}

bool CMlCharacter::SplitsAtBlanks() const {
  if (wide_ || AlphabetStyle() || (strut_kind_ >= 4 && strut_kind_ <= 6) || text_.size() < 2) return false;
  if (text_.front() != ' ' && text_.back() != ' ') return false;
  return text_.find_first_not_of(' ') != std::string::npos;
}

bool CMlCharacter::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                                  const CMlMathMLExportOptions* o) {
  if (!semantics && SplitsAtBlanks()) {
    const size_t from = text_.find_first_not_of(' '), to = text_.find_last_not_of(' ') + 1;
    for (const std::string& piece : {text_.substr(0, from), text_.substr(from, to - from), text_.substr(to)})
      if (!piece.empty() && !GenerateMathMLOf(piece, doc, parent, semantics, row, o)) return false;
    return true;
  }
  CMlXMLElement container = MlStrutContainer(*this, strut_kind_, &semantics, doc, parent);
  int entity_mode = o ? o->entity_mode : 0;
  bool minimize = o && o->minimize_attributes != 0;
  bool cc, sc, st;
  if (AlphabetStyle()) {
    int sid = attribute_.style_id;
    for (char byte : text_) {
      std::string entity;
      bool unknown = false;
      switch (sid) {
        case kStyleDoubleStruck: entity = GetDoubleStruckEntityText(byte, entity_mode); break;
        case kStyleScript: entity = GetScriptEntityText(byte, entity_mode); break;
        case kStyleFraktur: entity = GetFrakturEntityText(byte, entity_mode); break;
        case kStyleSans:
        case kStyleMono:
          entity = "?";
          // Sans-serif keeps its weight and slant, which its variants name.
          if (sid == kStyleMono || attribute_.style_bits <= 1) attribute_.style_bits = 1;
          break;
        default:
          // An alphabet style the tables do not know: "?" with the warning
          // every unsupported character gets.
          entity = "?";
          unknown = true;
          AddWarningNumber("The Symbol is not supported. Converted to '?'", sid);
          break;
      }
      // A letter whose character is a symbol's too is written as the
      // letters without a character are (below), in its alphabet.
      if (entity != "?" && !unknown) {
        const std::string numeric = sid == kStyleDoubleStruck ? GetDoubleStruckEntityText(byte, 0)
                                    : sid == kStyleScript     ? GetScriptEntityText(byte, 0)
                                                              : GetFrakturEntityText(byte, 0);
        if (symbol_shares_letter(numeric)) entity = "?";
        // A bold script or Fraktur capital is not the character of the
        // plain one: it is the letter in the bold variant of its alphabet.
        if (sid != kStyleDoubleStruck && attribute_.style_bits != -1 && (attribute_.style_bits & 2)) entity = "?";
      }
      // A digit the alphabet has no character for is a number, as it reads
      // back; a hyphen is text, as outside an alphabet (in "mi" it would
      // read back as text all the same).
      const char* plain = is_digit(byte) && !unknown ? "mn" : byte == '-' && !unknown ? "mtext" : "mi";
      CMlXMLElement el = AppendElement(doc, container, semantics ? "ci" : (entity != "?" ? "mo" : plain));
      GetStyleChanges(&cc, &sc, &st, false);
      if (semantics && (cc || sc)) el = AppendElement(doc, el, "mi");
      if ((entity == "?" || st) && attribute_.style_bits != 0 && !GetMathVariantText().empty() && !minimize)
        el.SetAttribute("mathvariant", GetMathVariantText());
      // A letter the alphabet has no character for (a small Fraktur letter,
      // any sans-serif one) says its alphabet, or it reads back plain and
      // joins the letters beside it.
      // A digit likewise, and the bold (and slanted sans-serif) forms name
      // their weight and slant with the alphabet.
      if (entity == "?" && !unknown && (is_letter(byte) || is_digit(byte))) {
        const char* variant = AlphabetVariant(sid, attribute_.style_bits);
        if (*variant) el.SetAttribute("mathvariant", variant);
      }
      if (sc && attribute_.size > 0 && attribute_.size_unit != "%" && !SizeAsInherited())
        el.SetAttribute("mathsize", GetMathSizeText());
      if (cc && attribute_.color != 0) el.SetAttribute("mathcolor", GetMathColorText());
      if (entity != "?") {
        AppendEntityText(entity, doc, el);
      } else {
        std::string t(1, unknown ? '?' : byte);
        if (t == "&") t = "&amp;";  // the document writer turns "&amp;amp;" back into "&amp;"
        doc.AppendText(el, t);
      }
    }
    return true;
  }
  if (UnnamedWide()) {
    // The code page has no such double-byte character, so there is no
    // Unicode character to name: written as they stand, the two bytes would
    // read back as other characters.
    for (size_t i = 0; i < text_.size(); i += 2) {
      AddWarningNumber("The Symbol is not supported. Converted to '?'", WideCode(i));
      CMlXMLElement el = AppendElement(doc, container, semantics ? "ci" : "mi");
      doc.AppendText(el, "?");
    }
    return true;
  }
  if (!semantics && (WritesLetterTokens() || WritesSignTokens())) {
    // A token per character, all in the strut's container (written once).
    const int strut = strut_kind_;
    std::string whole;
    std::swap(whole, text_);
    strut_kind_ = 0;
    bool ok = true;
    for (size_t i = 0; ok && i < whole.size();) {
      // Signs that are no bracket, punctuation or relation stay together.
      size_t n = 1;
      if (!is_letter(whole[i]) && !is_fence_or_punctuation(whole[i]))
        while (i + n < whole.size() && !is_fence_or_punctuation(whole[i + n]) && !is_letter(whole[i + n])) ++n;
      text_ = whole.substr(i, n);
      ok = GenerateMathML(doc, container, false, row, o);
      i += n;
    }
    text_ = std::move(whole);
    strut_kind_ = strut;
    return ok;
  }
  char first = text_.empty() ? '\0' : text_[0];
  // Characters in the Text style are text, as LaTeX's \text: words, and the
  // numbers and signs among them.
  const bool text_style = TextStyle();
  const char* name;
  // A typed bracket is an operator that keeps its size: the reader takes a
  // stretching pair around a row for a fence template.
  bool fixed_size = false;
  if (semantics) {
    name = is_digit(first) ? "cn" : "ci";
  } else if (text_style) {
    name = "mtext";
  } else if (is_digit(first)) {
    name = "mn";
  } else if (first == '-') {
    // The hyphen character (the minus sign is a symbol of its own): as text,
    // so that it does not read back as the minus operator.
    name = "mtext";
  } else if (first == '*' || first == '+' || first == '/' || first == '<' || first == '>' || first == '!') {
    // The factorial too: an operator to MathML, which sets it with no
    // space, as the editor does.
    name = "mo";
  } else if (is_fence_or_punctuation(first)) {
    // Brackets, punctuation and the relations typed as characters are
    // operators, spaced as their class; as identifiers a browser would set
    // them as letters.
    name = "mo";
    fixed_size = std::strchr("()[]{}|", first) != nullptr;
  } else {
    name = "mi";
  }
  CMlXMLElement el = AppendElement(doc, container, name);
  if (fixed_size) el.SetAttribute("stretchy", "false");
  GetStyleChanges(&cc, &sc, &st, false);
  if (semantics && (cc || sc || st)) el = AppendElement(doc, el, is_digit(first) ? "mn" : "mi");
  const char* variant = MathVariantName(attribute_.style_bits);
  // Attributes kept to a minimum leave out only the italic of letters, which
  // the reader gives them by itself: a bold face must be said.
  const bool reads_so = std::strcmp(name, "mi") == 0 && std::strcmp(variant, "italic") == 0;
  if (st && attribute_.style_bits != 0 && *variant && !(minimize && reads_so))
    el.SetAttribute("mathvariant", variant);
  // Plain characters inside a bold or italic group (a root's index under
  // a bold root) say so, or they read back in the group's face. Letters
  // say it below. A group whose face is not written (a bold root sign of
  // the equation's size) puts no face around them to undo.
  if (!semantics && !text_style && st && !*variant && !std::all_of(text_.begin(), text_.end(), is_letter) &&
      *MathVariantName(WrittenStyleBitsAround()))
    el.SetAttribute("mathvariant", "normal");
  // Letters are italic unless they say otherwise: an upright letter (a
  // differential d, a unit) or word says so, or it reads back as a variable
  // and joins the letters beside it. Not a default to the reader, so
  // written also where attributes that repeat defaults are left out. (A
  // function name is upright to the reader by itself.)
  if (!semantics && !text_style && attribute_.explicit_ && (attribute_.style_bits == 0 || attribute_.style_bits == 1) &&
      std::all_of(text_.begin(), text_.end(), is_letter) && !IsFunctionName(text_))
    el.SetAttribute("mathvariant", "normal");
  if (sc && attribute_.size > 0 && attribute_.size_unit != "%" && !SizeAsInherited())
    el.SetAttribute("mathsize", GetMathSizeText());
  if (cc && attribute_.color != 0) el.SetAttribute("mathcolor", GetMathColorText());
  // XML holds no control characters: the document writer puts '?' for
  // them, which says so.
  for (char c : text_)
    if (static_cast<unsigned char>(c) < 0x20) AddWarningNumber("The Symbol is not supported. Converted to '?'", c);
  if (text_.find('&') == std::string::npos) {
    doc.AppendText(el, text_);
    return true;
  }
  std::string t;
  for (char c : text_) {
    if (c == '&') t += "&amp;";
    else t += c;
  }
  doc.AppendText(el, t);
  return true;
}

bool CMlCharacter::IsItalicLetters() const {
  if (wide_ || text_.empty() || AlphabetStyle() || TextStyle()) return false;
  const int bits = attribute_.style_bits;
  return bits != -1 && (bits & 4) && std::all_of(text_.begin(), text_.end(), is_letter) && !IsFunctionName(text_);
}

bool CMlCharacter::WritesSignTokens() const {
  if (wide_ || text_.size() < 2 || AlphabetStyle() || TextStyle()) return false;
  bool sign = false;
  for (char c : text_) {
    if (is_letter(c) || is_digit(c)) return false;
    sign = sign || is_fence_or_punctuation(c);
  }
  return sign;
}

bool CMlCharacter::IsUprightLetters() const {
  const CMlAttribute& a = attribute_;
  if (wide_ || text_.empty() || strut_kind_ != 0 || !a.explicit_ || AlphabetStyle()) return false;
  if ((a.style_bits != 0 && a.style_bits != 1) || a.nudge_x != 0 || a.nudge_y != 0) return false;
  for (char c : text_)
    if (!is_letter(c)) return false;
  return true;
}

bool CMlCharacter::SharesUprightToken(const CMlCharacter& next) const {
  return next.IsUprightLetters() && next.attribute_ == attribute_ && next.attribute_.style_bits == attribute_.style_bits;
}

bool CMlCharacter::GenerateMathMLOf(std::string text, CMlXMLDocument& doc, CMlXMLElement& parent,
                                    bool semantics, bool row, const CMlMathMLExportOptions* o) {
  // By value: `text` may be the character's own text.
  std::swap(text_, text);
  const bool ok = GenerateMathML(doc, parent, semantics, row, o);
  std::swap(text_, text);
  return ok;
}

bool CMlCharacter::TextStyle() const {
  const int style = attribute_.style_id;
  return attribute_.explicit_ && style >= 0 && style < kStyleCount && style % kStylesPerSet == kStyleText;
}

size_t MlMathMLTextRunLength(const CMlChildren& children, size_t i, bool semantics) {
  auto text = [&](size_t k) -> const CMlCharacter* {
    if (k >= children.size() || children[k]->GetKind() != kMlKindCharacter) return nullptr;
    const auto* c = static_cast<const CMlCharacter*>(children[k]);
    const CMlAttribute& a = c->Attribute();
    const bool plain = c->TextStyle() && !c->IsWide() && c->GetStrutKind() == 0 && !c->GetText().empty() &&
                       a.nudge_x == 0 && a.nudge_y == 0;
    return plain ? c : nullptr;
  };
  const CMlCharacter* first = semantics ? nullptr : text(i);
  if (!first) return 0;
  size_t n = 1;
  for (const CMlCharacter* next; (next = text(i + n)) && next->Attribute() == first->Attribute();) ++n;
  return n == 1 ? 0 : n;
}

size_t MlMathMLUprightRunLength(const CMlChildren& children, size_t i, bool semantics) {
  if (semantics || i >= children.size() || children[i]->GetKind() != kMlKindCharacter) return 0;
  const auto* first = static_cast<const CMlCharacter*>(children[i]);
  if (!first->IsUprightLetters()) return 0;
  size_t n = 1;
  for (; i + n < children.size() && children[i + n]->GetKind() == kMlKindCharacter; ++n)
    if (!first->SharesUprightToken(*static_cast<const CMlCharacter*>(children[i + n]))) break;
  return n == 1 ? 0 : n;
}

bool CMlCharacter::WritesTokenLike(const CMlCharacter& o) const {
  auto kind = [](const std::string& t) { return is_digit(t[0]) ? 1 : !is_letter(t[0]) ? 0 : t.size() == 1 ? 2 : 3; };
  if (text_.empty() || o.text_.empty() || kind(text_) == 0 || GetParent() != o.GetParent()) return false;
  return wide_ == o.wide_ && strut_kind_ == o.strut_kind_ && !AlphabetStyle() && !o.AlphabetStyle() &&
         kind(text_) == kind(o.text_) && attribute_ == o.attribute_;
}

bool CMlCharacter::IsPlainTokenText() const {
  const CMlAttribute& a = attribute_;
  if (wide_ || text_.empty() || strut_kind_ != 0 || AlphabetStyle() || a.nudge_x != 0 || a.nudge_y != 0) return false;
  // A function name reads back upright, apart from the letters beside it
  // (sin x is a name and a variable); other letters read back as one run.
  if (is_letter(text_[0])) {
    for (char c : text_)
      if (!is_letter(c)) return false;
    return !IsFunctionName(text_);
  }
  for (char c : text_)
    if (!is_digit(c)) return false;
  return true;
}

namespace {
// The one token a character writes into a scratch element, or a null
// element when it writes anything else.
CMlXMLElement token_of(const CMlXMLElement& scratch) {
  CMlXMLNode token = scratch.GetFirstChild();
  if (token.IsNull() || token.GetNodeType() != kMlXmlElementNode || !token.GetNextSibling().IsNull())
    return CMlXMLElement();
  CMlXMLNode text = token.GetFirstChild();
  if (text.IsNull() || text.GetNodeType() != kMlXmlTextNode || !text.GetNextSibling().IsNull()) return CMlXMLElement();
  return CMlXMLElement(token.GetData());
}

bool same_token_markup(const CMlXMLElement& a, const CMlXMLElement& b) {
  if (a.GetNodeName() != b.GetNodeName()) return false;
  for (const char* name : {"mathvariant", "mathsize", "mathcolor"})
    if (a.HasAttribute(name) != b.HasAttribute(name) || a.GetAttribute(name) != b.GetAttribute(name)) return false;
  return true;
}
}  // namespace

size_t MlMathMLSameTokenRunLength(const CMlChildren& children, size_t i, bool semantics,
                                  CMlXMLDocument& doc, const CMlMathMLExportOptions* o) {
  if (semantics || i + 1 >= children.size() || children[i]->GetKind() != kMlKindCharacter) return 0;
  auto* first = static_cast<CMlCharacter*>(children[i]);
  // Italic letters are a token each, also where the editor keeps them apart.
  if (!first->IsPlainTokenText() || first->IsItalicLetters()) return 0;
  // The character at `k` cannot join a run whose text is `text`: seen
  // without writing anything.
  auto stops = [&](size_t k, const std::string& text) {
    if (children[k]->GetKind() != kMlKindCharacter) return true;
    auto* next = static_cast<CMlCharacter*>(children[k]);
    if (!next->IsPlainTokenText() || is_letter(next->GetText()[0]) != is_letter(text[0])) return true;
    return is_letter(text[0]) && text.size() + next->GetText().size() <= kMlFunctionNameMax &&
           IsFunctionName(text + next->GetText());
  };
  // Most characters stand beside one that cannot join them: no token needs
  // writing to tell.
  if (stops(i + 1, first->GetText())) return 0;
  // What the first character writes alone, and what the run writes as one
  // token, must be the same element with the same attributes; each further
  // character must write that element too.
  auto written = [&](CMlCharacter* c, const std::string& text) {
    CMlXMLElement scratch = doc.CreateElement("mrow");
    if (scratch.IsNull() || !c->GenerateMathMLOf(text, doc, scratch, false, false, o)) return CMlXMLElement();
    return token_of(scratch);
  };
  const CMlXMLElement alone = written(first, first->GetText());
  if (alone.IsNull()) return 0;
  // A token of one letter is a variable, italic; coloured or sized without
  // a variant of its own, it reads back otherwise than a longer one.
  if (is_letter(first->GetText()[0]) && !alone.HasAttribute("mathvariant") &&
      (alone.HasAttribute("mathsize") || alone.HasAttribute("mathcolor")))
    return 0;
  // Each check writes a token into the document, which keeps it: a row of
  // a million letters must not write a million runs. The run's own token
  // is the same for every length from two on (its first character and its
  // attribute decide it), and a character that writes like the one checked
  // before it needs no check of its own.
  std::string text = first->GetText();
  const CMlCharacter* checked = nullptr;
  bool joined_checked = false;
  size_t n = 1;
  for (; i + n < children.size() && !(n > 1 && stops(i + n, text)); ++n) {
    auto* next = static_cast<CMlCharacter*>(children[i + n]);
    if (!checked || !next->WritesTokenLike(*checked)) {
      const CMlXMLElement own = written(next, next->GetText());
      if (own.IsNull() || !same_token_markup(alone, own)) break;
      checked = next;
    }
    if (!joined_checked) {
      const CMlXMLElement joined = written(first, text + next->GetText());
      if (joined.IsNull() || !same_token_markup(alone, joined)) break;
      joined_checked = true;
    }
    text += next->GetText();
  }
  return n == 1 ? 0 : n;
}

size_t MlMathMLTokenRun(const CMlChildren& children, size_t i, size_t n, CMlXMLDocument& doc,
                        CMlXMLElement& parent, bool row, const CMlMathMLExportOptions* o, bool* ok) {
  *ok = true;
  if (n < 2) return 0;
  auto* first = static_cast<CMlCharacter*>(children[i]);
  std::string text;
  for (size_t k = 0; k < n; ++k) text += static_cast<const CMlCharacter*>(children[i + k])->GetText();
  *ok = first->GenerateMathMLOf(text, doc, parent, false, row, o);
  return n;
}

std::string CMlCharacter::GenerateQvf(const CMlImportOptions* o) {
  std::string s;
  AppendQvf(s, o);
  return s;
}

void CMlCharacter::AppendQvf(std::string& out, const CMlImportOptions* o) {
  if (strut_kind_ >= 4 && strut_kind_ <= 6) out += MlStrutQvf(strut_kind_);
  out += wide_ ? "\\W" : "\\C";
  AppendQvfAttributeText(out, o, 0, true);
  out += '(';
  if (wide_) {
    out += text_;
  } else {
    for (char c : text_) {
      if (c == '\\' || c == ',' || c == '(' || c == ')' || c == '{' || c == '}' || c == '[' || c == ']') out += '\\';
      out += c;
    }
  }
  out += ')';
}

bool CMlCharacter::IsLatexText() const {
  const CMlAttribute& a = attribute_;
  if (wide_ || text_.empty() || !a.explicit_ || a.style_id != kStyleText) return false;
  // A nudge is a kern per character. Bold and italic text are text in a
  // text face (\\textbf, \\textit), which reads back as that text.
  if (a.nudge_x != 0 || a.nudge_y != 0) return false;
  for (char c : text_) {
    // Text mode has no plain form of these; a control character reads as a blank.
    if (c == '\\' || c == '^' || c == '~' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

bool CMlCharacter::SharesLatexText(const CMlCharacter& other) const {
  const CMlAttribute &a = attribute_, &b = other.attribute_;
  // One face: bold and italic, whatever else the bits say (a blank
  // states none).
  const auto face = [](const CMlAttribute& x) { return x.style_bits > 0 ? x.style_bits & 6 : 0; };
  return other.IsLatexText() && a.color == b.color && a.color_index == b.color_index && a.size == b.size &&
         a.size_unit == b.size_unit && face(a) == face(b);
}

namespace {
std::string latex_text_body(const std::string& text) {
  std::string t;
  for (char c : text) {
    if (c == '$' || c == '%' || c == '_' || c == '}' || c == '&' || c == '#' || c == '{') t += '\\';
    t += c;
  }
  return t;
}

std::string latex_text_command(const CMlLatexExportOptions* o) {
  // \textrm needs no package; \text (amsmath, and the wiki's dialect) sizes
  // itself in scripts.
  const bool ams = o && (o->flavour == 1 || o->flavour == 2 || (o->package_mask & kLatexAms));
  return ams ? "\\text" : "\\textrm";
}
}  // namespace

size_t MlLatexTextRun(const CMlChildren& children, size_t i, const CMlLatexExportOptions* o,
                      std::string* out) {
  if (i >= children.size() || children[i]->GetKind() != kMlKindCharacter) return 0;
  const auto* first = static_cast<const CMlCharacter*>(children[i]);
  if (!first->IsLatexText()) return 0;
  std::string body = latex_text_body(first->GetText());
  size_t n = 1;
  for (; i + n < children.size() && children[i + n]->GetKind() == kMlKindCharacter; ++n) {
    const auto* next = static_cast<const CMlCharacter*>(children[i + n]);
    if (!first->SharesLatexText(*next)) break;
    body += latex_text_body(next->GetText());
  }
  qv::CountWork(n);
  // A prime accent on a letter of the same text after the run: the reader
  // takes "{\text{r}}'" as that letter and a prime after it, which joins the
  // run, so the letter is written in the run and the prime after it.
  std::string primes;
  if (i + n < children.size() && children[i + n]->GetKind() == kMlKindAccent) {
    auto* accent = static_cast<CMlAccent*>(children[i + n]);
    const int kind = accent->GetAccentKind();
    const size_t strokes = kind == kAccentTypePrime ? 1 : kind == kAccentTypeDoublePrime ? 2 : kind == kAccentTypeTriplePrime ? 3 : 0;
    CMlBox* base = accent->GetBase();
    if (strokes && accent->GetPosition() == kAccentRight && base && base->GetChildCount() == 1 &&
        base->GetChild(0)->GetKind() == kMlKindCharacter) {
      const auto* letter = static_cast<const CMlCharacter*>(base->GetChild(0));
      const std::string own = latex_text_body(letter->GetText());
      const std::string apart = "{" + first->ApplyLatexStyle(latex_text_command(o) + "{" + own + "}", o) + "}" +
                                std::string(strokes, '\'');
      // Only when the accent writes nothing of its own around the letter.
      if (first->SharesLatexText(*letter) && accent->GenerateLatex(o) == apart) {
        body += own;
        primes.assign(strokes, '\'');
        ++n;
      }
    }
  }
  *out = first->ApplyLatexStyle(latex_text_command(o) + "{" + body + "}", o) + primes;
  return n;
}

namespace {
// The names LaTeX has an operator command for, each setting just its name.
// The others it lacks ("cov", "cosec"), or they mean more: "\Im" is a
// letter, "\mod" and "\pmod" take an argument.
bool latex_has_name(const std::string& name) {
  static const char* const kNames[] = {"arccos", "arcsin", "arctan", "arg", "bmod", "cos", "cosh", "cot", "coth",
                                       "csc", "deg", "det", "dim", "exp", "gcd", "hom", "inf", "ker", "lg", "lim",
                                       "liminf", "limsup", "ln", "log", "max", "min", "Pr", "sec", "sin", "sinh",
                                       "sup", "tan", "tanh"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}
}  // namespace

std::string LatexFunctionName(const std::string& name, const CMlLatexExportOptions* o) {
  if (latex_has_name(name)) return "\\" + name;
  // AMS LaTeX and MediaWiki know \operatorname; plain LaTeX sets the name
  // upright as an operator itself.
  const bool operatorname = o && (o->flavour == 2 || (o->package_mask & 0x1));
  return operatorname ? "\\operatorname{" + name + "}" : "\\mathop{\\rm " + name + "}\\nolimits";
}

std::string CMlCharacter::GenerateLatex(const CMlLatexExportOptions* o) {
  if (IsLatexText()) {
    CMlChildren self{this};
    std::string t;
    MlLatexTextRun(self, 0, o, &t);
    return t;
  }
  // A double-byte character has no meaning in the code page the text is
  // read in: its bytes, read as that code page, are other characters (a lead
  // byte 0x81 is none at all, and stops pdflatex), so none is written, and
  // that is said.
  if (wide_) {
    AddWarning("The Equation was not converted", "double-byte character");
    return o && o->warning_comment == 1
               ? MakeLatexComment("The Equation was not converted", "double-byte character", o->line_end)
               : std::string();
  }
  // A name keeps its colour and size.
  if (attribute_.explicit_ && attribute_.style_bits == 0 && IsFunctionName(text_))
    return ApplyLatexStyle(LatexFunctionName(text_, o), o);
  // Letters in the Function style are a name the list lacks ("sgn"): as a
  // name of its own, upright and apart from the letters after it.
  const int style = attribute_.style_id;
  if (attribute_.explicit_ && style >= 0 && style < kStyleCount && style % kStylesPerSet == kStyleFunction &&
      (attribute_.style_bits == 0 || attribute_.style_bits == 1) && !text_.empty() &&
      std::all_of(text_.begin(), text_.end(), is_letter)) {
    CMlAttribute plain = attribute_;
    plain.style_bits = 0;
    plain.style_id = -1;
    std::swap(plain, attribute_);
    const std::string name = ApplyLatexStyle(LatexFunctionName(text_, o), o);
    std::swap(plain, attribute_);
    return name;
  }
  std::string t;
  for (char c : text_) {
    // LaTeX reads a bare backslash, caret or tilde as a command, a superscript
    // or a space: they are written as the characters they are.
    if (c == '\\') t += "{\\backslash}";
    else if (c == '^') t += "\\hat{}";
    else if (c == '~') t += "{\\sim}";
    else {
      if (c == '$' || c == '%' || c == '_' || c == '}' || c == '&' || c == '#' || c == '{') t += '\\';
      t += c;
    }
  }
  // A sign the editor spaces as an operator, relation, punctuation or
  // bracket is handed to TeX as an atom of that class: in braces, or inside
  // a style command, TeX would set it as an ordinary symbol with no space
  // around it. The signs TeX reads in the editor's class go bare; ":" (a
  // relation to TeX), "|" (ordinary to TeX) and the brackets, which a "["
  // after a line break or a "]" in a root's index would misread, say it.
  if (!wide_ && text_.size() == 1) {
    const int spacing_class = MlCharacterSpacingClass(static_cast<unsigned char>(text_[0]));
    if (spacing_class == kClassBinary || spacing_class == kClassRelation || spacing_class == kClassPunctuation ||
        spacing_class == kClassOpening || spacing_class == kClassClosing) {
      if (text_[0] != '^') {
        const bool tex_reads_so = std::strchr("+-*=<>,;(){}", text_[0]) != nullptr;
        const std::string styled = ApplyLatexStyle(t, o);
        return tex_reads_so && styled == t ? t : LatexOfClass(styled, spacing_class);
      }
    }
  }
  t = ApplyLatexStyle(t, o);
  if (ParentHasChildOfKind(kMlKindSymbol) || ParentHasChildOfKind(kMlKindSpace) || ParentHasChildOfKind(kMlKindFence))
    t = WrapLatexArgument(t, 1);
  return t;
}

std::string CMlCharacter::GenerateAsciiMath(const CMlAsciiMathExportOptions*) {
  std::string r;
  if (UnnamedWide()) {
    // As in MathML: no character of the code page to write.
    for (size_t i = 0; i < text_.size(); i += 2) {
      AddWarningNumber("The Symbol is not supported. Converted to '?'", WideCode(i));
      r += '?';
    }
    return r;
  }
  if (AlphabetStyle()) {
    static const char* const kPrefix[] = {"bbb", "cc", "fr", "sf", "tt"};
    int sid = attribute_.style_id;
    for (char byte : text_)
      if (sid >= kStyleDoubleStruck && sid <= kStyleMono) r += std::string(kPrefix[sid - kStyleDoubleStruck]) + byte;
    // AsciiMath's alphabets have no bold or slanted forms.
    if (attribute_.style_bits > 1 && (attribute_.style_bits & 6)) AddWarning("The Equation was not converted", kMlAlphabetFaceNotWritten);
  } else {
    char first = text_.empty() ? '\0' : text_[0];
    int bits = attribute_.style_bits;
    if (is_letter(first) && bits != 4) {
      if (bits == 2) r = "bb\"" + text_ + "\"";
      // "bb" before the letter b would spell "bbb", the double-struck word.
      else if (bits == 6) r = text_.size() > 1 || text_ == "b" ? "bb(" + text_ + ")" : "bb" + text_;
      else if (AsciiMathFunctionName(text_)) r = text_;
      else r = QuotedAsciiMathText(text_);
    } else if (bits != -1 && (bits & kBoldBit) && !text_.empty() && text_.find('"') == std::string::npos) {
      // Bold digits and signs in AsciiMath's bold: a number as its digits,
      // anything else quoted, so that no sign in it acts on its neighbours.
      const bool number = std::all_of(text_.begin(), text_.end(), is_digit);
      r = number ? "bb(" + text_ + ")" : "bb\"" + text_ + "\"";
    } else {
      // Letters that spell a word of AsciiMath ("bb", "uu", "ul", "sin")
      // would be read as that word.
      r = has_letter(text_) ? AsciiMathLetterRun(text_) : AsciiMathSignRun(text_);
    }
  }
  // The AsciiMath text is UTF-8: a character of the code page is written as
  // its Unicode character.
  return qv::narrow_to_utf8(WithoutBackquotes(has_letter(r) ? " " + r + " " : r));
}

bool CMlCharacter::WritesQuotedAsciiMath() const {
  if (UnnamedWide() || AlphabetStyle() || text_.empty()) return false;
  const int bits = attribute_.style_bits;
  return bits != 2 && bits != 4 && bits != 6 && std::all_of(text_.begin(), text_.end(), is_letter) &&
         !AsciiMathFunctionName(text_);
}

size_t MlAsciiMathTextRun(const CMlChildren& children, size_t i, std::string* out) {
  auto character = [&](size_t k) {
    return k < children.size() && children[k]->GetKind() == kMlKindCharacter
               ? static_cast<const CMlCharacter*>(children[k])
               : nullptr;
  };
  const CMlCharacter* first = character(i);
  if (!first || !first->WritesQuotedAsciiMath()) return 0;
  // A blank is upright alike whether its bits say upright or nothing.
  auto alike = [&](const CMlCharacter& c) {
    CMlAttribute a = c.Attribute();
    const int bits = first->Attribute().style_bits;
    if ((a.style_bits == 0 || a.style_bits == 1) && (bits == 0 || bits == 1)) a.style_bits = bits;
    return a == first->Attribute();
  };
  std::string text = first->GetText();
  size_t n = 1;
  for (;;) {
    const CMlCharacter* blank = character(i + n);
    const CMlCharacter* word = character(i + n + 1);
    if (!blank || !word || blank->IsWide() || blank->GetText().empty() ||
        blank->GetText().find_first_not_of(' ') != std::string::npos || !word->WritesQuotedAsciiMath() ||
        !alike(*blank) || !(word->Attribute() == first->Attribute()))
      break;
    text += blank->GetText() + word->GetText();
    n += 2;
  }
  qv::CountWork(n);
  if (n == 1) return 0;
  *out = qv::narrow_to_utf8(WithoutBackquotes(" " + QuotedAsciiMathText(text) + " "));
  return n;
}

std::string CMlCharacter::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) {
  std::string r;
  if (AlphabetStyle()) {
    int sid = attribute_.style_id;
    for (char byte : text_) {
      bool capital = static_cast<signed char>(byte) <= 'Z';
      char upper = static_cast<char>(byte - 32);
      if (sid == kStyleDoubleStruck)
        r +=
            capital ? std::string("\\[DoubleStruckCapital") + byte + "]" : std::string("\\[DoubleStruck") + upper + "]";
      else if (sid == kStyleScript)
        r += capital ? std::string("\\[GothicCapital") + byte + "]" : std::string("\\[Gothic") + upper + "]";
      else if (sid >= kStyleFraktur && sid <= kStyleMono) r += byte;
    }
  } else {
    r = text_;
  }
  return has_letter(r) ? " " + r + " " : r;
}

std::string CMlCharacter::GenerateCharacterSpeech(const CMlSpeechExportOptions* o, int* character_class) {
  *character_class = 0;
  std::string sep = GetSpeechSeparator(o);
  bool by_word = o && o->read_by_word == 1;
  auto pad = [&](const std::string& w) { return PadSpeechWords(w, o, 0); };
  auto join = [](std::string& out, const std::string& piece) {
    if (!out.empty()) out += " ";
    out += piece;
  };
  if (AlphabetStyle()) {
    // Each letter says its alphabet, which the speech reader reads back.
    static const char* const kAlphabets[] = {"double struck", "script", "german", "sans serif", "monospace"};
    const int sid = attribute_.style_id;
    const char* alphabet = sid >= kStyleDoubleStruck && sid <= kStyleMono ? kAlphabets[sid - kStyleDoubleStruck] : "";
    std::string out;
    for (char byte : text_) {
      const bool capital = is_upper(byte) && !by_word;
      const std::string letter = capital ? pad("capital") + sep + static_cast<char>(byte + 32) : std::string(1, byte);
      std::string part = *alphabet ? pad(alphabet) + sep + letter : letter;
      // Words a symbol has ("script l" is the script small l sign) would
      // read back as that symbol: the letter is said to be small.
      const std::string phrase = std::string(alphabet) + (capital ? " capital " : " ") +
                                 static_cast<char>(capital ? byte + 32 : byte);
      std::string spelling;
      if (*alphabet && LookupSpeechSymbol(phrase, &spelling) >= 0 && spelling.size() == phrase.size())
        part = pad(alphabet) + sep + pad("small") + sep + letter;
      join(out, part);
    }
    return out;
  }
  if (text_ != ".") {
    std::string words = GetFunctionNameSpeech(text_);
    if (!words.empty()) return pad(words);
  }
  unsigned char first = text_.empty() ? 0 : static_cast<unsigned char>(text_[0]);
  // A character of the code page's upper half is itself where it is a
  // letter or digit (pasted speech text takes those), else its words.
  if (first < 0x21 || (first > 0x7E && GetCharSpeech(std::string(1, static_cast<char>(first))).empty())) return text_;
  int cls = is_letter(first) ? 2 : (is_digit(first) || first == '.' ? 1 : 0);
  std::string out;
  for (char byte : text_) {
    std::string part;
    if (is_upper(byte) && !by_word) {
      part = pad("capital") + sep + static_cast<char>(byte + 32);
      cls = 0;
    } else {
      part = std::string(1, byte);
      if (text_ != ".") {
        std::string w = GetCharSpeech(std::string(1, byte));
        if (!w.empty()) {
          part = pad(w);
          cls = 0;
        }
      }
    }
    if (cls == 2 && !is_letter(byte)) cls = 0;
    if (cls == 1 && !is_digit(byte) && byte != '.') cls = 0;
    if (attribute_.explicit_) {
      int bits = attribute_.style_bits;
      if (bits == 4 && !is_letter(byte)) {
        part = pad("italic") + sep + part;
        cls = 0;
      } else if (bits == 2) {
        part = pad("bold") + sep + part;
        cls = 0;
      } else if (bits == 6) {
        part = pad("italic bold") + sep + part;
        cls = 0;
      }
    }
    join(out, part);
  }
  if ((by_word && cls == 2) || (o && o->read_by_whole_number == 1 && cls == 1)) {
    std::string squeezed;
    for (char c : out)
      if (c != ' ') squeezed += c;
    out = squeezed;
  }
  *character_class = cls;
  return out;
}
