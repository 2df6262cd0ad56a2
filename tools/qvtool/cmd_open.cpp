// qvtool open PICTURE OUT.qvf [--filter N]
// Opens a file as the editor does and writes the equation it gave back as
// QVF text: by default through the open handler's table of extensions (the
// way of recent files and the command line), with --filter N through File
// Open's format choice under the Open dialog's filter N (13: all files).
// Pictures, metafiles, PDF and EPS files give back the equation hidden in
// them; a file that holds no equation (an empty one too) is an error, told
// as the window tells it.
// Settings come from the file and the program's defaults.
#include "qvtool.h"

#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/filetypes.h"
#include "platform/fontlibrary.h"
#include "platform/numfmt.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage = "usage: qvtool open PICTURE OUT.qvf [--filter N]\n";

int run_open(const std::vector<std::string>& all) {
  std::vector<std::string> args;
  long long filter = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == "--filter") {
      if (i + 1 >= all.size() || !qv::parse_int_strict(all[i + 1].c_str(), filter) || filter < 1 || filter > 13) {
        std::fprintf(stderr, "qvtool open: the filter is a number from 1 to 13\n");
        return 2;
      }
      ++i;
    } else {
      args.push_back(all[i]);
    }
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) {
    std::fprintf(stderr, "qvtool open: the bundled fonts cannot be loaded\n");
    return 1;
  }
  LoadInstalledFontFamilies();
  qv::set_style_sets_folder_hook([] { return std::string(); });
  CQuillvaneDoc doc;
  const std::string& in = args[0];
  bool read;
  if (filter) {
    read = doc.OpenWithFormat(in, qv::open_format(static_cast<int>(filter), in));
  } else {
    // The handler keeps the document open whatever happens; it took the
    // file's name only when a reader read it.
    read = doc.OnOpenDocument(in) && doc.path_name == in;
  }
  if (!read) {
    // The open handler has said what was wrong, as the window says it; File
    // Open's route reports only what the window reports itself, and the
    // reason a reader found is said here.
    const std::string why = CQuillvaneDoc::LastReadReason();
    if (filter && !CQuillvaneDoc::LastOpenReported() && !why.empty())
      std::fprintf(stderr, "qvtool open: no equation could be read from %s: %s\n", qvtool::shown(in).c_str(),
                   why.c_str());
    else
      std::fprintf(stderr, "qvtool open: no equation could be read from %s\n", qvtool::shown(in).c_str());
    return 1;
  }
  mystring text;
  if (!ceqn_export_mgr::write_document(&doc, text)) {
    std::fprintf(stderr, "qvtool open: the equation could not be written\n");
    return 1;
  }
  return qvtool::write_file(args[1], std::string_view(text.data() ? text.data() : "", text.length())) ? 0 : 1;
}

}  // namespace

QVTOOL_COMMAND("open", "open PICTURE OUT.qvf [--filter N]   the equation hidden in a picture, as QVF text", run_open);
