#include "export/pdf.h"

#include "core/ceqn.h"
#include "export/eps.h"
#include "platform/codepage.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/safefile.h"
#include "platform/uihelpers.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

int g_pdf_error = kPdfOk;

constexpr double kPi = 3.14159265358979323846;
// libharu's limits: a line width and the depth of saved graphics states.
constexpr double kMaxLineWidth = 100;
constexpr int kMaxSavedStates = 20;
// Operands one body may stack (ours never hold more than 14).
constexpr size_t kMaxStack = 1024;
// An arc is drawn in Bézier pieces of at most a quarter turn.
constexpr double kArcPiece = 90;
// A glyph array shows at most this many names.
constexpr size_t kMaxArray = 4096;

const char* const kErrorTexts[] = {
    "Unknown Error from the PDF library.",
    "Error from Haru PDF library.",
    "Unexpected Postscript command or EPS Format from the equation.",
    "Font file not found for the specified PS Font name.",
    "The file could not be written.",
    "Registory key does not exist for the font.",
    "Invalid font or font not found to the PDF library.",
    "Font property or License does not allow font-embedding in PDF.",
};

// The library's first error of a conversion: the later ones are its
// "invalid document" echoes.
PdfLibraryFault g_library;
// The system's reason when the file could not be written, and the size of
// the page last asked of the library, in points.
std::string g_write_failure;
double g_page_width = 0, g_page_height = 0;

// The library's error numbers by their names in its header.
#define QV_HPDF_ERRORS \
    QV_HPDF(ARRAY_COUNT_ERR) QV_HPDF(ARRAY_ITEM_NOT_FOUND) QV_HPDF(ARRAY_ITEM_UNEXPECTED_TYPE) \
    QV_HPDF(BINARY_LENGTH_ERR) QV_HPDF(CANNOT_GET_PALLET) QV_HPDF(DICT_COUNT_ERR) QV_HPDF(DICT_ITEM_NOT_FOUND) \
    QV_HPDF(DICT_ITEM_UNEXPECTED_TYPE) QV_HPDF(DICT_STREAM_LENGTH_NOT_FOUND) QV_HPDF(DOC_ENCRYPTDICT_NOT_FOUND) \
    QV_HPDF(DOC_INVALID_OBJECT) QV_HPDF(DUPLICATE_REGISTRATION) QV_HPDF(EXCEED_JWW_CODE_NUM_LIMIT) \
    QV_HPDF(ENCRYPT_INVALID_PASSWORD) QV_HPDF(ERR_UNKNOWN_CLASS) QV_HPDF(EXCEED_GSTATE_LIMIT) \
    QV_HPDF(FAILD_TO_ALLOC_MEM) QV_HPDF(FILE_IO_ERROR) QV_HPDF(FILE_OPEN_ERROR) QV_HPDF(FONT_EXISTS) \
    QV_HPDF(FONT_INVALID_WIDTHS_TABLE) QV_HPDF(INVALID_AFM_HEADER) QV_HPDF(INVALID_ANNOTATION) \
    QV_HPDF(INVALID_BIT_PER_COMPONENT) QV_HPDF(INVALID_CHAR_MATRICS_DATA) QV_HPDF(INVALID_COLOR_SPACE) \
    QV_HPDF(INVALID_COMPRESSION_MODE) QV_HPDF(INVALID_DATE_TIME) QV_HPDF(INVALID_DESTINATION) \
    QV_HPDF(INVALID_DOCUMENT) QV_HPDF(INVALID_DOCUMENT_STATE) QV_HPDF(INVALID_ENCODER) \
    QV_HPDF(INVALID_ENCODER_TYPE) QV_HPDF(INVALID_ENCODING_NAME) QV_HPDF(INVALID_ENCRYPT_KEY_LEN) \
    QV_HPDF(INVALID_FONTDEF_DATA) QV_HPDF(INVALID_FONTDEF_TYPE) QV_HPDF(INVALID_FONT_NAME) \
    QV_HPDF(INVALID_IMAGE) QV_HPDF(INVALID_JPEG_DATA) QV_HPDF(INVALID_N_DATA) QV_HPDF(INVALID_OBJECT) \
    QV_HPDF(INVALID_OBJ_ID) QV_HPDF(INVALID_OPERATION) QV_HPDF(INVALID_OUTLINE) QV_HPDF(INVALID_PAGE) \
    QV_HPDF(INVALID_PAGES) QV_HPDF(INVALID_PARAMETER) QV_HPDF(INVALID_PNG_IMAGE) QV_HPDF(INVALID_STREAM) \
    QV_HPDF(MISSING_FILE_NAME_ENTRY) QV_HPDF(INVALID_TTC_FILE) QV_HPDF(INVALID_TTC_INDEX) \
    QV_HPDF(INVALID_WX_DATA) QV_HPDF(ITEM_NOT_FOUND) QV_HPDF(LIBPNG_ERROR) QV_HPDF(NAME_INVALID_VALUE) \
    QV_HPDF(NAME_OUT_OF_RANGE) QV_HPDF(PAGE_INVALID_PARAM_COUNT) QV_HPDF(PAGES_MISSING_KIDS_ENTRY) \
    QV_HPDF(PAGE_CANNOT_FIND_OBJECT) QV_HPDF(PAGE_CANNOT_GET_ROOT_PAGES) QV_HPDF(PAGE_CANNOT_RESTORE_GSTATE) \
    QV_HPDF(PAGE_CANNOT_SET_PARENT) QV_HPDF(PAGE_FONT_NOT_FOUND) QV_HPDF(PAGE_INVALID_FONT) \
    QV_HPDF(PAGE_INVALID_FONT_SIZE) QV_HPDF(PAGE_INVALID_GMODE) QV_HPDF(PAGE_INVALID_INDEX) \
    QV_HPDF(PAGE_INVALID_ROTATE_VALUE) QV_HPDF(PAGE_INVALID_SIZE) QV_HPDF(PAGE_INVALID_XOBJECT) \
    QV_HPDF(PAGE_OUT_OF_RANGE) QV_HPDF(REAL_OUT_OF_RANGE) QV_HPDF(STREAM_EOF) QV_HPDF(STREAM_READLN_CONTINUE) \
    QV_HPDF(STRING_OUT_OF_RANGE) QV_HPDF(THIS_FUNC_WAS_SKIPPED) QV_HPDF(TTF_CANNOT_EMBEDDING_FONT) \
    QV_HPDF(TTF_INVALID_CMAP) QV_HPDF(TTF_INVALID_FOMAT) QV_HPDF(TTF_MISSING_TABLE) \
    QV_HPDF(UNSUPPORTED_FONT_TYPE) QV_HPDF(UNSUPPORTED_FUNC) QV_HPDF(UNSUPPORTED_JPEG_FORMAT) \
    QV_HPDF(UNSUPPORTED_TYPE1_FONT) QV_HPDF(XREF_COUNT_ERR) QV_HPDF(ZLIB_ERROR) QV_HPDF(INVALID_PAGE_INDEX) \
    QV_HPDF(INVALID_URI) QV_HPDF(PAGE_LAYOUT_OUT_OF_RANGE) QV_HPDF(PAGE_MODE_OUT_OF_RANGE) \
    QV_HPDF(PAGE_NUM_STYLE_OUT_OF_RANGE) QV_HPDF(ANNOT_INVALID_ICON) QV_HPDF(ANNOT_INVALID_BORDER_STYLE) \
    QV_HPDF(PAGE_INVALID_DIRECTION) QV_HPDF(INVALID_FONT) QV_HPDF(PAGE_INSUFFICIENT_SPACE) \
    QV_HPDF(PAGE_INVALID_DISPLAY_TIME) QV_HPDF(PAGE_INVALID_TRANSITION_TIME) \
    QV_HPDF(INVALID_PAGE_SLIDESHOW_TYPE) QV_HPDF(EXT_GSTATE_OUT_OF_RANGE) QV_HPDF(INVALID_EXT_GSTATE) \
    QV_HPDF(EXT_GSTATE_READ_ONLY) QV_HPDF(INVALID_U3D_DATA) QV_HPDF(NAME_CANNOT_GET_NAMES) \
    QV_HPDF(INVALID_ICC_COMPONENT_NUM)
