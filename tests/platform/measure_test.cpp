/*
 * Checks the conversions between measure text, points and units, and the number, range, space code
 * and time helpers beside them. Most cases are tables of input and expected result. Some results
 * also depend on process-wide state: the active document's full size, the current host and the
 * time zone. A test that sets one of these puts it back at its end, because others count on there
 * being no document.
 */
#include "platform/host.h"
#include "platform/measure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
// An active document of the given full size for the test's life.
struct ActiveDocument {
  // The size is captured by value because the callback is called after this constructor has
  // returned.
  explicit ActiveDocument(double full) { qv::set_active_full_size([full] { return std::optional<double>(full); }); }
  ~ActiveDocument() { qv::set_active_full_size(nullptr); }
};
}  // namespace

TEST(MeasureText, Parses) {
  // The number after the p counts twelfths: 1p6.6 is 1 + 6.6/12 = 1.55. A minus sign covers only
  // the part before the p, so -1p6 is -1 + 6/12 = -0.5.
  struct Case { const char* text; float want; } cases[] = {
      {"1p6", 1.5f}, {"12", 12}, {"2.5mm", 2.5f}, {"p6", 0.5f}, {"-1p6", -0.5f}, {"1p", 1}, {"12pt", 12},
      {"3P3", 3.25f}, {"", 0}, {"abc", 0}, {" 7.5", 7.5f}, {"1p6.6", 1.55f},
  };
  for (auto c : cases) EXPECT_FLOAT_EQ(ParseMeasureText(c.text), c.want) << c.text;
}

TEST(MeasureText, PointsToUnitText) {
  EXPECT_EQ(PointsToUnitText(2, 12), "");  // no active document
  {
    // A full size of 0 counts as no document, even for unit 2, whose result does not depend on the
    // size.
    ActiveDocument doc(0);
    EXPECT_EQ(PointsToUnitText(2, 12), "");
  }
  ActiveDocument doc(12);
  // Unit 1 is a percentage of the full size: 6 of 12 points is 50. Unit 6 uses the p form for
  // whole, non-negative points only, so 1.5 points gives 1.5/12 = 0.125 and -18 gives -1.5.
  struct Case { int unit; double points; const char* want; } cases[] = {
      {6, 18, "1p6"}, {6, 13, "1p1"}, {6, 12, "1p0"}, {6, 0, "0p0"}, {4, 2.83465, "1"}, {5, 36, "0.5"}, {1, 6, "50"},
      {2, 10.25, "10.25"}, {3, 0.708661, "1"}, {2, 0, "0"}, {2, 1.23456789, "1.234568"}, {2, 3000.5, "3000.5"},
      {6, 1, "0p1"}, {6, 1.5, "0.125"}, {2, -2.5, "-2.5"}, {6, -18, "-1.5"}, {2, -0.0000004, "0"},
  };
  for (auto c : cases) EXPECT_EQ(PointsToUnitText(c.unit, c.points), c.want) << c.unit << " " << c.points;

  struct Conv { int unit; double value, points; } convs[] = {
      {1, 50, 6}, {2, 7, 7}, {3, 2, 1.417322}, {4, 1, 2.83465}, {5, 0.5, 36}, {6, 1.5, 18}, {9, 4, 4}};
  for (auto c : convs) EXPECT_DOUBLE_EQ(UnitToPoints(c.unit, c.value), c.points) << c.unit;

  std::string field = "1p6";
  ConvertMeasureText(field, 10, 6, 2);
  EXPECT_EQ(field, "18");
  field = "1";
  ConvertMeasureText(field, 4, 2, 4);  // 0.352777... cut to three characters
  EXPECT_EQ(field, "0.3");
}

TEST(MeasureText, UnitOneWithoutDocumentKeepsTheValue) { EXPECT_DOUBLE_EQ(UnitToPoints(1, 50), 50); }

