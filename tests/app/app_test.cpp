// The program under the X virtual frame buffer: typing with undo and redo
// through real key events, saving with Ctrl+S, the picture against the
// developer tool's rendering, the question at closing, a second start on
// the saved file, and the program's own start with a file and with "/reg".
#include "app_helpers.h"
#include "tests/document/document_helpers.h"

#include "app/app.h"
#include "app/docview.h"
#include "app/frames.h"
#include "app/viewwindow.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/view.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace at;

// The same keys through the toolkit-free view on a window that draws
// nowhere; the QVF text of the result.
std::string headless_script_result() {
  dt::FakeWindow window;
  struct NoCommands : qv::CommandTarget {
    CQuillvaneDoc* doc;
    bool update(int id, qv::CmdUI& ui) override { return doc->update(id, ui); }
    bool run(int id) override { return doc->run(id); }
  } commands;
  CQuillvaneDoc doc;
  commands.doc = &doc;
  CQuillvaneView view(&doc, &window, &commands);
  view.OnCreate();
  view.OnInitialUpdate();
  doc.OnNewDocument();
  auto key = [&](int vk, int ch, bool shift = false, bool ctrl = false) {
    key_state k;
    k.shift = shift, k.ctrl = ctrl;
    if (!view.OnKeyDown(vk, k) && ch >= 0) view.OnChar(ch, k);
  };
  key('X', 'x');
  key(VK_OEM_PLUS, '+', true);
  key('1', '1');
  key(VK_RETURN, 13);
  key('Y', 'y');
  key('Z', 26, false, true);
  key('Z', 26, false, true);
  key('Z', 26, true, true);
  mystring text;
  ceqn_export_mgr::write_document(&doc, text);
  return text.str();
}

