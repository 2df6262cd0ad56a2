// The equation tree node and the tree operations every part of the core
// uses to build, walk and edit trees. A node owns its children and its info
// record; accents hang in a character's record, matrix rules in the matrix
// record, a phantom's content in the phantom record.
#pragma once

#include "core/ceqinfo.h"
#include "core/geometry.h"
#include "core/kind_ids.h"
#include "core/myfont.h"
#include "core/myobj.h"
#include "core/styles.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

void* ceq_lazy_alloc(std::size_t n);
void ceq_lazy_free(void* p, std::size_t n) noexcept;

// Node kinds.
enum : int32_t {
  kNodeBox = 1,
  kNodeMultibox = 2,
  kNodeRowbox = 3,
  kNodeTemplate = 4,
  kNodeChar = 5,
  kNodeAccent = 6,
  kNodeVariable = 7,
  kNodeLargeop = 8,
  kNodeWidesymbol = 9,
  kNodeIntegral = 10,
  kNodeMathstrut = 11,
  kNodeVphantom = 12,
  kNodeHphantom = 13,
  kNodeAlign = 14,
  kNodeTab = 15,
  kNodeSpace = 16,
  kNodeHfill = 17,
  kNodeMathstrutAscent = 18,
  kNodeMathstrutDescent = 19,
  kNodeMathstrutH = 20,
  kNodeLinespace = 21,
};

// The slot id of a box (its node id): its role in its template; 0 also for
// the root and for the lines of a multi-line box.
enum : int32_t {
  kSlotMain = 0,
  kSlotLower = 1,
  kSlotUpper = 2,
  kSlotOperator = 4,
};

// The decoration of an integral glyph (its node id) drawn over its signs.
enum : int32_t {
  kIntegralPlain = 0,
  kIntegralCircle = 1,
  kIntegralArrowRight = 2,
  kIntegralArrowLeft = 3,
};

// The alignment of a horizontal strut (its code): where the next character
// stands in the cell the strut reserves.
enum : int32_t {
  kStrutCenter = 3,
  kStrutLeft = 4,
  kStrutRight = 5,
};

// The variants of a character node (its id): a byte of the code page (or a
// code 256-1279 from a lead byte and a second byte), a byte that is laid
// out but not drawn (nothing makes it; it is written with "\\W"), a
// symbol-table code, a double-byte character; the last is only the
// reader's selector for a character read from a Unicode number, which
// becomes a plain one.
enum : int32_t {
  kCharPlain = 0,
  kCharSingle = 1,
  kCharSymbol = 2,
  kCharDouble = 3,
  kCharUnicode = 4,
};

// Flag word bits. 0x2-0x40 and 0x10000 mark attributes set explicitly
// (automatic styling never touches such a node); the same positions mark
// the fields present in a QVF attribute list.
enum : uint32_t {
  kCeqExplicitLevel = 0x2,
  kCeqExplicitStyle = 0x4,
  kCeqExplicitClass = 0x8,
  kCeqExplicitFace = 0x10,
  kCeqExplicitSize = 0x20,
  kCeqExplicitBits = 0x40,
  kCeqColor = 0x800,
  kCeqNew = 0x1000,
  kCeqLaidOut = 0x2000,
  kCeqForce = 0x4000,
  kCeqDrawn = 0x8000,
  kCeqExplicitExtra = 0x10000,
  kCeqFrameA = 0x40000,
  kCeqFrameB = 0x80000,
  kCeqRuleLine = 0x100000,
  kCeqRuleWidest = 0x200000,
  kCeqBkcolor = 0x400000,
  kCeqExplicitMask = kCeqExplicitLevel | kCeqExplicitStyle | kCeqExplicitClass | kCeqExplicitFace | kCeqExplicitSize |
                     kCeqExplicitBits | kCeqExplicitExtra,
};

