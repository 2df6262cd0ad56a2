// The Import/Export Options sheet played by a scripted user: the page it
// opens on, the rate boxes with their corrections, Factory Setting, the
// package bits, the speech page's enabling, the folder browser, and that
// only OK changes anything.
#include "dialogs/impexp_sheet.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qv::dlg;

// Fixture for the sheet's tests. Each test gets its own recording host, an in-memory profile and a
// script runner, so values stored by one test can't reach the next.
class Sheet : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::set_host(&host);
    qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
    set_modal_runner(&runner);
    // Loaded after the new profile is in place, so the options start from first-run values.
    options.Load();
  }
  void TearDown() override {
    // The runner and the host are members installed by address, so the globals are cleared before
    // the fixture is destroyed. The folder browser goes too, because a test may install a lambda
    // that refers to its own locals.
    set_modal_runner(nullptr);
    set_folder_browser(nullptr);
    qv::set_host(nullptr);
  }
  // Runs the sheet with a script on it.
  int run(std::function<void(ImpExpSheet&)> script) {
    // The runner hands its next script to the next dialog shown. The cast holds because the sheet
    // is the dialog opened right after the script is queued.
    runner.scripts.push_back([script](Dialog& d) { script(static_cast<ImpExpSheet&>(d)); });
    return RunImpExpSheet(options);
  }
  // Opens the page as the user would, while s.page() just fetches the panel. The difference
  // matters at OK, where an unopened page stores nothing.
  static Panel& page(ImpExpSheet& s, int index) {
    s.user_show_page(index);
    return *s.page(index);
  }
  // The default of -1 marks a key that was not written, which is how the Cancel test tells
  // "untouched" from "stored".
  int stored(const char* key) const { return qv::profile().get_int(qv::kAppSection, key, -1); }

  qv::RecordingHost host;
  ScriptedRunner runner;
  CImportExportOptions options;
};

// Page indices in the sheet's order, which is also the order in which the pages store at OK.
enum { kGeneral, kMathML, kTex, kMtef, kAsciiMath, kSpeech, kPaths };

TEST_F(Sheet, OpensOnGeneralWithTheStoredValues) {
  run([](ImpExpSheet& s) {
    EXPECT_EQ(s.pages(kImpExpPagesId)->active(), kGeneral);
    const Panel& g = *s.page(kGeneral);
    // First-run values: MathML as the text form, WMF and bitmaps on.
    EXPECT_EQ(g.item(kClipTextIdxId, g.selection(kClipTextIdxId)), "MathML");
    EXPECT_TRUE(g.checked(kClipWmfId));
    EXPECT_FALSE(g.checked(kClipOleId));
    EXPECT_EQ(g.text(kCopyRateId), "100%");
    EXPECT_EQ(g.text(kExportRateId), "200%");
    EXPECT_EQ(g.item(kPngResId, g.selection(kPngResId)), "72 dpi");
    EXPECT_EQ(g.item_count(kPngResId), kResolutionCount);
    s.user_click(qv::IDCANCEL);
  });
  EXPECT_EQ(runner.shown, std::vector<int>{kImpExpSheetId});
}

TEST_F(Sheet, RatesAreCorrectedWithABeep) {
  // 400 lies outside the accepted rates. The sheet still shows it, as an extra last entry, and
  // corrects it to 100 at OK with one beep; the export rate is valid and stays silent.
  qv::profile().write_int(qv::kAppSection, "CopyRate", 400);
  run([](ImpExpSheet& s) {
    const Panel& g = *s.page(kGeneral);
    EXPECT_EQ(g.text(kCopyRateId), "400%");
    EXPECT_EQ(g.item_count(kCopyRateId), 7);
    EXPECT_EQ(g.item(kCopyRateId, 6), "400%");
    s.user_click(qv::IDOK);
  });
  EXPECT_EQ(stored("CopyRate"), 100);
  EXPECT_EQ(stored("ExportRate"), 200);
  EXPECT_EQ(host.beeps, 1);

  struct Case {
    const char* copy;
    const char* exported;
    int copy_stored, export_stored, beeps;
  };
  // The percent sign is optional, and 300 passes where 301 does not. Each refused box beeps once,
  // so two bad texts give two beeps, while an empty box takes its default silently. The second row
  // follows stored rates of 75, so 100 and 200 prove a fallback to the defaults and not to the
  // previous values.
  const Case cases[] = {
      {"75", "75%", 75, 75, 0},
      {"20", "20%", 100, 200, 2},
      {"", "300", 100, 300, 0},
      {"301%", "-5", 100, 200, 2},
  };
  for (const Case& c : cases) {
    // The host outlives each run, so its count has to start again for every case.
    host.beeps = 0;
    run([&](ImpExpSheet& s) {
      s.page(kGeneral)->user_type(kCopyRateId, c.copy);
      s.page(kGeneral)->user_type(kExportRateId, c.exported);
      s.user_click(qv::IDOK);
    });
    EXPECT_EQ(stored("CopyRate"), c.copy_stored) << c.copy;
    EXPECT_EQ(stored("ExportRate"), c.export_stored) << c.exported;
    EXPECT_EQ(host.beeps, c.beeps) << c.copy << " " << c.exported;
  }
}

