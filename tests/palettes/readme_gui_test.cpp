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
#include "dialogs/matrix_dlg.h"
#include "document/commands.h"
#include "document/doc.h"
#include "editor/palette_ops.h"
#include "palettes/model/geometry.h"
#include "palettes/model/pictures.h"
#include "palettes/model/tables.h"
#include "palettes/toolpalette.h"
#include "platform/userdata.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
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
// (as AsciiMath, which says plainly what stands where, or as LaTeX where
// AsciiMath cannot tell: a sign before a fraction, a column's alignment).
struct GuideSequence {
  const char* what;
  std::function<void(wxUIActionSimulator&)> keys;
  const char* made;
  bool latex = false;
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

void keys(wxUIActionSimulator& sim, std::initializer_list<int> codes) {
  for (int c : codes) sim.Char(c);
}
void shift_tab(wxUIActionSimulator& sim) { sim.Char(WXK_TAB, wxMOD_SHIFT); }

// A menu command chosen as the menu sends it.
void menu(int id) {
  drain_events();
  wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(id));
  theApp().main_frame->GetEventHandler()->ProcessEvent(e);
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
      // After Vane and a group's letter, a key that names no item of the
      // group closes it and is typed: Fractions has six cells (and its
      // sixth is empty), Fences' I is an empty cell.
      {"Vane 2 up, y", [](wxUIActionSimulator& sim) { vane(sim, '2', 'y'); }, "y"},
      {"Vane 2 up, 9", [](wxUIActionSimulator& sim) { vane(sim, '2', '9'); }, "9"},
      {"Vane 2 up, 6", [](wxUIActionSimulator& sim) { vane(sim, '2', '6'); }, "6"},
      {"Vane 1 up, i", [](wxUIActionSimulator& sim) { vane(sim, '1', 'i'); }, "i"},
      // Shift+Tab: the start of the slot, then the end of the slot before
      // it in the template's own order, which in a fraction is the
      // denominator first: from there it leaves the fraction. Up goes from
      // the denominator to the numerator.
      {"Ctrl+F 1 Tab 2 Shift+Tab 4",
       [](wxUIActionSimulator& sim) {
         sim.Char('f', wxMOD_CONTROL);
         keys(sim, {'1', WXK_TAB, '2'});
         shift_tab(sim);
         sim.Char('4');
       },
       "\\frac{1}{42}", true},
      {"Ctrl+F 1 Tab 2 Shift+Tab Shift+Tab 4",
       [](wxUIActionSimulator& sim) {
         sim.Char('f', wxMOD_CONTROL);
         keys(sim, {'1', WXK_TAB, '2'});
         shift_tab(sim);
         shift_tab(sim);
         sim.Char('4');
       },
       "4\\frac{1}{2}", true},
      {"Ctrl+F 1 Tab 2 Up End 4",
       [](wxUIActionSimulator& sim) {
         sim.Char('f', wxMOD_CONTROL);
         keys(sim, {'1', WXK_TAB, '2', WXK_UP, WXK_END, '4'});
       },
       "\\frac{14}{2}", true},
      // In a matrix Shift+Tab goes up the column, and from its top to the
      // end of the bottom cell of the column on the left.
      {"2x2 matrix, a Tab b Tab c Shift+Tab Shift+Tab 1",
       [](wxUIActionSimulator& sim) {
         vane(sim, 'd', '3');
         keys(sim, {'a', WXK_TAB, 'b', WXK_TAB, 'c'});
         shift_tab(sim);
         shift_tab(sim);
         sim.Char('1');
       },
       "{:( a , c ),( b 1,):}"},
      // A sum's limits: Tab from the lower limit to the upper one; Up from
      // the lower limit goes back to the body, a second Up to the upper
      // limit. Shift+Tab from the upper limit back to the lower one.
      {"Ctrl+T s, x, Down a, Tab b",
       [](wxUIActionSimulator& sim) {
         sim.Char('t', wxMOD_CONTROL);
         keys(sim, {'s', 'x', WXK_DOWN, 'a', WXK_TAB, 'b'});
       },
       "sum_( a )^( b ) x"},
      {"Ctrl+T s, x, Down a, Up Up b",
       [](wxUIActionSimulator& sim) {
         sim.Char('t', wxMOD_CONTROL);
         keys(sim, {'s', 'x', WXK_DOWN, 'a', WXK_UP, WXK_UP, 'b'});
       },
       "sum_( a )^( b ) x"},
      {"Ctrl+T i, x, Up b, Shift+Tab Shift+Tab a",
       [](wxUIActionSimulator& sim) {
         sim.Char('t', wxMOD_CONTROL);
         keys(sim, {'i', 'x', WXK_UP, 'b'});
         shift_tab(sim);
         shift_tab(sim);
         sim.Char('a');
       },
       "int_( a )^( b ) x"},
      // A word: typed after a space (the word brings none of its own: LaTeX
      // and the window set "1if" touching), selected with Shift+Left, then
      // Style > Text.
      {"x=1 if, Shift+Left twice, Style > Text",
       [](wxUIActionSimulator& sim) {
         sim.Text("x=1 if");
         sim.Char(WXK_LEFT, wxMOD_SHIFT);
         sim.Char(WXK_LEFT, wxMOD_SHIFT);
         menu(qv::ID_STYLE_TEXT);
       },
       "{x}={1}\\hspace{0.33em}\\textrm{if}", true},
      // A piecewise function: the left brace alone (Fences C), a matrix of
      // two columns and two rows whose columns line up on the left (Add
      // Matrix, Ctrl+Shift+M), then the cells down the columns.
      {"piecewise f(x)",
       [](wxUIActionSimulator& sim) {
         sim.Text("f(x)=");
         vane(sim, '1', 'c');
         bool done = false;
         when_dialog_shows([&done](qvwx::DialogView& v) {
           done = true;
           EXPECT_TRUE(type(v.root(), qv::dlg::kMatrixColumnsId, "2"));
           EXPECT_TRUE(type(v.root(), qv::dlg::kMatrixRowsId, "2"));
           // The first Align picture ("Left") clicked, as the toolkit tells
           // it (without a window manager nothing keeps the dialog above the
           // main window for the pointer).
           if (wxWindow* left = v.root()->existing(qv::dlg::kMatrixColumnAlign0Id)) {
             wxMouseEvent press(wxEVT_LEFT_DOWN);
             press.SetPosition(wxPoint(left->GetClientSize().x / 2, left->GetClientSize().y / 2));
             press.SetEventObject(left);
             left->GetEventHandler()->ProcessEvent(press);
           }
           const auto& m = static_cast<qv::dlg::MatrixDialog&>(v.model());
           EXPECT_TRUE(pump_until([&m] { return m.settings().column_alignment == 0; })) << "not aligned left";
           click(v.root(), qv::IDOK);
         });
         sim.Char('m', wxMOD_CONTROL | wxMOD_SHIFT);
         EXPECT_TRUE(pump_until([&done] { return done; })) << "no Matrix dialog";
         drain_events();
         aim_at_view(sim);
         sim.Text("x");
         sim.Char(WXK_TAB);
         sim.Text("-x");
         sim.Char(WXK_TAB);
         sim.Text("x");
         sim.Char('k', wxMOD_CONTROL);
         sim.Char('.');
         sim.Text("0");
         sim.Char(WXK_TAB);
         sim.Text("x<0");
       },
       "{f}({x})=\\left\\{{\\begin{array}{ll}{x}&{{x}\\geq{0}}\\\\{-{x}}&{x<0}\\end{array}}\\right.", true},
      // Ctrl+\\ gives the bars of Ctrl+< (which wants a key a US keyboard
      // lacks).
      {"Ctrl+\\ x", [](wxUIActionSimulator& sim) { sim.Char('\\', wxMOD_CONTROL); sim.Char('x'); }, "\\left|{x}\\right|",
       true},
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
    auto made = [&] { return g.latex ? document_latex(doc) : document_asciimath(doc); };
    pump_until([&] { return made() == g.made; });
    EXPECT_EQ(made(), g.made) << g.what;
  }

  // Style > Text without a selection changes nothing and says why.
  ASSERT_NE(theApp().NewDocument(), nullptr);
  aim_at_view(sim);
  sim.Text("if");
  ASSERT_TRUE(pump_until([] { return document_asciimath(*active_doc()->core) == "i f"; }));
  host.messages.clear();
  menu(qv::ID_STYLE_TEXT);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind("Please select a part before you apply this command.", 0), 0u)
      << host.messages[0].text;
  EXPECT_EQ(document_asciimath(*active_doc()->core), "i f");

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

