// The measure of the growth tests (tests/scaling.h) tells work that grows
// with the square of its input from work that grows with it, every time and
// whatever else the machine runs: the same work is counted at two sizes and
// the counts are exact. Each case does the same work two ways through the
// library's own loops, once as the code does it and once the way a
// regression would: the second fails the bound the growth tests use, the
// first passes it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "convert/readers/mlreadframe.h"
#include "core/ceq.h"
#include "core/kind_ids.h"
#include "tests/scaling.h"

namespace {

// A row of n characters, each joined at the row's end: found by a walk along
// the row when `walk` (as a pile's lines once were added), else kept.
void BuildRow(size_t n, bool walk) {
  ceq* first = new_ceq(kNodeChar, 0, 'x');
  ceq* last = first;
  for (size_t i = 1; i < n; ++i) {
    ceq* end = walk ? last_sibling(first) : last;
    ceq* c = new_ceq(kNodeChar, 0, 'x');
    end->next = c;
    c->prev = end;
    last = c;
  }
  for (ceq* c = first; c;) {
    ceq* next = c->next;
    delete c;
    c = next;
  }
}

// A nest of n / 10 levels around 100 n blanks read level by level: each
// level passes over the blanks again when `rescan` (as a reader that cut
// its whole content at every level), else only the innermost does.
void ReadNest(size_t n, bool rescan) {
  const size_t levels = n / 10;
  const std::string text = std::string(levels, '{') + std::string(100 * n, ' ') + std::string(levels, '}');
  const std::string_view content(text.data() + levels, 100 * n);
  for (size_t level = 0; level < levels; ++level) {
    if (!rescan && level + 1 < levels) continue;
    size_t pos = 0;
    MlSkipBlanks(content, pos);
    ASSERT_EQ(pos, content.size());
  }
}

}  // namespace

TEST(GrowthMeasure, WorkThatGrowsWithTheSquareFailsTheBoundAndLinearWorkPasses) {
  struct Case {
    const char* what;
    std::function<void(size_t, bool)> work;
    size_t n;
  } cases[] = {
      {"a row joined at its end", BuildRow, 1000},
      {"a nest read level by level", ReadNest, 200},
  };
  std::printf("[   cost   ] measured in %s\n", qvtest::CostMeasure());
  for (const Case& c : cases) {
    const double linear = qvtest::GrowthAtTenTimes([&](size_t n) { c.work(n, false); }, c.n, c.what);
    const double quadratic =
        qvtest::GrowthAtTenTimes([&](size_t n) { c.work(n, true); }, c.n, std::string(c.what) + ", walked again");
    EXPECT_LT(linear, qvtest::kLinearGrowthBound) << c.what;
    EXPECT_GT(quadratic, qvtest::kLinearGrowthBound) << c.what;
    // Far past the bound, not near it: about 100.
    EXPECT_GT(quadratic, 4 * qvtest::kLinearGrowthBound) << c.what;
  }
}
