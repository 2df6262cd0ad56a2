#include "convert/model/mltables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/model/mlstroke.h"
#include "convert/model/mlxml.h"
#include "core/symbol_codes.h"
#include "platform/numfmt.h"

using qvml_data::kExtraCharTable;
using qvml_data::kExtraCharTableSize;
using qvml_data::kSymbolTable;
using qvml_data::kSymbolTableSize;

namespace {

struct EntityRow {
  int id;
  int code_point;
  int entity_kind;
  const char* entity;
};

const EntityRow kStretchyEntities[] = {
    {0, 0, 1, "?"},          {1, 0x222B, 1, "int"},     {2, 0x222E, 2, "conint"},      {3, 0x28, 1, "lpar"},
    {4, 0x29, 2, "rpar"},    {5, 0x5B, 1, "lbrack"},    {6, 0x5D, 2, "rbrack"},        {7, 0x7B, 1, "lcub"},
    {8, 0x7D, 2, "rbrace"},  {9, 0x2329, 1, "lang"},    {10, 0x232A, 1, "rang"},       {11, 0x230A, 1, "lfloor"},
    {12, 0x230B, 1, "rfloor"}, {13, 0x2308, 1, "lceil"}, {14, 0x2309, 1, "rceil"},     {15, 0xFE37, 2, "OverBrace"},
    {16, 0xFE38, 2, "UnderBrace"}, {17, 0x23B4, 1, "tbrk"}, {18, 0x23B5, 1, "bbrk"}, {19, 0xFE35, 2, "OverParenthesis"},
    {20, 0xFE36, 2, "UnderParenthesis"}, {21, 0, 1, "?"}, {22, 0x7C, 2, "VerticalLine"}, {23, 0x2500, 1, "boxh"},
    {24, 0x2016, 2, "Vert"}, {25, 0x3D, 1, "equals"},   {26, 0x2191, 1, "uarr"},       {27, 0x2193, 1, "darr"},
    {28, 0x2195, 1, "varr"}, {29, 0x2190, 1, "larr"},   {30, 0x2192, 1, "rarr"},       {31, 0x2194, 1, "harr"},
    {32, 0xF7, 1, "divide"}, {33, 0x301A, 2, "lbbrk"},  {34, 0x301B, 2, "rbbrk"},      {33, 0x27E6, 2, "lbbrk"},
    {34, 0x27E7, 2, "rbbrk"}, {9, 0x27E8, 2, "lang"},   {10, 0x27E9, 2, "rang"},       {35, 0, 1, "?"},
    {36, 0x2216, 1, "setmn"}, {37, 0x2A2F, 1, "Cross"}, {38, 0, 1, "?"},              {39, 0x3014, 2, "lobrk"},
    {40, 0x3015, 2, "robrk"}, {41, 0x2DC, 1, "tilde"},  {42, 0x302, 2, "Hat"},         {43, 0x2232, 2, "cwconint"},
    {44, 0x2233, 2, "awconint"}, {45, 0x21C4, 1, "rlarr"}, {46, 0x21C4, 1, "rlarr"},   {47, 0x21C4, 1, "rlarr"},
    {48, 0x21CC, 1, "rlhar"}, {49, 0x21CC, 1, "rlhar"}, {50, 0x21CC, 1, "rlhar"},     {51, 0x21BC, 1, "lharu"},
    {52, 0x21BD, 1, "lhard"}, {53, 0x21C0, 1, "rharu"}, {54, 0x21C1, 1, "rhard"},     {55, 0x2016, 2, "angle"},
    {56, 0x2016, 2, "angle"}, {57, 0x2980, 2, "VERT"},  {58, 0, 1, "?"},              {59, 0, 1, "?"},
    {60, 0, 1, "?"},         {61, 0, 1, "?"},           {62, 0, 1, "?"},              {63, 0x231C, 1, "ulcorner"},
    {64, 0x231D, 1, "urcorner"}, {65, 0x231E, 1, "llcorner"}, {66, 0x231F, 1, "lrcorner"}, {67, 0, 1, "?"},
    {68, 0, 1, "?"},
};

// An accent's character is the spacing accent that MathML renderers draw
// over a base and other converters write (the caron for the check, the ring
// above, the circumflex "^", the grave "`"), as the bar, tilde, dots, breve
// and acute always were: a check mark, a degree sign or a reversed prime
// over a letter is that sign, not its accent. The grave of the plain-TeX
// dialect (15) has the grave's character too; the back prime (16) is the
// grave over its base and keeps the reversed prime before one (the writer
// chooses by the position). The reader still takes the former characters.
const EntityRow kAccentEntities[] = {
    {0, 0, 1, "?"},        {1, 0, 1, "?"},         {2, 0xAF, 1, "macr"},    {3, 0x2192, 1, "rarr"},   {4, 0x2DC, 1, "tilde"},
    {5, 0x2032, 1, "prime"}, {6, 0x2033, 1, "Prime"}, {7, 0x2034, 1, "tprime"}, {8, 0x2D9, 1, "dot"},  {9, 0xA8, 1, "die"},
    {10, 0x20DB, 2, "tdot"}, {11, 0x2C7, 1, "caron"}, {12, 0x5E, 2, "Hat"},  {13, 0x2D8, 1, "breve"}, {14, 0xB4, 1, "acute"},
    {15, 0x60, 1, "grave"}, {16, 0x2035, 1, "bprime"}, {17, 0, 1, "?"},       {18, 0, 1, "?"},          {19, 0x2DD, 1, "dblac"},
    {20, 0x2DA, 1, "ring"}, {21, 0xB0, 1, "deg"},   {22, 0, 1, "?"},         {23, 0, 1, "?"},          {24, 0, 1, "?"},
};

const EntityRow kOperatorEntities[] = {
    {0, 0x222B, 1, "int"},     {0, 0x222C, 2, "Int"},      {0, 0x222D, 2, "iiint"},    {0, 0x222E, 2, "oint"},
    {0, 0x222F, 2, "Conint"},  {0, 0x2230, 2, "Cconint"},  {0, 0x2232, 2, "cwconint"}, {0, 0x2233, 2, "awconint"},
    {0, 0x2192, 1, "rarr"},    {0, 0x2190, 1, "larr"},     {0, 0x21C0, 1, "rharu"},    {0, 0x21BD, 1, "lhard"},
};

struct SpecialRow {
  int code_point;
  const char* text;
};
const SpecialRow kSpecialChars[] = {{0x2062, ""}, {0x2146, "d"}, {0x2148, "i"}, {0x2061, ""},
                                    {0x2147, "e"}, {0x200B, ""}, {0x2145, "D"}};

const CMlIntegralEntry kIntegrals[] = {
    {0, 1, 1, 0x222B, 200, 440, "\\int", "?", "int"},
    {0, 2, 1, 0x222C, 200, 440, "\\iint", "?", "?"},
    {0, 3, 1, 0x222D, 200, 440, "\\iiint", "?", "?"},
    {1, 1, 1, 0x222E, 200, 440, "\\oint", "?", "oint"},
    {1, 2, 1, 0x222F, 200, 440, "\\oiint", "?", "?"},
    {1, 3, 1, 0x2230, 200, 440, "\\oiiint", "?", "?"},
    {43, 1, 0, 0x2232, 372, 554, "\\ointclockwise", "\\lcircleleftint", "?"},
    {44, 1, 0, 0x2233, 372, 554, "\\ointctrclockwise", "\\rcirclerightint", "?"},
};

const CMlBigOperatorEntry kBigOperators[] = {
    {450, 0x2211, 200, 440, "\\sum", "sum"},         {389, 0x220F, 200, 440, "\\prod", "prod"},
    // The large intersection and union are the n-ary characters, as the
    // symbols write them and other tools do; U+2229 and U+222A are the signs
    // between two sets, no operator over what follows them.
    {145, 0x2210, 200, 440, "\\coprod", "?"},        {84, 0x22C2, 200, 440, "\\bigcap", "bigcap"},
    {86, 0x22C3, 200, 440, "\\bigcup", "bigcup"},    {90, 0x2294, 200, 440, "\\bigsqcup", "bigsqcup"},
    {96, 0x22C0, 200, 440, "\\bigwedge", "bigwedge"}, {95, 0x22C1, 200, 440, "\\bigvee", "bigvee"},
    {94, 0x228E, 200, 440, "\\biguplus", "?"},       {87, 0x2299, 200, 440, "\\bigodot", "?"},
    {88, 0x2295, 200, 440, "\\bigoplus", "?"},       {89, 0x2297, 200, 440, "\\bigotimes", "?"},
};

struct VariantRow {
  int id;
  int code_point;
  int min_win;
  int min_mac;
};

#define V(id, cp) {id, cp, 200, 440}
const VariantRow kUnderScripts[] = {V(23, 0x2500), V(23, 0xAF), V(25, 0x3D), V(16, 0xFE38), V(16, 0x23DF), V(18, 0x23B5), V(20, 0xFE36)};
const VariantRow kOverScripts[] = {V(23, 0x2500), V(23, 0xAF),   V(23, 0x305),       V(25, 0x3D),
                                   V(25, 0x33F),  V(15, 0xFE37), V(15, 0x23DE),      V(17, 0x23B4),
                                   V(19, 0xFE35), {41, 0x2DC, 372, 554}, {41, 0x303, 372, 554}, {42, 0x302, 372, 554}};
const VariantRow kWideAccents[] = {V(523, 0x2227), V(524, 0x223C), V(525, 0x25B3)};
const VariantRow kArrowScripts[] = {V(30, 0x2192), V(29, 0x2190), V(31, 0x2194), {54, 0x21C1, 372, 440}, {52, 0x21BD, 372, 440}};
const VariantRow kVectorAccents[] = {V(30, 0x2192), V(30, 0x20D7), V(29, 0x2190), V(29, 0x20D6), V(31, 0x2194),
                                     V(31, 0x20E1), {53, 0x21C0, 372, 554}, {53, 0x20D1, 372, 554}, {51, 0x21BC, 372, 554}};
const VariantRow kLongArrows[] = {V(30, 0x2192), V(29, 0x2190), V(31, 0x2194), {47, 0x21C4, 372, 554}, {50, 0x21CC, 372, 554},
                                  {45, 0, 372, 554}, {46, 0, 372, 554}, {48, 0, 372, 554}, {49, 0, 372, 554}};
// Each accent by its spacing and combining characters and the modifier
// letters some converters write (U+02C9 for the bar, U+02CA and U+02CB for
// the acute and grave), and by what this program wrote before: the check
// mark, the reversed prime and the degree sign.
const VariantRow kAccentVariants[] = {V(2, 0xAF),    V(2, 0x2C9),   V(2, 0x304),   V(3, 0x2192),  V(4, 0x2DC),
                                      V(4, 0x303),   V(8, 0x2D9),   V(8, 0x307),   V(9, 0xA8),    V(9, 0x308),
                                      V(10, 0x20DB), V(11, 0x2C7),  V(11, 0x30C),  V(11, 0x2713), V(12, 0x302),
                                      V(13, 0x2D8),  V(13, 0x306),  V(14, 0xB4),   V(14, 0x2CA),  V(14, 0x301),
                                      V(16, 0x60),   V(16, 0x2CB),  V(16, 0x300),  V(16, 0x2035), V(19, 0x2DD),
                                      V(19, 0x30B),  V(20, 0x2DA),  V(20, 0x30A),  V(20, 0xB0)};
const VariantRow kPrimes[] = {V(5, 0x2032), V(6, 0x2033), V(7, 0x2034), V(21, 0xB0)};
const VariantRow kPrescriptPrimes[] = {V(16, 0x2035)};
const VariantRow kTopBraces[] = {V(15, 0xFE37), {17, 0x23B4, 372, 440}};
const VariantRow kBottomBraces[] = {V(16, 0xFE38), {18, 0x23B5, 372, 440}};
#undef V

struct SpaceCharRow {
  int code_point;
  int space_kind;
};
const SpaceCharRow kSpaceChars[] = {{0x200B, 0}, {0x200A, 7}, {0x2009, 2}, {0x2005, 8}, {0xEEF2, 3}, {0xA0, 4}};

constexpr std::string_view kFunctionNames[] = {"arccos", "arcsin", "arctan", "arg",    "bmod",   "cosh", "cos",  "cosec",
                                               "coth",   "cot",    "cov",    "csc",    "deg",    "det",  "dim",  "exp",
                                               "gcd",    "hom",    "inf",    "ker",    "lg",     "liminf", "limsup", "lim",
                                               "ln",     "log",    "max",    "min",    "mod",    "pmod", "Im",   "Pr",
                                               "sec",    "sin",    "sinh",   "sup",    "tanh",   "tan"};
const char* const kLatexTextModeCommands[] = {"\\unlhd", "\\unrhd", "\\leadsto", "\\pounds", "\\dag", "\\ddag", "\\Join"};

// The Greek letters, as the editor styles them: the variant forms (the
// epsilon, phi, pi, sigma, theta, kappa and psi of the lower-case palette
// and Ctrl+G, the hooked capital upsilon) take the Greek styles too, so the
// exports lean them as the window draws them.
const int kUpperGreek[] = {0, 2, 5, 7, 10, 11, 14, 16, 18, 19, 27, 28, 29, 30, 32, 33, 34, 36, 41, 44, 45, 48, 52, 53, 673};
const int kLowerGreek[] = {57,  81,  133, 163, 183, 189, 197, 233, 239, 240, 294, 339, 347, 348, 375, 376,
                           391, 400, 418, 458, 460, 498, 501, 503, 504, 507, 512, 528, 530, 674, 675};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool available(int min_win, int min_mac, int platform, int version) {
  if (platform == 0) return min_win != 65535 && version >= min_win;
  if (platform == 1) return min_mac != 65535 && version >= min_mac;
  return false;
}

template <size_t N>
int lookup_variant(const VariantRow (&rows)[N], int code_point, int platform, int version) {
  for (const auto& r : rows)
    if (r.code_point == code_point && r.code_point != 0 && available(r.min_win, r.min_mac, platform, version)) return r.id;
  return -1;
}

template <size_t N>
bool variant_available(const VariantRow (&rows)[N], int id, int platform, int version) {
  for (const auto& r : rows)
    if (r.id == id && available(r.min_win, r.min_mac, platform, version)) return true;
  return false;
}

// The first row of each symbol id, found once: converters look symbols up
// for every one they write.
const CMlSymbolEntry* first_row(int symbol_id) {
  constexpr int kIndexed = 4096;  // ids below this are indexed (the table's are)
  struct Index {
    std::vector<int> row = std::vector<int>(kIndexed, -1);  // by symbol id; -1 where the table has none
    Index() {
      for (int i = kSymbolTableSize - 1; i >= 0; --i) {
        int id = kSymbolTable[i].symbol_id;
        if (id >= 0 && id < kIndexed) row[static_cast<size_t>(id)] = i;
      }
    }
  };
  static const Index index;
  if (symbol_id >= 0 && symbol_id < kIndexed) {
    int i = index.row[static_cast<size_t>(symbol_id)];
    return i < 0 ? nullptr : &kSymbolTable[i];
  }
  for (int i = 0; i < kSymbolTableSize; ++i)
    if (kSymbolTable[i].symbol_id == symbol_id) return &kSymbolTable[i];
  return nullptr;
}

const CMlExtraCharEntry* extra_row(int code_point) {
  // The rows are of the basic plane; a character beyond it is none of
  // them (its low 16 bits may well be one: U+120AC is not the euro sign).
  if (code_point < 0 || code_point > 0xFFFF) return nullptr;
  for (int i = 0; i < kExtraCharTableSize; ++i)
    if ((kExtraCharTable[i].code_point & 0xFFFF) == (code_point & 0xFFFF)) return &kExtraCharTable[i];
  return nullptr;
}

template <size_t N>
std::string last_entity(const EntityRow (&rows)[N], int id, int entity_mode) {
  std::string result = "?";
  for (const auto& r : rows)
    if (r.id == id) result = r.code_point == 0 && (entity_mode == 0 || (entity_mode == 1 && r.entity_kind != 1))
                                 ? "?"
                                 : MakeEntityText(r.code_point, r.entity_kind, r.entity, entity_mode);
  return result;
}

// Letter tables: code point and private-use code of A-Z in one alphabet.
struct Alphabet {
  int math_base;
  int pua_base;
  const char* suffix;
  const char* letterlike;  // letters that live in the Letterlike Symbols block
  const int* letterlike_cp;
};
const int kDoubleStruckLL[] = {0x2102, 0x210D, 0x2115, 0x2119, 0x211A, 0x211D, 0x2124};
const int kScriptLL[] = {0x212C, 0x2130, 0x2131, 0x210B, 0x2110, 0x2112, 0x2133, 0x211B};
const int kFrakturLL[] = {0x212D, 0x210C, 0x2111, 0x211C, 0x2128};
const Alphabet kDoubleStruck = {0x1D538, 0xEF8C, "opf", "CHNPQRZ", kDoubleStruckLL};
const Alphabet kScript = {0x1D49C, 0xEF35, "scr", "BEFHILMR", kScriptLL};
const Alphabet kFraktur = {0x1D504, 0xEF5D, "fr", "CHIRZ", kFrakturLL};

bool letter_codes(const Alphabet& a, char letter, int* code_point, int* pua) {
  if (letter < 'A' || letter > 'Z') return false;
  const char* p = std::strchr(a.letterlike, letter);
  if (p) {
    *code_point = *pua = a.letterlike_cp[p - a.letterlike];
    return true;
  }
  *code_point = a.math_base + (letter - 'A');
  int n = 0;
  for (char c = 'A'; c < letter; ++c)
    if (!std::strchr(a.letterlike, c)) ++n;
  *pua = a.pua_base + n;
  return true;
}

std::string letter_entity(const Alphabet& a, char letter, int entity_mode) {
  int cp, pua;
  if (!letter_codes(a, letter, &cp, &pua)) return "?";
  std::string name = std::string(1, letter) + a.suffix;
  return MakeEntityText(cp, 1, name.c_str(), entity_mode);
}

bool extra_gate(int platform, int version) {
  if (platform == 0) return version >= 372;
  if (platform == 1) return version >= 585;
  return false;
}

char lookup_letter(const Alphabet& a, int code, int platform, int version) {
  if (!extra_gate(platform, version)) return 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    int cp, pua;
    letter_codes(a, c, &cp, &pua);
    if ((pua & 0xFFFF) == (code & 0xFFFF)) return c;
  }
  return 0;
}

