// Number parsing and formatting on arbitrary bytes: no crash, no read past
// the text, and formatting a parsed value reads back.
#include "platform/numfmt.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* end;
  qv::parse_int(text.c_str(), &end);
  if (end < text.c_str() || end > text.c_str() + text.size()) std::abort();
  double v = qv::parse_double(text.c_str(), &end);
  if (end < text.c_str() || end > text.c_str() + text.size()) std::abort();
  if (std::isfinite(v)) {
    std::string s = qv::format("%.17g", v);
    if (qv::parse_double(s.c_str()) != v) std::abort();
  }
  return 0;
}
