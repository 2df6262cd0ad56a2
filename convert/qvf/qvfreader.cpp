#include "convert/qvf/qvfreader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "core/kind_ids.h"
#include "platform/qvflimits.h"
#include "platform/threadcache.h"
#include "platform/numfmt.h"

// What each target's reader does differently; the tests keep a table of the
// differences (QvfTargets.*).
const QvfTargetRules kQvfMathMLRules = {
    "CMlQvf",
    /*sets_current_preference=*/false,
    /*root_takes_size_unit=*/true,
    /*applies_level_size=*/true,
    /*numbered_version_places=*/true,
    /*comments_for_unsupported=*/true,
    /*sets_latex_base_size=*/false,
    /*maps_late_templates=*/false,
    /*reads_fraction_bar=*/true,
    // MathML pads a nudged token; the other nudges it warns about.
    /*reads_nudges=*/true,
    /*upright_and_greek_bits=*/false,
    "CMlQvf::ReadContent",
    "CMlQvf::ReadTemplate - Parameter size",
    "CMlQvf::ReadTemplate - Matrix size",
};

const QvfTargetRules kQvfAsciiMathRules = {
    "CMlQvfAsciiMath",
    /*sets_current_preference=*/true,
    /*root_takes_size_unit=*/false,
    /*applies_level_size=*/false,
    /*numbered_version_places=*/false,
    /*comments_for_unsupported=*/false,
    /*sets_latex_base_size=*/false,
    /*maps_late_templates=*/true,
    /*reads_fraction_bar=*/false,
    /*reads_nudges=*/true,
    /*upright_and_greek_bits=*/true,
    "CMlQvfAsciiMath::ReadTemplate",
    "CMlQvfAsciiMath::ReadTemplate",
    "CMlQvfAsciiMath::ReadTemplate",
};

const QvfTargetRules kQvfLatexRules = {
    "CMlQvfLtx",
    /*sets_current_preference=*/true,
    /*root_takes_size_unit=*/false,
    /*applies_level_size=*/false,
    /*numbered_version_places=*/false,
    /*comments_for_unsupported=*/false,
    /*sets_latex_base_size=*/true,
    /*maps_late_templates=*/true,
    /*reads_fraction_bar=*/false,
    /*reads_nudges=*/true,
    /*upright_and_greek_bits=*/true,
    "CMlQvfLtx::ReadContent",
    "CMlQvfLtx::ReadTemplate",
    "CMlQvfLtx::ReadTemplate",
};

const QvfTargetRules kQvfSpeechRules = {
    "CMlQvfMathSpeech",
    /*sets_current_preference=*/true,
    /*root_takes_size_unit=*/false,
    /*applies_level_size=*/false,
    /*numbered_version_places=*/false,
    /*comments_for_unsupported=*/false,
    /*sets_latex_base_size=*/false,
    /*maps_late_templates=*/true,
    /*reads_fraction_bar=*/false,
    /*reads_nudges=*/true,
    /*upright_and_greek_bits=*/true,
    "CMlQvfMathSpeech::ReadContent",
    "CMlQvfMathSpeech::ReadTemplate1",
    "CMlQvfMathSpeech::ReadTemplate MATRIX",
};

namespace {

// Content items read by the thread's conversion in progress.
thread_local int64_t g_items_read = 0;

// The room of the last reader's text, for the next reader of the thread:
// every conversion reads one text of a few kilobytes, and a block that
// size costs more to take and give back than a small equation to read.
constexpr size_t kSpareTextKept = 64 * 1024;
std::string& spare_text() {
  thread_local qv::ThreadCache<std::string> room;
  return room.get();
}

// How many more items the conversion in progress may read.
size_t items_left() {
  const int64_t left = qv::max_qvf_nodes() - g_items_read;
  return left > 0 ? static_cast<size_t>(left) : 0;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number parsers read up to a terminating NUL: a piece is copied first
// (on the stack when short) so that nothing after it is read.
template <class F>
auto parse_piece(std::string_view s, F parse) {
  char buf[64];
  if (s.size() < sizeof buf) {
    if (!s.empty()) std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = '\0';
    return parse(buf);
  }
  return parse(std::string(s).c_str());
}
// The entries of a settings block, added to `to` in the order the block's
// reading adds them (every style, then every size, spacing, QV font, font
// and colour), which is the order of `from`'s lists.
void AddSettingsEntries(const CMlPreference& from, CMlPreference* to) { to->AddEntriesOf(from); }

// Settings blocks already read, by their text, most recent first. Nearly
// every conversion reads one of a few blocks (the full default settings a
// document writes, with the fonts of its equation), and reading the block
// cost several times what a small equation's content costs.
struct ReadSettings {
  std::string text;
  std::unique_ptr<CMlPreference> entries;
  bool names_content;  // the block holds the text "\\CONTENT"
};
constexpr size_t kReadSettingsKept = 16;
std::list<ReadSettings>& read_settings() {
  thread_local qv::ThreadCache<std::list<ReadSettings>> kept;
  return kept.get();
}

// True when `settings` was read before: its entries are added to `to`.
bool AddKnownSettings(std::string_view settings, CMlPreference* to, bool* names_content) {
  for (auto it = read_settings().begin(); it != read_settings().end(); ++it) {
    if (it->text.size() != settings.size() || std::string_view(it->text) != settings) continue;
    AddSettingsEntries(*it->entries, to);
    *names_content = it->names_content;
    read_settings().splice(read_settings().begin(), read_settings(), it);
    return true;
  }
  return false;
}

// Blocks and heads are kept up to this size: a document's own settings
// block is a few kilobytes, and a copy of a block of millions of entries
// would cost more than the block's reading saves.
constexpr size_t kKeptHeadMaxBytes = 64 * 1024;

void KeepSettings(std::string_view settings, const CMlPreference& read, bool names_content) {
  if (settings.size() > kKeptHeadMaxBytes) return;
  auto entries = std::make_unique<CMlPreference>();
  AddSettingsEntries(read, entries.get());
  read_settings().push_front(ReadSettings{std::string(settings), std::move(entries), names_content});
  if (read_settings().size() > kReadSettingsKept) read_settings().pop_back();
}

// Heads already read (everything before the content: the creator line and
// the settings block), most recent first, with what reading them gave. A
// converter writes the same head for every equation but its date, and
// reading it cost as much as a small equation's content. A head is kept
// only when nothing after it took part in its reading; its date's figures
// are no part of the match (no reader looks at them).
}  // namespace

struct ReadHead {
  const QvfTargetRules* rules;
  std::string before;  // the head up to and with "\DATE(", or all of it
  std::string after;   // from the date's ")" to the content's keyword
  bool has_date;
  CMlInformation information;
  std::shared_ptr<CMlPreference> preference;
  short platform;
  short product_version;
  CMlAttribute styles[11];
  CMlAttribute root;
  // What ApplyScriptSizes asks the settings: the sizes of script levels 1
  // and 2 (read when the head's reading checked that both are there).
  double script_size[2];
  std::string script_unit[2];
};

namespace {

constexpr size_t kReadHeadsKept = 8;
// Shared: a reader holds the head it took for as long as it lives.
std::list<std::shared_ptr<ReadHead>>& read_heads() {
  thread_local qv::ThreadCache<std::list<std::shared_ptr<ReadHead>>> kept;
  return kept.get();
}

constexpr std::string_view kDateOpen = "\\DATE(";
constexpr std::string_view kContentWord = "\\CONTENT";

// The bytes a date's figures are written with, as a table: every head read
// passes over its date.
struct DateBytes {
  bool of[256] = {};
  constexpr DateBytes() {
    for (int c = '0'; c <= '9'; ++c) of[c] = true;
    of[static_cast<int>(',')] = of[static_cast<int>(' ')] = of[static_cast<int>(':')] = true;
    of[static_cast<int>('\r')] = of[static_cast<int>('\n')] = true;
  }
};
constexpr DateBytes kDateBytes;
bool date_char(char c) { return kDateBytes.of[static_cast<unsigned char>(c)]; }

// Where `text`'s content keyword stands when its head is `h`'s; npos else.
size_t kept_head_length(const ReadHead& h, std::string_view text) {
  if (text.size() < h.before.size() || std::memcmp(text.data(), h.before.data(), h.before.size()) != 0)
    return std::string_view::npos;
  size_t p = h.before.size();
  if (h.has_date) {
    while (p < text.size() && date_char(text[p])) ++p;
    if (text.size() - p < h.after.size() || std::memcmp(text.data() + p, h.after.data(), h.after.size()) != 0)
      return std::string_view::npos;
    p += h.after.size();
  }
  if (text.compare(p, kContentWord.size(), kContentWord) != 0) return std::string_view::npos;
  return p;
}

// What the editor takes for a style, size or program font that a file's
// settings block leaves out (a block may be empty): the converters read such
// a file as the editor shows it.
struct DefaultStyle {
  const char* font;
  int flags;  // 1 bold, 2 italic
};
constexpr DefaultStyle kEditorStyles[11] = {
    {"QVCenturyNew", 0},    {"QVCenturyNew", 0}, {"QVCenturyNew", 2},    {"QVCenturyOldGreek", 2},
    {"QVCenturyOldGreek", 0}, {"QVCenturyNew", 1}, {"QVCenturyNew", 0},  {"Times New Roman", 0},
    {"Courier New", 0},     {"Times New Roman", 0}, {"QVCenturyNew", 0},
};
// Size 0 is the full size in points; the others are percentages of it.
constexpr double kEditorSizes[11] = {12, 50, 35, 145, 70, 125, 75, 50, 160, 80, 25};
constexpr const char* kEditorProgramFonts[16] = {
    "QVCenturyNew", "QVCenturyNew", "QVCenturyOldGreek", "QVCenturyNew", "QVCenturyOldGreek", "QVArrow",
    "QVBinary",     "QVNegate",     "QVRelation",        "DEDevavudu2",  "QVEtc",             "QVExtra",
    "DEDevavuduF",  "DEDevavuduF",  "DEDevavuduF",       "DEDevavuduF"};

// The editor's entries made once: a text whose settings leave them out
// (a converter's short head names no program fonts) takes copies.
struct EditorEntries {
  CMlStyleEntry styles[11];
  CMlSizeEntry sizes[11];
  CMlFontEntry fonts[16];
  EditorEntries() {
    for (int i = 0; i < 11; ++i) {
      styles[i].id = i;
      styles[i].font = kEditorStyles[i].font;
      styles[i].flags = kEditorStyles[i].flags;
      sizes[i].id = i;
      sizes[i].unit = i == 0 ? 2 : 1;
      sizes[i].value = kEditorSizes[i];
    }
    for (int i = 0; i < 16; ++i) {
      fonts[i].id = i;
      fonts[i].name = kEditorProgramFonts[i];
    }
  }
};

void AddEditorDefaults(CMlPreference* p) {
  static const EditorEntries editor;
  // One pass over each list: which of the ids the editor knows it names.
  auto named = [](const auto& list) {
    unsigned mask = 0;
    for (const auto& e : list)
      if (e.id >= 0 && e.id < 16) mask |= 1u << e.id;
    return mask;
  };
  const unsigned styles = named(p->Styles()), sizes = named(p->Sizes()), fonts = named(p->QvFonts());
  for (int i = 0; i < 11; ++i)
    if (!(styles & (1u << i))) p->AddStyle(editor.styles[i]);
  for (int i = 0; i < 11; ++i)
    if (!(sizes & (1u << i))) p->AddSize(editor.sizes[i]);
  for (int i = 0; i < 16; ++i)
    if (!(fonts & (1u << i))) p->AddQvFont(editor.fonts[i]);
}

int to_int(std::string_view s) { return CMlQvfReader::ParseInt(s); }
// A number field as the model's reader accepts it: digits with at most one
// "-" and one "." anywhere, blanks ignored, at least one digit. Anything else
// ("inf", "nan", an exponent, a unit) makes the file unreadable there, so it
// is no number here either; the value must also be finite.
bool to_finite(std::string_view s, double* v) {
  bool digit = false, minus = false, point = false;
  for (char c : s) {
    if (is_digit(c)) digit = true;
    else if (c == '-' && !minus) minus = true;
    else if (c == '.' && !point) point = true;
    else if (c != ' ' && c != '\t') return false;
  }
  if (!digit) return false;
  *v = CMlQvfReader::ParseDouble(s);
  return std::isfinite(*v);
}

char open_of(int kind) { return kind == 1 ? '(' : (kind == 2 ? '{' : '['); }
char close_of(int kind) { return kind == 1 ? ')' : (kind == 2 ? '}' : ']'); }

// The `n` bytes from `pos` of `t`, which the caller knows to hold them:
// substr's range check (and its throw) stays out of the scanning loops.
std::string_view piece(std::string_view t, size_t pos, size_t n) { return {t.data() + pos, n}; }

// A bracket or comma counts unless an odd number of backslashes stands
// before it: "\\," is an escaped backslash and a separator, "\\\," a
// backslash and an escaped comma (the writer escapes both).
bool counts(std::string_view t, size_t i) {
  size_t run = 0;
  while (run < i && t[i - 1 - run] == '\\') ++run;
  return run % 2 == 0;
}

// The first index at or after `from` that holds `a` or `b`; the text's size
// when there is none. (Sixteen bytes at a time where the processor can.)
size_t find_either(std::string_view t, size_t from, char a, char b) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
  for (; from + 16 <= t.size(); from += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + from));
    int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)));
    if (hits) return from + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
