// Accents of fixed size ("\A", templates 48-50) and wide accents (template 53).
#pragma once

#include "convert/model/mlelement.h"
#include "core/ceqinfo.h"

class CMlAccent : public CMlTemplate {
 public:
  // position: 0 before, 1 after, 2 over the base; enclosing: -1 for a bare
  // accent item, else the accent template (48-50) to write around it.
  CMlAccent(int position, int accent_kind, int enclosing);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetBase() const { return base_; }
  int GetPosition() const { return position_; }
  int GetAccentKind() const { return kind_code_; }
  int GetEnclosing() const { return enclosing_; }

 private:
  int position_;
  int kind_code_;
  int enclosing_;
  CMlBox* base_;
};

// One sign, letter or digit struck through (`slash`, else the horizontal
// stroke), in LaTeX, set as TeX sets the sign: a relation struck by a slash
// is the negated relation or TeX's negation slash over it, which reads back
// as the same negated sign; anything else is the stroke laid over the sign,
// in the sign's class. "" when the box holds anything else. *spacing_class:
// the sign's class.
std::string MlStruckLatex(CMlBox* box, bool slash, const CMlLatexExportOptions* options, int* spacing_class);
// One sign, letter or digit struck through, in AsciiMath: its character and
// the combining stroke (U+0338) after it; "" when the box holds anything
// else, which has no such form.
std::string MlStruckAsciiMath(const CMlBox* box, const CMlAsciiMathExportOptions* options);
// The same in MathML, into `parent`: the character's token with the stroke
// after its character (what pages write, and what a renderer without
// enclosures still draws), or a strike enclosure round anything else.
bool MlStruckMathML(CMlBox* box, CMlXMLDocument& doc, CMlXMLElement& parent, const CMlMathMLExportOptions* options);

class CMlWide : public CMlTemplate {
 public:
  explicit CMlWide(int symbol_id);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetBox() const { return box_; }
  int GetSymbol() const { return symbol_; }

 private:
  std::string Unsupported();
  int symbol_;
  CMlBox* box_;
};