// The rows of one text column by the first byte of their spelling, in table
// order, so that a look-up reads only the rows that can match. Rows without
// a spelling ("?") are left out: a typed "?" is a question mark, not a
// symbol.
class PrefixIndex {
 public:
  explicit PrefixIndex(const char* CMlSymbolEntry::*column) {
    for (int i = 0; i < kSymbolTableSize; ++i) {
      const char* s = kSymbolTable[i].*column;
      if (!s || !*s || std::strcmp(s, "?") == 0) continue;
      rows_[static_cast<unsigned char>(s[0])].push_back({s, std::strlen(s), kSymbolTable[i].symbol_id});
    }
  }
  // The row whose spelling is the longest one that starts the text (the
  // earlier row of two equally long ones).
  int Longest(std::string_view text, std::string* matched) const {
    if (text.empty()) return -1;
    const Row* best = nullptr;
    for (const Row& r : rows_[static_cast<unsigned char>(text[0])]) {
      if ((best && r.len <= best->len) || r.len > text.size()) continue;
      if (text.compare(0, r.len, r.spelling, r.len) == 0) best = &r;
    }
    if (!best) return -1;
    if (matched) matched->assign(best->spelling, best->len);
    return best->id;
  }

 private:
  struct Row {
    const char* spelling;
    size_t len;
    int id;
  };
  std::vector<Row> rows_[256];
};

}  // namespace

