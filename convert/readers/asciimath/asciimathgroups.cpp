/*
 * Finds where a delimited group in AsciiMath text ends, including groups set in bars, where the
 * same character opens and closes. Two table-driven matchers recognise the opening and closing
 * delimiters at a place. AmScanGroup walks the text for one group with a stack, while
 * AsciiMathGroupIndex works out the answers for all start places in one backward pass, after which
 * GroupEnd is a lookup. Both follow the same bar rules, so a change to one has to be made in the
 * other.
 */
#include "convert/readers/asciimath/asciimathgroups.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlasciimathwords.h"
#include "convert/model/mltables.h"
#include "platform/workmeter.h"

namespace {

struct Delimiters {
  const char* const* names;
  size_t lengths[13];
  // Rejects most places with one lookup before the names are compared. The index is cast to
  // unsigned char because a byte above 127 could otherwise be negative.
  bool first_byte[256] = {};  // bytes that start a delimiter
  explicit Delimiters(const char* const (&list)[13]) : names(list) {
    for (int i = 0; i < 13; ++i) {
      lengths[i] = std::strlen(list[i]);
      first_byte[static_cast<unsigned char>(list[i][0])] = true;
    }
  }
  // The first name in list order wins, so a delimiter that begins with a shorter one must stand
  // before it in the table. Gives 0, and leaves which alone, when nothing matches.
  size_t At(std::string_view text, size_t pos, const char** which) const {
    if (pos >= text.size() || !first_byte[static_cast<unsigned char>(text[pos])]) return 0;
    for (int i = 0; i < 13; ++i) {
      if (text.size() - pos >= lengths[i] && text.compare(pos, lengths[i], names[i], lengths[i]) == 0) {
        if (which) *which = names[i];
        return lengths[i];
      }
    }
    return 0;
  }
};

const Delimiters& openings() {
  static const Delimiters d(kAsciiMathLeftDelimiters);
  return d;
}
const Delimiters& closings() {
  static const Delimiters d(kAsciiMathRightDelimiters);
  return d;
}

}  // namespace

bool AmStartsAt(std::string_view text, size_t pos, const char* word) {
  size_t len = std::strlen(word);
  // The first test keeps the unsigned subtraction from wrapping when pos lies past the end.
  return pos <= text.size() && text.size() - pos >= len && text.compare(pos, len, word) == 0;
}

size_t AmOpenAt(std::string_view text, size_t pos, const char** which) { return openings().At(text, pos, which); }
size_t AmCloseAt(std::string_view text, size_t pos, const char** which) { return closings().At(text, pos, which); }

size_t AmBarWordAt(std::string_view text, size_t pos) { return AsciiMathBarWordAt(text, pos); }

size_t AmLongestDelimiter() {
  static const size_t longest = [] {
    size_t n = 0;
    for (size_t length : openings().lengths) n = std::max(n, length);
    for (size_t length : closings().lengths) n = std::max(n, length);
    return n;
  }();
  return longest;
}

namespace {
// Length 1 rules out a longer closing delimiter that begins with a bar; length 0 stops before
// text[pos] is read.
bool is_bar(std::string_view text, size_t pos, size_t close_length) { return close_length == 1 && text[pos] == '|'; }
}  // namespace

