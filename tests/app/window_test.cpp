// The program under a window manager, as a user meets it: typing right after
// start, New and Open, a missing file, scrolling after the window changes
// size, the window's place from one run to the next, the cost of the caret
// blink, closing with several changed documents, and the save of a view
// left for another one or for another program.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/filedialogs.h"
#include "app/filenames.h"
#include "app/frames.h"
#include "app/ids.h"
#include "app/mainbars.h"
#include "app/wxhost.h"
#include "document/barlayout.h"
#include "document/commands.h"
#include "document/doc.h"
#include "document/filetypes.h"
#include "document/render.h"
#include "document/view.h"
#include "platform/imagecanvas.h"
#include "platform/appsettings.h"
#include "platform/numfmt.h"
#include "platform/profile.h"
#include "tests/as_user.h"
#include "tests/read_all.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace at;

bool has_text(CMyDocument* d, const std::string& run) {
  return d && content_of(d).find("\\C(" + run + ")") != std::string::npos;
}

// Starts the program and types "a" into its new document, as the tests of
// the file dialogs begin.
void start_with_an_equation(wxUIActionSimulator& sim) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Text("a");
  ASSERT_TRUE(pump_until([] { return has_text(active_doc(), "a"); }));
}

class Window : public UnderWindowManager {};

// Keys typed without a click reach the equation of the newest window: after
// start, after Ctrl+N and after File Open.
TEST_F(Window, TypedKeysArriveAfterStartNewAndOpen) {
  const std::string file = dir() + "/saved.qvf";
  std::ofstream(file, std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)}}";
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Text("abc");
  EXPECT_TRUE(pump_until([] { return has_text(active_doc(), "abc"); })) << content_of(active_doc());

  CMyDocument* first = active_doc();
  sim.Char('n', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc() != first && active_window()->paint_count > 0; }));
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Text("de");
  EXPECT_TRUE(pump_until([] { return has_text(active_doc(), "de"); })) << content_of(active_doc());
  EXPECT_TRUE(has_text(first, "abc"));

  CMyDocument* second = active_doc();
  theApp().open_dialog_override = [&](std::string& path, int& filter) {
    path = file;
    filter = 1;
    return true;
  };
  sim.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc() != second && active_window()->paint_count > 0; }));
  theApp().open_dialog_override = nullptr;
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Char(WXK_END);
  sim.Text("f");
  EXPECT_TRUE(pump_until([] { return has_text(active_doc(), "xf"); })) << content_of(active_doc());
  EXPECT_TRUE(has_text(second, "de"));
  screenshot("wm-typed-after-open");
}

// A click on a document's window where its view does not cover it (at the
// start, before the view is laid out to fill the window, a click lands
// there) leaves the keyboard with the equation: what is typed next arrives.
TEST_F(Window, AClickBesideTheViewLeavesTheKeyboardWithTheEquation) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  ASSERT_TRUE(pump_until(keys_reach_view));
  wxWindow* frame = active_doc()->GetFirstView()->GetFrame();
  ASSERT_NE(frame, nullptr);
  // What the view stands in, the frame's child, over the left half of the
  // frame only, as before the layout; a click on the right half lands on
  // the frame.
  wxWindow* holder = active_window();
  while (holder->GetParent() && holder->GetParent() != frame) holder = holder->GetParent();
  ASSERT_EQ(holder->GetParent(), frame);
  const wxSize size = frame->GetClientSize();
  holder->SetSize(0, 0, size.x / 2, size.y);
  drain_events();
  const wxPoint beside = frame->ClientToScreen(wxPoint(size.x * 3 / 4, size.y / 2));
  sim.MouseMove(beside);
  ASSERT_TRUE(pump_until([&] { return wxGetMouseState().GetPosition() == beside; }));
  ASSERT_EQ(wxFindWindowAtPoint(beside), frame);
  sim.MouseClick();
  drain_events();
  sim.Text("ab");
  EXPECT_TRUE(pump_until([] { return has_text(active_doc(), "ab"); })) << content_of(active_doc());
  EXPECT_TRUE(keys_reach_view());
}

// A file that is not there, named on the command line or in the recent
// files, is reported and not created; its recent entry goes.
TEST_F(Window, AMissingFileGivesTheErrorAndCreatesNothing) {
  const std::string missing = dir() + "/missing.qvf";
  ASSERT_TRUE(theApp().Start({missing}));
  ASSERT_TRUE(window_painted());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(missing), std::string::npos) << host.messages[0].text;
  EXPECT_FALSE(fs::exists(missing));
  ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), 1u);
  EXPECT_TRUE(active_doc()->core->path_name.empty());
  for (const std::string& f : theApp().recent_files.files()) EXPECT_NE(f, missing);

  const std::string gone = dir() + "/gone.qvf";
  std::ofstream(gone, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(g)}}";
  ASSERT_NE(theApp().OpenDocumentFile(gone), nullptr);
  ASSERT_FALSE(theApp().recent_files.files().empty());
  ASSERT_EQ(theApp().recent_files.files()[0], gone);
  // Closed, deleted, then chosen from the recent files.
  theApp().run(qv::ID_FILE_CLOSE);
  ASSERT_TRUE(pump_until([] { return theApp().doc_manager->AllDocuments().size() == 1; }));
  fs::remove(gone);
  host.messages.clear();
  const size_t docs = theApp().doc_manager->AllDocuments().size();
  theApp().run(qv::ID_FILE_MRU_FILE1);
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(gone), std::string::npos);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), docs);
  for (const std::string& f : theApp().recent_files.files()) EXPECT_NE(f, gone);
}

// A first start with several files opens each in a tab of its own, in
// order, and names every one that does not open in one message, without an
// empty document beside them; when none opens, the one message lists twelve
// and counts the rest, and an empty document is there to type into.
TEST_F(Window, AFirstStartWithSeveralFilesOpensEveryOne) {
  std::vector<std::string> files;
  for (const char* name : {"a", "b", "c"}) {
    files.push_back(dir() + "/" + name + ".qvf");
    std::ofstream(files.back(), std::ios::binary)
        << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(" << name << ")}}";
  }
  const std::string missing = dir() + "/missing.qvf";
  ASSERT_TRUE(theApp().Start({files[0], missing, files[1], files[2]}));
  ASSERT_TRUE(window_painted());
  drain_events();
  const std::vector<CMyDocument*> docs = theApp().doc_manager->AllDocuments();
  ASSERT_EQ(docs.size(), files.size());
  for (size_t i = 0; i < docs.size(); ++i) {
    EXPECT_EQ(docs[i]->core->path_name, files[i]);
    EXPECT_TRUE(has_text(docs[i], std::string(1, "abc"[i])));
  }
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(missing + ": No such file or directory"), std::string::npos)
      << host.messages[0].text;
  theApp().Shutdown();
  drain_events();

  host.messages.clear();
  std::vector<std::string> gone;
  for (int i = 0; i < 30; ++i) gone.push_back(dir() + "/gone-" + std::to_string(i) + ".qvf");
  ASSERT_TRUE(theApp().Start(gone));
  ASSERT_TRUE(window_painted());
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& text = host.messages[0].text;
  EXPECT_NE(text.find(gone[0] + ": "), std::string::npos) << text;
  EXPECT_NE(text.find(gone[11] + ": "), std::string::npos) << text;
  EXPECT_EQ(text.find(gone[12] + ": "), std::string::npos) << text;
  EXPECT_NE(text.find("and 18 more."), std::string::npos) << text;
  ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), 1u);
  EXPECT_TRUE(active_doc()->core->path_name.empty());
  for (const std::string& f : gone) EXPECT_FALSE(fs::exists(f));
}

// A start with more files than the tab strip has room for shows the last:
// its tab in the strip (which stayed at its first tabs), its equation with
// the keyboard.
TEST_F(Window, AStartWithMoreFilesThanTheTabStripHoldsShowsTheLast) {
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) {
    files.push_back(dir() + "/many-" + std::to_string(100 + i) + ".qvf");
    std::ofstream(files.back(), std::ios::binary)
        << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)}}";
  }
  ASSERT_TRUE(theApp().Start(files));
  ASSERT_TRUE(window_painted());
  ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), files.size());
  EXPECT_EQ(active_doc()->core->path_name, files.back());
  EXPECT_TRUE(pump_until(shown_tab_in_strip));
  EXPECT_TRUE(pump_until([] { return wxWindow::FindFocus() == active_window(); }));
  screenshot("start-with-many-files");
}

// The framework's switches are not taken for files: an OLE or DDE switch
// starts the program as it starts without one, a print switch opens its file.
TEST_F(Window, SwitchesAreNotOpenedAsFiles) {
  for (const char* sw : {"/Embedding", "-Automation", "/dde"}) {
    ASSERT_TRUE(theApp().Start({sw})) << sw;
    ASSERT_TRUE(window_painted()) << sw;
    EXPECT_TRUE(host.messages.empty()) << sw << ": " << (host.messages.empty() ? "" : host.messages[0].text);
    ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), 1u) << sw;
    EXPECT_TRUE(active_doc()->core->path_name.empty()) << sw;
    theApp().Shutdown();
    drain_events();
  }
  const std::string file = dir() + "/eq.qvf";
  std::ofstream(file, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(p)}}";
  ASSERT_TRUE(theApp().Start({"/p", file}));
  ASSERT_TRUE(window_painted());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(active_doc()->core->path_name, file);
  EXPECT_TRUE(has_text(active_doc(), "p"));
}

