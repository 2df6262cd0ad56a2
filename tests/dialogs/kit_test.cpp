// The dialog kit without a window: control writes and their notifications,
// the user's acts, the modal run through a scripted runner (nested runs,
// the title-bar close), and Enter and Esc.
#include "dialogs/kit.h"
#include "editor/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv::dlg;

enum : int { kEdit = 100, kList = 101, kCheck = 102, kRadioA = 103, kRadioB = 104, kRadioC = 105, kSpin = 106,
             kSpinDown = 107, kNested = 108, kLabel = 109 };

// A dialog with one of each control; it records what its handlers saw.
class Probe : public Dialog {
 public:
  Probe() : Dialog(900, "Probe") {}
  std::vector<std::string> seen;  // "edit:<text>:<user|program>" ...
  int inits = 0;
  int closes = 0;
  int nested_result = -1;

 protected:
  void build() override {
    add(kLabel, Kind::Label, "Name");
    add(kEdit, Kind::NumEdit);
    add(kList, Kind::DropList).sorted = true;
    add(kCheck, Kind::Check, "On");
    add(kRadioA, Kind::Radio, "A");
    add(kRadioB, Kind::Radio, "B");
    add(kRadioC, Kind::Radio, "C");
    add(kSpin, Kind::Spin);
    add(kSpinDown, Kind::Spin);
    add(kNested, Kind::Button, "More...");
    add(qv::IDOK, Kind::Button, "OK");
    add(qv::IDCANCEL, Kind::Button, "Cancel");
    on(kEdit, Notify::Change, [this](Event& e) {
      seen.push_back("edit:" + text(kEdit) + (e.origin == Origin::User ? ":user" : ":program"));
      // A range check that resets what the user typed.
      if (e.origin == Origin::User && text(kEdit) == "999") set_text(kEdit, "100");
    });
    on(kList, Notify::Change, [this](Event&) { seen.push_back("list:" + item(kList, selection(kList))); });
    on(kCheck, Notify::Click, [this](Event&) { seen.push_back(checked(kCheck) ? "check:on" : "check:off"); });
    on(kSpin, Notify::Spin, [this](Event& e) {
      // Steps of 2 up to 10.
      const int next = position(kSpin) + 2 * e.arg;
      if (next > 10) {
        e.refused = true;
        return;
      }
      set_position(kSpin, next);
    });
    on(kNested, Notify::Click, [this](Event&) {
      Probe inner;
      nested_result = inner.DoModal();
    });
  }
  bool on_init() override {
    ++inits;
    set_text(kEdit, "12");
    add_item(kList, "pt");
    add_item(kList, "Inch");
    add_item(kList, "mm");
    set_spin_range(kSpinDown, 50, 1);
    set_position(kSpinDown, 28);
    return true;
  }
  void OnClose() override {
    ++closes;
    Dialog::OnClose();
  }
};

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::set_host(&host);
    set_modal_runner(&runner);
  }
  void TearDown() override {
    set_modal_runner(nullptr);
    qv::set_host(nullptr);
  }
  qv::RecordingHost host;
  ScriptedRunner runner;
};

TEST_F(KitTest, ProgramTextReachesTheHandlerMarkedAsTheProgramsAndResetsComeBack) {
  Probe d;
  runner.scripts.push_back([](Dialog& dlg) {
    dlg.user_type(kEdit, "999");
    dlg.user_select(kList, 0);
    dlg.select(kList, 2);  // the program's selection notifies nobody
    dlg.user_click(qv::IDOK);
  });
  EXPECT_EQ(d.DoModal(), qv::IDOK);
  EXPECT_EQ(d.seen, (std::vector<std::string>{"edit:12:program", "edit:999:user", "edit:100:program", "list:Inch"}));
  EXPECT_EQ(d.text(kEdit), "100");
  // The sorted list took its entries in order, case aside.
  EXPECT_EQ(d.item(kList, 0), "Inch");
  EXPECT_EQ(d.item(kList, 2), "pt");
}

