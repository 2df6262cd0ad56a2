#include "convert/model/mltables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "convert/model/mlxml.h"

TEST(MlTables, SymbolTableShape) {
  // 741 rows; 27 that give symbols one more character each (characters that
  // MathML writes and the program's fonts draw, and the characters written
  // before a symbol had its standard one, which the readers still take);
  // one that reads the LaTeX command the writer writes for the double
  // dagger; and the two single harpoons of the arrow palette. The caron and
  // the curved arrows down and right are their rows' own characters.
  EXPECT_EQ(qvml_data::kSymbolTableSize, 771);
  EXPECT_EQ(qvml_data::kExtraCharTableSize, 148);
  std::set<int> ids;
  for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) ids.insert(qvml_data::kSymbolTable[i].symbol_id);
  // Every id from 0 to 715.
  EXPECT_EQ(ids.size(), 716u);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 715);
}

TEST(MlTables, EntityTexts) {
  struct Case {
    std::string got;
    const char* want;
  } cases[] = {
      {GetSymbolEntityText(0, 1), "Alpha"},
      {GetSymbolEntityText(0, 0), "#x391"},
      // The double-struck small k, which MathML 2 does not name.
      {GetSymbolEntityText(1, 1), "#x1d55c"},
      {GetSymbolEntityText(1, 2), "#x1D55C"},
      {GetSymbolEntityText(105, 0), "?"},  // "box" has no code point
      // A negated relation without a character of its own is its relation's
      // character and the long solidus overlay, whose MathML name is nlE.
      {GetSymbolEntityText(316, 0), "#x2266#x338"},
      {GetSymbolEntityText(316, 2), "nlE"},
      {GetSymbolEntityText(9999, 2), "?"},
      {GetStretchyEntityText(9, 0), "#x27e8"},
      {GetStretchyEntityText(9, 2), "lang"},
      {GetStretchyEntityText(0, 2), "?"},
      {GetStretchyEntityText(21, 0), "?"},
      {GetAccentEntityText(10, 1), "#x20db"},
      {GetAccentEntityText(10, 2), "tdot"},
      {GetOperatorCodeEntityText(0x222C, 2), "Int"},
      {GetOperatorCodeEntityText(0x41, 2), "?"},
      {GetDoubleStruckEntityText('C', 0), "#x2102"},
      {GetDoubleStruckEntityText('R', 1), "Ropf"},
      {GetDoubleStruckEntityText('A', 0), "#x1d538"},
      {GetDoubleStruckEntityText('@', 1), "?"},
      {GetDoubleStruckEntityText('[', 1), "?"},
      {GetFrakturEntityText('Z', 2), "Zfr"},
      {GetScriptEntityText('B', 0), "#x212c"},
      {GetExtraCharEntityText(0x20AC, 2), "euro"},
      {GetExtraCharEntityText(0x201E, 1), "#x201e"},
      {GetExtraCharEntityText(0x2206, 2), "#x2206"},
      {GetSpecialCharText(0x2146), "d"},
      {GetSpecialCharText(0x2062), ""},
      {GetSpecialCharText(0x41), "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(MlTables, ReverseLookups) {
  EXPECT_EQ(LookupUnicodeSymbol(0x2299), 343);  // the preferred "odot", not the earlier "bigodot"
  EXPECT_EQ(LookupUnicodeSymbol(0x2640), 695);  // only row, not preferred
  EXPECT_EQ(LookupUnicodeSymbol(0x2260), 304);
  EXPECT_EQ(LookupUnicodeSymbol(0x12345), -1);
  // The relation's character alone stays the relation; with the stroke it is
  // the negated one.
  EXPECT_EQ(LookupUnicodeSymbol(0x2266), 258);
  EXPECT_EQ(LookupUnicodePairSymbol(0x2266, 0x338), 316);
  EXPECT_EQ(LookupUnicodePairSymbol(0x2264, 0x338), -1);
  EXPECT_EQ(LookupEntitySymbol("Alpha"), 0);
  EXPECT_EQ(LookupEntitySymbol("nosuchentity"), -1);
  EXPECT_EQ(LookupLatexSymbol("\\ge"), 198);
  EXPECT_EQ(LookupLatexSymbol("\\geq"), 198);
  EXPECT_EQ(LookupLatexSymbol("\\dotsm"), 130);
  int pos = 0;
  EXPECT_EQ(MatchLatexSymbolAt("\\infty", &pos), "\\infty");
  EXPECT_EQ(pos, 6);
  pos = 0;
  EXPECT_EQ(MatchLatexSymbolAt("\\inx", &pos), "");
  EXPECT_EQ(pos, 0);
  pos = 1;
  EXPECT_EQ(MatchLatexSymbolAt("x\\in+", &pos), "\\in");
  EXPECT_EQ(pos, 4);
}

TEST(MlTables, PrefixLookups) {
  std::string s = "unchanged";
  EXPECT_EQ(LookupAsciiMathSymbol("-=", &s), 188);
  EXPECT_EQ(s, "-=");
  EXPECT_EQ(LookupAsciiMathSymbol("-x", &s), 291);
  EXPECT_EQ(s, "-");
  s = "unchanged";
  // A typed question mark is not a symbol spelling.
  EXPECT_EQ(LookupAsciiMathSymbol("?x", &s), -1);
  EXPECT_EQ(s, "unchanged");
  EXPECT_EQ(LookupSpeechSymbol("symbol of Bumpeq", &s), 3);
  EXPECT_EQ(s, "symbol of Bumpeq");
  EXPECT_EQ(LookupSpeechSymbol("greater than or equal to x", &s), 198);
  EXPECT_EQ(s, "greater than or equal to");
  EXPECT_EQ(LookupSpeechSymbol("?", &s), -1);
}

TEST(MlTables, ColumnsByFirstRow) {
  EXPECT_EQ(GetSymbolAsciiMath(0), "\"A\"");
  EXPECT_EQ(GetSymbolKnowledgeText(5), "capital chi");
  EXPECT_EQ(GetSymbolSpeech(3, " "), "symbol of Bumpeq");
  EXPECT_EQ(GetSymbolSpeech(3, "-"), "symbol-of-Bumpeq");
  EXPECT_EQ(GetSymbolSpeech(9999, " "), "?");
  int mask = 0;
  EXPECT_EQ(GetSymbolLatex(130, 0, &mask), "\\cdots");
  EXPECT_EQ(GetSymbolLatex(1, 0, &mask), "?");
  EXPECT_EQ(mask, 0x1);
  EXPECT_EQ(GetSymbolLatex(1, 0x1, &mask), "\\Bbbk");
  mask = 7;
  EXPECT_EQ(GetSymbolLatex(9999, 0, &mask), "?");
  EXPECT_EQ(mask, 7);
  EXPECT_EQ(LookupOperatorSymbol("="), 187);
  EXPECT_EQ(LookupOperatorSymbol("*"), -1);
  EXPECT_EQ(GetOperatorSymbolLatex(291), "-");
  EXPECT_TRUE(IsUpperGreekSymbol(53));
  EXPECT_FALSE(IsUpperGreekSymbol(57));
  EXPECT_TRUE(IsLowerGreekSymbol(530));
}

TEST(MlTables, PlatformCodes) {
  EXPECT_EQ(GetPlatformCharCode(0x20AC, 0, 371), 0);
  EXPECT_EQ(GetPlatformCharCode(0x20AC, 0, 372), 0x80);
  EXPECT_EQ(GetPlatformCharCode(0x20AC, 1, 584), 0);
  EXPECT_EQ(GetPlatformCharCode(0x20AC, 1, 585), 0xDB);
  EXPECT_EQ(GetPlatformCharCode(0x20AC, 2, 900), 0);
  EXPECT_EQ(GetPlatformCharCode(0x00A3, 1, 900), 0xA3);
  EXPECT_EQ(GetPlatformCharCode(0x2026, 1, 900), 0xC9);
  EXPECT_EQ(GetPlatformCharCode(0x2260, 0, 900), 0);  // Mac only
  int mask = 0;
  EXPECT_EQ(GetExtraCharLatex(0x2039, 0x800, &mask), "\\guilsinglleft");
  EXPECT_EQ(mask, 0x800);
  EXPECT_EQ(GetExtraCharLatex(0x20AC, 0, &mask), "?");
  EXPECT_EQ(GetExtraCharText(0x00B1), "+-");
  EXPECT_EQ(GetExtraCharText(0x2265), "ge ");
  EXPECT_EQ(LookupExtraCharByLatex("\\pounds", 0, 372), 0xA3);
  EXPECT_EQ(LookupExtraCharByLatex("\\pounds", 0, 371), 0);
  EXPECT_EQ(LookupSymbolByWindowsCode(6, 0xB3), 198);
  EXPECT_EQ(LookupSymbolByWindowsCode(6, 0x57), 29);  // looked up as the Greek capital omega
  EXPECT_EQ(LookupSymbolByMacCode(5, 0xA3, 0x00), 41);
  // A value with a high byte is a code point: the summation sign has no Mac
  // code of its own, and is no capital sigma (nor the sign whose code
  // shares its low byte).
  EXPECT_EQ(LookupSymbolByMacCode(6, 0x11, 0x22), -1);
  EXPECT_EQ(LookupDoubleStruckLetter(0xEF8C, 0, 372), 'A');
  EXPECT_EQ(LookupDoubleStruckLetter(0x2102, 0, 372), 'C');
  EXPECT_EQ(LookupDoubleStruckLetter(0xEF8C, 0, 371), 0);
  EXPECT_EQ(LookupFrakturLetter(0xEF5D, 1, 585), 'A');
}

TEST(MlTables, VersionGates) {
  EXPECT_FALSE(IsIntegralAvailable(43, 1, 0, 371));
  EXPECT_TRUE(IsIntegralAvailable(43, 1, 0, 372));
  EXPECT_FALSE(IsIntegralAvailable(43, 2, 0, 900));
  EXPECT_FALSE(IsOverStretchyAvailable(41, 1, 553));
  EXPECT_TRUE(IsOverStretchyAvailable(41, 1, 554));
  EXPECT_EQ(LookupOverStretchyByUnicode(0x303, 0, 371), -1);
  EXPECT_EQ(LookupOverStretchyByUnicode(0x303, 0, 372), 41);
  EXPECT_EQ(LookupStretchyByUnicode(0x27E8), 9);
  EXPECT_EQ(LookupStretchyByUnicode(0x0028), 3);
  EXPECT_EQ(LookupLongArrowBothByUnicode(0x21CC, 1, 554), 50);
  EXPECT_EQ(LookupPrimeByUnicode(0xB0, 0, 200), 21);
  int kind = -1;
  EXPECT_TRUE(LookupSpaceKindByUnicode(0x2009, 0, 200, &kind));
  EXPECT_EQ(kind, 2);
  CMlIntegralEntry row{};
  EXPECT_TRUE(FindIntegralByLatex("\\rcirclerightint", 1, 554, &row));
  EXPECT_EQ(row.kind, 44);
  EXPECT_FALSE(FindIntegralByLatex("\\rcirclerightint", 1, 553, &row));
  CMlBigOperatorEntry op{};
  EXPECT_TRUE(FindBigOperatorByAsciiMath("bigvee", 0, 200, &op));
  EXPECT_EQ(op.symbol_id, 95);
  EXPECT_FALSE(FindBigOperatorByAsciiMath("?", 0, 900, &op));
}

TEST(MlTables, TextClasses) {
  EXPECT_TRUE(IsFunctionName("sin"));
  EXPECT_FALSE(IsFunctionName("Sin"));
  EXPECT_TRUE(IsLatexTextModeCommand("\\mbox{\\textquotedblleft}"));
  EXPECT_TRUE(IsLatexTextModeCommand("\\dag"));
  EXPECT_FALSE(IsLatexTextModeCommand("\\geq"));
}

TEST(MlTables, SymbolRowsAgreeWithTheAccentAndStretchyTables) {
  // Rows whose character the wide-accent, accent and stretchy-symbol tables
  // also name must name the same one, with the same entity.
  struct Case {
    int symbol_id;
    int code_point;
    const char* entity;
  } cases[] = {
      {523, 0x2227, "and"},               // wide hat
      {525, 0x25B3, "xutri"},             // wide triangle
      {217, 0x0302, "#x0302"},            // hat accent: MathML's "Hat" is the spacing "^"
      {161, 0x00A8, "die"},               // double dot accent
      {353, 0xFE37, "OverBrace"},         // stretchy 15
      {478, 0xFE38, "UnderBrace"},        // stretchy 16
      {362, 0xFE35, "OverParenthesis"},   // stretchy 19
      {487, 0xFE36, "UnderParenthesis"},  // stretchy 20
      {358, 0x23B4, "tbrk"},              // stretchy 17
  };
  for (const Case& c : cases) {
    char numeric[16];
    std::snprintf(numeric, sizeof numeric, "#x%x", c.code_point);
    EXPECT_EQ(GetSymbolEntityText(c.symbol_id, 0), numeric) << c.symbol_id;
    EXPECT_EQ(GetSymbolEntityText(c.symbol_id, 2), c.entity) << c.symbol_id;
  }
  EXPECT_EQ(LookupWideAccentByUnicode(0x2227, 0, 832), 523);
  // The wide hat's character must not take the reverse look-up from "wedge".
  EXPECT_NE(LookupUnicodeSymbol(0x2227), 523);
}

TEST(MlTables, EveryEntityNameWrittenIsDeclaredInTheBundledDtd) {
  std::string dtd(GetMathMLEntityDtd(), GetMathMLEntityDtdLength());
  std::set<std::string> declared = {"amp", "lt", "gt", "quot", "apos"};
  for (size_t at = 0; (at = dtd.find("<!ENTITY ", at)) != std::string::npos;) {
    at += 9;
    declared.insert(dtd.substr(at, dtd.find(' ', at) - at));
  }
  std::set<std::string> written;
  auto add = [&](const std::string& e) {
    if (e != "?" && e.rfind("#x", 0) != 0) written.insert(e);
  };
  for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) add(qvml_data::kSymbolTable[i].entity);
  for (int i = 0; i < qvml_data::kExtraCharTableSize; ++i) add(qvml_data::kExtraCharTable[i].entity);
  for (int id = 0; id <= 68; ++id) add(GetStretchyEntityText(id, 2));
  for (int id = 0; id <= 24; ++id) add(GetAccentEntityText(id, 2));
  for (int cp = 0x2100; cp < 0x2300; ++cp) add(GetOperatorCodeEntityText(cp, 2));
  for (char c = 'A'; c <= 'Z'; ++c) {
    add(GetDoubleStruckEntityText(c, 2));
    add(GetScriptEntityText(c, 2));
    add(GetFrakturEntityText(c, 2));
  }
  EXPECT_GT(written.size(), 500u);
  for (const std::string& e : written) EXPECT_EQ(declared.count(e), 1u) << e;
  for (const char* e : {"VERT", "lthere", "rthere"}) EXPECT_EQ(written.count(e), 1u) << e;
}

// A symbol written by name in LaTeX, AsciiMath or speech text comes back as
// itself, or as a symbol that stands for the same character; two symbols
// that look different never share a name.
TEST(MlTables, EveryWrittenNameReadsBackAsItsSymbol) {
  std::map<int, int> code_point;  // the first row decides, as for writing
  for (int i = qvml_data::kSymbolTableSize - 1; i >= 0; --i)
    code_point[qvml_data::kSymbolTable[i].symbol_id] = qvml_data::kSymbolTable[i].code_point;
  // Glyph variants of one character (a size, a slant) have no name of their
  // own: theirs reads back as the main form.
  auto base = [](std::string name) {
    for (const char* suffix : {"small", "_L", "left", "right"}) {
      const size_t n = std::strlen(suffix);
      if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) name.resize(name.size() - n);
    }
    return name;
  };
  auto same = [&](int id, int back) {
    return back == id || (back >= 0 && code_point[id] != 0 && code_point[id] == code_point[back]) ||
           (back >= 0 && base(GetSymbolName(id)) == base(GetSymbolName(back)));
  };
  // AsciiMath has no long arrows; they are written as the short ones.
  const std::map<int, int> ascii_nearest = {{24, 21}, {275, 248}, {276, 252}, {278, 401}};
  // LaTeX has no increment sign; it is written as the capital Delta. It has
  // one h-bar, one lozenge and one upward triangle for two symbols each, and
  // "\to" is the right arrow.
  const std::map<int, int> latex_nearest = {{570, 7}, {568, 218}, {281, 8}, {513, 474}, {465, 401}};
  int checked = 0;
  for (const auto& [id, cp] : code_point) {
    int mask = 0;
    const std::string latex = GetSymbolLatex(id, ~0, &mask);
    if (latex != "?") {
      const int back = LookupLatexSymbol(latex);
      auto near = latex_nearest.find(id);
      if (near != latex_nearest.end()) {
        EXPECT_EQ(back, near->second) << latex;
      } else {
        EXPECT_TRUE(same(id, back)) << "LaTeX " << latex << ": " << GetSymbolName(id) << " reads as " << GetSymbolName(back);
      }
      ++checked;
    }
    const std::string ascii = GetSymbolAsciiMath(id);
    if (ascii != "?") {
      std::string spelled;
      int back = LookupAsciiMathSymbol(ascii, &spelled);
      auto near = ascii_nearest.find(id);
      if (near != ascii_nearest.end()) {
        EXPECT_EQ(back, near->second) << ascii;
      } else {
        EXPECT_TRUE(same(id, back)) << "AsciiMath " << ascii << ": " << GetSymbolName(id) << " reads as " << GetSymbolName(back);
      }
      EXPECT_EQ(spelled, ascii);
      ++checked;
    }
    const std::string speech = GetSymbolSpeech(id, " ");
    if (speech != "?") {
      std::string spelled;
      const int back = LookupSpeechSymbol(speech, &spelled);
      EXPECT_TRUE(same(id, back)) << "speech " << speech << ": " << GetSymbolName(id) << " reads as " << GetSymbolName(back);
      EXPECT_EQ(spelled, speech);
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}
