#include "core/cunit.h"

namespace {
// Conversions keep the factors in single precision, as the stored settings
// were computed with them.
constexpr float kQ = 0.708661f;
constexpr float kMM = 2.83465f;
}  // namespace

float cunit::to_points(float font_size) const {
  switch (unit) {
    case UNIT_PERCENT: return static_cast<float>(double(value) * font_size / 100.0);
    case UNIT_POINT: return value;
    case UNIT_Q: return static_cast<float>(value * 0.708661);
    case UNIT_MM: return static_cast<float>(value * 2.83465);
    case UNIT_INCH: return static_cast<float>(value * 72.0);
    case UNIT_PICA: return static_cast<float>(value * 12.0);
    default: return 0.0f;
  }
}

float cunit::convert(int32_t target, float font_size) const {
  const double size = font_size < 1 ? 12.0 : font_size;
  double p;
  switch (unit) {
    case UNIT_PERCENT: p = size * value / 100.0; break;
    case UNIT_POINT: p = value; break;
    case UNIT_Q: p = double(value) * kQ; break;
    case UNIT_MM: p = double(value) * kMM; break;
    case UNIT_INCH: p = double(value) * 72.0; break;
    case UNIT_PICA: p = double(value) * 12.0; break;
    default: p = 0; break;
  }
  double r;
  switch (target) {
    case UNIT_PERCENT: r = p * 100.0 / size; break;
    case UNIT_POINT: r = p; break;
    case UNIT_Q: r = p / kQ; break;
    case UNIT_MM: r = p / kMM; break;
    case UNIT_INCH: r = p / 72.0; break;
    case UNIT_PICA: r = p / 12.0; break;
    default: r = 0; break;
  }
  return static_cast<float>(r);
}

void cunit::change_unit(int32_t target, float font_size) {
  if (target == unit || unit == 0) return;
  value = convert(target, font_size);
  unit = target;
}

const char* cunit::unit_text() const {
  switch (unit) {
    case UNIT_PERCENT: return "%";
    case UNIT_POINT: return "pt";
    case UNIT_Q: return "q";
    case UNIT_MM: return "mm";
    case UNIT_INCH: return "in";
    case UNIT_PICA: return "pc";
    default: return " ";
  }
}

float length_in_points(const cunit& length, float font_size) { return length.convert(UNIT_POINT, font_size); }
