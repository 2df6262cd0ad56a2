/*
 * Shows one tip at a time in a modal dialog under a painted light-bulb header. A tip source
 * created for each showing supplies the text and the start-up choice. The controls are filled from
 * it at opening, Next Tip advances it before reading its text again, and OnOK hands the start-up
 * choice back.
 */
#include "dialogs/tipsdlg.h"
#include "platform/canvas.h"

#include <algorithm>

namespace qv::dlg {

const char* const kTipsHeaderText = "Did you know...";

namespace {
constexpr int kHeaderWidth = 300;
constexpr int kHeaderHeight = 40;
constexpr int kBulbSize = 40;  // the picture's square at the left
}  // namespace

void PaintTipsHeader(Canvas& canvas, int w, int h) {
  canvas.FillRect(Rect{0, 0, w, h}, StockBrush(WHITE_BRUSH));
  // A light bulb: a yellow glass over a grey screw base.
  const Pen old_pen = canvas.SelectPen(Pen{PS_SOLID, 1, RGB(120, 100, 20)});
  const Brush old_brush = canvas.SelectBrush(Brush{BS_SOLID, RGB(255, 230, 80)});
  canvas.Ellipse(10, 4, 30, 24);
  canvas.SelectPen(Pen{PS_SOLID, 1, RGB(90, 90, 90)});
  canvas.SelectBrush(Brush{BS_SOLID, RGB(170, 170, 170)});
  canvas.Rectangle(15, 24, 25, 33);
  canvas.MoveTo(15, 27);
  canvas.LineTo(25, 27);
  canvas.MoveTo(15, 30);
  canvas.LineTo(25, 30);
  // The first selections saved the caller's pen and brush; the grey ones replaced only the yellow.
  canvas.SelectPen(old_pen);
  canvas.SelectBrush(old_brush);
  LogFont f;
  f.height = -16;
  f.weight = 700;
  f.face = "Liberation Sans";
  const LogFont old_font = canvas.SelectFont(f);
  canvas.SetBkMode(TRANSPARENT);
  canvas.SetTextColor(RGB(0, 0, 0));
  // With h at 40 the top is (40 - 18) / 2 = 11; a taller header keeps 11, level with the bulb.
  canvas.TextOut(kBulbSize + 4, (std::min(h, kBulbSize) - 18) / 2, kTipsHeaderText);
  canvas.SelectFont(old_font);
}

void TipsDialog::build() {
  Control& header = add(kTipsHeaderId, Kind::Custom);
  header.width = kHeaderWidth;
  header.height = kHeaderHeight;
  header.paint = [](Canvas& canvas, int w, int h) { PaintTipsHeader(canvas, w, h); };
  add(kTipsTextId, Kind::Label);
  add(kTipsStartUpId, Kind::Check, "&Show Tips on StartUp");
  add(kTipsNextId, Kind::Button, "&Next Tip");
  add(IDOK, Kind::Button, "&Close");
  on(kTipsNextId, Notify::Click, [this](Event&) {
    tips_.GetNextTip();
    set_text(kTipsTextId, tips_.tip());
  });
}

bool TipsDialog::on_init() {
  set_text(kTipsTextId, tips_.tip());
  set_check(kTipsStartUpId, tips_.show_at_startup());
  enable(kTipsNextId, tips_.has_file());
  set_focus(IDOK);
  return true;
}

void TipsDialog::OnOK() {
  // The tick must reach the tip source before StoreStartUp runs, or the previous choice would be
  // stored.
  tips_.set_show_at_startup(checked(kTipsStartUpId));
  Dialog::OnOK();
  tips_.StoreStartUp();
}

void ShowTipOfTheDay() {
  // Declared before the dialog so that it is destroyed after it.
  TipOfTheDay tips;
  TipsDialog dialog(tips);
  dialog.DoModal();
}

}  // namespace qv::dlg
