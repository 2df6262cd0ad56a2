// Entity references arrive expanded, so the reader finds characters by code
// point. Every entity name of the bundled DTD that the character table
// lists, read as <mo>&name;</mo>, gives the symbol the table gives the
// name, except where the reading rules put another element first or the
// table keeps the code point under another row; those are listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/model/mltables.h"
#include "convert/model/mlxml.h"
#include "convert/readers/mathml/mlmathml.h"
#include "convert/readers/mlunicodesymbol.h"
#include "mathml_helpers.h"
#include "platform/codepage.h"
#include "tests/symbol_names.h"

TEST(MathMLEntities, EveryListedNameGivesItsSymbol) {
  // The code point is shared with another row, which reading by code point
  // finds first (the table's preferred row): ge for nvge, the not-subset
  // rows for subE and supE, square for its larger form, the therefore signs
  // for lthere and rthere. The diamond (diam) is an ordinary sign, and in
  // "mo", as read here, the binary diamond.
  const std::set<std::string> kSharedCodePoint = {"nvge", "subE", "supE", "square", "lthere", "rthere", "diam"};
  // Names whose character the reader reads as another one.
  const std::set<std::string> kSubstituted = {};
  const std::set<std::string> kCodePageOperators = {"dagger", "Dagger"};
  const std::string dtd(GetMathMLEntityDtd(), GetMathMLEntityDtdLength());
  const std::regex declaration("<!ENTITY ([A-Za-z0-9]+) \"&#x([0-9A-Fa-f]+);\">");
  int listed = 0, by_rule = 0;
  for (auto it = std::sregex_iterator(dtd.begin(), dtd.end(), declaration); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    const int id = LookupEntitySymbol(name);
    if (id == -1) continue;
    ++listed;
    const unsigned raw = std::stoul((*it)[2], nullptr, 16);
    const unsigned code = raw > 0x7E ? MlMapVariantCode(static_cast<unsigned short>(raw)) : raw;
    const std::string tree = ReadMathMLText(Math("<mo>&" + name + ";</mo>")).tree;
    const std::string symbol = "Symbol " + std::to_string(id) + "\n";
    // Rules that come before the character table: characters up to U+007E
    // are text, integral and big-operator signs make their templates where
    // they open a row (elsewhere they are the sign, as in A ∪ B),
    // and the upper half of the code page is written by its code.
    CMlIntegralEntry integral;
    CMlBigOperatorEntry big;
    if (code <= 0x7E) {
      // Text, or the symbol of "=", "+" and "-".
      int op = LookupOperatorSymbol(std::string(1, static_cast<char>(code)));
      if (op != -1) {
        EXPECT_EQ(tree, "Symbol " + std::to_string(op) + "\n") << name;
      } else {
        EXPECT_EQ(tree.rfind("Character ", 0), 0u) << name;
      }
      ++by_rule;
    } else if (FindIntegralByUnicode(code, 0, 832, &integral) || FindBigOperatorByUnicode(code, 0, 832, &big)) {
      // The template where the sign opens a row, the math element's as an
      // mrow's; after another element, the sign where the character table
      // has it.
      const char* const made = FindIntegralByUnicode(code, 0, 832, &integral) ? "Integral 30 " : "Sum 35 ";
      const std::string in_row = ReadMathMLText(Math("<mrow><mo>&" + name + ";</mo></mrow>")).tree;
      EXPECT_EQ(in_row.rfind(made, 0), 0u) << name;
      EXPECT_EQ(tree.rfind(made, 0), 0u) << name;
      const std::string after = ReadMathMLText(Math("<mi>a</mi><mo>&" + name + ";</mo>")).tree;
      const bool sign = MlLookupSymbol(static_cast<unsigned short>(code)) != -1;
      EXPECT_EQ(after.find(sign ? "\nSymbol " : std::string("\n") + made), after.find('\n')) << name << ": " << after;
      ++by_rule;
    } else if (GetPlatformCharCode(code, 0, 832) != 0) {
      // In an operator token, a character the table has as an operator
      // beside its ordinary sign (the daggers) is that operator.
      EXPECT_EQ(tree.rfind(kCodePageOperators.count(name) ? "Symbol " : "Unicode U+", 0), 0u) << name;
      ++by_rule;
    } else if (kSharedCodePoint.count(name) || kSubstituted.count(name)) {
      EXPECT_NE(tree, symbol) << name << " is listed as a mismatch but reads right now";
    } else {
      EXPECT_EQ(tree, symbol) << name << " U+" << std::hex << code;
    }
  }
  EXPECT_GT(listed, 400);
  EXPECT_GT(by_rule, 40);
}

TEST(MathMLEntities, CharactersOutsideTheTableInTheCjkFont) {
  ASSERT_TRUE(qv::set_active_code_page(932));
  // A kanji the character table lacks: written in the code page's CJK font,
  // one double-byte character.
  MathMLRead r = ReadMathMLText(Math("<mi>&#x6F22;</mi>"), CMlImportOptions(), 1);
  qv::set_active_code_page(1252);
  EXPECT_NE(r.tree.find("Character \"\\x8A\\xBF\" wide"), std::string::npos) << r.tree;
  EXPECT_NE(r.tree.find("font=\"MS UI Gothic\""), std::string::npos) << r.tree;
  EXPECT_NE(r.content.find("\\W"), std::string::npos) << r.content;
}

