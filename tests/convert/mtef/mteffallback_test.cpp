// The MTEF fallback converter: its document frame, the records of versions
// 1-4 and 5, the template converters, the text form and the EPS comment
// lines, byte for byte.
#include "convert/mtef/mteffallback.h"

#include <gtest/gtest.h>

#include <sstream>

#include "convert/model/mlerror.h"
#include "mlmtef_helpers.h"
#include "mtef_helpers.h"

using namespace mtef;
using mttest::fallback;
using mttest::fallback_content;

namespace {

// Counts the lines that begin with `start`. A match needs the line break before it, so the first
// line of the text is not counted.
int count_lines(const std::string& text, const std::string& start) {
  int n = 0;
  for (size_t at = text.find("\r\n" + start); at != std::string::npos; at = text.find("\r\n" + start, at + 1)) ++n;
  return n;
}

// The content of one line holding `objects` (its "\B[,,0,,,,,,]{" and "}"
// taken off).
std::string in_line(const std::string& qvf) {
  const std::string content = fallback_content(qvf);
  const std::string head = "\\CONTENT{\\B[,,0,,,,,,]{";
  // Content of another shape, such as a pile, comes back in angle brackets, which no expected text
  // has: the comparison fails and prints what was really written. The two characters taken off the
  // end are the closing braces of the line and of \CONTENT.
  if (content.compare(0, head.size(), head) != 0 || content.size() < head.size() + 2) return "<" + content + ">";
  return content.substr(head.size(), content.size() - head.size() - 2);
}
// These two put the objects into a single line of a whole equation, convert it and strip the frame
// again, so the tables below hold only what the objects themselves write.
std::string v3_line(const Bytes& objects) { return in_line(fallback(v3(line3(objects)))); }
std::string v5_line(const Bytes& objects) { return in_line(fallback(v5(line(objects)))); }

// A slot for the templates: a line with one digit. Different digits show in the expected text
// which slot went where.
Bytes S3(char c) { return line3(ch3(kNumber, c)); }
Bytes S(char c) { return line(ch(kNumber, c)); }

}  // namespace

// Checks everything around the equation: the information block as a whole, the settings by their
// number of lines and a few samples, and the font list. The tests after this one look at the
// content alone.
TEST(MtefFallback, DocumentFrame) {
  const std::string qvf = fallback(v3(line3(ch3(kVariable, 'x'))));
  ASSERT_NE(qvf, "");
  EXPECT_EQ(qvf.substr(0, qvf.find("\\SETTING")),
            "\\INFORMATION\r\n{\r\n\\TITLE(Quillvane Document)\r\n\\VERSION(2, 0, 0)\r\n\\DATE(11, 21, 2002)\r\n"
            "\\EXPLAIN()\r\n}\r\n");
  EXPECT_EQ(count_lines(qvf, "\\STYLE("), 33);
  EXPECT_EQ(count_lines(qvf, "\\SIZE("), 11);
  EXPECT_EQ(count_lines(qvf, "\\SPACING("), 145);
  // The blank before 12 comes from the minimum width of three.
  EXPECT_NE(qvf.find("\r\n\\SIZE(0,2, 12)\r\n"), std::string::npos);  // "%3.3g"
  // Without font definitions the settings end directly after \ROOT, so the closing brace belongs
  // to the expected text.
  EXPECT_NE(qvf.find("\r\n\\ROOT(0.05,0.6,0.15,0.23,0.085)\r\n}\r\n\\CONTENT{"), std::string::npos);
  EXPECT_EQ(qvf.find("\\FONT("), std::string::npos);
  // An equation without records still gets a box, but one without attributes, unlike the box of a
  // line that holds only END.
  EXPECT_EQ(fallback_content(fallback(v3({}))), "\\CONTENT{\\B{}}");

  // Version 5 font definitions, in order, whatever the preferences say.
  const std::string fonts = fallback(v5(font_def("Arial") + font_def("Courier New") +
                                        Bytes{18, 0, 0x01, 0x21, 0x2F, 0x00, 0} + line(ch(kVariable, 'x'))));
  // Fonts are numbered from 0 in the order of their records and come after \ROOT, as the last
  // settings.
  EXPECT_NE(fonts.find("\\ROOT(0.05,0.6,0.15,0.23,0.085)\r\n\\FONT(0,Arial)\r\n\\FONT(1,Courier New)\r\n}\r\n"),
            std::string::npos)
      << fonts;
  // Compares the settings from \SETTING up to \ROOT with those of the version 3 document. They
  // must be equal although this equation carries a preferences record (tag 18).
  EXPECT_EQ(fonts.substr(fonts.find("\\SETTING"), fonts.find("\\ROOT") - fonts.find("\\SETTING")),
            qvf.substr(qvf.find("\\SETTING"), qvf.find("\\ROOT") - qvf.find("\\SETTING")));

  // The reader issue's derived vector.
  EXPECT_EQ(fallback_content(fallback(v5(line(ch(kVariable, 'x'))))), "\\CONTENT{\\B[,,0,,,,,,]{\\C[,,0,2,,,,,](x)}}");
}

