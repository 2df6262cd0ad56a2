// The program's own plain-TeX dialect in "qvtool convert": read into the
// QVF text of a document (size levels from 0), or written from a QVF text.
//   qvtool convert --from plaintex IN [OUT]
//   qvtool convert --to plaintex [--bracket-roots] IN.qvf [OUT]
#include <cstdio>

#include "convert/model/mlerror.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convertfmt.h"

namespace {

int read_plaintex(const std::string& input, const qvtool::ConvertOptions& opts, std::string& qvf) {
  CMlError::GetInstance()->Clear();
  // A character the code page lacks is spelt as LaTeX's \symbol, which the
  // dialect reads as the symbol or the character itself, not as "?". A
  // text with a word the dialect lacks ("\mathrm") is LaTeX, read as such.
  CMlImportOptions options;
  bool plain_tex = false;
  if (!ConvertPlainTexOrLatexToQvf(LatexTextInCodePage(input), &options, &qvf, &plain_tex)) {
    // A syntax error names its place; a text without "$" holds no equation.
    if (!plain_tex) qvtool::print_import_error("LaTeX", opts);
    else if (CMlError::GetInstance()->GetCode() != kMlNoError) qvtool::print_import_error("Plain TeX", opts);
    else std::fprintf(stderr, "qvtool convert: the text holds no equation of the plain-TeX dialect\n");
    return 1;
  }
  return qvtool::import_as_document(&qvf, opts) ? 0 : 1;
}

int write_plaintex(const std::string& qvf, const qvtool::ConvertOptions& opts, std::string& out) {
  root_index_bracket_switch = opts.has("bracket-roots");
  std::string why;
  if (!QvfToPlainTexWithReason(qvf, &out, &why)) {
    std::fprintf(stderr, "qvtool convert: the model refuses the QVF text (%s)\n", why.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"plaintex",
                       read_plaintex,
                       write_plaintex,
                       true,
                       {{"bracket-roots", false, " plaintex out: roots with an index as \\sqrt[i]{x}"}},
                       "Plain TeX"});
