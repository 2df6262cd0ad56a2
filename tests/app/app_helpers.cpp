// The toolkit for the GUI tests: one application object for the whole test
// process, started once before the first test and ended after the last.
#include "app/app.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <memory>

namespace {

class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    wxApp::SetInitializerFunction(CreateQuillvaneApp);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    // The tests run the events themselves through an active loop.
    loop_ = std::make_unique<wxGUIEventLoop>();
    wxEventLoopBase::SetActive(loop_.get());
  }
  void TearDown() override {
    if (wxTheApp) wxTheApp->OnExit();
    wxEventLoopBase::SetActive(nullptr);
    loop_.reset();
    wxEntryCleanup();
  }

 private:
  std::unique_ptr<wxGUIEventLoop> loop_;
};

const auto* const env = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace
