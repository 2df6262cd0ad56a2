#include "convert/model/mlasciimathwords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "convert/model/mltables.h"
#include "platform/codepage.h"

namespace {

// Tried in this order where a token starts: the first row whose text stands
// there is read as its replacement. Every replacement is read whole by one
// token (AsciiMathTokens.ReplacementsAreReadWhole checks it), so the text
// after it is read from the input itself.
const AsciiMathReplacement kReplacements[] = {
    {"nnn", "bigcap"}, {"uuu", "bigcup"}, {"nn", "cap"},  {"uu", "cup"},   {"times", "xx"}, {"->", "rarr"},
    {"<-", "larr"},    {"|->", "brarr"},  {">->", "trarr"}, {"...", "ldots"}, {"CC", "bbbC"},  {"NN", "bbbN"},
    {"QQ", "bbbQ"},    {"RR", "bbbR"},    {"ZZ", "bbbZ"},  {"<=>", "hArr"},  {"=>", "rArr"},  {">=", "ge"},
    {"<=", "le"},      {"to", "rarr"},
};

// Tried in this order; the first name that stands at the position wins, so
// "sinh" is found before "sin". "tilde" is read as the accent the writer
// writes it for (without it a tilde could not come back).
const AsciiMathCommand kCommands[] = {
    {"stackrel", 2, kAmStackrel}, {"sqrt", 1, kAmRoot},      {"root", 2, kAmRoot},      {"^", 1, kAmSuperscript},
    {"_", 1, kAmSubscript},       {"bar", 1, kAmAccent},     {"ul", 1, kAmUnderline},   {"hat", 1, kAmAccent},
    {"vec", 1, kAmAccent},        {"dot", 1, kAmAccent},     {"ddot", 1, kAmAccent},    {"dddot", 1, kAmAccent},
    {"//", 1, kAmSlashFraction},  {"/", 1, kAmFraction},     {"\\ ", 0, kAmSpace},      {"quad", 0, kAmSpace},
    {"qquad", 0, kAmSpace},       {"and", 0, kAmFunction},   {"or", 0, kAmFunction},    {"if", 0, kAmFunction},
    {"sinh", 0, kAmFunction},     {"cosh", 0, kAmFunction},  {"tanh", 0, kAmFunction},  {"sin", 0, kAmFunction},
    {"cos", 0, kAmFunction},      {"tan", 0, kAmFunction},   {"csc", 0, kAmFunction},   {"sec", 0, kAmFunction},
    {"cot", 0, kAmFunction},      {"log", 0, kAmFunction},   {"ln", 0, kAmFunction},    {"det", 0, kAmFunction},
    {"dim", 0, kAmFunction},      {"lim", 0, kAmFunction},   {"mod", 0, kAmFunction},   {"gcd", 0, kAmFunction},
    {"lcm", 0, kAmFunction},      {"Lim", 0, kAmFunction},   {"min", 0, kAmFunction},   {"max", 0, kAmFunction},
    {"text", 1, kAmTextCommand},  {"tilde", 1, kAmAccent},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == 42);

enum : int {
  kStyleDoubleStruck = 33,
  kStyleScript = 34,
  kStyleFraktur = 35,
  kStyleSansSerif = 36,
  kStyleTypewriter = 37,
  kBoldBit = 2,
};

const AsciiMathFontCommand kFontCommands[] = {
    {"bbb", kStyleDoubleStruck, -1}, {"bb", -1, kBoldBit},         {"cc", kStyleScript, -1},
    {"tt", kStyleTypewriter, -1},    {"fr", kStyleFraktur, -1},     {"sf", kStyleSansSerif, -1},
};

// Words of standard AsciiMath (the language as asciimath.org defines it)
// that the program's own words above and the character table's spellings
// lack, or read otherwise (tests/data/convert/asciimath/standard-words.tsv
// lists each with its meaning). A sign is given as its character or as the
// program's own spelling of it.
const AsciiMathStandardWord kStandardWords[] = {
    {"epsi", kAmStdSign, "\xCE\xB5", 0},
    {"lamda", kAmStdSign, "\xCE\xBB", 0},
    {"Lamda", kAmStdSign, "\xCE\x9B", 0},
    {"varphi", kAmStdSign, "\xCF\x86", 0},
    {"vartheta", kAmStdSign, "\xCF\x91", 0},
    {"***", kAmStdSign, "\xE2\x8B\x86", 0},
    {"cdot", kAmStdSign, "*", 0},
    {"ast", kAmStdSign, "**", 0},
    {"star", kAmStdSign, "\xE2\x8B\x86", 0},
    {"\\\\", kAmStdSign, "\"\\\"", 0},
    {"backslash", kAmStdSign, "\"\\\"", 0},
    {"setminus", kAmStdSign, "\"\\\"", 0},
    {"|><|", kAmStdSign, "\xE2\x8B\x88", 0},
    {"bowtie", kAmStdSign, "\xE2\x8B\x88", 0},
    {"|><", kAmStdSign, "\xE2\x8B\x89", 0},
    {"ltimes", kAmStdSign, "\xE2\x8B\x89", 0},
    {"><|", kAmStdSign, "\xE2\x8B\x8A", 0},
    {"rtimes", kAmStdSign, "\xE2\x8B\x8A", 0},
    {"div", kAmStdSign, "-:", 0},
    {"divide", kAmStdSign, "-:", 0},
    {"circ", kAmStdSign, "@", 0},
    {"oplus", kAmStdSign, "o+", 0},
    {"otimes", kAmStdSign, "ox", 0},
    {"odot", kAmStdSign, "o.", 0},
    {"^^", kAmStdSign, "\xE2\x88\xA7", 0},
    {"wedge", kAmStdSign, "\xE2\x88\xA7", 0},
    {"bigwedge", kAmStdSign, "\xE2\x8B\x80", 0},
    {"vv", kAmStdSign, "\xE2\x88\xA8", 0},
    {"vee", kAmStdSign, "\xE2\x88\xA8", 0},
    {"bigvee", kAmStdSign, "\xE2\x8B\x81", 0},
    {"ne", kAmStdSign, "!=", 0},
    {"lt", kAmStdSign, "<", 0},
    {"lt=", kAmStdSign, "<=", 0},
    {"leq", kAmStdSign, "<=", 0},
    {"gt", kAmStdSign, ">", 0},
    {"gt=", kAmStdSign, ">=", 0},
    {"geq", kAmStdSign, ">=", 0},
    {"-lt", kAmStdSign, "-<", 0},
    {"prec", kAmStdSign, "-<", 0},
    {"succ", kAmStdSign, ">-", 0},
    {"-<=", kAmStdSign, "\xE2\xAA\xAF", 0},
    {"preceq", kAmStdSign, "\xE2\xAA\xAF", 0},
    {">-=", kAmStdSign, "\xE2\xAA\xB0", 0},
    {"succeq", kAmStdSign, "\xE2\xAA\xB0", 0},
    {"notin", kAmStdSign, "\xE2\x88\x89", 0},
    {"subset", kAmStdSign, "sub", 0},
    {"supset", kAmStdSign, "sup", 0},
    {"subseteq", kAmStdSign, "sube", 0},
    {"supseteq", kAmStdSign, "supe", 0},
    {"equiv", kAmStdSign, "-=", 0},
    {"cong", kAmStdSign, "~=", 0},
    {"approx", kAmStdSign, "~~", 0},
    {"propto", kAmStdSign, "prop", 0},
    {"neg", kAmStdSign, "\xC2\xAC", 0},
    {"implies", kAmStdSign, "=>", 0},
    {"iff", kAmStdSign, "<=>", 0},
    {"forall", kAmStdSign, "AA", 0},
    {"exists", kAmStdSign, "EE", 0},
    {"bot", kAmStdSign, "_|_", 0},
    {"top", kAmStdSign, "TT", 0},
    {"vdash", kAmStdSign, "|--", 0},
    {"models", kAmStdSign, "|==", 0},
    {"partial", kAmStdSign, "del", 0},
    {"nabla", kAmStdSign, "grad", 0},
    {"pm", kAmStdSign, "+-", 0},
    {"emptyset", kAmStdSign, "\xE2\x88\x85", 0},
    {"infty", kAmStdSign, "oo", 0},
    {":.", kAmStdSign, "\xE2\x88\xB4", 0},
    {"therefore", kAmStdSign, "\xE2\x88\xB4", 0},
    {":'", kAmStdSign, "\xE2\x88\xB5", 0},
    {"because", kAmStdSign, "\xE2\x88\xB5", 0},
    {"angle", kAmStdSign, "/_", 0},
    {"/_\\", kAmStdSign, "\xE2\x96\xB3", 0},
    {"triangle", kAmStdSign, "\xE2\x96\xB3", 0},
    {"prime", kAmStdSign, "'", 0},
    {"frown", kAmStdSign, "\xE2\x8C\xA2", 0},
    {"square", kAmStdSign, "\xE2\x96\xA1", 0},
    {"hbar", kAmStdSign, "\xE2\x84\x8F", 0},
    // The angle brackets, as their signs: the group scanner knows no such
    // pair, so "<<a>>" is a between the two signs, not a fence.
    {"<<", kAmStdSign, "\xE2\x9F\xA8", 0},
    {">>", kAmStdSign, "\xE2\x9F\xA9", 0},
    {"uparrow", kAmStdSign, "uarr", 0},
    {"downarrow", kAmStdSign, "darr", 0},
    {"rightarrow", kAmStdSign, "rarr", 0},
    {"rightarrowtail", kAmStdSign, ">->", 0},
    {"->>", kAmStdSign, "\xE2\x86\xA0", 0},
    {"twoheadrightarrow", kAmStdSign, "\xE2\x86\xA0", 0},
    {">->>", kAmStdSign, "\xE2\xA4\x96", 0},
    {"twoheadrightarrowtail", kAmStdSign, "\xE2\xA4\x96", 0},
    {"mapsto", kAmStdSign, "|->", 0},
    {"leftarrow", kAmStdSign, "larr", 0},
    {"leftrightarrow", kAmStdSign, "harr", 0},
    {"Rightarrow", kAmStdSign, "rArr", 0},
    {"Leftarrow", kAmStdSign, "lArr", 0},
    {"Leftrightarrow", kAmStdSign, "hArr", 0},
    // The word between two statements, as "and" and "if" are (the
    // program's own command for it is never reached: "o" alone is omicron).
    {"or", kAmStdFunction, "or", 0},
    {"arcsin", kAmStdFunction, "arcsin", 0},
    {"arccos", kAmStdFunction, "arccos", 0},
    {"arctan", kAmStdFunction, "arctan", 0},
    {"coth", kAmStdFunction, "coth", 0},
    {"sech", kAmStdFunction, "sech", 0},
    {"csch", kAmStdFunction, "csch", 0},
    {"exp", kAmStdFunction, "exp", 0},
    {"lub", kAmStdFunction, "lub", 0},
    {"glb", kAmStdFunction, "glb", 0},
    {"Sin", kAmStdFunction, "Sin", 0},
    {"Cos", kAmStdFunction, "Cos", 0},
    {"Tan", kAmStdFunction, "Tan", 0},
    {"Arcsin", kAmStdFunction, "Arcsin", 0},
    {"Arccos", kAmStdFunction, "Arccos", 0},
    {"Arctan", kAmStdFunction, "Arctan", 0},
    {"Sinh", kAmStdFunction, "Sinh", 0},
    {"Cosh", kAmStdFunction, "Cosh", 0},
    {"Tanh", kAmStdFunction, "Tanh", 0},
    {"Cot", kAmStdFunction, "Cot", 0},
    {"Sec", kAmStdFunction, "Sec", 0},
    {"Csc", kAmStdFunction, "Csc", 0},
    {"Log", kAmStdFunction, "Log", 0},
    {"Ln", kAmStdFunction, "Ln", 0},
    {"overline", kAmStdAlias, "bar", 1},
    {"underline", kAmStdAlias, "ul", 1},
    {"mbox", kAmStdAlias, "text", 1},
    {"mathbf", kAmStdAlias, "bb", 0},
    {"mathsf", kAmStdAlias, "sf", 0},
    {"mathbb", kAmStdAlias, "bbb", 0},
    {"mathcal", kAmStdAlias, "cc", 0},
    {"mathtt", kAmStdAlias, "tt", 0},
    {"mathfrak", kAmStdAlias, "fr", 0},
    {"frac", kAmStdConstruct, "frac", 2},
    {"abs", kAmStdConstruct, "abs", 1},
    {"Abs", kAmStdConstruct, "Abs", 1},
    {"norm", kAmStdConstruct, "norm", 1},
    {"floor", kAmStdConstruct, "floor", 1},
    {"ceil", kAmStdConstruct, "ceil", 1},
    {"overset", kAmStdConstruct, "overset", 2},
    {"underset", kAmStdConstruct, "underset", 2},
    {"ubrace", kAmStdConstruct, "ubrace", 1},
    {"underbrace", kAmStdConstruct, "underbrace", 1},
    {"obrace", kAmStdConstruct, "obrace", 1},
    {"overbrace", kAmStdConstruct, "overbrace", 1},
    {"overarc", kAmStdConstruct, "overarc", 1},
    {"overparen", kAmStdConstruct, "overparen", 1},
    {"cancel", kAmStdConstruct, "cancel", 1},
    {"color", kAmStdConstruct, "color", 2},
};

// A table tried row by row only where one of its words can start, with the
// words' lengths known in advance.
template <class Row, size_t N>
class RowIndex {
 public:
  RowIndex(const Row (&rows)[N], const char* Row::*word) : rows_(rows), word_(word) {
    for (size_t i = 0; i < N; ++i) {
      lengths_[i] = std::strlen(rows[i].*word);
      first_[static_cast<unsigned char>((rows[i].*word)[0])] = true;
    }
  }
  // The first row whose word stands at the position; null when none.
  const Row* At(std::string_view text, size_t pos, size_t* length) const {
    if (pos >= text.size() || !first_[static_cast<unsigned char>(text[pos])]) return nullptr;
    for (size_t i = 0; i < N; ++i) {
      if (text.size() - pos >= lengths_[i] && std::memcmp(text.data() + pos, rows_[i].*word_, lengths_[i]) == 0) {
        *length = lengths_[i];
        return &rows_[i];
      }
    }
    return nullptr;
  }

