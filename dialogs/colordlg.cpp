/*
 * Edits one named colour in RGB, CMYK, gray or web mode. The constructor unpacks a colour record
 * of 16-bit components into small whole numbers, values_, which the edits show, and GetColor()
 * packs them back. A change of mode goes through RefreshMode(), which converts the values by way
 * of such a record and lays out the rows anew. Typing, web picks and the colour picker all update
 * values_, and the swatch colour and automatic name follow. filling_ marks the times when the
 * program itself writes the edits, so that those writes are not taken for typing.
 */
#include "dialogs/colordlg.h"

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/numfmt.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Entry n must stand at index n - 1, as web_color() finds it by position. Values are 0xRRGGBB,
// with red in the high byte, unlike a COLORREF, which has red in the low one. Some values appear
// under two names, such as Aqua and Cyan; the lookups below deal with such pairs.
const WebColor kWebColors[kWebColorCount] = {
    {1, "AliceBlue", 0xF0F8FF},
    {2, "AntiqueWhite", 0xFAEBD7},
    {3, "Aqua", 0x00FFFF},
    {4, "Aquamarine", 0x7FFFD4},
    {5, "Azure", 0xF0FFFF},
    {6, "Beige", 0xF5F5DC},
    {7, "Bisque", 0xFFE4C4},
    {8, "Black", 0x000000},
    {9, "BlanchedAlmond", 0xFFEBCD},
    {10, "Blue", 0x0000FF},
    {11, "BlueViolet", 0x8A2BE2},
    {12, "Brown", 0xA52A2A},
    {13, "BurlyWood", 0xDEB887},
    {14, "CadetBlue", 0x5F9EA0},
    {15, "Chartreuse", 0x7FFF00},
    {16, "Chocolate", 0xD2691E},
    {17, "Coral", 0xFF7F50},
    {18, "CornflowerBlue", 0x6495ED},
    {19, "Cornsilk", 0xFFF8DC},
    {20, "Crimson", 0xDC143C},
    {21, "Cyan", 0x00FFFF},
    {22, "DarkBlue", 0x00008B},
    {23, "DarkCyan", 0x008B8B},
    {24, "DarkGoldenRod", 0xB8860B},
    {25, "DarkGray", 0xA9A9A9},
    {26, "DarkGrey", 0xA9A9A9},
    {27, "DarkGreen", 0x006400},
    {28, "DarkKhaki", 0xBDB76B},
    {29, "DarkMagenta", 0x8B008B},
    {30, "DarkOliveGreen", 0x556B2F},
    {31, "Darkorange", 0xFF8C00},
    {32, "DarkOrchid", 0x9932CC},
    {33, "DarkRed", 0x8B0000},
    {34, "DarkSalmon", 0xE9967A},
    {35, "DarkSeaGreen", 0x8FBC8F},
    {36, "DarkSlateBlue", 0x483D8B},
    {37, "DarkSlateGray", 0x2F4F4F},
    {38, "DarkSlateGrey", 0x2F4F4F},
    {39, "DarkTurquoise", 0x00CED1},
    {40, "DarkViolet", 0x9400D3},
    {41, "DeepPink", 0xFF1493},
    {42, "DeepSkyBlue", 0x00BFFF},
    {43, "DimGray", 0x696969},
    {44, "DimGrey", 0x696969},
    {45, "DodgerBlue", 0x1E90FF},
    {46, "FireBrick", 0xB22222},
    {47, "FloralWhite", 0xFFFAF0},
    {48, "ForestGreen", 0x228B22},
    {49, "Fuchsia", 0xFF00FF},
    {50, "Gainsboro", 0xDCDCDC},
    {51, "GhostWhite", 0xF8F8FF},
    {52, "Gold", 0xFFD700},
    {53, "GoldenRod", 0xDAA520},
    {54, "Gray", 0x808080},
    {55, "Grey", 0x808080},
    {56, "Green", 0x008000},
    {57, "GreenYellow", 0xADFF2F},
    {58, "HoneyDew", 0xF0FFF0},
    {59, "HotPink", 0xFF69B4},
    {60, "IndianRed ", 0xCD5C5C},
    {61, "Indigo ", 0x4B0082},
    {62, "Ivory", 0xFFFFF0},
    {63, "Khaki", 0xF0E68C},
    {64, "Lavender", 0xE6E6FA},
    {65, "LavenderBlush", 0xFFF0F5},
    {66, "LawnGreen", 0x7CFC00},
    {67, "LemonChiffon", 0xFFFACD},
    {68, "LightBlue", 0xADD8E6},
    {69, "LightCoral", 0xF08080},
    {70, "LightCyan", 0xE0FFFF},
    {71, "LightGoldenRodYellow", 0xFAFAD2},
    {72, "LightGray", 0xD3D3D3},
    {73, "LightGrey", 0xD3D3D3},
    {74, "LightGreen", 0x90EE90},
    {75, "LightPink", 0xFFB6C1},
    {76, "LightSalmon", 0xFFA07A},
    {77, "LightSeaGreen", 0x20B2AA},
    {78, "LightSkyBlue", 0x87CEFA},
    {79, "LightSlateGray", 0x778899},
    {80, "LightSlateGrey", 0x778899},
    {81, "LightSteelBlue", 0xB0C4DE},
    {82, "LightYellow", 0xFFFFE0},
    {83, "Lime", 0x00FF00},
    {84, "LimeGreen", 0x32CD32},
    {85, "Linen", 0xFAF0E6},
    {86, "Magenta", 0xFF00FF},
    {87, "Maroon", 0x800000},
    {88, "MediumAquaMarine", 0x66CDAA},
    {89, "MediumBlue", 0x0000CD},
    {90, "MediumOrchid", 0xBA55D3},
    {91, "MediumPurple", 0x9370D8},
    {92, "MediumSeaGreen", 0x3CB371},
    {93, "MediumSlateBlue", 0x7B68EE},
    {94, "MediumSpringGreen", 0x00FA9A},
    {95, "MediumTurquoise", 0x48D1CC},
    {96, "MediumVioletRed", 0xC71585},
    {97, "MidnightBlue", 0x191970},
    {98, "MintCream", 0xF5FFFA},
    {99, "MistyRose", 0xFFE4E1},
    {100, "Moccasin", 0xFFE4B5},
    {101, "NavajoWhite", 0xFFDEAD},
    {102, "Navy", 0x000080},
    {103, "OldLace", 0xFDF5E6},
    {104, "Olive", 0x808000},
    {105, "OliveDrab", 0x6B8E23},
    {106, "Orange", 0xFFA500},
    {107, "OrangeRed", 0xFF4500},
    {108, "Orchid", 0xDA70D6},
    {109, "PaleGoldenRod", 0xEEE8AA},
    {110, "PaleGreen", 0x98FB98},
    {111, "PaleTurquoise", 0xAFEEEE},
    {112, "PaleVioletRed", 0xD87093},
    {113, "PapayaWhip", 0xFFEFD5},
    {114, "PeachPuff", 0xFFDAB9},
    {115, "Peru", 0xCD853F},
    {116, "Pink", 0xFFC0CB},
    {117, "Plum", 0xDDA0DD},
    {118, "PowderBlue", 0xB0E0E6},
    {119, "Purple", 0x800080},
    {120, "Red", 0xFF0000},
    {121, "RosyBrown", 0xBC8F8F},
    {122, "RoyalBlue", 0x4169E1},
    {123, "SaddleBrown", 0x8B4513},
    {124, "Salmon", 0xFA8072},
    {125, "SandyBrown", 0xF4A460},
    {126, "SeaGreen", 0x2E8B57},
    {127, "SeaShell", 0xFFF5EE},
    {128, "Sienna", 0xA0522D},
    {129, "Silver", 0xC0C0C0},
    {130, "SkyBlue", 0x87CEEB},
    {131, "SlateBlue", 0x6A5ACD},
    {132, "SlateGray", 0x708090},
    {133, "SlateGrey", 0x708090},
    {134, "Snow", 0xFFFAFA},
    {135, "SpringGreen", 0x00FF7F},
    {136, "SteelBlue", 0x4682B4},
    {137, "Tan", 0xD2B48C},
    {138, "Teal", 0x008080},
    {139, "Thistle", 0xD8BFD8},
    {140, "Tomato", 0xFF6347},
    {141, "Turquoise", 0x40E0D0},
    {142, "Violet", 0xEE82EE},
    {143, "Wheat", 0xF5DEB3},
    {144, "White", 0xFFFFFF},
    {145, "WhiteSmoke", 0xF5F5F5},
    {146, "Yellow", 0xFFFF00},
    {147, "YellowGreen", 0x9ACD32},
};

