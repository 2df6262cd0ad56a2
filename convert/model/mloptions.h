// Option records that steer the conversions. Callers fill them; converters
// copy them whole and never change the caller's record.
#pragma once

#include <cstdint>

struct CMlImportOptions {
  short compact = 0;             // CompactFormat: short or long setting keywords
  short platform = 0;            // 0 Windows, 1 Mac: target of the QVF text written
  short version = 832;           // product version the QVF text is written for
  short ignore_dtd_path = 0;     // MathMLImpIgnoreDTDPath
  char dtd_path[256] = {};       // the MathML entity DTD in the user-data folder
  short block_index = 1;         // 1-based MathML block or LaTeX segment to read
  // The caller reads every block, each into a document of its own: a read
  // does not warn of the blocks it leaves to the others.
  bool every_block_read = false;
  short asciimath_omit_asterisk = 0;  // AsciiMathOmitAsterisk: drop every "*"
  int32_t speech_flag = 0;       // 1 when the text comes from a speech-text file
  // The full size in points of the document the text is read into (0: not
  // known). A LaTeX formula without a document class takes its size
  // commands at this size, as the LaTeX writer of that document names them.
  int32_t document_full_size = 0;
};

struct CMlMathMLExportOptions {
  short compact = 0;             // CompactFormat
  short namespace_mode = 0;      // MathMLExpFormat: 0 none, 1 "m:" prefix, 2 xmlns
  short reserved = 1;            // always 1
  short content_markup = 0;      // MathMLExpContentMarkup
  short entity_mode = 0;         // MathMLExpEntity: 0 numeric, 1 kind-1 names, 2 names
  short warning_comment = 0;     // MathExpWarningComment
  short html_page = 0;           // MathMLExpHTMLHeader
  short pretty_print = 0;        // MathMLImpIndentOutput
  short minimize_attributes = 0; // MathMLImpMinimizeAttr
};

struct CMlLatexExportOptions {
  short compact = 0;
  short flavour = 0;             // 0 LaTeX, 1 AMS LaTeX, 2 MediaWiki, 4 body only
  int32_t package_mask = 0;      // LaTeXExpPackages bits
  short math_style = 0;          // 0 "$", otherwise "\[" "\]"
  short warning_comment = 0;     // LaTeXExpWarningComment
  short full_document = 0;       // LaTeXExpDocumentClass
  char line_end[6] = "\n";       // "\n", "\r" or "\r\n"
};

// Package mask bits of CMlLatexExportOptions::package_mask.
enum : int32_t {
  kLatexAms = 0x1,
  kLatexColor = 0x2,
  kLatexLatexsym = 0x4,
  kLatexMathabx = 0x8,
  kLatexTxfonts = 0x10,
  kLatexPxfonts = 0x20,
  kLatexWasysym = 0x40,
  kLatexMnSymbol = 0x80,
  kLatexMathdesign = 0x100,
  kLatexEurosym = 0x200,
  kLatexTextcomp = 0x400,
  kLatexFontenc = 0x800,
};

struct CMlAsciiMathExportOptions {
  short compact = 0;
  short delimiter = 0;           // 0 none, 1 backquotes, 2 amath/endamath, 3 amath
};

struct CMlSpeechExportOptions {
  short compact = 0;
  short read_by_word = 0;        // MathSpeechReadByWord
  short read_by_whole_number = 0;// MathSpeechReadByWholeNumber
  short all_end_clause = 0;      // MathSpeechAllEndClause
  short end_clause = 0;          // MathSpeechEndClause
  short dash_between = 0;        // MathSpeechDashBetween
};
