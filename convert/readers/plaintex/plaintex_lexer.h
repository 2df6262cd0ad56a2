// The dialect's lexer: one token per call, with the context the dialect
// needs (text or math mode, the previous token for script marks, argument
// characters and delimiters, the font definitions of the text so far).
#pragma once

#include <map>
#include <string>

#include "convert/readers/plaintex/plaintex_tokens.h"

namespace plaintex {

struct TokenValue {
  std::string text;  // runs, undefined words, font faces (any length)
  int number = 0;    // character byte or code, symbol code, function id, counts, sizes
};

// Pending style flags the next "{" consumes.
enum : unsigned {
  kPendingMathStyle = 1,
  kPendingSizeWord = 2,
};

class Lexer {
 public:
  explicit Lexer(const std::string& input) : s_(input) {}
  // The next token (kTokEnd once the tokens are over) with its value.
  int next(TokenValue* value);
  unsigned pending_flags() const { return pending_; }
  // The byte offset where the last token returned by next() starts.
  size_t token_start() const { return token_start_; }
  void clear_pending() { pending_ = 0; }

 private:
  int next_token(TokenValue* value);
  bool at(size_t p, char c) const { return p < s_.size() && s_[p] == c; }
  unsigned char byte(size_t p) const { return p < s_.size() ? static_cast<unsigned char>(s_[p]) : 0; }
  size_t skip_blanks(size_t p) const;
  bool is_lead(size_t p) const;
  // "\" and letters from p; false when p holds no backslash or the letters
  // run to the end of the text. A backslash before a non-letter is a word
  // of length 1.
  bool read_control_word(size_t p, std::string* word) const;
  size_t read_delimited_text(size_t p, char open, char close, std::string* text) const;
  int gather_run(bool math, TokenValue* value);
  int gather_dbcs(TokenValue* value);
  int dollar(bool opening);
  int control_word(TokenValue* value);
  int count_integrals();
  bool read_number(double* value);

  const std::string& s_;
  size_t pos_ = 0;
  size_t token_start_ = 0;
  int prev_ = 0;
  bool math_ = false;
  bool started_ = false;
  unsigned pending_ = 0;
  std::map<std::string, std::string> fonts_;  // name without backslash -> face
};

}  // namespace plaintex