constexpr unsigned kMaxByte = 255;
constexpr unsigned kMaxPercent = 100;
constexpr double kFull = 65535.0;
// A value longer than this cannot be below any limit.
constexpr size_t kMaxValueDigits = 9;

// Held in a function so that it is constructed on first use, whichever source file sets it first.
// It is empty until set_color_picker() is called.
ColorPicker& picker() {
  static ColorPicker p;
  return p;
}

// Scales a value of 0 to scale up to 16 bits, rounding to nearest: 128 of 255 gives 32896, and 50
// of 100 gives 32768. v must not exceed scale, or the cast to 16 bits wraps round.
uint16_t component(double v, double scale) { return static_cast<uint16_t>(static_cast<int>(v / scale * kFull + 0.5)); }
// The way back, also rounded: 32896 gives 128 on the byte scale, and 32768 gives 50 on the per
// cent scale.
unsigned from_component(uint16_t c, double scale) { return static_cast<unsigned>(static_cast<int>(c / kFull * scale + 0.5)); }

// Digits only, as the edits take them; false for anything else (an empty
// text included).
bool parse_value(const std::string& text, unsigned* out) {
  // Nine digits reach 999999999 at most, which fits in 32 bits, so the sum below cannot overflow.
  // On failure *out is left untouched.
  if (text.empty() || text.size() > kMaxValueDigits) return false;
  unsigned v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<unsigned>(ch - '0');
  }
  *out = v;
  return true;
}