struct LibraryErrorName {
  unsigned long number;
  const char* name;
};
#define QV_HPDF(n) {HPDF_##n, #n},
const LibraryErrorName kLibraryErrors[] = {QV_HPDF_ERRORS};
#undef QV_HPDF

void HPDF_STDCALL PdfErrorHandler(HPDF_STATUS error_no, HPDF_STATUS detail, void*) {
  if (g_library.number == 0) g_library = {error_no, detail};
  switch (error_no) {
    case HPDF_INVALID_FONTDEF_DATA: case HPDF_INVALID_FONTDEF_TYPE: case HPDF_INVALID_FONT_NAME:
    case HPDF_PAGE_FONT_NOT_FOUND: case HPDF_PAGE_INVALID_FONT: case HPDF_PAGE_INVALID_FONT_SIZE:
    case HPDF_UNSUPPORTED_FONT_TYPE: case HPDF_UNSUPPORTED_TYPE1_FONT: case HPDF_INVALID_FONT:
      g_pdf_error = kPdfInvalidFont;
      break;
    case HPDF_TTF_CANNOT_EMBEDDING_FONT:
      g_pdf_error = kPdfNoEmbedding;
      break;
    default:
      // Once the document is in error every later call fails with the
      // library's own error; the first, more telling code stays.
      if (g_pdf_error == kPdfOk) g_pdf_error = kPdfLibraryError;
      break;
  }
}

// --- Lines and tokens of the header (cut at single blanks).

std::vector<std::string_view> split_blanks(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t at = line.find(' ', start);
    if (at == std::string_view::npos) {
      if (start < line.size() || out.empty()) out.push_back(line.substr(start));
      break;
    }
    out.push_back(line.substr(start, at - start));
    start = at + 1;
  }
  return out;
}

template <class F>
void for_each_line(std::string_view text, F&& f) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\r', pos);
    if (end == std::string_view::npos) end = text.size();
    if (!f(text.substr(pos, end - pos))) return;
    pos = end + 1;
  }
}

bool file_exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Loads a TrueType file for embedding; a face the library could not always
// subset (see PdfEmbeddableTrueType) goes through a mended copy, which the
// library keeps open until the document is freed (the name is removed at
// once).
const char* load_truetype(HPDF_Doc doc, const std::string& file) {
  std::string bytes, mended;
  qv::read_regular_file(file, bytes);
  if (!PdfEmbeddableTrueType(bytes, mended)) return HPDF_LoadTTFontFromFile(doc, file.c_str(), HPDF_TRUE);
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/qv-pdf-face-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return HPDF_LoadTTFontFromFile(doc, file.c_str(), HPDF_TRUE);
  bool written = true;
  for (size_t done = 0; done < mended.size() && written;) {
    const ssize_t n = ::write(fd, mended.data() + done, mended.size() - done);
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  const char* name = written ? HPDF_LoadTTFontFromFile(doc, path.c_str(), HPDF_TRUE)
                             : HPDF_LoadTTFontFromFile(doc, file.c_str(), HPDF_TRUE);
  ::unlink(path.c_str());
  ::close(fd);
  return name;
}

// --- The glyph names of the EPS text back to Windows-1252 codes.

const std::map<std::string, uint8_t>& glyph_codes() {
  static const std::map<std::string, uint8_t> map = [] {
    std::map<std::string, uint8_t> m;
    for (unsigned code = 32; code < 256; ++code) {
      const unsigned u = code < 128 ? code : Cp1252ToUnicode(code);
      if (u == 0) continue;
      const unsigned mac = UnicodeToMacRoman(u);
      const char* name = nullptr;
      if (mac >= 1 && mac <= 255) name = MacRomanGlyphName(mac);
      else if (int row = FindGlyphName(u); row >= 0) name = UnicodeTableGlyphName(row);
      if (name && std::strcmp(name, ".notdef") != 0) m.emplace(name, static_cast<uint8_t>(code));
    }
    return m;
  }();
  return map;
}

// --- The body's language.

struct Name {
  std::string text;
};
struct Str {
  std::string bytes;
};
struct NameArray {
  std::vector<std::string> names;
};
using Value = std::variant<double, Name, Str, NameArray, bool>;

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  void apply(double x, double y, double& X, double& Y) const {
    X = a * x + c * y + e;
    Y = b * x + d * y + f;
  }
  // this after m (m applied first): the PostScript concat of m onto this.
  Matrix pre(const Matrix& m) const {
    return {m.a * a + m.b * c, m.a * b + m.b * d, m.c * a + m.d * c, m.c * b + m.d * d, m.e * a + m.f * c + e,
            m.e * b + m.f * d + f};
  }
  double scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

struct Seg {
  enum Kind { Move, Line, Curve, Close } kind;
  double p[6];
};

struct GState {
  Matrix ctm;
  double line_width = 1;
  std::string font;  // libharu font name
  double font_size = 0, kx = 1, ky = 1;
};

}  // namespace

int PdfErrorCode() { return g_pdf_error; }