// The scroll bars follow every change of the window's size: shrunk, the
// bars appear at once; grown, the offset comes back within range so that the
// whole equation can be seen; a wheel notch scrolls the toolkit's lines.
TEST_F(Window, ScrollBarsFollowTheWindowSize) {
  // A tall, wide equation: twelve lines of text.
  std::string content = "\\M(0,0){";
  for (int i = 0; i < 12; ++i) content += "\\B{\\C(abcdefghijklmnopqrstuvwxyz" + std::to_string(i) + ")}";
  content += "}";
  const std::string file = dir() + "/tall.qvf";
  std::ofstream(file, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{" << content << "}";
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(window_painted());
  CMainFrame* frame = theApp().main_frame;
  qvapp::ViewWindow* w = active_window();
  CQuillvaneDoc* core = active_doc()->core.get();
  const CQuillvaneView::Margins m = w->view()->margins();
  const int need_w = core->root->box.width() + m.left + m.right;
  const int need_h = core->root->box.height() + m.top + m.bottom;
  // Scrollable when the range is more than the visible part.
  auto scrollable = [w](int orient) {
    return w->scroll_bars()->GetScrollRange(orient) > w->scroll_bars()->GetScrollThumb(orient);
  };
  // The window manager applies a size some time after it is asked (on a
  // busy machine, in more than one step): the frame has the size asked once
  // the view has it less the frame's own parts (borders, bars), which keep
  // theirs, and the view has taken it once its picture has the window's
  // client size. The view's outer size, not its client size: its scroll
  // bars come and go with the size.
  auto view_took_its_size = [&] {
    const wxSize c = w->GetClientSize();
    return core->view_rect.width() == std::max(c.x - m.left - m.right, 1) &&
           core->view_rect.height() == std::max(c.y - m.top - m.bottom, 1);
  };
  auto resize_frame_to = [&](const wxSize& size) {
    const wxSize chrome = frame->GetSize() - w->GetSize();
    frame->SetSize(size);
    pump_until([&] { return w->GetSize() == size - chrome && view_took_its_size(); });
    drain_events();
  };
  auto fits = [&] { return w->GetClientSize().GetWidth() >= need_w && w->GetClientSize().GetHeight() >= need_h; };
  auto grow = [&] { resize_frame_to(frame->GetSize() - w->GetClientSize() + wxSize(need_w + 20, need_h + 20)); };

  grow();
  ASSERT_GE(w->GetClientSize().GetHeight(), need_h) << "the screen is too small for the test";
  EXPECT_FALSE(scrollable(wxVERTICAL));

  // Shrunk: the bars are there without a caret move.
  resize_frame_to(wxSize(500, 300));
  screenshot("wm-scroll-shrunk");
  EXPECT_TRUE(scrollable(wxVERTICAL));
  EXPECT_TRUE(scrollable(wxHORIZONTAL));

  // A wheel notch down scrolls three lines of a tenth of the view each.
  const int line = std::max(w->GetClientSize().GetHeight() / 10, 1);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetEventObject(w);
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 3;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  const int before = core->scroll_pos.y;
  w->GetEventHandler()->ProcessEvent(wheel);
  drain_events();
  EXPECT_EQ(core->scroll_pos.y - before, 3 * line);
  EXPECT_EQ(w->scroll_bars()->GetScrollPos(wxVERTICAL), core->scroll_pos.y);

  // The vertical bar dragged (its adjustment moved, as the pointer moves it)
  // scrolls the view to the bar's place; the view stays where it stands in
  // the bars' window.
  void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(gtk, nullptr);
  auto adjustment_of = reinterpret_cast<void* (*)(void*)>(dlsym(gtk, "gtk_scrolled_window_get_vadjustment"));
  auto set_value = reinterpret_cast<void (*)(void*, double)>(dlsym(gtk, "gtk_adjustment_set_value"));
  ASSERT_TRUE(adjustment_of && set_value);
  set_value(adjustment_of(w->scroll_bars()->GetHandle()), 7 * line + 3);
  drain_events();
  screenshot("wm-scroll-dragged");
  EXPECT_EQ(core->scroll_pos.y, 7 * line + 3);
  EXPECT_EQ(w->GetPosition(), wxPoint(0, 0));
  EXPECT_EQ(w->GetSize(), w->scroll_bars()->GetClientSize());

  // Scrolled to the bottom right, then grown to show everything: the offset
  // goes back to 0 and the top row is drawn.
  active_window()->view()->OnScrollBy(1 << 20, 1 << 20);
  drain_events();
  ASSERT_GT(core->scroll_pos.y, 0);
  grow();
  ASSERT_TRUE(fits());
  EXPECT_EQ(core->scroll_pos.x, 0);
  EXPECT_EQ(core->scroll_pos.y, 0);
  EXPECT_FALSE(scrollable(wxVERTICAL));
  screenshot("wm-scroll-grown");
  w->compose();
  const qv::ImageCanvas* pic = w->picture();
  ASSERT_NE(pic, nullptr);
  // Ink in the first rows of the equation (its top line), the margins in.
  int ink = 0;
  for (int y = m.top; y < m.top + core->root->child->box.height() && y < pic->height(); ++y)
    for (int x = m.left; x < std::min(pic->width(), need_w); ++x) ink += pic->GetPixel(x, y) != RGB(255, 255, 255);
  EXPECT_GT(ink, 0);
}

// The ink's bounding box of an image (what is not white).
wxRect ink_of(const wxImage& image) {
  int l = image.GetWidth(), t = image.GetHeight(), r = -1, b = -1;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255) {
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
  return r < 0 ? wxRect() : wxRect(l, t, r - l + 1, b - t + 1);
}

// A document that keeps wide picture margins, opened with File Open: on the
// screen its equation stands 3 pixels in from the view's corner all the
// same, the tall integral is whole, and a click at a character's pixels puts
// the caret there.
TEST_F(Window, TheViewShowsTheEquationThreePixelsInAtAnyMargins) {
  const std::string file = dir() + "/margins.qvf";
  // Left margin 8 pt, top 5 pt; "ab" and an integral of a fraction with
  // both limits, the tallest thing in the equation.
  std::ofstream(file, std::ios::binary)
      << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{\\SPACING(57,2,8)\\SPACING(59,2,5)}"
         "\\CONTENT{\\B{\\C(ab)\\T(32,0){\\B{\\T(6){\\B{\\C(1)}\\B{\\C(x)}\\V(23)}}\\B{\\C(a)}\\B{\\C(b)}"
         "\\V(1,1)}}}";
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  CMyDocument* empty = active_doc();
  theApp().open_dialog_override = [&](std::string& path, int& filter) {
    path = file;
    filter = 1;
    return true;
  };
  sim.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc() != empty && active_window()->paint_count > 0; }));
  theApp().open_dialog_override = nullptr;
  CQuillvaneDoc* core = active_doc()->core.get();
  qvapp::ViewWindow* w = active_window();
  ASSERT_EQ(core->view_rate, 300);
  // The view's frame; the document's pictures would stand 24 and 15 pixels in.
  const int left = 3, top = 3;

  // The caret off (it blinks), and the view as it is painted.
  w->view()->OnKillFocus();
  const int paints = w->paint_count;
  w->Refresh();
  ASSERT_TRUE(pump_until([&] { return w->paint_count > paints; }));
  const wxRect area(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize());
  screenshot("wm-view-margins", area);
  // The picture the window's paint puts on the screen (the screen itself
  // may hold a floating tool window over the view).
  w->compose();
  ASSERT_NE(w->picture(), nullptr);
  const wxImage shown_view = image_of(*w->picture());
  const wxRect ink = ink_of(shown_view);
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.x, left) << "ink in the left frame";
  EXPECT_GE(ink.y, top) << "ink in the top frame";
  // The letters' and the integral's sides are close to their boxes.
  EXPECT_LE(ink.x, left + 6);
  EXPECT_LE(ink.y, top + 6);
  // The equation as a copy draws it, whole, in the document's margins: the
  // view shows the same ink, nothing of the integral cut off, 21 and 12
  // pixels nearer the corner.
  std::unique_ptr<qv::ImageCanvas> copy;
  ASSERT_TRUE(RenderEquationToBitmap(copy, core, core->root, core->view_rate));
  const wxRect whole = ink_of(image_of(*copy));
  EXPECT_EQ(whole.x - ink.x, 24 - left);
  EXPECT_EQ(whole.y - ink.y, 15 - top);
  EXPECT_EQ(ink.width, whole.width);
  EXPECT_EQ(ink.height, whole.height);

  // A click a third into the "b" puts the caret before it.
  ceq* a = core->root->child;
  ASSERT_TRUE(a && a->next);
  ceq* b = a->next;
  myrect box;
  core->get_absolute_box(b, &box, nullptr);
  const wxPoint at(box.left + box.width() / 3 + left - core->scroll_pos.x,
                   (box.top + box.bottom) / 2 + top - core->scroll_pos.y);
  ASSERT_TRUE(area.Contains(w->ClientToScreen(at)));
  sim.MouseMove(w->ClientToScreen(at));
  ASSERT_TRUE(pump_until([&] { return wxGetMouseState().GetPosition() == w->ClientToScreen(at); }));
  drain_events();
  sim.MouseClick();
  EXPECT_TRUE(pump_until([&] { return core->caret_node == a; }))
      << "caret after " << (core->caret_node ? "another node" : "nothing");
  EXPECT_EQ(core->caret_box, core->root);
}

// The main window's outer rectangle comes back at the next start where it
// was, session after session, under a window manager too: the program runs
// as its own process and the X server tells where its frame is.
TEST_F(Window, AMovedWindowReopensAtTheSamePlace) {
  const std::string cfg = dir() + "/config";
  fs::create_directories(cfg + "/quillvane");
  std::ofstream(cfg + "/quillvane/settings.ini") << "[window size]\nrect=0040 0060 0740 0560\nicon=0\nmax=0\n";
  auto stored = [&] {
    const std::string ini = read_all(cfg + "/quillvane/settings.ini");
    const size_t at = ini.find("rect=");
    return at == std::string::npos ? std::string() : ini.substr(at + 5, ini.find('\n', at) - at - 5);
  };
  auto text = [](const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
  };
  wxRect want(40, 60, 700, 500);
  for (int session = 0; session < 3; ++session) {
    ProgramProcess p(cfg, {});
    wxRect r;
    ASSERT_TRUE(p.outer_rect(r)) << "no main window in session " << session;
    // The window manager tells the borders some time after it framed the
    // window, and the program then sizes its window again: a still rectangle
    // is not yet the final one on a busy machine. The rectangle must come to
    // the stored one (the outer size, borders included), and stay there.
    pump_until([&] { return p.outer_rect(r) && r == want; });
    EXPECT_EQ(text(r), text(want)) << "session " << session;
    if (session == 1) {
      // Moved and sized as a user would: the next session comes back there.
      want = wxRect(120, 90, 640, 480);
      p.move_to(want);
      ASSERT_TRUE(pump_until([&] { return p.outer_rect(r) && r == want; })) << text(r);
    }
    ASSERT_TRUE(p.close_and_wait()) << "session " << session;
    EXPECT_EQ(stored(), qv::format("%04d %04d %04d %04d", want.x, want.y, want.GetRight() + 1, want.GetBottom() + 1))
        << "session " << session;
  }
}

