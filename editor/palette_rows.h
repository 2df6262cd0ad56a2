// What the template and symbol palette operations share: a table of
// variant rows and the operation that runs a table. Private to the palette
// operations' files.
#pragma once

#include "editor/palette.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ceqn_editor;
class ceqn_do_info;

// One listed variant: the routine that performs it and its two constant
// arguments (what they mean is the routine's business).
struct palette_row {
  using run_fn = bool (*)(ceqn_editor* editor, ceqn_do_info* info, int32_t a, int32_t b);
  uint32_t variant;
  run_fn run;
  int32_t a = 0;
  int32_t b = 0;
};

// An operation whose variants are the rows of a table.
class cdo_rows : public ceqn_do {
 public:
  cdo_rows(ceqn_editor* editor_, std::span<const palette_row> rows) : ceqn_do(editor_), rows_(rows) {}
  bool apply(ceqn_do_info* info, uint32_t variant) override;
  std::vector<uint32_t> variants() const;

 private:
  std::span<const palette_row> rows_;
};

// The operations of one palette index (null outside 0-17).
std::unique_ptr<cdo_rows> make_template_op(ceqn_editor* editor, int32_t palette);
std::unique_ptr<cdo_rows> make_symbol_op(ceqn_editor* editor, int32_t palette);

// A stroke through the character before the caret (an overlay accent of
// `type`); beeps and gives false where there is no such character.
bool negate_overlay(ceqn_editor* editor, ceqn_do_info* info, int32_t type, int32_t unused);
