// Single characters that are not plain text: symbols of the character table
// ("\S(id)") and characters of the extra-character table ("\u(code)").
#pragma once

#include <cstdint>

#include "convert/model/mlelement.h"

class CMlSymbol : public CMlBase {
 public:
  CMlSymbol(int symbol_id, int strut_kind);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void AppendQvf(std::string& out, const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  int GetSymbolId() const { return symbol_id_; }
  int GetStrutKind() const { return strut_kind_; }
  void SetStrutKind(int kind) { strut_kind_ = kind; }

 private:
  int symbol_id_;
  int strut_kind_;
};

class CMlUnicode : public CMlBase {
 public:
  CMlUnicode(unsigned short code_point, int strut_kind);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  unsigned short GetCodePoint() const { return code_point_; }
  int GetStrutKind() const { return strut_kind_; }
  void SetStrutKind(int kind) { strut_kind_ = kind; }

 private:
  std::string Plain();
  unsigned short code_point_;
  int strut_kind_;
};

// A symbol's LaTeX spelling as LaTeX reads it: spellings of the symbol table
// that LaTeX lacks are written another way, or need a package the allowed
// mask must hold; "?" (and *package_mask the packages that know it) when
// neither holds.
std::string RespellLatexSymbol(const std::string& spelling, int flavour, int32_t allowed, int* package_mask);