PdfLibraryFault PdfLibraryError() { return g_library; }

namespace {
// Whether the last failure is one of the library's own, with its number.
bool library_failure() {
  return g_library.number != 0 &&
         (g_pdf_error == kPdfLibraryError || g_pdf_error == kPdfInvalidFont || g_pdf_error == kPdfNoEmbedding);
}
}  // namespace

std::string PdfFailureText() {
  std::string text = PdfErrorMessage(g_pdf_error);
  if (g_pdf_error == kPdfSystemError && !g_write_failure.empty()) {
    std::string why = g_write_failure;
    if (why.back() == '.') why.pop_back();
    text.pop_back();
    return text + ": " + why + ".";
  }
  if (!library_failure()) return text;
  // "invalid object" from HPDF_INVALID_OBJECT. The user reads what the
  // library refused, not its name or numbers (PdfFailureNumber has those).
  std::string name = "an unknown error";
  for (const LibraryErrorName& e : kLibraryErrors)
    if (e.number == g_library.number) {
      name.clear();
      for (const char* c = e.name; *c; ++c) name += *c == '_' ? ' ' : static_cast<char>(std::tolower(*c));
    }
  if (g_pdf_error == kPdfLibraryError) return "The PDF library could not make the file: " + name + ".";
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + ": " + name + ".";
}

std::string PdfFailureReason() {
  // The library's number for a page beyond its 14,400 points a side.
  constexpr unsigned long kPageInvalidSize = 0x1054;
  if (g_pdf_error == kPdfLibraryError && g_library.number == kPageInvalidSize)
    return qv::format("The picture would be too large: %.0f x %.0f points, where a PDF page holds at most %.0f points "
                      "a side.",
                      g_page_width, g_page_height, static_cast<double>(HPDF_MAX_PAGE_WIDTH));
  return std::string();
}

std::string PdfFailureNumber() {
  return library_failure() ? qv::format("0x%04lX", g_library.number) : qv::format("%d", g_pdf_error);
}

const char* PdfErrorMessage(int code) {
  return code >= 1 && code <= kPdfNoEmbedding ? kErrorTexts[code] : kErrorTexts[0];
}

const char* PdfErrorText(std::string* buffer) {
  if (!buffer) return nullptr;
  *buffer = PdfErrorMessage(g_pdf_error);
  return buffer->c_str();
}

bool ExtractEpsDataBlock(const std::string& eps, std::string& block) {
  const size_t begin = eps.find("%%QVFDataBegin");
  if (begin == std::string::npos) return false;
  static const std::string kEnd = "%%QVFDataEnd";
  const size_t end = eps.find(kEnd, begin);
  if (end == std::string::npos) return false;
  block = eps.substr(begin, end + kEnd.size() - begin);
  return true;
}

struct cepsf_pdfconverter::Impl {
  cepsf_pdfconverter& self;
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  double H = 0, W = 0;
  double shift_x = 0, shift_y = 0;
  bool stopped = false;
  bool utf_encodings = false;  // the Unicode encodings set up in the document

  std::vector<Value> stack;
  std::vector<Seg> path;
  bool has_point = false;
  double cur_x = 0, cur_y = 0, start_x = 0, start_y = 0;  // page coordinates
  GState gs;
  std::vector<GState> saved;

  explicit Impl(cepsf_pdfconverter& s) : self(s) {}

  bool fail(int code) {
    g_pdf_error = code;
    stopped = true;
    return false;
  }
  bool ok() {
    if (g_pdf_error != kPdfOk) stopped = true;
    return !stopped;
  }

  // --- Pass 1.

  bool load_document_font(const std::vector<std::string_view>& tokens) {
    if (tokens.size() != 2) return fail(kPdfBadEps);
    if (!self.LoadPdfFont(std::string(tokens[1]))) {
      // The library's reason (an invalid face, one that may not be
      // embedded) says more than "not found".
      if (g_pdf_error != kPdfInvalidFont && g_pdf_error != kPdfNoEmbedding) g_pdf_error = kPdfFontNotFound;
      return fail(g_pdf_error);
    }
    return true;
  }

  bool page_size(const std::vector<std::string_view>& tokens, double& h, double& w) {
    if (tokens.size() != 3) return fail(kPdfBadEps);
    double v[2];
    for (int i = 0; i < 2; ++i) {
      const std::string_view t = tokens[i + 1];
      const size_t in = t.size() > 2 ? t.find("in", 2) : std::string_view::npos;
      if (in == std::string_view::npos) return fail(kPdfBadEps);
      v[i] = qv::parse_double(std::string(t.substr(2, in - 2)).c_str());
    }
    h = v[0] * 72, w = v[1] * 72;
    return true;
  }