// Indexed by mode. A mode is one less than the model number in a colour record.
const char* const kModeNames[4] = {"RBG", "CMYK", "Gray", "Web (RGB)"};

}  // namespace

const char* const kIntegerMessage = "Please enter an integer.";

// Null for ids outside the table, 0 included, which stands for a custom colour.
const WebColor* web_color(int id) { return id >= 1 && id <= kWebColorCount ? &kWebColors[id - 1] : nullptr; }

int first_web_color(int red, int green, int blue) {
  const uint32_t v = (static_cast<uint32_t>(red & 0xFF) << 16) | (static_cast<uint32_t>(green & 0xFF) << 8) |
                     static_cast<uint32_t>(blue & 0xFF);
  // Without this check the masks above would turn 256 into 0 and match a wrong colour.
  if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) return 0;
  // The first match wins, so 0, 255, 255 gives Aqua (3) and not Cyan (21). 0 means that no web
  // colour has this value.
  for (const WebColor& w : kWebColors)
    if (w.value == v) return w.id;
  return 0;
}

// Finds the other name of the same value: 3 (Aqua) gives 21 (Cyan). It searches only after the
// given entry, so it must be given the first of a pair; 21 would give 0.
int second_web_color(int first) {
  const WebColor* f = web_color(first);
  if (!f) return 0;
  for (int id = first + 1; id <= kWebColorCount; ++id)
    if (kWebColors[id - 1].value == f->value) return id;
  return 0;
}

// With an empty picker the Pick Color button does nothing.
void set_color_picker(ColorPicker p) { picker() = std::move(p); }

// Goes from per cent to 16 bits, through the shared conversion, and down to bytes. The inputs must
// be 0 to 100, as larger ones would wrap in the 16-bit cast.
COLORREF CmykPercentToDisplay(unsigned c, unsigned m, unsigned y, unsigned k) {
  auto to16 = [](unsigned v) { return static_cast<uint16_t>(static_cast<int>(v * kFull / 100 + 0.5)); };
  uint16_t r = 0, g = 0, b = 0;
  cmyk_to_rgb(to16(c), to16(m), to16(y), to16(k), &r, &g, &b);
  return RGB(from_component(r, 255), from_component(g, 255), from_component(b, 255));
}