// At a first start on a 1280x1024 screen the Size, Color and Clips windows
// stand beside the main window, not over the equation.
TEST_F(Window, AFirstStartsToolWindowsLeaveTheMainWindowFree) {
  if (wxGetDisplaySize().x < 1280 || wxGetDisplaySize().y < 1024) GTEST_SKIP() << "a screen under 1280x1024";
  const std::string cfg = dir() + "/config";
  fs::create_directories(cfg);
  ProgramProcess p(cfg, {});
  wxRect main;
  ASSERT_TRUE(p.outer_rect(main)) << "no main window";
  const char* const tools[] = {"Size", "Color", "Clips"};
  std::map<std::string, wxRect> rects, last;
  int same = 0;
  // The tool windows are shown once the main window is placed; their places
  // are read when they have kept still a while.
  pump_until(
      [&] {
        rects = p.window_rects();
        for (const char* t : tools)
          if (!rects.count(t)) return false;
        same = rects == last ? same + 1 : 0;
        last = rects;
        return same >= 5;
      });
  const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
  screenshot("wm-first-start", screen);
  ASSERT_TRUE(p.outer_rect(main));
  for (const char* t : tools) {
    ASSERT_TRUE(rects.count(t)) << t << " is not shown";
    const wxRect& r = rects[t];
    EXPECT_FALSE(r.Intersects(main)) << t << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height
                                     << " covers the main window " << main.x << "," << main.y << " " << main.width
                                     << "x" << main.height;
    EXPECT_TRUE(screen.Contains(r)) << t << " leaves the screen";
    for (const char* u : tools)
      if (u != t) { EXPECT_FALSE(r.Intersects(rects[u])) << t << " covers " << u; }
  }
  ASSERT_TRUE(p.close_and_wait());
}

// With nothing to do but blink the caret, the program paints only the
// caret's few pixels and stays well under one per cent of a processor.
TEST_F(Window, ABlinkingCaretCostsLittle) {
  const std::string cfg = dir() + "/config";
  fs::create_directories(cfg);
  ProgramProcess p(cfg, {}, {"QUILLVANE_REPORT_PAINTS=1"});
  wxRect r;
  ASSERT_TRUE(p.outer_rect(r)) << "no main window";
  wxMilliSleep(1000);  // the first paints are over
  const double seconds = 10;
  const double before = p.cpu_seconds();
  wxMilliSleep(static_cast<unsigned long>(seconds * 1000));
  const double used = p.cpu_seconds() - before;
  ASSERT_TRUE(p.close_and_wait());
  const std::string log = read_all(cfg + "/program.log");
  int paints = 0;
  long long pixels = 0;
  const size_t at = log.find("quillvane: ");
  ASSERT_NE(at, std::string::npos) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "quillvane: %d paints, %lld pixels painted", &paints, &pixels), 2) << log;
  long long idle_passes = -1, whole_pixels = -1;
  int whole_paints = -1;
  const char* passes_at = std::strstr(log.c_str() + at, "painted, ");
  ASSERT_TRUE(passes_at && std::sscanf(passes_at, "painted, %lld idle passes, %d whole paints of %lld pixels",
                                       &idle_passes, &whole_paints, &whole_pixels) == 3)
      << log;
  const double percent = 100 * used / seconds;
  std::fprintf(stderr,
               "idle with a blinking caret: %.2f %% of a processor over %.0f s; %d paints, %lld pixels, "
               "%lld idle passes, %d whole paints of %lld pixels\n",
               percent, seconds, paints, pixels, idle_passes, whole_paints, whole_pixels);
  // About two blinks a second, each far smaller than the window: the work is
  // counted, not timed, since an idle program's share of a processor depends
  // on the machine's speed and load (it is printed above, not bounded). The
  // whole window is painted at the start, and again whenever the window
  // manager or a late start-up window exposes it (more often on a busy
  // machine): those paints are bounded by count, fewer than one a blink, and
  // the blinks' own pixels by area. A loop that asks for idle time again
  // instead of waiting for the next event runs thousands of passes a second;
  // waiting, the program makes a few passes per blink and the start's few
  // hundred.
  EXPECT_GE(paints, 10);
  EXPECT_LE(paints, 2 * seconds * 2 + 10);
  EXPECT_LT(whole_paints, 2 * seconds);
  EXPECT_LT(pixels - whole_pixels, 4LL * r.width * r.height);
  EXPECT_LT(idle_passes, 2000);
}

// Closing with several changed documents asks about each with that
// document at the front.
TEST_F(Window, ClosingAsksAboutEachChangedDocumentAtTheFront) {
  struct Asking : qv::RecordingHost {
    std::vector<CMyDocument*> in_front;
    int message_box(const std::string& text, const std::string& caption, unsigned style) override {
      CMainFrame* f = theApp().main_frame;
      auto* child = f ? dynamic_cast<CChildFrame*>(f->GetActiveChild()) : nullptr;
      in_front.push_back(child ? dynamic_cast<CMyDocument*>(child->GetDocument()) : nullptr);
      screenshot("wm-close-asks-" + std::to_string(in_front.size()));
      return RecordingHost::message_box(text, caption, style);
    }
  } asking;
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  std::vector<CMyDocument*> docs;
  for (const char* typed : {"a", "b", ""}) {
    if (!docs.empty()) {
      CMyDocument* before = active_doc();
      sim.Char('n', wxMOD_CONTROL);
      ASSERT_TRUE(pump_until([&] { return active_doc() != before && active_window()->paint_count > 0; }));
    }
    ASSERT_TRUE(pump_until(keys_reach_view));
    docs.push_back(active_doc());
    sim.Text(typed);
    if (*typed) {
      ASSERT_TRUE(pump_until([&] { return docs.back()->IsModified(); })) << typed;
    }
    drain_events();
  }
  ASSERT_TRUE(docs[0]->IsModified());
  ASSERT_TRUE(docs[1]->IsModified());
  ASSERT_FALSE(docs[2]->IsModified());
  // The unchanged third document is in front; the two others are asked
  // about, each brought to the front; No to both closes the window.
  qv::set_host(&asking);
  asking.answers = {qv::IDNO, qv::IDNO};
  theApp().main_frame->Close();
  pump_until([] { return theApp().main_frame == nullptr; });
  drain_events();
  qv::set_host(&host);
  ASSERT_EQ(asking.messages.size(), 2u);
  ASSERT_EQ(asking.in_front.size(), 2u);
  EXPECT_EQ(asking.in_front[0], docs[0]);
  EXPECT_EQ(asking.in_front[1], docs[1]);
  EXPECT_EQ(theApp().main_frame, nullptr);
}

// "AutoSaveWhenSuspended": a view of a changed file saves it when another
// view takes its place (Ctrl+N) and when the keyboard goes to another
// program; a document that was never saved ("Equation") is left alone, and
// with the setting off nothing is saved.
TEST_F(Window, ASuspendedViewSavesItsChangedFile) {
  const std::string first = dir() + "/eq.qvf", second = dir() + "/other.qvf";
  for (const std::string& f : {first, second})
    std::ofstream(f, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)}}";
  const std::string unchanged = read_all(second);
  qv::profile().write_int(qv::kAppSection, "AutoSaveWhenSuspended", 1);
  int save_as_asked = 0;
  theApp().save_dialog_override = [&](std::string&, int&) {
    ++save_as_asked;
    return false;
  };
  ASSERT_TRUE(theApp().Start({first}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Char(WXK_END);
  sim.Text("ab");
  CMyDocument* eq = active_doc();
  ASSERT_TRUE(pump_until([&] { return has_text(eq, "xab"); }));
  ASSERT_EQ(read_all(first).find("xab"), std::string::npos);
  sim.Char('n', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc() != eq && active_window()->paint_count > 0; }));
  EXPECT_TRUE(pump_until([&] { return read_all(first).find("xab") != std::string::npos; }))
      << "Ctrl+N left the changed file unsaved";
  EXPECT_FALSE(eq->IsModified());

  // The new "Equation" is typed into, then the keyboard goes to another
  // program: it has no file, so nothing is saved and nothing is asked.
  ASSERT_TRUE(pump_until(keys_reach_view));
  CMyDocument* untitled = active_doc();
  sim.Text("c");
  ASSERT_TRUE(pump_until([&] { return has_text(untitled, "c"); }));
  {
    ForeignWindow other(wxRect(40, 40, 300, 200));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(pump_until([&] { return other.take_focus(); }));
    ASSERT_TRUE(pump_until([] { return !GetMainFrame()->IsActive(); }));
    drain_events();
  }
  EXPECT_TRUE(untitled->IsModified());
  EXPECT_EQ(save_as_asked, 0);

  // A file whose view is the active one when the program loses the keyboard.
  CMyDocument* last = theApp().OpenDocumentFile(second);
  ASSERT_NE(last, nullptr);
  aim_at_view(sim);
  ASSERT_TRUE(pump_until([&] { return active_doc() == last && keys_reach_view(); }));
  sim.Char(WXK_END);
  sim.Text("d");
  ASSERT_TRUE(pump_until([&] { return has_text(last, "xd"); }));
  // A dialog of the program's own takes the keyboard and gives it back:
  // the program was not suspended.
  bool shown = false;
  when_dialog_shows([&](qvwx::DialogView& v) {
    shown = pump_until([&] { return dialog_is_up(&v); });
    click(v.root(), qv::IDCANCEL);
  });
  theApp().run(qv::ID_PREFERENCES);
  EXPECT_TRUE(shown);
  ASSERT_TRUE(pump_until(keys_reach_view));
  drain_events();
  EXPECT_EQ(read_all(second), unchanged) << "a dialog of the program's own saved the file";
  {
    ForeignWindow other(wxRect(40, 40, 300, 200));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(pump_until([&] { return other.take_focus(); }));
    EXPECT_TRUE(pump_until([&] { return read_all(second).find("xd") != std::string::npos; }))
        << "losing the keyboard to another program left the changed file unsaved";
  }

  // With the setting off, the same leaves the file as it is.
  qv::app_settings().auto_save_when_suspended = 0;
  aim_at_view(sim);
  ASSERT_TRUE(pump_until([&] { return active_doc() == last && keys_reach_view(); }));
  sim.Text("e");
  ASSERT_TRUE(pump_until([&] { return has_text(last, "xde"); }));
  const std::string saved = read_all(second);
  {
    ForeignWindow other(wxRect(40, 40, 300, 200));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(pump_until([&] { return other.take_focus(); }));
    ASSERT_TRUE(pump_until([] { return !GetMainFrame()->IsActive(); }));
    drain_events();
  }
  EXPECT_EQ(read_all(second), saved);
  EXPECT_TRUE(last->IsModified());
  EXPECT_EQ(save_as_asked, 0);
  theApp().save_dialog_override = nullptr;
}

