// The speech-text tokenizer and the element reader: the word tables in the
// order that decides what a phrase fitting several of them becomes, style
// words and "capital", the part loop of the constructs, and the leaves
// (symbols, characters, spaces) with their attributes.
#include <cstring>
#include <string_view>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "convert/readers/speech/mlmathspeech.h"
#include "convert/readers/mlunicodechar.h"
#include "convert/readers/mlunicodesymbol.h"
#include "convert/readers/speech/speechwords.h"
#include "core/styles.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "platform/textcase.h"

namespace {

enum : int {
  kUprightBits = 1,  // the style bits of an upright face
  kItalicBit = 4,
};

const SpeechWord kModifierWords[] = {
    {"squared", 0},     {"cubed", 1},          {"over bar", 2},        {"vector", 3},
    {"over tilde", 4},  {"over dot", 5},       {"over double dot", 6}, {"over triple dot", 7},
    {"over hat", 8},    {"over degree", 9},    {"prime", 10},          {"double prime", 11},
    {"triple prime", 12}, {"degree", 13},
};
constexpr int kSquared = 0;

// "squared" followed by these is no modifier but a symbol phrase.
const SpeechWord kSquaredCompounds[] = {
    {"squared dot", 0}, {"squared minus", 0}, {"squared plus", 0}, {"squared times", 0}};

const SpeechWord kConstructWords[] = {
    {"fraction", kSpeechFraction},
    {"vertical division", kSpeechVerticalDivision},
    {"superscript", kSpeechSuperscript},
    {"subscript", kSpeechSubscript},
    {"overscript", kSpeechOverscript},
    {"underscript", kSpeechUnderscript},
    {"subsuperscript", kSpeechSubsuperscript},
    {"underoverscript", kSpeechUnderoverscript},
    {"sub", kSpeechSub},
    {"super", kSpeechSuper},
    {"over", kSpeechOver},
    {"under", kSpeechUnder},
    {"squareroot", kSpeechSquareRoot},
    {"root index", kSpeechRootIndex},
    {"table", kSpeechTable},
    {"crossout", kSpeechCrossout},
    {"open", kSpeechOpen},
    {"cuberoot", kSpeechCubeRoot},
    {"quadroot", kSpeechQuadRoot},
    {"to the power of", kSpeechSuper},
};

const SpeechWord kBigOperatorWords[] = {
    {"sum", kSpeechSum},           {"integral", kSpeechIntegral},  {"double integral", kSpeechDoubleIntegral},
    {"triple integral", kSpeechTripleIntegral}, {"product", kSpeechProduct}, {"coproduct", kSpeechCoproduct},
    {"intersection", kSpeechIntersection},      {"union", kSpeechUnion},     {"space", kSpeechSpace},
    {"slash", kSpeechSlash},
    {"contour integral", kSpeechContourIntegral},
    {"surface integral", kSpeechSurfaceIntegral},
    {"volume integral", kSpeechVolumeIntegral},
    {"clockwise contour integral", kSpeechClockwiseIntegral},
    {"anticlockwise contour integral", kSpeechAnticlockwiseIntegral},
};

struct StyleWord {
  const char* word;
  int style_bits;  // -1: unchanged
  int style_id;    // -1: unchanged
};
const StyleWord kStyleWords[] = {
    {"italic bold", 6, -1},     {"bold italic", 6, -1},   {"italic", 4, -1},
    {"bold", 2, -1},            {"german", -1, kStyleFraktur}, {"double struck", -1, kStyleDoubleStruck},
    {"script", -1, kStyleScript}, {"sans serif", -1, kStyleSans}, {"monospace", -1, kStyleMono}};


}  // namespace

bool SpeechStartsWith(const std::string& text, size_t pos, std::string_view word) {
  return pos <= text.size() && text.size() - pos >= word.size() && text.compare(pos, word.size(), word) == 0;
}