const char* const kAsciiMathLeftDelimiters[13] = {"{:", "(:", "(", "[", "{", "langle", "lfloor", "lceiling", "|__", "|~", "|", "ulcorner", "llcorner"};
const char* const kAsciiMathRightDelimiters[13] = {":}", ":)", ")", "]", "}", "rangle", "rfloor", "rceiling", "__|", "~|", "|", "urcorner", "lrcorner"};
const char* const kLatexSizeCommands[10] = {"\\tiny",  "\\scriptsize", "\\footnotesize", "\\small", "\\normalsize",
                                            "\\large", "\\Large",      "\\LARGE",        "\\huge",  "\\Huge"};
const char* const kSpeechLineWord = "newline";

std::string MakeEntityText(int code_point, int entity_kind, const char* entity, int entity_mode) {
  if (entity_mode == 0 || (entity_mode == 1 && entity_kind != 1)) {
    // "#x" and the lower-case hexadecimal digits, as "%x" writes them.
    char buf[2 + 2 * sizeof(unsigned)];
    char* end = buf + sizeof buf;
    char* p = end;
    unsigned v = static_cast<unsigned>(code_point);
    do {
      *--p = "0123456789abcdef"[v & 0xF];
      v >>= 4;
    } while (v);
    *--p = 'x';
    *--p = '#';
    return std::string(p, end);
  }
  return entity;
}

