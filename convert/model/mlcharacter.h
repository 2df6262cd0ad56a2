// Ordinary text of an equation: letters, digits, operators typed as
// characters, function names and double-byte runs.
#pragma once

#include "convert/model/mlelement.h"

class CMlCharacter : public CMlBase {
 public:
  // The text is copied once, or taken over (a short text's copy is its
  // bytes, so a copy into a parameter and a move out of it would be two).
  CMlCharacter(const std::string& text, bool wide, int strut_kind);
  CMlCharacter(std::string&& text, bool wide, int strut_kind);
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

  // Whether the AsciiMath of the character is its letters between double
  // quotes: upright letters that are no function name.
  bool WritesQuotedAsciiMath() const;

  // Whether the character is letters set upright by an attribute of its
  // own, and whether `next` is more such letters looking the same.
  bool IsUprightLetters() const;
  bool SharesUprightToken(const CMlCharacter& next) const;
  // Whether the character is letters (no function name) or digits written
  // as one plain token (no strut, nudge, alphabet style or double-byte text).
  bool IsPlainTokenText() const;
  // Whether `other`, beside it in the same row, writes a MathML token of
  // the same markup when alone: the markup follows from the attribute
  // (against the row's), the kind of the first character and whether a
  // letter stands alone.
  bool WritesTokenLike(const CMlCharacter& other) const;
  // The MathML token of the character holding `text` instead of its own.
  bool GenerateMathMLOf(std::string text, CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics,
                        bool row, const CMlMathMLExportOptions* options);

  // Whether the MathML of the character is more than one token (letters of
  // an alphabet style, one per letter), which a slot must hold in a row.
  bool WritesSeveralTokens() const {
    return (AlphabetStyle() && text_.size() > 1) || (UnnamedWide() && text_.size() > 2) || WritesLetterTokens() ||
           WritesSignTokens();
  }
  // Whether the characters are italic letters (no function name): each is
  // a variable of its own, a token apiece. One token of several letters is
  // a word, which a browser sets upright whatever the variant says, and on
  // which a script would sit whole.
  bool IsItalicLetters() const;
  bool WritesLetterTokens() const { return text_.size() > 1 && !one_token_ && IsItalicLetters(); }
  // Writes the letters as one token all the same (the base of scripts in
  // front, which a reader would otherwise put on one letter alone).
  void SetOneToken(bool one) { one_token_ = one; }
  // Whether the characters are several signs among which a bracket, a
  // punctuation mark or a relation stands: each sign is an operator token
  // of its own, which a browser spaces as its class.
  bool WritesSignTokens() const;
  // Whether the text has blanks at an end beside other characters: a
  // reader takes a token's blanks at its ends for layout and drops them,
  // so they are tokens of their own (a token of blanks alone reads back as
  // blanks).
  bool SplitsAtBlanks() const;
  // Whether the characters are in the Text style (text, as LaTeX's \text).
  bool TextStyle() const;

  const std::string& GetText() const { return text_; }
  // The first `n` bytes alone (a reader that hands the rest to another).
  void TruncateText(size_t n) { text_.resize(n); }
  // `more` after the run's own bytes (a writer that sets two runs as one).
  void AppendText(const std::string& more) { text_ += more; }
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
  bool one_token_ = false;
};

// The LaTeX of a run of Text-style characters starting at children[i], as
// one text command ("\\text{if }", or "\\textrm" where the AMS commands are
// not at hand); the number of children it takes, 0 when children[i] starts
// no such run. Letter by letter in math mode, the run would lose its blanks.
// The number of upright letters starting at children[i] that stand as
// characters of their own (a run of letters, blanks and digits is kept
// letter by letter for the other outputs) and make one MathML token, 0 when
// children[i] starts no such run. One token per letter would read back as
// variables, italic and joined to the letters beside.
size_t MlMathMLUprightRunLength(const CMlChildren& children, size_t i, bool semantics);
// The number of characters from children[i] on (2 or more, else 0) in the
// Text style with one attribute: one text token ("p.m.", not a token per
// letter and per point), blanks at its ends aside.
size_t MlMathMLTextRunLength(const CMlChildren& children, size_t i, bool semantics);
// The number of characters from children[i] on (2 or more, else 0) that
// are letters (no function name, nor making one), or digits, each writing
// the same token markup as the first:
// split runs the editor keeps apart for what MathML does not say (an
// explicit style equal to the automatic one, another face). Written as
// tokens of their own they would read back as one run, written otherwise.
size_t MlMathMLSameTokenRunLength(const CMlChildren& children, size_t i, bool semantics,
                                  CMlXMLDocument& doc, const CMlMathMLExportOptions* options);
// Writes the n characters from children[i] on as one token (n from one of
// the two counts above): n, with *ok false when writing failed; 0 for n < 2.
size_t MlMathMLTokenRun(const CMlChildren& children, size_t i, size_t n, CMlXMLDocument& doc,
                        CMlXMLElement& parent, bool row, const CMlMathMLExportOptions* options, bool* ok);

// The AsciiMath of upright words with blanks between them starting at
// children[i] (letters, blanks and letters again, all alike), as one quoted
// text ("density in the zone"): the reader skips blanks between tokens and
// would join the words. The number of children it takes, 0 when
// children[i] starts no such run.
size_t MlAsciiMathTextRun(const CMlChildren& children, size_t i, std::string* out);

size_t MlLatexTextRun(const CMlChildren& children, size_t i, const CMlLatexExportOptions* options,
                      std::string* out);

// The "mpadded" container of the horizontal struts (kinds 4 to 6), or the
// parent itself; `semantics` turns false inside a strut.
// The QVF command of a horizontal strut before its element ("" for none).
std::string MlStrutQvf(int strut_kind);
// The LaTeX of a function name: its command where LaTeX has one that sets
// just the name, else the name as an operator of its own.
std::string LatexFunctionName(const std::string& name, const CMlLatexExportOptions* o);
CMlXMLElement MlStrutContainer(CMlBase& element, int strut_kind, bool* semantics, CMlXMLDocument& doc,
                               CMlXMLElement& parent);