// In the brackets after \C the third field is the size level and the fourth the style: here text
// gives 7, function 1, variable 2 and number 6. Level 0 is the full size, and the SUB record
// (0x0B) makes it 1. Embellishments wrap the character in list order, so the last one ends up
// outermost: dot then prime gives \A(1,5) around \A(2,8).
TEST(MtefFallback, Version3Records) {
  struct Case {
    const char* name;
    Bytes objects;
    const char* text;
  } cases[] = {
      {"text ( is escaped", ch3(kText, '('), "\\C[,,0,7,,,,,](\\()"},
      {"function ( is not", ch3(kFunction, '('), "\\C[,,0,1,,,,,](()"},
      {"automatic style", ch3(kVariable, 'x', 1), "\\C[,,0,,,,,,](x)"},
      {"Greek", ch3(kLowerGreek, 'a'), "\\S[,,0,,,,,,](57)"},
      {"unmapped symbol", ch3(kSymbol, 1), ""},
      {"alignment, space", ch3(kAlign, 0) + ch3(kSpace, 8), "&\\SP(3)"},
      // A character that writes nothing takes its embellishments with it.
      {"dot over typeface 135", ch3(135 - 128, 'v', 0, embell3(2)), ""},
      {"prime over dot", ch3(kVariable, 'x', 0, embell3(2) + embell3(5)), "\\A(1,5){\\A(2,8){\\C[,,0,2,,,,,](x)}}"},
      {"no frown", ch3(kVariable, 'x', 0, embell3(19)), "\\C[,,0,2,,,,,](x)"},
      // An empty slot keeps its place as an empty box: without it the
      // template could not be read.
      {"null line in a slot", tmpl3(17, 0, null_line3()), "\\T(46){\\B{}\\V(23)}"},
      {"a line of only END", line3({}), "\\B[,,0,,,,,,]{}"},
      {"SIZE changes nothing, SUB does", size3_points(320) + ch3(kNumber, '1') + Bytes{0x0B} + ch3(kNumber, '2'),
       "\\C[,,0,6,,,,,](1)\\C[,,1,6,,,,,](2)"},
  };
  // An empty expected text means a line that converted and holds nothing. It does not mark a
  // failure, as it does in the template tables.
  for (const Case& c : cases) EXPECT_EQ(v3_line(c.objects), c.text) << c.name;
  // An expanding character the table lacks fails the conversion.
  EXPECT_EQ(fallback(v3(line3(tmpl3(1, 0, S3('1') + ch3(150 - 128, 'z') + ch3(150 - 128, ')'))))), "");
  // The matrix: row partition byte 4 sets entry 1, the line below row 0.
  Bytes cells;
  // The cells are stored row by row: 1 2 3, then 4 5 6.
  for (char d : {'1', '2', '3', '4', '5', '6'}) cells = cells + S3(d);
  // Written by hand because matrix3() fills the partitions with zeros. After the tag come the
  // alignments, 2 rows and 3 columns, then one partition byte for each direction. An entry has two
  // bits, so 4 is the value 1 in entry 1.
  Bytes m{5, 0, 1, 0, 2, 3, 4, 0};
  const std::string matrix = v3_line(m + cells + end3());
  // The output goes by columns: each \R holds one column from top to bottom, so 1 is followed by
  // 4.
  EXPECT_EQ(matrix,
            "\\T(47,2,3,1,1){\\VL(22,0,0,2)"
            "\\R(1,1){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](4)}}"
            "\\R(1,1){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](2)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](5)}}"
            "\\R(1,1){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](3)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](6)}}}");
  // A pile.
  EXPECT_EQ(fallback_content(fallback(v3(pile3(2, 0, S3('1') + S3('2'))))),
            "\\CONTENT{\\M[,,0,,,,,,](1,1){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](2)}}}");
}

