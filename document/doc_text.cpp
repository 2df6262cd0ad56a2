// The document's text formats: the exports as LaTeX, AMS LaTeX, MediaWiki
// TeX, AsciiMath, speech text and MathML, the imports of those files with
// their order of embedded data, the open routes that read every math block
// of a file into its own document, and the default settings file.
#include "document/doc.h"

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/model/mlxml.h"
#include "convert/mtef/mlmtefconvert.h"
#include "convert/mtef/mtefimport.h"
#include "convert/mtef/mtefsource.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert/readers/speech/speechconvert.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "document/filetypes.h"
#include "document/memory_guard.h"
#include "document/render.h"
#include "document/text_options.h"
#include "platform/filenames.h"
#include "platform/codepage.h"
#include "platform/impexp.h"
#include "platform/measure.h"
#include "platform/numfmt.h"
#include "platform/runmode.h"
#include "platform/safefile.h"
#include "platform/uihelpers.h"
#include "platform/userdata.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

using namespace qv;

namespace {

const char* const kProductVersion = "Quillvane Lapwing Win v8.32";
const char* const kDefaultSettingsName = "DefaultSetting7.5.qvd";
// The QVF version the imports write for.
constexpr short kImportQvfVersion = 832;

// The generator comment: product, the converter's phrase, the local time.
std::string generator_comment(const char* phrase) {
  return std::string(kProductVersion) + phrase + GetTimestampText();
}

short low16(int32_t v) { return static_cast<short>(v); }

CMlLatexExportOptions latex_options(const ImpExpOptionValues& v, int flavour) {
  CMlLatexExportOptions o;
  o.compact = low16(v.CompactFormat);
  o.flavour = static_cast<short>(flavour);
  o.package_mask = flavour == 2 ? 0 : v.LaTeXExpPackages;
  o.math_style = v.LaTeXExpMathStyle;
  o.warning_comment = low16(v.LaTeXExpWarningComment);
  o.full_document = low16(v.LaTeXExpDocumentClass);
  const char* end = v.LaTeXExpNewLine == 1 ? "\r" : v.LaTeXExpNewLine == 2 ? "\r\n" : "\n";
  std::memset(o.line_end, 0, sizeof o.line_end);
  std::strncpy(o.line_end, end, sizeof o.line_end - 1);
  return o;
}

CMlMathMLExportOptions mathml_options(const ImpExpOptionValues& v) {
  const bool block_only = v.MathMLImpUseMathBlockForMSWord == 1;
  CMlMathMLExportOptions o;
  o.compact = low16(v.CompactFormat);
  o.namespace_mode = v.MathMLExpFormat;
  o.reserved = 1;
  o.content_markup = low16(v.MathMLExpContentMarkup);
  o.entity_mode = v.MathMLExpEntity;
  o.warning_comment = block_only ? 0 : low16(v.MathExpWarningComment);
  o.html_page = block_only ? 0 : low16(v.MathMLExpHTMLHeader);
  o.pretty_print = low16(v.MathMLImpIndentOutput);
  o.minimize_attributes = low16(v.MathMLImpMinimizeAttr);
  return o;
}

CMlImportOptions import_options(const ImpExpOptionValues& v, int block, bool mathml) {
  CMlImportOptions o;
  o.compact = low16(v.CompactFormat);
  o.platform = 0;
  o.version = kImportQvfVersion;
  o.block_index = static_cast<short>(block);
  if (mathml) {
    o.ignore_dtd_path = low16(v.MathMLImpIgnoreDTDPath);
    std::string dtd;
    if (GetMathMLDtdPath(dtd)) dtd.copy(o.dtd_path, sizeof o.dtd_path - 1);
  }
  return o;
}

// The full size of the document a text is read into, in whole points: the
// size a LaTeX formula's size commands are taken at.
int32_t full_size_of(const CQuillvaneDoc& doc) {
  const float points = doc.full_size_points();
  return points > 0 && points < 10000 ? static_cast<int32_t>(points + 0.5f) : 0;
}

// The file is what failed in the user's terms: the reader's place in the
// program (a class and function name) says nothing to the user.
void report_import_failure(const char* format_name, const std::string& path) {
  ShowMessageF("Error while Importing %s!!\n%s from %s.", format_name, CMlError::GetInstance()->GetMessage().c_str(),
               FileNameForMessage(path).c_str());
}

// A file with nothing but blanks and line ends holds no equation: it is
// told by its name, once, before any reader is tried on it.
bool report_if_empty(const char* format_name, const std::string& path, const std::string& text) {
  if (!is_blank_text(text)) return false;
  ShowMessageF("Error while Importing %s!!\n%s from %s.", format_name, "The file is empty",
               FileNameForMessage(path).c_str());
  // Said once: the open adds nothing of its own.
  CQuillvaneDoc::NoteOpenRefused();
  return true;
}

// The file whole, refused beyond the import cap; `why` says what failed.
bool read_text_file(const std::string& path, std::string* text, std::string* why) {
  const FileRead r = read_regular_file(path, *text, kTextImportMaxBytes);
  if (r == FileRead::TooLarge) {
    *why = format("The file is larger than %zu bytes", kTextImportMaxBytes);
    return false;
  }
  if (r != FileRead::Ok) {
    *why = file_read_failure_text(r, errno);
    return false;
  }
  decode_byte_order_mark(text);
  return true;
}

bool read_for_import(const char* format_name, const std::string& path, std::string* text) {
  std::string why;
  if (read_text_file(path, text, &why)) return !report_if_empty(format_name, path, *text);
  ShowMessageF("Error while Importing %s!!\n%s from %s.", format_name, why.c_str(), FileNameForMessage(path).c_str());
  return false;
}

// The text imports by the text they read (the file is read once for every
// block of it). The LaTeX and speech readers take the text in the code page
// (LatexTextInCodePage, SpeechTextInCodePage), MathML in UTF-8
// (XmlFileTextInUtf8), as qvtool gives them theirs; AsciiMath takes the
// file's bytes.
struct TextImports {
  static int mathml(CQuillvaneDoc& doc, const std::string& path, const std::string& text, int block);
  static int latex(CQuillvaneDoc& doc, const std::string& path, const std::string& text, int segment);
  static int asciimath(CQuillvaneDoc& doc, const std::string& path, const std::string& text);
  static int speech(CQuillvaneDoc& doc, const std::string& path, const std::string& text);
  // A file that holds MTEF's text form (the producer's clipboard text,
  // saved): read as MTEF, as a paste of it is, where the options ask for
  // it. 0 without that form; a form that does not convert is reported and
  // refused, since read as the file's own format it is letters.
  static int mtef(CQuillvaneDoc& doc, const std::string& path, const std::string& text);
  // Set when a reader refused the text (the refusal is reported): a math
  // block of it was found and its reading failed, or a reader found it
  // beyond what it takes (CMlError::IsRefusal). The text is of that
  // reader's format, and no reader of another format may take it instead:
  // it would open as an equation of the text's own characters.
  static bool refused;
  // Set while every math block of a text opens in a document of its own:
  // the read of one block does not warn of the others.
  static bool every_block;
  // Set when a reader has reported its failure: the open ends with that
  // one message, which names what the reader found wrong and where, and
  // no reader of another format makes an equation of the text after it.
  static bool reported;
  // Reports a conversion that failed; a refusal sets `refused`.
  static void report(const char* format_name, const std::string& path);
  // Both flags cleared, as each open route starts.
  static void start() { refused = reported = false; }
  // Whether the route ends with the report of a reader of the file's own
  // format.
  static bool ended() { return refused || reported; }
};

// What the reader that has just run warned of (a command it ignored, the
// formulas it left out), taken at once: every conversion, a writer's too,
// starts by clearing the collector.
std::string reader_notes() { return CMlWarning::GetInstance()->GetText(); }

bool TextImports::refused = false;
bool TextImports::reported = false;
bool TextImports::every_block = false;

void TextImports::report(const char* format_name, const std::string& path) {
  report_import_failure(format_name, path);
  reported = true;
  if (CMlError::GetInstance()->IsRefusal()) refused = true;
}

// Whether the LaTeX reader's look for the math of a text stopped on a fault
// it names with its byte (a group or a math left open, a brace that closes
// nothing): the text is LaTeX whose math is broken, not a text without
// math.
bool latex_math_is_broken() {
  const CMlError* e = CMlError::GetInstance();
  return e->GetCode() == kMlIllegalLatex && !e->GetReason().empty() && e->GetWhere() == "CMlLatex::FindMath";
}

// Whether the text's first formula is broken (latex_math_is_broken after
// a count of its formulas).
bool holds_broken_latex_math(const std::string& latex) {
  CMlImportOptions options;
  options.compact = 1;
  options.platform = 0;
  options.version = kImportQvfVersion;
  int count = 0;
  return CountLatexMath(latex, &options, &count, false) && count == 0 && latex_math_is_broken();
}

}  // namespace

