#include "convert/readers/mlfunctionnames.h"

#include "convert/model/mlcharacter.h"
#include "convert/model/mlelement.h"
#include "convert/model/mloptions.h"
#include "convert/readers/mlreadframe.h"
#include "core/autostyle.h"
#include "core/tables.h"
#include "platform/threadcache.h"
#include "platform/workmeter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool all_letters(const std::string& text) { return !text.empty() && std::all_of(text.begin(), text.end(), ascii_letter); }
// Letters with blanks between them.
bool words(const std::string& text) {
  return std::any_of(text.begin(), text.end(), ascii_letter) &&
         std::all_of(text.begin(), text.end(), [](char c) { return ascii_letter(c) || c == ' '; });
}

// Whether the whole text is a name of the model's list (the model's list
// is longer than the converters' own: "int", "Re", "glb" ...).
bool whole_name(std::string_view text) {
  if (text.empty()) return false;
  const function_match m = match_function_prefix(text.data(), static_cast<int32_t>(text.size()));
  return m.found && static_cast<size_t>(m.length) == text.size();
}

// A character element of a line as the model reads its QVF text.
struct Piece {
  CMlCharacter* c = nullptr;
  // Its attribute list as written ("" for none): [from, from + size) of
  // the line's attribute texts.
  size_t attributes_from = 0, attributes_size = 0;
  // A field of the list holds one of the bits the model's automatic styles
  // leave alone (size level, style, spacing, face, size, style bits).
  bool stated = false;
  // The model looks for names in the run's text and styles them: no style
  // and no face stated, no style bits but bold.
  bool names = true;
  bool name = false;  // its whole text is a function name
  // Stating the variable style changes nothing else of what the writers
  // make of it: it states no style bits (the writers take a stated
  // style's own bits instead) and no face.
  bool may_state = true;
  // It states upright bits and nothing else the model reads names by: the
  // model still looks for names in it.
  bool upright_only = false;
  bool matched = false;  // the model's pass over the line finds it as the name it is
  bool wrong = false;    // the model would style its letters otherwise
};

// The bytes of a line, one unit each (a node that is no character is one
// unit of its own), where only the letters the model styles by itself (in
// a run that states no style of its own) are kept: every other unit is a
// zero byte, which ends a word. A line read from a long text holds
// millions of letters: a unit costs a byte.
using Units = std::string;

// A function name the model finds: units [from, from + length).
struct Found {
  size_t from = 0, length = 0;
};

// The room of the pass over one line, kept by the thread for the next line
// (every line of every conversion is passed over: most are a few
// characters, whose lists cost more to take and give back than to fill).
// Room grown past kKeptRoom elements is let go after its line.
struct LineRoom {
  static constexpr size_t kKeptRoom = 4096;
  std::vector<Piece> pieces;
  std::string attributes;  // the pieces' attribute lists, one after another
  Units units;
  std::vector<size_t> piece_start;  // each piece's first unit
  std::vector<size_t> bad_units;
  std::vector<Found> found;
  std::string run;
  std::vector<size_t> starts;
  void Trim() {
    qv::TrimRoom(pieces, kKeptRoom);
    qv::TrimRoom(attributes, kKeptRoom);
    qv::TrimRoom(units, kKeptRoom);
    qv::TrimRoom(piece_start, kKeptRoom);
    qv::TrimRoom(bad_units, kKeptRoom);
    qv::TrimRoom(found, kKeptRoom);
    qv::TrimRoom(run, kKeptRoom);
    qv::TrimRoom(starts, kKeptRoom);
  }
};
thread_local qv::ThreadCache<LineRoom> t_line_room;

