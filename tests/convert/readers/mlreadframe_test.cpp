#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlsymbol.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/mlreadframe.h"
#include "convert/readers/mltreedump.h"
#include "convert/readers/speech/speechconvert.h"
#include "core/kind_ids.h"
#include "platform/codepage.h"

TEST(MlReadFrame, StartFillsTheStyleTableAndTheContext) {
  ClearMlCollectors();
  CMlImportOptions o;
  CMlReadFrame frame(o);
  ASSERT_TRUE(frame.Start("CMlTest::Read"));
  EXPECT_EQ(CurrentPreference, frame.Preference());
  EXPECT_EQ(CurrentFormatCode, frame.Information()->GetFormatCode());
  EXPECT_EQ(CurrentWarningColor, 0xFF0000);
  // The variable style of the defaults is italic QVTimes at the full size.
  const CMlAttribute& v = frame.Style(kMlVariableStyle);
  EXPECT_EQ(DumpMlAttribute(v), "{explicit size=12pt bits=4 font=\"QVTimes\"}");
  EXPECT_EQ(frame.Style(kMlTextStyle).font_family, "Times New Roman");
  // Without a CJK code page there is no CJK font.
  EXPECT_EQ(frame.CjkFont(), "");

  // A second start replaces the models.
  CMlPreference* first = frame.Preference();
  frame.Root()->AddChild(new CMlCharacter("x", false, 0));
  ASSERT_TRUE(frame.Start("CMlTest::Read"));
  EXPECT_NE(frame.Preference(), first);
  EXPECT_EQ(frame.Root()->GetChildCount(), 0);
}

// Each start's style table is that of its own settings, whatever the reads
// before it started with: an older version's settings stop at the text
// style and set a full size of 10.5 points, a stated size is the size of
// every style.
TEST(MlReadFrame, EachStartHasTheStyleTableOfItsOwnSettings) {
  struct Case {
    short version;
    int stated_size;
    bool last_style;  // the style after the text style is in the settings
    double full_size;
    const char* variable;
  } cases[] = {
      {832, 0, true, 12, "{explicit size=12pt bits=4 font=\"QVTimes\"}"},
      {300, 0, false, 10.5, "{explicit size=10.5pt bits=4 font=\"QVTimes\"}"},
      {832, 20, true, 20, "{explicit size=20pt bits=4 font=\"QVTimes\"}"},
      {300, 20, false, 20, "{explicit size=20pt bits=4 font=\"QVTimes\"}"},
      {832, 0, true, 12, "{explicit size=12pt bits=4 font=\"QVTimes\"}"},
  };
  for (const Case& c : cases) {
    ClearMlCollectors();
    CMlImportOptions o;
    o.version = c.version;
    CMlReadFrame frame(o);
    ASSERT_TRUE(frame.Start("CMlTest::Read", c.stated_size));
    EXPECT_EQ(DumpMlAttribute(frame.Style(kMlVariableStyle)), c.variable) << c.version << " " << c.stated_size;
    EXPECT_EQ(frame.Style(kMlTextStyle + 1).explicit_, c.last_style) << c.version << " " << c.stated_size;
    EXPECT_EQ(frame.FullSize(), c.full_size) << c.version << " " << c.stated_size;
  }
}

TEST(MlReadFrame, UnlistedVersionIsErrorSevenAtThePlace) {
  ClearMlCollectors();
  CMlImportOptions o;
  o.version = 100;
  CMlReadFrame frame(o);
  EXPECT_FALSE(frame.Start("CMlTest::Read"));
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlQvfVersion);
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlTest::Read");
}

