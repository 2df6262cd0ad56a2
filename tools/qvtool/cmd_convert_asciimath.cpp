// The AsciiMath and knowledge-engine writers of "qvtool convert".
#include <cstdio>

#include "convert/qvf/mlconvert.h"
#include "convertfmt.h"

namespace {

int write_text(const std::string& qvf, const qvtool::ConvertOptions& opts, bool wolfram, std::string& out) {
  CMlAsciiMathExportOptions o;
  bool ok = true;
  long delimiter = opts.get_int("delimiter", 0, &ok);
  if (!ok || delimiter < 0 || delimiter > 3) {
    std::fprintf(stderr, "qvtool convert: --delimiter takes 0 (none), 1 (backquotes), 2 (amath endamath) or 3 (amath)\n");
    return 2;
  }
  o.delimiter = static_cast<short>(delimiter);
  if (!(wolfram ? ConvertQvfToWolframAlpha(qvf, &out, &o) : ConvertQvfToAsciiMath(qvf, &out, &o))) {
    qvtool::print_export_error(opts);
    return 1;
  }
  return 0;
}

// The AsciiMath writer's text is UTF-8 already (the knowledge engine's is
// in the code page): it is written as it stands, ending its line.
int write_asciimath(const std::string& q, const qvtool::ConvertOptions& o, std::string& out) {
  const int rc = write_text(q, o, false, out);
  if (rc == 0 && !out.empty() && out.back() != '\n') out += '\n';
  return rc;
}
int write_wolfram(const std::string& q, const qvtool::ConvertOptions& o, std::string& out) {
  return write_text(q, o, true, out);
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"asciimath", nullptr, write_asciimath, false,
                       {{"delimiter", true, "0-3  0 none, 1 `...`, 2 amath ... endamath, 3 amath ..."}}});
QVTOOL_CONVERT_FORMAT({"wolfram", nullptr, write_wolfram, true, {}});