TEST(MtefFallback, Version3Templates) {
  // The integral sign, which the integral templates carry after their three slots.
  const Bytes sign = ch3(kSymbol, 0xF2);
  struct Case {
    const char* name;
    Bytes objects;
    const char* text;  // "" for a failing template
  } cases[] = {
      {"parentheses", tmpl3(1, 0, S3('1') + ch3(150 - 128, '(') + ch3(150 - 128, ')')),
       "\\T(0,0){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\V(3)\\V(4)}"},
      {"parentheses, variation 3", tmpl3(1, 3, S3('1')), ""},
      {"stretched single integral, contour", tmpl3(21, 3, S3('1') + S3('2') + S3('3') + sign, 1),
       "\\T(30){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\V[,,0,,,,,,](2,1)}"},
      {"double integral: the second sign's group",
       tmpl3(22, 0, S3('1') + S3('2') + S3('3') + sign + Bytes{0x0B} + sign),
       "\\T(30){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\I[,,1,,,,,,](0,2)}"},
      {"fraction: the second item first", tmpl3(14, 0, S3('1') + S3('2')),
       "\\T(6){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](2)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\V(23)}"},
      {"variation 8 acts as 0", tmpl3(21, 8, S3('1') + S3('2') + S3('3') + sign),
       "\\T(30){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\I[,,0,,,,,,](0,1)}"},
      {"square root drops its index", tmpl3(13, 0, S3('1') + S3('2')),
       "\\T(11,0){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\V(0)}"},
      {"sum, limits below and above", tmpl3(29, 1, S3('1') + S3('2') + S3('3') + ch3(kSymbol, 229)),
       "\\T(39){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](2)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](3)}"
       "\\L[,,0,,,,,,](450,1)}"},
      // Bit 0 is the quotient's slot, as the main reader reads it.
      {"long division, bit 0 set", tmpl3(40, 1, S3('1') + S3('2')),
       "\\T(14){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](2)}\\V(32)}"},
      {"long division, bit 0 clear", tmpl3(40, 0, S3('1') + S3('2')), "\\T(13){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\V(32)}"},
      {"integral-like operator, upper", tmpl3(42, 0, S3('1') + S3('2') + S3('3') + ch3(kSymbol, 242)),
       "\\T(26){\\B{\\S[,,0,,,,,,](423)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](3)}}"},  // the operator boxed
      {"bra-ket", tmpl3(45, 0, S3('1') + S3('2') + ch3(150 - 128, 'e') + ch3(150 - 128, 'a') + ch3(150 - 128, 'f')),
       "\\T(0,0){\\B{\\T(5){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](2)}\\V(22)}}\\V(9)\\V(10)}"},
      {"over arrow", tmpl3(47, 2, S3('1')), "\\T(44){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\V(31)}"},
  };
  for (const Case& c : cases) {
    const std::string qvf = fallback(v3(line3(c.objects)));
    // One failing template fails the whole conversion, so the document itself must be empty and
    // there is no line to take out of it.
    if (!*c.text) {
      EXPECT_EQ(qvf, "") << c.name;
      continue;
    }
    EXPECT_EQ(in_line(qvf), c.text) << c.name;
  }
  // A template's own sign that the tables lack leaves nothing out: the
  // template writes its sign from its selector, and nothing is said.
  EXPECT_EQ(in_line(fallback(v3(line3(tmpl3(29, 2, S3('1') + S3('2') + S3('3') + ch3(kSymbol, 1)))))),
            "\\T(35){\\B[,,0,,,,,,]{\\C[,,0,6,,,,,](1)}\\L(450,1)}");
  // The warnings are kept in one shared object, so this check has to follow directly on the
  // conversion it is about.
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "");
  // Selector and variation bytes from 128 up are out of range.
  EXPECT_EQ(fallback(v3(line3(tmpl3(0x80, 0, S3('1'))))), "");
  // 0x88 is 136. If the top bit were dropped, it would pass as variation 8, which the table above
  // accepts for an integral.
  EXPECT_EQ(fallback(v3(line3(tmpl3(14, 0x88, S3('1') + S3('2'))))), "");
}

