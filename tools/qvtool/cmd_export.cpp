// qvtool export --to FORMAT [--rate PERCENT] [options] IN.qvf OUT
// Reads the equation into a document as the editor opens a file and writes
// it as the editor's export of that format does (the equation hidden
// inside); OUT "-" is standard output, as for convert (a picture's bytes
// never to a terminal). --rate sets the export rate (the setting
// "ExportRate", per cent, default 200). Settings come from the file and the
// program's defaults, never from the user's own settings. The formats are
// the file types table's (document/filetypes.h) and what
// cmd_export_<name>.cpp files register.
#include "exportfmt.h"

#include "core/hooks.h"
#include "document/doc.h"
#include "document/filetypes.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/limits.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <cstdio>
#include <string>

namespace qvtool {
namespace {

// The export rates the Import/Export Options take (per cent): a rate
// beyond them is refused, not written as a picture of another size.
constexpr int kMinExportRate = 50, kMaxExportRate = 300;

std::map<std::string, ExportFormat>& registered() {
  static std::map<std::string, ExportFormat> m;
  return m;
}

// Every table row with a writer under its name, then the registrations.
const std::map<std::string, ExportFormat>& formats() {
  static const std::map<std::string, ExportFormat> m = [] {
    std::map<std::string, ExportFormat> all;
    for (const qv::FileFormat& f : qv::file_formats())
      if (f.write) all[f.name] = ExportFormat{f.name};
    for (auto& [name, f] : registered()) all[name] = f;
    return all;
  }();
  return m;
}

// The formats whose files are binary: written to standard output ("-")
// only where it is no terminal. The others are text.
bool binary_format(const std::string& name) {
  for (const char* binary : {"bmp", "emf", "gif", "jpeg", "pdf", "png", "wmf"})
    if (name == binary) return true;
  return false;
}

// The format's writer, or the writer of its table row after its switches.
int write_format(const ExportFormat& f, CQuillvaneDoc& doc, const std::string& out, const ExportOptions& opts) {
  if (f.write) return f.write(doc, out, opts);
  const std::string row_name = f.row ? f.row : f.name;
  for (const qv::FileFormat& row : qv::file_formats()) {
    if (row.name != row_name || !row.write) continue;
    if (f.prepare)
      if (int rc = f.prepare(opts)) return rc;
    return row.write(doc, out) ? 0 : 1;
  }
  std::fprintf(stderr, "qvtool export: no writer of %s\n", row_name.c_str());
  return 1;
}

std::string usage_text() {
  std::string to;
  for (auto& [name, f] : formats()) to += (to.empty() ? "" : "|") + name;
  std::string text = "usage: qvtool export --to " + to + " [--rate PERCENT] [options] IN.qvf OUT\n" +
                     "  --rate PERCENT : the export rate, a whole per cent from 50 to 300 (default 200)\n" +
                     "  OUT - : standard output (a picture's bytes not to a terminal)\n";
  return text + format_flags_usage(formats());
}

int run_export(const std::vector<std::string>& args) {
  std::string to, in, out;
  int rate = 0;
  ExportOptions opts;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    } else if (a == "--to" && i + 1 < args.size()) {
      to = args[++i];
    } else if (a == "--rate") {
      if (int rc = take_rate("export", args, i, kMinExportRate, kMaxExportRate, rate)) return rc;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (int rc = take_format_flag("export", formats(), args, i, false, usage_text(), opts.values)) return rc;
    } else if (int rc = take_path("export", a, in, out)) {
      return rc;
    }
  }
  auto it = formats().find(to);
  if (it == formats().end() || in.empty() || out.empty()) {
    std::fputs(usage_text().c_str(), stderr);
    return 2;
  }
  if (binary_format(to) && !binary_output_allowed("export", out, "a " + to + " file")) return 2;
  std::string text;
  if (!read_file(in, text)) return 1;
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) {
    std::fprintf(stderr, "qvtool export: the bundled fonts cannot be loaded\n");
    return 1;
  }
  LoadInstalledFontFamilies();
  qv::set_style_sets_folder_hook([] { return std::string(); });
  if (rate > 0) qv::profile().write_int(qv::kAppSection, "ExportRate", rate);
  CQuillvaneDoc doc;
  if (!doc.LoadQvfStream(text.data(), text.size())) {
    const std::string deep = CQuillvaneDoc::LastReadTooDeep()
                                 ? " (nesting deeper than " + std::to_string(qv::kMaxNestingDepth) + ")"
                                 : "";
    // The reader's reason (a matrix holding more cells than its header
    // gives...) as the sentence the window shows.
    const std::string why = deep.empty() ? CQuillvaneDoc::LastReadReason() : std::string();
    std::fprintf(stderr, "qvtool export: %s is not readable QVF text%s%s%s\n", shown(in).c_str(), deep.c_str(),
                 why.empty() ? "" : ": ", why.c_str());
    return 1;
  }
  // What the read left out or showed otherwise.
  const std::string warnings = CQuillvaneDoc::LastReadWarnings();
  if (!warnings.empty()) std::fprintf(stderr, "qvtool export: %s:\n%s\n", shown(in).c_str(), warnings.c_str());
  return write_format(it->second, doc, output_path(out), opts);
}

}  // namespace

bool register_export_format(const ExportFormat& format) {
  registered()[format.name] = format;
  return true;
}

}  // namespace qvtool

QVTOOL_COMMAND("export",
               "export --to FORMAT [--rate 50-300] IN.qvf OUT   write an equation in a format (OUT -: standard "
               "output)",
               qvtool::run_export);
