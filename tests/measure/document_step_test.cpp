// What the document step every conversion takes (QVF text -> document ->
// QVF text) holds on the heap.
#include <gtest/gtest.h>

#include <string>

#include "convert/model/mloptions.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "tests/heap_meter.h"

namespace {

class DocumentStepHeap : public ::testing::Test {
 protected:
  qv::RecordingHost host;
  void SetUp() override {
    qv::set_host(&host);
    qv::app_settings() = qv::AppSettings();
    qv::set_style_sets_folder_hook([] { return std::string(); });
  }
  void TearDown() override {
    qv::set_style_sets_folder_hook(nullptr);
    qv::set_host(nullptr);
  }
};

}  // namespace

// A long run of plain characters costs one small node each and nothing
// more: a character keeps no record for accents, a function name, a font or
// a drawing it does not have, and measuring the equation's depth keeps
// nothing per node of a run. Measured as what 20,000 more characters add, so
// the fixed costs of the step cancel out.
TEST_F(DocumentStepHeap, ALongRunCostsOneSmallNodePerCharacter) {
  constexpr long kMore = 20000;
  std::string qvf[2], out;
  for (int i = 0; i < 2; ++i) {
    CMlImportOptions o;
    bool plain_tex = false;
    ASSERT_TRUE(ConvertLatexOrPlainTexToQvf("$" + std::string(kMore * (i + 1), 'x') + "$", &o, &qvf[i], &plain_tex));
  }
  long long peak[2];
  for (int i = 0; i < 2; ++i) peak[i] = qvtest::PeakHeapBytes([&] { ASSERT_TRUE(QvfAsDocument(qvf[i], &out)); });
  EXPECT_LT(double(peak[1] - peak[0]) / kMore, 200.0);
}