namespace {

// The row a symbol is written with. A symbol whose first row has no
// character is written with the character of a later row of it, the one
// the MathML reader reads as this symbol.
const CMlSymbolEntry* written_row(int symbol_id) {
  const CMlSymbolEntry* r = first_row(symbol_id);
  if (r && r->code_point == 0) {
    const CMlSymbolEntry* end = kSymbolTable + kSymbolTableSize;
    for (const CMlSymbolEntry* n = r + 1; n < end && n->symbol_id == symbol_id; ++n)
      if (n->code_point != 0) return n;
  }
  return r;
}

}  // namespace

int GetSymbolCodePoint(int symbol_id) {
  const CMlSymbolEntry* r = written_row(symbol_id);
  return r ? r->code_point : 0;
}

int GetSymbolMark(int symbol_id) {
  const CMlSymbolEntry* r = written_row(symbol_id);
  return r && r->code_point != 0 ? r->mark : 0;
}

std::string GetSymbolEntityText(int symbol_id, int entity_mode) {
  const CMlSymbolEntry* r = written_row(symbol_id);
  if (!r) return "?";
  bool numeric = entity_mode == 0 || (entity_mode == 1 && r->entity_kind != 1);
  if (numeric && r->code_point == 0) return "?";
  std::string text = MakeEntityText(r->code_point, r->entity_kind, r->entity, entity_mode);
  // The mark follows the character: "#x2266#x338". A pair without a name
  // of its own is written so in every mode (its "name" is the character's
  // reference alone, which would lose the stroke).
  if (r->mark != 0 && text.compare(0, 2, "#x") == 0) text += MakeEntityText(r->mark, 1, "", 0);
  return text;
}

int LookupEntitySymbol(const std::string& entity_name) {
  int result = -1;
  for (int i = 0; i < kSymbolTableSize; ++i) {
    if (entity_name != kSymbolTable[i].entity) continue;
    result = kSymbolTable[i].symbol_id;
    if (kSymbolTable[i].preferred == 1) break;
  }
  return result;
}

