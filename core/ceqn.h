// One equation document's settings and the owner of its tree: the root
// node, the view rate the tree is laid out at, the 33 styles, 11 sizes,
// 145 layout parameters, 16 font families, the 12 x 11 gap table, the
// colour table, the summation and integral styles, the two arrowheads and
// the list of nudged nodes. The editor derives from it.
#pragma once

#include "core/ceq.h"
#include "core/colors.h"
#include "core/containers.h"
#include "core/cunit.h"
#include "core/gaps.h"
#include "core/geometry.h"
#include "core/mystring.h"
#include "core/spacings.h"
#include "core/styles.h"
#include "core/tables.h"

#include <cstdint>

class ceqn_import_mgr;

// The layout parameter holding the maximum equation width: saving a wider
// equation asks first, and the view's guide lines are drawn at its spacing.
constexpr int32_t kSpacingMaxWidth = 117;

// An entry of the nudge list.
class ceq_nudge : public myhash {
 public:
  explicit ceq_nudge(ceq* n = nullptr) : node(n) {}
  int hash_code() const override { return node ? node->serial : 0; }
  ceq_nudge* prev = nullptr;
  ceq_nudge* next = nullptr;
  ceq* node = nullptr;
};

// The nodes that carry a nudge, in the order they got it; keyed by node.
class ceqn_nudge_list : public myclasshashtable<ceq_nudge> {
 public:
  ceqn_nudge_list();
  ceqn_nudge_list(const ceqn_nudge_list&) = delete;
  ceqn_nudge_list& operator=(const ceqn_nudge_list&) = delete;
  ~ceqn_nudge_list() override;
  // Adds the node unless present.
  void add(ceq* node);
  void remove(ceq* node);
  bool contains(ceq* node) const;
  // The list in insertion order: first() then each entry's next until null.
  ceq_nudge* first() const { return head_.next != &tail_ ? head_.next : nullptr; }
  ceq_nudge* next_of(const ceq_nudge* e) const { return e && e->next != &tail_ ? e->next : nullptr; }
  void remove_all();

 private:
  ceq_nudge head_;
  ceq_nudge tail_;
};

class ceqn {
 public:
  ceqn();
  // A document whose settings the caller copies in at once
  // (copy_settings_from): the built-in tables and the style set's file are
  // not read for it.
  struct settings_follow {};
  explicit ceqn(settings_follow);
  ceqn(const ceqn&) = delete;
  ceqn& operator=(const ceqn&) = delete;
  // Deletes the tree.
  virtual ~ceqn();

  // Settings access (no bounds checks: callers pass valid indexes).
  cunit& get_size(int32_t level) { return sizes[level == 8 ? 3 : (level == 9 ? 4 : level)]; }
  cunit& get_size_entry(int32_t index) { return sizes[index]; }
  cunit& get_spacing(int32_t index) { return spacings[index]; }
  ceqn_style& get_style(int32_t index) { return styles[index]; }
  mystring& get_font_family(int32_t slot) { return font_families[slot]; }
  void set_root(ceq* node) { root = node; }
  // Puts `replacement` in the place of `old`, as the root when `old` is the
  // root (replace_node of the tree operations otherwise).
  bool replace_in_tree(ceq* old, ceq* replacement) {
    if (!old || !replacement) return false;
    const bool was_root = root == old;
    if (!replace_node(old, replacement)) return false;
    if (was_root) root = replacement;
    return true;
  }

  // Resets a node for a size level and passes the level down through its
  // kind's rule, then restyles its children.
  void set_node_level(ceq* node, int32_t level);
  // Lays the node out again (incrementally while the view rate has not
  // changed) and flags it laid out. Defined with the layout passes below by
  // the layout library; the model itself never lays out.
  void relayout(ceq* node);
  void relayout_full(ceq* node);
  // relayout_full for a scope that puts a layout back while a failure
  // unwinds: when memory runs out, the tree is left flagged for layout
  // instead, so that the next layout lays it out again.
  void relayout_full_or_flag(ceq* node) noexcept;
  // Flags an edited node and its ancestors for layout, restyling the lines
  // on the way; true when any level was flagged.
  bool invalidate_upward(ceq* node);
  // Copies the built-in settings (not colours, title, root, view rate).
  void load_default_tables();
  // Reads a settings file through the QVF settings reader; false when it
  // cannot be read (the settings are then left as they were).
  bool load_settings_file(const char* path);
  // Copies the settings a reader has read (not its colours).
  void copy_settings_from(const ceqn_import_mgr& reader);

  // Lengths and units.
  float scale_to_view(float x) const { return x * static_cast<float>(view_rate) / 100.0f; }
  float length_to_view(cunit length, float font_size) const;
  float scale_by_size(float value, float size) const;
  // The maximum equation width in view units at the full size (0 or less:
  // no maximum).
  float max_equation_width() const;

  // Flags through a subtree (children, a vertical phantom's content, a
  // matrix's rules, a character's accents). Clearing 0x2000 forces.
  static void change_flags_deep(ceq* node, uint32_t bits, bool on);
  // The node's box offset by every ancestor's box; the extent as it is.
  void get_absolute_box(const ceq* node, myrect* box, myrect* extent) const;
  // The same with each level's nudge in device units added.
  void get_absolute_box_nudged(const ceq* node, myrect* box, myrect* extent) const;

