// QVF in and out of "qvtool convert", and the MathML and XHTML writers.
#include "convert/qvf/mlconvert.h"
#include "convertfmt.h"

namespace {

int read_qvf(const std::string& input, const qvtool::ConvertOptions& opts, std::string& qvf) {
  qvf = input;
  // A clip file (".qvc") has a 4-byte prefix before the QVF text.
  const std::string& in = opts.in_path;
  if (in.size() > 4 && in.compare(in.size() - 4, 4, ".qvc") == 0 && qvf.size() >= 4) qvf.erase(0, 4);
  return 0;
}

int write_qvf(const std::string& qvf, const qvtool::ConvertOptions&, std::string& out) {
  out = qvf;
  return 0;
}

int write_mathml(const std::string& qvf, const qvtool::ConvertOptions& opts, bool page, std::string& out) {
  CMlMathMLExportOptions options;
  options.html_page = page ? 1 : 0;
  if (!ConvertQvfToMathML(qvf, &out, &options)) {
    qvtool::print_export_error(opts);
    return 1;
  }
  return 0;
}

int write_mathml_bare(const std::string& qvf, const qvtool::ConvertOptions& opts, std::string& out) {
  return write_mathml(qvf, opts, false, out);
}
int write_xhtml(const std::string& qvf, const qvtool::ConvertOptions& opts, std::string& out) {
  return write_mathml(qvf, opts, true, out);
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"qvf", read_qvf, write_qvf, false, {}});
QVTOOL_CONVERT_FORMAT({"mathml", nullptr, write_mathml_bare, true, {}});
QVTOOL_CONVERT_FORMAT({"xhtml", nullptr, write_xhtml, true, {}});
