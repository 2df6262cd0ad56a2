#include "document/filetypes.h"

#include "platform/impexp.h"

#include <utility>

namespace qv {

std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string file_name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lower_extension(const std::string& path) {
  const std::string name = file_name_of(path);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : ascii_lower(name.substr(dot + 1));
}

namespace {

// The code a table gives a path: the first of the table's extensions found
// in the file name, never in a folder on the way to it ("/x/y.bmp/eq.png" is
// a PNG).
template <size_t N>
int code_of_name(const std::string& path, const std::pair<const char*, int> (&table)[N], int none) {
  const std::string name = ascii_lower(file_name_of(path));
  for (const auto& [ext, code] : table)
    if (name.find(ext) != std::string::npos) return code;
  return none;
}

}  // namespace

bool can_open_format(int format) {
  switch (format) {
    case kFormatNative: case kFormatMetafile: case kFormatPdf: case kFormatBmp: case kFormatJpeg:
    case kFormatGif: case kFormatPng: case kFormatEps: case kFormatSvg: case kFormatMathml:
    case kFormatLatex: case kFormatAsciimath: case kFormatSpeech:
      return true;
    default:
      return false;
  }
}

bool can_save_type(int type) {
  return (type >= kSaveNative && type <= kSaveSvg) || type == kSavePdf || type == kSaveAsciimath ||
         type == kSaveSpeech || type == kSaveAmsLatex || type == kSaveMathml;
}

namespace {
// Filter 9 puts the HTML patterns first when exports are XHTML pages.
bool mathml_html_first() {
  const ImpExpOptionValues v = impexp_options().GetOptionValues();
  return v.MathMLImpUseMathBlockForMSWord != 1 && v.MathMLExpHTMLHeader == 1;
}
}  // namespace

namespace {
// The filters of a full list whose format the program has.
std::vector<FileFilter> offered(std::vector<FileFilter> all, bool (*has)(int index)) {
  std::vector<FileFilter> out;
  for (FileFilter& f : all)
    if (has(f.index)) out.push_back(std::move(f));
  return out;
}
}  // namespace

std::vector<FileFilter> open_filters() {
  std::vector<FileFilter> out = offered({
      {1, "Quillvane file (*.qvf)", "*.qvf;*.qvc"},
      {2, "Quillvane WMF (*.wmf)", "*.wmf"},
      {3, "Quillvane PDF (*.pdf)", "*.pdf"},
      {4, "BMP file (*.bmp)", "*.bmp"},
      {5, "JPEG file (*.jpg)", "*.jpg;*.jpeg"},
      {6, "GIF file (*.gif)", "*.gif"},
      {7, "PNG file (*.png)", "*.png"},
      {8, "SVG file (*.svg)", "*.svg"},
      mathml_html_first()
          ? FileFilter{9, "MathML file (*.html, *.htm, *.xml, *.mml, *.mathml)", "*.html;*.htm;*.xml;*.mml;*.mathml"}
          : FileFilter{9, "MathML file (*.xml, *.mml, *.mathml, *.html, *.htm)", "*.xml;*.mml;*.mathml;*.html;*.htm"},
      {10, "TeX file (*.tex, *.lat, *.latex, *.txt)", "*.tex;*.lat;*.latex;*.txt"},
      {11, "AsciiMath file (*.txt, *.amath)", "*.txt;*.amath"},
      {12, "Speech Text file (*.mathtxt)", "*.mathtxt"},
  }, can_open_format);
  out.push_back({13, "All Files (*.*)", "*"});
  return out;
}

std::vector<FileFilter> save_filters() {
  return offered({
      {1, "Quillvane file (*.qvf)", "*.qvf;*.qvc"}, {2, "Quillvane WMF (*.wmf)", "*.wmf"},
      {3, "BMP file (*.bmp)", "*.bmp"},             {4, "JPEG file (*.jpg)", "*.jpg;*.jpeg"},
      {5, "GIF file (*.gif)", "*.gif"},             {6, "PNG file (*.png)", "*.png"},
      {7, "SVG file (*.svg)", "*.svg"},             {8, "AsciiMath file (*.txt, *.amath)", "*.txt;*.amath"},
      {9, "Speech Text file (*.mathtxt)", "*.mathtxt"},
  }, can_save_type);
}

std::vector<FileFilter> save_copy_filters() {
  // The index is the filter's position in the full list, which selects the
  // format; the first writes by the name's extension.
  return offered({
      {1, "Quillvane file (*.qvf)", "*.qvf"},
      {2, "Quillvane WMF (*.wmf)", "*.wmf"},
      {3, "Quillvane PDF (*.pdf)", "*.pdf"},
      {4, "BMP file (*.bmp)", "*.bmp"},
      {5, "JPEG file (*.jpg)", "*.jpg;*.jpeg"},
      {6, "GIF file (*.gif)", "*.gif"},
      {7, "PNG file (*.png)", "*.png"},
      {8, "SVG file (*.svg)", "*.svg"},
      {9, "AsciiMath file (*.txt, *.amath)", "*.txt;*.amath"},
      {10, "Speech Text file (*.mathtxt)", "*.mathtxt"},
  }, [](int position) { return position == 1 || can_save_type(save_copy_code(position, "")); });
}

int save_copy_code(int position, const std::string& path) {
  static const int by_position[] = {0, kSaveMetafile, kSavePdf, kSaveBmp, kSaveJpeg, kSaveGif,
                                    kSavePng, kSaveSvg, kSaveAsciimath, kSaveSpeech};
  if (position >= 2 && position <= 10) return by_position[position - 1];
  static const std::pair<const char*, int> table[] = {
      {".qvf", kSaveNative},    {".wmf", kSaveMetafile},   {".pdf", kSavePdf},      {".bmp", kSaveBmp},
      {".jpg", kSaveJpeg},      {".jpeg", kSaveJpeg},      {".gif", kSaveGif},      {".png", kSavePng},
      {".svg", kSaveSvg},       {".mml", kSaveMathml},     {".xml", kSaveMathml},   {".html", kSaveMathml},
      {".htm", kSaveMathml},    {".mathml", kSaveMathml},  {".tex", kSaveAmsLatex}, {".latex", kSaveAmsLatex},
      {".lat", kSaveAmsLatex}, {".txt", kSaveAsciimath},  {".amath", kSaveAsciimath}, {".mathtxt", kSaveSpeech},
  };
  return code_of_name(path, table, 0);
}

std::string filter_string(const std::vector<FileFilter>& filters) {
  std::string out;
  for (const FileFilter& f : filters) {
    if (!out.empty()) out += '|';
    out += f.description + '|' + f.patterns;
  }
  return out;
}

bool open_name_has_extension(const std::string& path) {
  const std::string name = file_name_of(path);
  const size_t n = name.size();
  if (n <= 3) return false;
  for (size_t back = 4; back <= 10 && back <= n; ++back)
    if (name[n - back] == '.') return true;
  return false;
}

std::string open_default_extension(int filter_index) {
  switch (filter_index) {
    case 1: return ".qvf";
    case 2: return ".wmf";
    case 3: return ".pdf";
    case 4: return ".bmp";
    case 5: return ".jpg";
    case 6: return ".gif";
    case 7: return ".png";
    case 9: return mathml_html_first() ? ".html" : ".xml";
    case 10: return ".tex";
    case 11: return ".txt";
    case 12: return ".mathtxt";
    default: return std::string();
  }
}

int open_format(int filter_index, const std::string& path) {
  if ((filter_index >= 1 && filter_index <= 7) || (filter_index >= 9 && filter_index <= 12)) return filter_index;
  static const std::pair<const char*, int> table[] = {
      {".qvf", kFormatNative}, {".qvc", kFormatNative}, {".shs", kFormatNative}, {".pict", kFormatNative},
      {".pdf", kFormatPdf},    {".bmp", kFormatBmp},    {".jpg", kFormatJpeg},   {".jpeg", kFormatJpeg},
      {".gif", kFormatGif},    {".png", kFormatPng},    {".html", kFormatMathml}, {".xml", kFormatMathml},
      {".mml", kFormatMathml}, {".htm", kFormatMathml}, {".mathml", kFormatMathml}, {".tex", kFormatLatex},
      {".latex", kFormatLatex}, {".lat", kFormatLatex}, {".txt", kFormatAsciimath}, {".amath", kFormatAsciimath},
      {".mathtxt", kFormatSpeech}, {".svg", kFormatSvg},
  };
  return code_of_name(path, table, kFormatMetafile);
}

int document_open_format(const std::string& path) {
  // An enhanced metafile goes the way of the Windows metafiles: the same
  // reader takes both, and the compound-file open could never read one.
  static const std::pair<const char*, int> table[] = {
      {".qvf", kFormatNative},   {".qvc", kFormatNative},    {".shs", kFormatNative},  {".pict", kFormatNative},
      {".wmf", kFormatMetafile}, {".emf", kFormatMetafile},  {".eps", kFormatEps},       {".pdf", kFormatPdf},     {".bmp", kFormatBmp},
      {".jpg", kFormatJpeg},     {".jpeg", kFormatJpeg},     {".gif", kFormatGif},     {".png", kFormatPng},
      {".svg", kFormatSvg},      {".html", kFormatMathml},   {".xml", kFormatMathml},  {".mml", kFormatMathml},
      {".mathml", kFormatMathml}, {".htm", kFormatMathml},   {".tex", kFormatLatex},   {".latex", kFormatLatex},
      {".lat", kFormatLatex},    {".txt", kFormatLatex},     {".amath", kFormatAsciimath},
      {".mathtxt", kFormatSpeech},
  };
  return code_of_name(path, table, kFormatOle);
}

bool save_name_has_extension(const std::string& path) {
  const std::string name = file_name_of(path);
  const size_t n = name.size();
  for (size_t back = 4; back <= 8 && back <= n; ++back)
    if (name[n - back] == '.' && n - back != 0) return true;
  return false;
}

int save_type_from_path(std::string& path) {
  static const std::pair<const char*, int> table[] = {
      {".qvf", 1}, {".wmf", 2}, {".bmp", 3}, {".jpg", 4}, {".jpeg", 4}, {".gif", 5},
      {".png", 6}, {".svg", 7}, {".txt", 8}, {".amath", 8}, {".mathtxt", 9},
  };
  const int type = code_of_name(path, table, 0);
  if (type) return type;
  path += ".qvf";
  return 1;
}

std::string save_default_extension(int save_type) {
  switch (save_type) {
    case 1: return ".qvf";
    case 2: return ".wmf";
    case 3: return ".bmp";
    case 4: return ".jpg";
    case 5: return ".gif";
    case 6: return ".png";
    case 7: return ".svg";
    case 8: return ".txt";
    case 9: return ".mathtxt";
    default: return ".qvf";
  }
}

}  // namespace qv
