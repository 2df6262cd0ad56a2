// Arbitrary bytes applied as a style set to a document of the template
// fixtures: the set is refused or applied, the equation is laid out and
// drawn whatever the set holds, and what the document then writes as its
// settings reads back to the same settings.
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "dialogs/styleset.h"
#include "layout/draw.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/recordcanvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

std::vector<std::string> load_fixtures() {
  std::vector<std::string> texts;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(QV_TEST_DATA "/templates", ec))
    if (e.path().extension() == ".qvf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return texts;
}

// A document's settings text, and its settings block alone (the
// information block carries the time).
std::string settings_text(ceqn* doc) {
  mystring out;
  ceqn_export_mgr::write_settings_document(doc, out);
  return std::string(out.view());
}
std::string settings_block(const std::string& text) {
  const size_t at = text.find("\\SETTING");
  return at == std::string::npos ? std::string() : text.substr(at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::RecordingHost host;
  static const std::vector<std::string> fixtures = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    qv::app_settings().check_missing_font = 0;
    qv::install_program_fonts(qv::FontSources::Bundled);
    return load_fixtures();
  }();
  host.messages.clear();
  if (size < 1 || fixtures.empty()) return 0;
  const std::string& text = fixtures[data[0] % fixtures.size()];
  ceqn_import_mgr fixture;
  mybufferinputstream fixture_stream(text.data(), text.size());
  ceq* root = nullptr;
  try {
    root = fixture.read_document(&fixture_stream, 0);
  } catch (unsigned) {
  }
  if (!root) return 0;
  ceqn_editor_state doc;
  doc.set_root(root);
  doc.copy_settings_from(fixture);

  const std::string_view set(reinterpret_cast<const char*>(data + 1), size - 1);
  ceqn_import_mgr reader;
  if (qv::dlg::ReadStyleSetText(set, reader)) qv::dlg::ApplyStyleSetSettings(doc, reader);
  ceqn::change_flags_deep(root, kCeqForce, true);
  doc.relayout_full(root);
  qv::RecordingCanvas rec;
  ceqn_draw drawer;
  drawer.editor = &doc;
  drawer.draw_to_dc(&rec, root->box);

  // What the document writes of its settings reads back to itself.
  const std::string whole = settings_text(&doc);
  const std::string written = settings_block(whole);
  ceqn_import_mgr again;
  if (!qv::dlg::ReadStyleSetText(whole, again)) std::abort();
  ceqn_editor_state copy;
  qv::dlg::ApplyStyleSetSettings(copy, again);
  copy.bkcolor = doc.bkcolor;
  copy.replace_color_table(doc.colors);
  const std::string reread = settings_block(settings_text(&copy));
  if (reread != written) {
    std::fprintf(stderr, "settings differ after a write and a read:\n%s\n---\n%s\n", written.c_str(), reread.c_str());
    std::abort();
  }
  return 0;
}
