// Toolkit key events as the program's virtual-key codes and modifier
// snapshot.
#pragma once

#include "editor/keys.h"

class wxKeyEvent;

namespace qvapp {

// The virtual-key code of a key event (0 when it has none).
int virtual_key(const wxKeyEvent& e);
// Shift, Ctrl and Alt of the event; Caps Lock and the Application (Menu)
// key as they are at this moment.
key_state key_snapshot(const wxKeyEvent& e, bool app_key_down);

}  // namespace qvapp
