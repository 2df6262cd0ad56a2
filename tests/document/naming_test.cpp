// File names from naming formats: the macros, the counter and its wrap,
// and formats that try to run away.
#include "document/naming.h"

#include "platform/impexp.h"

#include <gtest/gtest.h>

namespace {

std::tm at(int year, int month, int day, int h = 0, int m = 0, int s = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

TEST(Naming, Macros) {
  const std::tm when = at(2026, 3, 5, 7, 8, 9);
  struct Case {
    const char* format;
    int next;
    const char* want;
  } cases[] = {
      {"{DOCNAME}_{Y}{M2}{D2}", 1, "Equation_20260305"},
      {"{#3}", 7, "007"},
      {"{#}", 7, "7"},
      {"{#1}-{#5}", 42, "42-00042"},
      {"{Y2}{M}{D}-{H}{H2}{m}{m2}{S}{S2}", 1, "2635-707808909"},
      {"plain name", 1, "plain name"},
      {"100% {Y}", 1, "100% 2026"},
      // "{#" with a non-digit stays as typed.
      {"{#x}", 3, "{#x}"},
      {"{DOCNAME}{DOCNAME}", 1, "EquationEquation"},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::ExpandName("Equation", false, c.format, c.next, when), c.want) << c.format;
  EXPECT_EQ(qv::ExpandName("Equation", false, "{Y2}", 1, at(2009, 1, 1)), "09");
  EXPECT_EQ(qv::ExpandName("Equation", false, "{Y2}", 1, at(1999, 1, 1)), "00");
  // The default format is the proposed name.
  EXPECT_EQ(qv::ExpandName("Equation", true, "{Y}", 1, when), "Equation");
  EXPECT_EQ(qv::DefaultFileName("my.eq.qvf"), "my.eq");
  EXPECT_EQ(qv::DefaultFileName("Equation-1"), "Equation-1");
}

TEST(Naming, NextValueAfterSave) {
  EXPECT_EQ(qv::NextValueAfterSave(false, "{#3}", 7), 8);
  EXPECT_EQ(qv::NextValueAfterSave(false, "{#}", 7), 8);
  EXPECT_EQ(qv::NextValueAfterSave(false, "{#x}", 7), 8);
  EXPECT_EQ(qv::NextValueAfterSave(false, "{Y}", 7), 7);
  EXPECT_EQ(qv::NextValueAfterSave(true, "{#}", 7), 7);
  EXPECT_EQ(qv::NextValueAfterSave(false, "{#}", 29999), 1);
}

TEST(Naming, ExpansionIsCapped) {
  const std::tm when = at(2026, 3, 5);
  std::string many;
  for (int i = 0; i < 500; ++i) many += "{DOCNAME}{#9}";
  const std::string out = qv::ExpandName(std::string(300, 'n'), false, many, 1, when);
  EXPECT_EQ(out.size(), qv::kMaxExpandedName);
  // A document name holding macros cannot feed them back for ever.
  const std::string self = qv::ExpandName("{DOCNAME}{Y}{#9}", false, "{DOCNAME}", 1, when);
  EXPECT_LE(self.size(), qv::kMaxExpandedName);
}

TEST(Naming, ChoicesOutliveTheDialogInTheOptions) {
  qv::impexp_options() = CImportExportOptions();
  qv::StoreNamingChoices({false, "{DOCNAME}-{#3}", 7});
  qv::NamingChoices c = qv::LoadNamingChoices();
  EXPECT_FALSE(c.use_default);
  EXPECT_EQ(c.format, "{DOCNAME}-{#3}");
  EXPECT_EQ(c.next_value, 8);
  qv::StoreNamingChoices({false, "{#}", 29999});
  EXPECT_EQ(qv::LoadNamingChoices().next_value, 1);
  // The default format keeps the user's format and number for next time.
  qv::StoreNamingChoices({true, "ignored", 50});
  c = qv::LoadNamingChoices();
  EXPECT_TRUE(c.use_default);
  EXPECT_EQ(c.format, "{#}");
  EXPECT_EQ(c.next_value, 1);
  qv::impexp_options() = CImportExportOptions();
}

}  // namespace
