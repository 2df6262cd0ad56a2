// Elements with little content of their own: comments, alignment points,
// phantoms and the slots of templates 58 and 59.
#pragma once

#include "convert/model/mlelement.h"

class CMlComment : public CMlBase {
 public:
  explicit CMlComment(std::string text) : text_(std::move(text)) {}
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};

class CMlAlign : public CMlBase {
 public:
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
};

// A phantom: room the size of its content, which nothing draws. The whole
// phantom is the model's "\\HP" (its content's width, height and depth); the
// vertical one the model's "\\VP" (TeX's \\vphantom: height and depth, no
// width). Every writer writes it as a phantom, or as the room it takes,
// never as its content.
class CMlPhantom : public CMlTemplate {
 public:
  enum Kind { kWhole, kVertical };
  explicit CMlPhantom(Kind kind = kWhole) : CMlTemplate(NotCounted{}), kind_(kind) {}
  Kind GetPhantomKind() const { return kind_; }
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  void SetColor(int color, int color_index, bool apply) override;

 private:
  Kind kind_;
};

class CMlSlot : public CMlTemplate {
 public:
  explicit CMlSlot(int slot_type);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  CMlBox* GetBox() const { return box_; }
  int GetSlotType() const { return slot_type_; }

 private:
  int slot_type_;
  CMlBox* box_;
};
