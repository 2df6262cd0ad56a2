// Which files the program opens and saves in which format. One table holds
// a row per format: its entry in each file dialog (position, text and
// patterns), the endings each route seeks in a file name, the readers that
// open it, the writer that saves it, and the page of the import/export
// options that shapes it. Every route reads the rows: the dialogs' filters,
// File Open's format choice, the document's open handler (command line,
// recent files, dropped files, files handed over by a later start), Save,
// Save As, Save Copy As, and the tests' round trip. A new format is one row
// and the functions it names.
#pragma once

#include <span>
#include <string>
#include <vector>

class CQuillvaneDoc;

namespace qv {

struct FileFilter {
  int index;  // the filter's position in its dialog's full list (from 1)
  std::string description;
  std::string patterns;  // "*.qvf;*.qvc"
};

// Formats by their File Open type, which is also the position of their
// filter in the Open dialog for 1 to 12.
enum : int {
  kFormatNone = 0,
  kFormatNative = 1,
  kFormatMetafile = 2,
  kFormatPdf = 3,
  kFormatBmp = 4,
  kFormatJpeg = 5,
  kFormatGif = 6,
  kFormatPng = 7,
  kFormatSvg = 8,
  kFormatMathml = 9,
  kFormatLatex = 10,
  kFormatAsciimath = 11,
  kFormatSpeech = 12,
  kFormatEps = 13,
  // No row: the open handler's last resort, an embedding container (none
  // can be read here).
  kFormatOle = 14,
};

// Save type codes: Save and Save As use 1 to 9, Save Copy As all of them.
// A document remembers the code of its last save.
enum : int {
  kSaveNative = 1,
  kSaveMetafile = 2,
  kSaveBmp = 3,
  kSaveJpeg = 4,
  kSaveGif = 5,
  kSavePng = 6,
  kSaveSvg = 7,
  kSaveAsciimath = 8,
  kSaveSpeech = 9,
  kSaveAmsLatex = 21,
  kSaveMathml = 25,
  kSavePdf = 27,
};

// The File Open filter that lists every file.
constexpr int kAllFilesFilter = 13;

// The routes that choose a format by the endings in a file name.
enum FormatRoute : unsigned {
  kByFileOpen = 1u,     // File Open under All files, or under a filter that leaves it to the ending
  kByOpenHandler = 2u,  // the document's open handler
  kBySave = 4u,         // Save, and Save As under its first filter
  kBySaveCopy = 8u,     // Save Copy As under its first filter
};
constexpr unsigned kByEveryRoute = kByFileOpen | kByOpenHandler | kBySave | kBySaveCopy;

// An ending ("." and letters) sought in the lower-cased file name, and the
// routes that seek it.
struct FormatEnding {
  const char* text = nullptr;
  unsigned routes = 0;
};

// A format's entry in one file dialog.
struct FilterEntry {
  int position = 0;  // from 1; 0: not listed in this dialog
  // The filter leaves the format to the name's endings (as All files
  // does), and no ending is appended to a name without one.
  bool by_ending = false;
  const char* patterns = nullptr;  // this dialog's patterns, when not the row's
};

// The page of the Import/Export Options sheet whose options shape how the
// format is read or written (the page's dialog id).
enum class OptionsPage : int {
  None = 0,
  General = 1800,
  MathML = 1801,
  Tex = 1802,
  AsciiMath = 1810,
  Speech = 1811,
};

// The readers of a format tried in order until one reads the file:
// `file_open` is File Open's chain, else the open handler's. True when the
// document now holds the file's equation.
using FormatReader = bool (*)(CQuillvaneDoc& doc, const std::string& path, bool file_open);
// The writer: true when the file was written (failures are reported by the
// writer).
using FormatWriter = bool (*)(CQuillvaneDoc& doc, const std::string& path);

// A row has a reader or a writer or both. A row without a reader (a format
// the program only writes) has the format kFormatNone, no place in the Open
// dialog and no ending for File Open or the open handler.
struct FileFormat {
  const char* name;  // short and lower-case ("png"): qvtool export's name for it, tests and reports
  int format;        // kFormat*; kFormatNone for a format without a reader
  int save_type;     // kSave* of its writer; 0 when it has none
  FilterEntry open_dialog, save_as, save_copy;
  const char* description;  // the filter's text in every dialog that lists it
  const char* patterns;
  // File Open's text and patterns when MathML exports are XHTML pages (the
  // HTML endings first), and the ending then appended.
  const char* html_first_description;
  const char* html_first_patterns;
  const char* html_first_ending;
  // The ending appended to a name without one under this format's filter.
  const char* ending;
  // File Open reads a name with none of the endings it seeks as this format.
  bool file_open_default;
  // File Open seeks this format's endings after every other format's.
  bool file_open_seeks_last;
  FormatEnding endings[6];
  FormatReader read;
  FormatWriter write;
  // Whether a file of the format opens back as the equation that was
  // written (the equation's own data goes with it); EPS files are written
  // outside the document (by qvtool).
  bool carries_equation;
  OptionsPage options;
};

// Every row, in the order the open handler seeks their endings.
std::span<const FileFormat> file_formats();
// The row of a File Open type or of a save type; null when there is none
// (kFormatNone and save type 0 name no row).
const FileFormat* format_row(int format);
const FileFormat* save_type_row(int save_type);
// The row whose endings a route finds first in the lower-cased file name
// (never in a folder on the way to it); null when none.
const FileFormat* format_by_ending(const std::string& path, FormatRoute route);

// How a File Open type is named to the user: its filter's text, or its
// short name where no dialog lists it; empty for none.
std::string format_description(int format);
// The filters of the Open dialog (with All files last), of Save As and of
// Save Copy As, each in its dialog's order.
std::vector<FileFilter> open_filters();
std::vector<FileFilter> save_filters();
std::vector<FileFilter> save_copy_filters();
// The row of a route whose ending is the file name's last one, in lower
// case: "fig.png.tex" is TeX. Null when the last ending is none of the
// route's ("q.mml.eps", "notes.text") or the name has none.
const FileFormat* format_by_last_ending(const std::string& path, FormatRoute route);

// Save Copy As: the code of a filter position that names its format,
// whatever the name's extension; for the first position (or none) the
// format of the file name's last ending ("fig.png.tex" is TeX), or 0 when
// that ending is unknown or there is none ("q.mml.eps", "q"): the caller
// then appends ".qvf" and writes the native format.
int save_copy_code(int position, const std::string& path);
// Save Copy As under a filter that names its format: the row of the format
// the file name's ending names when that is another format ("x.tex" under
// the PNG filter), so that the user can be told before a file is written
// whose contents its name belies; nullptr when the filter goes by the
// ending, the name has no ending of a format, or the two agree.
const FileFormat* save_copy_ending_differs(int position, const std::string& path);
// A row's filter text without its patterns ("PNG file").
std::string filter_name(const FileFormat& f);
// Filter lists in the toolkit's "desc|patterns|desc|patterns" form.
std::string filter_string(const std::vector<FileFilter>& filters);

// The Open dialog's rule: the file name has an extension when a "." stands
// 4 to 10 characters from its end.
bool open_name_has_extension(const std::string& path);
// The extension File Open appends under a filter (empty for none).
std::string open_default_extension(int filter_index);
// File Open's format: the filter's when it names one, else the first of
// the endings found in the file name, else the metafile reader's.
int open_format(int filter_index, const std::string& path);
// The document's open handler: the first ending of its table found in the
// file name (kFormatOle when none).
int document_open_format(const std::string& path);

// Save As: the file name has an extension when a "." stands 4 to 8
// characters from its end and is not the name's first character.
bool save_name_has_extension(const std::string& path);
// The save type of a path: the first ending of the save table found in the
// file name; none gives the native type and ".qvf" is appended to `path`.
int save_type_from_path(std::string& path);
// The save type Save As's filter position names (0: by the path's ending),
// the position a save type preselects (1 when it has none), and the ending
// a name without one receives under a position.
int save_as_type(int position);
int save_as_position(int save_type);
std::string save_default_extension(int position);

// Whether the program has a reader (open) or writer (save) for a format.
bool can_open_format(int format);
bool can_save_type(int type);

// The file name (after the last "/") and its extension in lower case (the
// part after the last "." of the name, empty when there is none).
std::string file_name_of(const std::string& path);
std::string lower_extension(const std::string& path);
std::string ascii_lower(std::string s);

}  // namespace qv