  bool header() {
    H = HPDF_Page_GetHeight(page);
    W = HPDF_Page_GetWidth(page);
    bool continuation = false, sized = false, done = false;
    for_each_line(self.eps_, [&](std::string_view line) {
      const std::vector<std::string_view> t = split_blanks(line);
      if (t[0].substr(0, 2) != "%%") return true;
      const std::string_view key = t[0];
      auto rest = [&] {
        std::string s;
        for (size_t i = 1; i < t.size(); ++i) {
          if (i > 1) s += ' ';
          s += t[i];
        }
        return s;
      };
      if (key == "%%Creator:") {
        HPDF_SetInfoAttr(doc, HPDF_INFO_CREATOR, rest().c_str());
      } else if (key == "%%Title:") {
        HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, rest().c_str());
      } else if (key == "%%CreationDate:") {
        const std::time_t now = qv::host().now();
        std::tm tm{};
        localtime_r(&now, &tm);
        HPDF_Date date{};
        date.year = tm.tm_year + 1900, date.month = tm.tm_mon + 1, date.day = tm.tm_mday;
        date.ind = ' ';
        HPDF_SetInfoDateAttr(doc, HPDF_INFO_CREATION_DATE, date);
      } else if (key == "%%DocumentFonts:") {
        continuation = true;
        if (!load_document_font(t)) return false;
      } else if (key == "%%+") {
        if (continuation && !load_document_font(t)) return false;
      } else if (key == "%%Dimensions:") {
        continuation = false;
        double h = 0, w = 0;
        if (!page_size(t, h, w)) return false;
        H = h, W = w;
        sized = true;
      } else if (key == "%%EndComments") {
        done = true;
        return false;
      } else {
        continuation = false;
      }
      return ok();
    });
    if (stopped || !ok()) return false;
    (void)done;
    if (sized) {
      // The page holds the equation with a point to spare on each side.
      // The frame, when the writer gives one, places it: the header's size
      // is the frame's, and ink or nudged parts may stand left of or above
      // the origin.
      double left = 0, top = 0, right = W, bottom = H;
      if (self.has_frame_)
        left = self.frame_.left, top = self.frame_.top, right = self.frame_.right, bottom = self.frame_.bottom;
      // An empty equation still makes a page libharu accepts.
      g_page_height = std::max<double>(bottom - top + 2, HPDF_MIN_PAGE_HEIGHT);
      g_page_width = std::max<double>(right - left + 2, HPDF_MIN_PAGE_WIDTH);
      HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(g_page_height));
      HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(g_page_width));
      shift_x = 1 - left;
      shift_y = 1;
      H = bottom;
    }
    gs.ctm = Matrix{1, 0, 0, -1, shift_x, H + shift_y};
    return ok();
  }

  // --- Fonts.

  bool select_font(const std::string& ps, double size, double kx, double ky) {
    std::string name = self.FindPdfFontName(ps);
    if (name.empty()) {
      self.LoadPdfFont(ps);
      name = self.FindPdfFontName(ps);
    }
    if (name.empty()) {
      if (g_pdf_error == kPdfOk) g_pdf_error = kPdfInvalidFont;
      return fail(g_pdf_error);
    }
    if (!HPDF_GetFont(doc, name.c_str(), "WinAnsiEncoding")) return fail(g_pdf_error ? g_pdf_error : kPdfInvalidFont);
    gs.font = name, gs.font_size = size, gs.kx = kx, gs.ky = ky;
    return ok();
  }

  // Shows the bytes with the current font at (x, y) of the body: bytes of
  // the code page, or with `utf8` the characters of a UTF-8 text (those
  // beyond the code page, which the font's Unicode encoding reaches).
  bool show(const std::string& bytes, double x, double y, bool utf8 = false) {
    if (gs.font.empty()) return fail(kPdfInvalidFont);
    std::string text;
    for (char c : bytes)
      if (c != '\0') text += c;
    if (text.empty()) return true;
    // A double-byte character has no glyph in a face loaded with a one-byte
    // encoding: it is left out whole rather than shown as stray bytes.
    if (!utf8 && qv::active_code_page() != 1252)
      for (unsigned char c : text)
        if (qv::is_lead_byte(c)) return true;
    // The Unicode encodings are set up for the first text that needs them:
    // a document of the code page's characters alone stays as it was.
    if (utf8 && !utf_encodings) {
      if (HPDF_UseUTFEncodings(doc) != HPDF_OK) return fail(g_pdf_error ? g_pdf_error : kPdfLibraryError);
      utf_encodings = true;
    }
    HPDF_Font font = HPDF_GetFont(doc, gs.font.c_str(), utf8 ? "UTF-8" : "WinAnsiEncoding");
    if (!font) return fail(g_pdf_error ? g_pdf_error : kPdfInvalidFont);
    double X, Y;
    gs.ctm.apply(x, y, X, Y);
    const double sx = gs.font_size * gs.kx, sy = gs.font_size * gs.ky;
    if (!(std::fabs(sx) > 1e-6) || !(std::fabs(sy) > 1e-6) || !std::isfinite(sx) || !std::isfinite(sy)) return true;
    // The size lives in the text matrix, so that neither libharu's font
    // size limit nor its horizontal scaling limit applies.
    HPDF_Page_SetFontAndSize(page, font, 1);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetTextMatrix(page, static_cast<HPDF_REAL>(sx), 0, 0, static_cast<HPDF_REAL>(sy),
                            static_cast<HPDF_REAL>(X), static_cast<HPDF_REAL>(Y));
    HPDF_Page_ShowText(page, text.c_str());
    HPDF_Page_EndText(page);
    return ok();
  }

  // --- Paths (page coordinates).

  void move_to(double x, double y) {
    double X, Y;
    gs.ctm.apply(x, y, X, Y);
    path.push_back({Seg::Move, {X, Y}});
    cur_x = start_x = X, cur_y = start_y = Y;
    has_point = true;
  }
  bool line_to(double x, double y) {
    if (!has_point) return fail(kPdfBadEps);
    double X, Y;
    gs.ctm.apply(x, y, X, Y);
    path.push_back({Seg::Line, {X, Y}});
    cur_x = X, cur_y = Y;
    return true;
  }
  void close_path() {
    if (!has_point) return;
    path.push_back({Seg::Close, {}});
    cur_x = start_x, cur_y = start_y;
  }
  void new_path() {
    path.clear();
    has_point = false;
  }
  // PostScript's arc: counter-clockwise from a1 to a2 (a2 raised by whole
  // turns until it is not below a1), joined to the current point.
  void arc(double cx, double cy, double r, double a1, double a2) {
    // Angles so large that a quarter turn no longer changes them draw
    // nothing (and would never end the loop below).
    constexpr double kMaxAngle = 1e6;
    if (!(std::fabs(a1) < kMaxAngle) || !(std::fabs(a2) < kMaxAngle) || !std::isfinite(r)) return;
    if (a2 < a1) a2 += std::ceil((a1 - a2) / 360) * 360;
    if (a2 - a1 > 360 * 4) a2 = a1 + 360;
    auto point = [&](double deg, double& x, double& y) {
      x = cx + r * std::cos(deg * kPi / 180);
      y = cy + r * std::sin(deg * kPi / 180);
    };
    double x0, y0;
    point(a1, x0, y0);
    if (has_point) line_to(x0, y0);
    else move_to(x0, y0);
    for (double a = a1; a < a2;) {
      const double b = std::min(a2, a + kArcPiece);
      const double t = (b - a) * kPi / 180;
      const double k = 4.0 / 3.0 * std::tan(t / 4);
      const double ca = std::cos(a * kPi / 180), sa = std::sin(a * kPi / 180);
      const double cb = std::cos(b * kPi / 180), sb = std::sin(b * kPi / 180);
      const double p[6] = {cx + r * (ca - k * sa), cy + r * (sa + k * ca), cx + r * (cb + k * sb),
                           cy + r * (sb - k * cb), cx + r * cb, cy + r * sb};
      Seg s{Seg::Curve, {}};
      for (int i = 0; i < 3; ++i) gs.ctm.apply(p[2 * i], p[2 * i + 1], s.p[2 * i], s.p[2 * i + 1]);
      path.push_back(s);
      cur_x = s.p[4], cur_y = s.p[5];
      a = b;
    }
  }
  // An arc of the ellipse with radii (rx, ry) at (xc, yc), as the prolog's
  // ellipse procedure draws it.
  void ellipse_arc(double xc, double yc, double rx, double ry, double a1, double a2) {
    const Matrix saved_ctm = gs.ctm;
    gs.ctm = gs.ctm.pre(Matrix{1, 0, 0, 1, xc, yc}).pre(Matrix{rx, 0, 0, ry, 0, 0});
    arc(0, 0, 1, a1, a2);
    gs.ctm = saved_ctm;
  }

  bool emit_path() {
    for (const Seg& s : path) {
      switch (s.kind) {
        case Seg::Move: HPDF_Page_MoveTo(page, HPDF_REAL(s.p[0]), HPDF_REAL(s.p[1])); break;
        case Seg::Line: HPDF_Page_LineTo(page, HPDF_REAL(s.p[0]), HPDF_REAL(s.p[1])); break;
        case Seg::Curve:
          HPDF_Page_CurveTo(page, HPDF_REAL(s.p[0]), HPDF_REAL(s.p[1]), HPDF_REAL(s.p[2]), HPDF_REAL(s.p[3]),
                            HPDF_REAL(s.p[4]), HPDF_REAL(s.p[5]));
          break;
        case Seg::Close: HPDF_Page_ClosePath(page); break;
      }
    }
    return ok();
  }
  bool paintable() const {
    for (const Seg& s : path)
      for (double v : s.p)
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
    return std::any_of(path.begin(), path.end(), [](const Seg& s) { return s.kind != Seg::Move; });
  }
  void set_width(double w) {
    const double page_w = std::clamp(std::fabs(w) * gs.ctm.scale(), 0.0, kMaxLineWidth);
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(std::isfinite(page_w) ? page_w : 0));
  }
  bool stroke() {
    if (paintable()) {
      set_width(gs.line_width);
      emit_path();
      HPDF_Page_Stroke(page);
    }
    new_path();
    return ok();
  }
  bool fill(bool outline) {
    if (paintable()) {
      if (outline) HPDF_Page_SetLineWidth(page, 0);
      emit_path();
      if (outline) HPDF_Page_ClosePathFillStroke(page);
      else HPDF_Page_Fill(page);
    }
    new_path();
    return ok();
  }
  bool clip() {
    if (paintable()) {
      emit_path();
      HPDF_Page_Clip(page);
      HPDF_Page_EndPath(page);
    }
    return ok();
  }
  bool gsave() {
    if (saved.size() >= kMaxSavedStates) return fail(kPdfBadEps);
    HPDF_Page_GSave(page);
    saved.push_back(gs);
    return ok();
  }
  bool grestore() {
    if (saved.empty()) return true;
    HPDF_Page_GRestore(page);
    gs = saved.back();
    saved.pop_back();
    return ok();
  }

  // --- Operands.

  bool need(size_t n) {
    if (stack.size() < n) return fail(kPdfBadEps);
    return true;
  }
  // The n topmost operands as numbers, deepest first.
  bool numbers(size_t n, double* out) {
    if (!need(n)) return false;
    for (size_t i = 0; i < n; ++i) {
      const Value& v = stack[stack.size() - n + i];
      if (const double* d = std::get_if<double>(&v)) out[i] = *d;
      else return fail(kPdfBadEps);
    }
    stack.resize(stack.size() - n);
    return true;
  }

  // --- The prolog's procedures.

  bool root_sign(bool mirrored) {
    double v[13];
    if (!numbers(13, v)) return false;
    const double bw = v[0], bh = v[1], f = v[2], x0 = v[3], y0 = v[4], lt = v[5], tt = v[6];
    const double rate1 = v[7], rate2 = v[8], rate3 = v[9], rate4 = v[10], rate5 = v[11], te = v[12];
    if (f == 0) return true;
    const double thick = lt / f, thick2 = tt / f, thick3 = te / f, r1 = bw / f, r2 = bh / f;
    if (!gsave()) return false;
    gs.ctm = gs.ctm.pre(Matrix{1, 0, 0, 1, x0, y0}).pre(Matrix{f, 0, 0, -f, 0, 0});
    if (mirrored) {
      const double w1 = rate2 + thick3, w2 = rate3 + thick3, w3 = r2 * rate4, w4 = r2 * rate5;
      new_path();
      gs.line_width = thick;
      move_to(0, r2 - thick);
      line_to(r1 - w1, r2 - thick);
      line_to(r1 - w2, thick2);
      line_to(r1 - rate1 - thick3, w3 + w4 - thick3 + thick2);
      line_to(r1 - thick3, r2 * rate4);
      stroke();
      return grestore();
    }
    new_path();
    move_to(thick3, r2 * rate4);
    line_to(thick3 + rate1, r2 * rate4 + rate5 * r2);
    line_to(rate3 + thick3, 0);
    line_to(rate2 + thick3, r2 - thick);
    line_to(r1, r2 - thick);
    line_to(r1, r2);
    line_to(rate3, r2);
    const double ratio1 = rate1 != 0 ? rate3 / rate1 : 0;
    line_to(rate3, r2 * rate4 + rate5 * r2 * ratio1);
    line_to(0, r2 * rate4);
    close_path();
    clip();
    new_path();
    move_to(thick3, 0);
    line_to(thick3, r2 * rate4);
    line_to(0, r2 * rate4 + thick3);
    line_to(0, r2);
    line_to(r1, r2);
    line_to(r1, 0);
    close_path();
    clip();
    new_path();
    gs.line_width = thick2 * 2;
    move_to(thick3, r2 * rate4);
    line_to(thick3 + rate1, r2 * rate4 + rate5 * r2);
    line_to(rate3 + thick3, 0);
    stroke();
    gs.line_width = thick * 2;
    move_to(rate3 + thick3, 0);
    line_to(rate2 + thick3, r2 - thick);
    line_to(r1, r2 - thick);
    stroke();
    return grestore();
  }

  // The rounded rectangles: corners the prolog draws as quarter ellipses,
  // in two orientations.
  void rounded_rect(double xt, double yt, double w, double h, double rw, double rh, bool inverted) {
    new_path();
    if (!inverted) {
      move_to(xt + rw, yt);
      line_to(xt + w - rw, yt);
      ellipse_arc(xt + w - rw, yt + rh, rw, rh, 270, 0);
      line_to(xt + w, yt + h - rh);
      ellipse_arc(xt + w - rw, yt + h - rh, rw, rh, 0, 90);
      line_to(xt + rw, yt + h);
      ellipse_arc(xt + rw, yt + h - rh, rw, rh, 90, 180);
      line_to(xt, yt + rh);
      ellipse_arc(xt + rw, yt + rh, rw, rh, 180, 270);
    } else {
      move_to(xt + w - rw, yt);
      line_to(xt + rw, yt);
      ellipse_arc(xt, yt, rw, rh, 0, 90);
      line_to(xt, yt + h - rh);
      ellipse_arc(xt, yt + h, rw, rh, 270, 0);
      line_to(xt + w - rw, yt + h);
      ellipse_arc(xt + w, yt + h, rw, rh, 180, 270);
      line_to(xt + w, yt + rh);
      ellipse_arc(xt + w, yt, rw, rh, 90, 180);
    }
    close_path();
  }

  // The body's operators, family by family: each family answers the words
  // it knows (whether the operator went well) and nothing for the others.
  bool op(const std::string& word) {
    for (auto family : {&Impl::state_op, &Impl::path_op, &Impl::text_op, &Impl::figure_op, &Impl::curve_op})
      if (const std::optional<bool> done = (this->*family)(word)) return *done;
    return fail(kPdfBadEps);
  }

  // The graphics state: grey, line width, saved states and the transform.
  std::optional<bool> state_op(const std::string& word) {
    double v[2];
    if (word == "setgray") {
      if (!numbers(1, v)) return false;
      HPDF_Page_SetGrayFill(page, HPDF_REAL(v[0]));
      HPDF_Page_SetGrayStroke(page, HPDF_REAL(v[0]));
      return ok();
    }
    if (word == "setoverprint") {
      // Overprinting has no meaning on a grey page.
      if (!need(1)) return false;
      stack.pop_back();
      return true;
    }
    if (word == "setlinewidth") {
      if (!numbers(1, v)) return false;
      gs.line_width = v[0];
      return true;
    }
    if (word == "gsave") return gsave();
    if (word == "grestore") return grestore();
    if (word == "translate") {
      if (!numbers(2, v)) return false;
      gs.ctm = gs.ctm.pre(Matrix{1, 0, 0, 1, v[0], v[1]});
      return true;
    }
    if (word == "scale") {
      if (!numbers(2, v)) return false;
      gs.ctm = gs.ctm.pre(Matrix{v[0], 0, 0, v[1], 0, 0});
      return true;
    }
    return std::nullopt;
  }

  // The path and its painting.
  std::optional<bool> path_op(const std::string& word) {
    double v[5];
    if (word == "newpath") return new_path(), true;
    if (word == "moveto") return numbers(2, v) && (move_to(v[0], v[1]), true);
    if (word == "lineto") return numbers(2, v) && line_to(v[0], v[1]);
    if (word == "rlineto") return numbers(2, v) && relative_line_to(v[0], v[1]);
    if (word == "closepath") return close_path(), true;
    if (word == "arc") return numbers(5, v) && (arc(v[0], v[1], v[2], v[3], v[4]), true);
    if (word == "stroke") return stroke();
    if (word == "fill") return fill(false);
    if (word == "clip") return clip();
    if (word == "rectstroke") {
      if (!numbers(4, v)) return false;
      rect_path(v[0], v[1], v[0] + v[2], v[1] + v[3]);
      return stroke();
    }
    return std::nullopt;
  }

  bool relative_line_to(double dx, double dy) {
    if (!has_point) return fail(kPdfBadEps);
    // The current point back in user space (the transforms the body uses
    // are invertible; a degenerate one draws nothing).
    const Matrix& m = gs.ctm;
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0) return true;
    const double px = cur_x - m.e, py = cur_y - m.f;
    const double ux = (m.d * px - m.c * py) / det, uy = (-m.b * px + m.a * py) / det;
    return line_to(ux + dx, uy + dy);
  }

  // A new path of the rectangle with corners (x0, y0) and (x1, y1), closed.
  void rect_path(double x0, double y0, double x1, double y1) {
    new_path();
    move_to(x0, y0);
    line_to(x1, y0);
    line_to(x1, y1);
    line_to(x0, y1);
    close_path();
  }

  // The prolog's fonts and shows.
  std::optional<bool> text_op(const std::string& word) {
    if (word == "ZUZ0sf" || word == "ZUZ0vsf") return set_font(word == "ZUZ0vsf");
    if (word == "ZUZ0SF") {
      // Sets a font already found; the body never writes it alone.
      if (!need(2)) return false;
      stack.resize(stack.size() - 2);
      return true;
    }
    if (word == "ZUZ0sh" || word == "ZUZ0bsh" || word == "ZUZ0gsh") return show_op(word == "ZUZ0bsh", word == "ZUZ0gsh");
    return std::nullopt;
  }

  // The font by its PostScript name and size, scaled apart across and up.
  bool set_font(bool scaled) {
    double v[3];
    if (!need(scaled ? 4 : 2)) return false;
    const Name* name = std::get_if<Name>(&stack.back());
    if (!name) return fail(kPdfBadEps);
    const std::string ps = name->text;
    stack.pop_back();
    if (!numbers(scaled ? 3 : 1, v)) return false;
    return select_font(ps, v[0], scaled ? v[1] / 1000 : 1, scaled ? v[2] / 1000 : 1);
  }

  // A string, or an array of glyph names, shown at a point (twice, at two
  // points, for fake bold).
  bool show_op(bool twice, bool glyph_names) {
    double v[4];
    const size_t n = twice ? 5 : 3;
    if (!need(n)) return false;
    std::string bytes;
    const Value& what = stack[stack.size() - n];
    bool utf8 = false;
    if (glyph_names) {
      const NameArray* names = std::get_if<NameArray>(&what);
      if (!names) return fail(kPdfBadEps);
      // The names of the code page's characters are its bytes. A name
      // beyond it (a Cyrillic letter) is the character the font file maps
      // to that glyph, and the whole array is then shown as Unicode text;
      // a name without a character shows nothing, as in the EPS.
      std::string text;
      for (const std::string& g : names->names) {
        if (auto it = glyph_codes().find(g); it != glyph_codes().end()) {
          bytes += static_cast<char>(it->second);
          qv::append_utf8(text, static_cast<char32_t>(it->second < 128 ? it->second : Cp1252ToUnicode(it->second)));
        } else if (const unsigned u = code_point_of(g)) {
          qv::append_utf8(text, static_cast<char32_t>(u));
          utf8 = true;
        }
      }
      if (utf8) bytes = std::move(text);
    } else {
      const Str* s = std::get_if<Str>(&what);
      if (!s) return fail(kPdfBadEps);
      bytes = s->bytes;
    }
    if (!numbers(n - 1, v)) return false;
    stack.pop_back();
    if (!show(bytes, v[0], v[1], utf8)) return false;
    return !twice || show(bytes, v[2], v[3], utf8);
  }

  // The character a glyph name of the current font stands for (0: none).
  unsigned code_point_of(const std::string& glyph) {
    qv::FontLibrary* lib = qv::program_fonts();
    if (!lib) return 0;
    for (const auto& [name, file] : self.font_files_)
      if (name == gs.font) return lib->code_point_of_glyph(file, 0, glyph);
    return 0;
  }

  // The prolog's figures of straight lines: bars, slashes, angles and the
  // root signs.
  std::optional<bool> figure_op(const std::string& word) {
    double v[7];
    if (word == "ZUZ0line") {
      if (!numbers(4, v)) return false;
      rect_path(v[0], v[1], v[2], v[3]);
      // Filled and outlined with the thinnest line, so that a hairline bar
      // never vanishes.
      return fill(true);
    }
    if (word == "ZUZ0slash") return numbers(5, v) && stroke_polyline(v, 2, v[4]);
    if (word == "ZUZ0angle") return numbers(7, v) && stroke_polyline(v, 3, v[6]);
    if (word == "ZUZ0sqr" || word == "ZUZ0rsqr") return root_sign(word == "ZUZ0rsqr");
    return std::nullopt;
  }

  // Strokes the open line through `points` points (x, y pairs) with a
  // line `width` wide.
  bool stroke_polyline(const double* xy, int points, double width) {
    new_path();
    gs.line_width = width;
    move_to(xy[0], xy[1]);
    for (int i = 1; i < points; ++i) line_to(xy[2 * i], xy[2 * i + 1]);
    return stroke();
  }

  // The prolog's figures of arcs: circles, ellipses, ovals and rounded
  // rectangles, stroked or filled.
  std::optional<bool> curve_op(const std::string& word) {
    double v[7];
    if (word == "ZUZ0circle") {
      if (!numbers(4, v)) return false;
      new_path();
      gs.line_width = v[0];
      arc(v[1], v[2], v[3], 0, 360);
      close_path();
      return stroke();
    }
    if (word == "ZUZ0ellipse") {
      if (!numbers(5, v)) return false;
      gs.line_width = v[4];
      new_path();
      ellipse_arc(v[2], v[3], v[0], v[1], 0, 360);
      return stroke();
    }
    if (word == "ZUZ0ellipse2") {
      if (!numbers(6, v)) return false;
      ellipse_arc(v[0], v[1], v[2], v[3], v[4], v[5]);
      return true;
    }
    if (word == "ZUZ0oval") {
      if (!numbers(7, v)) return false;
      ellipse_arc(v[1], v[2], v[3], v[4], v[5], v[6]);
      gs.line_width = v[0];
      return stroke();
    }
    if (word == "ZUZ0ovalfill") {
      if (!numbers(6, v)) return false;
      new_path();
      ellipse_arc(v[0], v[1], v[2], v[3], v[4], v[5]);
      close_path();
      gs.line_width = 0;
      return fill(false);
    }
    if (word == "ZUZ0rrect" || word == "ZUZ0rRrect") {
      if (!numbers(7, v)) return false;
      rounded_rect(v[1], v[2], v[3], v[4], v[5], v[6], word == "ZUZ0rRrect");
      gs.line_width = v[0];
      return stroke();
    }
    if (word == "ZUZ0rrectfill" || word == "ZUZ0rRrectfill") {
      if (!numbers(6, v)) return false;
      rounded_rect(v[0], v[1], v[2], v[3], v[4], v[5], word == "ZUZ0rRrectfill");
      gs.line_width = 0;
      return fill(false);
    }
    return std::nullopt;
  }

  // --- The body's tokens.

  static bool delimiter(char c) { return std::strchr(" \t\r\n\f()<>[]{}/%", c) != nullptr || c == '\0'; }

  bool push(Value v) {
    if (stack.size() >= kMaxStack) return fail(kPdfBadEps);
    stack.push_back(std::move(v));
    return true;
  }

  // A string from after its "(" to its balancing ")".
  static bool read_string(std::string_view s, size_t& i, std::string& out) {
    int depth = 1;
    while (i < s.size()) {
      char c = s[i++];
      if (c == '\\') {
        if (i >= s.size()) return false;
        c = s[i++];
        if (c >= '0' && c <= '7') {
          int code = c - '0';
          for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) code = code * 8 + (s[i++] - '0');
          out += static_cast<char>(code & 0xFF);
        } else {
          switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case '\r': case '\n': break;
            default: out += c;
          }
        }
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return true;
      out += c;
    }
    return false;
  }

  bool body() {
    const std::string_view s = self.body_;
    size_t i = 0;
    while (i < s.size() && !stopped) {
      const char c = s[i];
      if (std::strchr(" \t\r\n\f", c) || c == '\0') {
        ++i;
      } else if (c == '%') {
        while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
      } else if (c == '(') {
        ++i;
        Str str;
        if (!read_string(s, i, str.bytes) || !push(std::move(str))) return fail(kPdfBadEps);
      } else if (c == '[') {
        ++i;
        NameArray a;
        for (;;) {
          while (i < s.size() && std::strchr(" \t\r\n\f", s[i])) ++i;
          if (i >= s.size()) return fail(kPdfBadEps);
          if (s[i] == ']') {
            ++i;
            break;
          }
          if (s[i] != '/' || a.names.size() >= kMaxArray) return fail(kPdfBadEps);
          const size_t start = ++i;
          while (i < s.size() && !delimiter(s[i])) ++i;
          a.names.emplace_back(s.substr(start, i - start));
        }
        if (!push(std::move(a))) return false;
      } else if (c == '/') {
        const size_t start = ++i;
        while (i < s.size() && !delimiter(s[i])) ++i;
        if (!push(Name{std::string(s.substr(start, i - start))})) return false;
      } else if (std::strchr(")<>]{}", c)) {
        return fail(kPdfBadEps);
      } else {
        const size_t start = i;
        while (i < s.size() && !delimiter(s[i])) ++i;
        const std::string word(s.substr(start, i - start));
        double number = 0;
        if (qv::parse_double_strict(word.c_str(), number) && std::isfinite(number)) {
          if (!push(number)) return false;
        } else if (word == "true" || word == "false") {
          if (!push(word == "true")) return false;
        } else if (!op(word)) {
          return false;
        }
      }
    }
    while (!saved.empty()) grestore();
    return ok();
  }

  bool run(std::string& out) {
    doc = HPDF_New(PdfErrorHandler, nullptr);
    if (!doc) return fail(kPdfLibraryError);
    bool done = false;
    if (g_pdf_error == kPdfOk) {
      self.fonts_.clear();
      page = HPDF_AddPage(doc);
      if (ok() && header() && body()) {
        if (HPDF_SaveToStream(doc) == HPDF_OK && ok()) {
          const HPDF_UINT32 size = HPDF_GetStreamSize(doc);
          out.resize(size);
          HPDF_UINT32 got = size;
          HPDF_ResetStream(doc);
          if (HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &got) != HPDF_OK &&
              got != size)
            fail(kPdfLibraryError);
          out.resize(got);
          done = ok();
        }
      }
    }
    // libharu frees the graphics states a page still holds only when they
    // are restored: a body that stopped inside a gsave would leak them.
    HPDF_ResetError(doc);
    while (!saved.empty()) {
      HPDF_Page_GRestore(page);
      saved.pop_back();
    }
    self.fonts_.clear();
    HPDF_Free(doc);
    doc = nullptr;
    return done && g_pdf_error == kPdfOk;
  }
};

