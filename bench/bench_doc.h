// What the benchmarks of whole documents share: an equation of fractions,
// a node count, and a document read with the bundled fonts, a recording
// host and no style sets.
#pragma once

#include "bench_fonts.h"
#include "core/ceq.h"
#include "core/hooks.h"
#include "document/doc.h"
#include "platform/host.h"

#include <filesystem>
#include <string>

namespace qvbench {

// `fractions` fractions x/y joined by plus signs, then "=abc", in one line
// (about eight nodes a fraction).
inline std::string fraction_line(int fractions) {
  std::string content;
  for (int i = 0; i < fractions; ++i) {
    if (i) content += "\\C(+)";
    content += "\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}";
  }
  return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + content + "\\C(=)\\C(abc)}}";
}

inline int count_nodes(const ceq* n) {
  int c = 0;
  for (; n; n = n->next) c += 1 + count_nodes(n->child);
  return c;
}

// A document read from QVF text, and a scratch folder of the given name
// under the temporary folder for the files a benchmark writes.
struct DocumentBench {
  DocumentBench(const std::string& qvf, const std::string& scratch) {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    install_fonts();
    doc.LoadQvfStream(qvf.data(), qvf.size());
    dir = (std::filesystem::temp_directory_path() / scratch).string();
    std::filesystem::create_directories(dir);
  }
  qv::RecordingHost host;
  CQuillvaneDoc doc;
  std::string dir;
};

}  // namespace qvbench
