// Template records of MTEF 5 and MTEF 3: the element each selector and
// variation becomes, where its slots go, what the target version lacks, and
// the variations that are refused.
#include <gtest/gtest.h>

#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "mlmtef_helpers.h"
#include "mtef_helpers.h"
#include "tests/symbol_names.h"

using namespace mtef;
using mttest::Read;
using mttest::read;

namespace {

// The digit doubles as a slot number: in the tables S('1') is the first slot, S('2') the second
// and S('3') the third, so a dump shows which slot ended up where.
Bytes S(char c) { return line(ch(kNumber, c)); }      // a slot holding one digit
// The character stands bare, with no line around it, because a template's drawing characters
// follow its slots directly.
Bytes D(int code) { return ch(kText, code); }         // a character that draws the template
Bytes S3(char c) { return line3(ch3(kNumber, c)); }
// Operator codes here are positions in the symbol typeface, not Unicode: the sum rows pass 0xE5
// where the MTEF 5 rows pass 0x2211.
Bytes D3(int code) { return ch3(kSymbol, code); }
// The typeface argument is 22. Codes are positions in that typeface, so the bra-ket row draws its
// three parts with 'e', 'a' and 'f'.
Bytes E3(int code) { return ch3(150 - 128, code); }  // the expanding typeface of delimiters and arrows

// One row of a table. The first character of detail decides which of the outcomes check expects: a
// refusal, a given warning, or a reading without warnings.
struct Case {
  const char* name;
  // When reading is expected to succeed, a character z must come last, since check looks for it.
  // The table loops append it; direct calls to check have to add it themselves.
  Bytes objects;       // the template record(s) in one line
  // Not looked at when an error is expected, so those rows leave it empty. A symbol is written by
  // name, such as \sum, and turned into its code before the comparison.
  const char* head;    // the first line of the line's content; "" for none
  const char* detail;  // a warning detail, the error place ("@" first) or the whole warning text ("=" first)
};

// Reads the row as a one-line equation for the given target version and compares the outcome. The
// flag only picks the outer framing, so the objects must already be built with the helpers of the
// same MTEF version: tmpl and ch for true, tmpl3 and ch3 for false.
void check(const Case& c, bool v5_data, short version = 832) {
  Read r = read(v5_data ? v5(line(c.objects)) : v3(line3(c.objects)), kMlDumpShape, 0, version);
  const std::string detail = c.detail;
  // The test for an empty detail comes first so that the first character is looked at only when
  // there is one.
  if (!detail.empty() && detail[0] == '@') {
    EXPECT_FALSE(r.ok) << c.name;
    // All refusals share this code, so the place below is what tells one refused template from
    // another.
    EXPECT_EQ(r.code, kMlIllegalMtef) << c.name;
    // The reader's place, and what the variation or selector was and where.
    EXPECT_EQ(r.place, detail.substr(1)) << c.name;
    // The first letter is left out so that both "Template" and "template" match.
    EXPECT_NE(r.message.find("emplate "), std::string::npos) << c.name << ": " << r.message;
    // The offset itself is not compared, so a change in the length of a row's records does not
    // break the expectation.
    EXPECT_NE(r.message.find(" (at byte "), std::string::npos) << c.name << ": " << r.message;
    EXPECT_NE(r.message.find(" of the equation's data)"), std::string::npos) << c.name << ": " << r.message;
    // A refused equation has no content to compare, so the head, the warnings and the trailing z
    // are skipped.
    return;
  }
  // A fatal failure here leaves only this function, so the calling loop still goes on to the next
  // row.
  ASSERT_TRUE(r.ok) << c.name << ": " << r.code << " at " << r.place;
  const std::string content = mttest::line_content(r.dump);
  // Only the first line counts: a subscript passes on "MultiScript pre=0 post=1 post0=16" whatever
  // its boxes hold. If the content is a single line, find returns npos and substr takes all of it.
  // For a dropped template the first line is already the character z.
  EXPECT_EQ(content.substr(0, content.find('\n')), qvtest::with_symbol_codes(c.head)) << c.name << "\n" << r.dump;
  // An empty detail demands that there be no warning at all. A plain one is put into the full
  // sentence: "vector" becomes "The Equation was not converted : vector" and a newline.
  const std::string warnings = detail.empty()        ? ""
                               : detail[0] == '=' ? detail.substr(1)
                                                  : "The Equation was not converted : " + detail + "\n";
  // The texts must be equal, so a second warning from a nested template would fail the row too.
  EXPECT_EQ(r.warnings, warnings) << c.name;
  // What follows a template is read as usual.
  EXPECT_NE(r.dump.find("Character \"z\""), std::string::npos) << c.name;
}

}  // namespace

