#include "platform/numfmt.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(Format, MatchesPrintfOutsideTies) {
  // Forms the program's files use; these values are no ties, so the C
  // library in the C locale is the reference.
  const char* fmts[] = {"%d", "%x", "%X", "%g", "%f", "%.1f", "%.3f", "%.4f", "%2.1f",
                        "%3.3g", "%03.3g", "%e", "%.2e", "%10.3f", "%-8.2f|", "%+g", "%#g", "%G"};
  const double values[] = {0.0, 1.0, 12.5, -3.14159, 1e-5, 123456789.0, 0.1, 2.0 / 3.0,
                           -0.0007, 1e300, 99.96, 0.999951, 1234.5678};
  for (const char* f : fmts) {
    for (double v : values) {
      std::string ours;
      char ref[512];
      if (std::string(f) == "%d" || std::string(f) == "%x" || std::string(f) == "%X") {
        if (std::fabs(v) > 2e9) continue;
        int iv = static_cast<int>(v);
        ours = qv::format(f, iv);
        std::snprintf(ref, sizeof ref, f, iv);
      } else {
        ours = qv::format(f, v);
        std::snprintf(ref, sizeof ref, f, v);
      }
      EXPECT_EQ(ours, ref) << f << " of " << v;
    }
  }
}

TEST(Format, ExactTiesRoundAwayFromZero) {
  struct Case { const char* fmt; double v; const char* want; } cases[] = {
      {"%.2f", 0.125, "0.13"},  {"%.2f", -0.125, "-0.13"}, {"%.0f", 2.5, "3"},
      {"%.0f", 0.5, "1"},       {"%.0f", -2.5, "-3"},      {"%.1f", 0.25, "0.3"},
      {"%.3g", 2.675e0, "2.67"},  // 2.675 is stored below the tie
      {"%.1f", 0.35, "0.3"},      // stored as 0.34999...
      {"%g", 1.0000005, "1"},     // stored below the tie
      {"%.3g", 0.0625, "0.0625"}, {"%.2g", 0.0625, "0.063"}, {"%.1e", 1.25, "1.3e+00"},
      {"%.0f", 0.49999999999999994, "0"}, {"%.0f", 9.5, "10"}, {"%.1f", 99.95, "100.0"},
  };
  for (auto& c : cases) EXPECT_EQ(qv::format(c.fmt, c.v), c.want) << c.fmt << " " << c.v;
}

TEST(Format, WidthFlagsAndStrings) {
  EXPECT_EQ(qv::format("%03.3g", 7.0), "007");
  EXPECT_EQ(qv::format("%5s|%-5s|", "ab", "cd"), "   ab|cd   |");
  EXPECT_EQ(qv::format("%c%%%u", 'A', 7u), "A%7");
  EXPECT_EQ(qv::format("%*.*f", 8, 2, 3.14159), "    3.14");
  EXPECT_EQ(qv::format("%08.3f", -1.5), "-001.500");
  EXPECT_EQ(qv::format("%lld %zu", 1234567890123LL, size_t(5)), "1234567890123 5");
  EXPECT_EQ(qv::format("%.0f", 1e20), "100000000000000000000");
}

