// Two writings of one equation as QVF text differ in the moment they were
// written and in the name the document had then; the rest is equal.
#pragma once

#include <string>

namespace qvtest {

// The text without its \DATE and \TITLE lines, each other line ended by
// "\n". The writer ends its lines with CR; LF counts too.
inline std::string without_date(const std::string& text) {
  std::string out, line;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      if (line.find("\\DATE") == std::string::npos && line.find("\\TITLE") == std::string::npos) out += line + "\n";
      line.clear();
    } else {
      line.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace qvtest
