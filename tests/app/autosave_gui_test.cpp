// Autosave for real: a program typed into with xdotool is killed once its
// autosave file exists; the next start brings the equation back as
// "Recovered Equation-1" (which keeps that file as its own), while the file
// of a program that is still running stays where it is.
#include "app_helpers.h"

#include "app/app.h"
#include "app/docview.h"
#include "app/frames.h"
#include "core/qvfwriter.h"
#include "document/autosave.h"
#include "platform/appsettings.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace at;

std::string find_in_path(const char* name) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "", d;
  std::stringstream dirs(all);
  while (std::getline(dirs, d, ':'))
    if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0) return d + "/" + name;
  return {};
}

std::vector<fs::path> autosaves(const std::string& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".qvf") out.push_back(e.path());
  return out;
}

class AutosaveProgram : public UnderWindowManager {
 protected:
  void SetUp() override {
    UnderWindowManager::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    xdotool_ = find_in_path("xdotool");
    if (xdotool_.empty()) {
      if (std::getenv("CI")) FAIL() << "xdotool is missing (tools/install-deps.sh installs it)";
      GTEST_SKIP() << "xdotool is not installed";
    }
    home_ = dir() + "/home";
    fs::create_directories(home_ + "/quillvane");
    std::ofstream(home_ + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << home_ << "/docs\"\n";
    qv::IniProfileStore settings(home_ + "/quillvane/settings.ini");
    settings.write_int(qv::kAppSection, "StartUp", 1);
    settings.write_int(qv::kAppSection, "CheckAutoRecover2", 1);
    // Ticks every 300 ms instead of 15 s.
    settings.write_int(qv::kAppSection, "AutosaveTimerMs", 300);
    folder_ = home_ + "/docs/Quillvane Equation Editor/Quillvane Sorrel/Quillvane User Data v7/AutoRecovery/";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    had_config_ = config != nullptr;
    if (config) saved_config_ = config;
  }
  void TearDown() override {
    UnderWindowManager::TearDown();
    if (had_config_) setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    qv::reset_userdata_state();
  }
  // Types into the program's main window, once the window manager has
  // placed it and it holds still (the click goes to the equation then).
  void type_into(ProgramProcess& p, const std::string& text) {
    wxRect placed;
    ASSERT_TRUE(p.outer_rect(placed)) << "the program showed no window";
    const std::string cmd = xdotool_ + " search --sync --all --onlyvisible --pid " + std::to_string(p.pid()) +
                            " --name '^Quillvane Sorrel' windowactivate --sync %1 windowfocus --sync %1 sleep 0.5 "
                            "mousemove --window %1 300 300 click 1 sleep 0.3 type --delay 120 '" +
                            text + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // Waits until the folder holds `n` autosave files.
  bool wait_for_files(size_t n) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      if (autosaves(folder_).size() >= n) return true;
      wxMilliSleep(50);
    }
    return false;
  }
  // The next start, in this process, with the killed programs' settings
  // and folders, autosaving at the normal pace (the folder is looked at
  // before); the documents it recovered.
  std::vector<CQuillvaneDoc*> start_again() {
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    qv::set_profile(std::make_unique<qv::IniProfileStore>(home_ + "/quillvane/settings.ini"));
    qv::profile().write_int(qv::kAppSection, "AutosaveTimerMs", qv::kAutosaveTimerMs);
    std::vector<CQuillvaneDoc*> recovered;
    if (!theApp().Start({})) {
      ADD_FAILURE() << "the program did not start";
      return recovered;
    }
    if (!window_painted()) ADD_FAILURE() << "the program's window did not paint";
    drain_events();
    for (CMyDocument* d : theApp().doc_manager->AllDocuments())
      if (d->core->doc_title.rfind("Recovered Equation", 0) == 0) recovered.push_back(d->core.get());
    return recovered;
  }
  static std::string qvf_of(CQuillvaneDoc* doc) {
    mystring text;
    if (!ceqn_export_mgr::write_document(doc, text)) ADD_FAILURE() << "the document does not write";
    return std::string(text.data(), text.length());
  }