CColorNameValue::CColorNameValue() : dlg::Dialog(kColorDialogId, "Edit Color Name & Color Value") {}

CColorNameValue::CColorNameValue(const color_unit_t& e) : CColorNameValue() {
  // The length is bounded because a name may fill the whole array without a closing zero.
  name_ = std::string(e.name, strnlen(e.name, sizeof e.name));
  // A model the dialog does not know shows as RGB with zero values.
  const bool known = e.model >= kColorModelRgb && e.model <= kColorModelWeb;
  // mode_ is the mode on show and entered_mode_ the one that values_ are expressed in. They differ
  // only while RefreshMode() converts from one to the other.
  mode_ = entered_mode_ = known ? e.model - 1 : kColorModeRgb;
  switch (known ? e.model : 0) {
    case kColorModelRgb:
    case kColorModelWeb:
      values_[0] = from_component(e.c1, kMaxByte);
      values_[1] = from_component(e.c2, kMaxByte);
      values_[2] = from_component(e.c3, kMaxByte);
      break;
    case kColorModelCmyk:
      values_[0] = from_component(e.c1, kMaxPercent);
      values_[1] = from_component(e.c2, kMaxPercent);
      values_[2] = from_component(e.c3, kMaxPercent);
      values_[3] = from_component(e.c4, kMaxPercent);
      break;
    case kColorModelGray:
      // The record stores brightness, while the first gray row shows the share of black: a
      // brightness of 30% is shown as 70. The second row is worked out later, in RefreshMode().
      values_[0] = kMaxPercent - from_component(e.c1, kMaxPercent);
      break;
    default:
      break;
  }
  // Flags 0 and 1 both count as process colour, 2 and above as spot.
  separation_ = e.flag >= 2 ? 1 : 0;
  // The record's 1 to 3 become radio indices 0 to 2; anything else falls back to Default.
  // GetColor() adds the 1 again.
  overprint_ = e.extra >= 1 && e.extra <= 3 ? e.extra - 1 : 0;
}

void CColorNameValue::build() {
  using dlg::Kind;
  add(0, Kind::Group, "Color Name");
  add(kColorNameId, Kind::Edit);
  add(kColorAutoNameId, Kind::Check, "Name Automatically using Color Value");
  add(0, Kind::Group, "Color Mode");
  add(kColorModeId, Kind::DropList);
  const char* labels[4] = {"Cyan :", "Magenta :", "Yellow :", "Black :"};
  // Label, edit and unit ids each run on by row, and row i edits values_[i]. The CMYK labels given
  // here are replaced by RefreshMode().
  for (int i = 0; i < 4; ++i) {
    add(kColorLabel1Id + i, Kind::Label, labels[i]);
    add(kColorValue1Id + i, Kind::NumEdit);
    add(kColorUnit1Id + i, Kind::Label, "%");
  }
  dlg::Control& swatch = add(kColorSwatchId, Kind::Custom);
  swatch.width = 60;
  swatch.height = 40;
  // Reads display_ at paint time, so a change of colour needs only an invalidate() to show.
  swatch.paint = [this](Canvas& c, int w, int h) { c.FillRect(Rect{0, 0, w, h}, Brush{BS_SOLID, display_}); };
  add(kColorPickId, Kind::Button, "Pick Color...");
  add(kColorSeparationGroupId, Kind::Group, "Color Separation in EPS/Printing");
  add(kColorProcessId, Kind::Radio, "Process");
  add(kColorSpotId, Kind::Radio, "Spot");
  add(kColorWebListId, Kind::DropList);
  add(kColorWebNameId, Kind::Label, " ");
  add(kColorOverprintGroupId, Kind::Group, "Overprint");
  add(kColorOverprintDefaultId, Kind::Radio, "Default");
  add(kColorOverprintOffId, Kind::Radio, "Off");
  add(kColorOverprintOnId, Kind::Radio, "On");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");

  on(kColorNameId, dlg::Notify::Change, [this](dlg::Event&) { ReadName(); });
  on(kColorAutoNameId, dlg::Notify::Click, [this](dlg::Event&) { OnAutoName(); });
  on(kColorModeId, dlg::Notify::Change, [this](dlg::Event&) { RefreshMode(); });
  for (int i = 0; i < 4; ++i)
    on(kColorValue1Id + i, dlg::Notify::Change, [this, i](dlg::Event& e) { OnValueChange(i, e); });
  on(kColorPickId, dlg::Notify::Click, [this](dlg::Event&) { OnPickColor(); });
  on(kColorWebListId, dlg::Notify::Change, [this](dlg::Event&) { OnWebPick(); });
  // Makes the click handler for one separation value. The automatic name is refreshed because a
  // spot colour carries a prefix in it.
  auto separation = [this](int s) {
    return [this, s](dlg::Event&) {
      separation_ = s;
      UpdateAutoName();
    };
  };
  on(kColorProcessId, dlg::Notify::Click, separation(0));
  on(kColorSpotId, dlg::Notify::Click, separation(1));
  for (int i = 0; i < 3; ++i)
    on(kColorOverprintDefaultId + i, dlg::Notify::Click, [this, i](dlg::Event&) { overprint_ = i; });
}