TEST_F(Skeleton, TypesUndoesSavesClosesAndStartsAgain) {
  // A file of an empty equation, as a new document writes it, opens under
  // its name (an empty file holds no equation and is refused).
  const std::string file = dir() + "/typed.qvf";
  write_new_equation(file);
  const std::string blank = read_all(file);
  ASSERT_TRUE(theApp().Start({file}));
  CMainFrame* frame = theApp().main_frame;
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), "Quillvane Sorrel v8.32");
  // Under a window manager the frame's size can change after the first
  // paint, once the manager's frame is known: the place is read once it has
  // come, and fails the test only when it never does.
  pump_until([frame] { return frame->GetRect() == wxRect(1, 1, 999, 699); });
  EXPECT_EQ(frame->GetRect(), wxRect(1, 1, 999, 699));
  ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), 1u);

  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("x+1");
  sim.Char(WXK_RETURN);
  sim.Text("y");
  pump_until([] { return active_doc()->core->action_mgr.undo_count == 3; });
  EXPECT_EQ(active_doc()->core->action_mgr.undo_count, 3);
  sim.Char('z', wxMOD_CONTROL);
  sim.Char('z', wxMOD_CONTROL);
  sim.Char('z', wxMOD_CONTROL | wxMOD_SHIFT);
  CQuillvaneDoc* core = active_doc()->core.get();
  pump_until([core] { return core->action_mgr.undo_count == 2 && core->action_mgr.redo_count == 1; });
  EXPECT_EQ(core->action_mgr.undo_count, 2);
  EXPECT_EQ(core->action_mgr.redo_count, 1);

  // Key to paint: from the key event reaching the view to the end of the
  // paint that shows its result.
  std::vector<double> key_to_paint;
  for (int i = 0; i < 8; ++i) {
    qvapp::ViewWindow* w = active_window();
    w->key_to_paint_ms = -1;
    sim.Char(i % 2 ? WXK_LEFT : WXK_RIGHT);
    pump_until([&] { return w->key_to_paint_ms >= 0; });
    if (w->key_to_paint_ms >= 0) key_to_paint.push_back(w->key_to_paint_ms);
  }
  ASSERT_FALSE(key_to_paint.empty());
  std::sort(key_to_paint.begin(), key_to_paint.end());
  std::fprintf(stderr, "key to paint under Xvfb: median %.1f ms, max %.1f ms\n",
               key_to_paint[key_to_paint.size() / 2], key_to_paint.back());

  // Tab moves the caret and leaves the keyboard with the view.
  // (Once the view has painted what the key did, the key has been handled.)
  active_window()->key_to_paint_ms = -1;
  sim.Char(WXK_TAB);
  pump_until([] { return active_window()->key_to_paint_ms >= 0; });
  drain_events();
  EXPECT_EQ(wxWindow::FindFocus(), active_window());

  // Ctrl+S saves to the file of the command line.
  sim.Char('s', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return read_all(file) != blank; }));
  EXPECT_FALSE(core->IsModified());
  const std::string saved = read_all(file);
  EXPECT_EQ(without_date(saved), without_date(headless_script_result()));

  // The picture, outside the caret, is the developer tool's rendering.
  qvapp::ViewWindow* w = active_window();
  core->caret_drawn = 0;
  w->compose();
  const qv::ImageCanvas* pic = w->picture();
  ASSERT_NE(pic, nullptr);
  const std::string rendered = dir() + "/render.png";
  const std::string cmd = std::string(QVTOOL_BIN) + " render " + file + " " + rendered + " --guides --rate " +
                          std::to_string(core->view_rate) + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage ref;
  ASSERT_TRUE(ref.LoadFile(wxString::FromUTF8(rendered), wxBITMAP_TYPE_PNG));
  // The tool draws the equation inside its bounds and margins; the view
  // draws the root at the scroll position, its margins in.
  myrect box, ext;
  core->get_equation_bounds(&box, &ext);
  auto margin = [&](int index) {
    return std::max(0, static_cast<int>(core->length_to_view(core->get_spacing(index), core->full_size_points())));
  };
  const int ref_x = margin(57) - std::min(box.left, ext.left);
  const int ref_y = margin(59) - std::min(box.top, ext.top);
  const CQuillvaneView::Margins vm = w->view()->margins();
  const int view_x = vm.left - core->scroll_pos.x + core->root->box.left;
  const int view_y = vm.top - core->scroll_pos.y + core->root->box.top;
  int compared = 0, differ = 0;
  for (int y = 0; y < ref.GetHeight(); ++y)
    for (int x = 0; x < ref.GetWidth(); ++x) {
      const int vx = x - ref_x + view_x, vy = y - ref_y + view_y;
      if (vx < 0 || vy < 0 || vx >= pic->width() || vy >= pic->height()) continue;
      ++compared;
      differ += RGB(ref.GetRed(x, y), ref.GetGreen(x, y), ref.GetBlue(x, y)) != pic->GetPixel(vx, vy);
    }
  EXPECT_GT(compared, ref.GetWidth() * ref.GetHeight() / 2);
  EXPECT_EQ(differ, 0);

  // A screenshot of the main window.
  {
    paint_pending();
    wxScreenDC screen;
    const wxRect fr = frame->GetScreenRect();
    wxBitmap shot(fr.width, fr.height);
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, fr.width, fr.height, &screen, fr.x, fr.y);
    mem.SelectObject(wxNullBitmap);
    EXPECT_TRUE(shot.SaveFile(wxString::FromUTF8(out_dir() + "/screenshot.png"), wxBITMAP_TYPE_PNG));
  }

  // Closing with changes asks; Cancel keeps the window.
  aim_at_view(sim);
  sim.Text("z");
  pump_until([core] { return core->IsModified(); });
  ASSERT_TRUE(core->IsModified());
  host.answers = {qv::IDCANCEL};
  host.messages.clear();
  frame->Close();
  pump_until([&] { return !host.messages.empty(); });
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("Save changes"), std::string::npos);
  EXPECT_EQ(theApp().main_frame, frame);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), 1u);

  // A moved window comes back where it was at the next start, which opens
  // the saved file unchanged.
  frame->Move(40, 60);
  pump_until([frame] { return frame->GetRect().GetPosition() == wxPoint(40, 60); });
  drain_events();
  theApp().Shutdown();
  drain_events();
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  pump_until([] { return theApp().main_frame->GetRect().GetPosition() == wxPoint(40, 60); });
  EXPECT_EQ(theApp().main_frame->GetRect().GetPosition(), wxPoint(40, 60));
  mystring again;
  ceqn_export_mgr::write_document(active_doc()->core.get(), again);
  EXPECT_EQ(without_date(again.str()), without_date(saved));
  EXPECT_FALSE(active_doc()->core->IsModified());
  EXPECT_EQ(active_doc()->core->path_name, file);

  // File Open: an open file is refused; a name without an extension gets
  // the filter's; a file nothing reads is reported with the reader's reason
  // and leaves the window as it was.
  fs::copy_file(file, dir() + "/other.qvf");
  std::string chosen;
  theApp().open_dialog_override = [&](std::string& path, int& filter) {
    path = chosen;
    filter = 1;
    return true;
  };
  host.messages.clear();
  chosen = file;
  theApp().run(qv::ID_FILE_OPEN);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "File aready opened!");
  chosen = dir() + "/other";
  theApp().run(qv::ID_FILE_OPEN);
  pump_until([] { return theApp().doc_manager->AllDocuments().size() == 2; });
  drain_events();
  ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), 2u);
  EXPECT_EQ(active_doc()->core->path_name, dir() + "/other.qvf");
  std::ofstream(dir() + "/junk.qvf") << "not an equation";
  chosen = dir() + "/junk.qvf";
  host.messages.clear();
  theApp().run(qv::ID_FILE_OPEN);
  pump_until([&] { return !host.messages.empty(); });
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  // The message names the file and the type it was read as.
  EXPECT_EQ(host.messages[0].text, dir() + "/junk.qvf\n\nDoes not Support this file format!\n\nThe text ends before its "
                                            "equation does (error 4 at byte 15).\n\nRead as \"Quillvane file (*.qvf)\".");
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), 2u);
  EXPECT_EQ(active_doc()->core->path_name, dir() + "/other.qvf");
  theApp().open_dialog_override = nullptr;
  // The recent files: the last opened first.
  ASSERT_GE(theApp().recent_files.files().size(), 2u);
  EXPECT_EQ(theApp().recent_files.files()[0], dir() + "/other.qvf");
}

