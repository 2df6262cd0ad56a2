// The first equation of the README, typed as its steps say: the keys give
// the quadratic formula, and Save Copy As writes it as PNG and PDF files
// that carry the equation back. The window with the formula is kept as the
// README's picture (build/test-artifacts/app/readme-window.png).
#include "app_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "convert/qvf/mlconvert.h"
#include "core/qvfwriter.h"
#include "document/commands.h"
#include "document/doc.h"
#include "platform/userdata.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>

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

constexpr const char* kQuadratic = "{x}{=}\\frac{{-}{b}\\pm\\sqrt{{b}^{2}{-}{4}{ac}}}{2a}";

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

}  // namespace