bool IsSymbolMark(int code_point) {
  static const std::vector<int> marks = [] {
    std::vector<int> m;
    for (int i = 0; i < kSymbolTableSize; ++i)
      if (kSymbolTable[i].mark != 0 && std::find(m.begin(), m.end(), kSymbolTable[i].mark) == m.end())
        m.push_back(kSymbolTable[i].mark);
    return m;
  }();
  return code_point != 0 && std::find(marks.begin(), marks.end(), code_point) != marks.end();
}

int LookupUnicodeSymbol(int code_point) {
  return LookupUnicodePairSymbol(code_point, 0);
}

int LookupUnicodePairSymbol(int code_point, int mark) {
  // The answer for each character and mark the table has, found once: the
  // MathML writer asks for characters that could be symbols, and a walk of
  // the whole table each time cost more than the rest of its work.
  struct Pair {
    int code_point, mark, symbol_id;
    bool operator<(const Pair& o) const { return code_point != o.code_point ? code_point < o.code_point : mark < o.mark; }
  };
  struct Index {
    std::vector<Pair> pairs;  // by character and mark
    Index() {
      // The rows of each pair in table order: the first preferred row
      // answers, else the last row.
      std::vector<int> rows(static_cast<size_t>(kSymbolTableSize));
      for (int i = 0; i < kSymbolTableSize; ++i) rows[static_cast<size_t>(i)] = i;
      const auto key = [](int row) { return Pair{kSymbolTable[row].code_point, kSymbolTable[row].mark, 0}; };
      std::stable_sort(rows.begin(), rows.end(), [&key](int a, int b) { return key(a) < key(b); });
      for (size_t b = 0; b < rows.size();) {
        int answer = rows[b];
        size_t e = b + 1;
        for (; e < rows.size() && !(key(rows[b]) < key(rows[e])); ++e)
          if (kSymbolTable[answer].preferred != 1) answer = rows[e];
        pairs.push_back({kSymbolTable[answer].code_point, kSymbolTable[answer].mark, kSymbolTable[answer].symbol_id});
        b = e;
      }
    }
  };
  static const Index index;
  const Pair wanted{code_point, mark, 0};
  auto it = std::lower_bound(index.pairs.begin(), index.pairs.end(), wanted);
  if (it == index.pairs.end() || wanted < *it) return -1;
  return it->symbol_id;
}

std::string GetSymbolLatex(int symbol_id, int allowed_mask, int* package_mask) {
  const CMlSymbolEntry* r = first_row(symbol_id);
  if (!r) return "?";
  if (package_mask) *package_mask = r->package_mask;
  if (r->package_mask == 0 || (r->package_mask & allowed_mask) != 0) return r->latex;
  return "?";
}

int LookupLatexSymbol(const std::string& command) {
  // The first row of a command gives its symbol, as a search in row order
  // would.
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < kSymbolTableSize; ++i)
      if (kSymbolTable[i].latex) m.emplace(kSymbolTable[i].latex, kSymbolTable[i].symbol_id);
    return m;
  }();
  const auto it = index.find(command);
  return it == index.end() ? -1 : it->second;
}

int LookupNegatedSymbol(std::string_view sign_command, int code_point) {
  // The negated sign's own command: "\\notin", "\\nleq".
  if (sign_command.size() > 1 && sign_command[0] == '\\') {
    const std::string_view name = sign_command.substr(1);
    for (const char* prefix : {"\\not", "\\n"}) {
      const int negated = LookupLatexSymbol(prefix + std::string(name));
      if (negated >= 0) return negated;
    }
  }
  if (code_point <= 0) return -1;
  // Of the rows of the negated character, one LaTeX names without a package
  // is read back as the same symbol, then one it names at all; else the
  // table's preferred row.
  auto find = [](int cp, int mark) {
    int found = -1, named = -1;
    for (int i = 0; i < kSymbolTableSize; ++i) {
      const CMlSymbolEntry& r = kSymbolTable[i];
      if (r.code_point != cp || r.mark != mark) continue;
      if (r.latex && r.latex[0] == '\\' && r.latex[1] != '\0') {
        if (r.package_mask == 0) return i;
        if (named < 0) named = i;
      }
      if (found < 0 || r.preferred == 1) found = i;
    }
    return named >= 0 ? named : found;
  };
  int row = -1;
  if (code_point <= 0xFFFF)
    if (const int negated = MlNegatedByStroke(static_cast<unsigned short>(code_point))) row = find(negated, 0);
  if (row < 0) row = find(code_point, kMlCombiningStroke);
  return row < 0 ? -1 : kSymbolTable[row].symbol_id;
}

std::string MatchLatexSymbolAt(const std::string& text, int* position) {
  if (*position < 0 || static_cast<size_t>(*position) > text.size()) return "";
  for (int i = 0; i < kSymbolTableSize; ++i) {
    const char* cmd = kSymbolTable[i].latex;
    if (std::strcmp(cmd, "?") == 0) continue;
    size_t len = std::strlen(cmd);
    if (text.compare(*position, len, cmd) != 0) continue;
    size_t after = *position + len;
    if (after < text.size() && is_letter(text[after])) continue;
    *position = static_cast<int>(after);
    return cmd;
  }
  return "";
}

std::string GetSymbolAsciiMath(int symbol_id) {
  const CMlSymbolEntry* r = first_row(symbol_id);
  return r ? r->asciimath : "?";
}

