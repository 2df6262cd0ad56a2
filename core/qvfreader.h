// The QVF text reader. It reads the three sections of a QVF document from
// a byte stream, keeps the settings it reads in its own fields (the caller
// copies what it wants into a document) and returns the content as a new
// tree. The element kinds read their own keywords with the tokenizer
// operations here. Failures inside are thrown as plain unsigned numbers (2
// parse error, 5 malformed number, 3 and 4 from the stream, 1 allocation)
// and caught by the two public reads.
#pragma once

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/colors.h"
#include "core/containers.h"
#include "core/cunit.h"
#include "core/mystring.h"
#include "core/styles.h"
#include "core/stream.h"
#include "core/tables.h"
#include "platform/limits.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A failed read as a sentence: the reader's own reason (`reason`, a phrase
// such as "a matrix holds at most ..."), else what the code says, then the
// code and the byte where the read stopped.
std::string qvf_read_failure_text(unsigned code, size_t offset, const std::string& reason, bool too_deep);

// The fields of a "(...)" or "[...]" list, escapes resolved.
//
// A read fills a few lists for every node, each of a few short fields: a
// list takes its field strings from a per-thread stock of emptied ones and
// gives them back when it goes, so that reading a node allocates no field.
class ceqn_arglist {
 public:
  ceqn_arglist();
  ~ceqn_arglist();
  ceqn_arglist(const ceqn_arglist&) = delete;
  ceqn_arglist& operator=(const ceqn_arglist&) = delete;

  int count() const { return static_cast<int>(used_); }
  const mystring& operator[](int i) const { return fields_[static_cast<size_t>(i)]; }
  // Empties the list; the fields' buffers stay for the next read.
  void clear() { used_ = 0; }
  void add(mystring&& field) { next_field() = std::move(field); }
  // A new empty field at the end (its buffer reused when there is one);
  // the reference holds until the next field is added.
  mystring& next_field();
  // Room for n fields without growing.
  void reserve(size_t n) { fields_.reserve(n); }
  // Field i checked as a number and read as "%d" / "%f"; throws the
  // number error 5 when it is malformed.
  int32_t int_at(int i) const;
  float float_at(int i) const;

 private:
  std::vector<mystring> fields_;  // [0, used_) hold the list
  size_t used_ = 0;
};

// The fields of a list as ceqn_arglist gives them, read without copies
// where the list allows: a list of plain fields (no escape, no NUL) is seen
// in place in the text being read, any other is read into an arglist.
class ceqn_fields {
 public:
  ceqn_fields() = default;
  ceqn_fields(const ceqn_fields&) = delete;
  ceqn_fields& operator=(const ceqn_fields&) = delete;

  int count() const { return list_ ? list_->count() : count_; }
  // The bytes of field i (valid while the reader's text and this list are).
  std::string_view operator[](int i) const {
    return list_ ? (*list_)[i].view() : std::string_view(views_[i].bytes, views_[i].length);
  }
  // As ceqn_arglist::int_at and float_at.
  int32_t int_at(int i) const;
  float float_at(int i) const;
  // Whether field i holds only blanks and NULs (ceqn_import_mgr::is_blank).
  bool blank(int i) const;

 private:
  friend class ceqn_import_mgr;
  static constexpr int kInPlace = 16;
  // Set as a list is seen, up to its count (plain members: a list's room
  // costs no stores before it is read).
  struct View {
    const char* bytes;
    size_t length;
  };
  View views_[kInPlace];
  int count_ = 0;
  std::optional<ceqn_arglist> list_;
};

// While set, a read shows no version prompt (a stored equation being
// inserted).
extern bool qvf_quiet_read;

// At least how many nodes a read of the content section that starts the
// `n` bytes would count, found without building any (a text whose floor
// passes the node limit is refused before its nodes take memory); the walk
// stops once the floor passes `stop_above`.
int64_t qvf_content_node_floor(const unsigned char* text, size_t n, int64_t stop_above);

