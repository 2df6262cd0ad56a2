// The reader's conversion frame, its math segments and document comments,
// and the LaTeX entry points.
#include "convert/readers/latex/mllatex.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "platform/threadcache.h"
#include "platform/workmeter.h"

namespace {

struct MathDelimiter {
  std::string_view open;
  std::string_view close;
  int math_kind;
  // The segment is the environment with its words: its layout is in them.
  bool whole = false;
  // Only a document's: in a formula alone the environment is part of the
  // formula ("S=\\{x\\} \\begin{align*}...").
  bool document_only = false;
};

// Searched in this order; of two openings at one place the earlier row wins,
// so "$$" is never taken for two "$".
const MathDelimiter kLatexMathDelimiters[] = {
    {"$$", "$$", kLatexPlainTex},
    {"\\[", "\\]", kLatexDisplayMath},
    {"\\begin{displaymath}", "\\end{displaymath}", kLatexDisplayMath},
    {"\\begin{equation}", "\\end{equation}", kLatexDisplayMath},
    {"$", "$", kLatexInlineMathKind},
    {"\\(", "\\)", kLatexInlineMathKind},
    {"\\begin{math}", "\\end{math}", kLatexInlineMathKind},
    {"<math>", "</math>", kLatexWikiMath},
    // A document's displayed lines of amsmath and LaTeX.
    {"\\begin{equation*}", "\\end{equation*}", kLatexDisplayMath, false, true},
    {"\\begin{align}", "\\end{align}", kLatexDisplayMath, true, true},
    {"\\begin{align*}", "\\end{align*}", kLatexDisplayMath, true, true},
    {"\\begin{flalign}", "\\end{flalign}", kLatexDisplayMath, true, true},
    {"\\begin{flalign*}", "\\end{flalign*}", kLatexDisplayMath, true, true},
    {"\\begin{alignat}", "\\end{alignat}", kLatexDisplayMath, true, true},
    {"\\begin{alignat*}", "\\end{alignat*}", kLatexDisplayMath, true, true},
    {"\\begin{eqnarray}", "\\end{eqnarray}", kLatexDisplayMath, true, true},
    {"\\begin{eqnarray*}", "\\end{eqnarray*}", kLatexDisplayMath, true, true},
    {"\\begin{gather}", "\\end{gather}", kLatexDisplayMath, true, true},
    {"\\begin{gather*}", "\\end{gather*}", kLatexDisplayMath, true, true},
    {"\\begin{multline}", "\\end{multline}", kLatexDisplayMath, true, true},
    {"\\begin{multline*}", "\\end{multline*}", kLatexDisplayMath, true, true},
};
// The sizes a stated document size is taken from, in points.
constexpr int kSmallestStatedSize = 6, kLargestStatedSize = 72;

constexpr int kDelimiterRows = sizeof kLatexMathDelimiters / sizeof kLatexMathDelimiters[0];

// A character escaped by a backslash: an odd run of backslashes before it.
bool escaped(const std::string& text, size_t i) {
  size_t n = 0;
  while (i > n && text[i - n - 1] == '\\') ++n;
  return n % 2 == 1;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a text ends in a command word: a backslash that is not itself
// escaped, then letters.
bool ends_in_command_word(const std::string& text) {
  size_t i = text.size();
  while (i > 0 && is_ascii_letter(text[i - 1])) --i;
  return i < text.size() && i > 0 && text[i - 1] == '\\' && !escaped(text, i - 1);
}

// A dollar sign written "\$" is a character, not a delimiter.
size_t find_delimiter(const std::string& text, std::string_view word, size_t from) {
  for (;;) {
    from = text.find(word.data(), from, word.size());
    if (from == std::string::npos || word[0] != '$' || !escaped(text, from)) return from;
    ++from;
  }
}

// A brace counts unless one backslash stands before it ("\{"); after a line
// break "\\" it counts again.
bool counted_brace(const std::string& text, size_t i) {
  if (i == 0 || text[i - 1] != '\\') return true;
  return i >= 2 && text[i - 2] == '\\';
}

// The point size a document's class option states ("\\documentclass[a4paper,11pt]{article}"),
// or 0. Only the preamble is looked at, and a line's comment is not part of
// it; sizes outside what a text face can be set in are not taken.
int document_class_size(const std::string& text) {
  // A formula alone names no class: one pass over it says so, before the
  // preamble is looked for line by line.
  constexpr std::string_view kClass = "\\documentclass";
  bool named = false;
  for (size_t i = 0; !named && i + kClass.size() <= text.size(); ++i)
    named = text[i] == '\\' && text[i + 1] == 'd' && text.compare(i, kClass.size(), kClass) == 0;
  if (!named) return 0;
  size_t end = text.find("\\begin{document}");
  if (end == std::string::npos) end = text.size();
  size_t line = 0;
  while (line < end) {
    size_t next = text.find_first_of("\r\n", line);
    if (next == std::string::npos || next > end) next = end;
    size_t stop = line;
    while (stop < next && !(text[stop] == '%' && !escaped(text, stop))) ++stop;
    const std::string_view l(text.data() + line, stop - line);
    const size_t at = l.find("\\documentclass");
    if (at != std::string_view::npos) {
      size_t i = at + std::strlen("\\documentclass");
      while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
      if (i >= l.size() || l[i] != '[') return 0;
      const size_t close = l.find(']', i);
      if (close == std::string_view::npos) return 0;
      std::string_view options = l.substr(i + 1, close - i - 1);
      int size = 0;
      while (!options.empty()) {
        size_t comma = options.find(',');
        std::string_view o = options.substr(0, comma);
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
        while (!o.empty() && o.front() == ' ') o.remove_prefix(1);
        while (!o.empty() && o.back() == ' ') o.remove_suffix(1);
        if (o.size() < 3 || o.size() > 4 || o.substr(o.size() - 2) != "pt") continue;
        int v = 0;
        bool digits = true;
        for (char c : o.substr(0, o.size() - 2)) {
          digits = digits && c >= '0' && c <= '9';
          v = v * 10 + (c - '0');
        }
        if (digits && v >= kSmallestStatedSize && v <= kLargestStatedSize) size = v;
      }
      return size;
    }
    line = next + 1;
  }
  return 0;
}

// Walks a text segment by segment, in one pass over the text: every
// opening starts with "$", "\\" or "<", so only those places are tried,
// each against the rows in table order (the first place, then the first
// row, wins).
class SegmentWalker {
 public:
  explicit SegmentWalker(const std::string& text)
      : SegmentWalker(text, text.find("\\begin{document}") != std::string::npos) {}
  // `document`: whether the text holds "\begin{document}", as the caller
  // found already; the walk starts at `from`.
  SegmentWalker(const std::string& text, bool document, size_t from = 0)
      : text_(text), document_(document), pos_(from) {}

  // The next segment from the current position: 0 found (content between
  // begin and end, its row), kMlQvfNotFound when no opening follows,
  // kMlIllegalLatex when an opening has no closing.
  int Next(size_t* begin, size_t* end, int* row) {
    size_t open = std::string::npos;
    int open_row = -1;
    // The bytes that follow the backslash of an opening word: a command
    // of the formula ("\\frac") opens no segment, and needs no row tried.
    static const std::array<bool, 256> kAfterBackslash = [] {
      std::array<bool, 256> after{};
      for (const MathDelimiter& d : kLatexMathDelimiters)
        if (d.open.size() > 1 && d.open[0] == '\\') after[static_cast<unsigned char>(d.open[1])] = true;
      return after;
    }();
    for (size_t p = pos_; p < text_.size() && open_row < 0; ++p) {
      char c = text_[p];
      if (c != '$' && c != '\\' && c != '<') continue;
      if (c == '$' && escaped(text_, p)) continue;
      if (c == '\\' && (p + 1 >= text_.size() || !kAfterBackslash[static_cast<unsigned char>(text_[p + 1])])) continue;
      // A backslash after a backslash is a line break's: "\\\\[2pt]" asks
      // for room, it opens no display.
      if (c == '\\' && escaped(text_, p)) continue;
      for (int r = 0; r < kDelimiterRows; ++r) {
        if (kLatexMathDelimiters[r].document_only && !document_) continue;
        const std::string_view word = kLatexMathDelimiters[r].open;
        if (word[0] == c && text_.compare(p, word.size(), word) == 0) {
          open = p;
          open_row = r;
          break;
        }
      }
    }
    qv::CountWork(open == std::string::npos ? text_.size() - pos_ : open - pos_);
    if (open_row < 0) return kMlQvfNotFound;
    const MathDelimiter& d = kLatexMathDelimiters[open_row];
    size_t content = open + d.open.size();
    size_t close_len = d.close.size();
    // The closing text must stand outside every group of the segment.
    long balance = 0;
    size_t counted = content;
    size_t close = find_delimiter(text_, d.close, content);
    size_t last_close = std::string::npos;
    for (;;) {
      if (close == std::string::npos) {
        Unclosed(open, d, content, last_close);
        return kMlIllegalLatex;
      }
      last_close = close;
      for (; counted < close; ++counted) {
        char c = text_[counted];
        if ((c == '{' || c == '}') && counted_brace(text_, counted)) balance += c == '{' ? 1 : -1;
      }
      if (balance == 0) break;
      close = find_delimiter(text_, d.close, close + 1);
    }
    qv::CountWork(counted - content);
    *begin = d.whole ? open : content;
    *end = d.whole ? close + close_len : close;
    *row = open_row;
    pos_ = close + close_len;
    return 0;
  }

  // What the last kMlIllegalLatex of Next found wrong and where, as a
  // phrase with byte offsets less `lead` (the bytes a caller put before
  // the user's text).
  std::string Why(size_t lead) const {
    const size_t at = why_at_ >= lead ? why_at_ - lead : 0;
    return why_ + " at byte " + std::to_string(at) + why_tail_;
  }

  // Whether the opening that the last kMlIllegalLatex of Next found without
  // its closing stands outside every group of the text: the text's own
  // math left open, not a "$" inside a formula's group ("\text{a $b}").
  bool UnclosedInTheOpen() const {
    long depth = 0;
    for (size_t i = 0; i < unclosed_at_ && i < text_.size(); ++i)
      if ((text_[i] == '{' || text_[i] == '}') && counted_brace(text_, i)) depth += text_[i] == '{' ? 1 : -1;
    return depth <= 0;
  }

 private:
  // Why the segment opened at `open` has no closing: no closing text at
  // all, or a brace between its content and the last closing text that
  // nothing matches.
  void Unclosed(size_t open, const MathDelimiter& d, size_t content, size_t last_close) {
    unclosed_at_ = open;
    why_tail_.clear();
    if (last_close == std::string::npos) {
      why_ = "the math opened by \"" + std::string(d.open) + "\"";
      why_at_ = open;
      why_tail_ = " is not closed by \"" + std::string(d.close) + "\"";
      return;
    }
    std::vector<size_t> groups;
    for (size_t i = content; i < last_close; ++i) {
      const char c = text_[i];
      if ((c != '{' && c != '}') || !counted_brace(text_, i)) continue;
      if (c == '{') {
        groups.push_back(i);
      } else if (groups.empty()) {
        why_ = "the \"}\"";
        why_at_ = i;
        why_tail_ = " closes no group";
        return;
      } else {
        groups.pop_back();
      }
    }
    why_ = "the group opened by \"{\"";
    why_at_ = groups.empty() ? content : groups.front();
    why_tail_ = " is not closed before the math ends";
  }

  const std::string& text_;
  const bool document_;
  size_t pos_ = 0;
  std::string why_, why_tail_;
  size_t why_at_ = 0;
  size_t unclosed_at_ = 0;
};

// Whether segment n of a text is opened and never closed, outside every
// group: a formula whose delimiter is left open is refused with that
// delimiter named, never read again as a bare formula with it drawn.
bool opened_and_never_closed(const std::string& text, int n) {
  SegmentWalker walker(text);
  size_t begin = 0, end = 0;
  int row = 0;
  for (int i = 1; i <= n; ++i) {
    const int code = walker.Next(&begin, &end, &row);
    if (code == kMlIllegalLatex) return walker.UnclosedInTheOpen();
    if (code) return false;
  }
  return false;
}

// The number of math segments of a text, as CountMath counts them; from
// `walker`'s place on, with `n` counted before it.
int count_segments(SegmentWalker&& walker, int n = 0) {
  size_t begin = 0, end = 0;
  int row = 0;
  while (n < INT_MAX && walker.Next(&begin, &end, &row) == 0) ++n;
  return n;
}

// A formula without delimiters of its own whose first segment stands inside
// one of its groups ("x\\mbox{\\tiny ${+}$}"): the segment is part of the
// formula, not the formula, so the whole text is read as one. A document's
// math is found segment by segment as before, and so is a text whose first
// segment stands in the open ("see $x$").
// The first segment of a text as the walk found it: `code` as Next gives
// it (-1 when the text was not walked), the segment's place and row when 0.
struct FirstSegment {
  int code = -1;
  size_t begin = 0, end = 0;
  int row = 0;
};

// Whether the text holds "\begin{document}" or "\documentclass": one look
// at each backslash.
bool holds_document_word(const std::string& text) {
  static constexpr std::string_view kBegin = "\\begin{document}", kClass = "\\documentclass";
  for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if ((next == 'b' && text.compare(at, kBegin.size(), kBegin) == 0) ||
        (next == 'd' && text.compare(at, kClass.size(), kClass) == 0))
      return true;
  }
  return false;
}

// Whether a text that holds no document words is a formula around its
// segments. `first`, when given, gets the first segment the walk found (or
// that it found none): finding the text's first segment again would give
// the same.
bool encloses_its_segments(const std::string& text, FirstSegment* first) {
  SegmentWalker walker(text, false);
  size_t begin = 0, end = 0;
  int row = 0;
  const int code = walker.Next(&begin, &end, &row);
  if (first) *first = {code, begin, end, row};
  if (code != 0) return false;
  const MathDelimiter& d = kLatexMathDelimiters[row];
  const size_t open = d.whole ? begin : begin - d.open.size();
  long depth = 0;
  for (size_t i = 0; i < open; ++i)
    if ((text[i] == '{' || text[i] == '}') && counted_brace(text, i)) depth += text[i] == '{' ? 1 : -1;
  return depth > 0;
}

bool formula_around_its_segments(const std::string& text) {
  return !holds_document_word(text) && encloses_its_segments(text, nullptr);
}

// LaTeX without a package that has \oiint and \oiiint has no surface or
// volume integral: the writer sets two or three integral signs close
// together with a circle over them. Those texts read back as the integral
// they were written for, not as separate signs and a circle. The circle of
// the AMS form is in a size the writer names from the sign's size, so any
// size command may stand in it.
void read_written_integrals(std::string& segment) {
  static const struct {
    std::string_view before_size;  // up to the size command, or the whole text when `after_size` is empty
    std::string_view after_size;
    std::string_view sign;
  } kWritten[] = {
      {"\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\mbox{", "\\lower0.3ex\\hbox{$\\circ$}}\\,", "\\oiint "},
      {"\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\!\\mbox{",
       "\\lower0.3ex\\hbox{$\\circ$}}\\,", "\\oiiint "},
      {"\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\circ\\,", "", "\\oiint "},
      {"\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\circ\\,", "", "\\oiiint "},
      {"\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;\\bigcirc", "", "\\oiint "},
      {"\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;\\bigcirc", "", "\\oiiint "},
  };
  // Most formulas hold no kern after an integral at all.
  if (segment.find("\\int\\!") == std::string::npos) return;
  for (const auto& w : kWritten) {
    for (size_t at = segment.find(w.before_size); at != std::string::npos; at = segment.find(w.before_size, at)) {
      size_t end = at + w.before_size.size();
      if (!w.after_size.empty()) {
        // A size command: a backslash and letters.
        size_t letters = end < segment.size() && segment[end] == '\\' ? end + 1 : end;
        while (letters < segment.size() && std::isalpha(static_cast<unsigned char>(segment[letters]))) ++letters;
        if (letters == end + 1 || letters == end || segment.compare(letters, w.after_size.size(), w.after_size) != 0) {
          at = end;
          continue;
        }
        end = letters + w.after_size.size();
      }
      segment.replace(at, end - at, w.sign);
      at += w.sign.size();
    }
  }
}

// The segment with its comments and line ends taken out, as TeX reads its
// lines. A "%" starts a comment unless an odd run of backslashes stands
// right before it ("\\%" is a line break and a comment, "\%" a percent
// sign); the comment ends at its line end, which goes with it, and so do the
// blanks that start the next line. Any other line end becomes a blank (so
// that a command at the end of a line does not run into the next one), and
// so does a comment that ends a command word whose letters the next line
// would carry on ("\alpha%" before "b" is "\alpha b", not "\alphab").
void strip_comments(const std::string& text, size_t begin, size_t end, std::string* segment) {
  std::string& out = *segment;
  // Most segments are one line without a comment: copied at once.
  const char* const first = text.data() + begin;
  const size_t length = end - begin;
  qv::CountWork(length);
  if (!std::memchr(first, '%', length) && !std::memchr(first, '\n', length) && !std::memchr(first, '\r', length)) {
    out.assign(first, length);
    return;
  }
  out.clear();
  out.reserve(end - begin);
  size_t run = begin;  // where the text copied as it stands starts
  size_t slashes = 0;  // the backslashes right before the character looked at
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c == '%' && slashes % 2 == 0) {
      out.append(text, run, i - run);
      while (i < end && text[i] != '\r' && text[i] != '\n') ++i;
      // A CR LF pair is one line end.
      if (i + 1 < end && text[i] == '\r' && text[i + 1] == '\n') ++i;
      size_t next = i + 1;
      while (next < end && (text[next] == ' ' || text[next] == '\t')) ++next;
      if (next < end && ends_in_command_word(out) && is_ascii_letter(text[next])) out += ' ';
      run = next;
      i = next - 1;
      slashes = 0;
      continue;
    }
    if (c == '\r' || c == '\n') {
      out.append(text, run, i - run);
      out += ' ';
      run = i + 1;
    }
    slashes = c == '\\' ? slashes + 1 : 0;
  }
  if (run < end) out.append(text, run, end - run);
}

