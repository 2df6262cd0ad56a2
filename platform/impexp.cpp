#include "platform/impexp.h"

#include "platform/profile.h"
#include "platform/userdata.h"

// The speech service is reached by appending the speech text to this address.
// The host is a reserved example name: no outside service receives an
// equation until the user enters the address of one they chose.
const char* const CImportExportOptions::kDefaultSpeechLink = "https://tts.example.org/?url=QxTop&dir=en&text=";

namespace {

constexpr const char* kDocName = "{DOCNAME}";

struct Flag {
  const char* key;
  int32_t& value;
  int first_run;
};
struct Int16 {
  const char* key;
  int16_t& value;
  int first_run;
};
struct Int32 {
  const char* key;
  int32_t& value;
  int first_run;
};
struct Text {
  const char* key;
  std::string& value;
  std::string first_run;
};
// Marks the place where the documents folder is looked up, before the three
// folder keys whose default it is.
struct DocumentsFolder {};

}  // namespace

// Every key of the section in the order Load reads them, with its first-run
// default. One table serves Load and Save, so the two cannot drift apart.
template <class Self, class Visitor>
void CImportExportOptions::VisitKeys(Self& self, Visitor&& visit) {
  auto& v = self.values_;
  visit(Flag{"CompactFormat", v.CompactFormat, 1});
  visit(Flag{"EPSRGBColor", v.EPSRGBColor, 0});
  visit(Flag{"EPSByChar", v.EPSByChar, 1});
  visit(Flag{"EPSIncludeTIFF", v.EPSIncludeTIFF, 1});
  visit(Flag{"EPSIncludeMathML", v.EPSIncludeMathML, 0});
  visit(Flag{"ClipboardOLE", v.ClipboardOLE, 0});
  visit(Flag{"ClipboardWMF", v.ClipboardWMF, 1});
  visit(Flag{"ClipboardBITMAP", v.ClipboardBITMAP, 1});
  visit(Flag{"ClipboardText", v.ClipboardText, 0});
  visit(Int16{"ClipboardTextIdx", v.ClipboardTextIdx, 1});
  visit(Int16{"MathMLExpFormat", v.MathMLExpFormat, 2});
  visit(Int16{"MathMLExpEntity", v.MathMLExpEntity, 0});
  visit(Flag{"MathMLExpQVFAnno", v.MathMLExpQVFAnno, 1});
  visit(Flag{"MathMLExpTeXAnno", v.MathMLExpTeXAnno, 0});
  visit(Flag{"MathMLExpContentMarkup", v.MathMLExpContentMarkup, 0});
  visit(Flag{"MathMLExpHTMLHeader", v.MathMLExpHTMLHeader, 1});
  visit(Flag{"MathExpWarningComment", v.MathExpWarningComment, 1});
  visit(Flag{"MathMLImpAllMathtags", v.MathMLImpAllMathtags, 1});
  visit(Flag{"MathMLImpQVFAnno", v.MathMLImpQVFAnno, 1});
  visit(Flag{"MathMLImpTexAnno", v.MathMLImpTexAnno, 0});
  visit(Flag{"MathMLImpIgnoreDTDPath", v.MathMLImpIgnoreDTDPath, 1});
  visit(Flag{"MathMLImpUseMathBlockForMSWord", v.MathMLImpUseMathBlockForMSWord, 0});
  visit(Flag{"MathMLImpIndentOutput", v.MathMLImpIndentOutput, 1});
  visit(Flag{"MathMLImpMinimizeAttr", v.MathMLImpMinimizeAttr, 1});
  visit(Flag{"SVGExportEmbedQVFonts", v.SVGExportEmbedQVFonts, 0});
  visit(Flag{"SVGExportXMLHeader", v.SVGExportXMLHeader, 1});
  visit(Flag{"LaTeXExpQVFAnno", v.LaTeXExpQVFAnno, 1});
  visit(Flag{"LaTeXExpWarningComment", v.LaTeXExpWarningComment, 1});
  visit(Flag{"LaTeXExpDocumentClass", v.LaTeXExpDocumentClass, 1});
  visit(Int16{"LaTeXExpMathStyle", v.LaTeXExpMathStyle, 0});
  visit(Int16{"LaTeXExpNewLine", v.LaTeXExpNewLine, 0});
  visit(Int32{"LaTeXExpPackages", v.LaTeXExpPackages, 0});
  visit(Flag{"LaTeXImpAllBlocks", v.LaTeXImpAllBlocks, 1});
  visit(Flag{"LaTeXImpQVFAnno", v.LaTeXImpQVFAnno, 1});
  visit(Flag{"MtefImpMathML", v.MtefImpMathML, 0});
  visit(Flag{"MtefImpMTEF", v.MtefImpMTEF, 1});
  visit(Int16{"OLE_Format2", v.OLE_Format2, 0});
  visit(Int16{"AsciiMathDelimiter", v.AsciiMathDelimiter, 0});
  visit(Flag{"AsciiMathOmitAsterisk", v.AsciiMathOmitAsterisk, 0});
  visit(Int16{"MathSpeechReadByWord", v.MathSpeechReadByWord, 1});
  visit(Int16{"MathSpeechReadByWholeNumber", v.MathSpeechReadByWholeNumber, 1});
  visit(Int16{"MathSpeechAllEndClause", v.MathSpeechAllEndClause, 0});
  visit(Int16{"MathSpeechEndClause", v.MathSpeechEndClause, 0});
  visit(Int16{"MathSpeechDashBetween", v.MathSpeechDashBetween, 1});
  visit(Int16{"MathSpeechUseLink", v.MathSpeechUseLink, 0});
  visit(Text{"SpeechDefaultLink", v.SpeechDefaultLink, kDefaultSpeechLink});
  visit(Flag{"UseDafaultNameFormatSaveAs", self.UseDafaultNameFormatSaveAs, 1});
  visit(Text{"UserDefineNameFormatSaveAs", self.UserDefineNameFormatSaveAs, kDocName});
  visit(Int32{"NextValueInNameSaveAs", self.NextValueInNameSaveAs, 1});
  std::string docs = visit(DocumentsFolder{});
  visit(Flag{"UseDefaultPathSaveAs", self.UseDefaultPathSaveAs, 0});
  visit(Text{"DefaultPathSaveAs", self.DefaultPathSaveAs, docs});
  visit(Flag{"UseDefaultPathConvert", self.UseDefaultPathConvert, 0});
  visit(Text{"DefaultPathConvert", self.DefaultPathConvert, docs});
  visit(Flag{"UseDefaultPathStyleSet", self.UseDefaultPathStyleSet, 0});
  visit(Text{"DefaultPathStyleSet", self.DefaultPathStyleSet, docs});
  visit(Int32{"ConvertFileSaveAsType", self.ConvertFileSaveAsType, 0});
  visit(Text{"ConvertFileMacroFormat", self.ConvertFileMacroFormat, kDocName});
  visit(Int32{"ConvertFileNextNumber", self.ConvertFileNextNumber, 1});
  visit(Flag{"ConvertFileSaveLog", self.ConvertFileSaveLog, 0});
  visit(Flag{"PNGWhiteBackground", v.PNGWhiteBackground, 0});
  visit(Flag{"EPSUseMinBoundingBox", v.EPSUseMinBoundingBox, 1});
}

