// Under/over scripts and operator scripts (templates 21-29).
#pragma once

#include "convert/model/mlelement.h"
#include "core/kind_ids.h"

class CMlScript : public CMlTemplate {
 public:
  explicit CMlScript(int type);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  bool IsWolframLimit(std::string* condition) override;
  bool GetLimitSubscript(const CMlAsciiMathExportOptions* options, std::string* out);
  CMlBox* GetBase() const { return base_; }
  CMlBox* GetLower() const { return lower_; }
  CMlBox* GetUpper() const { return upper_; }
  void SetType(int type) { type_ = type; }
  int GetType() const { return type_; }

 private:
  bool HasLower() const {
    return type_ == kTemplateUnderOverScript || type_ == kTemplateUnderScript || type_ == kTemplateOpSubSuper ||
           type_ == kTemplateOpSub || type_ == kTemplateOpUnderOver || type_ == kTemplateOpUnder;
  }
  bool HasUpper() const {
    return type_ == kTemplateUnderOverScript || type_ == kTemplateOverScript || type_ == kTemplateOpSubSuper ||
           type_ == kTemplateOpSuper || type_ == kTemplateOpUnderOver || type_ == kTemplateOpOver;
  }
  int type_;
  CMlBox* base_;
  CMlBox* lower_;
  CMlBox* upper_;
};