bool HoldsMathElement(std::string_view text) {
  // The names a math block goes by: math, mathml, m:math and mml:math.
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    std::string_view rest = text.substr(at + 1);
    for (std::string_view prefix : {"m:", "mml:"})
      if (rest.substr(0, prefix.size()) == prefix) rest.remove_prefix(prefix.size());
    if (rest.substr(0, 4) != "math") continue;
    rest.remove_prefix(rest.substr(0, 6) == "mathml" ? 6 : 4);
    if (rest.empty() || std::string_view(" \t\r\n/>").find(rest[0]) != std::string_view::npos) return true;
  }
  return false;
}

std::string TextBlockName(const std::string& path, int block) {
  if (block <= 1) return path;
  // The extension is the file name's: a "." in a folder name is no
  // extension.
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return format("%s-%d", path.c_str(), block);
  return format("%s-%d%s", path.substr(0, dot).c_str(), block, path.substr(dot).c_str());
}

bool IsLatexFile(const std::string& path) {
  std::string text, why;
  return read_text_file(path, &text, &why) && IsLatexText(text_file_in_code_page(text));
}

// ---------------------------------------------------------------------------
// Exports

bool CQuillvaneDoc::ExportText(const std::string& path,
                               const std::function<bool(const std::string& qvf, std::string* out)>& convert) {
  return RunExport(path, [&] { return WriteTextExport(path, convert); });
}