// Minimized, then closed: the next start is minimized and not active, and
// once restored the window, its tool windows (the Clips window its size
// too) and a torn-off group bar stand where the user last saw them, as after
// a normal close. A window maximized before it was minimized starts
// minimized again and comes back maximized.
TEST_F(Window, AMinimizedCloseKeepsWhatTheUserLastSaw) {
  const std::string cfg = dir() + "/config";
  const std::string ini = cfg + "/quillvane/settings.ini";
  fs::create_directories(cfg + "/quillvane");
  std::ofstream(ini) << "[window size]\nrect=0001 0001 1000 0700\nicon=0\nmax=0\n"
                        "[VEZudiriz]\nTLx=1006\nTLy=446\nrMy2=574\nCup=1\nCup x=60\nCup y=145\n";
  auto stored = [&] {
    qv::IniProfileStore s(ini);
    std::string out = s.get_string("window size", "rect") + " icon=" + std::to_string(s.get_int("window size", "icon", -1)) +
                      " max=" + std::to_string(s.get_int("window size", "max", -1));
    for (const char* k : {"TLx", "TLy", "rMx2", "rMy2", "MShow", "CLx", "CLy", "CShow", "SzBx", "SzBy", "Cup", "Cup x", "Cup y"})
      out += std::string(" ") + k + "=" + std::to_string(s.get_int(qv::kAppSection, k, -1));
    return out;
  };
  // The tool windows and the group bar come after the main window: their
  // places are taken once every one is shown whole on the screen (the
  // program brings back one that the first place or the window manager
  // left hanging over an edge) and all have held still.
  auto shown_still = [](ProgramProcess& p) {
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    std::map<std::string, wxRect> rects, last;
    int same = 0;
    pump_until([&] {
      rects = p.window_rects();
      const bool whole =
          std::all_of(rects.begin(), rects.end(), [&](const auto& r) { return screen.Contains(r.second); });
      same = rects.size() >= 5 && whole && rects == last ? same + 1 : 0;
      last = rects;
      return same >= 10;
    });
    return rects;
  };
  // A normal close writes what the next start shows (the second: the first
  // start places the windows that have no stored place).
  std::string normal;
  for (int session = 0; session < 2; ++session) {
    ProgramProcess p(cfg, {});
    shown_still(p);
    ASSERT_TRUE(p.close_and_wait());
    normal = stored();
  }
  {
    ProgramProcess p(cfg, {});
    shown_still(p);
    p.minimize();
    ASSERT_TRUE(pump_until([&] { return p.window_state().iconic; }));
    ASSERT_TRUE(p.close_and_wait());
  }
  std::string minimized = normal;
  minimized.replace(minimized.find(" icon=0"), 7, " icon=1");
  EXPECT_EQ(stored(), minimized);
  {
    ProgramProcess p(cfg, {});
    ASSERT_TRUE(pump_until([&] { return p.window_state().found; })) << "no main window";
    drain_events();
    ProgramProcess::State st = p.window_state();
    EXPECT_TRUE(st.iconic);
    EXPECT_FALSE(st.active);
    // Still minimized once the start has done its work (the program has
    // stopped using the processor): nothing of the start brings it back.
    double cpu = -1;
    int idle = 0;
    pump_until([&] {
      const double now = p.cpu_seconds();
      idle = now == cpu ? idle + 1 : 0;
      cpu = now;
      return idle >= 20;
    });
    st = p.window_state();
    EXPECT_TRUE(st.iconic);
    EXPECT_FALSE(st.active);
    p.restore();
    shown_still(p);
    wxRect r;
    ASSERT_TRUE(p.outer_rect(r));
    EXPECT_EQ(r, wxRect(1, 1, 999, 699));
    ASSERT_TRUE(p.close_and_wait());
    EXPECT_EQ(stored(), normal);
  }
  // Maximized, minimized, closed: minimized at the next start, maximized
  // when restored; the normal rectangle stays the one stored.
  {
    ProgramProcess p(cfg, {});
    shown_still(p);
    p.maximize();
    ASSERT_TRUE(pump_until([&] { return p.window_state().maximized; }));
    p.minimize();
    ASSERT_TRUE(pump_until([&] { return p.window_state().iconic; }));
    ASSERT_TRUE(p.close_and_wait());
  }
  std::string maximized = minimized;
  maximized.replace(maximized.find(" max=0"), 6, " max=1");
  EXPECT_EQ(stored(), maximized);
  {
    ProgramProcess p(cfg, {});
    ASSERT_TRUE(pump_until([&] { return p.window_state().iconic; }));
    p.restore();
    EXPECT_TRUE(pump_until([&] { return p.window_state().maximized && !p.window_state().iconic; }));
    ASSERT_TRUE(p.close_and_wait());
  }
  EXPECT_EQ(stored().substr(0, 19), normal.substr(0, 19));
}

// The program's keys work from its own tool windows: Ctrl+N typed while the
// Color or the Size window holds the keyboard opens a new document.
TEST_F(Window, TheProgramsKeysWorkFromItsToolWindows) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  for (qv::Bar bar : {qv::Bar::Color, qv::Bar::SizeInfo}) {
    SCOPED_TRACE(qvapp::pane_name(bar));
    wxWindow* pane = GetMainFrame()->aui().GetPane(qvapp::pane_name(bar)).window;
    ASSERT_NE(pane, nullptr);
    wxTopLevelWindow* tool = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pane));
    ASSERT_TRUE(tool && tool != GetMainFrame());
    ASSERT_TRUE(pump_until([&] { return !shown_rect(pane).IsEmpty(); }));
    // A click in the window gives it the keyboard, as a user's does.
    const wxRect r = shown_rect(pane);
    sim.MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
    pump_until([&] { return wxGetMouseState().GetPosition() == r.GetPosition() + r.GetSize() / 2; });
    sim.MouseClick();
    ASSERT_TRUE(pump_until([&] { return tool->IsActive(); }));
    const size_t docs = theApp().doc_manager->AllDocuments().size();
    sim.Char('n', wxMOD_CONTROL);
    EXPECT_TRUE(pump_until([&] { return theApp().doc_manager->AllDocuments().size() == docs + 1; }));
  }
}

// Whether a toolkit dialog is the window that has the keyboard (the
// toolkit's own dialogs report it to the toolkit only).
bool has_keyboard(wxDialog& d) {
  using IsActive = int (*)(void*);
  static const IsActive is_active = [] {
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return gtk ? reinterpret_cast<IsActive>(dlsym(gtk, "gtk_window_is_active")) : nullptr;
  }();
  return is_active && d.GetHandle() && is_active(d.GetHandle());
}

// Answers a toolkit dialog as its buttons do.
constexpr int kAcceptResponse = -3;
constexpr int kCancelResponse = -6;
void respond(void* dialog, int response) {
  static const auto call = toolkit_call<void (*)(void*, int)>("gtk_dialog_response");
  ASSERT_NE(call, nullptr);
  call(dialog, response);
}
void respond(wxDialog& d, int response) { respond(d.GetHandle(), response); }

// Answers each question the toolkit shows over `d` (its "already exists"
// question, which runs a loop of its own inside the dialog's) as its button
// of `response` does. Answers how many there were.
int answer_questions(wxDialog& d, int response) {
  static const auto transient_for = toolkit_call<void* (*)(void*)>("gtk_window_get_transient_for");
  static const auto visible = toolkit_call<int (*)(void*)>("gtk_widget_get_visible");
  static const auto dialog_type = toolkit_call<unsigned long (*)()>("gtk_dialog_get_type");
  static const auto is_a = toolkit_call<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  if (!transient_for || !visible || !dialog_type || !is_a) return 0;
  std::vector<void*> questions;
  for (void* w : toolkit_toplevels())
    if (w != d.GetHandle() && visible(w) && transient_for(w) == d.GetHandle() && is_a(w, dialog_type()))
      questions.push_back(w);
  for (void* q : questions) respond(q, response);
  return static_cast<int>(questions.size());
}
int cancel_questions(wxDialog& d) { return answer_questions(d, kCancelResponse); }

// Plays a script on the program's file dialogs (the toolkit's own) once
// each has come up on the screen and holds still there.
struct FileDialogScript : wxModalDialogHook {
  std::function<void(wxFileDialog&, const wxRect&)> play;
  int shown = 0;
  // A step of the script failed: the dialog was cancelled, and no further
  // dialog is to be waited for.
  bool broken = false;
  FileDialogScript() {
    guard.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (!seen) return;
      const int questions = cancel_questions(*seen);
      if (!played)
        ADD_FAILURE() << "the file dialog did not come up and hold still on the screen";
      else
        ADD_FAILURE() << "the file dialog stayed open, its name box holding \""
                      << qvapp::PathFromWx(seen->GetFilename()) << "\""
                      << (questions ? " under the toolkit's question" : "");
      // As its Cancel button does: the dialog's run ends, also when the
      // dialog waits inside for an answer to its question.
      broken = true;
      respond(*seen, kCancelResponse);
    });
    Register();
  }
  ~FileDialogScript() override { Unregister(); }
  // Whether the nth dialog has come and gone, or the script broke off.
  bool done(int n) const { return broken || (shown == n && !seen); }
  // Ends the dialog as its Cancel button does, as a failed step.
  void fail(wxFileDialog& d) {
    broken = true;
    respond(d, kCancelResponse);
  }
  int Enter(wxDialog* d) override {
    auto* fd = dynamic_cast<wxFileDialog*>(d);
    // The file dialog's run passes here twice (its own and its dialog's).
    if (!fd || std::exchange(seen, fd) == fd) return wxID_NONE;
    // A dialog that never comes up and holds still, or whose script cannot
    // start, is ended too once the waits below are over, rather than left
    // running the program's events for ever.
    played = false;
    guard.StartOnce(static_cast<int>(3 * kPatience.count()));
    wxTheApp->CallAfter([this, fd] {
      wxRect r, last;
      int same = 0;
      pump_until([&] {
        r = shown_rect(fd);
        same = !r.IsEmpty() && r == last ? same + 1 : 0;
        last = r;
        return same >= 10;
      });
      // The window manager gives the dialog the keyboard once it is up.
      pump_until([&] { return has_keyboard(*fd); });
      if (broken) return;
      ++shown;
      played = true;
      play(*fd, r);
      // A dialog the script's keys did not end is ended, and fails the
      // test, rather than waiting for ever.
      if (seen == fd) guard.StartOnce(static_cast<int>(kPatience.count()));
    });
    return wxID_NONE;
  }
  void Exit(wxDialog* d) override {
    if (d != seen) return;
    seen = nullptr;
    guard.Stop();
  }
  wxFileDialog* seen = nullptr;
  // Whether the script has started on the dialog now up.
  bool played = false;
  wxTimer guard;
};

