/*
 * Decides how a file is opened or saved from one constant table, where each row joins dialog
 * entries, name endings, a reader and a writer. Dialog positions and file names come in, a
 * matching row is sought, and its format, save type, ending or filter text goes out. Name searches
 * go by row order, while dialog lists go by the positions in the rows, so moving a row can change
 * which format an ambiguous name gets. The table is constant; the one outside state consulted is
 * the import/export options, which can put HTML first in the MathML filter.
 */
#include "document/filetypes.h"

#include "document/doc.h"
#include "platform/impexp.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace qv {

// Works on a copy and changes only the bytes A to Z, whatever the locale, so UTF-8 letters outside
// ASCII pass through untouched and the length stays the same.
std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A path without "/" is returned whole and one ending in "/" gives an empty name. A backslash
// counts as part of the name.
std::string file_name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a.b/Fig.PNG" gives "png". The folder is cut off first, so "/a.b/fig" has no extension. A name
// ending in "." gives an empty string, just like one without a dot.
std::string lower_extension(const std::string& path) {
  const std::string name = file_name_of(path);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : ascii_lower(name.substr(dot + 1));
}

namespace {

// Routes as the rows name them.
constexpr unsigned F = kByFileOpen, H = kByOpenHandler, S = kBySave, C = kBySaveCopy;
constexpr unsigned kAll = kByEveryRoute;

// How each format opens: the readers of its route, in order.
bool read_native(CQuillvaneDoc& d, const std::string& p, bool) {
  if (d.LoadNativeFile(p)) return true;
  // The native reader's reason, with the byte where it stopped, unless the
  // metafile reader tried after it found one of its own.
  const std::string before = CQuillvaneDoc::LastReadReason();
  // The reason saved above is taken after the native attempt and before this one, so comparing it
  // afterwards shows whether the metafile reader left a reason of its own. Taking it any earlier
  // would count the native reader's note as a change.
  if (d.ImportMetafile(p)) return true;
  const std::string native = CQuillvaneDoc::LastNativeFailure();
  if (!native.empty() && CQuillvaneDoc::LastReadReason() == before) CQuillvaneDoc::NoteReadReason(native);
  return false;
}
bool read_metafile(CQuillvaneDoc& d, const std::string& p, bool file_open) {
  // The reverse order of read_native. The || stops at the first reader that succeeds, so a later
  // one does not run on a document already filled.
  if (d.ImportMetafile(p) || d.LoadNativeFile(p)) return true;
  // File Open's last resort takes any vector file with a block too.
  return file_open && d.OpenEmbeddedEquation(p);
}
// The readers with an unnamed last parameter do the same on both routes; the parameter is there to
// fit FormatReader.
bool read_eps(CQuillvaneDoc& d, const std::string& p, bool) { return d.OpenEmbeddedEquation(p); }
bool read_pdf(CQuillvaneDoc& d, const std::string& p, bool) { return d.ImportPdf(p); }
bool read_bmp(CQuillvaneDoc& d, const std::string& p, bool) { return d.ImportBmp(p); }
bool read_jpeg(CQuillvaneDoc& d, const std::string& p, bool) { return d.ImportJpeg(p); }
bool read_gif(CQuillvaneDoc& d, const std::string& p, bool) { return d.ImportGif(p); }
bool read_png(CQuillvaneDoc& d, const std::string& p, bool) { return d.ImportPng(p); }
bool read_svg(CQuillvaneDoc& d, const std::string& p, bool) { return d.ImportSvg(p); }
// The route is passed on, so File Open and the open handler can differ inside the reader itself.
bool read_mathml(CQuillvaneDoc& d, const std::string& p, bool file_open) { return d.ReadMathmlBlocks(p, file_open); }
bool read_latex(CQuillvaneDoc& d, const std::string& p, bool file_open) { return d.ReadLatexBlocks(p, file_open); }
bool read_asciimath(CQuillvaneDoc& d, const std::string& p, bool file_open) { return d.ReadAsciiMathFile(p, file_open); }
bool read_speech(CQuillvaneDoc& d, const std::string& p, bool) { return d.ReadSpeechFile(p); }

// How each format saves.
bool write_native(CQuillvaneDoc& d, const std::string& p) { return d.WriteNative(p); }
bool write_metafile(CQuillvaneDoc& d, const std::string& p) { return d.ExportMetafile(p); }
bool write_pdf(CQuillvaneDoc& d, const std::string& p) { return d.ExportPdf(p); }
bool write_bmp(CQuillvaneDoc& d, const std::string& p) { return d.ExportBmp(p); }
bool write_jpeg(CQuillvaneDoc& d, const std::string& p) { return d.ExportJpeg(p); }
bool write_gif(CQuillvaneDoc& d, const std::string& p) { return d.ExportGif(p); }
bool write_png(CQuillvaneDoc& d, const std::string& p) { return d.ExportPng(p); }
bool write_svg(CQuillvaneDoc& d, const std::string& p) { return d.ExportSvg(p); }
bool write_mathml(CQuillvaneDoc& d, const std::string& p) { return d.ExportMathML(p); }
// Save Copy As writes AMS LaTeX for every TeX ending.
bool write_ams_latex(CQuillvaneDoc& d, const std::string& p) { return d.ExportLatex(p, 1); }
bool write_asciimath(CQuillvaneDoc& d, const std::string& p) { return d.ExportAsciiMath(p); }
bool write_speech(CQuillvaneDoc& d, const std::string& p) { return d.ExportSpeechText(p); }

// In the order the open handler seeks the endings. ".txt" is the one ending
// two routes read otherwise: the open handler takes it for TeX (a file
// that is not LaTeX text then goes to AsciiMath), File Open and the saves
// for AsciiMath. An enhanced metafile goes the way of the Windows
// metafiles: the same reader takes both, and no other route could read one.
const FileFormat kFormats[] = {
    {"qvf", kFormatNative, kSaveNative, {1}, {1, true}, {1, true, "*.qvf"},
     "Quillvane file (*.qvf)", "*.qvf;*.qvc", nullptr, nullptr, nullptr, ".qvf", false, false,
     {{".qvf", kAll}, {".qvc", F | H}, {".shs", F | H}, {".pict", F | H}},
     read_native, write_native, true, OptionsPage::None},
    {"wmf", kFormatMetafile, kSaveMetafile, {2}, {2}, {2},
     "Quillvane WMF (*.wmf)", "*.wmf", nullptr, nullptr, nullptr, ".wmf", true, false,
     {{".wmf", H | S | C}, {".emf", H}},
     read_metafile, write_metafile, true, OptionsPage::General},
    {"eps", kFormatEps, 0, {}, {}, {},
     nullptr, nullptr, nullptr, nullptr, nullptr, ".eps", false, false,
     {{".eps", H}},
     read_eps, nullptr, true, OptionsPage::General},
    {"pdf", kFormatPdf, kSavePdf, {3}, {}, {3},
     "Quillvane PDF (*.pdf)", "*.pdf", nullptr, nullptr, nullptr, ".pdf", false, false,
     {{".pdf", F | H | C}},
     read_pdf, write_pdf, true, OptionsPage::General},
    {"bmp", kFormatBmp, kSaveBmp, {4}, {3}, {4},
     "BMP file (*.bmp)", "*.bmp", nullptr, nullptr, nullptr, ".bmp", false, false,
     {{".bmp", kAll}},
     read_bmp, write_bmp, true, OptionsPage::General},
    {"jpeg", kFormatJpeg, kSaveJpeg, {5}, {4}, {5},
     "JPEG file (*.jpg)", "*.jpg;*.jpeg", nullptr, nullptr, nullptr, ".jpg", false, false,
     {{".jpg", kAll}, {".jpeg", kAll}},
     read_jpeg, write_jpeg, true, OptionsPage::General},
    {"gif", kFormatGif, kSaveGif, {6}, {5}, {6},
     "GIF file (*.gif)", "*.gif", nullptr, nullptr, nullptr, ".gif", false, false,
     {{".gif", kAll}},
     read_gif, write_gif, true, OptionsPage::General},
    {"png", kFormatPng, kSavePng, {7}, {6}, {7},
     "PNG file (*.png)", "*.png", nullptr, nullptr, nullptr, ".png", false, false,
     {{".png", kAll}},
     read_png, write_png, true, OptionsPage::General},
    {"svg", kFormatSvg, kSaveSvg, {8, true}, {7}, {8},
     "SVG file (*.svg)", "*.svg", nullptr, nullptr, nullptr, ".svg", false, true,
     {{".svg", kAll}},
     read_svg, write_svg, true, OptionsPage::MathML},
    {"mathml", kFormatMathml, kSaveMathml, {9}, {}, {},
     "MathML file (*.xml, *.mml, *.mathml, *.html, *.htm)", "*.xml;*.mml;*.mathml;*.html;*.htm",
     "MathML file (*.html, *.htm, *.xml, *.mml, *.mathml)", "*.html;*.htm;*.xml;*.mml;*.mathml", ".html",
     ".xml", false, false,
     {{".html", F | H | C}, {".xml", F | H | C}, {".mml", F | H | C}, {".mathml", F | H | C}, {".htm", F | H | C}},
     read_mathml, write_mathml, true, OptionsPage::MathML},
    {"latex", kFormatLatex, kSaveAmsLatex, {10}, {}, {},
     "TeX file (*.tex, *.lat, *.latex, *.txt)", "*.tex;*.lat;*.latex;*.txt", nullptr, nullptr, nullptr, ".tex",
     false, false,
     {{".tex", F | H | C}, {".latex", F | H | C}, {".lat", F | H | C}, {".txt", H}},
     read_latex, write_ams_latex, true, OptionsPage::Tex},
    {"asciimath", kFormatAsciimath, kSaveAsciimath, {11}, {8}, {9},
     "AsciiMath file (*.txt, *.amath)", "*.txt;*.amath", nullptr, nullptr, nullptr, ".txt", false, false,
     {{".txt", F | S | C}, {".amath", kAll}},
     read_asciimath, write_asciimath, false, OptionsPage::AsciiMath},
    {"speech", kFormatSpeech, kSaveSpeech, {12}, {9}, {10},
     "Speech Text file (*.mathtxt)", "*.mathtxt", nullptr, nullptr, nullptr, ".mathtxt", false, false,
     {{".mathtxt", kAll}},
     read_speech, write_speech, false, OptionsPage::Speech},
};

// Returns the first match in table order, or null. The pointer goes into the static table, so
// callers can keep it. The key is a separate argument because a plain function pointer cannot
// carry a lambda's captures.
const FileFormat* find_row(bool (*match)(const FileFormat&, int), int key) {
  for (const FileFormat& f : kFormats)
    if (match(f, key)) return &f;
  return nullptr;
}

// Filter 9 puts the HTML patterns first when exports are XHTML pages.
bool mathml_html_first() {
  // Read afresh on every call, so a changed option shows in the next filter list, description or
  // default ending.
  const ImpExpOptionValues v = impexp_options().GetOptionValues();
  return v.MathMLImpUseMathBlockForMSWord != 1 && v.MathMLExpHTMLHeader == 1;
}

// The row is tested first, so the options are fetched only for a row that has an HTML-first text.
bool html_first(const FileFormat& f) { return f.html_first_description && mathml_html_first(); }

// The member pointer picks which of a row's three dialog entries is compared, so one search serves
// every dialog.
const FileFormat* listed_at(FilterEntry FileFormat::*dialog, int position) {
  // Position 0 marks a row the dialog does not list. Without this test, asking for 0 would return
  // the first such row, EPS, instead of null.
  if (position < 1) return nullptr;
  for (const FileFormat& f : kFormats)
    if ((f.*dialog).position == position) return &f;
  return nullptr;
}

// The filters of one dialog, in its order, from the rows it lists.
std::vector<FileFilter> filters_of(FilterEntry FileFormat::*dialog, bool (*offered)(const FileFormat&)) {
  std::vector<const FileFormat*> rows;
  for (const FileFormat& f : kFormats)
    if ((f.*dialog).position > 0 && offered(f)) rows.push_back(&f);
  // The table order serves the search for endings, so the dialog's order has to come from the
  // positions.
  std::sort(rows.begin(), rows.end(),
            [dialog](const FileFormat* a, const FileFormat* b) { return (a->*dialog).position < (b->*dialog).position; });
  std::vector<FileFilter> out;
  for (const FileFormat* f : rows) {
    const FilterEntry& e = f->*dialog;
    // The HTML-first text belongs to the Open dialog; the save dialogs keep the row's usual text.
    const bool html = dialog == &FileFormat::open_dialog && html_first(*f);
    // Patterns come from the HTML-first text, then the dialog's own, then the row's: Save Copy As
    // shows "*.qvf" for the native format where Open shows "*.qvf;*.qvc". The index is the stored
    // position, so a row left out leaves a gap and the others keep their numbers.
    out.push_back({e.position, html ? f->html_first_description : f->description,
                   html ? f->html_first_patterns : e.patterns ? e.patterns : f->patterns});
  }
  return out;
}

}  // namespace

