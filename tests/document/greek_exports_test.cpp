// Every Greek letter typed with Ctrl+G, with and without Shift, is
// exported as the window draws it: a letter the editor draws slanted is
// italic in LaTeX (\mathit, or a Latin letter, which TeX slants) and an
// identifier MathML slants by itself; an upright one is a bare command or
// \mathrm in LaTeX and <mi mathvariant="normal"> in MathML.
#include "core/ceq.h"
#include "document_helpers.h"
#include "tests/read_all.h"

#include <cctype>
#include <regex>
#include <string>

namespace dt {
namespace {

constexpr int32_t kItalicBit = 2;  // of the style bits the editor draws with

class GreekExports : public DocTest {};

// The formula of a LaTeX file: its lines that are no comment, and of those
// what stands between the math delimiters.
std::string formula(const std::string& tex) {
  std::string out, line;
  for (size_t i = 0; i <= tex.size(); ++i) {
    if (i < tex.size() && tex[i] != '\n' && tex[i] != '\r') {
      line += tex[i];
      continue;
    }
    if (!line.empty() && line[0] != '%') out += line;
    line.clear();
  }
  const size_t open = out.find('$'), close = open == std::string::npos ? open : out.find('$', open + 1);
  return close == std::string::npos ? out : out.substr(open + 1, close - open - 1);
}

// Whether TeX slants the letter the formula holds.
bool latex_italic(const std::string& f) {
  if (f.find("\\mathit{") != std::string::npos) return true;
  if (f.find("\\mathrm{") != std::string::npos) return false;
  // A Latin letter alone (omicron is "o") is italic; a Greek command bare is
  // upright.
  return std::regex_search(f, std::regex(R"((^|[^\\a-zA-Z])[a-zA-Z]\}?\s*$)"));
}

// Whether MathML renders the letter slanted: a lone letter in mi is, unless
// it states a normal variant or its character has no slanted form in
// Unicode's mathematical alphabets (the hooked capital upsilon).
bool mathml_italic(const std::string& page) {
  std::smatch m;
  if (!std::regex_search(page, m, std::regex(R"(<mi([^>]*)>&#x([0-9a-fA-F]+);</mi>)"))) return false;
  if (m[1].str().find("mathvariant=\"normal\"") != std::string::npos) return false;
  if (m[1].str().find("mathvariant=\"italic\"") != std::string::npos) return true;
  const unsigned long cp = std::stoul(m[2].str(), nullptr, 16);
  return (cp >= 0x391 && cp <= 0x3A9) || (cp >= 0x3B1 && cp <= 0x3C9) || cp == 0x3D1 || cp == 0x3D5 || cp == 0x3D6 ||
         cp == 0x3F0 || cp == 0x3F1 || cp == 0x3F4 || cp == 0x3F5;
}

TEST_F(GreekExports, EveryLetterOfCtrlGIsExportedAsTheWindowDrawsIt) {
  int italic = 0, upright = 0;
  for (const bool shift : {false, true}) {
    for (char key = 'a'; key <= 'z'; ++key) {
      new_document();
      const std::string typed = std::string("<C-g>") + (shift ? std::string("<S-") + key + ">" : std::string(1, key));
      press(typed);
      // A few keys name no letter of the palettes (J and V): nothing is typed.
      ceq* letter = doc->root ? doc->root->child : nullptr;
      if (!letter) continue;
      const bool drawn_italic = (doc->get_style_bits(letter) & kItalicBit) != 0;
      (drawn_italic ? italic : upright)++;
      const std::string tex = tmp + "/g.tex", mml = tmp + "/g.html";
      ASSERT_TRUE(doc->ExportLatex(tex, 1)) << typed;
      ASSERT_TRUE(doc->ExportMathML(mml)) << typed;
      const std::string f = formula(qvtest::read_all(tex)), page = qvtest::read_all(mml);
      EXPECT_EQ(latex_italic(f), drawn_italic) << typed << " drawn " << (drawn_italic ? "italic" : "upright")
                                               << ", LaTeX " << f;
      EXPECT_EQ(mathml_italic(page), drawn_italic) << typed << " drawn " << (drawn_italic ? "italic" : "upright")
                                                   << ", MathML " << page.substr(page.find("<math"));
    }
  }
  // Both kinds were met: the small letters lean, the capitals stand.
  EXPECT_GT(italic, 20);
  EXPECT_GT(upright, 20);
}

}  // namespace
}  // namespace dt
