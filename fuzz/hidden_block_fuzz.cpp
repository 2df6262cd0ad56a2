// The hidden-block route of the picture imports, on arbitrary bytes: taken
// as a block found in a file, it decodes, unpacks and loads or is refused
// without fault; taken as QVF text hidden by the writer, the block gives
// that text back exactly (or is refused as too large), and what the loaded
// document writes, hidden again, loads again.
#include "core/blob.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/render.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/qvflimits.h"
#include "platform/sixbit.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// The reads take limits far below the program's: a text at the program's
// limits is megabytes, which the instrumented walk and read take seconds
// over, and mutants of a bomb would make up most of the run. At these the
// large seed bomb is refused by its declared length, and the small one
// passes the node limit within its first stages, so both refusals stay
// covered.
constexpr int64_t kFuzzMaxNodes = 4000;
constexpr int kFuzzMaxMegabytes = 1;

std::string text_of(CQuillvaneDoc& d) {
  mystring t;
  if (!ceqn_export_mgr::write_document(&d, t)) std::abort();
  return std::string(t.data() ? t.data() : "", t.length());
}

std::string hide(const std::string& qvf) {
  size_t n = 0;
  blob_holder* b = compress_blob(qvf.data(), qvf.size(), &n);
  if (!b) return std::string();
  std::string block = EncodeQvfText(std::string_view(reinterpret_cast<const char*>(b->data), n));
  free_blob(b);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::RecordingHost host;
  static bool once = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    qv::app_settings().check_missing_font = 0;
    qv::install_program_fonts(qv::FontSources::Bundled);
    qv::set_max_qvf_nodes(kFuzzMaxNodes);
    qv::set_max_qvf_megabytes(kFuzzMaxMegabytes);
    return true;
  }();
  (void)once;
  host.messages.clear();
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  CQuillvaneDoc doc;
  const std::string path = "/nonexistent/equation.png";
  if (data[0] % 2 == 0) {
    doc.LoadHiddenBlock(input, path);
    return 0;
  }
  const std::string block = hide(input);
  std::string back;
  // The text comes back exactly, unless it holds more than a read takes.
  bool too_large = false;
  if (!block.empty() && (UnpackEmbeddedBlock(block, back, &too_large) ? back != input : !too_large)) std::abort();
  if (!doc.LoadHiddenBlock(block, path)) return 0;
  const std::string first = text_of(doc);
  CQuillvaneDoc again;
  if (!again.LoadHiddenBlock(hide(first), path)) std::abort();
  return 0;
}
