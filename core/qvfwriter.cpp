/*
 * Turns an equation document into text made of an information section, a settings block and a
 * content section. The content is generated before the settings although it lands after them:
 * writing a node's attributes enters its font face in a shared table, and the settings then list
 * the faces found there. That table is global, so the document writers empty it before they start,
 * and those that write content empty it again at the end. Nodes are written by a walk in which
 * each call returns the next node to write. Finished settings blocks and number forms are
 * remembered per thread.
 */
#include "core/qvfwriter.h"

#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "core/element.h"
#include "core/gaps.h"
#include "core/spacings.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/processstate.h"
#include "platform/threadcache.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace {
// Hash buckets of faces, each a singly linked chain. The nodes are owned here and freed only by
// reset_font_table().
ceqn_export_mgr::font_t* g_fonts[100] = {};
// Ids run from 0 in order of first use, so this is also the number of faces held, and 0 means an
// empty table.
int32_t g_next_font_id = 0;

const char kCR[] = "\r";

void put(mystring& out, const std::string& s) { out.append_bytes(s.data(), static_cast<uint32_t>(s.size())); }

// The characters that have a role in the format's own syntax and so need a backslash inside a
// name.
bool special(char c) {
  switch (c) {
    case '(': case ')': case ',': case '[': case '\\': case ']': case '{': case '}': return true;
    default: return false;
  }
}

// Runs from the last character to the first and wraps as unsigned. For "ab" it gives 98 * 31 + 97
// = 3135, which font_id() puts in bucket 35.
uint32_t face_hash(const mystring& face) {
  uint32_t h = 0;
  for (uint32_t i = face.length(); i-- > 0;) h = h * 31u + static_cast<unsigned char>(face.data()[i]);
  return h;
}

// The shortest of the forms `first`, then "%.Ng" for growing N, that reads
// back as exactly `v` and has no exponent.
std::string exact_float(float v, const char* first) {
  // The text is compared after narrowing to float, so 0.1f is accepted as "0.1" although the
  // double 0.1 is another number.
  auto reads_back = [v](const std::string& s) {
    return s.find_first_of("eE") == std::string::npos && static_cast<float>(qv::parse_double(s.c_str())) == v;
  };
  std::string s = qv::format(first, static_cast<double>(v));
  if (reads_back(s)) return s;
  // N counts decimals in fixed notation, so no exponent can turn up. 1234567 comes out of "%g" as
  // "1.23457e+06", is refused, and is found here with no decimals as "1234567". The smallest
  // floats are near 1e-45, which 60 decimals can still show.
  for (int digits = 0; digits <= 60; ++digits) {
    s = qv::format("%.*f", digits, static_cast<double>(v));
    if (reads_back(s)) return s;
  }
  // A NaN ends here, since it equals nothing, itself included.
  return qv::format("%f", static_cast<double>(v));
}

// Entry p is the memory index of the style at file position p. Memory styles 10 and 21 sit at file
// positions 30 and 31, and those between move up to close the gaps. Each index must occur exactly
// once, or the two reorderings below would stop being inverses.
const int kFileOrder[kStyleCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17,
                            18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 10, 21, 32};
}  // namespace

// Works through a copy, because moving entries in place would overwrite styles still to be read.
void styles_to_file_order(ceqn_style* styles) {
  ceqn_style tmp[kStyleCount];
  for (int p = 0; p < kStyleCount; ++p) tmp[p] = styles[kFileOrder[p]];
  for (int p = 0; p < kStyleCount; ++p) styles[p] = tmp[p];
}

// A position outside the table is handed back unchanged, so callers may pass an index read from a
// file.
int32_t style_index_of_file_position(int32_t p) { return p >= 0 && p < kStyleCount ? kFileOrder[p] : p; }

// The inverse of styles_to_file_order(): the table now indexes the target instead of the source.
void styles_to_memory_order(ceqn_style* styles) {
  ceqn_style tmp[kStyleCount];
  for (int p = 0; p < kStyleCount; ++p) tmp[kFileOrder[p]] = styles[p];
  for (int p = 0; p < kStyleCount; ++p) styles[p] = tmp[p];
}

// Ids given out earlier mean nothing after this call, so it must not run between writing a content
// and writing the settings that go with it.
void ceqn_export_mgr::reset_font_table() {
  // Every face entered took an id: with none taken the table is empty (a
  // content without font attributes, the usual case) and nothing is walked.
  if (g_next_font_id == 0) return;
  // Taken by reference, so the walk leaves each bucket null and the table ready for use.
  for (font_t*& head : g_fonts) {
    while (head) {
      font_t* next = head->next;
      delete head;
      head = next;
    }
  }
  g_next_font_id = 0;
}

