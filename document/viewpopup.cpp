/*
 * Supplies the view with a menu tree, three prefix commands and a route for text from an input
 * method. The menu is plain data that carries command ids and labels, while the prefix commands
 * and the typed text act on the document they are given. No state is shared between these parts.
 */
#include "document/viewpopup.h"

#include "document/doc.h"

namespace qv {

namespace {
// The three helpers tell entries apart by their fields alone: a command has an id and no children,
// a separator is a default entry, and a submenu has id 0 and a list of children.
MenuEntry item(int id, const char* text) { return MenuEntry{id, text, {}}; }
MenuEntry sep() { return MenuEntry{}; }
MenuEntry popup(const char* text, std::vector<MenuEntry> items) { return MenuEntry{0, text, std::move(items)}; }
}  // namespace

const std::vector<MenuEntry>& view_popup_menu() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. The keys after each tab are label text; nothing here binds them.
  static const std::vector<MenuEntry> menu = {
      item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"),
      item(ID_EDIT_REDO, "&Redo\tCtrl+Shift+Z"),
      sep(),
      item(ID_EDIT_CUT, "Cu&t\tCtrl+X"),
      item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
      item(ID_EDIT_PASTE, "&Paste\tCtrl+V"),
      item(ID_EDIT_PASTE_TEXT, "Paste as &Text\tCtrl+Shift+V"),
      popup("Copy &As", {item(ID_COPY_AS_PNG, "Copy As PN&G"), item(ID_COPY_AS_ASCIIMATH, "Copy As Asc&iiMath"),
                         item(ID_COPY_AS_SPEECH, "Copy As Sp&eech Text"), item(ID_COPY_AS_EDMODO, "Copy As Edm&odo")}),
      sep(),
      item(ID_SPEAK, "Sp&eak Selection\tShift+Ctrl+Alt+T"),
      item(ID_EDIT_MAKE_CLIP, "&Make a Clip\tCtrl+M"),
      sep(),
      popup("A&lignment Options",
            {item(ID_ALIGN_LEFT, "Align &Left\tCtrl+Alt+L"), item(ID_ALIGN_CENTER, "Align &Center\tCtrl+Alt+J"),
             item(ID_ALIGN_RIGHT, "Align &Right\tCtrl+Alt+R"), sep(),
             item(ID_FENCE_ALIGN, "&Fence Alignment...\tCtrl+6"),
             item(ID_SCRIPT_ALIGN, "S&uper/Subscript Alignment...\tCtrl+7")}),
      item(ID_DEFINE_SPACING, "Define &Spacing...\tCtrl+5"),
      item(ID_DEFINE_STYLE, "&Define Style...\tCtrl+Shift+5"),
      item(ID_DEFINE_SIZE, "Define Si&ze...\tCtrl+Alt+5"),
      item(ID_STYLESET, "St&yleSet...\tCtrl+E"),
      item(ID_PREFERENCES, "P&references...\tCtrl+;"),
  };
  return menu;
}

void install_view_commands() {
  const int prefixes[][2] = {{ID_TEMPLATE_INPUT_FOLLOWS, 1}, {ID_SYMBOL_INPUT_FOLLOWS, 2}, {ID_GREEK_INPUT_FOLLOWS, 3}};
  for (const auto& p : prefixes) {
    // Copied into a local so that the lambda captures the number by value; the table is gone by
    // the time the command runs.
    const int state = p[1];
    bind_document_command(p[0], {nullptr, [state](CQuillvaneDoc& d) { d.ctrl_prefix_state = state; }});
  }
}

bool TypeLocalInput(CQuillvaneDoc& doc, const std::string& text) {
  bool typed = false;
  // Reading bytes as unsigned passes codes above 127 as 128 to 255 instead of negative numbers.
  // For "a\r\nb" this types a, starts one new line, skips the line feed and types b.
  for (unsigned char c : text) {
    if (c == '\n' || c == 0) continue;
    if (c == '\r') doc.insert_return();
    else doc.type_char(c);
    typed = true;
  }
  // One update covers the whole text. A text of nothing but line feeds and NULs, or an empty one,
  // leaves the document without an update.
  if (typed) doc.UpdateAfterChange(nullptr, false, true, true, false);
  return typed;
}

}  // namespace qv
