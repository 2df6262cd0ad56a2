// Drawing an equation into a picture at a rate of its own, for exports and
// copies: a metafile (EMF records, with the compressed equation in a GDI
// comment) or a bitmap (the equation over the document's background colour,
// in white margins).
//
// The document's view rate and its Show Controls and Show Empty Slots
// switches are changed for the drawing (no editing guides appear in a
// picture) and restored before a renderer returns, also on failure.
// Pictures are measured against a fixed 96-dpi reference device
// (qv::kReferenceDevice), so a picture is the same on every machine.
#pragma once

#include "core/cunit.h"
#include "platform/metafile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ceq;
class ceqn;
class ceqn_editor_state;
namespace qv {
class ImageCanvas;
}

// The document's rate and display switches for the time of one drawing
// for paper or a picture: the switches and the guide flag are cleared so
// that no editing guides appear (the marks of spaces, struts and fills
// among them), and all of it comes back when the scope ends, followed by
// the layout `after` asks for: none; the whole tree flagged and laid out
// again; or laid out again where memory allows, else left flagged for the
// next layout (for a scope that may end while a failure unwinds).
class DrawingScope {
 public:
  enum class Relayout { kNone, kFull, kFullOrFlag };
  DrawingScope(ceqn_editor_state* doc, int rate, Relayout after);
  ~DrawingScope();
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;

 private:
  ceqn_editor_state* doc_;
  int32_t rate_;
  uint8_t controls_, slots_, guide_;
  Relayout after_;
};

// The rates (per cent of the view's 100 % size) of copies ("CopyRate",
// default 100) and of image exports ("ExportRate", default 200), read from
// the settings at each call.
int GetCopyRate();
int GetExportRate();

// The export margins (layout parameters 57 to 60) in pixels at a rate:
// each converted into `unit` (2: points) at font size 0, truncated, scaled
// by rate / 100 and truncated again. All 0 without a document.
struct ExportMargins {
  int32_t left = 0, right = 0, top = 0, bottom = 0;
};
ExportMargins ComputeExportMargins(ceqn* doc, int unit, int rate);

// The equation as an enhanced metafile of (width + margins) x (height +
// margins) pixels, its frame in 0.01 mm of the reference device, ending
// with the comment "Quillvane", the 32-bit length N and the N bytes of the
// document's compressed QVF text. Written to `file` too when one is given
// (through a temporary file). Null, with a reason in `error`, on failure.
std::unique_ptr<qv::EnhMetafile> RenderEquationToMetafile(ceqn_editor_state* editor, int rate,
                                                          const std::string* file = nullptr,
                                                          std::string* error = nullptr);

// The subtree of `root` drawn at the rate into a new bitmap: the equation
// over the document's background colour (white without one), in white
// margins. The node stays laid out at the rendering rate. False, with the
// reason in `error`, when there is no document or the picture would be
// larger than the program draws.
bool RenderEquationToBitmap(std::unique_ptr<qv::ImageCanvas>& bitmap, ceqn_editor_state* doc, ceq* root, int rate,
                            std::string* error = nullptr);

// Why a picture of `width` x `height` pixels at `rate` per cent is not
// made: its size and the largest the program makes.
std::string PictureTooLargeText(int64_t width, int64_t height, int rate);

// A nudge moves a part by nudge x rate / 3200 device units, and at 100 % a
// device unit is a point.
constexpr int64_t kNudgeUnitsPerPoint = 32;
// The farthest a picture draws a part from its place, in nudge units: the
// bound of every length a setting gives.
constexpr int64_t kMaxPictureNudge = static_cast<int64_t>(kMaxSettingPoints) * kNudgeUnitsPerPoint;
// Why no picture of the subtree of `root` is made, or empty when one may
// be: a node or accent in it is nudged farther than kMaxPictureNudge. A
// nudge read from a file may take a part millions of points away, past
// what the writers' coordinates hold (SVG, EPS and PDF drew it far off
// their page): every picture format, and the copy's pictures, refuse it
// alike, before any other check.
std::string FarNudgeText(const ceq* root);

// The document's QVF text compressed as a blob; false when it cannot be
// written or compressed.
bool MakeEquationBlob(ceqn* doc, std::vector<uint8_t>& blob);
// The embedded-equation block of the document: "QVF." + 6-bit code of the
// blob + ".qvf".
bool MakeEmbeddedBlock(ceqn* doc, std::string& block);
// The QVF text of a compressed blob, or of a block or bare code found in a
// file; false when it does not decode and unpack, or when it holds more
// than a read takes (`too_large`, when given, then set: the unpacking
// stopped soon after the limit).
bool UnpackEquationBlob(const void* blob, size_t length, std::string& qvf, bool* too_large = nullptr);
bool UnpackEmbeddedBlock(std::string_view block, std::string& qvf, bool* too_large = nullptr);

// The signature of the program's metafile comment.
constexpr const char* kMetafileSignature = "Quillvane";

// A character of the equation that the font which sets it has no glyph
// for: the pictures show it as an empty box or leave it out.
struct MissingGlyph {
  unsigned unicode = 0;
  std::string face;  // program code page
};
// Every such character of the document's equation once, in the order
// they first stand in it (none without a font library).
std::vector<MissingGlyph> CharactersWithoutGlyph(const ceqn* doc);
// Whether the document's equation holds such a character, looking only at
// the nodes laid out since the last look (every node the first time): what
// it finds stays on the nodes (ceq::glyph_look) for the next look. Asks
// the fonts about the characters an edit added or changed, and costs
// nothing more when the equation was not laid out since. False without a
// font library.
bool LookForCharactersWithoutGlyph(const ceqn* doc);
// The sentence that names them, by their code points and the fonts that
// lack them (the first few, then how many more).
std::string MissingGlyphsText(const std::vector<MissingGlyph>& missing);