// With as many documents open as the program keeps open at once (lowered
// here to two), File New says so, and the file chosen in the Open dialog
// or from the recent files is named and not opened (its entry stays); once
// a document is closed, the same choice opens the file.
TEST_F(Window, PastTheDocumentsKeptOpenFileNewAndFileOpenSaySoAndOpenNothing) {
  wxUIActionSimulator sim;
  ASSERT_NO_FATAL_FAILURE(start_with_an_equation(sim));
  const std::string file = dir() + "/more.qvf";
  std::ofstream(file, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)}}";
  theApp().max_documents = 2;
  auto documents = [] { return theApp().doc_manager->AllDocuments().size(); };
  CMyDocument* first = active_doc();
  sim.Char('n', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc() != first && active_window()->paint_count > 0; }));
  aim_at_view(sim);
  sim.Char('n', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "2 documents are open, as many as the program keeps open at once. Close some of them, then make a new "
            "one.");
  EXPECT_EQ(documents(), 2u);
  const std::string refused = file +
                              "\n\nThis file was not opened: 2 documents are open, as many as the program keeps open "
                              "at once. Close some of them, then open the file again.";
  FileDialogScript script;
  // The user picks the file in its folder and presses Open.
  script.play = [&](wxFileDialog& d, const wxRect&) {
    d.SetPath(qvapp::PathToWx(file));
    if (!pump_until([&] { return qvapp::PathFromWx(d.GetPath()) == file; })) {
      ADD_FAILURE() << "the dialog holds \"" << qvapp::PathFromWx(d.GetPath()) << "\"";
      script.fail(d);
      return;
    }
    respond(d, kAcceptResponse);
  };
  host.messages.clear();
  aim_at_view(sim);
  sim.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return script.done(1) && !host.messages.empty(); }));
  ASSERT_FALSE(script.broken);
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, refused);
  EXPECT_EQ(documents(), 2u);
  host.messages.clear();
  theApp().AddRecentFile(file);
  wxCommandEvent recent(wxEVT_MENU, qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1));
  theApp().main_frame->GetEventHandler()->ProcessEvent(recent);
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, refused);
  EXPECT_EQ(documents(), 2u);
  ASSERT_FALSE(theApp().recent_files.files().empty());
  EXPECT_EQ(theApp().recent_files.files()[0], file);
  // The empty document closed, the file opens.
  host.messages.clear();
  aim_at_view(sim);
  sim.Char('w', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return documents() == 1; }));
  aim_at_view(sim);
  sim.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return script.done(2) && active_doc() && active_doc()->core->path_name == file; }));
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
}

// What the toolkit does when the folder of a save dialog finishes loading
// after the name box has the keyboard (a busy machine, a large folder):
// the box's completion adds the rest of the folder's name that starts with
// the shown one. Waits until the completion knows `existing`, a file of the
// folder, then runs that step.
void folder_loads_late(wxFileDialog& d, const std::string& existing) {
  struct TreeIter {
    int stamp;
    void* data[3];
  };
  static const auto focus = toolkit_call<void* (*)(void*)>("gtk_window_get_focus");
  static const auto completion_of = toolkit_call<void* (*)(void*)>("gtk_entry_get_completion");
  static const auto model_of = toolkit_call<void* (*)(void*)>("gtk_entry_completion_get_model");
  static const auto text_column = toolkit_call<int (*)(void*)>("gtk_entry_completion_get_text_column");
  static const auto first = toolkit_call<int (*)(void*, TreeIter*)>("gtk_tree_model_get_iter_first");
  static const auto next = toolkit_call<int (*)(void*, TreeIter*)>("gtk_tree_model_iter_next");
  static const auto get = toolkit_call<void (*)(void*, TreeIter*, ...)>("gtk_tree_model_get");
  static const auto free_text = toolkit_call<void (*)(void*)>("g_free");
  static const auto complete = toolkit_call<void (*)(void*)>("gtk_entry_completion_complete");
  static const auto insert_prefix = toolkit_call<void (*)(void*)>("gtk_entry_completion_insert_prefix");
  ASSERT_TRUE(focus && completion_of && model_of && text_column && first && next && get && free_text && complete &&
              insert_prefix);
  void* box = focus(d.GetHandle());
  void* completion = box ? completion_of(box) : nullptr;
  ASSERT_NE(completion, nullptr) << "the name box does not have the keyboard";
  const auto knows = [&] {
    void* model = model_of(completion);
    TreeIter it{};
    for (bool more = model && first(model, &it); more; more = next(model, &it)) {
      char* text = nullptr;
      get(model, &it, text_column(completion), &text, -1);
      const bool found = text && existing == text;
      free_text(text);
      if (found) return true;
    }
    return false;
  };
  ASSERT_TRUE(pump_until(knows)) << existing;
  complete(completion);
  insert_prefix(completion);
}

