/*
 * Supplies the layout tests with predictable font metrics, small tree builders and a text form of
 * a laid-out tree. The measurer computes its results from the font height, weight and slant alone,
 * in integers, so expected positions can be worked out by hand. LayoutTest installs it before a
 * test and removes it afterwards. A test then builds a tree, lays it out through a document and
 * compares boxes, or compares two dumps as strings.
 */
#include "layout_helpers.h"

#include "core/hooks.h"
#include "platform/numfmt.h"

#include <cstdlib>

namespace lt {
namespace {

// Sets the style folder hook once, before the first test runs.
class LayoutEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { qv::set_style_sets_folder_hook([] { return std::string(); }); }
};
// Registered during static initialization, so no test has to ask for it. GoogleTest takes
// ownership of the object.
const auto* const env = ::testing::AddGlobalTestEnvironment(new LayoutEnvironment);

// Drops the sign, so heights of -12 and 12 give the same em.
int em_of(const qv::LogFont& f) { return std::abs(f.height); }

}  // namespace

bool FakeMeasurer::text_metrics(const qv::LogFont& font, qv::TextMetrics& out) {
  ++calls;
  // For an em of 12 the divisions round down to ascent 10, descent 3, height 13 and internal
  // leading 1.
  const int em = em_of(font);
  out.ascent = em * 9 / 10;
  out.descent = em / 4;
  out.height = out.ascent + out.descent;
  out.internal_leading = out.height - em;
  out.external_leading = 0;
  out.ave_char_width = em / 2;
  out.max_char_width = em;
  return true;
}

bool FakeMeasurer::glyph_metrics(const qv::LogFont& font, unsigned code, qv::GlyphMetrics& out) {
  ++calls;
  const int em = em_of(font);
  // Returns before the bold widening below, so a space is em / 3 wide at any weight.
  if (code == ' ') {
    out = {};
    out.black_box_x = 1, out.black_box_y = 1, out.cell_inc_x = em / 3;
    return true;
  }
  int ink_w = em / 2;
  if (code == 'M') ink_w = em * 8 / 10;
  else if (code == 'i' || code == 'l' || code == '.' || code == ',') ink_w = em / 4;
  // The advance is computed from the ink width further down, so bold widens both.
  if (font.weight >= 700) ink_w += em / 10;
  // bottom is measured upwards from the baseline, so negative values lie below it. At an em of 12
  // a "g" runs from 8 to -2, which makes it 10 high.
  int top = em * 7 / 10, bottom = 0;
  if (code == 'g' || code == 'p' || code == 'y' || code == ',') bottom = -em / 5;
  if (code == '(' || code == ')' || code == '[' || code == ']') top = em * 95 / 100, bottom = -em / 4;
  // Ink is at least one unit each way, even where a tiny em rounds to 0.
  out.black_box_x = static_cast<unsigned>(ink_w > 0 ? ink_w : 1);
  out.black_box_y = static_cast<unsigned>(top - bottom > 0 ? top - bottom : 1);
  out.origin_x = font.italic ? -em / 20 : em / 20;
  out.origin_y = top;
  out.cell_inc_x = ink_w + em / 10;
  out.cell_inc_y = 0;
  return true;
}

// The measurer is a member of the fixture, so the pointer must be cleared before the fixture is
// destroyed. Fixtures that override these methods have to call them.
void LayoutTest::SetUp() { qv::set_font_measurer(&measurer); }
void LayoutTest::TearDown() { qv::set_font_measurer(nullptr); }

ceq* plain(int32_t code) { return celem_char::create(0, code); }
ceq* symbol(int32_t code) { return celem_char::create(2, code); }

ceq* add(ceq* box, ceq* node) {
  // append_run needs an existing child to start from, so the first node goes in through
  // set_children.
  if (box->child) append_run(box->child, node);
  else set_children(box, node);
  return node;
}

// Gives null when i is past the last child.
ceq* nth(ceq* parent, int i) {
  ceq* c = parent->child;
  while (c && i-- > 0) c = c->next;
  return c;
}

ceq* line(const std::string& text, int32_t level) {
  ceq* box = celem_box::create(0, level);
  // Reading bytes as unsigned keeps codes above 127 from turning negative.
  for (unsigned char c : text) {
    ceq* n = plain(c);
    n->size_level = level;
    add(box, n);
  }
  return box;
}

Doc::Doc(int32_t rate) { doc.view_rate = rate; }

std::string rect_str(const myrect& r) { return qv::format("(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom); }

namespace {
// Walks siblings in the loop and children by recursion. A phantom's content hangs on its record
// and not among the children, so it is visited separately.
void dump_into(const ceq* n, int depth, std::string& out) {
  for (; n; n = n->next) {
    out += std::string(depth * 2, ' ');
    out += qv::format("k%d id%d c%d box%s ext%s base%d\n", n->kind, n->id, n->code, rect_str(n->box).c_str(),
                      rect_str(n->extent).c_str(), n->baseline);
    if (const cinfo_char* ci = char_info(n))
      for (const ceq* a = ci->attached; a; a = a->next_attached)
        out += std::string(depth * 2 + 2, ' ') +
               qv::format("accent%d box%s\n", a->id, rect_str(a->box).c_str());
    if (const cinfo_phantom* ph = node_info<cinfo_phantom>(n)) dump_into(ph->content, depth + 1, out);
    dump_into(n->child, depth + 1, out);
  }
}
}  // namespace

std::string dump(const ceq* node) {
  std::string out;
  if (!node) return out;
  // The root is written here and not by dump_into, which would go on to the root's own siblings.
  out += qv::format("k%d box%s ext%s base%d\n", node->kind, rect_str(node->box).c_str(),
                    rect_str(node->extent).c_str(), node->baseline);
  dump_into(node->child, 1, out);
  return out;
}

}  // namespace lt