bool CQuillvaneDoc::WriteTextExport(const std::string& path,
                                    const std::function<bool(const std::string& qvf, std::string* out)>& convert) {
  mystring text;
  if (!ceqn_export_mgr::write_document(this, text)) {
    ReportExportFailure(path, "The equation could not be written.");
    return false;
  }
  const std::string qvf(text.data() ? text.data() : "", text.length());
  std::string out;
  // A failed conversion writes nothing: the old file stays.
  if (!convert(qvf, &out)) {
    // Said of the document, as the user knows it, not of the writer's place.
    ShowMessageF("Error while Exporting!!\n%s from %s.", CMlError::GetInstance()->GetMessage().c_str(),
                 FileNameForMessage(path_name.empty() ? doc_title : path_name).c_str());
    return false;
  }
  const std::string warnings = CMlWarning::GetInstance()->GetText();
  if (!warnings.empty()) ShowMessageF("%s", warnings.c_str());
  std::string why;
  if (!write_file_replacing(path, out, why)) {
    ReportExportFailure(path, why);
    return false;
  }
  ClearModified();
  return true;
}

bool CQuillvaneDoc::ExportLatex(const std::string& path, int flavour) {
  static const char* const kPhrases[] = {", LaTeX converter, ", ", AMS LaTeX converter, ",
                                         ", MediaWIKI(TeXvc) converter, "};
  if (flavour < 0 || flavour > 2) flavour = 0;
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  const CMlLatexExportOptions options = latex_options(values, flavour);
  // MediaWiki's text is the formula between its tags: no comment, no block.
  const std::string comment = flavour != 2 ? generator_comment(kPhrases[flavour]) : std::string();
  return ExportText(path, [&](const std::string& qvf, std::string* out) {
    std::string block;
    if (flavour != 2 && values.LaTeXExpQVFAnno == 1 && !MakeEmbeddedBlock(this, block)) block.clear();
    return ConvertQvfToLatex(qvf, out, &options, comment, block, "");
  });
}