// File Open and Save Copy As come up in the middle of the screen, whole on
// it, whatever the main window's place (here low at the right).
TEST_F(Window, TheFileDialogsComeUpInTheMiddleOfTheScreen) {
  wxUIActionSimulator sim;
  ASSERT_NO_FATAL_FAILURE(start_with_an_equation(sim));
  CMainFrame* frame = GetMainFrame();
  const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
  const wxRect low(screen.GetRight() - 620, screen.GetBottom() - 480, 600, 450);
  frame->SetSize(low);
  ASSERT_TRUE(pump_until([&] { return shown_rect(frame).GetBottomRight().y > screen.height / 2 + 200; }));
  FileDialogScript script;
  std::vector<wxRect> seen;
  script.play = [&](wxFileDialog& d, const wxRect& r) {
    seen.push_back(r);
    screenshot("wm-file-dialog-" + std::to_string(seen.size()), screen);
    respond(d, kCancelResponse);
  };
  aim_at_view(sim);
  sim.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return script.shown == 1 && !script.seen; }));
  theApp().run(qv::ID_FILE_SAVE_COPY_AS);
  ASSERT_TRUE(pump_until([&] { return script.shown == 2 && !script.seen; }));
  ASSERT_EQ(seen.size(), 2u);
  for (const wxRect& r : seen) {
    const wxPoint centre = r.GetPosition() + r.GetSize() / 2;
    // The toolkit centres the dialog without its title bar.
    EXPECT_LE(std::abs(centre.x - screen.width / 2), 32) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_LE(std::abs(centre.y - screen.height / 2), 32) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_TRUE(screen.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

// Where a toolkit widget (a menu's title in the menu bar, an item of an
// open menu) is on the screen; empty when it is not shown.
wxRect widget_on_screen(void* widget) {
  static const auto toplevel_of = toolkit_call<void* (*)(void*)>("gtk_widget_get_toplevel");
  static const auto translate = toolkit_call<int (*)(void*, void*, int, int, int*, int*)>(
      "gtk_widget_translate_coordinates");
  static const auto window_of = toolkit_call<void* (*)(void*)>("gtk_widget_get_window");
  static const auto mapped = toolkit_call<int (*)(void*)>("gtk_widget_get_mapped");
  static const auto width = toolkit_call<int (*)(void*)>("gtk_widget_get_allocated_width");
  static const auto height = toolkit_call<int (*)(void*)>("gtk_widget_get_allocated_height");
  static const auto origin = toolkit_call<int (*)(void*, int*, int*)>("gdk_window_get_origin");
  if (!toplevel_of || !translate || !window_of || !mapped || !width || !height || !origin || !widget ||
      !mapped(widget))
    return wxRect();
  void* top = toplevel_of(widget);
  int x = 0, y = 0, ox = 0, oy = 0;
  if (!top || !window_of(top) || !translate(widget, top, 0, 0, &x, &y)) return wxRect();
  origin(window_of(top), &ox, &oy);
  return wxRect(ox + x, oy + y, width(widget), height(widget));
}

// Clicks the middle of a rectangle of the screen through the X server, once
// the pointer is there.
void click_at(wxUIActionSimulator& sim, const wxRect& r) {
  const wxPoint p = r.GetPosition() + r.GetSize() / 2;
  sim.MouseMove(p);
  pump_until([&] { return wxGetMouseState().GetPosition() == p; });
  sim.MouseClick();
}

// Chooses a menu's item with the mouse, as a user does: a click on the
// menu's title, then on the item once the menu is up.
void choose_with_mouse(wxUIActionSimulator& sim, const char* menu, int command) {
  wxMenuBar* bar = GetMainFrame()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  const int index = bar->FindMenu(menu);
  ASSERT_NE(index, wxNOT_FOUND) << menu;
  wxMenu* m = bar->GetMenu(static_cast<size_t>(index));
  wxMenuItem* item = m->FindItem(qvapp::wx_id_of(command));
  ASSERT_NE(item, nullptr) << command;
  wxRect title;
  ASSERT_TRUE(pump_until([&] { return !(title = widget_on_screen(m->m_owner)).IsEmpty(); })) << menu;
  click_at(sim, title);
  wxRect r;
  ASSERT_TRUE(pump_until([&] { return !(r = widget_on_screen(item->GetMenuItem())).IsEmpty(); }))
      << "the menu " << menu << " did not open";
  // The menu holds still once it is up.
  wxRect last;
  pump_until([&] {
    const wxRect now = widget_on_screen(item->GetMenuItem());
    const bool same = !now.IsEmpty() && now == last;
    last = now;
    return same;
  });
  click_at(sim, last);
}

// Reads every accessible object of the program as a screen reader's
// requests make the toolkit read it: each one's name, role and states, and
// its children. Answers how many it read; `stateless` gets a line for each
// object that gave no state set (which the accessibility bridge then uses
// as one, with a toolkit complaint each time). With `keep`, each object read
// is held there, as a screen reader holds what it has read (the caller lets
// them go with let_go_of).
int read_accessible_tree(std::vector<std::string>& stateless, std::vector<void*>* keep = nullptr) {
  void* atk = dlopen("libatk-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!atk || !gobject) return 0;
  using Obj = void*;
  static const auto root = reinterpret_cast<Obj (*)()>(dlsym(atk, "atk_get_root"));
  static const auto count = reinterpret_cast<int (*)(Obj)>(dlsym(atk, "atk_object_get_n_accessible_children"));
  static const auto child = reinterpret_cast<Obj (*)(Obj, int)>(dlsym(atk, "atk_object_ref_accessible_child"));
  static const auto states = reinterpret_cast<Obj (*)(Obj)>(dlsym(atk, "atk_object_ref_state_set"));
  static const auto name = reinterpret_cast<const char* (*)(Obj)>(dlsym(atk, "atk_object_get_name"));
  static const auto role = reinterpret_cast<int (*)(Obj)>(dlsym(atk, "atk_object_get_role"));
  static const auto unref = reinterpret_cast<void (*)(Obj)>(dlsym(gobject, "g_object_unref"));
  static const auto ref = reinterpret_cast<Obj (*)(Obj)>(dlsym(gobject, "g_object_ref"));
  if (!root || !count || !child || !states || !name || !role || !unref || !ref) return 0;
  int read = 0;
  std::function<void(Obj, int)> walk = [&](Obj o, int depth) {
    if (!o || depth > 40) return;
    ++read;
    if (keep) keep->push_back(ref(o));
    const char* n = name(o);
    const int r = role(o);
    if (Obj set = states(o)) unref(set);
    else stateless.push_back("role " + std::to_string(r) + " \"" + (n ? n : "") + "\"");
    const int children = count(o);
    for (int i = 0; i < children; ++i)
      if (Obj c = child(o, i)) {
        walk(c, depth + 1);
        unref(c);
      }
  };
  walk(root(), 0);
  return read;
}

// For each held object whose widget is gone: the event the toolkit sends
// when a widget is hidden, which the accessibility bridge passes on to a
// listening screen reader after reading the object's states, and then the
// states asked for directly. Lets go of the objects; answers a line for
// each that gave no state set.
std::vector<std::string> states_of_held(std::vector<void*>& held) {
  void* atk = dlopen("libatk-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  std::vector<std::string> stateless;
  if (!atk || !gobject) return {"the accessibility toolkit is not loaded"};
  using Obj = void*;
  const auto states = reinterpret_cast<Obj (*)(Obj)>(dlsym(atk, "atk_object_ref_state_set"));
  const auto role = reinterpret_cast<int (*)(Obj)>(dlsym(atk, "atk_object_get_role"));
  const auto state_named = reinterpret_cast<int (*)(const char*)>(dlsym(atk, "atk_state_type_for_name"));
  const auto notify = reinterpret_cast<void (*)(Obj, std::uint64_t, int)>(dlsym(atk, "atk_object_notify_state_change"));
  const auto type_name = reinterpret_cast<const char* (*)(Obj)>(dlsym(gobject, "g_type_name_from_instance"));
  const auto is_a = reinterpret_cast<int (*)(Obj, unsigned long)>(dlsym(gobject, "g_type_check_instance_is_a"));
  const auto unref = reinterpret_cast<void (*)(Obj)>(dlsym(gobject, "g_object_unref"));
  const auto accessible_type = reinterpret_cast<unsigned long (*)()>(dlsym(RTLD_DEFAULT, "gtk_accessible_get_type"));
  const auto widget_of = reinterpret_cast<Obj (*)(Obj)>(dlsym(RTLD_DEFAULT, "gtk_accessible_get_widget"));
  const int showing = state_named("showing");
  for (Obj o : held) {
    if (is_a(o, accessible_type()) && !widget_of(o)) notify(o, static_cast<std::uint64_t>(showing), 0);
    if (Obj set = states(o)) unref(set);
    else stateless.push_back(std::string(type_name(o)) + " (role " + std::to_string(role(o)) + ")");
    unref(o);
  }
  held.clear();
  return stateless;
}

// File Open and Save Copy As chosen with the mouse from the File menu and
// left with Escape leave every accessible object readable: a screen
// reader's later reads raise no toolkit complaint (run also under the
// screen-reader client, dialogs_under_screen_reader). A screen reader also
// holds the objects it has read: each object of the closed dialog still
// held answers with its states ("defunct") instead of none, as the bridge
// reads an object's states each time an event names it, and under a
// listening screen reader a missing state set is two toolkit complaints
// for each event.
TEST_F(Window, TheFileDialogsChosenWithTheMouseLeaveTheWindowReadable) {
  wxUIActionSimulator sim;
  ASSERT_NO_FATAL_FAILURE(start_with_an_equation(sim));
  std::vector<std::string> stateless;
  EXPECT_GT(read_accessible_tree(stateless), 0);
  expect_no_toolkit_complaints();
  std::vector<void*> held;
  FileDialogScript script;
  script.play = [&](wxFileDialog&, const wxRect&) {
    read_accessible_tree(stateless, &held);
    sim.Char(WXK_ESCAPE);
  };
  int shown = 0;
  for (int command : {qv::ID_FILE_OPEN, qv::ID_FILE_SAVE_COPY_AS}) {
    SCOPED_TRACE(command);
    choose_with_mouse(sim, "File", command);
    ++shown;
    ASSERT_TRUE(pump_until([&] { return script.done(shown); }));
    ASSERT_FALSE(script.broken);
    drain_events();
    // Twice: a screen reader reads again as windows change.
    for (int round = 0; round < 2; ++round) read_accessible_tree(stateless);
    EXPECT_TRUE(stateless.empty()) << stateless.size() << " objects without states, the first " << stateless[0];
    EXPECT_GT(held.size(), 50u) << "the dialog's objects were not read";
    const std::vector<std::string> gone = states_of_held(held);
    EXPECT_TRUE(gone.empty()) << gone.size() << " held objects without states, the first " << gone[0];
    expect_no_toolkit_complaints();
  }
}

// Save Copy As starts in the folder the last file dialog chose: after a
// copy into out/, the next one opens there.
TEST_F(Window, SaveCopyAsStartsInTheFolderLastUsed) {
  const std::string out = dir() + "/out";
  fs::create_directories(out);
  wxUIActionSimulator sim;
  ASSERT_NO_FATAL_FAILURE(start_with_an_equation(sim));
  FileDialogScript script;
  std::string folder;
  script.play = [&](wxFileDialog& d, const wxRect&) {
    if (script.shown == 1) {
      // The user goes to out/, names the copy and presses Save (the
      // dialog's accept response: a key typed into its name field can meet
      // the field's completion, which takes it).
      d.SetPath(qvapp::PathToWx(out + "/copy.qvf"));
      pump_until([&] { return qvapp::PathFromWx(d.GetDirectory()) == out; });
      respond(d, kAcceptResponse);
    } else {
      folder = qvapp::PathFromWx(d.GetDirectory());
      d.EndModal(wxID_CANCEL);
    }
  };
  theApp().run(qv::ID_FILE_SAVE_COPY_AS);
  ASSERT_TRUE(pump_until([&] { return script.shown == 1 && !script.seen; }));
  ASSERT_TRUE(fs::exists(out + "/copy.qvf"));
  theApp().run(qv::ID_FILE_SAVE_COPY_AS);
  ASSERT_TRUE(pump_until([&] { return script.shown == 2 && !script.seen; }));
  EXPECT_EQ(folder, out);
}

// Save Copy As of an opened picture with its type, PNG, still chosen and a
// name whose ending is another format's ("fig.tex"): the user is asked;
// No writes what the ending says, Yes the type chosen, Cancel nothing. A
// name whose ending agrees with the type asks nothing.
TEST_F(Window, SaveCopyAsAsksWhenTheNameEndsAsAnotherType) {
  wxUIActionSimulator sim;
  ASSERT_NO_FATAL_FAILURE(start_with_an_equation(sim));
  const std::string picture = dir() + "/picture.png";
  ASSERT_TRUE(active_doc()->core->ExportPng(picture));
  ASSERT_NE(theApp().OpenDocumentFile(picture), nullptr);
  ASSERT_TRUE(pump_until([&] { return active_doc()->core->path_name == picture; }));
  const std::vector<qv::FileFilter> filters = qv::save_copy_filters();
  int png = -1;
  for (size_t i = 0; i < filters.size(); ++i)
    if (filters[i].patterns == "*.png") png = static_cast<int>(i);
  ASSERT_GE(png, 0);
  struct Step {
    std::string name;
    int answer;       // to the question, 0 for none
    std::string kind;  // what the file holds: "png", "tex" or "" for no file
  };
  const std::vector<Step> steps = {{"fig.tex", qv::IDNO, "tex"},
                                   {"fig2.tex", qv::IDYES, "png"},
                                   {"fig3.tex", qv::IDCANCEL, ""},
                                   {"fig4.png", 0, "png"}};
  FileDialogScript script;
  script.play = [&](wxFileDialog& d, const wxRect&) {
    const Step& step = steps.at(static_cast<size_t>(script.shown - 1));
    d.SetFilterIndex(png);
    d.SetPath(qvapp::PathToWx(dir() + "/" + step.name));
    if (!pump_until([&] { return qvapp::PathFromWx(d.GetFilename()) == step.name && d.GetFilterIndex() == png; })) {
      ADD_FAILURE() << "the dialog holds \"" << qvapp::PathFromWx(d.GetFilename()) << "\" under type "
                    << d.GetFilterIndex();
      script.fail(d);
      return;
    }
    respond(d, kAcceptResponse);
  };
  const auto kind = [](const std::string& path) -> std::string {
    if (!fs::exists(path)) return "";
    const std::string bytes = read_all(path);
    if (bytes.rfind("\x89PNG", 0) == 0) return "png";
    return bytes.find("\\begin{document}") != std::string::npos ? "tex" : "other";
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.name);
    const size_t asked = host.messages.size();
    if (step.answer) host.answers = {step.answer};
    theApp().run(qv::ID_FILE_SAVE_COPY_AS);
    ASSERT_TRUE(pump_until([&] { return script.done(static_cast<int>(i) + 1); }));
    ASSERT_FALSE(script.broken);
    drain_events();
    EXPECT_EQ(host.messages.size(), asked + (step.answer ? 1 : 0));
    EXPECT_EQ(kind(dir() + "/" + step.name), step.kind);
  }
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages[0].text,
            "\"fig.tex\" has the ending of a TeX file, but the type chosen is PNG file.\n\n"
            "Yes saves a PNG file under this name; No saves a TeX file, as its ending says; Cancel saves nothing.");
  EXPECT_EQ(active_doc()->core->path_name, picture);
}

// Save Copy As, chosen from the File menu with the first type left chosen:
// the name's last ending decides the format, and one earlier in the name
// is part of the name ("maxwell.png.tex" is TeX, not PNG). An unknown last
// ending is as none: the copy is the editor's own file with ".qvf" added
// ("q.mml.eps.qvf"), and where a file of that name is there the user is
// asked first (No keeps it).
TEST_F(Window, SaveCopyAsWritesWhatTheLastEndingSays) {
  wxUIActionSimulator sim;
  ASSERT_NO_FATAL_FAILURE(start_with_an_equation(sim));
  qvtest::write_all(dir() + "/p.xyz.qvf", "kept");
  struct Step {
    std::string name;
    std::string kind;  // what the file holds
    std::string file;  // the file written, when not the name
    int answer;        // to the question, 0 for none
  };
  const std::vector<Step> steps = {{"maxwell.png.tex", "tex", "", 0},   {"maxwell.pdf.svg", "svg", "", 0},
                                   {"maxwell.svg.pdf", "pdf", "", 0},   {"q.mml.eps", "qvf", "q.mml.eps.qvf", 0},
                                   {"q.pdf.ps", "qvf", "q.pdf.ps.qvf", 0}, {"q.tex.txt", "text", "", 0},
                                   {"p.xyz", "kept", "p.xyz.qvf", qv::IDNO}};
  FileDialogScript script;
  script.play = [&](wxFileDialog& d, const wxRect&) {
    const Step& step = steps.at(static_cast<size_t>(script.shown - 1));
    // The name, then the first type (the toolkit takes a type whose
    // pattern the name matches when the name is set).
    d.SetPath(qvapp::PathToWx(dir() + "/" + step.name));
    d.SetFilterIndex(0);
    if (!pump_until([&] { return qvapp::PathFromWx(d.GetFilename()) == step.name && d.GetFilterIndex() == 0; })) {
      ADD_FAILURE() << "the dialog holds \"" << qvapp::PathFromWx(d.GetFilename()) << "\" under type "
                    << d.GetFilterIndex();
      script.fail(d);
      return;
    }
    respond(d, kAcceptResponse);
  };
  const auto kind = [](const std::string& path) -> std::string {
    const std::string bytes = read_all(path);
    if (bytes == "kept") return "kept";
    if (bytes.rfind("\x89PNG", 0) == 0) return "png";
    if (bytes.rfind("%PDF", 0) == 0) return "pdf";
    if (bytes.find("<svg") != std::string::npos) return "svg";
    if (bytes.find("\\CONTENT") != std::string::npos) return "qvf";
    if (bytes.find("\\begin{document}") != std::string::npos) return "tex";
    return bytes.empty() ? "" : "text";
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.name);
    const size_t asked = host.messages.size();
    if (step.answer) host.answers = {step.answer};
    choose_with_mouse(sim, "File", qv::ID_FILE_SAVE_COPY_AS);
    ASSERT_TRUE(pump_until([&] { return script.done(static_cast<int>(i) + 1); }));
    ASSERT_FALSE(script.broken);
    drain_events();
    const std::string file = dir() + "/" + (step.file.empty() ? step.name : step.file);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(kind(file), step.kind);
    if (!step.file.empty()) {
      EXPECT_FALSE(fs::exists(dir() + "/" + step.name)) << "a file under the name as typed";
    }
    ASSERT_EQ(host.messages.size(), asked + (step.answer ? 1 : 0)) << host.messages.back().text;
    if (step.answer) {
      EXPECT_EQ(host.messages.back().text, file + " already exists.\nDo you want to replace it?");
    }
  }
}

// Two editors, one file: this program, another one (its own settings and
// runtime folder, so that the file is not handed over) and then a third
// that writes the file. Ctrl+S over a file that another program saved
// since this window read or wrote it asks first, in the toolkit's own
// message box: Enter there is Cancel (nothing saved), Reload takes the file
// as it is now, Save Mine writes over it. The other editor asks the same
// of this one's save. The window's own saves, and a file deleted since,
// ask nothing.
TEST_F(Window, SaveAsksBeforeWritingOverAnotherProgramsSave) {
  const std::string file = dir() + "/c.qvf", theirs = dir() + "/theirs.qvf";
  for (const auto& [path, run] : {std::pair{file, "x"}, std::pair{theirs, "xyz"}})
    std::ofstream(path, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C("
                                           << run << ")}}";
  const auto on_disk = [&](const std::string& run) {
    return read_all(file).find("\\C(" + run + ")") != std::string::npos;
  };
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(window_painted());
  CMyDocument* mine = active_doc();
  wxUIActionSimulator sim;
  ProgramProcess other(dir() + "/other-home", {file});
  wxRect placed;
  ASSERT_TRUE(other.outer_rect(placed)) << "the other editor showed no window";
  // Keys into the other editor's equation, once the window manager has
  // made it the active window (as a click on its task-bar entry does).
  const auto type_into_other = [&](const std::string& keys) {
    other.restore();
    ASSERT_TRUE(pump_until([&] { return other.window_state().active; }));
    sim.Char(WXK_END);
    sim.Text(keys.c_str());
    sim.Char('s', wxMOD_CONTROL);
  };
  // Keys into this window's equation, once it has the keyboard back as a
  // click on it gives it. The other editor, made active before, may catch
  // up with that only now (a busy machine): it must leave the keyboard
  // here, so the keys arrive without a second try.
  const auto type_here = [&](const std::string& keys, const std::string& shown) {
    give_keyboard_to(GetMainFrame());
    aim_at_view(sim);
    ASSERT_TRUE(pump_until(keys_reach_view));
    sim.Char(WXK_END);
    sim.Text(keys.c_str());
    bool left = false;
    ASSERT_TRUE(pump_until([&] {
      left = left || !keys_reach_view();
      return has_text(mine, shown);
    })) << "the keys did not arrive" << (left ? " (the keyboard went elsewhere)" : "")
        << "; the equation: " << content_of(mine);
  };

  // The question, answered by a key once it has the keyboard.
  qvapp::WxHost boxes;
  struct HostBack {
    qv::Host& host;
    ~HostBack() { qv::set_host(&host); }
  } host_back{host};
  qv::set_host(&boxes);
  struct Answer : wxModalDialogHook {
    int Enter(wxDialog* d) override {
      auto* box = dynamic_cast<wxMessageDialog*>(d);
      shown.push_back(box ? message_text(box) : "?");
      wxTheApp->CallAfter([this, d] {
        // The toolkit's own box: up once the window manager gave it the
        // keyboard. A box that never has it is closed, so that the test ends
        // with the failure.
        if (!pump_until([d] { return has_keyboard(*d); })) {
          ADD_FAILURE() << "the question never had the keyboard";
          respond(*d, kCancelResponse);
          return;
        }
        wxUIActionSimulator keys;
        if (key == 'r' || key == 's') keys.Char(key, wxMOD_ALT);
        else keys.Char(key);
      });
      return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> shown;
    int key = WXK_RETURN;
  } answer;
  answer.Register();
  // Ctrl+S here; how many questions it asked.
  const auto save = [&](int key) {
    answer.key = key;
    const size_t asked = answer.shown.size();
    sim.Char('s', wxMOD_CONTROL);
    drain_events();
    return answer.shown.size() - asked;
  };

  // The other editor saves first.
  ASSERT_NO_FATAL_FAILURE(type_into_other("b"));
  ASSERT_TRUE(pump_until([&] { return on_disk("xb"); })) << read_all(file);
  // This one saves over it: asked; Enter is Cancel.
  ASSERT_NO_FATAL_FAILURE(type_here("a", "xa"));
  EXPECT_EQ(save(WXK_RETURN), 1u);
  EXPECT_TRUE(on_disk("xb"));
  EXPECT_TRUE(mine->IsModified());
  ASSERT_FALSE(answer.shown.empty());
  EXPECT_EQ(answer.shown.back(), file +
                                     "\n\nThis file has been changed by another window or program since it was opened "
                                     "or last saved here.\n\nSave Mine writes this equation over it: the other changes "
                                     "are lost. Reload reads the file as it is now: the changes made here are lost. "
                                     "Cancel saves nothing.");
  // Reload: the other editor's equation; the next save asks nothing.
  EXPECT_EQ(save('r'), 1u);
  ASSERT_TRUE(pump_until([&] { return has_text(mine, "xb") && !mine->IsModified(); })) << content_of(mine);
  ASSERT_NO_FATAL_FAILURE(type_here("c", "xbc"));
  EXPECT_EQ(save(WXK_RETURN), 0u);
  ASSERT_TRUE(pump_until([&] { return on_disk("xbc"); }));
  // The other editor's save over it is asked about there: Escape.
  ASSERT_NO_FATAL_FAILURE(type_into_other("d"));
  ASSERT_TRUE(pump_until([&] { return other.window_state().other_window_active; })) << "the other editor did not ask";
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(pump_until([&] { return other.window_state().active; }));
  EXPECT_TRUE(on_disk("xbc"));
  // A third program writes the file: Save Mine.
  ASSERT_EQ(std::system(("cp " + theirs + " " + file).c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(type_here("e", "xbce"));
  EXPECT_EQ(save('s'), 1u);
  ASSERT_TRUE(pump_until([&] { return on_disk("xbce"); }));
  EXPECT_FALSE(mine->IsModified());
  // Deleted since: written without a question.
  fs::remove(file);
  ASSERT_NO_FATAL_FAILURE(type_here("f", "xbcef"));
  EXPECT_EQ(save(WXK_RETURN), 0u);
  ASSERT_TRUE(pump_until([&] { return on_disk("xbcef"); }));
}

// The user makes the window active (a click, which the window manager
// turns into an activation) and goes on to another program's window before
// the program has caught up with that, as on a busy machine. Once it has,
// the keyboard stays with the other program: the program asks for no
// activation of its own (two copies of it took the keyboard from each other
// so). Made active again, the window's view has the keyboard.
TEST_F(Window, AnActivationCaughtUpLateLeavesTheKeyboardWhereTheUserWent) {
  wxUIActionSimulator sim;
  ASSERT_NO_FATAL_FAILURE(start_with_an_equation(sim));
  CMainFrame* main = GetMainFrame();
  ForeignWindow other(wxRect(40, 40, 300, 200));
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(pump_until([&] { return other.take_focus(); }));
  ASSERT_TRUE(pump_until([&] { return !main->IsActive(); }));
  drain_events();
  ActivationRequests requests;
  ASSERT_TRUE(requests.ok());
  // Both acts, with none of the program's events run in between.
  const auto without_events = [](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!done() && std::chrono::steady_clock::now() < end) wxMilliSleep(5);
    return done();
  };
  activate_as_a_click_does(main);
  ASSERT_TRUE(without_events([&] { return x_focus_in(main); })) << "the window manager did not activate the window";
  ASSERT_TRUE(other.take_focus());
  ASSERT_TRUE(without_events([&] { return other.has_keyboard(); }));
  requests.take(main);  // the click's
  drain_events();
  EXPECT_EQ(requests.take(main), 0) << "the program asked to be made active again";
  EXPECT_TRUE(other.has_keyboard());
  EXPECT_FALSE(main->IsActive());

  aim_at_view(sim);
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Char(WXK_END);
  sim.Text("b");
  EXPECT_TRUE(pump_until([] { return has_text(active_doc(), "ab"); })) << content_of(active_doc());
}

// A link that another user planted in a folder anyone may write to with
// the sticky bit (as /tmp), pointing at the user's file: Save As and Save
// Copy As to it through their dialogs, and Ctrl+S of a document opened
// through it, are refused with the reason, and the file keeps its bytes.
// The user's own link there is followed. Saved as a user who is not root.
TEST_F(Window, SavesRefuseALinkAnotherUserPlantedInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  const std::string home = dir() + "/home", shared = dir() + "/shared";
  fs::create_directories(home);
  fs::create_directories(shared);
  ASSERT_EQ(::chmod(dir().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string thesis = home + "/thesis.qvf";
  std::ofstream(thesis, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)}}";
  const std::string mine = read_all(thesis);
  for (const char* name : {"/report.qvf", "/copy.tex"})
    ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(thesis, shared + name));
  ASSERT_EQ(::symlink((home + "/own.tex").c_str(), (shared + "/own.tex").c_str()), 0);

  wxUIActionSimulator sim;
  ASSERT_NO_FATAL_FAILURE(start_with_an_equation(sim));
  qvtest::AsUserNotRoot user;
  ASSERT_TRUE(user.ok()) << user.why();
  // Each dialog in turn: the name chosen under the first type; the toolkit
  // asks about the name, which is there (a link), and the user says
  // Replace.
  const std::vector<std::string> chosen = {shared + "/report.qvf", shared + "/copy.tex", shared + "/own.tex"};
  FileDialogScript script;
  // The toolkit's question comes after the dialog's answer and runs a loop
  // of its own inside the dialog's: it is answered from a timer, which
  // runs there too, once it is up.
  wxTimer replace;
  replace.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!script.seen || answer_questions(*script.seen, kAcceptResponse) > 0) replace.Stop();
  });
  script.play = [&](wxFileDialog& d, const wxRect&) {
    const std::string& path = chosen.at(static_cast<size_t>(script.shown - 1));
    d.SetPath(qvapp::PathToWx(path));
    d.SetFilterIndex(0);
    if (!pump_until([&] { return qvapp::PathFromWx(d.GetFilename()) == qv::file_name_of(path); })) {
      ADD_FAILURE() << "the dialog holds \"" << qvapp::PathFromWx(d.GetFilename()) << "\"";
      script.fail(d);
      return;
    }
    replace.Start(20);
    respond(d, kAcceptResponse);
  };
  const auto refused = [&](size_t asked, const std::string& link) {
    if (host.messages.size() != asked + 1) return ::testing::AssertionFailure() << host.messages.size() - asked << " messages";
    const std::string& text = host.messages.back().text;
    if (text.find("\"" + link + "\" is a symbolic link that another user made in " + shared) == std::string::npos)
      return ::testing::AssertionFailure() << text;
    return ::testing::AssertionSuccess();
  };
  size_t asked = host.messages.size();
  choose_with_mouse(sim, "File", qv::ID_FILE_SAVE_AS);
  ASSERT_TRUE(pump_until([&] { return script.done(1); }));
  ASSERT_FALSE(script.broken);
  drain_events();
  EXPECT_TRUE(refused(asked, shared + "/report.qvf"));
  EXPECT_TRUE(active_doc()->IsModified());
  asked = host.messages.size();
  choose_with_mouse(sim, "File", qv::ID_FILE_SAVE_COPY_AS);
  ASSERT_TRUE(pump_until([&] { return script.done(2); }));
  ASSERT_FALSE(script.broken);
  drain_events();
  EXPECT_TRUE(refused(asked, shared + "/copy.tex"));
  EXPECT_EQ(read_all(thesis), mine);
  // The user's own link in the same folder: the copy goes where it points.
  asked = host.messages.size();
  choose_with_mouse(sim, "File", qv::ID_FILE_SAVE_COPY_AS);
  ASSERT_TRUE(pump_until([&] { return script.done(3); }));
  ASSERT_FALSE(script.broken);
  drain_events();
  EXPECT_EQ(host.messages.size(), asked);
  EXPECT_NE(read_all(home + "/own.tex").find("\\begin{document}"), std::string::npos);

  // A document opened through the planted link reads; Ctrl+S is refused.
  CMyDocument* opened = theApp().OpenDocumentFile(shared + "/report.qvf");
  ASSERT_NE(opened, nullptr);
  aim_at_view(sim);
  ASSERT_TRUE(pump_until([&] { return active_doc() == opened && keys_reach_view(); }));
  sim.Char(WXK_END);
  sim.Text("b");
  ASSERT_TRUE(pump_until([&] { return has_text(opened, "xb"); }));
  asked = host.messages.size();
  sim.Char('s', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return host.messages.size() > asked; }));
  drain_events();
  EXPECT_TRUE(refused(asked, shared + "/report.qvf"));
  EXPECT_TRUE(opened->IsModified());
  EXPECT_EQ(read_all(thesis), mine);
}

