// The document's pictures: the image and metafile exports, the imports of
// pictures and vector files that carry the equation, the open routes that
// choose them, Save Copy As, and the missing-font check after an open.
#include "convert/mtef/mtefmarks.h"
#include "document/doc.h"

#include "convert/model/mloptions.h"
#include "convert/mtef/mtefimport.h"
#include "convert/mtef/mtefsource.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/styles.h"
#include "document/filetypes.h"
#include "document/memory_guard.h"
#include "document/imagedata.h"
#include "document/metafileload.h"
#include "document/noticebox.h"
#include "document/render.h"
#include "document/view.h"
#include "editor/insert_actions.h"
#include "export/pdf.h"
#include "export/svg.h"
#include "platform/filenames.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/impexp.h"
#include "platform/numfmt.h"
#include "platform/profile.h"
#include "platform/runmode.h"
#include "platform/safefile.h"
#include "platform/sixbit.h"
#include "platform/userdata.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace qv;

namespace {

const char* const kWmfNotice =
    "Target computer that receives this WMF file may not display the equation correctly if Quillvane fonts are "
    "not installed.\n\nIn this case, Quillvane fonts can be installed by using any Quillvane installer.";
const char* const kWmfNoticeKey = "NoticeFontWMF";

// The sizes the vector imports read: an EPS's PostScript section and any
// other file given to the EPS route (a block of ours that begins there is
// read on to its end), and the smallest PDF and SVG files
// searched. A PDF is searched in its last part, where the writer appends the
// block (a PDF of any size), an SVG first in its first part, where the
// writer puts the comment (an SVG of any size).
constexpr size_t kEpsSectionMax = 204800;
constexpr size_t kEpsFileMax = 102400;
constexpr uint32_t kDosEpsKey = 0xC6D3D0C5;
constexpr size_t kPdfMin = 100;
constexpr size_t kSvgMin = 100;

// Up to `max` bytes of a file from `offset` (from the end when `from_end`),
// and the file's size; false when it cannot be read.
bool read_file_part(const std::string& path, size_t max, bool from_end, std::string& out, uint64_t& size) {
  out.clear();
  std::FILE* f = fopen_regular_file(path);
  if (!f) return false;
  bool ok = fseeko(f, 0, SEEK_END) == 0;
  const off_t end = ok ? ftello(f) : -1;
  ok = ok && end >= 0;
  if (ok) {
    size = static_cast<uint64_t>(end);
    const uint64_t take = std::min<uint64_t>(size, max);
    ok = fseeko(f, from_end ? static_cast<off_t>(size - take) : 0, SEEK_SET) == 0;
    if (ok) {
      out.resize(static_cast<size_t>(take));
      out.resize(std::fread(out.data(), 1, out.size(), f));
      ok = out.size() == take;
    }
  }
  std::fclose(f);
  return ok;
}

// The last part of a file that holds the last occurrence of `marker` and
// all after it, read from the end in growing parts (the block stands at
// the end): a page of any size costs a read about its block's size, one
// without a block at most `most` bytes. `out` ends at the file's end; it
// holds no marker when none stands in the last `most` bytes.
bool read_tail_from_last(const std::string& path, std::string_view marker, size_t most, std::string& out,
                         uint64_t& size) {
  size_t take = std::min<size_t>(size_t{256} << 10, most);
  for (;;) {
    if (!read_file_part(path, take, true, out, size)) return false;
    if (out.rfind(marker) != std::string::npos || out.size() >= size || take >= most) return true;
    take = most / 4 < take ? most : take * 4;
  }
}

// Whether the file holds `needle` at or after byte `from`, read a piece at
// a time: a file of any size is looked through in bounded memory.
bool file_holds_from(const std::string& path, uint64_t from, std::string_view needle) {
  std::FILE* f = fopen_regular_file(path);
  if (!f) return false;
  bool found = false;
  if (fseeko(f, static_cast<off_t>(from), SEEK_SET) == 0) {
    constexpr size_t kPiece = size_t{1} << 20;
    std::string window;
    std::vector<char> piece(kPiece);
    for (size_t got; !found && (got = std::fread(piece.data(), 1, piece.size(), f)) > 0;) {
      // The end of the last piece stays, so that a needle across two pieces is seen.
      window.erase(0, window.size() > needle.size() ? window.size() - needle.size() : 0);
      window.append(piece.data(), got);
      found = window.find(needle) != std::string::npos;
    }
  }
  std::fclose(f);
  return found;
}

std::string_view as_text(const std::vector<uint8_t>& v) {
  return std::string_view(reinterpret_cast<const char*>(v.data()), v.size());
}

// Replaces the first occurrence of `from` by `to`.
void replace_first(std::string& s, std::string_view from, std::string_view to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
}

}  // namespace

