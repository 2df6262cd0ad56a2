// The dialect's lexer. Everything before the first "$" is skipped; text
// mode and math mode alternate at dollars; blanks and "%" comments are
// skipped between tokens and inside runs of characters.
#include "convert/readers/plaintex/plaintex_lexer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mlunicodesymbol.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/autostyle.h"
#include "platform/codepage.h"
#include "platform/workmeter.h"

namespace plaintex {
namespace {

// The lexer read something that produces no token; go on with the loop.
constexpr int kLexAgain = -2;
// The number after "\size" is cut into this range before it becomes an
// int, so that no outside number overflows.
constexpr double kMaxPointSize = 9999;

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// A zero byte counts as a blank, so it separates tokens instead of ending the text.
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; }
// strchr also finds the terminating zero of its string, so a zero byte has to be ruled out first.
bool is_math_special(unsigned char c) { return c && std::strchr("$&'\\^_{}", c) != nullptr; }
bool is_short_space(unsigned char c) { return c && std::strchr(" !,01;>", c) != nullptr; }

// Expects a byte that is_short_space accepts; anything else would come out as the medium space.
int short_space_token(unsigned char c) {
  switch (c) {
    case ' ': return kTokSpace;
    case '!': return kTokNegspace;
    case ',': return kTokThinspace;
    case '0': return kTokSpace0;
    case '1': return kTokSpace1;
    case ';': return kTokThickspace;
    default: return kTokMedspace;  // '>'
  }
}

// Relies on the numeric order of the tokens: the space words lie between kTokSpace0 and
// kTokNegspace, and kTokHfill is taken out by name.
bool is_space_word(int t) { return t >= kTokSpace0 && t <= kTokNegspace && t != kTokHfill; }

// The symbols that the delimiter words stand for outside a fence.
int delimiter_word_symbol(int token) {
  switch (token) {
    case kTokLparen: return 282;
    case kTokRparen: return 410;
    case kTokLbracket: return 244;
    case kTokRbracket: return 395;
    case kTokLbraceWord: return 243;
    case kTokRbraceWord: return 394;
    case kTokLangle: return 241;
    case kTokRangle: return 392;
    case kTokVert: return 521;
    case kTokDvert: return 366;  // "\parallel"
    case kTokLfloor: return 266;
    case kTokRfloor: return 397;
    case kTokLceil: return 245;
    case kTokRceil: return 396;
    default: return -1;
  }
}
constexpr int kSymbolVertCode = 521;
constexpr int kSymbolCapitalVertCode = 50;

// Depends on the token values from kTokLeft to kTokCright being contiguous fence words.
bool after_plain_fence_word(int prev) { return prev >= kTokLeft && prev <= kTokCright; }

}  // namespace

}  // namespace plaintex

// Length in bytes of the piece at this position that must not be split: a backslash with the byte
// after it, a double-byte character, or a comment up to its line end. Other bytes count 1. The
// position must lie inside the text. For "%ab" before a line feed the answer is 3, and the line
// feed is a piece of its own.
size_t plain_tex_unit_length(std::string_view text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  // A backslash or lead byte that ends the text has no partner, so the length is cut to 1.
  if (c == '\\' || (c >= 0x80 && qv::is_lead_byte(c))) return std::min<size_t>(2, text.size() - at);
  if (c != '%') return 1;
  const size_t end = text.find_first_of("\r\n", at);
  return (end == std::string_view::npos ? text.size() : end) - at;
}