bool CQuillvaneDoc::ExportAsciiMath(const std::string& path) {
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  const CMlAsciiMathExportOptions options = AsciiMathOptionsOf(values);
  return ExportText(path, [&](const std::string& qvf, std::string* out) {
    return ConvertQvfToAsciiMath(qvf, out, &options);
  });
}

bool CQuillvaneDoc::ExportSpeechText(const std::string& path) {
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  const CMlSpeechExportOptions options = SpeechOptionsOf(values);
  return ExportText(path, [&](const std::string& qvf, std::string* out) {
    return ConvertQvfToSpeech(qvf, out, &options);
  });
}

bool CQuillvaneDoc::ExportMathML(const std::string& path) {
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  const bool block_only = values.MathMLImpUseMathBlockForMSWord == 1;
  const CMlMathMLExportOptions options = mathml_options(values);
  const std::string comment = block_only ? std::string() : generator_comment(", MathML 2.0 converter, ");
  const bool want_tex = values.MathMLExpTeXAnno == 1 && !block_only;
  return ExportText(path, [&](const std::string& qvf, std::string* out) {
    std::string block;
    if (values.MathMLExpQVFAnno == 1 && !MakeEmbeddedBlock(this, block)) block.clear();
    std::string tex;
    if (want_tex) write_plain_tex(this, tex);
    return ConvertQvfToMathML(qvf, out, &options, comment, block, tex);
  });
}

// ---------------------------------------------------------------------------
// Imports

bool CQuillvaneDoc::LoadConvertedQvf(const std::string& qvf, const std::string& name, const std::string& read_notes) {
  bool out_of_memory = false;
  std::string left_out;
  const bool ok = run_while_memory_lasts(
      [&] {
        ceqn_import_mgr reader;
        ceq* tree = ReadImportedQvf(qvf, &reader);
        if (!tree) {
          out_of_memory = reader.error_code == kQvErrAlloc;
          return false;
        }
        InstallReadTree(tree, reader);
        left_out = reader.warnings_text();
        return true;
      },
      &out_of_memory);
  // The import's failure report gives the converters' error.
  if (out_of_memory) SetError(kMlMemoryError, "CQuillvaneDoc::LoadConvertedQvf");
  if (!ok) return false;
  NoteReadWarnings(read_notes);
  NoteReadWarnings(left_out);
  UpdateAfterChange(&name, true, true, true, false);
  return true;
}

bool CQuillvaneDoc::InstallPlainTex(const std::string& text, const CMlImportOptions& options, const std::string& name,
                                    const std::string& read_notes) {
  // The dialect's reader builds the tree with its size levels; what its
  // grammar refuses is read as LaTeX display math. What the reader that
  // read it warned of joins the notes.
  CMlWarning::GetInstance()->Clear();
  std::string qvf;
  bool plain = false;
  return HandedPlainTexToQvf(text, &options, &qvf, &plain) && LoadConvertedQvf(qvf, name, read_notes + reader_notes());
}

namespace {

// The equation of MTEF's text form in `text`, loaded under `path`: false
// when it does not convert or load.
bool load_mtef(CQuillvaneDoc& doc, const std::string& path, const std::string& text, const CMlImportOptions& options,
               const std::string& notes) {
  std::string qvf;
  return ConvertMtefToQvf(text.data(), static_cast<int>(text.size()), &qvf, &options) &&
         doc.LoadConvertedQvf(qvf, path, notes + reader_notes());
}

}  // namespace

