// The view's own menu (1452, opened by the right button) and the commands
// that only the view has: the input-follows prefixes of Ctrl+T, Ctrl+K and
// Ctrl+G as menu commands, and the typing of a text that an input method
// hands over.
#pragma once

#include "document/commands.h"

#include <string>
#include <vector>

class CQuillvaneDoc;

namespace qv {

enum : int {
  ID_TEMPLATE_INPUT_FOLLOWS = 32896,
  ID_SYMBOL_INPUT_FOLLOWS = 32897,
  ID_GREEK_INPUT_FOLLOWS = 32898,
};
inline constexpr int kViewPopupMenuId = 1452;

// "View Popup": Undo, Redo, Cut, Copy, Paste, Paste as Text, Copy As,
// Speak Selection, Make a Clip, Alignment Options, Define Spacing..., Define
// Style..., Define Size..., StyleSet..., Preferences...
const std::vector<MenuEntry>& view_popup_menu();

// Binds 32896-32898: each sets the engine's prefix state (1 template, 2
// symbol, 3 Greek) that the next Ctrl key consumes.
void install_view_commands();

// Types a text in the code page into the document as the input method's
// local input does: a carriage return starts a new line, a line feed and a
// NUL are skipped, every other byte is typed as one character; then the
// document lays out and repaints once. False when nothing was typed.
bool TypeLocalInput(CQuillvaneDoc& doc, const std::string& text);

}  // namespace qv