cepsf_pdfconverter::cepsf_pdfconverter(std::string eps, std::string body)
    : eps_(std::move(eps)), body_(std::move(body)) {
  g_pdf_error = kPdfOk;
  g_library = {};
}

cepsf_pdfconverter::~cepsf_pdfconverter() = default;

std::string cepsf_pdfconverter::FindPdfFontName(const std::string& ps_name) const {
  for (const auto& [ps, name] : fonts_)
    if (ps == ps_name) return name;
  return "";
}

bool cepsf_pdfconverter::LoadPdfFont(const std::string& ps_name) {
  if (!impl_ || !impl_->doc) return false;
  std::string working = ps_name;
  bool first_tried = false, second_tried = false;
  std::string folder = own_fonts_.empty() ? qv::bundled_font_dir() : own_fonts_;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  for (;;) {
    std::string file;
    if (working.compare(0, 2, "QV") == 0) {
      if (file_exists(folder + working + ".ttf")) file = folder + working + ".ttf";
    } else if (qv::FontLibrary* lib = qv::program_fonts()) {
      // The installed fonts by their exact PostScript name; libharu embeds
      // TrueType outlines only.
      for (const auto& f : lib->font_files())
        if (f.truetype && f.index == 0 && f.postscript == working) {
          file = f.file;
          break;
        }
    }
    if (!file.empty()) {
      const char* name = load_truetype(impl_->doc, file);
      if (g_pdf_error != kPdfOk || !name) return false;
      fonts_.emplace_back(ps_name, name);
      font_files_.emplace_back(name, file);
      return true;
    }
    if (!first_tried) {
      first_tried = true;
      size_t at = std::string::npos;
      std::string word;
      for (const char* w : {"Regular", "Roman", "Bold", "Italic"})
        if ((at = working.find(w)) != std::string::npos) {
          word = w;
          break;
        }
      if (at == std::string::npos) return false;
      if (at > 0 && working[at - 1] == '-') working.erase(at - 1, 1);
      else working.insert(at, "-");
      continue;
    }
    if (!second_tried) {
      second_tried = true;
      size_t at = working.find("Regular");
      if (at == std::string::npos) at = working.find("Roman");
      if (at == std::string::npos) return false;
      if (at > 0 && working[at - 1] == '-') --at;
      working.resize(at);
      if (working.empty()) return false;
      continue;
    }
    return false;
  }
}

