// qvtool convert --to mathml|xhtml IN.qvf [OUT]
// Converts an equation's QVF text through the conversion entry points with
// default options; the output file is UTF-8.
#include <cstdio>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "platform/codepage.h"
#include "qvtool.h"

namespace {

int run_convert(const std::vector<std::string>& args) {
  std::string target, in, out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--to" && i + 1 < args.size()) {
      target = args[++i];
    } else if (in.empty()) {
      in = args[i];
    } else if (out.empty()) {
      out = args[i];
    } else {
      std::fprintf(stderr, "qvtool convert: too many arguments\n");
      return 2;
    }
  }
  if ((target != "mathml" && target != "xhtml") || in.empty()) {
    std::fprintf(stderr, "usage: qvtool convert --to mathml|xhtml IN.qvf [OUT]\n");
    return 2;
  }
  std::string qvf;
  if (!qvtool::read_file(in, qvf)) return 1;
  // A clip file (".qvc") has a 4-byte prefix before the QVF text.
  if (in.size() > 4 && in.compare(in.size() - 4, 4, ".qvc") == 0 && qvf.size() >= 4) qvf.erase(0, 4);

  CMlMathMLExportOptions options;
  options.html_page = target == "xhtml" ? 1 : 0;
  std::string result;
  if (!ConvertQvfToMathML(qvf, &result, &options)) {
    CMlError* e = CMlError::GetInstance();
    std::fprintf(stderr, "Error while Exporting!!\n%s from %s.\n", e->GetMessage().c_str(), e->GetWhere().c_str());
    return 1;
  }
  std::string warnings = CMlWarning::GetInstance()->GetText();
  if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);
  std::string utf8 = qv::narrow_to_utf8(result);
  if (!utf8.empty() && utf8.back() != '\n') utf8 += '\n';
  return qvtool::write_file(out, utf8) ? 0 : 1;
}

}  // namespace

QVTOOL_COMMAND("convert", "convert --to mathml|xhtml IN.qvf [OUT]", run_convert);