CMlMathSpeech::TokenResult CMlMathSpeech::GetNextElement(const std::string& text, size_t* pos, SpeechToken* token) {
  size_t p = *pos;
  SpeechSkipBlanks(text, p);
  *pos = p;
  if (p >= text.size()) return kTokenNone;
  static const SpeechWordTable modifiers(kModifierWords);
  static const SpeechWordTable compounds(kSquaredCompounds);
  static const SpeechWordTable constructs(kConstructWords);
  static const SpeechWordTable operators(kBigOperatorWords);
  size_t length = 0;
  // Modifiers need no blank after them ("degrees" is "degree" and s).
  int row = modifiers.Find(text, p, false, &length);
  // "over bar" closed by "end over" is the word "over" with its accent word
  // ("a over bar end over" sets a bar over a), not the modifier.
  if (row >= 0 && std::strncmp(kModifierWords[row].word, "over ", 5) == 0) {
    size_t after = p + length;
    SpeechSkipBlanks(text, after);
    if (SpeechStartsWith(text, after, "end over")) row = -1;
  }
  if (row >= 0 && !(kModifierWords[row].value == kSquared && compounds.Find(text, p, false, nullptr) >= 0)) {
    token->kind = kSpeechModifier;
    token->modifier = kModifierWords[row].value;
    *pos = p + length;
    return kTokenRead;
  }
  row = constructs.Find(text, p, true, &length);
  if (row >= 0) {
    token->kind = kConstructWords[row].value;
    *pos = p + length;
    return kTokenRead;
  }
  std::string phrase;
  int id = LookupSpeechSymbol(std::string_view(text).substr(p), &phrase);
  if (id != -1 && phrase != "sum" && phrase != "union" && phrase != "intersection") {
    size_t end = p + phrase.size();
    if (SpeechWordEnds(text, end) || text[end] == ',') {
      token->kind = kSpeechSymbol;
      token->symbol_id = id;
      *pos = end;
      return kTokenRead;
    }
  }
  row = operators.Find(text, p, true, &length);
  if (row >= 0) {
    token->kind = kBigOperatorWords[row].value;
    *pos = p + length;
    return kTokenRead;
  }
  int at = static_cast<int>(p);
  std::string key = LookupCharBySpeech(text, &at);
  bool function = false;
  if (key.empty()) {
    key = LookupFunctionNameBySpeech(text, &at);
    function = !key.empty();
  }
  if (!key.empty()) {
    token->kind = kSpeechCharacter;
    token->text = key;
    token->function = function;
    *pos = static_cast<size_t>(at);
    return kTokenRead;
  }
  // A single character, with the style words and "capital" before it.
  CMlAttribute styled = token->attribute;
  bool styled_read = ReadStyleWords(text, &p, &styled);
  SpeechSkipBlanks(text, p);
  // "small" after an alphabet sets its letter apart from a symbol of the
  // same words ("script small l" against the sign "script l").
  if (styled_read && SpeechStartsWith(text, p, "small ")) {
    p += 5;
    SpeechSkipBlanks(text, p);
  }
  bool capital = false;
  if (SpeechStartsWith(text, p, "capital")) {
    p += 7;
    SpeechSkipBlanks(text, p);
    capital = true;
  }
  if (p >= text.size()) {
    // Style words or "capital" with nothing after them add nothing.
    *pos = p;
    return kTokenNone;
  }
  // A character the code page lacks, given by its code point.
  char32_t code = 0;
  size_t end = 0;
  if (SpeechCodePointAt(text, p, &code, &end)) {
    token->kind = kSpeechCharacter;
    // "capital" makes a letter its capital (a dotless i's is the typed I).
    const char32_t letter = capital ? qv::upper_case(code) : code;
    if (letter < 0x80) token->text = std::string(1, static_cast<char>(letter));
    else token->code_point = letter;
    if (styled_read) token->attribute = styled;
    *pos = end;
    return kTokenRead;
  }
  // Any character of the upper half stands for itself: the writer speaks a
  // character it has no words for as the character.
  unsigned char c = static_cast<unsigned char>(text[p]);
  if ((c >= 0x21 && c <= 0x7E) || c >= 0x80) {
    // "capital" makes a letter its capital: of the code page's upper half
    // too, where the page is the one its letters are known in.
    if (capital && (c < 0x80 || qv::active_code_page() == 1252)) c = qv::upper_case_cp1252(c);
    token->kind = kSpeechCharacter;
    token->text = std::string(1, static_cast<char>(c));
    if (styled_read) token->attribute = styled;
    *pos = p + 1;
    return kTokenRead;
  }
  // Blanks and control characters were skipped above, so no byte is left
  // that no token takes; kept for safety.
  *pos = p;
  SetError(kMlNotMathSpeech, "CMlMathSpeech::GetNextElement");
  return kTokenFailed;
}