// The MathML of an MTEF producer inside an EPS file: the comment lines joined (zeros,
// line ends and "%" dropped), the math element after the producer's translator
// name, with the blanks the joins swallowed put back.
int ExtractMtefMathML(const char* bytes, size_t length, std::string* out) {
  std::string joined;
  joined.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const char c = bytes[i];
    if (c != '\0' && c != '\n' && c != '\r' && c != '%') joined.push_back(c);
  }
  const size_t name = joined.find(mtef_marks::kEpsMathMLTranslator);
  if (name == std::string::npos) return 0;
  const size_t start = joined.find("<math", name);
  if (start == std::string::npos) return 0;
  const size_t end = joined.find("</math>", start);
  if (end == std::string::npos) return 0;
  std::string math = joined.substr(start, end + 7 - start);
  static const std::pair<const char*, const char*> kRepairs[] = {
      {"mathdisplay='block'", "math display='block' "},
      {"annotationencoding", "annotation encoding"},
      {"mtablecolumnalign", "mtable columnalign"},
      {"mstyledisplaystyle", "mstyle displaystyle"},
      {"mfracbevelled", "mfrac bevelled"},
      {"mostretchy", "mo stretchy"},
      {"mtdcolumnalign", "mtd columnalign"},
      {"mtrcolumnalign", "mtr columnalign"},
      {"mtablegroupalign", "mtable groupalign"},
      {"mtablecolumnlines", "mtable columnlines"},
      {"mtablerowlines", "mtable rowlines"},
      {"mstylescriptlevel", "mstyle scriptlevel"},
      {"moveraccent", "mover accent"},
      {"munderaccent", "munder accent"},
      {"mspacedepth", "mspace depth"},
      {"mstylefontsize", "mstyle fontsize"},
      {"mpaddedwidth", "mpadded width"},
      {"mimathvariant", "mi mathvariant"},
  };
  for (const auto& [from, to] : kRepairs) replace_first(math, from, to);
  *out = std::move(math);
  return 1;
}

// ---------------------------------------------------------------------------
// Imports

bool CQuillvaneDoc::LoadHiddenBlock(std::string_view block, const std::string& path) {
  std::string qvf;
  bool too_large = false;
  if (!UnpackEmbeddedBlock(block, qvf, &too_large)) {
    if (too_large) NoteOpenTooLarge();
    else NoteReadReason("The hidden equation's code is damaged: it does not unpack.");
    return false;
  }
  if (!LoadQvfStream(qvf.data(), qvf.size())) {
    // Nesting, size and memory have reports of their own.
    if (!LastReadTooDeep())
      NoteReadReason("The hidden equation's text cannot be read (" + LastQvfErrorText() + " of its " +
                     std::to_string(qvf.size()) + ").");
    return false;
  }
  UpdateAfterChange(&path, true, true, true, false);
  return true;
}

namespace {

using Extractor = bool (CImageDataEmbedder::*)(const std::string&, std::vector<uint8_t>&, bool*, std::string*);

int import_image(CQuillvaneDoc* doc, const std::string& path, Extractor extract) {
  CImageDataEmbedder embedder;
  std::vector<uint8_t> block;
  bool too_large = false;
  std::string why;
  if (!(embedder.*extract)(path, block, &too_large, &why)) {
    if (too_large) CQuillvaneDoc::NoteOpenTooLarge();
    else CQuillvaneDoc::NoteReadReason(why);
    return 0;
  }
  return doc->LoadHiddenBlock(as_text(block), path) ? 1 : 0;
}

}  // namespace

