// The program's fonts: face resolution through fontconfig, measuring with
// FreeType, and the glyph outlines the canvas draws.
//
// A face name (program code page, as a font description carries it) plus
// weight and italic resolve to a font file: first among the bundled fonts of
// resources/fonts (with the aliases of its "fonts.conf", which map the
// classic text faces to metric-compatible ones), then, when the library was
// set up with the system's fonts, among those. A face found nowhere falls
// back to a standard face by the description's family bits and is reported
// once to the missing-font list. A bold or italic style the face lacks is
// synthesised (outline emboldening, slant).
//
// Measuring follows the display device context's rules for outline fonts,
// computed from the unhinted outlines in font units so that every figure is
// the same on every machine:
//   - height < 0: the em is |height| pixels; height > 0: the cell (Windows
//     ascent + descent) is height pixels; width != 0 scales horizontally so
//     that the average character width is `width`;
//   - ascent and descent are the OS/2 Windows ascent and descent scaled and
//     rounded; internal leading = height - em; external leading from the
//     horizontal header's line gap;
//   - a glyph's black box is its exact outline box scaled and rounded
//     outwards, its origin the box's left and top, its cell increment the
//     scaled advance rounded; a glyph without outline is a 1 × 1 box at
//     height 0; a code the font doesn't map measures as the default glyph.
// Results are cached by (face, style, pixel size, code).
#pragma once

#include "platform/fontmetrics.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace qv {

// A glyph as drawn at a whole-pixel pen position: a grey mask (a cairo A8
// surface: 0 no ink, 255 full ink) whose top left lies (left, top) pixels
// from the pen on the baseline, y downwards.
struct GlyphMask {
  cairo_surface_t* surface = nullptr;
  int left = 0, top = 0;
};

// A glyph outline in device pixels from the pen position on the baseline,
// y upwards; filled with the non-zero rule.
struct GlyphPath {
  struct Op {
    enum Kind { Move, Line, Cubic, Close } kind = Move;
    double x = 0, y = 0;                   // end point
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Cubic: control points
  };
  std::vector<Op> ops;

  // The box of every point, control points included, in the outline's own
  // units (y up); false for an outline of no points.
  bool bounds(double& x0, double& y0, double& x1, double& y1) const;
  // Appends the outline to cr's path with its origin at (pen, baseline),
  // y turned down as the device's.
  void append_to(cairo_t* cr, double pen, double baseline) const;
};

enum class FontSources {
  Bundled,           // only resources/fonts: tests and tools
  BundledAndSystem,  // the program: bundled fonts first, then the system's
};

class FontLibrary : public FontMeasurer {
 public:
  // Sets up fontconfig over the fonts in `font_dir` and its "fonts.conf";
  // null (and a message in `error`) when nothing usable is there.
  static std::unique_ptr<FontLibrary> create(const std::string& font_dir, FontSources sources,
                                             std::string* error = nullptr);
  ~FontLibrary() override;

  bool text_metrics(const LogFont& font, TextMetrics& out) override;
  bool glyph_metrics(const LogFont& font, unsigned code, GlyphMetrics& out) override;
  // The outline that glyph_metrics measured, at the font's size and style.
  bool glyph_outline(const LogFont& font, unsigned code, GlyphPath& out);
  // The outline's mask, smoothed or with hard edges, made once and kept with
  // the measurements: text is drawn by blending masks rather than by
  // filling outlines again. Null when there is no outline or the glyph is
  // too large to keep (the caller fills the outline); a mask without a
  // surface is a glyph without ink.
  const GlyphMask* glyph_mask(const LogFont& font, unsigned code, bool smooth);
  // Whether the font that draws `font` maps `code` to a glyph of its own.
  bool has_glyph(const LogFont& font, unsigned code);
  // The name of that glyph as the font file gives it (PostScript's glyph
  // name, which glyphshow takes), "uniXXXX" (or "uXXXXX") by the code
  // point for a face without names; empty when the font has no glyph for
  // `code`.
  std::string glyph_name(const LogFont& font, unsigned code);
  // The character the glyph of that name in a font file (and face index)
  // stands for, by the file's character map; 0 when no character maps to
  // it. The file's names are read once.
  unsigned code_point_of_glyph(const std::string& file, int index, const std::string& name);

