// Paste of the clipboard's text without holding the window. Another
// program's text may be megabytes long: it is read over a connection of its
// own to the X server, piece by piece, on a thread of its own, and the
// converters read it there too; the window goes on answering (the user may
// go on editing, and Escape stops the paste), the status bar tells how far
// the paste is, and the equation is inserted at the caret once it is read.
// A text larger than the program reads is refused before it is read whole,
// and an equation of more elements than the window inserts at once is
// refused once read. The program's own equation data (copied in another
// window of the program, or served from a file) is read and counted the
// same way. A paste asked for while the clipboard's owner has not yet said
// what it offers waits for that answer the same way.
// Objects and pictures on the clipboard are pasted at once, as before.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class CQuillvaneDoc;

namespace qvapp {

// The largest clipboard text a paste reads: what the text imports read of
// a file.
size_t text_paste_limit();
// Tests set a smaller one; 0 restores the default.
void set_text_paste_limit(size_t bytes);

// Installs the paste into the editor's Paste (once, at start), and has
// what any paste could not keep told after the event that pasted.
void install_text_paste();

// Whether a paste is being read, and what the status bar says of it.
bool text_paste_running();
std::string text_paste_status();
// Stops the paste under way (Escape): nothing is inserted.
void cancel_text_paste();
// A document that closes stops the paste meant for it.
void forget_text_paste_of(CQuillvaneDoc* doc);

// For tests: runs on the paste's thread once the text is read, before the
// converters; a test holds the paste there while it checks the window.
void set_text_paste_read_hook(std::function<void()> hook);

}  // namespace qvapp