// Finds the id of a face, entering the face on first sight. A new face goes to the front of its
// chain, so a walk over the buckets does not meet the ids in ascending order.
int32_t ceqn_export_mgr::font_id(const mystring& face) {
  const uint32_t h = face_hash(face);
  font_t*& head = g_fonts[h % 100];
  // The full hash is compared first, which spares most string comparisons between faces that
  // merely share a bucket.
  for (font_t* f = head; f; f = f->next)
    if (static_cast<uint32_t>(f->hash) == h && f->face == face) return f->id;
  head = new font_t{static_cast<int32_t>(h), g_next_font_id, face, head};
  return g_next_font_id++;
}

// Stops at the first zero byte even if the string's length goes further. "a(b)" becomes "a\(b\)".
void ceqn_export_mgr::append_escaped(mystring& out, const mystring& name) {
  for (uint32_t i = 0; i < name.length(); ++i) {
    const char c = name.data()[i];
    if (c == 0) break;
    if (special(c)) out.append_char('\\');
    out.append_char(c);
  }
}

// Every settings block writes the same few hundred sizes and spacings, and
// finding a value's shortest exact form takes several formatting and
// parsing rounds: the forms already found are kept (per thread, as writes
// may run on more than one). A value's form depends on its bits and on the
// first form tried only.
static const std::string& memo_exact_float(float v, bool point_size) {
  struct Hash {
    size_t operator()(uint64_t k) const { return static_cast<size_t>(k * 0x9E3779B97F4A7C15ull >> 17); }
  };
  // The reference returned points into this map. It survives later insertions but not the clear()
  // below, so a caller has to use it before asking for another value.
  thread_local qv::ThreadCache<std::unordered_map<uint64_t, std::string, Hash>> kept;
  std::unordered_map<uint64_t, std::string, Hash>& memo = kept.get();
  uint32_t bits = 0;
  // The key uses the bit pattern, not the value: 0 and -0 compare equal but print differently, and
  // a NaN could never be found by comparison.
  std::memcpy(&bits, &v, sizeof bits);
  // Bit 32 keeps the two first forms apart, as the same float may print differently under each.
  const uint64_t key = (static_cast<uint64_t>(point_size) << 32) | bits;
  auto it = memo.find(key);
  if (it != memo.end()) return it->second;
  // Values read from files can be anything: the memo stays small.
  if (memo.size() >= 4096) memo.clear();
  return memo.emplace(key, exact_float(v, point_size ? "%03.3g" : "%g")).first->second;
}

// The first form pads with zeros to three characters, so 12 is written as "012" while 10.5 stays
// "10.5".
void ceqn_export_mgr::append_point_size(mystring& out, float v) { put(out, memo_exact_float(v, true)); }
// Writes a float in its shortest exact form, with a direct path for whole numbers that skips the
// memo.
void ceqn_export_mgr::append_value(mystring& out, float v) {
  // Whole numbers, the common case, print the same under "%g". The range
  // is checked before the conversion: a value from a file can be any float.
  if (v > -1e6f && v < 1e6f && v == static_cast<float>(static_cast<int32_t>(v)) && !(v == 0 && std::signbit(v))) {
    out.append_int(static_cast<int32_t>(v));
    return;
  }
  put(out, memo_exact_float(v, false));
}

namespace {
// An int as printf's "%<width>d" (pad ' ') or "%0<width>d" (pad '0')
// writes it, at `at`; returns the end.
char* put_int(char* at, int v, int width, char pad) {
  char digits[12];
  int n = 0;
  // Negated as unsigned, because the lowest int has no positive counterpart.
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  // The sign counts towards the width. Blanks go before it and zeros after it, so -5 at width 4
  // gives "  -5" or "-005".
  const int len = n + (v < 0);
  if (pad != '0')
    for (int i = len; i < width; ++i) *at++ = ' ';
  if (v < 0) *at++ = '-';
  if (pad == '0')
    for (int i = len; i < width; ++i) *at++ = '0';
  while (n) *at++ = digits[--n];
  return at;
}

void put_literal(mystring& out, std::string_view s) { out.append_bytes(s.data(), static_cast<uint32_t>(s.size())); }
}  // namespace