// A group opened with the Vane key shows its items' letters on their
// yellow, and an empty cell, which holds no item, none: Fences I, J, L
// and M, Fractions 6, Matrices C, D and E are empty.
TEST_F(Readme, VaneGroupsLetterTheirItemsOnly) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  drain_events();
  wxUIActionSimulator sim;
  qvpal::CToolPalette* pal = qvpal::TemplateBar()->palette();
  qvpal::CToolPopup* popup = pal->popup();
  const auto yellow_in = [](const wxImage& im, const qv::Rect& r) {
    for (int y = std::max(0, r.top); y < std::min(im.GetHeight(), r.bottom); ++y)
      for (int x = std::max(0, r.left); x < std::min(im.GetWidth(), r.right); ++x)
        if (im.GetRed(x, y) == 255 && im.GetGreen(x, y) == 222 && im.GetBlue(x, y) == 0) return true;
    return false;
  };
  const struct {
    char key;
    int group;
    std::vector<int> empty;
  } groups[] = {{'1', kPaletteFence, {18, 19, 21, 22}}, {'2', kPaletteFraction, {5}}, {'d', kPaletteMatrix, {12, 13, 14}}};
  for (const auto& g : groups) {
    const qv::PaletteGroup* pg = qv::palette_group(qv::kTemplatePaletteKind, g.group);
    ASSERT_NE(pg, nullptr);
    const qv::ItemGrid grid = qv::MakeItemGrid(pg->grid_w, pg->grid_h, pal->zoom());
    const std::vector<qv::KeyLetterCell> cells = qv::PopupKeyLetters(grid, pal->zoom());
    std::vector<int> empty;
    for (const qv::KeyLetterCell& c : cells)
      if (!qv::IsListedItem(qv::kTemplatePaletteKind, g.group, c.item)) empty.push_back(c.item);
    EXPECT_EQ(empty, g.empty) << g.key;
    aim_at_view(sim);
    sim.KeyDown(WXK_MENU);
    sim.Char(g.key);
    // Every item's letter on the screen.
    wxImage shown;
    const bool lettered = pump_until([&] {
      if (!popup->IsShownOnScreen() || pal->machine().active() != g.group) return false;
      shown = screen_image(popup->GetScreenRect());
      if (!shown.IsOk()) return false;
      for (const qv::KeyLetterCell& c : cells)
        if (qv::IsListedItem(qv::kTemplatePaletteKind, g.group, c.item) && !yellow_in(shown, c.rect)) return false;
      return true;
    });
    screenshot(std::string("readme-vane-group-") + g.key, popup->GetScreenRect().Inflate(4));
    EXPECT_TRUE(lettered) << g.key << ": an item without its letter";
    for (int item : g.empty)
      for (const qv::KeyLetterCell& c : cells)
        if (c.item == item) {
          EXPECT_FALSE(yellow_in(shown, c.rect)) << g.key << ": a letter on empty cell " << c.letter;
        }
    sim.KeyUp(WXK_MENU);
    drain_events();
    sim.Char(WXK_LEFT);  // closes the group
    EXPECT_TRUE(pump_until([&] { return !popup->IsShown(); }));
  }
  EXPECT_EQ(active_doc()->core->action_mgr.undo_count, 0);
}

}  // namespace