bool CColorNameValue::on_init() {
  // While this is set, OnValueChange() ignores the edits being filled.
  filling_ = true;
  for (const char* m : kModeNames) add_item(kColorModeId, m);
  select(kColorModeId, mode_);
  // This takes row 0, so row n of the list is web colour n and a selection serves directly as an
  // id.
  add_item(kColorWebListId, "Custom color");
  for (const WebColor& w : kWebColors) add_item(kColorWebListId, format("%d  %s", w.id, w.name));
  web_index_ = mode_ == kColorModeWeb ? first_web_color(static_cast<int>(values_[0]), static_cast<int>(values_[1]),
                                                         static_cast<int>(values_[2]))
                                      : 0;
  select(kColorWebListId, web_index_);
  // The name has to be in its edit before RefreshMode() runs below, because that reads name_ back
  // from the edit. The mode list likewise has to be selected already.
  set_text(kColorNameId, name_);
  set_check(kColorAutoNameId, auto_name_);
  set_check(kColorProcessId, separation_ == 0);
  set_check(kColorSpotId, separation_ == 1);
  for (int i = 0; i < 3; ++i) set_check(kColorOverprintDefaultId + i, overprint_ == i);
  // Separation and overprint are kept as they came and cannot be changed.
  for (int id : {kColorSeparationGroupId, kColorProcessId, kColorSpotId, kColorOverprintGroupId,
                 kColorOverprintDefaultId, kColorOverprintOffId, kColorOverprintOnId})
    enable(id, false);
  ShowValues();
  filling_ = false;
  // Called even though the mode has not changed: it sets labels, visibility, the swatch and the
  // web row. The values are converted from their mode to the same one.
  RefreshMode();
  return true;
}

// Packs values_ into a record as if they belonged to the given mode. RefreshMode() passes the mode
// being left, GetColor() the current one.
void CColorNameValue::ColorInMode(int mode, color_unit_t* e) const {
  e->model = static_cast<uint16_t>(mode + 1);
  switch (mode) {
    case kColorModeRgb:
    case kColorModeWeb:
      e->c1 = component(values_[0], kMaxByte);
      e->c2 = component(values_[1], kMaxByte);
      e->c3 = component(values_[2], kMaxByte);
      break;
    case kColorModeCmyk:
      e->c1 = component(values_[0], kMaxPercent);
      e->c2 = component(values_[1], kMaxPercent);
      e->c3 = component(values_[2], kMaxPercent);
      e->c4 = component(values_[3], kMaxPercent);
      break;
    default:
      e->c1 = e->c2 = e->c3 = e->c4 = 0;
      // Turns black back into brightness, the reverse of the constructor: 70 is stored as 30%. The
      // min keeps the unsigned subtraction from wrapping below zero.
      e->c1 = component(kMaxPercent - std::min(values_[0], kMaxPercent), kMaxPercent);
      break;
  }
}

