#include "export/numtext.h"

#include "platform/numfmt.h"

#include <cmath>
#include <cstdint>

namespace qv::vec {

void append_fixed(std::string& out, double v, int decimals) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  decimals = decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals);
  if (decimals > 15) {
    qv::append_format(out, "%.*f", decimals, v);
    return;
  }
  const double power = kPowers[decimals];
  const double s = v * power;
  // When the product is exact, rounding it half away from zero is the
  // correctly rounded "%.Nf"; when it is not, its error is far below the
  // distance to a tie except for values that lie (almost) on one, and only
  // those need the formatter's exact arithmetic.
  const double frac = std::fabs(s - std::trunc(s));
  const bool exact = std::fma(v, power, -s) == 0.0;
  if (std::isfinite(s) && std::fabs(s) < 9.0e15 && (exact || std::fabs(frac - 0.5) > std::fabs(s) * 4e-16 + 1e-12)) {
    const double r = std::round(s);
    uint64_t m = static_cast<uint64_t>(std::fabs(r));
    char buf[32];
    char* e = buf + sizeof buf;
    char* p = e;
    for (int i = 0; i < decimals; ++i) {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    }
    if (decimals > 0) *--p = '.';
    do {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m);
    if (std::signbit(v)) *--p = '-';
    out.append(p, static_cast<size_t>(e - p));
    return;
  }
  qv::append_format(out, "%.*f", decimals, v);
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
