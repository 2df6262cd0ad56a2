// The QVF reader and the MathML writer on arbitrary text: no crash, no read
// outside the input, and a failure always leaves an error code.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CMlMathMLExportOptions options;
  options.namespace_mode = static_cast<short>(size % 3);
  options.entity_mode = static_cast<short>((size / 3) % 3);
  options.warning_comment = static_cast<short>((size / 9) % 2);
  std::string out;
  if (!ConvertQvfToMathML(text, &out, &options, "c", "q", "t") && CMlError::GetInstance()->GetCode() == 0) std::abort();
  return 0;
}