 private:
  const Row* rows_;
  const char* Row::*word_;
  size_t lengths_[N];
  bool first_[256] = {};
};

const RowIndex<AsciiMathReplacement, std::size(kReplacements)> kReplacementIndex(kReplacements,
                                                                                 &AsciiMathReplacement::from);
const RowIndex<AsciiMathCommand, std::size(kCommands)> kCommandIndex(kCommands, &AsciiMathCommand::name);
const RowIndex<AsciiMathFontCommand, std::size(kFontCommands)> kFontCommandIndex(kFontCommands,
                                                                                 &AsciiMathFontCommand::name);

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of the program's own word the reader takes at `pos`, in the
// order its tokenizer tries them (replacements, then symbols, commands and
// font commands); 0 where it takes one character as itself.
size_t own_word_at(std::string_view text, size_t pos) {
  size_t length = 0;
  if (AsciiMathReplacementAt(text, pos, &length)) return length;
  std::string spelling;
  if (LookupAsciiMathSymbol(text.substr(pos), &spelling) >= 0 && !spelling.empty()) return spelling.size();
  if (AsciiMathCommandAt(text, pos, &length)) return length;
  if (AsciiMathFontCommandAt(text, pos, &length)) return length;
  return 0;
}

// The length of the word the reader takes at `pos`: a word of standard
// AsciiMath where it is longer than the program's own word there.
size_t word_at(std::string_view text, size_t pos) {
  size_t length = 0;
  if (AsciiMathStandardWordAt(text, pos, &length)) return length;
  return own_word_at(text, pos);
}

// Where a word of standard AsciiMath starts at `pos`, the length of the
// program's own word there (1 for a single character): the writer writes
// that much and a blank after it, so that the standard word does not form.
size_t before_standard_word(std::string_view text, size_t pos) {
  size_t length = 0;
  if (!AsciiMathStandardWordAt(text, pos, &length)) return 0;
  const size_t own = own_word_at(text, pos);
  return own ? own : 1;
}

size_t delimiter_at(std::string_view text, size_t pos) {
  size_t longest = 0;
  for (const char* const* list : {kAsciiMathLeftDelimiters, kAsciiMathRightDelimiters}) {
    for (size_t i = 0; i < std::size(kAsciiMathLeftDelimiters); ++i) {
      const size_t n = std::strlen(list[i]);
      if (n > longest && text.size() - pos >= n && text.compare(pos, n, list[i]) == 0) longest = n;
    }
  }
  return longest;
}

// The symbol the reader makes of the word of signs at `pos`, `length`
// long (a symbol's spelling, a replacement, a sign of standard AsciiMath);
// -1 for none (a command, or characters read as themselves).
int sign_word_symbol(std::string_view run, size_t pos, size_t length) {
  auto spelled = [](std::string_view spelling) {
    std::string found;
    const int id = LookupAsciiMathSymbol(spelling, &found);
    return id >= 0 && found.size() == spelling.size() ? id : -1;
  };
  size_t n = 0;
  if (const AsciiMathStandardWord* w = AsciiMathStandardWordAt(run, pos, &n)) {
    if (n != length || w->how != kAmStdSign) return -1;
    const std::string_view meaning = w->meaning;
    if (static_cast<unsigned char>(meaning[0]) < 0x80) return spelled(meaning);
    size_t at = 0;
    const char32_t code_point = qv::next_utf8(meaning, at);
    return code_point <= 0xFFFF ? LookupUnicodeSymbol(static_cast<int>(code_point)) : -1;
  }
  if (const AsciiMathReplacement* r = AsciiMathReplacementAt(run, pos, &n)) return n == length ? spelled(r->to) : -1;
  return spelled(run.substr(pos, length));
}

// Whether characters read as a symbol are that symbol: one character, the
// symbol's own ("=" and "+" are; the hyphen is no minus sign, the
// apostrophe no prime).
bool same_sign(std::string_view characters, int symbol) {
  return characters.size() == 1 && GetSymbolMark(symbol) == 0 &&
         GetSymbolCodePoint(symbol) == static_cast<unsigned char>(characters[0]);
}

// The length of the characters at `pos` that are written quoted (blanks,
// a command that acts on its neighbours, or a word the reader takes as
// another sign: "*" is the centred dot, "<=" the sign less than or
// equal), whose word there is `word` long; 0 for none.
size_t quoted_sign(std::string_view run, size_t pos, size_t word) {
  if (run[pos] == ' ') {
    size_t n = 1;
    while (pos + n < run.size() && run[pos + n] == ' ') ++n;
    return n;
  }
  // A backslash before a blank is a space to the reader, and the writer
  // puts blanks around what it writes.
  if (run[pos] == '\\') return 1;
  if (word) {
    const int symbol = sign_word_symbol(run, pos, word);
    if (symbol >= 0 && !same_sign(run.substr(pos, word), symbol)) return word;
  }
  size_t length = 0;
  const AsciiMathCommand* command = AsciiMathCommandAt(run, pos, &length);
  // Only where the reader's word there is that command: "_|_" is a sign.
  if (!command || length != (word ? word : 1)) return 0;
  const int kind = command->kind;
  return kind == kAmSubscript || kind == kAmSuperscript || kind == kAmFraction || kind == kAmSlashFraction ? length : 0;
}

}  // namespace

