// The AsciiMath reader's conversion frame, the math segments of a text, the
// output, and the entry point.
#include "convert/readers/asciimath/asciimathgroups.h"
#include "convert/readers/asciimath/mlasciimath.h"
#include "convert/readers/mlunicodechar.h"

#include <cstring>

#include "convert/model/mlerror.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mltables.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/mlunicodesymbol.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"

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
  // Every text read below is a view into one of these texts, which serve as
  // the roots of their reads (and their group index) while they last.
  struct RootReset {
    CMlAsciiMath& reader;
    ~RootReset() {
      reader.root_ = {};
      reader.root_index_.reset();
    }
  } reset{*this};
  auto read_root = [&](const std::string& math, CMlTemplate* box) {
    root_ = math;
    root_index_.reset();
    return ReadExpression(math, a, box, kAmNoRows);
  };
  if (texts.size() == 1) return read_root(texts[0], root);
  auto* lines = new CMlMultiLine(0, 0, static_cast<int>(texts.size()));
  root->AddChild(lines);
  for (size_t i = 0; i < texts.size(); ++i)
    if (!read_root(texts[i], lines->GetLine(static_cast<int>(i)))) return false;
  return true;
}

bool CMlAsciiMath::OutputQvf(std::string* qvf) {
  return frame_.Output(qvf, kMlNotAsciiMath, "CMlAsciiMath::OutputQvf");
}

namespace {

// Whether the text is well-formed UTF-8.
bool IsUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t from = at;
    if (qv::next_utf8(text, at) == 0xFFFD && text.compare(from, 3, "\xEF\xBF\xBD") != 0) return false;
  }
  return true;
}

// Whether the reader has something for a character: ASCII, a symbol of the
// character table, a letter of the double-struck, script or Fraktur
// alphabet, a mark on the character before it, a character of the code
// page, or any other character of any plane, kept as itself.
bool HasReading(char32_t code_point) {
  if (code_point < 0x80 || AmIsMark(code_point) || MlKeepsAsItself(code_point)) return true;
  if (code_point <= 0xFFFF) {
    const int code = static_cast<int>(code_point);
    constexpr int kWindows = 0, kNewestVersion = 832;
    if (MlLookupSymbol(static_cast<unsigned short>(code_point)) != -1) return true;
    if (LookupDoubleStruckLetter(code, kWindows, kNewestVersion) || LookupScriptLetter(code, kWindows, kNewestVersion) ||
        LookupFrakturLetter(code, kWindows, kNewestVersion))
      return true;
  }
  std::string utf8;
  qv::append_utf8(utf8, code_point);
  const std::string narrow = qv::utf8_to_narrow(utf8);
  return narrow != "?" && qv::narrow_to_utf8(narrow) == utf8;
}

}  // namespace

bool ConvertAsciiMathToQvf(const std::string& text, std::string* qvf, const CMlImportOptions* options) {
  const MlConversionLock lock;
  // AsciiMath is printable ASCII with tabs and line ends, but other tools
  // write symbols as Unicode characters too (UTF-8, as files and other
  // programs bring them; a text that is no UTF-8 is in the code page). The
  // reader gets the text as UTF-8 and reads such a character as the
  // symbol of the character table, the code page's character or the
  // character kept by its code point; a control character, a surrogate
  // half or a noncharacter refuses the text, with the character and its
  // place.
  if (text.empty()) return false;
  const std::string utf8 = IsUtf8(text) ? text : qv::narrow_to_utf8(text);
  int line = 1, column = 0;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t c = qv::next_utf8(utf8, at);
    ++column;
    const bool control = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x80 && c <= 0x9F);
    if (control || !HasReading(c)) {
      BeginMlConversion();
      const unsigned code = static_cast<unsigned>(c);
      SetErrorWithReason(kMlNotAsciiMath, "ConvertAsciiMathToQvf",
                         (control ? qv::format("The text holds a control character, U+%04X", code)
                                  : qv::format("The text holds U+%04X, which no symbol or character of the program "
                                               "stands for",
                                               code)) +
                             qv::format(" (at line %d, column %d)", line, column));
      return false;
    }
    if (c == '\n') {
      ++line;
      column = 0;
    }
  }
  BeginMlConversion();
  return MlRunGuarded("CMlAsciiMath::ReadAsciiMath", [&] {
    CMlAsciiMath reader(*options);
    return reader.ReadAsciiMath(utf8) && reader.OutputQvf(qvf);
  });
}