#endif
  for (; from < t.size(); ++from)
    if (t[from] == a || t[from] == b) return from;
  return t.size();
}

// The group ends found while a text is read, by the place of each opening
// bracket in it: a scan for one group passes over every group of its kind
// nested in it, and each of those is scanned again when the nested content
// is read, once for each level it stands in. What a scan learns about the
// groups inside is kept, so that each is looked up instead.
constexpr uint32_t kEndUnknown = 0xFFFFFFFFu;
struct GroupEnds {
  const char* base = nullptr;
  size_t size = 0;
  // Per byte of the text: kEndUnknown, or where the group opened there
  // ends (`size` when it is not closed in the text).
  std::vector<uint32_t> end;
};
thread_local GroupEnds* t_group_ends = nullptr;

// Finds the end of the group whose opening bracket stands at `open_pos`:
// the index of its closing bracket, or the text's size when it is not closed.
size_t group_end(int kind, std::string_view t, size_t open_pos) {
  char o = open_of(kind), c = close_of(kind);
  GroupEnds* g = t_group_ends;
  size_t off = 0;
  // The ends are kept only for views into the text being read. A group ends
  // where a scan from its bracket ends whatever the view around it: whether
  // a bracket after it is escaped is decided by what stands after it.
  if (g && t.data() >= g->base && t.data() + t.size() <= g->base + g->size && t[open_pos] == o) {
    off = static_cast<size_t>(t.data() - g->base);
    const uint32_t known = g->end[off + open_pos];
    if (known != kEndUnknown) return known < off + t.size() ? known - off : t.size();
  } else {
    g = nullptr;
  }
  constexpr int kNested = 64;  // the nested groups whose ends are kept
  uint32_t inner[kNested];
  int depth = 0;
  for (size_t i = open_pos + 1; i < t.size(); ++i) {
    i = find_either(t, i, o, c);
    if (i >= t.size()) break;
    if (!counts(t, i)) continue;
    if (t[i] == o) {
      if (g && depth < kNested) inner[depth] = static_cast<uint32_t>(off + i);
      ++depth;
    } else if (t[i] == c) {
      if (depth == 0) {
        if (g) g->end[off + open_pos] = static_cast<uint32_t>(off + i);
        return i;
      }
      --depth;
      if (g && depth < kNested) g->end[inner[depth]] = static_cast<uint32_t>(off + i);
    }
  }
  // Not closed in the view: nor in the text when the view runs to its end.
  if (g && off + t.size() == g->size) {
    g->end[off + open_pos] = static_cast<uint32_t>(g->size);
    for (int k = 0; k < depth && k < kNested; ++k) g->end[inner[k]] = static_cast<uint32_t>(g->size);
  }
  return t.size();
}

// The same end for a group that holds no bracket of its kind and no
// backslash before its closing bracket (most parameter and attribute
// lists): a short scan finds it without a look-up.
size_t short_group_end(int kind, std::string_view t, size_t open_pos) {
  const char o = open_of(kind), c = close_of(kind);
  for (size_t k = open_pos + 1; k < t.size(); ++k) {
    const char x = t[k];
    if (x == c) return k;
    if (x == o || x == '\\') break;
  }
  return group_end(kind, t, open_pos);
}

}  // namespace

// The group ends of the text being read are kept from Start to the end of
// the reading (the room is kept for the thread's next text unless a long
// one made it large).
struct CMlQvfReader::GroupEndsKept {
  GroupEnds* before = t_group_ends;
  static GroupEnds& Ends() {
    thread_local qv::ThreadCache<GroupEnds> ends;
    return ends.get();
  }
  static void Start(std::string_view text) {
    GroupEnds& ends = Ends();
    if (text.size() >= kEndUnknown) return;
    ends.base = text.data();
    ends.size = text.size();
    ends.end.assign(text.size(), kEndUnknown);
    t_group_ends = &ends;
  }
  ~GroupEndsKept() {
    t_group_ends = before;
    GroupEnds& ends = Ends();
    qv::TrimRoom(ends.end, std::size_t{1} << 16);
  }
};