// How deep the content section in `text` ("\CONTENT{...}") nests as the
// reader counts it, found without building anything: the larger of the
// depth of the tree it builds (nesting_depth) and the nesting of the items
// it reads one inside another (an accent's box holds its items one read
// deeper, though they stand at the accent's own level). A text whose depth
// passes kQvfMaxDepth is refused by the reader; any other is not for its
// nesting. Groups the reader skips count nothing; the walk holds no stack
// of its own beyond one entry per open group.
int32_t qvf_content_depth(std::string_view text);

// What qvf_content_depth can give at most for `text`, found without a walk:
// every level of the model stands in a group the text opens, and the two
// levels no group opens (a line around the whole content, an accent below
// the character it hangs on) come on top. A text whose ceiling is within
// a bound needs no walk to be within it.
int64_t qvf_content_depth_ceiling(std::string_view text);

// The QVF text of a compressed blob (core/blob.h). A text that could hold
// more nodes than a read takes is unpacked a stage at a time while its
// node floor is walked, and the unpacking stops, too large, as soon as the
// part unpacked passes the limit: a blob of a few kilobytes that unpacks to
// tens of megabytes costs little more than a text at the limit. A text
// that declares more bytes than a QVF file may have (the setting
// "MaxQvfFileMB") is too large before any of it is unpacked. Otherwise
// the text is exactly the blob's, or bad (with `text` empty) when the blob
// does not check. `stage_bytes` sets the stage (0: the program's own, of
// about the limit's size; tests pass small ones).
enum class qvf_blob_read { ok, bad, too_large };
qvf_blob_read unpack_qvf_blob(const void* blob, size_t length, std::string& text, size_t stage_bytes = 0);

// A settings block a reader read before on this thread, kept so that the
// same block is not parsed again: the bytes it covered, the reader state
// its reading depended on, and the font table it gave (the content names
// fonts by id). A caller may keep with it what it made from the block.
struct qvf_kept_settings {
  std::string bytes;
  std::string context;  // the caller's own part of the key
  int32_t version_major = 0, version_minor = 0, version_patch = 0;
  uint8_t creator_is_mac = 0;
  std::vector<std::pair<int32_t, mystring>> fonts;  // in the order they were read
  // What the caller made of the block; a block is recalled only once its
  // caller has made it.
  bool made = false;
  std::string made_head, made_tail;
};

class ceqn_import_mgr {
 public:
  // A font entry of the text's font table.
  struct font_t {
    int32_t id;
    mystring face;
    font_t* next;
  };

  ceqn_import_mgr();
  // A reader that takes a settings block read before (with the same
  // `context`, and made by its caller) from the kept ones instead of
  // parsing it: the settings fields are then left empty and
  // `kept_settings()` gives what was kept. Only the font table is filled,
  // as the content needs it. A block read afresh fills every field, as a
  // plain reader does, and is kept.
  struct recall_settings {
    std::string context;
  };
  explicit ceqn_import_mgr(recall_settings recall);
  // Makes a recalling reader that has read a text as new for the next one
  // (with `context`), keeping the memory of its fields: false, and nothing
  // changed, when it is no recalling reader or one of its reads parsed a
  // settings block (its settings fields hold that block; a new reader is
  // needed then).
  bool renew_for_recall(std::string_view context);
  // Where the content of the last read started in its buffer (0 when that
  // read failed or read no buffer).
  size_t content_offset() const { return content_at_; }
  // Whether renew_for_recall would renew the reader.
  bool renewable_for_recall() const { return recall_ && defaults_pending_; }
  ceqn_import_mgr(const ceqn_import_mgr&) = delete;
  ceqn_import_mgr& operator=(const ceqn_import_mgr&) = delete;
  virtual ~ceqn_import_mgr();

  // The root of the content, or null on any error (the settings read
  // before the error stay in the reader).
  ceq* read_document(myinputstream* stream, int32_t level);
  // For a recalling reader: reads `in` (a buffer stream at its start) as
  // renew_for_recall(context) and then read_document(in, level) would,
  // into `root`. A text whose bytes before its content are those of the
  // reader's last read, whose settings block that read recalled (with the
  // same context), is read from its content on: the fields the sections
  // gave hold as they are, and only what reading them does besides (the
  // version prompt, the missing fonts noted) is done again. False, with
  // nothing read, when renew_for_recall would be. `head_taken`: the caller
  // found takes_head_of true for the stream's bytes (not asked again).
  bool read_renewed(mybufferinputstream* in, std::string_view context, int32_t level, ceq** root,
                    bool head_taken = false);
  // Whether read_renewed would take the bytes of `text` before its content
  // as read (those of this reader's last read, with `context`).
  bool takes_head_of(std::string_view text, std::string_view context) const;
  // Reads the information and settings sections; errors end it quietly.
  void read_settings_only(myinputstream* stream);

