#include "readers_helpers.h"

#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"

std::string AsDocumentQvf(const std::string& qvf) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  ceqn doc;
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(qvf.data(), qvf.size());
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (!root) return "";
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  mystring out;
  ceqn_export_mgr::write_document(&doc, out);
  return out.str();
}