void CColorNameValue::GetColor(color_unit_t* e) const {
  if (!e) return;
  ColorInMode(mode_, e);
  e->flag = static_cast<uint16_t>(separation_ + 1);
  // Gray has no process or spot choice, so its flag is 0, which the constructor reads back as
  // process.
  if (mode_ == kColorModeGray) e->flag = 0;
  e->rgb = display_;
  e->extra = overprint_ + 1;
  set_color_name(*e, name_.c_str());
}

void CColorNameValue::ShowValues() {
  // The former state is put back at the end rather than cleared, because on_init() calls this in
  // the middle of its own filling.
  const bool was = filling_;
  filling_ = true;
  for (int i = 0; i < 4; ++i) set_text(kColorValue1Id + i, std::to_string(values_[i]));
  // Web rows show the byte in hex where other modes have a per cent sign: 200 gets (0xC8).
  if (mode_ == kColorModeWeb)
    for (int i = 0; i < 3; ++i) set_text(kColorUnit1Id + i, format("(0x%02X)", values_[i] & 0xFF));
  filling_ = was;
}

void CColorNameValue::RefreshMode() {
  color_unit_t e{};
  // The values are packed under the mode they were entered in before anything overwrites them.
  // Reading them under the newly chosen mode would turn, say, a byte of 200 into 200 per cent.
  ColorInMode(entered_mode_, &e);
  ReadName();
  const int chosen = selection(kColorModeId);
  // No selection counts as RGB, so mode_ is always a valid index into the tables below.
  mode_ = chosen >= 0 && chosen < 4 ? chosen : kColorModeRgb;
  int a = 0, b = 0, c = 0, d = 0;
  switch (mode_) {
    case kColorModeRgb:
    case kColorModeWeb:
      color_to_rgb(e, &a, &b, &c);
      break;
    case kColorModeCmyk:
      color_to_cmyk(e, &a, &b, &c, &d);
      break;
    default:
      // Fills black and brightness, the two gray rows.
      color_to_gray(e, &a, &b);
      break;
  }
  values_[0] = static_cast<unsigned>(a), values_[1] = static_cast<unsigned>(b);
  values_[2] = static_cast<unsigned>(c), values_[3] = static_cast<unsigned>(d);
  // From here on values_ belong to the new mode, so the next change converts from this one.
  entered_mode_ = mode_;

  static const char* const kLabels[4][4] = {{"Red :", "Green :", "Blue :", "Black :"},
                                            {"Cyan :", "Magenta :", "Yellow :", "Black :"},
                                            {"Black :", "Brightness :", "Yellow :", "Black :"},
                                            {"Red :", "Green :", "Blue :", "Black :"}};
  // Rows in use in each mode; the others are hidden but keep their texts.
  static const int kRows[4] = {3, 4, 2, 3};
  for (int i = 0; i < 4; ++i) {
    const bool shown = i < kRows[mode_];
    set_text(kColorLabel1Id + i, kLabels[mode_][i]);
    show(kColorLabel1Id + i, shown);
    show(kColorValue1Id + i, shown);
    // Plain RGB has no unit. In web mode the unit holds the hex text that ShowValues() writes.
    show(kColorUnit1Id + i, shown && mode_ != kColorModeRgb);
    if (mode_ == kColorModeCmyk || mode_ == kColorModeGray) set_text(kColorUnit1Id + i, "%");
  }
  // Brightness is derived from black in gray mode, so it is shown but cannot be typed.
  enable(kColorValue1Id + 1, mode_ != kColorModeGray);
  show(kColorWebListId, mode_ == kColorModeWeb);
  show(kColorWebNameId, mode_ == kColorModeWeb);
  ShowValues();
  if (mode_ == kColorModeWeb) ChooseWebColor();
  UpdateAutoName();
  UpdateDisplayColor();
}

