// The fallback converter's entry points, document frame, character tables
// and the records of MTEF versions 1 to 4.
#include "convert/mtef/mteffallback.h"

#include <array>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "convert/mtef/mtefbytes.h"
#include "convert/mtef/mteffallback_reader.h"
#include "convert/readers/mlunicodesymbol.h"
#include "core/cunit.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"

namespace {

struct CodePair {
  int code, value;
};

// A 256-entry look-up built from code pairs; -1 where no pair names a code.
template <size_t N>
constexpr std::array<int16_t, 256> table_of(const CodePair (&pairs)[N]) {
  std::array<int16_t, 256> t{};
  for (auto& v : t) v = -1;
  for (const CodePair& p : pairs) t[p.code] = static_cast<int16_t>(p.value);
  return t;
}

int look_up(const std::array<int16_t, 256>& t, int code) { return code >= 0 && code < 256 ? t[code] : -1; }

// Symbol-font letters to the QVF Greek symbols.
constexpr CodePair kGreek[] = {
    {65, 0},    {66, 2},    {67, 5},    {68, 7},    {69, 10},   {70, 32},   {71, 14},   {72, 11},   {73, 16},
    {74, 512},  {75, 18},   {76, 19},   {77, 27},   {78, 28},   {79, 30},   {80, 33},   {81, 45},   {82, 36},
    {83, 41},   {84, 44},   {85, 48},   {86, 507},  {87, 29},   {88, 52},   {89, 34},   {90, 53},   {97, 57},
    {98, 81},   {99, 133},  {100, 163}, {101, 183}, {102, 375}, {103, 197}, {104, 189}, {105, 233}, {106, 503},
    {107, 239}, {108, 240}, {109, 294}, {110, 339}, {111, 348}, {112, 376}, {113, 460}, {114, 400}, {115, 418},
    {116, 458}, {117, 498}, {118, 504}, {119, 347}, {120, 528}, {121, 391}, {122, 530}, {161, 48},
};

// Symbol-font codes of the version 1-4 symbol and extra typefaces.
constexpr CodePair kSymbolsV3[] = {
    {34, 195},  {36, 192},  {39, 66},   {42, 63},   {43, 378},  {45, 291},  {60, 469},  {62, 472},  {64, 421},
    {67, 145},  {68, 222},  {81, 80},   {92, 459},  {94, 103},  {97, 286},  {98, 494},  {99, 47},   {102, 442},
    {104, 218}, {108, 181}, {109, 293}, {111, 134}, {112, 380}, {163, 257}, {165, 227}, {171, 252}, {172, 248},
    {173, 493}, {174, 401}, {175, 177}, {176, 543}, {177, 379}, {178, 464}, {179, 198}, {181, 390}, {182, 373},
    {183, 126}, {184, 169}, {185, 304}, {186, 188}, {187, 60},  {192, 56},  {193, 15},  {194, 35},  {195, 526},
    {196, 352}, {197, 350}, {198, 182}, {199, 128}, {200, 147}, {201, 451}, {202, 452}, {204, 437}, {205, 438},
    {206, 226}, {207, 321}, {208, 59},  {209, 301}, {213, 389}, {215, 129}, {216, 306}, {217, 522}, {218, 519},
    {219, 21},  {220, 20},  {221, 46},  {222, 37},  {223, 9},   {224, 167}, {225, 241}, {229, 450}, {241, 392},
    {242, 423},
};

// Font positions of the version 5 symbol typeface.
constexpr CodePair kSymbolsV5[] = {
    {34, 195},  {36, 192},  {39, 66},   {42, 63},   {43, 378},  {45, 291},  {61, 187},  {64, 144},  {68, 7},
    {87, 29},   {92, 459},  {94, 103},  {163, 257}, {165, 227}, {171, 252}, {172, 248}, {173, 493}, {174, 401},
    {175, 177}, {176, 134}, {177, 379}, {179, 198}, {180, 464}, {181, 390}, {182, 373}, {183, 126}, {184, 169},
    {185, 304}, {186, 188}, {187, 60},  {192, 56},  {193, 15},  {194, 35},  {195, 526}, {196, 352}, {197, 350},
    {198, 182}, {199, 128}, {200, 147}, {201, 451}, {202, 452}, {203, 437}, {204, 437}, {205, 438}, {206, 226},
    {207, 321}, {208, 59},  {209, 301}, {213, 389}, {215, 129}, {216, 306}, {217, 522}, {218, 519}, {219, 21},
    {220, 20},  {221, 46},  {222, 37},  {223, 9},   {224, 167}, {225, 241}, {229, 450}, {241, 392}, {242, 423},
};

// Font positions of the version 5 extra-symbol typeface.
constexpr CodePair kExtraV5[] = {
    {58, 419},  {59, 420},  {60, 469},  {61, 269},  {62, 472},  {63, 202},  {64, 471},  {65, 471},  {66, 172},
    {67, 145},  {73, 84},   {74, 288},  {75, 246},  {76, 130},  {78, 162},  {79, 162},  {80, 366},  {81, 80},
    {82, 287},  {83, 428},  {85, 86},   {86, 513},  {87, 435},  {90, 305},  {91, 457},  {92, 305},  {93, 413},
    {94, 342},  {95, 342},  {97, 286},  {98, 494},  {99, 47},   {100, 85},  {101, 343}, {102, 442}, {103, 129},
    {108, 181}, {109, 293}, {111, 134}, {112, 380}, {114, 218}, {128, 404}, {129, 404}, {130, 404}, {131, 405},
    {132, 405}, {133, 405}, {167, 242}, {168, 393},
};

// Expanding characters of version 1-4 to stretchy-symbol ids.
constexpr CodePair kExpanding[] = {
    {40, 3},   {41, 4},   {91, 5},  {93, 6},   {123, 7},  {125, 8},  {101, 9},  {102, 10}, {97, 22}, {98, 22},
    {99, 24},  {100, 24}, {65, 15}, {66, 16},  {67, 30},  {68, 29},  {69, 31},  {233, 13}, {235, 11}, {249, 14},
    {251, 12}, {242, 1},
};

constexpr CodePair kSpacesV3[] = {{1, 0}, {2, 1}, {4, 7}, {5, 6}, {8, 3}};

// Embellishment types to accent positions (0 left, 1 right, 2 over, 4
// across) and kinds.
struct AccentRow {
  int type, position, kind;
};
constexpr AccentRow kAccents[] = {{2, 2, 8},  {3, 2, 9},  {4, 2, 10}, {5, 1, 5},  {6, 1, 6},   {7, 0, 16}, {8, 2, 4},
                                  {9, 2, 12}, {10, 4, 0}, {11, 2, 3}, {16, 4, 1}, {17, 2, 2}, {18, 1, 7}, {20, 2, 13}};

constexpr auto kGreekTable = table_of(kGreek);
constexpr auto kSymbolV3Table = table_of(kSymbolsV3);
constexpr auto kSymbolV5Table = table_of(kSymbolsV5);
constexpr auto kExtraV5Table = table_of(kExtraV5);
constexpr auto kExpandingTable = table_of(kExpanding);
constexpr auto kSpaceV3Table = table_of(kSpacesV3);

// Pile alignments: horizontal 1 left, 2 centre, 3 right, 4 relational, 5
// decimal; vertical 0 top baseline, 2 bottom baseline. Matrix justification
// 0-3 as they are, 4 (relational) is 5.
int pile_horizontal(int h) { return h >= 1 && h <= 4 ? h - 1 : (h == 5 ? 5 : 0); }
int vertical_code(int v) { return v == 0 ? 1 : (v == 2 ? 2 : 0); }
int matrix_justification(int j) { return j >= 0 && j <= 3 ? j : (j == 4 ? 5 : 0); }

const char* const kLineEnd = "\r\n";

std::string write_information() {
  std::string s;
  for (const char* line : {"\\INFORMATION", "{", "\\TITLE(Quillvane Document)", "\\VERSION(2, 0, 0)",
                           "\\DATE(11, 21, 2002)", "\\EXPLAIN()", "}"})
    s += std::string(line) + kLineEnd;
  return s;
}

// The settings block up to its \ROOT line: the factory styles, sizes and
// spacing values, the same for every conversion, so written once.
const std::string& factory_settings() {
  static const std::string text = [] {
    std::string s = std::string("\\SETTING") + kLineEnd + "{" + kLineEnd;
    for (int i = 0; i <= 32; ++i) {
      const ceqn_style& st = ceqn_table::get_default_style(i);
      s += qv::format("\\STYLE(%d,%s, %d)", i, st.family.c_str(), st.bits) + kLineEnd;
    }
    for (int i = 0; i <= 10; ++i) {
      const cunit& u = ceqn_table::get_default_size(i);
      s += qv::format("\\SIZE(%d,%d,%3.3g)", i, u.unit, static_cast<double>(u.value)) + kLineEnd;
    }
    for (int i = 0; i <= 144; ++i) {
      const cunit& u = ceqn_table::get_default_spacing(i);
      s += qv::format("\\SPACING(%d,%d,%3.3g)", i, u.unit, static_cast<double>(u.value)) + kLineEnd;
    }
    return s + "\\ROOT(0.05,0.6,0.15,0.23,0.085)" + kLineEnd;
  }();
  return text;
}

}  // namespace