size_t AsciiMathBarWordAt(std::string_view text, size_t pos) {
  // Spellings of the character table and replacements with a bar in them
  // that are longer than a delimiter at their start ("_|_", "|--", "|->").
  // The group scans ask at every character: a byte that starts none of
  // them, nor a word of standard AsciiMath with a bar, is answered at once.
  struct BarWords {
    std::vector<std::string_view> words;
    std::array<bool, 256> first{};
  };
  static const BarWords bar = [] {
    BarWords b;
    auto keep = [&b](std::string_view word) {
      if (word.size() > 1 && word.find('|') != std::string_view::npos && delimiter_at(word, 0) < word.size()) {
        b.words.push_back(word);
        b.first[static_cast<unsigned char>(word[0])] = true;
      }
    };
    for (int i = 0; i < qvml_data::kSymbolTableSize; ++i)
      if (const char* spelling = qvml_data::kSymbolTable[i].asciimath) keep(spelling);
    for (const AsciiMathReplacement& r : kReplacements) keep(r.from);
    for (const AsciiMathStandardWord& w : kStandardWords)
      if (std::strchr(w.word, '|')) b.first[static_cast<unsigned char>(w.word[0])] = true;
    return b;
  }();
  if (pos >= text.size() || !bar.first[static_cast<unsigned char>(text[pos])]) return 0;
  size_t best = 0;
  for (std::string_view w : bar.words)
    if (w.size() > best && text.size() - pos >= w.size() && text.compare(pos, w.size(), w) == 0) best = w.size();
  // A word of standard AsciiMath with a bar ("|><|", "><|"), where the
  // tokens read it.
  size_t length = 0;
  const AsciiMathStandardWord* standard = AsciiMathStandardWordAt(text, pos, &length);
  if (standard && std::strchr(standard->word, '|')) best = std::max(best, length);
  return best;
}

