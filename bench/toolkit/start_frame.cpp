// The yardstick of the program's start: the least a toolkit program does to
// put a window on the screen and draw one text in it. tools/start-times.py
// starts it and the program alternately; both obey the same switches
// (first_paint.h).
#include "first_paint.h"

#include <wx/app.h>
#include <wx/frame.h>

namespace {

class StartFrameApp : public wxApp {
 public:
  bool OnInit() override {
    (new OneText<wxFrame>("start_frame", nullptr, wxID_ANY, "Start frame", wxDefaultPosition, wxSize(640, 480)))
        ->Show(true);
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(StartFrameApp);