TEST(MeasureText, FormatDecimal) {
  // The results match rounding one digit at a time: 2.45 without decimals goes to 2.5 and then to
  // 3, where a single rounding would give 2. A fraction loses its leading zero only when a sign is
  // printed, and zero gets no sign.
  struct Case { double value; int decimals; bool plus; const char* want; } cases[] = {
      {2.5, 2, false, "2.5"}, {1.2345, 2, false, "1.24"}, {-0.5, 1, false, "-.5"}, {3, 2, true, "+3"},
      {0.5, 1, true, "+.5"}, {0, 2, true, "0"}, {0.5, 1, false, "0.5"}, {1.96, 1, false, "2"}, {2.44, 1, false, "2.4"},
      {2.45, 0, false, "3"}, {123456, 2, false, "123456"}, {-12.75, 1, false, "-12.8"}, {0.04, 1, false, "0"}, {-0.001, 1, false, "0"}, {0.001, 2, true, "0"},
  };
  for (auto c : cases) {
    std::string out;
    EXPECT_EQ(FormatDecimal(c.value, c.decimals, out, c.plus), static_cast<int>(std::strlen(c.want))) << c.value;
    EXPECT_EQ(out, c.want) << c.value;
  }
  std::string out;
  FormatSizeValue(1.5, 2, 6, out);
  EXPECT_EQ(out, "1p6");
  // 0.55 * 12 is 6.6, not a whole number of points, so the plain decimal form is used.
  FormatSizeValue(1.55, 2, 6, out);
  EXPECT_EQ(out, "1.55");
  FormatSizeValue(1.5, 2, 2, out);
  EXPECT_EQ(out, "1.5");
}

TEST(MeasureText, RangeChecksTalkThroughTheHost) {
  qv::RecordingHost host;
  qv::set_host(&host);
  std::string reset;
  EXPECT_FALSE(ValidateDialogValue(3, 45, &reset));
  EXPECT_EQ(reset, "44.8");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Please enter a value between 0~44");
  // A value below the range is also reset to its upper end, here 1p0.
  EXPECT_FALSE(ValidateDialogValue(5, -50.5, &reset));
  EXPECT_EQ(reset, "1p0");
  EXPECT_EQ(host.messages[1].text, "Please enter a value between 0~1");
  EXPECT_TRUE(ValidateDialogValue(0, -500));
  EXPECT_TRUE(ValidateDialogValue(4, 1.77));
  EXPECT_TRUE(ValidateDialogValue(6, 1e9));
  EXPECT_EQ(host.messages.size(), 2u);
  // The host is a local object, so the global pointer must not outlive it.
  qv::set_host(nullptr);
}

TEST(MeasureText, SpaceKindLists) {
  EXPECT_EQ(ListIndexToSpaceCode(17), 0);
  EXPECT_EQ(SpaceCodeToListIndex(0), 17);
  EXPECT_EQ(SpaceCodeToListIndex(27), 0);
  for (int p = 0; p <= 28; ++p) EXPECT_EQ(SpaceCodeToListIndex(ListIndexToSpaceCode(p)), p);
  // A bad index gives code 5, while a bad code gives index 0.
  for (int bad : {-1, 29, 0x8003}) EXPECT_EQ(ListIndexToSpaceCode(bad), 5) << bad;
  EXPECT_EQ(ListIndexToSpaceCode(0x10000 + 17), 0);  // only 16 bits count
  EXPECT_EQ(SpaceCodeToListIndex(30), 0);
  EXPECT_EQ(SpaceCodeToListIndex(0x8000), 0);
}

TEST(MeasureText, SmallTextUtilities) {
  std::string t = "   Navy blue  ";
  TrimBlanks(t);
  EXPECT_EQ(t, "Navy blue");
  t = "    ";
  TrimBlanks(t);
  EXPECT_EQ(t, "");
  EXPECT_TRUE(HasReservedNameChar("Red (light)"));
  EXPECT_FALSE(HasReservedNameChar("Navy"));
  EXPECT_FALSE(HasReservedNameChar(""));
  // A null name counts as reserved, unlike an empty one.
  EXPECT_TRUE(HasReservedNameChar(nullptr));
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('b'), 11);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), 0);
  t = "-123";
  ReverseDigits(t);
  EXPECT_EQ(t, "-321");
  t = "120";
  ReverseDigits(t);
  EXPECT_EQ(t, "021");
}

TEST(MeasureText, TimeTexts) {
  const char* old_tz = std::getenv("TZ");
  // Copied because setenv may invalidate the text getenv returned; afterwards old_tz only tells an
  // unset variable from an empty one.
  std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  qv::RecordingHost host;
  host.clock = 1709802302;  // 2024-03-07 09:05:02 UTC
  qv::set_host(&host);
  EXPECT_EQ(GetTimestampText(), "2024.3.7 09:05");
  EXPECT_EQ(FormatDateText(), "3, 7, 2024, 09:05:02");
  qv::set_host(nullptr);
  if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}
