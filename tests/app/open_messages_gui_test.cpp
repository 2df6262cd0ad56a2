// The recent-file list names only files that are there.
#include "app_helpers.h"


#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace at;

bool is_open(const std::string& path) {
  for (CMyDocument* d : theApp().doc_manager->AllDocuments())
    if (d->core->path_name == path) return true;
  return false;
}

// File Open (Ctrl+O) with `path` chosen in its dialog under `filter`.
void file_open(const std::string& path, int filter) {
  theApp().open_dialog_override = [path, filter](std::string& chosen, int& chosen_filter) {
    chosen = path;
    chosen_filter = filter;
    return true;
  };
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('o', wxMOD_CONTROL);
}

using RecentFiles = Skeleton;

// A text of two formulas opens as two documents, the second named after
// the file with "-2" before its ending; no such file exists, and the
// recent-file list names only the file that was opened.
TEST_F(RecentFiles, TheFurtherDocumentsOfATextAreNotListed) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const std::string path = dir() + "/worksheet.tex", second = dir() + "/worksheet-2.tex";
  std::ofstream(path) << "First $a+b$, then $c-d$.\n";
  file_open(path, 13);
  ASSERT_TRUE(pump_until([&] { return is_open(path) && is_open(second); }));
  theApp().open_dialog_override = nullptr;
  drain_events();
  EXPECT_EQ(theApp().recent_files.files(), std::vector<std::string>{path});
}

}  // namespace
