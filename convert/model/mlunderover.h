// Symbols stretched under or over a box (templates 43-46) and horizontal
// braces with a label (templates 3 and 4).
#pragma once

#include "convert/model/mlelement.h"

// A content box with one sign stretched along it. The type says on which side the sign stands and
// whether it is an arrow, the variant which sign it is; both are fixed at construction. The box is
// a child of this element and base_ merely points to it.
class CMlUnderOver : public CMlTemplate {
 public:
  CMlUnderOver(int type, int variant);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetBase() const { return base_; }
  int GetType() const { return type_; }
  int GetVariant() const { return variant_; }

 private:
  int type_;
  int variant_;
  CMlBox* base_;
};

// A content box, a horizontal sign and a label beyond that sign. MathML and QVF write what the
// variant names; LaTeX has spellings for the two braces only.
class CMlUpperLowerHorizontal : public CMlTemplate {
 public:
  CMlUpperLowerHorizontal(int type, int variant);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetBody() const { return body_; }
  CMlBox* GetLabel() const { return label_; }
  int GetType() const { return type_; }
  int GetVariant() const { return variant_; }

 private:
  // Raises the warning shared by the AsciiMath, knowledge-engine and speech outputs, and returns
  // the empty text they start from.
  std::string Unsupported();
  int type_;
  int variant_;
  CMlBox* body_;
  CMlBox* label_;
};
