// The MTEF fallback converter on arbitrary bytes, as bytes, as text form, and
// as EPS text whose comment lines are collected first: no crash, no read
// outside the input, and a result is either nothing or a whole document.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/mtef/mteffallback.h"

namespace {

void check(bool ok, const std::string& out) {
  if (!ok) {
    if (!out.empty()) std::abort();
    return;
  }
  if (out.compare(0, 14, "\\INFORMATION\r\n") != 0 || out.find("\r\n\\CONTENT{") == std::string::npos ||
      out.back() != '}')
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const int n = static_cast<int>(size);
  std::string out;
  check(convert_mtef_to_qvf(data, n, false, &out), out);
  check(convert_mtef_to_qvf(data, n, true, &out), out);
  std::string text;
  if (ExtractMtefFromEps(std::string_view(reinterpret_cast<const char*>(data), size), &text))
    check(convert_mtef_to_qvf(text.data(), static_cast<int>(text.size()), true, &out), out);
  return 0;
}
