#include <gtest/gtest.h>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "qvf_helpers.h"

namespace {

struct TemplateCase {
  const char* name;
  const char* content;
  bool mathml3;  // uses what only MathML 3 declares
};

// One small fixture per template type (and per sign or bar where the MathML
// differs).
const TemplateCase kTemplates[] = {
    {"t00_fence", "\\T(0,3){\\B{\\C(x)\\S(378)\\C(1)}\\V(3)\\V(4)}", false},
    {"t00_fence_angle", "\\T(0,3){\\B{\\C(x)}\\V(9)\\V(10)}", false},
    {"t01_fence_left", "\\T(1,3){\\B{\\C(x)}\\V(7)}", false},
    {"t02_fence_right", "\\T(2,3){\\B{\\C(x)}\\V(8)}", false},
    {"t00_fence_unknown", "\\T(0,3){\\B{\\C(x)}\\V(21)\\V(35)}", false},
    {"t03_upper_brace", "\\T(3){\\B{\\C(x)}\\B{\\C(n)}\\V(15)}", false},
    {"t04_lower_brace", "\\T(4){\\B{\\C(x)}\\B{\\C(n)}\\V(16)}", false},
    {"t05_mid", "\\T(5){\\B{\\C(a)}\\B{\\C(b)}\\V(22)}", false},
    {"t06_fraction", "\\T(6){\\B{\\C(y)\\S(378)\\C(1)}\\B{\\C(x)}\\V(23)}", false},
    {"t06_fraction_eq", "\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(58)}", false},
    {"t07_small_fraction", "\\T(7){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}", false},
    {"t08_diagonal", "\\T(8){\\B{\\C(a)}\\B{\\C(b)}\\V(21)}", false},
    {"t10_slash", "\\T(10){\\B{\\C(a)}\\B{\\C(b)}\\V(21)}", false},
    {"t11_sqrt", "\\T(11, 0){\\B{\\C(x)}\\V(0)}", false},
    {"t12_root", "\\T(12, 0){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}", false},
    {"t13_division", "\\T(13){\\B{\\C(x)}\\V(32)}", false},
    {"t14_division_quotient", "\\T(14){\\B{\\C(x)}\\B{\\C(q)}\\V(32)}", false},
    {"t15_subsup", "\\C(x)\\T(15){\\B{\\C(i)}\\B{\\C(2)}}", false},
    {"t16_sub", "\\C(x)\\T(16){\\B{\\C(i)}}", false},
    {"t17_sup", "\\C(x)\\T(17){\\B{\\C(2)}}", false},
    {"t18_presub_presup", "\\T(18){\\B{\\C(a)}\\B{\\C(b)}}\\C(x)\\T(16){\\B{\\C(i)}}", false},
    {"t19_presub", "\\T(19){\\B{\\C(a)}}\\C(x)", false},
    {"t20_presup", "\\T(20){\\B{\\C(a)}}\\C(x)", false},
    {"t21_underover", "\\T(21){\\B{\\C(x)}\\B{\\C(a)}\\B{\\C(b)}}", false},
    {"t22_under", "\\T(22){\\B{\\C(lim)}\\B{\\C(n)}}", false},
    {"t23_over", "\\T(23){\\B{\\C(x)}\\B{\\C(b)}}", false},
    {"t24_op_subsup", "\\T(24){\\B{\\S(450)}\\B{\\C(i)}\\B{\\C(n)}}", false},
    {"t26_op_sup", "\\T(26){\\B{\\S(450)}\\B{\\C(n)}}", false},
    {"t27_op_underover", "\\T(27){\\B{\\S(389)}\\B{\\C(i)}\\B{\\C(n)}}", false},
    {"t30_integral", "\\T(30){\\B{\\C(x)}\\I(0,1)}", false},
    {"t30_stretchy_integral", "\\T(30){\\B{\\C(x)}\\V(1,1)}", false},
    {"t32_integral_limits", "\\T(32){\\B{\\C(f)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,2)}", false},
    {"t34_contour", "\\T(34){\\B{\\C(f)}\\B{\\C(0)}\\B{\\C(1)}\\I(1,1)}", false},
    {"t33_clockwise", "\\T(33){\\B{\\C(f)}\\B{\\C(C)}\\V(43,1)}", false},
    {"t35_sum", "\\T(35){\\B{\\C(x)}\\L(450,1)}", false},
    {"t37_sum_subsup", "\\T(37){\\B{\\C(x)}\\B{\\C(i)}\\B{\\C(n)}\\L(450,1)}", false},
    {"t39_product", "\\T(39){\\B{\\C(x)}\\B{\\C(i)}\\B{\\C(n)}\\L(389,1)}", false},
    {"t40_arrow_both", "\\T(40){\\B{\\C(a)}\\B{\\C(b)}\\V(30)}", false},
    {"t41_arrow_below", "\\T(41){\\B{\\C(a)}\\V(29)}", false},
    {"t42_arrow_pair", "\\T(42){\\B{\\C(b)}\\V(46)}", false},
    {"t43_underarrow", "\\T(43){\\B{\\C(x)}\\V(30)}", false},
    {"t44_overarrow", "\\T(44){\\B{\\C(x)}\\V(30)}", false},
    {"t45_underbar", "\\T(45){\\B{\\C(x)}\\V(23)}", false},
    {"t46_overbar", "\\T(46){\\B{\\C(x)}\\V(23)}", false},
    {"t47_matrix", "\\T(47,2,2,0,1){\\HL(23,0,0,1)\\VL(22,0,0,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,2){\\B{\\C(b)}\\B{\\C(d)}}}", false},
    {"t48_left_accent", "\\T(48){\\B{\\C(x)}\\A(0,5)}", false},
    {"t49_upper_accent", "\\T(49){\\B{\\C(x)}\\A(2,12)}", false},
    {"t50_right_accent", "\\T(50){\\B{\\C(x)}\\A(1,6)}", false},
    {"t49_strike_accent", "\\T(49){\\B{\\C(x)}\\A(4,0)}", false},
    {"t51_equation", "\\C(x)\\T(51){\\B{\\C(y)}}", false},
    {"t52_buildrel", "\\T(52){\\B{\\C(a)}\\B{\\C(b)}}", false},
    {"t53_wide", "\\T(53){\\B{\\C(xy)}\\VS(523)}", false},
    {"t54_rdivision", "\\T(54){\\B{\\C(x)}\\V(35)}", false},
    {"t55_rdivision_quotient", "\\T(55){\\B{\\C(x)\\C(2)}\\B{\\C(q)}\\V(35)}", false},
    {"t56_negate", "\\T(56){\\B{\\C(x)}\\V(37)}", false},
    {"t57_box", "\\T(57){\\B{\\C(x)}\\V(38,8)}", false},
    {"t58_slot", "\\T(58){\\B{\\C(x)}}", false},
    {"t59_slot_symbol", "\\T(59){\\B{\\C(x)}}", false},
    {"t60_angle_division", "\\T(60){\\B{\\C(x)}\\V(55)}", false},
    {"t61_rsqrt", "\\T(61, 0){\\B{\\C(x)}\\V(62)}", true},
    {"t62_rroot", "\\T(62, 0){\\B{\\C(x)}\\B{\\C(3)}\\V(62)}", true},
    {"t63_centerarrow", "\\C(x)\\T(63){\\B{\\C(y)}}", false},
    {"accent_item", "\\A(2,8){\\B{\\C(y)}}", false},
};

}  // namespace