// An explicit size empties the level field and goes into the seventh field in points: SIZE 101
// counts in 32nds, so 384 gives 12. A later SUB brings the level back and drops the points. Unlike
// in version 3, a character in the number typeface gets no style. A harpoon turns its character
// into a template, and the dot listed after it leaves no trace.
TEST(MtefFallback, Version5Records) {
  struct Case {
    const char* name;
    Bytes objects;
    const char* text;
  } cases[] = {
      {"explicit face", font_style_def(2, 3) + ch(-1, 'x'), "\\C[,,0,,,1,,6,](x)"},
      // Without the face the character is written still, without a font:
      // it was left out.
      {"the face forgotten after a text character", font_style_def(2, 3) + ch(kText, 'a') + ch(-1, 'x'),
       "\\C[,,0,7,,,,,](a)\\C[,,0,,,,,,](x)"},
      {"explicit font, position only", ch_position(-1, 'y'), "\\C[,,0,,,,,,](y)"},
      {"SIZE 101 of 12 pt", size_points(384) + ch(kVariable, 'x'), "\\C[,,,2,,,12,,](x)"},
      {"SIZE of level 1", size_id(1) + ch(kVariable, 'x'), "\\C[,,,2,,,6,,](x)"},
      {"SUB clears the explicit size", size_points(384) + typesize(11) + ch(kVariable, 'x'), "\\C[,,1,2,,,,,](x)"},
      {"dagger", ch(kText, 0x2020), "\\S(154)"},
      {"number", ch(kNumber, '7'), "\\C[,,0,,,,,,](7)"},
      {"position 203", ch(kSymbol, 0x2284, 203), "\\A(4,0){\\S[,,0,,,,,,](437)}"},
      {"extra R", ch(kExtra, 0x211D, 0x52), "\\C[,,,1,,,,,](R)"},
      {"extra symbol", ch(kExtra, 0x22EF, 76), "\\S[,,,1,,,,,](130)"},
      {"space", ch(kSpace, 0xEF05), "\\SP(6)"},
      {"no MTCode: the position", ch_position(kVariable, 'q'), "\\C[,,0,2,,,,,](q)"},
      {"colours take no part", color_rgb(1000, 0, 0) + color(1) + ch(kNumber, '1'), "\\C[,,0,,,,,,](1)"},
      {"right harpoon, then a dot", ch(kVariable, 'x', -1, embell(14) + embell(2)),
       "\\T(44){\\B{\\C[,,0,2,,,,,](x)}\\V(30)}"},
      {"dot, then prime", ch(kVariable, 'x', -1, embell(2) + embell(5)), "\\A(1,5){\\A(2,8){\\C[,,0,2,,,,,](x)}}"},
  };
  // As for version 3, the text is compared without the frame. The failing records are tested
  // separately below, since a failed conversion has no line to show.
  for (const Case& c : cases) EXPECT_EQ(v5_line(c.objects), c.text) << c.name;
  // Future records fail in version 5.
  EXPECT_EQ(fallback(v5(line(future(100, {1, 2, 3}) + ch(kNumber, '1')))), "");
  // An explicit size level outside 0-10 fails.
  EXPECT_EQ(fallback(v5(line(size_delta(11, 0) + ch(kNumber, '1')))), "");
}

