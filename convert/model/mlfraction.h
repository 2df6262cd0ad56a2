// Fractions and divisions (templates 6-10, 13, 14, 52, 54, 55, 60).
#pragma once

#include "convert/model/mlelement.h"
#include "core/kind_ids.h"

// A template whose type decides both its layout and how many of its boxes are written.
class CMlFraction : public CMlTemplate {
 public:
  CMlFraction(int type, int bar_symbol);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void AppendQvf(std::string& out, const CMlImportOptions* options) override;
  void ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetNumerator() const { return numerator_; }
  CMlBox* GetDenominator() const { return denominator_; }
  // Changes the type alone: no box is added or removed and bar_ is kept, so an explicit bar symbol
  // carries over to the new type.
  void SetTemplateType(int type) { type_ = type; }
  void SetType(int type) { type_ = type; }
  int GetTemplateType() const { return type_; }
  int GetBarSymbol() const;

 private:
  // Evaluated from the current type, not from whether denominator_ is null, since the two can
  // differ after SetType.
  bool OneBox() const {
    return type_ == kTemplateDivision || type_ == kTemplateRdivision || type_ == kTemplateAngleDivision;
  }
  int type_;
  // Symbol id of the bar, or -1 to let GetBarSymbol choose by type.
  int bar_;
  CMlBox* numerator_;
  // Stays null when the object was constructed with a one-box type.
  CMlBox* denominator_ = nullptr;
};