namespace {

// A name of a settings item, at its own length up to its first NUL byte;
// false when it is longer than `most`.
bool copy_bounded(std::string& dst, std::string_view src, size_t most) {
  if (src.size() > most) return false;
  dst.assign(src.substr(0, src.find('\0')));
  return true;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  const char* tail = s.data() + s.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (tail[i] != suffix[i]) return false;
  return true;
}

}  // namespace

const CMlAttribute* CMlQvfReader::UnsetStyles() {
  static const CMlAttribute unset[kStyleCount];
  return unset;
}

CMlQvfReader::CMlQvfReader(const QvfTargetRules& rules, short warning_comment)
    : rules_(rules), warning_comment_(warning_comment) {}

CMlQvfReader::~CMlQvfReader() {
  // The text's room goes to the thread's next reader, unless it is larger
  // than a common equation's (that memory is given back).
  if (text_.capacity() <= kSpareTextKept && text_.capacity() > spare_text().capacity()) {
    text_.clear();
    spare_text().swap(text_);
  }
  ReleasePreference();
  delete root_;
}

void CMlQvfReader::ReleasePreference() {
  if (CurrentPreference == preference_ && preference_) CurrentPreference = nullptr;
  if (shared_preference_) shared_preference_.reset();
  else CMlPreference::Recycle()(preference_);
  preference_ = nullptr;
}

std::string CMlQvfReader::Place(const char* operation) const { return std::string(rules_.class_name) + "::" + operation; }

bool CMlQvfReader::Fail(int code, const char* operation) {
  if (too_deep_) return false;
  SetError(code, Place(operation));
  return false;
}

bool CMlQvfReader::TooManyItems() {
  SetErrorWithReason(kMlMemoryError, Place("ReadContent"),
                     "The equation holds more than " + std::to_string(qv::max_qvf_nodes()) +
                         " elements, the most the program reads");
  return false;
}

// ---- scanning ----

int CMlQvfReader::ParseInt(std::string_view s) {
  // Plain digits (the usual case) read the same without the copy.
  if (!s.empty() && s.size() <= 9) {
    int v = 0;
    size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    if (i == s.size()) return v;
  }
  return parse_piece(s, [](const char* c) { return qv::parse_int(c); });
}

double CMlQvfReader::ParseDouble(std::string_view s) {
  // Up to fifteen digits with at most one point, and nothing else: the whole
  // number of them divided by the power of ten is the correctly rounded
  // value (both are exact doubles), as the general parser gives.
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!s.empty() && s.size() <= 16) {
    long long whole = 0;
    int digits = 0, decimals = -1;
    bool plain = true;
    for (char c : s) {
      if (c >= '0' && c <= '9') {
        whole = whole * 10 + (c - '0');
        ++digits;
        if (decimals >= 0) ++decimals;
      } else if (c == '.' && decimals < 0) {
        decimals = 0;
      } else {
        plain = false;
        break;
      }
    }
    if (plain && digits > 0 && digits <= 15) {
      double v = static_cast<double>(whole);
      return decimals > 0 ? v / kTens[decimals] : v;
    }
  }
  return parse_piece(s, [](const char* c) { return qv::parse_double(c); });
}

void CMlQvfReader::SkipLetters(std::string_view t, size_t* p) {
  while (*p < t.size() && is_letter(t[*p])) ++*p;
}

std::string CMlQvfReader::ReadCommandName(const std::string& t, size_t* p) {
  size_t start = *p;
  SkipLetters(t, p);
  return t.substr(start, *p - start);
}

std::string_view CMlQvfReader::GetBracketView(int kind, std::string_view t, size_t* p) {
  if (*p >= t.size()) return {};
  size_t q = *p;
  while (q < t.size() && t[q] == ' ') ++q;
  if (q >= t.size() || t[q] != open_of(kind)) return {};
  size_t end = short_group_end(kind, t, q);
  std::string_view r = piece(t, q + 1, end - q - 1);
  *p = end < t.size() ? end + 1 : t.size();
  return r;
}

std::string CMlQvfReader::GetBracketArgument(int kind, const std::string& t, size_t* p) {
  return std::string(GetBracketView(kind, t, p));
}

void CMlQvfReader::SkipBracketGroup(int kind, std::string_view t, size_t* p) {
  if (*p >= t.size()) return;
  while (*p < t.size() && t[*p] == ' ') ++*p;
  if (*p >= t.size() || t[*p] != open_of(kind)) return;
  size_t end = short_group_end(kind, t, *p);
  *p = end < t.size() ? end + 1 : t.size();
}

CMlQvfPieces CMlQvfReader::Tokenize(std::string_view t, size_t most) {
  CMlQvfPieces tokens;
  size_t i = 0;
  while (i < t.size() && tokens.size() <= most) {
    char c = t[i];
    if (c == '&' || c == '#' || c == '|') {
      tokens.push_back(t.substr(i, 1));
      ++i;
    } else if (c == '\\') {
      size_t p = i + 1;
      SkipLetters(t, &p);
      SkipBracketGroup(3, t, &p);
      SkipBracketGroup(1, t, &p);
      SkipBracketGroup(2, t, &p);
      tokens.push_back(t.substr(i, p - i));
      i = p;
    } else {
      ++i;
    }
  }
  return tokens;
}

CMlQvfTokens CMlQvfReader::Tokens(std::string_view body) {
  const size_t most = items_left();
  CMlQvfTokens tokens = TokenizeCommands(body, most);
  if (tokens.size() > most) g_items_read = qv::max_qvf_nodes() + 1;
  return tokens;
}

CMlQvfTokens CMlQvfReader::TokenizeCommands(std::string_view t, size_t most) {
  // The group a token's scan skips is the part GetCommandInfo gives.
  auto group = [&t](int kind, size_t* p) -> std::string_view {
    if (*p >= t.size()) return {};
    while (*p < t.size() && t[*p] == ' ') ++*p;
    if (*p >= t.size() || t[*p] != open_of(kind)) return {};
    size_t q = *p;
    size_t end = short_group_end(kind, t, q);
    *p = end < t.size() ? end + 1 : t.size();
    return piece(t, q + 1, end - q - 1);
  };
  CMlQvfTokens tokens;
  size_t i = 0;
  while (i < t.size() && tokens.size() <= most) {
    char c = t[i];
    // Each token is made in its place in the list, every part set.
    if (c == '&' || c == '#' || c == '|') {
      CMlQvfToken& token = tokens.emplace_back();
      token.text = token.command.name = piece(t, i, 1);
      token.command.square = token.command.params = token.command.body = {};
      ++i;
    } else if (c == '\\') {
      CMlQvfToken& token = tokens.emplace_back();
      size_t p = i + 1;
      SkipLetters(t, &p);
      token.command.name = piece(t, i, p - i);
      token.command.square = group(3, &p);
      token.command.params = group(1, &p);
      token.command.body = group(2, &p);
      token.text = piece(t, i, p - i);
      i = p;
    } else {
      ++i;
    }
  }
  return tokens;
}

bool CMlQvfReader::GetCommandInfo(std::string_view token, CMlQvfCommandView* info) {
  *info = CMlQvfCommandView();
  if (!token.empty() && token[0] == '\\') {
    size_t p = 1;
    SkipLetters(token, &p);
    info->name = piece(token, 0, p);
    info->square = GetBracketView(3, token, &p);
    info->params = GetBracketView(1, token, &p);
    info->body = GetBracketView(2, token, &p);
    return true;
  }
  if (token == "&" || token == "#" || token == "|") {
    info->name = token;
    return true;
  }
  return Fail(kMlIllegalQvf, "GetCommandInfo");
}

CMlQvfPieces CMlQvfReader::SplitArguments(std::string_view t) {
  // Items are split at commas that no single backslash escapes; the escapes
  // stay in the items. A trailing comma gives no empty last item.
  CMlQvfPieces items;
  size_t start = 0;
  while (start < t.size()) {
    size_t c = start;
    while (c < t.size() && !(t[c] == ',' && counts(t, c))) ++c;
    items.push_back(t.substr(start, c - start));
    start = c + 1;
  }
  return items;
}

// ---- attributes ----

