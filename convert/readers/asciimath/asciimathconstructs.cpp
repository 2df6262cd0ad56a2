// The AsciiMath construct readers: fractions, roots, underlines and
// accents, spaces, fence groups, symbols (with integrals and big
// operators), text, arrays, labelled arrows, function names; and the
// attributes of the characters they make.
#include <cstdlib>
#include <cstring>

#include "convert/model/mlaccent.h"
#include "convert/model/mlarrow.h"
#include "convert/model/mlasciimathwords.h"
#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "convert/model/mlunderover.h"
#include "convert/readers/asciimath/asciimathgroups.h"
#include "convert/readers/asciimath/mlasciimath.h"
#include "convert/model/mlstroke.h"
#include "convert/readers/mlunicodechar.h"
#include "convert/readers/mlunicodesymbol.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "core/styles.h"

namespace {

enum : int {
  kBoldBit = 2,
  kItalicBit = 4,
  kFenceBoth = 0,
  kFenceOpenOnly = 1,
  kFenceCloseOnly = 2,
};

struct NameId {
  const char* name;
  int id;
};

const NameId kFenceIds[] = {
    {"(", kVariableLparen},       {")", kVariableRparen},        {"[", kVariableLbracket},   {"]", kVariableRbracket},
    {"{", kVariableLbrace},       {"}", kVariableRbrace},        {"langle", kVariableLangle}, {"(:", kVariableLangle},
    {"rangle", kVariableRangle},  {":)", kVariableRangle},       {"lfloor", kVariableLfloor}, {"|__", kVariableLfloor},
    {"rfloor", kVariableRfloor},  {"__|", kVariableRfloor},      {"lceiling", kVariableLceil}, {"|~", kVariableLceil},
    {"rceiling", kVariableRceil}, {"~|", kVariableRceil},        {"|", kVariableVerticalLine}, {"ulcorner", kVariableUlcorner},
    {"urcorner", kVariableUrcorner}, {"llcorner", kVariableLlcorner}, {"lrcorner", kVariableLrcorner},
    {"ullcorner", kVariableUllcorner}, {"ulrcorner", kVariableUlrcorner},
    // The double bar a norm stands between ("norm(x)").
    {"\xE2\x80\x96", kVariableVerticalDoubleLine},
};

const NameId kAccents[] = {
    {"bar", kAccentTypeBar}, {"vec", kAccentTypeVec},     {"dot", kAccentTypeDot},
    {"ddot", kAccentTypeDdot}, {"dddot", kAccentTypeDddot}, {"hat", kAccentTypeHat},
    {"tilde", kAccentTypeTilde},
};

const NameId kLongArrows[] = {
    {"larr", kVariableLeftarrow}, {"rarr", kVariableRightarrow}, {"harr", kVariableLeftrightarrow}};

template <size_t N>
int id_of(const NameId (&table)[N], std::string_view name) {
  for (const NameId& r : table)
    if (name == r.name) return r.id;
  return -1;
}

bool ends_with(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

int GetAsciiMathFenceId(const std::string& name) { return id_of(kFenceIds, name); }

bool CMlAsciiMath::ReadFraction(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  auto* f = new CMlFraction(token.kind == kAmSlashFraction ? kTemplateSlashFraction : kTemplateVerticalFraction, -1);
  parent->AddChild(f);
  f->SetAttribute(a);
  if (!ReadArgument(token, 0, a, f->GetDenominator())) return false;
  return token.arguments.size() < 2 || ReadArgument(token, 1, a, f->GetNumerator());
}

bool CMlAsciiMath::ReadRoot(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  if (token.arguments.size() >= 2) {
    auto* r = new CMlRoot(kTemplateRootOf);
    parent->AddChild(r);
    r->SetAttribute(a);
    return ReadArgument(token, 0, a, r->GetIndex()) && ReadArgument(token, 1, a, r->GetRadicand());
  }
  auto* r = new CMlRoot(kTemplateSqrt);
  parent->AddChild(r);
  r->SetAttribute(a);
  return ReadArgument(token, 0, a, r->GetRadicand());
}

bool CMlAsciiMath::ReadUnderOver(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  if (token.text != "ul") {
    SetError(kMlNotAsciiMath, "CMlAsciiMath::ReadAccentUpper");
    return false;
  }
  auto* u = new CMlUnderOver(kTemplateUnder, kVariableHorizontalLine);
  parent->AddChild(u);
  u->SetAttribute(a);
  return ReadArgument(token, 0, a, u->GetBase());
}

bool CMlAsciiMath::ReadAccentUpper(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  int accent = id_of(kAccents, token.text);
  if (accent < 0) {
    SetError(kMlNotAsciiMath, "CMlAsciiMath::ReadAccentUpper");
    return false;
  }
  // Over more than one character the accent is the accent template.
  const std::string_view argument = token.arguments.empty() ? std::string_view() : token.arguments[0];
  std::vector<AsciiMathToken> parts = Tokenize(argument, a, true, kAmNoRows);
  if (too_deep_) return false;
  // An accent element sits on one character or symbol; over anything else
  // (a run, a group, a construct such as another accent, the sign of an
  // integral or a large operator, which reads as its construct) it is the
  // template, which holds a box: an accent element around a construct is
  // written as QVF that no reader takes back.
  const int kind = parts.size() == 1 ? parts[0].kind : kAmNothing;
  CMlIntegralEntry integral;
  CMlBigOperatorEntry op;
  const bool construct =
      kind == kAmSymbol &&
      (FindIntegralByAsciiMath(std::string(parts[0].text), frame_.Platform(), frame_.Version(), &integral) ||
       FindBigOperatorByAsciiMath(std::string(parts[0].text), frame_.Platform(), frame_.Version(), &op));
  bool wide = parts.size() > 1 || (kind == kAmText && parts[0].text.size() > 1) ||
              (kind != kAmText && kind != kAmSymbol && kind != kAmNothing) || construct;
  auto* e = new CMlAccent(kAccentUpper, accent, wide ? kTemplateUpperAccent : -1);
  parent->AddChild(e);
  e->SetAttribute(a);
  return ReadArgument(token, 0, a, e->GetBase());
}

bool CMlAsciiMath::ReadMSpace(const AsciiMathToken& token, CMlTemplate* parent) {
  // A quad is an em; a double quad the font size.
  int kind = token.text == "quad" ? kSpaceEm : (token.text == "qquad" ? kSpaceFullSize : kSpaceCharacter);
  parent->AddChild(new CMlSpace(kind));
  return true;
}

CMlFence* CMlAsciiMath::CreateFence(const std::string& open, const std::string& close, const CMlAttribute& a,
                                   CMlTemplate* parent, bool* ok) {
  *ok = true;
  int open_id = open == "{:" ? -1 : GetAsciiMathFenceId(open);
  int close_id = close == ":}" ? -1 : GetAsciiMathFenceId(close);
  if ((open != "{:" && open_id < 0) || (close != ":}" && close_id < 0)) {
    *ok = false;
    return nullptr;
  }
  int type = open == "{:" ? kFenceCloseOnly : (close == ":}" ? kFenceOpenOnly : kFenceBoth);
  auto* f = new CMlFence(type, open_id, close_id);
  parent->AddChild(f);
  f->SetAttribute(a);
  return f;
}

bool CMlAsciiMath::ReadFenceGroup(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  if (token.delimiters.size() < 2) {
    AddWarning("The Command was ignored", std::string(token.text));
    return true;
  }
  const std::string& open = token.delimiters[0];
  const std::string& close = token.delimiters[1];
  const std::string_view inner = token.arguments.empty() ? std::string_view() : token.arguments[0];
  if (open == "{:" && close == ":}") return inner.empty() || ReadExpression(inner, a, parent, kAmRowsInInvisible);
  bool ok = false;
  CMlFence* f = CreateFence(open, close, a, parent, &ok);
  if (!ok) {
    AddWarning("The Command was ignored", std::string(token.text));
    return true;
  }
  return ReadExpression(inner, a, f->GetBody(), AsciiMathRowsContextOf(open, close));
}

bool CMlAsciiMath::ReadSymbol(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent,
                              const AsciiMathOperand* next, bool* consumed) {
  if (consumed) *consumed = false;
  const int platform = frame_.Platform(), version = frame_.Version();
  auto read_operand = [&](CMlBox* box) {
    if (!next) return true;
    if (consumed) *consumed = true;
    return ReadOperand(*next, a, box);
  };
  // A character beyond ASCII is the symbol of its code point; without a
  // symbol it is the code page's character.
  if (static_cast<unsigned char>(token.text[0]) >= 0x80) {
    size_t at = 0;
    const char32_t code_point = qv::next_utf8(token.text, at);
    const char32_t mark = at < token.text.size() ? qv::next_utf8(token.text, at) : 0;
    const auto code = static_cast<unsigned short>(code_point <= 0xFFFF ? code_point : 0);
    if (mark) {
      // The symbol of the pair; else the character Unicode composes of a
      // sign and the stroke; else the sign struck through (a variation
      // selector alone changes nothing the editor draws).
      const int pair = LookupUnicodePairSymbol(static_cast<int>(code_point), static_cast<int>(mark));
      if (pair >= 0) return CreateSymbol(pair, a, parent);
      const unsigned short negated = mark == kMlCombiningStroke ? MlNegatedByStroke(code) : 0;
      if (negated && MlLookupSymbol(negated) >= 0) return CreateSymbol(MlLookupSymbol(negated), a, parent);
      AsciiMathToken bare = token;
      bare.text = token.text.substr(0, token.text.size() - (mark >= 0x800 ? 3 : 2));
      if (mark != kMlCombiningStroke) return ReadSymbol(bare, a, parent, next, consumed);
      auto* struck = new CMlAccent(kAccentOverlay, kAccentTypeNot, -1);
      parent->AddChild(struck);
      struck->SetAttribute(a);
      return ReadSymbol(bare, a, struck->GetBase(), nullptr, nullptr);
    }
    // A mark with no sign before it marks nothing.
    if (AmIsMark(code_point)) {
      AddWarning("The Command was ignored", qv::format("U+%04X", static_cast<unsigned>(code_point)));
      return true;
    }
    // A letter or digit of the mathematical alphabets beyond the basic
    // plane is the ASCII one in that alphabet's style and slant, a Greek
    // letter of them the Greek symbol; any other character there is kept
    // as itself below.
    if (code_point > 0xFFFF) {
      // A symbol the table writes as the character (the double-struck
      // small k) is that symbol.
      if (const int symbol = LookupUnicodeSymbol(static_cast<int>(code_point)); symbol >= 0)
        return CreateSymbol(symbol, a, parent);
      int style = -1, bits = -1;
      if (const char letter = MlPlaneOneLetter(code_point, &style, &bits)) {
        CMlAttribute styled = a;
        if (style != -1) styled.style_id = style;
        if (bits != -1) styled.style_bits = bits;
        if (style != -1 || bits != -1) styled.explicit_ = true;
        return CreateCharacter(std::string_view(&letter, 1), styled, parent);
      }
      if (const char32_t greek = MlPlaneOneGreek(code_point, &bits)) {
        const int id = MlLookupSymbol(static_cast<unsigned short>(greek));
        if (id >= 0) {
          CMlAttribute styled = a;
          styled.style_bits = bits;
          styled.explicit_ = true;
          return CreateSymbol(id, styled, parent);
        }
      }
    }
    const int id = code ? MlLookupSymbol(code) : -1;
    if (id >= 0) return CreateSymbol(id, token.attribute.explicit_ ? token.attribute : a, parent);
    // A letter of the double-struck, script or Fraktur alphabet (the
    // number sets) is that letter in the alphabet's style.
    static const struct {
      int style;
      char (*letter)(int, int, int);
    } kAlphabets[] = {{kStyleDoubleStruck, LookupDoubleStruckLetter},
                      {kStyleScript, LookupScriptLetter},
                      {kStyleFraktur, LookupFrakturLetter}};
    for (const auto& alphabet : kAlphabets) {
      char letter = code ? alphabet.letter(code, platform, version) : '\0';
      if (!letter && alphabet.style == kStyleScript) letter = MlLetterlikeScriptSmall(code);
      if (letter) {
        CMlAttribute styled = a;
        styled.explicit_ = true;
        styled.style_id = alphabet.style;
        return CreateCharacter(std::string_view(&letter, 1), styled, parent);
      }
    }
    return CreateCharacter(token.text, a, parent);
  }
  // A sign, letter or digit struck through: the negated sign Unicode
  // composes of the two, or the character with the stroke through it.
  if (token.text.size() > 2 && token.text.substr(token.text.size() - 2) == "\xCC\xB8") {
    AsciiMathToken bare = token;
    bare.text = token.text.substr(0, token.text.size() - 2);
    const int sign = LookupAsciiMathSymbol(bare.text, nullptr);
    const int code = sign >= 0 ? GetSymbolCodePoint(sign) : 0;
    const unsigned short negated = code > 0 && code <= 0xFFFF ? MlNegatedByStroke(static_cast<unsigned short>(code)) : 0;
    if (negated && MlLookupSymbol(negated) >= 0) return CreateSymbol(MlLookupSymbol(negated), a, parent);
    auto* struck = new CMlAccent(kAccentOverlay, kAccentTypeNot, -1);
    parent->AddChild(struck);
    struck->SetAttribute(a);
    if (sign >= 0) return ReadSymbol(bare, a, struck->GetBase(), nullptr, nullptr);
    bare.attribute = a;
    return ReadText(bare, struck->GetBase());
  }
  CMlIntegralEntry integral;
  if (FindIntegralByAsciiMath(std::string(token.text), platform, version, &integral)) {
    auto* e = new CMlIntegral(kTemplateIntBox, integral.glyph_flag != 0, integral.kind, integral.count);
    parent->AddChild(e);
    e->SetAttribute(a);
    return read_operand(e->GetIntegrand());
  }
  CMlBigOperatorEntry op;
  if (FindBigOperatorByAsciiMath(std::string(token.text), platform, version, &op)) {
    auto* e = new CMlSum(kTemplateOpBox, op.symbol_id);
    parent->AddChild(e);
    e->SetAttribute(a);
    return read_operand(e->GetOperand());
  }
  std::string spelling;
  int id = LookupAsciiMathSymbol(token.text, &spelling);
  // A letter a font command styles carries that style ("bb(alpha)").
  if (id >= 0) return CreateSymbol(id, token.attribute.explicit_ ? token.attribute : a, parent);
  AddWarning("The Command was ignored", std::string(token.text));
  AsciiMathToken text = token;
  text.attribute = a;
  return ReadText(text, parent);
}

bool CMlAsciiMath::ReadText(const AsciiMathToken& token, CMlTemplate* parent) {
  if (!IsNumber(token)) return CreateCharacter(token.text, token.attribute, parent);
  // A number's digits and its decimal point are characters each, the point
  // in the style of other characters, as they are typed one by one.
  for (size_t i = 0; i < token.text.size(); ++i)
    if (!CreateCharacter(token.text.substr(i, 1), token.attribute, parent)) return false;
  return true;
}

bool CMlAsciiMath::ReadArray(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  long rows = token.delimiters.size() > 0 ? std::strtol(token.delimiters[0].c_str(), nullptr, 10) : 0;
  long columns = token.delimiters.size() > 1 ? std::strtol(token.delimiters[1].c_str(), nullptr, 10) : 0;
  if (!MlCheckMatrixSize(rows, columns, kMlNotAsciiMath, "CMlAsciiMath::ReadArray")) return false;
  if (rows <= 0 || columns <= 0) {
    AddWarning("The Command was ignored", std::string(token.text));
    return true;
  }
  auto* m = new CMlMatrix(static_cast<int>(rows), static_cast<int>(columns), 0, 1);
  parent->AddChild(m);
  m->SetAttribute(a);
  for (long i = 0; i < rows; ++i) {
    for (long j = 0; j < columns; ++j) {
      size_t cell = static_cast<size_t>(i * columns + j);
      const std::string_view text = cell < token.arguments.size() ? token.arguments[cell] : std::string_view();
      if (!ReadExpression(text, a, m->GetCell(static_cast<int>(i), static_cast<int>(j)), token.cell_rows)) return false;
      m->SetCellFormat(static_cast<int>(i), static_cast<int>(j), 1, 0, false, false);
    }
  }
  return true;
}

bool CMlAsciiMath::ReadLongArrow(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  // The arrow name is taken as it stands (without blanks around it): a
  // replacement spelling such as "->" inside parentheses is not an arrow
  // name.
  std::string name = token.arguments.size() > 1 ? MlTrimBlanksAndControls(std::string(token.arguments[1])) : std::string();
  int arrow = id_of(kLongArrows, name);
  if (arrow < 0) {
    // Over anything but an arrow the label is set over the base, as
    // "overset" does.
    auto* s = new CMlScript(kTemplateOverScript);
    parent->AddChild(s);
    s->SetAttribute(a);
    return ReadArgument(token, 1, a, s->GetBase()) && ReadArgument(token, 0, a, s->GetUpper());
  }
  auto* e = new CMlLongArrow(kTemplateArrowOverBox, arrow);
  parent->AddChild(e);
  e->SetAttribute(a);
  return ReadArgument(token, 0, a, e->GetUpper());
}

bool CMlAsciiMath::ReadFunctionName(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  CMlAttribute upright = a;
  upright.explicit_ = true;
  upright.style_bits = 0;
  return CreateCharacter(token.text, upright, parent);
}

bool CMlAsciiMath::ReadTextCommand(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  CMlAttribute upright = a;
  upright.explicit_ = true;
  upright.style_bits = 0;
  return CreateCharacter(token.arguments.empty() ? std::string_view() : token.arguments[0], upright, parent);
}

bool CMlAsciiMath::ReadConstruct(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  const std::string_view word = token.text;
  if (word == "frac") {
    auto* f = new CMlFraction(kTemplateVerticalFraction, -1);
    parent->AddChild(f);
    f->SetAttribute(a);
    return ReadArgument(token, 0, a, f->GetNumerator()) && ReadArgument(token, 1, a, f->GetDenominator());
  }
  if (word == "overset" || word == "underset") {
    const bool over = word == "overset";
    auto* s = new CMlScript(over ? kTemplateOverScript : kTemplateUnderScript);
    parent->AddChild(s);
    s->SetAttribute(a);
    return ReadArgument(token, 1, a, s->GetBase()) && ReadArgument(token, 0, a, over ? s->GetUpper() : s->GetLower());
  }
  if (word == "cancel") {
    auto* t = new CMlThrough(kVariableSlash, -1);
    parent->AddChild(t);
    t->SetAttribute(a);
    return ReadArgument(token, 0, a, t->GetBody());
  }
  // Braces and the arc over or under the argument.
  static const struct {
    const char* word;
    int template_id;
    int variation;
  } kUnderOver[] = {
      {"ubrace", kTemplateUnder, 16}, {"underbrace", kTemplateUnder, 16}, {"obrace", kTemplateOver, 15},
      {"overbrace", kTemplateOver, 15}, {"overarc", kTemplateOver, 19},   {"overparen", kTemplateOver, 19},
  };
  for (const auto& row : kUnderOver) {
    if (word != row.word) continue;
    auto* u = new CMlUnderOver(row.template_id, row.variation);
    parent->AddChild(u);
    u->SetAttribute(a);
    return ReadArgument(token, 0, a, u->GetBase());
  }
  // The editor's equations have no colour of their own: the coloured text
  // stays, and the warning names the colour.
  const std::string colour = token.arguments.empty() ? std::string() : std::string(token.arguments[0]);
  AddWarning("The Command was ignored", std::string(word) + "(" + colour + ")");
  return ReadArgument(token, 1, a, parent);
}

bool CMlAsciiMath::CreateSymbol(int symbol_id, const CMlAttribute& a, CMlTemplate* parent) {
  auto* s = new CMlSymbol(symbol_id, 0);
  parent->AddChild(s);
  s->SetAttribute(a);
  // AsciiMath states no sizes: the full size the styles carry is not a
  // styled sign's own, which takes the size of where it stands (a
  // script's).
  if (a.explicit_) s->Attribute().size = -1;
  return true;
}

bool CMlAsciiMath::CreateCharacter(std::string_view text, const CMlAttribute& a, CMlTemplate* parent) {
  // An empty text (a font command that ends the text) makes no element.
  if (text.empty()) return true;
  // The text is UTF-8: characters beyond ASCII are the code page's where it
  // has them, symbols of the character table otherwise.
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    auto* c = new CMlCharacter(run, false, 0);
    parent->AddChild(c);
    c->SetAttribute(GetAttribute(run, a));
    run.clear();
  };
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      run += text[at++];
      continue;
    }
    const size_t from = at;
    const char32_t code_point = qv::next_utf8(text, at);
    const std::string one(text.substr(from, at - from)), narrow = qv::utf8_to_narrow(one);
    const int symbol = code_point <= 0xFFFF ? MlLookupSymbol(static_cast<unsigned short>(code_point)) : -1;
    const bool in_code_page = narrow != "?" && qv::narrow_to_utf8(narrow) == one;
    if (!in_code_page && symbol < 0 && MlKeepsAsItself(code_point)) {
      // A character neither the code page nor the table has stays itself,
      // kept by its code point.
      flush();
      MlAddKeptCharacter(code_point, a, parent, frame_);
    } else if (in_code_page || symbol < 0) {
      run += narrow;
    } else {
      flush();
      CreateSymbol(symbol, a, parent);
    }
  }
  flush();
  return true;
}

