// What the start's yardsticks draw, and what they do at their first paint,
// as the program does under the same switches:
//   QUILLVANE_REPORT_STARTUP          print the monotonic clock at the first paint
//   QUILLVANE_EXIT_AFTER_FIRST_PAINT  close the top window after the first paint
#pragma once

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <utility>

// A window of class `Base` that draws one text; `program` names the
// yardstick in its report.
template <class Base>
class OneText : public Base {
 public:
  template <class... Args>
  explicit OneText(const char* program, Args&&... args) : Base(std::forward<Args>(args)...), program_(program) {
    this->Bind(wxEVT_PAINT, &OneText::OnPaint, this);
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.DrawText("x + y = z", 20, 20);
    if (painted_) return;
    painted_ = true;
    using namespace std::chrono;
    if (wxGetenv("QUILLVANE_REPORT_STARTUP"))
      std::fprintf(stderr, "%s: first paint at %lld us of the monotonic clock\n", program_,
                   static_cast<long long>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()));
    if (wxGetenv("QUILLVANE_EXIT_AFTER_FIRST_PAINT"))
      wxTheApp->CallAfter([] {
        if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close(true);
      });
  }
  const char* program_;
  bool painted_ = false;
};