// MTEF 5 variations are mostly bit sets. For fences 1 is the left delimiter and 2 the right, so 3
// draws both. For big operators 0x10 is the lower limit, 0x20 the upper, and 0x40 moves them above
// and below: 0x70 gives Sum 39 where 0x30 gives Sum 37. For arrows 0x04 is text above and 0x08
// text below, while 0x10 and 0x20 give the direction, so 0x04 alone has none and is dropped with a
// warning.
TEST(MtefTemplates, Mtef5Selectors) {
  // An integral needs as many of these as the low bits of its variation say: 0x31 takes one, 0x52
  // takes two. A clockwise integral has the character 0x2232 in front of them, which is not
  // counted: 0x09 still yields second=1.
  const Bytes sign = ch(kSymbol, 0x222B, 0xF2);
  // Slots come first in each row and drawing characters after them, in the order the reader takes
  // them. A refused row names the function that rejects it: a bad variation fails in the reader of
  // its own template, an unknown selector such as 38 in Read_v5_tmpl.
  const Case cases[] = {
      {"angle brackets", tmpl(0, 3, S('1') + D(0x27E8) + D(0x27E9)), "Fence 0 open=9 close=10", ""},
      {"parentheses", tmpl(1, 3, S('1') + D('(') + D(')')), "Fence 0 open=3 close=4", ""},
      {"left brace only", tmpl(2, 1, S('1') + D('{')), "Fence 1 open=7 close=-1", ""},
      {"right bracket only", tmpl(3, 2, S('1') + D(']')), "Fence 2 open=-1 close=6", ""},
      {"bars", tmpl(4, 3, S('1') + D('|') + D('|')), "Fence 0 open=22 close=22", ""},
      {"double bars", tmpl(5, 3, S('1') + D(0x2016) + D(0x2016)), "Fence 0 open=24 close=24", ""},
      {"floor", tmpl(6, 3, S('1') + D(0x230A) + D(0x230B)), "Fence 0 open=11 close=12", ""},
      {"ceiling", tmpl(7, 3, S('1') + D(0x2308) + D(0x2309)), "Fence 0 open=13 close=14", ""},
      {"white brackets", tmpl(8, 3, S('1') + D(0x27E6) + D(0x27E7)), "Fence 0 open=33 close=34", ""},
      {"fence without delimiters", tmpl(1, 0, S('1')), "", "@CMlMtef::Read_v5_ParBoxClass"},
      {"interval [ )", tmpl(9, 0x12, S('1') + D('[') + D(')')), "Fence 0 open=5 close=4", ""},
      {"interval out of range", tmpl(9, 0x05, S('1') + D('[') + D(')')), "", "@CMlMtef::Read_v5_templ_interval"},
      {"square root", tmpl(10, 0, S('1') + S('2')), "Root 11", ""},
      {"root with index", tmpl(10, 1, S('1') + S('2')), "Root 12", ""},
      {"root variation 2", tmpl(10, 2, S('1') + S('2')), "", "@CMlMtef::Read_v5_templ_root"},
      {"fraction", tmpl(11, 0, S('1') + S('2')), "Fraction 6 bar=23", ""},
      {"small fraction", tmpl(11, 0x01, S('1') + S('2')), "Fraction 7 bar=23", ""},
      {"slash", tmpl(11, 0x02, S('1') + S('2')), "Fraction 8 bar=21", ""},
      {"small slash", tmpl(11, 0x03, S('1') + S('2')), "Fraction 9 bar=21", ""},
      {"slash with base", tmpl(11, 0x06, S('1') + S('2')), "Fraction 10 bar=21", ""},
      {"double under bar", tmpl(12, 1, S('1')), "UnderOver 45 variant=25", ""},
      {"over bar", tmpl(13, 0, S('1')), "UnderOver 46 variant=23", ""},
      {"left arrow, text above", tmpl(14, 0x14, S('1') + S('2') + D(0x2190)), "LongArrow 42 arrow=29", ""},
      {"two-way arrow, both texts", tmpl(14, 0x3C, S('1') + S('2') + D(0x2194)), "LongArrow 40 arrow=31", ""},
      {"harpoons, text below", tmpl(14, 0x1A, S('1') + S('2') + D(0x21CC) + D(0x21CC)), "LongArrow 41 arrow=49", ""},
      {"arrow without direction", tmpl(14, 0x04, S('1') + S('2') + D(0x2192)), "Character \"z\"", "long arrow"},
      {"arrow without text", tmpl(14, 0x20, S('1') + S('2') + D(0x2192)), "", "@CMlMtef::Read_v5_templ_arrow"},
      {"integral, both limits", tmpl(15, 0x31, S('1') + S('2') + S('3') + sign), "Integral 32 glyph=1 first=0 second=1", ""},
      {"integral, upper limit dropped", tmpl(15, 0x21, S('1') + S('2') + S('3') + sign), "Integral 30 glyph=1 first=0 second=1", ""},
      {"sum-style double integral", tmpl(15, 0x52, S('1') + S('2') + S('3') + sign + sign),
       "Integral 33 glyph=1 first=0 second=2", ""},
      {"clockwise integral", tmpl(15, 0x09, S('1') + S('2') + S('3') + D(0x2232) + sign),
       "Integral 30 glyph=0 first=43 second=1", ""},
      {"clockwise double integral", tmpl(15, 0x0A, S('1') + S('2') + S('3') + D(0x2232) + sign + sign),
       "Character \"z\"", "Integral"},
      {"integral without signs", tmpl(15, 0x00, S('1') + S('2') + S('3')), "", "@CMlMtef::Read_v5_templ_integ"},
      {"sum, both limits", tmpl(16, 0x30, S('1') + S('2') + S('3') + D(0x2211)), "Sum 37 symbol=\\sum", ""},
      {"sum, limits above and below", tmpl(16, 0x70, S('1') + S('2') + S('3') + D(0x2211)), "Sum 39 symbol=\\sum", ""},
      {"product, lower limit", tmpl(17, 0x10, S('1') + S('2') + S('3') + D(0x220F)), "Sum 36 symbol=\\prod", ""},
      {"coproduct without limits", tmpl(18, 0, S('1') + S('2') + S('3') + D(0x2210)), "Sum 35 symbol=\\coprod", ""},
      {"union, limits below", tmpl(19, 0x50, S('1') + S('2') + S('3') + D(0x22C3)), "Sum 38 symbol=\\bigcup", ""},
      {"intersection, upper limit only", tmpl(20, 0x20, S('1') + S('2') + S('3') + D(0x22C2)), "",
       "@CMlMtef::Read_v5_BigOpBoxClass"},
      {"integral-like operator", tmpl(21, 0x30, S('1') + S('2') + S('3') + D('*')), "Script 24", ""},
      {"sum-like operator, lower", tmpl(22, 0x10, S('1') + S('2') + S('3') + D('*')), "Script 28", ""},
      {"sum-like operator, no limits", tmpl(22, 0, S('1') + S('2') + S('3') + D('*')), "",
       "@CMlMtef::Read_v5_templ_sumop"},
      {"limit below", tmpl(23, 0x10, S('1') + S('2') + S('3')), "Script 22", ""},
      {"limit under, stacked", tmpl(23, 0x50, S('1') + S('2') + S('3')), "Script 28", ""},
      {"limit without limits", tmpl(23, 0, S('1') + S('2') + S('3')), "", "@CMlMtef::Read_v5_templ_lim"},
      {"top brace", tmpl(24, 1, S('1') + S('2') + D(0x23DE)), "UpperLowerHorizontal 3 variant=15", ""},
      {"bottom bracket", tmpl(25, 0, S('1') + S('2') + D(0x23B5)), "UpperLowerHorizontal 4 variant=18", ""},
      {"long division with quotient", tmpl(26, 1, S('1') + S('2')), "Fraction 14 bar=32", ""},
      {"long division", tmpl(26, 0, S('1') + S('2')), "Fraction 13 bar=32", ""},
      {"subscript", tmpl(27, 0, S('1') + S('2')), "MultiScript pre=0 post=1 post0=16", ""},
      {"pre-superscript", tmpl(28, 1, S('1') + S('2')), "MultiScript pre=1 post=0 pre0=20", ""},
      {"sub- and superscript", tmpl(29, 0, S('1') + S('2')), "MultiScript pre=0 post=1 post0=15", ""},
      {"bra-ket", tmpl(30, 3, S('1') + S('2') + D(0x27E8) + D('|') + D(0x27E9)), "Fence 0 open=9 close=10", ""},
      {"bra", tmpl(30, 1, S('1') + S('2') + D(0x27E8) + D('|')), "Fence 0 open=9 close=22", ""},
      {"ket", tmpl(30, 2, S('1') + S('2') + D('|') + D(0x27E9)), "Fence 0 open=22 close=10", ""},
      {"bra-ket without parts", tmpl(30, 0, S('1') + S('2') + D('|') + D('|')), "", "@CMlMtef::Read_v5_templ_dirac"},
      {"right arrow over", tmpl(31, 0x02, S('1') + D(0x2192)), "UnderOver 44 variant=30", ""},
      {"left arrow under", tmpl(31, 0x05, S('1') + D(0x2190)), "UnderOver 43 variant=29", ""},
      {"left harpoon over", tmpl(31, 0x09, S('1') + D(0x21BC)), "UnderOver 44 variant=51", ""},
      {"two-way harpoon", tmpl(31, 0x0B, S('1') + D(0x21CB)), "Character \"z\"", "vector"},
      {"tilde", tmpl(32, 0, S('1') + D('~')), "UnderOver 46 variant=41", ""},
      {"hat", tmpl(33, 0, S('1') + D('^')), "UnderOver 46 variant=42", ""},
      {"arc", tmpl(34, 0, S('1') + D(0x2322)), "UnderOver 46 variant=19", ""},
      {"joint status", tmpl(35, 0, S('1') + D(0x20E7)), "UnderOver 46 variant=17", ""},
      {"both strikes", tmpl(36, 0x06, S('1')), "Through 37 accent=-1", ""},
      {"horizontal strike", tmpl(36, 0x01, S('1')), "Through 23 accent=-1", ""},
      {"no strike", tmpl(36, 0, S('1')), "", "@CMlMtef::Read_v5_templ_strike"},
      {"box, four sides", tmpl(37, 0x1E, S('1')), "TempBox 0", ""},
      {"box, left and top", tmpl(37, 0x0A, S('1')), "TempBox 1", ""},
      {"box, left and right", tmpl(37, 0x06, S('1')), "", "@CMlMtef::Read_v5_templ_box"},
      {"selector 38", tmpl(38, 0, S('1')), "", "@CMlMtef::Read_v5_tmpl"},
  };
  // The added z shows that the reader consumed exactly the template's records, even when the
  // construct was dropped. The rows are constant, so a new Case is built for each call.
  for (const Case& c : cases) check({c.name, c.objects + ch(kVariable, 'z'), c.head, c.detail}, true);
}

