// The PDF writer: the EPS writer's text replayed through libharu into a
// one-page PDF with the fonts embedded, followed by the equation's block so
// that opening the PDF restores the editable equation.
//
// The header's comments give the page (from "%%Dimensions:"), the document
// information and the fonts; the body is read as the small PostScript
// language the EPS writer and its prolog procedures speak: numbers, names,
// strings and name arrays on an operand stack, the path operators, the
// graphics state, and each prolog procedure with the figure it draws.
// Paths are kept in page coordinates and painted at their stroke, fill or
// clip, so that the state operators between path steps (PostScript allows
// them there) never fall inside a PDF path object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ceqn;

// The PDF error codes.
enum PdfError : int {
  kPdfOk = 0,
  kPdfLibraryError = 1,
  kPdfBadEps = 2,
  kPdfFontNotFound = 3,
  kPdfSystemError = 4,
  kPdfNoFontKey = 5,
  kPdfInvalidFont = 6,
  kPdfNoEmbedding = 7,
};

// The process-wide error code of the last conversion.
int PdfErrorCode();
// The PDF library's own error number and detail behind code 1 (the first it
// raised in the last conversion; 0 when it raised none).
struct PdfLibraryFault {
  unsigned long number = 0, detail = 0;
};
PdfLibraryFault PdfLibraryError();
// The whole reason of the last failure for a message, in words: the text
// of the code, for the library's errors what it refused ("The PDF library
// could not make the file: invalid object."), for a file that could not be
// written the system's reason ("The file could not be written: Permission
// denied.").
std::string PdfFailureText();
// What the user can do something about, where the number says little: for
// a page larger than the library takes, "The picture would be too large:"
// with its size (as the pictures say); else empty.
std::string PdfFailureReason();
// The number behind a failure, for the developer who looks into it: the
// library's own number for its errors, else the code. Messages leave it
// out.
std::string PdfFailureNumber();
// The text of the current code (a null buffer gives null).
const char* PdfErrorText(std::string* buffer);
const char* PdfErrorMessage(int code);

// The page of an equation in points, in the body's coordinates (y down):
// the union of its box, its ink and its nudged nodes. Without one the page
// is the header's "%%Dimensions:" box.
struct PdfPageFrame {
  double left = 0, top = 0, right = 0, bottom = 0;
};

class cepsf_pdfconverter {
 public:
  cepsf_pdfconverter(std::string eps, std::string body);
  ~cepsf_pdfconverter();
  cepsf_pdfconverter(const cepsf_pdfconverter&) = delete;
  cepsf_pdfconverter& operator=(const cepsf_pdfconverter&) = delete;

  // The folder of the program's own fonts (the bundled fonts unless set).
  void SetFontFolder(const std::string& folder) { own_fonts_ = folder; }
  void SetPageFrame(const PdfPageFrame& frame) {
    frame_ = frame;
    has_frame_ = true;
  }

  // Writes the PDF and the block into `path` through a temporary file: a
  // failure leaves an existing file whole and makes none.
  bool ConvertEpsToPdf(const std::string& path);
  // The same bytes in memory.
  bool ConvertEpsToPdfBytes(std::string& out);

  // The libharu font name of a PostScript name ("" when not loaded).
  std::string FindPdfFontName(const std::string& ps_name) const;
  // Finds, loads and records a font; true when it was loaded.
  bool LoadPdfFont(const std::string& ps_name);

  struct Impl;

 private:
  std::string eps_, body_;
  std::string own_fonts_;
  PdfPageFrame frame_;
  bool has_frame_ = false;
  std::vector<std::pair<std::string, std::string>> fonts_;
  // The file each loaded font came from, by its libharu name: what a glyph
  // name of the EPS text stands for is read there.
  std::vector<std::pair<std::string, std::string>> font_files_;
  Impl* impl_ = nullptr;
  friend struct Impl;
};

// A TrueType face the PDF library can embed whatever subset it writes: the
// face with a "prep" table added when it has none (or an empty one). False
// when the face needs no change or is no single TrueType face.
bool PdfEmbeddableTrueType(std::string_view font, std::string& out);

// The embedded block of an EPS text: from "%%QVFDataBegin" to the end of
// the first "%%QVFDataEnd" behind it; false when either is missing.
bool ExtractEpsDataBlock(const std::string& eps, std::string& block);

// The PDF of a document as its save writes it: grey colours, the EPS
// writer's text, the replay, the block. `why` gets the error text.
bool WritePdfEquation(ceqn* doc, std::string& pdf, std::string* why = nullptr);
bool ExportPdfFile(ceqn* doc, const std::string& path, std::string* why = nullptr);
// The three stages alone, for the benchmark: the EPS text, the replay
// into a PDF in memory.
bool WritePdfEps(ceqn* doc, std::string& eps, std::string& body, PdfPageFrame& frame);
