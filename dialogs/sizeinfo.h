// The Size window without the toolkit: the unit box over the width, height
// and ascent of the active equation and the four margins its settings put
// around it, as a panel on the dialog kit. Refreshed after every change of
// the selection; empty and disabled without an active document.
#pragma once

#include "dialogs/kit.h"

#include <functional>

class CQuillvaneDoc;

namespace qv {

class Canvas;

enum : int {
  kSizeInfoTemplateId = 1720,
  kSizeInfoBarId = 59397,
  kSizeUnitBoxId = 1174,
  kSizeWidthId = 1178,
  kSizeHeightId = 1179,
  kSizeAscentId = 1180,
  kSizeTopMarginId = 1185,
  kSizeLeftMarginId = 1186,
  kSizeRightMarginId = 1187,
  kSizeBottomMarginId = 1188,
};

// The pictures beside the values (their names are the pictures' tips):
// width, height, ascent, then the top, left, right and bottom margins.
enum : int {
  kSizeWidthPictureId = 1720,
  kSizeHeightPictureId,
  kSizeAscentPictureId,
  kSizeTopMarginPictureId,
  kSizeLeftMarginPictureId,
  kSizeRightMarginPictureId,
  kSizeBottomMarginPictureId,
};
constexpr int kSizePictureWidth = 20;
constexpr int kSizePictureHeight = 16;
// Picture `which` (0 width ... 6 bottom margin) in ink on the ground that is
// there: a grey box with a black arrow over it (width), beside it (height),
// from its top down to its baseline (ascent), or in the margin between a
// dotted outer edge and the box on the margin's side.
void PaintSizeInfoPicture(Canvas& canvas, int w, int h, int which);

// A length in points as the Size window writes it in picas: whole points
// rounded, then picas and points ("2p2" for 26.4 points).
std::string PicaPointsText(double points);

class SizeInfoPanel : public dlg::Panel {
 public:
  explicit SizeInfoPanel(std::function<CQuillvaneDoc*()> active);
  void UpdateSizeInfo();

 protected:
  void build() override;

 private:
  std::function<CQuillvaneDoc*()> active_;
};

}  // namespace qv