// Covers what the table cannot see, because check compares only the first line of a shape dump:
// attributes, sizes and the contents of slots.
TEST(MtefTemplates, Mtef5Details) {
  // Parentheses take the attributes of their own characters: a colour set
  // before the closing one colours it alone.
  Read r = read(v5(line(color_rgb(1000, 0, 0) + tmpl(1, 3, S('1') + D('(') + color(1) + D(')')))));
  ASSERT_TRUE(r.ok);
  // The colour definition alone changes nothing: the ninth field is still 0 for the opening
  // parenthesis and becomes 128 only for the closing one, after color(1). The numbers 3 and 4 in
  // parentheses are the same delimiter codes as in the fence rows.
  EXPECT_NE(r.content.find("\\V[,,,,,,12,0,0,](3)\\V[,,,,,,12,0,128,](4)"), std::string::npos) << r.content;

  // Integral limits are set at the subscript size.
  Read in = read(v5(line(tmpl(15, 0x31, S('1') + S('2') + S('3') + ch(kSymbol, 0x222B, 0xF2)))), kMlDumpAttributes);
  ASSERT_TRUE(in.ok);
  // Slot 2 is a limit and drops to 6pt.
  EXPECT_NE(in.dump.find("Character \"2\" {explicit size=6pt"), std::string::npos) << in.dump;
  // Slot 1, the integrand, keeps the full 12pt, which shows that the smaller size does not spread
  // to the whole template.
  EXPECT_NE(in.dump.find("Character \"1\" {explicit size=12pt"), std::string::npos) << in.dump;

  // A subscript holds slot 1; the base is whatever stands before it.
  Read sub = read(v5(line(ch(kVariable, 'x') + tmpl(27, 0, S('1') + S('2')))));
  ASSERT_TRUE(sub.ok);
  // The whole tree is compared here. The x stays a sibling in front of the script, and the digit 2
  // of the other slot appears nowhere.
  EXPECT_EQ(mttest::line_content(sub.dump),
            "Character \"x\"\nMultiScript pre=0 post=1 post0=16\n  Box\n  Box\n    Box\n      Character \"1\"\n  Box\n");

  // Variations from 128 take a second byte.
  Read wide = read(v5(line(tmpl(11, 0x102, S('1') + S('2')))));
  ASSERT_TRUE(wide.ok);
  // The variation 0x102 is 0x02 plus a bit above the first byte, and it gives the same slash as
  // the 0x02 row. The 17 characters are the length of the expected head, so the slots below it are
  // not compared.
  EXPECT_EQ(mttest::line_content(wide.dump).substr(0, 17), "Fraction 8 bar=21");
}

