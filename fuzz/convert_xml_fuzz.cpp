// The XML wrapper's parse on arbitrary bytes: never throws past the wrapper,
// never reads outside the input, and a parsed document walks and serialises.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mlxml.h"

namespace {
void walk(const CMlXMLNode& n, int depth) {
  if (depth > 64) return;
  n.GetNodeName();
  n.GetNodeValue();
  n.GetAttribute("mathvariant");
  CMlXMLNodeList kids = n.GetChildNodes();
  for (int i = 0; i < kids.GetLength() && i < 256; ++i) walk(kids.Item(i), depth + 1);
}
}  // namespace

// Xerces-C keeps one small declaration per parse of a document with an
// external DTD subset; the leak is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XMLScanner::scanProlog\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ClearMlCollectors();
  CMlXMLDocument doc;
  if (doc.CreateByXML(text)) {
    walk(doc.GetRootElement(), 0);
    doc.GetXML(false);
  } else if (CMlError::GetInstance()->GetCode() != 2) {
    std::abort();  // every refusal is a parse error
  }
  return 0;
}