int32_t CImportExportOptions::ReadProfileFlag(const char* section, const char* key, int def) {
  return qv::profile().get_int(section, key, def == 1 ? 1 : 0) == 1 ? 1 : 0;
}

void CImportExportOptions::WriteProfileFlag(const char* section, const char* key, int32_t value) {
  qv::profile().write_int(section, key, value == 1 ? 1 : 0);
}

void CImportExportOptions::Load() {
  struct Reader {
    qv::ProfileStore& p;
    void operator()(const Flag& k) { k.value = ReadProfileFlag(kSection, k.key, k.first_run); }
    void operator()(const Int16& k) {
      k.value = static_cast<int16_t>(static_cast<uint16_t>(p.get_int(kSection, k.key, k.first_run)));
    }
    void operator()(const Int32& k) { k.value = p.get_int(kSection, k.key, k.first_run); }
    void operator()(const Text& k) { k.value = p.get_string(kSection, k.key, k.first_run); }
    // The documents folder, or the empty text when there is none.
    std::string operator()(DocumentsFolder) { return GetDocumentsFolder(); }
  };
  VisitKeys(*this, Reader{qv::profile()});
  if (values_.MathSpeechAllEndClause == 0) values_.MathSpeechEndClause = 0;
}

void CImportExportOptions::Save() const {
  struct Writer {
    qv::ProfileStore& p;
    void operator()(const Flag& k) { WriteProfileFlag(kSection, k.key, k.value); }
    void operator()(const Int16& k) { p.write_int(kSection, k.key, k.value); }
    void operator()(const Int32& k) { p.write_int(kSection, k.key, k.value); }
    void operator()(const Text& k) { p.write_string(kSection, k.key, k.value); }
    std::string operator()(DocumentsFolder) { return {}; }
  };
  // The table binds references; Save only reads through them.
  VisitKeys(const_cast<CImportExportOptions&>(*this), Writer{qv::profile()});
}

CImportExportOptions::CImportExportOptions() {
  // The first-run values, so that a consumer that runs before Load (a tool,
  // a test) works with the values a first run would have; the folders stay
  // empty until Load looks up the documents folder.
  struct FirstRun {
    void operator()(const Flag& k) { k.value = k.first_run == 1 ? 1 : 0; }
    void operator()(const Int16& k) { k.value = static_cast<int16_t>(k.first_run); }
    void operator()(const Int32& k) { k.value = k.first_run; }
    void operator()(const Text& k) { k.value = k.first_run; }
    std::string operator()(DocumentsFolder) { return {}; }
  };
  VisitKeys(*this, FirstRun{});
}

void CImportExportOptions::GetDefaults(ImpExpOptionValues& values) {
  values = CImportExportOptions().values_;
  values.ClipboardTextIdx = 2;  // AMS LaTeX, where a first run starts with MathML
}

namespace qv {

CImportExportOptions& impexp_options() {
  static CImportExportOptions options;
  return options;
}

}  // namespace qv
