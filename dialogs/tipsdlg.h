// The tip-of-the-day dialog on the kit: dialog 1481 with the header ("Did
// you know..." beside a light bulb drawn in code), the tip, "&Next Tip",
// "&Close" and "&Show Tips on StartUp". Its file and settings work is
// TipOfTheDay's.
#pragma once

#include "dialogs/kit.h"
#include "platform/tips.h"

namespace qv {
class Canvas;
}

namespace qv::dlg {

enum : int {
  kTipsDialogId = 1481,
  kTipsHeaderId = 1127,
  kTipsTextId = 1128,
  kTipsNextId = 1129,
  kTipsStartUpId = 1130,
};
extern const char* const kTipsHeaderText;  // "Did you know..."

// The header: white, the bulb at the left, the caption beside it.
void PaintTipsHeader(Canvas& canvas, int w, int h);

class TipsDialog : public Dialog {
 public:
  explicit TipsDialog(TipOfTheDay& tips) : Dialog(kTipsDialogId, "Tip of the Day"), tips_(tips) {}

 protected:
  void build() override;
  bool on_init() override;
  // Close stores the start-up choice.
  void OnOK() override;

 private:
  TipOfTheDay& tips_;
};

// Runs the dialog on the tips file of the style-set folder; the reading
// position is stored when it ends.
void ShowTipOfTheDay();

}  // namespace qv::dlg
