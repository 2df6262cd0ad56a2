// QVF text from files, the clipboard and pictures, read with its settings,
// laid out in the bundled fonts and written as EPS: every tree and every
// setting the reader accepts must give a whole document (header, prolog,
// body, trailer) that carries the equation's own text, and leave the
// document at its view rate.
#include "core/blob.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "export/eps.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/sixbit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::RecordingHost host;
  static bool once = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    qv::app_settings().check_missing_font = 0;
    return qv::install_program_fonts(qv::FontSources::Bundled);
  }();
  if (!once) return 0;
  host.messages.clear();
  static const char empty = 0;
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(size ? static_cast<const void*>(data) : &empty, size);
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (!root) return 0;
  ceqn doc;
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  doc.set_root(root);
  doc.view_rate = 100;
  doc.relayout_full(root);
  std::string eps, body;
  if (!WriteEps(&doc, eps, body)) std::abort();
  if (doc.view_rate != 100) std::abort();
  static const std::string kHead = "%!PS-Adobe-3.0 EPSF-3.0\r", kTail = "end QVDEF restore\r";
  if (eps.compare(0, kHead.size(), kHead) != 0) std::abort();
  if (eps.size() < kTail.size() || eps.compare(eps.size() - kTail.size(), kTail.size(), kTail) != 0) std::abort();
  if (eps.find(body) == std::string::npos || body.find('\n') != std::string::npos) std::abort();
  // The equation comes back from the hidden block.
  mystring own;
  try {
    if (!ceqn_export_mgr::write_document(&doc, own)) return 0;
  } catch (unsigned) {
    return 0;
  }
  std::string code;
  if (!ParseEmbeddedEquation(eps, code)) {
    if (eps.size() <= EmbeddedEquationMaxText()) std::abort();
    return 0;
  }
  const std::string blob = DecodeQvfText(code);
  size_t n = 0;
  blob_holder* h = decompress_blob(blob.data(), blob.size(), &n);
  if (!h) std::abort();
  const bool same = n >= 10 && std::string(reinterpret_cast<const char*>(h->data), n - 10) ==
                                   std::string(own.c_str(), own.length());
  free_blob(h);
  if (!same) std::abort();
  return 0;
}