// Accepts a null document, which gets the default title just as an untitled one does.
bool ceqn_export_mgr::write_information(ceqn* doc, mystring& out) {
  // Every document written has this section: it is put in a few pieces,
  // the date's numbers written as "%d, %d, %4d, %02d:%02d:%02d" gives them.
  put_literal(out, "\\INFORMATION\r{\r\\CREATOR(Quillvane Win v8.32)\r\\TITLE(");
  if (doc && !doc->title.empty()) append_escaped(out, doc->title);
  else put_literal(out, "Quillvane Document");
  put_literal(out, ")\r\\VERSION(5, 7, 0)\r\\DATE(");
  const std::time_t now = qv::host().now();
  std::tm tm{};
  // These values stay if the local time can't be had, and the date then reads "0, 0,    0,
  // -1:-1:-1".
  int month = 0, day = 0, year = 0, hour = -1, minute = -1, second = -1;
  if (localtime_r(&now, &tm)) {
    month = tm.tm_mon + 1, day = tm.tm_mday, year = tm.tm_year + 1900;
    hour = tm.tm_hour, minute = tm.tm_min, second = tm.tm_sec;
  }
  // Six ints of at most 11 characters and 8 characters of separators make 74, so the buffer can't
  // overflow.
  char date[96];
  char* at = put_int(date, month, 0, ' ');
  *at++ = ',', *at++ = ' ';
  at = put_int(at, day, 0, ' ');
  *at++ = ',', *at++ = ' ';
  at = put_int(at, year, 4, ' ');
  *at++ = ',', *at++ = ' ';
  at = put_int(at, hour, 2, '0');
  *at++ = ':';
  at = put_int(at, minute, 2, '0');
  *at++ = ':';
  at = put_int(at, second, 2, '0');
  out.append_bytes(date, static_cast<uint32_t>(at - date));
  put_literal(out, ")\r\\EXPLAIN()\r}\r\r");
  return true;
}

namespace {
// Goes over the colours twice, so the \CLR lines come first as one group and the \COLOR lines
// follow. The second group gives red, green and blue as fractions of 1, so 255 becomes 1.000000.
void write_color_lines(ceqn* doc, mystring& out) {
  for (uint32_t i = 0; i < doc->colors.count(); ++i) {
    color_unit_t c;
    doc->colors.get(i, &c);
    put(out, qv::format("\\CLR(%d,", c.id));
    // The name is a fixed array that may be full without a terminator, so the length is bounded by
    // its size.
    ceqn_export_mgr::append_escaped(out, mystring(c.name, static_cast<uint32_t>(strnlen(c.name, sizeof c.name))));
    put(out, qv::format(",%d,%d,%d,%d,%d,%d,%2.1f,%d)", c.model, c.flag, c.c1, c.c2, c.c3, c.c4,
                        static_cast<double>(c.tint), c.extra));
    out += kCR;
  }
  for (uint32_t i = 0; i < doc->colors.count(); ++i) {
    color_unit_t c;
    doc->colors.get(i, &c);
    put(out, qv::format("\\COLOR(%d,", c.id));
    ceqn_export_mgr::append_escaped(out, mystring(c.name, static_cast<uint32_t>(strnlen(c.name, sizeof c.name))));
    put(out, qv::format(",%f,%f,%f,%2.1f)", GetRValue(c.rgb) / 255.0, GetGValue(c.rgb) / 255.0,
                        GetBValue(c.rgb) / 255.0, static_cast<double>(c.tint)));
    out += kCR;
  }
}

// The point count leads the line and tells how many x,y pairs follow the three measures. The key
// comes without its parenthesis, which the format adds.
void write_arrow(mystring& out, const char* key, const ceqn_glyph& g) {
  put(out, qv::format("%s(%d,%d,%d,%d", key, static_cast<int>(g.points.count()), g.shaft, g.width, g.height));
  for (uint32_t i = 0; i < g.points.count(); ++i) {
    const mypoint p = g.point(i);
    put(out, qv::format(",%d,%d", p.x, p.y));
  }
  out += ")";
  out += kCR;
}
}  // namespace

