// Fences (templates 0, 1 and 2) and the middle bar (template 5).
#pragma once

#include "convert/model/mlelement.h"

class CMlFence : public CMlTemplate {
 public:
  // type: 0 both delimiters, 1 opening only, 2 closing only; ids are
  // stretchy-symbol ids (-1 for an unused side).
  CMlFence(int type, int open_id, int close_id);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void AppendQvf(std::string& out, const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;

  CMlBox* GetBody() const { return body_; }
  void SetLeftAttribute(const CMlAttribute& a) {
    open_attr_ = a;
    open_attr_set_ = true;
  }
  void SetRightAttribute(const CMlAttribute& a) {
    close_attr_ = a;
    close_attr_set_ = true;
  }
  void SetType(int type) { type_ = type; }
  void SetDelimiters(int open_id, int close_id) {
    open_ = open_id;
    close_ = close_id;
  }
  int GetType() const { return type_; }
  int GetOpenId() const { return open_; }
  int GetCloseId() const { return close_; }

 private:
  int type_;
  int open_;
  int close_;
  CMlBox* body_;
  CMlAttribute open_attr_;
  bool open_attr_set_ = false;
  CMlAttribute close_attr_;
  bool close_attr_set_ = false;
};

class CMlMid : public CMlTemplate {
 public:
  explicit CMlMid(int bar_id);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetLeftPart() const { return left_; }
  CMlBox* GetRightPart() const { return right_; }
  int GetBarId() const { return bar_; }

 private:
  int bar_;
  CMlBox* left_;
  CMlBox* right_;
};

// The text a stretchy symbol gives in an attribute ("open", "close",
// "separators", "notation" ...): "&name;" or "&#x...;", or "?" with a warning
// when the tables have no spelling.
std::string MlStretchyAttributeText(int variable_id, int entity_mode, const char* what);