// Only Windows (0) and Mac (1) have version tables: an option record that
// names another platform is refused by every text reader at its own place,
// not read as if for Windows.
TEST(MlReadFrame, APlatformWithoutATableIsErrorSevenInEveryTextReader) {
  CMlImportOptions o;
  o.platform = 2;
  std::string qvf, segment;
  bool plain_tex = false;
  const struct {
    const char* place;
    std::function<bool()> convert;
  } readers[] = {
      {"CMlMathML::ReadMathML", [&] { return ConvertMathMLToQvf("<math><mi>x</mi></math>", &qvf, &o); }},
      {"CMlLatex::ReadLatex", [&] { return ConvertLatexToQvf("$x$", &qvf, &o, &plain_tex, &segment); }},
      {"CMlAsciiMath::ReadAsciiMath", [&] { return ConvertAsciiMathToQvf("`x`", &qvf, &o); }},
      {"CMlMathSpeech::ReadMathSpeech", [&] { return ConvertSpeechToQvf("x plus 1", &qvf, &o); }},
  };
  for (const auto& r : readers) {
    EXPECT_FALSE(r.convert()) << r.place;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlQvfVersion) << r.place;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), r.place);
  }
  // The same options for Windows read.
  o.platform = 0;
  EXPECT_TRUE(ConvertMathMLToQvf("<math><mi>x</mi></math>", &qvf, &o));
}

TEST(MlReadFrame, OutputJoinsHeaderSettingsAndContent) {
  CMlImportOptions o;
  CMlReadFrame frame(o);
  ASSERT_TRUE(frame.Start("CMlTest::Read"));
  frame.Root()->AddChild(new CMlCharacter("x", false, 0));
  std::string qvf;
  ASSERT_TRUE(frame.Output(&qvf, kMlIllegalLatex, "CMlTest::OutputQvf"));
  EXPECT_EQ(qvf.rfind("\\INFORMATION", 0), 0u);
  size_t setting = qvf.find("\\SETTING"), content = qvf.find("\\CONTENT");
  ASSERT_NE(setting, std::string::npos);
  ASSERT_NE(content, std::string::npos);
  EXPECT_LT(setting, content);
  EXPECT_NE(qvf.find("\\C(x)", content), std::string::npos);
}

// A read that ends by adding white may start from the settings another such
// read left: a colour added to them while the content is written (the red
// of an unavailable sign) is in that read's settings after white, and not
// in the next read's.
TEST(MlReadFrame, SettingsOfAReadEndingWithWhiteAreItsOwn) {
  const std::string white = "\\CLR(128,Color 128,1,1,65535,65535,65535,0,1.0)";
  const std::string red = "\\CLR(129,Color 129,1,1,65535,0,0,0,1.0)";
  CMlImportOptions o;
  for (bool add_red : {false, false, true, false}) {
    CMlReadFrame frame(o);
    ASSERT_TRUE(frame.Start("CMlTest::Read", 0, true));
    frame.Root()->AddChild(new CMlCharacter("x", false, 0));
    EXPECT_EQ(frame.AddWhite(), 128);
    if (add_red) {
      EXPECT_EQ(CurrentPreference->FindOrAddColor(0xFF0000, true, 0), 129);
    }
    std::string qvf;
    ASSERT_TRUE(frame.Output(&qvf, kMlIllegalLatex, "CMlTest::OutputQvf"));
    const size_t w = qvf.find(white);
    EXPECT_NE(w, std::string::npos) << qvf;
    if (add_red) {
      EXPECT_GT(qvf.find(red), w) << qvf;
    } else {
      EXPECT_EQ(qvf.find("Color 129"), std::string::npos) << qvf;
    }
  }
  // A colour the read adds is the first one after the defaults, white the
  // next.
  CMlReadFrame frame(o);
  ASSERT_TRUE(frame.Start("CMlTest::Read", 0, true));
  EXPECT_EQ(frame.AddColor(0x00FF00), 128);
  EXPECT_EQ(frame.AddWhite(), 129);
}

