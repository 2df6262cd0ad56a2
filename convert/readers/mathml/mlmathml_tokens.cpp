// Token elements (mi, mn, mo, mtext, mglyph, ms, a csymbol of text): their
// characters become characters, symbols, Unicode characters, spaces, and,
// for integral and big-operator signs, templates that take the element after
// the token as their operand.
#include "convert/model/mlaccent.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlcharacter.h"
#include "convert/model/mltables.h"
#include "convert/readers/mathml/mlmathml.h"
#include "convert/model/mlstroke.h"
#include "convert/readers/mlunicodechar.h"
#include "convert/readers/mlunicodesymbol.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "core/gaps.h"
#include "core/kind_ids.h"

namespace {

constexpr int kDoubleStruckStyle = kMlDoubleStruckStyle;
constexpr int kScriptStyle = kMlScriptStyle;
constexpr int kFrakturStyle = kMlFrakturStyle;
constexpr int kSansStyle = kMlSansStyle;
constexpr int kMonoStyle = kMlMonoStyle;

// The alphabet of a mathvariant; its bold and slanted forms are the same
// alphabet, whose weight and slant the style attributes give.
int AlphabetStyleOf(const std::string& variant) {
  if (variant == "double-struck") return kDoubleStruckStyle;
  if (variant == "script" || variant == "bold-script") return kScriptStyle;
  if (variant == "fraktur" || variant == "bold-fraktur") return kFrakturStyle;
  if (variant == "sans-serif" || variant == "bold-sans-serif" || variant == "sans-serif-italic" ||
      variant == "sans-serif-bold-italic")
    return kSansStyle;
  if (variant == "monospace") return kMonoStyle;
  return -1;
}

// The editor sets small letters and digits in the alphabets too.
bool InAlphabets(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool EndsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The first UTF-16 unit of one character of the code page.
unsigned short UnitOf(const std::string& ch) {
  if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80) return static_cast<unsigned char>(ch[0]);
  std::u16string w = qv::narrow_to_utf16(ch);
  return w.empty() ? 0 : static_cast<unsigned short>(w[0]);
}

// The other symbol of the character table with the code point of symbol
// `id` (the sign that shares its character with a large operator), or `id`
// when there is none.
int SignSharingCharacter(unsigned short code, int id) {
  for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) {
    const CMlSymbolEntry& row = qvml_data::kSymbolTable[i];
    if (row.code_point == code && row.mark == 0 && row.symbol_id != id) return row.symbol_id;
  }
  return id;
}

// Whether the writer writes the symbol as an identifier ("mi"): a sign the
// editor spaces as an ordinary one, other than a prime.
bool WrittenAsIdentifier(int id) {
  const int spacing = MlSymbolSpacingClass(id);
  return (spacing == kClassOrdinary || spacing == kClassAlpha) && MlPrimeStrokes(id) == 0;
}

// The symbol of the character table with the code point of symbol `id` that
// a token of element `name` holds: where the table gives the character an
// ordinary sign and an operator alike (the proportion sign and the double
// colon, the diamond and its binary form), an "mi" is the ordinary one and
// an "mo" the operator, as the writer writes each. `id` where the token's
// element agrees with it or no other row fits.
int SignOfTokenElement(unsigned short code, int id, const std::string& name) {
  const bool identifier = name == "mi";
  if ((!identifier && name != "mo") || WrittenAsIdentifier(id) == identifier) return id;
  for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) {
    const CMlSymbolEntry& row = qvml_data::kSymbolTable[i];
    if (row.code_point == code && row.mark == 0 && row.symbol_id >= 0 &&
        WrittenAsIdentifier(row.symbol_id) == identifier)
      return row.symbol_id;
  }
  return id;
}

// Whether a character is a mark that the character table writes after the
// character of a symbol: the combining long solidus overlay of a negated
// relation, the other strokes through a sign, or a variation selector.
bool IsMark(unsigned short unit) { return unit == 0x0338 || (unit >= 0xFE00 && unit <= 0xFE0F) || IsSymbolMark(unit); }