bool cepsf_pdfconverter::ConvertEpsToPdfBytes(std::string& out) {
  out.clear();
  g_pdf_error = kPdfOk;
  g_library = {};
  g_write_failure.clear();
  g_page_width = g_page_height = 0;
  std::string block;
  if (!ExtractEpsDataBlock(eps_, block)) {
    g_pdf_error = kPdfBadEps;
    return false;
  }
  Impl impl(*this);
  impl_ = &impl;
  std::string pdf;
  const bool ok = impl.run(pdf);
  impl_ = nullptr;
  if (!ok) {
    if (g_pdf_error == kPdfOk) g_pdf_error = kPdfBadEps;
    return false;
  }
  // The block follows the PDF's last line; strict readers look for the
  // cross-reference offset and the end mark in the last kilobyte, so both
  // are repeated behind it.
  static const std::string kStartXref = "startxref";
  const size_t at = pdf.rfind(kStartXref);
  std::string offset;
  if (at != std::string::npos) {
    size_t p = at + kStartXref.size();
    while (p < pdf.size() && (pdf[p] == '\r' || pdf[p] == '\n' || pdf[p] == ' ')) ++p;
    while (p < pdf.size() && pdf[p] >= '0' && pdf[p] <= '9') offset += pdf[p++];
  }
  out = std::move(pdf);
  out += block;
  if (!offset.empty()) out += "\nstartxref\n" + offset + "\n%%EOF\n";
  return true;
}

