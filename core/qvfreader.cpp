#include "core/qvfreader.h"

#include "core/blob.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/autostyle.h"
#include "core/qvfwriter.h"
#include "core/element.h"
#include "platform/appsettings.h"
#include "platform/qvflimits.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/uihelpers.h"
#include "platform/processstate.h"
#include "platform/threadcache.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstring>
#include <string_view>
#include <new>

bool qvf_quiet_read = false;

namespace {
[[noreturn]] void fail(unsigned code) { throw code; }

// Content nodes built by the read in progress.
int64_t& g_nodes_read = qv::qvf_nodes_read();

void count_nodes(int64_t n) {
  g_nodes_read += n;
  if (g_nodes_read > qv::max_qvf_nodes()) fail(kQvErrTooLarge);
}

bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool special(unsigned char c) {
  switch (c) {
    case '(': case ')': case ',': case '[': case '\\': case ']': case '{': case '}': return true;
    default: return false;
  }
}
bool ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool keyword_is(const mystring& k, const char* a, const char* b = nullptr) { return k == a || (b && k == b); }
// The behaviour of an element kind; a program that registered no such
// kind cannot read its keyword.
ceqn_element* kind_element(int32_t kind) {
  ceqn_element* e = get_kind_element(kind);
  if (!e) fail(kQvErrParse);
  return e;
}

// Counts nesting levels of node reading.
struct DepthGuard {
  int& d;
  explicit DepthGuard(int& depth) : d(depth) {
    if (++d > kQvfMaxDepth) {
      --d;
      fail(kQvErrParse);
    }
  }
  ~DepthGuard() { --d; }
};
}  // namespace

// ---------------------------------------------------------------- arguments

namespace {

// The digits, sign and point of a number field, blanks dropped; throws the
// number error when anything else is there or there is no digit.
template <class Text>
void number_of_field(std::string_view in, Text& out) {
  out.clear();
  size_t i = 0;
  const char* s = in.data();
  const size_t n = in.size();
  while (i < n && blank(static_cast<unsigned char>(s[i]))) ++i;
  bool minus = false, dot = false, digit = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      out += c;
    } else if (blank(static_cast<unsigned char>(c))) {
      continue;
    } else if (c == '-' && !minus) {
      minus = true;
      out += c;
    } else if (c == '.' && !dot) {
      dot = true;
      out += c;
    } else {
      fail(kQvErrNumber);
    }
  }
  if (!digit) fail(kQvErrNumber);
}

}  // namespace

namespace {
// Field strings given back by lists that went, per thread. Bounded, and a
// field grown long (a title, a long name) is let go rather than kept.
constexpr size_t kSpareLists = 64;
constexpr size_t kSpareFields = 16;
constexpr uint32_t kSpareFieldCapacity = 256;
std::vector<std::vector<mystring>>& spare_fields() {
  thread_local qv::ThreadCache<std::vector<std::vector<mystring>>> room;
  return room.get();
}
}  // namespace

ceqn_arglist::ceqn_arglist() {
  auto& spare = spare_fields();
  if (!spare.empty()) {
    fields_ = std::move(spare.back());
    spare.pop_back();
  }
}

ceqn_arglist::~ceqn_arglist() {
  auto& spare = spare_fields();
  if (fields_.empty() || fields_.size() > kSpareFields || spare.size() >= kSpareLists) return;
  for (mystring& f : fields_)
    if (f.capacity() > kSpareFieldCapacity) f.clear();
  try {
    spare.push_back(std::move(fields_));
  } catch (...) {
    // Without room to keep them the fields simply go.
  }
}

mystring& ceqn_arglist::next_field() {
  if (used_ < fields_.size()) {
    mystring& f = fields_[used_++];
    f.reset();
    return f;
  }
  fields_.emplace_back();
  return fields_[used_++];
}

