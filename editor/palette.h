// Palette operations. Every button of the template and symbol palettes is
// (palette kind, palette index, variant index); the editor holds one
// operation per palette, and the insertion commands (editor/insert_actions.h)
// call the operation of a palette index with the variant. The operation
// decides what the variant inserts, calls one insert routine of an element
// or template kind, and leaves in the do-info what that routine changed.
#pragma once

#include <cstdint>

class ceqn_editor;
class ceqn_do_info;

class ceqn_do {
 public:
  explicit ceqn_do(ceqn_editor* editor_) : editor(editor_) {}
  ceqn_do(const ceqn_do&) = delete;
  ceqn_do& operator=(const ceqn_do&) = delete;
  virtual ~ceqn_do() = default;

  // Inserts what the variant stands for and records it in `info`; true when
  // the equation changed (or another command the variant ran succeeded),
  // false when nothing changed. A variant without a row inserts nothing.
  virtual bool apply(ceqn_do_info* info, uint32_t variant) = 0;

  ceqn_editor* editor;
};

// Palette indexes: the template palettes and the symbol palettes.
constexpr int kPaletteCount = 18;
