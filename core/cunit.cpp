/*
 * Converts lengths by way of points: one switch multiplies the source unit into points, a second
 * divides them into the target unit. change_unit and length_in_points rest on that path, while
 * to_points is a separate one-way conversion. setting_from_file bounds a raw number before it
 * becomes a length.
 */
#include "core/cunit.h"

namespace {
// Conversions keep the factors in single precision, as the stored settings
// were computed with them.
constexpr float kQ = 0.708661f;
constexpr float kMM = 2.83465f;
}  // namespace

// Unlike convert, this uses the font size even below 1, so 50 per cent of size 0 gives 0 here but
// 6 points there. The double factors can also make q and mm results differ slightly.
float cunit::to_points(float font_size) const {
  switch (unit) {
    case kUnitPercent: return static_cast<float>(double(value) * font_size / 100.0);
    case kUnitPoint: return value;
    case kUnitQ: return static_cast<float>(value * 0.708661);
    case kUnitMm: return static_cast<float>(value * 2.83465);
    case kUnitInch: return static_cast<float>(value * 72.0);
    case kUnitPica: return static_cast<float>(value * 12.0);
    default: return 0.0f;
  }
}

float cunit::convert(int32_t target, float font_size) const {
  const double size = font_size < 1 ? 12.0 : font_size;
  double p;
  switch (unit) {
    case kUnitPercent: p = size * value / 100.0; break;
    case kUnitPoint: p = value; break;
    case kUnitQ: p = double(value) * kQ; break;
    case kUnitMm: p = double(value) * kMM; break;
    case kUnitInch: p = double(value) * 72.0; break;
    case kUnitPica: p = double(value) * 12.0; break;
    default: p = 0; break;
  }
  double r;
  switch (target) {
    case kUnitPercent: r = p * 100.0 / size; break;
    case kUnitPoint: r = p; break;
    case kUnitQ: r = p / kQ; break;
    case kUnitMm: r = p / kMM; break;
    case kUnitInch: r = p / 72.0; break;
    case kUnitPica: r = p / 12.0; break;
    default: r = 0; break;
  }
  return static_cast<float>(r);
}

void cunit::change_unit(int32_t target, float font_size) {
  if (target == unit || unit == 0) return;
  // Must come before the unit is replaced, because convert reads the old one.
  value = convert(target, font_size);
  unit = target;
}

const char* cunit::unit_text() const {
  switch (unit) {
    case kUnitPercent: return "%";
    case kUnitPoint: return "pt";
    case kUnitQ: return "q";
    case kUnitMm: return "mm";
    case kUnitInch: return "in";
    case kUnitPica: return "pc";
    default: return " ";
  }
}

float length_in_points(const cunit& length, float font_size) { return length.convert(kUnitPoint, font_size); }

cunit setting_from_file(int32_t unit, float value) {
  // Only NaN differs from itself. Both range comparisons below are false for it and would let it
  // through.
  if (!(value == value)) return cunit(unit, 0.0f);
  double most;
  switch (unit) {
    case kUnitPercent: most = kMaxSettingPercent; break;
    case kUnitPoint: most = kMaxSettingPoints; break;
    case kUnitQ: most = kMaxSettingPoints / double(kQ); break;
    case kUnitMm: most = kMaxSettingPoints / double(kMM); break;
    // The point limit expressed in inches: 10000 / 72 is about 138.9, so 200 inches are cut to
    // that.
    case kUnitInch: most = kMaxSettingPoints / 72.0; break;
    case kUnitPica: most = kMaxSettingPoints / 12.0; break;
    default: return cunit(unit, value);  // no unit: it converts to 0
  }
  const double v = value < -most ? -most : value > most ? most : value;
  return cunit(unit, static_cast<float>(v));
}
