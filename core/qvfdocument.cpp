#include "core/qvfdocument.h"

#include "core/ceqn.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"

bool QvfAsDocument(const std::string& qvf, std::string* out, unsigned* error_code, std::size_t* error_offset) {
  // Every setting the document writes comes from what was read.
  ceqn doc{ceqn::settings_follow{}};
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(qvf.data(), qvf.size());
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (error_code) *error_code = reader.error_code;
  if (error_offset) *error_offset = reader.error_offset;
  if (!root) return false;
  doc.set_root(root);
  if (!out) return true;
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  mystring text;
  ceqn_export_mgr::write_document(&doc, text);
  *out = text.str();
  return true;
}