namespace plaintex {

// Returns the first position at or after p that is neither blank nor inside a comment, or the end
// of the text. It does not move pos_. The line end after a comment is left to the next round,
// which takes it as a blank.
size_t Lexer::skip_blanks(size_t p) const {
  while (p < s_.size()) {
    unsigned char c = byte(p);
    if (is_blank(c)) {
      ++p;
    } else if (c == '%') {
      while (p < s_.size() && s_[p] != '\r' && s_[p] != '\n') ++p;
    } else {
      break;
    }
  }
  return p;
}

// Requires a second byte to be present, so callers can take two bytes without a check. A lead byte
// at the very end is handled as an ordinary character.
bool Lexer::is_lead(size_t p) const {
  unsigned char c = byte(p);
  return c >= 0x80 && p + 1 < s_.size() && qv::is_lead_byte(c);
}

// Reads a backslash with the letters after it and moves nothing; the caller advances by the size
// of the word.
bool Lexer::read_control_word(size_t p, std::string* word) const {
  if (!at(p, '\\')) return false;
  size_t q = p + 1;
  while (q < s_.size() && is_letter(byte(q))) ++q;
  // No letter follows. The word is then the backslash alone, and size 1 tells callers so.
  if (q == p + 1) {
    if (q >= s_.size()) return false;
    *word = "\\";
    return true;
  }
  if (q >= s_.size()) return false;  // the word runs to the end of the text
  word->assign(s_, p, q - p);
  return true;
}

// Returns the number of bytes used, both delimiters included, or 0 when the opening one is missing
// or the text ends before the closing one. The content is appended, so text may hold a part of it
// after a failure. For "ab" in double quotes the result is 4.
size_t Lexer::read_delimited_text(size_t p, char open, char close, std::string* text) const {
  if (!at(p, open)) return 0;
  int depth = 0;
  for (size_t q = p + 1; q < s_.size(); ++q) {
    char c = s_[q];
    // An escaped byte is copied with its backslash and is not examined, so it neither closes the
    // text nor counts as a brace.
    if (c == '\\' && q + 1 < s_.size()) {
      text->push_back(c);
      text->push_back(s_[++q]);
      continue;
    }
    // Tested before the brace count, which lets '}' itself serve as the closing delimiter at depth
    // 0.
    if (c == close && depth == 0) return q + 1 - p;
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    text->push_back(c);
  }
  return 0;
}

// Collects characters up to a dollar, a double-byte character or, in math, a special character.
// Blanks and comments between them drop out, so "a b" gives the text "ab". A single character
// becomes kTokChar with its code in number; a longer run is kTokTextRun.
int Lexer::gather_run(bool math, TokenValue* v) {
  v->text.clear();
  while (pos_ < s_.size()) {
    unsigned char c = byte(pos_);
    if (c == '$' || is_lead(pos_) || (math && is_math_special(c))) break;
    v->text.push_back(static_cast<char>(c));
    pos_ = skip_blanks(pos_ + 1);
  }
  prev_ = v->text.size() == 1 ? kTokChar : kTokTextRun;
  if (prev_ == kTokChar) v->number = static_cast<unsigned char>(v->text[0]);
  return prev_;
}

// The same for double-byte characters: one alone is returned as a number, several as text. The
// bytes 0x81 0x40 give 0x8140.
int Lexer::gather_dbcs(TokenValue* v) {
  v->text.clear();
  while (is_lead(pos_)) {
    v->text.append(s_, pos_, 2);
    pos_ = skip_blanks(pos_ + 2);
  }
  if (v->text.size() == 2) {
    v->number = static_cast<unsigned char>(v->text[0]) * 256 + static_cast<unsigned char>(v->text[1]);
    return prev_ = kTokDbcsChar;
  }
  return prev_ = kTokDbcsText;
}

int Lexer::dollar(bool opening) {
  // Two dollars in a row are one delimiter, so "$$" opens or closes once and is not read as an
  // empty formula.
  pos_ += at(pos_ + 1, '$') ? 2 : 1;
  math_ = opening;
  return prev_ = opening ? kTokOpen : kTokClose;
}

// Reads a sign, digits with points and a unit from pos_. For "1.5.3pt" the value is 1.5 and the
// position ends up after "pt". It returns true in every case; without digits the value is zero.
bool Lexer::read_number(double* value) {
  size_t p = skip_blanks(pos_);
  bool negative = false;
  if (at(p, '-')) negative = true, ++p;
  else if (at(p, '+')) ++p;
  // Digits and decimal points are consumed; the value is the longest
  // decimal number at their start.
  double v = 0, scale = 0;
  bool point = false, any = false;
  while (p < s_.size() && (is_digit(byte(p)) || byte(p) == '.')) {
    unsigned char c = byte(p++);
    if (c == '.') {
      // A negative scale makes the loop swallow the remaining digits without using them.
      if (point) scale = -1;  // a second point ends the value
      point = true;
      if (scale == 0) scale = 1;
      continue;
    }
    any = true;
    if (scale < 0) continue;
    if (!point) {
      // Stops the growth of a long number while its digits are still consumed. What is kept can
      // exceed kMaxPointSize, so the caller has to cut it down.
      if (v < kMaxPointSize * 10) v = v * 10 + (c - '0');
    } else {
      scale /= 10;
      v += (c - '0') * scale;
    }
  }
  pos_ = p;
  *value = negative ? -v : v;
  // With neither a digit nor a point there was no number, so a following unit word is left in
  // place.
  if (!any && !point) return true;
  // The unit word is consumed and has no effect.
  p = skip_blanks(pos_);
  static const char* const kUnits[] = {"pica", "pt", "mm", "pc", "in", "q"};
  for (const char* u : kUnits) {
    size_t n = std::strlen(u);
    if (s_.compare(p, n, u) == 0) {
      p += n;
      break;
    }
  }
  pos_ = p;
  return true;
}

// Called when the first "\int" is already consumed, hence the start at 1. It joins further "\int"
// words separated only by blanks, comments or spacing commands: "\int\!\int\,\int x" gives 3. No
// upper limit is applied here.
int Lexer::count_integrals() {
  int count = 1;
  size_t p = pos_;
  for (;;) {
    size_t q = skip_blanks(p);
    if (!at(q, '\\')) break;
    if (is_short_space(byte(q + 1))) {
      p = q + 2;
      continue;
    }
    std::string w;
    if (!read_control_word(q, &w)) break;
    if (w == "\\int") {
      ++count;
      p = q + w.size();
      continue;
    }
    int row = find_keyword(w);
    if (row >= 0 && is_space_word(keyword_table()[row].token)) {
      p = q + w.size();
      continue;
    }
    break;
  }
  // p also lies past spacing commands after the last "\int", so they vanish with the run, as they
  // do after other big operators.
  pos_ = p;
  return count;
}

// Reads one control word at pos_. The result is a token, kLexAgain when the word yields none, or
// -1 when it cannot be read, which next turns into kTokEnd. The meanings are tried in order:
// keyword, the words handled below by name, function, symbol, font declared with "\font", and last
// undefined. An earlier meaning hides a later one.
int Lexer::control_word(TokenValue* v) {
  std::string w;
  if (!read_control_word(pos_, &w)) return -1;
  int row = find_keyword(w);
  if (row >= 0) {
    int tok = keyword_table()[row].token;
    pos_ += w.size();
    // prev_ keeps its old value here, while the words skipped just below do become the previous
    // token.
    if (tok == kTokMatrix) return kLexAgain;
    if (tok == kTokEqalign || (tok >= kTokIgnoredFirst && tok <= kTokIgnoredLast)) {
      prev_ = tok;
      return kLexAgain;
    }
    // Spacing right after a big operator is dropped. prev_ stays the operator, so a whole series
    // of space words disappears.
    if (is_space_word(tok) && is_big_operator_token(prev_)) return kLexAgain;
    switch (tok) {
      case kTokFont: {
        size_t p = skip_blanks(pos_);
        std::string name;
        if (!read_control_word(p, &name) || name.size() < 2) return -1;
        p = skip_blanks(p + name.size());
        if (!at(p, '=')) return -1;
        p = skip_blanks(p + 1);
        std::string face;
        size_t n = read_delimited_text(p, '"', '"', &face);
        if (n == 0) return -1;
        // Stored without the backslash, the form in which the lookup further down asks for it. A
        // second declaration of the same name replaces the first.
        fonts_[name.substr(1)] = face;
        pos_ = p + n;
        return kLexAgain;
      }
      // The style words return without setting prev_, so whatever stood before them still governs
      // how the next character is read.
      case kTokRm: v->number = 1; return tok;
      case kTokBf: v->number = 2; return tok;
      case kTokIt: v->number = 4; return tok;
      case kTokInt:
        v->number = count_integrals();
        return prev_ = tok;
      case kTokMathstyle:
        pending_ |= kPendingMathStyle;
        return prev_ = tok;
      case kTokFullstyle: case kTokScriptstyle: case kTokScriptscriptstyle: case kTokSymbolstyle:
      case kTokScriptsymbolstyle:
        pending_ |= kPendingSizeWord;
        return prev_ = tok;
      case kTokLimits:
        // At the start of a formula or group no operator stands before the word, so it gets a
        // token of its own. The comparison needs the old prev_, which is assigned only afterwards.
        // "\nolimits" works the same way.
        return prev_ = (prev_ == kTokOpen || prev_ == kTokLbrace) ? kTokLimitsStart : kTokLimits;
      case kTokNolimits:
        return prev_ = (prev_ == kTokOpen || prev_ == kTokLbrace) ? kTokNolimitsStart : kTokNolimits;
      case kTokCr: {
        // A row end directly before the closing dollar or brace opens no new row. It is swallowed
        // and the closing token is returned in its place, so "a\cr b\cr}" contains a single
        // kTokCr.
        pos_ = skip_blanks(pos_);
        if (at(pos_, '$')) return dollar(false);
        if (at(pos_, '}')) {
          ++pos_;
          return prev_ = kTokRbrace;
        }
        return prev_ = kTokCr;
      }
      case kTokSize: {
        pos_ = skip_blanks(pos_);
        if (at(pos_, '=')) pos_ = skip_blanks(pos_ + 1);
        unsigned char c = byte(pos_);
        // Something other than a number after "\size" ends the tokens.
        if (!(is_digit(c) || c == '+' || c == '-' || c == '.')) return -1;
        double value = 0;
        read_number(&value);
        if (value > kMaxPointSize) value = kMaxPointSize;
        if (value < -kMaxPointSize) value = -kMaxPointSize;
        // The fraction is cut off toward zero: 10.5 becomes 10.
        v->number = static_cast<int>(value);
        return tok;  // a font switch leaves the previous token alone
      }
      default:
        break;
    }
    int sym = delimiter_word_symbol(tok);
    // Directly after a fence word the delimiter keeps its own token; elsewhere it is an ordinary
    // symbol. "\left\lbrace" gives kTokLbraceWord, while "\lbrace" alone gives kTokSymbol with
    // number 243.
    if (sym >= 0 && !after_plain_fence_word(prev_)) {
      v->number = sym;
      return prev_ = kTokSymbol;
    }
    return prev_ = tok;
  }
  // TeX's word for nothing, which it passes over wherever it looks for a
  // field or a delimiter: it leaves the previous token as it was, so that
  // a script right after it still has no base and an argument-taking word
  // still takes the character after it. The writer opens its texts with it.
  if (w == kOwnPlainTexMark) {
    pos_ += w.size();
    return kLexAgain;
  }
  // A character by its code point, as the LaTeX side spells one the code
  // page lacks: the symbol the table gives it, or the character kept.
  if (w == "\\symbol" && at(skip_blanks(pos_ + w.size()), '{')) {
    const size_t open = skip_blanks(pos_ + w.size());
    const size_t close = s_.find('}', open);
    const long cp =
        close == std::string::npos ? -1 : GetLatexCharCode(std::string_view(s_).substr(open, close - open + 1));
    // A missing closing brace, a control code, a space or the delete code does not qualify, and
    // the word goes on to the ordinary lookups.
    if (cp > 0x20 && cp != 0x7F) {
      pos_ = close + 1;
      // The lookup takes 16 bits, so a larger code point is not tried, as cutting it down would
      // find a different character.
      const int symbol = cp <= 0xFFFF ? MlLookupSymbol(static_cast<unsigned short>(cp)) : -1;
      const int32_t code = qv::char_code_of_unicode(cp);
      // ASCII stays a character even where the symbol table knows it, because this test precedes
      // the one for the symbol.
      if (cp < 0x80) {
        v->number = static_cast<int>(cp);
        return prev_ = kTokChar;
      }
      if (symbol >= 0) {
        v->number = symbol;
        return prev_ = kTokSymbol;
      }
      v->number = code == 0 ? '?' : code;
      return prev_ = kTokUnicodeChar;
    }
  }
  pos_ += w.size();
  if (w.size() > 1) {
    function_match m = match_function_prefix(w.c_str() + 1, static_cast<int32_t>(w.size() - 1));
    // A word that names a symbol too ("\Re", "\Im") is the symbol, as in
    // TeX and as the writer writes the symbol (a function's letters of
    // that spelling it writes in a font group, "\rm{Re}").
    if (m.found && m.length == static_cast<int32_t>(w.size() - 1) && find_symbol_name(w) < 0) {
      v->number = m.index;
      return prev_ = kTokFunction;
    }
  }
  int code = find_symbol_name(w);
  if (code >= 0) {
    // After a fence word the two bar symbols must arrive as delimiters, so their codes are turned
    // back into the delimiter tokens.
    if (after_plain_fence_word(prev_) && code == kSymbolCapitalVertCode) return prev_ = kTokDvert;
    if (after_plain_fence_word(prev_) && code == kSymbolVertCode) return prev_ = kTokVert;
    v->number = code;
    return prev_ = kTokSymbol;
  }
  auto font = fonts_.find(w.substr(1));
  if (font != fonts_.end()) {
    v->text = font->second;
    // Returns the declared face in text and leaves prev_ alone, as the style words do.
    return kTokFontName;
  }
  v->text = w.substr(1);
  return prev_ = kTokUndefined;
}

// Produces kTokStart, the tokens of the text, then kTokFinish, and afterwards -1. prev_ steers the
// reading: the same byte can be a delimiter, a single argument or the start of a run, depending on
// the token before it.
int Lexer::next_token(TokenValue* v) {
  if (s_.size() < 2) return -1;
  if (!started_) {
    size_t d = s_.find('$');
    if (d == std::string::npos) return kTokEnd;
    // pos_ stays on the dollar. math_ is still off, so the next call reads it as the opening one.
    // A text without a dollar ends at once.
    pos_ = d;
    started_ = true;
    return prev_ = kTokStart;
  }
  for (;;) {
    pos_ = skip_blanks(pos_);
    if (prev_ == kTokFinish) return -1;
    if (pos_ >= s_.size()) return prev_ = kTokFinish;
    unsigned char c = byte(pos_);
    if (is_lead(pos_)) {
      // A token that takes an argument gets one character and not a whole run, so the rest of the
      // run is left for the following tokens.
      if (is_argument_token(prev_)) {
        v->number = c * 256 + byte(pos_ + 1);
        pos_ += 2;
        return prev_ = kTokDbcsChar;
      }
      return gather_dbcs(v);
    }
    // In text mode only the dollar has a meaning; braces and backslashes are plain characters.
    if (!math_) {
      if (c == '$') return dollar(true);
      if (is_argument_token(prev_)) {
        v->number = c;
        ++pos_;
        return prev_ = kTokChar;
      }
      return gather_run(false, v);
    }
    // Right after a fence word these characters are delimiters. The point gives kTokDot, the same
    // token as the word "\dot". Characters not listed here fall through to the ordinary rules.
    if (is_fence_word_token(prev_)) {
      int d = -1;
      switch (c) {
        case '(': d = kTokLparen; break;
        case ')': d = kTokRparen; break;
        case '.': d = kTokDot; break;
        case '<': d = kTokLangle; break;
        case '>': d = kTokRangle; break;
        case '[': d = kTokLbracket; break;
        case ']': d = kTokRbracket; break;
        case '|': d = kTokVert; break;
        default: break;
      }
      if (d >= 0) {
        ++pos_;
        return prev_ = d;
      }
      if (c == '\\') {
        unsigned char n = byte(pos_ + 1);
        d = n == '{' ? kTokLbraceWord : n == '|' ? kTokDvert : n == '}' ? kTokRbraceWord : -1;
        if (d >= 0) {
          pos_ += 2;
          return prev_ = d;
        }
      }
    }
    if (prev_ == kTokAbove) {
      // The dimension after "\above": a whole number with its unit letters.
      size_t p = pos_;
      bool negative = false;
      if (at(p, '-') || at(p, '+')) negative = at(p, '-'), ++p;
      if (is_digit(byte(p))) {
        long n = 0;
        while (is_digit(byte(p))) {
          // The digits go on being consumed, but the number stops growing at seven digits, so it
          // cannot overflow. "12pt" gives 12.
          if (n < 1000000) n = n * 10 + (byte(p) - '0');
          ++p;
        }
        v->number = static_cast<int>(negative ? -n : n);
      }
      p = pos_;
      while (p < s_.size() && (is_letter(byte(p)) || is_digit(byte(p)))) ++p;
      pos_ = p;
      return prev_ = kTokDimension;
    }
    switch (c) {
      case '$': return dollar(false);
      case '&': ++pos_; return prev_ = kTokAlign;
      case '{': ++pos_; return prev_ = kTokLbrace;
      case '}': ++pos_; return prev_ = kTokRbrace;
      case '\'': {
        ++pos_;
        int count = 1;
        // Takes at most two more primes, also across blanks. Four primes therefore give two
        // tokens, numbered 7 and 5. prev_ is not changed.
        for (int i = 0; i < 2; ++i) {
          size_t q = skip_blanks(pos_);
          if (!at(q, '\'')) break;
          pos_ = q + 1;
          ++count;
        }
        v->number = 4 + count;  // accent types 5, 6, 7
        return kTokPrime;
      }
      // A script at the start of a formula or group has no base before it, which the start token
      // tells the reader. The next line does the same for superscripts.
      case '_': ++pos_; return prev_ = (prev_ == kTokOpen || prev_ == kTokLbrace) ? kTokSubStart : kTokSub;
      case '^': ++pos_; return prev_ = (prev_ == kTokOpen || prev_ == kTokLbrace) ? kTokSupStart : kTokSup;
      case '\\': {
        if (pos_ + 1 >= s_.size()) return -1;
        unsigned char n = byte(pos_ + 1);
        // A backslash before a line end or tab is a control space, as in TeX;
        // before any other control byte it names nothing and ends the tokens.
        if (n == '\t' || n == '\r' || n == '\n') n = ' ';
        else if (n < 0x20 || n == 0x7F) return -1;
        if (is_short_space(n)) {
          pos_ += 2;
          // The space is consumed without a token and prev_ remains the operator, just as with the
          // space words in control_word.
          if (is_big_operator_token(prev_)) continue;
          return prev_ = short_space_token(n);
        }
        // An escaped special character becomes a plain character. A zero byte, which strchr would
        // match, has been refused above.
        if (std::strchr("$&'^_{}", n)) {
          pos_ += 2;
          v->number = n;
          return prev_ = kTokChar;
        }
        if (n == '\\') {
          // Handled like "\cr": directly before a closing dollar or brace it gives only the
          // closing token.
          pos_ = skip_blanks(pos_ + 2);
          if (at(pos_, '$')) return dollar(false);
          if (at(pos_, '}')) {
            ++pos_;
            return prev_ = kTokRbrace;
          }
          return prev_ = kTokCr;
        }
        if (n == '|') {
          pos_ += 2;
          return prev_ = after_plain_fence_word(prev_) ? kTokDvert : kTokParallel;
        }
        int t = control_word(v);
        if (t == kLexAgain) continue;
        return t;
      }
      default:
        // Of "12" after such a token only the 1 is taken; prev_ is then kTokChar, and the 2 starts
        // a run.
        if (is_argument_token(prev_)) {
          v->number = c;
          ++pos_;
          return prev_ = kTokChar;
        }
        return gather_run(true, v);
    }
  }
}

// The public step around next_token: it records where the token starts, turns failure codes into
// kTokEnd and reports the work done.
int Lexer::next(TokenValue* value) {
  const size_t from = pos_;
  token_start_ = std::min(skip_blanks(pos_), s_.size());
  int t = next_token(value);
  // The 1 counts calls that consume nothing; the rest is the number of bytes passed, skipped
  // blanks and comments included.
  qv::CountWork(1 + (pos_ > from ? pos_ - from : 0));
  return t < 0 ? kTokEnd : t;
}

}  // namespace plaintex

// Lexes the text to its end and answers false at the first word that has no meaning. Words
// declared with "\font" earlier in the text count as known. Grammar is not examined.
bool IsPlainTexDialect(const std::string& text) {
  plaintex::Lexer lex(text);
  plaintex::TokenValue value;
  for (int t; (t = lex.next(&value)) != plaintex::kTokEnd;)
    if (t == plaintex::kTokUndefined) return false;
  return true;
}

// Requires the mark directly after "$$", with no blank between them, and then that the rest passes
// as the dialect. The size test comes first, so text[after] is read only when it exists.
bool IsOwnPlainTex(const std::string& text) {
  const size_t after = 2 + kOwnPlainTexMark.size();
  if (text.size() < after || text.compare(0, 2, "$$") != 0 ||
      text.compare(2, kOwnPlainTexMark.size(), kOwnPlainTexMark) != 0)
    return false;
  // "\relaxed" is another word.
  if (after < text.size() && plaintex::is_letter(static_cast<unsigned char>(text[after]))) return false;
  return IsPlainTexDialect(text);
}