// A "$$" segment is the system's own plain-TeX dialect only when its
// writer wrote it (it opens with the writer's mark, and every word in it is
// the dialect's): that text is handed over, as "$$" and the segment. Any
// other "$$" segment is LaTeX display math, read as one between "\[" and
// "\]" is: many words are LaTeX's and the dialect's both and mean other
// things there ("\mid", "\pmod", a prime), and the dialect makes the words
// it lacks upright letters. False leaves `handed` as it was.
bool hands_over(const std::string& segment, std::string* handed) {
  if (segment.compare(0, kOwnPlainTexMark.size(), kOwnPlainTexMark) != 0) return false;
  std::string text = "$$" + segment + "$$";
  if (!IsOwnPlainTex(text)) return false;
  *handed = std::move(text);
  return true;
}

// The value after `key` up to its line end, the first CR or LF after it (a
// comment never runs on over a line end of another kind); "" when the key
// is missing or no line end follows it.
std::string comment_value(const std::string& segment, const char* key) {
  size_t k = segment.find(key);
  if (k == std::string::npos) return "";
  size_t v = k + std::strlen(key);
  size_t e = segment.find_first_of("\r\n", v);
  return e == std::string::npos ? "" : segment.substr(v, e - v);
}

}  // namespace

CMlLatex::CMlLatex(const CMlImportOptions& options) : frame_(options) {}

