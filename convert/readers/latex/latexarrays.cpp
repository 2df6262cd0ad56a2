// Arrays, aligned environments, matrices and "\cr" lines: bodies cut into
// rows at "\\" and rows into cells at "&", nested environments skipped.
//
// A cell's format goes to the matrix as (vertical position, alignment): the
// matrix element writes a column group's two values in the reverse order of
// its arguments, so QVF gets the alignment first, as the editor and the QVF
// readers take it.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mlroot.h"
#include "convert/readers/latex/mllatex.h"
#include "core/kind_ids.h"

namespace {

// Cell alignments and vertical positions.
enum {
  kAlignLeft = 0,
  kAlignCentre = 1,
  kAlignRight = 2,
  kPositionCentre = 0,
  kPositionTop = 1,
  kPositionBottom = 2,
};

struct Environment {
  const char* open;
  const char* close;
};

// The environments that cutting steps over, in the order of the pair table.
const Environment kNestedEnvironments[] = {
    {"\\begin{array}", "\\end{array}"},       {"\\begin{gathered}", "\\end{gathered}"},
    {"\\begin{aligned}", "\\end{aligned}"},   {"\\begin{align}", "\\end{align}"},
    {"\\begin{cases}", "\\end{cases}"},       {"\\begin{pmatrix}", "\\end{pmatrix}"},
    {"\\begin{bmatrix}", "\\end{bmatrix}"},   {"\\begin{Bmatrix}", "\\end{Bmatrix}"},
    {"\\begin{vmatrix}", "\\end{vmatrix}"},   {"\\begin{Vmatrix}", "\\end{Vmatrix}"},
    {"\\begin{matrix}", "\\end{matrix}"},         {"\\begin{align*}", "\\end{align*}"},
    {"\\begin{flalign}", "\\end{flalign}"},       {"\\begin{flalign*}", "\\end{flalign*}"},
    {"\\begin{alignat}", "\\end{alignat}"},       {"\\begin{alignat*}", "\\end{alignat*}"},
    {"\\begin{eqnarray}", "\\end{eqnarray}"},     {"\\begin{eqnarray*}", "\\end{eqnarray*}"},
    {"\\begin{split}", "\\end{split}"},           {"\\begin{gather}", "\\end{gather}"},
    {"\\begin{gather*}", "\\end{gather*}"},       {"\\begin{multline}", "\\end{multline}"},
    {"\\begin{multline*}", "\\end{multline*}"},   {"\\begin{equation}", "\\end{equation}"},
    {"\\begin{equation*}", "\\end{equation*}"},   {"\\begin{smallmatrix}", "\\end{smallmatrix}"},
    {"\\begin{alignedat}", "\\end{alignedat}"},   {"\\begin{subarray}", "\\end{subarray}"},
    {"\\begin{CD}", "\\end{CD}"},           {"\\begin{xalignat}", "\\end{xalignat}"},
    {"\\begin{xalignat*}", "\\end{xalignat*}"}, {"\\begin{xxalignat}", "\\end{xxalignat}"},
    {"\\begin{subequations}", "\\end{subequations}"},
    {"\\begin{dcases}", "\\end{dcases}"},         {"\\begin{rcases}", "\\end{rcases}"},
    {"\\begin{drcases}", "\\end{drcases}"},
};
constexpr size_t kEnvironments = std::size(kNestedEnvironments);

bool starts_with(std::string_view text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

const LatexText& argument(const LatexToken& t, size_t i) {
  static const LatexText empty;
  return i < t.arguments.size() ? t.arguments[i] : empty;
}

// A separator written after a backslash is an escaped character ("\&").
bool escaped(std::string_view text, size_t i) {
  size_t n = 0;
  while (i > n && text[i - n - 1] == '\\') ++n;
  return n % 2 == 1;
}

}  // namespace

// How a row break takes the room it asks for ("\\\\[2pt]"): amsmath's
// environments only right after the break, so that "\\\\ [0,1]" starts a
// row with an interval; LaTeX's own array and eqnarray after blanks too.
enum class RowBreak { kAms, kKernel };

// Cuts a text into rows or cells. The next place of each nested environment
// is remembered, so that cutting a long body stays linear in its length.
class LatexCutter {
 public:
  // `tell`: the room a row break asks for, which no row keeps, is named in
  // a warning (a read tells it; a count does not).
  LatexCutter(CMlLatex& reader, std::string_view text, RowBreak form = RowBreak::kAms, bool tell = false)
      : reader_(reader), text_(text), index_(text), form_(form), tell_(tell) {}

  // At most `most` + 1 parts: a caller that can take no more than `most`
  // refuses the text without holding a copy of all of it.
  std::vector<std::string_view> Split(const char* separator, bool rows, size_t most) {
    std::vector<std::string_view> parts;
    // Most bodies and rows are cut in a few parts: their room is taken once.
    parts.reserve(4);
    Cut(separator, rows, [&](std::string_view part) {
      parts.push_back(part);
      return parts.size() <= most;
    });
    return parts;
  }

