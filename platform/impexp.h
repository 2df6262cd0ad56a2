// The import/export options: the user's standing choices for every copy,
// conversion, export and import, kept in the settings section
// "ImpExpOptions". The running program has one set (qv::impexp_options()),
// loaded once at start-up and saved once at exit. Every consumer takes its
// own copy of the values (GetOptionValues) when it starts its work and never
// changes the program's set; only the options sheet and the Save As prompt
// assign to it.
#pragma once

#include <cstdint>
#include <string>

// The values every conversion and export works on. A flag holds 0 or 1.
struct ImpExpOptionValues {
  int32_t CompactFormat = 0;
  int32_t EPSRGBColor = 0;
  int32_t EPSByChar = 0;
  int32_t EPSIncludeTIFF = 0;
  int32_t EPSIncludeMathML = 0;
  int16_t MathMLExpFormat = 0;  // 0 no namespace, 1 "m:" prefix, 2 namespace attribute
  int16_t MathMLExpEntity = 0;  // 0 Unicode, 1 xhtml-math-f.dtd entities, 2 mathml.dtd entities
  int32_t MathMLExpQVFAnno = 0;
  int32_t MathMLExpTeXAnno = 0;
  int32_t MathMLExpContentMarkup = 0;
  int32_t MathMLExpHTMLHeader = 0;
  int32_t MathExpWarningComment = 0;
  // The next three are export choices despite their names.
  int32_t MathMLImpUseMathBlockForMSWord = 0;
  int32_t MathMLImpIndentOutput = 0;
  int32_t MathMLImpMinimizeAttr = 0;
  int32_t MathMLImpAllMathtags = 0;
  int32_t MathMLImpQVFAnno = 0;
  int32_t MathMLImpTexAnno = 0;
  int32_t MathMLImpIgnoreDTDPath = 0;
  int32_t SVGExportEmbedQVFonts = 0;
  int32_t SVGExportXMLHeader = 0;
  int32_t EPSUseMinBoundingBox = 0;
  int32_t LaTeXExpQVFAnno = 0;
  int32_t LaTeXExpWarningComment = 0;
  int32_t LaTeXExpDocumentClass = 0;
  int16_t LaTeXExpMathStyle = 0;  // 0 inline, 1 display
  int16_t LaTeXExpNewLine = 0;    // 0 LF, 1 CR, 2 CR LF
  int32_t LaTeXExpPackages = 0;   // bit mask
  int32_t LaTeXImpAllBlocks = 0;
  int32_t LaTeXImpQVFAnno = 0;
  int32_t MtefImpMathML = 0;
  int32_t MtefImpMTEF = 0;
  int32_t ClipboardWMF = 0;
  int32_t ClipboardBITMAP = 0;
  int32_t PNGWhiteBackground = 0;
  int32_t ClipboardOLE = 0;
  int32_t ClipboardText = 0;
  // 1 MathML, 2 AMS LaTeX, 3 LaTeX, 4 plain TeX dialect, 5 MediaWiki TeX, 7 QVF text
  int16_t ClipboardTextIdx = 0;
  int16_t OLE_Format2 = 0;         // 0 drawn with fonts, 1 drawn from a bitmap
  int16_t AsciiMathDelimiter = 0;  // 0 none, 1 back quotes, 2 amath ... endamath, 3 amath
  int32_t AsciiMathOmitAsterisk = 0;
  int16_t MathSpeechReadByWord = 0;
  int16_t MathSpeechReadByWholeNumber = 0;
  int16_t MathSpeechAllEndClause = 0;
  int16_t MathSpeechEndClause = 0;
  int16_t MathSpeechDashBetween = 0;
  int16_t MathSpeechUseLink = 0;  // 0 voice, 1 built-in address, 2 SpeechDefaultLink
  std::string SpeechDefaultLink;

  bool operator==(const ImpExpOptionValues&) const = default;
};

class CImportExportOptions {
 public:
  static constexpr const char* kSection = "ImpExpOptions";
  // The built-in address of the outside speech service; the speech text is
  // appended as the value of "text".
  static const char* const kDefaultSpeechLink;

  // Holds the first-run values until Load.
  CImportExportOptions();
  virtual ~CImportExportOptions() = default;

  // Reads every key of the section from qv::profile(); a missing or
  // unreadable key takes its first-run default, a flag counts as set only
  // when it holds exactly 1.
  void Load();
  // Writes every member back.
  void Save() const;
  // The factory values of the record (the options sheet's reset).
  static void GetDefaults(ImpExpOptionValues& values);
  // The values as they stand; a copy, which the caller owns.
  ImpExpOptionValues GetOptionValues() const { return values_; }
  // Replaces the values (the options sheet, on OK).
  void SetOptionValues(const ImpExpOptionValues& values) { values_ = values; }

  std::string GetDefaultPathSaveAs() const { return DefaultPathSaveAs; }
  std::string GetDefaultPathConvert() const { return DefaultPathConvert; }
  std::string GetDefaultPathStyleSet() const { return DefaultPathStyleSet; }
  void SetDefaultPathSaveAs(std::string path) { DefaultPathSaveAs = std::move(path); }
  void SetDefaultPathConvert(std::string path) { DefaultPathConvert = std::move(path); }
  void SetDefaultPathStyleSet(std::string path) { DefaultPathStyleSet = std::move(path); }
  std::string GetUserDefineNameFormatSaveAs() const { return UserDefineNameFormatSaveAs; }
  void SetUserDefineNameFormatSaveAs(std::string format) { UserDefineNameFormatSaveAs = std::move(format); }

  // Assigned directly by the options sheet and the Save As prompt.
  int32_t UseDafaultNameFormatSaveAs = 0;
  int32_t NextValueInNameSaveAs = 0;
  int32_t UseDefaultPathSaveAs = 0;
  int32_t UseDefaultPathConvert = 0;
  int32_t UseDefaultPathStyleSet = 0;
  // Batch-conversion choices: kept, edited and saved, read by nothing else.
  int32_t ConvertFileSaveAsType = 0;
  std::string ConvertFileMacroFormat;
  int32_t ConvertFileNextNumber = 0;
  int32_t ConvertFileSaveLog = 0;

 private:
  template <class Self, class Visitor>
  static void VisitKeys(Self& self, Visitor&& visit);
  static int32_t ReadProfileFlag(const char* section, const char* key, int def);
  static void WriteProfileFlag(const char* section, const char* key, int32_t value);

  ImpExpOptionValues values_;
  std::string UserDefineNameFormatSaveAs;
  std::string DefaultPathSaveAs;
  std::string DefaultPathConvert;
  std::string DefaultPathStyleSet;
};

namespace qv {
// The program's set of options.
CImportExportOptions& impexp_options();
}  // namespace qv
