// Arbitrary bytes through every text route of File Open and the open
// handler: the first byte picks the route (MathML, LaTeX, AsciiMath, speech
// text, under File Open or the handler's extension) and its options, the
// rest is the file. Whatever reads must leave a document that writes QVF
// text the model reads back; a file that does not read leaves the document
// as it was. Every further block lands in its own document.
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/filetypes.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/impexp.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libxerces\n"; }

namespace {

std::string text_of(CQuillvaneDoc& d) {
  mystring t;
  if (!ceqn_export_mgr::write_document(&d, t)) std::abort();
  return std::string(t.data() ? t.data() : "", t.length());
}

// Further documents, few of them: a block count is the file's to choose.
class Further : public qv::DocumentFrame {
 public:
  bool save_as_dialog(std::string&, int&) override { return false; }
  CQuillvaneDoc* open_further_document() override {
    if (docs.size() >= 4) return nullptr;
    docs.push_back(std::make_unique<CQuillvaneDoc>());
    return docs.back().get();
  }
  std::vector<std::unique_ptr<CQuillvaneDoc>> docs;
};

struct Route {
  const char* extension;
  int format;
  bool file_open;
};
const Route kRoutes[] = {
    {".html", qv::kFormatMathml, true},     {".xml", qv::kFormatMathml, false},
    {".tex", qv::kFormatLatex, true},       {".txt", qv::kFormatLatex, false},
    {".amath", qv::kFormatAsciimath, true}, {".amath", qv::kFormatAsciimath, false},
    {".mathtxt", qv::kFormatSpeech, true},  {".tex", qv::kFormatLatex, false},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::RecordingHost host;
  static const std::string dir = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    qv::app_settings().check_missing_font = 0;
    qv::install_program_fonts(qv::FontSources::Bundled);
    char tmpl[] = "/tmp/fuzz_text_open.XXXXXX";
    const char* made = mkdtemp(tmpl);
    return std::string(made ? made : "/tmp");
  }();
  host.messages.clear();
  if (size < 1) return 0;
  const Route& route = kRoutes[data[0] & 7];
  ImpExpOptionValues v;
  CImportExportOptions::GetDefaults(v);
  v.MathMLImpTexAnno = (data[0] >> 3) & 1;
  v.MathMLImpQVFAnno = (data[0] >> 4) & 1;
  v.LaTeXImpQVFAnno = (data[0] >> 5) & 1;
  v.MtefImpMTEF = (data[0] >> 6) & 1;
  qv::impexp_options().SetOptionValues(v);

  const std::string path = dir + "/input" + route.extension;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  Further further;
  CQuillvaneDoc doc;
  doc.frame = &further;
  doc.OnNewDocument();
  const std::string before = text_of(doc);
  const bool read = route.file_open ? doc.OpenWithFormat(path, route.format) : doc.OnOpenDocument(path);
  (void)read;
  // Every document, read or not, holds an equation the model writes and
  // reads again.
  std::vector<CQuillvaneDoc*> all = {&doc};
  for (auto& d : further.docs) all.push_back(d.get());
  for (CQuillvaneDoc* d : all) {
    const std::string text = text_of(*d);
    CQuillvaneDoc again;
    if (!again.LoadQvfStream(text.data(), text.size())) std::abort();
  }
  if (doc.path_name.empty() && text_of(doc) != before) std::abort();
  return 0;
}
