// The text formats of "qvtool export": LaTeX documents (plain, AMS,
// MediaWiki), MathML (bare or as an XHTML page by the options), AsciiMath
// and speech text, written by the document's exports with the program's
// factory options and the generator comment of the editor. The file types
// table writes AMS LaTeX (its row "latex"), MathML, AsciiMath and speech
// text; plain LaTeX, under the name "latex" here, and MediaWiki TeX have
// writers of their own.
#include "exportfmt.h"

#include "document/doc.h"
#include "platform/impexp.h"

namespace {

// The factory options, changed by the switches a format takes.
int options(const qvtool::ExportOptions& opts) {
  ImpExpOptionValues v;
  CImportExportOptions::GetDefaults(v);
  if (opts.has("no-own-data")) v.LaTeXExpQVFAnno = v.MathMLExpQVFAnno = 0;
  if (opts.has("formula")) v.LaTeXExpDocumentClass = 0;
  if (opts.has("math-only")) v.MathMLImpUseMathBlockForMSWord = 1;
  qv::impexp_options().SetOptionValues(v);
  return 0;
}

const std::vector<qvtool::ExportFlag> kLatexFlags = {
    {"no-own-data", false, "leave out the equation's own data"},
    {"formula", false, "the formula alone, without \\documentclass"}};

int write_latex(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  options(opts);
  return doc.ExportLatex(out, 0) ? 0 : 1;
}
int write_mediawiki(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  options(opts);
  return doc.ExportLatex(out, 2) ? 0 : 1;
}

}  // namespace

QVTOOL_EXPORT_FORMAT({.name = "latex", .write = write_latex, .flags = kLatexFlags});
QVTOOL_EXPORT_FORMAT({.name = "amslatex", .flags = kLatexFlags, .row = "latex", .prepare = options});
QVTOOL_EXPORT_FORMAT({.name = "mediawiki", .write = write_mediawiki});
QVTOOL_EXPORT_FORMAT({.name = "mathml",
                      .flags = {{"no-own-data", false, "leave out the equation's own data"},
                                {"math-only", false, "the math element alone, no page"}},
                      .prepare = options});
QVTOOL_EXPORT_FORMAT({.name = "asciimath", .prepare = options});
QVTOOL_EXPORT_FORMAT({.name = "speech", .prepare = options});