  // Tokenizer.
  int skip_blanks() {
    mybufferinputstream* b = held_buffer();
    if (!b) return skip_blanks_other();
    return skip_buffer_blanks(*b);
  }
  // The blanks at a buffer stream's cursor passed, their count. The end of
  // the text ends a run of blanks, and throws only where no blank was
  // passed (or the stream holds no buffer).
  static int skip_buffer_blanks(mybufferinputstream& b) {
    const unsigned char* d = b.data();
    const size_t start = b.position();
    const size_t size = b.size();
    // Most often no blank stands there (the program writes none).
    if (d && start < size && d[start] != ' ' && d[start] != '\t' && d[start] != '\n' && d[start] != '\r') return 0;
    return skip_buffer_blank_run(b);
  }
  static int skip_buffer_blank_run(mybufferinputstream& b);
  static bool is_blank(const mystring& s);
  void read_keyword(mystring& out);
  // The keyword read_keyword would give, as a view of the text being read
  // (no copy) or, from a stream without a buffer, of `spare`. The view
  // lasts until the next read.
  std::string_view read_keyword_view(mystring& spare);
  // The same with the spare made only for a stream without a buffer (most
  // reads see the keyword in place and need none).
  std::string_view read_keyword_view(std::optional<mystring>& spare);
  void skip_group(char open, char close);
  void read_group(char open, char close, mystring& out);
  void skip_unknown();
  int read_list(char open, char close, ceqn_arglist& out);
  // The same list as `out`'s fields; the count.
  int read_fields(char open, char close, ceqn_fields& out);
  // Validates a numeric field and compacts it into `out` (throws 5).
  static void parse_number(const mystring& field, mystring& out);
  void read_attributes(ceq_attrib& out, uint32_t mask);
  // Reads an attribute list when "[" follows; else leaves `out` zero.
  void read_optional_attributes(ceq_attrib& out, uint32_t mask);
  ceq* read_node(int32_t level);
  ceq* read_template(int32_t level);
  ceq* read_variable(int32_t level);
  ceq* read_accent(int32_t level);
  // Reads the group of a template this version cannot build (which must
  // follow): what its boxes, multi-line boxes and columns hold is kept as a
  // run of boxes at `level` (null when there is none); anything else in it
  // is passed over. A group whose items do not read is passed over whole,
  // with `whole` false.
  ceq* read_unknown_group(int32_t level, bool* whole);
  // The next byte without consuming it, and the next byte consumed.
  unsigned char peek_byte() {
    if (mybufferinputstream* b = held_buffer()) return b->peek();
    return peek_byte_other();
  }
  unsigned char get_byte() {
    if (mybufferinputstream* b = held_buffer()) return b->read();
    return get_byte_other();
  }
  // Skips blanks; the next byte read must be `c`, else the parse error.
  void expect(char c);
  // Reads a "\B" or "\M" child at `level` (box id `id` for "\B").
  ceq* read_box_child(int32_t id, int32_t level);
  // Reads "[attributes]{...}" after "\B": a box of id `id` at `level`
  // with its line-space items folded into its record. Any failure inside
  // deletes the box and surfaces as the parse error. The box counts as a
  // node of the read.
  ceq* read_box(int32_t id, int32_t level);

  // The face of a font id of the text's font table (false when unknown).
  bool font_face(int32_t id, mystring& out) const;
  // major x 100 + minor x 10 + patch (580 for 5.8.0), kept in range.
  int32_t version() const {
    const int64_t v = int64_t(version_major) * 100 + int64_t(version_minor) * 10 + version_patch;
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
  }