std::string GetSymbolCharacterAsciiMath(int symbol_id) {
  const CMlSymbolEntry* r = first_row(symbol_id);
  if (!r || std::strcmp(r->asciimath, "?") != 0) return r ? r->asciimath : "?";
  // Only a character a reader takes as this symbol: a symbol that shares
  // its character with another (a negated sign drawn over the sign's
  // character, say) is not that other one.
  for (int k = 0; k < kSymbolTableSize; ++k) {
    const CMlSymbolEntry* own = &kSymbolTable[k];
    if (own->symbol_id != symbol_id || own->code_point == 0 || own->mark != 0 ||
        LookupUnicodeSymbol(own->code_point) != symbol_id)
      continue;
    for (int i = 0; i < kSymbolTableSize; ++i)
      if (kSymbolTable[i].code_point == own->code_point && kSymbolTable[i].mark == 0 &&
          std::strcmp(kSymbolTable[i].asciimath, "?") != 0)
        return kSymbolTable[i].asciimath;
  }
  return "?";
}

namespace {

bool private_use(int code_point) { return code_point >= 0xE000 && code_point <= 0xF8FF; }

// The character the bundled MathML DTD gives an entity name; 0 when it has
// no such entity or the entity is more than one character.
int dtd_character(std::string_view name) {
  if (name.empty() || name[0] == '#') return 0;
  const std::string_view dtd(GetMathMLEntityDtd(), GetMathMLEntityDtdLength());
  const std::string key = "<!ENTITY " + std::string(name) + " \"&#x";
  const size_t at = dtd.find(key);
  if (at == std::string_view::npos) return 0;
  const size_t digits = at + key.size();
  const size_t end = dtd.find(';', digits);
  if (end == std::string_view::npos || end + 1 >= dtd.size() || dtd[end + 1] != '"') return 0;
  int code_point = 0;
  for (size_t i = digits; i < end; ++i) {
    const char c = dtd[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0 || code_point > 0x10FFFF) return 0;
    code_point = code_point * 16 + digit;
  }
  return code_point;
}

}  // namespace

int GetSymbolTextCharacter(int symbol_id, int* mark) {
  *mark = 0;
  const CMlSymbolEntry* first = first_row(symbol_id);
  if (!first) return 0;
  const CMlSymbolEntry* end = kSymbolTable + kSymbolTableSize;
  auto rows = [&](auto&& take) {
    for (const CMlSymbolEntry* r = first; r < end && r->symbol_id == symbol_id; ++r)
      if (take(*r)) return true;
    return false;
  };
  int found = 0;
  // One of its characters that reads back as it.
  if (rows([&](const CMlSymbolEntry& r) {
        if (r.code_point == 0 || private_use(r.code_point) || LookupUnicodePairSymbol(r.code_point, r.mark) != symbol_id)
          return false;
        found = r.code_point;
        *mark = r.mark;
        return true;
      }))
    return found;
  // The DTD's character of one of its entities, which no row has.
  if (rows([&](const CMlSymbolEntry& r) {
        const int c = dtd_character(r.entity);
        if (c == 0 || private_use(c) || LookupUnicodeSymbol(c) != -1 || LookupEntitySymbol(r.entity) != symbol_id)
          return false;
        found = c;
        return true;
      }))
    return found;
  const int written = GetSymbolCodePoint(symbol_id);
  if (written == 0 || private_use(written)) return 0;
  *mark = GetSymbolMark(symbol_id);
  return written;
}

std::string GetSymbolKnowledgeText(int symbol_id) {
  const CMlSymbolEntry* r = first_row(symbol_id);
  return r ? r->knowledge : "?";
}

std::string GetSymbolName(int symbol_id) {
  const CMlSymbolEntry* r = first_row(symbol_id);
  return r ? r->name : "?";
}

std::string GetSymbolSpeech(int symbol_id, const std::string& separator) {
  const CMlSymbolEntry* r = first_row(symbol_id);
  if (!r) return "?";
  if (std::strcmp(r->speech, "?") == 0) return "symbol" + separator + "of" + separator + r->name;
  return r->speech;
}

int LookupAsciiMathSymbol(std::string_view text, std::string* spelling) {
  static const PrefixIndex index(&CMlSymbolEntry::asciimath);
  return index.Longest(text, spelling);
}

int LookupSpeechSymbol(std::string_view text, std::string* spelling) {
  static const PrefixIndex words(&CMlSymbolEntry::speech);
  static const PrefixIndex names(&CMlSymbolEntry::name);
  constexpr std::string_view prefix = "symbol of ";
  if (text.substr(0, prefix.size()) != prefix) return words.Longest(text, spelling);
  std::string name;
  int id = names.Longest(text.substr(prefix.size()), &name);
  if (id >= 0 && spelling) *spelling = std::string(prefix) + name;
  return id;
}

int LookupOperatorSymbol(const std::string& text) {
  if (text == "=") return 187;
  if (text == "+") return 378;
  if (text == "-") return 291;
  return -1;
}

std::string GetOperatorSymbolLatex(int symbol_id) {
  switch (symbol_id) {
    case kSymEqual: return "=";
    case kSymPlus: return "+";
    case kSymMinus: return "-";
    default: return "?";
  }
}

namespace {
// Greek classes by symbol id: 1 upper, 2 lower.
constexpr int kGreekTableSize = 1024;
struct GreekClasses {
  unsigned char of[kGreekTableSize] = {};
  GreekClasses() {
    for (int v : kUpperGreek)
      if (v >= 0 && v < kGreekTableSize) of[v] = 1;
    for (int v : kLowerGreek)
      if (v >= 0 && v < kGreekTableSize) of[v] = 2;
  }
};
int greek_class(int symbol_id) {
  static const GreekClasses classes;
  if (symbol_id >= 0 && symbol_id < kGreekTableSize) return classes.of[symbol_id];
  for (int v : kUpperGreek)
    if (v == symbol_id) return 1;
  for (int v : kLowerGreek)
    if (v == symbol_id) return 2;
  return 0;
}
}  // namespace

bool IsUpperGreekSymbol(int symbol_id) { return greek_class(symbol_id) == 1; }
bool IsLowerGreekSymbol(int symbol_id) { return greek_class(symbol_id) == 2; }