  // Calls `take` with each part in turn, until it answers false.
  template <class Take>
  void Cut(const char* separator, bool rows, Take&& take) {
    const size_t len = std::strlen(separator);
    size_t start = 0, search = 0;
    for (;;) {
      size_t sep = FindSeparator(separator, search);
      if (sep == std::string::npos) break;
      // Step over nested environments that begin before the separator; a
      // separator inside one is no separator.
      bool inside = false;
      size_t env;
      int row = 0;
      while ((env = FirstEnvironment(search, sep, &row)) != std::string::npos) {
        search = SkipEnvironment(env, row);
        if (sep < search) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      // Nor is one inside braces ("\\substack{a\\\\b}" in a cell, a label
      // of a diagram's arrow): TeX takes a group whole.
      if (DepthAt(sep) > 0) {
        search = sep + len;
        continue;
      }
      std::string_view part = text_.substr(start, sep - start);
      if (rows && part.empty()) part = " ";
      start = search = rows ? AfterBreak(sep, sep + len) : sep + len;
      if (!take(part)) return;
    }
    std::string_view rest = text_.substr(start);
    if (!rows) {
      take(rest);
    } else {
      rest = CMlLatex::TrimmedPiece(rest);
      if (!rest.empty()) take(rest);
    }
  }

 private:
  // Where the next row starts after the break at `sep`: after its star and
  // the room it asks for ("\\\\*[2pt]"), which are no text of the row. The
  // equation's rows have no room of their own to keep it in.
  size_t AfterBreak(size_t sep, size_t at) {
    if (at < text_.size() && text_[at] == '*') ++at;
    size_t open = at;
    if (form_ == RowBreak::kKernel)
      while (open < text_.size() && (text_[open] == ' ' || text_[open] == '\t')) ++open;
    if (open >= text_.size() || text_[open] != '[') return at;
    // The bracket closes outside braces; a length holds no row break, so
    // the look ends at the next one and cutting stays linear.
    int depth = 0;
    for (size_t i = open + 1; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\\') {
        if (i + 1 < text_.size() && text_[i + 1] == '\\') return at;
        ++i;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth < 0) return at;
      } else if (c == ']' && depth == 0) {
        if (tell_) reader_.Ignored(std::string(text_.substr(sep, i + 1 - sep)));
        return i + 1;
      }
    }
    return at;
  }

  // The depth of braces at `to`, read on from the place the last call
  // stopped at (the places asked for only grow), so that cutting a long
  // body looks at each byte once. An escaped brace is none, and a closing
  // brace without its opening one closes nothing.
  int DepthAt(size_t to) {
    while (scanned_ < to) {
      const char c = text_[scanned_];
      if (c == '\\') {
        scanned_ += 2;
        continue;
      }
      if (c == '{') ++depth_;
      else if (c == '}' && depth_ > 0) --depth_;
      ++scanned_;
    }
    return depth_;
  }

  size_t FindSeparator(const char* separator, size_t from) const {
    for (;;) {
      size_t p = text_.find(separator, from);
      if (p == std::string::npos || separator[0] != '&' || !escaped(text_, p)) return p;
      from = p + 1;
    }
  }

  // The first nested environment from `from`, before `limit`; of two at one
  // place the earlier row. Every environment opens with "\\begin{": the
  // places of that word are looked at, not each environment's name looked
  // for in the text (a body cut into rows and each row into cells looked
  // for every name again). The place found is kept for the searches after
  // it, so that cutting a long body stays linear in its length.
  size_t FirstEnvironment(size_t from, size_t limit, int* row) {
    if (!(from >= searched_from_ && (next_at_ == std::string::npos || next_at_ >= from))) {
      searched_from_ = from;
      next_at_ = std::string::npos;
      constexpr std::string_view kBegin = "\\begin{";
      for (size_t p = text_.find(kBegin, from); p != std::string::npos; p = text_.find(kBegin, p + 1)) {
        const int r = EnvironmentAt(p);
        if (r >= 0) {
          next_at_ = p;
          next_row_ = r;
          break;
        }
      }
    }
    if (next_at_ == std::string::npos || next_at_ >= limit) return std::string::npos;
    *row = next_row_;
    return next_at_;
  }

  // The first row whose environment opens at `at`, -1 for none.
  int EnvironmentAt(size_t at) const {
    for (size_t r = 0; r < kEnvironments; ++r)
      if (text_.compare(at, std::strlen(kNestedEnvironments[r].open), kNestedEnvironments[r].open) == 0)
        return static_cast<int>(r);
    return -1;
  }

  // After the closing word that matches the environment's opening word; just
  // after the opening word when it has none.
  size_t SkipEnvironment(size_t at, int row) {
    const Environment& e = kNestedEnvironments[row];
    size_t pos = at + std::strlen(e.open);
    CMlError* error = CMlError::GetInstance();
    int code = error->GetCode();
    std::string place = error->GetWhere();
    std::string_view inside;
    size_t after = pos;
    if (!reader_.GetInsideEnclose(text_, e.open, e.close, &inside, after, &index_)) {
      // The unclosed environment is told when its cell is read.
      if (code) {
        error->Set(code, place);
      } else {
        error->Clear();
      }
      return pos;
    }
    return after;
  }