TEST(MathMLEntities, CharactersWithoutASymbolAreKept) {
  // The multiplication dot and the straight phi and epsilon, as MathML from
  // other tools writes them, are the program's own symbols.
  const struct {
    const char* token;
    int symbol;
  } kSymbols[] = {{"<mo>&sdot;</mo>", 129}, {"<mo>&#x22C5;</mo>", 129}, {"<mi>&phi;</mi>", 375},
                  {"<mi>&epsi;</mi>", 183}, {"<mi>&straightphi;</mi>", 375}, {"<mo>&asympeq;</mo>", 64}};
  for (const auto& c : kSymbols) {
    const MathMLRead r = ReadMathMLText(Math(c.token));
    EXPECT_EQ(r.tree, "Symbol " + std::to_string(c.symbol) + "\n") << c.token;
    EXPECT_EQ(r.warnings, "") << c.token;
  }
  // A character that no symbol of the program stands for is kept as itself
  // (QVF holds any code point): a box-drawing line, a Cyrillic letter.
  const MathMLRead box = ReadMathMLText(Math("<mi>a</mi><mo>&boxh;</mo><mi>&#x436;</mi>"));
  EXPECT_NE(box.content.find("](9472)"), std::string::npos) << box.content;
  EXPECT_NE(box.content.find("](1078)"), std::string::npos) << box.content;
  EXPECT_EQ(box.tree.find("\"?\""), std::string::npos) << box.tree;
  EXPECT_EQ(box.warnings, "");
  // Beyond U+FFFF: a letter of the mathematical alphabets is the letter in
  // its style; any other character is kept whole, not by its surrogates.
  const struct {
    const char* token;
    const char* has;
    const char* warnings;
  } kPlaneOne[] = {{"<mi>&#x1D401;</mi>", "\"B\"", ""},     // bold B
                   {"<mi>&#x1D451;</mi>", "\"d\"", ""},     // italic d
                   {"<mn>&#x1D7D0;</mn>", "\"2\"", ""},     // bold 2
                   {"<mi>&#x1D6C2;</mi>", "Symbol \\alpha", ""},   // bold alpha
                   {"<mi>&#x210E;</mi>", "\"h\"", ""},      // the Planck constant, italic h
                   {"<mi>&#x1F600;</mi>", "Unicode U+1F600", ""},
                   {"<mo>&#x27E8;</mo><mi>x</mi><mo>&#x27E9;</mo>", "Symbol \\rangle", ""}};
  for (const auto& c : kPlaneOne) {
    const MathMLRead r = ReadMathMLText(Math(c.token));
    EXPECT_NE(r.tree.find(qvtest::with_symbol_codes(c.has)), std::string::npos) << c.token << "\n" << r.tree;
    EXPECT_EQ(r.warnings, c.warnings) << c.token;
  }

  // No character of the bundled DTD becomes a "?". The entities are read a
  // few hundred to a text, each followed by a marker that splits the
  // content written.
  const std::string dtd(GetMathMLEntityDtd(), GetMathMLEntityDtdLength());
  const std::regex declaration("<!ENTITY ([A-Za-z0-9]+) \"&#x([0-9A-Fa-f]+);\">");
  std::vector<std::pair<std::string, unsigned long>> entities;
  for (auto it = std::sregex_iterator(dtd.begin(), dtd.end(), declaration); it != std::sregex_iterator(); ++it)
    if (std::stoul((*it)[2], nullptr, 16) != '?') entities.push_back({(*it)[1], std::stoul((*it)[2], nullptr, 16)});
  ASSERT_GT(entities.size(), 1500u);
  for (size_t from = 0; from < entities.size(); from += 300) {
    const size_t to = std::min(entities.size(), from + 300);
    std::string row;
    for (size_t i = from; i < to; ++i) row += "<mi>&" + entities[i].first + ";</mi><mn>7</mn>";
    const MathMLRead r = ReadMathMLText(Math(row));
    ASSERT_TRUE(r.ok) << r.place;
    std::vector<std::string> parts;
    const std::string body = r.content.substr(r.content.find('{') + 1);
    for (size_t at = 0, next; (next = body.find("\\C(7)", at)) != std::string::npos; at = next + 5)
      parts.push_back(body.substr(at, next - at));
    ASSERT_EQ(parts.size(), to - from) << "a marker went into another element";
    for (size_t i = from; i < to; ++i)
      EXPECT_EQ(parts[i - from].find("(?)"), std::string::npos) << entities[i].first << " gives \"?\"";
  }
}

TEST(MathMLEntities, AnUndefinedEntityIsNamedNotDroppedSilently) {
  // Neither the text nor the bundled DTD declares it: the letters around
  // it stay, and the warning names it, once however often it stands.
  const struct {
    const char* token;
    const char* warnings;
  } kCases[] = {{"<mi>x&foo;y</mi>", "&foo;"},
                {"<mi>&foo;</mi><mi>&alpha;&bar;&foo;</mi>", "&foo;;&bar;"},
                {"<mi>&alpha;</mi>", ""}};
  for (const auto& c : kCases) {
    const MathMLRead r = ReadMathMLText(Math(c.token));
    EXPECT_TRUE(r.ok) << c.token;
    EXPECT_EQ(r.warnings, c.warnings) << c.token << "\n" << r.tree;
  }
}
