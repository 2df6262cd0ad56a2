#include "readers_helpers.h"

#include <fstream>
#include <sstream>

#include "convert/readers/mltreedump.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"

std::string AsDocumentQvf(const std::string& qvf) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  std::string out;
  return QvfAsDocument(qvf, &out) ? out : "";
}

std::string DumpMlChildren(const CMlBase& root, int flags) {
  std::string dump = DumpMlTree(root, flags), out;
  size_t pos = dump.find('\n') + 1;
  while (pos < dump.size()) {
    size_t end = dump.find('\n', pos);
    out += dump.substr(pos + 2, end - pos - 2) + "\n";
    pos = end + 1;
  }
  return out;
}