  CMlLatex& reader_;
  std::string_view text_;
  LatexEncloseIndex index_;
  RowBreak form_;
  bool tell_;
  // The first nested environment at or after searched_from_ (npos: none)
  // and its row, once a search was made.
  size_t searched_from_ = std::string::npos;
  size_t next_at_ = std::string::npos;
  int next_row_ = -1;
  // How far DepthAt has read, and the depth there.
  size_t scanned_ = 0;
  int depth_ = 0;
};

namespace {

// The rows of a body, at most `most` + 1 of them.
std::vector<std::string_view> split_rows(CMlLatex& reader, std::string_view text, size_t most,
                                         RowBreak form = RowBreak::kAms) {
  return LatexCutter(reader, text, form, true).Split("\\\\", true, most);
}

// The cells of a row, at most one more than a matrix holds: a row with more
// is refused whatever they hold.
std::vector<std::string_view> split_cells(CMlLatex& reader, std::string_view text) {
  return LatexCutter(reader, text).Split("&", false, kMlMaxMatrixColumns);
}

// The parts of a text, counted without holding them: a matrix refused for
// its size says how many rows and columns it has, not where the cut
// stopped.
size_t count_parts(CMlLatex& reader, std::string_view text, const char* separator, bool rows) {
  size_t n = 0;
  LatexCutter(reader, text).Cut(separator, rows, [&n](std::string_view) { return ++n, true; });
  return n;
}

// The rows of a body whose cut stopped one past what a matrix holds.
long all_rows(CMlLatex& reader, std::string_view body, const std::vector<std::string_view>& cut) {
  return static_cast<long>(cut.size() > kMlMaxMatrixRows ? count_parts(reader, body, "\\\\", true) : cut.size());
}

// The rows of a body that may become lines. Each line is a node of the
// equation, so a body of more rows than the equation has nodes left (and
// than a matrix holds) is refused as soon as cutting passes that count,
// without cutting or keeping the rest.
bool split_lines(CMlLatex& reader, std::string_view text, const char* place, std::vector<std::string_view>* rows,
                 RowBreak form = RowBreak::kAms) {
  const int64_t most = std::max<int64_t>(MlElementsLeft(), kMlMaxMatrixRows);
  *rows = split_rows(reader, text, static_cast<size_t>(most), form);
  return static_cast<int64_t>(rows->size()) <= most ||
         MlElementsFit(static_cast<int64_t>(rows->size()), kMlMemoryError, place);
}

std::string_view without_hline(std::string_view row) {
  std::string_view t = CMlLatex::TrimmedPiece(row);
  return starts_with(t, "\\hline") ? t.substr(6) : t;
}

// The characters of an array's preamble (its column letters) read at most, its repeats
// included.
constexpr size_t kPreambleSteps = 1 << 16;

// One column of an array's preamble: how its cells stand, and
// whether a rule follows it.
struct ArrayColumn {
  int align = kAlignCentre;
  bool rule_after = false;
};

// The columns of an array's preamble such as "l|cr" or "@{}l@{\quad}r@{}",
// as TeX's array reads it: "l", "c", "r" and the paragraph columns "p{..}",
// "m{..}" and "b{..}" (flush left) are columns, "|" a rule after the column
// before it; what "@{..}" and "!{..}" put between columns and what ">{..}"
// and "<{..}" put around a cell's content are no columns; "*{n}{spec}"
// repeats its letters n times. A column letter of another package
// is a centred column. Columns past the most a matrix holds are not added,
// and the whole is read within `steps` characters, repeats included.
void add_columns(std::string_view spec, std::vector<ArrayColumn>* columns, size_t* steps) {
  auto group = [&](size_t& i) {
    // The braced argument at i (blanks before it skipped), or the one character there.
    while (i < spec.size() && std::isspace(static_cast<unsigned char>(spec[i]))) ++i;
    if (i >= spec.size()) return std::string_view();
    if (spec[i] != '{') return spec.substr(i++, 1);
    size_t q = i + 1;
    for (int level = 1; q < spec.size(); ++q) {
      if (spec[q] == '\\') {
        ++q;
        continue;
      }
      if (spec[q] == '{') ++level;
      else if (spec[q] == '}' && --level == 0) break;
    }
    const std::string_view inside = spec.substr(i + 1, std::min(q, spec.size()) - i - 1);
    i = std::min(q + 1, spec.size());
    return inside;
  };
  for (size_t i = 0; i < spec.size();) {
    if (*steps == 0 || columns->size() > static_cast<size_t>(kMlMaxMatrixColumns)) return;
    --*steps;
    const char c = spec[i++];
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (c == '|') {
      if (!columns->empty()) columns->back().rule_after = true;
      continue;
    }
    if (c == '@' || c == '!' || c == '>' || c == '<') {
      group(i);
      continue;
    }
    if (c == '*') {
      const std::string count(CMlLatex::TrimmedPiece(group(i)));
      const std::string_view repeated = group(i);
      const long n = std::strtol(count.c_str(), nullptr, 10);
      // A repeat that adds no column adds none the next time either.
      for (long k = 0; k < n && *steps > 0; ++k) {
        const size_t before = columns->size();
        add_columns(repeated, columns, steps);
        if (columns->size() == before) break;
      }
      continue;
    }
    ArrayColumn column;
    if (c == 'l' || c == 'p' || c == 'm' || c == 'b') column.align = kAlignLeft;
    else if (c == 'r') column.align = kAlignRight;
    if (c == 'p' || c == 'm' || c == 'b') group(i);  // the width
    if (c == 'w' || c == 'W') {
      // array's fixed-width columns state their alignment first.
      const std::string_view side = CMlLatex::TrimmedPiece(group(i));
      column.align = side == "l" ? kAlignLeft : side == "r" ? kAlignRight : kAlignCentre;
      group(i);
    }
    columns->push_back(column);
  }
}

// Every cell of a new matrix gets the matrix's format in the order the cells
// are read with, so that the cells a short row leaves empty agree with the
// others (the constructor stores the two values the other way round).
void format_all_cells(CMlMatrix* m, int vpos, int align) {
  for (int r = 0; r < m->GetRows(); ++r)
    for (int j = 0; j < m->GetColumns(); ++j) m->SetCellFormat(r, j, vpos, align, false, false);
}

// A new matrix at the end of `into`, with the surrounding attribute and every
// cell formatted alike. The caller has checked its size.
CMlMatrix* add_matrix(CMlTemplate* into, const CMlAttribute& a, size_t rows, size_t columns, int vpos, int align,
                      int cell_align) {
  auto* m = new CMlMatrix(static_cast<int>(rows), static_cast<int>(columns), vpos, align);
  into->AddChild(m);
  m->SetAttribute(a);
  format_all_cells(m, vpos, cell_align);
  return m;
}

}  // namespace