// Save As shows the name without an ending, all of it selected: a name typed
// over it with its ending is the file's name ("gauss.qvf", not
// "gauss.qvf.qvf"; "fig.png" under the first type is a PNG). A name the save
// gives its ending to is asked about when that file is there, and No brings
// the dialog back. The name shown stays as it is when the folder, which
// holds a file whose name starts with it, loads only after the dialog is up:
// what is typed replaces it, and an untouched name stays the one shown.
TEST_F(Window, SaveAsKeepsTheEndingTypedWithTheName) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  // The dialog of a new document starts in the folder last chosen.
  qvapp::RememberFileFolder(dir() + "/earlier.qvf");
  wxUIActionSimulator sim;
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Text("a");
  ASSERT_TRUE(pump_until([] { return has_text(active_doc(), "a"); }));
  FileDialogScript script;
  // Each dialog in turn: the file of the folder that starts with the name
  // shown ("" none), the name the user types ("" keeps the one shown; "-"
  // is Cancel), and the name the box showed.
  struct Step {
    std::string existing, typed;
  };
  const std::vector<Step> steps = {{"", "gauss.qvf"}, {"gauss.qvf", "fig.png"}, {"fig.png", ""}, {"", "-"}};
  std::vector<std::string> shown;
  script.play = [&](wxFileDialog& d, const wxRect&) {
    shown.push_back(qvapp::PathFromWx(d.GetFilename()));
    const Step& step = steps.at(shown.size() - 1);
    if (step.typed == "-") {
      d.EndModal(wxID_CANCEL);
      return;
    }
    if (!step.existing.empty()) folder_loads_late(d, step.existing);
    const std::string name = step.typed.empty() ? shown.back() : step.typed;
    if (!step.typed.empty()) sim.Text(name.c_str());
    if (!pump_until([&] { return qvapp::PathFromWx(d.GetFilename()) == name; })) {
      ADD_FAILURE() << "dialog " << shown.size() << ": the name box holds \"" << qvapp::PathFromWx(d.GetFilename())
                    << "\", not \"" << name << "\"";
      script.fail(d);
      return;
    }
    respond(d, kAcceptResponse);
  };
  sim.Char('s', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return script.done(1); }));
  ASSERT_FALSE(script.broken);
  EXPECT_TRUE(fs::exists(dir() + "/gauss.qvf"));
  EXPECT_FALSE(fs::exists(dir() + "/gauss.qvf.qvf"));
  theApp().run(qv::ID_FILE_SAVE_AS);
  ASSERT_TRUE(pump_until([&] { return script.done(2); }));
  ASSERT_FALSE(script.broken);
  const std::string png = read_all(dir() + "/fig.png");
  EXPECT_EQ(png.substr(0, 4), "\x89PNG");
  EXPECT_FALSE(fs::exists(dir() + "/fig.png.qvf"));
  // "fig" under the PNG type is fig.png, which is there: No, then Cancel.
  host.answers = {qv::IDNO};
  theApp().run(qv::ID_FILE_SAVE_AS);
  ASSERT_TRUE(pump_until([&] { return script.done(4); }));
  ASSERT_FALSE(script.broken);
  EXPECT_EQ(shown, (std::vector<std::string>{"Equation-1", "gauss", "fig", "fig"}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, dir() + "/fig.png already exists.\nDo you want to replace it?");
  EXPECT_EQ(read_all(dir() + "/fig.png"), png);
}

