#include "dialogs/sizeinfo.h"
#include "dialogs/picture_ink.h"
#include "core/cunit.h"
#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/canvas.h"
#include "platform/measure.h"
#include "platform/numfmt.h"

namespace qv {

namespace {
using dlg::dotted_outline;
using dlg::fill_rect;

const char* const kUnits[] = {"pt", "q", "mm", "inch", "pica"};
const int kUnitOfEntry[] = {kUnitPoint, kUnitQ, kUnitMm, kUnitInch, kUnitPica};
const int kValueIds[] = {kSizeWidthId, kSizeHeightId, kSizeAscentId, kSizeTopMarginId,
                         kSizeLeftMarginId, kSizeRightMarginId, kSizeBottomMarginId};
// The layout parameters of the margins, in the order top, left, right, bottom.
const int kMarginSpacings[] = {59, 57, 58, 60};
constexpr int kPointsPerPica = 12;
constexpr int kMeasureDecimals = 2;
constexpr int kMarginDecimals = 3;
constexpr COLORREF kPictureInk = RGB(0, 0, 0);
constexpr COLORREF kPictureBox = RGB(170, 170, 170);
constexpr COLORREF kPictureGuide = RGB(96, 96, 96);
// An arrowhead's reach across the shaft.
constexpr int kHead = 2;

// An arrow along one axis from a to b (inclusive), `across` on the other,
// with heads at the ends asked for.
void arrow(Canvas& c, bool vertical, int across, int a, int b, bool head_a, bool head_b) {
  // A rectangle given along and across the arrow.
  auto ink = [&](int along0, int across0, int along1, int across1) {
    if (vertical) fill_rect(c, across0, along0, across1, along1, kPictureInk);
    else fill_rect(c, along0, across0, along1, across1, kPictureInk);
  };
  ink(a, across, b + 1, across + 1);
  for (int i = 1; i <= kHead; ++i) {
    if (head_a) ink(a + i, across - i, a + i + 1, across + i + 1);
    if (head_b) ink(b - i, across - i, b - i + 1, across + i + 1);
  }
}
void h_arrow(Canvas& c, int x0, int x1, int y, bool head0, bool head1) { arrow(c, false, y, x0, x1, head0, head1); }
void v_arrow(Canvas& c, int x, int y0, int y1, bool head0, bool head1) { arrow(c, true, x, y0, y1, head0, head1); }
}  // namespace

void PaintSizeInfoPicture(Canvas& canvas, int w, int h, int which) {
  // The margin pictures leave this much room on the margin's side.
  constexpr int kGap = 7;
  switch (which) {
    case 0:  // width: a double arrow over the box, as wide as it
      fill_rect(canvas, 2, kGap, w - 2, h - 1, kPictureBox);
      h_arrow(canvas, 2, w - 3, 2, true, true);
      break;
    case 1:  // height: a double arrow beside the box, as tall as it
      fill_rect(canvas, 1, 1, w - kGap - 1, h - 1, kPictureBox);
      v_arrow(canvas, w - 3, 1, h - 2, true, true);
      break;
    case 2: {  // ascent: from the box's top down to its baseline
      const int base = h - 4;
      fill_rect(canvas, 1, 1, w - kGap - 1, h - 1, kPictureBox);
      fill_rect(canvas, 0, base, w, base + 1, kPictureGuide);
      v_arrow(canvas, w - 3, 1, base - 1, false, true);
      break;
    }
    default: {  // margins: the outer edge dotted, the arrow in the margin
      if (which < 3 || which > 6) break;
      const int side = which - 3;  // top, left, right, bottom
      int l = 2, t = 2, r = w - 2, b = h - 2;
      if (side == 0) t = kGap;
      if (side == 1) l = kGap;
      if (side == 2) r = w - kGap;
      if (side == 3) b = h - kGap;
      dotted_outline(canvas, 0, 0, w, h, kPictureGuide);
      fill_rect(canvas, l, t, r, b, kPictureBox);
      // From the outer edge to the box, the head at the box.
      if (side == 0) v_arrow(canvas, w / 2, 1, t - 1, false, true);
      if (side == 1) h_arrow(canvas, 1, l - 1, h / 2, false, true);
      if (side == 2) h_arrow(canvas, r, w - 2, h / 2, true, false);
      if (side == 3) v_arrow(canvas, w / 2, b, h - 2, true, false);
      break;
    }
  }
}

std::string PicaPointsText(double points) {
  const int n = RoundToInt(points);
  return format("%0dp%0d", n / kPointsPerPica, n % kPointsPerPica);
}

SizeInfoPanel::SizeInfoPanel(std::function<CQuillvaneDoc*()> active)
    : Panel(kSizeInfoTemplateId, "Size"), active_(std::move(active)) {
  create();
}

void SizeInfoPanel::build() {
  add(kSizeUnitBoxId, dlg::Kind::DropList);
  for (const char* u : kUnits) add_item(kSizeUnitBoxId, u);
  select(kSizeUnitBoxId, 0);
  for (int id : kValueIds) add(id, dlg::Kind::Label);
  for (int i = 0; i < 7; ++i) {
    dlg::Control& c = add(kSizeWidthPictureId + i, dlg::Kind::Custom);
    c.width = kSizePictureWidth;
    c.height = kSizePictureHeight;
    c.paint = [i](Canvas& canvas, int w, int h) { PaintSizeInfoPicture(canvas, w, h, i); };
  }
  on(kSizeUnitBoxId, dlg::Notify::Change, [this](dlg::Event&) { UpdateSizeInfo(); });
}

void SizeInfoPanel::UpdateSizeInfo() {
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (!doc) {
    enable(kSizeUnitBoxId, false);
    for (int id : kValueIds) set_text(id, std::string());
    return;
  }
  enable(kSizeUnitBoxId, true);
  const int entry = selection(kSizeUnitBoxId);
  const int unit = kUnitOfEntry[entry >= 0 && entry < 5 ? entry : 0];
  const double rate = doc->view_rate > 0 ? doc->view_rate : 100;
  myrect box, ink;
  doc->get_equation_bounds(&box, &ink);
  const double ascent = doc->root ? doc->root->baseline * 100.0 / rate : 0;
  const double measures[] = {box.width() * 100.0 / rate, box.height() * 100.0 / rate, ascent};
  std::string texts[7];
  for (int i = 0; i < 3; ++i) {
    if (unit == kUnitPica) texts[i] = PicaPointsText(measures[i]);
    else FormatDecimal(cunit(kUnitPoint, static_cast<float>(measures[i])).convert(unit, 0), kMeasureDecimals, texts[i]);
  }
  for (int i = 0; i < 4; ++i) {
    const cunit& m = doc->get_spacing(kMarginSpacings[i]);
    if (unit == kUnitPica) texts[3 + i] = PicaPointsText(m.convert(kUnitPoint, 0));
    else FormatDecimal(m.convert(unit, 0), kMarginDecimals, texts[3 + i]);
  }
  for (int i = 0; i < 7; ++i) set_text(kValueIds[i], texts[i]);
}

}  // namespace qv
