// Characters and their embellishments (dots, primes, accents, arrows).
#include <cctype>
#include <string>
#include <vector>

#include "convert/model/mlaccent.h"
#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "convert/model/mlunderover.h"
#include "convert/mtef/mlmtef.h"
#include "convert/readers/mlunicodechar.h"
#include "convert/readers/mlunicodesymbol.h"
#include "core/kind_ids.h"

namespace {

const char* const kNotConverted = "The Equation was not converted";
const char* const kEmbellListEnds = "the data ends inside a character's embellishment list";

// MTEF typefaces (the typeface byte minus 128); below 0 an explicit font.
enum : int {
  kFaceText = 1,
  kFaceFunction = 2,
  kFaceVariable = 3,
  kFaceLowerGreek = 4,
  kFaceUpperGreek = 5,
  kFaceSymbol = 6,
  kFaceVector = 7,
  kFaceNumber = 8,
  kFaceUser1 = 9,
  kFaceUser2 = 10,
  kFaceExtra = 11,
  kFaceMtef3Unicode = 22,
  kFaceAlignment = 23,
  kFaceSpace = 24,
};

// QVF styles given to characters.
enum : int {
  kQvfFunction = 1,
  kQvfVariable = 2,
  kQvfVector = 5,
  kQvfNumber = 6,
  kQvfText = 7,
  kQvfUser1 = 8,
  kQvfUser2 = 9,
  kQvfFixedFirst = 33,  // "ZIv Fermat", "ZIv Pascal", "ZIv Fraktur" for explicit fonts -1 to -3
};

constexpr int kStyleItalic = 4;
constexpr int kSymbolDagger = 154;
constexpr int kSymbolSubset = 437;
constexpr int kSymbolPositionNotSubset = 0xCB;  // the Symbol font's "not a subset of"

// The space kinds of MTEF's spaces: zero, thin, thick, em and one
// point.

struct CodeMap {
  int code;
  int value;
};
// MTEF 5 space characters (private-use codes) and MTEF 3 space codes.
constexpr CodeMap kV5Spaces[] = {{0xEF01, kSpaceNone}, {0xEF02, kSpaceEighthEm}, {0xEF04, kSpaceThirdEm},
                                 {0xEF05, kSpaceEm}, {0xEF08, kSpaceOnePoint}};
constexpr CodeMap kV3Spaces[] = {{1, kSpaceNone}, {2, kSpaceOnePoint}, {4, kSpaceEighthEm}, {5, kSpaceEm},
                                 {8, kSpaceThirdEm}};
// Double-struck letters of the extra typeface, written as function-style letters.
constexpr CodeMap kDoubleStruck[] = {{0x2102, 'C'}, {0x2115, 'N'}, {0x211A, 'Q'}, {0x211D, 'R'}, {0x2124, 'Z'}};

template <size_t N>
int find_code(const CodeMap (&map)[N], int code) {
  for (const CodeMap& m : map)
    if (m.code == code) return m.value;
  return -1;
}

// Embellishments that become fixed accents: MTEF type, QVF position (0 left,
// 1 right, 2 over, 4 across) and accent kind.
struct AccentRow {
  int type, position, kind;
};
constexpr AccentRow kAccents[] = {
    {2, 2, 8},   {3, 2, 9},   {4, 2, 10},  {5, 1, 5},  {6, 1, 6},  {18, 1, 7}, {7, 0, 16},  {8, 2, 4},
    {9, 2, 12},  {10, 4, 0},  {22, 4, 0},  {11, 2, 3}, {16, 4, 1}, {17, 2, 2}, {19, 2, 25}, {20, 2, 13},
    {21, 4, 18}, {23, 4, 17},
};
constexpr int kEmbellFrown = 19;  // MTEF 3 has no frown
// Over arrows (MTEF types 12-15) and under arrows (33-37): stretchy ids.
constexpr CodeMap kOverArrows[] = {{12, 29}, {13, 31}, {14, 53}, {15, 51}};
constexpr CodeMap kUnderArrows[] = {{33, 30}, {34, 29}, {35, 31}, {36, 54}, {37, 52}};
constexpr int kTemplateUnderArrow = 43;
constexpr int kTemplateOverArrow = 44;

void add_align(const CMlAttribute& a, CMlTemplate* target) {
  CMlAlign* align = new CMlAlign();
  align->SetAttribute(a);
  target->AddChild(align);
}

// A space of the space table, or the warning for a space it lacks (-1).
void add_space(int kind, CMlTemplate* target) {
  if (kind < 0) {
    AddWarning(kNotConverted, "Space");
  } else {
    target->AddChild(new CMlSpace(kind));
  }
}

// A symbol no table row or value gives: the warning names its font
// position (-1: none), the one thing the record says of it.
void warn_symbol_dropped(int position) {
  AddWarning(kNotConverted, position < 0 ? std::string("Symbol") : "Symbol at font position " + std::to_string(position));
}

// The embellishments of a character that made nothing decorate nothing:
// they go with it (its warning says what was dropped), not over an empty
// slot. `before` is the parent's child count before the wrappers were
// made, `target` the box the character was to go in.
void drop_empty_wrappers(CMlTemplate* parent, int before, CMlTemplate* target) {
  if (target == parent || target->GetChildCount() > 0 || parent->GetChildCount() != before + 1) return;
  CMlBase* wrappers = parent->GetChild(before);
  parent->RemoveLastChild();
  delete wrappers;
}

bool uses_fixed_styles(const CMlImportOptions& o) { return o.platform == 0 ? o.version >= 372 : o.version >= 585; }

// Character values are 16 bits: a character beyond U+FFFF comes as two
// CHAR records, a high and a low surrogate.
bool is_high_surrogate(int code) { return code >= 0xD800 && code <= 0xDBFF; }
bool is_low_surrogate(int code) { return code >= 0xDC00 && code <= 0xDFFF; }

// Whether a typeface makes its character of the character value (the
// others take a font position, or make no character).
bool face_takes_code(int typeface) {
  switch (typeface) {
    case kFaceText:
    case kFaceFunction:
    case kFaceVariable:
    case kFaceVector:
    case kFaceNumber:
    case kFaceUser1:
    case kFaceUser2: return true;
    default: return typeface < 0;
  }
}

}  // namespace