  struct Resolution {
    bool found = false;  // the face itself (or its alias) exists
    std::string family;  // family of the file used (UTF-8)
    std::string file;
    int index = 0;  // the face's index in a collection file
    bool synthetic_bold = false, synthetic_italic = false;
  };
  // How a face and style resolve; a missing face gives its fallback, found false.
  Resolution resolve(const LogFont& font);

  // The font files the library's configurations know, each face once,
  // ordered by path and face index, with the PostScript name and format
  // fontconfig gives them.
  struct FontFile {
    std::string file;
    int index = 0;
    std::string postscript;
    bool truetype = false;  // TrueType outlines (a 'glyf' table)
  };
  std::vector<FontFile> font_files();

  // The family names of the installed fonts in the program code page, sorted
  // without regard to ASCII case, with the alias faces the bundled
  // configuration provides.
  std::vector<std::string> families();

  // What outlines a family's faces carry, as the font box shows it:
  // TrueType or CFF outlines, other scalable outlines (Type 1 and the like),
  // or bitmaps only. A family with faces of several formats takes the first
  // of these it has.
  enum class Kind { TrueType, Scalable, Bitmap };
  // The kind of every family families() lists, by the same names.
  std::map<std::string, Kind> family_kinds();
  // Both from one listing: the families, and their kinds into `kinds` when
  // it is not null.
  std::vector<std::string> families_and_kinds(std::map<std::string, Kind>* kinds);
  // True when families() lists `name` (program code page) as the name of
  // an installed family, asked of the configurations for that family alone.
  // False is no answer for the alias faces: families() says whether those
  // are there.
  bool lists_family(const std::string& name);

  // Forgets every cached measurement (faces stay open).
  void clear_cache();

  // How many times a family was matched against a font configuration: a
  // count to check that a face is looked up once, not once per size.
  int matches_made() const;

  struct Impl;

 private:
  explicit FontLibrary(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The Unicode character a character code of the equation stands for (a
// byte of the code page, a double-byte character, or a code beyond the
// page), as the fonts are asked for it; 0 when it stands for none.
unsigned unicode_of_code(unsigned code);

// The folder of the bundled fonts (resources/fonts of the source tree).
std::string bundled_font_dir();

// Sets up the program's font library over `font_dir` (the bundled folder when
// empty) and installs it as the measuring context. Replaces an earlier one.
bool install_program_fonts(FontSources sources = FontSources::BundledAndSystem, const std::string& font_dir = "");
// Removes the library; measuring then fails again.
void uninstall_program_fonts();
// Starts reading the system's font configuration (every configuration file
// and font cache of the system, a few milliseconds) on a thread of its own,
// so that a program can do other start-up work meanwhile; the font library
// waits for it before it uses that configuration.
void start_reading_system_fonts();
// The installed library, or null.
FontLibrary* program_fonts();

}  // namespace qv

// The installed-font list of the shell: filled from the program's font
// library (false when there is none), by the first question when nothing
// filled it before; IsFontAvailable compares names exactly, byte for byte,
// and remembers the names it found. A family the font library finds by
// that name needs no list: only the other names (the alias faces, and
// names of no installed family) have IsFontAvailable fill it.
bool LoadInstalledFontFamilies();
// Whether the list has been filled in this process.
bool InstalledFontsListed();
bool IsFontAvailable(const char* face);
bool IsFontAvailable(const std::string& face);
const std::vector<std::string>& InstalledFontFamilies();
// The kinds of the installed families, from the same listing.
const std::map<std::string, qv::FontLibrary::Kind>& InstalledFontKinds();
