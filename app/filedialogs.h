// What the program's file dialogs (Open, Save As, Save Copy As) share: they
// come up in the middle of the screen whatever the main window's place,
// and start in the folder last used when nothing else names one.
#pragma once

#include <string>

class wxFileDialog;

namespace qvapp {

// Runs a file dialog modally, centred on the screen the pointer is on;
// after OK, the chosen file's folder becomes the folder last used. Answers
// the dialog's result.
int ShowFileDialog(wxFileDialog& dialog);

// The folder of the file last chosen in a file dialog during this run
// (the file system's bytes), or empty before the first.
const std::string& LastFileFolder();
// Takes the folder of a chosen path as the folder last used.
void RememberFileFolder(const std::string& path);

}  // namespace qvapp
