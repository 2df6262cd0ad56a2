#include "readers_helpers.h"

#include "core/hooks.h"
#include "core/qvfdocument.h"

std::string AsDocumentQvf(const std::string& qvf) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  std::string out;
  return QvfAsDocument(qvf, &out) ? out : "";
}
