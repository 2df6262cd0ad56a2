#include "core/ceqn.h"

#include "core/autostyle.h"
#include "core/qvfreader.h"
#include "core/spacings.h"
#include "core/stream.h"
#include "core/hooks.h"
#include "core/element.h"
#include "platform/appsettings.h"
#include "platform/numfmt.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

const char* const kDefaultSettingsFile = "DefaultSetting7.5.qvd";

namespace {
ceqn_table* g_table = nullptr;
int g_documents = 0;

// Reads a settings file into a document: what the file lacks, or what
// follows a damage, keeps the reader's defaults, which are the built-in
// tables. False when the file cannot be read (the document is untouched).
// With `tell`, a file that is there but cannot be read, or is damaged, is
// noted for the start's message: new documents quietly taking the built-in
// settings would look like settings lost.
bool read_settings_file(ceqn& doc, const std::string& path, bool tell) {
  std::string bytes;
  const qv::FileRead r = qv::read_regular_file(path, bytes, qv::max_qvf_bytes());
  const int err = errno;
  if (r != qv::FileRead::Ok) {
    if (tell && r != qv::FileRead::Missing)
      qv::note_unreadable_at_start(path, qv::unreadable_reason(r, err) +
                                             " It is left as it is, and new documents start with the built-in "
                                             "settings.");
    return false;
  }
  ceqn_import_mgr reader;
  mybufferinputstream stream(bytes.data(), bytes.size());
  reader.read_settings_only(&stream);
  doc.copy_settings_from(reader);
  if (tell && reader.error_code != 0)
    qv::note_unreadable_at_start(path, "It holds no settings the program can read in full. It is left as it is, "
                                       "and new documents take the built-in settings for what could not be read.");
  return true;
}
}  // namespace

// ---------------------------------------------------------------- nudges

ceqn_nudge_list::ceqn_nudge_list() : myclasshashtable<ceq_nudge>(false, true) {
  head_.next = &tail_;
  tail_.prev = &head_;
}

ceqn_nudge_list::~ceqn_nudge_list() = default;

void ceqn_nudge_list::add(ceq* node) {
  if (!node || find(node, nullptr)) return;
  auto* e = new ceq_nudge(node);
  e->prev = tail_.prev;
  e->next = &tail_;
  tail_.prev->next = e;
  tail_.prev = e;
  put(node, e);
}

void ceqn_nudge_list::remove(ceq* node) {
  ceq_nudge* e = nullptr;
  if (!node || !find(node, &e) || !e) return;
  e->next->prev = e->prev;
  e->prev->next = e->next;
  myclasshashtable<ceq_nudge>::remove(node);
}

bool ceqn_nudge_list::contains(ceq* node) const { return node && find(node, nullptr); }

void ceqn_nudge_list::remove_all() {
  clear();
  head_.next = &tail_;
  tail_.prev = &head_;
}

// ---------------------------------------------------------------- document

ceqn::ceqn() {
  if (g_documents++ == 0) g_table = new ceqn_table;
  bkcolor = 0;
  bool loaded = false;
  const std::string folder = qv::style_sets_folder();
  if (!folder.empty()) loaded = read_settings_file(*this, folder + kDefaultSettingsFile, true);
  if (!loaded) load_default_tables();
  colors.add_default_color();
  reserved_state = 0;
}

ceqn::ceqn(settings_follow) {
  if (g_documents++ == 0) g_table = new ceqn_table;
  bkcolor = 0;
  colors.add_default_color();
  reserved_state = 0;
}

ceqn::~ceqn() {
  nudges.remove_all();
  ceq* r = root;
  root = nullptr;
  unlink_and_delete_node(r);
  if (--g_documents == 0) {
    delete g_table;
    g_table = nullptr;
  }
}

ceqn_table* ceqn::shared_table() { return g_table; }
int ceqn::document_count() { return g_documents; }

void ceqn::load_default_tables() {
  for (int i = 0; i < kStyleCount; ++i) {
    styles[i].family = ceqn_table::get_default_style(i).family;
    styles[i].bits = ceqn_table::get_default_style(i).bits;
  }
  for (int i = 0; i < 11; ++i) sizes[i] = ceqn_table::get_default_size(i);
  for (int i = 0; i < 145; ++i) spacings[i] = ceqn_table::get_default_spacing(i);
  for (int i = 0; i < 16; ++i) font_families[i] = ceqn_table::get_default_font_family(i);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 11; ++c) gap[r][c] = ceqn_table::get_default_gap(r, c);
  sum_style = 2;
  int_style = 1;
  bkcolor = 0;
  arrow_left.assign(ceqn_table::get_default_left_arrow());
  arrow_right.assign(ceqn_table::get_default_right_arrow());
}

