#include "convert/readers/asciimath/asciimathgroups.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "convert/model/mltables.h"

namespace {

struct Delimiters {
  const char* const* names;
  size_t lengths[13];
  bool first_byte[256] = {};  // bytes that start a delimiter
  explicit Delimiters(const char* const (&list)[13]) : names(list) {
    for (int i = 0; i < 13; ++i) {
      lengths[i] = std::strlen(list[i]);
      first_byte[static_cast<unsigned char>(list[i][0])] = true;
    }
  }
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
  return pos <= text.size() && text.size() - pos >= len && text.compare(pos, len, word) == 0;
}

size_t AmOpenAt(std::string_view text, size_t pos, const char** which) { return openings().At(text, pos, which); }
size_t AmCloseAt(std::string_view text, size_t pos, const char** which) { return closings().At(text, pos, which); }

size_t AmLongestDelimiter() {
  static const size_t longest = [] {
    size_t n = 0;
    for (size_t length : openings().lengths) n = std::max(n, length);
    for (size_t length : closings().lengths) n = std::max(n, length);
    return n;
  }();
  return longest;
}

size_t AmScanGroup(std::string_view text, size_t from, size_t* close_length) {
  long depth = 0;
  for (size_t i = from; i < text.size();) {
    if (size_t len = AmCloseAt(text, i)) {
      if (depth == 0) {
        *close_length = len;
        return i;
      }
      --depth;
      i += len;
    } else if (size_t open = AmOpenAt(text, i)) {
      ++depth;
      i += open;
    } else {
      ++i;
    }
  }
  return std::string::npos;
}

AsciiMathGroupIndex::AsciiMathGroupIndex(std::string_view text, size_t start) : text_(text), start_(start) {
  const size_t n = text.size() - start + 1;
  level_.assign(n, kNotStanding);
  close_length_.assign(n, 0);
  int32_t level = 0;
  for (size_t i = start; i < text.size();) {
    level_[i - start] = level;
    if (size_t len = AmCloseAt(text, i)) {
      --level;
      i += len;
      close_length_[i - start] = static_cast<unsigned char>(len);
    } else if (size_t open = AmOpenAt(text, i)) {
      ++level;
      i += open;
    } else {
      ++i;
    }
  }
  level_[n - 1] = level;
  next_lower_.assign(n, kNone);
  std::vector<uint32_t> stack;
  for (uint32_t k = static_cast<uint32_t>(n); k-- > 0;) {
    if (level_[k] == kNotStanding) continue;
    while (!stack.empty() && level_[stack.back()] >= level_[k]) stack.pop_back();
    next_lower_[k] = stack.empty() ? kNone : stack.back();
    stack.push_back(k);
  }
}

size_t AsciiMathGroupIndex::GroupEnd(size_t from, size_t* close_length) const {
  // Walk until the walk stands on a place of the index; from there the
  // index knows the way.
  long depth = 0;
  size_t i = from;
  while (i < text_.size() && level_[i - start_] == kNotStanding) {
    if (size_t len = AmCloseAt(text_, i)) {
      if (depth == 0) {
        *close_length = len;
        return i;
      }
      --depth;
      i += len;
    } else if (size_t open = AmOpenAt(text_, i)) {
      ++depth;
      i += open;
    } else {
      ++i;
    }
  }
  if (i >= text_.size()) return std::string::npos;
  // Each step down the index passes one closing delimiter at the next lower
  // level; the group ends at the one that takes the walk below its start.
  uint32_t k = static_cast<uint32_t>(i - start_);
  for (long step = 0; step <= depth; ++step) {
    k = next_lower_[k];
    if (k == kNone) return std::string::npos;
  }
  *close_length = close_length_[k];
  return start_ + k - close_length_[k];
}
