// Single characters that are not plain text: symbols of the character table
// ("\S(id)") and characters of the extra-character table ("\u(code)").
#pragma once

#include <cstdint>
#include <string>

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
  // A capital Greek letter stated upright and nothing else of a face.
  bool upright_capital_greek() const;
  int symbol_id_;
  int strut_kind_;
};

class CMlUnicode : public CMlBase {
 public:
  // Any code point: the characters beyond U+FFFF too.
  CMlUnicode(char32_t code_point, int strut_kind);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  char32_t GetCodePoint() const { return code_point_; }
  int GetStrutKind() const { return strut_kind_; }
  void SetStrutKind(int kind) { strut_kind_ = kind; }

 private:
  std::string Plain();
  char32_t code_point_;
  int strut_kind_;
};

// A symbol's LaTeX spelling as LaTeX reads it: spellings of the symbol table
// that LaTeX lacks are written another way, or need a package the allowed
// mask must hold; "?" (and *package_mask the packages that know it) when
// neither holds.
std::string RespellLatexSymbol(const std::string& spelling, int flavour, int32_t allowed, int* package_mask);

// What a warning about symbol `symbol_id` says of it: its number and its
// control-word name ("414 \\setminus"), so that a reader of the warning
// knows which symbol a format could not say.
std::string MlSymbolWarningDetail(int symbol_id);

// The spacing class the editor gives symbol `symbol_id` (core/gaps.h: the
// ordinary, binary, relation and letter classes); 0 outside the table.
int MlSymbolSpacingClass(int symbol_id);
// The spacing class the editor gives a typed character of the code page.
int MlCharacterSpacingClass(unsigned char c);
// `written` made an atom of spacing class `spacing_class` to TeX:
// "\mathbin{...}", "\mathrel{...}" and their twins for the classes TeX
// spaces apart, `written` itself for the others.
std::string LatexOfClass(const std::string& written, int spacing_class);
// The LaTeX of symbol `symbol_id` alone as the options allow it: its
// command, or for a negated relation without one in these packages TeX's
// negation slash over the sign ("\\not\\preceq"), which reads back as the
// same relation; "?" where there is none. *package_mask: the packages the
// symbol's own command needs.
std::string MlSymbolLatex(int symbol_id, const CMlLatexExportOptions* options, int* package_mask);
// TeX's negation slash over one sign's LaTeX ("\\not=", "\\not\\subset").
std::string MlNegatedSignLatex(const std::string& sign);
// The prime symbols (one, two and three strokes): how many strokes symbol
// `symbol_id` has, 0 for any other symbol.
int MlPrimeStrokes(int symbol_id);
