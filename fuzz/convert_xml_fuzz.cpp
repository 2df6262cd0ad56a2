// The XML wrapper's parse on arbitrary bytes: never throws past the wrapper,
// never reads outside the input, and a parsed document walks and serialises.
// The parse runs under small limits, so that short inputs reach every limit
// of the pre-scan; whatever the pre-scan lets through must keep them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mlxml.h"

namespace {

CMlXMLLimits SmallLimits() {
  CMlXMLLimits l;
  l.max_expanded_bytes = 64 * 1024;
  l.max_nodes = 4096;
  l.max_depth = 100;
  l.max_attributes = 16;
  return l;
}

struct Walk {
  std::size_t nodes = 0;
  std::size_t text = 0;
  int depth = 0;
  int attributes = 0;
};

// Without recursion: what the document holds below `root`.
Walk Measure(const CMlXMLNode& root) {
  Walk w;
  struct Frame {
    CMlXMLNode node;
    int depth;
  };
  std::vector<Frame> stack{{root, 1}};
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    ++w.nodes;
    w.text += f.node.GetNodeValue().size();
    if (f.node.GetNodeType() == kMlXmlElementNode) {
      if (f.depth > w.depth) w.depth = f.depth;
      CMlXMLNodeList kids = f.node.GetChildNodes();
      for (int i = kids.GetLength() - 1; i >= 0; --i) stack.push_back({kids.Item(i), f.depth + 1});
    }
  }
  return w;
}

}  // namespace

// Xerces-C keeps one small declaration per parse of a document with an
// external DTD subset; the leak is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XMLScanner::scanProlog\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CMlXMLLimits limits = SmallLimits();
  std::string text(reinterpret_cast<const char*>(data), size);
  ClearMlCollectors();
  CMlXMLDocument doc;
  CMlXMLPreScan scan = PreScanXML(text, limits);
  if (doc.CreateByXML(text, limits)) {
    if (scan.refusal != kMlXmlAccepted) std::abort();  // the parse refuses what the scan refuses
    CMlXMLElement root = doc.GetRootElement();
    Walk w = Measure(root);
    if (w.depth > limits.max_depth || w.nodes > limits.max_nodes || w.text > limits.max_expanded_bytes) std::abort();
    doc.GetXML(false);
  } else if (CMlError::GetInstance()->GetCode() != kMlParseError || doc.GetRefusal() != scan.refusal) {
    std::abort();  // every refusal is a parse error, and the pre-scan's reason is reported
  }
  return 0;
}