// Reads what the model makes of a character's attribute list, which
// `attributes` ends with.
Piece piece_of(CMlCharacter* c, const CMlImportOptions& o, std::string& attributes) {
  Piece p;
  p.c = c;
  p.name = all_letters(c->GetText()) && whole_name(c->GetText());
  // A character that states no attributes states none of the fields read
  // below (its list holds at most its nudges).
  if (!c->Attribute().explicit_) return p;
  p.attributes_from = attributes.size();
  c->AppendQvfAttributeText(attributes, &o, 0, true);
  p.attributes_size = attributes.size() - p.attributes_from;
  if (p.attributes_size < 2) return p;
  // "[x,y,level,style,spacing,face,size,bits,colour,...]": fields 2 to 7
  // are read.
  constexpr size_t kRead = 8;
  std::string_view fields[kRead];
  std::string_view list(attributes.data() + p.attributes_from, p.attributes_size);
  list = list.substr(1, list.size() - 2);
  for (size_t from = 0, i = 0; i < kRead; ++i) {
    const size_t comma = list.find(',', from);
    fields[i] = list.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  for (size_t i = 2; i <= 7; ++i) p.stated = p.stated || !fields[i].empty();
  if (!fields[3].empty() || !fields[5].empty()) p.names = false;
  const std::string_view bits = fields[7];
  p.may_state = fields[3].empty() && fields[5].empty() && bits.empty();
  if (!bits.empty()) {
    // The field is twice the model's bits; any bit but bold (0x1) keeps
    // the model from looking for names.
    int v = 0;
    for (char ch : bits) v = ch >= '0' && ch <= '9' ? std::min(v * 10 + (ch - '0'), 1 << 20) : v;
    if ((v >> 1) & 0x1E) p.names = false;
    p.upright_only = fields[3].empty() && fields[5].empty() && (v >> 1) == 0;
  }
  return p;
}

// The names the model's pass over a line finds among its free letters:
// at each letter the longest name that the letters from it start.
void names_of_free_letters(const Units& units, std::vector<Found>* found) {
  found->clear();
  const size_t longest = static_cast<size_t>(std::max<int32_t>(ceqn_table::longest_function(), 1));
  for (size_t i = 0, word_end = 0; i < units.size();) {
    if (!units[i]) {
      ++i;
      continue;
    }
    if (word_end <= i) {
      word_end = i;
      while (word_end < units.size() && units[word_end]) ++word_end;
    }
    const size_t length = std::min(word_end - i, longest);
    const function_match m = match_function_prefix(units.data() + i, static_cast<int32_t>(length));
    if (m.found) {
      found->push_back({i, static_cast<size_t>(m.length)});
      i += static_cast<size_t>(m.length);
    } else {
      ++i;
    }
  }
}

// Gives the character the style `style` stated on it, as a reader would
// have written it: a character that stated nothing states nothing else.
void state_style(CMlCharacter* c, int style) {
  CMlAttribute& a = c->Attribute();
  if (!a.explicit_) {
    a.explicit_ = true;
    a.size = -1;
    a.style_bits = -1;
    a.font_id = -1;
    a.color_index = 0;
  }
  a.style_id = style;
}

// Whether the model could style some letters of a line otherwise than the
// elements say, found without the tables of settle_line: not when every
// letter is in a character that states no attributes (the model styles it
// by itself) and no two such letters stand side by side (no name is
// shorter than two letters, and a character whose text is a name is at
// least two). Most lines are such ("x^2+y", "2a"). A line without letters
// never changes (only letters are given a style).
bool may_need_styles(const CMlTemplate* line) {
  bool after_letter = false;
  qv::CountWork(line->Children().size());
  for (const CMlBase* child : line->Children()) {
    const auto* c = child->GetKind() == kMlKindCharacter ? static_cast<const CMlCharacter*>(child) : nullptr;
    if (!c || c->IsWide() || (c->GetStrutKind() >= 4 && c->GetStrutKind() <= 6)) {
      after_letter = false;
      continue;
    }
    const std::string& text = c->GetText();
    const bool states = c->Attribute().explicit_;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 1 && byte <= 4 && i + 1 < text.size()) {
        after_letter = false;
        ++i;
        continue;
      }
      const bool letter = ascii_letter(text[i]);
      if (letter && (states || after_letter)) return true;
      after_letter = letter;
    }
  }
  return false;
}