std::span<const FileFormat> file_formats() { return kFormats; }

const FileFormat* format_row(int format) {
  // A write-only row has no File Open type.
  if (format == kFormatNone) return nullptr;
  // A format without a row, such as kFormatOle, gives null.
  return find_row([](const FileFormat& f, int key) { return f.format == key; }, format);
}

const FileFormat* save_type_row(int save_type) {
  // The EPS row has no writer and holds save type 0, so without this test 0 would find EPS.
  if (save_type == 0) return nullptr;
  return find_row([](const FileFormat& f, int key) { return f.save_type == key; }, save_type);
}

// An ending counts anywhere in the name, not just at its end, and the row order settles ties:
// "fig.png.tex" is PNG here, as the PNG row precedes TeX, while format_by_last_ending takes it for
// TeX.
const FileFormat* format_by_ending(const std::string& path, FormatRoute route) {
  // The file name only: a folder's name says nothing of the file's type
  // ("/x/y.bmp/eq.png" is a PNG).
  const std::string name = ascii_lower(file_name_of(path));
  auto seek = [&](bool late) -> const FileFormat* {
    for (const FileFormat& f : kFormats) {
      // File Open makes two passes, the second for rows sought last. It takes "a.svg.txt" for
      // AsciiMath in the first pass, while the open handler meets the SVG row before any row with
      // ".txt". Other routes ignore `late` and cover every row in one pass.
      if (route == kByFileOpen && f.file_open_seeks_last != late) continue;
      // Unused slots of the fixed array have a null text, which must be tested before the search.
      for (const FormatEnding& e : f.endings)
        if (e.text && (e.routes & route) && name.find(e.text) != std::string::npos) return &f;
    }
    return nullptr;
  };
  if (const FileFormat* f = seek(false)) return f;
  // The other routes have already seen every row, so a second pass could find nothing new.
  return route == kByFileOpen ? seek(true) : nullptr;
}

