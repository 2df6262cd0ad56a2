#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {
int RunTool(const std::string& args, const std::string& err = "/dev/null") {
  return qvtest::RunQvtool(args, ">/dev/null 2>" + err);
}
}  // namespace

TEST(QvtoolConvertTextIn, AsciiMathAndSpeechIntoEveryFormat) {
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_text_in.out";
  std::string am = qvtest::WriteOut("qvtool_text_in.amath", "`a*b^2` and `x->y`");
  ASSERT_EQ(RunTool("convert --from asciimath " + am + " " + out), 0);
  // The document's text, with its full settings.
  EXPECT_NE(qvtest::read_all(out).find("\\SIZE(0,2,12)"), std::string::npos);
  EXPECT_NE(qvtest::read_all(out).find("\\C(a)\\S(129)\\C(b)\\T(17){\\B{\\C(2)}}\\C(x)\\S(401)\\C(y)"), std::string::npos)
      << qvtest::read_all(out);
  ASSERT_EQ(RunTool("convert --from asciimath --omit-asterisk --raw " + am + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\CONTENT\n{\n\\B{\\C(a)\\C(b)\\T(17)"), std::string::npos)
      << qvtest::read_all(out);
  ASSERT_EQ(RunTool("convert --from asciimath --to speech " + am + " " + out), 0);
  EXPECT_EQ(qvtest::read_all(out), "a dot b squared  x right arrow y\n");

  std::string speech = qvtest::WriteOut("qvtool_text_in.mathtxt", "x^2 plus fraction a over b end fraction");
  std::string err = std::string(QV_TEST_OUT) + "/qvtool_text_in.err";
  // Pasted text may not hold "^"; a speech file may.
  EXPECT_EQ(RunTool("convert --from speech " + speech + " " + out, err), 1);
  EXPECT_EQ(qvtest::read_all(err),
            "Error while Importing Speech!!\nNot a math speech data from CMlMathSpeech::ReadTop.\n");
  ASSERT_EQ(RunTool("convert --from speech --speech-file --to asciimath " + speech + " " + out), 0);
  EXPECT_EQ(qvtest::read_all(out), " x ^2 + ( a )/( b )\n");
  // A refused AsciiMath text says so.
  std::string bad = qvtest::WriteOut("qvtool_text_in.bad", "x\fy");
  EXPECT_EQ(RunTool("convert --from asciimath " + bad + " " + out, err), 1);
  EXPECT_EQ(qvtest::read_all(err),
            "Error while Importing AsciiMath!!\nNot an ascii math data from the AsciiMath reader (U+000C at line 1, "
            "column 2: a control character).\n");
  // Unicode symbols in UTF-8, as other tools write AsciiMath.
  std::string unicode = qvtest::WriteOut("qvtool_text_in_unicode.amath", "1700\xE2\x89\xA4T\xE2\x89\xA0\xE2\x88\x9E");
  ASSERT_EQ(RunTool("convert --from asciimath --to asciimath " + unicode + " " + out), 0);
  EXPECT_EQ(qvtest::read_all(out), "1700 le T != oo \n");
}
