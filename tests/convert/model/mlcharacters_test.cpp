// The character MathML writes for each symbol, held against what sources
// outside this program say the symbol is: tools/tables/unicode-reference.tsv,
// which tools/tables/gen_unicode_reference.py makes from pylatexenc's LaTeX
// tables and Unicode's character names (the ctest
// "UnicodeReference.MatchesItsSources" checks it against them). Where the
// table writes another character on purpose, the list below says why; an
// entry no longer needed fails the test.
#include "convert/model/mltables.h"

#include <gtest/gtest.h>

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
constexpr const char* kNearestCommand =
    "the LaTeX command is the nearest LaTeX has; the row names the character it writes";
const Differs kDiffers[] = {
    {"Diamond", "drawn as the lozenge, which symbol 281 writes; U+22C4 keeps the two apart, and MathML tells the "
                "ordinary diamond (mi) from the operator (mo) by it"},
    {"Vvdash", kNearestCommand},
    {"diagup", kNoCharacter},
    {"lbrace", kNoCharacter},
    {"vartriangle", kNoCharacter},
    {"bullet", "the bullet U+2022, which readers and fonts know as the sign; U+2219 is the operator form"},
    {"digamma", "the editor's glyph is the capital digamma U+03DC"},
    {"eth", "U+00F0 is the letter eth; the outside table's U+01AA (reversed esh loop) is a slip of unicode.xml"},
    {"hbar", "the Planck constant U+210F, as the editor's glyph; U+0127 is the Latin letter h with stroke"},
    {"phi", "the letter phi U+03C6, which readers take as the letter; TeX's \\phi draws the stroked form"},
    {"rightsquigarrow", "U+219D, the wave arrow the editor draws; the squiggle arrow U+21DD is \\leadsto's"},
    {"triangleup", "the white triangle U+25B3 the editor draws; U+25B5 is the small triangle of \\triangleb"},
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
