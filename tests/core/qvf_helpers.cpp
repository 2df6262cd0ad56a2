/*
 * Wraps content in a minimal document, reads it into a tree and writes trees back as text, so
 * tests can compare content strings before and after.
 */
#include "qvf_helpers.h"

#include "core/stream.h"
#include "layout/elements.h"

namespace qvftest {

Read::~Read() { unlink_and_delete_node(root); }

std::string wrap(const std::string& content, const std::string& settings) {
  return "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{" + settings + "}\\CONTENT{" + content + "}";
}

Read read(const std::string& text) {
  Read r;
  mybufferinputstream s(text.data(), text.size());
  r.root = r.reader->read_document(&s, 0);
  return r;
}

std::string content_of(const std::string& w) {
  const std::string head = "\\CONTENT\r{\r";
  const size_t a = w.find(head);
  if (a == std::string::npos) return "<none>";
  // Searching from the end keeps an earlier closing mark inside the content from cutting it short.
  const size_t b = w.rfind("\r}\r");
  return w.substr(a + head.size(), b - a - head.size());
}

std::string write(ceqn& doc) {
  mystring out;
  ceqn_export_mgr::write_document(&doc, out);
  return out.str();
}

std::string content_round_trip(const std::string& content) {
  Read r = read(wrap(content));
  if (!r.root) return "<null>";
  ceqn doc;
  doc.set_root(r.root);
  // Ownership has passed to doc, so ~Read must not delete the tree as well.
  r.root = nullptr;
  doc.copy_settings_from(*r.reader);
  doc.replace_color_table(r.reader->colors);
  return content_of(write(doc));
}

std::string node_text(ceqn& doc, ceq* node) {
  mystring out;
  // The font table outlasts a call: clearing it before and after keeps one write from affecting
  // another.
  ceqn_export_mgr::reset_font_table();
  ceqn_export_mgr::write_node(&doc, out, node, nullptr);
  ceqn_export_mgr::reset_font_table();
  return out.str();
}

}  // namespace qvftest
