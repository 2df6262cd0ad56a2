// The switches of the SVG format of "qvtool export" (the file types table
// writes SVG and PDF, each with the equation inside): the program's own
// glyphs embedded, no XML declaration.
#include "exportfmt.h"

#include "platform/impexp.h"

namespace {

int prepare_svg(const qvtool::ExportOptions& opts) {
  ImpExpOptionValues values = qv::impexp_options().GetOptionValues();
  if (opts.has("embed-fonts")) values.SVGExportEmbedQVFonts = 1;
  if (opts.has("no-xml-header")) values.SVGExportXMLHeader = 0;
  qv::impexp_options().SetOptionValues(values);
  return 0;
}

}  // namespace

QVTOOL_EXPORT_FORMAT({.name = "svg",
                      .flags = {{"embed-fonts", false, "embed the glyphs of the program's own fonts"},
                                {"no-xml-header", false, "start with the svg element (no XML declaration)"}},
                      .prepare = prepare_svg});
