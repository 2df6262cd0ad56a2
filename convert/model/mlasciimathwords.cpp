#include "convert/model/mlasciimathwords.h"

#include <cstring>
#include <iterator>

#include "convert/model/mltables.h"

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

// The length of the word the reader takes at `pos`, in the order its
// tokenizer tries them (replacements, then symbols, commands and font
// commands); 0 where it takes one character as itself.
size_t word_at(std::string_view text, size_t pos) {
  size_t length = 0;
  if (AsciiMathReplacementAt(text, pos, &length)) return length;
  std::string spelling;
  if (LookupAsciiMathSymbol(text.substr(pos), &spelling) >= 0 && !spelling.empty()) return spelling.size();
  if (AsciiMathCommandAt(text, pos, &length)) return length;
  if (AsciiMathFontCommandAt(text, pos, &length)) return length;
  return 0;
}

// The length of the characters at `pos` that are written quoted (blanks,
// or a command that acts on its neighbours), whose word there is `word`
// long; 0 for none.
size_t quoted_sign(std::string_view run, size_t pos, size_t word) {
  if (run[pos] == ' ') {
    size_t n = 1;
    while (pos + n < run.size() && run[pos + n] == ' ') ++n;
    return n;
  }
  // A backslash before a blank is a space to the reader, and the writer
  // puts blanks around what it writes.
  if (run[pos] == '\\') return 1;
  size_t length = 0;
  const AsciiMathCommand* command = AsciiMathCommandAt(run, pos, &length);
  // Only where the reader's word there is that command: "_|_" is a sign.
  if (!command || length != (word ? word : 1)) return 0;
  const int kind = command->kind;
  return kind == kAmSubscript || kind == kAmSuperscript || kind == kAmFraction || kind == kAmSlashFraction ? length : 0;
}

}  // namespace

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
      if (n) {
        out += '"';
        out.append(run.substr(p, n));
        out += '"';
      } else {
        out.append(run.substr(p, word ? word : 1));
      }
      p += n ? n : word ? word : 1;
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
