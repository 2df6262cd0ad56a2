/*
 * Paints the About picture onto a fresh in-memory canvas: paper and bands, then the titles, a
 * sample equation and last the version lines. The equation goes from LaTeX to QVF text, into a
 * temporary document and out as a bitmap. If a step on that path fails, its space stays bare and
 * the rest is still drawn; only a canvas that cannot be made gives null.
 */
#include "document/about.h"

#include "convert/readers/latex/latexconvert.h"
#include "convert/model/mloptions.h"
#include "document/doc.h"
#include "document/render.h"
#include "document/updatecheck.h"

#include <cstdio>

namespace qv {
namespace {

constexpr COLORREF kPaper = RGB(0xE9, 0xE9, 0xD3);
constexpr COLORREF kBand = RGB(0x2E, 0x4A, 0x6B);
constexpr COLORREF kInk = RGB(0x20, 0x20, 0x20);
constexpr int kBandHeight = 96;
constexpr int kFootHeight = 12;
constexpr int kTitlePixels = 44;
constexpr int kSubtitlePixels = 20;
constexpr int kVersionPixels = 11;  // 8 points at 96 dots per inch
constexpr int kEquationRate = 260;
constexpr int kEquationTop = 130;
constexpr int kEquationBottom = 290;
constexpr const char* kShowcase = "x=\\frac{-b\\pm\\sqrt{b^2-4ac}}{2a}";

// Puts the previous font back after the string, but the text colour stays changed, so each call
// passes its own. The negative height follows the GDI convention: character height, not cell
// height.
void text(Canvas& dc, int x, int y, int pixels, int weight, const char* face, COLORREF color,
          const std::string& s) {
  LogFont f;
  f.height = -pixels;
  f.weight = weight;
  f.face = face;
  const LogFont old = dc.SelectFont(f);
  dc.SetTextColor(color);
  dc.TextOut(x, y, s);
  dc.SelectFont(old);
}

}  // namespace

std::string AboutVersionLine() {
  char buf[128];
  std::snprintf(buf, sizeof buf, "Version No. : %s  (%s-r%d)", "Quillvane Sorrel v8.32", kOwnVersionText, kOwnBuild);
  return buf;
}

std::string AboutBuildLine() { return std::string("Build Date : ") + kOwnReleaseText; }

std::unique_ptr<ImageCanvas> DrawAboutPicture() {
  auto pic = std::make_unique<ImageCanvas>(kAboutWidth, kAboutHeight);
  if (!pic->ok()) return nullptr;
  ImageCanvas& dc = *pic;
  dc.FillRect({0, 0, kAboutWidth, kAboutHeight}, Brush{BS_SOLID, kPaper});
  dc.FillRect({0, 0, kAboutWidth, kBandHeight}, Brush{BS_SOLID, kBand});
  dc.FillRect({0, kAboutHeight - kFootHeight, kAboutWidth, kAboutHeight}, Brush{BS_SOLID, kBand});
  // Keeps the letters from painting a background box over the band.
  dc.SetBkMode(TRANSPARENT);
  text(dc, 24, 16, kTitlePixels, 700, "Times New Roman", RGB(255, 255, 255), "Quillvane");
  text(dc, 28, 66, kSubtitlePixels, 400, "Arial", RGB(0xDD, 0xE6, 0xF0), "Equation Editor");
  // An equation set by the program itself, centred between the band and
  // the version lines.
  std::string qvf, plain;
  bool is_plain = false;
  CMlImportOptions options;
  if (ConvertLatexToQvf(kShowcase, &qvf, &options, &is_plain, &plain) && !is_plain) {
    CQuillvaneDoc doc;
    std::unique_ptr<ImageCanvas> eq;
    // An equation wider than the picture or taller than 160 pixels (290 - 130) is left out, as it
    // would run into the band or the version lines.
    if (doc.LoadQvfStream(qvf.data(), qvf.size()) && RenderEquationToBitmap(eq, &doc, doc.root, kEquationRate) &&
        eq->width() <= kAboutWidth && eq->height() <= kEquationBottom - kEquationTop) {
      const int x = (kAboutWidth - eq->width()) / 2;
      // A 100-pixel-high equation starts at 130 + (160 - 100) / 2 = 160.
      const int y = kEquationTop + (kEquationBottom - kEquationTop - eq->height()) / 2;
      // The rendering's white becomes the paper: white AND paper = paper.
      ImageCanvas tinted(eq->width(), eq->height());
      tinted.FillRect({0, 0, eq->width(), eq->height()}, Brush{BS_SOLID, kPaper});
      // Black ink survives the AND, since 0 AND paper = 0.
      tinted.BitBlt(0, 0, eq->width(), eq->height(), eq.get(), 0, 0, SRCAND);
      dc.BitBlt(x, y, eq->width(), eq->height(), &tinted, 0, 0, SRCCOPY);
    }
  }
  dc.SetBkColor(RGB(0xE9, 0xE9, 0xD3));
  text(dc, kAboutVersionRect.left, kAboutVersionRect.top, kVersionPixels, 400, "Arial", kInk, AboutVersionLine());
  text(dc, kAboutBuildRect.left, kAboutBuildRect.top, kVersionPixels, 400, "Arial", kInk, AboutBuildLine());
  return pic;
}

}  // namespace qv