bool CMlLatex::FindMath(const std::string& text, std::string* segment, int* math_kind, int n, bool strip,
                        bool count_only, size_t lead) {
  if (n <= 0) {
    SetError(kMlQvfNotFound, "CMlLatex::FindMath");
    return false;
  }
  SegmentWalker walker(text);
  size_t begin = 0, end = 0;
  int row = 0;
  for (int i = 1; i <= n; ++i) {
    if (int code = walker.Next(&begin, &end, &row)) {
      // A text with fewer formulas than the one asked for says how many it
      // holds.
      if (code == kMlQvfNotFound && i > 1)
        SetErrorWithReason(code, "CMlLatex::FindMath",
                           "The text holds " + std::to_string(i - 1) + (i == 2 ? " formula" : " formulas") +
                               ", and formula " + std::to_string(n) + " was asked for");
      else if (code == kMlIllegalLatex)
        SetErrorWithReason(code, "CMlLatex::FindMath", MlSentence(walker.Why(lead)));
      else
        SetError(code, "CMlLatex::FindMath");
      return false;
    }
  }
  if (count_only) return true;
  if (strip) strip_comments(text, begin, end, segment);
  else segment->assign(text, begin, end - begin);
  *math_kind = kLatexMathDelimiters[row].math_kind;
  return true;
}