int CQuillvaneDoc::ImportBmp(const std::string& path) { return import_image(this, path, &CImageDataEmbedder::ExtractDataFromBmp); }
int CQuillvaneDoc::ImportJpeg(const std::string& path) { return import_image(this, path, &CImageDataEmbedder::ExtractDataFromJpeg); }
int CQuillvaneDoc::ImportGif(const std::string& path) { return import_image(this, path, &CImageDataEmbedder::ExtractDataFromGif); }
int CQuillvaneDoc::ImportPng(const std::string& path) { return import_image(this, path, &CImageDataEmbedder::ExtractDataFromPng); }

int CQuillvaneDoc::ImportPdf(const std::string& path) {
  // The block follows the end of the PDF (with a repeated end mark): only
  // the part of the file that can hold it is read, from its last begin line.
  std::string tail;
  uint64_t size = 0;
  const size_t most = EmbeddedEquationMaxText();
  if (!read_tail_from_last(path, "%%QVFDataBegin", most, tail, size) || size < kPdfMin) return 0;
  std::string_view text = tail;
  const size_t begin = text.rfind("%%QVFDataBegin");
  if (begin == std::string_view::npos) {
    NoteReadReason(kNoHiddenEquationText);
    return 0;
  }
  text.remove_prefix(begin);
  if (text.size() > most) text = text.substr(0, most);
  std::string code;
  if (!ParseEmbeddedEquation(text, code)) {
    NoteReadReason(kNoHiddenEquationText);
    return 0;
  }
  code.resize(std::strlen(code.c_str()));
  if (DecodeQvfText(code).empty()) {
    NoteReadReason("The hidden equation's lines hold no code.");
    return 0;
  }
  return LoadHiddenBlock(code, path) ? 1 : 0;
}

int CQuillvaneDoc::ImportSvg(const std::string& path) {
  // The writer's comment stands first in the root, before a drawing of
  // one element per glyph: it is read from the head of the file; other
  // files are parsed whole as far as they are allowed to be.
  std::string head;
  uint64_t size = 0;
  if (!read_file_part(path, kSvgReadMax, false, head, size) || size < kSvgMin) return 0;
  std::string payload;
  if (ReadSvgLeadingData(head, payload)) return LoadHiddenBlock(payload, path) ? 1 : 0;
  if (size > kSvgReadMax) {
    // Too large to parse: whether an equation is there decides what the
    // user is told.
    const bool holds = head.find("<!--QVFDATA") != std::string::npos ||
                       file_holds_from(path, head.size() > 16 ? head.size() - 16 : 0, "<!--QVFDATA");
    NoteReadReason(holds ? "The file holds a hidden equation but is larger than " + std::to_string(kSvgReadMax >> 20) +
                               " MiB, the most that is parsed for one."
                         : std::string(kNoHiddenEquationText));
    return 0;
  }
  std::string why;
  if (!ReadSvgEmbeddedData(head, payload, &why)) {
    NoteReadReason(why);
    return 0;
  }
  return LoadHiddenBlock(payload, path) ? 1 : 0;
}