  // Fonts, size levels and space widths.
  const char* get_font_name(const ceq* node) const;
  int32_t get_style_bits(const ceq* node) const;
  bool is_greek_font(const ceq* node) const;
  int32_t nested_line_thickness_index(const ceq* node) const;
  float full_size_points() const;
  float space_width(int32_t kind, float size) const;
  int32_t integral_circle_width(const ceq* node) const;
  // The summation record of the document's summation style, and the record
  // of an integral code (228, 346 or 529) in its integral style: drawing
  // and layout take these instead of changing the shared symbol records.
  const ceqn_symbol& get_sum_symbol() const;
  const ceqn_symbol& get_integral_symbol(int32_t code) const;

  // Font sizes of a node (in points and in layout units).
  float get_font_size(const ceq* node) const;
  float get_view_font_size(const ceq* node) const;
  void set_node_font(const ceq* node, myfont& font) const;

  // The layout passes and node metrics: the layout library's (layout/).
  void layout_node(ceq* node);
  void layout_dirty(ceq* node);
  void relayout_tree(ceq* node);
  // Shared by layout, drawing and the exporters.
  int32_t get_node_vcenter(ceq* node);
  // The box and ink of the whole equation as drawn: the root's, grown by
  // every nudged node and every nudged accent of a character, wherever the
  // nudge took it (left of or above the origin too).
  void get_equation_bounds(myrect* box, myrect* extent) const;
  // What a picture of the equation and the view's scroll range cover, in
  // layout units: the root's box from the origin to its right and bottom
  // edges, grown by the nudged parts' boxes. Empty without a root.
  myrect get_picture_area() const;
  void get_run_bounds(ceq* a, ceq* b, myrect* box, myrect* extent) const;
  bool find_row_overbar_position(ceq* box, int32_t* out) const;
  bool find_row_underbar_position(ceq* box, int32_t* out) const;
  float get_fence_height_points(ceq* node) const;

  // Whether a stretchy symbol is drawn from one glyph of a family of size
  // variants (the codes from `code` on) or built from segments, and which
  // variant it takes; the node's box is the extent it must cover.
  bool glyph_covers_height(const ceq* node, int32_t code, int32_t count);
  bool glyph_covers_width(const ceq* node, int32_t code, int32_t count);
  bool extensible_fits_height(const ceq* node, int32_t top, int32_t extender, int32_t bottom);
  bool extensible_brace_fits_height(const ceq* node, int32_t top, int32_t middle, int32_t bottom, int32_t extender);
  bool extensible_fits_width(const ceq* node, int32_t left, int32_t extender, int32_t right);
  bool extensible_brace_fits_width(const ceq* node, int32_t left, int32_t middle, int32_t right, int32_t extender);
  int32_t choose_glyph_variant_by_height(const ceq* node, int32_t code, int32_t count);
  int32_t choose_glyph_variant_by_width(const ceq* node, int32_t code, int32_t count);

  // Colours.
  bool find_color(int32_t id, color_unit_t* out) const { return colors.find(id, out); }
  bool replace_color_table(const ceqn_color_table& other);
  // The same with a table that is not needed afterwards (a reader's): its
  // entries are taken over, not copied, as a file may hold a million
  // colours. `other` is left empty.
  bool take_color_table(ceqn_color_table&& other);
  void renumber_color(ceq* first, int32_t old_id, int32_t new_id);
  void collect_color_ids(ceq* first, myarray<int32_t>& ids) const;
  void merge_colors(ceqn_color_table& pasted, ceq* tree);

  // The shared built-in tables while any document lives (null otherwise),
  // and the number of living documents.
  static ceqn_table* shared_table();
  static int document_count();

  ceq* root = nullptr;
  int32_t view_rate = 100;
  int32_t layout_rate = 0;
  myrect view_rect;
  myrect paint_rect;
  ceqn_nudge_list nudges;
  int32_t bkcolor = 0;
  int32_t reserved_state = 0;
  mystring title;
  ceqn_style styles[kStyleCount];
  cunit sizes[kLevelCount];
  cunit spacings[kSpacingCount];
  mystring font_families[16];
  ceqn_color_table colors;
  int32_t gap[kGapRows][kGapColumns] = {};
  int32_t sum_style = 2;
  int32_t int_style = 1;
  ceqn_glyph arrow_left;
  ceqn_glyph arrow_right;
};

// Layout-parameter index of the rule thickness of a node: 8 (thin) inside
// fractions and in script-sized lines, else 7.
int32_t line_thickness_index(const ceq* node);
int32_t script_size_level(int32_t level);
int32_t symbol_size_level(int32_t level);
// Turns the legacy families "VariableA" ... "VariableD" into "VariableF".
void replace_legacy_variable_font_name(mystring& name);
ceq* wrap_in_plain_multibox(ceq* box);

// The name of the default settings file in the style-set folder.
extern const char* const kDefaultSettingsFile;