bool CMlQvfReader::ReadAttribute(std::string_view text, CMlAttribute* out) {
  out->explicit_ = false;
  out->style_id = -1;
  if (text.empty()) return true;
  // The first nine items, cut where SplitArguments cuts them: the rest are
  // not read.
  constexpr size_t kRead = 9;
  std::string_view items[kRead];
  for (size_t start = 0, i = 0; start < text.size() && i < kRead; ++i) {
    size_t c = start;
    while (c < text.size() && !(text[c] == ',' && counts(text, c))) ++c;
    items[i] = piece(text, start, c - start);
    start = c + 1;
  }
  *out = styles_[2];
  out->style_bits = 0;
  int color_id = 0;
  auto item = [&items](size_t i) { return items[i]; };
  if (rules_.reads_nudges) {
    if (std::string_view s = item(0); !s.empty()) {
      out->nudge_x = to_int(s);
      out->explicit_ = true;
    }
    if (std::string_view s = item(1); !s.empty()) {
      out->nudge_y = to_int(s);
      out->explicit_ = true;
    }
  }
  if (std::string_view s = item(3); !s.empty()) {
    out->style_id = to_int(s);
    out->explicit_ = true;
  }
  if (std::string_view s = item(6); !s.empty()) {
    if (!to_finite(s, &out->size)) {
      // A blank position is an absent one, as in the model's reader.
      if (s.find_first_not_of(" \t") != std::string_view::npos) bad_number_ = true;
      out->size = 0;
    }
    out->explicit_ = true;
  }
  if (std::string_view s = item(7); !s.empty()) {
    out->style_bits = to_int(s);
    out->explicit_ = true;
  }
  if (std::string_view s = item(8); !s.empty()) {
    color_id = to_int(s);
    out->explicit_ = true;
  }
  if (out->explicit_) {
    int rgb = 0;
    if (preference_) preference_->GetColor(color_id, &rgb, platform_);
    out->color = rgb;
    out->color_index = color_id;
  }
  return true;
}

bool CMlQvfReader::ReadTemplateAttribute(std::string_view token, CMlAttribute* out) {
  CMlQvfCommandView info;
  if (!GetCommandInfo(token, &info)) {
    out->explicit_ = false;
    return false;
  }
  return ReadTemplateAttributeOf(info, out);
}

bool CMlQvfReader::ReadTemplateAttributeOf(const CMlQvfCommandView& info, CMlAttribute* out) {
  if (info.name == "\\V" || info.name == "\\I" || info.name == "\\L") return ReadAttribute(info.square, out);
  out->explicit_ = false;
  return true;
}

void CMlQvfReader::ReadTemplateElementAttribute(const CMlQvfToken& last_token, CMlAttribute* out) {
  // A listed token starts with a backslash or is one of "&", "#" and "|":
  // its parts always read.
  ReadTemplateAttributeOf(last_token.command, out);
  if (!rules_.reads_nudges || template_attrs_.empty()) return;
  CMlAttribute own;
  ReadAttribute(template_attrs_, &own);
  if (!own.explicit_) return;
  if (own.nudge_x != 0) {
    out->nudge_x = own.nudge_x;
    out->explicit_ = true;
  }
  if (own.nudge_y != 0) {
    out->nudge_y = own.nudge_y;
    out->explicit_ = true;
  }
}

// ---- matrix lines ----

bool CMlQvfReader::SetMatrixLine(int kind, std::string_view params) {
  CMlQvfPieces items = SplitArguments(params);
  if (items.size() < 4) {
    SetError(kMlIllegalQvf, "SetMatrixLine");
    return false;
  }
  CMlMatrixLineRange r{to_int(items[1]), to_int(items[2]), to_int(items[3])};
  (kind == kVariableHorizontalLine ? hlines_ : vlines_).push_back(r);
  return true;
}

void CMlQvfReader::ClearMatrixLines() {
  hlines_.clear();
  vlines_.clear();
}

bool CMlQvfReader::HasHorizontalLine(int cell, int group) const {
  for (const auto& r : hlines_)
    if (r.key == cell) return r.from <= group && group <= r.to;
  return false;
}

bool CMlQvfReader::HasVerticalLine(int cell, int group) const {
  for (const auto& r : vlines_)
    if (r.key == group) return r.from <= cell && cell <= r.to;
  return false;
}

// ---- the whole text ----

bool CMlQvfReader::ReadQvf(const std::string& text) {
  // Refused before any copy: reading takes many times the text's size.
  if (text.size() > qv::max_qvf_bytes()) {
    SetErrorWithReason(kMlMemoryError, Place("ReadQvf"),
                       "The QVF text has " + std::to_string(text.size()) + " bytes, more than the " +
                           std::to_string(qv::max_qvf_bytes()) + " the program reads");
    return false;
  }
  GroupEndsKept kept_ends;
  std::string_view content;
  if (!ReadKeptHead(text, &content)) {
    TakeTextAsOneLine(text);
    kept_ends.Start(text_);
    StartReading();
    size_t creator_end = 0;
    if (!ReadCreator(&creator_end)) return false;
    size_t k = text_.find("\\SETTING");
    if (k == std::string::npos) return Fail(kMlIllegalQvf, "ReadQvf");
    // An empty block is the editor's defaults, as is anything it leaves out.
    size_t p = k + 8;
    std::string_view settings = GetBracketView(2, text_, &p);
    if (p == k + 8) return Fail(kMlIllegalQvf, "ReadQvf");
    if (!ReadSettings(settings)) return false;
    AddEditorDefaults(preference_);
    size_t content_at = 0;
    if (!FindContent(settings, &content, &content_at)) return false;
    if (rules_.sets_latex_base_size) preference_->SetLatexBaseSize();
    if (!SetStyleAttributes()) return false;
    KeepHead(text, creator_end, k, p, content_at);
  }
  if (!ReadContent(root_, content)) return false;
  // A body that held more items than the read takes was cut short.
  if (g_items_read > qv::max_qvf_nodes()) return TooManyItems();
  if (bad_number_) return Fail(kMlIllegalQvf, "ReadQvf");
  return ApplyScriptSizes();
}

bool CMlQvfReader::HeadsReadAlike(const std::string& head_a, const std::string& head_b) {
  // The readers refuse an empty content: one letter stands for any.
  const std::string letter = "\\CONTENT\r{\r\\B{\\C(x)}\r}\r";
  const std::string a = head_a + letter, b = head_b + letter;
  for (const QvfTargetRules* rules : {&kQvfMathMLRules, &kQvfAsciiMathRules, &kQvfLatexRules, &kQvfSpeechRules}) {
    CMlQvfReader ra(*rules, 0), rb(*rules, 0);
    if (!ra.ReadQvf(a) || !rb.ReadQvf(b)) return false;
    const CMlInformation& ia = ra.information_;
    const CMlInformation& ib = rb.information_;
    if (ra.platform_ != rb.platform_ || ra.product_version_ != rb.product_version_ ||
        ia.GetPlatform() != ib.GetPlatform() || ia.GetProductVersion() != ib.GetProductVersion() ||
        ia.GetFormatCode() != ib.GetFormatCode() || ia.GetVersionText() != ib.GetVersionText() ||
        ia.GetFormatVersionText() != ib.GetFormatVersionText() || ra.bad_number_ != rb.bad_number_ ||
        !ra.preference_->AnswersAlike(*rb.preference_, kStyleCount))
      return false;
  }
  return true;
}

void CMlQvfReader::TakeTextAsOneLine(std::string_view text) {
  // Line ends are dropped: the text is read as one line. A document's
  // settings block alone has hundreds of short lines, so the text is copied
  // in blocks (sixteen bytes at a time where the processor can) and a line
  // end costs one step, not a search and a copy call of its own.
  if (text_.capacity() < text.size() && spare_text().capacity() >= text.size()) text_.swap(spare_text());
  text_.resize(text.size());
  const char* r = text.data();
  const char* const end = r + text.size();
  char* w = text_.data();
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  while (end - r >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)));
    // The whole block is written; where a line end stands, only the bytes
    // before it count and the rest is written again from the next block.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), x);
    if (!ends) {
      w += 16;
      r += 16;
      continue;
    }
    const int at = __builtin_ctz(static_cast<unsigned>(ends));
    w += at;
    r += at + 1;
  }
#endif
  for (; r < end; ++r) {
    *w = *r;
    w += (*r != '\r' && *r != '\n');
  }
  text_.resize(static_cast<size_t>(w - text_.data()));
}

void CMlQvfReader::StartReading(bool with_preference) {
  ReleasePreference();
  delete root_;
  head_.reset();
  styles_ = own_styles_ ? own_styles_.get() : UnsetStyles();
  information_ = CMlInformation();
  if (with_preference) preference_ = CMlPreference::Make().release();
  root_ = new CMlTopEquation();
  if (rules_.sets_current_preference) CurrentPreference = preference_;
  ClearMatrixLines();
  depth_ = 0;
  too_deep_ = false;
  g_items_read = 0;
  bad_number_ = false;
}