// The widest row gives the column count, so that no cell is dropped.
static size_t widest(CMlLatex& reader, const std::vector<std::string_view>& rows) {
  size_t columns = 0;
  for (std::string_view r : rows) columns = std::max(columns, count_parts(reader, r, "&", false));
  return columns;
}

bool CMlLatex::ReadArray(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level,
                         bool single_line) {
  std::string position = token.options.empty() ? "c" : token.options[0];
  const std::string& spec = argument(token, 0);
  std::vector<std::string_view> rows;
  if (!split_lines(*this, argument(token, 1), "CMlLatex::ReadArray", &rows, RowBreak::kKernel)) return false;
  if (rows.empty()) {
    SetError(kMlIllegalLatex, "CMlLatex::ReadArray");
    return false;
  }
  int vpos = position == "t" ? kPositionTop : (position == "b" ? kPositionBottom : kPositionCentre);
  std::vector<ArrayColumn> columns;
  size_t steps = kPreambleSteps;
  add_columns(spec, &columns, &steps);
  const int align = columns.empty() ? kAlignCentre : columns[0].align;
  return ReadArrayRows(rows, {vpos, align, align, &spec, "CMlLatex::ReadArray", true}, a, parent, level, single_line);
}

bool CMlLatex::ReadArrayRows(const std::vector<std::string_view>& rows, const ArrayLayout& layout,
                             const CMlAttribute& a, CMlTemplate* parent, int level, bool single_line) {
  // An array's cells are in text style; the lines of an equation keep its style.
  std::optional<PartStyleScope> in_style;
  if (layout.cells_smaller) in_style.emplace(*this, PartStyle::kSmaller);
  bool rule_seen = false;
  std::vector<std::string_view> texts;
  for (std::string_view r : rows) {
    if (starts_with(TrimmedPiece(r), "\\hline")) rule_seen = true;
    texts.push_back(without_hline(r));
  }
  size_t columns = widest(*this, texts);
  if (columns == 1 && rows.size() != 1 && !rule_seen && single_line) {
    if (!MlElementsFit(static_cast<int64_t>(rows.size()), kMlMemoryError, layout.place)) return false;
    auto* m = new CMlMultiLine(layout.vpos, layout.align, static_cast<int>(rows.size()));
    parent->AddChild(m);
    for (size_t r = 0; r < rows.size(); ++r)
      if (!ReadSlot(rows[r], a, m->GetLine(static_cast<int>(r)), level)) return false;
    return true;
  }
  if (!MlCheckMatrixSize(static_cast<long>(rows.size()), static_cast<long>(columns), kMlIllegalLatex, layout.place))
    return false;
  CMlMatrix* m = add_matrix(parent, a, rows.size(), columns, layout.vpos, layout.align, layout.cell_align);
  std::vector<ArrayColumn> stated;
  size_t steps = kPreambleSteps;
  if (layout.spec) add_columns(*layout.spec, &stated, &steps);
  for (size_t r = 0; r < rows.size(); ++r) {
    bool below = r + 1 < rows.size() && starts_with(TrimmedPiece(rows[r + 1]), "\\hline");
    std::vector<std::string_view> cells = split_cells(*this, texts[r]);
    for (size_t j = 0; j < columns && j < cells.size(); ++j) {
      if (!ReadSlot(cells[j], a, m->GetCell(static_cast<int>(r), static_cast<int>(j)), level)) return false;
      // Columns the preamble lacks are centred.
      const ArrayColumn column = j < stated.size() ? stated[j] : ArrayColumn();
      m->SetCellFormat(static_cast<int>(r), static_cast<int>(j), layout.vpos, column.align, below, column.rule_after);
    }
  }
  return true;
}

