// Bracket groups of AsciiMath text: the opening and closing delimiters, the
// scan that finds where a group ends, and an index that finds it without
// scanning a text again for each group that stays open to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Whether `word` stands at the position.
bool AmStartsAt(std::string_view text, size_t pos, const char* word);

// The length of the opening (closing) delimiter that stands at the position,
// the first in table order ("{:" before "("); 0 when none does. *which gets
// the delimiter's name.
size_t AmOpenAt(std::string_view text, size_t pos, const char** which = nullptr);
size_t AmCloseAt(std::string_view text, size_t pos, const char** which = nullptr);
// The length of the longest delimiter, opening or closing.
size_t AmLongestDelimiter();

// The scan of a group whose content starts at `from`: nested groups are
// skipped, and any closing delimiter closes. The place of the closing
// delimiter that ends the group (its length in *close_length), or npos when
// the text ends first.
size_t AmScanGroup(std::string_view text, size_t from, size_t* close_length);

// The same answers as AmScanGroup for every place at or after `start`, in
// time independent of the text's length (a text of many unclosed "(" would
// otherwise take time quadratic in its length).
//
// The scan of a group is a walk that stands on some places of the text and
// skips the delimiters it finds, counting the nesting. Walks that stand on a
// common place go on alike from there. The index holds one walk from `start`
// to the end with the nesting level at each place it stands on (a level that
// never ends a group, as if every closing delimiter nested); a group whose
// content starts on such a place ends at the first place after it where the
// level has fallen below the level at its start. A group starting elsewhere
// is walked until it stands on such a place.
class AsciiMathGroupIndex {
 public:
  // The text must outlive the index and be shorter than 2 GiB.
  AsciiMathGroupIndex(std::string_view text, size_t start);
  size_t Start() const { return start_; }
  size_t GroupEnd(size_t from, size_t* close_length) const;

 private:
  static constexpr int32_t kNotStanding = INT32_MIN;
  static constexpr uint32_t kNone = UINT32_MAX;
  std::string_view text_;
  size_t start_;
  std::vector<int32_t> level_;               // per place from start_; kNotStanding where the walk skips
  std::vector<unsigned char> close_length_;  // at a place right after a closing delimiter
  std::vector<uint32_t> next_lower_;         // the next place stood on with a lower level
};
