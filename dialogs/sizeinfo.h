// The Size window without the toolkit: the unit box over the width, height
// and ascent of the active equation and the four margins its settings put
// around it, as a panel on the dialog kit. Refreshed after every change of
// the selection; empty and disabled without an active document.
#pragma once

#include "dialogs/kit.h"

#include <functional>

class CQuillvaneDoc;

namespace qv {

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