bool CMlMathSpeech::OverAccentsBeforeDivider(const std::string& text, size_t pos) {
  static const SpeechWordTable modifiers(kModifierWords);
  bool accents = false;
  for (;;) {
    size_t length = 0;
    const int row = modifiers.Find(text, pos, true, &length);
    if (row < 0 || std::strncmp(kModifierWords[row].word, "over ", 5) != 0) break;
    pos += length;
    SpeechSkipBlanks(text, pos);
    accents = true;
  }
  if (!accents) return false;
  // A divider must follow: an "over" standing alone further on.
  for (size_t at = text.find("over", pos); at != std::string::npos; at = text.find("over", at + 4)) {
    if (at > 0 && text[at - 1] != ' ') continue;
    if (SpeechWordEnds(text, at + 4)) return true;
  }
  return false;
}

bool CMlMathSpeech::ReadStyleWords(const std::string& text, size_t* pos, CMlAttribute* a) {
  for (const StyleWord& w : kStyleWords) {
    if (!SpeechStartsWith(text, *pos, w.word)) continue;
    if (w.style_bits != -1) a->style_bits = w.style_bits;
    if (w.style_id != -1) a->style_id = w.style_id;
    a->explicit_ = true;
    *pos += std::strlen(w.word);
    return true;
  }
  return false;
}

bool CMlMathSpeech::ReadElement(const std::string& text, size_t* pos, const CMlAttribute& a, CMlTemplate* parent) {
  CMlReadDepth::Scope scope(depth_, kMlNotMathSpeech, "CMlMathSpeech::ReadElement");
  if (!scope.ok()) too_deep_ = true;
  // Beyond the model's size the read ends as beyond its depth.
  if (!too_deep_ && !MlElementsFit(0, kMlMemoryError, "CMlMathSpeech::ReadElement")) too_deep_ = true;
  if (too_deep_) return false;
  SpeechSkipBlanks(text, *pos);
  // Every part that a table's end may close stops at it: one that reaches
  // an element here closes no table.
  if (SpeechStopWordAt(text, *pos, "end table")) return RefuseStrayTableEnd(*pos);
  SpeechToken t;
  t.attribute = a;
  switch (GetNextElement(text, pos, &t)) {
    case kTokenNone: return true;
    case kTokenFailed: return false;
    case kTokenRead: break;
  }
  switch (t.kind) {
    case kSpeechOpen: return ReadFence(text, pos, t, a, parent);
    case kSpeechFraction:
    case kSpeechVerticalDivision: return ReadFraction(text, pos, t, a, parent);
    case kSpeechSquareRoot:
    case kSpeechRootIndex:
    case kSpeechCubeRoot:
    case kSpeechQuadRoot: return ReadRoot(text, pos, t, a, parent);
    case kSpeechSuper:
    case kSpeechSub: return ReadSubSpuer(text, pos, t, a, parent);
    case kSpeechOver:
    case kSpeechUnder: return ReadUnderOver(text, pos, t, a, parent);
    case kSpeechTable: return ReadTable(text, pos, t, a, parent);
    case kSpeechCrossout: return ReadThrough(text, pos, t, a, parent);
    case kSpeechModifier: return ReadModifier(t, a, parent);
    case kSpeechSymbol: return ReadSymbol(t, parent);
    case kSpeechCharacter: return ReadCharacter(t, parent);
    case kSpeechSpace: return ReadSpace(parent);
    case kSpeechSlash: return ReadSlash(text, pos, t, a, parent);
    default:
      if (t.kind >= kSpeechSuperscript && t.kind <= kSpeechUnderoverscript) return ReadScript(text, pos, t, a, parent);
      return ReadIntegralOrSum(text, pos, t, a, parent);
  }
}