namespace {
// Everything a settings block is made from, as bytes: two documents with
// the same key write the same block.
class settings_key {
 public:
  void add(const void* p, size_t n) { key_.append(static_cast<const char*>(p), n); }
  // Values go in as raw bytes of a fixed width, so they need no separators.
  template <class T>
  void add(T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    add(&v, sizeof v);
  }
  // The length goes first. Without it "ab" then "c" would give the same bytes as "a" then "bc".
  void add_text(const char* p, size_t n) {
    add(static_cast<uint64_t>(n));
    add(p, n);
  }
  void add_text(const mystring& s) { add_text(s.data(), s.length()); }
  void add_glyph(const ceqn_glyph& g) {
    add(g.points.count());
    add(g.shaft);
    add(g.width);
    add(g.height);
    for (uint32_t i = 0; i < g.points.count(); ++i) {
      const mypoint pt = g.point(i);
      add(pt.x);
      add(pt.y);
    }
  }
  // Open to change, so that the caller can reserve room and finally move the bytes out.
  std::string& str() { return key_; }

 private:
  std::string key_;
};

// Whatever write_settings_text() prints has to be added here as well. A value printed but left out
// of the key would let write_settings() return an old block for a document that differs in it.
std::string make_settings_key(ceqn* doc, bool compact, const std::string& style_set) {
  settings_key k;
  k.str().reserve(4096);
  k.add(compact);
  k.add_text(style_set.data(), style_set.size());
  for (const ceqn_style& s : doc->styles) {
    k.add_text(s.family);
    k.add(s.bits);
  }
  for (const cunit& u : doc->sizes) {
    k.add(u.unit);
    k.add(u.value);
  }
  for (const cunit& u : doc->spacings) {
    k.add(u.unit);
    k.add(u.value);
  }
  k.add(&doc->gap, sizeof doc->gap);
  for (int i = 0; i < 5; ++i) k.add(ceqn_table::get_root_constant(i));
  for (const mystring& f : doc->font_families) k.add_text(f);
  k.add_glyph(doc->arrow_left);
  k.add_glyph(doc->arrow_right);
  // Follows the same bucket and chain order as write_font_lines(), since that order shows in the
  // text too.
  for (ceqn_export_mgr::font_t* head : g_fonts) {
    for (ceqn_export_mgr::font_t* f = head; f; f = f->next) {
      k.add(f->id);
      k.add_text(f->face);
    }
  }
  k.add(doc->colors.count());
  for (uint32_t i = 0; i < doc->colors.count(); ++i) {
    color_unit_t c;
    doc->colors.get(i, &c);
    k.add(c.id);
    k.add_text(c.name, strnlen(c.name, sizeof c.name));
    k.add(c.rgb);
    k.add(c.model);
    k.add(c.flag);
    k.add(c.c1);
    k.add(c.c2);
    k.add(c.c3);
    k.add(c.c4);
    k.add(c.tint);
    k.add(c.extra);
  }
  k.add(doc->bkcolor);
  k.add(doc->sum_style);
  k.add(doc->int_style);
  // This one belongs to the application, not the document, yet the block prints it.
  k.add(qv::app_settings().s_ins_baseline);
  return std::move(k.str());
}
}  // namespace

// Every copy, export and conversion of an equation writes a settings block,
// nearly always one of a few (the defaults with the fonts the equation
// names): the last blocks written are kept with what they were made from,
// most recent first, and written again when a document would make the same.
bool ceqn_export_mgr::write_settings(ceqn* doc, mystring& out) {
  struct written {
    std::string key, text;
  };
  constexpr size_t kKept = 16;
  // A block of many colours is written as it is, neither looked up nor
  // kept: its key and its text would each cost as much as the block.
  constexpr uint32_t kKeptColorsMax = 1000;
  thread_local qv::ThreadCache<std::list<written>> kept_blocks;
  std::list<written>& kept = kept_blocks.get();
  // Both are read once and passed on, so the key and the text are made from the same values.
  const bool compact = qv::compact_settings_format();
  const std::string style_set = qv::current_style_set_name();
  if (doc->colors.count() > kKeptColorsMax) return write_settings_text(doc, out, compact, style_set);
  // The key takes in the font table as it stands now, so the content has to be written before
  // this.
  std::string key = make_settings_key(doc, compact, style_set);
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->key != key) continue;
    put(out, it->text);
    // Moves the list node to the front without copying its strings.
    kept.splice(kept.begin(), kept, it);
    return true;
  }
  // Built in a string of its own, because `out` may already hold an information section that must
  // not be kept with the block.
  mystring text;
  write_settings_text(doc, text, compact, style_set);
  out.append_string(text);
  kept.push_front(written{std::move(key), std::string(text.data(), text.length())});
  if (kept.size() > kKept) kept.pop_back();
  return true;
}

