// Palette shortcuts typed as real key events: Ctrl shortcuts, the Greek
// prefix and an Application-key (Menu) sequence, then undo and save. The
// saved file equals what the same keys give through the toolkit-free view.
#include "app_helpers.h"
#include "tests/document/document_helpers.h"

#include "app/frames.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/view.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace at;

// One key of the script: its virtual key, the character it sends, and the
// modifiers held.
struct ScriptKey {
  int vk;
  int ch;
  bool ctrl = false;
  bool app = false;
};
const ScriptKey kScript[] = {
    {'X', 'x'}, {'H', 8, true},  {'2', '2'}, {VK_RIGHT, -1}, {'F', 6, true}, {'A', 'a'},
    {VK_TAB, 9}, {'B', 'b'},     {'G', 7, true}, {'P', 'p'}, {'2', '2', false, true}, {'3', '3'},
};

std::string headless_result() {
  dt::FakeWindow window;
  CQuillvaneDoc doc;
  CQuillvaneView view(&doc, &window, nullptr);
  view.OnCreate();
  view.OnInitialUpdate();
  doc.OnNewDocument();
  for (const ScriptKey& k : kScript) {
    key_state s;
    s.ctrl = k.ctrl;
    s.app = k.app;
    if (!view.OnKeyDown(k.vk, s) && k.ch >= 0) view.OnChar(k.ch, s);
  }
  doc.action_mgr.undo();
  mystring text;
  ceqn_export_mgr::write_document(&doc, text);
  return text.str();
}

TEST_F(Skeleton, PaletteShortcutsTypedAsKeys) {
  const std::string file = dir() + "/shortcuts.qvf";
  write_new_equation(file);
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('x');
  sim.Char('h', wxMOD_CONTROL);
  sim.Char('2');
  sim.Char(WXK_RIGHT);
  sim.Char('f', wxMOD_CONTROL);
  sim.Char('a');
  sim.Char(WXK_TAB);
  sim.Char('b');
  sim.Char('g', wxMOD_CONTROL);
  sim.Char('p');
  sim.KeyDown(WXK_MENU);
  sim.Char('2');
  sim.KeyUp(WXK_MENU);
  sim.Char('3');
  CQuillvaneDoc* core = active_doc()->core.get();
  pump_until([core] { return core->action_mgr.undo_count == 8; });
  // x, the superscript, its 2, the fraction, a, b, pi and the diagonal
  // fraction; the arrow and Tab only move.
  EXPECT_EQ(core->action_mgr.undo_count, 8);
  screenshot("palette_shortcuts");
  sim.Char('z', wxMOD_CONTROL);
  sim.Char('s', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return fs::exists(file) && fs::file_size(file) > 0; }));
  EXPECT_EQ(without_date(read_all(file)), without_date(headless_result()));
}

}  // namespace
