// Which files the program opens and saves in which format: the filters of
// the Open and Save As dialogs, the extension a name without one receives,
// and the tables that choose a format from a filter or from a path.
#pragma once

#include <string>
#include <vector>

namespace qv {

struct FileFilter {
  int index;  // the filter's number in the program's full list (from 1)
  std::string description;
  std::string patterns;  // "*.qvf;*.qvc"
};

// Formats (save types share the numbers of the native file and the
// exports; open types are the File Open readers).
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
  kFormatOle = 14,
};

// Save type codes: Save and Save As use 1 to 9, Save Copy As all of them.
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

// The filters of the Open dialog whose reader exists, and of Save As and
// Save Copy As whose writer exists.
std::vector<FileFilter> open_filters();
std::vector<FileFilter> save_filters();
std::vector<FileFilter> save_copy_filters();
// Save Copy As: the code of filter position 2 to 10, whatever the name's
// extension; for position 1 (or none) the first extension of its table
// found in the lower-cased path, or 0 when none is (the caller then appends
// ".qvf" and writes the native format).
int save_copy_code(int position, const std::string& path);
// Filter lists in the toolkit's "desc|patterns|desc|patterns" form.
std::string filter_string(const std::vector<FileFilter>& filters);

// The Open dialog's rule: the file name has an extension when a "." stands
// 4 to 10 characters from its end.
bool open_name_has_extension(const std::string& path);
// The extension File Open appends under a filter (empty for none).
std::string open_default_extension(int filter_index);
// File Open's format: the filter's when it names one, else the first of the
// extensions found in the lower-cased path, else the metafile reader's.
int open_format(int filter_index, const std::string& path);
// The document's open handler: the first extension of its table found in
// the lower-cased path (kFormatOle when none).
int document_open_format(const std::string& path);

// Save As: the file name has an extension when a "." stands 4 to 8
// characters from its end and is not the name's first character.
bool save_name_has_extension(const std::string& path);
// The save type of a path: the first extension of the save table found in
// the lower-cased path; none gives the native type and ".qvf" is appended
// to `path`.
int save_type_from_path(std::string& path);
std::string save_default_extension(int save_type);

// Whether the program has a reader (open) or writer (save) for a format.
bool can_open_format(int format);
bool can_save_type(int type);

// The file name (after the last "/") and its extension in lower case (the
// part after the last "." of the name, empty when there is none).
std::string file_name_of(const std::string& path);
std::string lower_extension(const std::string& path);
std::string ascii_lower(std::string s);

}  // namespace qv