int TextImports::mathml(CQuillvaneDoc& doc, const std::string& path, const std::string& text, int block) {
  const std::string name = TextBlockName(path, block);
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  CMlImportOptions options = import_options(values, block, true);
  options.document_full_size = full_size_of(doc);
  options.every_block_read = every_block;
  std::string comment, own, tex;
  // A text that does not parse fails without a word here: the open route
  // decides whether it is MathML (ReadMathmlBlocks).
  if (!ConvertMathMLAnnotatedToQvf(text, &options, &comment, &own, &tex)) return 0;
  // What the page holds besides the block (its other blocks, when they do
  // not open each in a document of its own), whichever way the block reads.
  const std::string page_notes = reader_notes();
  if (values.MathMLImpQVFAnno == 1 && !own.empty() && doc.LoadHiddenBlock(own, name)) {
    CQuillvaneDoc::NoteReadWarnings(page_notes);
    return 1;
  }
  if (values.MathMLImpTexAnno == 1 && !tex.empty() && block == 1) {
    // The system's own annotation is its plain-TeX dialect between "$$",
    // which the LaTeX reader hands over; other LaTeX between "$$" it reads
    // as display math.
    std::string qvf, plain_text;
    bool plain = false;
    if (ConvertLatexToQvf(tex, &qvf, &options, &plain, &plain_text)) {
      const std::string notes = page_notes + reader_notes();
      if (plain ? doc.InstallPlainTex(plain_text, options, name, notes) : doc.LoadConvertedQvf(qvf, name, notes))
        return 1;
    }
  }
  if (values.MtefImpMTEF == 1 && block == 1 && HoldsMtefText(text) && load_mtef(doc, path, text, options, page_notes))
    return 1;
  std::string qvf;
  if (ConvertMathMLToQvf(text, &qvf, &options) && doc.LoadConvertedQvf(qvf, name, reader_notes())) return 1;
  report("MathML", path);
  refused = true;
  return 0;
}

int TextImports::latex(CQuillvaneDoc& doc, const std::string& path, const std::string& text, int segment) {
  const std::string name = TextBlockName(path, segment);
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  CMlImportOptions options = import_options(values, segment, false);
  options.document_full_size = full_size_of(doc);
  options.every_block_read = every_block;
  std::string translator, own, tex, plain_text;
  bool plain = false;
  // A text without math, or with math the reader cannot find the end of,
  // fails without a word here: the open route decides (ReadLatexBlocks).
  if (!ReadLatexDocumentComments(text, &options, &translator, &own, &tex, &plain, &plain_text)) return 0;
  if (values.LaTeXImpQVFAnno == 1 && !own.empty() && doc.LoadHiddenBlock(own, name)) return 1;
  if (values.MtefImpMTEF == 1 && segment == 1 && HoldsMtefText(text) && load_mtef(doc, path, text, options, ""))
    return 1;
  std::string qvf;
  plain = false;
  plain_text.clear();
  // A "$$" segment in the system's plain-TeX dialect is handed over; one
  // in LaTeX is read as display math, as between "\[" and "\]".
  if (ConvertLatexToQvf(text, &qvf, &options, &plain, &plain_text)) {
    // Handed over to the plain-TeX dialect, the LaTeX reader has read no
    // segment: what it says is what the text holds besides it.
    const std::string notes = reader_notes();
    if (plain ? doc.InstallPlainTex(plain_text, options, name, notes) : doc.LoadConvertedQvf(qvf, name, notes))
      return 1;
  }
  report("LaTeX", path);
  return 0;
}

int TextImports::asciimath(CQuillvaneDoc& doc, const std::string& path, const std::string& text) {
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  CMlImportOptions options = import_options(values, 1, false);
  options.asciimath_omit_asterisk = low16(values.AsciiMathOmitAsterisk);
  // The converter's byte test leaves the collectors as they were: an
  // earlier conversion's error must not be reported for this file.
  CMlError::GetInstance()->Clear();
  std::string qvf;
  if (ConvertAsciiMathToQvf(text, &qvf, &options) && doc.LoadConvertedQvf(qvf, path, reader_notes())) return 1;
  report("AsciiMath", path);
  return 0;
}

