// A stack of lines ("\M"): separate equations at the top, a one-column table
// inside an equation.
#pragma once

#include <vector>

#include "convert/model/mlelement.h"

class CMlMultiLine : public CMlTemplate {
 public:
  // a: horizontal alignment (0 left, 2 right, else centred);
  // b: vertical alignment (1 top, 2 bottom, else default).
  CMlMultiLine(int a, int b, int line_count);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;

  CMlBox* GetLine(int index) const;
  int GetLineCount() const { return line_count_; }
  int GetFirstAlign() const { return a_; }
  int GetSecondAlign() const { return b_; }
  void CollectChildren();

 private:
  int a_;
  int b_;
  int line_count_;
  std::vector<CMlBox*> lines_;
};