// Whole numbers in every width, flag and length the writers use, and the
// ends of each range: the C library is the reference.
TEST(Format, WholeNumbersMatchPrintf) {
  const char* int_forms[] = {"%d", "%i", "%02d", "%4d", "%-4d|", "%04d", "%+d", "% d", "%.3d", "%5.3d",
                             "(%d,%d)"};
  const int ints[] = {0, 7, -7, 42, -1, 1999, 2026, -12345, INT_MAX, INT_MIN};
  for (const char* f : int_forms) {
    for (int v : ints) {
      char ref[128];
      std::snprintf(ref, sizeof ref, f, v, v / 3);
      EXPECT_EQ(qv::format(f, v, v / 3), ref) << f << " of " << v;
    }
  }
  const long long longs[] = {0, -1, 1234567890123LL, LLONG_MAX, LLONG_MIN};
  for (long long v : longs) {
    char ref[128];
    std::snprintf(ref, sizeof ref, "%lld|%ld|%025lld|%-22lld|", v, static_cast<long>(v), v, v);
    EXPECT_EQ(qv::format("%lld|%ld|%025lld|%-22lld|", v, static_cast<long>(v), v, v), ref) << v;
  }
  // An int given to %hd or %hhd on purpose: both print it converted to
  // short and to char, as the C library does.
  char ref[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  std::snprintf(ref, sizeof ref, "%hd|%hhd", 70000, 300);
  EXPECT_EQ(qv::format("%hd|%hhd", 70000, 300), ref);
#pragma GCC diagnostic pop
}

TEST(Parse, AtoiStopsWhereAtoiStops) {
  struct Case { const char* s; int v; int used; } cases[] = {
      {"42", 42, 2},       {"  -17xyz", -17, 5}, {"+8", 8, 2},  {"abc", 0, 0},
      {"-", 0, 0},         {"12.9", 12, 2},      {"0x1F", 0, 1},
      {"99999999999", 2147483647, 11},           {"-99999999999", -2147483647 - 1, 12},
  };
  for (auto& c : cases) {
    const char* end;
    EXPECT_EQ(qv::parse_int(c.s, &end), c.v) << c.s;
    EXPECT_EQ(end - c.s, c.used) << c.s;
  }
}

TEST(Parse, AtofStopsWhereAtofStops) {
  struct Case { const char* s; double v; int used; } cases[] = {
      {"12.5", 12.5, 4},  {" -0.25pt", -0.25, 6}, {"3e2", 300, 3},  {"3e", 3, 1},
      {"1.e+1x", 10, 5},  {".5", 0.5, 2},         {".", 0, 0},      {"inf", 0, 0},
      {"0x10", 0, 1},     {"12,5", 12, 2},        {"1e400", HUGE_VAL, 5},
  };
  for (auto& c : cases) {
    const char* end;
    EXPECT_EQ(qv::parse_double(c.s, &end), c.v) << c.s;
    EXPECT_EQ(end - c.s, c.used) << c.s;
  }
}

TEST(Parse, StrictForms) {
  long long i;
  double d;
  EXPECT_TRUE(qv::parse_int_strict(" 12 ", i));
  EXPECT_EQ(i, 12);
  EXPECT_FALSE(qv::parse_int_strict("12a", i));
  EXPECT_FALSE(qv::parse_int_strict("", i));
  EXPECT_TRUE(qv::parse_double_strict("-1.5e1", d));
  EXPECT_EQ(d, -15);
  EXPECT_FALSE(qv::parse_double_strict("1.5.", d));
}

// A decimal-comma locale must not reach files. The test compiles de_DE.UTF-8
// into a private folder (the machine may not have generated it) and switches
// the whole process to it.
TEST(Locale, DecimalCommaLocaleStillWritesAndReadsPoint) {
  char tmpl[] = "/tmp/qvlocaleXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string cmd = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  (void)rc;
  setenv("LOCPATH", dir.c_str(), 1);
  const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
  ASSERT_NE(set, nullptr) << "could not build or load de_DE.UTF-8";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 12.5);
  ASSERT_STREQ(buf, "12,5") << "the locale does not use a decimal comma";
  EXPECT_EQ(std::atof("12.5"), 12.0);  // what the C library would do here

  EXPECT_EQ(qv::format("%.1f", 12.5), "12.5");
  EXPECT_EQ(qv::format("%g|%3.3g|%f", 12.5, 0.25, -1.5), "12.5|0.25|-1.500000");
  EXPECT_EQ(qv::parse_double("12.5"), 12.5);
  double d;
  EXPECT_TRUE(qv::parse_double_strict("12.5", d));
  EXPECT_EQ(d, 12.5);

  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