// The font lines sit between two parts that don't depend on the font table. That lets
// write_document_with_settings() supply ready text for both and generate only the middle.
bool ceqn_export_mgr::write_settings_text(ceqn* doc, mystring& out, bool compact, const std::string& style_set) {
  write_settings_head(doc, out, compact, style_set);
  write_font_lines(out);
  write_settings_tail(doc, out);
  return true;
}

// Opens the brace that write_settings_tail() closes, so the two belong together.
void ceqn_export_mgr::write_settings_head(ceqn* doc, mystring& out, bool compact, const std::string& style_set) {
  out += "\\SETTING";
  out += kCR;
  out += "{";
  out += kCR;
  out += "\\SSNAME(";
  append_escaped(out, mystring(style_set));
  out += ")";
  out += kCR;
  // The style lines keep the order of the files; the document is not changed.
  ceqn_style styles[kStyleCount];
  for (int i = 0; i < kStyleCount; ++i) styles[i] = doc->styles[i];
  styles_to_file_order(styles);
  for (int i = 0; i < kStyleCount; ++i) {
    // Settings are written with every copy and export of an equation: the
    // lines are put together without the general formatter.
    out += compact ? "\\st(" : "\\STYLE(";
    out.append_int(i);
    out += ",";
    append_escaped(out, styles[i].family);
    out += ", ";
    out.append_int(styles[i].bits);
    out += ")";
    out += kCR;
  }
  // "\\SIZE(index,unit,value)" a size, "\\SPACING(...)" a layout parameter.
  auto put_lengths = [&](const char* keyword, const cunit* lengths, int count) {
    for (int i = 0; i < count; ++i) {
      out += keyword;
      out.append_int(i);
      out += ",";
      out.append_int(lengths[i].unit);
      out += ",";
      append_value(out, lengths[i].value);
      out += ")";
      out += kCR;
    }
  };
  put_lengths(compact ? "\\sz(" : "\\SIZE(", doc->sizes, kLevelCount);
  put_lengths(compact ? "\\sp(" : "\\SPACING(", doc->spacings, kSpacingCount);
  for (int r = 0; r < kGapRows; ++r) {
    out += "\\GAP(";
    out.append_int(r);
    for (int c = 0; c < kGapColumns; ++c) {
      out += ",";
      out.append_int(doc->gap[r][c]);
    }
    out += ")";
    out += kCR;
  }
  out += "\\ROOT(";
  for (int i = 0; i < 5; ++i) {
    if (i) out += ",";
    put(out, qv::format("%.4g", static_cast<double>(ceqn_table::get_root_constant(i))));
  }
  out += ")";
  out += kCR;
  for (int s = 0; s < 16; ++s) {
    out += compact ? "\\mf(" : "\\QVFONTS(";
    out.append_int(s);
    out += ",";
    append_escaped(out, doc->font_families[s]);
    out += ")";
    out += kCR;
  }
  write_arrow(out, "\\al", doc->arrow_left);
  write_arrow(out, "\\ar", doc->arrow_right);
}

// Each line carries its id, so the lines may come in bucket order. An empty table writes nothing.
void ceqn_export_mgr::write_font_lines(mystring& out) {
  if (g_next_font_id == 0) return;
  for (font_t* head : g_fonts) {
    for (font_t* f = head; f; f = f->next) {
      out += "\\FONT(";
      out.append_int(f->id);
      out += ",";
      append_escaped(out, f->face);
      out += ")";
      out += kCR;
    }
  }
}

void ceqn_export_mgr::write_settings_tail(ceqn* doc, mystring& out) {
  write_color_lines(doc, out);
  put(out, qv::format("\\BKCLR(%d)", doc->bkcolor));
  out += kCR;
  put(out, qv::format("\\SUM(%d)", doc->sum_style));
  out += kCR;
  put(out, qv::format("\\INT(%d)", doc->int_style));
  out += kCR;
  put(out, qv::format("\\SHOWBASE(%d)", qv::app_settings().s_ins_baseline));
  out += kCR;
  out += "}";
  out += kCR;
}

// A null document gives a null root, and so an empty but complete section.
bool ceqn_export_mgr::write_content(ceqn* doc, mystring& out) {
  return write_content_of(doc, doc ? doc->root : nullptr, out);
}

