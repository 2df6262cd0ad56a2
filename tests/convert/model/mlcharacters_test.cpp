// The character MathML writes for each symbol, held against what sources
// outside this program say the symbol is: tools/tables/unicode-reference.tsv,
// which tools/tables/gen_unicode_reference.py makes from pylatexenc's LaTeX
// tables and Unicode's character names (the ctest
// "UnicodeReference.MatchesItsSources" checks it against them). Where the
// table writes another character on purpose, the list below says why; an
// entry no longer needed fails the test.
#include "convert/model/mltables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/symbol_codes.h"

namespace {

// The sequences a reference line allows, by the row's name.
std::map<std::string, std::set<std::string>> Reference() {
  std::map<std::string, std::set<std::string>> ref;
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/tools/tables/unicode-reference.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, source, seq;
    std::getline(fields, name, '\t');
    std::getline(fields, source, '\t');
    while (std::getline(fields, seq, '\t')) ref[name].insert(seq);
  }
  return ref;
}

// "U+2208 U+20E5" of what the numeric entity text writes ("#x2208#x20e5");
// empty for "?".
std::string Written(const std::string& entity) {
  std::string out;
  for (size_t at = entity.find("#x"); at != std::string::npos; at = entity.find("#x", at + 2)) {
    const unsigned long cp = std::strtoul(entity.c_str() + at + 2, nullptr, 16);
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04lX", cp);
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

struct Differs {
  const char* name;
  const char* why;
};
constexpr const char* kNoCharacter =
    "the glyph of an accent, a brace or a shape, which its own element writes: no character of its own";
// TeX draws the two apart, Unicode has one character for both: the second
// is the character and the first variation selector, as MathJax marks it a
// variant form. Other readers show the character; this program reads the
// pair back as the symbol.
constexpr const char* kVariantForm =
    "a drawing TeX sets apart from the sign's usual one: the sign and the first variation selector";
constexpr const char* kNearestCommand =
    "the LaTeX command is the nearest LaTeX has; the row names the character it writes";
const Differs kDiffers[] = {
    {"Vvdash", kNearestCommand},
    {"diagup", kNoCharacter},
    {"lbrace", kNoCharacter},
    {"vartriangle", kNoCharacter},
    {"bullet", "the bullet U+2022, which readers and fonts know as the sign; U+2219 is the operator form"},
    {"digamma", "the editor's glyph is the capital digamma U+03DC"},
    {"eth", "U+00F0 is the letter eth; the outside table's U+01AA (reversed esh loop) is a slip of unicode.xml"},
    {"hslash", kVariantForm},
    {"allsetminus", kVariantForm},
    {"varnothing", kVariantForm},
    {"DiamondL", kVariantForm},
    {"varpropto", kVariantForm},
    {"smallint", kVariantForm},
    {"hbar", "the Planck constant U+210F, as the editor's glyph; U+0127 is the Latin letter h with stroke"},
    {"rightsquigarrow", "U+219D, the wave arrow the editor draws; the squiggle arrow U+21DD is \\leadsto's"},
    {"increment", "the increment sign U+2206; its LaTeX command \\Delta is the nearest LaTeX has"},
    {"insmall", "the small element sign U+220A; its LaTeX command \\in is the nearest LaTeX has"},
    {"nismall", "the small contains sign U+220D; its LaTeX command \\ni is the nearest LaTeX has"},
    {"negreverse", "the reversed not sign U+2310 the editor draws beside the not sign; mathdesign's \\rightangle, "
                   "which LaTeX writes, is the nearest command"},
};

TEST(SymbolCharacters, EveryRowHoldsAgainstTheOutsideTable) {
  const auto ref = Reference();
  ASSERT_GT(ref.size(), 400u) << "tools/tables/unicode-reference.tsv is missing or short";
  std::set<std::string> used;
  int checked = 0;
  for (int id = 0; id < kSymbolCount; ++id) {
    const std::string name = GetSymbolName(id);
    const auto it = ref.find(name);
    if (it == ref.end()) continue;
    const std::string written = Written(GetSymbolEntityText(id, 0));
    ++checked;
    if (it->second.count(written)) continue;
    bool listed = false;
    for (const Differs& d : kDiffers)
      if (name == d.name) listed = true, used.insert(d.name);
    if (!listed) {
      std::string allowed;
      for (const std::string& s : it->second) allowed += " [" + s + "]";
      ADD_FAILURE() << id << " " << name << " writes [" << written << "], the outside table gives" << allowed;
    }
  }
  EXPECT_GT(checked, 400);
  for (const Differs& d : kDiffers)
    if (!used.count(d.name)) ADD_FAILURE() << d.name << " now writes what the outside table gives: take it off the list";
}

// No two symbols that TeX draws apart are written as one character: a
// reader could not tell them apart, and the equation would come back with
// the other one. Symbols share a character only where TeX draws them
// alike, as the sets below say, or where MathML tells them apart otherwise
// (a large operator and the sign of its character, by "largeop").
struct DrawnAlike {
  std::set<std::string> commands;
  const char* why;
};
const DrawnAlike kDrawnAlike[] = {
    {{"\\dag", "\\dagger"}, "LaTeX's \\dag is the dagger \\dagger draws"},
    {{"\\ddag", "\\ddager", "\\ddagb"}, "the double dagger, under the spellings the table gives it"},
    {{"\\ldots", "\\hdots"}, "\\hdots is \\ldots by another name"},
    {{"\\gets", "\\leftarrow"}, "two names of one arrow"},
    {{"\\to", "\\rightarrow"}, "two names of one arrow"},
    {{"\\nmid", "\\nupdownline"}, "MnSymbol's name of the negated upright line \\nmid draws"},
    {{"\\squaredots", "\\coloncolon"}, "four dots in a square, the proportion sign, in two packages"},
    {{"\\bot", "\\perp"}, "one glyph of TeX's symbol font, as an ordinary symbol and as a relation"},
    {{"\\bigtriangleup", "\\triangle"}, "one glyph of TeX's symbol font, as a binary operation and as a symbol"},
    {{"\\trianglelefteq", "\\unlhd"}, "one sign in two packages (amssymb and latexsym)"},
    {{"\\trianglerighteq", "\\unrhd"}, "one sign in two packages (amssymb and latexsym)"},
    {{"\\square", "\\Box"}, "one sign in two packages (amssymb and latexsym)"},
    {{"\\bigcirc", "\\largecircle"}, "MnSymbol's name of the large circle \\bigcirc draws"},
    {{"^{\\circ}", "\\mbox{\\textdegree}"}, "two LaTeX spellings of the degree sign"},
};

TEST(SymbolCharacters, NoTwoSymbolsTeXDrawsApartShareACharacter) {
  constexpr int kEveryPackage = ~0;
  std::map<std::string, std::vector<int>> by_character;
  for (int id = 0; id < kSymbolCount; ++id) {
    const std::string written = GetSymbolEntityText(id, 0);
    if (written != "?") by_character[written].push_back(id);
  }
  std::set<const DrawnAlike*> used;
  int pairs = 0;
  for (const auto& [written, ids] : by_character)
    for (size_t i = 0; i < ids.size(); ++i)
      for (size_t j = i + 1; j < ids.size(); ++j) {
        int mask = 0;
        const std::string a = GetSymbolLatex(ids[i], kEveryPackage, &mask);
        const std::string b = GetSymbolLatex(ids[j], kEveryPackage, &mask);
        // A row without a command is no symbol of TeX's; one command is one drawing.
        if (a == "?" || b == "?" || a == b) continue;
        ++pairs;
        CMlBigOperatorEntry big;
        if ((FindBigOperatorByLatex(a, 0, INT_MAX, &big) || FindBigOperatorByLatex(b, 0, INT_MAX, &big)) &&
            Written(written) == Written(MakeEntityText(big.code_point, 1, "", 0)))
          continue;
        const DrawnAlike* alike = nullptr;
        for (const DrawnAlike& d : kDrawnAlike)
          if (d.commands.count(a) && d.commands.count(b)) alike = &d;
        if (alike) used.insert(alike);
        else ADD_FAILURE() << ids[i] << " " << a << " and " << ids[j] << " " << b << " are both written [" << Written(written) << "]";
      }
  EXPECT_GT(pairs, 10);
  for (const DrawnAlike& d : kDrawnAlike)
    if (!used.count(&d)) ADD_FAILURE() << *d.commands.begin() << " shares no character now: take it off the list";
}

// A private-use character means nothing outside this program: no symbol is
// written as one, in any entity mode.
TEST(SymbolCharacters, NoSymbolIsWrittenAsAPrivateUseCharacter) {
  for (int id = 0; id < kSymbolCount; ++id)
    for (int mode : {0, 1, 2}) {
      const std::string text = GetSymbolEntityText(id, mode);
      for (size_t at = text.find("#x"); at != std::string::npos; at = text.find("#x", at + 2)) {
        const unsigned long cp = std::strtoul(text.c_str() + at + 2, nullptr, 16);
        EXPECT_FALSE(cp >= 0xE000 && cp <= 0xF8FF) << id << " " << GetSymbolName(id) << " mode " << mode << ": " << text;
      }
    }
}

// A sign with a stroke through it that Unicode has no character for is the
// sign and the combining stroke, in every entity mode (a name MathML does
// not have is no reason to drop the stroke), and the pair stands for the
// symbol again.
TEST(SymbolCharacters, StruckSignsAreTheSignAndTheStroke) {
  const struct {
    int id;
    const char* numeric;
  } cases[] = {
      {602, "#x2208#x20e5"},  // ninlslash: element of, the stroke leaning back
      {610, "#x220a#x20e5"},  // ninsmalllslash
      {611, "#x220a#x338"},   // ninsmallrslash
      {615, "#x2ac5#x20d2"},  // varsubsetneqqvert: an upright stroke
      {571, "#x2206#x20d2"},  // vertDelta
      {627, "#x3d#x20e5"},    // neleft
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetSymbolEntityText(c.id, 0), c.numeric) << c.id;
    // Named: the pair's MathML name where it has one, else both references.
    const std::string named = GetSymbolEntityText(c.id, 2);
    EXPECT_TRUE(named == "bne" || Written(named) == Written(c.numeric)) << c.id << " " << named;
    EXPECT_TRUE(IsSymbolMark(GetSymbolMark(c.id))) << c.id;
    EXPECT_EQ(LookupUnicodePairSymbol(GetSymbolCodePoint(c.id), GetSymbolMark(c.id)), c.id);
  }
  // The stroke through a named pair keeps its name.
  EXPECT_EQ(GetSymbolEntityText(627, 2), "bne");
  EXPECT_FALSE(IsSymbolMark('a'));
  EXPECT_FALSE(IsSymbolMark(0));
}

}  // namespace