float ceqn::length_to_view(cunit length, float font_size) const {
  length.value = length.convert(kUnitPoint, font_size) * static_cast<float>(view_rate) / 100.0f;
  return length.value;
}

float ceqn::max_equation_width() const {
  return length_to_view(spacings[kSpacingMaxWidth], full_size_points());
}

float ceqn::scale_by_size(float value, float size) const {
  const float full = full_size_points();
  if (full == 0) return 0;
  return value / full * size;
}

void ceqn::set_node_level(ceq* node, int32_t level) {
  if (!node) return;
  node->reset_attributes(level);
  // The box kind's own rule gives a box and its line the level.
  ceqn_element* box_kind = get_kind_element(kNodeBox);
  auto set_box_level = [box_kind](ceq* box, int32_t lv) {
    if (box_kind) box_kind->set_level(box, lv);
  };
  switch (node->kind) {
    case kNodeBox:
      set_box_level(node, level);
      break;
    case kNodeMultibox:
      for (ceq* c = node->child; c; c = c->next)
        if (c->kind == kNodeBox) set_box_level(c, level);
      break;
    case kNodeTemplate:
      if (ceqn_element* e = get_template_element(node->id)) e->set_level(node, level);
      break;
    case kNodeChar:
      if (const cinfo_char* ci = char_info(node))
        for (ceq* a = ci->attached; a; a = a->next_attached) a->reset_attributes(level);
      break;
    case kNodeVphantom:
    case kNodeHphantom:
      if (cinfo_phantom* ph = node_info<cinfo_phantom>(node)) {
        ceq* content = ph->content;
        if (content && !(content->flags & kCeqExplicitLevel)) {
          content->reset_attributes(level);
          if (content->kind == kNodeBox) set_box_level(content, level);
        }
      }
      break;
    default:
      break;
  }
  apply_auto_style(node);
}

namespace {
void force(ceq* n) {
  n->flags |= kCeqForce;
  n->flags &= ~kCeqDrawn;
}
bool ink_overhangs(const ceq* n) {
  return n->kind == kNodeChar && n->glyph->left_bearing + n->glyph->box.width() > n->glyph->advance;
}
}  // namespace

bool ceqn::invalidate_upward(ceq* node) {
  bool any = false;
  bool overhang = false;
  for (ceq* cur = node; cur; cur = cur->parent) {
    ceq* box = cur->parent;
    if (box && box->kind == kNodeBox) {
      ceq* first = cur;
      if (cur == node || (cur->flags & kCeqNew)) {
        if (ceq* f = auto_style_around(box, cur)) first = f;
      }
      while (first->prev && first->prev->kind == kNodeHfill) {
        first->prev->flags &= ~kCeqDrawn;
        first = first->prev;
      }
      if (ceq* p = first->prev) {
        if (ink_overhangs(p)) {
          force(p);
          first = p;
          overhang = true;
        }
        // Every node right before that waits for its layout (a run an edit
        // put back or moved there) is laid out and placed with it.
        for (; p && (!(p->flags & kCeqLaidOut) || (p->flags & (kCeqNew | kCeqForce))); p = p->prev) {
          p->flags &= ~kCeqDrawn;
          first = p;
        }
      }
      ceq* n = cur->next;
      while (n && n->kind == kNodeHfill) {
        force(n);
        n = n->next;
      }
      if (n && (n->flags & kCeqLaidOut) && n->kind == kNodeChar && (overhang || n->glyph->left_bearing < 0))
        n->flags &= ~kCeqDrawn;
      cinfo_box* bi = node_info<cinfo_box>(box);
      if (!bi) return false;
      bi->restart = first;
    }
    force(cur);
    any = true;
  }
  return any;
}

void ceqn::change_flags_deep(ceq* node, uint32_t bits, bool on) {
  if (!node) return;
  auto plain = [&](ceq* n) {
    if (!n) return;
    if (on) n->flags |= bits;
    else n->flags &= ~bits;
  };
  if (node->kind == kNodeVphantom) {
    cinfo_phantom* ph = node_info<cinfo_phantom>(node);
    if (!ph) return;
    change_flags_deep(ph->content, bits, on);
  } else if (node->kind == kNodeTemplate && node->id == kTemplateMatrix) {
    cinfo_matrix* m = node_info<cinfo_matrix>(node);
    if (!m) return;
    for (int i = 0; i < m->columns && i < cinfo_matrix::kLines; ++i) plain(m->vlines[i].line);
    for (int i = 0; i < m->rows && i < cinfo_matrix::kLines; ++i) plain(m->hlines[i].line);
  } else if (node->kind == kNodeChar) {
    const cinfo_char* ci = char_info(node);
    if (!ci) return;
    for (ceq* a = ci->attached; a; a = a->next_attached) plain(a);
  }
  for (ceq* c = node->child; c; c = c->next) change_flags_deep(c, bits, on);
  if (on) {
    node->flags |= bits;
  } else {
    if (bits & kCeqLaidOut) node->flags |= kCeqForce;
    node->flags &= ~bits;
  }
}