bool cepsf_pdfconverter::ConvertEpsToPdf(const std::string& path) {
  std::string bytes;
  if (!ConvertEpsToPdfBytes(bytes)) return false;
  std::string error;
  if (!qv::write_file_replacing(path, bytes, error)) {
    g_pdf_error = kPdfSystemError;
    g_write_failure = error;
    return false;
  }
  return true;
}

bool WritePdfEps(ceqn* doc, std::string& eps, std::string& body, PdfPageFrame& frame) {
  const int mode = GetEpsColorMode();
  SetEpsColorMode(1);
  const bool ok = WriteEps(doc, eps, body);
  SetEpsColorMode(mode);
  if (!ok) return false;
  const EpsContext& ctx = eps_context();
  frame = {ctx.frame[0], ctx.frame[1], ctx.frame[2], ctx.frame[3]};
  return true;
}

bool WritePdfEquation(ceqn* doc, std::string& pdf, std::string* why) {
  std::string eps, body;
  PdfPageFrame frame;
  if (!WritePdfEps(doc, eps, body, frame)) {
    if (why) *why = "Postscript or EPS of this equation could not be generated.";
    g_pdf_error = kPdfBadEps;
    g_library = {};
    return false;
  }
  cepsf_pdfconverter converter(std::move(eps), std::move(body));
  converter.SetPageFrame(frame);
  if (!converter.ConvertEpsToPdfBytes(pdf)) {
    if (why) *why = qv::format("Error No.= %s\n%s", PdfFailureNumber().c_str(), PdfFailureText().c_str());
    return false;
  }
  return true;
}

bool ExportPdfFile(ceqn* doc, const std::string& path, std::string* why) {
  std::string pdf;
  if (!WritePdfEquation(doc, pdf, why)) return false;
  std::string error;
  if (!qv::write_file_replacing(path, pdf, error)) {
    g_pdf_error = kPdfSystemError;
    g_library = {};
    g_write_failure = error;
    if (why) *why = error;
    return false;
  }
  return true;
}