TEST(QvfTemplates, EveryTypeGivesGoldenValidMathML) {
  for (const TemplateCase& c : kTemplates) {
    CMlMathMLExportOptions o;
    std::string out;
    ASSERT_TRUE(ConvertQvfToMathML(MakeQvf(std::string("\\B{") + c.content + "}"), &out, &o))
        << c.name << ": " << CMlError::GetInstance()->GetMessage() << " " << CMlError::GetInstance()->GetWhere();
    std::string golden = Golden(std::string("templates/") + c.name + ".xml", out + "\n");
    EXPECT_EQ(out + "\n", golden) << c.name;
    std::string why;
    EXPECT_TRUE(ValidMathML(out, &why, c.mathml3)) << c.name << "\n" << why;
  }
}

TEST(QvfTemplates, ContentMarkupAndEntityNames) {
  struct Case {
    const char* content;
    int entity_mode;
    bool content_markup;
    const char* want;
  } cases[] = {
      {"\\T(12, 0){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}", 0, true,
       "<apply><root/><degree><cn>3</cn></degree><ci><mi mathvariant=\"italic\">x</mi></ci></apply>"},
      {"\\T(39){\\B{\\C(x)}\\B{\\C(i)}\\B{\\C(n)}\\L(450,1)}", 0, true,
       "<apply><sum/><lowlimit><ci><mi mathvariant=\"italic\">i</mi></ci></lowlimit>"},
      {"\\T(35){\\B{\\C(x)}\\L(86,1)}", 2, true, "<mrow><mo>&cup;</mo>"},
      // The wide hat is the logical-and character, not the combining circumflex.
      {"\\T(53){\\B{\\C(x)}\\VS(523)}", 0, false, "<mo accent=\"true\" lspace=\"thickmathspace\" rspace=\"thickmathspace\">&#x2227;</mo>"},
      {"\\T(53){\\B{\\C(x)}\\VS(523)}", 1, false, "&and;</mo>"},
      {"\\T(0,3){\\B{\\C(x)}\\V(11)\\V(12)}", 1, false, "<mfenced open=\"&lfloor;\" close=\"&rfloor;\">"},
      {"\\T(0,3){\\B{\\C(x)}\\V(9)\\V(10)}", 1, false, "<mfenced open=\"&#x27e8;\" close=\"&#x27e9;\">"},
      {"\\T(31){\\B{\\C(x)}\\B{\\C(a)}\\I(0,2)}", 1, false, "<mrow><msub><mo>&#x222c;</mo>"},
      {"\\T(30){\\B{\\C(x)}\\I(0,1)}", 1, false, "<mrow><mo>&int;</mo>"},
  };
  for (const Case& c : cases) {
    CMlMathMLExportOptions o;
    o.entity_mode = static_cast<short>(c.entity_mode);
    o.content_markup = c.content_markup;
    std::string out;
    ASSERT_TRUE(ConvertQvfToMathML(MakeQvf(std::string("\\B{") + c.content + "}"), &out, &o)) << c.content;
    EXPECT_NE(out.find(c.want), std::string::npos) << c.content << "\n" << out;
  }
}

