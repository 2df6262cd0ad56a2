// The check that an edit's layout is the one a full layout gives
// (layout_match.h).
#include "layout_match.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/kind_ids.h"

#include <memory>
#include <string>
#include <vector>

namespace layout_match {
namespace {

void rect(std::string& out, const myrect& r) {
  out += '(' + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
         std::to_string(r.bottom) + ')';
}

// A stretchy symbol's code is the stroke thickness its template gave it.
int32_t laid_code(const ceq* n) { return n->kind == kNodeVariable ? n->code : 0; }

void node_line(std::string& out, const ceq* n, int depth, const char* role) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += role;
  out += std::to_string(n->kind) + '/' + std::to_string(n->id) + " box";
  rect(out, n->box);
  out += " ext";
  rect(out, n->extent);
  out += " base" + std::to_string(n->baseline);
  if (n->kind == kNodeVariable) out += " code" + std::to_string(laid_code(n));
  out += '\n';
}

// The nodes a node's layout places besides its children.
const ceq* phantom_content(const ceq* n) {
  if (n->kind != kNodeVphantom && n->kind != kNodeHphantom) return nullptr;
  const cinfo_phantom* ph = node_info<cinfo_phantom>(n);
  return ph ? ph->content : nullptr;
}
const cinfo_matrix* rules(const ceq* n) {
  return n->kind == kNodeTemplate && n->id == kTemplateMatrix ? node_info<cinfo_matrix>(n) : nullptr;
}

// Calls `visit` (role, node, depth) for every laid-out node under and with
// `n`, in one fixed order.
template <class F>
void walk(const ceq* n, int depth, const char* role, F& visit) {
  visit(role, n, depth);
  if (const cinfo_char* ci = char_info(n))
    for (const ceq* a = ci->attached; a; a = a->next_attached) visit("accent ", a, depth + 1);
  if (const ceq* content = phantom_content(n)) walk(content, depth + 1, "content ", visit);
  if (const cinfo_matrix* m = rules(n))
    for (int i = 0; i < cinfo_matrix::kLines; ++i) {
      if (const ceq* l = m->hline_node(i)) visit("hrule ", l, depth + 1);
      if (const ceq* l = m->vline_node(i)) visit("vrule ", l, depth + 1);
    }
  for (const ceq* c = n->child; c; c = c->next) walk(c, depth + 1, "", visit);
}

bool same(const ceq* a, const ceq* b) {
  return a->kind == b->kind && a->id == b->id && a->box == b->box && a->extent == b->extent &&
         a->baseline == b->baseline && laid_code(a) == laid_code(b);
}

// Walks the two trees (the second a copy of the first) side by side; the
// first node whose layout differs, or null.
class Pairs {
 public:
  explicit Pairs(const ceq* copy) { flatten(copy); }
  // The first node of `edited` that differs from its copy, with its line
  // of the geometry in each.
  std::string first_difference(const ceq* edited) {
    size_t i = 0;
    std::string found;
    auto visit = [&](const char* role, const ceq* n, int depth) {
      if (!found.empty()) return;
      const ceq* c = i < nodes_.size() ? nodes_[i] : nullptr;
      ++i;
      if (c && same(n, c)) return;
      std::string a, b;
      node_line(a, n, depth, role);
      if (c) node_line(b, c, depth, role);
      found = "node " + std::to_string(i) + " of the geometry:\n  after the edits: " + a + "  full layout:     " +
              (c ? b : std::string("(none)\n"));
    };
    walk(edited, 0, "", visit);
    if (found.empty() && i != nodes_.size()) found = "the trees differ in size";
    return found;
  }

 private:
  void flatten(const ceq* n) {
    auto visit = [&](const char*, const ceq* m, int) { nodes_.push_back(m); };
    walk(n, 0, "", visit);
  }
  std::vector<const ceq*> nodes_;
};

struct tree_deleter {
  void operator()(ceq* n) const { delete_node_tree(n); }
};

}  // namespace

std::string geometry(const ceq* root) {
  std::string out;
  if (!root) return out;
  auto visit = [&](const char* role, const ceq* n, int depth) { node_line(out, n, depth, role); };
  walk(root, 0, "", visit);
  return out;
}

std::string difference(ceqn& doc, const ceq* root) {
  if (!root) return {};
  const std::unique_ptr<ceq, tree_deleter> copy(clone_node(root));
  if (!copy) return {};
  doc.relayout_full(copy.get());
  return Pairs(copy.get()).first_difference(root);
}

}  // namespace layout_match