// A record a node holds only once something writes it. A long text read
// from a file holds a node for nearly every byte, and most of them state no
// font, are never measured as glyphs and never drawn while the text is only
// read, converted or written; so these records are made when first written
// through a non-const node. Read through a const node (or read()), a node
// without one reads as a fresh record.
template <class T>
class ceq_lazy {
 public:
  ceq_lazy() = default;
  ceq_lazy(const ceq_lazy& other) {
    if (other.record_) write() = *other.record_;
  }
  ceq_lazy& operator=(const ceq_lazy& other) {
    if (this == &other) return *this;
    if (other.record_) write() = *other.record_;
    else release();
    return *this;
  }
  ceq_lazy(ceq_lazy&& other) noexcept : record_(other.record_) { other.record_ = nullptr; }
  ceq_lazy& operator=(ceq_lazy&& other) noexcept {
    if (this != &other) {
      release();
      record_ = other.record_;
      other.record_ = nullptr;
    }
    return *this;
  }
  ~ceq_lazy() { release(); }

  T* operator->() { return &write(); }
  const T* operator->() const { return &read(); }
  T& operator*() { return write(); }
  const T& operator*() const { return read(); }
  const T& read() const { return record_ ? *record_ : blank(); }
  T& write() { return record_ ? *record_ : make(); }
  // Whether the record has been made.
  bool made() const { return record_ != nullptr; }
  void swap(ceq_lazy& other) noexcept { std::swap(record_, other.record_); }
  friend void swap(ceq_lazy& a, ceq_lazy& b) noexcept { a.swap(b); }

 private:
  static const T& blank() {
    static const T kBlank{};
    return kBlank;
  }
  // Through the platform layer, whose failure throws the core's
  // allocation failure code.
  T& make() {
    record_ = new (ceq_lazy_alloc(sizeof(T))) T();
    return *record_;
  }
  void release() {
    if (!record_) return;
    record_->~T();
    ceq_lazy_free(record_, sizeof(T));
    record_ = nullptr;
  }
  T* record_ = nullptr;
};

// The font and metrics of a node: the face, style bits and point size the
// node states, and what layout measures into it.
using ceq_glyph = ceq_lazy<mychar>;

// Where the drawing pass last drew the node (its box and nudge then).
struct ceq_drawn {
  myrect box;
  mypoint nudge;
};

// Final: nothing derives from a node, so that deleting one and its type
// tests need no virtual call.
class ceq final : public myhash {
 public:
  ceq(int32_t kind_, int32_t id_, int32_t code_);
  ceq(const ceq&) = delete;
  ceq& operator=(const ceq&) = delete;
  // Deletes the info record, never the children.
  ~ceq() override;

  QV_KIND_OF("ceq", myhash)
  // Any other node: identity is decided by the hash code (the serial).
  bool equals(const myobj* other) const override { return other && other->is_kind_of("ceq"); }
  int hash_code() const override { return serial; }

  // Fresh fields and serial number; keeps boxes, points and glyph.
  void init();
  // Prepares the node for a new size level (a fixed style, 32 or more,
  // survives with its face).
  void reset_attributes(int32_t level);
  void set_flags(uint32_t bits, bool on) {
    if (on) flags |= bits;
    else flags &= ~bits;
  }
  // The size level; an integral glyph reads 3 and 4 as 8 and 9.
  int32_t effective_size_level() const;
  bool has_flags(uint32_t bits) const { return (flags & bits) != 0; }

