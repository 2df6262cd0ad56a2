// A length with a unit: 1 per cent of the font size, 2 point, 3 q (a
// quarter millimetre), 4 millimetre, 5 inch, 6 pica. Any other unit (0
// included) has no unit and converts to 0.
#pragma once

#include <cstdint>

enum : int32_t { kUnitPercent = 1, kUnitPoint = 2, kUnitQ = 3, kUnitMm = 4, kUnitInch = 5, kUnitPica = 6 };

class cunit {
 public:
  cunit() = default;  // zero points
  cunit(int32_t unit_, float value_) : unit(unit_), value(value_) {}
  cunit(const cunit&) = default;
  cunit& operator=(const cunit&) = default;
  virtual ~cunit() = default;

  // The value in points; per cent is taken of `font_size` as given.
  float to_points(float font_size) const;
  // The length in another unit; a font size below 1 counts as 12.
  float convert(int32_t target, float font_size) const;
  // Replaces unit and value by the converted ones; nothing for the same unit
  // or a length without unit.
  void change_unit(int32_t target, float font_size);
  // "%", "pt", "q", "mm", "in", "pc", or " ".
  const char* unit_text() const;

  bool operator==(const cunit& o) const { return unit == o.unit && value == o.value; }

  int32_t unit = kUnitPoint;
  float value = 0.0f;
};

// convert() to points.
float length_in_points(const cunit& length, float font_size);

// A size or spacing value as a file gives it, kept within what a layout can
// hold: at most kMaxSettingPoints in an absolute unit and kMaxSettingPercent
// per cent of the font size, either sign; a value that is no number reads as
// 0. A hand-edited size of ten billion per cent made glyphs whose ink edges
// overflowed every sum of lengths; no dialog accepts more than 999 %.
constexpr float kMaxSettingPoints = 10000.0f;
constexpr float kMaxSettingPercent = 100000.0f;
cunit setting_from_file(int32_t unit, float value);
