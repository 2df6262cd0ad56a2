// The dialogs that document commands open, found by command number. A
// dialog's presenter registers one opener for each command that opens it
// (the toolkit's side registers before the first document is made; tests
// register scripted openers). The command keeps its own part: the update
// rule, the no-selection message, the target it finds at the caret, the
// engine operation it runs after OK and the repaint. A command whose dialog
// nobody registered is grey and its key does nothing.
//
// Window-free: the document and its tests include it without the toolkit.
#pragma once

#include "editor/format_values.h"
#include "layout/templates/matrix_settings.h"

#include <cstdint>
#include <functional>
#include <string>

class CQuillvaneDoc;
class ceq;

namespace qv {

// What a command tells its dialog ("in") and what the dialog answers
// ("out"). Fields a dialog does not use stay as they are.
struct DialogRequest {
  int command = 0;  // in: the command that opens the dialog
  // in: the Define sheet's page (0 spacing, 1 style, 2 size, 3 shape).
  int page = 0;
  // in: the node the dialog works on: the fence, template, script, large
  // operator or matrix template at the caret (null for the others).
  ceq* target = nullptr;
  // in: the current value (fence, template or script alignment, limit
  // placement, fence height step); out: the chosen value.
  int32_t value = 0;
  // Script alignment: in/out the percentage of alignment 5; in the mode
  // (0 super/subscript box, 1 sub-subscript, 2 sub-sub-subscript).
  int32_t second = 0;
  int32_t mode = 0;
  // Other Size: in the current size, out the chosen size, in points.
  float points = 0;
  // Font dialog: in the current face, bits and size with `font_common`
  // (the common-attribute mask bits 0x08 face, 0x10 size, 0x20 style
  // bits); out what was chosen (apply flags set for the chosen lists).
  font_choice font;
  uint32_t font_common = 0;
  // Change Fence Type: out the left and right fence variable ids (-1
  // none).
  int32_t left = -1;
  int32_t right = -1;
  // Change Matrix: in the matrix's settings, out the new ones.
  MatrixSettings matrix;
  // Make a Clip: in the selection as QVF text (the Clips window adds it).
  std::string text;
  // out: set by a dialog that has applied its choice itself (through the
  // document's entry points or an engine command); the command then only
  // repaints instead of applying the answer again.
  bool applied = false;
};

// Runs the dialog modally; true for OK (the answer is in the request).
using DialogOpener = std::function<bool(CQuillvaneDoc&, DialogRequest&)>;

// Registers (replacing) the opener of a command; an empty opener removes
// it.
void register_command_dialog(int command, DialogOpener open);
// The opener of a command, or null.
const DialogOpener* command_dialog(int command);
// Runs a command's dialog; false when none is registered or it was
// cancelled.
bool open_command_dialog(CQuillvaneDoc& doc, int command, DialogRequest& request);

}  // namespace qv
