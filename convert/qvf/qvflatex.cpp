#include "convert/qvf/qvflatex.h"

#include "convert/model/mlerror.h"
#include "platform/numfmt.h"

namespace {

// One "\usepackage" line (or two) per bit of the package mask, in the order
// a document must load them.
const struct {
  int32_t bit;
  const char* lines[2];
} kPackageLines[] = {
    {kLatexAms, {"\\usepackage{amsmath}", "\\usepackage{amssymb}"}},
    {kLatexColor, {"\\usepackage{color}", nullptr}},
    {kLatexLatexsym, {"\\usepackage{latexsym}", nullptr}},
    {kLatexMathabx, {"\\usepackage{mathabx}", nullptr}},
    {kLatexTxfonts, {"\\usepackage{txfonts}", nullptr}},
    {kLatexPxfonts, {"\\usepackage{pxfonts}", nullptr}},
    {kLatexWasysym, {"\\usepackage{wasysym}", nullptr}},
    {kLatexMnSymbol, {"\\usepackage{MnSymbol}", nullptr}},
    {kLatexMathdesign, {"\\usepackage[utopia]{mathdesign}", nullptr}},
    {kLatexEurosym, {"\\usepackage{eurosym}", nullptr}},
    {kLatexTextcomp, {"\\usepackage{textcomp}", nullptr}},
    {kLatexFontenc, {"\\usepackage{fontenc}", nullptr}},
};

}  // namespace

CMlQvfLtx::CMlQvfLtx(const CMlLatexExportOptions* options, std::string comment, std::string own_data,
                     std::string tex)
    : CMlQvfReader(kQvfLatexRules, 0),
      options_(options ? *options : CMlLatexExportOptions()),
      comment_(std::move(comment)),
      own_data_(std::move(own_data)),
      tex_(std::move(tex)) {
  options_.line_end[sizeof options_.line_end - 1] = '\0';  // a caller's record may lack its end
  if (options_.flavour == kLatexFlavourAms) options_.package_mask |= kLatexAms;
  if (options_.flavour == kLatexFlavourMediaWiki) {
    options_.package_mask = kLatexAms | kLatexColor;
    options_.warning_comment = 0;
  }
  if ((options_.package_mask & kLatexMathdesign) && (options_.package_mask & (kLatexAms | kLatexMnSymbol))) {
    options_.package_mask &= ~kLatexMathdesign;
    AddWarning("package mathdesign is invalidated. Can not use it with AMS or MnSymbol.", "");
  }
}

bool CMlQvfLtx::OutputLatex(std::string* out, short mode) {
  CMlLineString text(options_.line_end);
  std::string body = root_->GenerateLatex(&options_);
  if (mode == kLatexFlavourBody) {
    text.Append(body);
  } else if (options_.flavour == kLatexFlavourMediaWiki) {
    text.Append("<math>");
    text.Append(body);
    text.Append("</math>");
  } else {
    bool latex = options_.flavour == kLatexFlavourLatex || options_.flavour == kLatexFlavourAms;
    bool document = latex && options_.full_document == 1;
    if (document) {
      text.Append("\\documentclass[" + qv::format("%d", preference_->GetLatexBaseSize()) + "pt]{article}");
      for (const auto& p : kPackageLines)
        if (options_.package_mask & p.bit)
          for (const char* line : p.lines)
            if (line) text.Append(line);
      text.Append("\\begin{document}");
    }
    text.Append(options_.math_style == 0 ? "$" : "\\[");
    if (latex && !comment_.empty()) text.Append("%Translator " + comment_);
    text.Append(body);
    if (latex && !own_data_.empty()) text.Append("%Quillvane " + own_data_);
    if (latex && !tex_.empty()) text.Append("%TeX " + tex_);
    text.Append(options_.math_style == 0 ? "$" : "\\]");
    if (document) text.Append("\\end{document}");
  }
  *out = text.GetText();
  return true;
}