// The pieces of a line whose letters the model would style otherwise than
// the elements say get the variable style stated.
void settle_line(CMlTemplate* line, const CMlImportOptions& o, LineRoom& room) {
  if (!may_need_styles(line)) return;
  // Sized once: a line read from a long text holds millions of letters,
  // and a vector grown a step at a time holds them about twice over.
  size_t unit_count = 0, piece_count = 0;
  qv::CountWork(line->Children().size());
  for (const CMlBase* child : line->Children()) {
    const auto* c = child->GetKind() == kMlKindCharacter ? static_cast<const CMlCharacter*>(child) : nullptr;
    if (!c || c->IsWide()) {
      ++unit_count;
      continue;
    }
    unit_count += 1 + c->GetText().size();
    ++piece_count;
  }
  std::vector<Piece>& pieces = room.pieces;
  Units& units = room.units;
  std::vector<size_t>& piece_start = room.piece_start;
  pieces.clear();
  room.attributes.clear();
  units.clear();
  piece_start.clear();
  units.reserve(unit_count);
  pieces.reserve(piece_count);
  piece_start.reserve(piece_count);
  bool any_stated = false, any_name = false;
  qv::CountWork(line->Children().size());
  for (CMlBase* child : line->Children()) {
    auto* c = child->GetKind() == kMlKindCharacter ? static_cast<CMlCharacter*>(child) : nullptr;
    if (!c || c->IsWide()) {
      units.push_back(0);
      continue;
    }
    // A strut is a node of its own before the character.
    if (c->GetStrutKind() >= 4 && c->GetStrutKind() <= 6) units.push_back(0);
    pieces.push_back(piece_of(c, o, room.attributes));
    piece_start.push_back(units.size());
    const std::string& text = c->GetText();
    const bool stated = pieces.back().stated;
    any_stated = any_stated || stated;
    any_name = any_name || pieces.back().name;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      // Bytes 1 to 4 lead a character of two bytes.
      if (byte >= 1 && byte <= 4 && i + 1 < text.size()) {
        units.append(2, '\0');
        ++i;
        continue;
      }
      units.push_back(!stated && ascii_letter(text[i]) ? text[i] : '\0');
    }
  }
  const auto attributes = [&](size_t pi) {
    return std::string_view(room.attributes).substr(pieces[pi].attributes_from, pieces[pi].attributes_size);
  };
  // The piece a letter belongs to: the last to start at or before it (a
  // letter is always some piece's).
  const auto piece_at = [&](size_t unit) {
    return static_cast<size_t>(std::upper_bound(piece_start.begin(), piece_start.end(), unit) - piece_start.begin()) -
           1;
  };
  // Letters without a style of their own: the model's pass over the line
  // must find exactly the names the elements are. A word of such letters
  // with a name found otherwise is wrong as a whole. The units where a
  // wrong name starts, in order:
  std::vector<size_t>& bad_units = room.bad_units;
  bad_units.clear();
  names_of_free_letters(units, &room.found);
  for (const Found& f : room.found) {
    const size_t pi = piece_at(f.from);
    if (piece_start[pi] == f.from && pieces[pi].name && pieces[pi].c->GetText().size() == f.length)
      pieces[pi].matched = true;
    else
      bad_units.push_back(f.from);
  }
  if (any_name) {
    for (size_t pi = 0; pi < pieces.size(); ++pi)
      if (pieces[pi].name && !pieces[pi].stated && !pieces[pi].matched) bad_units.push_back(piece_start[pi]);
    std::sort(bad_units.begin(), bad_units.end());
  }
  bool any_wrong = false;
  for (size_t bad = 0; bad < bad_units.size();) {
    // The word of free letters around the unit, wrong as a whole.
    size_t a = bad_units[bad], b = a;
    while (a > 0 && units[a - 1]) --a;
    while (b < units.size() && units[b]) ++b;
    for (size_t i = a; i < b; ++i) pieces[piece_at(i)].wrong = true;
    any_wrong = any_wrong || a < b;
    while (bad < bad_units.size() && bad_units[bad] < b) ++bad;
  }
  // Runs that state a style of their own but not the style: neighbours
  // with the same attributes are one run to the model, which styles the
  // names it finds in it. Each name must be one whole piece.
  std::vector<size_t>& starts = room.starts;  // where each piece starts in the run
  std::string& run = room.run;
  for (size_t first = 0; any_stated && first < pieces.size();) {
    size_t end = first + 1;
    if (!pieces[first].stated) {
      first = end;
      continue;
    }
    starts.assign(1, 0);
    run = pieces[first].c->GetText();
    while (end < pieces.size() && pieces[end].stated && attributes(end) == attributes(first) &&
           piece_start[end] == piece_start[end - 1] + pieces[end - 1].c->GetText().size()) {
      starts.push_back(run.size());
      run += pieces[end].c->GetText();
      ++end;
    }
    if (pieces[first].names) {
      bool ok = true;
      for (size_t p = 0; p < run.size();) {
        const function_match m = match_function_prefix(run.data() + p, static_cast<int32_t>(run.size() - p));
        if (!m.found) {
          ++p;
          continue;
        }
        const auto it = std::lower_bound(starts.begin(), starts.end(), p);
        const size_t k = first + static_cast<size_t>(it - starts.begin());
        if (it == starts.end() || *it != p || !pieces[k].name ||
            pieces[k].c->GetText().size() != static_cast<size_t>(m.length))
          ok = false;
        p += static_cast<size_t>(m.length);
      }
      if (!ok) {
        for (size_t k = first; k < end; ++k) pieces[k].wrong = true;
        any_wrong = true;
      }
    }
    first = end;
  }
  if (!any_wrong) return;
  // A name stays automatic: two names side by side are one run to the
  // model whatever is stated on them. A piece of letters and other
  // characters keeps its own styles: the style stated would be the
  // others' too.
  // Upright words that are no name ("detail", "sine of x") are stated in
  // the function style, upright as they are: the model then finds no name
  // in them.
  for (const Piece& piece : pieces) {
    if (!piece.wrong || piece.name) continue;
    const std::string& text = piece.c->GetText();
    if (piece.may_state && all_letters(text)) state_style(piece.c, kMlVariableStyle);
    else if (piece.upright_only && words(text)) state_style(piece.c, kMlFunctionStyle);
  }
}

void keep_letters(CMlTemplate* t, const CMlImportOptions& o, LineRoom& room) {
  if (t->GetKind() == kMlKindBox || t->GetKind() == kMlKindRoot) settle_line(t, o, room);
  qv::CountWork(t->Children().size());
  for (CMlBase* c : t->Children())
    if (CMlTemplate* child = c->AsTemplate()) keep_letters(child, o, room);
}

}  // namespace

void MlKeepLettersAsRead(CMlTemplate* root, const CMlImportOptions& options) {
  if (!root) return;
  LineRoom& room = t_line_room.get();
  struct TrimAtEnd {
    LineRoom& room;
    ~TrimAtEnd() { room.Trim(); }
  } trim{room};
  keep_letters(root, options, room);
}