int CMlMathSpeech::ReadPart(const std::string& text, size_t* pos, const CMlAttribute& a, CMlTemplate* box,
                            std::initializer_list<std::string_view> stops) {
  return ReadPart(text, pos, a, box, stops.begin(), stops.size());
}

int CMlMathSpeech::ReadPart(const std::string& text, size_t* pos, const CMlAttribute& a, CMlTemplate* box,
                            const std::string_view* stops, size_t count) {
  open_parts_.push_back({stops, count});
  struct Close {
    std::vector<Stops>& parts;
    ~Close() { parts.pop_back(); }
  } close{open_parts_};
  SpeechSkipBlanks(text, *pos);
  while (*pos < text.size()) {
    for (size_t i = 0; i < count; ++i)
      if (SpeechStopWordAt(text, *pos, stops[i])) return static_cast<int>(i);
    if (cell_ && cell_->part == open_parts_.size()) {
      const int word = CheckTableWord(text, *pos);
      if (word == 1) return kPartLeft;
      if (word == 2) return kPartTableWord;
      if (word < 0) return kPartFailed;
    } else if (TableWordEndsPartAt(text, *pos, open_parts_.size())) {
      // A part inside a cell (a script, a denominator) ends at the table's
      // next word: "y sub 1 column 2 x" puts x in the next cell, not
      // "column 2 x" in the subscript.
      return kPartLeft;
    }
    if (!ReadElement(text, pos, a, box)) return kPartFailed;
    SpeechSkipBlanks(text, *pos);
  }
  return kPartEnded;
}

bool CMlMathSpeech::ReadOperand(const std::string& text, size_t* pos, const CMlAttribute& a, CMlTemplate* box) {
  SpeechSkipBlanks(text, *pos);
  // A lone "," may be a character of its own: only words end a part here,
  // and the "," that ends the part around the operand (a table's cell, a
  // script), which the writer says after an empty operand (a comma of the
  // equation it speaks as "comma").
  for (const Stops& p : open_parts_)
    for (size_t i = 0; i < p.count; ++i)
      if (p.words[i].size() > 1 && SpeechStopWordAt(text, *pos, p.words[i])) return true;
  if (!open_parts_.empty()) {
    const Stops& around = open_parts_.back();
    for (size_t i = 0; i < around.count; ++i)
      if (around.words[i] == "," && SpeechStopWordAt(text, *pos, around.words[i])) return true;
  }
  // Nor the next word of the table whose cell holds the construct.
  if (TableWordEndsPartAt(text, *pos, open_parts_.size())) return true;
  // Nor does an empty last slot of a construct in a fence take the fence's
  // closing delimiter ("open integral sub a super b, right bracket,").
  size_t after = 0;
  int row = -1;
  if (open_fences_ > 0 && FenceClosesAt(text, *pos, &after, &row)) return true;
  if (!ReadElement(text, pos, a, box)) return false;
  // The modifiers spoken after the operand ("sum q prime") are the
  // operand's: read after it in the row around, they would fall on the
  // operator, which keeps no accent.
  for (;;) {
    size_t p = *pos;
    SpeechToken next;
    if (GetNextElement(text, &p, &next) != kTokenRead || next.kind != kSpeechModifier) return true;
    if (!ReadElement(text, pos, a, box)) return false;
  }
}

