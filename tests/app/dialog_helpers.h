// Helpers of the GUI tests of dialogs: screenshots of any window, and the
// dialog being shown.
#pragma once

#include "dialogs/wx/wxkit.h"

#include <functional>
#include <string>

class wxWindow;

namespace at {

// Saves what a window shows on the screen as out_dir()/name.png.
void screenshot_window(const std::string& name, wxWindow* window);
// Runs `script` inside the next modal run's event loop, once the dialog's
// view is up: the script plays the user and should end the dialog.
void when_dialog_shows(std::function<void(qvwx::DialogView&)> script);

}  // namespace at