const AsciiMathStandardWord* AsciiMathStandardWordAt(std::string_view text, size_t pos, size_t* length) {
  static const auto first = [] {
    std::array<bool, 256> f{};
    for (const AsciiMathStandardWord& w : kStandardWords) f[static_cast<unsigned char>(w.word[0])] = true;
    return f;
  }();
  if (pos >= text.size() || !first[static_cast<unsigned char>(text[pos])]) return nullptr;
  const AsciiMathStandardWord* best = nullptr;
  size_t best_length = 0;
  for (const AsciiMathStandardWord& w : kStandardWords) {
    const size_t n = std::strlen(w.word);
    if (n > best_length && text.size() - pos >= n && text.compare(pos, n, w.word) == 0) {
      best = &w;
      best_length = n;
    }
  }
  if (!best || best_length <= std::max(own_word_at(text, pos), delimiter_at(text, pos))) return nullptr;
  *length = best_length;
  return best;
}

bool AsciiMathCharacterActs(char32_t code_point) {
  constexpr int kWindows = 0, kNewestVersion = 832;
  if (AsciiMathIsMark(code_point)) return true;
  const int symbol = code_point <= 0xFFFF ? LookupUnicodeSymbol(static_cast<int>(code_point)) : -1;
  if (symbol < 0) return false;
  const std::string name = GetSymbolAsciiMath(symbol);
  CMlIntegralEntry integral;
  CMlBigOperatorEntry op;
  return FindIntegralByAsciiMath(name, kWindows, kNewestVersion, &integral) ||
         FindBigOperatorByAsciiMath(name, kWindows, kNewestVersion, &op);
}

