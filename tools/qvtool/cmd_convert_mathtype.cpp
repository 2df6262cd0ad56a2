// "qvtool convert --from mathtype IN [OUT]": MathType equation data in any
// of its carriers (clipboard text, MathML annotation, PICT, metafile, bare
// MTEF) to QVF text. A failure prints "error N: message at place".
#include <cstdio>

#include "convert/mathtype/mlmathtypeconvert.h"
#include "convert/model/mlerror.h"
#include "convertfmt.h"

namespace {

int read_mathtype(const std::string& input, const qvtool::ConvertOptions&, std::string& qvf) {
  CMlImportOptions options;  // Windows, QVF version 832, as the editor imports
  if (ConvertMathTypeToQvf(input.data(), static_cast<int>(input.size()), &qvf, &options)) return 0;
  CMlError* e = CMlError::GetInstance();
  std::fprintf(stderr, "error %d: %s at %s\n", e->GetCode(), e->GetMessage().c_str(), e->GetWhere().c_str());
  return 1;
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"mathtype", read_mathtype, nullptr, false, {}});