void ceqn::get_absolute_box(const ceq* node, myrect* box, myrect* extent) const {
  if (!node) return;
  if (extent) *extent = node->extent;
  if (!box) return;
  *box = node->box;
  for (const ceq* p = node->parent; p; p = p->parent) box->offset(p->box.left, p->box.top);
}

void ceqn::get_absolute_box_nudged(const ceq* node, myrect* box, myrect* extent) const {
  if (!node) return;
  if (extent) *extent = node->extent;
  if (!box) return;
  auto nudge = [&](int32_t v) { return RoundToInt(double(v) * view_rate / 3200.0); };
  *box = node->box;
  box->offset(nudge(node->nudge.x), nudge(node->nudge.y));
  for (const ceq* p = node->parent; p; p = p->parent) {
    box->offset(p->box.left, p->box.top);
    box->offset(nudge(p->nudge.x), nudge(p->nudge.y));
  }
}

// ---------------------------------------------------------------- colours

bool ceqn::replace_color_table(const ceqn_color_table& other) {
  colors.clear();
  if (other.count() == 0) return colors.add_default_color();
  bool all = true;
  for (uint32_t i = 0; i < other.count(); ++i) {
    color_unit_t c;
    other.get(i, &c);
    all = colors.add_if_absent(c) && all;
  }
  return all;
}

bool ceqn::take_color_table(ceqn_color_table&& other) {
  if (other.count() == 0 || !other.ids_unique()) {
    const bool all = replace_color_table(other);
    other.clear();
    return all;
  }
  // The document keeps its own id counter, as replace_color_table does.
  const int32_t next_id = colors.next_id, reserved = colors.reserved;
  colors = std::move(other);
  other.clear();
  colors.next_id = next_id;
  colors.reserved = reserved;
  return true;
}

namespace {
template <class F>
void walk_colored(ceq* first, F&& visit) {
  for (ceq* n = first; n;) {
    visit(n);
    if (n->kind == kNodeChar) {
      if (const cinfo_char* ci = char_info(n))
        for (ceq* a = ci->attached; a; a = a->next_attached) visit(a);
    } else if (n->kind == kNodeTemplate && n->id == kTemplateMatrix) {
      if (cinfo_matrix* m = node_info<cinfo_matrix>(n)) {
        for (int i = 0; i < m->rows && i < cinfo_matrix::kLines; ++i)
          if (m->hlines[i].line) visit(m->hlines[i].line);
        for (int i = 0; i < m->columns && i < cinfo_matrix::kLines; ++i)
          if (m->vlines[i].line) visit(m->vlines[i].line);
      }
    }
    walk_colored(n->child, visit);
    n = n->next;
    if (n == first) break;
  }
}

int32_t toggle_tag(int32_t id) {
  const uint32_t v = static_cast<uint32_t>(id);
  return static_cast<int32_t>(v < 0x1000000u ? (v | 0xFF000000u) : (v & 0x00FFFFFFu));
}
}  // namespace

void ceqn::renumber_color(ceq* first, int32_t old_id, int32_t new_id) {
  walk_colored(first, [&](ceq* n) {
    if (n->color == old_id) n->color = new_id;
    const bool has_bk = n->kind == kNodeBox || n->kind == kNodeVariable || n->kind == kNodeAccent;
    if (has_bk && n->bkcolor > 1 && n->bkcolor == old_id) n->bkcolor = new_id;
  });
}

void ceqn::collect_color_ids(ceq* first, myarray<int32_t>& ids) const {
  auto add = [&](int32_t id) {
    for (uint32_t i = 0; i < ids.count(); ++i)
      if (ids[i] == id) return;
    ids.append(&id, 1);
  };
  walk_colored(first, [&](ceq* n) {
    add(n->color);
    if (n->kind == kNodeBox && n->bkcolor > 1) add(n->bkcolor);
    if (n->kind == kNodeTemplate && n->id == kTemplateBox && n->child && n->child->next &&
        n->child->next->bkcolor > 1)
      add(n->child->next->bkcolor);
  });
}