// The expected text has two special values: "" for a template that fails the conversion, and "!"
// for one that converts but writes nothing, its slots included. Fences in the text typeface pass
// style 7 on to their \V. Variation 0x106 is the only one here that takes two bytes, so it also
// tests the long form of that field.
TEST(MtefFallback, Version5Templates) {
  struct Case {
    const char* name;
    Bytes objects;
    const char* text;  // "" for a failing template
  } cases[] = {
      {"parentheses", tmpl(1, 3, S('1') + color(1) + ch(kText, '(') + ch(kText, ')')),
       "\\T(0,0){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\V[,,0,7,,,,,](3)\\V[,,0,7,,,,,](4)}"},
      {"parentheses, variation 0", tmpl(1, 0, S('1')), ""},
      {"interval 0x12", tmpl(9, 0x12, S('1') + ch(kText, '[') + ch(kText, ')')),
       "\\T(0,0){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\V[,,0,7,,,,,](5)\\V[,,0,7,,,,,](4)}"},
      {"slash fraction", tmpl(11, 2, S('1') + S('2')),
       "\\T(8){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\B[,,0,,,,,,]{\\C[,,0,,,,,,](2)}\\V(21)}"},
      {"fraction", tmpl(11, 0, S('1') + S('2')),
       "\\T(6){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](2)}\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\V(23)}"},
      {"contour double stretchy integral", tmpl(15, 0x106, S('1') + S('2') + S('3') + ch(kSymbol, 0x222E, 0xF2) +
                                                               ch(kSymbol, 0x222B, 0xF2) + ch(kSymbol, 0x222B, 0xF2)),
       "\\T(30){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\V[,,0,,,,,,](2,2)}"},
      {"limit without limits", tmpl(23, 0, S('1') + S('2') + S('3')), "!"},
      {"box: left, top, right", tmpl(37, 0x0E, S('1')), "\\T(57){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\V(38,1)}"},
      {"tilde over an expanding tilde", tmpl(32, 0, S('1') + ch(150 - 128, '~')),
       "\\T(53){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\VS(524)}"},
      {"sum below and above", tmpl(16, 0x70, S('1') + S('2') + S('3') + ch(kSymbol, 0x2211, 229)),
       "\\T(39){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\B[,,0,,,,,,]{\\C[,,0,,,,,,](2)}\\B[,,0,,,,,,]{\\C[,,0,,,,,,](3)}"
       "\\L[,,0,,,,,,](450,1)}"},
      {"left arrow, text above", tmpl(14, 0x14, S('1') + S('2') + ch(150 - 128, 0x2190)),
       "\\T(42){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\V(29)}"},
      {"harpoons above, left first", tmpl(14, 0x16, S('1') + S('2') + ch(150 - 128, 0x21C0) + ch(150 - 128, 0x21BD)),
       "\\T(40){\\B{\\T(44){\\B{}\\V(29)}}\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\V(30)}"},
      // The bar is a text character and lends the text style; the angle
      // brackets, which the code page lacks, are symbols, whose group holds
      // none.
      {"bra-ket", tmpl(30, 3, S('1') + S('2') + ch(kText, 0x27E8) + ch(kText, '|') + ch(kText, 0x27E9)),
       "\\T(0,0){\\B{\\T(5){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\B[,,0,,,,,,]{\\C[,,0,,,,,,](2)}\\V[,,0,7,,,,,](22)}}"
       "\\V[,,0,,,,,,](9)\\V[,,0,,,,,,](10)}"},
      {"strike up", tmpl(36, 2, S('1')), "\\T(56){\\B[,,0,,,,,,]{\\C[,,0,,,,,,](1)}\\V(21)}"},
  };
  for (const Case& c : cases) {
    // The 'z' after the template shows that reading went on at the right place: a template that
    // took too many or too few bytes would lose or garble it.
    const std::string qvf = fallback(v5(line(c.objects + ch(kVariable, 'z'))));
    if (!*c.text) {
      EXPECT_EQ(qvf, "") << c.name;
      continue;
    }
    // With "!" only the 'z' is left, which tells a template that writes nothing from a conversion
    // that fails.
    const std::string expected = std::string(*c.text == '!' ? "" : c.text) + "\\C[,,0,2,,,,,](z)";
    EXPECT_EQ(in_line(qvf), expected) << c.name;
  }
}