int TextImports::mtef(CQuillvaneDoc& doc, const std::string& path, const std::string& text) {
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  if (values.MtefImpMTEF != 1 || !HoldsMtefText(text)) return 0;
  if (load_mtef(doc, path, text, import_options(values, 1, false), "")) return 1;
  report("MTEF", path);
  refused = true;
  return 0;
}

int TextImports::speech(CQuillvaneDoc& doc, const std::string& path, const std::string& text) {
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  CMlImportOptions options = import_options(values, 1, false);
  options.speech_flag = 1;
  std::string qvf;
  if (ConvertSpeechToQvf(text, &qvf, &options) && doc.LoadConvertedQvf(qvf, path, reader_notes())) return 1;
  report("Speech", path);
  return 0;
}

int CQuillvaneDoc::ImportMathML(const std::string& path, int block) {
  TakeReadWarnings();
  std::string text;
  return read_for_import("MathML", path, &text) ? TextImports::mathml(*this, path, XmlFileTextInUtf8(text), block)
                                                : 0;
}

int CQuillvaneDoc::ImportLatex(const std::string& path, int segment) {
  TakeReadWarnings();
  std::string text;
  return read_for_import("LaTeX", path, &text)
             ? TextImports::latex(*this, path, LatexTextInCodePage(text), segment)
             : 0;
}

int CQuillvaneDoc::ImportAsciiMath(const std::string& path) {
  TakeReadWarnings();
  std::string text;
  return read_for_import("AsciiMath", path, &text) ? TextImports::asciimath(*this, path, text) : 0;
}

int CQuillvaneDoc::ImportSpeechText(const std::string& path) {
  TakeReadWarnings();
  std::string text;
  return read_for_import("Speech", path, &text) ? TextImports::speech(*this, path, SpeechTextInCodePage(text))
                                                : 0;
}

// ---------------------------------------------------------------------------
// Open routes

namespace {

using BlockImport = int (*)(CQuillvaneDoc&, const std::string&, const std::string&, int);

// The documents one text opens at most, one a block.
constexpr int kMaxTextDocuments = 32767;

// Block 1 into `doc`, every further block into a new document. kFailed when
// block 1 (or the count) failed; kDone otherwise.
enum class BlocksResult { kFailed, kDone, kNone };

BlocksResult read_blocks(CQuillvaneDoc& doc, const std::string& path, const std::string& text, int count,
                         BlockImport import) {
  if (count <= 0) return BlocksResult::kNone;
  // What the blocks read left out, told once for the file: under each
  // block's document name when the file opens in several.
  std::string told = CQuillvaneDoc::TakeReadWarnings();
  struct Tell {
    std::string& told;
    ~Tell() { CQuillvaneDoc::NoteReadWarnings(told); }
  } tell{told};
  // A document that cannot be made, or a later block that does not read
  // (its reader has said why), ends the open with the documents already
  // filled, and says how many blocks were left, and why when the program
  // keeps no more open.
  auto left_from = [&](int n, const std::string& why = std::string()) {
    if (!told.empty()) told += '\n';
    told += n == 2 ? format("The text holds %d formulas; only the first was read.", count)
                   : format("The text holds %d formulas; only the first %d were read.", count, n - 1);
    told += count - n + 1 == 1 ? " : 1 formula left out" : format(" : %d formulas left out", count - n + 1);
    if (!why.empty()) told += "\n" + why;
    return BlocksResult::kDone;
  };
  for (int n = 1; n <= count; ++n) {
    // A text of more formulas than that opens its first ones and says so.
    if (n > kMaxTextDocuments)
      return left_from(n, format("A text opens in at most %d documents.", kMaxTextDocuments));
    CQuillvaneDoc* target = n == 1 ? &doc : doc.frame ? doc.frame->open_further_document() : nullptr;
    if (!target) return left_from(n, doc.frame ? doc.frame->no_further_document_reason() : std::string());
    const bool read = import(*target, path, text, n);
    const std::string notes = CQuillvaneDoc::TakeReadWarnings();
    if (!read) return n == 1 ? BlocksResult::kFailed : left_from(n);
    if (doc.frame && !doc.frame->keep_read_block(target, n > 1)) {
      // The first formula alone is more than the documents may hold: the
      // caller refuses the file, and nothing is said of the others.
      if (n == 1) return BlocksResult::kDone;
      return left_from(n, doc.frame->no_further_document_reason());
    }
    if (notes.empty()) continue;
    if (!told.empty()) told += '\n';
    if (count > 1) told += FileNameForMessage(file_name_of(TextBlockName(path, n))) + ":\n";
    told += notes;
  }
  return BlocksResult::kDone;
}

}  // namespace

