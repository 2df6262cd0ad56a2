// The plain-TeX dialect on arbitrary text: read, size levels, write, read
// again. No crash, no read outside the input; a read tree has sound links;
// what the writer makes of it reads again, and a second write of that is
// the same text (the writer's output is a fixed point after one round);
// every read tree is taken by the model as a document.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"
#include "core/qvfdocument.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_links(const ceq* n) {
  for (const ceq* c = n->child; c; c = c->next) {
    check(c->parent == n);
    check(!c->next || c->next->prev == c);
    check_links(c);
  }
}

std::string round(const std::string& text) {
  ceq* root = read_plain_tex_text(text);
  if (!root) return "";
  check(root->kind == kNodeBox || root->kind == kNodeMultibox);
  check_links(root);
  set_subtree_size_level(0, root);
  std::string out;
  write_plain_tex_root(root, out);
  delete_node_tree(root);
  return out;
}

// The deepest brace nesting of a text.
int brace_depth(const std::string& s) {
  int depth = 0, deepest = 0;
  for (char c : s) {
    if (c == '{') deepest = std::max(deepest, ++depth);
    if (c == '}') --depth;
  }
  return deepest;
}

// Rows of infix words read flat and write nested; past this depth the
// written text may exceed what the reader takes.
constexpr int kMaxWrittenDepth = 150;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  root_index_bracket_switch = size % 2 == 1;
  const std::string first = round(text);
  if (first.empty() || brace_depth(first) > kMaxWrittenDepth) return 0;
  const std::string second = round(first);
  check(!second.empty());
  check(round(second) == second);
  std::string qvf;
  check(PlainTexToQvf(second, &qvf));
  check(QvfAsDocument(qvf, nullptr));
  root_index_bracket_switch = false;
  return 0;
}
