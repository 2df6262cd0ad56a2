#include <cstdio>

#include "convertfmt.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"

namespace qvtool {

bool import_as_document(std::string* qvf) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  std::string document;
  unsigned code = 0;
  std::size_t offset = 0;
  if (!QvfAsDocument(*qvf, &document, &code, &offset)) {
    std::fprintf(stderr, "qvtool convert: the model refuses the QVF text (error %u at byte %zu)\n", code, offset);
    return false;
  }
  *qvf = document;
  return true;
}

}  // namespace qvtool
