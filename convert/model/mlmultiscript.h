// Sub- and superscripts before and after a base (templates 15-20).
#pragma once

#include <vector>

#include "convert/model/mlelement.h"

class CMlMultiScript : public CMlTemplate {
 public:
  CMlMultiScript(int pre_count, int post_count);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  bool WantsWolframBracketAfter() override;
  bool IsLogWithBase(const CMlAsciiMathExportOptions* options);

  void SetPreScriptType(int index, int type);
  void SetPostScriptType(int index, int type);
  CMlBox* GetPreSubscript(int index) const { return at(pre_sub_, index); }
  CMlBox* GetPreSuperscript(int index) const { return at(pre_sup_, index); }
  CMlBox* GetPostSubscript(int index) const { return at(post_sub_, index); }
  CMlBox* GetPostSuperscript(int index) const { return at(post_sup_, index); }
  CMlBox* GetBase() const { return base_; }
  int GetPreCount() const { return pre_count_; }
  int GetPostCount() const { return post_count_; }
  int GetPreScriptType(int index) const { return index >= 0 && index < pre_count_ ? pre_types_[index] : 0; }
  int GetPostScriptType(int index) const { return index >= 0 && index < post_count_ ? post_types_[index] : 0; }

 private:
  static CMlBox* at(const std::vector<CMlBox*>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : nullptr; }
  bool Simple() const { return pre_count_ == 0 && post_count_ == 1; }
  int pre_count_;
  int post_count_;
  CMlBox* base_;
  std::vector<int> pre_types_, post_types_;
  std::vector<CMlBox*> pre_sub_, pre_sup_, post_sub_, post_sup_;
};