bool CMlLatex::ReadAligned(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level,
                           bool single_line, bool alone_in_slot) {
  // The rows of the aligned and gathered forms are in display style
  // wherever they stand.
  const PartStyleScope in_style(*this, PartStyle::kDisplay);
  std::vector<std::string_view> rows;
  std::string_view body = argument(token, 0);
  // alignat states its number of column pairs first: the cells tell it.
  if (starts_with(token.text, "\\begin{alignat") || starts_with(token.text, "\\begin{xalignat") ||
      starts_with(token.text, "\\begin{xxalignat") || token.text == "\\begin{alignedat}") {
    size_t p = 0;
    MlSkipBlanks(body, p);
    if (p < body.size() && body[p] == '{') {
      GetBracketGroup(2, body, p);
      body = body.substr(p);
    }
  }
  const bool eqnarray = starts_with(token.text, "\\begin{eqnarray");
  if (!split_lines(*this, body, "CMlLatex::ReadArray", &rows, eqnarray ? RowBreak::kKernel : RowBreak::kAms))
    return false;
  if (rows.empty()) {
    SetError(kMlIllegalLatex, "CMlLatex::ReadArray");
    return false;
  }
  const std::string_view first = TrimmedPiece(rows[0]);
  bool align_env = token.kind == kLatexAlign;
  int align;
  if (align_env) {
    // Rows that all start at their alignment point are set from it; where
    // one has content before its "&", a leading "&" leaves a row's first
    // column empty, as in aligned ("&a \\ b&=c" puts a in the second).
    bool all_lead = true;
    for (std::string_view r : rows) all_lead = all_lead && starts_with(TrimmedPiece(r), "&");
    align = all_lead ? kAlignLeft : kAlignRight;
  } else if (starts_with(first, "\\hfill")) {
    align = kAlignRight;
  } else if (first.size() >= 6 && first.compare(first.size() - 6, 6, "\\hfill") == 0) {
    align = kAlignLeft;
  } else {
    align = kAlignCentre;
  }
  // The leading "&" of align rows that all start at their alignment point
  // and the "\hfill" that places gathered rows are no content. Where the
  // first row has content before its "&", a later row's leading "&" is its
  // first column left empty ("f &= a \\ &= b").
  const bool leading_marks = align_env && align == kAlignLeft;
  auto adjust = [align_env, leading_marks](std::string_view row) {
    row = TrimmedPiece(row);
    if (align_env) {
      if (leading_marks && starts_with(row, "&")) row.remove_prefix(1);
    } else if (row.size() > 5 && starts_with(row, "\\hfill")) {
      row.remove_prefix(6);
    } else if (row.size() >= 6 && row.compare(row.size() - 6, 6, "\\hfill") == 0) {
      row.remove_suffix(6);
    }
    return row;
  };
  std::vector<std::string_view> texts;
  for (std::string_view r : rows) texts.push_back(adjust(r));
  size_t columns = widest(*this, texts);
  // A displayed environment of one line is that line ("\\begin{gather} y
  // \\end{gather}"); the Part's own environments keep their matrix.
  const bool displayed = token.text != "\\begin{aligned}" && token.text != "\\begin{gathered}" &&
                         token.text != "\\begin{align}" && token.text != "\\begin{alignedat}";
  if (displayed && rows.size() == 1 && columns == 1) return ReadExpression(texts[0], a, parent, level, false, single_line);
  // Gathered rows alone in a slot are lines too: the writer sets the lines
  // of a slot so ("\\frac{\\begin{gathered}a\\\\b\\end{gathered}}{y}"), and a
  // matrix as an array. Beside other content they stay a matrix, as no
  // equation holds lines inside a line.
  const bool lines_in_slot = alone_in_slot && !align_env && token.text != "\\begin{aligned}";
  if (columns == 1 && ((rows.size() != 1 && single_line) || lines_in_slot)) {
    auto* m = new CMlMultiLine(kPositionCentre, align, static_cast<int>(rows.size()));
    parent->AddChild(m);
    for (size_t r = 0; r < rows.size(); ++r)
      if (!ReadSlot(texts[r], a, m->GetLine(static_cast<int>(r)), level)) return false;
    return true;
  }
  if (!MlCheckMatrixSize(static_cast<long>(rows.size()), static_cast<long>(columns), kMlIllegalLatex,
                         "CMlLatex::ReadArray"))
    return false;
  // The columns as TeX sets them: the aligned forms' pairs flush right
  // against their alignment point and flush left from it, eqnarray's three
  // right, centred and left; gathered rows centred. Rows that all began
  // with the mark lost their empty first column, which was a right one.
  const bool pairs = align_env || token.text == "\\begin{aligned}" || token.text == "\\begin{alignedat}";
  const size_t dropped = leading_marks ? 1 : 0;
  auto column_align = [&](size_t j) -> int {
    if (!pairs) return kAlignCentre;
    j += dropped;
    if (eqnarray) return j == 0 ? kAlignRight : j == 1 ? kAlignCentre : kAlignLeft;
    return j % 2 == 0 ? kAlignRight : kAlignLeft;
  };
  CMlMatrix* m = add_matrix(parent, a, rows.size(), columns, kPositionCentre, pairs ? column_align(0) : align,
                            kAlignCentre);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string_view> cells = split_cells(*this, texts[r]);
    for (size_t j = 0; j < columns; ++j) {
      if (j < cells.size() &&
          !ReadSlot(cells[j], a, m->GetCell(static_cast<int>(r), static_cast<int>(j)), level))
        return false;
      m->SetCellFormat(static_cast<int>(r), static_cast<int>(j), kPositionCentre, column_align(j), false, false);
    }
  }
  return true;
}

