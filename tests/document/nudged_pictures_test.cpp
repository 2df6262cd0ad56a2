// Pictures of an equation with a nudged part: the document's nudge command
// moves a letter of "ab" ten points left, right, up or down, past the edge
// of the line's box, and every picture holds it. The raster exports (PNG,
// BMP, GIF, JPEG), the metafile and the clipboard's bitmap, PNG and
// metafile are as large as the SVG's frame (box, ink and nudged parts, plus
// the margins) at their rate; the EPS header's size agrees with its own
// bounding box, and the PDF's page, as poppler reads it, with that size.
// The pictures stay in test-artifacts/document.
#include "core/ceq.h"
#include "core/spacings.h"
#include "document/clipwriter.h"
#include "document/commands.h"
#include "document/filetypes.h"
#include "document/render.h"
#include "export/eps.h"
#include "document_helpers.h"
#include "pictures_helpers.h"
#include "platform/appsettings.h"
#include "platform/clipboard.h"
#include "platform/imagecanvas.h"
#include "platform/impexp.h"
#include "platform/metafile.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace dt {
namespace {

using pt::read_all;

struct Size {
  int w = 0, h = 0;
};

uint32_t be32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
int le16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
int32_t le32(const std::string& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The pixel size a picture file states: PNG's header chunk, BMP's info
// header, GIF's logical screen, JPEG's frame header.
Size picture_size(const std::string& b) {
  if (b.size() > 24 && b.compare(1, 3, "PNG") == 0) return {int(be32(b, 16)), int(be32(b, 20))};
  if (b.size() > 26 && b.compare(0, 2, "BM") == 0) return {le32(b, 18), std::abs(le32(b, 22))};
  if (b.size() > 10 && b.compare(0, 3, "GIF") == 0) return {le16(b, 6), le16(b, 8)};
  for (size_t i = 2; i + 9 < b.size();) {
    if (static_cast<unsigned char>(b[i]) != 0xFF) return {};
    const unsigned marker = static_cast<unsigned char>(b[i + 1]);
    const size_t length = static_cast<unsigned char>(b[i + 2]) << 8 | static_cast<unsigned char>(b[i + 3]);
    if (marker >= 0xC0 && marker <= 0xC2)
      return {static_cast<unsigned char>(b[i + 7]) << 8 | static_cast<unsigned char>(b[i + 8]),
              static_cast<unsigned char>(b[i + 5]) << 8 | static_cast<unsigned char>(b[i + 6])};
    i += 2 + length;
  }
  return {};
}

// The numbers after `key` in a text, up to the line's end.
std::vector<double> numbers_after(const std::string& text, const std::string& key) {
  std::vector<double> out;
  const size_t at = text.find(key);
  if (at == std::string::npos) return out;
  const size_t end = text.find_first_of("\r\n\"", at + key.size());
  const std::string line = text.substr(at + key.size(), end - at - key.size());
  static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  for (std::sregex_iterator it(line.begin(), line.end(), number), stop; it != stop; ++it)
    out.push_back(qv::parse_double(it->str().c_str()));
  return out;
}

// The runs of inked columns (or rows) of a picture: where its glyphs stand
// along one axis, first and last pixel of each.
std::vector<std::pair<int, int>> ink_runs(const qv::ImageCanvas& c, bool columns) {
  const int along = columns ? c.width() : c.height(), across = columns ? c.height() : c.width();
  std::vector<std::pair<int, int>> runs;
  for (int i = 0; i < along; ++i) {
    bool ink = false;
    for (int j = 0; j < across && !ink; ++j) {
      const COLORREF p = columns ? c.GetPixel(i, j) : c.GetPixel(j, i);
      ink = GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 128;
    }
    if (!ink) continue;
    if (runs.empty() || i > runs.back().second + 1) runs.push_back({i, i});
    runs.back().second = i;
  }
  return runs;
}

// The moves of "ab": b right or down, a left or up, ten points each way (a
// step is a pixel of the view: 40 reach the bound of a nudge).
struct Move {
  const char* name;
  const char* select;  // the letter to move
  int command;
  bool horizontal;
};
constexpr Move kMoves[] = {
    {"right", "<S-LEFT>", qv::ID_NUDGE_RIGHT, true},
    {"left", "<HOME><S-RIGHT>", qv::ID_NUDGE_LEFT, true},
    {"down", "<S-LEFT>", qv::ID_NUDGE_DOWN, false},
    {"up", "<HOME><S-RIGHT>", qv::ID_NUDGE_UP, false},
};
constexpr int kSteps = 40;

class NudgedPictures : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    qv::set_clipboard(&board);
    install_clipboard_writer();
    saved_options = qv::impexp_options().GetOptionValues();
    ImpExpOptionValues v;
    CImportExportOptions::GetDefaults(v);
    // The bounding box of the whole picture (box, ink and nudged parts), as
    // the SVG's frame: its size is then the header's size and the margins.
    v.EPSUseMinBoundingBox = 0;
    qv::impexp_options().SetOptionValues(v);
  }
  void TearDown() override {
    qv::impexp_options().SetOptionValues(saved_options);
    qv::set_clipboard(nullptr);
    DocTest::TearDown();
  }
  double margin_points(int index) { return doc->get_spacing(index).convert(kUnitPoint, 100); }

