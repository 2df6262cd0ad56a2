// The AsciiMath entry point on arbitrary text, for several target versions
// and with asterisks dropped or kept: no crash, no read outside the input; an
// empty text is refused without touching the collectors; any other failure
// (a character without a reading among them) leaves an error; every
// equation written as QVF text reads in the model, and the AsciiMath writer
// takes it again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "core/qvfdocument.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool reads_in_model(const std::string& qvf) { return QvfAsDocument(qvf, nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  static const short kVersions[] = {832, 509, 510, 300, 600};
  CMlImportOptions options;
  options.platform = static_cast<short>(size % 2);
  options.version = kVersions[(size / 2) % 5];
  if (options.platform == 1 && options.version < 440) options.version = 600;
  options.asciimath_omit_asterisk = static_cast<short>((size / 10) % 2);

  SetError(kMlLogicError, "fuzz");
  std::string qvf;
  bool ok = ConvertAsciiMathToQvf(text, &qvf, &options);
  if (text.empty()) {
    check(!ok && CMlError::GetInstance()->GetWhere() == "fuzz");
    return 0;
  }
  if (!ok) {
    check(CMlError::GetInstance()->GetCode() != 0 && CMlError::GetInstance()->GetWhere() != "fuzz");
    return 0;
  }
  check(qvf.rfind("\\INFORMATION", 0) == 0 && qvf.find("\\CONTENT") != std::string::npos);
  check(reads_in_model(qvf));
  std::string again;
  CMlAsciiMathExportOptions out;
  ConvertQvfToAsciiMath(qvf, &again, &out);
  return 0;
}