bool CMlQvfReader::ReadCreator(size_t* group_end) {
  // The editor opens a file that does not say what wrote it as one of its
  // own: so do the converters.
  size_t k = text_.find("\\CREATOR");
  size_t p = k == std::string::npos ? text_.size() : k + 8;
  std::string_view creator = GetBracketView(1, text_, &p);
  *group_end = p;
  if (creator.empty()) creator = "Quillvane Win v8.32";
  size_t last = creator.rfind(' ');
  if (last == std::string::npos || last == 0) return Fail(kMlIllegalQvf, "ReadQvf");
  size_t before = creator.rfind(' ', last - 1);
  if (before == std::string::npos) return Fail(kMlIllegalQvf, "ReadQvf");
  std::string version(creator.substr(last + 1));
  std::string_view word = creator.substr(before + 1, last - before - 1);
  if (word == "Win") platform_ = 0;
  else if (word == "Mac") platform_ = 1;
  else return Fail(kMlQvfVersion, rules_.numbered_version_places ? "ReadQvf 1" : "ReadQvf");
  if (!information_.SetVersionText(platform_, version))
    return Fail(kMlQvfVersion, rules_.numbered_version_places ? "ReadQvf 2" : "ReadQvf");
  product_version_ = information_.GetProductVersion();
  if (product_version_ == 0) return Fail(kMlQvfVersion, rules_.numbered_version_places ? "ReadQvf 3" : "ReadQvf");
  preference_->SetPlatform(platform_);
  return true;
}

bool CMlQvfReader::ReadSettings(std::string_view settings) {
  // Four items have a long and a compact keyword. Files are written in
  // whichever form the option named at the time of saving, so both are read
  // whatever the option says now.
  struct Item {
    const char* keyword;
    const char* compact;  // the other spelling, or null
    size_t min_items;
  };
  const Item items[6] = {{"\\STYLE", "\\st", 3},   {"\\SIZE", "\\sz", 3}, {"\\SPACING", "\\sp", 3},
                         {"\\QVFONTS", "\\mf", 2}, {"\\FONT", nullptr, 2}, {"\\COLOR", nullptr, 6}};
  // Every keyword starts with a backslash: the places of the backslashes are
  // found once, and each keyword is looked for at them only.
  const bool known = AddKnownSettings(settings, preference_, &settings_name_content_);
  std::vector<size_t> slashes;
  slashes.reserve(32);
  for (size_t at = 0; !known && (at = settings.find('\\', at)) != std::string_view::npos; ++at) slashes.push_back(at);
  for (int which = known ? 6 : 0; which < 6; ++which) {
    size_t from = 0;
    std::string_view kw = items[which].keyword;
    std::string_view kw2 = items[which].compact ? items[which].compact : "";
    size_t kwlen = 0;
    size_t next_slash = 0;
    auto at_keyword = [&](size_t at, std::string_view w) {
      return !w.empty() && at + w.size() <= settings.size() && settings[at + 1] == w[1] &&
             settings.compare(at, w.size(), w) == 0;
    };
    // The first occurrence of either spelling at or after `start`; kwlen
    // gets the length of the one found.
    auto find_keyword = [&](size_t start) {
      while (next_slash < slashes.size() && slashes[next_slash] < start) ++next_slash;
      for (; next_slash < slashes.size(); ++next_slash) {
        size_t at = slashes[next_slash];
        if (at_keyword(at, kw)) {
          kwlen = kw.size();
          return at;
        }
        if (at_keyword(at, kw2)) {
          kwlen = kw2.size();
          return at;
        }
      }
      return std::string_view::npos;
    };
    for (size_t k; (k = find_keyword(from)) != std::string::npos;) {
      size_t p = k + kwlen;
      std::string_view group = GetBracketView(1, settings, &p);
      if (group.empty()) return Fail(kMlIllegalQvf, "ReadQvf");
      CMlQvfPieces a = SplitArguments(group);
      // Fields missing at the end of an item read as 0 and a missing name as
      // empty: a short item still gives its record.
      while (a.size() < items[which].min_items)
        a.push_back(a.size() == 1 && which != 1 && which != 2 ? std::string_view() : std::string_view("0"));
      if (!AddSettingsItem(which, a)) return false;
      from = p;
    }
  }
  if (!known) {
    settings_name_content_ = settings.find("\\CONTENT") != std::string_view::npos;
    KeepSettings(settings, *preference_, settings_name_content_);
  }
  return true;
}

bool CMlQvfReader::AddSettingsItem(int which, const CMlQvfPieces& a) {
  switch (which) {
    case 0: {
      CMlStyleEntry e;
      e.id = to_int(a[0]);
      if (!copy_bounded(e.font, a[1], kMlStyleFontMax)) return Fail(kMlIllegalQvf, "ReadQvf");
      e.flags = to_int(a[2]);
      preference_->AddStyle(e);
      break;
    }
    case 1: {
      CMlSizeEntry e;
      e.id = to_int(a[0]);
      e.unit = to_int(a[1]);
      if (!to_finite(a[2], &e.value)) return Fail(kMlIllegalQvf, "ReadQvf");
      preference_->AddSize(e);
      break;
    }
    case 2: {
      CMlSpacingEntry e;
      e.id = to_int(a[0]);
      e.first = to_int(a[1]);
      e.second = to_int(a[2]);
      preference_->AddSpacing(e);
      break;
    }
    case 3:
    case 4: {
      CMlFontEntry e;
      e.id = to_int(a[0]);
      if (!copy_bounded(e.name, a[1], kMlFontNameMax)) return Fail(kMlIllegalQvf, "ReadQvf");
      if (which == 3) preference_->AddQvFont(e);
      else preference_->AddFont(e);
      break;
    }
    default: {
      CMlColorEntry e;
      e.id = to_int(a[0]);
      if (!copy_bounded(e.name, a[1], kMlColorNameMax)) return Fail(kMlIllegalQvf, "ReadQvf");
      if (!to_finite(a[2], &e.red) || !to_finite(a[3], &e.green) || !to_finite(a[4], &e.blue) ||
          !to_finite(a[5], &e.fourth))
        return Fail(kMlIllegalQvf, "ReadQvf");
      preference_->AddColor(e);
      break;
    }
  }
  return true;
}

bool CMlQvfReader::FindContent(std::string_view settings, std::string_view* content, size_t* keyword_at) {
  // The first "\\CONTENT" of the whole text. The settings block, most of a
  // document's text, is searched only when its reading found the word in it
  // (a block read before says so at once). No occurrence can straddle the
  // block's edges: they are its braces.
  const std::string_view text(text_);
  const size_t begin = static_cast<size_t>(settings.data() - text.data());
  size_t k = text.substr(0, begin).find("\\CONTENT");
  if (k == std::string::npos && settings_name_content_) k = begin + settings.find("\\CONTENT");
  if (k == std::string::npos) k = text.find("\\CONTENT", begin + settings.size());
  if (k == std::string::npos) return Fail(kMlIllegalQvf, "ReadQvf");
  *keyword_at = k;
  return ContentAt(k, content);
}

bool CMlQvfReader::ContentAt(size_t keyword_at, std::string_view* content) {
  size_t p = keyword_at + 8;
  *content = GetBracketView(2, text_, &p);
  if (content->empty()) return Fail(kMlIllegalQvf, "ReadQvf");
  // A content section without its closing brace is a file cut short: what
  // was read of it is not the equation, so nothing is written.
  if (content->data() + content->size() >= text_.data() + text_.size()) {
    SetErrorWithReason(kMlIllegalQvf, Place("ReadQvf"),
                       "The QVF text ends inside its content, before the brace that closes it (at byte " +
                           std::to_string(text_.size()) + ")");
    return false;
  }
  return true;
}

bool CMlQvfReader::ReadKeptHead(const std::string& text, std::string_view* content) {
  const std::string_view t(text);
  auto& heads = read_heads();
  auto it = heads.begin();
  size_t head = std::string_view::npos;
  for (; it != heads.end(); ++it)
    if ((*it)->rules == &rules_ && (head = kept_head_length(**it, t)) != std::string_view::npos) break;
  if (it == heads.end()) return false;
  heads.splice(heads.begin(), heads, it);
  const ReadHead& h = *heads.front();
  TakeTextAsOneLine(t.substr(head));
  GroupEndsKept::Start(text_);
  // This target's elements may add colours to the model: it gets a copy.
  const bool copy = rules_.sets_current_preference;
  StartReading(copy);
  information_ = h.information;
  platform_ = h.platform;
  product_version_ = h.product_version;
  if (copy) {
    preference_->SetPlatform(platform_);
    preference_->AddEntriesOf(*h.preference);
    if (rules_.sets_latex_base_size) preference_->SetLatexBaseSize();
  } else {
    shared_preference_ = h.preference;
    preference_ = shared_preference_.get();
  }
  head_ = heads.front();
  styles_ = h.styles;
  root_->SetAttribute(h.root);
  return ContentAt(0, content);
}