bool CQuillvaneDoc::ReadMathmlBlocks(const std::string& path, bool file_open) {
  std::string text, why;
  if (!read_text_file(path, &text, &why) || report_if_empty("MathML", path, text)) return false;
  text = XmlFileTextInUtf8(std::move(text));
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  BlocksResult result = BlocksResult::kFailed;
  int count = 1;
  bool counted = true;
  TextImports::start();
  const bool every_block = values.MathMLImpAllMathtags == 1 && !IsRunEmbedded();
  if (every_block) {
    const CMlImportOptions options = import_options(values, 1, true);
    counted = CountMathMLBlocks(text, &options, &count);
  }
  TextImports::every_block = every_block;
  if (counted) result = read_blocks(*this, path, text, count, TextImports::mathml);
  TextImports::every_block = false;
  // File Open ends quietly on a file without math blocks.
  if (result == BlocksResult::kDone || (result == BlocksResult::kNone && file_open)) return true;
  // A page that holds a math element, or that its reader refused, is
  // MathML, and the open ends with the MathML reader's report: read as
  // LaTeX, its markup would open as an equation of its own characters (an
  // entity bomb, an external entity, a page cut short). Only a text without
  // math goes on to the other readers.
  const bool mathml = TextImports::refused || CMlError::GetInstance()->IsRefusal() || HoldsMathElement(text);
  if (mathml && !TextImports::refused) TextImports::report("MathML", path);
  if (mathml) {
    NoteOpenRefused();
    return false;
  }
  if (TextImports::latex(*this, path, LatexTextInCodePage(text), 1)) return true;
  if (TextImports::ended()) {
    NoteOpenRefused();
    return false;
  }
  return LoadNativeFile(path);
}

