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
    // The letters and quotation marks of the fontenc bit are T1's: without
    // the encoding named, the package sets none of them.
    {kLatexFontenc, {"\\usepackage[T1]{fontenc}", nullptr}},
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
  const std::string end = options_.line_end;
  std::string text;
  auto line = [&](const std::string& l) { text += l + end; };
  // The formula between math delimiters. A blank line there would end the
  // paragraph inside math, which LaTeX refuses: an empty formula adds no
  // line, and one that ends with its own line end (a warning comment) no
  // second one.
  auto formula = [&](const std::string& body) {
    if (body.empty()) return;
    text += body;
    if (body.size() < end.size() || body.compare(body.size() - end.size(), end.size(), end) != 0) text += end;
  };
  std::string body = root_->GenerateLatex(&options_);
  const char* open = options_.math_style == 0 ? "$" : "\\[";
  const char* close = options_.math_style == 0 ? "$" : "\\]";
  if (mode == kLatexFlavourBody) {
    line(body);
  } else if (options_.flavour == kLatexFlavourMediaWiki) {
    line("<math>");
    line(body);
    line("</math>");
  } else if (options_.flavour != kLatexFlavourLatex && options_.flavour != kLatexFlavourAms) {
    line(open);
    formula(body);
    line(close);
  } else {
    bool document = options_.full_document == 1;
    if (document) {
      line("\\documentclass[" + qv::format("%d", preference_->GetLatexBaseSize()) + "pt]{article}");
      for (const auto& p : kPackageLines)
        if (options_.package_mask & p.bit)
          for (const char* package : p.lines)
            if (package) line(package);
      line("\\begin{document}");
    }
    line(open);
    if (!comment_.empty()) line("%Translator " + comment_);
    formula(body);
    if (!own_data_.empty()) line("%Quillvane " + own_data_);
    if (!tex_.empty()) line("%TeX " + tex_);
    line(close);
    if (document) line("\\end{document}");
  }
  *out = std::move(text);
  return true;
}