int LookupSymbolByWindowsCode(int typeface, int code) {
  if (typeface == 6 && code == 0x57) typeface = 5;
  for (int i = 0; i < kSymbolTableSize; ++i)
    if (kSymbolTable[i].win_typeface == typeface && kSymbolTable[i].win_code == code) return kSymbolTable[i].symbol_id;
  return -1;
}

int LookupSymbolByMacCode(int typeface, int low, int high) {
  for (int i = 0; i < kSymbolTableSize; ++i) {
    const auto& r = kSymbolTable[i];
    if (r.mac_typeface == typeface && (r.mac_code & 0xFF) == low && (r.mac_code >> 8) == high) return r.symbol_id;
  }
  // A value with a high byte is a code point: only its own row names it.
  // The summation sign U+2211 is no capital sigma, nor the sign of another
  // code with its low byte (U+2111).
  if (high != 0) return -1;
  for (int i = 0; i < kSymbolTableSize; ++i) {
    const auto& r = kSymbolTable[i];
    if (r.mac_typeface == typeface && (r.mac_code & 0xFF) == low) return r.symbol_id;
  }
  return -1;
}

std::string GetStretchyEntityText(int variable_id, int entity_mode) { return last_entity(kStretchyEntities, variable_id, entity_mode); }
int GetStretchyCodePoint(int variable_id) {
  int code_point = 0;
  for (const auto& r : kStretchyEntities)
    if (r.id == variable_id) code_point = r.code_point;
  return code_point;
}
std::string GetAccentEntityText(int accent_id, int entity_mode) { return last_entity(kAccentEntities, accent_id, entity_mode); }

std::string GetOperatorCodeEntityText(int code_point, int entity_mode) {
  for (const auto& r : kOperatorEntities)
    if (r.code_point == code_point) return MakeEntityText(r.code_point, r.entity_kind, r.entity, entity_mode);
  return "?";
}

std::string GetSpecialCharText(int code_point) {
  for (const auto& r : kSpecialChars)
    if (r.code_point == code_point) return r.text;
  return "?";
}

std::string GetDoubleStruckEntityText(char letter, int entity_mode) { return letter_entity(kDoubleStruck, letter, entity_mode); }
std::string GetScriptEntityText(char letter, int entity_mode) { return letter_entity(kScript, letter, entity_mode); }
std::string GetFrakturEntityText(char letter, int entity_mode) { return letter_entity(kFraktur, letter, entity_mode); }
char LookupDoubleStruckLetter(int code, int platform, int version) { return lookup_letter(kDoubleStruck, code, platform, version); }
char LookupScriptLetter(int code, int platform, int version) { return lookup_letter(kScript, code, platform, version); }
char LookupFrakturLetter(int code, int platform, int version) { return lookup_letter(kFraktur, code, platform, version); }

int GetPlatformCharCode(int code_point, int platform, int version) {
  if (!extra_gate(platform, version)) return 0;
  const CMlExtraCharEntry* r = extra_row(code_point);
  if (!r) return 0;
  return platform == 0 ? r->win_code : r->mac_code;
}

bool IsKeepableCodePoint(char32_t c) {
  return c >= 0xA0 && c <= 0x10FFFF && !(c >= 0xD800 && c < 0xE000) && !(c >= 0xFDD0 && c <= 0xFDEF) &&
         (c & 0xFFFE) != 0xFFFE;
}

std::string GetExtraCharEntityText(int code_point, int entity_mode) {
  const CMlExtraCharEntry* r = extra_row(code_point);
  if (!r) return "?";
  return MakeEntityText(r->code_point & 0xFFFF, r->entity_kind, r->entity, entity_mode);
}

std::string GetExtraCharLatex(int code_point, int allowed_mask, int* package_mask) {
  const CMlExtraCharEntry* r = extra_row(code_point);
  if (!r) return "?";
  if (package_mask) *package_mask = r->package_mask;
  if (r->package_mask == 0 || (r->package_mask & allowed_mask) != 0) return r->latex;
  return "?";
}

std::string GetExtraCharText(int code_point) {
  const CMlExtraCharEntry* r = extra_row(code_point);
  return r ? r->plain : "?";
}

int LookupExtraCharByLatex(const std::string& spelling, int platform, int version) {
  if (!extra_gate(platform, version)) return 0;
  for (int i = 0; i < kExtraCharTableSize; ++i)
    if (spelling == kExtraCharTable[i].latex) return kExtraCharTable[i].code_point & 0xFFFF;
  return 0;
}

namespace {
struct TextLetter {
  int code_point;
  const char* command;
};
const TextLetter kTextLetters[] = {
    {0x0110, "\\DJ"}, {0x0111, "\\dj"}, {0x0131, "\\i"},  {0x0141, "\\L"},
    {0x0142, "\\l"},  {0x014A, "\\NG"}, {0x014B, "\\ng"}, {0x0237, "\\j"},
};
}  // namespace

const char* LatexTextLetter(int code_point) {
  for (const TextLetter& l : kTextLetters)
    if (l.code_point == code_point) return l.command;
  return nullptr;
}

int LookupLatexTextLetter(std::string_view command) {
  for (const TextLetter& l : kTextLetters)
    if (command == l.command) return l.code_point;
  return 0;
}