// Follows the text form through its three steps: finding it in EPS comment lines, decoding it to
// bytes and converting these. Each step is also given input that has nothing to offer.
TEST(MtefFallback, TextFormAndEps) {
  const Bytes eq = v5(line(ch(kVariable, 'x')));
  const std::string text = encode_text(eq);
  std::vector<uint8_t> bytes;
  // The data ends at the first "!": the checksum after it is never read.
  const std::string closed = text + "!QQQQ!";
  ASSERT_TRUE(decode_mtef_text(closed.data(), static_cast<int>(closed.size()), &bytes));
  // Only the equation's own length is compared, because the decoder works in groups of three bytes
  // and may give more. The 19 bytes here become 26 characters, and the last two of these are not a
  // full group.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(eq.size())), eq);
  EXPECT_EQ(fallback_content(fallback(Bytes(closed.begin(), closed.end()), true)),
            "\\CONTENT{\\B[,,0,,,,,,]{\\C[,,0,2,,,,,](x)}}");
  // 4k characters: 3k + 3 bytes.
  const std::string four_k(4000, 'a');
  ASSERT_TRUE(decode_mtef_text(four_k.data(), 4000, &bytes));
  // The vector still held the first equation, so the exact size also shows that the decoder starts
  // afresh and does not append.
  EXPECT_EQ(bytes.size(), 3003u);
  EXPECT_FALSE(decode_mtef_text("", 0, &bytes));

  // EPS comment lines: after the tagged line, the "%" lines up to the one
  // ending in "!".
  std::string data_lines;
  // Cuts the text into lines of 20 characters, here one of 20 and one of 6. The condition finds
  // the last piece even when the length is a multiple of 20, and only that piece gets the "!" that
  // ends the data.
  for (size_t i = 0; i < text.size(); i += 20) data_lines += "%" + text.substr(i, 20) + (i + 20 >= text.size() ? "!" : "") + "\r";
  // The lines end in a bare CR. The comment after the data must not be collected, although it too
  // starts with "%".
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 10 10\r%" + text_header("5!1!+-") + "\r" + data_lines +
                          "%more comment\rnewpath\r";
  std::string collected;
  ASSERT_TRUE(ExtractMtefFromEps(eps, &collected));
  // The "%" signs and line ends are gone and the closing "!" is kept, which is the form that the
  // decoder takes.
  EXPECT_EQ(collected, text + "!");
  // The one-line form on a comment line of its own: its data, "=" read as
  // the alphabet's "-", up to its "@".
  const Bytes dashed = v5(line(ch(kVariable, 'x') + ch(kText, 0xFC) + ch(kNumber, '1')));
  // Makes sure that the equation really has a "-" in its text form; without one the check of "="
  // below would prove nothing.
  ASSERT_NE(encode_text(dashed).find('-'), std::string::npos);
  ASSERT_TRUE(ExtractMtefFromEps("%!PS\r%" + one_line_text(dashed) + "\rnewpath\r", &collected));
  // The data ended in "@" but is handed on with "!", so both forms reach the decoder with the same
  // end mark.
  EXPECT_EQ(collected, encode_text(dashed) + "!");
  EXPECT_FALSE(ExtractMtefFromEps("%!PS\rnewpath\r", &collected));
  // A tagged line with nothing after it: true, no text, and no conversion.
  ASSERT_TRUE(ExtractMtefFromEps("%!PS\r%" + text_header("5!1!+-") + "\rnewpath\r", &collected));
  EXPECT_EQ(collected, "");
  // Filled beforehand, so that the empty string below proves that a failed conversion clears its
  // output.
  std::string out = "left over";
  EXPECT_FALSE(convert_mtef_to_qvf(collected.data(), static_cast<int>(collected.size()), true, &out));
  EXPECT_EQ(out, "");

  // Version byte 6 is not read.
  Bytes six = eq;
  // Only the version byte changes, so nothing else can be the cause of the failure.
  six[0] = 6;
  out = "left over";
  EXPECT_FALSE(convert_mtef_to_qvf(six.data(), static_cast<int>(six.size()), false, &out));
  EXPECT_EQ(out, "");
}