// File Open with the type its dialog shows first ("Quillvane file"): a PDF
// copy of an equation opens by what it is (its ending) and gives the
// equation back; a file that no reader takes is named in the message with
// the types it was read as.
TEST_F(Window, FileOpenReadsAFileByWhatItIsWhateverTheTypeShown) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  ASSERT_TRUE(pump_until(keys_reach_view));
  sim.Text("xy");
  ASSERT_TRUE(pump_until([] { return content_of(active_doc()).find("\\C(xy)") != std::string::npos; }));
  const std::string pdf = dir() + "/copy.pdf", junk = dir() + "/junk.pdf";
  ASSERT_TRUE(active_doc()->core->ExportPdf(pdf));
  std::ofstream(junk, std::ios::binary) << "not a page";
  // The dialog's answer: the file, under the first type.
  std::string chosen;
  theApp().open_dialog_override = [&](std::string& path, int& filter) {
    path = chosen;
    filter = 1;
    return true;
  };
  CMyDocument* before = active_doc();
  chosen = pdf;
  sim.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc() != before && active_window()->paint_count > 0; }));
  EXPECT_NE(content_of(active_doc()).find("\\C(xy)"), std::string::npos) << content_of(active_doc());
  EXPECT_EQ(active_doc()->core->path_name, pdf);
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  const size_t docs = theApp().doc_manager->AllDocuments().size();
  chosen = junk;
  aim_at_view(sim);
  sim.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  theApp().open_dialog_override = nullptr;
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& text = host.messages[0].text;
  EXPECT_EQ(text.rfind(junk + "\n\nDoes not Support this file format!", 0), 0u) << text;
  EXPECT_NE(text.find("Read as \"Quillvane file (*.qvf)\" and as \"Quillvane PDF (*.pdf)\"."), std::string::npos) << text;
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), docs);
}

}  // namespace