  // The small fields first and together, so that the node packs without
  // holes: a document may hold a million nodes.
  int32_t serial = 0;
  int32_t kind = 0;
  int32_t id = 0;
  int32_t style = 0;
  int16_t size_level = 0;
  int16_t spacing_class = 0;
  int32_t color = 0;
  int32_t bkcolor = 0;
  int32_t code = 0;
  int32_t baseline = 0;
  float amount = 0;
  uint32_t flags = 0;
  uint8_t laid_out = 0;
  // What the window's look for characters no font has a glyph for found at
  // and under the node (kGlyphLook* bits). Layout clears it on every node it
  // lays out and on that node's ancestors (forget_glyph_look), so that the
  // next look asks only about what changed. Not an attribute: copies and
  // exchanges of attributes leave it alone.
  uint8_t glyph_look = 0;
  ceq_info* info = nullptr;
  myrect box;
  myrect extent;
  mypoint nudge;
  ceq_lazy<ceq_drawn> drawn;
  ceq_glyph glyph;
  ceq* next = nullptr;
  ceq* prev = nullptr;
  ceq* parent = nullptr;
  ceq* child = nullptr;
  ceq* next_attached = nullptr;

  // The next serial number a node will take (the counter only grows).
  static int32_t next_serial();
};

// The bits of ceq::glyph_look.
enum : uint8_t {
  // The node and every node under it were looked at since they were last
  // laid out.
  kGlyphLookDone = 0x1,
  // A character at or under the node has no glyph in the font that sets it.
  kGlyphLookLacking = 0x2,
};
// Clears what the last look found at `node` and at each ancestor that has
// been looked at since: a node laid out again may be set in another font.
inline void forget_glyph_look(ceq* node) {
  node->glyph_look = 0;
  for (ceq* p = node->parent; p && (p->glyph_look & kGlyphLookDone); p = p->parent) p->glyph_look = 0;
}

// Allocates a node; allocation failure throws kQvErrAlloc.
ceq* new_ceq(int32_t kind, int32_t id, int32_t code);
// The same holding `info`, which it owns from the call on: a node that
// cannot be made frees it (so make the record first, then call this).
ceq* new_ceq(int32_t kind, int32_t id, int32_t code, ceq_info* info);
// How many nodes the calling thread has made (every node is made by
// new_ceq): a tree made between two counts holds no more nodes than they
// differ by, nor nests deeper.
int64_t ceq_nodes_made();
// A box (kind 1) of slot id `id` at size level `level` with a fresh
// cinfo_box.
ceq* new_box_node(int32_t id, int32_t level);
// A multi-line box or matrix column (`kind` 2 or 3) with a cinfo_multibox
// holding its two alignment values.
ceq* new_multibox_node(int32_t kind, int32_t line_align, int32_t align_extra);
ceq_info* get_node_info(const ceq* node);

// The typed record of a node, or null when it has none of that class.
template <class T>
T* node_info(const ceq* node) {
  if (!node || !node->info || !node->info->is_kind_of(T::class_name)) return nullptr;
  return static_cast<T*>(node->info);
}

// A character's record (kind 5): its accents and the function name it
// starts. Most characters have neither, so the record is made only when
// something is first stored in it; a character without one reads as an
// empty record (no accents, function -1). Null for a node that is not a
// character or whose record is of another class.
// (Inline: the writer, the automatic styles and the deletion of a tree ask
// it of nearly every character, and nearly every one has no record.)
// The record of a character that has none, as a fresh one reads (made
// before any code runs, so that no start-up order can see it unmade).
extern const cinfo_char g_no_char_record;
inline const cinfo_char* char_info(const ceq* node) {
  if (!node || node->kind != kNodeChar) return nullptr;
  return node->info ? node_info<cinfo_char>(node) : &g_no_char_record;
}
// The record for storing into, made when the character has none yet.
cinfo_char* char_info_for_write(ceq* node);
// Stores the function-name index (-1 for none) without making a record to
// hold the value an absent one already reads.
void set_char_function(ceq* node, int32_t function_id);