bool AsciiMathFunctionWord(std::string_view name) {
  // The reader's token at the start, in the order it tries them: a longer
  // standard word, then a replacement, a symbol's spelling, a command.
  size_t length = 0;
  if (const AsciiMathStandardWord* w = AsciiMathStandardWordAt(name, 0, &length))
    return length == name.size() && w->how == kAmStdFunction;
  if (AsciiMathReplacementAt(name, 0, &length)) return false;
  std::string spelling;
  if (LookupAsciiMathSymbol(name, &spelling) >= 0 && !spelling.empty()) return false;
  const AsciiMathCommand* c = AsciiMathCommandAt(name, 0, &length);
  return c && c->kind == kAmFunction && length == name.size();
}

namespace {
// The function names standard AsciiMath applies to what follows them.
constexpr std::string_view kAppliedWords[] = {
    "sin",    "cos",    "tan",    "sinh",   "cosh", "tanh", "cot", "sec", "csc", "arcsin", "arccos", "arctan",
    "coth",   "sech",   "csch",   "exp",    "log",  "ln",   "det", "gcd", "lcm", "Sin",    "Cos",    "Tan",
    "Arcsin", "Arccos", "Arctan", "Sinh",   "Cosh", "Tanh", "Cot", "Sec", "Csc", "Log",    "Ln",
};
}  // namespace