  qv::RecordingClipboard board;
  ImpExpOptionValues saved_options;
};

TEST_F(NudgedPictures, EveryPictureHoldsAPartNudgedPastAnyEdge) {
  constexpr double kSvgPad = 6.0 / 32;  // the frame's 3/32 pt on each side
  for (const Move& c : kMoves) {
    SCOPED_TRACE(c.name);
    new_document();
    press("ab");
    const std::string base = tmp + "/ab-" + c.name;
    // The SVG's frame, in points: the reference for every picture's size.
    auto svg_frame = [&](const std::string& path) {
      EXPECT_TRUE(doc->ExportSvg(path));
      const std::vector<double> vb = numbers_after(read_all(path), "viewBox=\"");
      return vb.size() == 4 ? std::make_pair(vb[2] - kSvgPad, vb[3] - kSvgPad) : std::make_pair(0.0, 0.0);
    };
    const auto [line_w, line_h] = svg_frame(tmp + "/ab.svg");
    press(c.select);
    ASSERT_TRUE(doc->block_mode);
    for (int i = 0; i < kSteps; ++i) router.run(c.command);
    const auto [frame_w, frame_h] = svg_frame(base + ".svg");
    // The letter moved ten points past the line's edge.
    EXPECT_NEAR(c.horizontal ? frame_w - line_w : frame_h - line_h, 10, 1) << line_w << " x " << line_h;

    // A raster picture is the frame at its rate, to the rounding of a
    // layout at that rate (a pixel or two).
    auto expect_frame = [&, frame_w = frame_w, frame_h = frame_h](Size s, int rate, const std::string& what) {
      EXPECT_NEAR(s.w, frame_w * rate / 100, 3) << what;
      EXPECT_NEAR(s.h, frame_h * rate / 100, 3) << what;
    };
    const int rate = GetExportRate();
    for (const char* ext : {"png", "bmp", "gif", "jpg"}) {
      std::string path = base + "." + ext;
      ASSERT_TRUE(doc->SaveByType(qv::save_type_from_path(path), path)) << ext;
      expect_frame(picture_size(read_all(path)), rate, ext);
    }
    ASSERT_TRUE(doc->ExportMetafile(base + ".emf"));
    const std::string emf_bytes = read_all(base + ".emf");
    auto emf = qv::EnhMetafile::FromBytes(std::vector<uint8_t>(emf_bytes.begin(), emf_bytes.end()));
    ASSERT_TRUE(emf);
    expect_frame({emf->bounds().right + 1, emf->bounds().bottom + 1}, rate, "metafile");

    // The bitmap the raster exports write shows both letters apart along
    // the nudge, the moved one whole: no ink in the margins.
    std::unique_ptr<qv::ImageCanvas> bitmap;
    ASSERT_TRUE(doc->RenderExportBitmap(bitmap));
    const ExportMargins m = ComputeExportMargins(doc.get(), kUnitPoint, rate);
    const auto runs = ink_runs(*bitmap, c.horizontal);
    ASSERT_EQ(runs.size(), 2u) << "the letters' ink along the nudge";
    EXPECT_GE(runs.front().first, (c.horizontal ? m.left : m.top) - 1);
    EXPECT_LE(runs.back().second, (c.horizontal ? bitmap->width() - m.right : bitmap->height() - m.bottom));

    // The clipboard's pictures, at the copy rate.
    press("<C-A>");
    board.clear();
    ASSERT_TRUE(doc->copy());
    const int copy_rate = GetCopyRate();
    for (const char* format : {qv::kClipBitmap, qv::kClipPng}) {
      std::string bytes;
      ASSERT_TRUE(board.get(format, bytes)) << format;
      expect_frame(picture_size(bytes), copy_rate, format);
    }
    std::string copied_emf;
    ASSERT_TRUE(board.get(qv::kClipEmf, copied_emf));
    emf = qv::EnhMetafile::FromBytes(std::vector<uint8_t>(copied_emf.begin(), copied_emf.end()));
    ASSERT_TRUE(emf);
    expect_frame({emf->bounds().right + 1, emf->bounds().bottom + 1}, copy_rate, "copied metafile");

    // EPS (the text the PDF is made from): the header's size is its
    // bounding box less the margins, the SVG's frame.
    std::string eps, body;
    ASSERT_TRUE(WriteEps(doc.get(), eps, body));
    pt::write_all(base + ".eps", eps);
    const std::vector<double> bb = numbers_after(eps, "%%BoundingBox:");
    const std::vector<double> dims = numbers_after(eps, "%%Dimensions:");
    ASSERT_EQ(bb.size(), 4u);
    ASSERT_EQ(dims.size(), 2u);
    const double ml = margin_points(kBoundingLeftMargin), mr = margin_points(kBoundingRightMargin);
    const double mt = margin_points(kBoundingTopMargin), mb = margin_points(kBoundingBottomMargin);
    EXPECT_NEAR(dims[1] * 72, bb[2] - bb[0] - ml - mr - kSvgPad, 0.01) << "width";
    EXPECT_NEAR(dims[0] * 72, bb[3] - bb[1] - mt - mb - kSvgPad, 0.01) << "height";
    EXPECT_NEAR(dims[1] * 72, frame_w - ml - mr, 0.01);
    EXPECT_NEAR(dims[0] * 72, frame_h - mt - mb, 0.01);

    // PDF: the page is that size and a point more on each side.
    ASSERT_TRUE(doc->ExportPdf(base + ".pdf"));
    if (!pt::have_tool("pdfinfo")) continue;
    std::string info;
    {
      FILE* p = popen(("pdfinfo '" + base + ".pdf'").c_str(), "r");
      ASSERT_NE(p, nullptr);
      char buf[512];
      while (fgets(buf, sizeof buf, p)) info += buf;
      pclose(p);
    }
    const std::vector<double> page = numbers_after(info, "Page size:");
    ASSERT_GE(page.size(), 2u) << info;
    EXPECT_NEAR(page[0], dims[1] * 72 + 2, 0.05) << info;
    EXPECT_NEAR(page[1], dims[0] * 72 + 2, 0.05) << info;
  }
}

