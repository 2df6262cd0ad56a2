#include "dialogs/sizeinfo.h"
#include "core/cunit.h"
#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/measure.h"
#include "platform/numfmt.h"

namespace qv {

namespace {
const char* const kUnits[] = {"pt", "q", "mm", "inch", "pica"};
const int kUnitOfEntry[] = {kUnitPoint, kUnitQ, kUnitMm, kUnitInch, kUnitPica};
const int kValueIds[] = {kSizeWidthId, kSizeHeightId, kSizeAscentId, kSizeTopMarginId,
                         kSizeLeftMarginId, kSizeRightMarginId, kSizeBottomMarginId};
// The layout parameters of the margins, in the order top, left, right, bottom.
const int kMarginSpacings[] = {59, 57, 58, 60};
constexpr int kPointsPerPica = 12;
constexpr int kMeasureDecimals = 2;
constexpr int kMarginDecimals = 3;
}  // namespace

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
