// Application values that the whole program reads, loaded from the settings
// section "VEZudiriz" at start, and the small conversions that go with them.
#pragma once

#include <cstdint>
#include <string>

// Adds 0.5 and truncates toward zero: 2.5 -> 3, -2.7 -> -2, -2.5 -> -2.
// Values beyond the int range saturate.
int RoundToInt(double v);

// A colour as 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFF; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// The colour as drawn: while "SColorInGray" is on, its grey equivalent
// 0.30 R + 0.59 G + 0.11 B (truncated), otherwise unchanged.
COLORREF ToDisplayColor(COLORREF c);

namespace qv {

extern const char* const kAppSection;  // "VEZudiriz"

// Font quality values of the setting "AntiAliasingOFF".
enum : int { kFontQualityProof = 2, kFontQualityNonAntialiased = 3 };

struct AppSettings {
  int western = 1;
  int autostyle_function = 1;
  int autostyle_variable = 1;
  int autostyle_number = 1;
  int ralign = 0;
  int keep_selection = 1;
  int space2 = 5;
  int space_shift = 6;
  // Quality byte of every font the program makes, stored as it is under
  // "AntiAliasingOFF": 2 (proof quality) normally, 3 (no anti-aliasing)
  // when smoothing is turned off. Every other value smooths as well.
  int font_quality = kFontQualityProof;
  // Whether text and line-drawn symbols are drawn smoothed on pixel canvases.
  bool antialiased() const { return font_quality != kFontQualityNonAntialiased; }
  int alert_diff_format = 0;
  int check_missing_font = 1;
  int s_ins_baseline = 0;
  int s_bound = 0;
  int s_frame = 0;
  int s_baseline = 0;
  int s_center_line = 0;
  int s_m_baseline = 0;
  int s_m_center_line = 0;
  int s_nesting_level = 0;
  int s_nudged_parts = 0;
  int s_color_in_gray = 1;
  int caret_blink = 1;
  // "AutoSaveWhenSuspended": a view that stops being the one worked in
  // saves its changed document (CQuillvaneView::OnDeactivate).
  int auto_save_when_suspended = 0;

  // Per run, not stored: whether the QVF reader may ask about older and
  // newer formats, the faces found missing since the list was last shown
  // (", " between faces), and the Application-key option.
  int allow_older_format_prompt = 1;
  // "Use Vane Application &key": whether the view passes keys to the
  // Application-key shortcuts (on at every start; the menu item toggles it).
  bool use_app_key = true;
  int allow_newer_format_prompt = 1;
  std::string missing_fonts;
};

// Asked at every node a reader makes: no call.
inline AppSettings& app_settings() {
  static AppSettings settings;
  return settings;
}
// Reads the stored values from the profile (defaults when absent) and resets
// the per-run values.
void LoadAppSettings();

}  // namespace qv
