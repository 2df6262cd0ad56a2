// The first equation of the README, typed as its steps say: the keys give
// the quadratic formula, and Save Copy As writes it as PNG and PDF files
// that carry the equation back. The window with the formula is kept as the
// README's picture (build/test-artifacts/app/readme-window.png). The key
// sequences of the user guide, typed as it tells them, give what it says.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "convert/model/mloptions.h"
#include "convert/qvf/mlconvert.h"
#include "core/qvfwriter.h"
#include "document/commands.h"
#include "document/doc.h"
#include "palettes/toolpalette.h"
#include "platform/userdata.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace at;

// The LaTeX of an equation's QVF text (the formula alone).
std::string latex_of(const std::string& qvf) {
  CMlLatexExportOptions o;
  o.flavour = 4;
  std::string out;
  if (!ConvertQvfToLatex(qvf, &out, &o)) return "(no LaTeX)";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string document_latex(CQuillvaneDoc& doc) {
  mystring text;
  if (!ceqn_export_mgr::write_document(&doc, text)) return "(not written)";
  return latex_of(std::string(text.data(), text.length()));
}

constexpr const char* kQuadratic = "{x}=\\frac{-{b}\\pm\\sqrt{{b}^{2}-{4}{ac}}}{2a}";

class Readme : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    // The user-data folders of this test.
    setenv("HOME", dir().c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (dir() + "/docs").c_str(), 1);
    qv::reset_userdata_state();
  }
};

TEST_F(Readme, FirstEquation) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  wxUIActionSimulator sim;
  aim_at_view(sim);
  // 2. "x=", then Ctrl+F: a fraction, the caret in the numerator.
  sim.Text("x=");
  sim.Char('f', wxMOD_CONTROL);
  // 3. "-b", then Ctrl+K and "-": plus or minus; Ctrl+R: a square root.
  sim.Text("-b");
  sim.Char('k', wxMOD_CONTROL);
  sim.Char('-');
  sim.Char('r', wxMOD_CONTROL);
  // 4. "b", Ctrl+H: a superscript, "2", Right arrow out of it, "-4ac".
  sim.Char('b');
  sim.Char('h', wxMOD_CONTROL);
  sim.Char('2');
  sim.Char(WXK_RIGHT);
  sim.Text("-4ac");
  // Right arrow out of the root, Down arrow to the denominator, "2a".
  sim.Char(WXK_RIGHT);
  sim.Char(WXK_DOWN);
  sim.Text("2a");
  CQuillvaneDoc& doc = *active_doc()->core;
  pump_until([&] { return document_latex(doc) == kQuadratic; });
  EXPECT_EQ(document_latex(doc), kQuadratic);

  // The picture for the README, without the tool windows of a first start
  // (which float over the equation), at a size that suits a page.
  for (int id : {qv::ID_CLIPS_WINDOW, qv::ID_COLOR_WINDOW, qv::ID_SIZE_INFO_WINDOW}) {
    wxUpdateUIEvent u(qvapp::wx_id_of(id));
    theApp().main_frame->GetEventHandler()->ProcessEvent(u);
    if (u.GetChecked()) {
      wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(id));
      theApp().main_frame->GetEventHandler()->ProcessEvent(e);
    }
  }
  const wxSize view_before = active_window()->GetClientSize();
  theApp().main_frame->SetSize(720, 440);
  pump_until([&] { return active_window()->GetClientSize() != view_before; });
  drain_events();
  screenshot("readme-window");

  // 5. File > Save Copy As, once with a name ending in ".png", once ".pdf";
  // each file gives the equation back.
  for (const char* name : {"quadratic.png", "quadratic.pdf"}) {
    const std::string path = dir() + "/" + name;
    theApp().save_copy_dialog_override = [&](std::string& p, int& position) {
      p = path;
      position = 1;
      return true;
    };
    wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(qv::ID_FILE_SAVE_COPY_AS));
    theApp().main_frame->GetEventHandler()->ProcessEvent(e);
    pump_until([&] { return fs::exists(path); });
    drain_events();
    ASSERT_TRUE(fs::exists(path)) << name;
    const std::string back = dir() + "/" + name + ".qvf";
    const std::string cmd = std::string(QVTOOL_BIN) + " open '" + path + "' '" + back + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(latex_of(read_all(back)), kQuadratic) << name;
  }
  theApp().save_copy_dialog_override = nullptr;
  EXPECT_EQ(read_all(dir() + "/quadratic.png").substr(1, 3), "PNG");
  EXPECT_EQ(read_all(dir() + "/quadratic.pdf").substr(0, 5), "%PDF-");
}

// The key sequences of the user guide, each typed into a new document
// through the X server as the guide tells it, and the equation they make
// (as AsciiMath, which says plainly what stands where).
struct GuideSequence {
  const char* what;
  std::function<void(wxUIActionSimulator&)> keys;
  const char* made;
};

std::string document_asciimath(CQuillvaneDoc& doc) {
  mystring text;
  if (!ceqn_export_mgr::write_document(&doc, text)) return "(not written)";
  CMlAsciiMathExportOptions o;
  std::string out;
  if (!ConvertQvfToAsciiMath(std::string(text.data(), text.length()), &out, &o)) return "(no AsciiMath)";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out.substr(std::min(out.find_first_not_of(' '), out.size()));
}

// The Vane key held for the group's letter and let go before the item's.
// The view asks whether the key is down when it takes the letter, so the
// letter is taken before the key goes up.
void vane(wxUIActionSimulator& sim, char group, char item) {
  sim.KeyDown(WXK_MENU);
  sim.Char(group);
  drain_events();
  sim.KeyUp(WXK_MENU);
  sim.Char(item);
}