// The text of a node as bytes of the Windows code page, blanks between its
// characters kept and those at its ends left out (a pretty printer's);
// false when a character has no byte there (the other code pages read it
// character by character).
bool CodePageText(const CMlXMLNode& node, std::string* bytes) {
  bytes->clear();
  if (qv::active_code_page() != 1252) return false;
  bool wide = false;
  unsigned short unit = 0;
  std::string narrow;
  for (int position = 0, before = 0; !node.GetNextValueChar(&wide, &unit, &narrow, &position); before = position) {
    const unsigned byte = UnicodeToCp1252(unit);
    if (byte > 0xFF || (byte >= 0x80 && byte < 0xA0 && Cp1252ToUnicode(byte) != unit)) return false;
    // What the walk stepped over to reach the character are blanks.
    if (before > 0) bytes->append(static_cast<size_t>(position - 1 - before), ' ');
    bytes->push_back(static_cast<char>(byte));
  }
  return true;
}

// Whether the token is the first element of an mrow, as a large-operator
// template writes its sign before its operand. The math element is a row
// of its own: a sign that opens it opens a row as one inside an mrow does.
bool OpensRow(const CMlXMLNode& node) {
  CMlXMLNode parent = node.GetParentNode();
  if (parent.IsNull() || parent.GetNodeType() != kMlXmlElementNode) return false;
  const std::string row = parent.GetNodeName();
  if (row != "mrow" && row != "math" && row != "mathml") return false;
  CMlXMLNode first;
  return MlGetElementNode(parent.GetFirstChild(), 1, &first) && first.GetData() == node.GetData();
}

}  // namespace

bool CMlMathML::ReadTokenElement(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t,
                                 const CMlXMLNode* next, int* consumed) {
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  // A size stated against another one around it (12 points inside an
  // mstyle of 18) is the token's own, also where it is its level's.
  if (a.size > 0 && copy.size > 0 && copy.size != a.size) copy.size_stated = true;
  std::string variant = node.HasAttributes() ? node.GetAttribute("mathvariant") : std::string();
  // Text is the Text style, as LaTeX's \text is: upright unless the token
  // says otherwise, in the colour and size the token states, and taken as
  // it stands (a sign in a run of text is text, not an operator).
  const bool text = node.GetNodeName() == "mtext" && AlphabetStyleOf(variant) == -1;
  if (text) {
    CMlAttribute style = frame_.Style(kMlTextStyle);
    style.explicit_ = true;
    style.style_id = kMlTextStyle;
    style.font_id = -1;
    style.style_bits = copy.style_bits > 1 ? copy.style_bits : 0;
    // A size the token states is its own, unless it is the script level's.
    const double own = AtScriptLevel(style).size;
    style.size = copy.explicit_ && copy.size > 0 && copy.size != own ? copy.size : -1;
    if (style.size != -1) style.size_unit = copy.size_unit;
    if (copy.explicit_ && copy.color_index != 0) {
      style.color = copy.color;
      style.color_index = copy.color_index;
    }
    style.nudge_x = copy.nudge_x;
    style.nudge_y = copy.nudge_y;
    copy = style;
    frame_.Preference()->SetTextStyleFont();
  }
  struct HyphenAsText {
    bool& flag;
    bool was;
    HyphenAsText(bool& f, bool on) : flag(f), was(f) { flag = on; }
    ~HyphenAsText() { flag = was; }
  } hyphen(hyphen_is_text_, node.GetNodeName() != "mo" && node.GetNodeName() != "mn"),
      upright(operator_token_, node.GetNodeName() == "mo"),
      opens(opens_row_, OpensRow(node) && !MlStatesNoLargeOperator(node)),
      not_large(not_large_, MlStatesNoLargeOperator(node)),
      large(large_, node.GetNodeName() == "mo" && node.HasAttributes() && node.GetAttribute("largeop") == "true");
  struct Token {
    const CMlXMLNode*& at;
    const CMlXMLNode* was;
    Token(const CMlXMLNode*& a, const CMlXMLNode* n) : at(a), was(a) { at = n; }
    ~Token() { at = was; }
  } token(token_, &node);
  std::string code_page_text;
  for (CMlXMLNode c = node.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
    int type = c.GetNodeType();
    if (type == kMlXmlTextNode && text && !c.HasNonAsciiValue()) {
      const std::string value = c.GetNodeValue();
      std::string run = MlTrimBlanks(value);
      // Blanks alone (no line break, which would be a pretty printer's) are
      // a blank, as a token of blanks is.
      if (run.empty() && !value.empty() && value.find_first_not_of(' ') == std::string::npos) run = value;
      if (run.empty()) continue;
      if (!MlElementsFit(static_cast<int64_t>(run.size()), kMlMemoryError, "CMlMathML::ReadElement")) return false;
      auto* character = new CMlCharacter(run, false, 0);
      t->AddChild(character);
      character->SetAttribute(copy);
    } else if (type == kMlXmlTextNode && text && CodePageText(c, &code_page_text)) {
      // Text of the code page (accented letters among plain ones) is one
      // run, blanks and all, as the editor keeps typed text.
      if (code_page_text.empty()) continue;
      if (!MlElementsFit(static_cast<int64_t>(code_page_text.size()), kMlMemoryError, "CMlMathML::ReadElement"))
        return false;
      auto* character = new CMlCharacter(code_page_text, false, 0);
      t->AddChild(character);
      character->SetAttribute(copy);
    } else if (type == kMlXmlTextNode) {
      if (!ReadTextNode(c, copy, t, next, consumed, variant)) return false;
    } else if (type == kMlXmlEntityReferenceNode) {
      if (!CreateSymbol(LookupEntitySymbol(c.GetNodeName()), copy, t)) return false;
    } else if (type == kMlXmlElementNode) {
      // A glyph stands in the token's text; no other element belongs there,
      // and none is dropped without a word.
      const std::string name = c.GetNodeName();
      if (name == "mglyph") {
        if (!ReadMGlyph(c, copy, t)) return false;
      } else {
        AddWarning("The Tag is not supported. Ignored.", name);
      }
    }
  }
  return true;
}

