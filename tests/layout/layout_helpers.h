// Shared fixtures of the layout tests: a deterministic font measurer, a
// document with the built-in settings, and builders of small trees.
#pragma once

#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/elements.h"
#include "platform/fontmetrics.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace lt {

// Metrics as simple functions of the em size (the font height asked for):
// ascent 0.9 em, descent 0.25 em; a glyph's ink is half an em wide (M 0.8,
// n 0.5, i 0.25) and 0.7 em high, standing on the baseline (g, p, y reach
// 0.2 em below it, brackets 0.25 em above and below), its left bearing
// em / 20 (italic: -em / 20) and its advance the ink width plus em / 10. A
// space is blank. Bold adds em / 10 to every width.
class FakeMeasurer : public qv::FontMeasurer {
 public:
  bool text_metrics(const qv::LogFont& font, qv::TextMetrics& out) override;
  bool glyph_metrics(const qv::LogFont& font, unsigned code, qv::GlyphMetrics& out) override;
  int calls = 0;
};

// Installs the fake measurer for the lifetime of a test.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  FakeMeasurer measurer;
};

// Trees: `line("ab+c")` is a box of plain characters (variant 0).
ceq* line(const std::string& text, int32_t level = 0);
ceq* plain(int32_t code);
ceq* symbol(int32_t code);
// Appends nodes to a box (or after its last child).
ceq* add(ceq* box, ceq* node);
// The i-th child (0-based).
ceq* nth(ceq* parent, int i);

// Owns a document whose root is deleted with it.
struct Doc {
  explicit Doc(int32_t rate = 100);
  ~Doc() = default;
  ceqn doc;
  void set_root(ceq* r) { doc.set_root(r); }
  ceq* root() { return doc.root; }
};

std::string rect_str(const myrect& r);
// Boxes, extents and baselines of a whole tree (accents and phantom
// contents included), one node per line.
std::string dump(const ceq* node);

}  // namespace lt
