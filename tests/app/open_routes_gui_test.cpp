// Every format the program writes opens by the ways the desktop hands a
// file to the program: the command line, the recent-file list and a file
// dropped on the main window. Each reaches the document's open handler,
// which reads the file by its endings.
#include "app_helpers.h"

#include "app/frames.h"
#include "app/ids.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/filetypes.h"
#include "export/eps.h"
#include "platform/impexp.h"

#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace at;

const char* const kEquation =
    "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}}";

// One file of each format, as the program writes it.
struct Written {
  std::string ending;
  int save_type;  // the writer; 0: EPS, or a copy of the file of `copy_of`
  const char* copy_of = nullptr;
  bool html_page = false;
};

const Written kFiles[] = {
    {"qvf", qv::kSaveNative},   {"wmf", qv::kSaveMetafile}, {"emf", 0, "wmf"},          {"eps", 0},
    {"pdf", qv::kSavePdf},      {"bmp", qv::kSaveBmp},      {"jpg", qv::kSaveJpeg},     {"gif", qv::kSaveGif},
    {"png", qv::kSavePng},      {"svg", qv::kSaveSvg},      {"mml", qv::kSaveMathml},   {"xml", qv::kSaveMathml},
    {"html", qv::kSaveMathml, nullptr, true},               {"tex", qv::kSaveAmsLatex}, {"txt", qv::kSaveAsciimath},
    {"amath", qv::kSaveAsciimath},                          {"mathtxt", qv::kSaveSpeech},
};

std::string content_of(CQuillvaneDoc& d) {
  mystring text;
  ceqn_export_mgr::write_document(&d, text);
  const std::string s = text.str();
  const size_t at = s.find("\\CONTENT");
  return at == std::string::npos ? s : s.substr(at);
}

class OpenRoutes : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    ImpExpOptionValues saved = qv::impexp_options().GetOptionValues();
    CQuillvaneDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.LoadQvfStream(kEquation, std::strlen(kEquation)));
    written_ = content_of(doc);
    for (const Written& w : kFiles) {
      const std::string path = file(w.ending);
      ImpExpOptionValues v = saved;
      // The text formats carry the equation's own data.
      v.MathMLExpQVFAnno = v.LaTeXExpQVFAnno = 1;
      v.MathMLExpHTMLHeader = w.html_page ? 1 : 0;
      qv::impexp_options().SetOptionValues(v);
      if (w.copy_of) {
        fs::copy_file(file(w.copy_of), path, fs::copy_options::overwrite_existing);
      } else if (w.save_type) {
        ASSERT_TRUE(doc.SaveByType(w.save_type, path)) << w.ending;
      } else {
        std::string eps, body;
        ASSERT_TRUE(WriteEps(&doc, eps, body));
        std::ofstream(path, std::ios::binary) << eps;
      }
      // What the document's open handler reads from it.
      CQuillvaneDoc back;
      back.OnNewDocument();
      ASSERT_TRUE(back.OnOpenDocument(path)) << w.ending;
      expected_[path] = content_of(back);
    }
    qv::impexp_options().SetOptionValues(saved);
    // The formats that carry the equation give it back whole.
    for (const char* carried : {"qvf", "wmf", "emf", "eps", "pdf", "bmp", "jpg", "gif", "png", "svg", "mml", "xml",
                                "html", "tex"})
      EXPECT_EQ(expected_[file(carried)], written_) << carried;
    host.messages.clear();
  }

  std::string file(const std::string& ending) const { return dir() + "/eq." + ending; }

  // The active document holds the file, and what the open handler read.
  void expect_opened(const std::string& path) {
    ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == path; })) << path;
    EXPECT_EQ(at::content_of(active_doc()), expected_[path]) << path;
    EXPECT_TRUE(host.messages.empty()) << path << ": " << host.messages.front().text;
    host.messages.clear();
  }

  std::string written_;
  std::map<std::string, std::string> expected_;
};

TEST_F(OpenRoutes, EveryFormatOpensFromTheCommandLine) {
  for (const Written& w : kFiles) {
    const std::string path = file(w.ending);
    ASSERT_TRUE(theApp().Start({path})) << path;
    expect_opened(path);
    EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), 1u) << path;
    theApp().Shutdown();
    drain_events();
  }
}

