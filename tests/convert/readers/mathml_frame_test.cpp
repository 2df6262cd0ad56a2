// The MathML reader's frame: how the text is prepared for the parser, which
// block is read, the annotations handed to the caller, the entry points'
// start skipping, and the errors of each step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/mathml/mlmathml.h"
#include "mathml_helpers.h"

namespace {

CMlImportOptions Options(const char* dtd_path, bool ignore_dtd_path, short block = 1) {
  CMlImportOptions o;
  std::strncpy(o.dtd_path, dtd_path, sizeof o.dtd_path - 1);
  o.ignore_dtd_path = ignore_dtd_path ? 1 : 0;
  o.block_index = block;
  return o;
}

const char* const kPage =
    "<?xml version=\"1.0\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>\n"
    "<p><!--first--><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>a</mi>"
    "<semantics><mi>q</mi><annotation encoding=\"TeX\">q</annotation></semantics></math></p>\n"
    "<p><!--second--><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mi>b</mi>"
    "<annotation encoding=\"Quillvane\">QVF.data.qvf</annotation><annotation encoding=\"TeX\">b</annotation>"
    "</semantics></math></p>\n"
    "</body></html>\n";

}  // namespace

TEST(MathMLFrame, TextPreparation) {
  const std::string kDeclaration = "<!DOCTYPE math SYSTEM \"mathml.dtd\">\n";
  struct Case {
    const char* name;
    CMlImportOptions options;
    std::string in, out;
  } cases[] = {
      {"declaration put in front; the XML declaration after it becomes a comment", Options("", false),
       "<?xml version=\"1.0\"?><math/>", kDeclaration + "<!-- xml removed  --><math/>"},
      {"a folder gets a backslash and the file name", Options("C:\\Users\\x", false), "<math/>",
       "<!DOCTYPE math SYSTEM \"C:\\Users\\x\\mathml.dtd\">\n<math/>"},
      {"a folder with its backslash", Options("C:\\x\\", false), "<math/>",
       "<!DOCTYPE math SYSTEM \"C:\\x\\mathml.dtd\">\n<math/>"},
      {"a path naming the DTD stays", Options("C:\\x\\MATHML.DTD", false), "<math/>",
       "<!DOCTYPE math SYSTEM \"C:\\x\\MATHML.DTD\">\n<math/>"},
      {"the text's own DOCTYPE stays, and what stands before it",
       Options("", false), "<?xml version=\"1.0\"?><!DOCTYPE math SYSTEM \"x.dtd\"><?xml-stylesheet href=\"a\"?><math/>",
       "<?xml version=\"1.0\"?><!DOCTYPE math SYSTEM \"x.dtd\"><!-- xml removed  --><math/>"},
      {"with the ignore flag the DOCTYPE is replaced",
       Options("C:\\d", true),
       "<!DOCTYPE math PUBLIC \"-//W3C//DTD MathML 2.0//EN\" \"http://www.w3.org/Math/DTD/mathml2/mathml2.dtd\"><math/>",
       "<!DOCTYPE math SYSTEM \"C:\\d\\mathml.dtd\">\n<math/>"},
      {"with the ignore flag a style sheet becomes its own comment", Options("", true),
       "<?xml-stylesheet href=\"a\"?><math/>", kDeclaration + "<!-- xml-stylesheet removed  --><math/>"},
      {"every XML instruction after the DOCTYPE", Options("", false), "<math><?xml a?><?xml b?>x</math>",
       kDeclaration + "<math><!-- xml removed  --><!-- xml removed  -->x</math>"},
      // Sound: an instruction without its end stops the rewriting there.
      {"an instruction without an end", Options("", false), "<math><?xml a?><?xml b", 
       kDeclaration + "<math><!-- xml removed  --><?xml b"},
  };
  for (Case& c : cases) {
    CMlMathML reader(c.options);
    std::string text = c.in;
    ASSERT_TRUE(reader.PrepareText(&text)) << c.name;
    EXPECT_EQ(text, c.out) << c.name;
  }
  ClearMlCollectors();
  CMlMathML reader(Options("", true));
  std::string open = "<!DOCTYPE math [<!ENTITY a \"b\"";
  EXPECT_FALSE(reader.PrepareText(&open));
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlIllegalMathML);
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlMathML::ReadMathML");
}