int AsciiMathAppliedName(std::string_view name) {
  for (std::string_view word : kAppliedWords)
    if (name == word) return kAmAppliedWord;
  return name == "f" || name == "g" ? kAmAppliedLetter : kAmNotApplied;
}

bool AsciiMathAppliesAcross(std::string_view before, std::string_view after) {
  size_t b = 0;
  while (b < before.size() && before[b] == ' ') ++b;
  size_t e = b;
  while (e < before.size() && letter(before[e])) ++e;
  const int applied = AsciiMathAppliedName(before.substr(b, e - b));
  if (applied == kAmNotApplied) return false;
  while (e < before.size() && before[e] == ' ') ++e;
  // The name alone, or its scripts after it.
  const bool scripted = e < before.size();
  if (scripted && before[e] != '^' && before[e] != '_') return false;
  size_t a = 0;
  while (a < after.size() && after[a] == ' ') ++a;
  if (a >= after.size()) return false;
  const char c = after[a];
  if (applied == kAmAppliedWord) return scripted || (c != '|' && c != ',');
  return c == '(' || (scripted && (c == '[' || c == '{'));
}

bool AsciiMathWordAcross(std::string_view before, std::string_view after) {
  static const size_t longest = [] {
    size_t n = 0;
    for (const AsciiMathStandardWord& w : kStandardWords) n = std::max(n, std::strlen(w.word));
    return n;
  }();
  if (before.empty() || after.empty()) return false;
  const size_t from = before.size() > longest ? before.size() - longest : 0;
  std::string joined(before.substr(from));
  joined.append(after.substr(0, longest));
  for (size_t k = 0; k < before.size() - from; ++k) {
    size_t length = 0;
    if (AsciiMathStandardWordAt(joined, k, &length) && k + length > before.size() - from) return true;
  }
  return false;
}

