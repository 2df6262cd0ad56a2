// The fallback converter's MTEF 5 records: the header and definitions, font
// styles, MTCode characters with explicit sizes and faces, and
// embellishments that become arrow templates.
#include <cstdint>
#include <string>

#include "convert/mtef/mteffallback.h"
#include "convert/mtef/mteffallback_reader.h"
#include "platform/numfmt.h"

namespace {

constexpr int kSymbolDagger = 154;
constexpr int kPositionNotSubset = 203;  // written as the subset struck through

// Arrow embellishments: the template (44 over, 43 under) and the arrow's
// stretchy id.
struct ArrowRow {
  int type, template_id, variable_id;
};
constexpr ArrowRow kArrows[] = {{12, 44, 29}, {15, 44, 29}, {13, 44, 31}, {14, 44, 30}, {33, 43, 30},
                                {36, 43, 30}, {34, 43, 29}, {37, 43, 29}, {35, 43, 31}};

// Letters of the extra typeface written as function-style characters.
char double_struck(int mtcode) {
  switch (mtcode) {
    case 0x2102: return 'C';
    case 0x2115: return 'N';
    case 0x211A: return 'Q';
    case 0x211D: return 'R';
    case 0x2124: return 'Z';
    default: return 0;
  }
}

}  // namespace

void CMlMtefFallback::ReadHeaderV5() {
  in_.SkipV5Header();
}

int CMlMtefFallback::ReadDefinitionsV5() {
  while (!in_.AtEnd()) {
    const int tag = in_.PeekByte();
    if (tag < kMtefColorDef || tag > kMtefEncodingDef) return 1;
    in_.ReadByte();
    if (ReadDefinitionV5(tag) < 0) return -1;
  }
  return 1;
}

int CMlMtefFallback::ReadDefinitionV5(int tag) {
  switch (tag) {
    case kMtefColorDef: {
      const int options = in_.ReadByte();
      in_.Skip(options & 0x01 ? 8 : 6);  // CMYK or RGB components
      if (options & 0x04) in_.ReadText();
      break;
    }
    case kMtefFontDef: {
      const int encoding = in_.ReadEscapedWord();
      std::string name = in_.ReadText();
      if (in_.Overrun()) return -1;
      fonts_.push_back({encoding, std::move(name)});
      break;
    }
    case kMtefEqnPrefs: {
      in_.ReadByte();  // options
      in_.ClearNibbles();
      std::string value;
      for (int list = 0; list < 2; ++list) {  // sizes, then spacing values
        const int count = in_.ReadNibble() << 4 | in_.ReadNibble();
        for (int i = 0; i < count; ++i)
          if (!in_.ReadDimension(&value)) return -1;
      }
      const int styles = in_.ReadByte();
      in_.Skip(2 * styles);
      break;
    }
    case kMtefEncodingDef: in_.ReadText(); break;
    default: return -1;
  }
  return in_.Overrun() ? -1 : 1;
}

void CMlMtefFallback::ReadFontStyleV5() {
  const int index = in_.ReadEscapedWord();
  const int s = in_.ReadByte();
  face_.seen = true;
  face_.font = index - 1;
  // MTEF style bits 1 bold, 2 italic, 4, 8, 0x10 move up one place.
  face_.bits = s == 0 ? 1 : (s & 0x1F) << 1;
}

int CMlMtefFallback::ReadListV5(std::string& out, int depth) {
  const ListScope scope(this);
  for (;;) {
    const int r = ReadRecordV5(out);
    if (r < 0) return -1;
    if (r == 0) return depth_ == depth ? 1 : -1;
  }
}

