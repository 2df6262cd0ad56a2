// The styles the MathML reader gives what it builds: colours by name and
// number, sizes in every unit, weights and slants, alphabets, the reduction
// of a character's style against the settings' style table, phantoms and
// errors. The trees are dumped with each element's attribute.
#include <gtest/gtest.h>

#include <string>

#include "convert/readers/mltreedump.h"
#include "mathml_helpers.h"
#include "tests/symbol_names.h"

namespace {

struct StyleCase {
  const char* mathml;  // inside <math>
  const char* tree;
};

// Rows, in order: "#00ff00", "lime" and the short "#0f0" give one colour,
// added to the settings once; "Lime" is no colour name. "200%" doubles the
// size in force; a bare number is points; em against the size in force and
// px at three quarters of a point are converted (QVF holds points); a named
// size changes nothing. The later of mathvariant and fontstyle wins; normal
// weight and slant make a letter upright, normal weight alone does not. A
// letter is italic, also where a colour or size of its own makes its style
// explicit (unset bits would end as none, an upright letter), and a name, a
// number and a small Greek letter take the
// style table's entries (not explicit); a capital Greek letter keeps an
// italic it is given. A Greek letter in an operator token is upright unless
// it says italic (the italic small letter is the style's own). A size that
// is the script level's own is that level's in a script (no size of its
// own), a stated size outside one. Phantoms are white and errors red, both in the
// settings. A family named for its weight loses the word unless the weight
// is given. Letters of the double-struck alphabet take its style; vector
// identifiers are italic. Sets of numbers are upright, pi keeps an upright
// style it is given. A fraction's own colour is its own.
const StyleCase kStyles[] = {
    {"<mi mathcolor=\"#00ff00\">x</mi><mi mathcolor=\"lime\">x</mi><mi mathcolor=\"Lime\">x</mi><mi mathcolor=\"#0f0\">x</mi>",
     "Character \"x\" {explicit color=00FF00 cidx=128 bits=4 font=\"QVTimes\"}\nCharacter \"x\" {explicit color=00FF00 cidx=128 bits=4 font=\"QVTimes\"}\nCharacter \"x\" {size=12pt bits=4 font=\"QVTimes\"}\nCharacter \"x\" {explicit color=00FF00 cidx=128 bits=4 font=\"QVTimes\"}\n"},
    {"<mstyle mathsize=\"200%\"><mi>x</mi></mstyle><mi mathsize=\"14\">x</mi><mi mathsize=\"1.5em\">x</mi><mi mathsize=\"big\">x</mi><mi mathsize=\"20px\">x</mi>",
     "Character \"x\" {explicit size=24pt bits=4 font=\"QVTimes\"}\nCharacter \"x\" {explicit size=14 bits=4 font=\"QVTimes\"}\nCharacter \"x\" {explicit size=18pt bits=4 font=\"QVTimes\"}\nCharacter \"x\" {size=12pt bits=4 font=\"QVTimes\"}\nCharacter \"x\" {explicit size=15pt bits=4 font=\"QVTimes\"}\n"},
    {"<mi mathvariant=\"bold\" fontstyle=\"italic\">x</mi><mi fontweight=\"normal\" fontstyle=\"normal\">x</mi><mi fontweight=\"normal\">x</mi>",
     "Character \"x\" {size=12pt bits=4 font=\"QVTimes\"}\nCharacter \"x\" {explicit bits=0 font=\"QVTimes\"}\nCharacter \"x\" {size=12pt bits=4 font=\"QVTimes\"}\n"},
    {"<mi>x</mi><mi>sin</mi><mn>3.14</mn><mi>&#x3B1;</mi><mi mathvariant=\"italic\">&#x393;</mi>",
     "Character \"x\" {size=12pt bits=4 font=\"QVTimes\"}\nCharacter \"sin\" {size=12pt bits=0 font=\"QVTimes\"}\nCharacter \"3.14\" {size=12pt bits=0 font=\"QVTimes\"}\nSymbol \\alpha {size=12pt bits=0 font=\"QVTimes\"}\nSymbol \\Gamma {explicit bits=4 font=\"QVTimes\"}\n"},
    {"<mo>&#x3C0;</mo><mo mathvariant=\"italic\">&#x3C0;</mo><mo>&#x393;</mo>",
     "Symbol \\pi {explicit bits=0 font=\"QVTimes\"}\nSymbol \\pi {size=12pt bits=4 font=\"QVTimes\"}\nSymbol \\Gamma {size=12pt bits=0 font=\"QVTimes\"}\n"},
    {"<msub><mi>x</mi><mo mathsize=\"50%\">=</mo></msub><mo mathsize=\"50%\">=</mo>",
     "MultiScript pre=0 post=1 post0=16 {size=12pt font=\"QVTimes\"}\n  Box\n    Character \"x\" {size=12pt bits=4 font=\"QVTimes\"}\n  Box\n    Symbol \\equal {bits=0 font=\"QVTimes\"}\n  Box\nSymbol \\equal {explicit size=6pt bits=0 font=\"QVTimes\"}\n"},
    // A colour around a template reaches the templates inside it, whose
    // signs QVF colours one by one.
    {"<mstyle mathcolor=\"#ff0000\"><mfrac><msqrt><mi>x</mi></msqrt><mn>2</mn></mfrac></mstyle>",
     "Fraction 6 bar=23 {explicit color=FF0000 cidx=128 size=12pt font=\"QVTimes\"}\n  Box\n    Root 11 {explicit "
     "color=FF0000 cidx=128 size=12pt font=\"QVTimes\"}\n      Box\n        Character \"x\" {explicit color=FF0000 "
     "cidx=128 bits=4 font=\"QVTimes\"}\n      Box\n  Box\n    Character \"2\" {explicit color=FF0000 cidx=128 bits=0 "
     "font=\"QVTimes\"}\n"},
    // A size an mstyle sets reaches into scripts, shrunk to the script's
    // level (the settings' 50% here), and into an accent's base.
    {"<mstyle mathsize=\"24pt\"><msup><mi>x</mi><mn>2</mn></msup><mover accent=\"true\"><mi>y</mi><mo>^</mo></mover></mstyle>",
     "MultiScript pre=0 post=1 post0=17 {explicit size=24pt font=\"QVTimes\"}\n  Box\n    Character \"x\" {explicit size=24pt bits=4 font=\"QVTimes\"}\n  Box\n  Box\n    Character \"2\" {explicit size=12pt bits=0 font=\"QVTimes\"}\n"
     "UnderOver 46 variant=42 {explicit size=24pt font=\"QVTimes\"}\n  Box\n    Character \"y\" {explicit size=24pt bits=4 font=\"QVTimes\"}\n"},
    // A phantom's content keeps its own colour: nothing draws it.
    {"<mphantom><mi>x</mi></mphantom><merror><mn>1</mn></merror>",
     "Phantom {size=12pt font=\"QVTimes\"}\n  Character \"x\" {size=12pt bits=4 font=\"QVTimes\"}\nCharacter \"1\" {explicit color=FF0000 cidx=128 bits=0 font=\"QVTimes\"}\n"},
    {"<mi fontfamily=\"Times Bold\">sin</mi><mi fontfamily=\"Times Bold\" mathvariant=\"bold\">sin</mi>",
     "Character \"sin\" {size=12pt bits=0 font=\"Times\"}\nCharacter \"sin\" {explicit bits=0 font=\"Times Bold\" fid=0}\n"},
    {"<mi>&#x2102;</mi><mi>&#x1D538;</mi><mi mathvariant=\"double-struck\">C</mi><ci type=\"vector\">v</ci>",
     "Character \"C\" {explicit bits=0 font=\"QVTimes\" style=33}\nCharacter \"A\" {explicit bits=0 font=\"QVTimes\" style=33}\nCharacter \"C\" {explicit bits=0 font=\"QVTimes\" style=33}\nCharacter \"v\" {size=12pt bits=4 font=\"QVTimes\"}\n"},
    {"<integers/><pi/>",
     "Symbol \\Zeta {size=12pt bits=0 font=\"QVTimes\"}\nSymbol \\pi {explicit bits=0 font=\"QVTimes\"}\n"},
    {"<mfrac><mi>a</mi><mi>b</mi></mfrac><mfrac mathcolor=\"red\"><mi>a</mi><mi>b</mi></mfrac>",
     "Fraction 6 bar=23 {size=12pt font=\"QVTimes\"}\n  Box\n    Character \"a\" {size=12pt bits=4 font=\"QVTimes\"}\n  Box\n    Character \"b\" {size=12pt bits=4 font=\"QVTimes\"}\nFraction 6 bar=23 {explicit color=FF0000 cidx=128 size=12pt font=\"QVTimes\"}\n  Box\n    Character \"a\" {explicit color=FF0000 cidx=128 bits=4 font=\"QVTimes\"}\n  Box\n    Character \"b\" {explicit color=FF0000 cidx=128 bits=4 font=\"QVTimes\"}\n"},
};

}  // namespace

TEST(MathMLReader, StylesOfWhatItBuilds) {
  for (const StyleCase& c : kStyles)
    EXPECT_EQ(ReadMathMLText(Math(c.mathml), CMlImportOptions(), kMlDumpAttributes).tree,
              qvtest::with_symbol_codes(c.tree))
        << c.mathml;
}
