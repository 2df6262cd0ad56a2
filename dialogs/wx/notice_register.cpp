// The notice box's window: the message over the check box and the two
// buttons.
#include "dialogs/notice.h"
#include "dialogs/wx/wxkit.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

void layout(qvwx::DialogView& view) {
  qvwx::PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  wxWindow* message = p->widget(qv::kNoticeMessageId);
  // About the dialog's 363 x 79 units of text.
  message->SetMinSize(p->ConvertDialogToPixels(wxSize(363, 79)));
  static_cast<wxStaticText*>(message)->Wrap(p->ConvertDialogToPixels(wxSize(363, 0)).x);
  col->Add(message, 1, wxALL | wxEXPAND, 4);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(p->widget(qv::kNoticeDontShowId), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  row->Add(p->widget(qv::IDOK), 0, wxALL, 4);
  row->Add(p->widget(qv::IDCANCEL), 0, wxALL, 4);
  col->Add(row, 0, wxEXPAND);
  p->SetSizer(col);
}

[[maybe_unused]] const bool registered = (qvwx::register_dialog_view(qv::kNoticeDialogId, layout), true);

}  // namespace
