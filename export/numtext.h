// Numbers as the vector writers print them: "%.3f" of points (the SVG
// writer's attributes take five decimals), with exact ties rounded away
// from zero as the program's formatter does. Almost every value the writers
// print is a layout length times 1/32 or a float, whose product with the
// power of ten is exact in double precision; those are formatted here
// directly, anything else by the formatter.
#pragma once

#include <string>

namespace qv::vec {

// Appends "%.Nf" of the value for `decimals` N (0 to 20).
void append_fixed(std::string& out, double v, int decimals);
// Appends "%.3f" of the value.
inline void append_f3(std::string& out, double v) { append_fixed(out, v, 3); }
// Appends each value by "%.3f", separated by single blanks.
void append_f3_list(std::string& out, const double* v, int n);
std::string f3(double v);

// One layout length in points: units / 32.
inline double pt(double units) { return units * 0.03125; }

}  // namespace qv::vec