int CMlMtefFallback::ReadRecordV5(std::string& out) {
  if (TooManyRecords()) return -1;
  for (;;) {
    if (in_.Overrun() || in_.AtEnd()) return -1;
    const int tag = in_.PeekByte();
    if (tag < kMtefRuler || tag > kMtefColor) break;
    in_.ReadByte();
    switch (tag) {
      case kMtefRuler: in_.SkipRuler(); break;
      case kMtefFontStyleDef: ReadFontStyleV5(); break;
      case kMtefSize:
        if (ReadSize() < 0) return -1;
        break;
      case kMtefColor: in_.ReadEscapedWord(); break;  // colours take no part
      default: ReadTypesize(tag);
    }
  }
  const int tag = in_.ReadByte();
  const int r = [&] {
    switch (tag) {
      case kMtefEnd: return 0;
      case kMtefLine: return ReadLine(out, in_.ReadByte());
      case kMtefChar: return ReadCharV5(out);
      case kMtefTmpl: return ReadTemplateV5(out);
      case kMtefPile: return ReadPile(out, in_.ReadByte());
      case kMtefMatrix: return ReadMatrix(out, in_.ReadByte());
      case kMtefEmbell: return ReadEmbellV5(out);
      case kMtefColorDef:
      case kMtefFontDef: return ReadDefinitionV5(tag);
      default: return -1;  // future records too
    }
  }();
  // Set after the record's own reading, which reads the records inside it.
  last_type_ = tag;
  return r;
}