bool CMlLatex::CountMath(const std::string& text, int* count, bool retry) {
  // One walk over the text: the same count as finding segment 1, 2, ... in
  // turn, and the same error left for the first segment that is missing.
  SegmentWalker walker(text);
  size_t begin, end;
  int row;
  int n = 0;
  int code;
  while ((code = walker.Next(&begin, &end, &row)) == 0 && n < INT_MAX) ++n;
  if (code == kMlIllegalLatex) SetErrorWithReason(code, "CMlLatex::FindMath", MlSentence(walker.Why(0)));
  else if (code) SetError(code, "CMlLatex::FindMath");
  // A formula holding its segments is one equation.
  if (n > 0 && formula_around_its_segments(text)) {
    std::string segment;
    int kind;
    if (FindMath("$" + text + "$", &segment, &kind, 1, true, true, 1)) n = 1;
  }
  // Math opened and never closed is no bare formula: its error stands.
  if (n == 0 && retry && !(code == kMlIllegalLatex && walker.UnclosedInTheOpen())) {
    std::string segment;
    int kind;
    if (FindMath("$" + text + "$", &segment, &kind, 1, true, true, 1)) n = 1;
  }
  *count = n;
  return true;
}

bool CMlLatex::ReadDocumentComments(const std::string& text, std::string* translator, std::string* own_data,
                                    std::string* tex, bool* plain_tex, std::string* plain_tex_text) {
  translator->clear();
  own_data->clear();
  tex->clear();
  std::string segment;
  int kind = 0;
  int index = frame_.Options().block_index;
  const bool whole = index == 1 && formula_around_its_segments(text);
  if (!(whole && FindMath("$" + text + "$", &segment, &kind, 1, false, false, 1)) &&
      !FindMath(text, &segment, &kind, index, false, false) &&
      (opened_and_never_closed(text, index) || !FindMath("$" + text + "$", &segment, &kind, index, false, false, 1)))
    return false;
  if (kind == kLatexPlainTex && hands_over(segment, plain_tex_text)) {
    *plain_tex = true;
    return true;
  }
  *translator = comment_value(segment, "%Translator ");
  *own_data = comment_value(segment, "%Quillvane ");
  *tex = comment_value(segment, "%TeX ");
  *plain_tex = false;
  return true;
}