void ceqn::merge_colors(ceqn_color_table& pasted, ceq* tree) {
  for (uint32_t i = 0; i < pasted.count(); ++i) {
    color_unit_t e;
    pasted.get(i, &e);
    const int32_t tagged = toggle_tag(e.id);
    renumber_color(tree, e.id, tagged);
    e.id = tagged;
    pasted.set(i, e);
  }
  myarray<int32_t> used;
  collect_color_ids(tree, used);
  for (uint32_t u = 0; u < used.count(); ++u) {
    const int32_t tagged = used[u];
    color_unit_t e;
    uint32_t index = 0;
    if (!pasted.find(tagged, &e, &index)) continue;
    color_unit_t match;
    int32_t target = toggle_tag(tagged);
    if (colors.find_matching(e, 0xF0F, &match)) {
      target = match.id;
    } else if (colors.find_matching(e, 0xF, &match)) {
      color_unit_t named = e;
      for (int k = 2; k < 100000; ++k) {
        // Shorten the pasted name so that the number always fits.
        const std::string suffix = qv::format(" - %d", k);
        std::string base(e.name, strnlen(e.name, sizeof e.name));
        if (base.size() + suffix.size() > sizeof e.name - 1) base.resize(sizeof e.name - 1 - suffix.size());
        set_color_name(named, (base + suffix).c_str());
        if (!colors.find_matching(named, 0xF, nullptr)) break;
      }
      colors.add(named, &target);
    } else {
      colors.add(e, &target);
    }
    renumber_color(tree, tagged, target);
    e.id = target;
    pasted.set(index, e);
  }
}

// ---------------------------------------------------------------- helpers

int32_t line_thickness_index(const ceq* node) {
  if (!node) return kFractBarThickness;
  const ceq* p = node->parent;
  if (p && p->kind == kNodeTemplate && p->id >= kTemplateVerticalFraction && p->id <= kTemplateSlashFraction)
    return kFractSubBarThickness;
  if (node->kind == kNodeTemplate &&
      (node->id == kTemplateScriptVerticalFraction || node->id == kTemplateScriptDiagonalFraction))
    return kFractSubBarThickness;
  if (p && p->kind == kNodeBox) {
    const int32_t l = node->effective_size_level();
    if (l == kLevelSubscript || l == kLevelSubSubscript || l == kLevelSubSubSubscript) return kFractSubBarThickness;
  }
  return kFractBarThickness;
}

int32_t ceqn::nested_line_thickness_index(const ceq* node) const {
  if (!node) return kFractBarThickness;
  for (const ceq* p = node->parent; p; p = p->parent)
    if (p->kind == kNodeTemplate && p->id >= kTemplateVerticalFraction && p->id <= kTemplateSlashFraction)
      return kFractSubBarThickness;
  return kFractBarThickness;
}

int32_t script_size_level(int32_t level) {
  switch (level) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 10;
    case 3: return 4;
    case 8: return 9;
    default: return level;
  }
}

int32_t symbol_size_level(int32_t level) {
  switch (level) {
    case 0: return 3;
    case 1:
    case 2: return 4;
    default: return level;
  }
}

void replace_legacy_variable_font_name(mystring& name) {
  // The variable-size faces A to D were merged into F; both family stems
  // carry the letter.
  // Every document and every reading checks its sixteen faces: the search
  // allocates nothing, and only a name that changes is copied.
  const std::string_view v = name.view().substr(0, 63);
  if (v.find("Variable") == std::string_view::npos && v.find("DEDevavudu") == std::string_view::npos) return;
  for (char letter : {'A', 'B', 'C', 'D'}) {
    for (std::string_view stem : {std::string_view("Variable"), std::string_view("DEDevavudu")}) {
      char pattern[16];
      std::memcpy(pattern, stem.data(), stem.size());
      pattern[stem.size()] = letter;
      const size_t at = v.find(std::string_view(pattern, stem.size() + 1));
      if (at == std::string_view::npos) continue;
      std::string s(v);
      s[at + stem.size()] = 'F';
      name.assign_bytes(s.data(), static_cast<uint32_t>(s.size()));
      return;
    }
  }
}

ceq* wrap_in_plain_multibox(ceq* box) { return wrap_in_multibox(box, 0, 0); }

bool ceqn::load_settings_file(const char* path) { return read_settings_file(*this, path ? path : "", false); }

void ceqn::copy_settings_from(const ceqn_import_mgr& r) {
  for (int i = 0; i < kStyleCount; ++i) styles[i] = r.styles[i];
  for (int i = 0; i < 11; ++i) sizes[i] = r.sizes[i];
  for (int i = 0; i < 145; ++i) spacings[i] = r.spacings[i];
  for (int i = 0; i < 16; ++i) {
    font_families[i] = r.font_families[i];
    replace_legacy_variable_font_name(font_families[i]);
  }
  sum_style = r.sum_style;
  int_style = r.int_style;
  bkcolor = r.bkcolor;
  arrow_left.assign(r.arrow_left);
  arrow_right.assign(r.arrow_right);
  for (int row = 0; row < 12; ++row)
    for (int c = 0; c < 11; ++c) gap[row][c] = r.gap[row][c];
}