bool CMlMathML::ReadMGlyph(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  // The equation holds no picture of a glyph: its alternative text, which
  // MathML shows where the glyph cannot be, stands for it.
  const std::string alt = MlTrimBlanks(node.GetAttribute("alt"));
  if (alt.empty()) {
    AddWarning("The glyph is not supported and has no alt text. Ignored.", "mglyph");
    return true;
  }
  AddWarning("The glyph is not supported. Read as its alt text.", alt);
  return CreateCharacter(alt, a, t);
}

bool CMlMathML::ReadTextNode(const CMlXMLNode& text, const CMlAttribute& a, CMlTemplate* t, const CMlXMLNode* next,
                             int* consumed, const std::string& variant) {
  if (!text.HasNonAsciiValue()) {
    std::string run = MlTrimBlanks(text.GetNodeValue());
    if (run.empty()) {
      // A token that holds blanks alone (no line break, which would be a
      // pretty printer's) is a blank character, as our writer writes one.
      const std::string value = text.GetNodeValue();
      if (value.empty() || value.find_first_not_of(' ') != std::string::npos) return true;
      run = value;
    }
    CMlAttribute copy = a;
    int alphabet = AlphabetStyleOf(variant);
    if (alphabet != -1 && InAlphabets(static_cast<unsigned char>(run[0]))) {
      copy.style_id = alphabet;
      copy.explicit_ = true;
    }
    return CreateCharacter(run, copy, t);
  }
  bool wide = false;
  unsigned short unit = 0;
  std::string narrow;
  int position = 0;
  while (!text.GetNextValueChar(&wide, &unit, &narrow, &position)) {
    // Each character is an element at least: a text of more than the
    // equation holds ends where it passes the limit.
    if (!MlElementsFit(0, kMlMemoryError, "CMlMathML::ReadElement")) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A character beyond U+FFFF. One of the mathematical alphabets is its
      // ASCII letter or digit in that alphabet's style; any other is kept
      // by its code point. The low surrogate is used up either way.
      int after = position;
      bool wide2 = false;
      unsigned short low = 0;
      std::string narrow2;
      if (!text.GetNextValueChar(&wide2, &low, &narrow2, &after) && low >= 0xDC00 && low <= 0xDFFF) {
        position = after;
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
        int style = -1, bits = -1;
        if (const int symbol = LookupUnicodeSymbol(static_cast<int>(cp)); symbol >= 0) {
          // A symbol the table writes as this character (the double-struck
          // small k): the symbol, before the letter of its alphabet.
          if (!CreateSymbol(symbol, a, t)) return false;
        } else if (char letter = MlPlaneOneLetter(cp, &style, &bits)) {
          CMlAttribute copy = a;
          if (style != -1) copy.style_id = style;
          if (bits != -1) copy.style_bits = bits;
          if (style != -1 || bits != -1) copy.explicit_ = true;
          if (!CreateCharacter(std::string(1, letter), copy, t)) return false;
        } else if (char32_t greek = MlPlaneOneGreek(cp, &bits)) {
          CMlAttribute copy = a;
          copy.style_bits = bits;
          if (!ReadTextChar(static_cast<unsigned short>(greek), std::string(), copy, t, next, consumed, variant))
            return false;
        } else if (MlKeepsAsItself(cp)) {
          MlAddKeptCharacter(cp, a, t, frame_);
        } else {
          AddWarning("The Unicode is not supported. Converted to '?'", qv::format("U+%04X", static_cast<unsigned>(cp)));
          if (!CreateCharacter("?", a, t)) return false;
        }
        continue;
      }
    }
    // A character with a mark after it (the stroke of a negated relation,
    // a variation selector) is the symbol of the pair where the table has
    // one; otherwise the character is read alone, and the mark after it.
    int after = position;
    bool wide2 = false;
    unsigned short mark = 0;
    std::string narrow2;
    if (!text.GetNextValueChar(&wide2, &mark, &narrow2, &after) && IsMark(mark)) {
      const int pair = LookupUnicodePairSymbol(unit, mark);
      if (pair != -1) {
        position = after;
        if (!CreateSymbol(pair, a, t)) return false;
        continue;
      }
      // A sign and the stroke that Unicode composes into one character
      // ("<" and U+0338 are U+226E) is that character; any other character
      // struck through is that character with the stroke through it.
      if (mark == kMlCombiningStroke) {
        position = after;
        if (const unsigned short negated = MlNegatedByStroke(unit)) {
          if (!ReadTextChar(negated, std::string(), a, t, next, consumed, variant)) return false;
          continue;
        }
        auto* struck = new CMlAccent(kAccentOverlay, kAccentTypeNot, -1);
        t->AddChild(struck);
        // The stroke takes the token's colour and size, and the face around
        // it: the face is the character's alone (a face on the stroke is
        // written nowhere, and the character would then leave its own
        // unsaid).
        CMlAttribute stroke = a;
        const CMlAttribute& around = struck->GetInheritedAttribute();
        stroke.style_bits = around.style_bits;
        stroke.font_id = around.font_id;
        stroke.style_id = around.style_id;
        stroke.font_family = around.font_family;
        struck->SetAttribute(stroke);
        if (!ReadTextChar(unit, narrow, a, struck->GetBase(), nullptr, nullptr, variant)) return false;
        continue;
      }
    }
    if (!ReadTextChar(unit, narrow, a, t, next, consumed, variant)) return false;
  }
  return true;
}

