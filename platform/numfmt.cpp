/*
 * Formats printf-style text and parses decimal numbers without depending on the radix character of
 * the process locale. vappend_format scans the format, fills a Spec for each conversion and sends
 * floating-point values to format_float, which lays out digits obtained from decompose and
 * round_to; plain integers are written directly and the remaining conversions go to snprintf. The
 * parsers scan the text by hand first, so they know where the number ends, and the strict variants
 * build on them to reject trailing text.
 */
#include "platform/numfmt.h"

#include <cerrno>
#include <cstddef>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string_view>

namespace qv {
namespace {

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  // -1 means that no precision was given, which differs from an explicit 0.
  int precision = -1;
};

// Writes sign and body padded to the width, never cutting them. Zeros go between sign and digits,
// so width 6 turns "-" and "42" into "-00042". Left alignment wins over zero padding, and
// non-numeric bodies such as "inf" get blanks even when zeros were asked for.
void pad_and_append(std::string& out, const Spec& sp, std::string_view sign, std::string_view body,
                    bool numeric) {
  size_t len = sign.size() + body.size();
  size_t w = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
  if (len >= w) {
    out += sign;
    out += body;
  } else if (sp.left) {
    out += sign;
    out += body;
    out.append(w - len, ' ');
  } else if (sp.zero && numeric) {
    out += sign;
    out.append(w - len, '0');
    out += body;
  } else {
    out.append(w - len, ' ');
    out += sign;
    out += body;
  }
}

// Decimal digits of |v|: `digits` holds significant digits d0 d1 ... (no
// leading zero unless v == 0) and v = 0.d0d1d2... * 10^(exp10 + 1).
struct Decimal {
  std::string digits;
  // Exponent of the first digit: 123.45 has digits "12345..." and exp10 2.
  int exp10 = 0;
};

// Significant digits to ask for when `sig` are needed: enough beyond the last
// kept digit that the C library's own rounding of the tail cannot reach it.
int digits_for(int sig) {
  int n = sig + 20;
  if (n < 24) n = 24;
  if (n > 780) n = 780;
  return n;
}

Decimal decompose(double v, int sig = 24) {
  Decimal d;
  char buf[820];
  // The exponent form carries no locale-dependent text except the radix
  // character, which is skipped below whatever it is.
  std::snprintf(buf, sizeof buf, "%.*e", digits_for(sig) - 1, v);
  const char* p = buf;
  while (*p && (*p < '0' || *p > '9')) ++p;
  for (; *p && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
  if (*p) d.exp10 = std::atoi(p + 1);
  return d;
}

// Rounds to n >= 1 significant digits, ties away from zero: with exact
// digits, "round half away" only needs the first dropped digit.
void round_to(Decimal& d, int n) {
  if (n >= static_cast<int>(d.digits.size())) {
    d.digits.append(n - d.digits.size(), '0');
    return;
  }
  bool up = d.digits[n] >= '5';
  d.digits.resize(n);
  if (up) {
    int i = n - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // All kept digits were 9 and are now 0. Putting a 1 in front and dropping the last zero
      // keeps the length at n: "9996" to three digits becomes "100" with exp10 one higher.
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exp10;
    }
  }
}

// Fixed notation of |v| with `prec` fraction digits.
std::string fixed_body(double a, int prec, bool alt) {
  std::string out;
  if (a == 0) {
    out = "0";
  } else {
    Decimal d = decompose(a);
    int n = d.exp10 + 1 + prec;  // significant digits kept
    // The first call yields 44 digits, enough for up to 24 kept ones. Beyond that the value is
    // decomposed again with more digits, so the rounding digit is still exact.
    if (n + 20 > static_cast<int>(d.digits.size())) d = decompose(a, n);
    if (n <= 0) {
      // All kept places are zero; the value may still round up to one unit
      // of the last place.
      bool up = n == 0 && d.digits[0] >= '5';
      std::string frac(prec, '0');
      if (up) {
        if (prec == 0) return alt ? "1." : "1";
        frac[prec - 1] = '1';
      }
      out = "0";
      if (prec > 0 || alt) out += '.';
      out += frac;
      return out;
    }
    round_to(d, n);
    // d.digits now has n digits (or n when carried, with exp10 + 1).
    int int_digits = d.exp10 + 1;
    std::string all = d.digits;
    // A carry adds an integer digit without adding a kept one. 9.996 with two decimals becomes
    // "100" with two integer digits, so one zero is appended to give "10.00".
    if (static_cast<int>(all.size()) < int_digits + prec) all.append(int_digits + prec - all.size(), '0');
    if (int_digits <= 0) {
      out = "0";
      // Below 1 the zeros between the point and the first digit are restored: 0.0123 with three
      // decimals keeps "12" and becomes "0.012".
      std::string frac(-int_digits, '0');
      frac += all;
      frac.resize(prec, '0');
      if (prec > 0 || alt) out += '.';
      out += frac;
      return out;
    }
    out = all.substr(0, int_digits);
    if (prec > 0 || alt) out += '.';
    out += all.substr(int_digits, prec);
    return out;
  }
  if (prec > 0 || alt) out += '.';
  out.append(prec, '0');
  return out;
}

std::string exp_body(double a, int prec, bool alt, bool upper) {
  Decimal d;
  if (a == 0) {
    d.digits.assign(prec + 1, '0');
    d.exp10 = -1;
  } else {
    d = decompose(a, prec + 1);
    round_to(d, prec + 1);
  }
  int e = a == 0 ? 0 : d.exp10;
  std::string out;
  out += d.digits[0];
  if (prec > 0 || alt) out += '.';
  out += d.digits.substr(1);
  out += upper ? 'E' : 'e';
  out += e < 0 ? '-' : '+';
  int ae = e < 0 ? -e : e;
  // The exponent has at least two digits, as in "1.23e+04".
  if (ae < 10) out += '0';
  out += std::to_string(ae);
  return out;
}

std::string general_body(double a, int prec, bool alt, bool upper) {
  if (prec < 0) prec = 6;
  if (prec == 0) prec = 1;
  int x = 0;
  if (a != 0) {
    // The notation is chosen from the exponent after rounding. 999999.5 with six digits rounds to
    // 1000000, so x is 6 rather than 5 and the result is "1e+06".
    Decimal d = decompose(a, prec);
    round_to(d, prec);
    x = d.exp10;
  }
  std::string out;
  if (x < prec && x >= -4) {
    // This many decimals leaves `prec` significant digits: 1234.5 has x = 3, so six digits mean
    // two decimals, "1234.50", trimmed below to "1234.5".
    out = fixed_body(a, prec - 1 - x, alt);
  } else {
    out = exp_body(a, prec - 1, alt, upper);
  }
  if (!alt) {
    size_t epos = out.find_first_of("eE");
    std::string mant = epos == std::string::npos ? out : out.substr(0, epos);
    std::string tail = epos == std::string::npos ? "" : out.substr(epos);
    // Zeros are dropped only behind a point; otherwise "100000" would shrink to "1".
    if (mant.find('.') != std::string::npos) {
      while (!mant.empty() && mant.back() == '0') mant.pop_back();
      if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    out = mant + tail;
  }
  return out;
}

void format_float(std::string& out, const Spec& sp, char conv, double v) {
  // The sign bit, unlike v < 0, also catches negative zero, so -0.0 prints as "-0.000000".
  bool neg = std::signbit(v);
  double a = std::fabs(v);
  std::string sign = neg ? "-" : sp.plus ? "+" : sp.space ? " " : "";
  bool upper = conv == 'F' || conv == 'E' || conv == 'G';
  if (std::isnan(v) || std::isinf(v)) {
    std::string body = std::isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    if (std::isnan(v)) sign = sp.plus ? "+" : sp.space ? " " : (neg ? "-" : "");
    pad_and_append(out, sp, sign, body, false);
    return;
  }
  int prec = sp.precision < 0 ? 6 : sp.precision;
  std::string body;
  switch (conv) {
    case 'f':
    case 'F': body = fixed_body(a, prec, sp.alt); break;
    case 'e':
    case 'E': body = exp_body(a, prec, sp.alt, upper); break;
    default: body = general_body(a, sp.precision, sp.alt, upper); break;
  }
  pad_and_append(out, sp, sign, body, true);
}

}  // namespace

// Works on a copy of the argument list, so the caller's own list is not advanced and the caller
// still ends it. Neither `fmt` nor a string argument may point into `out`, because appending can
// move its buffer.
void vappend_format(std::string& out, const char* fmt, va_list args) {
  va_list ap;
  va_copy(ap, args);
  const char* p = fmt;
  while (*p) {
    if (*p != '%') {
      const char* q = std::strchr(p, '%');
      if (!q) q = p + std::strlen(p);
      out.append(p, q);
      p = q;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    Spec sp;
    for (;; ++p) {
      if (*p == '-') sp.left = true;
      else if (*p == '+') sp.plus = true;
      else if (*p == ' ') sp.space = true;
      else if (*p == '#') sp.alt = true;
      else if (*p == '0') sp.zero = true;
      else break;
    }
    if (*p == '*') {
      sp.width = va_arg(ap, int);
      if (sp.width < 0) {
        sp.left = true;
        // Negating INT_MIN would overflow; the limit further down cuts the substitute to 4096.
        sp.width = sp.width == INT_MIN ? INT_MAX : -sp.width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') sp.width = sp.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      sp.precision = 0;
      if (*p == '*') {
        sp.precision = va_arg(ap, int);
        if (sp.precision < 0) sp.precision = -1;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') sp.precision = sp.precision * 10 + (*p++ - '0');
      }
    }
    if (sp.width > 4096) sp.width = 4096;
    // A double has at most 309 integer digits, so 400 decimals ask digits_for for 709 digits, and
    // its 729 stay below the cap of 780.
    if (sp.precision > 400) sp.precision = 400;
    enum { kInt, kShort, kLong, kLongLong, kSize, kMax, kPtrdiff, kLongDouble } len = kInt;
    if (*p == 'h') {
      ++p;
      // Both "h" and "hh" arrive promoted to int. They skip the direct integer path below, since
      // the value must still be narrowed; the C library does that from the spec text.
      len = kShort;
      if (*p == 'h') ++p;
    } else if (*p == 'l') {
      ++p;
      len = kLong;
      if (*p == 'l') {
        ++p;
        len = kLongLong;
      }
    } else if (*p == 'z') {
      ++p;
      len = kSize;
    } else if (*p == 'j') {
      ++p;
      len = kMax;
    } else if (*p == 't') {
      ++p;
      len = kPtrdiff;
    } else if (*p == 'L') {
      ++p;
      len = kLongDouble;
    }
    char conv = *p;
    // A format that ends inside a conversion is copied as it stands.
    if (!conv) {
      out.append(start);
      break;
    }
    ++p;
    switch (conv) {
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        double v = len == kLongDouble ? static_cast<double>(va_arg(ap, long double)) : va_arg(ap, double);
        format_float(out, sp, conv, v);
        break;
      }
      case 'd': case 'i':
        // Writers put thousands of plain decimal numbers through here: a
        // number with no precision and no sign flag is written directly,
        // padded as the C library pads it.
        if (sp.precision < 0 && !sp.plus && !sp.space && (len == kInt || len == kLong || len == kLongLong)) {
          const long long v = len == kInt ? va_arg(ap, int) : (len == kLong ? va_arg(ap, long) : va_arg(ap, long long));
          // Negating in unsigned arithmetic also covers LLONG_MIN, whose magnitude,
          // 9223372036854775808, does not fit a long long.
          const unsigned long long m =
              v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
          char digits[24];
          char* e = digits + sizeof digits;
          const char* d = write_decimal(m, e);
          pad_and_append(out, sp, v < 0 ? "-" : "", std::string_view(d, static_cast<size_t>(e - d)), true);
          break;
        }
        [[fallthrough]];
      case 'u': case 'o': case 'x': case 'X': case 'c': case 'p': case 's': {
        // Integers, characters and strings print the same in every locale
        // (no ' flag is ever used), so the C library does them.
        std::string spec(start, p);
        int n;
        char small[128];
        char* buf = small;
        std::string big;
        // Generic because the value passed to snprintf must have the type the spec names. When the
        // returned length is 128 or more, the first try was cut short, and the second needs n + 1
        // bytes for the terminator.
        auto run = [&](auto value) {
          n = std::snprintf(small, sizeof small, spec.c_str(), value);
          if (n >= static_cast<int>(sizeof small)) {
            big.resize(n + 1);
            std::snprintf(big.data(), big.size(), spec.c_str(), value);
            buf = big.data();
          }
        };
        if (conv == 's') {
          run(va_arg(ap, const char*));
        } else if (conv == 'p') {
          run(va_arg(ap, void*));
        } else if (conv == 'c') {
          run(va_arg(ap, int));
        } else if (len == kLong) {
          run(va_arg(ap, long));
        } else if (len == kLongLong) {
          run(va_arg(ap, long long));
        } else if (len == kSize) {
          run(va_arg(ap, size_t));
        } else if (len == kMax) {
          run(va_arg(ap, intmax_t));
        } else if (len == kPtrdiff) {
          run(va_arg(ap, ptrdiff_t));
        } else {
          run(va_arg(ap, int));
        }
        if (n > 0) out.append(buf, n);
        break;
      }
      // Unknown conversions, "%n" among them, are copied to the output as text and take no
      // argument of their own.
      default:
        out.append(start, p);
        break;
    }
  }
  va_end(ap);
}

std::string vformat(const char* fmt, va_list args) {
  std::string out;
  vappend_format(out, fmt, args);
  return out;
}

std::string format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  return s;
}

void append_format(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vappend_format(out, fmt, ap);
  va_end(ap);
}

namespace {
// Fixed character sets instead of isspace and isdigit, whose answers can depend on the locale.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Skips blanks, takes an optional sign and reads digits up to the first other character. Without a
// digit it gives 0 and sets `end` to `s` itself, before any blanks, which is how callers detect
// failure. Values out of range stop at LLONG_MIN or LLONG_MAX.
long long parse_int64(const char* s, const char** end) {
  const char* p = s;
  while (is_space(*p)) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  if (!is_digit(*p)) {
    if (end) *end = s;
    return 0;
  }
  unsigned long long v = 0;
  bool overflow = false;
  const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; is_digit(*p); ++p) {
    unsigned d = *p - '0';
    if (!overflow) {
      // Tests v * 10 + d > limit without overflowing. After 922337203685477580 a final 7 passes
      // for a positive number and 8 does not; a negative one may end in 8. Digits after an
      // overflow are still consumed, so `end` lands behind the whole number.
      if (v > (limit - d) / 10) overflow = true;
      else v = v * 10 + d;
    }
  }
  if (end) *end = p;
  if (overflow) return neg ? LLONG_MIN : LLONG_MAX;
  if (neg) return v == 9223372036854775808ULL ? LLONG_MIN : -static_cast<long long>(v);
  return static_cast<long long>(v);
}

// Narrows by clamping: "3000000000" gives INT_MAX, with `end` still behind the last digit.
int parse_int(const char* s, const char** end) {
  long long v = parse_int64(s, end);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Accepts plain decimal notation only: ".5" and "5." are numbers, while a lone ".", "inf" and
// "nan" are not, and "0x10" stops after the 0.
double parse_double(const char* s, const char** end) {
  const char* p = s;
  while (is_space(*p)) ++p;
  const char* num = p;
  if (*p == '+' || *p == '-') ++p;
  const char* digits_start = p;
  while (is_digit(*p)) ++p;
  bool any = p != digits_start;
  if (*p == '.') {
    ++p;
    const char* f = p;
    while (is_digit(*p)) ++p;
    any = any || p != f;
  }
  if (!any) {
    if (end) *end = s;
    return 0.0;
  }
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // The exponent belongs to the number only if a digit follows, so "2em" reads as 2 with `end`
    // at "em".
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  // Copy the accepted text so strtod sees nothing more, and parse it in the
  // C locale whatever the process locale is.
  std::string text(num, p);
  // Created on the first call and kept for the life of the process.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  double v = strtod_l(text.c_str(), nullptr, c_locale);
  if (end) *end = p;
  return v;
}

// Blanks around the number are allowed, any other extra text is not, and `out` is untouched on
// failure. A number out of range still succeeds with the clamped value.
bool parse_int_strict(const char* s, long long& out) {
  const char* end;
  long long v = parse_int64(s, &end);
  if (end == s) return false;
  while (is_space(*end)) ++end;
  if (*end) return false;
  out = v;
  return true;
}

bool parse_double_strict(const char* s, double& out) {
  const char* end;
  double v = parse_double(s, &end);
  // Needed besides the check for trailing text, because an empty string would otherwise pass as 0.
  if (end == s) return false;
  while (is_space(*end)) ++end;
  if (*end) return false;
  out = v;
  return true;
}

}  // namespace qv
