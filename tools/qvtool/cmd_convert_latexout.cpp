// The LaTeX writers of "qvtool convert": latex, amslatex, mediawiki and
// latex-body (the formula alone, as the clipboard takes it).
#include <cstdio>
#include <cstring>

#include "convert/qvf/mlconvert.h"
#include "convert/qvf/qvflatex.h"
#include "convertfmt.h"

namespace {

// Fills the record from the switches; false (message printed) for a bad value.
bool latex_options(const qvtool::ConvertOptions& opts, short flavour, CMlLatexExportOptions* o) {
  o->flavour = flavour;
  o->full_document = opts.has("document") ? 1 : 0;
  o->math_style = opts.has("display") ? 1 : 0;
  o->warning_comment = opts.has("warning-comments") ? 1 : 0;
  bool ok = true;
  // The value is parsed in base 0, so "0x41" and "65" both give 65, which is amsmath+amssymb (0x1)
  // plus wasysym (0x40). Trailing characters or an empty value clear ok, and an absent switch
  // leaves the mask at 0.
  long mask = opts.get_int("packages", 0, &ok);
  // 0xFFF covers the twelve bits from 0x1 to 0x800 that the switch's help lists, so a new package
  // bit has to raise this limit too. The check also keeps the cast below from cutting the value.
  if (!ok || mask < 0 || mask > 0xFFF) {
    std::fprintf(stderr, "qvtool convert: --packages takes a mask from 0 to 0xFFF\n");
    return false;
  }
  o->package_mask = static_cast<int32_t>(mask);
  std::string end = opts.get("line-end", "lf");
  // The names match in lower case only: "LF" ends as a null pointer and is refused below.
  const char* text = end == "lf" ? "\n" : end == "cr" ? "\r" : end == "crlf" ? "\r\n" : nullptr;
  if (!text) {
    std::fprintf(stderr, "qvtool convert: --line-end takes lf, cr or crlf\n");
    return false;
  }
  // The longest ending, "\r\n", takes three bytes with its terminator, and line_end must have room
  // for that.
  std::strcpy(o->line_end, text);
  return true;
}

int write_latex(const std::string& qvf, const qvtool::ConvertOptions& opts, short flavour, std::string& out) {
  CMlLatexExportOptions o;
  // The message for the bad switch is already printed. run_convert adds its own line only for code
  // 1, so 2 passes through silently as a usage error.
  if (!latex_options(opts, flavour, &o)) return 2;
  if (!ConvertQvfToLatex(qvf, &out, &o)) {
    qvtool::print_export_error(opts);
    return 1;
  }
  return 0;
}

int write_plain(const std::string& q, const qvtool::ConvertOptions& o, std::string& out) {
  return write_latex(q, o, kLatexFlavourLatex, out);
}
int write_ams(const std::string& q, const qvtool::ConvertOptions& o, std::string& out) {
  return write_latex(q, o, kLatexFlavourAms, out);
}
int write_mediawiki(const std::string& q, const qvtool::ConvertOptions& o, std::string& out) {
  return write_latex(q, o, kLatexFlavourMediaWiki, out);
}
int write_body(const std::string& q, const qvtool::ConvertOptions& o, std::string& out) {
  return write_latex(q, o, kLatexFlavourBody, out);
}

// Declared once (on "latex"); the switches serve all four LaTeX forms.
const std::vector<qvtool::ConvertFlag> kLatexFlags = {
    {"document", false, "a whole document (latex, amslatex)"},
    {"display", false, "\\[ \\] around the formula instead of $ $"},
    {"packages", true, "MASK  package bits: 0x1 amsmath+amssymb, 0x2 color, 0x4 latexsym, 0x8 mathabx, 0x10 txfonts, "
                       "0x20 pxfonts, 0x40 wasysym, 0x80 MnSymbol, 0x100 mathdesign, 0x200 eurosym, 0x400 textcomp, "
                       "0x800 fontenc"},
    {"line-end", true, "lf|cr|crlf"},
    {"warning-comments", false, "a % comment where something could not be converted"},
};

}  // namespace

// kLatexFlags has to stay defined above this line, since objects at namespace scope are
// initialised in the order they are defined in a file. The true marks output that run_convert
// still has to turn into UTF-8 and end with a newline.
QVTOOL_CONVERT_FORMAT({"latex", nullptr, write_plain, true, kLatexFlags});
QVTOOL_CONVERT_FORMAT({"amslatex", nullptr, write_ams, true, {}});
QVTOOL_CONVERT_FORMAT({"mediawiki", nullptr, write_mediawiki, true, {}});
QVTOOL_CONVERT_FORMAT({"latex-body", nullptr, write_body, true, {}});
