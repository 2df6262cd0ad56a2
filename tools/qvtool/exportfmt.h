// Formats of "qvtool export": each picture format registers itself from its
// own file (cmd_export_<name>.cpp), so adding one never touches the driver.
// The driver reads the equation into a document the way the editor opens a
// file, then hands the document to the format, which writes it as the
// editor's own export does.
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

struct ExportFormat {
  const char* name;  // the "--to" value
  ExportWriter write;
  std::vector<ExportFlag> flags;
};

bool register_export_format(const ExportFormat& format);

}  // namespace qvtool

#define QVTOOL_EXPORT_FORMAT(...) \
  static const bool QVTOOL_CONCAT(qvtool_export_, __LINE__) = ::qvtool::register_export_format(__VA_ARGS__)
