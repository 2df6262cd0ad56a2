/*
 * Serves built-in layout data by index from two sources: constant arrays that are returned
 * directly, and one shared Tables object holding what must be computed or needs constructed
 * strings and glyphs. That object is built on the first call that needs it and is not changed
 * afterwards. The getters check their index and fall back to a fixed entry or zero, so an
 * out-of-range number from a document yields a usable value, not an error. Position is meaning in
 * these arrays: inserting a row in the middle renumbers what follows.
 */
#include "core/tables.h"

#include "core/gaps.h"
#include "core/kind_ids.h"
#include "core/spacings.h"
#include "core/styles.h"
#include "core/symbol_codes.h"

#include <cstring>
#include <memory>

namespace {

// Names sharing a first byte must stay together, because the function index keeps one starting
// position per byte. The names beginning with 'c', for example, start at index 8 with "cos".
constexpr ceqn_function kFunctions[kFunctionCount] = {
    {"Im", 1},      {"Pr", 0},        {"Re", 1},        {"arccos", 1},    {"arcsin", 1},     {"arctan", 1},
    {"arg", 1},     {"bmod", 1},      {"cos", 1},       {"cosec", 1},     {"cosh", 1},       {"cot", 1},
    {"coth", 1},    {"cov", 1},       {"csc", 1},       {"deg", 1},       {"det", 0},        {"dim", 1},
    {"exp", 1},     {"gcd", 0},       {"glb", 0},       {"hom", 1},       {"imz", 1},        {"inf", 0},
    {"injlim", 0},  {"int", 1},       {"ker", 1},       {"lg", 1},        {"lim", 0},        {"liminf", 0},
    {"limsup", 0},  {"ln", 1},        {"log", 1},       {"max", 0},       {"min", 0},        {"mod", 1},
    {"pmod", 1},    {"projlim", 0},   {"rez", 1},       {"sec", 1},       {"sin", 1},        {"sinh", 1},
    {"sup", 0},     {"tan", 1},       {"tanh", 1},      {"varinjlim", 0}, {"varliminf", 0},  {"varlimsup", 0},
    {"varprojlim", 0},
};

// Runs at compile time. It also catches a table with too few rows: the missing names would be
// null, and reading one stops the constant evaluation.
constexpr bool names_at_least_shortest() {
  for (const ceqn_function& f : kFunctions) {
    int32_t n = 0;
    while (f.name[n]) ++n;
    if (n < kShortestFunctionName) return false;
  }
  return true;
}
static_assert(names_at_least_shortest());

// The included rows must number exactly kSymbolCount, so that the closing record lands at index
// 716, where get_symbol looks for unknown codes. One row too many fails to compile; one too few
// leaves a zeroed record with a null name at 716.
const ceqn_symbol kSymbols[kSymbolCount + 1] = {
#include "core/symbols_data.inc"
    {716, 1, 0, 63, "\\unknown"},
};

// Summation style 6 names the Greek face: its sign there is the capital
// sigma at 82 (83 is a tau).
const ceqn_symbol kSumStyles[6] = {
    {450, 9, 0, 33, "\\sum"},  {450, 9, 0, 47, "\\sum"}, {450, 9, 0, 124, "\\sum"},
    {450, 9, 0, 123, "\\sum"}, {450, 4, 0, 82, "\\sum"}, {450, 2, 0, 82, "\\sum"},
};

// Three signs with three glyphs each, so index / 3 selects the sign: index 4 is the second \oint
// record, glyph 120.
const ceqn_symbol kIntegralStyles[9] = {
    {228, 9, 0, 35, "\\int"},    {228, 9, 0, 119, "\\int"},   {228, 9, 0, 121, "\\int"},
    {346, 9, 0, 36, "\\oint"},   {346, 9, 0, 120, "\\oint"},  {346, 9, 0, 122, "\\oint"},
    {529, 12, 0, 101, "\\xint"}, {529, 12, 0, 106, "\\xint"}, {529, 12, 0, 111, "\\xint"},
};

// Indexed by the kLevel enumerators: kLevelSymbol, which is 3, reads {1, 145}.
const cunit kSizes[kLevelCount] = {{2, 12}, {1, 50}, {1, 35}, {1, 145}, {1, 70}, {1, 125},
                          {1, 75}, {1, 50}, {1, 160}, {1, 80}, {1, 25}};

// Found by position alone, so the order has to agree with the spacing indexes. Negative amounts
// are valid entries, and code reading these values must accept them.
const cunit kSpacings[kSpacingCount] = {
    {1, 0.0f}, {1, 10.0f}, {1, 25.0f}, {1, 5.8f}, {1, 15.0f}, {1, 75.0f}, {1, 15.0f}, {2, 0.35f}, {2, 0.28f}, {1, 
    10.0f}, {1, 50.0f}, {1, 0.0f}, {2, 1.0f}, {1, 43.0f}, {1, 7.5f}, {1, 5.0f}, {1, 10.0f}, {1, 130.0f}, {1, 
    60.0f}, {2, 0.35f}, {1, 10.0f}, {1, 0.0f}, {1, 90.0f}, {1, 15.0f}, {1, 15.0f}, {1, 0.0f}, {1, 10.0f}, {1, 
    5.0f}, {2, 0.35f}, {1, 10.0f}, {1, 10.0f}, {1, 50.0f}, {1, 20.0f}, {1, 80.0f}, {1, 25.0f}, {2, 0.35f}, {1, 
    5.0f}, {1, 60.0f}, {1, 50.0f}, {1, 50.0f}, {1, 10.0f}, {1, 85.0f}, {1, 15.0f}, {1, 10.0f}, {1, 10.0f}, {2, 
    0.45f}, {1, -10.0f}, {2, 0.38f}, {1, 80.0f}, {1, 25.0f}, {1, 15.0f}, {1, 85.0f}, {1, 8.0f}, {1, 15.0f}, {2, 
    1.5f}, {1, 150.0f}, {1, 130.0f}, {2, 2.0f}, {2, 2.0f}, {2, 1.0f}, {2, 1.0f}, {1, 0.0f}, {1, 5.0f}, {1, 
    10.0f}, {2, 10.0f}, {2, 2.0f}, {2, 1.0f}, {1, 330.0f}, {1, 250.0f}, {1, 0.0f}, {1, 50.0f}, {1, 50.0f}, {1, 
    5.0f}, {1, 3.0f}, {2, 0.7f}, {1, 50.0f}, {1, 30.0f}, {1, 5.0f}, {1, 4.0f}, {1, 12.0f}, {1, 37.0f}, {1, 
    50.0f}, {1, 200.0f}, {1, 50.0f}, {1, 25.0f}, {2, 0.5f}, {1, 0.0f}, {1, -35.0f}, {1, 0.0f}, {1, 5.0f}, {1, 
    5.0f}, {1, 0.0f}, {1, 50.0f}, {2, 1.0f}, {1, 60.0f}, {1, 10.0f}, {1, 50.0f}, {1, 15.0f}, {1, 15.0f}, {1, 
    20.0f}, {1, 7.5f}, {1, 7.5f}, {1, 10.0f}, {1, 5.0f}, {1, 5.0f}, {1, 3.0f}, {1, 10.0f}, {1, 10.0f}, {2, 0.5f}, 
    {2, 1.0f}, {2, 0.5f}, {1, 0.0f}, {1, 95.0f}, {1, -30.0f}, {1, 100.0f}, {1, 0.0f}, {1, 0.0f}, {4, 0.0f}, {1, 
    -5.0f}, {1, 20.0f}, {1, 200.0f}, {1, 2.0f}, {1, 2.0f}, {1, 1.0f}, {1, 5.0f}, {1, 25.0f}, {1, 50.0f}, {1, 
    80.0f}, {1, 0.0f}, {1, 0.0f}, {1, 0.0f}, {1, -10.0f}, {1, 5.0f}, {0, 0.0f}, {1, 22.0f}, {2, 0.55f}, {1, 
    10.0f}, {1, 30.0f}, {1, 30.0f}, {1, 20.0f}, {1, 35.0f}, {1, 5.0f}, {1, 20.0f}, {0, 1.0f}, {1, 0.0f}
};

// Not symmetric, so row and column can't be swapped: kGap[0][5] is 7 while kGap[5][0] is 0.
const int32_t kGap[kGapRows][kGapColumns] = {
    {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {7, 0, 1, 8, 3, 7, 0, 0, 7, 7, 7}, {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1},
    {8, 8, 1, 0, 1, 8, 0, 1, 8, 8, 8}, {3, 3, 1, 8, 0, 3, 0, 0, 3, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 7, 1, 8, 3, 7, 0, 0, 7, 7, 7}, {7, 7, 1, 8, 7, 7, 0, 7, 7, 7, 7}, {7, 7, 1, 8, 3, 7, 0, 0, 7, 7, 7},
    {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Columns are font slots, so a face must sit at the same position in each set. The first two sets
// differ in slots 0 to 4 only; from slot 5 on they share their faces.
const char* const kFontSets[3][kFontSlots] = {
    {"QVCenturyNew", "QVCenturyNew", "QVCenturyOldGreek", "QVCenturyNew", "QVCenturyOldGreek", "QVArrow",
     "QVBinary", "QVNegate", "QVRelation", "DEDevavudu2", "QVEtc", "QVExtra", "DEDevavuduF", "DEDevavuduF",
     "DEDevavuduF", "DEDevavuduF"},
    {"QVTimes", "QVTimes", "QVGreek", "QVTimes", "QVGreek", "QVArrow", "QVBinary", "QVNegate", "QVRelation",
     "DEDevavudu2", "QVEtc", "QVExtra", "DEDevavuduF", "DEDevavuduF", "DEDevavuduF", "DEDevavuduF"},
    {"ZIv Century", "ZIv Century", "ZIv Greek", "ZIv Century", "ZIv Greek", "ZIv Arrow", "ZIv Binary",
     "ZIv Negate", "ZIv Relation", "ZIv Variable2", "ZIv Etc", "ZIv Extra", "DEDevavuduF", "DEDevavuduF",
     "DEDevavuduF", "DEDevavuduF"},
};

// Families and bits of the three sets of eleven styles.
struct StyleDef {
  // Held as a plain pointer here; the Tables constructor turns it into the mystring that
  // get_default_style hands out.
  const char* family;
  int32_t bits;
};
// An entry's index is set * kStylesPerSet + style. The sets match except for the math style of the
// third, at 2 * 11 + 0 = 22, which is bold.
const StyleDef kStyleDefs[kStyleCount] = {
    {"QVCenturyNew", 0}, {"QVCenturyNew", 0}, {"QVCenturyNew", 2}, {"QVCenturyOldGreek", 2},
    {"QVCenturyOldGreek", 0}, {"QVCenturyNew", 1}, {"QVCenturyNew", 0}, {"Times New Roman", 0},
    {"Courier New", 0}, {"Times New Roman", 0}, {"QVCenturyNew", 0},
    {"QVCenturyNew", 0}, {"QVCenturyNew", 0}, {"QVCenturyNew", 2}, {"QVCenturyOldGreek", 2},
    {"QVCenturyOldGreek", 0}, {"QVCenturyNew", 1}, {"QVCenturyNew", 0}, {"Times New Roman", 0},
    {"Courier New", 0}, {"Times New Roman", 0}, {"QVCenturyNew", 0},
    {"QVCenturyNew", 1}, {"QVCenturyNew", 0}, {"QVCenturyNew", 2}, {"QVCenturyOldGreek", 2},
    {"QVCenturyOldGreek", 0}, {"QVCenturyNew", 1}, {"QVCenturyNew", 0}, {"Times New Roman", 0},
    {"Courier New", 0}, {"Times New Roman", 0}, {"QVCenturyNew", 0},
};

const float kRootConstants[5] = {0.05f, 0.6f, 0.15f, 0.23f, 0.085f};

// Shape 0 is the default arrowhead; 1-11 the built-in shapes: three
// stealth heads, three triangles, two diamonds and three heads of earlier
// versions of the program.
const ceqn_arrowhead kArrowheads[kArrowheadPresets + 1] = {
    {80, 120, 80, 14, 33},                                               // default
    {60, 80, 55, 8, 28},   {80, 100, 65, 8, 28}, {100, 80, 50, 12, 28},  // stealth
    {50, 80, 80, 6, 28},   {60, 90, 90, 8, 28},  {100, 80, 80, 10, 28},  // triangle
    {60, 70, 100, 8, 28},  {60, 40, 80, 8, 28},                          // diamond
    {80, 120, 80, 8, 28},  {96, 76, 58, 12, 36}, {128, 69, 38, 14, 32},  // earlier heads
};

// The derived tables. The constructor fills each array completely before the object can be seen,
// and tables() gives it out as const, so getters may return references into it.
struct Tables {
  ceqn_style styles[kStyleCount];
  mystring families[3][kFontSlots];
  // In both weight tables the style bits select within each group of four: w[bits] and w[4 +
  // bits].
  ceqn_script_weight sub[256];
  ceqn_script_weight super[256];
  int32_t char_class[256];
  int32_t variable_slot[kVariableCount];
  int32_t first_function[256];
  int32_t function_length[kFunctionCount];
  int32_t longest = 0;
  ceqn_glyph left_arrow, right_arrow;
  ceqn_glyph preset_left[kArrowheadPresets + 1], preset_right[kArrowheadPresets + 1];

  Tables() {
    for (int i = 0; i < kStyleCount; ++i) styles[i].family = kStyleDefs[i].family, styles[i].bits = kStyleDefs[i].bits;
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < kFontSlots; ++i) families[s][i] = kFontSets[s][i];

    // The general value goes in first and the letters with their own offsets overwrite it, so this
    // loop must precede them. An italic 'f' (bits 2) then reads 1.5 from the first group where
    // other letters read 0.5.
    for (auto& w : sub) w = {{0, 0, 0.5f, 0.5f, 0, 0, 0, 0}};
    sub[int('f')] = sub[int('j')] = {{0, 0, 1.5f, 1.25f, 0, 0, 0, 0}};
    sub[int('L')] = {{0, 0, 0.5f, 0.5f, 1.5f, 1.25f, 1, 0.75f}};
    for (auto& w : super) w = {{0, 0, 0, 0, 0, 0, 0.5f, 0.5f}};
    super[int('F')] = super[int('P')] = {{0, 0, 0, 0, 1.25f, 1, 1.5f, 1.25f}};
    super[int('T')] = {{0.5f, 0.25f, 0.25f, 0, 1.25f, 1, 1.5f, 1.25f}};
    super[int('V')] = super[int('W')] = super[int('Y')] = {{1.25f, 1.5f, 1.5f, 1, 1.5f, 1.5f, 1.5f, 1.25f}};
    super[int('f')] = super[int('r')] = {{0, 0, 0, 0, 0.5f, 0.5f, 1.5f, 1.25f}};
    // Code 255 gets no offset in any style, unlike the default above, whose last two values are
    // 0.5.
    super[255] = {{0, 0, 0, 0, 0, 0, 0, 0}};

    // Characters not named below, such as '.' and '/', stay in class 0, which is also what
    // get_char_class returns for codes outside 0-255.
    for (auto& c : char_class) c = 0;
    for (unsigned char c : {'(', '[', '{'}) char_class[c] = 5;
    for (unsigned char c : {')', ']', '}'}) char_class[c] = 6;
    for (unsigned char c : {'*', '+', '-', '^', '|'}) char_class[c] = 3;
    // The code page's operators, as read from other formats and in older
    // documents (typed ones become symbols), are spaced as operators too.
    for (int c : {kPlainPlusMinus, kPlainMiddleDot, kPlainTimes, kPlainDivide}) char_class[c] = kClassBinary;
    for (unsigned char c : {',', ':', ';'}) char_class[c] = 7;
    for (unsigned char c : {'<', '=', '>'}) char_class[c] = 4;
    for (int c = '0'; c <= '9'; ++c) char_class[c] = 10;
    // Small letters lie 32 above their capitals in ASCII, so one pass sets both cases.
    for (int c = 'A'; c <= 'Z'; ++c) char_class[c] = char_class[c + 32] = 9;

    for (int id = 0; id < kVariableCount; ++id) {
      // The listed ids are drawn from the glyph-sized face and the rest from the built one: id 8
      // gets slot 12, id 9 gets slot 9.
      const bool f = (id >= 1 && id <= 8) || (id >= 11 && id <= 20) || id == 33 || id == 34 ||
                     (id >= 39 && id <= 44) || (id >= 63 && id <= 68);
      variable_slot[id] = f ? kFontSlotStretchyGlyphs : kFontSlotStretchy;
    }

    // Zero also stands for "no name starts with this byte", yet 'I' truly starts at 0 with "Im". A
    // lookup must therefore still compare the name itself.
    for (auto& f : first_function) f = 0;
    unsigned char prev = 0;
    for (int i = 0; i < kFunctionCount; ++i) {
      const int len = static_cast<int>(std::strlen(kFunctions[i].name));
      function_length[i] = len;
      // Ends at 10, the length of "varprojlim", and follows the table when names are added.
      if (len > longest) longest = len;
      const unsigned char b = static_cast<unsigned char>(kFunctions[i].name[0]);
      // Written only where the first byte changes, so it keeps the start of a run. If a byte's
      // names were split into two runs, the later start would replace the earlier one.
      if (i == 0 || b != prev) first_function[b] = i;
      prev = b;
    }
    const ceqn_arrowhead& d = kArrowheads[0];
    left_arrow.set_left_arrow(d.height, d.peak, d.centre, d.thickness, d.scale);
    right_arrow.set_right_arrow(d.height, d.peak, d.centre, d.thickness, d.scale);
    // Starts at 0 so that preset 0 has the default outlines too; preset_index sends numbers
    // outside 1-11 there.
    for (int n = 0; n <= kArrowheadPresets; ++n) {
      const ceqn_arrowhead& a = kArrowheads[n];
      preset_left[n].set_left_arrow(a.height, a.peak, a.centre, a.thickness, a.scale);
      preset_right[n].set_right_arrow(a.height, a.peak, a.centre, a.thickness, a.scale);
    }
  }
};

const Tables& tables() {
  // The language builds a local static once, even when several threads arrive together, and tries
  // again on the next call if construction throws. The constructor reads only constant arrays, so
  // a call during program start-up finds them ready.
  static const Tables t;
  return t;
}

}  // namespace

// The argument must be another glyph: clearing the points would empty the source as well. The
// assignment operator tests for this before calling.
void ceqn_glyph::assign(const ceqn_glyph& other) {
  count = other.count;
  shaft = other.shaft;
  width = other.width;
  height = other.height;
  points.clear();
  for (uint32_t i = 0; i < other.points.count(); ++i) {
    const mypoint* p = other.points.at(i);
    // A null entry becomes a default point instead of being dropped, so later points keep their
    // index.
    append_point(p ? *p : mypoint());
  }
}

void ceqn_glyph::append_point(const mypoint& p) {
  // The array owns the point only once it holds it: a failed growth frees it.
  auto owned = std::make_unique<mypoint>(p);
  points.append(owned.get());
  owned.release();
}

// Takes n pairs laid out x, y, x, y. With n zero or negative the glyph is left empty and xy is not
// read.
void ceqn_glyph::set_points(const int32_t* xy, int32_t n) {
  points.clear();
  count = n > 0 ? n : 0;
  for (int32_t i = 0; i < count; ++i) append_point(mypoint(xy[2 * i], xy[2 * i + 1]));
}

mypoint ceqn_glyph::point(uint32_t i) const {
  const mypoint* p = points.at(i);
  return p ? *p : mypoint();
}

void ceqn_glyph::set_left_arrow(int32_t h, int32_t w, int32_t x, int32_t t, int32_t s) {
  // Runs from one inner corner round the tip at x = 0 to the other. The default numbers (80, 120,
  // 80, 14) give (80,47), (120,80), (0,40), (120,0), (80,33): the inner corners lie t = 14 apart
  // around the middle.
  const int32_t xy[10] = {x, (h + t) / 2, w, h, 0, h / 2, w, 0, x, (h - t) / 2};
  set_points(xy, 5);
  shaft = s;
  width = w;
  height = h;
}

void ceqn_glyph::set_right_arrow(int32_t h, int32_t w, int32_t x, int32_t t, int32_t s) {
  // The larger of x and w is the full extent, which keeps the mirrored points from going below 0.
  // The diamond with w = 70 and x = 100 has its tip at 100, back corners at 30 and inner corners
  // at 0, though width stays 70.
  const int32_t m = x > w ? x : w;
  const int32_t d = x < w ? w - x : 0;
  // The left head turned by half a circle, not just mirrored, so both outlines run in the same
  // direction. The default gives (40,33), (0,0), (120,40), (0,80), (40,47).
  const int32_t xy[10] = {d, (h - t) / 2, m - w, 0, m, h / 2, m - w, h, d, (h + t) / 2};
  set_points(xy, 5);
  shaft = s;
  width = w;
  height = h;
}

// Moves the building cost to a chosen moment. The getters don't depend on it, since each one that
// needs the derived tables calls tables() itself.
ceqn_table::ceqn_table() { (void)tables(); }

// A bad index gives "Im", and function_length falls back to the same entry, so name and length
// still agree. Neither result tells the caller that the index was wrong.
const ceqn_function& ceqn_table::get_function(int32_t index) {
  return kFunctions[index >= 0 && index < kFunctionCount ? index : 0];
}
int32_t ceqn_table::function_index_of(unsigned char byte) { return tables().first_function[byte]; }
int32_t ceqn_table::function_length(int32_t index) {
  return tables().function_length[index >= 0 && index < kFunctionCount ? index : 0];
}
int32_t ceqn_table::longest_function() { return tables().longest; }

const ceqn_style& ceqn_table::get_default_style(int32_t index) {
  return tables().styles[index >= 0 && index < kStyleCount ? index : 0];
}
const cunit& ceqn_table::get_default_size(int32_t level) {
  return kSizes[level >= 0 && level < kLevelCount ? level : 0];
}
const cunit& ceqn_table::get_default_spacing(int32_t index) {
  // Static because the getter returns a reference, which has to outlive the call.
  static const cunit zero(0, 0.0f);
  return index >= 0 && index < kSpacingCount ? kSpacings[index] : zero;
}
const mystring& ceqn_table::get_default_font_family(int32_t slot) { return get_font_family_in_set(0, slot); }
const mystring& ceqn_table::get_font_family_in_set(int32_t set, int32_t slot) {
  // Set and slot are corrected separately: set 7 with slot 9 gives slot 9 of set 0, not the first
  // family.
  if (set < 0 || set > 2) set = 0;
  if (slot < 0 || slot >= kFontSlots) slot = 0;
  return tables().families[set][slot];
}
int32_t ceqn_table::get_default_gap(int32_t row, int32_t column) {
  if (row < 0 || row >= kGapRows || column < 0 || column >= kGapColumns) return 0;
  return kGap[row][column];
}
int32_t ceqn_table::get_char_class(int32_t code) { return code >= 0 && code <= 255 ? tables().char_class[code] : 0; }
const ceqn_script_weight& ceqn_table::get_subscript_weight(int32_t code) {
  return tables().sub[code >= 0 && code <= 255 ? code : 0];
}
const ceqn_script_weight& ceqn_table::get_superscript_weight(int32_t code) {
  return tables().super[code >= 0 && code <= 255 ? code : 0];
}
// Ids out of range get the built face, the same slot as ids not listed in the constructor.
int32_t ceqn_table::get_variable_font_slot(int32_t variable_id) {
  return variable_id >= 0 && variable_id < kVariableCount ? tables().variable_slot[variable_id]
                                                         : kFontSlotStretchy;
}
float ceqn_table::get_root_constant(int32_t i) { return i >= 0 && i < 5 ? kRootConstants[i] : 0.0f; }
const ceqn_glyph& ceqn_table::get_default_left_arrow() { return tables().left_arrow; }
const ceqn_glyph& ceqn_table::get_default_right_arrow() { return tables().right_arrow; }
namespace {
int32_t preset_index(int32_t n) { return n >= 1 && n <= kArrowheadPresets ? n : 0; }
}  // namespace
const ceqn_arrowhead& ceqn_table::get_arrowhead_preset(int32_t n) { return kArrowheads[preset_index(n)]; }
const ceqn_glyph& ceqn_table::get_preset_left_arrow(int32_t n) { return tables().preset_left[preset_index(n)]; }
const ceqn_glyph& ceqn_table::get_preset_right_arrow(int32_t n) { return tables().preset_right[preset_index(n)]; }

// Negative codes, 716 itself and anything above it all end at the closing record, so the reference
// is valid for every int32_t.
const ceqn_symbol& ceqn_table::get_symbol(int32_t code) {
  return kSymbols[code >= 0 && code < kSymbolCount ? code : kSymbolUnknown];
}
// Callers pass the style number less one, so a style number of 0 arrives as -1 and gets the first
// record.
const ceqn_symbol& ceqn_table::get_sum_style(int32_t index) { return kSumStyles[index >= 0 && index < 6 ? index : 0]; }
const ceqn_symbol& ceqn_table::get_integral_style(int32_t index) {
  return kIntegralStyles[index >= 0 && index < 9 ? index : 0];
}

// Tests symbol-table codes, not characters: 'A' (65) is false, while code 0 is true, so zero can't
// be used here to mean "no symbol". A capital added to the symbol table must be listed here as
// well.
bool is_upper_greek_code(int32_t code) {
  switch (code) {
    case 0: case 2: case 5: case 7: case 10: case 11: case 14: case 16: case 18: case 19: case 27: case 28:
    case 29: case 30: case 32: case 33: case 34: case 36: case 41: case 44: case 45: case 48: case 52: case 53:
    case 673:
      return true;
    default:
      return false;
  }
}

// Shares no code with the capitals' list, so a code passes at most one of the two tests; one that
// passes neither isn't treated as Greek.
bool is_lower_greek_code(int32_t code) {
  switch (code) {
    case 57: case 81: case 133: case 163: case 183: case 189: case 197: case 233: case 239: case 240: case 294:
    case 339: case 347: case 348: case 375: case 376: case 391: case 400: case 418: case 458: case 460: case 498:
    case 501: case 503: case 504: case 507: case 512: case 528: case 530: case 674: case 675:
      return true;
    default:
      return false;
  }
}
