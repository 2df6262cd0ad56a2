// Any text given to the SVG open: the read-back either refuses it or gives
// the payload of a comment that stands in the text, and never reads more
// than its limit; the quick read of the root's first comment, where it
// finds one, finds the one the whole parse finds.
#include "export/svg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string payload = "untouched";
  const bool found = ReadSvgEmbeddedData(text, payload);
  // The payload is empty when nothing was found, and otherwise no longer
  // than the text it came from.
  if (!found && !payload.empty()) std::abort();
  if (found && payload.size() + 7 > size) std::abort();
  std::string leading = "untouched";
  const bool quick = ReadSvgLeadingData(text, leading);
  if (!quick && !leading.empty()) std::abort();
  if (quick && found && leading != payload) std::abort();
  return 0;
}