TEST(MathMLFrame, BlocksOfAPage) {
  int count = 0;
  CMlImportOptions o;
  ASSERT_TRUE(CountMathMLBlocks(kPage, &o, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ReadMathMLText(kPage, Options("", false, 1)).tree, "Character \"a\"\nCharacter \"q\"\n");
  EXPECT_EQ(ReadMathMLText(kPage, Options("", false, 2)).tree, "Character \"b\"\n");
  MathMLRead third = ReadMathMLText(kPage, Options("", false, 3));
  EXPECT_FALSE(third.ok);
  EXPECT_EQ(third.error, kMlIllegalMathML);
  EXPECT_EQ(third.place, "CMlMathML::ReadMathML");

  // A read of one block says how many it left out; a caller that reads
  // every block into a document of its own is not told of the others.
  const struct {
    const char* text;
    short block;
    bool every_block;
    const char* warnings;
  } left_out[] = {
      {kPage, 1, false, "The text holds 2 formulas; only the first was read. : 1 formula left out\n"},
      {kPage, 2, false, "The text holds 2 formulas; only formula 2 was read. : 1 formula left out\n"},
      {"<r><math><mi>a</mi></math><math/><math/></r>", 1, false,
       "The text holds 3 formulas; only the first was read. : 2 formulas left out\n"},
      {"<r><p/><math><mi>a</mi></math></r>", 1, false, ""},
      {kPage, 2, true, ""},
  };
  for (const auto& c : left_out) {
    CMlImportOptions one = Options("", false, c.block);
    one.every_block_read = c.every_block;
    std::string qvf;
    ASSERT_TRUE(ConvertMathMLToQvf(c.text, &qvf, &one)) << c.text;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText(), c.warnings) << c.text << " block " << c.block;
  }

  struct Count {
    const char* text;
    short blocks;
  } counts[] = {
      {"<r><math><math/></math><math/></r>", 2},  // a block inside a block is part of it
      {"<mathml/>", 1},
      {"<m:math xmlns:m=\"u\"/>", 1},
      {"<mml:math xmlns:mml=\"u\"/>", 1},
      {"<x:math xmlns:x=\"u\"/>", 0},
      {"<r/>", 0},
  };
  for (const Count& c : counts) {
    ASSERT_TRUE(CountMathMLBlocks(c.text, &o, &count)) << c.text;
    EXPECT_EQ(count, c.blocks) << c.text;
  }
}

TEST(MathMLFrame, AnnotationsAndTheCommentBefore) {
  std::string comment, own, tex;
  CMlImportOptions second = Options("", false, 2);
  ASSERT_TRUE(ConvertMathMLAnnotatedToQvf(kPage, &second, &comment, &own, &tex));
  EXPECT_EQ(comment, "second");
  EXPECT_EQ(own, "QVF.data.qvf");
  EXPECT_EQ(tex, "b");
  CMlImportOptions first = Options("", false, 1);
  ASSERT_TRUE(ConvertMathMLAnnotatedToQvf(kPage, &first, &comment, &own, &tex));
  EXPECT_EQ(comment, "first");
  EXPECT_EQ(own, "");
  EXPECT_EQ(tex, "q");
  ASSERT_TRUE(ConvertMathMLAnnotatedToQvf("<math><mi>x</mi></math>", &first, &comment, &own, &tex));
  EXPECT_EQ(comment + own + tex, "");
  CMlImportOptions third = Options("", false, 3);
  EXPECT_FALSE(ConvertMathMLAnnotatedToQvf(kPage, &third, &comment, &own, &tex));
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlMathML::GetQvfData");
}

TEST(MathMLFrame, EntryPointsSkipTheStart) {
  CMlImportOptions o;
  std::string qvf;
  ASSERT_TRUE(ConvertMathMLToQvf("\n \t\r\xEF\xBB\xBF<math><mi>x</mi></math>", &qvf, &o));
  EXPECT_NE(qvf.find("\\C(x)"), std::string::npos);
  // Blanks after the signature stay (and do no harm); a zero byte ends the text.
  const char kText[] = "\xEF\xBB\xBF \n<math><mi>y</mi></math>\0junk";
  ASSERT_TRUE(ConvertMathMLToQvf(std::string(kText, sizeof kText - 1), &qvf, &o));
  EXPECT_NE(qvf.find("\\C(y)"), std::string::npos);
}

TEST(MathMLFrame, BlocksAndPrefixes) {
  // An empty block is an empty equation.
  MathMLRead empty = ReadMathMLText("<math/>");
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.content, "\\CONTENT\n{\n\\B{}\n}\n");
  // Names are compared without the block's own prefix; another prefix is
  // another element.
  MathMLRead prefixed = ReadMathMLText(
      "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:mi>x</m:mi><mml:mi xmlns:mml=\"u\">y</mml:mi></m:math>");
  EXPECT_EQ(prefixed.tree, "Character \"x\"\n");
  EXPECT_EQ(prefixed.warnings, "mml:mi");
  EXPECT_EQ(ReadMathMLText("<mml:math xmlns:mml=\"u\"><mml:mn>2</mml:mn></mml:math>").tree, "Character \"2\"\n");
}

TEST(MathMLFrame, FailuresOfEachStep) {
  CMlImportOptions old_version;
  old_version.version = 100;
  MathMLRead version = ReadMathMLText("<math/>", old_version);
  EXPECT_EQ(version.error, kMlQvfVersion);
  EXPECT_EQ(version.place, "CMlMathML::ReadMathML");
  MathMLRead parse = ReadMathMLText("<math><mi>x</math>");
  EXPECT_EQ(parse.error, kMlParseError);
  MathMLRead none = ReadMathMLText("<r><mi>x</mi></r>");
  EXPECT_EQ(none.error, kMlIllegalMathML);
  EXPECT_EQ(none.place, "CMlMathML::ReadMathML");
}
