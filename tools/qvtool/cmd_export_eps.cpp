// qvtool export --to eps: the EPS writer's whole text, as the PDF save
// writes it before replaying it.
#include "exportfmt.h"

#include "document/doc.h"
#include "document/render.h"
#include "export/eps.h"

#include <cstdio>

namespace {

int write_eps(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions&) {
  // A part nudged past what a picture draws is refused, as every picture
  // format refuses it.
  if (const std::string far = FarNudgeText(doc.root); !far.empty()) {
    std::fprintf(stderr, "%s\n\n%s\n", qvtool::shown(out).c_str(), far.c_str());
    return 1;
  }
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
