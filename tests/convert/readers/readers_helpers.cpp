#include "readers_helpers.h"

#include <fstream>
#include <sstream>

#include "convert/readers/mltreedump.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"

std::string AsDocumentQvf(const std::string& qvf) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  std::string out;
  return QvfAsDocument(qvf, &out) ? out : "";
}

std::string QvfOfContent(const std::string& content, const std::string& settings) {
  return "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{" + settings + "}\\CONTENT{\\B{" +
         content + "}}";
}

RoundTrip RoundTripOf(const TextFormat& format, const std::string& qvf) {
  RoundTrip r;
  if (!format.write(qvf, &r.first)) {
    r.failed = "the first write: " + CMlError::GetInstance()->GetWhere();
    return r;
  }
  const std::string back = format.read(r.first);
  const size_t content = back.find("\\CONTENT");
  if (content == std::string::npos) {
    r.failed = "the read of " + r.first + ": " + CMlError::GetInstance()->GetWhere();
    return r;
  }
  r.content_back = back.substr(content);
  if (!format.write(back, &r.second)) r.failed = "the second write: " + CMlError::GetInstance()->GetWhere();
  return r;
}

std::string DumpMlChildren(const CMlBase& root, int flags) {
  std::string dump = DumpMlTree(root, flags), out;
  size_t pos = dump.find('\n') + 1;
  while (pos < dump.size()) {
    size_t end = dump.find('\n', pos);
    out += dump.substr(pos + 2, end - pos - 2) + "\n";
    pos = end + 1;
  }
  return out;
}