// The window's view scrolls over the whole picture area: its scroll bars
// span the nudged parts, and a letter moved left of or above the line's
// origin is in the window (the view starts at the area's edge), not cut off
// at the window's edge.
TEST_F(NudgedPictures, TheViewScrollsOverEveryNudgedPart) {
  for (const Move& c : kMoves) {
    SCOPED_TRACE(c.name);
    new_document();
    press("ab");
    const myrect line = doc->root->box;
    press(c.select);
    for (int i = 0; i < kSteps; ++i) router.run(c.command);
    press("<END>");
    // At the view's rate (300 %) the nudge's ten points are 30 pixels.
    EXPECT_GE(c.horizontal ? window.scroll_w - line.width() : window.scroll_h - line.height(), 27);
    // a stands first along the nudge either way; each letter whole.
    const auto runs = ink_runs(*view->buffer_dc, c.horizontal);
    ASSERT_EQ(runs.size(), 2u) << "the letters' ink along the nudge in the window";
    const ceq* letters[] = {doc->root->child, doc->root->child->next};
    for (int i = 0; i < 2; ++i) {
      const myrect& ink = letters[i]->extent;
      EXPECT_GE(runs[i].second - runs[i].first + 1, (c.horizontal ? ink.width() : ink.height()) - 1) << i;
    }
  }
}

}  // namespace
}  // namespace dt