// Selects the list row that fits the current values and, for a value with two names, shows both of
// them beside it. Values that match no web colour select row 0.
void CColorNameValue::ChooseWebColor() {
  const int first = first_web_color(static_cast<int>(values_[0]), static_cast<int>(values_[1]),
                                    static_cast<int>(values_[2]));
  if (!first) {
    web_index_ = 0;
    select(kColorWebListId, 0);
    set_text(kColorWebNameId, "");
    return;
  }
  const int second = second_web_color(first);
  int shown = first;
  if (second) {
    set_text(kColorWebNameId, format("(%s =\n %s)", web_color(first)->name, web_color(second)->name));
    // Both names of a pair have the same value, so the last pick decides between them. After
    // picking Cyan the list stays on Cyan instead of jumping to Aqua.
    if (last_web_pick_ == second) shown = second;
  } else {
    set_text(kColorWebNameId, "");
  }
  web_index_ = shown;
  select(kColorWebListId, shown);
}

void CColorNameValue::UpdateDisplayColor() {
  switch (mode_) {
    case kColorModeRgb:
    case kColorModeWeb:
      display_ = RGB(values_[0] & 0xFF, values_[1] & 0xFF, values_[2] & 0xFF);
      break;
    case kColorModeCmyk:
      display_ = CmykPercentToDisplay(values_[0], values_[1], values_[2], values_[3]);
      break;
    default: {
      // Brightness as a byte, multiplied before the whole-number division: black 70 gives 30 * 255
      // / 100 = 76.
      const unsigned g = (kMaxPercent - std::min(values_[0], kMaxPercent)) * kMaxByte / kMaxPercent;
      display_ = RGB(g, g, g);
      break;
    }
  }
  invalidate(kColorSwatchId);
}

// Builds the name from the mode and its values: web 255, 128, 0 gives "Web #FF8000", with "SPOT "
// in front for a spot colour. Gray returns early and never takes the prefix, in line with its flag
// of 0 in GetColor().
std::string CColorNameValue::automatic_name() const {
  std::string n;
  switch (mode_) {
    case kColorModeRgb: n = format("R=%u G=%u B=%u", values_[0], values_[1], values_[2]); break;
    case kColorModeCmyk: n = format("C=%u M=%u Y=%u K=%u", values_[0], values_[1], values_[2], values_[3]); break;
    case kColorModeWeb: n = format("Web #%02X%02X%02X", values_[0] & 0xFF, values_[1] & 0xFF, values_[2] & 0xFF); break;
    default: return format("Gray=%u", values_[0]);
  }
  return separation_ == 1 ? "SPOT " + n : n;
}

void CColorNameValue::UpdateAutoName() {
  if (auto_name_) set_text(kColorNameId, automatic_name());
}

void CColorNameValue::ReadName() { name_ = text(kColorNameId); }

// Ticking the box sets the typed name aside before the automatic one replaces it; unticking brings
// the typed name back.
void CColorNameValue::OnAutoName() {
  auto_name_ = checked(kColorAutoNameId);
  if (auto_name_) {
    saved_name_ = text(kColorNameId);
    set_text(kColorNameId, automatic_name());
  } else {
    set_text(kColorNameId, saved_name_);
  }
}

void CColorNameValue::OnValueChange(int i, dlg::Event& e) {
  // Only the user's typing goes further. Texts set by the program already agree with values_.
  if (e.origin == dlg::Origin::Program || filling_) return;
  const unsigned limit = i < 3 ? (mode_ == kColorModeRgb || mode_ == kColorModeWeb ? kMaxByte : kMaxPercent)
                               : (mode_ == kColorModeRgb ? kMaxByte : kMaxPercent);
  const std::string t = text(kColorValue1Id + i);
  unsigned v = 0;
  // An emptied field counts as 0 while typing; OK asks for a number.
  if (!t.empty() && (!parse_value(t, &v) || v > limit)) {
    // The previous value comes back, the caret and selection as they were.
    restore_typed(kColorValue1Id + i, std::to_string(values_[i]));
    return;
  }
  // values_ changes only with accepted input, which is why it can supply the text to restore
  // above.
  values_[i] = v;
  if (mode_ == kColorModeGray && i == 0) {
    // Keeps the read-only brightness row in step: black 30 gives 70. filling_ is set so that this
    // write is not handled as typing.
    values_[1] = kMaxPercent - v;
    filling_ = true;
    set_text(kColorValue1Id + 1, std::to_string(values_[1]));
    filling_ = false;
  }
  if (mode_ == kColorModeWeb && i < 3) {
    // Only the unit text is rewritten here, not the edits, so the field being typed in is left
    // alone.
    set_text(kColorUnit1Id + i, format("(0x%02X)", v & 0xFF));
    ChooseWebColor();
  }
  UpdateDisplayColor();
  UpdateAutoName();
}

