#include "convert/mathtype/mlmathtypeconvert.h"

#include "convert/mathtype/mlmathtype.h"
#include "convert/qvf/mlconvert.h"

bool ConvertMathTypeToQvf(const void* data, int size, std::string* out, const CMlImportOptions* options) {
  BeginMlConversion();
  CMlMathType reader(options ? *options : CMlImportOptions());
  if (!reader.ReadMathType(data, size)) return false;
  return reader.OutputQvf(*out);
}