TEST_F(OpenRoutes, EveryFormatOpensFromTheRecentFiles) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  for (const Written& w : kFiles) {
    const std::string path = file(w.ending);
    theApp().AddRecentFile(path);
    // The first entry of the File menu's recent files, as a click sends it.
    wxCommandEvent click(wxEVT_MENU, qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1));
    theApp().main_frame->GetEventHandler()->ProcessEvent(click);
    expect_opened(path);
    // The entry stays.
    ASSERT_FALSE(theApp().recent_files.files().empty());
    EXPECT_EQ(theApp().recent_files.files()[0], path);
  }
}

// A window of the test from which a drag of files starts with the real
// pointer: the left button pressed over it starts the drag, and a timer
// moves the pointer to the target and lets the button go while the drag
// runs.
class FileDragSource : public wxFrame {
 public:
  FileDragSource() : wxFrame(nullptr, wxID_ANY, "drag source", wxPoint(1100, 850), wxSize(80, 80)) {
    panel_ = new wxPanel(this);
    panel_->Bind(wxEVT_LEFT_DOWN, &FileDragSource::OnDown, this);
    timer_.Bind(wxEVT_TIMER, &FileDragSource::OnStep, this);
  }
  // Drags `paths` onto the screen point `to`; whether the drop was taken.
  bool Drag(const std::vector<std::string>& paths, wxPoint to) {
    paths_ = paths;
    to_ = to;
    done_ = false;
    result_ = wxDragNone;
    const wxRect r = panel_->GetScreenRect();
    const wxPoint centre(r.x + r.width / 2, r.y + r.height / 2);
    sim_.MouseMove(centre);
    pump_until([centre] { return wxGetMouseState().GetPosition() == centre; });
    drain_events();
    sim_.MouseDown();
    pump_until([this] { return done_; });
    return result_ == wxDragCopy;
  }

 private:
  void OnDown(wxMouseEvent&) {
    wxFileDataObject data;
    for (const std::string& p : paths_) data.AddFile(wxString::FromUTF8(p));
    wxDropSource source(data, panel_);
    step_ = 0;
    timer_.Start(30);
    result_ = source.DoDragDrop(wxDrag_CopyOnly);
    timer_.Stop();
    done_ = true;
  }
  // The pointer goes to the target in a few moves, then the button is
  // released there.
  void OnStep(wxTimerEvent&) {
    constexpr int kMoves = 8;
    const wxPoint from = panel_->GetScreenRect().GetPosition() + wxPoint(40, 40);
    if (step_ < kMoves) {
      ++step_;
      sim_.MouseMove(from + (to_ - from) * step_ / kMoves);
    } else if (step_ == kMoves) {
      ++step_;
      sim_.MouseUp();
    }
  }

  wxPanel* panel_;
  wxTimer timer_;
  wxUIActionSimulator sim_;
  std::vector<std::string> paths_;
  wxPoint to_;
  int step_ = 0;
  bool done_ = false;
  wxDragResult result_ = wxDragNone;
};

TEST_F(OpenRoutes, EveryFormatOpensWhenDroppedOnTheMainWindow) {
  // A drag between two windows of one process under a bare X server loses
  // the release now and then, and the drag then never ends: the run waits
  // for it forever. Until the drag is driven without that race, the test
  // runs only when asked for.
  if (!std::getenv("QV_TEST_DROPS")) GTEST_SKIP() << "set QV_TEST_DROPS=1 to drag files with the real pointer";
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  auto* source = new FileDragSource;
  source->Show();
  ASSERT_TRUE(pump_until([source] { return source->IsShownOnScreen(); }));
  drain_events();
  // The status bar's first pane: the main window, outside the equation.
  const wxRect bar = theApp().main_frame->GetStatusBar()->GetScreenRect();
  const wxPoint target(bar.x + 20, bar.y + bar.height / 2);
  for (const Written& w : kFiles) {
    const std::string path = file(w.ending);
    ASSERT_TRUE(source->Drag({path}, target)) << path;
    expect_opened(path);
  }
  // A file dropped on an equation is not pasted into it: it opens as it
  // does anywhere else on the window.
  CMyDocument* last = active_doc();
  const std::string shown = at::content_of(last);
  const std::string another = dir() + "/another.png";
  fs::copy_file(file("png"), another);
  expected_[another] = expected_[file("png")];
  const wxRect view = active_window()->GetScreenRect();
  source->Drag({another}, view.GetPosition() + wxPoint(view.width / 2, view.height / 2));
  expect_opened(another);
  EXPECT_EQ(at::content_of(last), shown);
  source->Destroy();
}

}  // namespace