bool CMlMathML::ReadTextChar(unsigned short unit, const std::string& narrow, const CMlAttribute& a, CMlTemplate* t,
                             const CMlXMLNode* next, int* consumed, const std::string& variant) {
  const int platform = frame_.Platform(), version = frame_.Version();
  if (unit <= 0x7E) {
    CMlAttribute copy = a;
    int alphabet = AlphabetStyleOf(variant);
    if (alphabet != -1 && InAlphabets(unit)) {
      copy.style_id = alphabet;
      copy.explicit_ = true;
    }
    return CreateCharacter(narrow, copy, t);
  }
  constexpr unsigned short kGreekFirst = 0x0370, kGreekLast = 0x03FF;
  if (unit >= kGreekFirst && unit <= kGreekLast && AlphabetStyleOf(variant) == kSansStyle) MlSayNoSansSerifGreek(unit);
  if (unit == 0x210E) {
    // The Planck constant is the italic h (the gap of the italic alphabet).
    CMlAttribute copy = a;
    copy.style_bits = 4;
    return CreateCharacter("h", copy, t);
  }
  unsigned short code = MlMapVariantCode(unit);
  // An n-ary sign (U+2A01) is the large operator of the sign it maps to:
  // its template where it opens a row, as the sum sign is, and the large
  // operator's symbol elsewhere, never the sign between two operands.
  const bool large = large_ || (MlIsNaryForm(unit) && !not_large_);
  // An integral or large-operator sign makes its template where it opens a
  // row, as the templates write it; elsewhere it is the sign, unless the
  // character table has no sign for it. The large form of a character that
  // a sign shares says so when it is the character (its template is
  // written unmarked), and stays the character there too.
  const int sign = MlLookupSymbol(code);
  const bool marked_character = large_ && sign != -1 && SignSharingCharacter(code, sign) != sign;
  const bool templ = (opens_row_ && !marked_character) || sign == -1;
  CMlIntegralEntry integral;
  if (templ && FindIntegralByUnicode(code, platform, version, &integral)) {
    CMlIntegral* i = MlNewIntegral(kTemplateIntBox, integral, token_ ? *token_ : CMlXMLNode());
    t->AddChild(i);
    i->SetAttribute(a);
    return ReadFollowing(next, consumed, a, i->GetIntegrand());
  }
  CMlBigOperatorEntry big;
  if (templ && FindBigOperatorByUnicode(code, platform, version, &big)) {
    CMlSum* s = new CMlSum(kTemplateOpBox, big.symbol_id);
    t->AddChild(s);
    s->SetAttribute(a);
    return ReadFollowing(next, consumed, a, s->GetOperand());
  }
  // A character of the code page, and one nothing of the program stands
  // for, which QVF keeps by its code point all the same. In an operator
  // token, a character the table has as an operator beside its ordinary
  // sign (the dagger of a binary operation) is that operator: kept as the
  // character, it is an ordinary one and came back as an identifier.
  if (GetPlatformCharCode(code, platform, version) != 0) {
    if (token_ && sign != -1 && WrittenAsIdentifier(sign)) {
      const int op = SignOfTokenElement(code, sign, token_->GetNodeName());
      if (op != sign) return CreateSymbol(op, a, t);
    }
    MlAddKeptCharacter(code, a, t, frame_);
    return true;
  }
  int id = sign;
  // A character the table gives a sign and a large operator alike is the
  // one the token says it is.
  if (id != -1 && (not_large_ || large) && FindBigOperatorByUnicode(code, platform, version, &big))
    id = large ? big.symbol_id : big.symbol_id == id ? SignSharingCharacter(code, id) : id;
  else if (id != -1 && token_ && !FindBigOperatorByUnicode(code, platform, version, &big) &&
           !FindIntegralByUnicode(code, platform, version, &integral))
    id = SignOfTokenElement(code, id, token_->GetNodeName());
  if (id != -1) return CreateSymbol(id, a, t);
  return MlReadOtherCharacter(code, unit, narrow, a, t, frame_,
                              [&](const std::string& text, const CMlAttribute& attribute) {
                                return CreateCharacter(text, attribute, t);
                              });
}

