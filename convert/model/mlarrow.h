// Long arrows with texts above and below (templates 40-42).
#pragma once

#include "convert/model/mlelement.h"

// An arrow whose type and variant are set once, in the constructor, and have no setters. The
// generators read them afresh on each call.
class CMlLongArrow : public CMlTemplate {
 public:
  CMlLongArrow(int type, int variant);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  // The box exists even when the type has no label below; check GetType() before treating it as
  // part of the formula. The same holds for GetUpper().
  CMlBox* GetLower() const { return lower_; }
  CMlBox* GetUpper() const { return upper_; }
  int GetType() const { return type_; }
  int GetArrow() const { return variant_; }

 private:
  int type_;
  int variant_;
  CMlBox* lower_;
  CMlBox* upper_;
};