int CMlMtefFallback::ReadCharV5(std::string& out) {
  const int o = in_.ReadByte();
  SkipNudge(o);
  const int t = in_.ReadByte();
  const bool has_code = !(o & 0x20);
  uint32_t mtcode = has_code ? in_.ReadWord() : 0;
  const bool has_position = o & 0x04;
  int position = 0;
  if (has_position) {
    position = in_.ReadByte();
  } else if (o & 0x10) {
    position = in_.ReadWord();
  }
  const bool any_position = o & 0x14;
  if (in_.Overrun()) return -1;
  if (t >= 129) face_.seen = false;
  bool embellished = o & 0x01;
  // A character beyond U+FFFF comes as two records, the high and the low
  // surrogate, in the typefaces that write their MTCode.
  const bool takes_code = t == kFaceText || t == kFaceFunction || t == kFaceVariable || t == kFaceVector ||
                          t == kFaceNumber || (t <= 127 && !(has_position && position >= 32 && position <= 127));
  std::string wrappers;  // the high half's embellishments, read first
  if (has_code && takes_code && mtcode >= 0xD800 && mtcode <= 0xDBFF) {
    if (embellished) {
      wrappers = std::string(1, kCharacterMark);
      if (ReadEmbellishments(wrappers) < 0) return -1;
    }
    embellished = false;
    TakeLowSurrogate(t, &mtcode, &embellished);
  }
  // Without an explicit size the current level (position 3), with one its
  // point size (position 7).
  const bool sized = explicit_size_.set;
  const CMlQvfSlot level{!sized, level_}, points{sized, sized ? ExplicitPoints() : 0};
  std::string text;
  auto list = [&](CMlQvfSlot style, CMlQvfSlot font = {}, CMlQvfSlot bits = {}) {
    std::string s;
    write_mtef_attributes(s, {}, {}, level, style, {}, font, bits, points, {});
    return s;
  };
  auto character = [&](const std::string& attributes, int c, bool escape) {
    text = "\\C" + attributes + "(";
    if (escape) text += '\\';
    text += static_cast<char>(c);
    text += ')';
  };
  auto symbol = [&](const std::string& attributes, int id) {
    if (id >= 0) text = "\\S" + attributes + "(" + std::to_string(id) + ")";
  };
  // Without an MTCode the 8-bit position stands for the character.
  const bool settled = has_code || has_position;
  const int c = (has_code ? mtcode : position) & 0xFF;
  // A character the code page's bytes cannot hold is itself (or its
  // symbol), never the character of its MTCode's low byte.
  bool kept = true;
  // A Greek, symbol or extra character that its font position does not
  // give (the table has no row, or there is no position) is the character
  // of its MTCode; without one it is named and left out.
  auto code_symbol = [&](const std::string& attributes) {
    if (has_code && mtcode >= 0x20) {
      kept = CodeSymbolText(mtcode, attributes, attributes, &text);
    } else {
      WarnSymbolNotWritten(any_position ? position : -1);
    }
  };
  auto code_character = [&](const std::string& attributes, bool escape) {
    if (has_code && mtcode > 0xFF) {
      kept = WideCharacterText(mtcode, attributes, list({}), &text);
    } else {
      character(attributes, c, escape && mtef_needs_escape(c));
    }
  };

  switch (t) {
    case kFaceText:
    case kFaceFunction:
    case kFaceVariable:
    case kFaceVector:
      if (has_code && mtcode == 0x2020) {
        text = "\\S(" + std::to_string(kSymbolDagger) + ")";
      } else if (settled) {
        const int style = t == kFaceText ? kQvfText : t == kFaceFunction ? kQvfFunction : t == kFaceVariable ? kQvfVariable : kQvfVector;
        code_character(list({true, style}), true);
      }
      break;
    case kFaceNumber:
      if (settled) code_character(list({}), false);
      break;
    case kFaceLowerGreek:
    case kFaceUpperGreek:
      if (any_position) symbol(list({}), MtefGreekSymbol(position & 0xFF));
      if (text.empty()) code_symbol(list({}));
      break;
    case kFaceSymbol:
      if (any_position) {
        symbol(list({}), MtefSymbolV5(position & 0xFF));
        if (!text.empty() && (position & 0xFF) == kPositionNotSubset) text = "\\A(4,0){" + text + "}";
      }
      if (text.empty()) code_symbol(list({}));
      break;
    case kFaceExtra: {
      const char letter = has_code ? double_struck(mtcode) : 0;
      if (letter) {
        std::string s;
        write_mtef_attributes(s, {}, {}, {}, {true, kQvfFunction}, {}, {}, {}, points, {});
        character(s, letter, false);
      } else if (any_position) {
        // The list holds the style alone without an explicit size, the
        // explicit size's own value (position 3) for a size in points, and
        // the point size otherwise.
        std::string s;
        if (!sized) {
          write_mtef_attributes(s, {}, {}, {}, {true, kQvfFunction}, {}, {}, {}, {}, {});
        } else if (explicit_size_.kind == kMtefSizePoints) {
          write_mtef_attributes(s, {}, {}, {true, explicit_size_.size}, {}, {}, {}, {}, {}, {});
        } else {
          write_mtef_attributes(s, {}, {}, {}, {}, {}, {}, {}, points, {});
        }
        symbol(s, MtefExtraSymbolV5(position & 0xFF));
      }
      if (text.empty()) code_symbol(list({true, kQvfFunction}));
      break;
    }
    case kFaceAlignment: text = "&"; break;
    case kFaceSpace: {
      const int kind = has_code ? MtefSpaceV5(mtcode) : -1;
      if (kind >= 0) text = "\\SP(" + std::to_string(kind) + ")";
      break;
    }
    default:
      if (t <= 127) {  // an explicit font
        const bool code_ok = has_code && mtcode >= 32 && mtcode <= 127;
        const bool position_ok = has_position && position >= 32 && position <= 127;
        const CMlQvfSlot font{face_.seen, face_.font}, bits{face_.seen, face_.bits};
        if ((face_.seen && code_ok) || position_ok) {
          character(list({}, font, bits), code_ok ? mtcode : position, has_code && mtef_needs_escape(mtcode));
        } else if (has_code && mtcode >= 32) {
          // Without the face or a position the MTCode is the character
          // still: it is written, not left out.
          code_character(list({}, font, bits), true);
        }
      }
      break;  // 128, 137, 138, 140-150: nothing
  }
  if (!kept) return -1;
  // What is not written is named, as the main reader names it; an expanding
  // character's delimiter is written by its template.
  if (text.empty() && t != kFaceExpanding && t != kFaceLowerGreek && t != kFaceUpperGreek && t != kFaceSymbol &&
      t != kFaceExtra)
    WarnNotWritten(t == kFaceSpace ? "Space" : "Character");
  if (embellished && ReadEmbellishments(text) < 0) return -1;
  if (!wrappers.empty() && !text.empty()) PlaceInWrappers(wrappers, &text);
  out += text;
  return 1;
}

int CMlMtefFallback::ReadEmbellV5(std::string& out) {
  if (!EnterList()) return -1;
  const int options = in_.ReadByte();
  SkipNudge(options);
  const int type = in_.ReadByte();
  if (in_.Overrun()) return -1;
  std::string text;
  for (const ArrowRow& a : kArrows)
    if (a.type == type) text = qv::format("\\T(%d){\\B{%%}\\V(%d)}", a.template_id, a.variable_id);
  // The right arrow above (type 11) stays an accent.
  if (text.empty()) text = MtefAccentText(type);
  out += StandaloneAware(std::move(text));
  LeaveList();
  return 1;
}
