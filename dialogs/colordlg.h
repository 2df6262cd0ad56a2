// "Edit Color Name & Color Value": a colour's name and its value in one of
// four modes (RGB, CMYK, Gray, Web), on the dialog kit. The value converts
// when the mode changes, the swatch shows the display colour, the 147 named
// web colours can be picked, the name can be made from the value, and the
// toolkit's colour picker can set the value. The Color window checks the
// name after OK and may run the same dialog again with the user's values.
#pragma once

#include "core/colors.h"
#include "dialogs/kit.h"
#include "platform/appsettings.h"

#include <functional>
#include <string>

namespace qv {

enum : int {
  kColorDialogId = 3222,
  kColorProcessId = 3201,
  kColorSpotId = 3202,
  kColorNameId = 3203,
  kColorAutoNameId = 3204,
  kColorModeId = 3205,
  kColorLabel1Id = 3206,  // to 3209
  kColorValue1Id = 3211,  // to 3214
  kColorSwatchId = 3215,
  kColorSeparationGroupId = 3216,
  kColorUnit1Id = 3217,   // to 3220
  kColorPickId = 3221,
  kColorWebListId = 3223,
  kColorWebNameId = 3224,
  kColorOverprintGroupId = 3234,
  kColorOverprintDefaultId = 3235,
  kColorOverprintOffId = 3236,
  kColorOverprintOnId = 3237,
};

// Modes: the model is the mode + 1.
enum : int { kColorModeRgb = 0, kColorModeCmyk = 1, kColorModeGray = 2, kColorModeWeb = 3 };

// The named web colours: id 1 to 147 in alphabetical order.
struct WebColor {
  int id;
  const char* name;
  uint32_t value;  // 0xRRGGBB
};
constexpr int kWebColorCount = 147;
// Web colour 1 to 147; null outside.
const WebColor* web_color(int id);
// The first web colour of a value and the second of the same value (0 when
// there is none).
int first_web_color(int red, int green, int blue);
int second_web_color(int first);

// The toolkit's colour picker: starts from a display colour, answers false
// when cancelled. Without one, Pick Color... does nothing.
using ColorPicker = std::function<bool(COLORREF& color)>;
void set_color_picker(ColorPicker picker);

// The message of a value field that does not hold an integer at OK.
extern const char* const kIntegerMessage;

class CColorNameValue : public dlg::Dialog {
 public:
  // New: empty name, RGB 0, 0, 0, process, overprint default.
  CColorNameValue();
  // ReAssign: the entry's name and value.
  explicit CColorNameValue(const color_unit_t& entry);

  // The name the dialog ends with.
  std::string name() const { return name_; }
  // Writes the dialog's colour into an entry: model, separation kind,
  // display colour, overprint, name and components; id, tint and the rest
  // stay as they were.
  void GetColor(color_unit_t* entry) const;

  // State, for the window and the tests.
  int mode() const { return mode_; }
  unsigned value(int i) const { return values_[i]; }
  COLORREF display_color() const { return display_; }
  int web_index() const { return web_index_; }
  std::string automatic_name() const;

  void OnOK() override;

 protected:
  void build() override;
  bool on_init() override;

 private:
  // The values as an entry of the mode they were entered in.
  void ColorInMode(int mode, color_unit_t* entry) const;
  // Shows the values in the fields (and the hex texts).
  void ShowValues();
  void RefreshMode();
  void ChooseWebColor();
  void UpdateDisplayColor();
  void UpdateAutoName();
  void OnValueChange(int field, dlg::Event& e);
  void OnWebPick();
  void OnPickColor();
  void OnAutoName();
  // Reads the name field (values are kept as they are typed).
  void ReadName();

  std::string name_;
  std::string saved_name_;
  int mode_ = kColorModeRgb;
  int entered_mode_ = kColorModeRgb;  // the mode the values are written in
  unsigned values_[4] = {};
  int web_index_ = 0;
  int last_web_pick_ = -1;
  int separation_ = 0;  // 0 process, 1 spot
  int overprint_ = 0;   // 0 default, 1 off, 2 on
  bool auto_name_ = false;
  COLORREF display_ = 0;
  bool filling_ = false;  // the program writes the fields
};

// The display colour of CMYK per cent values.
COLORREF CmykPercentToDisplay(unsigned c, unsigned m, unsigned y, unsigned k);

}  // namespace qv