bool CMlLatex::ReadMatrix(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  struct MatrixFence {
    const char* open;
    int type;  // -1: no fence
    const char* left;
    const char* right;
    int align;  // of every column
    PartStyle cells;
  };
  // The matrices centre their columns; cases and its kin set both flush
  // left (the values, and the conditions after them), the "d" forms in
  // display style.
  static const MatrixFence kMatrices[] = {
      {"\\begin{matrix}", -1, "", "", kAlignCentre, PartStyle::kSmaller},
      {"\\begin{cases}", kTemplateLeft, "\\{", ".", kAlignLeft, PartStyle::kSmaller},
      {"\\begin{dcases}", kTemplateLeft, "\\{", ".", kAlignLeft, PartStyle::kDisplay},
      {"\\begin{rcases}", kTemplateRight, ".", "\\}", kAlignLeft, PartStyle::kSmaller},
      {"\\begin{drcases}", kTemplateRight, ".", "\\}", kAlignLeft, PartStyle::kDisplay},
      {"\\begin{pmatrix}", kTemplateLeftRight, "(", ")", kAlignCentre, PartStyle::kSmaller},
      {"\\begin{bmatrix}", kTemplateLeftRight, "[", "]", kAlignCentre, PartStyle::kSmaller},
      {"\\begin{Bmatrix}", kTemplateLeftRight, "\\{", "\\}", kAlignCentre, PartStyle::kSmaller},
      {"\\begin{vmatrix}", kTemplateLeftRight, "|", "|", kAlignCentre, PartStyle::kSmaller},
      {"\\begin{Vmatrix}", kTemplateLeftRight, "\\|", "\\|", kAlignCentre, PartStyle::kSmaller},
      {"\\begin{smallmatrix}", -1, "", "", kAlignCentre, PartStyle::kSmaller},
  };
  const MatrixFence* kind = nullptr;
  for (const MatrixFence& m : kMatrices)
    if (token.text == m.open) kind = &m;
  if (!kind) {
    SetError(kMlIllegalLatex, "CMlLatex::ReadMatrix");
    return false;
  }
  std::vector<std::string_view> rows = split_rows(*this, argument(token, 0), kMlMaxMatrixRows);
  if (rows.empty()) {
    SetError(kMlIllegalLatex, "CMlLatex::ReadArray");
    return false;
  }
  std::vector<std::string_view> texts;
  for (std::string_view r : rows) texts.push_back(TrimmedPiece(r));
  size_t columns = widest(*this, texts);
  if (!MlCheckMatrixSize(all_rows(*this, argument(token, 0), rows), static_cast<long>(columns), kMlIllegalLatex,
                         "CMlLatex::ReadArray"))
    return false;
  CMlTemplate* into = parent;
  if (kind->type >= 0) {
    auto* f = new CMlFence(kind->type, GetLatexFenceType(kind->left), GetLatexFenceType(kind->right));
    parent->AddChild(f);
    f->SetAttribute(a);
    into = f->GetBody();
  }
  const PartStyleScope in_style(*this, kind->cells);
  CMlMatrix* m = add_matrix(into, a, rows.size(), columns, kPositionCentre, kind->align, kind->align);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string_view> cells = split_cells(*this, texts[r]);
    for (size_t j = 0; j < columns && j < cells.size(); ++j) {
      if (!ReadSlot(cells[j], a, m->GetCell(static_cast<int>(r), static_cast<int>(j)), level)) return false;
      m->SetCellFormat(static_cast<int>(r), static_cast<int>(j), kPositionCentre, kind->align, false, false);
    }
  }
  return true;
}

bool CMlLatex::ReadArrayCR(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level,
                           bool single_line) {
  if (token.arguments.empty()) return true;
  const std::vector<std::string_view> rows(token.arguments.begin(), token.arguments.end());
  return ReadArrayRows(rows, {kPositionCentre, kAlignLeft, kAlignCentre, nullptr, "CMlLatex::ReadArrayCR"}, a, parent,
                       level, single_line);
}

