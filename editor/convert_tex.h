// Convert TeX on typed characters (Shift+Enter in the view, the Edit menu's
// Convert TeX to equation): the typed run of TeX characters before the caret,
// or the block selection, is replaced by the equation it describes, as one
// undoable step whose undo gives the characters back selected.
#pragma once

class ceqn_editor;

// Without a block selection, selects the typed run that ends at the
// nearest character or space before the caret and starts at its leftmost
// "$", "\" or "{" (or at the base before a "^" or "_"). False, with nothing
// changed, when there is no such run.
bool select_typed_tex(ceqn_editor* ed);
// Whether Convert TeX has something to convert (the command's update rule).
bool can_convert_typed_tex(const ceqn_editor* ed);
// Converts the selection (making one first when there is none): the LaTeX
// reader, or with Caps Lock on the plain-TeX dialect's reader. False, with
// a beep and nothing changed, when nothing converts.
bool convert_typed_tex(ceqn_editor* ed, bool caps_lock);
