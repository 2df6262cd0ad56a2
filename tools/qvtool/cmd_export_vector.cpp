// The vector formats of "qvtool export": SVG (the SVG writer, optionally
// with the program's own glyphs embedded) and PDF (the EPS text replayed
// through libharu), each with the equation inside, written by the
// document's saves.
#include "exportfmt.h"

#include "document/doc.h"
#include "platform/impexp.h"

namespace {

int write_svg(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  ImpExpOptionValues values = qv::impexp_options().GetOptionValues();
  if (opts.has("embed-fonts")) values.SVGExportEmbedQVFonts = 1;
  if (opts.has("no-xml-header")) values.SVGExportXMLHeader = 0;
  qv::impexp_options().SetOptionValues(values);
  return doc.ExportSvg(out) ? 0 : 1;
}

int write_pdf(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions&) {
  return doc.ExportPdf(out) ? 0 : 1;
}

}  // namespace

QVTOOL_EXPORT_FORMAT({"svg", write_svg,
                      {{"embed-fonts", false, "embed the glyphs of the program's own fonts"},
                       {"no-xml-header", false, "start with the svg element (no XML declaration)"}}});
QVTOOL_EXPORT_FORMAT({"pdf", write_pdf, {}});
