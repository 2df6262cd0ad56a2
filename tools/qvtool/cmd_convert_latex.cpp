// LaTeX into "qvtool convert": one math segment of a LaTeX text (a bare
// formula, a paragraph or a whole document) as QVF text.
#include <cstdio>

#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convertfmt.h"

namespace {

int read_latex(const std::string& input, const qvtool::ConvertOptions& opts, std::string& qvf) {
  // The MathML reader's switches would be taken and do nothing here.
  if (opts.has("block") || opts.has("count-blocks")) {
    std::fprintf(stderr,
                 "qvtool convert: --%s is for a MathML text; a formula of a LaTeX text is picked with --segment N\n",
                 opts.has("block") ? "block" : "count-blocks");
    return 2;
  }
  bool ok = true;
  long segment = opts.get_int("segment", 1, &ok);
  if (!ok || segment < 1 || segment > 32767) {
    std::fprintf(stderr, "qvtool convert: --segment takes a number from 1 to 32767\n");
    return 2;
  }
  CMlImportOptions options;
  options.block_index = static_cast<short>(segment);
  std::string text = LatexTextInCodePage(input);
  // A "$$" segment in the plain-TeX dialect comes back for the dialect's
  // reader; any other "$$" segment is read as LaTeX display math.
  bool plain_tex = false;
  bool converted = ConvertLatexOrPlainTexToQvf(text, &options, &qvf, &plain_tex);
  if (!converted) {
    qvtool::print_import_error("LaTeX", opts);
    return 1;
  }
  if (opts.has("raw") && !plain_tex) return 0;
  return qvtool::import_as_document(&qvf, opts) ? 0 : 1;
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"latex", read_latex, nullptr, false, {{"segment", true, "N  the LaTeX math segment to read (1)"},
                        {"raw", false, "  the converter's QVF text, not the document's"}}, "LaTeX"});
