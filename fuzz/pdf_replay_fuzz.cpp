// Any EPS text replayed into a PDF in memory: the replay either fails with
// a code of its table or gives a PDF that carries the text's block behind
// its end, and it never crashes, hangs or leaks.
#include "export/pdf.h"
#include "platform/fontlibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The font library's fontconfig set lives as long as the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fonts = qv::install_program_fonts(qv::FontSources::Bundled);
  if (!fonts) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The text serves as the whole EPS and, from its "%%EndComments" on, as
  // the body, as the writer's two texts do.
  const size_t end = text.find("%%EndComments");
  const std::string body = end == std::string::npos ? text : text.substr(end);
  cepsf_pdfconverter converter(text, body);
  std::string pdf;
  const bool ok = converter.ConvertEpsToPdfBytes(pdf);
  const int code = PdfErrorCode();
  if (ok != (code == kPdfOk)) std::abort();
  if (code < kPdfOk || code > kPdfNoEmbedding) std::abort();
  if (ok) {
    std::string block;
    if (pdf.compare(0, 5, "%PDF-") != 0 || !ExtractEpsDataBlock(text, block) || pdf.find(block) == std::string::npos)
      std::abort();
  }
  return 0;
}