int CQuillvaneDoc::OpenEmbeddedEquation(const std::string& path) {
  std::FILE* f = fopen_regular_file(path);
  if (!f) return 0;
  // The source: a DOS binary EPS's PostScript section, else the start of
  // the file.
  std::string source;
  uint8_t head[32] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  size_t offset = 0, want = kEpsFileMax;
  uint64_t section = UINT64_MAX;  // the bytes of the source in the file
  if (got >= 12 && le32(head) == kDosEpsKey) {
    offset = le32(head + 4);
    section = le32(head + 8);
    want = std::min<size_t>(le32(head + 8), kEpsSectionMax);
  }
  static constexpr std::string_view kBegin = "%%QVFDataBegin", kEnd = "%%QVFDataEnd";
  size_t begin = std::string::npos;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0) {
    source.resize(want);
    source.resize(std::fread(source.data(), 1, want, f));
    // A block of ours that the part read begins but does not end goes on
    // past it (an equation of many elements): the rest of it is read, up
    // to its end line, and never more than a block may take.
    begin = source.find(kBegin);
    if (begin != std::string::npos && source.size() == want && source.find(kEnd, begin) == std::string::npos) {
      const uint64_t most = std::min<uint64_t>(section, uint64_t{begin} + EmbeddedEquationMaxText());
      std::vector<char> piece(size_t{1} << 20);
      size_t looked = begin;
      while (source.size() < most) {
        const size_t got_more =
            std::fread(piece.data(), 1, static_cast<size_t>(std::min<uint64_t>(piece.size(), most - source.size())), f);
        if (got_more == 0) break;
        source.append(piece.data(), got_more);
        if (source.find(kEnd, looked) != std::string::npos) break;
        looked = source.size() - kEnd.size();
      }
    }
  }
  std::fclose(f);
  if (source.empty()) return 0;

  // The program's own block in the EPS comment lines, read from the line
  // that begins it.
  std::string code;
  std::string_view lines = source;
  if (begin != std::string::npos) {
    const size_t line = source.find_last_of("\r\n", begin);
    lines.remove_prefix(line == std::string::npos ? 0 : line + 1);
  }
  if (ParseEmbeddedEquation(lines, code) && LoadHiddenBlock(code, path)) return 1;
  // The MTEF readers below say nothing of their own: a block of ours that
  // failed keeps its reason.
  if (LastReadReason().empty()) NoteReadReason(kNoHiddenEquationText);

  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  auto load = [&](const std::string& qvf) {
    ceqn_import_mgr reader;
    ceq* tree = ReadImportedQvf(qvf, &reader);
    if (!tree) return false;
    InstallReadTree(tree, reader);
    UpdateAfterChange(&path, true, true, true, false);
    return true;
  };
  // The MathML that the MTEF producer's translator put into the file.
  std::string mathml;
  if (values.MtefImpMathML == 1 && ExtractMtefMathML(source.data(), source.size(), &mathml)) {
    const CMlImportOptions options = mathml_import_options(values);
    std::string qvf;
    if (ConvertMathMLToQvf(mathml, &qvf, &options) && load(qvf)) return 1;
  }
  // The MTEF data: its reader, then the fallback on the comment lines.
  CMlMtefImport mtef;
  if (ImportMtefEquation(source, CMlMtefSource::kEps, &mtef) && load(mtef.qvf)) {
    // What the converter left out is said once the equation is open.
    NoteReadWarnings(mtef.warnings);
    return 1;
  }
  return 0;
}

int CQuillvaneDoc::ImportMetafile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(path, bytes, kMaxMetafileBytes)) return 0;
  std::unique_ptr<EnhMetafile> emf = LoadMetafileBytesAsEmf(bytes);
  // No reason of its own here: a file of another type that failed its own
  // reader is tried as a metafile last, and keeps that reader's silence.
  if (!emf) return 0;
  const EmbeddedCommentData comment = ScanEmbeddedComment(*emf);
  emf.reset();
  std::vector<uint8_t> blob;
  std::string qvf;
  bool too_large = false;
  const bool has_block = CommentBlob(comment, blob);
  const bool unpacked = has_block && UnpackEquationBlob(blob.data(), blob.size(), qvf, &too_large);
  if (too_large) NoteOpenTooLarge();
  if (unpacked && LoadQvfStream(qvf.data(), qvf.size())) {
    UpdateAfterChange(&path, true, true, true, false);
    return 1;
  }
  // Why our own block failed; the MTEF readers below say nothing of their
  // own, so this is the reason when they find nothing either.
  if (!too_large) {
    if (comment.bytes.empty())
      NoteReadReason(kNoHiddenEquationText);
    else if (!has_block)
      NoteReadReason("The hidden equation's block is damaged: it claims more bytes than its comment holds.");
    else if (!unpacked)
      NoteReadReason("The hidden equation's code is damaged: it does not unpack.");
    else if (!LastReadTooDeep())
      NoteReadReason("The hidden equation's text cannot be read (" + LastQvfErrorText() + " of its " +
                     std::to_string(qvf.size()) + ").");
  }
  // The MTEF block in a Windows metafile's comment escapes.
  const int kind = LocateMtef(bytes.data(), bytes.size());
  std::vector<uint8_t> mtef;
  if ((kind == kMtefSourcePlaceableMetafile || kind == kMtefSourceMetafile) &&
      ReadMtefMetafile(bytes.data(), bytes.size(), kind == kMtefSourcePlaceableMetafile, &mtef)) {
    CMlMtefImport converted;
    if (ImportMtefEquation(as_text(mtef), CMlMtefSource::kMetafileComment, &converted)) {
      ceqn_import_mgr reader;
      if (ceq* tree = ReadImportedQvf(converted.qvf, &reader)) {
        InstallReadTree(tree, reader);
        UpdateAfterChange(&path, true, true, true, false);
        NoteReadWarnings(converted.warnings);
        return 1;
      }
    }
  }
  return 0;
}

