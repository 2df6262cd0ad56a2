// Change Matrix on a 31 x 31 matrix: from the dialog's OK to the view
// painted again (the dialog scripted to press OK at once), then undone so
// that every round changes the same matrix.
#include "bench_fonts.h"
#include "bench_view.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "dialogs/fence_dlgs.h"
#include "dialogs/format_commands.h"
#include "dialogs/format_pictures.h"
#include "dialogs/frame_font_dlgs.h"
#include "dialogs/kit.h"
#include "dialogs/matrix_dlg.h"
#include "document/doc.h"
#include "document/view.h"
#include "editor/palette_ops.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

namespace {

using qvbench::NoCommands;
using qvbench::QuietWindow;

void BM_ChangeMatrix31(benchmark::State& state) {
  qvbench::install_quiet_program();
  qv::RecordingHost host;
  qv::set_host(&host);
  qv::dlg::InstallFormatDialogs();
  qv::dlg::ScriptedRunner runner;
  qv::dlg::set_modal_runner(&runner);
  QuietWindow window;
  NoCommands commands;
  CQuillvaneDoc doc;
  CQuillvaneView view(&doc, &window, &commands);
  view.OnCreate();
  view.OnInitialUpdate();
  runner.scripts.push_back([](qv::dlg::Dialog& d) {
    d.user_type(qv::dlg::kMatrixColumnsId, "31");
    d.user_type(qv::dlg::kMatrixRowsId, "31");
    d.user_click(qv::IDOK);
  });
  doc.insert_template(kPaletteMatrix, 11);
  doc.OnRefresh();
  for (auto _ : state) {
    runner.scripts.push_back([](qv::dlg::Dialog& d) {
      d.user_click(qv::dlg::kMatrixColumnAlign0Id);
      d.user_click(qv::IDOK);
    });
    doc.run(qv::dlg::kCmdChangeMatrix);
    state.PauseTiming();
    doc.action_mgr.undo();
    doc.OnRefresh();
    state.ResumeTiming();
  }
  qv::dlg::set_modal_runner(nullptr);
  qv::set_host(nullptr);
}
BENCHMARK(BM_ChangeMatrix31)->Unit(benchmark::kMillisecond);

// Every picture of the Fence Types dialog (26 delimiters a side) and of the
// Frame Types dialog (37 styles), as the radios draw them when it opens.
void BM_FenceAndFramePictures(benchmark::State& state) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qvbench::install_fonts();
  ceqn settings;
  qv::ImageCanvas fence(qv::dlg::kFencePictureWidth, qv::dlg::kFencePictureHeight);
  qv::ImageCanvas frame(qv::dlg::kFramePictureWidth, qv::dlg::kFramePictureHeight);
  for (auto _ : state) {
    for (bool left : {true, false})
      for (int i = 0; i < qv::dlg::kFenceEntries; ++i)
        qv::dlg::PaintFencePicture(fence, fence.width(), fence.height(), &settings, qv::dlg::FenceSymbolAt(i), left);
    for (int s = 0; s < qv::dlg::kFrameStyles; ++s)
      qv::dlg::PaintFramePicture(frame, frame.width(), frame.height(), &settings, s);
  }
}
BENCHMARK(BM_FenceAndFramePictures)->Unit(benchmark::kMillisecond);

}  // namespace
