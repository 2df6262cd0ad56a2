// Inserting one element node at the caret: a typed character, a symbol, a
// space. Each replaces a real block selection first (through the block
// removal, which it records), links the new node after the caret and moves
// the caret after it, and records what it did in the do-info. These live with
// the editor because replacing a selection is the editor's command.
#pragma once

#include <cstdint>

class ceq;
class ceqn_editor;
class ceqn_do_info;

struct element_insert {
  // A character of variant 0 (plain), 2 (symbol-table code) or 3
  // (double-byte); other variants insert nothing.
  static bool character(ceqn_editor* ed, ceqn_do_info* info, int32_t variant, int32_t code);
  static bool plain(ceqn_editor* ed, ceqn_do_info* info, int32_t code);
  static bool symbol(ceqn_editor* ed, ceqn_do_info* info, int32_t code);
  static bool variant3(ceqn_editor* ed, ceqn_do_info* info, int32_t code);
  // A plain character in a fixed style.
  static bool styled(ceqn_editor* ed, ceqn_do_info* info, int32_t code, int32_t style);
  static bool space(ceqn_editor* ed, ceqn_do_info* info, int32_t kind);
};

// The automatic style of a plain typed character.
int32_t auto_style_of_code(int32_t code);
// The style of a symbol-table character (Greek letters and the operators
// typed as symbols).
int32_t symbol_style_of_code(int32_t code);