bool CMlMtef::CreateCharacter(int code, const CMlAttribute& attr, CMlTemplate* parent) {
  const std::string text(1, static_cast<char>(code & 0xFF));
  const int op = LookupOperatorSymbol(text);
  if (op >= 0) {
    // Operators take the text style, and only keep it explicit when their
    // size differs from it.
    CMlSymbol* s = new CMlSymbol(op, 0);
    CMlAttribute a = frame_.Style(kMlDefaultStyle);
    if (attr.size == a.size) a.explicit_ = false;
    s->SetAttribute(a);
    parent->AddChild(s);
    return true;
  }
  CMlCharacter* c = new CMlCharacter(text, false, 0);
  c->SetAttribute(attr);
  parent->AddChild(c);
  return true;
}

bool CMlMtef::CreateSymbol(int symbol_id, int code, const CMlAttribute& attr, CMlTemplate* parent) {
  CMlSymbol* s = new CMlSymbol(symbol_id, code);
  CMlAttribute a = attr;
  if (a.explicit_) {
    // A symbol drawn as its style would draw it needs no attribute of its own.
    const bool upper = IsUpperGreekSymbol(symbol_id), lower = IsLowerGreekSymbol(symbol_id);
    CMlAttribute style = frame_.Style(upper ? kMlUpperGreekStyle : (lower ? kMlLowerGreekStyle : kMlDefaultStyle));
    if ((upper || lower) && style.style_bits != -1) style.style_bits &= ~kStyleItalic;
    if (a.MatchesStyle(style)) a.explicit_ = false;
  }
  s->SetAttribute(a);
  parent->AddChild(s);
  return true;
}

