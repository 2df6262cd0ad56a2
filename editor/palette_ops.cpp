/*
 * Runs a palette button by finding its variant in a table of rows and calling that row's routine.
 * Installation gives the editor a template and a symbol operation per palette index. The listing
 * functions read the same tables through temporary operations.
 */
#include "editor/palette_ops.h"
#include "editor/editor.h"
#include "editor/palette_rows.h"

#include <algorithm>
#include <array>

bool cdo_rows::apply(ceqn_do_info* info, uint32_t variant) {
  for (const palette_row& r : rows_)
    if (r.variant == variant) return r.run(editor, info, r.a, r.b);
  return false;
}

std::vector<uint32_t> cdo_rows::variants() const {
  std::vector<uint32_t> out;
  for (const palette_row& r : rows_) out.push_back(r.variant);
  return out;
}

void install_palette_ops(ceqn_editor* editor) {
  for (int32_t p = 0; p < kPaletteCount; ++p) editor->set_template_op(p, make_template_op(editor, p));
  for (int32_t p = 0; p < kPaletteCount; ++p) editor->set_symbol_op(p, make_symbol_op(editor, p));
}

std::vector<uint32_t> palette_variants(bool templates, int32_t palette) {
  // Tables do not depend on the editor: an operation made for none lists them.
  auto op = templates ? make_template_op(nullptr, palette) : make_symbol_op(nullptr, palette);
  return op ? op->variants() : std::vector<uint32_t>{};
}

bool palette_lists(bool templates, int32_t palette, uint32_t variant) {
  // Checked before the cast to size_t, where -1 would become a huge index.
  if (palette < 0 || palette >= kPaletteCount) return false;
  // The tables never change: each palette's list is made once.
  using lists = std::array<std::vector<uint32_t>, kPaletteCount>;
  // Built on the first call; slot 0 holds templates and slot 1 symbols, as the lookup below
  // expects.
  static const std::array<lists, 2> all = [] {
    std::array<lists, 2> out;
    for (int32_t p = 0; p < kPaletteCount; ++p) {
      out[0][static_cast<size_t>(p)] = palette_variants(true, p);
      out[1][static_cast<size_t>(p)] = palette_variants(false, p);
    }
    return out;
  }();
  const std::vector<uint32_t>& v = all[templates ? 0 : 1][static_cast<size_t>(palette)];
  return std::find(v.begin(), v.end(), variant) != v.end();
}

// One shared object, made on the first call; hooks set through the reference are seen by later
// callers.
TemplateChangeHooks& template_change_hooks() {
  static TemplateChangeHooks hooks;
  return hooks;
}