void CColorNameValue::OnWebPick() {
  const int picked = selection(kColorWebListId);
  web_index_ = picked < 0 ? 0 : picked;
  // Noted before RefreshMode(), whose ChooseWebColor() needs it to tell two equal colours apart.
  last_web_pick_ = web_index_;
  // Row 0 has no entry, so choosing Custom color keeps the values. If they match a web colour,
  // RefreshMode() selects that colour's row again.
  if (const WebColor* w = web_color(web_index_)) {
    values_[0] = (w->value >> 16) & 0xFF;
    values_[1] = (w->value >> 8) & 0xFF;
    values_[2] = w->value & 0xFF;
  }
  ShowValues();
  // The mode is unchanged, so the values pass through as web values; the call is for the list row,
  // the name and the swatch.
  RefreshMode();
}

void CColorNameValue::OnPickColor() {
  COLORREF c = display_;
  // c goes in as the current colour and is used only if the picker returns true; otherwise nothing
  // changes.
  if (!picker() || !picker()(c)) return;
  // The swatch takes the picked colour itself. UpdateDisplayColor() is not called afterwards, as
  // recomputing from rounded per cents could shift it slightly.
  display_ = c & 0xFFFFFF;
  invalidate(kColorSwatchId);
  const unsigned r = GetRValue(display_), g = GetGValue(display_), b = GetBValue(display_);
  switch (mode_) {
    case kColorModeRgb:
    case kColorModeWeb:
      values_[0] = r, values_[1] = g, values_[2] = b;
      break;
    case kColorModeCmyk: {
      uint16_t cc = 0, m = 0, y = 0, k = 0;
      // 257 is 65535 / 255, so a byte of 255 becomes exactly 65535.
      rgb_to_cmyk(static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257), &cc,
                  &m, &y, &k);
      values_[0] = from_component(cc, kMaxPercent), values_[1] = from_component(m, kMaxPercent);
      values_[2] = from_component(y, kMaxPercent), values_[3] = from_component(k, kMaxPercent);
      break;
    }
    default: {
      // Weighted brightness in per cent; the weights add up to 1, so a gray keeps its level. 128,
      // 128, 128 gives 50, and thus black 50.
      const unsigned l = static_cast<unsigned>(static_cast<int>((0.30 * r + 0.59 * g + 0.11 * b) / 255 * 100 + 0.5));
      values_[0] = kMaxPercent - std::min(l, kMaxPercent);
      values_[1] = std::min(l, kMaxPercent);
      break;
    }
  }
  ShowValues();
  if (mode_ == kColorModeWeb) ChooseWebColor();
  UpdateAutoName();
}

// Closes only if each of the four edits holds a number. Hidden rows are tested too, and pass
// because ShowValues() fills all four. The numbers themselves are not read here, since
// OnValueChange() has kept values_ current; the test is there for a field left empty.
void CColorNameValue::OnOK() {
  ReadName();
  for (int i = 0; i < 4; ++i) {
    unsigned v = 0;
    if (!parse_value(text(kColorValue1Id + i), &v)) {
      host().message_box(kIntegerMessage, "", MB_OK | MB_ICONWARNING);
      // Takes the user to the field that has to be filled in; the dialog stays open.
      set_focus(kColorValue1Id + i);
      return;
    }
  }
  EndDialog(IDOK);
}

}  // namespace qv