  std::string xdotool_, home_, folder_, saved_config_;
  bool had_config_ = false;
};

TEST_F(AutosaveProgram, AKilledProgramsEquationComesBackAndARunningOnesStays) {
  // The one that keeps running.
  ProgramProcess running(home_, {});
  type_into(running, "a");
  ASSERT_TRUE(wait_for_files(1)) << "no autosave file of the running program";
  const fs::path kept = autosaves(folder_)[0];
  {
    // The one that is killed: its start leaves the running one's file
    // alone.
    ProgramProcess killed(home_, {});
    type_into(killed, "b");
    ASSERT_TRUE(wait_for_files(2)) << "no autosave file of the second program";
    EXPECT_TRUE(fs::exists(kept));
    // Its file holds what was typed.
    pump_until([&] {
      for (const fs::path& f : autosaves(folder_))
        if (f != kept && read_all(f.string()).find("\\C(b)") != std::string::npos) return true;
      return false;
    });
  }  // SIGKILL
  ASSERT_EQ(autosaves(folder_).size(), 2u);

  const std::vector<CQuillvaneDoc*> docs = start_again();
  ASSERT_EQ(docs.size(), 1u);
  CQuillvaneDoc* recovered = docs[0];
  EXPECT_EQ(recovered->doc_title, "Recovered Equation-1");
  const std::string qvf = qvf_of(recovered);
  EXPECT_NE(qvf.find("\\C(b)"), std::string::npos) << qvf.substr(qvf.find("\\CONTENT"));
  EXPECT_TRUE(recovered->path_name.empty());
  // The running program's file is left, and the recovered equation keeps
  // the file it came from as its own until it closes.
  const std::vector<fs::path> left = autosaves(folder_);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(fs::exists(kept));
  ASSERT_FALSE(recovered->autosave.path().empty());
  EXPECT_TRUE(fs::exists(recovered->autosave.path()));
  EXPECT_NE(fs::path(recovered->autosave.path()), kept);
}

}  // namespace

// A recovered equation outlives a second crash: the run that recovers it
// keeps its file (and autosaves it, though a new empty document is the
// active one) until it is killed too; the third start brings it back.
TEST_F(AutosaveProgram, ARecoveredEquationSurvivesASecondKill) {
  // Any value but 0 switches autosave and recovery on (a settings file
  // edited by hand may hold 2).
  qv::IniProfileStore(home_ + "/quillvane/settings.ini").write_int(qv::kAppSection, "CheckAutoRecover2", 2);
  {
    ProgramProcess first(home_, {});
    type_into(first, "abc");
    ASSERT_TRUE(wait_for_files(1)) << "no autosave file of the first program";
    pump_until([&] { return read_all(autosaves(folder_)[0].string()).find("\\C(a") != std::string::npos; });
  }  // SIGKILL
  ASSERT_EQ(autosaves(folder_).size(), 1u);
  const fs::path file = autosaves(folder_)[0];
  const std::string saved = read_all(file.string());
  ASSERT_NE(saved.find("\\C(a"), std::string::npos);
  // The killed program's last save: the second one's comes after it.
  const auto written = fs::last_write_time(file);
  {
    ProgramProcess second(home_, {});
    wxRect r;
    ASSERT_TRUE(second.outer_rect(r)) << "the second program showed no window";
    // Its ticks have come once it has saved the recovered equation again.
    EXPECT_TRUE(pump_until([&] {
      std::error_code e;
      return fs::last_write_time(file, e) != written || e;
    })) << "the recovered equation was not saved again";
    ASSERT_EQ(autosaves(folder_).size(), 1u) << "the recovered equation's file is gone";
  }  // SIGKILL
  ASSERT_EQ(autosaves(folder_).size(), 1u);

  const std::vector<CQuillvaneDoc*> recovered = start_again();
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0]->doc_title, "Recovered Equation-1");
  const std::string qvf = qvf_of(recovered[0]);
  EXPECT_NE(qvf.find("\\C(a"), std::string::npos) << qvf.substr(qvf.find("\\CONTENT"));
}