const AsciiMathReplacement* AsciiMathReplacementAt(std::string_view text, size_t pos, size_t* length) {
  return kReplacementIndex.At(text, pos, length);
}

const AsciiMathCommand* AsciiMathCommandAt(std::string_view text, size_t pos, size_t* length) {
  return kCommandIndex.At(text, pos, length);
}

const AsciiMathFontCommand* AsciiMathFontCommandAt(std::string_view text, size_t pos, size_t* length) {
  return kFontCommandIndex.At(text, pos, length);
}

std::string AsciiMathLetterRun(std::string_view run) {
  std::string out;
  out.reserve(run.size() + 4);
  size_t quoted_end = std::string::npos;  // where the last quoted piece ends
  for (size_t p = 0; p < run.size();) {
    const size_t word = word_at(run, p);
    bool spells = false;
    for (size_t i = p; i < p + word; ++i) spells = spells || letter(run[i]);
    if (!spells || !letter(run[p])) {
      // A character as itself, or a word of signs ("->", "<=") that the
      // writer means as the sign it reads as.
      const size_t n = quoted_sign(run, p, word);
      const size_t own = n ? 0 : before_standard_word(run, p);
      if (n) {
        out += '"';
        out.append(run.substr(p, n));
        out += '"';
      } else if (own) {
        out.append(run.substr(p, own));
        out += ' ';
      } else {
        out.append(run.substr(p, word ? word : 1));
      }
      p += n ? n : own ? own : word ? word : 1;
      continue;
    }
    if (word_at(run.substr(p, 1), 0)) {
      // A letter that is a word alone cannot be kept apart by a blank: it
      // is quoted, with its neighbours of that kind, and set apart by
      // blanks as the writer sets apart the upright run it reads back as.
      if (quoted_end == out.size()) {
        out.erase(out.size() - 2);  // the piece goes on
      } else {
        if (!out.empty() && out.back() != ' ') out += ' ';
        out += '"';
      }
      out += run[p];
      out += "\" ";
      quoted_end = out.size();
    } else {
      out += run[p];
      if (p + 1 < run.size()) out += ' ';
    }
    ++p;
  }
  return out;
}

std::string AsciiMathSignRun(std::string_view run) {
  std::string out;
  for (size_t p = 0; p < run.size();) {
    const size_t word = word_at(run, p);
    const size_t n = quoted_sign(run, p, word);
    if (n) {
      out += '"';
      out.append(run.substr(p, n));
      out += '"';
      p += n;
    } else if (const size_t own = before_standard_word(run, p)) {
      out.append(run.substr(p, own));
      out += ' ';
      p += own;
    } else {
      const size_t m = word ? word : 1;
      out.append(run.substr(p, m));
      p += m;
    }
  }
  return out;
}

