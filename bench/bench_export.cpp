/*
 * Splices a generated equation body onto a template's settings, and turns such text into a
 * laid-out document; setup_export puts the process-wide hooks, host and fonts in place beforehand.
 */
#include "bench_export.h"

#include "bench_fonts.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "platform/host.h"

#include <fstream>
#include <sstream>

namespace qvbench {

std::string motif_equation(int motifs) {
  std::ifstream in(std::string(QV_TEST_DATA) + "/templates/boxes.qvf", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string all = s.str();
  std::string content;
  for (int i = 0; i < motifs; ++i)
    content += "\\C(x)\\S(378)\\T(0,0){\\B{\\T(6){\\B{\\C(a)}\\B{\\C(b)}\\V(23)}}\\V(3)\\V(4)}\\T(11,0){\\B{\\C(y)}\\V(0)}";
  // Keeps what precedes the template's own content. If the file cannot be opened, find gives npos
  // and the result is the content alone, without settings.
  return all.substr(0, all.find("\\CONTENT")) + "\\CONTENT{\\B{" + content + "}}";
}

std::unique_ptr<ceqn> read_laid_out(const std::string& text) {
  auto doc = std::make_unique<ceqn>();
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* root = reader.read_document(&stream, 0);
  doc->set_root(root);
  doc->copy_settings_from(reader);
  doc->replace_color_table(reader.colors);
  doc->view_rate = 100;
  // Comes last, so that it runs with the settings, colours and rate set above.
  doc->relayout_full(root);
  return doc;
}

void setup_export() {
  static bool once = [] {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    // Static because set_host is given its address, which must outlive this lambda.
    static qv::RecordingHost host;
    qv::set_host(&host);
    install_fonts();
    return true;
  }();
  (void)once;
}

}  // namespace qvbench
