// AsciiMath into "qvtool convert": the math of an AsciiMath text (between
// backquotes, between "amath" and "endamath", or the whole text) as the QVF
// text of a document.
//   qvtool convert --from asciimath [--omit-asterisk] [--raw] IN [OUT]
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convertfmt.h"

namespace {

int read_asciimath(const std::string& input, const qvtool::ConvertOptions& opts, std::string& qvf) {
  CMlImportOptions options;  // Windows, QVF version 832, as the editor imports
  options.asciimath_omit_asterisk = opts.has("omit-asterisk") ? 1 : 0;
  std::string text;
  if (!ConvertAsciiMathToQvf(input, &text, &options)) {
    qvtool::print_import_error("AsciiMath", opts);
    return 1;
  }
  qvf = std::move(text);
  if (opts.has("raw")) return 0;
  return qvtool::import_as_document(&qvf, opts) ? 0 : 1;
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"asciimath",
                       read_asciimath,
                       nullptr,
                       false,
                       {{"omit-asterisk", false, " AsciiMath in: every \"*\" dropped"},
                        {"raw", false, " AsciiMath in: the converter's own QVF text, settings as they differ"}},
                       "AsciiMath"});
