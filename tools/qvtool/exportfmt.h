// Formats of "qvtool export": every format the editor's file types table
// (document/filetypes.h) writes, under the row's name and by the row's
// writer, so that a format added there is one here too; and what this file's
// registrations add, each from its own file (cmd_export_<name>.cpp): the
// switches of a table format, a name that another row writes (the metafile
// also as "emf"), or a format the table has no writer for (EPS, the plain
// LaTeX and MediaWiki texts). A registration under a row's name stands in
// for the row. The driver reads the equation into a document the way the
// editor opens a file, then writes it as the editor's own save does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "qvtool.h"

class CQuillvaneDoc;

namespace qvtool {

using ExportFlag = FormatFlag;

// The options of one run: every "--name value" or "--name" switch a format
// declared ("1" for a switch).
struct ExportOptions {
  std::map<std::string, std::string> values;
  bool has(const std::string& name) const { return values.count(name) != 0; }
  std::string get(const std::string& name, const std::string& fallback = "") const {
    auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
  }
};

// Writes the document's picture to `out`; 0, or an exit code after its
// own message on stderr.
using ExportWriter = int (*)(CQuillvaneDoc& doc, const std::string& out, const ExportOptions& opts);
// Sets what the switches change before a table row's writer runs; 0, or an
// exit code after its own message on stderr.
using ExportPrepare = int (*)(const ExportOptions& opts);

struct ExportFormat {
  const char* name;  // the "--to" value
  // The format's own writer; none: the writer of the table's row named
  // `row` (the format's own name when none), after `prepare`.
  ExportWriter write = nullptr;
  std::vector<ExportFlag> flags = {};
  const char* row = nullptr;
  ExportPrepare prepare = nullptr;
};

bool register_export_format(const ExportFormat& format);

}  // namespace qvtool

#define QVTOOL_EXPORT_FORMAT(...) \
  static const bool QVTOOL_CONCAT(qvtool_export_, __COUNTER__) = ::qvtool::register_export_format(__VA_ARGS__)
