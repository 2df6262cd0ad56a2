// The Size window follows the documents: with none left open (the last one
// closed by its key or from the File menu) its unit box is disabled and its
// values are empty; a new document fills them again.
#include "app_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "dialogs/sizeinfo.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <string>

namespace {

using namespace at;
using SizeWindow = Skeleton;

const int kValues[] = {qv::kSizeWidthId,      qv::kSizeHeightId,     qv::kSizeAscentId,       qv::kSizeTopMarginId,
                       qv::kSizeLeftMarginId, qv::kSizeRightMarginId, qv::kSizeBottomMarginId};

// The Size window's controls as the screen shows them.
struct SizeControls {
  wxWindow* unit = nullptr;
  wxWindow* panel = nullptr;
  bool found() const { return unit && panel; }
  std::string value(int id) const {
    wxWindow* w = wxWindow::FindWindowById(id, panel);
    return w ? w->GetLabel().ToStdString() : std::string("(missing)");
  }
  bool filled() const {
    for (int id : kValues)
      if (value(id).empty()) return false;
    return unit->IsEnabled();
  }
  bool emptied() const {
    for (int id : kValues)
      if (!value(id).empty()) return false;
    return !unit->IsEnabled();
  }
  std::string shown() const {
    std::string s = unit->IsEnabled() ? "unit enabled:" : "unit disabled:";
    for (int id : kValues) s += " '" + value(id) + "'";
    return s;
  }
};

SizeControls size_controls() {
  SizeControls c;
  CMainFrame* main = GetMainFrame();
  if (wxWindow* picture = main ? wxWindow::FindWindowById(qv::kSizeWidthPictureId, main) : nullptr) {
    c.panel = picture->GetParent();
    c.unit = wxWindow::FindWindowById(qv::kSizeUnitBoxId, c.panel);
  }
  return c;
}

size_t documents() { return theApp().doc_manager->AllDocuments().size(); }

TEST_F(SizeWindow, ClosingTheLastDocumentEmptiesItAndANewOneFillsItAgain) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  const SizeControls size = size_controls();
  ASSERT_TRUE(size.found());
  ASSERT_TRUE(pump_until([&] { return size.filled(); })) << size.shown();
  wxUIActionSimulator sim;
  // Closed by its key.
  aim_at_view(sim);
  sim.Char('w', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([] { return documents() == 0; }));
  drain_events();
  EXPECT_TRUE(size.emptied()) << size.shown();
  // A new document shows its measures again.
  sim.Char('n', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([] { return documents() == 1; }));
  EXPECT_TRUE(pump_until([&] { return size.filled(); })) << size.shown();
  // Closed from the File menu.
  wxMenu* owner = nullptr;
  const int close = qvapp::wx_id_of(qv::ID_FILE_CLOSE_DOC);
  ASSERT_NE(GetMainFrame()->GetMenuBar()->FindItem(close, &owner), nullptr);
  ASSERT_TRUE(owner->SendEvent(close));
  ASSERT_TRUE(pump_until([] { return documents() == 0; }));
  drain_events();
  EXPECT_TRUE(size.emptied()) << size.shown();
}

}  // namespace