TEST_F(Sheet, FactorySettingResetsAllButFoldersAndResolution) {
  options.UseDefaultPathSaveAs = 1;
  options.SetDefaultPathSaveAs("/home/u/eq");
  options.UseDefaultPathStyleSet = 1;
  qv::profile().write_int(qv::kAppSection, "PNGRes", 300);
  qv::profile().write_int(qv::kAppSection, "ExportRate", 150);
  // The speech option belongs to a page this script doesn't open, so the final comparison also
  // proves that the button reaches unopened pages.
  ImpExpOptionValues changed = options.GetOptionValues();
  changed.LaTeXExpNewLine = 2;
  changed.MathSpeechUseLink = 2;
  options.SetOptionValues(changed);
  run([](ImpExpSheet& s) {
    // Opened before the click, so that a check box already on screen has to be cleared.
    page(s, kPaths);
    s.user_click(kFactorySettingId);
    EXPECT_EQ(s.page(kGeneral)->text(kExportRateId), "200%");
    EXPECT_FALSE(s.page(kPaths)->checked(kPathSaveAsCheckId));
    s.user_click(qv::IDOK);
  });
  ImpExpOptionValues factory;
  CImportExportOptions::GetDefaults(factory);
  EXPECT_EQ(options.GetOptionValues(), factory);
  // A fixed number beside the comparison, which alone would still pass if GetDefaults itself
  // changed.
  EXPECT_EQ(options.GetOptionValues().ClipboardTextIdx, 2);
  EXPECT_EQ(options.UseDefaultPathSaveAs, 0);
  EXPECT_EQ(options.UseDefaultPathStyleSet, 0);
  // The folder's text survives although the flag that puts it to use is cleared.
  EXPECT_EQ(options.GetDefaultPathSaveAs(), "/home/u/eq");
  EXPECT_EQ(stored("CopyRate"), 100);
  EXPECT_EQ(stored("ExportRate"), 200);
  EXPECT_EQ(stored("PNGRes"), 300);
}

TEST_F(Sheet, PackagesStoreTheirBits) {
  run([](ImpExpSheet& s) {
    Panel& tex = page(s, kTex);
    EXPECT_EQ(tex.item(kTexPackagesId, 0), "color.sty");
    EXPECT_EQ(tex.item(kTexPackagesId, 8), "eurosym.sty");
    tex.user_toggle_item(kTexPackagesId, 0);
    tex.user_toggle_item(kTexPackagesId, 8);
    s.user_click(qv::IDOK);
  });
  // Entry i stands for the value 1 << (i + 1): entry 0 gives 2 and entry 8 gives 512, together
  // 514.
  EXPECT_EQ(options.GetOptionValues().LaTeXExpPackages, 514);
  // Shown again: the same entries are selected; bit 1 has no entry and is
  // lost at OK.
  ImpExpOptionValues v = options.GetOptionValues();
  v.LaTeXExpPackages = 1 | 4;
  options.SetOptionValues(v);
  run([](ImpExpSheet& s) {
    // The page must be opened for its list to be stored. The value 5 goes in, 4 selects entry 1,
    // and 4 comes back.
    Panel& tex = page(s, kTex);
    EXPECT_FALSE(tex.item_selected(kTexPackagesId, 0));
    EXPECT_TRUE(tex.item_selected(kTexPackagesId, 1));
    s.user_click(qv::IDOK);
  });
  EXPECT_EQ(options.GetOptionValues().LaTeXExpPackages, 4);
}

