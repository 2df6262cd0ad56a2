#include "readers_helpers.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/readers/mltreedump.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "platform/codepage.h"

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

namespace {

struct XmlNode {
  std::string name;  // "" for text
  std::string text;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlNode> children;
  std::string Attribute(const std::string& key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return "";
  }
};

std::string Decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (semicolon == std::string_view::npos) {
      out += text[i];
      continue;
    }
    const std::string entity(text.substr(i + 1, semicolon - i - 1));
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (!entity.empty() && entity[0] == '#')
      qv::append_utf8(out, static_cast<char32_t>(entity[1] == 'x' ? std::strtoul(entity.c_str() + 2, nullptr, 16)
                                                                 : std::strtoul(entity.c_str() + 1, nullptr, 10)));
    else out += "&" + entity + ";";
    i = semicolon;
  }
  return out;
}

// The children of an element up to its end tag, from `pos`.
void ParseChildren(std::string_view xml, size_t& pos, std::vector<XmlNode>& children) {
  while (pos < xml.size()) {
    if (xml[pos] != '<') {
      const size_t end = std::min(xml.find('<', pos), xml.size());
      children.push_back({"", Decoded(xml.substr(pos, end - pos)), {}, {}});
      pos = end;
      continue;
    }
    if (xml.compare(pos, 2, "</") == 0) {
      pos = xml.find('>', pos) + 1;
      return;
    }
    if (xml.compare(pos, 2, "<?") == 0 || xml.compare(pos, 2, "<!") == 0) {
      pos = xml.find('>', pos) + 1;
      continue;
    }
    XmlNode node;
    size_t p = pos + 1;
    while (p < xml.size() && xml[p] != ' ' && xml[p] != '>' && xml[p] != '/') node.name += xml[p++];
    for (;;) {
      while (p < xml.size() && xml[p] == ' ') ++p;
      if (p >= xml.size() || xml[p] == '>' || xml[p] == '/') break;
      const size_t eq = xml.find('=', p), close = xml.find('"', eq + 2);
      node.attributes.emplace_back(std::string(xml.substr(p, eq - p)), Decoded(xml.substr(eq + 2, close - eq - 2)));
      p = close + 1;
    }
    const bool empty = xml[p] == '/';
    pos = xml.find('>', p) + 1;
    if (!empty) ParseChildren(xml, pos, node.children);
    children.push_back(std::move(node));
  }
}

void Compact(const XmlNode& node, std::vector<std::string>& out) {
  auto in = [&node](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (node.name == n) return true;
    return false;
  };
  if (node.name.empty()) return;
  if (in({"annotation", "annotation-xml", "mspace"})) return;
  if (in({"math", "semantics", "mstyle", "mrow", "mpadded"})) {
    for (const XmlNode& c : node.children) Compact(c, out);
    return;
  }
  if (in({"mi", "mn", "mo", "mtext"})) {
    std::string text;
    for (const XmlNode& c : node.children) text += c.text;
    const bool bold = node.Attribute("mathvariant").find("bold") != std::string::npos;
    out.push_back((bold ? "bold:" : "") + text);
    return;
  }
  const bool fenced = node.name == "mfenced";
  if (fenced && !node.Attribute("open").empty()) out.push_back(node.Attribute("open"));
  std::vector<std::string> inner;
  for (const XmlNode& c : node.children) Compact(c, inner);
  if (fenced) {
    out.insert(out.end(), inner.begin(), inner.end());
    if (!node.Attribute("close").empty()) out.push_back(node.Attribute("close"));
    return;
  }
  std::string joined;
  for (const std::string& piece : inner) joined += (joined.empty() ? "" : " ") + piece;
  out.push_back(node.name + "(" + joined + ")");
}

}  // namespace

std::string CompactMathML(const std::string& mathml) {
  std::vector<XmlNode> nodes;
  size_t pos = 0;
  ParseChildren(mathml, pos, nodes);
  std::vector<std::string> pieces;
  for (const XmlNode& n : nodes) Compact(n, pieces);
  std::string out;
  for (const std::string& piece : pieces) out += (out.empty() ? "" : " ") + piece;
  return out;
}
