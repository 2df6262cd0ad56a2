// Shift+Enter under a window manager: typed TeX becomes an equation in one
// step, and Undo gives the typed characters back, selected.
#include <wx/uiaction.h>

#include <string>

#include "app_helpers.h"
#include "document/doc.h"

namespace {

using namespace at;

// Adds nothing to its base; it gives the test a suite name of its own.
class ConvertTexWindow : public UnderWindowManager {};

TEST_F(ConvertTexWindow, ShiftEnterConvertsTypedTexAndUndoBringsItBack) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  // Simulated keys go to whatever window holds the keyboard, so typing waits until the view has
  // it.
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Text("\\sqrt{x}");
  ASSERT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(\\\\sqrt") != std::string::npos ||
                                     content_of(active_doc()).find("sqrt") != std::string::npos; }))
      << content_of(active_doc());
  // Taken before the conversion, as the later comparison needs the whole content, not just a part
  // of it.
  const std::string typed = content_of(active_doc());
  sim.Char(WXK_RETURN, wxMOD_SHIFT);
  EXPECT_TRUE(pump_until([] { return content_of(active_doc()).find("\\T(11") != std::string::npos; }))
      << content_of(active_doc());
  drain_events();
  screenshot("convert-tex-shift-enter");
  sim.Char('z', wxMOD_CONTROL);
  // One Ctrl+Z must restore the content exactly; a conversion recorded as several undo steps would
  // fail here.
  EXPECT_TRUE(pump_until([&] { return content_of(active_doc()) == typed; })) << content_of(active_doc());
  EXPECT_TRUE(active_doc()->core->block_mode);
  drain_events();
  screenshot("convert-tex-undone");
}

}  // namespace