bool CQuillvaneDoc::ReadLatexBlocks(const std::string& path, bool file_open) {
  std::string text, why;
  if (!read_text_file(path, &text, &why) || report_if_empty("LaTeX", path, text)) return false;
  // The LaTeX side reads the code page; AsciiMath and MathML, should the
  // file be neither LaTeX nor read as LaTeX, take it as their own files.
  // A character the code page lacks is spelled as the LaTeX reader reads
  // it; whether the text is LaTeX is told from its plain conversion.
  const std::string latex = LatexTextInCodePage(text);
  const bool txt = lower_extension(path) == "txt";
  // File Open tests every file of its LaTeX type; the open handler only
  // ".txt" files, which may as well be AsciiMath.
  TextImports::start();
  // A file named as LaTeX whose math the LaTeX reader finds but cannot read
  // to its end is LaTeX too, for File Open's test: its reader says why.
  if ((file_open || txt) && !IsLatexText(text_file_in_code_page(text)) && (txt || !holds_broken_latex_math(latex))) {
    if (TextImports::mtef(*this, path, text) || (!TextImports::refused && TextImports::asciimath(*this, path, text)))
      return true;
    // The reader has said why, once.
    if (TextImports::ended()) NoteOpenRefused();
    return false;
  }
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  int count = 1;
  bool counted = true;
  // Where the look for the formulas stopped on a fault (a group or a math
  // left open, a brace that closes nothing): the reader's phrase.
  std::string broken;
  const bool every_block = values.LaTeXImpAllBlocks == 1 && !IsRunEmbedded();
  if (every_block) {
    CMlImportOptions options;
    options.compact = low16(values.CompactFormat);
    options.platform = 0;
    options.version = kImportQvfVersion;
    counted = CountLatexMath(latex, &options, &count, false);
    if (counted && latex_math_is_broken()) broken = CMlError::GetInstance()->GetReason();
    // No formula found: the text may be one formula without delimiters
    // (\text{a $b} among them).
    if (counted && count == 0) {
      counted = CountLatexMath(latex, &options, &count, true);
      // What that look found wrong, as the reader of one formula says it;
      // nothing when it read the text as one.
      broken = count > 0 || !latex_math_is_broken() ? std::string() : CMlError::GetInstance()->GetReason();
    }
    if (!counted && CMlError::GetInstance()->IsRefusal()) TextImports::report("LaTeX", path);
  }
  BlocksResult result = BlocksResult::kFailed;
  TextImports::every_block = every_block;
  if (counted) result = read_blocks(*this, path, latex, count, TextImports::latex);
  TextImports::every_block = false;
  if (result == BlocksResult::kDone) {
    // The formulas before the fault opened; the fault is said with them.
    if (!broken.empty() && count > 0)
      NoteReadWarnings(format("Formula %d and what follows it were not read: %s.", count + 1,
                              MlSentence(broken).c_str()));
    return true;
  }
  // Math the reader finds but cannot read to its end, the first formula's
  // included, is LaTeX: said with the fault's place, and not read as
  // anything else (another reader would make an equation of its
  // characters), as LaTeX the reader refused is not.
  if (!broken.empty() && !TextImports::ended()) {
    SetErrorWithReason(kMlIllegalLatex, "CMlLatex::FindMath", broken);
    TextImports::report("LaTeX", path);
  }
  if (result == BlocksResult::kNone && file_open && !TextImports::ended()) return true;
  if (!TextImports::ended() && latex_math_is_broken()) TextImports::report("LaTeX", path);
  if (TextImports::ended()) {
    NoteOpenRefused();
    return false;
  }
  if (file_open) return LoadNativeFile(path) || ImportMetafile(path);
  return (txt && TextImports::asciimath(*this, path, text)) ||
         TextImports::mathml(*this, path, XmlFileTextInUtf8(text), 1) ||
         LoadNativeFile(path);
}

bool CQuillvaneDoc::ReadAsciiMathFile(const std::string& path, bool file_open) {
  std::string text, why;
  if (!read_text_file(path, &text, &why) || report_if_empty("AsciiMath", path, text)) return false;
  TextImports::start();
  if (TextImports::mtef(*this, path, text) || (!TextImports::refused && TextImports::asciimath(*this, path, text)))
    return true;
  // The open handler tries nothing else: the AsciiMath reader has said why,
  // once. File Open reads the text as LaTeX after a failure that is no
  // refusal.
  if (TextImports::refused || (!file_open && TextImports::reported)) {
    NoteOpenRefused();
    return false;
  }
  return file_open && TextImports::latex(*this, path, LatexTextInCodePage(text), 1);
}

bool CQuillvaneDoc::ReadSpeechFile(const std::string& path) {
  std::string text, why;
  if (!read_text_file(path, &text, &why) || report_if_empty("Speech", path, text)) return false;
  TextImports::start();
  if (TextImports::speech(*this, path, SpeechTextInCodePage(text))) return true;
  // The reader has said why, once.
  if (TextImports::ended()) NoteOpenRefused();
  return false;
}

// ---------------------------------------------------------------------------
// The default settings file

bool CQuillvaneDoc::WriteDefaultSettingsFile() {
  // The folder new documents read the file from.
  std::string folder = qv::style_sets_folder();
  if (folder.empty()) {
    ReportExportFailure(kDefaultSettingsName, "There is no folder for style sets.");
    return false;
  }
  if (folder.back() != '/') folder += '/';
  const std::string path = folder + kDefaultSettingsName;
  mystring text;
  if (!ceqn_export_mgr::write_settings_document(this, text)) {
    ReportExportFailure(path, "The settings could not be written.");
    return false;
  }
  std::string why;
  if (!write_file_replacing(path, std::string_view(text.data() ? text.data() : "", text.length()), why)) {
    ReportExportFailure(path, why);
    return false;
  }
  return true;
}
