// The AsciiMath entry point on arbitrary text, for several target versions
// and with asterisks dropped or kept: no crash, no read outside the input; an
// empty text is refused without touching the collectors; any other failure
// (a character without a reading among them) leaves an error; every
// equation written as QVF text reads in the model, and the AsciiMath writer
// takes it again. For a quarter of the inputs the text is read a second time
// cut as it is read (as a long text is) instead of whole first, with every
// group end found through the index of the whole text instead of a scan:
// both reads give the same equation or the same error.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/asciimath/mlasciimath.h"
#include "core/qvfdocument.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool reads_in_model(const std::string& qvf) { return QvfAsDocument(qvf, nullptr); }

// The QVF text without its date, which two conversions a second apart differ in.
std::string undated(std::string qvf) {
  size_t d = qvf.find("\\DATE(");
  if (d != std::string::npos) qvf.erase(d, qvf.find(')', d) + 1 - d);
  return qvf;
}

// The same text read cut as it is read gives what the whole cut gave.
void check_cut_as_read(const std::string& text, const CMlImportOptions& options, bool ok, const std::string& qvf) {
  const int code = CMlError::GetInstance()->GetCode();
  const std::string place = CMlError::GetInstance()->GetWhere();
  const size_t length = CMlAsciiMath::CutAsReadLength();
  const size_t few = CMlAsciiMath::FewTokens();
  CMlAsciiMath::SetCutAsReadLength(0, 0);
  SetError(kMlLogicError, "fuzz");
  std::string again;
  const bool again_ok = ConvertAsciiMathToQvf(text, &again, &options);
  CMlAsciiMath::SetCutAsReadLength(length, few);
  check(again_ok == ok);
  check(CMlError::GetInstance()->GetCode() == code && CMlError::GetInstance()->GetWhere() == place);
  if (ok) check(undated(again) == undated(qvf));
}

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
  if (size % 4 == 3) check_cut_as_read(text, options, ok, qvf);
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
