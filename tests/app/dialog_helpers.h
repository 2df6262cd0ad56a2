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
// The user's acts on a view's widgets, as the toolkit reports them: a
// button, check box or radio button clicked, an edit's text typed, a list entry chosen.
// False when the panel has no such widget.
bool click(qvwx::PanelView* panel, int id);
bool type(qvwx::PanelView* panel, int id, const std::string& text);
bool choose(qvwx::PanelView* panel, int id, int index);
// Runs `script` inside the next modal run's event loop, once the dialog's
// view is up: the script plays the user and should end the dialog.
void when_dialog_shows(std::function<void(qvwx::DialogView&)> script);

}  // namespace at
