// The embedded-equation text code on arbitrary bytes: decoding a block and
// collecting an EPS block never crash or read past the text, the sizes obey
// the code's arithmetic, and the input itself encodes and decodes back.
#include "platform/sixbit.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string bytes = DecodeQvfText(text);
  if (bytes.size() > size * 3 / 4 + 1) std::abort();

  std::string code;
  bool found = ParseEmbeddedEquation(text, code);
  if (!found && !code.empty()) std::abort();
  if (code.size() > size) std::abort();
  if (found) DecodeQvfText(code);

  if (DecodeQvfText(EncodeQvfText(text)) != text) std::abort();
  std::string eps = EncodeEpsDataLines(text);
  if (eps.size() <= EmbeddedEquationMaxText()) {
    if (!ParseEmbeddedEquation(eps, code) || DecodeQvfText(code) != text) std::abort();
  }
  return 0;
}