std::string QuotedAsciiMathText(std::string_view text) {
  std::string quoted = "\"" + std::string(text) + "\"";
  std::string spelling;
  if (LookupAsciiMathSymbol(quoted, &spelling) >= 0 && spelling == quoted && text.find(')') == std::string_view::npos)
    return "text(" + std::string(text) + ")";
  return quoted;
}

namespace {

bool opening_bracket(char c) { return c == '(' || c == '[' || c == '{'; }
bool closing_bracket(char c) { return c == ')' || c == ']' || c == '}'; }
bool blank_or_control(char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; }

// How deep a row's body is looked into for rows of its own: a body nested
// deeper in rows than this is taken as cells. (Each level looks at a part of
// the text again; no text a person writes nests matrices so deep.)
constexpr int kRowsLookDepth = 8;

bool rows_of(std::string_view body, char open, char close, int context, int look, AsciiMathRows* out) {
  if (context == kAmRowsInBraces && open == '(') return false;
  const bool invisible = context == kAmRowsInInvisible;
  size_t p = 0;
  while (p < body.size() && blank_or_control(body[p])) ++p;
  size_t rows = 0, columns = 0;
  std::vector<std::string_view> cells;
  for (;;) {
    if (p >= body.size() || body[p] != open) return false;
    const size_t row_begin = ++p;
    const size_t first_cell = cells.size();
    size_t cell_begin = p;
    int depth = 0;
    bool ended = false;
    for (; p < body.size(); ++p) {
      const char c = body[p];
      if (c == close && depth == 0) {
        ended = true;
        break;
      }
      if (opening_bracket(c) || c == open) {
        ++depth;
      } else if (closing_bracket(c) || c == close) {
        // A bracket of another kind closes what the row opened: no row.
        if (depth == 0) return false;
        --depth;
      } else if (c == ',' && depth == 0) {
        cells.push_back(body.substr(cell_begin, p - cell_begin));
        cell_begin = p + 1;
      }
    }
    if (!ended) return false;
    cells.push_back(body.substr(cell_begin, p - cell_begin));
    const std::string_view row_body = body.substr(row_begin, p - row_begin);
    ++p;
    // A row whose body is rows itself is that matrix, one cell: the commas
    // between its rows are no columns of the row.
    AsciiMathRows inner;
    if (!invisible && cells.size() - first_cell > 1 && look > 0) {
      for (const char* pair : {"()", "[]", "<>"}) {
        if (!rows_of(row_body, pair[0], pair[1], kAmRowsInBracket, look - 1, &inner)) continue;
        cells.resize(first_cell);
        cells.push_back(row_body);
        break;
      }
    }
    const size_t row_columns = cells.size() - first_cell;
    if (rows == 0) {
      columns = row_columns;
    } else if (row_columns != columns) {
      return false;
    }
    ++rows;
    if (p == body.size()) break;
    while (p < body.size() && blank_or_control(body[p])) ++p;
    if (p >= body.size() || body[p] != ',') return false;
    ++p;
    while (p < body.size() && blank_or_control(body[p])) ++p;
  }
  // One row of one cell is a bracket in a bracket, except in the program's
  // own form.
  if (rows == 1 && columns == 1 && !invisible) return false;
  out->rows = rows;
  out->columns = columns;
  out->cells = std::move(cells);
  return true;
}

}  // namespace

int AsciiMathRowsContextOf(std::string_view open, std::string_view close) {
  if (open == "{:" && close == ":}") return kAmRowsInInvisible;
  return close == "}" ? kAmRowsInBraces : kAmRowsInBracket;
}

bool AsciiMathRowsOf(std::string_view body, int context, AsciiMathRows* out) {
  if (context == kAmNoRows) return false;
  for (const char* pair : {"()", "[]", "<>"})
    if (rows_of(body, pair[0], pair[1], context, kRowsLookDepth, out)) return true;
  return false;
}
