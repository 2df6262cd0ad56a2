// Helpers of the GUI tests of dialogs: screenshots of any window, and the
// dialog being shown.
#pragma once

#include "dialogs/wx/wxkit.h"

#include <functional>
#include <string>

class wxUIActionSimulator;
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
// Plays keys into an edit through the X server as the user types them: a
// click into the edit, then `keys`, then a Tab; answers once the toolkit
// has handled them all (the Tab has taken the keyboard to another control),
// false when the edit never had the keyboard or the Tab never came.
bool type_keys(qvwx::PanelView* panel, int id, const std::function<void(wxUIActionSimulator&)>& keys);
// Runs `script` inside the next modal run's event loop, once the dialog's
// view is up: the script plays the user and should end the dialog.
void when_dialog_shows(std::function<void(qvwx::DialogView&)> script);

}  // namespace at