bool ceqn_export_mgr::write_content_of(ceqn* doc, ceq* root, mystring& out) {
  out += "\\CONTENT";
  out += kCR;
  out += "{";
  out += kCR;
  // Only a box or a multibox can be the root. Anything else leaves the braces empty.
  if (root && (root->kind == kNodeBox || root->kind == kNodeMultibox)) write_node(doc, out, root, nullptr);
  out += kCR;
  out += "}";
  out += kCR;
  return true;
}

namespace {
// A whole document: the content is written first (it fills the font table
// the settings name), then put after the information and the settings.
template <class WriteSettings>
bool write_whole_document(ceqn* doc, mystring& out, WriteSettings write_settings) {
  // Ids must start from 0 for this document, whatever an earlier write left in the table.
  ceqn_export_mgr::reset_font_table();
  out.clear();
  // Held apart from `out`, because the settings must precede it in the text but can't be written
  // until it is finished.
  mystring content;
  try {
    ceqn_export_mgr::write_information(doc, out);
    ceqn_export_mgr::write_content(doc, content);
    write_settings(content);
  } catch (...) {
    ceqn_export_mgr::reset_font_table();
    throw;
  }
  out.append_string(content);
  ceqn_export_mgr::reset_font_table();
  return true;
}
}  // namespace

// The callback has no use for the content's text: by the time it runs, the content has already
// filled the font table.
bool ceqn_export_mgr::write_document(ceqn* doc, mystring& out) {
  return write_whole_document(doc, out, [&](const mystring&) { write_settings(doc, out); });
}

// `head` has to open the settings block and `tail` has to close it. Only the font lines between
// them are generated here.
bool ceqn_export_mgr::write_document_with_settings(ceqn* doc, mystring& out, const std::string& head,
                                                   const std::string& tail) {
  return write_whole_document(doc, out, [&](const mystring& content) {
    // The text grows once, not line by line.
    out.reserve(static_cast<uint32_t>(head.size() + tail.size() + content.length() + 256));
    put(out, head);
    write_font_lines(out);
    put(out, tail);
  });
}

// No content is written after the reset, so the font table is empty and the block has no \FONT
// lines.
bool ceqn_export_mgr::write_settings_document(ceqn* doc, mystring& out) {
  reset_font_table();
  out.clear();
  write_information(doc, out);
  write_settings(doc, out);
  return true;
}

// Writes a cut-down settings block that holds just the colours and the background colour.
bool ceqn_export_mgr::write_color_document(ceqn* doc, mystring& out) {
  reset_font_table();
  out.clear();
  write_information(doc, out);
  out += "\\SETTING";
  out += kCR;
  out += "{";
  out += kCR;
  write_color_lines(doc, out);
  put(out, qv::format("\\BKCLR(%d)", doc->bkcolor));
  out += kCR;
  out += "}";
  out += kCR;
  out += kCR;
  return true;
}

