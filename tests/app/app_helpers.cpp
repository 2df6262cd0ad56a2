// The toolkit for the GUI tests: one application object for the whole test
// process, started once before the first test and ended after the last.
#include "app/app.h"

#include <gtest/gtest.h>

namespace {

class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    wxApp::SetInitializerFunction(CreateQuillvaneApp);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
  }
  void TearDown() override {
    if (wxTheApp) wxTheApp->OnExit();
    wxEntryCleanup();
  }
};

const auto* const env = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace
