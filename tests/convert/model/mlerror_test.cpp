/*
 * Checks the texts for error codes, the single error slot and the warning list that conversion
 * code reports into. Slot and list are shared instances that outlive a test, so the tests that
 * read them call ClearMlCollectors first.
 */
#include "convert/model/mlerror.h"

#include <gtest/gtest.h>

TEST(MlError, MessagesAndUnknownCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "Empty file or No error"}, {2, "Parse error"}, {3, "Illegal Qvf format"}, {11, "Illigal Parameter"},
               {18, "Not a math speech data"}, {19, "Nothing of the equation could be written in this format"}, {20, "Unknown error"}, {-1, "Unknown error"}};
  // 20 and -1 fall outside the known codes on either side, and both must give the fallback text.
  for (const Case& c : cases) EXPECT_EQ(GetMlErrorMessage(c.code), c.text) << c.code;
}

TEST(MlError, LastSetErrorWinsAndClearResets) {
  ClearMlCollectors();
  SetError(3, "CMlQvf::ReadQvf");
  SetError(7, "CMlQvf::ReadQvf 1");
  CMlError* e = CMlSingleton<CMlError>::GetInstance();
  EXPECT_EQ(e->GetCode(), kMlQvfVersion);
  EXPECT_EQ(e->GetMessage(), "The qvf version is not supported");
  EXPECT_EQ(e->GetWhere(), "CMlQvf::ReadQvf 1");
  e->Clear();
  EXPECT_EQ(e->GetCode(), kMlNoError);
  EXPECT_EQ(e->GetWhere(), "");
}

TEST(MlWarning, TextCutsAndNumbers) {
  ClearMlCollectors();
  CMlWarning* w = CMlWarning::GetInstance();
  EXPECT_EQ(w->GetText(), "");
  AddWarning(std::string(300, 'm'), "d");
  AddWarningNumber("n", -3);
  // The 300-character first argument is cut to 255, while the number is printed in the same "name
  // : value" form.
  EXPECT_EQ(w->GetText(), std::string(255, 'm') + " : d\nn : -3\n");
}

TEST(MlWarning, RepeatsAreCountedAndKindsBounded) {
  ClearMlCollectors();
  CMlWarning* w = CMlWarning::GetInstance();
  AddWarning("unknown", "\\foo");
  AddWarning("other", "x");
  for (int i = 0; i < 100000; ++i) AddWarning("unknown", "\\foo");
  // Texts that differ only past the cut are the same warning.
  AddWarning("long", std::string(255, 'd') + "1");
  AddWarning("long", std::string(255, 'd') + "2");
  // One early call plus 100000 in the loop makes 100001. Lines keep the order of first appearance,
  // and a warning seen once carries no count.
  EXPECT_EQ(w->GetText(), "unknown : \\foo (100001 times)\nother : x\nlong : " + std::string(255, 'd') + " (2 times)\n");

  ClearMlCollectors();
  for (int i = 0; i < 100000; ++i) AddWarningNumber("n", i);
  EXPECT_EQ(w->Entries().size(), CMlWarning::kMaxKinds);
  EXPECT_EQ(w->Dropped(), 100000 - CMlWarning::kMaxKinds);
  std::string text = w->GetText();
  // The closing line is 31 characters with its newline, and its 99000 means that 1000 kinds were
  // kept.
  EXPECT_EQ(text.substr(text.size() - 31), "99000 more warnings not listed\n");
  ClearMlCollectors();
  EXPECT_EQ(w->GetText(), "");
  AddWarningNumber("n", 1);  // the index was cleared with the list
  EXPECT_EQ(w->GetText(), "n : 1\n");
}