bool CMlLatex::ReadLatex(const std::string& text, bool* plain_tex, std::string* plain_tex_text) {
  *plain_tex = false;
  // The size the document is set in is the equation's full size, so that
  // a document the system wrote opens in the size it was written with. A
  // formula alone is read at the size of the document it goes into: its
  // size commands then name the sizes that document's writer named them by.
  // One look for the document words serves the class's size and the look
  // for a formula around its segments: a formula alone has neither.
  const bool document = holds_document_word(text);
  int full_size = document ? document_class_size(text) : 0;
  if (full_size == 0) full_size = frame_.Options().document_full_size;
  if (!frame_.Start("CMlLatex::ReadLatex", full_size, true)) return false;
  // The segment is cut into room the thread keeps for its next read,
  // unless a long one made it large (or a read on the thread uses it).
  struct SegmentRoom {
    std::string text;
    bool busy = false;
  };
  thread_local qv::ThreadCache<SegmentRoom> segment_room;
  SegmentRoom& room = segment_room.get();
  std::string own;
  struct GiveBack {
    SegmentRoom* room;
    ~GiveBack() {
      if (!room) return;
      room->busy = false;
      room->text.clear();
      qv::TrimRoom(room->text, std::size_t{1} << 16);
    }
  } give_back{room.busy ? nullptr : &room};
  std::string& segment = give_back.room ? room.text : own;
  room.busy = true;
  int index = frame_.Options().block_index;
  // The text's first segment is walked to once: what the look for a
  // formula around its segments found is the first segment, or that there
  // is none (a bare formula).
  FirstSegment first;
  const bool whole = index == 1 && !document && encloses_its_segments(text, &first);
  bool found = false;
  if (!whole && first.code == 0) {
    strip_comments(text, first.begin, first.end, &segment);
    math_kind_ = kLatexMathDelimiters[first.row].math_kind;
    found = true;
  }
  const bool bare = first.code == kMlQvfNotFound;
  if (bare) SetError(kMlQvfNotFound, "CMlLatex::FindMath");
  if (!found && !(whole && FindMath("$" + text + "$", &segment, &math_kind_, 1, true, false, 1)) &&
      (bare || !FindMath(text, &segment, &math_kind_, index, true, false))) {
    // A bare formula without delimiters reads as inline mathematics. Math
    // opened and never closed is refused with the error of the text's own
    // look, which names the opening: no route reads it as something else.
    if (!bare && opened_and_never_closed(text, index)) {
      CMlError::GetInstance()->MarkRefusal();
      return false;
    }
    if (index != 1 || !FindMath("$" + text + "$", &segment, &math_kind_, 1, true, false, 1)) return false;
  }
  // The other formulas of a text are no part of this equation: a caller
  // that reads one says so of the others rather than leave them out unsaid.
  if (!whole && !bare && !frame_.Options().every_block_read) {
    // The first segment is not walked again: the count goes on after it (a
    // text it was found in holds no document).
    const size_t after_first =
        first.end + (kLatexMathDelimiters[first.row].whole ? 0 : kLatexMathDelimiters[first.row].close.size());
    const int formulas = first.code == 0 ? count_segments(SegmentWalker(text, false, after_first), 1)
                                         : count_segments(SegmentWalker(text));
    if (formulas > 1) {
      AddWarning(index == 1 ? qv::format("The text holds %d formulas; only the first was read.", formulas)
                            : qv::format("The text holds %d formulas; only formula %d was read.", formulas, index),
                 formulas == 2 ? std::string("1 formula left out")
                               : qv::format("%d formulas left out", formulas - 1));
    }
  }
  if (math_kind_ == kLatexPlainTex) {
    if (hands_over(segment, plain_tex_text)) {
      *plain_tex = true;
      return true;
    }
    math_kind_ = kLatexDisplayMath;
  }
  read_written_integrals(segment);
  DefineColors(text);
  CMlAttribute start = frame_.Style(kMlVariableStyle);
  start.style_bits = 0;
  frame_.Root()->SetAttribute(start);
  too_deep_ = false;
  // Content inside D levels is read at depth D + 1 or deeper: a text that
  // nests deeper than the reading allows is refused before it is cut level
  // by level. (Also when the deepest groups are arguments that nothing reads,
  // such as a length's: no equation nests hundreds of groups deep.)
  if (NestsDeeperThan(segment, kMlMaxReadDepth)) {
    SetNestingError(kMlIllegalLatex, "CMlLatex::ReadExpression");
    return false;
  }
  // The ends of the segment's long groups, for every level that cuts a
  // piece of it.
  LatexBraceIndex braces(segment);
  if (!ReadExpression(segment, start, frame_.Root(), 2, false, true)) return false;
  // An empty segment is an empty equation, which the model reads as an
  // empty box; a content without any box it refuses.
  if (frame_.Root()->GetChildCount() == 0) frame_.Root()->AddChild(new CMlBox());
  // White stays in the colour table, as every read has it. A phantom is
  // the model's phantom, which nothing draws: its content keeps its own
  // colour, so that no writer sets it as white text.
  frame_.AddWhite();
  return true;
}

