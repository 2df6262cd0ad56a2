// Word tables of the speech-text reader: rows tried in their order, with the
// bytes that start a row known in advance, so that a position where no row
// can start costs one look-up.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "convert/model/mlspeechcode.h"
#include "convert/readers/mlreadframe.h"

struct SpeechWord {
  const char* word;
  int value;
};

// Moves the position over blanks and control characters, up to a character
// given by its code point.
inline void SpeechSkipBlanks(std::string_view text, size_t& pos) {
  const size_t from = pos;
  while (pos < text.size() && MlIsBlankOrControl(static_cast<unsigned char>(text[pos])) &&
         !SpeechCodePointAt(text, pos, nullptr, nullptr))
    ++pos;
  qv::CountWork(pos - from);
}

// Whether `word` stands in the text at the position (compared exactly).
bool SpeechStartsWith(const std::string& text, size_t pos, std::string_view word);

// Whether a word that ends at `pos` ends there as a whole word: the end of
// the text, a blank or a line end (every file ends with one) follows.
inline bool SpeechWordEnds(const std::string& text, size_t pos) {
  return pos >= text.size() || text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t';
}

// Whether the stop word `word` that ends a part stands at the position: a
// word ending in a letter must not run on into more letters ("under" ends
// the base of an underscript, but "underscript" there opens another).
inline bool SpeechStopWordAt(const std::string& text, size_t pos, std::string_view word) {
  if (!SpeechStartsWith(text, pos, word)) return false;
  auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  const size_t end = pos + word.size();
  return word.empty() || !letter(word.back()) || end >= text.size() || !letter(text[end]);
}

class SpeechWordTable {
 public:
  template <size_t N>
  explicit SpeechWordTable(const SpeechWord (&rows)[N]) : rows_(rows), count_(N) {
    for (size_t i = 0; i < N; ++i) first_[static_cast<unsigned char>(rows[i].word[0])] = true;
  }
  // The first row whose word stands at the position (with `alone`, followed
  // by a blank, a line end or the end of the text); -1 when none. *length gets the
  // word's length.
  int Find(const std::string& text, size_t pos, bool alone, size_t* length) const {
    if (pos >= text.size() || !first_[static_cast<unsigned char>(text[pos])]) return -1;
    for (size_t i = 0; i < count_; ++i) {
      size_t n = std::strlen(rows_[i].word);
      if (!SpeechStartsWith(text, pos, std::string_view(rows_[i].word, n))) continue;
      if (alone && !SpeechWordEnds(text, pos + n)) continue;
      if (length) *length = n;
      return static_cast<int>(i);
    }
    return -1;
  }
  const SpeechWord& Row(int i) const { return rows_[i]; }

 private:
  const SpeechWord* rows_;
  size_t count_;
  bool first_[256] = {};
};
