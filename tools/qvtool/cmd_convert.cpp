// qvtool convert [--from F] --to T [options] IN [OUT]
// Reads IN in format F (QVF by default) into QVF text, then writes it in
// format T (QVF when only --from is given). Formats register themselves in
// cmd_convert_<name>.cpp files; each declares its own options.
#include <cstdio>
#include <cstdlib>

#include "convert/model/mlerror.h"
#include "convertfmt.h"
#include "platform/codepage.h"
#include "qvtool.h"

namespace qvtool {
namespace {

std::map<std::string, ConvertFormat>& formats() {
  static std::map<std::string, ConvertFormat> m;
  return m;
}

std::string usage_text() {
  std::string from, to;
  for (auto& [name, f] : formats()) {
    if (f.read) from += (from.empty() ? "" : "|") + name;
    if (f.write) to += (to.empty() ? "" : "|") + name;
  }
  std::string text = "usage: qvtool convert [--from " + from + "] --to " + to + " [options] IN [OUT]\n";
  return text + format_flags_usage(formats());
}

int run_convert(const std::vector<std::string>& args) {
  std::string from = "qvf", to, in, out;
  ConvertOptions opts;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    } else if (a == "--from" && i + 1 < args.size()) {
      from = args[++i];
    } else if (a == "--to" && i + 1 < args.size()) {
      to = args[++i];
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (int rc = take_format_flag("convert", formats(), args, i, true, usage_text(), opts.values)) return rc;
    } else if (int rc = take_path("convert", a, in, out)) {
      return rc;
    }
  }
  if (to.empty() && from != "qvf") to = "qvf";
  auto src = formats().find(from);
  auto dst = formats().find(to);
  if (in.empty() || src == formats().end() || !src->second.read || dst == formats().end() || !dst->second.write ||
      (from == "qvf" && to == "qvf")) {
    std::fputs(usage_text().c_str(), stderr);
    return 2;
  }
  opts.in_path = in;
  opts.to_text = to != "qvf";
  std::string input;
  if (!read_file(in, input)) return 1;
  if (src->second.text_import && !read_import_text(&input, src->second.text_import, opts)) return 1;
  // A conversion that fails has said why in the program's words; the file
  // it failed on is named after them.
  std::string qvf;
  if (int rc = src->second.read(input, opts, qvf)) {
    if (rc == 1) std::fprintf(stderr, "qvtool convert: no equation could be read from %s\n", shown(in).c_str());
    if (rc != kConvertAnswered) return rc;
    print_warnings();
    return write_file(out, qvf) ? 0 : 1;
  }
  // What the reader warned of (a command it ignored, a character it could
  // not keep) is said now: the writer's conversion starts by clearing the
  // collector, and its own warnings follow.
  print_warnings();
  CMlWarning::GetInstance()->Clear();
  // The QVF text holds all the writer needs: a long input need not stay in
  // memory beside it and the writer's own tree.
  std::string().swap(input);
  std::string result;
  if (int rc = dst->second.write(qvf, opts, result)) {
    if (rc == 1)
      std::fprintf(stderr, "qvtool convert: the equation of %s could not be written as %s\n", shown(in).c_str(),
                   to.c_str());
    return rc;
  }
  print_warnings();
  if (dst->second.utf8_output) result = qv::narrow_to_utf8(result);
  if (dst->second.utf8_output && !result.empty() && result.back() != '\n') result += '\n';
  return write_file(out, result) ? 0 : 1;
}

}  // namespace

bool register_convert_format(const ConvertFormat& format) {
  // A format's reader and writer may come from two files (LaTeX is read in
  // one and written in another): the second registration fills in the half
  // the first left empty.
  auto it = formats().find(format.name);
  if (it == formats().end()) {
    formats()[format.name] = format;
    return true;
  }
  ConvertFormat& f = it->second;
  if (!f.read) f.read = format.read;
  if (!f.text_import) f.text_import = format.text_import;
  if (format.write) {
    f.write = format.write;
    f.utf8_output = format.utf8_output;
  }
  f.flags.insert(f.flags.end(), format.flags.begin(), format.flags.end());
  return true;
}

std::string ConvertOptions::get(const std::string& name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

long ConvertOptions::get_int(const std::string& name, long fallback, bool* ok) const {
  auto it = values.find(name);
  if (it == values.end()) return fallback;
  const char* s = it->second.c_str();
  char* end = nullptr;
  long v = std::strtol(s, &end, 0);
  if (end == s || *end != '\0') {
    if (ok) *ok = false;
    return fallback;
  }
  return v;
}

// The input file names what failed, as the window names the file or the
// document: the converter's place in the program says nothing to a user.
void print_export_error(const ConvertOptions& opts) {
  std::fprintf(stderr, "Error while Exporting!!\n%s from %s.\n", CMlError::GetInstance()->GetMessage().c_str(),
               shown(opts.in_path).c_str());
}

void print_import_error(const char* what, const ConvertOptions& opts) {
  std::fprintf(stderr, "Error while Importing %s!!\n%s from %s.\n", what, CMlError::GetInstance()->GetMessage().c_str(),
               shown(opts.in_path).c_str());
}

void print_warnings() {
  std::string warnings = CMlWarning::GetInstance()->GetText();
  if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);
}

}  // namespace qvtool

QVTOOL_COMMAND("convert", "convert [--from FORMAT] --to FORMAT [options] IN [OUT]  (--help lists formats)",
               qvtool::run_convert);
