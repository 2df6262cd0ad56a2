// Large operators with an operand and limits (templates 35-39), and
// integrals (templates 30-34).
#pragma once

#include "convert/model/mlelement.h"

class CMlSum : public CMlTemplate {
 public:
  CMlSum(int type, int symbol_id);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetOperand() const { return operand_; }
  CMlBox* GetUpper() const { return upper_; }
  CMlBox* GetLower() const { return lower_; }
  void SetType(int type) { type_ = type; }
  int GetType() const { return type_; }
  int GetSymbolId() const { return symbol_; }

 private:
  int type_;
  int symbol_;
  CMlBox* operand_;
  CMlBox* upper_;
  CMlBox* lower_;
};

class CMlIntegral : public CMlTemplate {
 public:
  // glyph: the sign came from an integral glyph item ("\I": first = kind,
  // second = count) rather than a stretchy symbol ("\V": first = the
  // stretchy id, second its variation).
  CMlIntegral(int type, bool glyph, int first, int second);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetIntegrand() const { return integrand_; }
  CMlBox* GetUpper() const { return upper_; }
  CMlBox* GetLower() const { return lower_; }
  void SetType(int type) { type_ = type; }
  int GetKind() const { return int_kind_; }
  int GetCount() const { return count_; }
  int GetType() const { return type_; }
  bool IsGlyph() const { return glyph_; }
  int GetFirst() const { return first_; }
  int GetSecond() const { return second_; }
  // A stretchy plain or contour integral sign (not a glyph).
  bool IsStretchySign() const;

 private:
  int type_;
  bool glyph_;
  int first_;
  int second_;
  int int_kind_;  // 0 plain, 1 contour, 43/44 oriented contour
  int count_;     // 1 to 3 signs
  bool warned_ = false;  // the text formats' warning for a stretchy sign was given

  void WarnPlainSign();
  CMlBox* integrand_;
  CMlBox* upper_;
  CMlBox* lower_;
};