// Checks the target version from both sides: through the warnings of the reader, and by calling
// the availability functions directly.
TEST(MtefTemplates, TargetsWithoutTheConstruct) {
  // Windows 3.71 has no tilde template: the construct is dropped with a
  // warning and reading goes on, also inside a slot that is consumed.
  check({"tilde", tmpl(32, 0, S('1') + D('~')) + ch(kVariable, 'z'), "Character \"z\"", "Over equation"}, true, 371);
  // The arrow has text above but no direction bit, so it is dropped with everything in it. The
  // tilde inside its first slot must still be read to its end, or the z after the arrow would be
  // lost, and it must add no warning of its own.
  check({"dropped inside a dropped fence slot",
         tmpl(14, 0x04, line(tmpl(32, 0, S('1') + D('~'))) + S('2') + D(0x2192)) + ch(kVariable, 'z'), "Character \"z\"",
         "long arrow"},
        true, 832);
  // What the callers' target offers.
  struct Availability {
    const char* name;
    // Filled in when the array is initialised, so the loop below only reports the names of rows
    // that came out false.
    bool available;
  } rows[] = {
      {"plain integral, 3 signs", IsIntegralAvailable(0, 3, 0, 832)},
      {"contour integral, 2 signs", IsIntegralAvailable(1, 2, 0, 832)},
      {"clockwise integral, 1 sign", IsIntegralAvailable(43, 1, 0, 832)},
      {"tilde 41", IsOverStretchyAvailable(41, 0, 832)},
      {"hat 42", IsOverStretchyAvailable(42, 0, 832)},
      {"under harpoon 54", IsArrowScriptAvailable(54, 0, 832)},
      {"over harpoon 53", IsVectorAccentAvailable(53, 0, 832)},
      {"long harpoons 48", IsLongArrowAvailable(48, 0, 832)},
      {"top bracket 17", IsTopBraceAvailable(17, 0, 832)},
      {"bottom bracket 18", IsBottomBraceAvailable(18, 0, 832)},
  };
  for (const Availability& a : rows) EXPECT_TRUE(a.available) << a.name;
  // This is why the clockwise double integral row expects a dropped construct: sign 43 is
  // available with one integral, as listed above, but not with two.
  EXPECT_FALSE(IsIntegralAvailable(43, 2, 0, 832));
  EXPECT_FALSE(IsIntegralAvailable(44, 3, 0, 832));
}