TEST_F(KitTest, ModalRuns) {
  Probe d;
  // No script: the dialog is closed by its title bar, which is Cancel.
  EXPECT_EQ(d.DoModal(), qv::IDCANCEL);
  EXPECT_EQ(d.closes, 1);
  EXPECT_EQ(d.inits, 1);

  // Each run builds the window afresh and initialises it again; a nested
  // dialog takes the next script.
  runner.scripts.push_back([](Dialog& dlg) {
    dlg.user_type(kEdit, "5");
    dlg.user_click(kNested);
    dlg.user_key(VK_RETURN);
  });
  runner.scripts.push_back([](Dialog& inner) { inner.user_key(VK_ESCAPE); });
  EXPECT_EQ(d.DoModal(), qv::IDOK);
  EXPECT_EQ(d.inits, 2);
  EXPECT_EQ(d.nested_result, qv::IDCANCEL);
  EXPECT_EQ(runner.shown, (std::vector<int>{900, 900, 900}));

  // Without a runner nothing is shown or created: Cancel.
  set_modal_runner(nullptr);
  Probe fresh;
  EXPECT_EQ(fresh.DoModal(), qv::IDCANCEL);
  EXPECT_FALSE(fresh.created());
  EXPECT_EQ(fresh.inits, 0);
}

TEST_F(KitTest, ChecksRadiosSpinsAndTheNumericEdit) {
  Probe d;
  d.create();
  d.user_click(kCheck);
  d.user_click(kCheck);
  EXPECT_EQ(d.seen, (std::vector<std::string>{"edit:12:program", "check:on", "check:off"}));

  d.user_click(kRadioB);
  d.user_click(kRadioC);
  EXPECT_FALSE(d.checked(kRadioA));
  EXPECT_FALSE(d.checked(kRadioB));
  EXPECT_TRUE(d.checked(kRadioC));

  // The handler steps by 2 and refuses past 10.
  for (int i = 0; i < 6; ++i) d.user_spin(kSpin, true);
  EXPECT_EQ(d.position(kSpin), 10);
  // A spin whose range runs from 50 at the bottom to 1 at the top: the up
  // arrow lowers the position; without a handler it stays in its range.
  d.user_spin(kSpinDown, true);
  EXPECT_EQ(d.position(kSpinDown), 27);
  for (int i = 0; i < 40; ++i) d.user_spin(kSpinDown, true);
  EXPECT_EQ(d.position(kSpinDown), 1);

  // Digits, sign and point pass; a letter beeps and is dropped.
  EXPECT_TRUE(d.user_char(kEdit, '-'));
  EXPECT_TRUE(d.user_char(kEdit, '7'));
  EXPECT_TRUE(d.user_char(kEdit, '.'));
  EXPECT_EQ(host.beeps, 0);
  EXPECT_FALSE(d.user_char(kEdit, 'p'));
  EXPECT_EQ(host.beeps, 1);

  // Disabled controls take no acts.
  d.enable(kEdit, false);
  d.user_type(kEdit, "1");
  EXPECT_EQ(d.text(kEdit), "12");
}

TEST_F(KitTest, ListEditsAndSearches) {
  Probe d;
  d.create();
  d.clear_items(kList);
  for (const char* s : {"Arial", "Courier New", "arial black", "Times"}) d.add_item(kList, s);
  ASSERT_EQ(d.item_count(kList), 4);
  EXPECT_EQ(d.item(kList, 0), "Arial");
  EXPECT_EQ(d.item(kList, 1), "arial black");

  // The prefix search starts after `start` and wraps round to it.
  EXPECT_EQ(d.find_prefix(kList, "ARIAL", 0), 1);
  EXPECT_EQ(d.find_prefix(kList, "ARIAL", 1), 0);
  EXPECT_EQ(d.find_prefix(kList, "Helvetica", 0), -1);
  EXPECT_EQ(d.find_prefix(kList, "", 0), -1);
  EXPECT_EQ(d.find_exact(kList, "arial", 0), 0);

  // Removing the selected entry leaves no selection; removing one before it
  // moves the selection up.
  d.select(kList, 2);
  d.delete_item(kList, 0);
  EXPECT_EQ(d.selection(kList), 1);
  d.delete_item(kList, 1);
  EXPECT_EQ(d.selection(kList), -1);
  // Inserting in an unsorted place keeps the place.
  d.insert_item(kList, 0, "Zapf");
  EXPECT_EQ(d.item(kList, 0), "Zapf");
}

}  // namespace
