/*
 * Fills the program-wide settings from the profile and holds two conversions, rounding to int and
 * the grey display colour, the latter switched by one of those settings. Loading also passes two
 * limits to the modules that enforce them, so it has to run before code relies on any of these
 * values.
 */
#include "platform/appsettings.h"
#include "platform/openbudget.h"
#include "platform/qvflimits.h"

#include "platform/profile.h"

#include <climits>
#include <cmath>

int RoundToInt(double v) {
  double r = std::trunc(v + 0.5);
  // Only NaN differs from itself. It and the out-of-range values are caught here because casting
  // them to int is undefined.
  if (!(r == r)) return 0;
  if (r >= 2147483647.0) return INT_MAX;
  if (r <= -2147483648.0) return INT_MIN;
  return static_cast<int>(r);
}

COLORREF ToDisplayColor(COLORREF c) {
  if (!qv::app_settings().s_color_in_gray) return c;
  // Pure red, 255, gives 76.5 and is drawn as grey 76.
  double g = 0.30 * GetRValue(c) + 0.59 * GetGValue(c) + 0.11 * GetBValue(c);
  unsigned v = static_cast<unsigned>(g);
  if (v > 255) v = 255;
  return RGB(v, v, v);
}

namespace qv {

const char* const kAppSection = "VEZudiriz";

void LoadAppSettings() {
  ProfileStore& p = profile();
  // Starts from the member defaults and replaces the shared object as a whole, which is what puts
  // unread members such as missing_fonts back.
  AppSettings s;
  auto rd = [&](const char* key, int def) { return p.get_int(kAppSection, key, def); };
  s.western = rd("Western", 1);
  s.autostyle_function = rd("AutoStyle_Function", 1);
  s.autostyle_variable = rd("AutoStyle_Variable", 1);
  s.autostyle_number = rd("AutoStyle_Number", 1);
  s.ralign = rd("ralign", 0);
  s.keep_selection = rd("KeepSelection", 1);
  s.space2 = rd("Space2", 5);
  s.space_shift = rd("SpaceShift", 6);
  // The stored value is the font quality itself, not an on/off switch.
  s.font_quality = rd("AntiAliasingOFF", kFontQualityProof);
  s.alert_diff_format = rd("AlertDiffFormat", 0);
  s.check_missing_font = rd("CheckMissingFont", 1);
  s.s_ins_baseline = rd("SInsBaseLine", 0);
  s.s_bound = rd("SBound", 0);
  s.s_frame = rd("SFrame", 0);
  s.s_baseline = rd("SBaseLine", 0);
  s.s_center_line = rd("SCenterLine", 0);
  s.s_m_baseline = rd("SMBaseLine", 0);
  s.s_m_center_line = rd("SMCenterLine", 0);
  s.s_nesting_level = rd("SNestingLevel", 0);
  s.s_nudged_parts = rd("SNudgedParts", 0);
  s.s_color_in_gray = rd("SColorInGray", 1);
  s.auto_save_when_suspended = rd("AutoSaveWhenSuspended", 0);
  s.caret_blink = 1;
  app_settings() = s;
  set_max_qvf_megabytes(rd("MaxQvfFileMB", kDefaultMaxQvfMegabytes));
  // 0 (or none): from the machine's memory.
  set_max_open_elements(rd("MaxOpenElements", 0));
}

}  // namespace qv
