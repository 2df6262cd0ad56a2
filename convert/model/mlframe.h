// Frame boxes (template 57) and strike-throughs (template 56, strike accents).
#pragma once

#include "convert/model/mlelement.h"

// Two template nodes that each hold a pointer to one body box and override the same six generators
// of CMlTemplate. The MathML one is handed a document and a parent element and returns a bool; the
// other five return their text. The style, symbol and accent numbers come in through the
// constructors and have no setters.
class CMlTempBox : public CMlTemplate {
 public:
  explicit CMlTempBox(int frame_style);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  // Const only for the pointer held here: a caller can still change the box through it.
  CMlBox* GetBody() const { return body_; }
  int GetFrameStyle() const { return style_; }

 private:
  int style_;
  CMlBox* body_;
};

class CMlThrough : public CMlTemplate {
 public:
  // Both arguments are plain ints, so swapping them compiles without complaint.
  CMlThrough(int strike_symbol, int accent_kind);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetBody() const { return body_; }
  int GetStrikeSymbol() const { return symbol_; }
  int GetAccentKind() const { return accent_; }

 private:
  // Initialised before symbol_, in declaration order, although the constructor takes the symbol
  // first.
  int accent_;
  int symbol_;
  CMlBox* body_;
};