bool CMlMathSpeech::ReadSymbol(const SpeechToken& token, CMlTemplate* parent) {
  return CreateSymbol(token.symbol_id, token.attribute, parent);
}

bool CMlMathSpeech::ReadCharacter(const SpeechToken& token, CMlTemplate* parent) {
  if (token.code_point) return ReadCodePoint(token.code_point, token.attribute, parent);
  if (!token.function) return CreateCharacter(token.text, token.attribute, parent);
  // A function word gives the function's name in the Function style, so
  // that a name the equation's own list lacks ("csch") stays one name.
  auto* c = new CMlCharacter(token.text, false, 0);
  parent->AddChild(c);
  CMlAttribute a = MakeCharacterAttribute(token.text, token.attribute);
  a.style_id = kMlFunctionStyle;
  a.style_bits = frame_.Style(kMlFunctionStyle).style_bits;
  a.explicit_ = true;
  c->SetAttribute(a);
  return true;
}

bool CMlMathSpeech::ReadCodePoint(char32_t code, const CMlAttribute& a, CMlTemplate* parent) {
  const MlCharacterMaker make = [&](const std::string& text, const CMlAttribute& attribute) {
    return CreateCharacter(text, attribute, parent);
  };
  if (code > 0xFFFF)
    return MlReadPlaneCharacter(code, a, parent, frame_, make, [&](int id, const CMlAttribute& attribute) {
      return CreateSymbol(id, attribute, parent);
    });
  const auto unit = static_cast<unsigned short>(code);
  // A character the table has is its symbol, as its words would read.
  const int id = MlLookupSymbol(unit);
  if (id >= 0) return CreateSymbol(id, a, parent);
  return MlReadOtherCharacter(unit, unit, std::string(), a, parent, frame_,
                              [&](const std::string& text, const CMlAttribute& attribute) {
                                // A letter of an alphabet stands in its alphabet's style.
                                return attribute.style_id != a.style_id
                                           ? CreateCharacter(text, MlAlphabetAttribute(a, attribute.style_id, -1), parent)
                                           : CreateCharacter(text, attribute, parent);
                              });
}

bool CMlMathSpeech::ReadSpace(CMlTemplate* parent) {
  parent->AddChild(new CMlSpace(kSpaceCharacter));
  return true;
}

bool CMlMathSpeech::CreateSymbol(int symbol_id, const CMlAttribute& a, CMlTemplate* parent) {
  auto* s = new CMlSymbol(symbol_id, 0);
  CMlAttribute copy = a;
  if (copy.explicit_) {
    // Greek letters stand upright in their own styles.
    int e = CMlReadFrame::SymbolStyleIndex(symbol_id);
    if (e != kMlDefaultStyle && copy.style_bits != -1) copy.style_bits &= ~kItalicBit;
    if (copy.MatchesStyle(frame_.Style(e))) copy.explicit_ = false;
  }
  parent->AddChild(s);
  s->SetAttribute(copy);
  return true;
}

bool CMlMathSpeech::CreateCharacter(const std::string& text, const CMlAttribute& a, CMlTemplate* parent) {
  auto* c = new CMlCharacter(text, false, 0);
  parent->AddChild(c);
  c->SetAttribute(MakeCharacterAttribute(text, a));
  return true;
}

CMlAttribute CMlMathSpeech::MakeCharacterAttribute(const std::string& text, const CMlAttribute& a) const {
  int reference;
  CMlAttribute out = frame_.CharacterStyle(text, a, &reference);
  if (a.explicit_ && a.style_bits != -1 && a.style_bits != out.style_bits) out.style_bits = a.style_bits;
  out.explicit_ = !(out == frame_.Style(reference) && out.nudge_x == 0 && out.nudge_y == 0);
  return out;
}
