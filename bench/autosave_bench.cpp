// One autosave tick of a 2,000-node equation: the QVF text written and the
// file saved through a temporary file (with its fsync) into the user-data
// folder's AutoRecovery/ under a temporary home.
#include "bench_fonts.h"
#include "core/hooks.h"
#include "document/autosave.h"
#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

qv::RecordingHost g_host;

// An equation of about `nodes` nodes: runs of characters with a fraction
// every 9 characters.
std::string equation(int nodes) {
  std::string content;
  for (int n = 0; n < nodes; n += 9 + 6) {
    content += "\\C(ab+cd=ef2)";
    content += "\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}";
  }
  return "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" + content + "}}";
}

void BM_AutosaveTick2000Nodes(benchmark::State& state) {
  static std::string home = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    setenv("HOME", tmpl.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmpl + "/.config").c_str(), 1);
    qv::reset_userdata_state();
    qvbench::install_quiet_program();
    qv::set_host(&g_host);
    qv::profile().write_int(qv::kAppSection, "CheckAutoRecover2", 1);
    return tmpl;
  }();
  CQuillvaneDoc doc;
  doc.OnNewDocument();
  const std::string text = equation(2000);
  if (!doc.LoadQvfStream(text.data(), text.size())) state.SkipWithError("equation does not read");
  int64_t now = 1000000;
  qv::set_autosave_clock([&now] { return now; });
  qv::set_autosave_armed(true);
  for (auto _ : state) {
    doc.autosave_pending = 1;
    now += qv::kAutosaveMinGapSeconds;
    AutosaveTick({&doc});
    if (doc.autosave_pending) state.SkipWithError("autosave failed");
  }
  doc.OnCloseDocument();
  qv::set_autosave_clock(nullptr);
}
BENCHMARK(BM_AutosaveTick2000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
