// The StyleSet dialog played by a scripted user over a folder of sets: the
// sorted list, New with its name checks, Preview and Cancel, Apply, Rename
// that never replaces, Delete, Make Default for new documents, and sets that
// do not read.
#include "../document/document_helpers.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "core/qvfreader.h"
#include "dialogs/styleset.h"
#include "tests/read_all.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace qv::dlg;

class StyleSetTest : public dt::DocTest {
 protected:
  void SetUp() override {
    dt::DocTest::SetUp();
    folder = tmp + "/sets/";
    std::filesystem::create_directories(folder);
    const std::string f = folder;
    qv::set_style_sets_folder_hook([f] { return f; });
    set_modal_runner(&runner);
  }
  void TearDown() override {
    set_modal_runner(nullptr);
    dt::DocTest::TearDown();
  }
  int run(std::function<void(CStyleSetDlg&)> script) {
    runner.scripts.push_back([script](Dialog& d) { script(static_cast<CStyleSetDlg&>(d)); });
    return RunStyleSetDialog(doc.get());
  }
  // A name dialog's answer, queued after the dialog's own script.
  void answer(const std::string& name, bool ok = true) {
    runner.scripts.push_back([name, ok](Dialog& d) {
      d.user_type(d.template_id() == kStyleSetNewDlgId ? kStyleSetNameEditId : kStyleSetNewNameEditId, name);
      d.user_click(ok ? qv::IDOK : qv::IDCANCEL);
    });
  }
  // Writes the document's settings with one size changed as a set.
  void write_set(const std::string& name, float subscript) {
    const cunit keep = doc->get_size_entry(1);
    doc->get_size_entry(1) = cunit(1, subscript);
    mystring text;
    ceqn_export_mgr::write_settings_document(doc.get(), text);
    std::ofstream(folder + name + ".qvs", std::ios::binary) << text.view();
    doc->get_size_entry(1) = keep;
  }
  static int index_of(CStyleSetDlg& d, const std::string& name) { return d.find_exact(kStyleSetListId, name); }
  static void pick(CStyleSetDlg& d, const std::string& name) {
    d.user_focus(kStyleSetListId);
    d.user_select(kStyleSetListId, index_of(d, name));
  }

  ScriptedRunner runner;
  std::string folder;
};

TEST_F(StyleSetTest, ListsSetsSortedAndNewChecksNames) {
  write_set("Thesis", 60);
  write_set("Slides", 70);
  std::ofstream(folder + "notes.txt") << "x";
  run([this](CStyleSetDlg& d) {
    ASSERT_EQ(d.item_count(kStyleSetListId), 2);
    EXPECT_EQ(d.item(kStyleSetListId, 0), "Slides");
    EXPECT_EQ(d.item(kStyleSetListId, 1), "Thesis");
    EXPECT_FALSE(d.enabled(kStyleSetDeleteId));
    answer(" Talk ");
    d.user_click(kStyleSetNewId);
    EXPECT_EQ(index_of(d, "Talk"), 1);
    // Talk again is refused and asked again; "talk" differs in case.
    answer("Talk");
    answer("talk");
    d.user_click(kStyleSetNewId);
    // Names that would leave the folder or cannot be files are refused.
    answer("a/b");
    answer("", false);
    d.user_click(kStyleSetNewId);
    d.user_click(qv::IDCANCEL);
  });
  EXPECT_TRUE(std::filesystem::exists(folder + "Talk.qvs"));
  EXPECT_TRUE(std::filesystem::exists(folder + "talk.qvs"));
  EXPECT_FALSE(std::filesystem::exists(folder + "a"));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, kStyleSetNameExists);
  EXPECT_EQ(host.messages[1].text, kStyleSetBadName);
  // What New wrote applies again.
  std::string bytes;
  ASSERT_TRUE(ReadStyleSetBytes(folder + "Talk.qvs", &bytes));
  ceqn_import_mgr reader;
  EXPECT_TRUE(ReadStyleSetText(bytes, reader));
  EXPECT_EQ(reader.sizes[1].value, doc->get_size_entry(1).value);
}

TEST_F(StyleSetTest, PreviewThenCancelRestoresAndApplyKeeps) {
  write_set("Slides", 70);
  const float before = doc->get_size_entry(1).value;
  doc->bkcolor = 5;
  run([&](CStyleSetDlg& d) {
    pick(d, "Slides");
    d.user_click(kStyleSetPreviewId);
    EXPECT_EQ(doc->get_size_entry(1).value, 70.0f);
    d.user_click(qv::IDCANCEL);
  });
  EXPECT_EQ(doc->get_size_entry(1).value, before);
  EXPECT_EQ(run([&](CStyleSetDlg& d) {
              pick(d, "Slides");
              d.user_click(qv::IDOK);
            }),
            qv::IDOK);
  EXPECT_EQ(doc->get_size_entry(1).value, 70.0f);
  EXPECT_EQ(doc->bkcolor, 5);  // the set's colours and background are not taken
  // Apply with nothing chosen closes and changes nothing.
  doc->get_size_entry(1) = cunit(1, 33);
  run([](CStyleSetDlg& d) { d.user_click(qv::IDOK); });
  EXPECT_EQ(doc->get_size_entry(1).value, 33.0f);
}