bool CMlLatex::OutputQvf(std::string* qvf) { return frame_.Output(qvf, kMlIllegalLatex, "CMlLatex::OutputQvf"); }

// Entry points.

bool ConvertLatexToQvf(const std::string& latex, std::string* qvf, const CMlImportOptions* options, bool* plain_tex,
                       std::string* plain_tex_text) {
  const MlConversionLock lock;
  BeginMlConversion();
  bool flag = false;
  std::string handed;
  bool ok = MlRunGuarded("CMlLatex::ReadLatex", [&] {
    CMlLatex reader(*options);
    return reader.ReadLatex(latex, &flag, &handed) && reader.OutputQvf(qvf);
  });
  if (plain_tex) *plain_tex = flag;
  if (flag && plain_tex_text) *plain_tex_text = handed;
  return ok;
}

bool ReadLatexDocumentComments(const std::string& latex, const CMlImportOptions* options, std::string* translator,
                               std::string* own_data, std::string* tex, bool* plain_tex, std::string* plain_tex_text) {
  const MlConversionLock lock;
  BeginMlConversion();
  bool flag = false;
  std::string handed;
  bool ok = MlRunGuarded("CMlLatex::ReadDocumentComments", [&] {
    CMlLatex reader(*options);
    return reader.ReadDocumentComments(latex, translator, own_data, tex, &flag, &handed);
  });
  if (plain_tex) *plain_tex = flag;
  if (flag && plain_tex_text) *plain_tex_text = handed;
  return ok;
}