bool CMlMtef::CreateUnicodeText(int code, CMlAttribute attr, CMlTemplate* parent) {
  CMlUnicode* u = new CMlUnicode(static_cast<unsigned short>(code), 0);
  attr.style_id = kQvfText;
  u->SetAttribute(attr);
  parent->AddChild(u);
  frame_.Preference()->SetTextStyleFont();
  return true;
}

bool CMlMtef::CreateWideCharacter(char32_t code, const CMlAttribute& attr, CMlTemplate* parent) {
  auto make = [&](const std::string& text, const CMlAttribute& a) {
    for (char c : text)
      if (!CreateCharacter(static_cast<unsigned char>(c), a, parent)) return false;
    return true;
  };
  if (code > 0xFFFF) {
    return MlReadPlaneCharacter(code, attr, parent, frame_, make, [&](int id, const CMlAttribute& a) {
      return CreateSymbol(id, 0, a, parent);
    });
  }
  // A character of the code page (the euro sign) is text, as the
  // character readers make it; else its symbol, else what the text readers
  // make of a character no symbol stands for.
  if (GetPlatformCharCode(static_cast<int>(code), options_.platform, options_.version) != 0)
    return CreateUnicodeText(static_cast<int>(code), attr, parent);
  const auto unit = static_cast<unsigned short>(code);
  if (const int id = MlLookupSymbol(unit); id >= 0) return CreateSymbol(id, 0, attr, parent);
  return MlReadOtherCharacter(unit, unit, std::string(), attr, parent, frame_, make);
}

int CMlMtef::TakeLowSurrogate(bool v5, int typeface, int* code, CMlAttribute& attr, CMlTemplate** target,
                              bool* list_after) {
  *list_after = false;
  const int start = in_.GetPosition();
  auto none = [&] {
    in_.SetPosition(start);
    return 0;
  };
  if (in_.AtEnd()) return 0;
  const int tag = in_.ReadByte();
  if ((v5 ? tag : tag & 0x0F) != kMtefChar) return none();
  const int options = v5 ? in_.ReadByte() : tag >> 4;
  int dx, dy;  // the second half's nudge: the character has the first's
  if (options & 0x08) in_.ReadNudge(&dx, &dy);
  const int face = in_.ReadByte() - 128;
  if (v5 && (options & 0x20)) return none();  // no character value
  const int low = in_.ReadWord();
  if (v5 && (options & 0x04)) {
    in_.ReadByte();
  } else if (v5 && (options & 0x10)) {
    in_.Skip(2);
  }
  if (in_.Overrun() || face != typeface || !is_low_surrogate(low)) return none();
  *code = 0x10000 + ((*code - 0xD800) << 10) + (low - 0xDC00);
  if (v5 ? (options & 0x01) : (options & 0x02)) {
    CMlTemplate* inner = EmbellFromCharOption(attr, *target, v5);
    if (!inner) return -1;
    *target = inner;
    *list_after = true;
  }
  return 1;
}

int CMlMtef::SymbolFromPosition(int typeface, int position, int code, const CMlAttribute& attr, CMlTemplate* parent) {
  const int id = position >= 0 ? LookupSymbolByWindowsCode(typeface, position) : -1;
  if (id >= 0) {
    CreateSymbol(id, 0, attr, parent);
  } else if (code >= 0x20) {
    CreateCodeSymbol(code, attr, parent);
  } else {
    warn_symbol_dropped(position);
  }
  return 1;
}

void CMlMtef::CreateCodeSymbol(int code, const CMlAttribute& attr, CMlTemplate* parent) {
  if (code <= 0xFFFF) {
    if (const int id = MlLookupSymbol(static_cast<unsigned short>(code)); id >= 0) {
      CreateSymbol(id, 0, attr, parent);
      return;
    }
  }
  if (code > 0x7F) {
    CreateWideCharacter(static_cast<char32_t>(code), attr, parent);
  } else {
    CreateCharacter(code, attr, parent);
  }
}

