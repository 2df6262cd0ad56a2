// After a character is typed into, and taken out of, any box of an
// operator, integral, operator-box, matrix, division, framed-box or
// strike-through template, the incremental layout gives exactly the boxes
// of a full layout.
#include "ops_helpers.h"

#include <vector>

using namespace lt;
using namespace tt;

namespace {

// Types one character into each box of a set of template rows and takes it out again, comparing
// the boxes after an incremental relayout with those after a full one. Both layouts run on the
// same tree, so the full pass also hands the next edit a settled start. The boxes are gathered
// once per template, before any edit; that list stays valid because only the typed node is added
// and deleted.
class OpsIncremental : public OpsTest {
 protected:
  OpsIncremental() : OpsTest(400) {}
};

// The loop walks siblings and the recursion walks children, so a box is listed before the boxes
// inside it, and an empty box is listed too.
void boxes_of(ceq* n, std::vector<ceq*>& out) {
  for (; n; n = n->next) {
    if (n->kind == kNodeBox) out.push_back(n);
    boxes_of(n->child, out);
  }
}

const char* const kKinds[] = {
    "\\T(35,0){\\B{\\C(x)}\\L(450,1)}",
    "\\T(36,0){\\B{\\C(x)}\\B{\\C(i)}\\L(389,1)}",
    "\\T(37,1){\\B{\\C(x)}\\B{\\C(i)}\\B{\\C(n)}\\L(450,1)}",
    "\\T(38,0){\\B{\\C(x)}\\B{\\C(i)}\\L(86,1)}",
    "\\T(39,0){\\B{\\C(x)}\\B{\\C(i)}\\B{\\C(n)}\\L(84,1)}",
    "\\T(30,0){\\B{\\C(x)}\\V(2,2)}",
    "\\T(31,0){\\B{\\C(x)}\\B{\\C(a)}\\I(0,1)}",
    "\\T(32,0){\\B{\\C(x)}\\B{\\C(a)}\\B{\\C(b)}\\V(1,1)}",
    "\\T(33,0){\\B{\\C(x)}\\B{\\C(a)}\\V(43,1)}",
    "\\T(34,1){\\M(0,0){\\B{\\C(x)}\\B{\\C(y)}}\\B{\\C(a)}\\B{\\C(b)}\\I(1,2)}",
    "\\T(24){\\B{\\C(lim)}\\B{\\C(a)}\\B{\\C(b)}}",
    "\\T(26){\\B{\\C(max)}\\B{\\C(b)}}",
    "\\T(27){\\B{\\C(lim)}\\B{\\C(a)}\\B{\\C(b)}}",
    "\\T(47,2,3,0,1,2){\\HL(23,0,0,2)\\VL(22,1,0,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\R(1,0){\\B{\\C(c)}\\B{}}\\R(1,0){\\B{\\C(e)}\\B{\\C(f)}}}",
    "\\T(47,3,1,2,2){\\R(2,2){\\B{\\C(a)}\\B{\\C(b)}\\B{\\C(c)}}}",
    "\\T(13){\\B{\\C(x)}\\V(32)}",
    "\\T(14,1){\\B{\\C(x)}\\B{\\C(y)}\\V(32)}",
    "\\T(54){\\M(0,0){\\B{\\C(1)}\\B{\\C(2)}}\\V(35)}",
    "\\T(55,2){\\B{\\C(q)}\\B{\\C(x)}\\V(35)}",
    "\\T(60){\\B{\\C(x)}\\V(56)}",
    "\\T(57){\\B{\\C(x)}\\V(38,7)}",
    "\\T(57,1){\\B{\\C(x)}\\V(38,30)}",
    "\\T(51){\\B{\\C(x)}}",
    "\\T(56){\\B{\\C(x)}\\V(37)}",
    "\\T(56){\\B{\\C(x)}\\V(25)}",
};

TEST_F(OpsIncremental, TypingInEveryBoxMatchesFullLayout) {
  for (const char* kind : kKinds) {
    SCOPED_TRACE(kind);
    // The text on both sides puts the template inside a row, so a changed width also has to move
    // what follows it.
    ASSERT_NE(read(std::string("\\C(a=)") + kind + "\\C(+b)"), nullptr);
    doc.layout_rate = doc.view_rate;
    std::vector<ceq*> boxes;
    boxes_of(d.root(), boxes);
    for (size_t i = 0; i < boxes.size(); ++i) {
      SCOPED_TRACE(i);
      ceq* box = boxes[i];
      ceq* typed = plain('g');
      typed->size_level = box->size_level;
      // An empty box, such as the \B{} in the first matrix, has no first node to insert before.
      if (box->child) insert_run_before(box->child, typed);
      else set_children(box, typed);
      doc.invalidate_upward(typed);
      doc.relayout(d.root());
      const std::string incremental = dump(d.root());
      doc.relayout_full(d.root());
      ASSERT_EQ(incremental, dump(d.root())) << "after typing";

      // Read before the node is deleted; it is null when the box was empty, and then the box
      // itself is invalidated.
      ceq* next = typed->next;
      unlink_and_delete_node(typed);
      doc.invalidate_upward(next ? next : box);
      doc.relayout(d.root());
      const std::string after = dump(d.root());
      doc.relayout_full(d.root());
      ASSERT_EQ(after, dump(d.root())) << "after deleting";
    }
  }
}

}  // namespace
