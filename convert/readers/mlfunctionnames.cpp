#include "convert/readers/mlfunctionnames.h"

#include "convert/model/mlcharacter.h"
#include "convert/model/mlelement.h"
#include "convert/model/mloptions.h"
#include "convert/readers/mlreadframe.h"
#include "core/autostyle.h"
#include "core/tables.h"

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
  std::string attributes;  // its attribute list as written ("" for none)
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
};

Piece piece_of(CMlCharacter* c, const CMlImportOptions& o) {
  Piece p;
  p.c = c;
  p.attributes = c->GetQvfAttributeText(&o, 0, true);
  p.name = all_letters(c->GetText()) && whole_name(c->GetText());
  if (p.attributes.size() < 2) return p;
  // "[x,y,level,style,spacing,face,size,bits,colour,...]"
  std::vector<std::string_view> fields;
  std::string_view list(p.attributes);
  list = list.substr(1, list.size() - 2);
  for (size_t from = 0;;) {
    const size_t comma = list.find(',', from);
    fields.push_back(list.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
  for (size_t i = 2; i <= 7; ++i) p.stated = p.stated || !field(i).empty();
  if (!field(3).empty() || !field(5).empty()) p.names = false;
  const std::string_view bits = field(7);
  p.may_state = field(3).empty() && field(5).empty() && bits.empty();
  if (!bits.empty()) {
    // The field is twice the model's bits; any bit but bold (0x1) keeps
    // the model from looking for names.
    int v = 0;
    for (char ch : bits) v = ch >= '0' && ch <= '9' ? std::min(v * 10 + (ch - '0'), 1 << 20) : v;
    if ((v >> 1) & 0x1E) p.names = false;
    p.upright_only = field(3).empty() && field(5).empty() && (v >> 1) == 0;
  }
  return p;
}

// The bytes of a line, one unit each (a node that is no character is one
// unit of its own), and which of them are letters the model styles by
// itself (in a run that states no style of its own); anything else ends a
// word. A line read from a long text holds millions of letters: a unit
// costs a byte and a bit.
struct Units {
  std::string bytes;
  std::vector<bool> free_letter;
  size_t size() const { return bytes.size(); }
  void push(char byte, bool free) {
    bytes.push_back(byte);
    free_letter.push_back(free);
  }
};

// A function name the model finds: units [from, from + length).
struct Found {
  size_t from = 0, length = 0;
};

// The names the model's pass over a line finds among its free letters:
// at each letter the longest name that the letters from it start.
std::vector<Found> names_of_free_letters(const Units& units) {
  std::vector<Found> found;
  const size_t longest = static_cast<size_t>(std::max<int32_t>(ceqn_table::longest_function(), 1));
  std::string word;
  for (size_t i = 0; i < units.size();) {
    if (!units.free_letter[i]) {
      ++i;
      continue;
    }
    word.clear();
    for (size_t j = i; j < units.size() && units.free_letter[j] && word.size() < longest; ++j) word += units.bytes[j];
    const function_match m = match_function_prefix(word.data(), static_cast<int32_t>(word.size()));
    if (m.found) {
      found.push_back({i, static_cast<size_t>(m.length)});
      i += static_cast<size_t>(m.length);
    } else {
      ++i;
    }
  }
  return found;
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

// The pieces of a line whose letters the model would style otherwise than
// the elements say get the variable style stated.
void settle_line(CMlTemplate* line, const CMlImportOptions& o) {
  std::vector<Piece> pieces;
  Units units;
  std::vector<size_t> piece_start;  // each piece's first unit
  // Sized once: a line read from a long text holds millions of letters,
  // and a vector grown a step at a time holds them about twice over.
  size_t unit_count = 0, piece_count = 0;
  for (int k = 0; k < line->GetChildCount(); ++k) {
    CMlBase* child = line->GetChild(k);
    const auto* c = child->GetKind() == kMlKindCharacter ? static_cast<const CMlCharacter*>(child) : nullptr;
    if (!c || c->IsWide()) {
      ++unit_count;
      continue;
    }
    unit_count += 1 + c->GetText().size();
    ++piece_count;
  }
  units.bytes.reserve(unit_count);
  units.free_letter.reserve(unit_count);
  pieces.reserve(piece_count);
  piece_start.reserve(piece_count);
  for (int k = 0; k < line->GetChildCount(); ++k) {
    CMlBase* child = line->GetChild(k);
    auto* c = child->GetKind() == kMlKindCharacter ? static_cast<CMlCharacter*>(child) : nullptr;
    if (!c || c->IsWide()) {
      units.push(0, false);
      continue;
    }
    // A strut is a node of its own before the character.
    if (c->GetStrutKind() >= 4 && c->GetStrutKind() <= 6) units.push(0, false);
    pieces.push_back(piece_of(c, o));
    piece_start.push_back(units.size());
    const std::string& text = c->GetText();
    const bool stated = pieces.back().stated;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      // Bytes 1 to 4 lead a character of two bytes.
      if (byte >= 1 && byte <= 4 && i + 1 < text.size()) {
        units.push(text[i], false);
        units.push(text[++i], false);
        continue;
      }
      units.push(text[i], !stated && ascii_letter(text[i]));
    }
  }
  if (pieces.empty()) return;
  // The piece a letter belongs to: the last to start at or before it (a
  // letter is always some piece's).
  const auto piece_at = [&](size_t unit) {
    return static_cast<size_t>(std::upper_bound(piece_start.begin(), piece_start.end(), unit) - piece_start.begin()) -
           1;
  };
  std::vector<bool> wrong(pieces.size(), false);
  // Letters without a style of their own: the model's pass over the line
  // must find exactly the names the elements are. A word of such letters
  // with a name found otherwise is wrong as a whole.
  std::vector<bool> bad_unit(units.size(), false);
  std::vector<bool> matched(pieces.size(), false);
  for (const Found& f : names_of_free_letters(units)) {
    const size_t pi = piece_at(f.from);
    if (piece_start[pi] == f.from && pieces[pi].name && pieces[pi].c->GetText().size() == f.length) matched[pi] = true;
    else bad_unit[f.from] = true;
  }
  for (size_t pi = 0; pi < pieces.size(); ++pi)
    if (pieces[pi].name && !pieces[pi].stated && !matched[pi]) bad_unit[piece_start[pi]] = true;
  for (size_t a = 0; a < units.size();) {
    if (!units.free_letter[a]) {
      ++a;
      continue;
    }
    size_t b = a;
    bool bad = false;
    for (; b < units.size() && units.free_letter[b]; ++b) bad = bad || bad_unit[b];
    if (bad)
      for (size_t i = a; i < b; ++i) wrong[piece_at(i)] = true;
    a = b;
  }
  // Runs that state a style of their own but not the style: neighbours
  // with the same attributes are one run to the model, which styles the
  // names it finds in it. Each name must be one whole piece.
  for (size_t first = 0; first < pieces.size();) {
    size_t end = first + 1;
    if (!pieces[first].stated) {
      first = end;
      continue;
    }
    std::vector<size_t> starts = {0};  // where each piece starts in the run
    std::string run = pieces[first].c->GetText();
    while (end < pieces.size() && pieces[end].stated && pieces[end].attributes == pieces[first].attributes &&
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
      if (!ok)
        for (size_t k = first; k < end; ++k) wrong[k] = true;
    }
    first = end;
  }
  // A name stays automatic: two names side by side are one run to the
  // model whatever is stated on them. A piece of letters and other
  // characters keeps its own styles: the style stated would be the
  // others' too.
  // Upright words that are no name ("detail", "sine of x") are stated in
  // the function style, upright as they are: the model then finds no name
  // in them.
  for (size_t pi = 0; pi < pieces.size(); ++pi) {
    if (!wrong[pi] || pieces[pi].name) continue;
    const std::string& text = pieces[pi].c->GetText();
    if (pieces[pi].may_state && all_letters(text)) state_style(pieces[pi].c, kMlVariableStyle);
    else if (pieces[pi].upright_only && words(text)) state_style(pieces[pi].c, kMlFunctionStyle);
  }
}

void keep_letters(CMlTemplate* t, const CMlImportOptions& o) {
  if (t->GetKind() == kMlKindBox || t->GetKind() == kMlKindRoot) settle_line(t, o);
  for (int k = 0; k < t->GetChildCount(); ++k)
    if (CMlTemplate* child = t->GetChild(k)->AsTemplate()) keep_letters(child, o);
}

}  // namespace

void MlKeepLettersAsRead(CMlTemplate* root, const CMlImportOptions& options) {
  if (root) keep_letters(root, options);
}