// Writes a node's bracketed list and returns whether there was one. The fields go by position: x
// and y nudge, size level, style, spacing class, font id, point size, style bits, colour, frame,
// background. A missing one stays blank between its commas, so a nudge of 2 alone gives
// "[2,,,,,,,,,]". `mask` names the flag bits the caller wants; nudge and colour are written
// whatever it holds.
bool ceqn_export_mgr::write_attributes(ceqn* doc, mystring& out, ceq* n, uint32_t mask) {
  (void)doc;
  if (!n) return false;
  const bool plain = (n->flags & mask) == 0 && n->nudge.is_zero() &&
                     ((n->kind == kNodeBox && n->bkcolor == 0) ||
                      (n->kind == kNodeTemplate && n->id == kTemplateBox && n->bkcolor == 0) || n->color == 0);
  if (plain) return false;
  // A field needs both the caller's leave and the node's own flag.
  auto has = [&](uint32_t bit) { return (mask & bit) && (n->flags & bit); };
  // A stretchy symbol keeps only the bold bit of its style bits, and none
  // when that is clear: what it would lose is not written.
  const bool variable = n->kind == kNodeVariable;
  const bool style_bits = has(0x40) && (!variable || (n->glyph.read().style & 1));
  // Background values 0 and 1 are not written.
  const bool background = (mask & 0x400000) && n->bkcolor > 1;
  int frame = 0;
  if (n->kind == kNodeBox && (mask & 0x3C0000)) {
    // Flag bits 18 and 19 give 0 to 3, and a rule adds 4 or 8, the first winning if both are set.
    // Bit 18 with the line rule makes 1 + 4 = 5.
    frame = static_cast<int>((n->flags >> 18) & 3);
    if (n->flags & kCeqRuleLine) frame += 4;
    else if (n->flags & kCeqRuleWidest) frame += 8;
  }
  // The reader takes a blank field as absent: a list of blanks alone (a
  // colour flag without a colour, say) would read back as no list at all,
  // so none is written.
  if (n->nudge.is_zero() && !has(0x2) && !has(0x4) && !has(0x8) && !has(0x10) && !has(0x20) && !style_bits &&
      !n->color && !frame && !background)
    return false;
  out += "[";
  if (n->nudge.x) out.append_int(n->nudge.x);
  out += ",";
  if (n->nudge.y) out.append_int(n->nudge.y);
  out += ",";
  if (has(0x2)) out.append_int(n->kind == kNodeIntegral ? n->effective_size_level() : n->size_level);
  out += ",";
  if (has(0x4)) out.append_int(n->style);
  out += ",";
  if (has(0x8)) out.append_int(n->spacing_class);
  out += ",";
  // This call may enter the face in the font table, which is why content has to be written before
  // settings.
  if (has(0x10)) out.append_int(font_id(n->glyph.read().face));
  out += ",";
  if (has(0x20)) append_point_size(out, n->glyph.read().size);
  out += ",";
  // Style bits are written doubled, so 5 becomes 10, and 1 stands for bits that are all clear. A
  // variable reaches this point only with its bold bit set, and 1 doubled is 2.
  if (style_bits) out.append_int(variable ? 2 : (n->glyph.read().style & 0x1F) ? (n->glyph.read().style & 0x1F) * 2 : 1);
  out += ",";
  if (n->color) out.append_int(n->color);
  out += ",";
  // A box given frame bits in the mask gets both closing fields even if they are blank. Other
  // nodes add them only for a background, with a comma of their own for the blank frame, so the
  // background keeps its place.
  if (n->kind == kNodeBox && (mask & 0x3C0000)) {
    if (frame) out.append_int(frame);
    out += ",";
    if (background) out.append_int(n->bkcolor);
  } else if (background) {
    put(out, qv::format(",%d", n->bkcolor));
  }
  out += "]";
  return true;
}

// The mask admits just the size level. An id without an element leaves the bare tag and its
// attributes, and the walk goes on to the sibling.
ceq* ceqn_export_mgr::write_template_node(ceqn* doc, mystring& out, ceq* n) {
  out += "\\T";
  write_attributes(doc, out, n, 0x2);
  ceqn_element* e = get_template_element(n->id);
  return e ? e->write(doc, out, n) : n->next;
}

// The mask admits the size level, point size, style bits and background.
ceq* ceqn_export_mgr::write_variable_node(ceqn* doc, mystring& out, ceq* n) {
  out += "\\V";
  write_attributes(doc, out, n, 0x400862);
  ceqn_element* e = get_variable_element(n->id);
  return e ? e->write(doc, out, n) : n->next;
}

// Writes one node, or a run of characters, and returns the node to go on from, null meaning the
// end. `stop` is the last node wanted, or null to go on to the end of the list.
ceq* ceqn_export_mgr::write_node(ceqn* doc, mystring& out, ceq* n, ceq* stop) {
  if (!n) return nullptr;
  ceq* next;
  switch (n->kind) {
    case kNodeChar: {
      ceqn_element* e = get_kind_element(kNodeChar);
      // A run can take in several nodes, so it is given `stop` and must end there itself. Its
      // result skips the check at the bottom.
      return e ? e->write_run(doc, out, n, stop) : nullptr;
    }
    case kNodeTemplate:
      next = write_template_node(doc, out, n);
      break;
    case kNodeVariable:
      next = write_variable_node(doc, out, n);
      break;
    default: {
      ceqn_element* e = get_kind_element(n->kind);
      // A kind without an element ends the walk, so the siblings after it are not written.
      if (!e) return nullptr;
      next = e->write(doc, out, n);
      break;
    }
  }
  // The node after `stop` being next means that `stop` has just been written.
  if (stop && next == stop->next) return nullptr;
  return next;
}

void ceqn_export_mgr::write_children(ceqn* doc, mystring& out, ceq* n) {
  if (!n) return;
  // Moves on by the returned node, not by the child's own link, because one call may have written
  // several children.
  for (ceq* c = n->child; c;) c = write_node(doc, out, c, nullptr);
}