bool CQuillvaneDoc::ReadWithFormat(const std::string& path, int format, bool file_open) {
  const FileFormat* f = format_row(format);
  return f && f->read && f->read(*this, path, file_open);
}

// ---------------------------------------------------------------------------
// Exports

void CQuillvaneDoc::ReportExportFailure(const std::string& path, const std::string& why) {
  const char* reason = why.empty() ? "The file could not be written." : why.c_str();
  host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), reason), "", MB_OK | MB_ICONERROR);
}

bool CQuillvaneDoc::RunExport(const std::string& path, const std::function<bool()>& work) {
  const int32_t rate = view_rate;
  bool out_of_memory = false;
  if (run_while_memory_lasts(work, &out_of_memory)) {
    // A writer that could not lay the equation out again at the document's
    // rate left it flagged for layout.
    if (root && !(root->flags & kCeqLaidOut)) relayout_full_or_flag(root);
    return true;
  }
  if (out_of_memory) {
    view_rate = rate;
    relayout_full_or_flag(root);
    ReportExportFailure(path, out_of_memory_text());
  }
  return false;
}

bool CQuillvaneDoc::ExportMetafile(const std::string& path) {
  return ExportPicture(path, [&] { return WriteMetafileExport(path); });
}

bool CQuillvaneDoc::WriteMetafileExport(const std::string& path) {
  std::string why;
  if (!RenderEquationToMetafile(this, GetExportRate(), &path, &why)) {
    ReportExportFailure(path, why);
    return false;
  }
  // Shown while its key is anything but 0.
  NoticeBox notice;
  notice.Notify(kWmfNotice, kWmfNoticeKey);
  return true;
}

bool CQuillvaneDoc::RenderExportBitmap(std::unique_ptr<ImageCanvas>& bitmap, std::string* why) {
  const int32_t rate = view_rate;
  const bool ok = RenderEquationToBitmap(bitmap, this, root, GetExportRate(), why);
  // The equation is laid out at the view's rate again.
  set_view_rate(rate);
  return ok;
}

namespace {

using Saver = bool (CImageDataEmbedder::*)(const std::string&, const ImageCanvas&, std::string_view, std::string*);

}  // namespace

// BMP, JPEG and GIF render first, then write the block; PNG writes its
// block first, so that an equation that cannot be written costs no
// rendering.
bool CQuillvaneDoc::ExportBmp(const std::string& path) { return ExportRaster(path, kSaveBmp); }
bool CQuillvaneDoc::ExportJpeg(const std::string& path) { return ExportRaster(path, kSaveJpeg); }
bool CQuillvaneDoc::ExportGif(const std::string& path) { return ExportRaster(path, kSaveGif); }
bool CQuillvaneDoc::ExportPng(const std::string& path) { return ExportRaster(path, kSavePng); }

bool CQuillvaneDoc::ExportRaster(const std::string& path, int type) {
  return ExportPicture(path, [&] { return WriteRasterExport(path, type); });
}

namespace {
void tell_missing_glyphs(const std::string& path, const std::vector<MissingGlyph>& missing) {
  if (missing.empty()) return;
  host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), MissingGlyphsText(missing).c_str()), "",
                     MB_OK | MB_ICONWARNING);
}
}  // namespace

void CQuillvaneDoc::NameMissingGlyphs(const std::string& path) {
  tell_missing_glyphs(path, CharactersWithoutGlyph(this));
}

bool CQuillvaneDoc::ExportPicture(const std::string& path, const std::function<bool()>& write) {
  // The characters are looked for before the picture is written, under the
  // export's own guard: memory that runs out while looking fails the export
  // and is told, as it is while writing, and a picture written is never
  // followed by a failure.
  std::vector<MissingGlyph> missing;
  if (!RunExport(path, [&] {
        missing = CharactersWithoutGlyph(this);
        return write();
      }))
    return false;
  tell_missing_glyphs(path, missing);
  return true;
}