  // The kept block the last read took or made (null for a plain reader, or
  // when the block was not kept).
  const std::shared_ptr<qvf_kept_settings>& kept_settings() const { return kept_; }
  // True when the settings fields hold what the text gave (false when a
  // recalling reader took the block from the kept ones).
  bool settings_filled() const { return !defaults_pending_; }

  // Why the last read failed: the thrown code and the byte offset.
  unsigned error_code = 0;
  size_t error_offset = 0;
  // Set with the parse code when the text nests deeper than the program's
  // limit, so that a report can say so.
  bool error_too_deep = false;
  // What the text asks for that the program cannot hold, as a phrase
  // ("a matrix holds at most ..."), when the reader of that part said so
  // (empty otherwise): a report adds it to the code and the offset.
  std::string error_reason;
  // The nodes the last read counted against the limit.
  int64_t nodes_read = 0;
  // What the last read left out or showed otherwise because this version
  // cannot hold it (a template, item or symbol it does not know), one
  // sentence each, without repeats: the read goes on past such parts, and
  // the caller tells the user (warnings_text()).
  std::vector<std::string> warnings;
  void warn(const std::string& sentence);
  // The warnings as lines, or empty.
  std::string warnings_text() const;

  myinputstream* stream = nullptr;
  ceqn_style styles[kStyleCount];
  cunit sizes[11];
  cunit spacings[145];
  mystring font_families[16];
  int32_t gap[12][11] = {};
  ceqn_color_table colors;
  int32_t root_values[4] = {};
  float root_value5 = 0;
  font_t* fonts[100] = {};
  mystring creator;
  mystring title;
  int32_t version_major = 0, version_minor = 0, version_patch = 0;
  uint8_t creator_is_mac = 0;
  uint8_t color_lines_seen = 0;
  int32_t sum_style = 2;
  int32_t int_style = 1;
  int32_t bkcolor = 0;
  ceqn_glyph arrow_left;
  ceqn_glyph arrow_right;

 private:
  // The information section; a section the thread read before is taken as
  // it was read then.
  void read_information();
  void read_information_text();
  ceq* read_from(myinputstream* in, int32_t level, bool again);
  void read_settings();
  ceq* read_content(int32_t level);
  void read_creator();
  void read_color_line(const ceqn_arglist& f, bool clr);
  void read_arrow(const ceqn_arglist& f, ceqn_glyph& g);
  void add_font(int32_t id, const mystring& face);
  void clear_fonts();
  void version_prompts();
  ceq* read_box_body(int32_t id, int32_t level);
  void set_defaults();
  void read_settings_block();
  bool recall_kept_settings();

  // The stream as the buffer stream it is (null for another kind, found
  // again when the stream changes), and the stream itself (throws the end
  // error when there is none).
  mybufferinputstream* buffer() { return stream == buffer_of_ ? buffer_ : find_buffer(); }
  mybufferinputstream* find_buffer();
  // The buffer stream found for the stream the reader holds, when the
  // stream has not changed since (the reads of the tokenizer ask it for
  // nearly every byte): null when it changed or is of another kind.
  mybufferinputstream* held_buffer() const { return stream == buffer_of_ ? buffer_ : nullptr; }
  int skip_blanks_other();
  unsigned char peek_byte_other();
  unsigned char get_byte_other();
  myinputstream& any_stream();
  myinputstream* buffer_of_ = nullptr;
  mybufferinputstream* buffer_ = nullptr;

  int depth_ = 0;
  // Where the content of the last read started (0 when that read failed
  // or read no buffer), and the bytes before it when read_renewed may take
  // them as read.
  size_t content_at_ = 0;
  std::string head_;
  bool fonts_added_ = false;  // the font table holds an entry
  // A recalling reader: its defaults are set only when it parses a block.
  bool recall_ = false;
  bool defaults_pending_ = false;
  bool took_default_color_ = false;
  std::string recall_context_;
  std::shared_ptr<qvf_kept_settings> kept_;
  std::vector<std::pair<int32_t, mystring>>* fonts_read_ = nullptr;
};

// Nesting deeper than the program's limit is refused as a parse error.
constexpr int kQvfMaxDepth = qv::kMaxNestingDepth;
