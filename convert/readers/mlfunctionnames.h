// Letters a text reader gives as letters stay letters in the equation, and
// a function name it gives as a name stays that name.
//
// The equation model styles the letters it reads by itself: a run of
// letters that spells a function name ("tan" in "distance", "int" in
// "point") takes the function style, in the run as the QVF text gives it
// and again in every line after each edit. A reader says what it read by
// its elements: a character element whose text is a whole function name
// ("<mi>tan</mi>", AsciiMath's "tan", LaTeX's "\tan") is that name; any
// other letters are letters. Where the model would style the letters
// otherwise than the elements say, the letters get the variable style
// stated on them (which the model never changes), and names that the
// model would join with their neighbours into a longer one get the
// function style stated on them. Letters the model styles as the elements
// say keep their automatic style, so that typing beside them goes on as
// the editor's recognition has it.
#pragma once

class CMlTemplate;
struct CMlImportOptions;

// Applies the rule to every line of the tree under `root`, as the QVF text
// of `options` would give it to the model.
void MlKeepLettersAsRead(CMlTemplate* root, const CMlImportOptions& options);
