/*
 * Reads MathType data into a temporary reader and writes its equation out as QVF text, under the
 * allocation guard.
 */
#include "convert/mathtype/mlmathtypeconvert.h"

#include "convert/mathtype/mlmathtype.h"
#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"

bool ConvertMathTypeToQvf(const void* data, int size, std::string* out, const CMlImportOptions* options) {
  BeginMlConversion();
  return MlGuardAllocation("CMlMathType::ReadMathType", [&] {
    CMlMathType reader(options ? *options : CMlImportOptions());
    // When reading fails, && skips the output step, so *out keeps its old content.
    return reader.ReadMathType(data, size) && reader.OutputQvf(*out);
  });
}
