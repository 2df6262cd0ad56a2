// The clipboard routes: a native paste of an equation of 500 nodes (and
// its undo), the default Copy of a 60-node equation with every format the
// factory options write (native, PNG, bitmap, metafile), and the typing
// fallback of a 20,480-byte text, over the recording clipboard.
#include "bench_fonts.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "document/clipwriter.h"
#include "document/doc.h"
#include "editor/copy_actions.h"
#include "editor/paste.h"
#include "platform/appsettings.h"
#include "platform/clipboard.h"
#include "platform/host.h"
#include "platform/impexp.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

qv::RecordingHost g_host;
qv::RecordingClipboard g_board;

void setup() {
  static bool done = [] {
    qvbench::install_quiet_program();
    qv::set_host(&g_host);
    qv::set_clipboard(&g_board);
    ImpExpOptionValues v;
    CImportExportOptions::GetDefaults(v);
    qv::impexp_options().SetOptionValues(v);
    return true;
  }();
  (void)done;
}

// An equation of about `nodes` nodes: runs of characters with a fraction
// (5 nodes) every 10 characters.
std::string equation(int nodes) {
  std::string content;
  int n = 0;
  while (n < nodes) {
    content += "\\C(ab+cd=ef2)";
    content += "\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}";
    n += 9 + 6;
  }
  return "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" + content + "}}";
}

void BM_NativePaste500Nodes(benchmark::State& state) {
  setup();
  CQuillvaneDoc doc;
  g_board.clear();
  g_board.set(qv::kClipNative, equation(500) + '\0');
  for (auto _ : state) {
    if (!doc.paste()) state.SkipWithError("paste failed");
    state.PauseTiming();
    doc.action_mgr.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NativePaste500Nodes)->Unit(benchmark::kMillisecond);

void BM_DefaultCopy60Nodes(benchmark::State& state) {
  setup();
  CQuillvaneDoc doc;
  g_board.clear();
  g_board.set(qv::kClipNative, equation(60) + '\0');
  doc.paste();
  for (auto _ : state) {
    doc.select_all();
    if (!doc.copy()) state.SkipWithError("copy failed");
  }
}
BENCHMARK(BM_DefaultCopy60Nodes)->Unit(benchmark::kMillisecond);

void BM_TypingFallback20480Bytes(benchmark::State& state) {
  setup();
  std::string text;
  while (text.size() < 20480) text += "plain words typed as they are ";
  text.resize(20480);
  g_board.clear();
  g_board.set(qv::kClipText, text);
  // Every converter declines, as for text that reads as nothing.
  paste_converters& c = paste_converter_table();
  c = paste_converters{};
  for (auto _ : state) {
    CQuillvaneDoc doc;
    c = paste_converters{};
    if (!doc.paste()) state.SkipWithError("paste failed");
  }
  reset_paste_converters();
}
BENCHMARK(BM_TypingFallback20480Bytes)->Unit(benchmark::kMillisecond);

}  // namespace
