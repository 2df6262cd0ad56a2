// Bracket groups of AsciiMath text: the opening and closing delimiters, the
// scan that finds where a group ends, and an index that finds it without
// scanning a text again for each group that stays open to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "convert/model/mlasciimathwords.h"
#include "convert/model/mltables.h"

// Whether a character is a mark that belongs to the one before it.
inline bool AmIsMark(char32_t c) { return AsciiMathIsMark(c); }

// Whether `word` stands at the position.
bool AmStartsAt(std::string_view text, size_t pos, const char* word);

// The length of the opening (closing) delimiter that stands at the position,
// the first in table order ("{:" before "("); 0 when none does. *which gets
// the delimiter's name.
size_t AmOpenAt(std::string_view text, size_t pos, const char** which = nullptr);
size_t AmCloseAt(std::string_view text, size_t pos, const char** which = nullptr);
// The length of a sign's word with a bar in it that stands at the position
// ("_|_", "|--", "|->"), 0 when none does: its bar is no delimiter.
size_t AmBarWordAt(std::string_view text, size_t pos);
// The length of the longest delimiter, opening or closing.
size_t AmLongestDelimiter();

// Bars stand on both sides of a group ("|x|"), and a closing delimiter is
// looked for before an opening one: inside a group, a bar closes it. Where
// a bar has a second bar after it before anything else closes, the two are
// a group of their own inside ("(3||)", "sqrt(|x|)"); a bar without one
// closes the group it stands in, as any closing delimiter does ("(x|" is a
// fence of a parenthesis and a bar). A bar that starts a sign's word
// ("(a |-- b)", "|x|-> y") is that sign, never a delimiter. Inside a group
// opened by a bar, the next bar closes it.
//
// The scan of a group whose content starts at `from` (`bar_opened`: the
// group was opened by a bar): the place of the closing delimiter that ends
// it (its length in *close_length), or npos when the text ends first.
// *walked, when given, gets how far the scan read: past the group's end
// when a bar needed a look ahead. A bar without a partner sends the scan
// back to the place after it; where that costs more than a few walks over
// what was read (bars and groups opened over and over), the scan gives up:
// npos with *gave_up set, and the index below answers instead.
size_t AmScanGroup(std::string_view text, size_t from, bool bar_opened, size_t* close_length,
                   size_t* walked = nullptr, bool* gave_up = nullptr);

// The same answers as AmScanGroup for every place at or after `start`, in
// time independent of the text's length (a text of many unclosed "(" would
// otherwise take time quadratic in its length): the end of a group whose
// content starts at each place, for both kinds of opening, found once from
// the end of the text backwards.
class AsciiMathGroupIndex {
 public:
  // The text must outlive the index and be shorter than 4 GiB.
  AsciiMathGroupIndex(std::string_view text, size_t start);
  size_t Start() const { return start_; }
  size_t GroupEnd(size_t from, bool bar_opened, size_t* close_length) const;
  // Whether a bar stands at a place from `from` up to (not including) `end`.
  bool BarBetween(size_t from, size_t end) const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  std::string_view text_;
  size_t start_;
  std::vector<uint32_t> end_[2];  // per place from start_: [0] any other opening, [1] a bar; kNone: open to the end
  std::vector<uint32_t> next_bar_;  // per place from start_: the next place of a bar, kNone for none
};