TEST_F(Readme, GuideKeySequences) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  const std::vector<GuideSequence> sequences = {
      {"Ctrl+K then -", [](wxUIActionSimulator& sim) { sim.Char('k', wxMOD_CONTROL); sim.Char('-'); }, "+-"},
      {"Ctrl+G then p, Ctrl+G then Shift+P",
       [](wxUIActionSimulator& sim) {
         sim.Char('g', wxMOD_CONTROL);
         sim.Char('p');
         sim.Char('g', wxMOD_CONTROL);
         sim.Char('P', wxMOD_SHIFT);
       },
       "pi Pi"},
      {"x^2 Right +1", [](wxUIActionSimulator& sim) { sim.Text("x^2"); sim.Char(WXK_RIGHT); sim.Text("+1"); }, "x ^2 + 1"},
      {"a^b_c", [](wxUIActionSimulator& sim) { sim.Text("a^b_c"); }, "a ^( b _( c ))"},
      {"a^b Right _c", [](wxUIActionSimulator& sim) { sim.Text("a^b"); sim.Char(WXK_RIGHT); sim.Text("_c"); }, "a ^( b ){::}_( c )"},
      {"a Ctrl+J c Up b",
       [](wxUIActionSimulator& sim) {
         sim.Char('a');
         sim.Char('j', wxMOD_CONTROL);
         sim.Char('c');
         sim.Char(WXK_UP);
         sim.Char('b');
       },
       "a _( c )^( b )"},
      {"2x2 matrix (Vane D up 3), a Tab b Tab c Tab d",
       [](wxUIActionSimulator& sim) {
         vane(sim, 'd', '3');
         for (int c : {int{'a'}, int{WXK_TAB}, int{'b'}, int{WXK_TAB}, int{'c'}, int{WXK_TAB}, int{'d'}}) sim.Char(c);
       },
       "{:( a , c ),( b , d ):}"},
      {"binomial: Ctrl+9, Vane D up 2, n Tab k",
       [](wxUIActionSimulator& sim) {
         sim.Char('9', wxMOD_CONTROL);
         vane(sim, 'd', '2');
         sim.Char('n');
         sim.Char(WXK_TAB);
         sim.Char('k');
       },
       "({:( n ),( k ):})"},
      // A sum or an integral takes the caret into its body; Down and Up
      // reach its limits, and Right at a limit's end leaves the template.
      {"Ctrl+T s, x, Down a, Right c",
       [](wxUIActionSimulator& sim) {
         sim.Char('t', wxMOD_CONTROL);
         sim.Char('s');
         sim.Char('x');
         sim.Char(WXK_DOWN);
         sim.Char('a');
         sim.Char(WXK_RIGHT);
         sim.Char('c');
       },
       "sum_( a )^() x c"},
      {"Ctrl+T i, x, Up b, Right c",
       [](wxUIActionSimulator& sim) {
         sim.Char('t', wxMOD_CONTROL);
         sim.Char('i');
         sim.Char('x');
         sim.Char(WXK_UP);
         sim.Char('b');
         sim.Char(WXK_RIGHT);
         sim.Char('c');
       },
       "int_()^( b ) x c"},
      {"\\frac{a}{b} Shift+Enter",
       [](wxUIActionSimulator& sim) {
         sim.Text("\\frac{a}{b}");
         sim.Char(WXK_RETURN, wxMOD_SHIFT);
       },
       "( a )/( b )"},
  };
  wxUIActionSimulator sim;
  for (const GuideSequence& g : sequences) {
    ASSERT_NE(theApp().NewDocument(), nullptr);
    drain_events();
    aim_at_view(sim);
    g.keys(sim);
    CQuillvaneDoc& doc = *active_doc()->core;
    pump_until([&] { return document_asciimath(doc) == g.made; });
    EXPECT_EQ(document_asciimath(doc), g.made) << g.what;
  }

  // Held through both letters, the second letter opens its own group and
  // nothing goes in: D then 2 the Fractions group, A then R the Symbol
  // palette's Equalities group.
  qvpal::CToolPalette* templates = qvpal::TemplateBar()->palette();
  qvpal::CToolPalette* symbols = qvpal::SymbolBar()->palette();
  for (const auto& [group, item, palette, opened] :
       {std::tuple{'d', '2', templates, 1}, std::tuple{'a', 'r', symbols, 9}}) {
    ASSERT_NE(theApp().NewDocument(), nullptr);
    drain_events();
    aim_at_view(sim);
    sim.KeyDown(WXK_MENU);
    sim.Char(group);
    sim.Char(item);
    EXPECT_TRUE(pump_until([&] { return palette->machine().active() == opened && palette->popup()->IsShown(); }))
        << group << item;
    drain_events();
    sim.KeyUp(WXK_MENU);
    drain_events();
    EXPECT_EQ(active_doc()->core->action_mgr.undo_count, 0) << group << item;
    sim.Char(WXK_LEFT);  // closes the group
    EXPECT_TRUE(pump_until([&] { return !palette->popup()->IsShown(); }));
  }

  // Let go before R: the Horizontal Bars and Fences dialog. (The script
  // waits for the dialog from the next pass of the events on, so it is set
  // once the group is open.)
  aim_at_view(sim);
  sim.KeyDown(WXK_MENU);
  sim.Char('a');
  drain_events();
  sim.KeyUp(WXK_MENU);
  drain_events();
  std::string title;
  when_dialog_shows([&](qvwx::DialogView& v) {
    title = std::string(v.GetTitle().utf8_str());
    v.Close();
  });
  sim.Char('r');
  EXPECT_TRUE(pump_until([&] { return !title.empty(); }));
  EXPECT_EQ(title, "Horizontal Bars and Fences");
}

}  // namespace
