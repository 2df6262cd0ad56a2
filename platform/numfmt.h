// Number formatting and parsing that never look at the process locale.
//
// Every file format of the program writes '.' as the decimal point, whatever
// LC_ALL says (the GUI toolkit sets the locale from the environment).
//
// qv::format understands the printf conversions d i u o x X c s p f F e E g G
// and %%, with the flags - + space # 0, a width and a precision (numbers or *)
// and the length modifiers hh h l ll z j t L.
//
// Rounding of floating values: the decimal result is the value correctly
// rounded to the requested digits, and an exact tie (the value lies exactly
// half way, as 0.125 does for "%.2f") rounds AWAY FROM ZERO: "%.2f" of 0.125
// gives "0.13", "%.0f" of 2.5 gives "3", of -2.5 gives "-3". Values that only
// look like ties in decimal (0.35 is stored as 0.34999...) round by their true
// value: "%.1f" of 0.35 gives "0.3".
#pragma once

#include <cstdarg>
#include <string>

namespace qv {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);
void append_format(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void vappend_format(std::string& out, const char* fmt, va_list args);

// Writes the decimal digits of `m` backwards, the last one just before `end`,
// and returns where they start (at most 20 bytes): the writers' whole numbers
// take this path instead of the C library's.
inline char* write_decimal(unsigned long long m, char* end) {
  do {
    *--end = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m);
  return end;
}

// atoi: optional white space, an optional sign, decimal digits; stops at the
// first other byte. Saturates at INT_MIN / INT_MAX. No digits gives 0 with
// *end == s.
int parse_int(const char* s, const char** end = nullptr);
long long parse_int64(const char* s, const char** end = nullptr);

// atof: optional white space, an optional sign, digits with an optional '.'
// and fraction, an optional exponent (e or E, optional sign, digits; an 'e'
// without digits is not taken). No hexadecimal, infinity or NaN forms. Out of
// range values give +-HUGE_VAL or 0 as strtod does. No digits gives 0 with
// *end == s.
double parse_double(const char* s, const char** end = nullptr);

// Strict forms for values that must be whole: the entire text (surrounding
// blanks allowed) must be a number; false otherwise.
bool parse_int_strict(const char* s, long long& out);
bool parse_double_strict(const char* s, double& out);

}  // namespace qv
