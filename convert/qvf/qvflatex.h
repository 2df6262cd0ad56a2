// The QVF reader on the way to LaTeX, AMS LaTeX and MediaWiki TeX, and the
// LaTeX text it writes: the bare formula, a formula between math delimiters
// with the comment lines that carry the equation back, a whole document, or
// a MediaWiki "<math>" element.
#pragma once

#include <string>

#include "convert/model/mloptions.h"
#include "convert/qvf/qvfreader.h"

// Flavours of CMlLatexExportOptions::flavour.
enum : short {
  kLatexFlavourLatex = 0,
  kLatexFlavourAms = 1,
  kLatexFlavourMediaWiki = 2,
  kLatexFlavourBody = 4,  // the formula alone (the clipboard's form)
};

class CMlQvfLtx : public CMlQvfReader {
 public:
  // Copies the options and the three texts, then fits the options to the
  // flavour: AMS LaTeX always has the amsmath bit; MediaWiki has the mask
  // 0x3 and no warning comments; mathdesign, which clashes with amsmath and
  // MnSymbol, is dropped with a warning when either is asked for.
  CMlQvfLtx(const CMlLatexExportOptions* options, std::string comment, std::string own_data, std::string tex);

  // The tree read by ReadQvf as LaTeX text, every line ended by the options'
  // line end. `mode` is the flavour the caller asked for: 4 writes the
  // formula alone whatever the options hold. Always true.
  bool OutputLatex(std::string* out, short mode);

  const CMlLatexExportOptions& GetOptions() const { return options_; }

 private:
  CMlLatexExportOptions options_;
  std::string comment_;
  std::string own_data_;
  std::string tex_;
};