void CMlQvfReader::KeepHead(const std::string& text, size_t creator_end, size_t settings_at, size_t settings_end,
                            size_t content_at) {
  const std::string_view t(text);
  const void* found = memmem(t.data(), t.size(), kContentWord.data(), kContentWord.size());
  if (!found) return;
  const size_t head = static_cast<size_t>(static_cast<const char*>(found) - t.data());
  if (head > kKeptHeadMaxBytes) return;
  // Where a place of the text is once its line ends are dropped.
  auto one_line = [&t](size_t raw) {
    size_t n = raw;
    for (size_t i = 0; i < raw; ++i) n -= t[i] == '\r' || t[i] == '\n';
    return n;
  };
  const size_t head_one_line = one_line(head);
  // The creator's group, the settings block and the content keyword all
  // within the head, the content's keyword the one the reading found.
  const size_t creator_at = text_.find("\\CREATOR");
  if (creator_at >= head_one_line || creator_end > head_one_line || settings_end > head_one_line ||
      content_at != head_one_line)
    return;
  auto kept = std::make_shared<ReadHead>();
  ReadHead& h = *kept;
  h.rules = &rules_;
  h.has_date = false;
  const size_t date = t.substr(0, head).find(kDateOpen);
  if (date != std::string_view::npos) {
    size_t close = date + kDateOpen.size();
    while (close < head && date_char(t[close])) ++close;
    // The date stands by itself: outside the creator's group and the
    // settings block, and it is the one the text read as one line has.
    const size_t date_one_line = one_line(date);
    const size_t close_one_line = one_line(close);
    const bool apart = (close_one_line < creator_at || date_one_line >= creator_end) &&
                       (close_one_line < settings_at || date_one_line >= settings_end);
    if (close < head && t[close] == ')' && text_.find(kDateOpen) == date_one_line && apart) {
      h.has_date = true;
      h.before.assign(t.substr(0, date + kDateOpen.size()));
      h.after.assign(t.substr(close, head - close));
    }
  }
  if (!h.has_date) h.before.assign(t.substr(0, head));
  h.information = information_;
  h.preference = std::make_shared<CMlPreference>();
  h.preference->SetPlatform(platform_);
  h.preference->AddEntriesOf(*preference_);
  if (rules_.sets_latex_base_size) h.preference->SetLatexBaseSize();
  h.platform = platform_;
  h.product_version = product_version_;
  std::copy(styles_, styles_ + std::size(h.styles), std::begin(h.styles));
  h.root = root_->Attribute();
  CMlSizeEntry entry;
  if (!preference_->GetSizeEntry(1, &entry) || !preference_->GetSizeEntry(2, &entry)) return;
  preference_->GetFontSize(1, &h.script_size[0], &h.script_unit[0]);
  preference_->GetFontSize(2, &h.script_size[1], &h.script_unit[1]);
  read_heads().push_front(std::move(kept));
  if (read_heads().size() > kReadHeadsKept) read_heads().pop_back();
}

bool CMlQvfReader::SetStyleAttributes() {
  double full_size = 0;
  std::string full_unit;
  if (!preference_->GetFontSize(0, &full_size, &full_unit)) {
    if (CMlError::GetInstance()->GetCode() == 0) SetError(kMlIllegalQvf, "CMlPreference::GetFontSize");
    return false;
  }
  int color0 = 0;
  preference_->GetColor(0, &color0, platform_);

  if (!own_styles_) own_styles_ = std::make_unique<CMlAttribute[]>(kStyleCount);
  styles_ = own_styles_.get();
  for (int i = 0; i < kStyleCount; ++i) {
    // The first style entry of the id, as CMlPreference::GetStyle finds it.
    const CMlStyleEntry* s = nullptr;
    for (const CMlStyleEntry& e : preference_->Styles())
      if (e.id == i) {
        s = &e;
        break;
      }
    if (!s) {
      own_styles_[i].explicit_ = false;
      continue;
    }
    CMlAttribute& a = own_styles_[i];
    a = CMlAttribute();
    a.explicit_ = true;
    a.color = color0;
    a.color_index = 0;
    a.size = -1;
    a.font_family = s->font;
    a.font_id = -1;
    a.style_id = -1;
    int bits = 0;
    if (s->flags & 0x1) bits |= 2;
    if (s->flags & 0x2) bits |= 4;
    if (ends_with(a.font_family, " Bold Italic")) bits |= 6;
    if (ends_with(a.font_family, " Italic")) bits |= 4;
    if (ends_with(a.font_family, " Bold")) bits |= 2;
    a.style_bits = bits;
  }

  CMlAttribute root;
  root.explicit_ = true;
  root.color = color0;
  root.color_index = 0;
  root.size = full_size;
  root.size_unit = rules_.root_takes_size_unit ? full_unit : "";
  root.style_bits = 0;
  root.font_id = -1;
  root.style_id = -1;
  root_->SetAttribute(root);
  return true;
}

bool CMlQvfReader::ApplyScriptSizes() {
  if (!rules_.applies_level_size) {
    CMlSizeEntry entry;
    if (preference_->GetSizeEntry(1, &entry) && preference_->GetSizeEntry(2, &entry)) return true;
    SetError(kMlIllegalQvf, "CMlPreference::GetFontSize");
    return false;
  }
  if (head_) {
    // Asked of the settings when the head was read.
    double s1 = head_->script_size[0], s2 = head_->script_size[1];
    std::string u1 = head_->script_unit[0], u2 = head_->script_unit[1];
    int level = 1;
    root_->ApplyLevelSize(&level, &s1, &u1, &s2, &u2);
    return true;
  }
  double s1 = 0, s2 = 0;
  std::string u1, u2;
  CMlSizeEntry entry;
  if (!preference_->GetSizeEntry(1, &entry) || !preference_->GetSizeEntry(2, &entry)) {
    SetError(kMlIllegalQvf, "CMlPreference::GetFontSize");
    return false;
  }
  preference_->GetFontSize(1, &s1, &u1);
  preference_->GetFontSize(2, &s2, &u2);
  if (rules_.applies_level_size) {
    int level = 1;
    root_->ApplyLevelSize(&level, &s1, &u1, &s2, &u2);
  }
  return true;
}

// ---- content ----

namespace {
// The content commands, told apart by their letters alone (a token's name
// is compared once instead of against each name in turn).
enum class Command {
  kOther, kTemplate, kBox, kMultiBox, kAccent, kCharacter, kWide, kSymbol, kUnicode, kSpace,
  kStrut, kStrutAscent, kStrutDescent, kStrutHeight, kPhantom, kVerticalPhantom,
};
Command command_of(std::string_view n) {
  if (n.size() < 2 || n.size() > 4 || n[0] != '\\') return Command::kOther;
  if (n.size() == 2) {
    switch (n[1]) {
      case 'T': return Command::kTemplate;
      case 'B': return Command::kBox;
      case 'M': return Command::kMultiBox;
      case 'A': return Command::kAccent;
      case 'C': return Command::kCharacter;
      case 'W': return Command::kWide;
      case 'S': return Command::kSymbol;
      case 'u': return Command::kUnicode;
      default: return Command::kOther;
    }
  }
  if (n.size() == 3) {
    if (n[1] == 'S' && n[2] == 'P') return Command::kSpace;
    if (n[1] == 'M' && n[2] == 'S') return Command::kStrut;
    if (n[1] == 'H' && n[2] == 'P') return Command::kPhantom;
    if (n[1] == 'V' && n[2] == 'P') return Command::kVerticalPhantom;
    return Command::kOther;
  }
  if (n[1] != 'M' || n[2] != 'S') return Command::kOther;
  switch (n[3]) {
    case 'A': return Command::kStrutAscent;
    case 'D': return Command::kStrutDescent;
    case 'H': return Command::kStrutHeight;
    default: return Command::kOther;
  }
}
}  // namespace

namespace {
// Tokens joined into one text: a view of the read text while they stand
// side by side in it (as they nearly always do), a copy of their own else.
class JoinedTokens {
 public:
  void Add(std::string_view token) {
    if (!copied_ && (view_.empty() || view_.data() + view_.size() == token.data())) {
      view_ = view_.empty() ? token : std::string_view(view_.data(), view_.size() + token.size());
      return;
    }
    if (!copied_) copy_.assign(view_);
    copied_ = true;
    copy_ += token;
  }
  bool empty() const { return copied_ ? copy_.empty() : view_.empty(); }
  std::string_view view() const { return copied_ ? std::string_view(copy_) : view_; }

 private:
  std::string_view view_;
  std::string copy_;
  bool copied_ = false;
};
}  // namespace