namespace {
// Both ends are included. `last` must be `first` or a later sibling, otherwise the walk runs on to
// the end of the list.
void write_range(ceqn* doc, mystring& out, ceq* first, ceq* last) {
  for (ceq* n = first; n;) n = ceqn_export_mgr::write_node(doc, out, n, last);
}

// Gives part of a box the attributes of the whole one. If either end is null, the braces stay
// empty.
void write_box_part(ceqn* doc, mystring& out, ceq* box, ceq* first, ceq* last) {
  out += "\\B";
  ceqn_export_mgr::write_attributes(doc, out, box, 0x7C0802);
  out += "{";
  if (first && last) write_range(doc, out, first, last);
  out += "}";
}
}  // namespace

// Writes the selected part as a document of its own. Unlike write_document() it appends to `out`,
// and it returns false before touching it when there is nothing to write.
bool ceqn_export_mgr::write_selection(ceqn_editor_state* ed, mystring& out) {
  if (!ed || ed->block_mode == 0) return false;
  ceq* cp = ed->caret_node ? ed->caret_node->parent : nullptr;
  if (ed->block_mode == 1 && cp && (cp->kind == kNodeTemplate || cp->kind == kNodeChar)) return false;
  ceq* sb = ed->sel_start_box;
  ceq* eb = ed->sel_end_box;
  if (!sb || !eb) return false;
  if (sb == eb && !sb->child) return false;

  reset_font_table();
  mystring content;
  content += "\\CONTENT";
  content += kCR;
  content += "{";
  content += kCR;
  try {
    if (sb->kind == kNodeMultibox) {
      write_node(ed, content, sb, nullptr);
    } else if (sb == eb) {
      // A selection end is the node it comes after, and null means the start of the box.
      ceq* s = ed->sel_start_node;
      ceq* e = ed->sel_end_node;
      ceq* first = nullptr;
      ceq* last = nullptr;
      // Two null ends select the whole box.
      if (!s && !e) {
        first = sb->child;
        last = last_sibling(sb->child);
      } else if (!s || !e) {
        // With one end at the start of the box, the selection runs from the first child up to and
        // including the other end.
        first = sb->child;
        last = s ? s : e;
      } else if (s->box.left != e->box.left) {
        ceq* open = s->box.left < e->box.left ? s : e;
        ceq* other = open == s ? e : s;
        first = open->next;
        last = other;
      }
      write_box_part(ed, content, sb, first, last);
    } else {
      // The selection spans several lines. The box with the smaller top goes first, and `b` and
      // `e` are the selection ends inside the upper and the lower box.
      ceq* up = sb->box.top <= eb->box.top ? sb : eb;
      ceq* down = up == sb ? eb : sb;
      ceq* b = up == sb ? ed->sel_start_node : ed->sel_end_node;
      ceq* e = down == eb ? ed->sel_end_node : ed->sel_start_node;
      int n = up->child ? 1 : 0;
      for (ceq* x = up->next; x && x != down; x = x->next) ++n;
      const bool wrap = n + (e ? 1 : 0) >= 2;
      ceq* parent = up->parent;
      if (wrap) {
        content += "\\M";
        write_attributes(ed, content, parent, 0x2);
        const cinfo_multibox* mi = node_info<cinfo_multibox>(parent);
        put(content, qv::format("(%d,%d){", mi ? mi->line_align : 0, mi ? mi->align_extra : 0));
      }
      // The upper line is written from behind its selection end to its last child, or whole if
      // that end is null.
      if (up->child) write_box_part(ed, content, up, b ? b->next : up->child, last_sibling(up->child));
      for (ceq* x = up->next; x && x != down; x = x->next) write_node(ed, content, x, nullptr);
      // The lower line is written from its first child up to its selection end.
      if (e) write_box_part(ed, content, down, down->child, e);
      if (wrap) content += "}";
    }
    content += "}";
    content += kCR;
    // Comes after the content, whose faces the settings have to list.
    write_information(ed, out);
    write_settings(ed, out);
  } catch (...) {
    reset_font_table();
    throw;
  }
  out.append_string(content);
  reset_font_table();
  return true;
}

namespace {
// Hands the reset function to the process-wide state reset, so the faces and the id counter can be
// cleared along with other state.
const qv::ProcessStateReset kReset(qv::StateLayer::Core, "the QVF writer's font table", ceqn_export_mgr::reset_font_table);
}  // namespace