int LookupStretchyByUnicode(int code_point) {
  for (const auto& r : kStretchyEntities)
    if (r.code_point == code_point && code_point != 0) return r.id;
  return -1;
}
int LookupUnderStretchyByUnicode(int cp, int p, int v) { return lookup_variant(kUnderScripts, cp, p, v); }
int LookupOverStretchyByUnicode(int cp, int p, int v) { return lookup_variant(kOverScripts, cp, p, v); }
int LookupWideAccentByUnicode(int cp, int p, int v) { return lookup_variant(kWideAccents, cp, p, v); }
int LookupUnderArrowByUnicode(int cp, int p, int v) { return lookup_variant(kArrowScripts, cp, p, v); }
int LookupOverArrowByUnicode(int cp, int p, int v) { return lookup_variant(kVectorAccents, cp, p, v); }
int LookupLongArrowUnderByUnicode(int cp, int p, int v) { return lookup_variant(kLongArrows, cp, p, v); }
int LookupLongArrowOverByUnicode(int cp, int p, int v) { return lookup_variant(kLongArrows, cp, p, v); }
int LookupLongArrowBothByUnicode(int cp, int p, int v) { return lookup_variant(kLongArrows, cp, p, v); }
int LookupAccentByUnicode(int cp, int p, int v) { return lookup_variant(kAccentVariants, cp, p, v); }
int LookupPrimeByUnicode(int cp, int p, int v) { return lookup_variant(kPrimes, cp, p, v); }
int LookupPrescriptPrimeByUnicode(int cp, int p, int v) { return lookup_variant(kPrescriptPrimes, cp, p, v); }

bool LookupSpaceKindByUnicode(int code_point, int platform, int version, int* space_kind) {
  if (!available(200, 440, platform, version)) return false;
  for (const auto& r : kSpaceChars)
    if (r.code_point == code_point) {
      *space_kind = r.space_kind;
      return true;
    }
  return false;
}

namespace {
template <class Row, size_t N, class Pred>
bool find_row(const Row (&rows)[N], int platform, int version, Row* out, Pred pred) {
  for (const auto& r : rows)
    if (pred(r) && available(r.min_win, r.min_mac, platform, version)) {
      if (out) *out = r;
      return true;
    }
  return false;
}
}  // namespace

bool FindIntegralByUnicode(int cp, int p, int v, CMlIntegralEntry* row) {
  return find_row(kIntegrals, p, v, row, [&](const CMlIntegralEntry& r) { return r.code_point == cp; });
}
bool FindBigOperatorByUnicode(int cp, int p, int v, CMlBigOperatorEntry* row) {
  return find_row(kBigOperators, p, v, row, [&](const CMlBigOperatorEntry& r) { return r.code_point == cp; });
}
bool FindIntegralByLatex(const std::string& c, int p, int v, CMlIntegralEntry* row) {
  return find_row(kIntegrals, p, v, row, [&](const CMlIntegralEntry& r) { return c != "?" && (c == r.latex || c == r.latex2); });
}
bool FindBigOperatorByLatex(const std::string& c, int p, int v, CMlBigOperatorEntry* row) {
  return find_row(kBigOperators, p, v, row, [&](const CMlBigOperatorEntry& r) { return c != "?" && c == r.latex; });
}
bool FindIntegralByAsciiMath(const std::string& n, int p, int v, CMlIntegralEntry* row) {
  return find_row(kIntegrals, p, v, row, [&](const CMlIntegralEntry& r) { return n != "?" && n == r.asciimath; });
}
bool FindBigOperatorByAsciiMath(const std::string& n, int p, int v, CMlBigOperatorEntry* row) {
  return find_row(kBigOperators, p, v, row, [&](const CMlBigOperatorEntry& r) { return n != "?" && n == r.asciimath; });
}

bool IsIntegralAvailable(int kind, int count, int platform, int version) {
  return find_row(kIntegrals, platform, version, static_cast<CMlIntegralEntry*>(nullptr),
                  [&](const CMlIntegralEntry& r) { return r.kind == kind && r.count == count; });
}
bool IsOverStretchyAvailable(int id, int p, int v) { return variant_available(kOverScripts, id, p, v); }
bool IsArrowScriptAvailable(int id, int p, int v) { return variant_available(kArrowScripts, id, p, v); }
bool IsVectorAccentAvailable(int id, int p, int v) { return variant_available(kVectorAccents, id, p, v); }
bool IsLongArrowOverAvailable(int id, int p, int v) { return variant_available(kLongArrows, id, p, v); }
bool IsLongArrowAvailable(int id, int p, int v) { return variant_available(kLongArrows, id, p, v); }
bool IsTopBraceAvailable(int id, int p, int v) { return variant_available(kTopBraces, id, p, v); }
bool IsBottomBraceAvailable(int id, int p, int v) { return variant_available(kBottomBraces, id, p, v); }

namespace {
// A text of up to seven bytes as one number (its bytes and its length), so
// that names compare in one step.
uint64_t short_key(std::string_view s) {
  uint64_t key = static_cast<uint64_t>(s.size()) << 56;
  for (size_t i = 0; i < s.size(); ++i) key |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
  return key;
}
}  // namespace

constexpr size_t kShortestFunctionName = [] {
  size_t n = SIZE_MAX;
  for (std::string_view f : kFunctionNames) n = f.size() < n ? f.size() : n;
  return n;
}();
constexpr size_t kLongestFunctionName = [] {
  size_t n = 0;
  for (std::string_view f : kFunctionNames) n = f.size() > n ? f.size() : n;
  return n;
}();
static_assert(kLongestFunctionName <= kMlFunctionNameMax, "function names must fit the short keys");

bool IsFunctionName(const std::string& text) {
  if (text.size() < kShortestFunctionName || text.size() > kLongestFunctionName) return false;
  struct Keys {
    uint64_t of[std::size(kFunctionNames)];
    bool first[256] = {};  // the bytes a name starts with
    Keys() {
      for (size_t i = 0; i < std::size(kFunctionNames); ++i) {
        of[i] = short_key(kFunctionNames[i]);
        first[static_cast<unsigned char>(kFunctionNames[i][0])] = true;
      }
    }
  };
  static const Keys keys;
  if (!keys.first[static_cast<unsigned char>(text[0])]) return false;
  uint64_t key = short_key(text);
  for (uint64_t k : keys.of)
    if (k == key) return true;
  return false;
}

bool IsLatexTextModeCommand(const std::string& command) {
  if (command.find("\\mbox") != std::string::npos) return true;
  for (const char* c : kLatexTextModeCommands)
    if (command == c) return true;
  return false;
}
