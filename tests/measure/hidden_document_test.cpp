// What a document costs while its window is off the screen (its tab behind
// another): its equation, not pictures of its window's size.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "document/doc.h"
#include "document/view.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/processstate.h"
#include "platform/profile.h"
#include "tests/heap_meter.h"
#include "tests/resident_memory.h"

namespace {

// A window of 1000 x 700 pixels that draws nothing, on the screen or not.
class Window : public qv::ViewWindow {
 public:
  explicit Window(bool shown) : shown_(shown) {}
  void invalidate() override {}
  void client_size(int& w, int& h) const override { w = 1000, h = 700; }
  void set_scroll_sizes(int, int) override {}
  void set_scroll_position(int, int) override {}
  void start_timer(int, int) override {}
  void stop_timer(int) override {}
  int caret_blink_time() const override { return 530; }
  uint32_t tick() const override { return 0; }
  bool on_screen() const override { return shown_; }

 private:
  bool shown_;
};

struct Document {
  std::unique_ptr<Window> window;
  std::unique_ptr<CQuillvaneDoc> doc;
  std::unique_ptr<CQuillvaneView> view;
};

// A document of one formula with its view, as a file opens into a tab.
Document open_one_formula(bool shown) {
  static const std::string kFormula = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)}}";
  Document d;
  d.window = std::make_unique<Window>(shown);
  d.doc = std::make_unique<CQuillvaneDoc>();
  d.view = std::make_unique<CQuillvaneView>(d.doc.get(), d.window.get(), nullptr);
  d.view->OnCreate();
  d.view->OnInitialUpdate();
  EXPECT_TRUE(d.doc->LoadQvfStream(kFormula.data(), kFormula.size()));
  d.view->RefreshEquation();
  return d;
}

class HiddenDocument : public ::testing::Test {
 protected:
  qv::RecordingHost host;
  void SetUp() override {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
    qv::LoadAppSettings();
    qv::set_host(&host);
    static const bool fonts = qv::install_program_fonts(qv::FontSources::Bundled);
    ASSERT_TRUE(fonts);
  }
  void TearDown() override {
    qv::set_host(nullptr);
    qv::reset_process_state();
  }

  // What each of `count` documents of one formula holds on the heap and in
  // resident memory, their windows on the screen or not.
  struct Cost {
    double heap = 0, resident = 0;
  };
  static Cost cost_of(int count, bool shown) {
    // One first: what the first document of a process sets up (fonts,
    // caches) is no document's own.
    std::vector<Document> docs;
    docs.reserve(static_cast<size_t>(count) + 1);
    docs.push_back(open_one_formula(shown));
    const long long before = qvtest::resident_anonymous_bytes();
    const long long held = qvtest::HeldHeapBytes([&] {
      for (int i = 0; i < count; ++i) docs.push_back(open_one_formula(shown));
    });
    const long long after = qvtest::resident_anonymous_bytes();
    return {double(held) / count, double(after - before) / count};
  }
};

}  // namespace

// A document whose window is off the screen holds its equation: a few
// kilobytes for a formula, where two pictures of its window's size (the
// view's buffers) took 4 MB before; a document on the screen holds those
// pictures, which the measure sees.
TEST_F(HiddenDocument, CostsWhatItsEquationCosts) {
  constexpr int kHidden = 40, kShown = 4;
  const Cost hidden = cost_of(kHidden, false);
  const Cost shown = cost_of(kShown, true);
  std::printf("[  memory  ] a document off the screen: %.0f bytes on the heap, %.0f bytes resident; "
              "on the screen: %.0f bytes resident\n",
              hidden.heap, hidden.resident, shown.resident);
  RecordProperty("hidden_document_heap_bytes", static_cast<int>(hidden.heap));
  RecordProperty("hidden_document_resident_bytes", static_cast<int>(hidden.resident));
  if (hidden.heap >= 0) {
    EXPECT_LT(hidden.heap, 256 * 1024.0);
  }
  ASSERT_GE(qvtest::resident_anonymous_bytes(), 0) << "no resident memory to read";
  EXPECT_LT(hidden.resident, 256 * 1024.0);
  // The pictures of a window of 1000 x 700 pixels: 2.8 MB each.
  EXPECT_GT(shown.resident, 4e6) << "the measure does not see the pictures";
}