TEST(QvfTemplates, WarningsForTemplatesWithoutMathML) {
  CMlMathMLExportOptions o;
  std::string out;
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\T(63){\\B{}}\\T(51){\\B{}}&\\T(16){\\B{\\C(i)}}}"), &out, &o));
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(),
            "The center arrow is not converted : CMlQvf::ReadTemplate\n"
            "The QVF command is not supported. Ignored. : CMlQvf::ReadTemplate - Unknown Template\n"
            "The QVF command is not supported. Ignored. : CMlQvf::ReadTemplate - Unknown Template\n");
}

TEST(QvfTemplates, MalformedTemplatesGiveExactErrors) {
  struct Case {
    const char* content;
    int code;
    const char* place;
  } cases[] = {
      {"\\T(0,3){\\B{\\C(x)}\\V(3)}", 3, "CMlQvf::ReadFence"},
      {"\\T(0,3){\\B{\\C(x)}\\V()\\V(4)}", 3, "CMlQvf::ReadFence"},
      {"\\T(6){\\B{\\C(x)}\\B{\\C(y)}}", 3, "CMlQvf::ReadFraction"},
      {"\\T(8){\\B{\\C(x)}}", 3, "CMlQvf::ReadFraction"},  // a missing denominator
      {"\\T(12){\\B{\\C(x)}}", 3, "CMlQvf::ReadRoot"},
      {"\\T(21){}", 3, "CMlQvf::ReadScript"},
      {"\\T(35){\\B{\\C(x)}\\V(450,1)}", 3, "CMlQvf::ReadSum"},
      {"\\T(35){\\B{\\C(x)}\\L(450)}", 3, "CMlQvf::ReadSum"},
      {"\\T(31){\\B{\\C(x)}\\B{\\C(a)}\\C(1)}", 3, "CMlQvf::ReadIntegral"},
      {"\\T(40){\\B{\\C(x)}\\V(30)}", 3, "CMlQvf::ReadLongArrow"},
      {"\\T(46){\\B{\\C(x)}\\I(23)}", 3, "CMlQvf::ReadUnderOver"},
      {"\\T(47,2,3){}", 3, "CMlQvf::ReadTemplate - Matrix size"},
      {"\\T(47,2,2,0,0){\\R(0,0){\\B{}\\B{}}\\R(0,0){\\B{}}}", 3, "CMlQvf::ReadMatrix"},
      {"\\T(47,2,2,0,0){\\R(0,0){\\B{}\\B{}}\\C(x)}", 3, "CMlQvf::ReadMatrix"},
      {"\\T(47,2,-1,0,0){}", 3, "CMlQvf::ReadMatrix"},
      {"\\T(47,0,1,0,0){\\R(0,0){}}", 3, "CMlQvf::ReadMatrix"},
      {"\\T(47,100000,100000,0,0){\\R(0,0){}}", 3, "CMlQvf::ReadMatrix"},  // never allocated
      {"\\T(47,2000000000,0,0,0){}", 3, "CMlQvf::ReadMatrix"},  // no cells, but a line entry per row
      {"\\T(47,1,1,0,0){\\HL(23,0)\\R(0,0){\\B{}}}", 3, "SetMatrixLine"},
      {"\\T(49){\\B{\\C(x)}\\A(2)}", 3, "CMlQvf::ReadAccent2"},
      {"\\T(53){\\B{\\C(x)}\\V(523)}", 3, "CMlQvf::ReadWide"},
      {"\\T(57){\\B{\\C(x)}\\V(38)}", 3, "CMlQvf::ReadTempBox"},
      {"\\T(58){}", 3, "CMlQvf::ReadSlot"},
      {"\\C(x)\\T(15){\\B{\\C(i)}}", 3, "CMlQvf::ReadMultiScript"},  // both scripts, one box
      {"\\T(46){\\B{\\C(x)}\\V(70)}", 3, "CMlUnderOver::GenerateMathML"},
      {"\\T(30){\\B{\\C(x)}\\I(0,4)}", 5, "CMlIntegral::GenerateMathML"},
      {"\\T(35){\\B{\\C(x)}\\L(9999,1)}", 3, "CMlSum::GenerateMathML"},
  };
  for (const Case& c : cases) {
    CMlMathMLExportOptions o;
    std::string out;
    EXPECT_FALSE(ConvertQvfToMathML(MakeQvf(std::string("\\B{") + c.content + "}"), &out, &o)) << c.content;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), c.code) << c.content;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), c.place) << c.content;
  }
}

TEST(QvfTemplates, MatrixWithoutColumnsAndNoTokens) {
  CMlMathMLExportOptions o;
  std::string out;
  EXPECT_TRUE(ConvertQvfToMathML(MakeQvf("\\B{\\T(47,1,0,0,0){}}"), &out, &o));
  EXPECT_NE(out.find("<mtable rowlines=\"none\" columnlines=\"none\"/>"), std::string::npos) << out;
}
