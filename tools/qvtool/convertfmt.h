// Formats of "qvtool convert": each reader or writer registers itself from
// its own file (cmd_convert_<name>.cpp), so adding a format never touches the
// driver. A conversion reads the input into QVF text (unless it is QVF), then
// writes the target from that text (unless the target is QVF).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "qvtool.h"

namespace qvtool {

// The options of one run: every "--name value" or "--name" switch that a
// format declared, by name without the dashes ("1" for a switch).
struct ConvertOptions {
  std::string in_path;   // the input file's path, as given
  std::map<std::string, std::string> values;
  // The run writes another text format: the document the input reads into
  // is not itself the result.
  bool to_text = false;

  bool has(const std::string& name) const { return values.count(name) != 0; }
  std::string get(const std::string& name, const std::string& fallback = "") const;
  // The option as an integer (decimal, or hexadecimal with "0x"); fallback
  // when it is absent. A malformed number makes *ok false.
  long get_int(const std::string& name, long fallback, bool* ok = nullptr) const;
};

using ConvertFlag = FormatFlag;

// Reads input bytes into QVF text; returns 0, or the exit code after printing
// its own error to stderr.
using ConvertReader = int (*)(const std::string& input, const ConvertOptions& opts, std::string& qvf);
// A reader whose options ask for an answer instead of a conversion (a count
// of blocks, say) puts the answer into `qvf` and returns this code: the run
// writes the answer as its result and ends.
constexpr int kConvertAnswered = -1;
// Writes the target from QVF text; returns 0 or an exit code (error printed).
using ConvertWriter = int (*)(const std::string& qvf, const ConvertOptions& opts, std::string& out);

struct ConvertFormat {
  const char* name;          // "--from"/"--to" value
  ConvertReader read;        // null when the format cannot be read
  ConvertWriter write;       // null when it cannot be written
  bool utf8_output;          // the writer's bytes are the core's code page: write them as UTF-8
  std::vector<ConvertFlag> flags;
  // A text format's name in the import's messages ("LaTeX"): its files are
  // read as File Open reads them, a byte-order mark decoded and a file of
  // blanks refused as empty. Null for the other formats.
  const char* text_import = nullptr;
};

// Registers a format; a reader and a writer of one name may register apart.
bool register_convert_format(const ConvertFormat& format);

// The equation as the editor keeps it after an import: the converter's QVF
// text read into a document and written back with the document's full
// settings (long keywords), which every other format reads. When the run
// writes another text format (opts.to_text) the text is the one that format
// reads alike at less cost (the model's content after the converter's own
// head). False, with the model's error printed, when the model refuses the
// text.
bool import_as_document(std::string* qvf, const ConvertOptions& opts);

// An input file of a text format as File Open takes it (the byte-order mark
// decoded); false, with the program's message naming the file, when it
// holds nothing but blanks.
bool read_import_text(std::string* text, const char* format_name, const ConvertOptions& opts);

// Error reports in the program's own forms, from the converters' collectors,
// naming the input file where the window names the file or document.
void print_export_error(const ConvertOptions& opts);                  // "Error while Exporting!!\n%s from %s."
void print_import_error(const char* what, const ConvertOptions& opts);  // "Error while Importing %s!!\n%s from %s."
void print_warnings();                     // "%s : %s" lines, when there are any

}  // namespace qvtool

#define QVTOOL_CONVERT_FORMAT(...) \
  static const bool QVTOOL_CONCAT(qvtool_fmt_, __COUNTER__) = ::qvtool::register_convert_format(__VA_ARGS__)
