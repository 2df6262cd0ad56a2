// The modal dialogs that are running. A modal dialog lives on the stack of
// the code that opened it, usually with the main window as its parent, and
// the toolkit deletes a window's children with it: the main window must not
// go while one runs. Closing the main window then first ends the dialogs
// and closes again once the last has returned. When the last dialog of a
// run ends, the keyboard goes back to the equation.
#pragma once

#include <functional>

class wxDialog;

namespace qvapp {

// Starts watching the toolkit's modal dialogs (once per process).
void WatchModalDialogs();
// How many modal dialogs are running now.
int OpenModalDialogs();
// Asks every running modal dialog to end (as its close box does) and runs
// `then` once the last one has returned to its caller. False, and nothing
// is done, when none runs.
bool EndModalDialogs(std::function<void()> then);
// Runs after every modal dialog has ended (the main window gives the
// keyboard back to its view).
void SetAfterModalDialogs(std::function<void()> after);

}  // namespace qvapp
