// Character, symbol and entity tables of the converters, and their look-ups.
//
// Symbol ids are the QVF "\S" numbers; stretchy-symbol ids the QVF "\V"
// numbers. Platforms: 0 Windows, 1 Mac. Versions are product versions
// (832 = 8.32); a row is available when the version is at least the row's
// minimum for the platform (65535 = never). Text look-ups answer "?" and id
// look-ups -1 when nothing is found.
#pragma once

#include <string>
#include <string_view>

struct CMlSymbolEntry {
  int symbol_id;
  const char* name;
  int code_point;  // 0 when the symbol has none
  // A mark written after the character where Unicode has no character of
  // the symbol's own: U+0338, the stroke of a negated relation ("nleqq" is
  // U+2266 U+0338), U+20E5 (a stroke leaning the other way) or U+20D2 (an
  // upright one) through a sign, or a variation selector; 0 for a lone
  // character. A row with a mark does not stand for its character alone.
  int mark;
  int preferred;   // decides reverse look-ups by entity name or code point
  int entity_kind; // 1: entity mode 1 writes the name; 2: only mode 2 does
  const char* entity;
  const char* latex;
  int package_mask;
  unsigned char win_typeface;
  unsigned char win_code;
  unsigned char mac_typeface;
  unsigned short mac_code;
  const char* asciimath;
  const char* speech;
  const char* knowledge;
};

struct CMlExtraCharEntry {
  int code_point;
  int entity_kind;
  const char* entity;
  const char* latex;
  int package_mask;
  unsigned char win_code;  // Windows-1252 code, 0 when none
  unsigned char mac_code;  // Mac OS Roman code, 0 when none
  const char* plain;       // AsciiMath, knowledge-engine and speech text
};

struct CMlIntegralEntry {
  int kind;   // 0 plain, 1 contour, 43/44 oriented contour (stretchy ids)
  int count;  // 1 to 3 signs
  int glyph_flag;
  int code_point;
  int min_win;
  int min_mac;
  const char* latex;
  const char* latex2;
  const char* asciimath;
};

struct CMlBigOperatorEntry {
  int symbol_id;
  int code_point;
  int min_win;
  int min_mac;
  const char* latex;
  const char* asciimath;
};

namespace qvml_data {
extern const CMlSymbolEntry kSymbolTable[];
extern const int kSymbolTableSize;
extern const CMlExtraCharEntry kExtraCharTable[];
extern const int kExtraCharTableSize;
}  // namespace qvml_data

// Entity-mode rule: mode 0, or mode 1 for an entity of kind 2, gives the
// numeric form "#x<hex>"; otherwise the entity name.
std::string MakeEntityText(int code_point, int entity_kind, const char* entity, int entity_mode);

// Symbols of the character table.
// The numeric form of a symbol written as a character and a mark holds both
// ("#x2266#x338"); the named form is the name of the pair ("nlE").
std::string GetSymbolEntityText(int symbol_id, int entity_mode);
// The character a symbol is written as (its code point), 0 when it has none.
int GetSymbolCodePoint(int symbol_id);
// The mark written after that character (U+0338, a variation selector), 0
// when the symbol is the character alone or has none.
int GetSymbolMark(int symbol_id);
int LookupEntitySymbol(const std::string& entity_name);
// The symbol of a character alone; rows of a character and a mark do not
// stand for it.
int LookupUnicodeSymbol(int code_point);
// The symbol of a character with the mark after it; -1 when no row has the
// pair.
int LookupUnicodePairSymbol(int code_point, int mark);
// Whether a row of the table writes the character as the mark after its
// sign, so that a reader takes the two together.
bool IsSymbolMark(int code_point);
std::string GetSymbolLatex(int symbol_id, int allowed_mask, int* package_mask);
int LookupLatexSymbol(const std::string& command);
// The negated relation that a slash through a sign is, as the LaTeX reader
// reads "\\not" before the sign: the symbol of the sign's own negated
// command ("\\not\\in" is "\\notin", "\\not\\leq" "\\nleq"), else of the
// character Unicode composes of the sign and the stroke, else of the row of
// the sign's character with the stroke after it; -1 when there is none.
// `sign_command` is the sign's command (empty for a typed character),
// `code_point` its character.
int LookupNegatedSymbol(std::string_view sign_command, int code_point);
std::string MatchLatexSymbolAt(const std::string& text, int* position);
std::string GetSymbolAsciiMath(int symbol_id);
// The AsciiMath spelling of the symbol's character: its own, or where it
// has none and is the symbol a reader takes its character as, that of the
// first row of that character that has one (the long double arrow, which
// the double arrow's character reads as, is written "rArr"); "?" when
// neither.
std::string GetSymbolCharacterAsciiMath(int symbol_id);
// The character a Unicode text writes a symbol as, for a reader that takes
// a character as the symbol of its preferred row (or, for a character no
// row has, as the symbol whose entity the bundled MathML DTD gives it):
// one of the symbol's own characters that reads back as it, else the DTD's
// character of one of its entity names that does, else the character of
// the row it is written with, which reads back as a symbol drawn alike.
// *mark is the mark after the character (0 for none). A private-use
// character means nothing to another program: 0 where that is all the
// symbol has.
int GetSymbolTextCharacter(int symbol_id, int* mark);
std::string GetSymbolKnowledgeText(int symbol_id);
std::string GetSymbolSpeech(int symbol_id, const std::string& separator);
std::string GetSymbolName(int symbol_id);
// The symbol whose spelling is the longest one that starts the text.
int LookupAsciiMathSymbol(std::string_view text, std::string* spelling);
int LookupSpeechSymbol(std::string_view text, std::string* spelling);
int LookupOperatorSymbol(const std::string& text);
std::string GetOperatorSymbolLatex(int symbol_id);
// The capital and the small Greek letters, their variant forms included (as
// the editor's Greek styles take them).
bool IsUpperGreekSymbol(int symbol_id);
bool IsLowerGreekSymbol(int symbol_id);
int LookupSymbolByWindowsCode(int typeface, int code);
// The row of an MTEF 3 typeface and 16-bit value: both bytes, else (for a
// value below 0x100 only) the low byte; -1 when none.
int LookupSymbolByMacCode(int typeface, int low_byte, int high_byte);

