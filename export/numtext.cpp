#include "export/numtext.h"

#include "platform/numfmt.h"

#include <cmath>
#include <cstdint>

namespace qv::vec {

void append_f3(std::string& out, double v) {
  const double s = v * 1000.0;
  // When the product is exact, rounding it half away from zero is the
  // correctly rounded "%.3f"; when it is not, its error is far below the
  // distance to a tie except for values that lie (almost) on one, and only
  // those need the formatter's exact arithmetic.
  const double frac = std::fabs(s - std::trunc(s));
  const bool exact = std::fma(v, 1000.0, -s) == 0.0;
  if (std::isfinite(s) && std::fabs(s) < 9.0e15 && (exact || std::fabs(frac - 0.5) > std::fabs(s) * 4e-16 + 1e-12)) {
    const double r = std::round(s);
    uint64_t m = static_cast<uint64_t>(std::fabs(r));
    char buf[32];
    char* e = buf + sizeof buf;
    char* p = e;
    for (int i = 0; i < 3; ++i) {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    }
    *--p = '.';
    do {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m);
    if (std::signbit(v)) *--p = '-';
    out.append(p, static_cast<size_t>(e - p));
    return;
  }
  qv::append_format(out, "%.3f", v);
}

void append_f3_list(std::string& out, const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (i) out += ' ';
    append_f3(out, v[i]);
  }
}

std::string f3(double v) {
  std::string s;
  append_f3(s, v);
  return s;
}

}  // namespace qv::vec