TEST_F(Skeleton, AFirstStartShowsOneEquationWithABlinkingCaret) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  CMainFrame* frame = theApp().main_frame;
  EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), "Quillvane Sorrel v8.32");
  // The first start's place and size, once they have come: under a window
  // manager the frame's size changes after the first paint, when the
  // manager's frame becomes known.
  pump_until([frame] { return frame->GetRect() == wxRect(1, 1, 999, 699); });
  EXPECT_EQ(frame->GetRect(), wxRect(1, 1, 999, 699));
  const auto docs = theApp().doc_manager->AllDocuments();
  ASSERT_EQ(docs.size(), 1u);
  // New documents are numbered (the number runs on through the process).
  EXPECT_EQ(std::string(docs[0]->GetTitle().utf8_str()).rfind("Equation-", 0), 0u);
  EXPECT_TRUE(docs[0]->core->path_name.empty());
  // The caret goes on and off while the view has the keyboard (at the blink
  // time; a busy machine only makes it later).
  wxUIActionSimulator sim;
  aim_at_view(sim);
  CQuillvaneDoc* core = docs[0]->core.get();
  int changes = 0;
  uint8_t last = core->caret_drawn;
  pump_until(
      [&] {
        if (core->caret_drawn != last) ++changes, last = core->caret_drawn;
        return changes >= 2;
      });
  EXPECT_GE(changes, 2);
}