TEST_F(StyleSetTest, ASetThatDoesNotReadChangesNothing) {
  std::ofstream(folder + "Broken.qvs") << "\\INFORMATION{}\nnot a settings block";
  // A set cut short in its settings block: applied, the built-in values
  // would stand in for what was cut off.
  write_set("Cut", 70);
  const std::string whole = qvtest::read_all(folder + "Cut.qvs");
  qvtest::write_all(folder + "Cut.qvs", whole.substr(0, whole.size() / 2));
  const float before = doc->get_size_entry(1).value;
  for (const char* name : {"Broken", "Cut"}) {
    host.messages.clear();
    run([name](CStyleSetDlg& d) {
      pick(d, name);
      d.user_click(kStyleSetPreviewId);
      d.user_click(kStyleSetMakeDefaultId);
      d.user_click(qv::IDOK);
    });
    EXPECT_EQ(doc->get_size_entry(1).value, before) << name;
    ASSERT_EQ(host.messages.size(), 3u) << name;
    EXPECT_EQ(host.messages[0].text.rfind(kStyleSetInvalidMessage, 0), 0u) << name;
    EXPECT_FALSE(std::filesystem::exists(folder + "DefaultSetting7.5.qvd")) << name;
  }
}

TEST_F(StyleSetTest, RenameNeverReplacesAndDeleteAsks) {
  write_set("Slides", 70);
  write_set("Thesis", 60);
  run([this](CStyleSetDlg& d) {
    pick(d, "Slides");
    answer("Slides");  // its own name passes the test
    d.user_click(kStyleSetRenameId);
    answer("Deck");
    d.user_click(kStyleSetRenameId);
    EXPECT_EQ(d.item(kStyleSetListId, 0), "Deck");
    // A file the list does not show is not replaced.
    std::ofstream(folder + "Hidden.qvs") << "keep";
    d.user_select(kStyleSetListId, index_of(d, "Thesis"));
    answer("Hidden");
    d.user_click(kStyleSetRenameId);
    EXPECT_GE(index_of(d, "Thesis"), 0);
    host.answers = {qv::IDCANCEL, qv::IDOK};
    d.user_click(kStyleSetDeleteId);
    EXPECT_GE(index_of(d, "Thesis"), 0);
    d.user_click(kStyleSetDeleteId);
    EXPECT_LT(index_of(d, "Thesis"), 0);
    d.user_click(qv::IDCANCEL);
  });
  EXPECT_TRUE(std::filesystem::exists(folder + "Deck.qvs"));
  EXPECT_FALSE(std::filesystem::exists(folder + "Slides.qvs"));
  EXPECT_FALSE(std::filesystem::exists(folder + "Thesis.qvs"));
  std::ifstream hidden(folder + "Hidden.qvs");
  std::string kept;
  hidden >> kept;
  EXPECT_EQ(kept, "keep");
}

TEST_F(StyleSetTest, MakeDefaultThenFileNewStartsFromTheSet) {
  write_set("Thesis", 61);
  run([](CStyleSetDlg& d) {
    d.user_select(kStyleSetListId, 0);
    d.user_click(kStyleSetMakeDefaultId);  // the buttons wake with the list's focus
    pick(d, "Thesis");
    d.user_click(kStyleSetMakeDefaultId);
    d.user_click(qv::IDCANCEL);
  });
  EXPECT_EQ(doc->get_size_entry(1).value, 50.0f);  // the document is not changed
  CQuillvaneDoc fresh;
  EXPECT_EQ(fresh.get_size_entry(1).value, 61.0f);
}

TEST_F(StyleSetTest, ButtonsWithoutASelectionAsk) {
  run([](CStyleSetDlg& d) {
    d.user_focus(kStyleSetListId);
    for (int id : {kStyleSetReassignId, kStyleSetRenameId, kStyleSetDeleteId, kStyleSetMakeDefaultId}) d.user_click(id);
    d.user_click(qv::IDCANCEL);
  });
  ASSERT_EQ(host.messages.size(), 4u);
  for (const auto& m : host.messages) EXPECT_EQ(m.text, kStyleSetSelectItem);
}

}  // namespace
