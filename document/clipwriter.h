// The clipboard writer: one equation, given as QVF text, put on the
// clipboard in every form a flag word asks for (editor/copy_actions.h): the
// native format, a metafile, a bitmap, PNG data with the equation hidden in
// it, and one text form. The pictures are drawn by the editing engine of the
// document that copies, which shows the copied equation with its own
// settings while they are drawn and gets its own back on every path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ceqn;
class ceqn_editor;
class ceqn_import_mgr;

// Import masks of ApplyImportedSettings: any bit of a mask takes that part;
// the font families, the gap table, the SUM and INT styles, the background
// colour and the arrowheads are always taken.
enum : uint32_t {
  kImportSpacing = 0xF,
  kImportStyles = 0xF0,
  kImportSizes = 0xF00,
  kImportColors = 0xF000,
  kImportAll = 0xFFFFFFFF,
};
// Copies the settings a QVF reader holds after a read into a document.
bool ApplyImportedSettings(ceqn& doc, const ceqn_import_mgr& reader, uint32_t mask);

// Puts the equation on the clipboard (qv::clipboard()) in every form asked
// for that can be made. A picture that cannot be made (too large to draw)
// leaves out only itself: the other forms are copied and the user is told
// which are missing. False when the text does not read or nothing asked for
// could be made (the clipboard is then untouched), or when a conversion
// fails (reported; what was set stays).
bool CopyEquationToClipboard(ceqn_editor& doc, const std::string& qvf, uint32_t flags);

// The plain-TeX dialect's writer of the equation the engine shows (the
// dialect's own writer unless replaced). `bracket_roots` is the Google
// Docs form.
using PlainTexWriter = std::function<bool(ceqn_editor& doc, bool bracket_roots, std::string* out)>;
void set_plain_tex_writer(PlainTexWriter writer);

// Installs CopyEquationToClipboard as the engine's clipboard writer, and
// the converters above the engine (MTEF data) in paste's table.
void install_clipboard_writer();
void install_paste_converters();

// The generator comment of the text forms ("Quillvane Lapwing Win v8.32"
// and the converter's name and time stamp).
std::string ClipboardConverterComment(const char* converter);

// The Edit menu's clipboard commands, bound to the documents.
void install_clipboard_commands();
// The Edit menu's further copy-as entries and the web look-up, which the
// document does not offer: their items stay grey and their keys do nothing.
const std::vector<int>& unoffered_commands();
// Paste's update rule: text or one of the program's formats on offer.
bool PasteEnabled();
// Copy As PNG: the selection as PNG data alone.
bool CopyAsPng(ceqn_editor& e);
