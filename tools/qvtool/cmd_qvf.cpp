// qvtool qvf [--long|--compact] IN OUT: reads a QVF file into a document
// (settings and content) and writes the document back as QVF text. "--new"
// as IN writes a new empty document. The settings keywords follow the
// import/export options unless an option chooses them.
#include "qvtool.h"

#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "layout/elements.h"
#include "platform/limits.h"
#include "platform/qvflimits.h"

#include <cstdio>
#include <string>

namespace {

int run_qvf(const std::vector<std::string>& all) {
  std::vector<std::string> args;
  for (const std::string& a : all) {
    if (a == "--long") qv::set_compact_format_hook([] { return false; });
    else if (a == "--compact") qv::set_compact_format_hook([] { return true; });
    else args.push_back(a);
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: qvtool qvf [--long|--compact] IN OUT\n");
    return 2;
  }
  // The document's settings come from the file, not from the user's defaults.
  qv::set_style_sets_folder_hook([] { return std::string(); });
  ceqn doc;
  doc.set_root(celem_box::create(0, 0));
  if (args[0] != "--new") {
    std::string text;
    if (!qvtool::read_file(args[0], text)) return 1;
    ceqn_import_mgr reader;
    ceq* root = nullptr;
    try {
      mybufferinputstream stream(text.data(), text.size());
      root = reader.read_document(&stream, 0);
    } catch (unsigned) {
    }
    if (!root && reader.error_code == kQvErrTooLarge) {
      std::fprintf(stderr, "qvtool qvf: %s holds more than %lld nodes; larger equations are not read\n",
                   qvtool::shown(args[0]).c_str(), static_cast<long long>(qv::max_qvf_nodes()));
      return 1;
    }
    if (!root) {
      const std::string deep =
          reader.error_too_deep ? ": nesting deeper than " + std::to_string(qv::kMaxNestingDepth)
          : reader.error_reason.empty() ? std::string() : ": " + reader.error_reason;
      std::fprintf(stderr, "qvtool qvf: %s is not readable QVF text (error %u at byte %zu%s)\n",
                   qvtool::shown(args[0]).c_str(), reader.error_code, reader.error_offset, deep.c_str());
      return 1;
    }
    // What the read left out or showed otherwise.
    for (const std::string& w : reader.warnings)
      std::fprintf(stderr, "qvtool qvf: %s: %s\n", qvtool::shown(args[0]).c_str(), w.c_str());
    unlink_and_delete_node(doc.root);
    doc.set_root(root);
    doc.copy_settings_from(reader);
    doc.take_color_table(std::move(reader.colors));
    doc.title = reader.title;
  }
  mystring out;
  ceqn_export_mgr::write_document(&doc, out);
  return qvtool::write_file(args[1], std::string_view(out.data() ? out.data() : "", out.length())) ? 0 : 1;
}

}  // namespace

QVTOOL_COMMAND("qvf", "qvf [--long|--compact] IN OUT   read a QVF file and write it back (IN --new: an empty document)", run_qvf);
