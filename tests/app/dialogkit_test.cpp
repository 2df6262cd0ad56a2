// The dialog kit's windows: a dialog's model shown through the wx runner,
// the user's acts reaching the model and the model's writes reaching the
// widgets, Enter and Esc, and the title bar's close as Cancel. A picture of
// the dialog is kept in test-artifacts/app.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "dialogs/controls.h"
#include "dialogs/wx/wxkit.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

namespace {

using namespace qv::dlg;
using namespace at;

enum : int { kEdit = 1020, kUnits = 1032, kCheck = 1370, kPreview = 1166 };

class Sample : public Dialog {
 public:
  Sample() : Dialog(9001, "Kit sample") {}
  MeasureField field{{kEdit, kUnits, UnitList::FromPercent, FieldCheck::Range}};
  int clicks = 0;

 protected:
  void build() override {
    field.build(*this);
    add(kCheck, Kind::Check, "Separate");
    AddArrowPreview(*this, kPreview, 150, 90);
    add(qv::IDOK, Kind::Button, "OK");
    add(qv::IDCANCEL, Kind::Button, "Cancel");
    on(kCheck, Notify::Click, [this](Event&) { ++clicks; });
  }
  bool on_init() override {
    field.show(*this, cunit(kUnitPoint, 12), 12);
    SetArrowPreview(*this, kPreview, 80, 120, 80, 14);
    return true;
  }
};

class DialogKit : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::set_host(&host);
    set_modal_runner(&runner);
  }
  void TearDown() override {
    set_modal_runner(nullptr);
    qv::set_host(nullptr);
    expect_no_toolkit_complaints();
  }
  qv::RecordingHost host;
  qvwx::WxRunner runner;
  FullSizeScope full{12.0};
};

TEST_F(DialogKit, WidgetsMirrorTheModelBothWays) {
  Sample d;
  std::string shown_after_reset;
  int selection_after_unit = -1;
  std::string text_after_unit;
  when_dialog_shows([&](qvwx::DialogView& v) {
    auto* edit = dynamic_cast<wxTextCtrl*>(v.root()->existing(kEdit));
    auto* units = dynamic_cast<wxChoice*>(v.root()->existing(kUnits));
    auto* check = dynamic_cast<wxCheckBox*>(v.root()->existing(kCheck));
    if (!edit || !units || !check) return;
    screenshot_window("dialogkit", &v);
    // Typing out of range: the check's reset comes back into the widget.
    edit->SetValue("200");
    shown_after_reset = std::string(edit->GetValue().utf8_str());
    // A unit chosen in the widget converts the model's text.
    units->SetSelection(5);
    wxCommandEvent pick(wxEVT_CHOICE, units->GetId());
    pick.SetEventObject(units);
    pick.SetInt(5);
    units->ProcessWindowEvent(pick);
    selection_after_unit = d.selection(kUnits);
    text_after_unit = std::string(edit->GetValue().utf8_str());
    check->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, check->GetId());
    tick.SetEventObject(check);
    tick.SetInt(1);
    check->ProcessWindowEvent(tick);
    // Enter is the dialog's OK.
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    v.ProcessWindowEvent(enter);
  });
  EXPECT_EQ(d.DoModal(), qv::IDOK);
  EXPECT_EQ(shown_after_reset, "127");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Please enter a value between 0~127");
  EXPECT_EQ(selection_after_unit, 5);
  EXPECT_EQ(text_after_unit, "10p7");
  EXPECT_EQ(d.text(kEdit), "10p7");
  EXPECT_TRUE(d.checked(kCheck));
  EXPECT_EQ(d.clicks, 1);
}

TEST_F(DialogKit, TitleBarCloseAndEscAreCancel) {
  Sample d;
  when_dialog_shows([](qvwx::DialogView& v) { v.Close(); });
  EXPECT_EQ(d.DoModal(), qv::IDCANCEL);

  when_dialog_shows([](qvwx::DialogView& v) {
    wxKeyEvent esc(wxEVT_CHAR_HOOK);
    esc.m_keyCode = WXK_ESCAPE;
    v.ProcessWindowEvent(esc);
  });
  EXPECT_EQ(d.DoModal(), qv::IDCANCEL);
}

}  // namespace
