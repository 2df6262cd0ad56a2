/*
 * Holds an import's text checks: one function decodes the raw input and turns away blank text, the
 * other passes QVF through the model, and both report failure on stderr and answer false.
 */
#include <utility>
#include <cstdio>

#include "convert/readers/qvfforexport.h"
#include "convertfmt.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "platform/codepage.h"

namespace qvtool {

bool import_as_document(std::string* qvf, const ConvertOptions& opts) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  std::string document;
  unsigned code = 0;
  std::size_t offset = 0;
  // The result goes to a separate string, so a refused text leaves *qvf as the caller gave it.
  const bool read = opts.to_text ? ConvertedQvfForExport(*qvf, &document, &code, &offset)
                                 : QvfAsDocument(*qvf, &document, &code, &offset);
  if (!read) {
    std::fprintf(stderr, "qvtool convert: the model refuses the QVF text (error %u at byte %zu)\n", code, offset);
    return false;
  }
  *qvf = std::move(document);
  return true;
}

bool read_import_text(std::string* text, const char* format_name, const ConvertOptions& opts) {
  // Decoding comes first so that the blank test judges the decoded text, which the caller keeps.
  qv::decode_byte_order_mark(text);
  if (!qv::is_blank_text(*text)) return true;
  std::fprintf(stderr, "Error while Importing %s!!\nThe file is empty from %s.\n", format_name,
               shown(opts.in_path).c_str());
  return false;
}

}  // namespace qvtool