bool CMlLatex::ReadLines(std::string_view text, const std::vector<LatexToken>& tokens, const CMlAttribute& a,
                         CMlTemplate* parent, int level, bool single_line) {
  std::vector<std::string_view> rows;
  size_t start = 0;
  for (const LatexToken& t : tokens) {
    if (t.kind != kLatexLineBreak) continue;
    // The lines have no room of their own for the space a break asks for.
    if (t.text.view().find('[') != std::string_view::npos) Ignored(t.text.str());
    // The break is a piece of the text.
    const size_t at = static_cast<size_t>(t.text.data() - text.data());
    std::string_view row = text.substr(start, at - start);
    rows.push_back(TrimmedPiece(row).empty() ? std::string_view(" ") : row);
    start = at + t.text.size();
  }
  // A break at the end starts no line.
  const std::string_view last = TrimmedPiece(text.substr(start));
  if (!last.empty()) rows.push_back(last);
  if (rows.empty()) return true;
  if (rows.size() == 1) return ReadExpression(rows[0], a, parent, level, false, single_line);
  return ReadArrayRows(rows, {kPositionCentre, kAlignCentre, kAlignCentre, nullptr, "CMlLatex::ReadExpression"}, a,
                       parent, level, single_line);
}

bool CMlLatex::ReadPlainMatrix(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level,
                               bool single_line) {
  // The body with its rows ended by "\\\\" instead of "\\cr", which the
  // environments' readers cut.
  std::string_view body = TrimmedPiece(argument(token, 0));
  if (body.size() >= 2 && body.front() == '{' && body.back() == '}') body = body.substr(1, body.size() - 2);
  std::string rows;
  rows.reserve(body.size());
  for (size_t i = 0; i < body.size();) {
    size_t word = 0;
    if (body.compare(i, 5, "\\crcr") == 0) word = 5;
    else if (body.compare(i, 3, "\\cr") == 0) word = 3;
    if (word && (i + word >= body.size() || !std::isalpha(static_cast<unsigned char>(body[i + word])))) {
      rows += "\\\\ ";
      i += word;
      continue;
    }
    // A backslash and the character after it stay together ("\\\\cr" is no "\\cr").
    if (body[i] == '\\' && i + 1 < body.size()) {
      rows.append(body, i, 2);
      i += 2;
      continue;
    }
    rows += body[i++];
  }
  const std::string_view name = token.text;
  if (name == "\\halign") {
    // The first row is the template of the columns, no content.
    const size_t end = rows.find("\\\\ ");
    rows.erase(0, end == std::string::npos ? rows.size() : end + 3);
  }
  // The border row and column of "\\bordermatrix", and the templates of
  // "\\halign", have no place of their own: named.
  if (name == "\\bordermatrix" || name == "\\halign") Ignored(std::string(name));
  LatexToken environment;
  environment.kind = name == "\\displaylines" ? kLatexAligned : kLatexMatrix;
  environment.text = name == "\\displaylines"                            ? "\\begin{gathered}"
                     : name == "\\pmatrix" || name == "\\bordermatrix" ? "\\begin{pmatrix}"
                     : name == "\\cases"                                ? "\\begin{cases}"
                                                                         : "\\begin{matrix}";
  environment.arguments.push_back(LatexText(std::move(rows)));
  if (environment.kind == kLatexAligned)
    return ReadAligned(environment, a, parent, level, single_line, slot_alone_);
  return ReadMatrix(environment, a, parent, level);
}

bool CMlLatex::ReadSubstack(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  std::string_view body = TrimmedPiece(argument(token, 0));
  if (!body.empty() && body.front() == '{') {
    size_t p = 0;
    const std::string_view inside = BracketGroupPiece(2, body, p);
    if (p == body.size()) body = inside;
  }
  int align = kAlignCentre;
  // A subarray states its column's alignment first.
  if (token.text == "\\begin{subarray}") {
    size_t p = 0;
    MlSkipBlanks(body, p);
    if (p < body.size() && body[p] == '{') {
      const std::string_view spec = TrimmedPiece(BracketGroupPiece(2, body, p));
      align = spec == "l" ? kAlignLeft : spec == "r" ? kAlignRight : kAlignCentre;
      body = body.substr(p);
    }
  }
  std::vector<std::string_view> rows;
  if (!split_lines(*this, body, "CMlLatex::ReadArray", &rows)) return false;
  if (rows.size() <= 1) return rows.empty() || ReadExpression(rows[0], a, parent, level, false, false);
  // Lines where they are all their slot holds (under a sum, as they stand);
  // beside other content, a column.
  if (slot_alone_) {
    auto* m = new CMlMultiLine(kPositionCentre, align, static_cast<int>(rows.size()));
    parent->AddChild(m);
    for (size_t r = 0; r < rows.size(); ++r)
      if (!ReadSlot(rows[r], a, m->GetLine(static_cast<int>(r)), level)) return false;
    return true;
  }
  if (!MlCheckMatrixSize(static_cast<long>(rows.size()), 1, kMlIllegalLatex, "CMlLatex::ReadArray")) return false;
  CMlMatrix* m = add_matrix(parent, a, rows.size(), 1, kPositionCentre, align, align);
  for (size_t r = 0; r < rows.size(); ++r)
    if (!ReadSlot(rows[r], a, m->GetCell(static_cast<int>(r), 0), level)) return false;
  return true;
}

