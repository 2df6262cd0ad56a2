// Speech-text fences with their delimiter words, the words "over" and
// "under" after an element, the modifier words that act on the element
// before them, and tables spoken row by row.
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/model/mlaccent.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/readers/speech/mlmathspeech.h"
#include "convert/readers/speech/speechwords.h"
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"

namespace {

// Every delimiter is in both tables: a fence may open with a closing
// bracket and close with an opening one (the writer speaks ")x(" so). The
// rows past the first thirteen are the other hand's words, which a fence
// of one delimiter also starts with (see ReadFence).
const SpeechWord kLeftDelimiters[] = {
    {"left parenthesis", kVariableLparen},          {"left bracket", kVariableLbracket},
    {"left brace", kVariableLbrace},                {"left anglebracket", kVariableLangle},
    {"vertical line", kVariableVerticalLine},       {"double vertical line", kVariableVerticalDoubleLine},
    {"triple vertical line", kVariableVerticalTripleLine}, {"right bracket", kVariableRbracket},
    {"left barred bracket", kVariableLbbracket},    {"left floor", kVariableLfloor},
    {"right floor", kVariableRfloor},               {"left ceil", kVariableLceil},
    {"right ceil", kVariableRceil},
    {"right parenthesis", kVariableRparen},         {"right brace", kVariableRbrace},
    {"right anglebracket", kVariableRangle},        {"right barred bracket", kVariableRbbracket},
};
constexpr int kOwnLeftDelimiters = 13;

const SpeechWord kRightDelimiters[] = {
    {"right parenthesis", kVariableRparen},         {"right bracket", kVariableRbracket},
    {"right brace", kVariableRbrace},               {"right anglebracket", kVariableRangle},
    {"vertical line", kVariableVerticalLine},       {"double vertical line", kVariableVerticalDoubleLine},
    {"triple vertical line", kVariableVerticalTripleLine}, {"left bracket", kVariableLbracket},
    {"right barred bracket", kVariableRbbracket},   {"left floor", kVariableLfloor},
    {"right floor", kVariableRfloor},               {"left ceil", kVariableLceil},
    {"right ceil", kVariableRceil},
    {"left parenthesis", kVariableLparen},          {"left brace", kVariableLbrace},
    {"left anglebracket", kVariableLangle},         {"left barred bracket", kVariableLbbracket},
};

enum : int { kFenceBoth = 0, kFenceOpenOnly = 1, kFenceCloseOnly = 2 };

struct Modifier {
  int position;  // kAccentRight (after the base) or kAccentUpper (over it)
  int accent;
};

// By modifier value; values 0 and 1 ("squared", "cubed") are superscripts.
const Modifier kModifiers[] = {
    {0, 0},
    {0, 0},
    {kAccentUpper, kAccentTypeBar},
    {kAccentUpper, kAccentTypeVec},
    {kAccentUpper, kAccentTypeTilde},
    {kAccentUpper, kAccentTypeDot},
    {kAccentUpper, kAccentTypeDdot},
    {kAccentUpper, kAccentTypeDddot},
    {kAccentUpper, kAccentTypeHat},
    {kAccentUpper, kAccentTypeDegree},
    {kAccentRight, kAccentTypePrime},
    {kAccentRight, kAccentTypeDoublePrime},
    {kAccentRight, kAccentTypeTriplePrime},
    {kAccentRight, kAccentTypeDegree},
};

// The leading number of a count between two words, as a C library reads a
// number after blanks ("two" and "" give 0); larger counts than any table
// holds read as such.
long count_between(const std::string& text, size_t from, size_t to) {
  size_t p = from;
  while (p < to && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  if (p < to && text[p] == '+') ++p;
  long n = 0;
  for (; p < to && text[p] >= '0' && text[p] <= '9'; ++p) n = n > 100000 ? n : n * 10 + (text[p] - '0');
  return n;
}

// A table's row or column word: "row" or "column", blanks, a number.
struct TableWord {
  bool row = false;
  long number = 0;
  size_t length = 0;
};

bool TableWordAt(const std::string& text, size_t pos, TableWord* word) {
  size_t p = pos;
  if (SpeechStopWordAt(text, pos, "row")) {
    word->row = true;
    p += 3;
  } else if (SpeechStopWordAt(text, pos, "column")) {
    word->row = false;
    p += 6;
  } else {
    return false;
  }
  const size_t blanks = p;
  while (p < text.size() && text[p] == ' ') ++p;
  const size_t digits = p;
  long n = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) n = n > 100000 ? n : n * 10 + (text[p] - '0');
  if (digits == blanks || p == digits || !SpeechWordEnds(text, p)) return false;
  word->number = n;
  word->length = p - pos;
  return true;
}

// Where the text after a count stops being blanks: `to` when only blanks
// follow the count's digits.
size_t after_count(const std::string& text, size_t from, size_t to) {
  size_t p = from;
  while (p < to && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  if (p < to && text[p] == '+') ++p;
  while (p < to && text[p] >= '0' && text[p] <= '9') ++p;
  while (p < to && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  return p;
}

// What a row or column word outside the table's size names.
std::string outside(const TableWord& word, long row) {
  const std::string named = (word.row ? "row " : "column ") + std::to_string(word.number);
  if (word.number < 1) return "its text names " + named;
  return "its text goes on to " + named + (word.row ? "" : " of row " + std::to_string(row));
}

}  // namespace

size_t CMlMathSpeech::FindWord(const std::string& text, const char* word, size_t from) {
  for (FoundWord& f : found_) {
    if (std::strcmp(f.word, word) != 0) continue;
    // The last search from `f.from` found nothing before `f.at`.
    if (from >= f.from && (f.at == std::string::npos || from <= f.at)) return f.at;
    f.from = from;
    f.at = text.find(word, from);
    return f.at;
  }
  size_t at = text.find(word, from);
  found_.push_back({word, from, at});
  return at;
}

bool CMlMathSpeech::FenceClosesAt(const std::string& text, size_t pos, size_t* after, int* row) {
  static const SpeechWordTable rights(kRightDelimiters);
  size_t length = 0;
  *row = rights.Find(text, pos, false, &length);
  if (*row < 0) return false;
  *after = pos + length;
  SpeechSkipBlanks(text, *after);
  return *after >= text.size() || SpeechStartsWith(text, *after, "close") || text[*after] == ',';
}

bool CMlMathSpeech::ReadFence(const std::string& text, size_t* pos, const SpeechToken&, const CMlAttribute& a,
                              CMlTemplate* parent) {
  static const SpeechWordTable lefts(kLeftDelimiters);
  static const SpeechWordTable rights(kRightDelimiters);
  auto* f = new CMlFence(kFenceBoth, kVariableLparen, kVariableRparen);
  parent->AddChild(f);
  f->SetAttribute(a);
  SpeechSkipBlanks(text, *pos);
  size_t length = 0;
  int left = lefts.Find(text, *pos, false, &length);
  if (left >= kOwnLeftDelimiters) {
    // A closing word that the fence's end follows at once closes a fence
    // of one delimiter with nothing in it ("open right parenthesis,").
    size_t after = *pos + length;
    SpeechSkipBlanks(text, after);
    if (after >= text.size() || SpeechStartsWith(text, after, "close") || text[after] == ',') left = -1;
  } else if (left >= 0 && *pos + length < text.size() && text[*pos + length] == ',') {
    // A word that may close a fence too, with the fence's "," right after
    // it, is the closing delimiter of an empty fence: the writer speaks an
    // opening delimiter with a blank after it ("open right bracket ,"), a
    // closing one with the "," at once ("open right bracket,").
    size_t closing_length = 0;
    const int row = rights.Find(text, *pos, false, &closing_length);
    if (row >= 0 && row < kOwnLeftDelimiters && closing_length == length) left = -1;
  }
  if (left >= 0) {
    *pos += length;
    f->SetDelimiters(kLeftDelimiters[left].value, f->GetCloseId());
    SpeechSkipBlanks(text, *pos);
  } else {
    f->SetType(kFenceCloseOnly);
  }
  int right = -1;
  struct Open {
    int& fences;
    explicit Open(int& f) : fences(f) { ++fences; }
    ~Open() { --fences; }
  } open(open_fences_);
  while (*pos < text.size()) {
    if (SpeechStartsWith(text, *pos, "close")) {
      *pos += 5;
      break;
    }
    // The closing delimiter is the one the fence's end follows; words of a
    // delimiter with more after them are a character of the body (the
    // parentheses of "ln(x)" inside a fence are spoken alike).
    size_t after = 0;
    int row = -1;
    if (FenceClosesAt(text, *pos, &after, &row)) {
      right = row;
      *pos = after;
      if (*pos < text.size()) *pos += text[*pos] == ',' ? 1 : 5;
      break;
    }
    if (text[*pos] == ',') {
      *pos += 1;
      break;
    }
    // In a table's cell the next cell's word ends the fence too.
    if (TableWordEndsPartAt(text, *pos, open_parts_.size())) break;
    if (!ReadElement(text, pos, a, f->GetBody())) return false;
    SpeechSkipBlanks(text, *pos);
  }
  if (left < 0 && right < 0) {
    SetError(kMlNotMathSpeech, "CMlMathSpeech::ReadFence");
    return false;
  }
  if (right < 0) {
    f->SetType(kFenceOpenOnly);
  } else {
    f->SetDelimiters(f->GetOpenId(), kRightDelimiters[right].value);
  }
  return true;
}

bool CMlMathSpeech::ReadUnderOver(const std::string& text, size_t* pos, const SpeechToken& token,
                                  const CMlAttribute& a, CMlTemplate* parent) {
  const bool under = token.kind == kSpeechUnder;
  auto* s = new CMlScript(under ? kTemplateUnderScript : kTemplateOverScript);
  // The element before the word is the base.
  if (int n = parent->GetChildCount()) {
    s->GetBase()->AddChild(parent->GetChild(n - 1));
    parent->RemoveLastChild();
  }
  parent->AddChild(s);
  s->SetAttribute(a);
  SpeechSkipBlanks(text, *pos);
  const char* end = under ? "end under" : "end over";
  if (under) {
    int applied = ReadAccentForm(text, pos, false, end, true, s, s->GetBase(), a, parent);
    if (applied) return applied > 0;
    int stop = ReadPart(text, pos, a, s->GetLower(), {end, ",", "over"});
    if (stop == kPartFailed) return false;
    if (stop == 0) *pos += std::strlen(end);
    if (stop == 1) *pos += 1;
    if (stop == 2) {
      *pos += std::strlen("over");
      s->SetType(kTemplateUnderOverScript);
      end = "end underover";
    }
    if (*pos >= text.size() || s->GetType() == kTemplateUnderScript) return true;
  }
  SpeechSkipBlanks(text, *pos);
  if (!under) {
    int applied = ReadAccentForm(text, pos, true, end, true, s, s->GetBase(), a, parent);
    if (applied) return applied > 0;
  }
  int part = ReadPart(text, pos, a, s->GetUpper(), {end, ","});
  if (!Forgiving(part)) return false;
  if (part == 0) *pos += std::strlen(end);
  if (part == 1) *pos += 1;
  return true;
}

bool CMlMathSpeech::ReadModifier(const SpeechToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  const int v = token.modifier;
  if (v == 0 || v == 1) {
    // "squared" and "cubed": a superscript after the element before them.
    auto* s = new CMlMultiScript(0, 1);
    parent->AddChild(s);
    s->SetAttribute(a);
    s->SetPostScriptType(0, kTemplateSuperscript);
    return CreateCharacter(v == 0 ? "2" : "3", a, s->GetPostSuperscript(0));
  }
  if (v < 0 || v >= static_cast<int>(std::size(kModifiers))) return true;
  int n = parent->GetChildCount();
  auto* accent = new CMlAccent(kModifiers[v].position, kModifiers[v].accent, -1);
  // With nothing before it (the start of a row or a slot) the modifier
  // marks an empty slot, as the writer speaks one ("prime" alone).
  if (n > 0) {
    accent->GetBase()->AddChild(parent->GetChild(n - 1));
    parent->RemoveLastChild();
  }
  parent->AddChild(accent);
  accent->SetAttribute(a);
  return true;
}

bool CMlMathSpeech::ReadTable(const std::string& text, size_t* pos, const SpeechToken&, const CMlAttribute& a,
                              CMlTemplate* parent) {
  auto fail = [] {
    SetError(kMlNotMathSpeech, "CMlMathSpeech::ReadTable");
    return false;
  };
  SpeechSkipBlanks(text, *pos);
  size_t by = FindWord(text, "by", *pos);
  if (by == std::string::npos) return fail();
  long rows = count_between(text, *pos, by);
  if (rows <= 0) return fail();
  const size_t rows_at = *pos;
  *pos = by + 2;
  size_t row_word = FindWord(text, "row", *pos);
  if (row_word == std::string::npos) return fail();
  long columns = count_between(text, *pos, row_word);
  if (columns <= 0) return fail();
  if (!MlCheckMatrixSize(rows, columns, kMlNotMathSpeech, "CMlMathSpeech::ReadTable")) return false;
  // Words beside the counts would be lost: the size is the two numbers.
  for (const auto& [from, to] : {std::pair{rows_at, by}, std::pair{*pos, row_word}}) {
    const size_t extra = after_count(text, from, to);
    if (extra < to) {
      size_t last = to;
      while (last > extra && text[last - 1] == ' ') --last;
      SetRefusalWithReason(kMlNotMathSpeech, "CMlMathSpeech::ReadTable",
                           "The table's size is two numbers, and \"" + text.substr(extra, last - extra) +
                               "\" stands in it (at byte " + std::to_string(line_start_ + extra) + ")");
      return false;
    }
  }
  *pos = row_word;
  ended_table_.set = false;
  // The text after a table that its last cell ended is the equation's, unless
  // an "end table" of no other table follows it (RefuseStrayTableEnd).
  auto ended_by_last_cell = [&] {
    ended_table_ = {true, rows, columns, *pos};
    return true;
  };
  auto* m = new CMlMatrix(static_cast<int>(rows), static_cast<int>(columns), 0, 1);
  parent->AddChild(m);
  m->SetAttribute(a);
  // Each cell goes where its row and column words put it, in any order; a
  // cell without a column word is the one after the cell before (after
  // "," or a row word: the row's first). A cell named twice is refused.
  std::vector<char> named(static_cast<size_t>(rows * columns), 0);
  long row = 0, column = 0, filled = 0;
  // The word the writer speaks after the last cell read: where the table's
  // own words are read before those of a part around the table.
  std::string next_word = "row 1";
  // The cell being read, for the row and column words in it (CheckTableWord).
  TableCell cell{rows, columns, 0, 0};
  const TableCell* const around = cell_;
  struct Restore {
    const TableCell*& cell;
    const TableCell* around;
    ~Restore() { cell = around; }
  } restore{cell_, around};
  for (;;) {
    SpeechSkipBlanks(text, *pos);
    if (*pos >= text.size()) return true;
    if (SpeechStopWordAt(text, *pos, "end table")) {
      *pos += std::strlen("end table");
      // The text around tables nested in this one ends here.
      ended_table_.set = false;
      return true;
    }
    TableWord word;
    const bool table_word = TableWordAt(text, *pos, &word);
    // The end word of a part around the table ends the table, unless it is
    // the word that comes next in the table itself.
    if (row > 0 && !(table_word && SpeechStopWordAt(text, *pos, next_word)) && EndsPartAround(text, *pos)) return true;
    if (table_word) {
      if (row == 0 && !word.row) return fail();
      if (word.number < 1 || word.number > (word.row ? rows : columns)) {
        RefuseTable(cell, outside(word, row), *pos);
        return false;
      }
      *pos += word.length;
      if (word.row) {
        row = word.number;
        column = 1;
        continue;
      }
      column = word.number;
    } else if (row == 0) {
      return fail();
    } else if (filled == rows * columns) {
      // Every cell is read: what follows is after the table.
      return ended_by_last_cell();
    } else if (column > columns) {
      // A "," after the table's last cell ends it; after a row's last
      // cell, the next row begins.
      if (row == rows) return ended_by_last_cell();
      ++row;
      column = 1;
    }
    char& taken = named[static_cast<size_t>((row - 1) * columns + (column - 1))];
    if (taken) {
      RefuseTable(cell, "column " + std::to_string(column) + " of row " + std::to_string(row) + " is given twice",
                  table_word ? *pos - word.length : *pos);
      return false;
    }
    taken = 1;
    ++filled;
    next_word = column < columns ? "column " + std::to_string(column + 1)
                                 : (row < rows ? "row " + std::to_string(row + 1) : std::string("end table"));
    const std::string_view stops[] = {next_word, ",", "end table"};
    cell.row = row;
    cell.part = open_parts_.size() + 1;
    cell_ = &cell;
    const int part = ReadPart(text, pos, a, m->GetCell(static_cast<int>(row - 1), static_cast<int>(column - 1)), stops,
                              next_word == "end table" ? 2 : 3);
    cell_ = around;
    if (part == kPartFailed) return false;
    // The end word of a part around the table: the table ends with it.
    if (part == kPartLeft || part == kPartEnded) return true;
    if (part == 1) {
      *pos += 1;
      ++column;
    }
  }
}

void CMlMathSpeech::RefuseTable(const TableCell& c, const std::string& what, size_t pos) {
  auto counted = [](long n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); };
  SetRefusalWithReason(kMlNotMathSpeech, "CMlMathSpeech::ReadTable",
                       "The table has " + counted(c.rows, "row") + " and " + counted(c.columns, "column") + ", and " +
                           what + " (at byte " + std::to_string(line_start_ + pos) + ")");
}

bool CMlMathSpeech::EndsPartAround(const std::string& text, size_t pos) const {
  for (const Stops& p : open_parts_)
    for (size_t i = 0; i < p.count; ++i)
      if (p.words[i].size() > 1 && SpeechStopWordAt(text, pos, p.words[i])) return true;
  return false;
}

bool CMlMathSpeech::TableWordEndsPartAt(const std::string& text, size_t pos, size_t depth) const {
  if (!cell_ || depth < cell_->part) return false;
  TableWord word;
  return SpeechStopWordAt(text, pos, "end table") || TableWordAt(text, pos, &word);
}

bool CMlMathSpeech::RefuseStrayTableEnd(size_t pos) {
  if (ended_table_.set) {
    RefuseTable({ended_table_.rows, ended_table_.columns, 0, 0}, "its text goes on past its last cell",
                ended_table_.at);
  } else {
    SetRefusalWithReason(kMlNotMathSpeech, "CMlMathSpeech::ReadElement",
                         "\"end table\" stands where no table is open (at byte " + std::to_string(line_start_ + pos) +
                             ")");
  }
  return false;
}

int CMlMathSpeech::CheckTableWord(const std::string& text, size_t pos) {
  TableWord word;
  if (!TableWordAt(text, pos, &word)) return 0;
  // The cell's part is the last one open; the words of those around it.
  for (size_t p = 0; p + 1 < open_parts_.size(); ++p)
    for (size_t i = 0; i < open_parts_[p].count; ++i)
      if (open_parts_[p].words[i].size() > 1 && SpeechStopWordAt(text, pos, open_parts_[p].words[i])) return 1;
  const TableCell& c = *cell_;
  if (word.number >= 1 && word.number <= (word.row ? c.rows : c.columns)) return 2;
  RefuseTable(c, outside(word, c.row), pos);
  return -1;
}