int MtefGreekSymbol(int code) { return look_up(kGreekTable, code); }
int MtefSymbolV3(int code) { return look_up(kSymbolV3Table, code); }
int MtefSymbolV5(int code) { return look_up(kSymbolV5Table, code); }
int MtefExtraSymbolV5(int code) { return look_up(kExtraV5Table, code); }
int MtefExpandingV3(int code) { return look_up(kExpandingTable, code); }
int MtefSpaceV3(int code) { return look_up(kSpaceV3Table, code); }

int MtefSpaceV5(int mtcode) {
  switch (mtcode) {
    case 0xEF01: return 0;
    case 0xEF02: return 7;
    case 0xEF04: return 3;
    case 0xEF05: return 6;
    case 0xEF08: return 1;
    default: return -1;
  }
}

std::string MtefAccentText(int type) {
  for (const AccentRow& r : kAccents)
    if (r.type == type) return qv::format("\\A(%d,%d)", r.position, r.kind);
  return "";
}

bool mtef_needs_escape(int code) {
  switch (code) {
    case '(': case ')': case ',': case '<': case '>': case '[': case '\\': case ']': case '{': case '}': return true;
    default: return false;
  }
}

bool mtef_extract_attributes(std::string_view text, std::string* into) {
  into->clear();
  size_t open = text.find('[');
  if (open == std::string_view::npos) return false;
  size_t close = text.find(']', open);
  if (close == std::string_view::npos) return false;
  into->assign(text.substr(open, close - open + 1));
  return true;
}

