// Arbitrary replies of the update server through the reply parser: a reply
// it accepts has all five values, and one without "<?xml", or with a DTD or
// an entity declaration, is never accepted.
#include "convert/model/mlerror.h"
#include "document/updatecheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" const char* __lsan_default_suppressions() { return "leak:libxerces\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  qv::VersionInfo v;
  const bool ok = qv::ParseVersionXml(reply, qv::kUpdateOs, qv::kUpdateProduct, v);
  if (ok) {
    if (v.version == -1 || v.build == -1 || v.year == -1 || v.month == -1 || v.day == -1) std::abort();
    const size_t start = reply.find("<?xml");
    if (start == std::string::npos) std::abort();
    if (reply.find("<!DOCTYPE", start) != std::string::npos || reply.find("<!ENTITY", start) != std::string::npos)
      std::abort();
  }
  // The converters' error collector is left clean for the next conversion.
  if (CMlError::GetInstance()->GetCode() != 0) std::abort();
  return 0;
}
