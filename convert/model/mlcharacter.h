// Ordinary text of an equation: letters, digits, operators typed as
// characters, function names and double-byte runs.
#pragma once

#include "convert/model/mlelement.h"

class CMlCharacter : public CMlBase {
 public:
  CMlCharacter(std::string text, bool wide, int strut_kind);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void AppendQvf(std::string& out, const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  // The speech words of the text; class 2 letters, 1 a number, 0 otherwise.
  virtual std::string GenerateCharacterSpeech(const CMlSpeechExportOptions* options, int* character_class);

  // Whether the character is plain text in the Text style that LaTeX's
  // text command carries as it stands, blanks included.
  bool IsLatexText() const;
  // Whether `other` is Text-style text in the same colour and size, so
  // one text command can hold both.
  bool SharesLatexText(const CMlCharacter& other) const;

  // Whether the character is letters set upright by an attribute of its
  // own, and whether `next` is more such letters looking the same.
  bool IsUprightLetters() const;
  bool SharesUprightToken(const CMlCharacter& next) const;
  // The MathML token of the character holding `text` instead of its own.
  bool GenerateMathMLOf(const std::string& text, CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics,
                        bool row, const CMlMathMLExportOptions* options);

  // Whether the MathML of the character is more than one token (letters of
  // an alphabet style, one per letter), which a slot must hold in a row.
  bool WritesSeveralTokens() const { return (AlphabetStyle() && text_.size() > 1) || (UnnamedWide() && text_.size() > 2); }

  const std::string& GetText() const { return text_; }
  bool IsWide() const { return wide_; }
  int GetStrutKind() const { return strut_kind_; }
  void SetStrutKind(int kind) { strut_kind_ = kind; }

 private:
  bool AlphabetStyle() const;
  // A double-byte text whose lead byte starts no character of the code page.
  bool UnnamedWide() const;
  // The code of the double-byte character at byte `at` (lead byte high).
  int WideCode(size_t at) const;

  std::string text_;
  bool wide_;
  int strut_kind_;
};

// The LaTeX of a run of Text-style characters starting at children[i], as
// one text command ("\\text{if }", or "\\textrm" where the AMS commands are
// not at hand); the number of children it takes, 0 when children[i] starts
// no such run. Letter by letter in math mode, the run would lose its blanks.
// The MathML of a run of upright letters starting at children[i] that
// stand as characters of their own (a run of letters, blanks and digits is
// kept letter by letter for the other outputs) as one token: the number of
// children written, 0 when children[i] starts no such run (nothing is
// written then), with *ok false when writing failed. One token per letter
// would read back as variables, italic and joined to the letters beside.
size_t MlMathMLUprightRun(const std::vector<CMlBase*>& children, size_t i, CMlXMLDocument& doc,
                          CMlXMLElement& parent, bool semantics, bool row, const CMlMathMLExportOptions* options,
                          bool* ok);

size_t MlLatexTextRun(const std::vector<CMlBase*>& children, size_t i, const CMlLatexExportOptions* options,
                      std::string* out);

// The "mpadded" container of the horizontal struts (kinds 4 to 6), or the
// parent itself; `semantics` turns false inside a strut.
// The QVF command of a horizontal strut before its element ("" for none).
std::string MlStrutQvf(int strut_kind);
CMlXMLElement MlStrutContainer(CMlBase& element, int strut_kind, bool* semantics, CMlXMLDocument& doc,
                               CMlXMLElement& parent);