void write_mtef_attributes(std::string& out, CMlQvfSlot x, CMlQvfSlot y, CMlQvfSlot level, CMlQvfSlot style,
                           CMlQvfSlot attribute5, CMlQvfSlot font, CMlQvfSlot bits, CMlQvfSlot points,
                           CMlQvfSlot colour) {
  const CMlQvfSlot positions[9] = {x, y, level, style, attribute5, font, points, bits, colour};
  bool any = false;
  for (const CMlQvfSlot& p : positions) any = any || p.set;
  if (!any) return;
  out += '[';
  for (int i = 0; i < 9; ++i) {
    if (i > 0) out += ',';
    if (!positions[i].set) continue;
    out += i == 8 ? std::to_string(static_cast<unsigned long>(positions[i].value)) : std::to_string(positions[i].value);
  }
  out += ']';
}

bool decode_mtef_text(const char* text, int n, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (n <= 0 || !text) return false;
  // The data ends at the first character outside the alphabet (the producers end
  // it with "!"); the buffer keeps its full size, zeroed past the data.
  int length = 0;
  while (length < n && MtefAlphabetValue(static_cast<unsigned char>(text[length])) >= 0) ++length;
  DecodeMtefAlphabet(text, static_cast<size_t>(length), bytes);
  bytes->resize(static_cast<size_t>(n + 4) / 4 * 3, 0);
  return true;
}