bool CMlQvfReader::ReadContent(CMlTemplate* container, std::string_view content) {
  // The root's content counts 0, a box in it 1, and so on: a content at
  // depth n belongs to a node at depth n of the tree.
  if (depth_ > kMaxDepth) {
    SetErrorWithReason(kMlIllegalQvf, Place("ReadContent"),
                       "The equation nests deeper than " + std::to_string(kMaxDepth) +
                           " levels, the deepest the program reads");
    too_deep_ = true;
    return false;
  }
  struct DepthGuard {
    int& d;
    explicit DepthGuard(int& x) : d(x) { ++d; }
    ~DepthGuard() { --d; }
  } guard(depth_);

  // Counted as they are listed: a text of more items than a read takes is
  // refused before the rest of it is listed.
  CMlQvfTokens tokens = TokenizeCommands(content, items_left());
  g_items_read += static_cast<int64_t>(tokens.size());
  if (g_items_read > qv::max_qvf_nodes()) return TooManyItems();
  container->ReserveChildren(tokens.size());
  int strut = 0;
  // The template type of a "\T" token, or -1 for any other token; false when
  // a "\T" has no parameters.
  auto template_type = [&](const CMlQvfToken& t, int* type) {
    *type = -1;
    std::string_view token = t.text;
    if (token.size() < 2 || token[0] != '\\' || token[1] != 'T' || (token.size() > 2 && is_letter(token[2]))) return true;
    // Only the first item is read: it is cut where SplitArguments would cut it.
    const std::string_view params = t.command.params;
    if (params.empty()) {
      SetError(kMlIllegalQvf, rules_.content_params_place);
      return false;
    }
    size_t end = 0;
    while (end < params.size() && !(params[end] == ',' && counts(params, end))) ++end;
    *type = to_int(params.substr(0, end));
    return true;
  };

  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string_view token = tokens[i].text;
    if (token.size() == 1 && token[0] == '&') {
      if (!ReadAlign(container)) return false;
      continue;
    }
    if (token.size() == 1 && (token[0] == '#' || token[0] == '|')) continue;
    const CMlQvfCommandView& info = tokens[i].command;
    const Command command = command_of(info.name);

    if (command == Command::kTemplate) {
      int type;
      if (!template_type(tokens[i], &type)) return false;
      std::string_view base;
      JoinedTokens pre, post;
      if (type >= kTemplateLsubscriptLsuperscript && type <= kTemplateLsuperscript) {
        pre.Add(token);
        bool has_base = false;
        size_t j = i + 1;
        for (; j < tokens.size(); ++j) {
          int t2;
          if (!template_type(tokens[j], &t2)) return false;
          if (t2 >= 18 && t2 <= 20 && !has_base) {
            pre.Add(tokens[j].text);
          } else if (t2 >= 15 && t2 <= 17) {
            post.Add(tokens[j].text);
            has_base = true;
          } else if (!has_base) {
            base = tokens[j].text;
            has_base = true;
          } else {
            break;
          }
        }
        i = j - 1;
      } else {
        // A script with nothing before it to stand on (as "{}^{14}C" reads)
        // is written on an empty base, with the scripts that follow it.
        const bool bare = type >= kTemplateSubscriptSuperscript && type <= kTemplateSuperscript;
        if (bare) post.Add(token);
        size_t j = i + 1;
        for (; j < tokens.size(); ++j) {
          int t2;
          if (!template_type(tokens[j], &t2)) return false;
          if (t2 < 15 || t2 > 17) break;
          post.Add(tokens[j].text);
        }
        if (!post.empty()) {
          if (!bare) base = token;
          i = j - 1;
        }
      }
      if (!pre.empty() || !post.empty()) {
        if (!ReadMultiScript(base, pre.view(), post.view(), container)) return false;
        continue;
      }
      if (!ReadTemplate(info.params, info.square, info.body, container)) return false;
      continue;
    }

    // Post-scripts after a non-template base gather with it too.
    if (i + 1 < tokens.size()) {
      JoinedTokens post;
      size_t j = i + 1;
      for (; j < tokens.size(); ++j) {
        int t2;
        if (!template_type(tokens[j], &t2)) return false;
        if (t2 < 15 || t2 > 17) break;
        post.Add(tokens[j].text);
      }
      if (!post.empty()) {
        // A run of signs is a sign each (a token each in MathML, a command
        // each in LaTeX): the scripts after it stand on its last sign, as
        // the editor sets them, and the signs before that stand before.
        std::string last_sign;
        if (command == Command::kSymbol) {
          CMlQvfPieces items = SplitArguments(info.params);
          if (items.size() > 1) {
            const std::string_view last = items[items.size() - 1];
            const std::string_view before = info.params.substr(0, static_cast<size_t>(last.data() - info.params.data()) - 1);
            if (!ReadSymbol(info.square, before, strut, container)) return false;
            strut = 0;
            last_sign = "\\S";
            if (!info.square.empty()) last_sign.append("[").append(info.square).append("]");
            last_sign.append("(").append(last).append(")");
          }
        }
        if (!ReadMultiScript(last_sign.empty() ? token : std::string_view(last_sign), "", post.view(), container))
          return false;
        i = j - 1;
        continue;
      }
    }

    std::string_view n = info.name;
    bool ok = true;
    switch (command) {
      case Command::kBox: ok = ReadBox(info.body, container); break;
      case Command::kMultiBox: ok = ReadMultiBox(info.params, info.body, container); break;
      case Command::kAccent: ok = ReadAccent(info.square, info.params, info.body, container); break;
      case Command::kCharacter:
        ok = ReadCharacter(info.square, info.params, strut, container);
        if (ok) strut = 0;
        break;
      case Command::kWide: ok = ReadDoubleByteCharacter(info.square, info.params, strut, container); break;
      case Command::kSymbol:
        ok = ReadSymbol(info.square, info.params, strut, container);
        if (ok) strut = 0;
        break;
      case Command::kUnicode:
        ok = ReadUnicode(info.square, info.params, strut, container);
        if (ok) strut = 0;
        break;
      case Command::kSpace: ok = ReadSpace(info.params, container); break;
      case Command::kPhantom:
      case Command::kVerticalPhantom: {
        auto* p = new CMlPhantom(command == Command::kPhantom ? CMlPhantom::kWhole : CMlPhantom::kVertical);
        container->AddChild(p);
        ok = ReadContent(p, info.body);
        break;
      }
      case Command::kStrut: strut = 1; break;
      case Command::kStrutAscent: strut = 2; break;
      case Command::kStrutDescent: strut = 3; break;
      case Command::kStrutHeight: {
        CMlQvfPieces a = SplitArguments(info.params);
        int v = a.empty() ? 0 : to_int(a[0]);
        if (v >= 3 && v <= 5) strut = v + 1;
        break;
      }
      default: break;
    }
    if (command == Command::kOther) {
      std::string name(n);
      AddWarning("The QVF command is not supported. Ignored.", name);
      if (rules_.comments_for_unsupported && warning_comment_ == 1)
        container->AddChild(new CMlComment("The QVF command is not supported. Ignored. : " + name));
    }
    if (!ok) return false;
  }
  return true;
}

bool CMlQvfReader::ReadBox(std::string_view body, CMlTemplate* container) {
  CMlBox* box = new CMlBox();
  container->AddChild(box);
  return ReadContent(box, body);
}

bool CMlQvfReader::ReadAlign(CMlTemplate* container) {
  container->AddChild(new CMlAlign());
  for (CMlBase* e = container; e; e = e->GetParent()) {
    CMlTemplate* parent = e->GetParent();
    if (e->GetKind() == kMlKindBox && parent && parent->GetKind() == kMlKindMultiLine) {
      parent->SetHasAlignPoint(true);
      break;
    }
  }
  return true;
}

bool CMlQvfReader::ReadMultiBox(std::string_view params, std::string_view body, CMlTemplate* container) {
  CMlQvfPieces a = SplitArguments(params);
  if (a.size() < 2) return Fail(kMlIllegalQvf, "ReadMultiBox");
  CMlQvfTokens lines = Tokens(body);
  if (g_items_read > qv::max_qvf_nodes()) return TooManyItems();
  CMlMultiLine* m = new CMlMultiLine(to_int(a[0]), to_int(a[1]), static_cast<int>(lines.size()));
  container->AddChild(m);
  for (size_t i = 0; i < lines.size(); ++i)
    if (!ReadContent(m->GetLine(static_cast<int>(i)), lines[i])) return false;
  return true;
}

namespace {
// The items of a parameter list; a list without commas or escapes is its
// one item.
bool has_comma_or_escape(std::string_view s) {
  for (char c : s)
    if (c == ',' || c == '\\') return true;
  return false;
}

CMlQvfPieces items_of(std::string_view params) {
  if (!params.empty() && !has_comma_or_escape(params)) {
    CMlQvfPieces one;
    one.push_back(params);
    return one;
  }
  return CMlQvfReader::SplitArguments(params);
}
}  // namespace

