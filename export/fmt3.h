// Fills a text template whose only conversions are "%.3f" (and "%%"), the
// form every EPS figure and SVG path of the writers is written in, without
// going through the general formatter.
#pragma once

#include "export/numtext.h"

#include <initializer_list>
#include <string>

namespace qv::vec {

inline void put3(std::string& out, const char* fmt, std::initializer_list<double> values) {
  const double* v = values.begin();
  const double* end = values.end();
  for (const char* p = fmt; *p; ++p) {
    if (p[0] == '%' && p[1] == '.' && p[2] == '3' && p[3] == 'f') {
      append_f3(out, v != end ? *v++ : 0.0);
      p += 3;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else {
      out += *p;
    }
  }
}

inline std::string fmt3(const char* fmt, std::initializer_list<double> values) {
  std::string s;
  put3(s, fmt, values);
  return s;
}

}  // namespace qv::vec