bool ExtractMtefFromEps(std::string_view ps, std::string* out) {
  out->clear();
  size_t at = 0;
  // A line: CR and LF before it are skipped; it ends at the next CR or LF
  // (not kept), after a byte of 128 or more (kept), or at the end.
  auto next_line = [&](std::string_view* line) {
    while (at < ps.size() && (ps[at] == '\r' || ps[at] == '\n')) ++at;
    size_t start = at;
    while (at < ps.size() && ps[at] != '\r' && ps[at] != '\n') {
      if (static_cast<unsigned char>(ps[at++]) >= 128) break;
    }
    *line = ps.substr(start, at - start);
    return start < ps.size();
  };
  std::string_view line;
  MtefTextHeader form;
  bool tagged = false;
  while (!tagged && next_line(&line)) tagged = !line.empty() && line[0] == '%' &&
                                            (FindMtefTextHeader(line.substr(1), &form) || line.find("MTEF!", 1) != std::string_view::npos);
  if (!tagged) return false;
  // The text in the alphabet the decoder reads, the header's characters for
  // 62 and 63 as "+" and "-", up to the separator, which ends it as "!" (a
  // checksum after it is not kept); true at the separator.
  auto take = [&](std::string_view part) {
    for (char c : part) {
      if (c == form.separator) {
        *out += '!';
        return true;
      }
      const int v = MtefTextValue(static_cast<unsigned char>(c), form);
      *out += v == 62 ? '+' : v == 63 ? '-' : c;
    }
    return false;
  };
  // The one-line form's data follows its header on the tagged line.
  if (form.data != std::string_view::npos && form.data + 1 < line.size() && take(line.substr(form.data + 1)))
    return true;
  while (next_line(&line) && !line.empty() && line[0] == '%')
    if (take(line.substr(1))) break;
  return true;
}

namespace {
bool convert_mtef_to_qvf_unguarded(const void* data, int size, bool text_form, std::string* out) {
  out->clear();
  std::vector<uint8_t> bytes;
  if (text_form) {
    if (!decode_mtef_text(static_cast<const char*>(data), size, &bytes)) return false;
  } else {
    if (size <= 0 || !data) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.assign(p, p + size);
  }
  CMlMtefFallback reader(bytes.data(), static_cast<int>(bytes.size()));
  if (!reader.Convert(out)) {
    out->clear();
    return false;
  }
  return true;
}
}  // namespace

