// qvtool export --to eps: the EPS writer's whole text, as the PDF save
// writes it before replaying it.
#include "exportfmt.h"

#include "document/doc.h"
#include "export/eps.h"

#include <cstdio>

namespace {

int write_eps(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions&) {
  std::string eps, body;
  if (!WriteEps(&doc, eps, body)) {
    std::fprintf(stderr, "qvtool export: Postscript or EPS of this equation could not be generated\n");
    return 1;
  }
  if (!qvtool::write_file(out, eps)) return 1;
  doc.NameMissingGlyphs(out);
  return 0;
}

}  // namespace

QVTOOL_EXPORT_FORMAT({.name = "eps", .write = write_eps});