TEST(Program, StartsWithAFileAndEndsAtOnceForSlashReg) {
  const std::string d = out_dir() + "/program";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string env =
      "XDG_CONFIG_HOME=" + d + " QUILLVANE_REPORT_STARTUP=libraries QUILLVANE_EXIT_AFTER_FIRST_PAINT=1 ";
  const std::string log = d + "/log.txt";
  std::ofstream(d + "/eq.qvf", std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{}}";
  // The tip of the day would wait for a user at the start.
  qv::IniProfileStore(d + "/quillvane/settings.ini").write_int(qv::kAppSection, "StartUp", 1);
  const int started = std::system((env + QUILLVANE_BIN + " " + d + "/eq.qvf 2> " + log).c_str());
  EXPECT_EQ(started, 0);
  const std::string text = read_all(log);
  EXPECT_NE(text.find("start to first paint"), std::string::npos) << text;
  EXPECT_NE(text.find("shared libraries mapped at first paint"), std::string::npos) << text;
  // The speech engine, the update check's libcurl, the XML parser (with its
  // own libcurl and TLS stack) and the PDF and GIF writers' libraries load
  // when first needed, not at the start; the toolkit's OpenGL set-up (the GL
  // driver) not at all.
  for (const char* later :
       {"libespeak-ng", "libcurl.so", "libxerces-c", "quillvane-xml", "libcurl-gnutls", "libgnutls", "libGL", "libhpdf",
        "libgif"})
    EXPECT_EQ(text.find(later), std::string::npos) << later << " at the start:\n" << text;
  // Nothing else: no toolkit debug lines (a box asking for its place on the
  // screen before its window is shown) and no warnings.
  EXPECT_EQ(text.find("Debug:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Gtk-"), std::string::npos) << text;
  std::fprintf(stderr, "%s", text.substr(text.find("quillvane:")).c_str());
  // "/reg" ends the run without a window (and without a display).
  EXPECT_EQ(std::system((std::string("DISPLAY= ") + QUILLVANE_BIN + " /reg").c_str()), 0);
}

// The floating windows come after the main window's first drawing: a window
// closed at that drawing, before they came, keeps the stored layout as it
// was, floating bars and hidden windows included.
// The main window's first drawing shows the equation: its bars are in their
// stored layout before it is shown, and nothing holds the equation back
// until the window is placed (a window drawn first and laid out or released
// after is drawn again, and the equation waits for that second drawing).
TEST(Program, TheWindowsFirstDrawingShowsTheEquation) {
  const std::string d = out_dir() + "/program-first-drawing";
  fs::remove_all(d);
  fs::create_directories(d);
  {
    qv::IniProfileStore store(d + "/quillvane/settings.ini");
    store.write_int(qv::kAppSection, "StartUp", 1);
    // A docked palette stored hidden: the stored layout differs from the
    // one the bars are made in.
    store.write_int(qv::kAppSection, "TShow", 0);
  }
  const std::string env = "XDG_CONFIG_HOME=" + d + " QUILLVANE_REPORT_STARTUP=1 QUILLVANE_EXIT_AFTER_FIRST_PAINT=1 ";
  ASSERT_EQ(std::system((env + QUILLVANE_BIN + " 2> " + d + "/log.txt").c_str()), 0) << read_all(d + "/log.txt");
  const std::string log = read_all(d + "/log.txt");
  const std::string line = "frames the main window drew before its first equation: ";
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  long long frames = -1;
  ASSERT_EQ(std::sscanf(log.c_str() + at + line.size(), "%lld", &frames), 1) << log;
  EXPECT_EQ(frames, 0) << log;
}

TEST(Program, ClosedAtItsFirstDrawingKeepsTheStoredLayout) {
  const std::string d = out_dir() + "/program-layout";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string ini = d + "/quillvane/settings.ini";
  {
    qv::IniProfileStore store(ini);
    store.write_int(qv::kAppSection, "StartUp", 1);
    store.write_int(qv::kAppSection, "SymbolFloating", 1);
    store.write_int(qv::kAppSection, "Srx", 420);
    store.write_int(qv::kAppSection, "Sry", 330);
    store.write_int(qv::kAppSection, "CShow", 0);
    store.write_int(qv::kAppSection, "TLx", 700);
    store.write_int(qv::kAppSection, "TLy", 90);
  }
  const std::string env = "XDG_CONFIG_HOME=" + d + " QUILLVANE_EXIT_AFTER_FIRST_PAINT=1 ";
  ASSERT_EQ(std::system((env + QUILLVANE_BIN + " 2> " + d + "/log.txt").c_str()), 0) << read_all(d + "/log.txt");
  qv::IniProfileStore store(ini);
  for (const auto& [key, value] :
       std::vector<std::pair<const char*, int>>{{"SymbolFloating", 1}, {"Srx", 420}, {"Sry", 330}, {"CShow", 0}, {"TLx", 700}, {"TLy", 90}})
    EXPECT_EQ(store.get_int(qv::kAppSection, key, -1), value) << key;
  // The run did end normally: it wrote the window's placement.
  EXPECT_NE(store.get_string("window size", "rect"), "");
}

}  // namespace
