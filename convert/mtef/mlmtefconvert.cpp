/*
 * Holds one lock from before the shared conversion state is cleared until the result returns, and
 * writes QVF only after a successful read.
 */
#include "convert/mtef/mlmtefconvert.h"

#include "convert/model/mlerror.h"
#include "convert/mtef/mlmtef.h"
#include "convert/qvf/mlconvert.h"

bool ConvertMtefToQvf(const void* data, int size, std::string* out, const CMlImportOptions* options) {
  const MlConversionLock lock;
  BeginMlConversion();
  return MlGuardAllocation("CMlMtef::ReadMtef", [&] {
    CMlMtef reader(options ? *options : CMlImportOptions());
    return reader.ReadMtef(data, size) && reader.OutputQvf(*out);
  });
}