TEST_F(Sheet, SpeechPageEnablesByItsChoices) {
  ImpExpOptionValues v = options.GetOptionValues();
  v.MathSpeechAllEndClause = 1;
  v.MathSpeechEndClause = 1;
  v.MathSpeechUseLink = 7;  // anything but 0 and 2: the built-in link
  options.SetOptionValues(v);
  run([](ImpExpSheet& s) {
    Panel& sp = page(s, kSpeech);
    EXPECT_TRUE(sp.checked(kSpEndId));
    EXPECT_TRUE(sp.enabled(kSpEndId));
    EXPECT_TRUE(sp.checked(kSpUseBuiltInId));
    EXPECT_FALSE(sp.enabled(kSpLinkId));
    // Switching off the choice for all clauses both clears and disables the box that depends on
    // it, so both options are stored as 0.
    sp.user_click(kSpAllEndId);
    EXPECT_FALSE(sp.checked(kSpEndId));
    EXPECT_FALSE(sp.enabled(kSpEndId));
    sp.user_click(kSpUseLinkId);
    EXPECT_TRUE(sp.enabled(kSpLinkId));
    sp.user_type(kSpLinkId, "https://speech.example/?text=" + std::string(200, 'x'));
    s.user_click(qv::IDOK);
  });
  const ImpExpOptionValues after = options.GetOptionValues();
  EXPECT_EQ(after.MathSpeechAllEndClause, 0);
  EXPECT_EQ(after.MathSpeechEndClause, 0);
  EXPECT_EQ(after.MathSpeechUseLink, 2);
  // The script typed 229 characters; the stored link is cut to 127.
  EXPECT_EQ(after.SpeechDefaultLink.size(), 127u);
}

TEST_F(Sheet, TheLastOpenedPageDecidesTheSharedMtefChoice) {
  // The choice has a box on the MathML, TeX and MTEF pages; the pages
  // store in their order, so the MTEF page's box wins when it was
  // opened, and a page never opened stores nothing.
  run([](ImpExpSheet& s) {
    page(s, kMathML).user_click(kMmlUseMtefId);  // on -> off
    s.user_click(qv::IDOK);
  });
  EXPECT_EQ(options.GetOptionValues().MtefImpMTEF, 0);
  run([](ImpExpSheet& s) {
    page(s, kTex).user_click(kTexUseMtefId);  // off -> on
    page(s, kMtef);                       // still shows off
    s.user_click(qv::IDOK);
  });
  // The TeX page stores 1 first, then the MTEF page stores its 0 over it. Had the MTEF page stayed
  // closed, the result would be 1.
  EXPECT_EQ(options.GetOptionValues().MtefImpMTEF, 0);
}

TEST_F(Sheet, FolderBrowserFillsTheEditOnlyWhenAFolderIsChosen) {
  std::string answer;
  set_folder_browser([&](const std::string& title, std::string* folder) {
    EXPECT_EQ(title, "Select a Directory");
    // An empty answer plays the user cancelling the browser. It is captured by reference, so the
    // script can change it between two clicks.
    if (answer.empty()) return false;
    *folder = answer;
    return true;
  });
  options.SetDefaultPathConvert("/old");
  run([&](ImpExpSheet& s) {
    Panel& paths = page(s, kPaths);
    paths.user_click(kPathConvertBrowseId);
    EXPECT_EQ(paths.text(kPathConvertEditId), "/old");
    answer = "/chosen";
    paths.user_click(kPathConvertBrowseId);
    paths.user_click(kPathConvertCheckId);
    s.user_click(qv::IDOK);
  });
  EXPECT_EQ(options.GetDefaultPathConvert(), "/chosen");
  EXPECT_EQ(options.UseDefaultPathConvert, 1);
}

TEST_F(Sheet, CancelChangesNothing) {
  const ImpExpOptionValues before = options.GetOptionValues();
  run([](ImpExpSheet& s) {
    s.user_click(kFactorySettingId);
    // Opens every page, since an unopened one would store nothing even at OK and so prove nothing
    // about Cancel.
    for (int i = 0; i < s.page_count(); ++i) page(s, i);
    // At OK this rate would be corrected with a beep; the count of 0 below shows that Cancel skips
    // the check.
    s.page(kGeneral)->user_type(kCopyRateId, "20");
    page(s, kTex).user_toggle_item(kTexPackagesId, 3);
    s.user_click(qv::IDCANCEL);
  });
  EXPECT_EQ(options.GetOptionValues(), before);
  EXPECT_EQ(stored("CopyRate"), -1);
  EXPECT_EQ(stored("ExportRate"), -1);
  EXPECT_EQ(stored("PNGRes"), -1);
  EXPECT_EQ(host.beeps, 0);
}

}  // namespace
