// The yardstick of the program's start: the least a toolkit program does to
// put a window on the screen and draw one text in it. tools/start-times.py
// starts it and the program alternately; both obey the same switches:
//   QUILLVANE_REPORT_STARTUP          print the monotonic clock at the first paint
//   QUILLVANE_EXIT_AFTER_FIRST_PAINT  close the window after the first paint
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>

namespace {

long long monotonic_us() {
  using namespace std::chrono;
  return static_cast<long long>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

class TextFrame : public wxFrame {
 public:
  TextFrame() : wxFrame(nullptr, wxID_ANY, "Start frame", wxDefaultPosition, wxSize(640, 480)) {
    Bind(wxEVT_PAINT, &TextFrame::OnPaint, this);
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.DrawText("x + y = z", 20, 20);
    if (painted_) return;
    painted_ = true;
    if (wxGetenv("QUILLVANE_REPORT_STARTUP"))
      std::fprintf(stderr, "start_frame: first paint at %lld us of the monotonic clock\n", monotonic_us());
    if (wxGetenv("QUILLVANE_EXIT_AFTER_FIRST_PAINT")) CallAfter([this] { Close(true); });
  }
  bool painted_ = false;
};

class StartFrameApp : public wxApp {
 public:
  bool OnInit() override {
    (new TextFrame)->Show(true);
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(StartFrameApp);