TEST(MlReadFrame, CjkFontFollowsTheConfiguredCodePage) {
  int saved = qv::active_code_page();
  ASSERT_TRUE(qv::set_active_code_page(932));
  CMlImportOptions o;
  CMlReadFrame win(o);
  ASSERT_TRUE(win.Start("CMlTest::Read"));
  EXPECT_EQ(win.CjkFont(), "MS UI Gothic");
  EXPECT_EQ(MlCharLength("\x82\xA0x", 0), 2);
  EXPECT_EQ(MlCharLength("\x82\xA0x", 2), 1);
  EXPECT_EQ(MlCharLength("x\x82", 1), 0);  // a lead byte without its trail byte
  ASSERT_TRUE(qv::set_active_code_page(949));
  o.platform = 1;
  o.version = 600;
  CMlReadFrame mac(o);
  ASSERT_TRUE(mac.Start("CMlTest::Read"));
  EXPECT_EQ(mac.CjkFont(), "AppleMyungjo");
  qv::set_active_code_page(saved);
  EXPECT_EQ(MlCharLength("\x82\xA0", 0), 1);
}

TEST(MlReadFrame, DepthAndMatrixLimitsNameThemselves) {
  ClearMlCollectors();
  CMlReadDepth depth;
  {
    std::vector<std::unique_ptr<CMlReadDepth::Scope>> scopes;
    for (int i = 0; i < kMlMaxReadDepth; ++i) {
      scopes.push_back(std::make_unique<CMlReadDepth::Scope>(depth, kMlIllegalLatex, "CMlTest::Read"));
      ASSERT_TRUE(scopes.back()->ok());
    }
    CMlReadDepth::Scope one_more(depth, kMlIllegalLatex, "CMlTest::Read");
    EXPECT_FALSE(one_more.ok());
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlIllegalLatex);
    // The message names the limit; the place is the reader's.
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlTest::Read");
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
              "The equation nests deeper than " + std::to_string(qv::kMaxNestingDepth) + " levels, the deepest the program reads");
  }
  EXPECT_EQ(depth.Level(), 0);

  EXPECT_TRUE(MlCheckMatrixSize(32, 32, kMlIllegalLatex, "CMlTest::ReadMatrix"));
  EXPECT_FALSE(MlCheckMatrixSize(33, 1, kMlIllegalLatex, "CMlTest::ReadMatrix"));
  EXPECT_FALSE(MlCheckMatrixSize(1, 33, kMlIllegalMathML, "CMlTest::ReadMatrix"));
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlIllegalMathML);
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlTest::ReadMatrix");
  EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
            "A matrix holds at most 32 rows and 32 columns, and this one has 1 row and 33 columns");
}

TEST(MlTreeDump, OneLinePerElementWithCellsRowByRow) {
  CMlTopEquation root;
  auto* fence = new CMlFence(kTemplateLeftRight, kVariableLparen, kVariableRparen);
  root.AddChild(fence);
  auto* m = new CMlMatrix(2, 2, 0, 1);
  fence->GetBody()->AddChild(m);
  m->GetCell(0, 1)->AddChild(new CMlCharacter("b\"\x80", false, 0));
  m->GetCell(1, 0)->AddChild(new CMlSymbol(187, 0));
  m->SetCellFormat(0, 0, 0, 0, 1, 1);
  auto* wide = new CMlCharacter("\x82\xA0", true, 0);
  CMlAttribute a;
  a.explicit_ = true;
  a.nudge_x = -55;
  a.color = 0xFF7F00;
  a.style_id = 33;
  wide->SetAttribute(a);
  root.AddChild(wide);
  EXPECT_EQ(DumpMlTree(root),
            "TopEquation\n"
            "  Fence 0 open=3 close=4\n"
            "    Box\n"
            "      Matrix 2x2 valign=0 align=1\n"
            "        Cell 0,0 align=0 valign=0 below after\n"
            "        Cell 0,1 align=1 valign=0\n"
            "          Character \"b\\\"\\x80\"\n"
            "        Cell 1,0 align=1 valign=0\n"
            "          Symbol 187\n"
            "        Cell 1,1 align=1 valign=0\n"
            "  Character \"\\x82\\xA0\" wide\n");
  EXPECT_EQ(DumpMlTree(*wide, kMlDumpAttributes), "Character \"\\x82\\xA0\" wide {explicit dx=-55 color=FF7F00 style=33}\n");
}