bool CountLatexMath(const std::string& latex, const CMlImportOptions* options, int* count, bool retry) {
  const MlConversionLock lock;
  BeginMlConversion();
  return MlRunGuarded("CMlLatex::CountMath", [&] {
    CMlLatex reader(*options);
    return reader.CountMath(latex, count, retry);
  });
}

bool IsLatexText(std::string text) {
  if (text.find("amath") != std::string::npos) return false;
  if (text.find('$') == std::string::npos) {
    // AsciiMath between backquotes.
    size_t q = text.find('`');
    if (q != std::string::npos && q < 100 && text.find('`', q + 1) != std::string::npos) return false;
  }
  CMlImportOptions o;
  o.compact = 1;
  o.platform = 0;
  o.version = 832;
  o.block_index = 0;
  int count = 0;
  if (CountLatexMath(text, &o, &count, false) && count != 0) return true;
  size_t b = text.find('\\');
  if (b == std::string::npos) return false;
  char next = b + 1 < text.size() ? text[b + 1] : '\0';
  return next != ' ' && !(next >= '0' && next <= '9');
}

std::string LatexTextInCodePage(std::string_view text) {
  return qv::text_file_in_code_page(text, LatexCharCodeSpelling);
}

std::string LatexTextFromUtf8(std::string_view utf8) { return qv::utf8_to_narrow(utf8, LatexCharCodeSpelling); }

bool LatexPlainTexRetry(std::string* text) {
  size_t first = text->find("$$");
  if (first == std::string::npos) return false;
  text->replace(first, 2, "\\[");
  size_t second = text->find("$$", first + 2);
  if (second != std::string::npos) text->replace(second, 2, "\\]");
  return true;
}