// Other entity texts.
std::string GetStretchyEntityText(int variable_id, int entity_mode);
// The character of a stretchy symbol (the one its entity text names), 0
// when it has none.
int GetStretchyCodePoint(int variable_id);
std::string GetAccentEntityText(int accent_id, int entity_mode);
std::string GetOperatorCodeEntityText(int code_point, int entity_mode);
std::string GetSpecialCharText(int code_point);
std::string GetDoubleStruckEntityText(char letter, int entity_mode);
std::string GetScriptEntityText(char letter, int entity_mode);
std::string GetFrakturEntityText(char letter, int entity_mode);
char LookupDoubleStruckLetter(int code, int platform, int version);
char LookupScriptLetter(int code, int platform, int version);
char LookupFrakturLetter(int code, int platform, int version);

// Extra characters (upper halves of Windows-1252 and Mac OS Roman).
int GetPlatformCharCode(int code_point, int platform, int version);
std::string GetExtraCharEntityText(int code_point, int entity_mode);
// Whether a code point is a character a text may carry as itself: one
// beyond ASCII and the C1 controls, up to U+10FFFF, that is no surrogate
// half and no noncharacter.
bool IsKeepableCodePoint(char32_t code_point);
std::string GetExtraCharLatex(int code_point, int allowed_mask, int* package_mask);
std::string GetExtraCharText(int code_point);
int LookupExtraCharByLatex(const std::string& spelling, int platform, int version);
// The letters LaTeX's text commands give that the code page lacks ("\\l" is
// U+0142): the command of a character, null for none; the character of a
// command, 0 for none.
const char* LatexTextLetter(int code_point);
int LookupLatexTextLetter(std::string_view command);

// Version-gated look-ups by code point.
int LookupStretchyByUnicode(int code_point);
int LookupUnderStretchyByUnicode(int code_point, int platform, int version);
int LookupOverStretchyByUnicode(int code_point, int platform, int version);
int LookupWideAccentByUnicode(int code_point, int platform, int version);
int LookupUnderArrowByUnicode(int code_point, int platform, int version);
int LookupOverArrowByUnicode(int code_point, int platform, int version);
int LookupLongArrowUnderByUnicode(int code_point, int platform, int version);
int LookupLongArrowOverByUnicode(int code_point, int platform, int version);
int LookupLongArrowBothByUnicode(int code_point, int platform, int version);
int LookupAccentByUnicode(int code_point, int platform, int version);
int LookupPrimeByUnicode(int code_point, int platform, int version);
int LookupPrescriptPrimeByUnicode(int code_point, int platform, int version);
bool LookupSpaceKindByUnicode(int code_point, int platform, int version, int* space_kind);
bool FindIntegralByUnicode(int code_point, int platform, int version, CMlIntegralEntry* row);
bool FindBigOperatorByUnicode(int code_point, int platform, int version, CMlBigOperatorEntry* row);
bool FindIntegralByLatex(const std::string& command, int platform, int version, CMlIntegralEntry* row);
bool FindBigOperatorByLatex(const std::string& command, int platform, int version, CMlBigOperatorEntry* row);
bool FindIntegralByAsciiMath(const std::string& name, int platform, int version, CMlIntegralEntry* row);
bool FindBigOperatorByAsciiMath(const std::string& name, int platform, int version, CMlBigOperatorEntry* row);
bool IsIntegralAvailable(int kind, int count, int platform, int version);
bool IsOverStretchyAvailable(int id, int platform, int version);
bool IsArrowScriptAvailable(int id, int platform, int version);
bool IsVectorAccentAvailable(int id, int platform, int version);
bool IsLongArrowOverAvailable(int id, int platform, int version);
bool IsLongArrowAvailable(int id, int platform, int version);
bool IsTopBraceAvailable(int id, int platform, int version);
bool IsBottomBraceAvailable(int id, int platform, int version);

// Text classes.
bool IsFunctionName(const std::string& text);
// No function name is longer than this.
inline constexpr size_t kMlFunctionNameMax = 7;
bool IsLatexTextModeCommand(const std::string& command);

// Start-up string lists shared with the readers.
extern const char* const kAsciiMathLeftDelimiters[13];
extern const char* const kAsciiMathRightDelimiters[13];
extern const char* const kLatexSizeCommands[10];
extern const char* const kSpeechLineWord;  // "newline"