// Every node's fields are numbers: they are read through a short string
// that needs no allocation.
namespace {
int32_t int_of_field(std::string_view field) {
  // Nearly every field is a few plain digits: their value needs no copy.
  if (!field.empty() && field.size() <= 9) {
    int32_t v = 0;
    size_t k = 0;
    for (; k < field.size() && field[k] >= '0' && field[k] <= '9'; ++k) v = v * 10 + (field[k] - '0');
    if (k == field.size()) return v;
  }
  std::string n;
  number_of_field(field, n);
  return qv::parse_int(n.c_str());
}

float float_of_field(std::string_view field) {
  // A point size is nearly always a few plain digits, with or without a
  // point: up to 15 of them and 22 decimals both stand exactly in a double,
  // so their quotient is the correctly rounded value strtod gives.
  if (!field.empty() && field.size() <= 16) {
    static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int64_t whole = 0;
    int digits = 0, decimals = 0;
    bool point = false, plain = true;
    for (const char c : field) {
      if (c >= '0' && c <= '9') {
        whole = whole * 10 + (c - '0');
        ++digits;
        if (point) ++decimals;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        plain = false;
        break;
      }
    }
    if (plain && digits > 0 && digits <= 15) {
      const double v = static_cast<double>(whole);
      return static_cast<float>(decimals > 0 ? v / kTens[decimals] : v);
    }
  }
  std::string n;
  number_of_field(field, n);
  // Values beyond the float range are kept at its ends, so that what is
  // read can be written and read again.
  const double v = qv::parse_double(n.c_str());
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

bool blank_field(std::string_view field) {
  for (const char c : field)
    if (c != 0 && !blank(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

int32_t ceqn_arglist::int_at(int i) const { return int_of_field((*this)[i].view()); }
float ceqn_arglist::float_at(int i) const { return float_of_field((*this)[i].view()); }

int32_t ceqn_fields::int_at(int i) const { return int_of_field((*this)[i]); }
float ceqn_fields::float_at(int i) const { return float_of_field((*this)[i]); }
bool ceqn_fields::blank(int i) const { return blank_field((*this)[i]); }

// ---------------------------------------------------------------- node floor

namespace {

// Walks a content section as the reader reads it, counting what the reader
// counts (an item of a box, the nodes of a run beyond its first, a box that
// is not an item: a template's, a line's, a cell's, an accent's, a
// phantom's) but building nothing. Where the text leaves the grammar the
// walk stops, as the read fails there; groups the reader skips are skipped.
// So the floor never exceeds the count of a read that gets as far.
class NodeFloor {
 public:
  // The text, when it comes in stages, asks `more` for the next one at its
  // end: the walk goes on where it stood, each byte looked at once.
  struct Source {
    // Points `s` and `n` at the text so far, longer than before; false at
    // its end.
    virtual bool more(const unsigned char*& s, size_t& n) = 0;

   protected:
    ~Source() = default;
  };

  NodeFloor(const unsigned char* s, size_t n, int64_t stop_above, Source* more = nullptr)
      : s_(s), n_(n), stop_above_(stop_above), more_(more) {}

  int64_t content() {
    if (keyword() != "\\CONTENT" || !expect('{')) return count_;
    item(1);
    return count_;
  }

  // A whole document: the information and settings sections walked as the
  // reader reads them (their items counting nothing), then the content. A
  // header item the reader refuses for its values alone (a version that is
  // no number) is walked past: such a text is refused either way.
  int64_t document() {
    while (!at_end() && s_[i_] != '\\') ++i_;
    if (keyword() != "\\INFORMATION" || !expect('{')) return count_;
    bool stop = false;
    for (std::string k; section_item(k, stop);) {
      int64_t fields = 0;
      if (k == "\\CREATOR" || k == "\\TITLE" || k == "\\EXPLAIN") {
        if (!skip_group('(', ')')) return count_;
      } else if (k == "\\VERSION" || k == "\\DATE") {
        if (!list('(', ')', &fields) || fields < 3) return count_;
      } else {
        skip_unknown();
      }
    }
    if (stop) return count_;
    if (keyword() != "\\SETTING" || !expect('{')) return count_;
    bool color_lines = false;
    for (std::string k; section_item(k, stop);) {
      int64_t fields = 0;
      if (k == "\\SPACING" || k == "\\sp") {
        // The reader passes over a damaged spacing item, and over the one
        // byte it took when no list follows.
        if (!list('(', ')', &fields)) {
          if (at_end()) return count_;
          ++i_;
        }
        continue;
      }
      const bool known = k == "\\STYLE" || k == "\\st" || k == "\\SIZE" || k == "\\sz" || k == "\\GAP" ||
                         k == "\\FONT" || k == "\\GLYPH" || k == "\\ROOT" || k == "\\QVFONTS" || k == "\\mf" ||
                         k == "\\CLR" || (k == "\\COLOR" && !color_lines) || k == "\\BKCLR" || k == "\\SUM" ||
                         k == "\\INT" || k == "\\ARROWLEFT" || k == "\\al" || k == "\\ARROWRIGHT" || k == "\\ar";
      if (!known) {
        skip_unknown();
        continue;
      }
      if (!list('(', ')', &fields)) return count_;
      if (k == "\\CLR") color_lines = true;
    }
    if (stop) return count_;
    return content();
  }

 private:
  // The end of the text, once no stage is left to come.
  bool at_end() {
    if (i_ < n_) return false;
    while (more_ && i_ >= n_)
      if (!more_->more(s_, n_)) more_ = nullptr;
    return i_ >= n_;
  }
  bool full() const { return count_ > stop_above_; }
  void blanks() {
    while (!at_end() && blank(s_[i_])) ++i_;
  }
  // The next item of a header section: true with its keyword in `k`;
  // false past the section's closing brace, or with `stop` set where the
  // walk ends (the text ends, or no keyword stands where one must).
  bool section_item(std::string& k, bool& stop) {
    blanks();
    if (at_end()) {
      stop = true;
      return false;
    }
    if (s_[i_] == '}') {
      ++i_;
      return false;
    }
    k = keyword();
    if (k.empty()) {
      stop = true;
      return false;
    }
    return true;
  }
  bool expect(unsigned char c) {
    blanks();
    if (at_end() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  std::string keyword() {
    blanks();
    std::string k;
    if (at_end() || s_[i_] != '\\') return k;
    k += '\\';
    ++i_;
    while (!at_end() && ascii_letter(s_[i_])) k += static_cast<char>(s_[i_++]);
    return k;
  }

  // A "(...)" or "[...]" list as read_list splits it. `fields` gets the
  // field count; `nodes` (when given) the nodes of a plain run ("\C": a
  // byte each, a byte of 1 to 4 with the byte after it one), `pairs` those
  // of a double-byte run. Each field ends at its first NUL.
  bool list(unsigned char open, unsigned char close, int64_t* fields, int64_t* nodes = nullptr,
            int64_t* pairs = nullptr) {
    blanks();
    if (at_end() || s_[i_] != open) return false;
    ++i_;
    int64_t f = 1, plain = 0, bytes = 0, doubles = 0;
    bool lead = false, cut = false;
    auto store = [&](unsigned char b) {
      if (cut) return;
      if (b == 0) {
        cut = true;
        return;
      }
      ++bytes;
      if (lead) {
        lead = false;
      } else {
        ++plain;
        lead = b <= 4;
      }
    };
    auto end_field = [&] {
      doubles += bytes / 2;
      bytes = 0;
      lead = cut = false;
    };
    for (;;) {
      if (at_end()) return false;
      const unsigned char c = s_[i_++];
      if (c == close) break;
      if (c == ',') {
        end_field();
        ++f;
        continue;
      }
      if (c == '\\') {
        if (at_end()) return false;
        const unsigned char next = s_[i_++];
        if (!special(next)) store('\\');
        store(next);
        continue;
      }
      store(c);
    }
    end_field();
    *fields = f;
    if (nodes) *nodes = plain;
    if (pairs) *pairs = doubles;
    return true;
  }
  bool optional_attributes() {
    blanks();
    int64_t fields;
    return at_end() || s_[i_] != '[' || list('[', ']', &fields);
  }
  // A group as read_group skips it (escapes, double-byte characters,
  // braces counted).
  bool skip_group(unsigned char open, unsigned char close) {
    blanks();
    if (at_end() || s_[i_] != open) return false;
    ++i_;
    int depth = 0;
    for (;;) {
      if (at_end()) return false;
      unsigned char c = s_[i_++];
      if (c >= 0x80 && !at_end() && (s_[i_] == '\\' || s_[i_] == '{' || s_[i_] == '}')) {
        const unsigned char second = s_[i_++];
        const unsigned char after = !at_end() ? s_[i_] : 0;
        if (after >= 0x80 || after == ')' || after == 0) continue;
        c = second;
      }
      if (c == '\\') {
        if (!at_end() && special(s_[i_])) ++i_;
        continue;
      }
      if (c == close && depth == 0) return true;
      if (c == '{') ++depth;
      else if (c == '}') --depth;
    }
  }
  void skip_unknown() {
    if (at_end()) return;
    blanks();
    if (!at_end() && s_[i_] == '[' && !skip_group('[', ']')) return;
    blanks();
    if (!at_end() && s_[i_] == '(' && !skip_group('(', ')')) return;
    blanks();
    if (!at_end() && s_[i_] == '{') skip_group('{', '}');
  }

  // Children up to the closing brace (taken), each read by `child`; false
  // at the end of the text or past the node floor.
  template <class Child>
  bool children_until_close(Child child) {
    for (;;) {
      if (full()) return false;
      blanks();
      if (at_end()) return false;
      if (s_[i_] == '}') {
        ++i_;
        return true;
      }
      if (!child()) return false;
    }
  }
  // "[...]{items}" of a box; the box itself is counted by the caller.
  bool box(int depth) {
    if (!optional_attributes() || !expect('{')) return false;
    return children_until_close([&] { return item(depth); });
  }
  // A "\B" or "\M" that is not an item: it counts as one node.
  bool box_child(int depth) {
    const std::string k = keyword();
    ++count_;
    if (k == "\\B") return box(depth);
    if (k == "\\M") return multibox(depth);
    return false;
  }
  bool multibox(int depth) {
    int64_t fields;
    if (!optional_attributes() || !list('(', ')', &fields) || !expect('{')) return false;
    for (;;) {
      if (full() || keyword() != "\\B") return false;
      ++count_;
      if (!box(depth)) return false;
      blanks();
      if (at_end()) return false;
      if (s_[i_] == '}') {
        ++i_;
        return true;
      }
    }
  }
  bool rowbox(int depth) {
    int64_t fields;
    if (!optional_attributes() || !list('(', ')', &fields) || !expect('{')) return false;
    return children_until_close([&] { return box_child(depth); });
  }
  bool template_item(int depth) {
    int64_t fields;
    if (!optional_attributes()) return false;
    const size_t args = i_;
    if (!list('(', ')', &fields)) return false;
    // The id: the first field as the reader takes it.
    size_t p = args;
    while (p < n_ && s_[p] != '(') ++p;
    mystring first;
    for (++p; p < n_ && s_[p] != ',' && s_[p] != ')' && s_[p] != '\\'; ++p) first.append_char(static_cast<char>(s_[p]));
    mystring compact;
    try {
      ceqn_import_mgr::parse_number(first, compact);
    } catch (unsigned) {
      return false;
    }
    const int32_t id = qv::parse_int(compact.c_str());
    if (!get_template_element(id) || (id == kTemplateMatrix && fields <= 4)) {
      blanks();
      if (!at_end() && s_[i_] == '{') skip_group('{', '}');
      return true;
    }
    if (!expect('{')) return false;
    return children_until_close([&] {
      const size_t at = i_;
      const std::string k = keyword();
      if (k == "\\B" || k == "\\M") {
        i_ = at;
        return box_child(depth);
      }
      if (k == "\\R") return rowbox(depth);
      if (k == "\\V" || k == "\\I" || k == "\\L" || k == "\\VS" || k == "\\A" || k == "\\HL" || k == "\\VL")
        return optional_attributes() && list('(', ')', &fields);
      return false;
    });
  }

  // One item of a box, as read_node reads it.
  bool item(int depth) {
    if (depth > kQvfMaxDepth || full()) return false;
    blanks();
    if (at_end()) return false;
    ++count_;
    if (s_[i_] != '\\') {
      ++i_;
      return true;
    }
    const std::string k = keyword();
    int64_t fields = 0, nodes = 0, pairs = 0;
    if (k == "\\B") return box(depth + 1);
    if (k == "\\C" || k == "\\u" || k == "\\W" || k == "\\S") {
      if (!optional_attributes() || !list('(', ')', &fields, &nodes, &pairs)) return false;
      const int64_t run = k == "\\C" ? nodes : (k == "\\W" ? pairs : fields);
      if (run > 1) count_ += run - 1;
      return true;
    }
    if (k == "\\T") return template_item(depth + 1);
    if (k == "\\A") {
      if (!optional_attributes() || !list('(', ')', &fields)) return false;
      ++count_;  // the box the accent hangs on
      return box(depth + 1);
    }
    if (k == "\\M") return multibox(depth + 1);
    if (k == "\\R") return rowbox(depth + 1);
    if (k == "\\VP" || k == "\\HP") {
      if (at_end()) return true;
      blanks();
      if (at_end() || s_[i_] != '{') return true;
      ++i_;
      blanks();
      if (!at_end() && s_[i_] != '}' && !box_child(depth + 1)) return false;
      return expect('}');
    }
    if (k == "\\V" || k == "\\L" || k == "\\I" || k == "\\VS" || k == "\\SP" || k == "\\MSH" || k == "\\LS")
      return optional_attributes() && list('(', ')', &fields);
    if (k == "\\HF" || k == "\\MS" || k == "\\MSA" || k == "\\MSD") return true;
    skip_unknown();
    return true;
  }

  const unsigned char* s_;
  size_t n_;
  size_t i_ = 0;
  int64_t count_ = 0;
  int64_t stop_above_;
  Source* more_;
};

}  // namespace

int64_t qvf_content_node_floor(const unsigned char* text, size_t n, int64_t stop_above) {
  if (!text) return 0;
  return NodeFloor(text, n, stop_above).content();
}

// ---------------------------------------------------------------- content depth

namespace {

// Walks a content section for qvf_content_depth, one entry per open group.
// A box's group (a "\B", a line, a cell, an accent's box, a phantom's box)
// reads items, each one read deeper than the item that holds the box; a
// template's, a column's, a multi-line box's or a phantom's group holds
// boxes and symbols one level below its node; an accent's box is dissolved
// into the run it stands in, so its items stand at the accent's level and
// the accent one below the character it hangs on.
class NestingWalk {
 public:
  explicit NestingWalk(std::string_view text) : s_(text) {}

  int32_t content() {
    if (keyword() != "\\CONTENT" || !expect('{')) return 0;
    for (;;) {
      blanks();
      if (at_end()) break;
      if (s_[i_] == '}') {
        ++i_;
        if (open_.empty()) break;
        open_.pop_back();
        continue;
      }
      const Group g = here();
      if (g.kind == kHolder) {
        holder_child(g);
      } else if (g.kind == kUnknown) {
        unknown_child(g);
      } else {
        item(g);
      }
    }
    if (top_nodes_ == 0) return 0;
    // Content that is not one line or one multi-line box is put into a
    // line of its own: one level more for everything.
    const int32_t wrap = top_nodes_ == 1 && top_is_line_ ? 0 : 1;
    return std::max(deepest_ + wrap, deepest_read_);
  }

 private:
  // kUnknown: the group of a template the reader cannot build, or a column
  // in it, whose boxes take the template's place in its row.
  enum Kind { kItems, kAccent, kHolder, kUnknown };
  struct Group {
    Kind kind;
    int32_t level;  // the level of what stands directly in the group
    int32_t read;   // items: how deep they are read; holder: how deep its node was
    bool awaiting = false;  // an accent that has not met the node it hangs on
  };

  Group here() const { return open_.empty() ? Group{kItems, 1, 1} : open_.back(); }
  bool at_end() const { return i_ >= s_.size(); }
  void blanks() {
    while (!at_end() && blank(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  bool expect(char c) {
    blanks();
    if (at_end() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  bool next_is(char c) {
    blanks();
    return !at_end() && s_[i_] == c;
  }
  std::string_view keyword() {
    blanks();
    if (at_end() || s_[i_] != '\\') return {};
    const size_t from = i_++;
    while (!at_end() && ascii_letter(static_cast<unsigned char>(s_[i_]))) ++i_;
    return s_.substr(from, i_ - from);
  }
  // A list as read_list takes it (an escaped byte is a byte, braces are
  // bytes); *first gets its first field. False when it does not close.
  bool list(char open, char close, std::string* first = nullptr) {
    blanks();
    if (at_end() || s_[i_] != open) return false;
    ++i_;
    bool in_first = true;
    while (!at_end()) {
      const char c = s_[i_++];
      if (c == close) return true;
      if (c == ',') {
        in_first = false;
        continue;
      }
      if (c == '\\') {
        if (at_end()) return false;
        const char next = s_[i_++];
        if (first && in_first) {
          if (!special(static_cast<unsigned char>(next))) *first += '\\';
          *first += next;
        }
        continue;
      }
      if (first && in_first) *first += c;
    }
    return false;
  }
  bool attributes() { return !next_is('[') || list('[', ']'); }
  // A group as read_group skips it: escapes, double-byte characters, and
  // braces counted.
  void skip_group(char open, char close) {
    blanks();
    if (at_end() || s_[i_] != open) return;
    ++i_;
    int depth = 0;
    while (!at_end()) {
      unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c >= 0x80 && !at_end() && (s_[i_] == '\\' || s_[i_] == '{' || s_[i_] == '}')) {
        const unsigned char second = static_cast<unsigned char>(s_[i_++]);
        const unsigned char after = at_end() ? 0 : static_cast<unsigned char>(s_[i_]);
        if (after >= 0x80 || after == ')' || after == 0) continue;
        c = second;
      }
      if (c == '\\') {
        if (!at_end() && special(static_cast<unsigned char>(s_[i_]))) ++i_;
        continue;
      }
      if (c == static_cast<unsigned char>(close) && depth == 0) return;
      if (c == '{') ++depth;
      else if (c == '}') --depth;
    }
  }
  void skip_unknown() {
    if (next_is('[')) skip_group('[', ']');
    if (next_is('(')) skip_group('(', ')');
    if (next_is('{')) skip_group('{', '}');
  }
  static bool number(const std::string& field, int32_t* value) {
    mystring f(field.c_str()), compact;
    try {
      ceqn_import_mgr::parse_number(f, compact);
    } catch (unsigned) {
      return false;
    }
    *value = qv::parse_int(compact.c_str());
    return true;
  }

  // A node at `level`, read `read` deep (0: not an item of a box). Accents
  // still waiting in the groups around it hang on it when it is a
  // character, one level below it.
  void node(int32_t level, int32_t read, bool character, bool line = false) {
    deepest_ = std::max(deepest_, level);
    deepest_read_ = std::max(deepest_read_, read);
    bool hangs = false;
    bool top = true;
    for (size_t k = open_.size(); k-- > 0;) {
      Group& g = open_[k];
      if (g.kind == kUnknown) continue;
      if (g.kind != kAccent) {
        top = false;
        break;
      }
      if (!g.awaiting) continue;
      g.awaiting = false;
      hangs = true;
    }
    if (hangs && character) deepest_ = std::max(deepest_, level + 1);
    if (top) {
      if (++top_nodes_ == 1) top_is_line_ = line;
    }
  }

  // One item of a box, as read_node reads it.
  void item(const Group& g) {
    const int32_t level = g.level, read = g.read;
    const char c = s_[i_];
    if (c != '\\') {
      ++i_;
      if (c == '#' || c == '&' || c == '|') node(level, read, false);
      return;
    }
    const std::string_view k = keyword();
    if (k == "\\B") {
      node(level, read, false, true);
      if (attributes() && expect('{')) open_.push_back({kItems, level + 1, read + 1});
    } else if (k == "\\C" || k == "\\u" || k == "\\W" || k == "\\S") {
      node(level, read, true);
      if (attributes()) list('(', ')');
    } else if (k == "\\T") {
      std::string id_field;
      int32_t id = -1;
      int fields = 0;
      if (!attributes() || !template_list(&id_field, &fields)) return;
      if (!number(id_field, &id)) {
        if (next_is('{')) skip_group('{', '}');
        return;
      }
      if (!get_template_element(id) || (id == kTemplateMatrix && fields <= 4)) {
        // The reader leaves the template out and keeps its boxes.
        if (expect('{')) open_.push_back({kUnknown, level, read});
        return;
      }
      node(level, read, false);
      if (expect('{')) open_.push_back({kHolder, level + 1, read});
    } else if (k == "\\A") {
      std::string position_field;
      int32_t position = -1;
      if (!attributes() || !list('(', ')', &position_field)) return;
      const bool hangs = number(position_field, &position) && position >= 0 && position <= 4;
      if (expect('{')) open_.push_back({kAccent, level, read + 1, hangs});
    } else if (k == "\\M") {
      node(level, read, false, true);
      if (attributes() && list('(', ')') && expect('{')) open_.push_back({kHolder, level + 1, read});
    } else if (k == "\\R") {
      node(level, read, false);
      if (attributes() && list('(', ')') && expect('{')) open_.push_back({kHolder, level + 1, read});
    } else if (k == "\\VP" || k == "\\HP") {
      node(level, read, false);
      if (next_is('{')) {
        ++i_;
        open_.push_back({kHolder, level + 1, read});
      }
    } else if (k == "\\V" || k == "\\L" || k == "\\I" || k == "\\VS" || k == "\\SP" || k == "\\MSH") {
      node(level, read, false);
      if (attributes()) list('(', ')');
    } else if (k == "\\LS") {
      // A line-space item sets a value of its line and is no node.
      if (attributes()) list('(', ')');
    } else if (k == "\\HF" || k == "\\MS" || k == "\\MSA" || k == "\\MSD") {
      node(level, read, false);
    } else {
      skip_unknown();
    }
  }
  bool template_list(std::string* first, int* fields) {
    const size_t from = i_;
    if (!list('(', ')', first)) return false;
    *fields = 1;
    for (size_t p = from; p < i_; ++p) {
      if (s_[p] == '\\') {
        ++p;
      } else if (s_[p] == ',') {
        ++*fields;
      }
    }
    return true;
  }

  // One child of a template, a column, a multi-line box or a phantom: a
  // box (a line), a column, or a symbol the holder keeps.
  void holder_child(const Group& g) {
    const int32_t level = g.level, read = g.read;
    if (s_[i_] != '\\') {
      ++i_;
      return;
    }
    const std::string_view k = keyword();
    if (k == "\\B") {
      node(level, 0, false);
      if (attributes() && expect('{')) open_.push_back({kItems, level + 1, read + 1});
    } else if (k == "\\M" || k == "\\R") {
      node(level, 0, false);
      if (attributes() && list('(', ')') && expect('{')) open_.push_back({kHolder, level + 1, read});
    } else {
      node(level, 0, false);
      if (attributes()) list('(', ')');
    }
  }

  // One child of an unknown template's group: its boxes and multi-line
  // boxes stand where the template stood, a column's cells too; anything
  // else is passed over.
  void unknown_child(const Group& g) {
    const int32_t level = g.level, read = g.read;
    if (s_[i_] != '\\') {
      ++i_;
      return;
    }
    const std::string_view k = keyword();
    if (k == "\\B") {
      node(level, read, false, true);
      if (attributes() && expect('{')) open_.push_back({kItems, level + 1, read + 1});
    } else if (k == "\\M") {
      node(level, read, false, true);
      if (attributes() && list('(', ')') && expect('{')) open_.push_back({kHolder, level + 1, read});
    } else if (k == "\\R") {
      if (attributes() && list('(', ')') && expect('{')) open_.push_back({kUnknown, level, read});
    } else {
      skip_unknown();
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  std::vector<Group> open_;
  int32_t deepest_ = 0;
  int32_t deepest_read_ = 0;
  int64_t top_nodes_ = 0;
  bool top_is_line_ = false;
};

}  // namespace

int32_t qvf_content_depth(std::string_view text) {
  const size_t at = text.find("\\CONTENT");
  if (at == std::string_view::npos) return 0;
  return NestingWalk(text.substr(at)).content();
}

int64_t qvf_content_depth_ceiling(std::string_view text) {
  // The braces are counted eight bytes at a time: a byte of the word that
  // is no brace keeps a high bit after the test, a brace loses it.
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kBraces = kOnes * '{';
  int64_t braces = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const uint64_t x = word ^ kBraces;
    const uint64_t brace_bits = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
    braces += static_cast<int64_t>(((brace_bits >> 7) * kOnes) >> 56);
  }
  for (; i < text.size(); ++i) braces += text[i] == '{';
  return braces + 2;
}

qvf_blob_read unpack_qvf_blob(const void* blob, size_t length, std::string& text, size_t stage_bytes) {
  text.clear();
  const int64_t limit = qv::max_qvf_nodes();
  blob_unpacker unpacker(blob, length);
  if (!unpacker.ok()) return qvf_blob_read::bad;
  // A hidden text is held to the size a QVF file may have: refused before
  // any of it is unpacked or walked.
  if (unpacker.text_length() > qv::max_qvf_bytes()) return qvf_blob_read::too_large;
  // A text no longer than the limit cannot hold more nodes than it.
  if (unpacker.text_length() <= static_cast<uint64_t>(limit))
    return decompress_blob_text(blob, length, text) ? qvf_blob_read::ok : qvf_blob_read::bad;
  // Stages of about the limit's own size (within bounds): a text is never
  // unpacked much beyond the point where it passes the limit.
  const size_t stage =
      stage_bytes ? stage_bytes : std::clamp<size_t>(static_cast<size_t>(limit), size_t(16) << 10, size_t(1) << 20);
  // The room for the whole declared text, taken once: grown as the stages
  // come, the text would be copied at every doubling, and the last copy
  // would hold one and a half times the text (a blob of a few kilobytes
  // that declares the largest text allowed). Only what is unpacked is
  // touched.
  try {
    text.reserve(unpacker.text_length());
  } catch (const std::bad_alloc&) {
    return qvf_blob_read::too_large;
  }
  struct Stages : NodeFloor::Source {
    blob_unpacker& unpacker;
    std::string& text;
    size_t stage;
    Stages(blob_unpacker& u, std::string& t, size_t size) : unpacker(u), text(t), stage(size) {}
    bool more(const unsigned char*& s, size_t& n) override {
      if (unpacker.more(text, stage) == 0) return false;
      s = reinterpret_cast<const unsigned char*>(text.data());
      n = text.size();
      return true;
    }
  } stages(unpacker, text, stage);
  const int64_t floor = NodeFloor(nullptr, 0, limit, &stages).document();
  if (floor > limit || !unpacker.finish(text)) {
    const bool too_large = floor > limit;
    text.clear();
    text.shrink_to_fit();
    return too_large ? qvf_blob_read::too_large : qvf_blob_read::bad;
  }
  return qvf_blob_read::ok;
}

// ---------------------------------------------------------------- reader

ceqn_import_mgr::ceqn_import_mgr() { set_defaults(); }

ceqn_import_mgr::ceqn_import_mgr(recall_settings recall)
    : recall_(true), defaults_pending_(true), recall_context_(std::move(recall.context)) {}

void ceqn_import_mgr::set_defaults() {
  for (int i = 0; i < kStyleCount; ++i) {
    styles[i].family = ceqn_table::get_default_style(i).family;
    styles[i].bits = ceqn_table::get_default_style(i).bits;
  }
  for (int i = 0; i < 11; ++i) sizes[i] = ceqn_table::get_default_size(i);
  for (int i = 0; i < 145; ++i) spacings[i] = ceqn_table::get_default_spacing(i);
  for (int i = 0; i < 16; ++i) {
    font_families[i] = ceqn_table::get_default_font_family(i);
    replace_legacy_variable_font_name(font_families[i]);
  }
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 11; ++c) gap[r][c] = ceqn_table::get_default_gap(r, c);
  arrow_left.assign(ceqn_table::get_default_left_arrow());
  arrow_right.assign(ceqn_table::get_default_right_arrow());
}

ceqn_import_mgr::~ceqn_import_mgr() { clear_fonts(); }

void ceqn_import_mgr::clear_fonts() {
  // Most texts name no font of their own: the table is walked only when
  // one was added.
  if (!fonts_added_) return;
  fonts_added_ = false;
  for (font_t*& head : fonts) {
    while (head) {
      font_t* next = head->next;
      delete head;
      head = next;
    }
  }
}

namespace {
constexpr uint32_t kKeptTextRoom = 256;
}  // namespace

bool ceqn_import_mgr::renew_for_recall(std::string_view context) {
  // Only the information section and the font table of a recalled block
  // are read into a recalling reader's fields as long as it parses no
  // block: those are what a new reader would not hold.
  if (!recall_ || !defaults_pending_) return false;
  clear_fonts();
  // Short texts keep their room for the next read's.
  for (mystring* text : {&creator, &title}) {
    if (text->capacity() > kKeptTextRoom) text->clear();
    else text->reset();
  }
  version_major = version_minor = version_patch = 0;
  creator_is_mac = 0;
  error_code = 0;
  error_offset = 0;
  error_too_deep = false;
  error_reason.clear();
  warnings.clear();
  nodes_read = 0;
  stream = nullptr;
  // The stream of the next read may stand where the last one stood.
  buffer_of_ = nullptr;
  buffer_ = nullptr;
  depth_ = 0;
  content_at_ = 0;
  kept_.reset();
  fonts_read_ = nullptr;
  recall_context_.assign(context);
  return true;
}

int ceqn_import_mgr::skip_buffer_blank_run(mybufferinputstream& b) {
  const unsigned char* d = b.data();
  const size_t start = b.position();
  const size_t size = b.size();
  size_t i = start;
  if (d)
    while (i < size && blank(d[i])) ++i;
  if (i == start && (!d || i >= size)) b.peek();  // throws
  b.advance(i - start);
  return static_cast<int>(i - start);
}

// The tokenizer's loops are written once for any stream and run on the
// buffer stream's own type when the reader holds one (it always does in the
// program), so that each byte costs no call through the stream's table.
namespace {

int skip_blanks_in(mybufferinputstream& s) { return ceqn_import_mgr::skip_buffer_blanks(s); }

template <class S>
int skip_blanks_in(S& s) {
  int n = 0;
  for (;;) {
    if (s.available() == 0) {
      if (n) return n;
      s.peek();  // the end of the stream
    }
    if (!blank(s.peek())) return n;
    s.read();
    ++n;
  }
}

template <class S>
void read_keyword_in(S& s, mystring& out) {
  out.clear();
  skip_blanks_in(s);
  if (s.available() == 0) return;
  if (s.peek() != '\\') fail(kQvErrParse);
  out.append_char(static_cast<char>(s.read()));
  while (s.available() && ascii_letter(s.peek())) out.append_char(static_cast<char>(s.read()));
}

// The bytes from the cursor of a buffer stream up to the first one `stop`
// holds (or the end), appended to `out` at once and passed: the loops below
// look at each byte of a field alone only where it needs it. Other streams
// are read byte by byte.
template <class S, class Stop>
void take_plain_run(S&, mystring&, Stop) {}
template <class Stop>
void take_plain_run(mybufferinputstream& s, mystring& out, Stop stop) {
  const size_t n = s.available();
  if (n == 0) return;
  const unsigned char* p = s.data() + s.position();
  size_t i = 0;
  while (i < n && !stop(p[i])) ++i;
  if (i == 0) return;
  out.append_bytes(reinterpret_cast<const char*>(p), static_cast<uint32_t>(i));
  s.skip(i);
}

template <class S>
void read_group_in(S& s, char open, char close, mystring& out) {
  out.clear();
  skip_blanks_in(s);
  if (s.read() != static_cast<unsigned char>(open)) fail(kQvErrParse);
  int depth = 0;
  const unsigned char closing = static_cast<unsigned char>(close);
  for (;;) {
    take_plain_run(s, out, [closing](unsigned char b) {
      return b >= 0x80 || b == '\\' || b == '{' || b == '}' || b == closing;
    });
    unsigned char c = s.read();
    if (c >= 0x80 && s.available() && (s.peek() == '\\' || s.peek() == '{' || s.peek() == '}')) {
      // A double-byte character whose second byte looks like a delimiter.
      out.append_char(static_cast<char>(c));
      const unsigned char second = s.read();
      const unsigned char after = s.available() ? s.peek() : 0;
      if (after >= 0x80 || after == ')' || after == 0) {
        out.append_char(static_cast<char>(second));
        continue;
      }
      c = second;
    }
    if (c == '\\') {
      if (s.available() && special(s.peek())) c = s.read();
      out.append_char(static_cast<char>(c));
      continue;
    }
    if (c == static_cast<unsigned char>(close) && depth == 0) return;
    if (c == '{') ++depth;
    else if (c == '}') --depth;
    out.append_char(static_cast<char>(c));
  }
}

template <class S>
int read_list_in(S& s, char open, char close, ceqn_arglist& out) {
  out.clear();
  skip_blanks_in(s);
  if (s.read() != static_cast<unsigned char>(open)) fail(kQvErrParse);
  // Lists are short (an attribute list has eleven fields): room for them at
  // once spares growing the list field by field.
  out.reserve(12);
  mystring* field = &out.next_field();
  const unsigned char closing = static_cast<unsigned char>(close);
  // A field ends at its first NUL: only a field that took one is cut.
  bool nul = false;
  for (;;) {
    take_plain_run(s, *field, [closing](unsigned char b) { return b == closing || b == ',' || b == '\\' || b == 0; });
    const unsigned char c = s.read();
    if (c == closing) break;
    if (c == ',') {
      if (nul) field->sync_length();
      nul = false;
      field = &out.next_field();
      continue;
    }
    if (c == '\\') {
      const unsigned char n = s.read();
      if (!special(n)) field->append_char('\\');
      field->append_char(static_cast<char>(n));
      nul = nul || n == 0;
      continue;
    }
    field->append_char(static_cast<char>(c));
    nul = nul || c == 0;
  }
  if (nul) field->sync_length();
  return out.count();
}

}  // namespace

mybufferinputstream* ceqn_import_mgr::find_buffer() {
  buffer_of_ = stream;
  buffer_ = dynamic_cast<mybufferinputstream*>(stream);
  return buffer_;
}

myinputstream& ceqn_import_mgr::any_stream() {
  if (!stream) fail(kQvErrEnd);
  return *stream;
}

unsigned char ceqn_import_mgr::peek_byte_other() {
  if (mybufferinputstream* b = buffer()) return b->peek();
  return any_stream().peek();
}

unsigned char ceqn_import_mgr::get_byte_other() {
  if (mybufferinputstream* b = buffer()) return b->read();
  return any_stream().read();
}

int ceqn_import_mgr::skip_blanks_other() {
  if (mybufferinputstream* b = buffer()) return skip_blanks_in(*b);
  return skip_blanks_in(any_stream());
}

bool ceqn_import_mgr::is_blank(const mystring& s) { return blank_field(s.view()); }

void ceqn_import_mgr::expect(char c) {
  skip_blanks();
  if (get_byte() != static_cast<unsigned char>(c)) fail(kQvErrParse);
}

void ceqn_import_mgr::read_keyword(mystring& out) {
  if (mybufferinputstream* b = buffer()) return read_keyword_in(*b, out);
  out.clear();
  read_keyword_in(any_stream(), out);
}

namespace {
// The same walk as read_keyword_in's, the bytes left where they are.
std::string_view keyword_in_place(mybufferinputstream& b) {
  skip_blanks_in(b);
  const unsigned char* d = b.data();
  const size_t start = b.position();
  const size_t size = b.size();
  if (start >= size) return {};
  if (d[start] != '\\') fail(kQvErrParse);
  size_t end = start + 1;
  while (end < size && ascii_letter(d[end])) ++end;
  b.advance(end - start);
  return std::string_view(reinterpret_cast<const char*>(d) + start, end - start);
}
}  // namespace

std::string_view ceqn_import_mgr::read_keyword_view(mystring& spare) {
  mybufferinputstream* b = buffer();
  if (!b) {
    read_keyword(spare);
    return spare.view();
  }
  return keyword_in_place(*b);
}

std::string_view ceqn_import_mgr::read_keyword_view(std::optional<mystring>& spare) {
  mybufferinputstream* b = buffer();
  if (!b) return read_keyword_view(spare.emplace());
  return keyword_in_place(*b);
}

void ceqn_import_mgr::read_group(char open, char close, mystring& out) {
  if (mybufferinputstream* b = buffer()) return read_group_in(*b, open, close, out);
  out.clear();
  read_group_in(any_stream(), open, close, out);
}

void ceqn_import_mgr::skip_group(char open, char close) {
  mystring ignored;
  read_group(open, close, ignored);
}

void ceqn_import_mgr::skip_unknown() {
  auto at_end = [&] { return stream->available() == 0; };
  if (at_end()) return;
  if (blank(peek_byte())) skip_blanks();
  if (!at_end() && peek_byte() == '[') {
    skip_group('[', ']');
    if (!at_end() && blank(peek_byte())) skip_blanks();
  }
  if (!at_end() && peek_byte() == '(') {
    skip_group('(', ')');
    if (!at_end() && blank(peek_byte())) skip_blanks();
  }
  if (!at_end() && peek_byte() == '{') {
    skip_group('{', '}');
    if (!at_end() && blank(peek_byte())) skip_blanks();
  }
}

int ceqn_import_mgr::read_list(char open, char close, ceqn_arglist& out) {
  if (mybufferinputstream* b = buffer()) return read_list_in(*b, open, close, out);
  out.clear();
  return read_list_in(any_stream(), open, close, out);
}

void ceqn_import_mgr::parse_number(const mystring& in, mystring& out) { number_of_field(in.view(), out); }

int ceqn_import_mgr::read_fields(char open, char close, ceqn_fields& out) {
  out.list_.reset();
  out.count_ = 0;
  // A list whose fields are plain bytes (no escape, no NUL, no more of
  // them than the views take) is seen where it stands; the closing byte
  // ends it as it ends read_list's.
  if (mybufferinputstream* b = buffer()) {
    skip_blanks_in(*b);
    const size_t n = b->available();
    const char* p = reinterpret_cast<const char*>(b->data()) + b->position();
    if (n > 0 && p[0] == open) {
      // One pass: the fields are cut at the commas on the way to the end.
      int count = 0;
      size_t from = 1;
      size_t end = 1;
      bool plain = true;
      for (; plain; ++end) {
        if (end >= n) {
          plain = false;  // not closed
          break;
        }
        const char c = p[end];
        if (c == close) break;
        if (c == '\\' || c == 0 || (c == ',' && count == ceqn_fields::kInPlace - 1)) {
          plain = false;
        } else if (c == ',') {
          out.views_[count++] = {p + from, end - from};
          from = end + 1;
        }
      }
      if (plain) {
        out.views_[count++] = {p + from, end - from};
        out.count_ = count;
        b->advance(end + 1);
        return count;
      }
    }
  }
  out.list_.emplace();
  return read_list(open, close, *out.list_);
}

namespace {
// Fills `a` from the fields of an attribute list: `has(i)` tells whether
// field i states a value, `int_at(i)` and `float_at(i)` read it (and may
// throw the number error). Indexes out of their tables are dropped as if
// absent.
template <class Has, class IntAt, class FloatAt>
void apply_attributes(ceq_attrib& a, uint32_t mask, Has has, IntAt int_at, FloatAt float_at) {
  if (has(0)) a.x = int_at(0);
  if (has(1)) a.y = int_at(1);
  if ((mask & kAttrSizeLevel) && has(2)) {
    const int32_t v = int_at(2);
    if (v >= 0 && v <= 10) a.size_level = v, a.present |= kAttrSizeLevel;
  }
  if ((mask & kAttrStyle) && has(3)) {
    const int32_t v = int_at(3);
    if (v >= 0 && v <= 37) a.style = v, a.present |= kAttrStyle;
  }
  if ((mask & kAttrSpacingClass) && has(4)) {
    const int32_t v = int_at(4);
    if (v >= 0 && v <= 11) a.spacing_class = v, a.present |= kAttrSpacingClass;
  }
  if ((mask & kAttrFont) && has(5)) a.font_id = int_at(5), a.present |= kAttrFont;
  if ((mask & kAttrPointSize) && has(6)) a.point_size = float_at(6), a.present |= kAttrPointSize;
  if ((mask & kAttrStyleBits) && has(7)) a.style_bits = (int_at(7) >> 1) & 0x1F, a.present |= kAttrStyleBits;
  if ((mask & kAttrColor) && has(8)) a.color = int_at(8), a.present |= kAttrColor;
  if ((mask & kAttrFrameMask) && has(9)) {
    const int32_t v = int_at(9);
    switch (v & 3) {
      case 1: a.present |= kCeqFrameA; break;
      case 2: a.present |= kCeqFrameB; break;
      case 3: a.present |= kCeqFrameA | kCeqFrameB; break;
      default: break;
    }
    if ((v & 12) == 4) a.present |= kCeqRuleLine;
    else if ((v & 12) == 8) a.present |= kCeqRuleWidest;
  }
  if ((mask & kAttrBkcolor) && has(10)) {
    const int32_t v = int_at(10);
    if (v >= 2) a.bkcolor = v, a.present |= kAttrBkcolor;
  }
}

// The attributes of a list of plain digits and commas (as the program
// writes nearly every one: "[,,,7,,,012,1,,]"), read in one pass as the
// fields would read them; false, with nothing stored, for any other list
// (blanks, signs, points, escapes, a field too long to read as plain
// digits, more fields than attributes, no end), which the general read
// takes. `p` is the list's text from its opening bracket on.
bool plain_attributes(const char* p, size_t n, ceq_attrib& a, uint32_t mask, size_t* used) {
  constexpr int kFields = 11;  // x, y and the nine attributes
  int32_t value[kFields];
  uint32_t stated = 0;  // bit i: field i holds digits
  int field = 0;
  size_t i = 1;
  // Most fields are empty: a comma alone passes one.
  for (;;) {
    if (i >= n) return false;
    if (p[i] == ',') {
      if (++field == kFields) return false;
      ++i;
      continue;
    }
    if (p[i] == ']') break;
    int32_t v = 0;
    int digits = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
      // Nine digits at most, as the fields' own plain read takes them.
      if (++digits > 9) return false;
      v = v * 10 + (p[i] - '0');
    }
    if (digits == 0 || i >= n) return false;
    value[field] = v;
    stated |= 1u << field;
    if (p[i] == ']') break;
    if (p[i] != ',' || ++field == kFields) return false;
    ++i;
  }
  // Nine digits stand exactly in a double: a point size's float is the one
  // the field's own read rounds to.
  apply_attributes(
      a, mask, [&](int k) { return ((stated >> k) & 1u) != 0; }, [&](int k) { return value[k]; },
      [&](int k) { return static_cast<float>(static_cast<double>(value[k])); });
  *used = i + 1;
  return true;
}
}  // namespace

void ceqn_import_mgr::read_attributes(ceq_attrib& a, uint32_t mask) {
  a = ceq_attrib();
  if (mybufferinputstream* b = buffer()) {
    skip_blanks_in(*b);
    const size_t n = b->available();
    const char* p = reinterpret_cast<const char*>(b->data()) + b->position();
    size_t used = 0;
    if (n > 0 && p[0] == '[' && plain_attributes(p, n, a, mask, &used)) {
      b->advance(used);
      return;
    }
  }
  ceqn_fields f;
  const int n = read_fields('[', ']', f);
  try {
    apply_attributes(
        a, mask, [&](int i) { return i < n && !f.blank(i); }, [&](int i) { return f.int_at(i); },
        [&](int i) { return f.float_at(i); });
  } catch (unsigned code) {
    fail(code == kQvErrNumber ? kQvErrParse : code);
  }
}

void ceqn_import_mgr::read_optional_attributes(ceq_attrib& a, uint32_t mask) {
  a = ceq_attrib();
  skip_blanks();
  if (peek_byte() == '[') read_attributes(a, mask);
}

bool ceqn_import_mgr::font_face(int32_t id, mystring& out) const {
  for (const font_t* f = fonts[static_cast<uint32_t>(id) % 100]; f; f = f->next) {
    if (f->id == id) {
      out = f->face;
      return true;
    }
  }
  return false;
}

void ceqn_import_mgr::add_font(int32_t id, const mystring& face) {
  const uint32_t b = static_cast<uint32_t>(id) % 100;
  fonts[b] = new font_t{id, face, fonts[b]};
  fonts_added_ = true;
}

ceq* ceqn_import_mgr::read_box(int32_t id, int32_t level) {
  count_nodes(1);
  return read_box_body(id, level);
}

ceq* ceqn_import_mgr::read_box_body(int32_t id, int32_t level) {
  ceq_attrib a;
  read_optional_attributes(a, 0x7C0802);
  ceq* box = new_box_node(id, level);
  try {
    box->nudge.set(a.x, a.y);
    if (a.present & kAttrSizeLevel) box->size_level = a.size_level;
    if (a.present & kAttrColor) box->color = a.color;
    box->bkcolor = (a.present & kAttrBkcolor) && a.bkcolor >= 2 ? a.bkcolor : 0;
    box->flags |= a.present & 0x7C0802;
    expect('{');
    skip_blanks();
    ceq* last = nullptr;
    cinfo_box* bi = node_info<cinfo_box>(box);
    while (peek_byte() != '}') {
      ceq* n = read_node(level);
      if (n && n->kind == kNodeLinespace) {
        if (n->id == 1) bi->line_space_1 = cunit(n->spacing_class, n->amount);
        else if (n->id == 2) bi->line_space_2 = cunit(n->spacing_class, n->amount);
        delete_node_tree(n);
      } else if (n) {
        if (last) append_run(last, n);
        else set_children(box, n);
        last = last_sibling(n);
      }
      // Also after an element this version cannot build, so that the
      // closing brace is never taken as content.
      skip_blanks();
    }
    get_byte();
  } catch (unsigned code) {
    unlink_and_delete_node(box);
    fail(code == kQvErrNumber ? kQvErrParse : code);
  }
  return box;
}

ceq* ceqn_import_mgr::read_box_child(int32_t id, int32_t level) {
  std::optional<mystring> spare;
  const std::string_view k = read_keyword_view(spare);
  if (k == "\\B") return read_box(id, level);
  if (k == "\\M") {
    count_nodes(1);
    return kind_element(kNodeMultibox)->read(this, level);
  }
  fail(kQvErrParse);
}

ceq* ceqn_import_mgr::read_node(int32_t level) {
  if (depth_ >= kQvfMaxDepth) error_too_deep = true;
  DepthGuard guard(depth_);
  // Refused before the node is made: a hostile text of millions of items
  // would otherwise take hundreds of bytes of memory for each of its bytes.
  if (++g_nodes_read > qv::max_qvf_nodes()) fail(kQvErrTooLarge);
  skip_blanks();
  const unsigned char c = peek_byte();
  if (c == '#') {
    ceq* n = kind_element(kNodeTab)->read(this, level);
    get_byte();
    return n;
  }
  if (c == '&') {
    ceq* n = kind_element(kNodeAlign)->read(this, level);
    get_byte();
    return n;
  }
  if (c == '|') {
    ceq* n = kind_element(kNodeMathstrut)->read(this, level);
    get_byte();
    return n;
  }
  if (c != '\\') {
    get_byte();
    return nullptr;
  }
  std::optional<mystring> spare;
  const std::string_view key = read_keyword_view(spare);
  // One item is a run of as many characters as it holds.
  auto run_of = [&](int32_t variant) {
    ceq* run = kind_element(kNodeChar)->read_char(this, variant, level);
    if (run && run->next) {
      g_nodes_read += count_run(run) - 1;
      if (g_nodes_read > qv::max_qvf_nodes()) {
        while (run) {
          ceq* next = run->next;
          unlink_and_delete_node(run);
          run = next;
        }
        fail(kQvErrTooLarge);
      }
    }
    return run;
  };
  // Keywords are told apart by their length and bytes, without a compare
  // of strings each.
  if (key.size() == 2) {
    switch (key[1]) {
      case 'B': return read_box_body(0, level);
      case 'C': return run_of(0);
      case 'S': return run_of(2);
      case 'u': return run_of(4);
      case 'W': return run_of(3);
      case 'T': return read_template(level);
      case 'L': return kind_element(kNodeLargeop)->read(this, level);
      case 'I': return kind_element(kNodeIntegral)->read(this, level);
      case 'M': return kind_element(kNodeMultibox)->read(this, level);
      case 'R': return kind_element(kNodeRowbox)->read(this, level);
      case 'V': return read_variable(level);
      case 'A': return read_accent(level);
      default: break;
    }
  } else if (key.size() == 3) {
    static const struct {
      char a, b;
      int32_t kind;
    } pairs[] = {{'V', 'S', kNodeWidesymbol}, {'V', 'P', kNodeVphantom}, {'H', 'P', kNodeHphantom},
                 {'H', 'F', kNodeHfill},      {'M', 'S', kNodeMathstrut}, {'S', 'P', kNodeSpace},
                 {'L', 'S', kNodeLinespace}};
    for (const auto& p : pairs)
      if (key[1] == p.a && key[2] == p.b) return kind_element(p.kind)->read(this, level);
  } else if (key.size() == 4 && key[1] == 'M' && key[2] == 'S') {
    switch (key[3]) {
      case 'A': return kind_element(kNodeMathstrutAscent)->read(this, level);
      case 'D': return kind_element(kNodeMathstrutDescent)->read(this, level);
      case 'H': return kind_element(kNodeMathstrutH)->read(this, level);
      default: break;
    }
  }
  // An item of another version: its name is said, since what it held goes.
  constexpr size_t kLongestNamed = 40;
  std::string name(key.substr(0, kLongestNamed));
  if (key.size() > kLongestNamed) name += "...";
  skip_unknown();
  warn("The equation holds an item this version does not know (" + name + "): it was left out.");
  return nullptr;
}

ceq* ceqn_import_mgr::read_template(int32_t level) {
  ceq_attrib a;
  read_optional_attributes(a, 0x802);
  ceqn_fields args;
  read_fields('(', ')', args);
  int32_t id;
  try {
    id = args.int_at(0);
  } catch (unsigned) {
    fail(kQvErrParse);
  }
  ceqn_element* e = get_template_element(id);
  if (!e) {
    // A template of another version: it goes, but what its boxes hold stays
    // in its place.
    bool whole = true;
    ceq* kept = read_unknown_group(level, &whole);
    warn(whole ? qv::format("The equation holds a template this version does not know (number %d): it was left out, "
                            "and what its boxes held is kept in its place.",
                            id)
               : qv::format("The equation holds a template this version does not know (number %d): it was left out "
                            "with what it held.",
                            id));
    return kept;
  }
  ceq* n = e->read_with_args(this, args, level);
  if (!n) return nullptr;
  n->nudge.set(a.x, a.y);
  if (a.present & kAttrSizeLevel) {
    n->flags |= kCeqExplicitLevel;
    n->size_level = a.size_level;
  } else {
    n->flags &= ~kCeqExplicitLevel;
  }
  if (a.present & kAttrColor) {
    n->flags |= kCeqColor;
    n->color = a.color;
  } else {
    n->flags &= ~kCeqColor;
  }
  return n;
}

ceq* ceqn_import_mgr::read_variable(int32_t level) {
  ceq_attrib a;
  read_optional_attributes(a, 0x400862);
  ceqn_fields args;
  read_fields('(', ')', args);
  ceq* n = nullptr;
  try {
    const int32_t id = args.int_at(0);
    // The unknown fence symbol is written as its table entry.
    if ((id < 0 || id > kVariableLastStored) && id != kVariableUnknown) {
      ShowMessageF("%s", "Found a Variable template that is not supported in this version. Please use a newer version.");
      return nullptr;
    }
    ceqn_element* e = get_variable_element(id);
    if (!e) fail(kQvErrParse);
    n = e->read_with_args(this, args, level);
  } catch (unsigned code) {
    fail(code == kQvErrNumber ? kQvErrParse : code);
  }
  if (!n) return nullptr;
  n->nudge.set(a.x, a.y);
  n->size_level = (a.present & kAttrSizeLevel) ? a.size_level : level;
  uint32_t present = a.present;
  try {
    // The glyph record is made on its first write.
    if (present & kAttrStyleBits) {
      n->glyph->style = a.style_bits & 1;
      if (n->glyph->style == 0) present &= ~kAttrStyleBits;
    }
    if ((present & kAttrPointSize) && a.point_size > 0) n->glyph->size = a.point_size;
  } catch (unsigned) {
    delete_node_tree(n);
    throw;
  }
  if (present & kAttrColor) n->color = a.color;
  if (present & kAttrBkcolor) n->bkcolor = a.bkcolor;
  n->flags |= present;
  return n;
}

ceq* ceqn_import_mgr::read_accent(int32_t level) {
  ceq* accent = kind_element(kNodeAccent)->read(this, level);
  if (!accent) return nullptr;
  ceq* run = nullptr;
  try {
    skip_blanks();
    if (peek_byte() != '{') fail(kQvErrParse);
    ceq* box = read_box(0, level);
    run = delete_node_keep_children(box);
  } catch (...) {
    delete_node_tree(accent);
    throw;
  }
  // An accent hangs on a character; one that cannot is dropped, never
  // leaked.
  const int32_t pos = accent->id;
  if (char_info(run) && pos >= 0 && pos <= 4) {
    attach_accent(run, accent, pos);
  } else {
    delete_node_tree(accent);
    warn(char_info(run) ? qv::format("An accent in a place this version does not know (number %d) was left out.", pos)
                        : std::string("An accent with no character to stand on was left out."));
  }
  return run;
}

ceq* ceqn_import_mgr::read_unknown_group(int32_t level, bool* whole) {
  *whole = true;
  skip_blanks();
  if (peek_byte() != '{') return nullptr;
  // The group ends where skipping it ends it (escaped braces are bytes), as
  // the walks that size a text before it is read take it; its items are read
  // from within those bounds alone.
  mybufferinputstream* b = buffer();
  if (!b || !b->data()) {
    skip_group('{', '}');
    *whole = false;
    return nullptr;
  }
  const size_t open = b->position();
  skip_group('{', '}');
  const size_t close = b->position() - 1;
  mybufferinputstream inner(b->data() + open + 1, close - open - 1);
  struct Restore {
    ceqn_import_mgr& r;
    myinputstream* outer;
    ~Restore() { r.stream = outer; }
  } restore{*this, stream};
  stream = &inner;
  ceq* first = nullptr;
  ceq* last = nullptr;
  auto drop_run = [&] {
    while (first) {
      ceq* next = first->next;
      unlink_and_delete_node(first);
      first = next;
    }
  };
  try {
    while (inner.available() > 0) {
      const unsigned char c = peek_byte();
      if (c != '\\') {
        get_byte();
        continue;
      }
      std::optional<mystring> spare;
      const std::string_view k = read_keyword_view(spare);
      ceq* run = nullptr;
      if (k == "\\B") {
        run = read_box(0, level);
      } else if (k == "\\M") {
        count_nodes(1);
        run = kind_element(kNodeMultibox)->read(this, level);
      } else if (k == "\\R") {
        // A column keeps its cells, one box after another.
        ceq* column = kind_element(kNodeRowbox)->read(this, level);
        run = column ? delete_node_keep_children(column) : nullptr;
      } else {
        skip_unknown();  // its signs and settings
        continue;
      }
      if (!run) continue;
      if (last) append_run(last, run);
      else first = run;
      last = last_sibling(run);
    }
  } catch (unsigned code) {
    drop_run();
    // Too large, too deep, or memory: the whole read fails. Anything else in
    // a group of another version is left out as a whole, as it was before it
    // was read.
    if (code == kQvErrTooLarge || code == kQvErrAlloc || error_too_deep) throw;
    *whole = false;
    return nullptr;
  } catch (...) {
    drop_run();
    throw;
  }
  return first;
}

void ceqn_import_mgr::warn(const std::string& sentence) {
  // A text of many such parts says each kind once, and not without end.
  constexpr size_t kMostWarnings = 20;
  static const std::string kMore = "More parts like these were left out.";
  if (std::find(warnings.begin(), warnings.end(), sentence) != warnings.end()) return;
  if (warnings.size() == kMostWarnings) {
    warnings.push_back(kMore);
    return;
  }
  if (warnings.size() > kMostWarnings) return;
  warnings.push_back(sentence);
}

std::string qvf_read_failure_text(unsigned code, size_t offset, const std::string& reason, bool too_deep) {
  std::string why;
  if (too_deep) {
    why = qv::format("The equation nests deeper than %d levels", qv::kMaxNestingDepth);
  } else if (!reason.empty()) {
    why = reason;
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  } else {
    switch (code) {
      case kQvErrAlloc: why = "The memory ran out while the equation was read"; break;
      case kQvErrEnd: why = "The text ends before its equation does"; break;
      case kQvErrNumber: why = "A number of the text is malformed"; break;
      case kQvErrTooLarge: why = "The equation holds more elements than the program reads"; break;
      default: why = "The text does not follow the equation format"; break;
    }
  }
  return qv::format("%s (error %u at byte %zu).", why.c_str(), code, offset);
}

std::string ceqn_import_mgr::warnings_text() const {
  std::string text;
  for (const std::string& w : warnings) {
    if (!text.empty()) text += "\n";
    text += w;
  }
  return text;
}

void ceqn_import_mgr::read_creator() {
  read_group('(', ')', creator);
  int pos;
  creator_is_mac = creator.find("Mac", 3, &pos) ? 1 : 0;
}

namespace {
// The information section a thread's last read of a buffer took, with the
// bytes before it (from where that read started) and what it gave: texts
// come many to the second with the same section, date and all. A section
// longer than a common one is not kept.
struct KeptInformation {
  std::string bytes;
  mystring creator, title;
  int32_t major = 0, minor = 0, patch = 0;
  uint8_t mac = 0;
};
constexpr size_t kLongestKeptInformation = 1024;

void take_text(mystring& to, const mystring& from) {
  to.reset();
  to.append_bytes(from.data(), from.length());
}
}  // namespace

void ceqn_import_mgr::read_information() {
  thread_local qv::ThreadCache<KeptInformation> kept_information;
  mybufferinputstream* b = buffer();
  const size_t start = b ? b->position() : 0;
  if (b) {
    KeptInformation& k = kept_information.get();
    if (!k.bytes.empty() && b->available() >= k.bytes.size() &&
        std::memcmp(b->data() + start, k.bytes.data(), k.bytes.size()) == 0) {
      take_text(creator, k.creator);
      take_text(title, k.title);
      version_major = k.major;
      version_minor = k.minor;
      version_patch = k.patch;
      creator_is_mac = k.mac;
      b->skip(k.bytes.size());
      return;
    }
  }
  read_information_text();
  if (!b || b->position() - start > kLongestKeptInformation) return;
  KeptInformation& k = kept_information.get();
  k.bytes.assign(reinterpret_cast<const char*>(b->data()) + start, b->position() - start);
  take_text(k.creator, creator);
  take_text(k.title, title);
  k.major = version_major;
  k.minor = version_minor;
  k.patch = version_patch;
  k.mac = creator_is_mac;
}

void ceqn_import_mgr::read_information_text() {
  // Anything before the document is ignored: in a buffer it is passed over
  // at once, not a byte at a time (a hidden text may be megabytes of it).
  if (mybufferinputstream* b = buffer(); b && b->data() && b->position() < b->size()) {
    const size_t at = b->position();
    const void* slash = std::memchr(b->data() + at, '\\', b->size() - at);
    const size_t to = slash ? static_cast<size_t>(static_cast<const unsigned char*>(slash) - b->data()) : b->size();
    if (to > at) b->skip(to - at);
  }
  while (peek_byte() != '\\') get_byte();
  mystring spare;
  std::string_view k = read_keyword_view(spare);
  if (k != "\\INFORMATION") fail(kQvErrParse);
  expect('{');
  for (;;) {
    skip_blanks();
    if (peek_byte() == '}') {
      get_byte();
      return;
    }
    k = read_keyword_view(spare);
    if (k == "\\CREATOR") {
      read_creator();
    } else if (k == "\\TITLE") {
      read_group('(', ')', title);
    } else if (k == "\\VERSION") {
      ceqn_arglist f;
      if (read_list('(', ')', f) < 3) fail(kQvErrParse);
      try {
        version_major = f.int_at(0);
        version_minor = f.int_at(1);
        version_patch = f.int_at(2);
      } catch (unsigned) {
        fail(kQvErrParse);
      }
    } else if (k == "\\DATE") {
      ceqn_arglist f;
      if (read_list('(', ')', f) < 3) fail(kQvErrParse);
      std::string n;
      try {
        for (int i = 0; i < 3; ++i) number_of_field(f[i].view(), n);
      } catch (unsigned) {
        fail(kQvErrParse);
      }
    } else if (k == "\\EXPLAIN") {
      mystring ignored;
      read_group('(', ')', ignored);
    } else {
      skip_unknown();
    }
  }
}

void ceqn_import_mgr::read_color_line(const ceqn_arglist& f, bool clr) {
  color_unit_t c{};
  c.id = f.int_at(0);
  std::string name(f[1].view().substr(0, 63));
  set_color_name(c, name.c_str());
  auto byte_of = [](uint32_t v) { return static_cast<unsigned>(v / 65535.0 * 255 + 0.5); };
  // Components are 16-bit: a value beyond the range stands for its end, as
  // a fraction beyond 0 to 1 does, instead of wrapping into another colour.
  auto component = [](int32_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); };
  auto fraction = [](float v) {
    if (!(v > 0)) return static_cast<uint16_t>(0);
    if (v >= 1) return static_cast<uint16_t>(65535);
    return static_cast<uint16_t>(v * 65535.0 + 0.5);
  };
  if (clr) {
    c.model = static_cast<uint16_t>(f.int_at(2));
    c.flag = static_cast<uint16_t>(f.int_at(3));
    c.c1 = component(f.int_at(4));
    c.c2 = component(f.int_at(5));
    c.c3 = component(f.int_at(6));
    c.c4 = component(f.int_at(7));
    c.tint = f.float_at(8);
    c.extra = f.count() >= 10 ? f.int_at(9) : 1;
  } else {
    uint16_t* comp[3] = {&c.c1, &c.c2, &c.c3};
    for (int i = 0; i < 3; ++i) {
      int pos;
      *comp[i] = f[2 + i].find(".", 1, &pos) ? fraction(f.float_at(2 + i)) : component(f.int_at(2 + i));
    }
    c.model = 1;
    c.flag = 1;
    c.c4 = 0;
    c.tint = f.float_at(5);
    c.extra = 1;
  }
  switch (c.model) {
    case kColorModelRgb:
    case kColorModelWeb:
      c.rgb = RGB(byte_of(c.c1), byte_of(c.c2), byte_of(c.c3));
      break;
    case kColorModelCmyk: {
      uint16_t r, g, b;
      cmyk_to_rgb(c.c1, c.c2, c.c3, c.c4, &r, &g, &b);
      c.rgb = RGB(byte_of(r), byte_of(g), byte_of(b));
      break;
    }
    case kColorModelGray:
      c.rgb = RGB(byte_of(c.c1), byte_of(c.c1), byte_of(c.c1));
      break;
    default:
      c.rgb = 0;
      break;
  }
  colors.add_if_absent(c);
}

void ceqn_import_mgr::read_arrow(const ceqn_arglist& f, ceqn_glyph& g) {
  const int32_t n = f.int_at(0);
  // Only the pairs that are present, however many the count claims; an
  // outline of fewer than five points is no arrowhead and is not taken.
  const int32_t pairs = (f.count() - 4) / 2;
  const int32_t take = n < 0 ? 0 : (n < pairs ? n : pairs);
  std::vector<int32_t> xy;
  for (int32_t i = 0; i < take; ++i) {
    xy.push_back(f.int_at(4 + 2 * i));
    xy.push_back(f.int_at(5 + 2 * i));
  }
  const int32_t shaft = f.int_at(1), width = f.int_at(2), height = f.int_at(3);
  if (take < 5) return;
  g.shaft = shaft;
  g.width = width;
  g.height = height;
  g.set_points(xy.data(), take);
}

namespace {
// Blocks kept by recalling readers, most recent first (per thread: readers
// run on more than one). A document's block is a few kilobytes; a larger
// one is read each time.
constexpr size_t kKeptSettingsBlocks = 16;
constexpr size_t kKeptSettingsMaxBytes = 64 * 1024;
std::vector<std::shared_ptr<qvf_kept_settings>>& kept_settings_blocks() {
  thread_local qv::ThreadCache<std::vector<std::shared_ptr<qvf_kept_settings>>> kept;
  return kept.get();
}

// The fonts a text names that this machine lacks are listed for the user.
void note_if_missing(const mystring& face) {
  if (qv::app_settings().check_missing_font != 1 || qv::is_font_available(face.str())) return;
  std::string& list = qv::app_settings().missing_fonts;
  if (!list.empty()) list += ", ";
  list += face.str();
}
}  // namespace

bool ceqn_import_mgr::recall_kept_settings() {
  auto* buffer = dynamic_cast<mybufferinputstream*>(stream);
  if (!buffer || !buffer->data()) return false;
  const size_t at = buffer->position();
  const size_t rest = buffer->size() - at;
  auto& kept = kept_settings_blocks();
  for (size_t i = 0; i < kept.size(); ++i) {
    const qvf_kept_settings& e = *kept[i];
    if (e.bytes.size() > rest || e.version_major != version_major || e.version_minor != version_minor ||
        e.version_patch != version_patch || e.creator_is_mac != creator_is_mac || e.context != recall_context_ ||
        std::memcmp(buffer->data() + at, e.bytes.data(), e.bytes.size()) != 0)
      continue;
    // A block its caller made nothing of yet (its read failed after the
    // settings) is read afresh and kept again.
    if (!e.made) {
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
      return false;
    }
    buffer->skip(e.bytes.size());
    for (const auto& f : e.fonts) {
      add_font(f.first, f.second);
      note_if_missing(f.second);
    }
    std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    kept_ = kept.front();
    return true;
  }
  return false;
}

void ceqn_import_mgr::read_settings() {
  if (!recall_) {
    read_settings_block();
    return;
  }
  kept_.reset();
  if (recall_kept_settings()) return;
  if (defaults_pending_) {
    set_defaults();
    defaults_pending_ = false;
  }
  auto* buffer = dynamic_cast<mybufferinputstream*>(stream);
  const size_t start = buffer ? buffer->position() : 0;
  std::vector<std::pair<int32_t, mystring>> fonts_read;
  struct Recording {
    ceqn_import_mgr* r;
    ~Recording() { r->fonts_read_ = nullptr; }
  } recording{this};
  fonts_read_ = &fonts_read;
  read_settings_block();
  // A block that gave no colour took the user's default colour, which
  // may change: such a block is read each time.
  if (!buffer || !buffer->data() || took_default_color_) return;
  const size_t end = buffer->position();
  if (end <= start || end - start > kKeptSettingsMaxBytes) return;
  auto e = std::make_shared<qvf_kept_settings>();
  e->bytes.assign(reinterpret_cast<const char*>(buffer->data()) + start, end - start);
  e->context = recall_context_;
  e->version_major = version_major;
  e->version_minor = version_minor;
  e->version_patch = version_patch;
  e->creator_is_mac = creator_is_mac;
  e->fonts = std::move(fonts_read);
  auto& kept = kept_settings_blocks();
  kept.insert(kept.begin(), e);
  if (kept.size() > kKeptSettingsBlocks) kept.pop_back();
  kept_ = std::move(e);
}

void ceqn_import_mgr::read_settings_block() {
  mystring k;
  read_keyword(k);
  if (k != "\\SETTING") fail(kQvErrParse);
  expect('{');
  for (;;) {
    skip_blanks();
    if (peek_byte() == '}') {
      get_byte();
      break;
    }
    read_keyword(k);
    ceqn_arglist f;
    if (keyword_is(k, "\\SPACING", "\\sp")) {
      // A damaged spacing line is skipped.
      try {
        if (read_list('(', ')', f) < 3) continue;
        const int32_t i = f.int_at(0);
        if (i < 0 || i > 144) continue;
        cunit u = setting_from_file(f.int_at(1), f.float_at(2));
        if (i == 129 && version_major != 0 && version() <= 510) u = cunit(1, 0);
        spacings[i] = u;
      } catch (unsigned code) {
        if (code != kQvErrNumber && code != kQvErrParse) throw;
      }
      continue;
    }
    const bool known = keyword_is(k, "\\STYLE", "\\st") || keyword_is(k, "\\SIZE", "\\sz") || k == "\\GAP" ||
                       k == "\\FONT" || k == "\\GLYPH" || k == "\\ROOT" || keyword_is(k, "\\QVFONTS", "\\mf") ||
                       k == "\\CLR" || (k == "\\COLOR" && !color_lines_seen) || k == "\\BKCLR" || k == "\\SUM" ||
                       k == "\\INT" || keyword_is(k, "\\ARROWLEFT", "\\al") || keyword_is(k, "\\ARROWRIGHT", "\\ar");
    if (!known) {
      skip_unknown();
      continue;
    }
    int n = read_list('(', ')', f);
    // Fields missing at the end of a style, size, font or colour item read
    // as the item written out with them as 0 (a name as empty), as the
    // converters read them: one short item does not cost the whole equation.
    {
      const bool style = keyword_is(k, "\\STYLE", "\\st"), size = keyword_is(k, "\\SIZE", "\\sz");
      const bool named = keyword_is(k, "\\QVFONTS", "\\mf") || k == "\\FONT";
      const int fill = style || size ? 3 : (named ? 2 : (k == "\\COLOR" ? 6 : 0));
      for (; n < fill; ++n) f.add(mystring(n == 1 && !size ? "" : "0"));
    }
    auto need = [&](int m) {
      if (n < m) fail(kQvErrParse);
    };
    try {
      if (keyword_is(k, "\\STYLE", "\\st")) {
        need(3);
        const int32_t i = f.int_at(0);
        mystring family = f[1];
        int32_t value = f.int_at(2);
        if (i < 0 || i > 32) continue;
        int pos;
        if (creator_is_mac && family.find("ZIv ", 4, &pos)) {
          static const struct { const char* suffix; int32_t bits; } cuts[] = {
              {" Bold Italic", 3}, {" Bold", 1}, {" Italic", 2}};
          for (auto& cut : cuts) {
            if (family.find(cut.suffix, static_cast<uint32_t>(std::strlen(cut.suffix)), &pos)) {
              mystring head;
              family.substring(0, static_cast<uint32_t>(pos), head);
              family = head;
              value = cut.bits;
              break;
            }
          }
        }
        // Newer texts list the styles in file order; each line goes straight
        // to its place, so that styles the text leaves out keep their
        // built-in places (and a text cut short keeps what it gave).
        const int32_t at = version() > 388 ? style_index_of_file_position(i) : i;
        styles[at].family = family;
        styles[at].bits = value;
      } else if (keyword_is(k, "\\SIZE", "\\sz")) {
        need(3);
        const int32_t i = f.int_at(0);
        if (i >= 0 && i <= 10) sizes[i] = setting_from_file(f.int_at(1), f.float_at(2));
      } else if (k == "\\GAP") {
        if (n != 12) fail(kQvErrParse);
        const int32_t row = f.int_at(0);
        if (row >= 0 && row < 12)
          for (int c = 0; c < 11; ++c) gap[row][c] = f.int_at(1 + c);
      } else if (k == "\\FONT") {
        need(2);
        add_font(f.int_at(0), f[1]);
        if (fonts_read_) fonts_read_->emplace_back(f.int_at(0), f[1]);
        note_if_missing(f[1]);
      } else if (k == "\\GLYPH") {
        need(7);
        mystring num;
        for (int i = 0; i < n; ++i) parse_number(f[i], num);
      } else if (k == "\\ROOT") {
        need(5);
        for (int i = 0; i < 4; ++i) root_values[i] = f.int_at(i);
        root_value5 = f.float_at(4);
      } else if (keyword_is(k, "\\QVFONTS", "\\mf")) {
        need(2);
        const int32_t slot = f.int_at(0);
        if (slot >= 0 && slot < 16) {
          mystring name = f[1];
          replace_legacy_variable_font_name(name);
          font_families[slot] = name;
        }
      } else if (k == "\\CLR") {
        need(9);
        read_color_line(f, true);
        color_lines_seen = 1;
      } else if (k == "\\COLOR") {
        need(6);
        read_color_line(f, false);
      } else if (k == "\\BKCLR") {
        need(1);
        bkcolor = 0;
        const int32_t v = f.int_at(0);
        if (v >= 2) bkcolor = v;
      } else if (k == "\\SUM") {
        need(1);
        const int32_t v = f.int_at(0);
        if (v >= 1 && v <= 6) sum_style = v;
      } else if (k == "\\INT") {
        need(1);
        const int32_t v = f.int_at(0);
        if (v >= 1 && v <= 3) int_style = v;
      } else if (keyword_is(k, "\\ARROWLEFT", "\\al")) {
        need(14);
        read_arrow(f, arrow_left);
      } else {
        need(14);
        read_arrow(f, arrow_right);
      }
    } catch (unsigned code) {
      fail(code == kQvErrNumber ? kQvErrParse : code);
    }
  }
  if (colors.count() == 0) {
    colors.add_default_color();
    took_default_color_ = true;
  }
}

ceq* ceqn_import_mgr::read_content(int32_t level) {
  const int64_t made_before = ceq_nodes_made();
  std::optional<mystring> spare;
  if (read_keyword_view(spare) != "\\CONTENT") fail(kQvErrParse);
  expect('{');
  ceq* root = read_node(level);
  try {
    skip_blanks();
    if (get_byte() != '}') fail(kQvErrParse);
  } catch (...) {
    // A character run comes back as a run of nodes: all of it goes.
    while (root) {
      ceq* next = root->next;
      unlink_and_delete_node(root);
      root = next;
    }
    throw;
  }
  // The content is one line or a multi-line box; anything else is put into
  // a line of its own.
  if (root && root->kind == kNodeLinespace) {
    // A line-space item belongs inside a line; alone it is no content.
    delete_node_tree(root);
    return nullptr;
  }
  // An accent gives the whole run of its box, which may hold several
  // nodes: a run is a line's content too, so none of it is lost.
  if (root && (root->next || (root->kind != kNodeBox && root->kind != kNodeMultibox))) {
    ceq* box = new_box_node(0, level);
    set_children(box, root);
    root = box;
  }
  // The levels counted while reading leave out the boxes of templates and
  // lines: what the program holds is measured whole, so that no tree
  // deeper than the program's limit gets in. A tree of fewer nodes than
  // the limit's levels cannot pass it, and needs no walk.
  if (root && ceq_nodes_made() - made_before > kQvfMaxDepth && nesting_depth(root) > kQvfMaxDepth) {
    delete_node_tree(root);
    error_too_deep = true;
    fail(kQvErrParse);
  }
  return root;
}

void ceqn_import_mgr::version_prompts() {
  qv::AppSettings& s = qv::app_settings();
  if (!s.alert_diff_format || version_major == 0 || qvf_quiet_read || version() == 570) return;
  const bool older = version() < 570;
  int& allowed = older ? s.allow_older_format_prompt : s.allow_newer_format_prompt;
  if (!allowed) return;
  const char* head = older ? "This equation is created by an older version of Quillvane \n"
                           : "This equation is created by a newer version of Quillvane! \n";
  const char* tail = older
                         ? "Equation may not look the same as the original.\n\nWould you like Quillvane to check older formats continuously?"
                         : "Equation may not be displayed correctly.\n\nWould you like Quillvane to check newer formats continuously?";
  const std::string text = qv::format("%s   %s\n\n%s\n ", head, creator.c_str(), tail);
  if (qv::host().message_box(text, "", qv::MB_YESNO | qv::MB_ICONINFORMATION) == qv::IDNO) allowed = 0;
}

namespace {
size_t offset_of(myinputstream* s) {
  auto* b = dynamic_cast<mybufferinputstream*>(s);
  return b ? b->position() : 0;
}
}  // namespace

ceq* ceqn_import_mgr::read_document(myinputstream* in, int32_t level) { return read_from(in, level, false); }

bool ceqn_import_mgr::takes_head_of(std::string_view text, std::string_view context) const {
  // The sections of the last read stand in the fields as reading the same
  // bytes again would leave them when that read recalled its settings
  // block (with the same context) and succeeded.
  return recall_ && defaults_pending_ && kept_ && kept_->made && !head_.empty() && recall_context_ == context &&
         text.size() > head_.size() && std::memcmp(text.data(), head_.data(), head_.size()) == 0;
}

bool ceqn_import_mgr::read_renewed(mybufferinputstream* in, std::string_view context, int32_t level, ceq** root,
                                   bool head_taken) {
  *root = nullptr;
  const bool again = in && in->position() == 0 && in->data() &&
                     (head_taken ||
                      takes_head_of(std::string_view(reinterpret_cast<const char*>(in->data()), in->size()), context));
  if (!again) {
    if (!renew_for_recall(context)) return false;
    *root = in ? read_from(in, level, false) : nullptr;
  } else {
    // The stream may stand where the last one stood.
    buffer_of_ = nullptr;
    buffer_ = nullptr;
    in->skip(head_.size());
    *root = read_from(in, level, true);
  }
  // A head longer than a common one is not kept.
  constexpr size_t kLongestKeptHead = 64 * 1024;
  if (!*root || !defaults_pending_ || !kept_ || !kept_->made || content_at_ == 0 || content_at_ > kLongestKeptHead ||
      content_at_ > in->size()) {
    head_.clear();
  } else if (!again) {
    head_.assign(reinterpret_cast<const char*>(in->data()), content_at_);
  }
  return true;
}

ceq* ceqn_import_mgr::read_from(myinputstream* in, int32_t level, bool again) {
  error_code = 0;
  error_offset = 0;
  error_too_deep = false;
  error_reason.clear();
  warnings.clear();
  if (!in) return nullptr;
  stream = in;
  depth_ = 0;
  // A read may start another (an embedded equation): each counts its own.
  struct NodeCount {
    int64_t saved = g_nodes_read;
    NodeCount() { g_nodes_read = 0; }
    ~NodeCount() { g_nodes_read = saved; }
  } node_count;
  ceq* root = nullptr;
  try {
    if (again) {
      // The sections read last time left the fields as reading them again
      // would: only what reading them does besides is done again.
      version_prompts();
      for (const auto& f : kept_->fonts) note_if_missing(f.second);
    } else {
      content_at_ = 0;
      read_information();
      version_prompts();
      read_settings();
    }
    // A text that holds more nodes than a read takes is refused before any
    // is built: a small compressed block can unpack to millions of them.
    // (A text shorter than the limit cannot pass it.)
    if (mybufferinputstream* buffer = this->buffer()) {
      if (!again) content_at_ = buffer->position();
      const size_t rest = buffer->size() - buffer->position();
      const int64_t limit = qv::max_qvf_nodes();
      if (rest > static_cast<uint64_t>(limit) &&
          qvf_content_node_floor(buffer->data() + buffer->position(), rest, limit) > limit)
        fail(kQvErrTooLarge);
    }
    root = read_content(level);
    if (root && root->kind == kNodeBox) apply_auto_style(root);
    if (!root) error_code = kQvErrParse;
  } catch (unsigned code) {
    error_code = code ? code : kQvErrParse;
    root = nullptr;
  } catch (const std::bad_alloc&) {
    error_code = kQvErrAlloc;
    root = nullptr;
  }
  if (!root) {
    error_offset = offset_of(in);
    content_at_ = 0;
  }
  nodes_read = g_nodes_read;
  stream = nullptr;
  return root;
}

void ceqn_import_mgr::read_settings_only(myinputstream* in) {
  error_code = 0;
  if (!in) return;
  stream = in;
  try {
    read_information();
    read_settings();
  } catch (unsigned code) {
    error_code = code;
  } catch (const std::bad_alloc&) {
    error_code = kQvErrAlloc;
  }
  stream = nullptr;
}

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Core, "the quiet-read switch of the QVF reader", [] { qvf_quiet_read = false; });
}  // namespace
