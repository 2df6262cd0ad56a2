#include "platform/filenames.h"

namespace qv {

bool IsValidFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c < 32 || c == 127) return false;
  }
  return true;
}

}  // namespace qv
