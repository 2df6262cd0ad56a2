// The built-in tables: the factory style sheet (styles, sizes, layout
// parameters, font families, gap table), the three font sets, the math
// function names, character spacing classes, script offsets, the font slot
// of every stretchy symbol, the default arrowheads, the root constants and
// the symbol table with the summation and integral style records. All are
// read-only; ceqn_table is the access object (its getters are static).
#pragma once

#include "core/containers.h"
#include "core/cunit.h"
#include "core/geometry.h"
#include "core/mystring.h"
#include "core/symbol_codes.h"

#include <cstdint>

// One style: a font family and style bits (1 bold, 2 italic).
struct ceqn_style {
  mystring family;
  int32_t bits = 0;
};

// An arrowhead outline in glyph units: its points, and the y of the
// shaft's upper edge.
class ceqn_glyph {
 public:
  ceqn_glyph() = default;
  ceqn_glyph(const ceqn_glyph& other) { assign(other); }
  ceqn_glyph& operator=(const ceqn_glyph& other) {
    if (this != &other) assign(other);
    return *this;
  }
  virtual ~ceqn_glyph() = default;

  // Deep copy.
  void assign(const ceqn_glyph& other);
  // A five-point head of height h and width w with its inner corner at x,
  // for a shaft of thickness t whose upper edge is s.
  void set_left_arrow(int32_t h, int32_t w, int32_t x, int32_t t, int32_t s);
  void set_right_arrow(int32_t h, int32_t w, int32_t x, int32_t t, int32_t s);
  // Replaces the points (count follows them).
  void set_points(const int32_t* xy, int32_t n);
  mypoint point(uint32_t i) const;

  int32_t count = 0;
  int32_t shaft = 0;
  int32_t width = 0;
  int32_t height = 0;
  myclassarray<mypoint> points;

 private:
  void append_point(const mypoint& p);
};

// The five numbers an arrowhead is made from: height, peak distance (the
// head's width), centre distance (where the back corners meet the shaft),
// line thickness and the real-size scale divisor N (shown as 1/N).
struct ceqn_arrowhead {
  int32_t height, peak, centre, thickness, scale;
};
enum : int32_t { kArrowheadPresets = 11 };

struct ceqn_function {
  const char* name;
  int32_t flag;  // 1 an ordinary function name, 0 an operator with limits
};

// Script offsets in points at full size: two groups of four by style bits
// (regular, bold, italic, bold italic).
struct ceqn_script_weight {
  float w[8];
};

// One record of the symbol table.
struct ceqn_symbol {
  int32_t code;
  int32_t slot;           // font slot 0-15 that draws it
  int32_t spacing_class;  // 0-11
  int32_t glyph;          // character code in that font
  const char* name;       // TeX control word
};

enum : int32_t { kFunctionCount = 49 };
// No function name is shorter: a shorter text is no name without a look at
// the table.
inline constexpr int32_t kShortestFunctionName = 2;

class ceqn_table {
 public:
  // The first construction builds the function index and the arrowheads.
  ceqn_table();
  virtual ~ceqn_table() = default;

  static const ceqn_function& get_function(int32_t index);
  // The first function whose name begins with `byte` (0 when none does).
  static int32_t function_index_of(unsigned char byte);
  // The length of function name `index`.
  static int32_t function_length(int32_t index);
  static int32_t longest_function();

  static const ceqn_style& get_default_style(int32_t index);       // above 32: entry 0
  static const cunit& get_default_size(int32_t level);             // above 10: entry 0
  static const cunit& get_default_spacing(int32_t index);          // above 144: (0, 0)
  static const mystring& get_default_font_family(int32_t slot);    // set 0
  static const mystring& get_font_family_in_set(int32_t set, int32_t slot);
  static int32_t get_default_gap(int32_t row, int32_t column);     // outside: 0
  static int32_t get_char_class(int32_t code);                     // above 255: 0
  // Read for superscripts.
  static const ceqn_script_weight& get_subscript_weight(int32_t code);
  // Read for subscripts.
  static const ceqn_script_weight& get_superscript_weight(int32_t code);
  static int32_t get_variable_font_slot(int32_t variable_id);
  static float get_root_constant(int32_t i);
  static const ceqn_glyph& get_default_left_arrow();
  static const ceqn_glyph& get_default_right_arrow();
  // The built-in arrowhead shapes 1-11 and their left and right outlines;
  // numbers outside 1-11 give the default arrowheads (the numbers of
  // shape 0 are the default's).
  static const ceqn_arrowhead& get_arrowhead_preset(int32_t n);
  static const ceqn_glyph& get_preset_left_arrow(int32_t n);
  static const ceqn_glyph& get_preset_right_arrow(int32_t n);

  // Codes outside 0-715 give the unknown record (716).
  static const ceqn_symbol& get_symbol(int32_t code);
  // sum_style - 1; outside 0-5 gives record 0.
  static const ceqn_symbol& get_sum_style(int32_t index);
  // Outside 0-8 gives record 0.
  static const ceqn_symbol& get_integral_style(int32_t index);
};

// The symbol codes of Greek letters (capitals with the upright upsilon
// variant; small letters with their variant forms).
bool is_upper_greek_code(int32_t code);
bool is_lower_greek_code(int32_t code);
