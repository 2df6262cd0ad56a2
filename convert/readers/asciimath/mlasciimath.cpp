// The AsciiMath reader's conversion frame, the math segments of a text, the
// output, and the entry point.
#include "convert/readers/asciimath/asciimathgroups.h"
#include "convert/readers/asciimath/mlasciimath.h"

#include <cstring>

#include "convert/model/mlerror.h"
#include "convert/model/mlmultiline.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"

CMlAsciiMath::CMlAsciiMath(const CMlImportOptions& options) : frame_(options) {}

CMlAsciiMath::~CMlAsciiMath() = default;

bool CMlAsciiMath::ReadAsciiMath(const std::string& text) {
  if (!frame_.Start("CMlAsciiMath::ReadAsciiMath")) return false;
  CMlAttribute start = frame_.RootAndStartAttributes();
  too_deep_ = false;
  if (!ReadTop(text, start, frame_.Root())) return false;
  frame_.GiveEmptyRootABox();
  return true;
}

namespace {

struct Segment {
  const char* open;
  const char* close;
};

// Tried in this order where no segment is open.
const Segment kSegments[] = {{"`", "`"}, {"amath", "endamath"}};

}  // namespace

bool CMlAsciiMath::ReadTop(const std::string& text, const CMlAttribute& a, CMlTemplate* root) {
  // Segments that follow each other on one line make one math text; a line
  // feed between two segments starts the next math text.
  std::vector<std::string> texts;
  std::string current;
  bool collecting = false;
  size_t last_end = 0;
  for (size_t i = 0; i < text.size();) {
    const Segment* segment = nullptr;
    for (const Segment& s : kSegments) {
      if (text.compare(i, std::strlen(s.open), s.open) == 0) {
        segment = &s;
        break;
      }
    }
    if (!segment) {
      ++i;
      continue;
    }
    if (collecting && std::memchr(text.data() + last_end, '\n', i - last_end)) {
      texts.push_back(std::move(current));
      current.clear();
      collecting = false;
    }
    size_t content = i + std::strlen(segment->open);
    size_t close = text.find(segment->close, content);
    if (close == std::string::npos) {
      if (segment->open[0] == '`') {
        // An unclosed backquote drops what its line collected.
        current.clear();
        collecting = false;
      } else {
        current += text.substr(content);
        collecting = true;
      }
      break;
    }
    current += text.substr(content, close - content);
    collecting = true;
    last_end = i = close + std::strlen(segment->close);
  }
  if (collecting) texts.push_back(std::move(current));
  if (texts.empty()) {
    if (text.empty()) {
      SetError(kMlNotAsciiMath, "CMlAsciiMath::ReadTop");
      return false;
    }
    texts.push_back(text);
  }
  if (texts.size() == 1) return ReadExpression(texts[0], a, root, false);
  auto* lines = new CMlMultiLine(0, 0, static_cast<int>(texts.size()));
  root->AddChild(lines);
  for (size_t i = 0; i < texts.size(); ++i)
    if (!ReadExpression(texts[i], a, lines->GetLine(static_cast<int>(i)), false)) return false;
  return true;
}

bool CMlAsciiMath::OutputQvf(std::string* qvf) {
  return frame_.Output(qvf, kMlNotAsciiMath, "CMlAsciiMath::OutputQvf");
}

bool ConvertAsciiMathToQvf(const std::string& text, std::string* qvf, const CMlImportOptions* options) {
  // AsciiMath is printable ASCII with tabs and line ends; anything else is
  // refused before the collectors are touched.
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c > 0x7F || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
  BeginMlConversion();
  return MlRunGuarded("CMlAsciiMath::ReadAsciiMath", [&] {
    CMlAsciiMath reader(*options);
    return reader.ReadAsciiMath(text) && reader.OutputQvf(qvf);
  });
}