// MTEF 3 puts into the selector what MTEF 5 keeps in variation bits. Selectors 21, 22 and 26 give
// one, two and three integral signs, and the variation is a small number that picks the limits:
// for selector 39, 2 means both and 3 is refused.
TEST(MtefTemplates, Mtef3Selectors) {
  // The stretched sign row passes an extra 1 to tmpl3 and so expects glyph=0 where its neighbours
  // have 1. Variation 11 is refused in Read_v3_tmpl, like the unknown selector 49, while fence
  // variation 3 gets as far as the fence's own reader.
  const Case cases[] = {
      {"two left brackets", tmpl3(8, 0, S3('1') + E3('[') + E3('[')), "Fence 0 open=5 close=5", ""},
      {"left parenthesis only", tmpl3(1, 1, S3('1') + E3('(')), "Fence 1 open=3 close=-1", ""},
      {"bracket and parenthesis", tmpl3(11, 0, S3('1') + E3('[') + E3(')')), "Fence 0 open=5 close=4", ""},
      {"fence variation 3", tmpl3(1, 3, S3('1')), "", "@CMlMtef::Read_v3_ParBoxClass"},
      {"root with index", tmpl3(13, 1, S3('1') + S3('2')), "Root 12", ""},
      {"small fraction", tmpl3(14, 1, S3('1') + S3('2')), "Fraction 7 bar=23", ""},
      {"superscript", tmpl3(15, 0, S3('1') + S3('2')), "MultiScript pre=0 post=1 post0=17", ""},
      {"double under bar", tmpl3(16, 1, S3('1')), "UnderOver 45 variant=25", ""},
      {"over bar", tmpl3(17, 0, S3('1')), "UnderOver 46 variant=23", ""},
      {"right arrow, text below", tmpl3(19, 1, S3('1') + E3('C')), "LongArrow 41 arrow=30", ""},
      {"contour integral", tmpl3(21, 3, S3('1') + S3('2') + S3('3') + D3(0xF2)), "Integral 30 glyph=1 first=1 second=1", ""},
      // A stretchy sign reads as one; only the text formats that write it
      // as a plain sign say so, when they write it.
      {"stretched sign", tmpl3(21, 2, S3('1') + S3('2') + S3('3') + D3(0xF2), 1), "Integral 32 glyph=0 first=1 second=1",
       ""},
      {"double, contour, lower", tmpl3(22, 3, S3('1') + S3('2') + S3('3') + D3(0xF2) + D3(0xF2)),
       "Integral 31 glyph=1 first=1 second=2", ""},
      {"sum-style limits", tmpl3(24, 0, S3('1') + S3('2') + S3('3') + D3(0xF2)), "Integral 34 glyph=1 first=0 second=1", ""},
      {"triple, sum-style lower", tmpl3(26, 1, S3('1') + S3('2') + S3('3') + D3(0xF2) + D3(0xF2) + D3(0xF2)),
       "Integral 33 glyph=1 first=0 second=3", ""},
      {"undefined integral", tmpl3(24, 3, S3('1') + S3('2') + S3('3') + D3(0xF2)), "", "@CMlMtef::Read_v3_templ_integ"},
      {"brace above", tmpl3(27, 0, S3('1') + S3('2') + E3('A')), "UpperLowerHorizontal 3 variant=15", ""},
      {"brace below", tmpl3(28, 0, S3('1') + S3('2') + E3('B')), "UpperLowerHorizontal 4 variant=16", ""},
      {"sum without limits", tmpl3(29, 2, S3('1') + S3('2') + S3('3') + D3(0xE5)), "Sum 35 symbol=\\sum", ""},
      {"sum, limits at the side", tmpl3(30, 1, S3('1') + S3('2') + S3('3') + D3(0xE5)), "Sum 37 symbol=\\sum", ""},
      {"product below", tmpl3(31, 0, S3('1') + S3('2') + S3('3') + D3(0xD5)), "Sum 38 symbol=\\prod", ""},
      {"product variation 3", tmpl3(31, 3, S3('1') + S3('2') + S3('3') + D3(0xD5)), "", "@prod"},
      {"coproduct at the side", tmpl3(34, 1, S3('1') + S3('2') + S3('3') + D3('C')), "Sum 37 symbol=\\coprod", ""},
      {"coproduct variation 2", tmpl3(34, 2, S3('1') + S3('2') + S3('3') + D3('C')), "", "@icoprod"},
      {"intersection below", tmpl3(37, 1, S3('1') + S3('2') + S3('3') + D3(0xC7)), "Sum 39 symbol=\\bigcap", ""},
      {"limit, both", tmpl3(39, 2, S3('1') + S3('2') + S3('3')), "Script 21", ""},
      {"limit variation 3", tmpl3(39, 3, S3('1') + S3('2') + S3('3')), "", "@CMlMtef::Read_v3_templ_lim"},
      {"long division, bit 0 set", tmpl3(40, 1, S3('1') + S3('2')), "Fraction 14 bar=32", ""},
      {"long division, bit 0 clear", tmpl3(40, 0, S3('1') + S3('2')), "Fraction 13 bar=32", ""},
      {"slash with base", tmpl3(41, 1, S3('1') + S3('2')), "Fraction 10 bar=21", ""},
      {"integral-like, both", tmpl3(42, 2, S3('1') + S3('2') + S3('3') + D3('*')), "Script 24", ""},
      {"sum-like, upper", tmpl3(43, 0, S3('1') + S3('2') + S3('3') + D3('*')), "Script 29", ""},
      {"left scripts, both", tmpl3(44, 2, S3('1') + S3('2')), "MultiScript pre=1 post=0 pre0=18", ""},
      {"bra-ket", tmpl3(45, 0, S3('1') + S3('2') + E3('e') + E3('a') + E3('f')), "Fence 0 open=9 close=10", ""},
      {"under two-way arrow", tmpl3(46, 2, S3('1')), "UnderOver 43 variant=31", ""},
      {"over left arrow", tmpl3(47, 0, S3('1')), "UnderOver 44 variant=29", ""},
      {"over arc", tmpl3(48, 0, S3('1')), "UnderOver 46 variant=19", ""},
      {"selector 49", tmpl3(49, 0, S3('1')), "", "@CMlMtef::Read_v3_tmpl"},
      {"variation 11", tmpl3(14, 11, S3('1') + S3('2')), "", "@CMlMtef::Read_v3_tmpl"},
  };
  // The trailing z must be an MTEF 3 record here, as the framing chosen by false is read with that
  // version's rules.
  for (const Case& c : cases) check({c.name, c.objects + ch3(kVariable, 'z'), c.head, c.detail}, false);

  // The delimiters of an MTEF 3 fence take the template's attribute, not
  // their own (here a 10-point size).
  Read r = read(v3(line3(tmpl3(8, 0, S3('1') + size3_points(320) + E3('[') + E3('[')))), kMlDumpAttributes);
  ASSERT_TRUE(r.ok);
  // Both delimiters show 12 in the size field although the size record before them asks for 10.
  // This differs from MTEF 5, where a colour set between the delimiters does take effect.
  EXPECT_NE(r.content.find("\\V[,,,,,,12,0,0,](5)\\V[,,,,,,12,0,0,](5)"), std::string::npos) << r.content;
}
