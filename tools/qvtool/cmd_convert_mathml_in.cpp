// MathML into "qvtool convert": one math block of a MathML text (bare, with
// an "m:" or "mml:" prefix, or inside an XHTML page), presentation or content
// markup, as the QVF text of a document.
//   qvtool convert --from mathml [--block N] IN [OUT]
//   qvtool convert --from mathml --count-blocks IN [OUT]
#include <utility>
#include <cstdio>

#include "convert/model/mlerror.h"
#include "convert/model/mlxml.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convertfmt.h"

namespace {

int read_mathml(const std::string& file, const qvtool::ConvertOptions& opts, std::string& qvf) {
  CMlImportOptions options;  // Windows, QVF version 832, as the editor imports
  // The LaTeX reader's switch would be taken and do nothing here: the
  // formula asked for would silently be the first.
  if (opts.has("segment")) {
    std::fprintf(stderr,
                 "qvtool convert: --segment picks a formula of a LaTeX text; a math block of a MathML text is picked "
                 "with --block N\n");
    return 2;
  }
  const std::string input = XmlFileTextInUtf8(file);
  if (opts.has("count-blocks")) {
    int count = 0;
    if (!CountMathMLBlocks(input, &options, &count)) {
      qvtool::print_import_error("MathML", opts);
      return 1;
    }
    qvf = std::to_string(count) + "\n";
    return qvtool::kConvertAnswered;
  }
  bool ok = true;
  long block = opts.get_int("block", 1, &ok);
  if (!ok || block < 1 || block > 32767) {
    std::fprintf(stderr, "qvtool convert: --block takes a number from 1 to 32767\n");
    return 2;
  }
  options.block_index = static_cast<short>(block);
  std::string text;
  if (!ConvertMathMLToQvf(input, &text, &options)) {
    qvtool::print_import_error("MathML", opts);
    return 1;
  }
  qvf = std::move(text);
  if (opts.has("raw")) return 0;
  return qvtool::import_as_document(&qvf, opts) ? 0 : 1;
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"mathml",
                       read_mathml,
                       nullptr,
                       false,
                       {{"block", true, "N  the math block of a MathML text to read (from 1)"},
                        {"count-blocks", false, " print the number of math blocks of a MathML text"},
                        {"raw", false, " MathML in: the converter's own QVF text, settings as they differ"}},
                       "MathML"});
