// PostScript names of the faces an equation uses.
//
// The EPS text sets fonts by PostScript name, and the PDF writer later finds
// the font files by those names; the model knows fonts only by family and
// bold and italic bits. A name comes, in this order:
//  1. from the catalogue: the 'name' tables (IDs 1, 2 and 6) of the font
//     files that fontconfig knows through the program's font library, a
//     face matching by family (any language) and by the style of its best
//     record (language ranks: English 0 over Windows English 9 over 43;
//     an "Oblique" subfamily counts as italic);
//  2. from the program's font resolver, when it finds the face as an alias
//     ("Times New Roman" drawn with Liberation Serif) or draws a style the
//     face lacks by synthesis: the PostScript name of the file it uses, so
//     that the EPS names the face that layout measured. A synthesised bold
//     is drawn twice, shifted (the fake-bold form); a synthesised italic is
//     drawn upright;
//  3. for a face found nowhere, a name composed from the face (blanks
//     removed, "-Bold", "-Italic" or "-BoldItalic" added), recorded so that
//     the writer can warn about it.
// Process-wide, like the writers: the catalogue is read on the first look-up
// of the run; the used-name and composed-name lists are emptied by every
// write.
#pragma once

#include <string>
#include <vector>

// The PostScript name for a face and style bits (1 bold, 2 italic); adds it
// to the used-name list. `fake_bold` (optional) is set when the name is of a
// regular face that must be drawn as bold. False only when a composed record
// cannot be stored (out unchanged).
bool GetPostScriptFontName(const std::string& face, int bits, std::string& out, bool* fake_bold = nullptr);
// The catalogue's name alone; false when no face of that family and style
// is there.
bool FindPostScriptName(const std::string& face, int bits, std::string& out);

void ClearComposedFontNames();
void ClearUsedFontNames();
bool HasComposedFontNames();
// The used names in the order first set.
const std::vector<std::string>& UsedFontNames();
// "Arial -Bold -Italic; Symbol": each face with the styles composed for it.
std::string ListComposedFontNames();

// Forgets the catalogue and the resolver's answers, so that the next
// look-up reads the fonts again (the font library was replaced).
void ResetPostScriptCatalogue();

// The catalogue's view of one name record and of one face, for tests.
struct PsNameRecord {
  std::string family, subfamily, postscript;
  unsigned language = 0;
};
// The rank of a name record's language: 2, 1, 0, or -1 (never chosen).
int LanguageRank(unsigned language);
// Style bits read from a subfamily name ("Bold Italic" gives 3, and so
// does "Bold Oblique").
int SubfamilyBits(const std::string& subfamily);
// The index of a face's best record, or -1 when it has none.
int BestNameRecord(const std::vector<PsNameRecord>& records);
// Reads the name records of one face of a font file (at most the first
// 100 records; platforms 1 and 3, name IDs 1, 2 and 6).
std::vector<PsNameRecord> ReadFaceNames(const std::string& file, int index);