std::string CQuillvaneDoc::MissingGlyphsNotice() {
  // An embedded run shows no notices of its own, as of missing fonts.
  if (IsSilentMode()) return std::string();
  const bool lacking = LookForCharactersWithoutGlyph(this);
  // Told once while the equation has such characters: typing more of a
  // script the fonts lack asks nothing more of the user.
  if (!lacking || glyphs_told_) {
    glyphs_told_ = lacking;
    return std::string();
  }
  // The characters are named only here, once, from the whole equation
  // (which is then not walked again at every paint, whatever it finds).
  glyphs_told_ = true;
  const std::vector<MissingGlyph> missing = CharactersWithoutGlyph(this);
  if (missing.empty()) return std::string();
  const std::string name = path_name.empty() ? doc_title : path_name;
  return format("%s\n\n%s", FileNameForMessage(name).c_str(), MissingGlyphsText(missing).c_str());
}

bool CQuillvaneDoc::WriteRasterExport(const std::string& path, int type) {
  std::unique_ptr<ImageCanvas> bitmap;
  std::string block, too_large;
  const bool png = type == kSavePng;
  if (!png && !RenderExportBitmap(bitmap, &too_large)) {
    ReportExportFailure(path, too_large);
    return false;
  }
  if (!MakeEmbeddedBlock(this, block)) {
    ReportExportFailure(path, "The equation could not be written.");
    return false;
  }
  if (png && !RenderExportBitmap(bitmap, &too_large)) {
    ReportExportFailure(path, too_large);
    return false;
  }
  CImageDataEmbedder embedder;
  Saver save = type == kSaveBmp    ? &CImageDataEmbedder::SaveBmpWithData
               : type == kSaveJpeg ? &CImageDataEmbedder::SaveJpegWithData
               : type == kSaveGif  ? &CImageDataEmbedder::SaveGifWithData
                                   : &CImageDataEmbedder::SavePngWithData;
  std::string why;
  if (!(embedder.*save)(path, *bitmap, block, &why)) {
    ReportExportFailure(path, why);
    return false;
  }
  return true;
}

bool CQuillvaneDoc::ExportPdf(const std::string& path) {
  return ExportPicture(path, [&] { return WritePdfExport(path); });
}

bool CQuillvaneDoc::WritePdfExport(const std::string& path) {
  if (const std::string far = FarNudgeText(root); !far.empty()) {
    ReportExportFailure(path, far);
    return false;
  }
  if (!ExportPdfFile(this, path)) {
    // What failed in words (with the system's reason for a file that could
    // not be written), then what the user can change, under the path, as
    // every other export reports. The library's and the writer's numbers
    // say nothing to the user and are left out.
    std::string text;
    if (PdfErrorCode() == kPdfBadEps) {
      text = "Saving PDF file failed because Postscript or EPS of this equation could not be generated.";
    } else {
      text = "Saving PDF file failed: " + PdfFailureText();
      const std::string reason = PdfFailureReason();
      if (!reason.empty()) text += "\n\n" + reason;
    }
    ReportExportFailure(path, text);
    return false;
  }
  return true;
}

bool CQuillvaneDoc::ExportSvg(const std::string& path) {
  return ExportPicture(path, [&] { return WriteSvgExport(path); });
}

bool CQuillvaneDoc::WriteSvgExport(const std::string& path) {
  if (const std::string far = FarNudgeText(root); !far.empty()) {
    ReportExportFailure(path, far);
    return false;
  }
  std::string block, svg;
  if (!MakeEmbeddedBlock(this, block)) {
    ReportExportFailure(path, "The equation could not be written.");
    return false;
  }
  // A writer that fails fails the save: an empty file is no picture.
  if (!WriteSvgEquation(this, block, svg)) {
    ReportExportFailure(path, "The SVG document could not be made.");
    return false;
  }
  std::string error;
  if (!write_file_replacing(path, narrow_to_utf8(std::move(svg)), error)) {
    ReportExportFailure(path, error);
    return false;
  }
  return true;
}

bool CQuillvaneDoc::SaveByType(int type, const std::string& path) {
  const FileFormat* f = save_type_row(type);
  if (!f || !f->write) {
    host().message_box("Does not Support this file format!", "", MB_OK | MB_ICONWARNING);
    return false;
  }
  return f->write(*this, path);
}