int CMlMtef::Read_v5_char(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  const char* place = "CMlMtef::Read_v5_char";
  CMlAttribute a = attr;
  const int options = in_.ReadByte();
  if (options & 0x08) in_.ReadNudge(&a.nudge_x, &a.nudge_y);
  const int typeface = in_.ReadByte() - 128;
  const bool has_code = !(options & 0x20);
  int code = has_code ? in_.ReadWord() : 0;
  const bool has_position = options & 0x04;
  int position = 0;
  if (has_position) {
    position = in_.ReadByte();
  } else if (options & 0x10) {
    in_.Skip(2);  // a 16-bit font position, not used
  }
  if (in_.Overrun()) return Fail(place);
  const bool embellished = options & 0x01;
  if (!build) return embellished ? SkipEmbellList(a, true) : 1;
  if (typeface == 0) return Fail(place, "a character of typeface 0, which MTEF 5 does not have");

  CMlTemplate* target = parent;
  const int before = parent->GetChildCount();
  if (embellished && !(target = Read_v5_EmbellFromCharOption(a, parent, true))) return -1;
  // The embellishment list to pass over after the character.
  bool list_after = embellished;
  const bool printable_position = has_position && position >= 32 && position <= 127;
  if (has_code && is_high_surrogate(code) && face_takes_code(typeface) && !(typeface < 0 && printable_position)) {
    // The low half is the next record, after this one's list.
    if (list_after && SkipEmbellList(a, true) < 0) return -1;
    if (TakeLowSurrogate(true, typeface, &code, a, &target, &list_after) < 0) return -1;
  }
  // The symbol typefaces look up the font position, and take the character
  // value where the table has no row for it.
  const int symbol_position = has_position ? position : -1;
  const int symbol_code = has_code ? code : -1;
  // Without a character value the 8-bit position stands for it.
  const bool code_known = has_code || has_position;
  if (!has_code) code = position;
  auto character = [&](int c) {
    if (!code_known) {
      AddWarning(kNotConverted, "Character");
      return;
    }
    if (c > 0xFF) {
      CreateWideCharacter(static_cast<char32_t>(c), a, target);
    } else {
      CreateCharacter(c, a, target);
    }
  };

  if (typeface < 0) {  // an explicit font
    if (has_code && code >= 32 && code <= 127) {
      CreateCharacter(code, a, target);
    } else if (printable_position) {
      if (uses_fixed_styles(options_) && typeface >= -3 && std::isalpha(position))
        a.style_id = kQvfFixedFirst - 1 - typeface;
      CreateCharacter(position, a, target);
    } else if (code_known && GetPlatformCharCode(code, options_.platform, options_.version) != 0) {
      CreateUnicodeText(code, a, target);
    } else {
      character(code);
    }
  } else {
    switch (typeface) {
      case kFaceText:
      case kFaceFunction:
      case kFaceVariable:
      case kFaceVector:
        if (code_known && code == 0x2020) {
          CreateSymbol(kSymbolDagger, 0, a, target);
        } else if (code_known && GetPlatformCharCode(code, options_.platform, options_.version) != 0) {
          CreateUnicodeText(code, a, target);
        } else if (code_known && code > 0xFF) {
          CreateWideCharacter(static_cast<char32_t>(code), a, target);
        } else {
          a.style_id = typeface == kFaceText ? kQvfText
                       : typeface == kFaceFunction ? kQvfFunction
                       : typeface == kFaceVector ? kQvfVector
                                                 : -1;
          if (typeface == kFaceVariable && a.style_bits == 0) a.style_bits = kStyleItalic;
          character(code);
        }
        break;
      case kFaceLowerGreek:
      case kFaceUpperGreek: SymbolFromPosition(typeface, symbol_position, symbol_code, a, target); break;
      case kFaceSymbol:
        if (position == kSymbolPositionNotSubset) {
          CMlAccent* accent = new CMlAccent(kAccentOverlay, kAccentTypeNot, -1);
          accent->SetAttribute(a);
          target->AddChild(accent);
          CreateSymbol(kSymbolSubset, 0, a, accent->GetBase());
        } else if (position == '2') {
          CreateCharacter('2', a, target);
        } else {
          SymbolFromPosition(typeface, symbol_position, symbol_code, a, target);
        }
        break;
      case kFaceNumber: character(code); break;
      case kFaceUser1:
      case kFaceUser2:
        a.style_id = typeface == kFaceUser1 ? kQvfUser1 : kQvfUser2;
        character(code);
        break;
      case kFaceExtra: {
        a.style_id = kQvfFunction;
        const int letter = code_known ? find_code(kDoubleStruck, code) : -1;
        if (letter >= 0) {
          CreateCharacter(letter, a, target);
        } else {
          SymbolFromPosition(typeface, symbol_position, symbol_code, a, target);
        }
        break;
      }
      case kFaceAlignment: add_align(a, target); break;
      case kFaceSpace: add_space(code_known ? find_code(kV5Spaces, code) : -1, target); break;
      default: AddWarning(kNotConverted, "Character");
    }
  }
  drop_empty_wrappers(parent, before, target);
  return list_after ? SkipEmbellList(a, true) : 1;
}