CMlAttribute CMlAsciiMath::GetAttribute(const std::string& text, const CMlAttribute& a) const {
  int base;
  CMlAttribute out = frame_.CharacterStyle(text, a, &base);
  if (a.explicit_ && a.style_bits != -1) out.style_bits = a.style_bits;
  // A face named "... Bold" or "... Italic" already is bold or italic: the
  // style bits do not ask for it twice, and a face without the bit drops
  // that part of its name.
  const bool bold = out.style_bits != -1 && (out.style_bits & kBoldBit);
  const bool italic = out.style_bits != -1 && (out.style_bits & kItalicBit);
  std::string family = out.font_family;
  if (ends_with(family, "Bold Italic")) {
    if (bold && italic) {
      out.style_bits &= ~(kBoldBit | kItalicBit);
    } else {
      family.erase(family.size() - 11);
    }
  }
  if (ends_with(family, "Italic")) {
    if (out.style_bits != -1 && (out.style_bits & kItalicBit)) {
      out.style_bits &= ~kItalicBit;
    } else {
      family.erase(family.size() - 6);
    }
  }
  if (ends_with(family, "Bold")) {
    if (out.style_bits != -1 && (out.style_bits & kBoldBit)) {
      out.style_bits &= ~kBoldBit;
    } else {
      family.erase(family.size() - 4);
    }
  }
  if (family.size() != out.font_family.size()) out.font_family = family;
  out.explicit_ = !(out == frame_.Style(base) && out.nudge_x == 0 && out.nudge_y == 0);
  // The style's full size is not the character's own: an upright name, a
  // text or a styled letter takes the size of where it stands, as a
  // variable does (in a script it stood at full size).
  if (out.explicit_) out.size = -1;
  return out;
}