void CQuillvaneDoc::OnFileSaveCopyAs() {
  std::string path;
  int position = 1;
  if (!frame || !frame->save_copy_dialog(path, position) || path.empty()) return;
  int code = save_copy_code(position, path);
  // The type chosen decides, but a name whose ending says another format
  // ("fig.tex" under the PNG type, often a type left from an earlier
  // choice) is asked about: such a file is opened later by its ending and
  // does not read.
  if (const FileFormat* named = save_copy_ending_differs(position, path)) {
    const FileFormat* chosen = save_type_row(code);
    const auto a = [](const std::string& name) {
      return (name.find_first_of("AEIOU") == 0 ? "an " : "a ") + name;
    };
    const std::string chosen_name = chosen ? filter_name(*chosen) : std::string("another type");
    const std::string text = "\"" + file_name_of(path) + "\" has the ending of " + a(filter_name(*named)) +
                             ", but the type chosen is " + chosen_name + ".\n\nYes saves " + a(chosen_name) +
                             " under this name; No saves " + a(filter_name(*named)) +
                             ", as its ending says; Cancel saves nothing.";
    const int answer = host().message_box(text, "", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) code = named->save_type;
    else if (answer != IDYES) return;
  }
  if (code == 0) {
    path += format_row(kFormatNative)->ending;
    code = kSaveNative;
    // The dialog asked about the name as typed; the name the copy gets is
    // asked about here.
    if (file_stamp(path).exists && !AskToReplace(path)) return;
  }
  // A copy leaves the document as it was: path, title and modified state.
  const bool framework = framework_modified;
  const uint8_t changed = modified, pending = autosave_pending;
  if (frame) frame->wait_cursor(true);
  if (!can_save_type(code))
    host().message_box("Does not Support this file format!", "", MB_OK | MB_ICONWARNING);
  else
    SaveByType(code, path);
  if (frame) frame->wait_cursor(false);
  framework_modified = framework;
  modified = changed;
  autosave_pending = pending;
}

// ---------------------------------------------------------------------------
// Missing fonts

void CQuillvaneDoc::CheckMissingFonts() {
  if (IsSilentMode() || app_settings().check_missing_font != 1) return;
  // Each face stands in for the other of its pair.
  static const char* const kPairs[][2] = {
      {"DEDevavudu", "DEDevavudu2"},
      {"DEDevavudu Bold", "DEDevavudu2 Bold"},
      {"ZIv Variable", "ZIv Variable2"},
      {"ZIv Variable Bold", "ZIv Variable2 Bold"},
  };
  constexpr size_t kListLimit = 120;
  std::string list = app_settings().missing_fonts;
  bool cut = false;
  // An inherited list already beyond the limit keeps its whole names within
  // it.
  if (list.size() > kListLimit) {
    size_t keep = list.rfind(", ", kListLimit);
    list.resize(keep == std::string::npos ? kListLimit : keep);
    list += ", ...";
    cut = true;
  }
  for (int32_t slot = kFontSlotOperator; slot < kFontSlots && !cut; ++slot) {
    mystring& family = get_font_family(slot);
    const std::string name = family.str();
    if (is_font_available(name)) continue;
    const char* partner = nullptr;
    for (const auto& pair : kPairs) {
      if (name == pair[0]) partner = pair[1];
      else if (name == pair[1]) partner = pair[0];
      if (partner) break;
    }
    if (partner && is_font_available(partner)) {
      family.assign_text(partner);
      continue;
    }
    bool earlier = false;
    for (int32_t s = kFontSlotOperator; s < slot && !earlier; ++s) earlier = get_font_family(s).str() == name;
    if (earlier) continue;
    if (!list.empty()) list += ", ";
    list += name;
    if (list.size() > kListLimit) {
      list += ", ...";
      cut = true;
    }
  }
  if (list.empty()) return;
  host().message_box(format("%s  \n\n  %s \n\n",
                            "The following fonts are used in this docoument but not found in the current system.",
                            list.c_str()),
                     "", MB_OK);
  host().message_box(
      "One or more of used fonts are not found on this computer.\nEquation or symbols may not be displayed "
      "correctly.\n\nMissing font checking can be turned On/Off from Preferences dialog.\n\n",
      "", MB_OK);
}
