// A fixture for the operator, matrix, division and box templates: the
// template fixture with trees read from QVF text, and where a child's ink
// and centre stand.
#pragma once

#include "templates_helpers.h"

#include "core/qvfreader.h"
#include "core/stream.h"

#include <string>

namespace tt {

class OpsTest : public TemplateTest {
 protected:
  explicit OpsTest(int32_t rate = 100) : TemplateTest(rate) {}
  // Reads the QVF text of one node (or run) into the root line and lays it
  // out; returns the line's first node.
  ceq* read(const std::string& content) {
    const std::string text = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + content + "}}";
    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), text.size());
    ceq* root = reader.read_document(&in, 0);
    if (!root) return nullptr;
    delete_node_tree(d.root());
    d.set_root(root);
    doc.relayout_full(root);
    return root->child;
  }
  int32_t point() const { return doc.view_rate / 100; }
  static int32_t ink_top(const ceq* n) { return n->box.top + n->extent.top; }
  static int32_t ink_bottom(const ceq* n) { return n->box.top + n->extent.bottom; }
  int32_t mid(ceq* n) { return doc.get_node_vcenter(n); }
};

}  // namespace tt