int CMlMtef::Read_v3_char(CMlAttribute& attr, CMlTemplate* parent, int options, bool build) {
  CMlAttribute a = attr;
  if (options & 0x08) in_.ReadNudge(&a.nudge_x, &a.nudge_y);
  const int typeface = in_.ReadByte() - 128;
  const int lo = in_.ReadByte(), hi = in_.ReadByte();
  if (in_.Overrun()) return Fail("CMlMtef::Read_v3_char");
  const bool embellished = options & 0x02;
  if (!build) return embellished ? SkipEmbellList(a, false) : 1;

  CMlTemplate* target = parent;
  const int before = parent->GetChildCount();
  if (embellished && !(target = Read_v3_EmbellFromCharOption(a, parent, true))) return -1;
  // The 16-bit character value: a value above 0xFF is a character beyond
  // the code page's bytes, never that of its low byte.
  int code = lo | hi << 8;
  bool list_after = embellished;
  // MTEF 3's vector typeface makes no character of its value; every other
  // typeface face_takes_code names does, with the explicit fonts (from 0
  // down) and the Unicode typeface.
  const bool takes_code = typeface <= 0 || typeface == kFaceMtef3Unicode ||
                          (face_takes_code(typeface) && typeface != kFaceVector);
  if (is_high_surrogate(code) && takes_code) {
    if (list_after && SkipEmbellList(a, false) < 0) return -1;
    if (TakeLowSurrogate(false, typeface, &code, a, &target, &list_after) < 0) return -1;
  }
  auto character = [&](const CMlAttribute& style) {
    if (code > 0xFF) {
      CreateWideCharacter(static_cast<char32_t>(code), style, target);
    } else {
      CreateCharacter(lo, style, target);
    }
  };
  auto symbol = [&] {
    const int id = LookupSymbolByMacCode(typeface, lo, hi);
    if (id >= 0) {
      CreateSymbol(id, 0, a, target);
    } else if (code > 0xFF) {
      // A value beyond a font's bytes is the character's code point.
      CreateCodeSymbol(code, a, target);
    } else {
      warn_symbol_dropped(lo);
    }
  };
  if (typeface <= 0) {
    character(a);
  } else {
    switch (typeface) {
      case kFaceText:
      case kFaceFunction:
      case kFaceVariable:
      case kFaceNumber:
        if (options & 0x01) {  // automatic: the character was taken as part of a function name
          a.style_id = -1;
          if (typeface == kFaceVariable && a.style_bits >= 0) a.style_bits |= kStyleItalic;
        } else {
          a.style_id = typeface == kFaceText       ? kQvfText
                       : typeface == kFaceFunction ? kQvfFunction
                       : typeface == kFaceVariable ? kQvfVariable
                                                   : kQvfNumber;
        }
        character(a);
        break;
      case kFaceLowerGreek:
      case kFaceUpperGreek:
      case kFaceSymbol: symbol(); break;
      case kFaceVector:
        a.style_id = kQvfVector;
        if (lo == 0xC1) {
          CreateCharacter('p', a, target);
        } else {
          AddWarning(kNotConverted, "Vector");
        }
        break;
      case kFaceUser1:
      case kFaceUser2:
        a.style_id = typeface == kFaceUser1 ? kQvfUser1 : kQvfUser2;
        character(a);
        break;
      case kFaceExtra:
        a.style_id = kQvfFunction;
        symbol();
        break;
      case 12: break;  // nothing is made of it, and nothing is said
      case kFaceMtef3Unicode:
        if (code > 0xFF) {
          CreateWideCharacter(static_cast<char32_t>(code), a, target);
        } else if (GetPlatformCharCode(lo, options_.platform, options_.version) != 0) {
          CreateUnicodeText(lo, a, target);
        } else {
          AddWarning(kNotConverted, "Unicode");
        }
        break;
      case kFaceAlignment: add_align(a, target); break;
      case kFaceSpace: add_space(find_code(kV3Spaces, lo), target); break;
      default: AddWarning(kNotConverted, "Character");
    }
  }
  drop_empty_wrappers(parent, before, target);
  return list_after ? SkipEmbellList(a, false) : 1;
}