namespace {

// One row of a commutative diagram cut into its pieces: the texts of the
// objects and the arrows between them, each arrow as LaTeX the reader reads
// (a labelled horizontal arrow as "\xrightarrow[under]{over}", a vertical
// one as its arrow between its labels set small). `arrows` tells which
// pieces are arrows.
struct DiagramRow {
  std::vector<std::string> pieces;
  std::vector<bool> arrows;
};

// The text up to the next `end` outside braces, from `at`; `at` then stands
// after that character (at the end when there is none).
std::string label_until(std::string_view row, size_t& at, char end) {
  int depth = 0;
  const size_t from = at;
  for (; at < row.size(); ++at) {
    const char c = row[at];
    if (c == '\\' && at + 1 < row.size()) {
      ++at;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == end && depth <= 0) {
      return std::string(CMlLatex::TrimmedPiece(row.substr(from, at++ - from)));
    }
  }
  return std::string(CMlLatex::TrimmedPiece(row.substr(from)));
}

std::string small(const std::string& label) { return label.empty() ? label : "{\\scriptstyle " + label + "}"; }

DiagramRow cut_diagram_row(std::string_view row) {
  DiagramRow out;
  size_t object = 0;
  auto end_object = [&](size_t end) {
    out.pieces.emplace_back(CMlLatex::TrimmedPiece(row.substr(object, end - object)));
    out.arrows.push_back(false);
  };
  for (size_t at = 0; at < row.size(); ++at) {
    if (row[at] == '\\' && at + 1 < row.size()) {
      ++at;
      continue;
    }
    if (row[at] != '@' || at + 1 >= row.size() || !std::strchr("><VA=|.", row[at + 1])) continue;
    end_object(at);
    const char kind = row[at + 1];
    size_t q = at + 2;
    std::string arrow;
    if (kind == '>' || kind == '<' || kind == 'V' || kind == 'A') {
      const std::string first = label_until(row, q, kind);
      const std::string second = label_until(row, q, kind);
      if (kind == '>' || kind == '<')
        arrow = std::string(kind == '>' ? "\\xrightarrow" : "\\xleftarrow") +
                (second.empty() ? "" : "[" + second + "]") + "{" + first + "}";
      else
        arrow = small(first) + (kind == 'V' ? "\\downarrow" : "\\uparrow") + small(second);
    } else if (kind == '=') {
      arrow = "=";
    } else if (kind == '|') {
      arrow = "\\Vert";
    }
    out.pieces.push_back(arrow);
    out.arrows.push_back(true);
    at = q - 1;
    object = q;
  }
  end_object(row.size());
  return out;
}

}  // namespace

bool CMlLatex::ReadCommutativeDiagram(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent,
                                      int level) {
  std::vector<std::string_view> rows = split_rows(*this, argument(token, 0), kMlMaxMatrixRows);
  // The line end after the last row ends no row of its own.
  if (!rows.empty() && TrimmedPiece(rows.back()).empty()) rows.pop_back();
  if (rows.empty()) {
    parent->AddChild(new CMlBox());
    return true;
  }
  // Rows of objects with the horizontal arrows between them, and between
  // two such rows the vertical arrows, each under an object: an object
  // stands in every even column, its arrows in the odd ones.
  std::vector<std::vector<std::string>> cells(rows.size());
  size_t columns = 1;
  for (size_t r = 0; r < rows.size(); ++r) {
    const DiagramRow row = cut_diagram_row(rows[r]);
    std::vector<std::string>& out = cells[r];
    if (r % 2 == 0) {
      out = row.pieces;
    } else {
      // Only the arrows: the texts around them are blanks.
      for (size_t i = 0; i < row.pieces.size(); ++i) {
        if (!row.arrows[i]) {
          // amscd sets nothing but arrows there: other text is not read.
          if (!row.pieces[i].empty()) Ignored(row.pieces[i]);
          continue;
        }
        if (!out.empty()) out.emplace_back();
        out.push_back(row.pieces[i]);
      }
    }
    columns = std::max(columns, out.size());
  }
  if (!MlCheckMatrixSize(all_rows(*this, argument(token, 0), rows), static_cast<long>(columns), kMlIllegalLatex,
                         "CMlLatex::ReadCommutativeDiagram"))
    return false;
  CMlMatrix* m = add_matrix(parent, a, rows.size(), columns, kPositionCentre, kAlignCentre, kAlignCentre);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t j = 0; j < cells[r].size(); ++j)
      if (!ReadSlot(cells[r][j], a, m->GetCell(static_cast<int>(r), static_cast<int>(j)), level)) return false;
  return true;
}