std::string format_description(int format) {
  const FileFormat* f = format_row(format);
  if (!f) return std::string();
  // Follows the same option as the Open dialog, so the MathML text matches the filter on show.
  if (f->description) return html_first(*f) ? f->html_first_description : f->description;
  // A row without filter text goes by its short name in capitals: "eps" becomes "EPS".
  std::string name = f->name;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// An unknown format counts as one that cannot be opened, so callers need not check for a row
// first.
bool can_open_format(int format) {
  const FileFormat* f = format_row(format);
  return f && f->read;
}

bool can_save_type(int type) {
  const FileFormat* f = save_type_row(type);
  return f && f->write;
}

std::vector<FileFilter> open_filters() {
  // All files is added after the sort and has no row. Its index, 13, follows the rows' 1 to 12,
  // and listed_at gives null for it, which sends open_format to the endings.
  std::vector<FileFilter> out = filters_of(&FileFormat::open_dialog, [](const FileFormat& f) { return f.read != nullptr; });
  // GTK's dialogs match "*.*" only to names with a dot.
  out.push_back({kAllFilesFilter, "All Files (*.*)", "*"});
  return out;
}

std::vector<FileFilter> save_filters() {
  return filters_of(&FileFormat::save_as, [](const FileFormat& f) { return f.write != nullptr; });
}

// MathML and TeX have no position here, yet their endings carry the Save Copy As route, so they
// are reached by typing the ending under the first filter.
std::vector<FileFilter> save_copy_filters() {
  return filters_of(&FileFormat::save_copy, [](const FileFormat& f) { return f.write != nullptr; });
}

const FileFormat* format_by_last_ending(const std::string& path, FormatRoute route) {
  // Only the part after the last "." of the name: an ending that only
  // starts it ("notes.text") is none, and one earlier in the name is part
  // of the name.
  const std::string ending = lower_extension(path);
  // An empty ending means no dot, or a dot as the last character.
  if (ending.empty()) return nullptr;
  // Table endings start with a dot and the extracted one does not, hence the + 1 in the
  // comparison. The whole ending must match, and the route still matters: "q.txt" for Save Copy As
  // skips the TeX row and finds AsciiMath.
  for (const FileFormat& f : kFormats)
    for (const FormatEnding& e : f.endings)
      if (e.text && (e.routes & route) && ending == e.text + 1) return &f;
  return nullptr;
}

// Positions and codes are different numbers: position 7 is PNG and gives code 6. Position 1 with
// "eq.tex" goes by the ending and gives 21.
int save_copy_code(int position, const std::string& path) {
  const FileFormat* listed = listed_at(&FileFormat::save_copy, position);
  if (listed && !listed->save_copy.by_ending) return listed->save_type;
  const FileFormat* f = format_by_last_ending(path, kBySaveCopy);
  return f ? f->save_type : 0;
}

const FileFormat* save_copy_ending_differs(int position, const std::string& path) {
  const FileFormat* listed = listed_at(&FileFormat::save_copy, position);
  if (!listed || listed->save_copy.by_ending) return nullptr;
  const FileFormat* named = format_by_last_ending(path, kBySaveCopy);
  // Save types are compared, not the text of the endings, so "a.jpeg" under the JPEG filter agrees
  // although that filter's default is ".jpg".
  return named && named->save_type != listed->save_type ? named : nullptr;
}

// Cuts at the first " (", so a text without one is returned whole. A row without filter text gives
// its short name, in lower case.
std::string filter_name(const FileFormat& f) {
  const std::string text = f.description ? f.description : f.name;
  const size_t cut = text.find(" (");
  return cut == std::string::npos ? text : text.substr(0, cut);
}

std::string filter_string(const std::vector<FileFilter>& filters) {
  std::string out;
  for (const FileFilter& f : filters) {
    // The bar goes between entries, with none at the start or end. Descriptions and patterns must
    // not contain "|", or the pairs after it would shift.
    if (!out.empty()) out += '|';
    out += f.description + '|' + f.patterns;
  }
  return out;
}

// In "eq.png" the dot stands 4 from the end, so it counts; in "eq.ps" it stands 3 from the end and
// does not. Unlike the save rule, a dot as the first character counts, so ".png" has an extension.
bool open_name_has_extension(const std::string& path) {
  const std::string name = file_name_of(path);
  const size_t n = name.size();
  if (n <= 3) return false;
  // The `back <= n` bound keeps the index from running below zero, which would wrap as it is
  // unsigned.
  for (size_t back = 4; back <= 10 && back <= n; ++back)
    if (name[n - back] == '.') return true;
  return false;
}

std::string open_default_extension(int filter_index) {
  const FileFormat* f = listed_at(&FileFormat::open_dialog, filter_index);
  // Filter 8 (SVG) goes by the ending and 13 has no row, so both give an empty string.
  if (!f || f->open_dialog.by_ending) return std::string();
  return html_first(*f) ? f->html_first_ending : f->ending;
}

// Under All files "fig.eps" matches no File Open ending and falls to the default row, the metafile
// one. Its reader chain for File Open ends with OpenEmbeddedEquation, the same call read_eps
// makes.
int open_format(int filter_index, const std::string& path) {
  const FileFormat* listed = listed_at(&FileFormat::open_dialog, filter_index);
  // A filter that names its format wins over the name: "x.png" under filter 4 is opened as BMP.
  if (listed && !listed->open_dialog.by_ending) return listed->format;
  if (const FileFormat* f = format_by_ending(path, kByFileOpen)) return f->format;
  for (const FileFormat& f : kFormats)
    if (f.file_open_default) return f.format;
  return kFormatNone;
}

// Differs from File Open for some names: "a.txt" is TeX (10) here and AsciiMath (11) there.
int document_open_format(const std::string& path) {
  const FileFormat* f = format_by_ending(path, kByOpenHandler);
  return f ? f->format : kFormatOle;
}

bool save_name_has_extension(const std::string& path) {
  const std::string name = file_name_of(path);
  const size_t n = name.size();
  // The limit of 8 just takes in ".mathtxt", the longest ending in the table. The second test
  // turns down a leading dot, so ".png" counts as a bare name.
  for (size_t back = 4; back <= 8 && back <= n; ++back)
    if (name[n - back] == '.' && n - back != 0) return true;
  return false;
}

// Changes the caller's string when no ending is found: "eq" becomes "eq.qvf". An ending the save
// route does not seek counts as none, so "eq.tex" becomes "eq.tex.qvf" and the type is native.
int save_type_from_path(std::string& path) {
  if (const FileFormat* f = format_by_ending(path, kBySave)) return f->save_type;
  // Used without a null check, so the table must keep its native row.
  path += format_row(kFormatNative)->ending;
  return kSaveNative;
}

// Position 1 gives 0 because it goes by the ending, and so does a position that no row lists.
// Position 4 gives the JPEG code.
int save_as_type(int position) {
  const FileFormat* f = listed_at(&FileFormat::save_as, position);
  return f && !f->save_as.by_ending ? f->save_type : 0;
}

// The codes only Save Copy As uses, such as 27 for PDF, have no place in Save As and preselect
// position 1.
int save_as_position(int save_type) {
  const FileFormat* f = save_type_row(save_type);
  return f && f->save_as.position > 0 ? f->save_as.position : 1;
}

// A position that no row lists falls back to ".qvf", which is also what position 1 gives; position
// 7 gives ".svg".
std::string save_default_extension(int position) {
  const FileFormat* f = listed_at(&FileFormat::save_as, position);
  return f ? f->ending : format_row(kFormatNative)->ending;
}

}  // namespace qv