int CMlMtef::SkipEmbellList(const CMlAttribute& attr, bool v5) {
  // The list may hold embellished characters whose lists hold more: it
  // counts as a level of nesting like any other object list.
  if (!EnterList(v5 ? "CMlMtef::Read_v5_char" : "CMlMtef::Read_v3_char")) return -1;
  const int r =
      v5 ? Read_v5_objectList(depth_, attr, nullptr, false) : Read_v3_objectList(depth_, attr, nullptr, false);
  if (r < 0) return -1;
  --depth_;
  return 1;
}

int CMlMtef::Read_v5_embell(CMlAttribute& attr, CMlTemplate* parent, bool build, bool character) {
  return ReadEmbell(attr, parent, in_.ReadByte(), build, character, true);
}
int CMlMtef::Read_v3_embell(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool character) {
  return ReadEmbell(attr, parent, options, build, character, false);
}

int CMlMtef::ReadEmbell(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool character,
                            bool v5) {
  CMlAttribute a = attr;
  if (options & 0x08) in_.ReadNudge(&a.nudge_x, &a.nudge_y);
  const int type = in_.ReadByte();
  if (in_.Overrun()) return Fail(v5 ? "CMlMtef::Read_v5_embell" : "CMlMtef::Read_v3_embell");
  if (!build) return 1;
  CMlTemplate* element = nullptr;
  CMlBox* base = nullptr;
  for (const AccentRow& r : kAccents) {
    if (r.type != type || (!v5 && type == kEmbellFrown)) continue;
    CMlAccent* accent = new CMlAccent(r.position, r.kind, -1);
    element = accent;
    base = accent->GetBase();
    break;
  }
  if (!element) {
    const int over = find_code(kOverArrows, type), under = find_code(kUnderArrows, type);
    if (over >= 0) {
      if (!IsVectorAccentAvailable(over, options_.platform, options_.version)) {
        AddWarning(kNotConverted, "Overarrow");
        return 1;
      }
      CMlUnderOver* u = new CMlUnderOver(kTemplateOverArrow, over);
      element = u;
      base = u->GetBase();
    } else if (under >= 0) {
      if (!IsArrowScriptAvailable(under, options_.platform, options_.version)) {
        AddWarning(kNotConverted, "Underarrow");
        return 1;
      }
      CMlUnderOver* u = new CMlUnderOver(kTemplateUnderArrow, under);
      element = u;
      base = u->GetBase();
    } else {
      AddWarning(kNotConverted, "Over equation");
      return 1;
    }
  }
  element->SetAttribute(a);
  parent->AddChild(element);
  // An embellishment standing alone in a list decorates a placeholder.
  if (character) CreateCharacter('%', a, base);
  return 1;
}