// Tree operations; all accept null and then return null, 0 or false.
// They change links only: what a node owns goes with it.
ceq* set_children(ceq* parent, ceq* run);
ceq* append_run(ceq* node, ceq* run);
ceq* insert_run_after(ceq* node, ceq* run);
ceq* insert_run_before(ceq* node, ceq* run);
ceq* unlink_node(ceq* node);
ceq* wrap_in_multibox(ceq* box, int32_t a, int32_t b);
void fill_box_from(ceq* box, ceq* node);
void delete_attachments(ceq* first);
ceq* detach_last_accent(ceq* chr);
int count_run(const ceq* node);
ceq* first_sibling(ceq* node);
ceq* last_sibling(ceq* node);
ceq* enclosing_template(ceq* node);
ceq* find_template_ancestor(ceq* node, const int32_t* ids, int n);
ceq* find_kind_ancestor(ceq* node, const int32_t* kinds, int n);
bool is_script_template(const ceq* node);
// Nodes a script template looks past for its base: spaces, struts, tabs,
// fills, alignment marks and other script templates.
bool is_passed_by_scripts(const ceq* node);
// Scripts in front of their base (template ids 18-20).
bool is_left_script_template(const ceq* node);
ceq* find_first_slot(ceq* run);
ceq* find_last_slot(ceq* run);
int32_t deepest_box_offset(const ceq* run, int32_t level);
void compute_row_extent(ceq* node);
void compute_box_extent(ceq* node);

// Runs of siblings. A run first..last is given by its ends, which must be
// siblings in that order.
// Takes the run out of its box; the run keeps its own links.
void unlink_run(ceq* first, ceq* last);
// Links an unlinked run into `box` after `before` (at the start when null).
void link_run(ceq* box, ceq* before, ceq* first, ceq* last);
// Deletes every node of an unlinked run with what it owns.
void delete_run(ceq* first);
// True when `a` stands before `b` in one run (null stands for the start).
bool run_precedes(const ceq* a, const ceq* b);
// The number of siblings before the node; -1 for null, which stands for
// the start of a box, before every node.
int32_t sibling_index(const ceq* node);
// Puts `replacement` where `old` stands in its parent's run (as the first
// child when `old` was); `old` is left without links. Nodes of any kinds;
// the document's root is the caller's business. False when either is null.
bool replace_node(ceq* old, ceq* replacement);

// The depth of the tree under `node` as platform/limits.h counts it: the
// nodes on its longest path down from `node` (which counts 1), with a
// phantom's content and a character's accents one level below their node.
// `box_room` is added at every box (kind 1): the levels its content may
// still add. Measured without recursion, so any depth is safe.
int32_t nesting_depth(const ceq* node, int32_t box_room = 0);

// Deleting subtrees with everything their nodes own: children, a
// character's accents, a matrix's rule lines, a phantom's content.
void delete_node_tree(ceq* node);
void unlink_and_delete_node(ceq* node);
// Deletes the node alone; returns its children as an unlinked run.
ceq* delete_node_keep_children(ceq* node);
// The nearest node at or above `node` that is a template of `template_id`.
ceq* find_enclosing_template(ceq* node, int32_t template_id);

// Hangs an accent on a character at position 0 left, 1 right, 2 upper,
// 3 the fourth list, 4 overlay: after the accents already at that position,
// and last in the list of all attachments. Other positions attach nothing.
void attach_accent(ceq* chr, ceq* accent, int32_t position);

// Copies of subtrees. A clone gets a fresh serial, all attributes of its
// source and a copy of whatever per-kind record the source has; a matrix's
// rule lines, a character's accents and a phantom's content are cloned
// with it and belong to the clone. Null for a null node or when memory
// runs out (nothing built is left behind).
ceq* clone_node(const ceq* node);
// Every attribute of `source` and a fresh copy of its record (node links
// held in records stay empty) go to `target`, whose own record is freed.
void copy_node_attributes(const ceq* source, ceq* target);
// Exchanges the attributes and record values of two nodes, never their
// links: each keeps its children, accents, rule lines and content. The node
// that ends in `a` is flagged for layout. Twice gives the first state back.
void swap_node_attributes(ceq* a, ceq* b);
// The same over two subtrees of one shape (accents, phantom content, rule
// lines and children pairwise); false when `b` has fewer of them.
bool swap_attributes_deep(ceq* a, ceq* b);