bool CMlMathML::ReadFollowing(const CMlXMLNode* next, int* consumed, const CMlAttribute& a, CMlTemplate* box) {
  if (!next) return true;
  // The element is the operand's slot on its own, whatever stands beside
  // it in the markup.
  const void* outer = operand_;
  operand_ = next->GetData();
  const bool read = ReadElement(*next, a, box, nullptr, nullptr, false);
  operand_ = outer;
  if (!read) return false;
  if (consumed) *consumed = 1;
  return true;
}

bool CMlMathML::CreateCharacter(const std::string& text, const CMlAttribute& a, CMlTemplate* t) {
  // The characters of the code page in the text (a lead byte without its
  // trail byte counts alone). Scanned whole, however long the text, but
  // not kept: each becomes a node of the equation, so that a text of more
  // characters than the equation has nodes left is refused before any
  // element is made of it (a token of ten million letters held a string
  // for each of them, 600 MB, before the writer refused it).
  bool by_character = false;
  int64_t count = 0;
  const auto next_char = [&text](std::size_t i) {
    int len = MlCharLength(text, i);
    return text.substr(i, static_cast<std::size_t>(len == 0 ? 1 : len));
  };
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::string ch = next_char(i);
    if (!by_character && (UnitOf(ch) > 0x7E || (LookupOperatorSymbol(ch) != -1 && !(hyphen_is_text_ && ch == "-"))))
      by_character = true;
    i += ch.size();
  }
  if (!MlElementsFit(count, kMlMemoryError, "CMlMathML::ReadElement")) return false;
  if (by_character) {
    for (std::size_t i = 0; i < text.size();) {
      const std::string ch = next_char(i);
      i += ch.size();
      unsigned short unit = UnitOf(ch);
      if (unit > 0x7E) {
        int id = MlLookupSymbol(unit);
        if (id != -1) {
          CMlSymbol* s = new CMlSymbol(id, 0);
          t->AddChild(s);
          s->SetAttribute(a);
          continue;
        }
        // Outside the character table: written in the CJK font when the
        // code page has one; only a two-byte character is a wide one.
        CMlAttribute copy = a;
        if (!frame_.CjkFont().empty()) {
          copy.font_family = frame_.CjkFont();
          copy.font_id = frame_.Preference()->FindOrAddFont(copy.font_family, true);
        }
        CMlCharacter* c = new CMlCharacter(ch, ch.size() == 2, 0);
        t->AddChild(c);
        c->SetAttribute(copy);
        continue;
      }
      int op = hyphen_is_text_ && ch == "-" ? -1 : LookupOperatorSymbol(ch);
      if (op != -1) {
        if (!CreateSymbol(op, a, t)) return false;
        continue;
      }
      CMlCharacter* c = new CMlCharacter(ch, false, 0);
      t->AddChild(c);
      c->SetAttribute(a);
    }
    return true;
  }
  CMlAttribute copy = a;
  const unsigned char first = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
  const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  const bool variable = text.size() == 1 && letter && copy.style_bits == -1 && !(copy.style_id != -1 && (copy.style_id & 0x20));
  if (variable) copy.style_bits = 4;  // a single letter is a variable
  const CMlAttribute entry =
      AtScriptLevel(frame_.Style(letter ? kMlVariableStyle : (first >= '0' && first <= '9') ? kMlNumberStyle : kMlDefaultStyle));
  // Letters that state no slant in a coloured or sized group have the
  // variables' own, as they have outside one: unset bits would end as none,
  // an upright run the writer states otherwise. (A function name stays
  // unset, which the document reads as the function's style.)
  if (letter && copy.explicit_ && copy.style_bits == -1 && !(copy.style_id != -1 && (copy.style_id & 0x20)) &&
      !IsFunctionName(text))
    copy.style_bits = entry.style_bits;
  // A family named for its weight or slant: the bits say it, or the name
  // loses the word.
  struct Suffix {
    const char* text;
    int bits;
  } static const kSuffixes[] = {{" Bold Italic", 6}, {" Italic", 4}, {" Bold", 2}};
  for (const Suffix& s : kSuffixes) {
    if (!EndsWith(copy.font_family, s.text)) continue;
    if (copy.style_bits != -1 && (copy.style_bits & s.bits) == s.bits) {
      copy.style_bits &= ~s.bits;
    } else {
      const std::string_view family = copy.font_family;
      copy.font_family = family.substr(0, family.size() - std::char_traits<char>::length(s.text));
    }
  }
  // The sans-serif and monospace alphabets are styles of their own too.
  const bool alphabet = copy.style_id == kSansStyle || copy.style_id == kMonoStyle;
  // A function name the token sets slanted is letters, not the function:
  // unstated, the name reads as the function, which is upright.
  const bool slanted_name = copy.style_bits != -1 && (copy.style_bits & 4) != 0 && IsFunctionName(text);
  if (copy.explicit_ && copy.MatchesStyle(entry) && !alphabet && !copy.size_stated && !slanted_name) {
    copy.explicit_ = false;
  } else {
    if (copy.size == entry.size && !copy.size_stated) copy.size = -1;
    // A coloured or sized letter keeps its italic, whether the token said
    // so or a single letter is italic by itself: bits left unset end as
    // none, which is an upright letter.
    if (copy.style_bits == entry.style_bits && !variable && !letter) copy.style_bits = -1;
    if (copy.explicit_ && copy.font_family != entry.font_family)
      copy.font_id = frame_.Preference()->FindOrAddFont(copy.font_family, true);
  }
  CMlCharacter* c = new CMlCharacter(text, false, 0);
  t->AddChild(c);
  c->SetAttribute(copy);
  return true;
}

bool CMlMathML::ReadMS(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  std::string open = node.GetAttribute("lquote"), close = node.GetAttribute("rquote");
  return CreateCharacter(open.empty() ? "\"" : open, a, t) && ReadTokenElement(node, a, t, nullptr, nullptr) &&
         CreateCharacter(close.empty() ? "\"" : close, a, t);
}