CMlTemplate* CMlMtef::Read_v5_EmbellFromCharOption(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  (void)build;
  return EmbellFromCharOption(attr, parent, true);
}
CMlTemplate* CMlMtef::Read_v3_EmbellFromCharOption(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  (void)build;
  return EmbellFromCharOption(attr, parent, false);
}

// The wrappers of a character are made before the character, from its
// embellishment list, which is read twice: once to find the records, then
// from the last to the first, so that the last is the outermost wrapper and
// the character sits inside the first. The cursor ends where it began: the
// list is consumed after the character.
CMlTemplate* CMlMtef::EmbellFromCharOption(CMlAttribute& attr, CMlTemplate* parent, bool v5) {
  const char* place = v5 ? "CMlMtef::Read_v5_EmbellFromCharOption" : "CMlMtef::Read_v3_EmbellFromCharOption";
  auto attributes = [&](CMlAttribute& a) { return v5 ? Read_v5_attributes(a, false) : Read_v3_attributes(a, false); };
  auto next_embell = [&](int* options) {  // reads the tag; true for an EMBELL record
    if (in_.AtEnd() || in_.Overrun()) return Fail(place, kEmbellListEnds) == 0;
    const int tag = in_.ReadByte();
    if ((v5 ? tag : tag & 0x0F) != kMtefEmbell) return false;
    *options = v5 ? in_.ReadByte() : tag >> 4;
    return true;
  };
  const int start = in_.GetPosition();
  std::vector<int> records;
  CMlAttribute a = attr;
  int record = start;
  int options = 0;
  if (attributes(a) < 0) return nullptr;
  for (;;) {
    if (in_.AtEnd() || in_.Overrun()) {
      Fail(place, kEmbellListEnds);
      return nullptr;
    }
    if (!next_embell(&options)) break;
    records.push_back(record);
    if (ReadEmbell(a, nullptr, options, false, false, v5) < 0) return nullptr;
    record = in_.GetPosition();
    if (attributes(a) < 0) return nullptr;
  }
  // Every embellishment nests the character one level deeper: together with
  // the lists around it they stay within the nesting bound.
  if (depth_ + static_cast<int>(records.size()) > kMtefMaxDepth) {
    Fail(place, "the character's embellishments and the lists around it nest deeper than " +
                    std::to_string(kMtefMaxDepth) + " levels, the deepest the program reads");
    return nullptr;
  }
  CMlTemplate* current = parent;
  CMlAttribute b = attr;
  for (size_t i = records.size(); i-- > 0;) {
    in_.SetPosition(records[i]);
    if (attributes(b) < 0) return nullptr;
    if (!next_embell(&options)) {
      Fail(place, "an embellishment that reads otherwise the second time");
      return nullptr;
    }
    const int before = current->GetChildCount();
    if (ReadEmbell(b, current, options, true, false, v5) < 0) return nullptr;
    if (current->GetChildCount() > before) {
      CMlBase* made = current->GetChild(before);
      if (auto* accent = dynamic_cast<CMlAccent*>(made)) {
        current = accent->GetBase();
      } else if (auto* u = dynamic_cast<CMlUnderOver*>(made)) {
        current = u->GetBase();
      }
    }
  }
  in_.SetPosition(start);
  return current;
}