bool convert_mtef_to_qvf(const void* data, int size, bool text_form, std::string* out) {
  // Its warnings name what this conversion left out, nothing before it.
  CMlWarning::GetInstance()->Clear();
  // A failed allocation is a failed conversion like any other; a failed
  // conversion leaves nothing to warn of.
  try {
    if (convert_mtef_to_qvf_unguarded(data, size, text_form, out)) return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  out->clear();
  CMlWarning::GetInstance()->Clear();
  return false;
}

// ---- The reader: frame and shared records ----

bool CMlMtefFallback::Convert(std::string* out) {
  const int version = in_.PeekByte();
  std::string content;
  if ((version >= 1 && version <= 4) || version == 101) {
    ReadHeaderV3();
    if (ReadListV3(content, 0) != 1) return false;
  } else if (version == 5) {
    v5_ = true;
    ReadHeaderV5();
    if (in_.Overrun() || ReadDefinitionsV5() < 0 || ReadListV5(content, 0) != 1) return false;
  } else {
    return false;
  }
  // The settings are the factory ones whatever the equation's preferences
  // say; the content is read first so that every font it defines is listed.
  std::string s = write_information() + factory_settings();
  for (size_t i = 0; i < fonts_.size(); ++i) s += "\\FONT(" + std::to_string(i) + "," + fonts_[i].name + ")" + kLineEnd;
  s += std::string("}") + kLineEnd + "\\CONTENT{" + (content.empty() ? "\\B{}" : content) + "}";
  *out = std::move(s);
  return true;
}

bool CMlMtefFallback::EnterList() {
  if (depth_ >= kMtefFallbackMaxDepth) return false;
  ++depth_;
  return true;
}

std::string CMlMtefFallback::SizeList() const {
  std::string s;
  write_mtef_attributes(s, {}, {}, {true, level_}, {}, {}, {}, {}, {}, {});
  return s;
}

int CMlMtefFallback::ReadSize() {
  const CMlMtefSize s = in_.ReadSize();
  if (in_.Overrun()) return -1;
  if (s.kind == kMtefSizePoints) {
    explicit_size_.kind = kMtefSizePoints;
    explicit_size_.size = s.value / 32;
    explicit_size_.delta = 0;
  } else {
    // A size level beyond the eleven levels has no size.
    if (s.id > 10) return -1;
    explicit_size_.kind = s.kind;
    explicit_size_.size = s.id;
    explicit_size_.delta = s.value / 32;
    if (s.kind == 0 && (s.id == 5 || s.id == 6)) {
      // These two levels are kept as point sizes.
      const float full = length_in_points(ceqn_table::get_default_size(0), 12);
      explicit_size_.size = static_cast<int>(length_in_points(ceqn_table::get_default_size(s.id), full));
      explicit_size_.kind = kMtefSizePoints;
    }
  }
  explicit_size_.set = true;
  return 1;
}

void CMlMtefFallback::ReadTypesize(int tag) {
  level_ = tag - kMtefFull;
  explicit_size_.set = false;
  explicit_size_.size = 0;
  explicit_size_.delta = 0;
}

int CMlMtefFallback::ExplicitPoints() const {
  if (explicit_size_.kind == kMtefSizePoints) return explicit_size_.size;
  const float full = length_in_points(ceqn_table::get_default_size(0), 12);
  return static_cast<int>(length_in_points(ceqn_table::get_default_size(explicit_size_.size), full) +
                          static_cast<float>(explicit_size_.delta));
}

int CMlMtefFallback::ReadLine(std::string& out, int options) {
  if (options == 1) return 1;  // a null line
  if (!EnterList()) return -1;
  SkipNudge(options);
  if (options & 0x02) in_.SkipRuler();
  if (in_.Overrun() || in_.AtEnd()) return -1;
  out += "\\B" + SizeList() + "{";
  const int next = in_.PeekByte();
  if ((v5_ ? next : next & 0x0F) == kMtefEnd) {
    in_.ReadByte();
  } else if (ReadList(out, depth_) != 1) {
    return -1;
  }
  out += "}";
  LeaveList();
  return 1;
}

int CMlMtefFallback::ReadPile(std::string& out, int options) {
  if (!EnterList()) return -1;
  SkipNudge(options);
  const int h = in_.ReadByte(), v = in_.ReadByte();
  if (options & 0x02) in_.SkipRuler();
  if (in_.Overrun()) return -1;
  std::string lines;
  if (ReadList(lines, depth_) != 1) return -1;
  // A pile without lines shows nothing; as "\M(..){}" it could not be read.
  if (!lines.empty()) out += "\\M" + SizeList() + qv::format("(%d,%d){", pile_horizontal(h), vertical_code(v)) + lines + "}";
  LeaveList();
  return 1;
}

int CMlMtefFallback::ReadMatrix(std::string& out, int options) {
  const int depth = depth_;
  if (!EnterList()) return -1;
  SkipNudge(options);
  in_.ReadSignedByte();  // vertical alignment of the whole matrix
  const int j = in_.ReadSignedByte(), k = in_.ReadSignedByte();
  const int rows = in_.ReadSignedByte(), columns = in_.ReadSignedByte();
  if (in_.Overrun() || rows < 0 || rows > kMtefFallbackMaxCells || columns < 0 || columns > kMtefFallbackMaxCells)
    return -1;
  // Partition lines: four 2-bit entries a byte, the lowest bits first.
  std::vector<uint8_t> row_parts((rows + 4) / 4), column_parts((columns + 4) / 4);
  for (uint8_t& b : row_parts) b = in_.ReadByte();
  for (uint8_t& b : column_parts) b = in_.ReadByte();
  if (in_.Overrun()) return -1;
  auto entry = [](const std::vector<uint8_t>& parts, int i) { return (parts[i / 4] >> (2 * (i % 4))) & 3; };
  std::vector<std::string> cells(static_cast<size_t>(rows * columns));
  for (std::string& cell : cells)
    if (ReadRecord(cell) != 1) return -1;
  // The END of the matrix's list: a cell beyond those the header gives has
  // no place in the matrix, and the matrix is refused rather than lose it.
  std::string end;
  if (ReadRecord(end) != 0) return -1;
  depth_ = depth;
  if (rows == 0 || columns == 0) return 1;  // no cell to show
  const int v = vertical_code(k), h = matrix_justification(j);
  out += qv::format("\\T(47,%d,%d,%d,%d){", rows, columns, v, h);
  for (int i = 1; i < rows; ++i)
    if (entry(row_parts, i)) out += qv::format("\\VL(22,%d,0,%d)", i - 1, columns - 1);
  for (int i = 1; i < columns; ++i)
    if (entry(column_parts, i)) out += qv::format("\\HL(23,%d,0,%d)", i - 1, rows - 1);
  for (int c = 0; c < columns; ++c) {
    out += qv::format("\\R(%d,%d){", h, v);
    for (int r = 0; r < rows; ++r) out += cells[static_cast<size_t>(r * columns + c)];
    out += "}";
  }
  out += "}";
  return 1;
}

int CMlMtefFallback::ReadEmbellishments(std::string& text) {
  // The list is a level of nesting of its own: it may hold embellished
  // characters whose lists hold more.
  const int depth = depth_;
  // A character that writes nothing takes its embellishments with it: an
  // arrow or accent over an empty slot would stand for a character that is
  // not there.
  const bool dropped = text.empty();
  if (!EnterList()) return -1;
  bool arrow = false;  // a version 5 arrow template has taken the character
  int wraps = 0;
  for (;;) {
    std::string e;
    const bool outer = in_embellishments_;
    in_embellishments_ = true;
    const int r = ReadRecord(e);
    in_embellishments_ = outer;
    if (r < 0) return -1;
    if (r == 0) {
      if (depth_ != depth + 1) return -1;
      LeaveList();
      return 1;
    }
    // Only an EMBELL record decorates the character: the text of an
    // embellished character in the list is dropped like any other record's,
    // though it may open with an accent too.
    if (dropped || arrow || last_type_ != kMtefEmbell) continue;
    if (v5_ && e.compare(0, 2, "\\T") == 0) {
      std::string wrapped;
      for (char c : e) wrapped += c == '%' ? text : std::string(1, c);
      text = std::move(wrapped);
      arrow = true;
    } else if (e.compare(0, 2, "\\A") == 0) {
      // Each accent nests the character one level deeper, within the bound
      // that the lists around it share.
      if (depth + ++wraps > kMtefFallbackMaxDepth) return -1;
      text = e + "{" + text + "}";
    }
  }
}

// ---- Version 1-4 ----

void CMlMtefFallback::ReadHeaderV3() {
  const int version = in_.ReadByte();
  // Versions 1 and 101 have no platform, product or version bytes.
  if (version != 1 && version != 101) in_.Skip(4);
}

int CMlMtefFallback::ReadListV3(std::string& out, int depth) {
  const ListScope scope(this);
  for (;;) {
    const int r = ReadRecordV3(out);
    if (r < 0) return -1;
    if (r == 0) return depth_ == depth ? 1 : -1;
  }
}

int CMlMtefFallback::ReadRecordV3(std::string& out) {
  if (TooManyRecords()) return -1;
  for (;;) {
    if (in_.Overrun() || in_.AtEnd()) return -1;
    const int type = in_.PeekByte() & 0x0F;
    if (type < kMtefRuler || type > kMtefSubSym) break;
    in_.ReadByte();
    if (type == kMtefRuler) {
      in_.SkipRuler();
    } else if (type == kMtefFontStyleDef) {  // FONT: typeface, style, name
      in_.Skip(2);
      in_.ReadText();
    } else if (type == kMtefSize) {
      if (ReadSize() < 0) return -1;
    } else {
      ReadTypesize(type);
    }
  }
  const int tag = in_.ReadByte();
  const int type = tag & 0x0F, options = tag >> 4;
  const int r = [&] {
    switch (type) {
      case kMtefEnd: return 0;
      case kMtefLine: return ReadLine(out, options);
      case kMtefChar: return ReadCharV3(out, options);
      case kMtefTmpl: return ReadTemplateV3(out, options);
      case kMtefPile: return ReadPile(out, options);
      case kMtefMatrix: return ReadMatrix(out, options);
      case kMtefEmbell: return ReadEmbellV3(out, options);
      default: return -1;
    }
  }();
  // Set after the record's own reading, which reads the records inside it.
  last_type_ = type;
  return r;
}

void CMlMtefFallback::TakeLowSurrogate(int t, uint32_t* code, bool* embellished) {
  const int start = in_.GetPosition();
  const int tag = in_.ReadByte();
  if ((v5_ ? tag : tag & 0x0F) == kMtefChar) {
    const int options = v5_ ? in_.ReadByte() : tag >> 4;
    SkipNudge(options);
    const int face = in_.ReadByte();
    const bool has_value = !(v5_ && (options & 0x20));
    const int low = has_value ? in_.ReadWord() : 0;
    if (v5_ && (options & 0x04)) {
      in_.ReadByte();
    } else if (v5_ && (options & 0x10)) {
      in_.ReadWord();
    }
    if (!in_.Overrun() && has_value && face == t && low >= 0xDC00 && low <= 0xDFFF) {
      *code = 0x10000 + ((*code - 0xD800) << 10) + (low - 0xDC00);
      *embellished = v5_ ? (options & 0x01) : (options & 0x02);
      return;
    }
  }
  in_.SetPosition(start);
}

bool CMlMtefFallback::WideCharacterText(uint32_t code, const std::string& list, const std::string& symbol_list,
                                        std::string* text) {
  // A character of the code page first (the euro sign), as the main
  // reader takes it: QVF's item of a code point reads back as its byte.
  if (UnicodeToCp1252(code) <= 0xFF) {
    *text = "\\u" + list + "(" + std::to_string(code) + ")";
    return true;
  }
  if (code <= 0xFFFF) {
    if (const int id = MlLookupSymbol(static_cast<unsigned short>(code)); id >= 0) {
      *text = "\\S" + symbol_list + "(" + std::to_string(id) + ")";
      return true;
    }
  }
  if (!IsKeepableCodePoint(code)) return false;
  *text = "\\u" + list + "(" + std::to_string(code) + ")";
  return true;
}

bool CMlMtefFallback::CodeSymbolText(uint32_t code, const std::string& list, const std::string& symbol_list,
                                     std::string* text) {
  if (code <= 0xFFFF) {
    if (const int id = MlLookupSymbol(static_cast<unsigned short>(code)); id >= 0) {
      *text = "\\S" + symbol_list + "(" + std::to_string(id) + ")";
      return true;
    }
  }
  if (code > 0x7F) return WideCharacterText(code, list, symbol_list, text);
  *text = "\\C" + list + "(";
  if (mtef_needs_escape(static_cast<int>(code))) *text += '\\';
  *text += static_cast<char>(code);
  *text += ')';
  return true;
}

void CMlMtefFallback::WarnSymbolNotWritten(int position) const {
  if (template_item_) return;
  AddWarning("The Equation was not converted",
             position < 0 ? std::string("Symbol") : "Symbol at font position " + std::to_string(position));
}

void CMlMtefFallback::WarnNotWritten(const char* what) const {
  if (!template_item_) AddWarning("The Equation was not converted", what);
}

void CMlMtefFallback::PlaceInWrappers(const std::string& wrappers, std::string* text) {
  std::string placed;
  for (char c : wrappers) placed += c == kCharacterMark ? *text : std::string(1, c);
  *text = std::move(placed);
}

int CMlMtefFallback::ReadCharV3(std::string& out, int options) {
  SkipNudge(options);
  const int t = in_.ReadByte();
  uint32_t code = in_.ReadWord();
  if (in_.Overrun()) return -1;
  const int c = code & 0xFF;  // the character of a value the code page's bytes hold
  bool embellished = options & 0x02;
  // The typefaces that write their character's value: a value above 0xFF
  // is a character beyond the code page's bytes, and one beyond U+FFFF
  // comes as two records, the high and the low surrogate.
  const bool takes_code = t <= 128 || t == kFaceText || t == kFaceFunction || t == kFaceVariable || t == kFaceNumber;
  std::string wrappers;  // the high half's embellishments, read first
  if (takes_code && code >= 0xD800 && code <= 0xDBFF) {
    if (embellished) {
      wrappers = std::string(1, kCharacterMark);
      if (ReadEmbellishments(wrappers) < 0) return -1;
    }
    embellished = false;
    TakeLowSurrogate(t, &code, &embellished);
  }
  std::string text;
  bool kept = true;
  auto character = [&](int style, bool escape) {
    std::string list;
    // With the automatic style (option 1) the style position stays empty.
    write_mtef_attributes(list, {}, {}, {true, level_}, {style >= 0 && !(options & 0x01), style}, {}, {}, {}, {}, {});
    if (code > 0xFF) {
      kept = WideCharacterText(code, list, SizeList(), &text);
      return;
    }
    text = "\\C" + list + "(";
    if (escape && mtef_needs_escape(c)) text += '\\';
    text += static_cast<char>(c);
    text += ')';
  };
  // A Greek, symbol or extra character: the table's symbol of a font code;
  // a value beyond a font's bytes is the character's code point.
  auto symbol = [&](int id) {
    if (code > 0xFF) {
      kept = CodeSymbolText(code, SizeList(), SizeList(), &text);
    } else if (id >= 0) {
      text = "\\S" + SizeList() + "(" + std::to_string(id) + ")";
    } else {
      WarnSymbolNotWritten(c);
    }
  };
  if (t <= 128) {
    character(-1, false);
  } else {
    switch (t) {
      case kFaceText: character(kQvfText, true); break;
      case kFaceFunction: character(kQvfFunction, false); break;
      case kFaceVariable: character(kQvfVariable, false); break;
      case kFaceNumber: character(kQvfNumber, false); break;
      case kFaceLowerGreek:
      case kFaceUpperGreek: symbol(MtefGreekSymbol(c)); break;
      case kFaceSymbol:
      case kFaceExtra: symbol(MtefSymbolV3(c)); break;
      case kFaceExpanding: {
        const int id = MtefExpandingV3(c);
        if (id < 0) return -1;
        text = "\\V(" + std::to_string(id) + ")";
        break;
      }
      case kFaceAlignment: text = "&"; break;
      case kFaceSpace: {
        const int kind = MtefSpaceV3(c);
        if (kind >= 0) {
          text = "\\SP(" + std::to_string(kind) + ")";
        } else {
          WarnNotWritten("Space");
        }
        break;
      }
      case kFaceV3Silent: break;  // nothing is made of it, and nothing is said
      default: WarnNotWritten("Character"); break;  // nothing is written for the other typefaces
    }
  }
  if (!kept) return -1;
  if (embellished && ReadEmbellishments(text) < 0) return -1;
  if (!wrappers.empty() && !text.empty()) PlaceInWrappers(wrappers, &text);
  out += text;
  return 1;
}

int CMlMtefFallback::ReadEmbellV3(std::string& out, int options) {
  if (!EnterList()) return -1;
  SkipNudge(options);
  const int type = in_.ReadByte();
  if (in_.Overrun()) return -1;
  out += StandaloneAware(MtefAccentText(type));
  LeaveList();
  return 1;
}

std::string CMlMtefFallback::StandaloneAware(std::string text) const {
  if (in_embellishments_ || text.empty()) return text;
  // An embellishment outside a character's list decorates nothing: the
  // accent gets an empty base, and an arrow template an empty box.
  if (text.compare(0, 2, "\\A") == 0) return text + "{}";
  std::string filled;
  for (char c : text)
    if (c != '%') filled += c;
  return filled;
}