// Starts just after the opening delimiter and returns the place of the closing one, or npos. A bar
// in a group not opened by a bar is tried as an opening. In "a|b|c)" the bar at 1 finds its
// partner at 3, so the group ends at 5; in "a|b)" it meets the parenthesis first, so the bar
// itself ends the group at 1.
size_t AmScanGroup(std::string_view text, size_t from, bool bar_opened, size_t* close_length, size_t* walked,
                   bool* gave_up) {
  // The groups open at the place reached, innermost last: a bar that looks
  // for its partner holds its place, the others only their kind.
  struct Frame {
    bool bar;
    size_t looking_bar;  // npos unless this is a bar's look ahead
  };
  constexpr size_t npos = std::string::npos;
  if (gave_up) *gave_up = false;
  std::vector<Frame> open{{bar_opened, npos}};
  size_t i = from, farthest = from;
  size_t steps = 0;
  // Every place tried counts, whichever way the walk ends.
  struct Tried {
    size_t places = 0;
    ~Tried() { qv::CountWork(places); }
  } tried;
  for (;;) {
    ++tried.places;
    // A failed look ahead sends the walk back to its bar, so text can be walked repeatedly. With
    // 10 bytes reached, the limit is 144 steps. Both giving up and finding no end return npos;
    // gave_up tells them apart, and a null gave_up means no limit.
    if (gave_up && ++steps > 64 + 8 * (std::max(farthest, i) - from)) {
      *gave_up = true;
      if (walked) *walked = std::max(farthest, i);
      return npos;
    }
    farthest = std::max(farthest, i);
    size_t end = npos, length = 0;
    if (i >= text.size()) {
      farthest = text.size();
    } else if (size_t len = AmBarWordAt(text, i)) {
      // Tested first, so a bar inside such a word neither opens nor closes a group.
      i += len;
      continue;
    } else if (size_t len = AmCloseAt(text, i)) {
      if (is_bar(text, i, len) && !open.back().bar) {
        open.push_back({true, i});
        ++i;
        continue;
      }
      end = i;
      length = len;
      farthest = std::max(farthest, i + len);
    } else if (size_t len = AmOpenAt(text, i)) {
      open.push_back({false, npos});
      i += len;
      continue;
    } else {
      ++i;
      continue;
    }
    // The innermost group ends at `end` (npos: never); pass that outwards
    // until a group goes on.
    for (;;) {
      const Frame f = open.back();
      open.pop_back();
      if (open.empty()) {
        if (walked) *walked = farthest;
        if (end != npos) *close_length = length;
        return end;
      }
      if (f.looking_bar != npos) {
        if (end != npos && is_bar(text, end, length)) {
          i = end + 1;  // two bars: a group inside; the one around goes on
          break;
        }
        // Alone: the bar closes the group around it.
        end = f.looking_bar;
        length = 1;
        continue;
      }
      // An unclosed inner group cannot end the walk at once: a bar still looking further out may
      // yet close the group around it.
      if (end == npos) continue;
      i = end + length;
      break;
    }
  }
}

// Slot k stands for place start + k, with one extra slot for the text's end that stays kNone.
// end_[1] answers for a group opened by a bar, end_[0] for the others; stored places count from
// the start of text.
AsciiMathGroupIndex::AsciiMathGroupIndex(std::string_view text, size_t start) : text_(text), start_(start) {
  const size_t n = text.size() - start + 1;
  qv::CountWork(n);
  for (auto& e : end_) e.assign(n, kNone);
  next_bar_.assign(n, kNone);
  // From the end backwards: each place's answer uses only places after it.
  for (size_t k = n - 1; k-- > 0;) {
    const size_t i = start + k;
    next_bar_[k] = text[i] == '|' ? static_cast<uint32_t>(i) : next_bar_[k + 1];
    if (size_t len = AmBarWordAt(text, i)) {
      end_[0][k] = end_[0][k + len];
      end_[1][k] = end_[1][k + len];
    } else if (size_t len = AmCloseAt(text, i)) {
      end_[1][k] = static_cast<uint32_t>(i);
      end_[0][k] = static_cast<uint32_t>(i);
      if (is_bar(text, i, len)) {
        const uint32_t partner = end_[1][k + 1];
        // With a bar as partner the pair is an inner group, so the answer is the one after it: in
        // "a|b|c)" slot 1 copies slot 4, which is 5. Otherwise the bar's own place stands.
        if (partner != kNone && is_bar(text, partner, AmCloseAt(text, partner))) end_[0][k] = end_[0][partner + 1 - start];
      }
    } else if (size_t open = AmOpenAt(text, i)) {
      const uint32_t inner = end_[0][k + open];
      // An inner group without an end leaves both slots at kNone.
      if (inner == kNone) continue;
      const size_t after = inner + AmCloseAt(text, inner) - start;
      end_[0][k] = end_[0][after];
      end_[1][k] = end_[1][after];
    } else {
      end_[0][k] = end_[0][k + 1];
      end_[1][k] = end_[1][k + 1];
    }
  }
}

bool AsciiMathGroupIndex::BarBetween(size_t from, size_t end) const {
  // next_bar_ holds the nearest bar at or after a place, so no scan is needed; a place outside the
  // index gives false.
  return from >= start_ && from < start_ + next_bar_.size() && next_bar_[from - start_] < end;
}

// Unlike BarBetween, this does not check from, which must lie between start and the text's end.
// close_length is written only when an end is found.
size_t AsciiMathGroupIndex::GroupEnd(size_t from, bool bar_opened, size_t* close_length) const {
  const uint32_t end = end_[bar_opened ? 1 : 0][from - start_];
  if (end == kNone) return std::string::npos;
  *close_length = AmCloseAt(text_, end);
  return end;
}
