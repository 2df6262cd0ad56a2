// The text formats of "qvtool export": LaTeX documents (plain, AMS,
// MediaWiki), MathML (bare or as an XHTML page by the options), AsciiMath
// and speech text, written by the document's exports with the program's
// factory options and the generator comment of the editor.
#include "exportfmt.h"

#include "document/doc.h"
#include "platform/impexp.h"

namespace {

int done(bool ok) { return ok ? 0 : 1; }

// The factory options, changed by the switches a format takes.
void options(const qvtool::ExportOptions& opts) {
  ImpExpOptionValues v;
  CImportExportOptions::GetDefaults(v);
  if (opts.has("no-own-data")) v.LaTeXExpQVFAnno = v.MathMLExpQVFAnno = 0;
  if (opts.has("formula")) v.LaTeXExpDocumentClass = 0;
  if (opts.has("math-only")) v.MathMLImpUseMathBlockForMSWord = 1;
  qv::impexp_options().SetOptionValues(v);
}

const std::vector<qvtool::ExportFlag> kLatexFlags = {
    {"no-own-data", false, "leave out the equation's own data"},
    {"formula", false, "the formula alone, without \\documentclass"}};

int write_latex(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  options(opts);
  return done(doc.ExportLatex(out, 0));
}
int write_amslatex(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  options(opts);
  return done(doc.ExportLatex(out, 1));
}
int write_mediawiki(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  options(opts);
  return done(doc.ExportLatex(out, 2));
}
int write_mathml(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  options(opts);
  return done(doc.ExportMathML(out));
}
int write_asciimath(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  options(opts);
  return done(doc.ExportAsciiMath(out));
}
int write_speech(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  options(opts);
  return done(doc.ExportSpeechText(out));
}

}  // namespace

QVTOOL_EXPORT_FORMAT({"latex", write_latex, kLatexFlags});
QVTOOL_EXPORT_FORMAT({"amslatex", write_amslatex, kLatexFlags});
QVTOOL_EXPORT_FORMAT({"mediawiki", write_mediawiki, {}});
QVTOOL_EXPORT_FORMAT({"mathml", write_mathml,
                      {{"no-own-data", false, "leave out the equation's own data"},
                       {"math-only", false, "the math element alone, no page"}}});
QVTOOL_EXPORT_FORMAT({"asciimath", write_asciimath, {}});
QVTOOL_EXPORT_FORMAT({"speech", write_speech, {}});