// Feeds the converter inputs that are nested too deeply, claim more than they hold or stop too
// early. Each must come back with a plain result; the ones marked true show that the limits still
// let large but sound input through.
TEST(MtefFallback, HostileInputsFail) {
  Bytes deep = v5_header();
  // Every pair is a LINE without an END, so each line opens inside the one before it.
  for (int i = 0; i < 200000; ++i) deep.insert(deep.end(), {1, 0});
  // 127 rows have 128 partition entries, which take 32 bytes; with the columns that makes the 64
  // zeros. The 16129 cells that the counts promise are missing.
  const Bytes wide = v5(line(Bytes{5, 0, 0, 1, 0, 127, 127} + Bytes(64, 0)));
  // The row count 0xFE is -2 when read as a signed byte.
  const Bytes negative = v5(line(Bytes{5, 0, 0, 1, 0, 0xFE, 2, 0, 0}));
  // The name is 1048576 characters long but properly ended by its NUL, and a normal line follows
  // it.
  const Bytes name = v5_header() + Bytes{17, 1} + Bytes(1 << 20, 'n') + Bytes{0} + line(ch(kNumber, '1')) + end();
  const Bytes unnamed = v5_header() + Bytes{17, 1} + Bytes(1000, 'n');
  // Ten megabytes of the character for 0, so it decodes to zero bytes throughout and has no valid
  // version byte.
  const std::string text(10 << 20, 'a');
  // Characters whose embellishment lists open with another embellished
  // character, each list one level deeper.
  Bytes embellished = v5_header();
  // Option 0x01 announces an embellishment list, and the next character begins inside it. No list
  // is ever closed.
  for (int i = 0; i < 20000; ++i) embellished.insert(embellished.end(), {2, 0x01, 0x83, 'x', 0});
  Bytes embellished3{3, 0, 1, 3, 0};
  // The same in version 3, where 0x22 holds both the option and the tag.
  for (int i = 0; i < 20000; ++i) embellished3.insert(embellished3.end(), {0x22, 0x83, 'x', 0});
  // The same nesting with every list closed, 50 levels around the inner character. It has to
  // convert, so a depth limit must not be set below this.
  Bytes within = ch(kVariable, 'y', -1, embell(2));
  for (int i = 0; i < 50; ++i) within = ch(kVariable, 'x', -1, within);
  const struct {
    const char* name;
    Bytes bytes;
    bool converts;
  } cases[] = {
      {"200,000 nested lines", deep, false},
      {"127 x 127 matrix", wide, false},
      {"negative row count", negative, false},
      {"1 MB font name, kept whole", name, true},
      {"a name without its NUL", unnamed, false},
      {"a list cut short", v5_header() + Bytes{1, 0, 2, 0, 0x83, 'x', 0}, false},
      {"20,000 nested embellished characters", embellished, false},
      {"20,000 nested MTEF 3 embellished characters", embellished3, false},
      {"50 nested embellished characters", v5(line(within)), true},
      {"a character under 150 accents", v5(line(ch(kVariable, 'x', -1, [] {
         // This list is flat, but each accent wraps the text once more, so the depth grows in the
         // output and not in the input.
         Bytes e;
         for (int i = 0; i < 150; ++i) e = e + embell(10);
         return e;
       }()))),
       false},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(convert_mtef_to_qvf(c.bytes.data(), static_cast<int>(c.bytes.size()), false, &out), c.converts) << c.name;
    // The output is empty exactly when the conversion fails: no half-written document may be left
    // behind.
    EXPECT_EQ(out.empty(), !c.converts) << c.name;
  }
  std::string out;
  EXPECT_FALSE(convert_mtef_to_qvf(text.data(), static_cast<int>(text.size()), true, &out));
  // An embellished character in a character's embellishment list is dropped
  // like any other record there, though its text opens with an accent: only
  // the list's EMBELL records decorate the character.
  const Bytes nested = v5(line(ch(kVariable, 'x', -1, ch(kVariable, 'y', -1, embell(2)) + embell(2))));
  ASSERT_TRUE(convert_mtef_to_qvf(nested.data(), static_cast<int>(nested.size()), false, &out));
  // The one accent comes from the EMBELL in the outer character's own list; the 'y' and its dot
  // are gone.
  EXPECT_NE(out.find("\\CONTENT{\\B[,,0,,,,,,]{\\A(2,8){\\C[,,0,2,,,,,](x)}}}"), std::string::npos) << out;
}
