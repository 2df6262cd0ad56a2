// Equations through the plain-TeX dialect and back: every equation of the
// QVF corpus and every template fixture is written, read into a document
// and written again. The second text must read back to itself (the
// writer's output is a fixed point after one round); the names whose
// second text differs from the first are the list of what the dialect
// cannot carry. The read trees also go through the model's QVF reader.
#include <gtest/gtest.h>


#include <algorithm>
#include <string>
#include <vector>

#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "readers_helpers.h"

namespace {

std::vector<std::string> QvfNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : qvtest::qvf_names(folder)) names.push_back(folder + "/" + n);
  return names;
}

std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct LeftOut {
  const char* name;
  const char* reason;
};

// What the dialect cannot carry, and so comes back otherwise.
const std::vector<LeftOut> kLeftOut = {
#include "plaintex_leftout.inc"
};

TEST(PlainTexRoundTrip, CorpusAndFixturesComeBack) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  std::vector<std::string> paths = QvfNames(std::string(QV_TEST_DATA) + "/qvf");
  for (const std::string& p : QvfNames(std::string(QV_TEST_DATA) + "/templates")) paths.push_back(p);
  std::vector<std::string> expected, changed;
  for (const LeftOut& l : kLeftOut) expected.push_back(l.name);
  int written = 0;
  for (const std::string& path : paths) {
    const std::string name = Base(path);
    std::string first;
    if (!QvfToPlainTex(read_all(path), &first)) continue;
    ++written;
    // Opened or pasted as LaTeX, the text goes to the dialect's reader.
    EXPECT_TRUE(IsOwnPlainTex(first)) << name << ":\n" << first;
    std::string qvf, second;
    ASSERT_TRUE(PlainTexToQvf(first, &qvf)) << name << ":\n" << first;
    ASSERT_TRUE(QvfAsDocument(qvf, nullptr)) << name;
    ASSERT_TRUE(QvfToPlainTex(qvf, &second)) << name;
    if (second != first) {
      changed.push_back(name);
      if (std::find(expected.begin(), expected.end(), name) == expected.end())
        ADD_FAILURE() << name << ":\n" << first << "\nbecame\n" << second;
    }
    std::string qvf2, third;
    ASSERT_TRUE(PlainTexToQvf(second, &qvf2)) << name;
    ASSERT_TRUE(QvfToPlainTex(qvf2, &third)) << name;
    EXPECT_EQ(third, second) << name;
  }
  EXPECT_GT(written, 150);
  std::sort(changed.begin(), changed.end());
  std::sort(expected.begin(), expected.end());
  // A fixture that now comes back is taken off the list.
  EXPECT_EQ(changed, expected);
}

}  // namespace