bool CMlQvfReader::ReadCharacter(std::string_view attrs, std::string_view params, int strut, CMlTemplate* container) {
  auto class_of = [](char c) { return is_letter(c) ? 2 : (is_digit(c) ? 6 : 0); };
  // Nearly every character command is one run of one class, without an
  // attribute list, escapes or a double-byte lead: it takes its class's
  // style at once (what the general way below gives it).
  if (attrs.empty() && !params.empty() && !has_comma_or_escape(params)) {
    const int cls = class_of(params[0]);
    bool one_run = true;
    for (char c : params) {
      const auto u = static_cast<unsigned char>(c);
      if (class_of(c) != cls || (u >= 1 && u <= 4)) {
        one_run = false;
        break;
      }
    }
    if (one_run) {
      CMlCharacter* ch = new CMlCharacter(std::string(params), false, strut);
      container->AddChild(ch);
      CMlAttribute& a = ch->Attribute();
      a = styles_[cls];
      if (IsFunctionName(ch->GetText())) a.style_bits = 0;
      return true;
    }
  }
  std::string chars;
  if (!params.empty() && !has_comma_or_escape(params)) {
    chars = params;  // one item without escapes: the characters as they stand
  } else {
    CMlQvfPieces items = SplitArguments(params);
    if (items.empty()) return Fail(kMlIllegalQvf, "ReadCharacter");
    for (size_t k = 0; k < items.size(); ++k) {
      std::string_view item = items[k];
      for (size_t i = 0; i < item.size(); ++i) {
        if (item[i] == '\\') {
          if (++i >= item.size()) return Fail(kMlIllegalQvf, "ReadCharacter");  // a backslash escapes nothing
        }
        chars += item[i];
      }
    }
  }
  CMlAttribute attr0;
  ReadAttribute(attrs, &attr0);
  // Whether the list states no style, face or style bits, which the model
  // then gives the letters by itself.
  bool model_styles = true;
  if (!attrs.empty()) {
    const CMlQvfPieces fields = SplitArguments(attrs);
    for (size_t i : {3, 5, 7})
      if (i < fields.size() && !fields[i].empty()) model_styles = false;
  }
  // The attribute a run of one class gets; false for a style index the
  // eleven-entry style table does not have.
  auto attribute_for = [&](int cls, const std::string& run, bool function_test, CMlAttribute* out) {
    if (!attr0.explicit_) {
      *out = styles_[cls];
      if (function_test && IsFunctionName(run)) out->style_bits = 0;
      return true;
    }
    *out = attr0;
    int s = attr0.style_id;
    if (s != -1) {
      if (s & 0x20) {
        out->style_bits = attr0.style_bits > 1 ? attr0.style_bits : 0;
      } else {
        if (s < 0 || s > 10) return false;
        // A face the list states (bold text) is the run's own; else the
        // style's.
        out->style_bits = attr0.style_bits > 1 ? attr0.style_bits : styles_[s].style_bits;
        // Letters in a named style without bits stand upright.
        if (rules_.upright_and_greek_bits && out->style_bits == 0 && cls == 2) out->style_bits = 1;
      }
    } else if (attr0.style_bits == 0) {
      out->style_bits = styles_[cls].style_bits;
      // A colour, size or nudge alone leaves the letters to the model's own
      // styles, which make a name of them ("{\color{red}\ln}"): upright.
      if (function_test && model_styles && IsFunctionName(run)) out->style_bits = 0;
    }
    return true;
  };
  // A run of plain characters; false for an attribute the style table
  // cannot give.
  auto add_run = [&](std::string run) {
    bool uniform = true;
    for (char c : run)
      if (class_of(c) != class_of(run[0])) uniform = false;
    if (uniform && !attr0.explicit_) {
      // The attribute cannot fail: it goes straight into the new character.
      int cls = run.empty() ? 0 : class_of(run[0]);
      CMlCharacter* ch = new CMlCharacter(std::move(run), false, strut);
      container->AddChild(ch);
      attribute_for(cls, ch->GetText(), true, &ch->Attribute());
      return true;
    }
    if (uniform) {
      CMlAttribute a;
      if (!attribute_for(run.empty() ? 0 : class_of(run[0]), run, true, &a)) return false;
      CMlCharacter* ch = new CMlCharacter(run, false, strut);
      container->AddChild(ch);
      ch->SetAttribute(a);
      return true;
    }
    // Letters, digits and other characters each make a character of their
    // own, as the text readers read them back ("\\mathbf{ca}\\mathbf{77}",
    // not one command per character).
    for (size_t from = 0; from < run.size();) {
      size_t to = from + 1;
      while (to < run.size() && class_of(run[to]) == class_of(run[from])) ++to;
      std::string part = run.substr(from, to - from);
      CMlAttribute a;
      if (!attribute_for(class_of(run[from]), part, false, &a)) return false;
      CMlCharacter* ch = new CMlCharacter(std::move(part), false, strut);
      container->AddChild(ch);
      ch->SetAttribute(a);
      from = to;
    }
    return true;
  };
  // A lead byte 1 to 4 and the byte after it are one character beyond the
  // code page (its code is the two bytes): split into two characters it
  // would come out as a control character and another letter.
  size_t start = 0;
  for (size_t i = 0; i + 1 < chars.size(); ++i) {
    const auto lead = static_cast<unsigned char>(chars[i]);
    if (lead < 1 || lead > 4) continue;
    if (i > start && !add_run(chars.substr(start, i - start))) return Fail(kMlIllegalQvf, "ReadCharacter");
    CMlAttribute a;
    if (!attribute_for(0, std::string(), false, &a)) return Fail(kMlIllegalQvf, "ReadCharacter");
    auto* u = new CMlUnicode(static_cast<unsigned short>(lead << 8 | static_cast<unsigned char>(chars[i + 1])), strut);
    container->AddChild(u);
    u->SetAttribute(a);
    start = ++i + 1;
  }
  if (start == 0) {
    if (!add_run(std::move(chars))) return Fail(kMlIllegalQvf, "ReadCharacter");
  } else if (start < chars.size() && !add_run(chars.substr(start))) {
    return Fail(kMlIllegalQvf, "ReadCharacter");
  }
  return true;
}

bool CMlQvfReader::ReadDoubleByteCharacter(std::string_view attrs, std::string_view params, int strut,
                                           CMlTemplate* container) {
  CMlQvfPieces items = SplitArguments(params);
  CMlAttribute attr0;
  ReadAttribute(attrs, &attr0);  // read, not applied
  for (size_t k = 0; k < items.size(); ++k) {
    std::string_view item = items[k];
    for (size_t i = 0; i < item.size(); i += 2)
      container->AddChild(new CMlCharacter(std::string(item.substr(i, 2)), true, strut));
  }
  return true;
}


bool CMlQvfReader::ReadSymbol(std::string_view attrs, std::string_view params, int strut, CMlTemplate* container) {
  bool one = !params.empty() && !has_comma_or_escape(params);
  CMlQvfPieces items;
  if (!one) {
    items = SplitArguments(params);
    if (items.empty()) return Fail(kMlIllegalQvf, "ReadSymbol");
  }
  CMlAttribute attr0;
  ReadAttribute(attrs, &attr0);
  size_t count = one ? 1 : items.size();
  for (size_t k = 0; k < count; ++k) {
    int id = to_int(one ? params : items[k]);
    int cls = IsUpperGreekSymbol(id) ? 4 : (IsLowerGreekSymbol(id) ? 3 : 0);
    CMlSymbol* s = new CMlSymbol(id, strut);
    container->AddChild(s);
    CMlAttribute& a = s->Attribute();
    if (!attr0.explicit_) {
      a = styles_[cls];
    } else {
      a = attr0;
      if (attr0.style_bits == 0) a.style_bits = styles_[cls].style_bits;
    }
    // Small Greek letters without bits lean as the platform draws them. A
    // capital one stays as its style has it, upright: as TeX sets its
    // command bare (\mathit would slant it).
    if (rules_.upright_and_greek_bits && a.explicit_ && cls == 3 && a.style_bits == 0)
      a.style_bits = platform_ == 1 ? 1 : 4;
  }
  return true;
}

bool CMlQvfReader::ReadUnicode(std::string_view attrs, std::string_view params, int strut, CMlTemplate* container) {
  CMlQvfPieces items = SplitArguments(params);
  if (items.empty()) return Fail(kMlIllegalQvf, "ReadUnicode");
  CMlAttribute attr0;
  ReadAttribute(attrs, &attr0);
  for (size_t k = 0; k < items.size(); ++k) {
    // Any code point is kept whole; a number that is none is no character
    // (the editor reads it as "?", and so do the writers, with a warning).
    const long long value = to_int(items[k]);
    const char32_t code = value > 0 && value <= 0x10FFFF ? static_cast<char32_t>(value) : 0;
    CMlUnicode* u = new CMlUnicode(code, strut);
    container->AddChild(u);
    u->SetAttribute(attr0);
  }
  return true;
}

bool CMlQvfReader::ReadSpace(std::string_view params, CMlTemplate* container) {
  CMlQvfPieces items = items_of(params);
  if (items.empty()) return Fail(kMlIllegalQvf, "ReadSpace");
  container->AddChild(new CMlSpace(to_int(items[0])));
  return true;
}
