// Every symbol of the symbol table that a user can insert, written alone
// and between two letters by each text writer that works without the
// equation's own data (MathML with numbers and with names, LaTeX with no
// package, AMS LaTeX, MediaWiki, AsciiMath, speech, the plain-TeX dialect),
// reads back through the same format's reader as that symbol. A symbol a
// writer cannot write must be one the format has no way to say (listed
// below with the reason, or a LaTeX command of a package the options leave
// out), and the writer's warning must name it. What a format cannot tell
// apart is listed below with the reason; an entry that is no longer needed
// fails the test, so the lists stay what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/model/mltables.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert/readers/speech/speechconvert.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "readers_helpers.h"
#include "tests/symbol_names.h"

namespace {

// The formats, as bits of the lists below.
enum : unsigned { kMathML = 1, kLatex = 2, kAsciiMath = 4, kSpeech = 8, kPlainTex = 16 };

// Why a symbol may read back as another one.
constexpr const char* kOneCharacter =
    "two drawings of one character (a size, a slant or length of the stroke, a weight): Unicode, and the "
    "format's words, have one name for both";
constexpr const char* kOneSpelling = "the character table gives both symbols this format's one spelling";
constexpr const char* kOneTexGlyph =
    "TeX's \\triangle and \\bigtriangleup are one glyph of its symbol font, which the format writes as one "
    "character";
constexpr const char* kNoCharacter =
    "no character of its own: the name the table gives it stands for the character of the sign it is a form "
    "of";
struct ReadsAs {
  const char* symbol;
  unsigned formats;
  const char* as;  // the other symbol
  const char* why;
};
const ReadsAs kReadsAs[] = {
    {"\\ninrslash", kAsciiMath, "\\notin", kOneSpelling},
    {"\\nbar", kMathML | kAsciiMath, "\\nmid", kOneCharacter},
    {"\\perp", kMathML | kAsciiMath, "\\bot", kOneCharacter},
    {"\\simeqq", kMathML | kLatex | kAsciiMath, "\\cong", kOneCharacter},
    {"\\unlhd", kMathML | kAsciiMath, "\\trianglelefteq", kOneCharacter},
    {"\\unrhd", kMathML | kAsciiMath, "\\trianglerighteq", kOneCharacter},
    {"\\vertne", kMathML | kSpeech | kAsciiMath, "\\ne", kOneCharacter},
    {"\\vertnequiv", kMathML | kAsciiMath, "\\nequiv", kOneCharacter},
    {"\\simline", kMathML | kAsciiMath, "\\simeq", kOneCharacter},
    {"\\boxvoid", kMathML | kAsciiMath, "\\square", kOneCharacter},
    {"\\rectlong", kMathML | kSpeech | kAsciiMath, "\\rect", kOneCharacter},
    {"\\rectL", kMathML | kSpeech | kAsciiMath, "\\rect", kOneCharacter},
    {"\\rectlongL", kMathML | kSpeech | kAsciiMath, "\\rect", kOneCharacter},
    {"\\Diamond2L", kSpeech, "\\Diamond2", kOneCharacter},
    {"\\parallelgramL", kMathML | kSpeech | kAsciiMath, "\\parallelgram", kOneCharacter},
    {"\\pentagonL", kMathML | kLatex | kSpeech | kAsciiMath, "\\pentagon", kOneCharacter},
    {"\\hexagonL", kLatex | kSpeech, "\\hexagon", kOneCharacter},
    {"\\trapezoidL", kMathML | kSpeech | kAsciiMath, "\\trapezoid", kOneCharacter},
    {"\\circ2L", kSpeech, "\\circ2", kOneCharacter},
    {"\\triangle2L", kSpeech, "\\triangle2", kOneCharacter},
    {"\\square2L", kSpeech, "\\square2", kOneCharacter},
    {"\\trapezoidleftL", kSpeech, "\\trapezoidleft", kOneCharacter},
    {"\\trapezoidrightL", kSpeech, "\\trapezoidleft", kOneSpelling},
    {"\\trapezoidright", kSpeech, "\\trapezoidleft", kOneSpelling},
    {"\\subsetsmall", kMathML | kLatex | kAsciiMath, "\\subset", kOneCharacter},
    {"\\supsetsmall", kMathML | kLatex | kAsciiMath, "\\supset", kOneCharacter},
    {"\\capsmall", kMathML | kLatex | kAsciiMath, "\\cap", kOneCharacter},
    {"\\cupsmall", kMathML | kLatex | kAsciiMath, "\\cup", kOneCharacter},
    {"\\insmall", kLatex | kAsciiMath, "\\in", kOneCharacter},
    {"\\nismall", kLatex, "\\ni", kOneCharacter},
    {"\\nsubsetsmall", kLatex, "\\nsubset", kOneCharacter},
    {"\\nsupsetsmall", kLatex, "\\nsupset", kOneCharacter},
    {"\\emptysetsmall", kLatex, "\\emptyset", kOneCharacter},
    {"\\reverseDelta", kMathML | kAsciiMath, "\\nabla", kOneCharacter},
    {"\\lefttherefore", kMathML, "\\therefore", kNoCharacter},
    {"\\righttherefore", kMathML, "\\because", kNoCharacter},
    {"\\notin", kLatex | kMathML, "\\ninrslash", kOneSpelling},
    {"\\triangle", kLatex, "\\bigtriangleup", kOneSpelling},
    {"\\increment", kLatex, "\\Delta", kOneSpelling},
    {"\\nequivleft", kLatex, "\\nequiv", kOneSpelling},
    {"\\varsubsetneqqright", kLatex, "\\varsubsetneqq", kOneSpelling},
    {"\\varsupsetneqqright", kLatex, "\\varsupsetneqq", kOneSpelling},
    {"\\euro2", kLatex | kMathML | kAsciiMath, "\\lopenbracket", kOneSpelling},
    {"\\euro2", kSpeech, "\\euro", kOneSpelling},
    {"\\euro3", kLatex | kSpeech | kAsciiMath, "\\euro", kOneSpelling},
    {"\\hbarwide", kLatex, "\\hbar", "LaTeX has one h-bar, the one of \\hbar"},
    {"\\lozenge", kLatex | kMathML | kAsciiMath, "\\Diamond", kOneSpelling},
    {"\\triangle2", kMathML, "\\triangle", kOneTexGlyph},
    {"\\triangle2", kAsciiMath, "\\bigtriangleup", kOneTexGlyph},
    {"\\to", kLatex, "\\rightarrow", kOneSpelling},
    {"\\vartriangle", kLatex, "\\triangleup", kOneSpelling},
    // AsciiMath has no long arrows: they are written as the short ones.
    {"\\Longleftrightarrow", kAsciiMath, "\\Leftrightarrow", kOneSpelling},
    {"\\longleftarrow", kAsciiMath, "\\leftarrow", kOneSpelling},
    {"\\longleftrightarrow", kAsciiMath, "\\leftrightarrow", kOneSpelling},
    {"\\longrightarrow", kAsciiMath, "\\rightarrow", kOneSpelling},
    {"\\hdots", kAsciiMath | kPlainTex, "\\ldots", kOneSpelling},
    {"\\gets", kMathML | kAsciiMath, "\\leftarrow", kOneCharacter},
    {"\\to", kMathML | kAsciiMath, "\\rightarrow", kOneCharacter},
    // AsciiMath writes a symbol it has no word for as its character, which
    // reads back as the symbol the table prefers for it.
    {"\\dagger", kAsciiMath, "\\dag", kOneCharacter},
    {"\\ddagger", kAsciiMath, "\\ddag", kOneCharacter},
    {"\\ddag2", kAsciiMath, "\\ddag", kOneCharacter},
    {"\\triangle", kAsciiMath, "\\bigtriangleup", kOneCharacter},
    {"\\circ2L", kAsciiMath, "\\bigcirc", kOneCharacter},
    {"\\degree", kAsciiMath, "\\zzdegree", kOneCharacter},
    {"\\proportion", kAsciiMath, "\\coloncolon", kOneCharacter},
    {"\\shortleftarrow", kAsciiMath, "\\leftarrow", kOneCharacter},
    {"\\shortrightarrow", kAsciiMath, "\\rightarrow", kOneCharacter},
};

// Symbols that read back as another construct, in the formats given: the
// QVF text of what stands in the symbol's place.
struct ReadsAsConstruct {
  const char* symbol;
  unsigned formats;
  const char* as;
  const char* why;
};
constexpr const char* kLatinLetter =
    "LaTeX and plain TeX have no command for a Greek letter drawn as a Latin one: it is that letter";
constexpr const char* kOperator =
    "the format's word for the sign is its large operator, which takes what follows as its operand (or an "
    "empty one the writer gives it)";
constexpr const char* kMiddleBar = "the dialect's word for the sign is the middle bar between two parts (empty ones)";
const ReadsAsConstruct kReadsAsConstruct[] = {
    {"\\Alpha", kLatex | kPlainTex, "\\C(A)", kLatinLetter},
    {"\\Beta", kLatex | kPlainTex, "\\C(B)", kLatinLetter},
    {"\\Chi", kLatex | kPlainTex, "\\C(X)", kLatinLetter},
    {"\\Epsilon", kLatex | kPlainTex, "\\C(E)", kLatinLetter},
    {"\\Eta", kLatex | kPlainTex, "\\C(H)", kLatinLetter},
    {"\\Iota", kLatex | kPlainTex, "\\C(I)", kLatinLetter},
    {"\\Kappa", kLatex | kPlainTex, "\\C(K)", kLatinLetter},
    {"\\Mu", kLatex | kPlainTex, "\\C(M)", kLatinLetter},
    {"\\Nu", kLatex | kPlainTex, "\\C(N)", kLatinLetter},
    {"\\Omicron", kLatex | kPlainTex, "\\C(O)", kLatinLetter},
    {"\\Rho", kLatex | kPlainTex, "\\C(P)", kLatinLetter},
    {"\\Tau", kLatex | kPlainTex, "\\C(T)", kLatinLetter},
    {"\\Zeta", kLatex | kPlainTex, "\\C(Z)", kLatinLetter},
    {"\\omicron", kLatex | kPlainTex, "\\C(o)", kLatinLetter},
    {"\\doubleprime", kLatex, "\\S(388,388)", "LaTeX writes the double prime as two primes"},
    {"\\tripleprime", kLatex, "\\S(388,388,388)", "LaTeX writes the triple prime as three primes"},
    {"\\zzdegree", kLatex, "\\T(17){\\B{\\S(134)}}", "LaTeX writes the degree sign as a raised ring"},
    {"\\sum", kLatex | kAsciiMath | kSpeech | kPlainTex, "\\T(35,0){\\B{}\\L(450,1)}", kOperator},
    {"\\prod", kLatex | kAsciiMath | kPlainTex, "\\T(35,0){\\B{}\\L(389,1)}", kOperator},
    {"\\coprod", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(145,1)}", kOperator},
    {"\\bigcap", kLatex | kAsciiMath | kSpeech | kPlainTex, "\\T(35,0){\\B{}\\L(84,1)}", kOperator},
    {"\\bigcup", kLatex | kAsciiMath | kSpeech | kPlainTex, "\\T(35,0){\\B{}\\L(86,1)}", kOperator},
    {"\\bigodot", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(87,1)}", kOperator},
    {"\\bigoplus", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(88,1)}", kOperator},
    {"\\bigotimes", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(89,1)}", kOperator},
    {"\\bigsqcup", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(90,1)}", kOperator},
    {"\\biguplus", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(94,1)}", kOperator},
    {"\\bigvee", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(95,1)}", kOperator},
    {"\\bigwedge", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(96,1)}", kOperator},
    {"\\int", kLatex | kAsciiMath | kPlainTex, "\\T(30,0){\\B{}\\I(0,1)}", kOperator},
    {"\\iint", kLatex | kPlainTex, "\\T(30,0){\\B{}\\I(0,2)}", kOperator},
    {"\\iiint", kLatex | kPlainTex, "\\T(30,0){\\B{}\\I(0,3)}", kOperator},
    {"\\oint", kLatex | kAsciiMath | kPlainTex, "\\T(30,0){\\B{}\\I(1,1)}", kOperator},
    {"\\oiint", kLatex, "\\T(30,0){\\B{}\\I(1,2)}", kOperator},
    {"\\oiiint", kLatex, "\\T(30,0){\\B{}\\I(1,3)}", kOperator},
    {"\\lbracket", kPlainTex, "\\C(\\[)", "plain TeX's opening bracket is the typed character, which the reader keeps as it"},
    {"\\mid", kPlainTex, "\\T(5,0){\\B{}\\B{}\\V(22)}", kMiddleBar},
    {"\\parallel", kPlainTex, "\\T(5,0){\\B{}\\B{}\\V(24)}", kMiddleBar},
};

// Negated relations plain TeX has no word for: the dialect writes the sign
// with TeX's negation slash over it, which its reader takes as the slash
// embellishment on that sign.
struct NegatedAs {
  const char* symbol;
  const char* sign;
};
const NegatedAs kPlainTexNegations[] = {
    {"\\nLeftarrow", "\\Leftarrow"},
    {"\\nLeftrightarrow", "\\Leftrightarrow"},
    {"\\nRightarrow", "\\Rightarrow"},
    {"\\ncong", "\\cong"},
    {"\\nequiv", "\\equiv"},
    {"\\nexists", "\\exists"},
    {"\\ngeq", "\\geq"},
    {"\\nin", "\\in"},
    {"\\nleftarrow", "\\leftarrow"},
    {"\\nleftrightarrow", "\\leftrightarrow"},
    {"\\nleq", "\\leq"},
    {"\\nni", "\\ni"},
    {"\\nprec", "\\prec"},
    {"\\npreceq", "\\preceq"},
    {"\\nrightarrow", "\\rightarrow"},
    {"\\nsim", "\\sim"},
    {"\\nsubset", "\\subset"},
    {"\\nsubseteq", "\\subseteq"},
    {"\\nsucc", "\\succ"},
    {"\\nsucceq", "\\succeq"},
    {"\\nsupset", "\\supset"},
    {"\\nsupseteq", "\\supseteq"},
    {"\\ntriangleleft", "\\triangleleft"},
    {"\\ntriangleright", "\\triangleright"},
    {"\\nvdash", "\\vdash"},
};

// Rows of the table that no user inserts as a character: the pieces tall
// delimiters and braces are built from, the glyphs of accents, of wide
// templates and of the strokes laid over a sign, which their own elements
// write.
const struct {
  const char* why;
  std::vector<const char*> names;
} kNotInsertable[] = {
    {"a piece of a tall delimiter, brace or integral sign",
     {"\\bbracketleftbt", "\\bbracketleftex", "\\bbracketlefttp", "\\bbracketrightbt", "\\bbracketrightex",
      "\\bbracketrighttp", "\\braceleftbt", "\\braceleftex", "\\braceleftmid", "\\bracelefttp", "\\bracerightbt",
      "\\bracerightex", "\\bracerightmid", "\\bracerighttp", "\\bracketleftbt", "\\bracketleftex", "\\bracketlefttp",
      "\\bracketrightbt", "\\bracketrightex", "\\bracketrighttp", "\\integralbt", "\\integralex", "\\integraltp",
      "\\overbracebt", "\\overbraceex", "\\overbracemid", "\\overbracetp", "\\overbracketbt", "\\overbracketex",
      "\\overbrackettp", "\\overparenbt", "\\overparenex", "\\overparentp", "\\parenleftbt", "\\parenleftex",
      "\\parenlefttp", "\\parenrightbt", "\\parenrightex", "\\parenrighttp", "\\underbracebt", "\\underbraceex",
      "\\underbracemid", "\\underbracetp", "\\underbracketbt", "\\underbracketex", "\\underbrackettp",
      "\\underparenbt", "\\underparenex", "\\underparentp", "\\openbracketleftbt", "\\openbracketleftex",
      "\\openbracketlefttp", "\\openbracketrightbt", "\\openbracketrightex", "\\openbracketrighttp", "\\xint",
      "\\root"}},
    {"the glyph of an accent",
     {"\\acute", "\\afrown", "\\asmile", "\\bar", "\\breve", "\\check", "\\dddot", "\\ddddot", "\\ddot", "\\dot",
      "\\grave", "\\hat", "\\tilde", "\\vec", "\\lrvec", "\\rvec", "\\lharpoonup", "\\rharpoonup", "\\H",
      "\\idx_circdot"}},
    {"the glyph of a wide template",
     {"\\overbrace", "\\overbracket", "\\overparen", "\\underbrace", "\\underbracket", "\\underparen",
      "\\widehat", "\\widetilde", "\\widetriangle", "\\widevarhat", "\\bighat"}},
    {"a stroke laid over a sign", {"\\not", "\\midbar", "\\cross"}},
};

bool Insertable(const std::string& name) {
  for (const auto& group : kNotInsertable)
    for (const char* n : group.names)
      if (name == n) return false;
  return true;
}

// Symbols a format has no way to say: its writer leaves them out and names
// them in its warning.
struct NoSpelling {
  unsigned formats;
  const char* why;
  std::vector<const char*> names;
};
std::vector<NoSpelling> NoSpellings();

// The content of a QVF text as the comparisons see it: no line ends, no
// attribute lists, and the characters of neighbouring character items in
// one item (a letter the reader gives the style of its neighbours joins
// them).
std::string Normal(const std::string& qvf) {
  const size_t content = qvf.find("\\CONTENT");
  const std::string c = content == std::string::npos ? qvf : qvf.substr(content + 8);
  std::string out;
  bool after_character = false;
  for (size_t i = 0; i < c.size();) {
    if (c[i] == '\r' || c[i] == '\n') {
      ++i;
      continue;
    }
    if (c[i] != '\\' || i + 1 >= c.size() || !std::isalpha(static_cast<unsigned char>(c[i + 1]))) {
      out += c[i++];
      after_character = false;
      continue;
    }
    size_t end = i + 1;
    while (end < c.size() && std::isalpha(static_cast<unsigned char>(c[end]))) ++end;
    const std::string keyword = c.substr(i, end - i);
    if (end < c.size() && c[end] == '[') end = c.find(']', end) + 1;
    i = end;
    if (keyword != "\\C" || i >= c.size() || c[i] != '(') {
      out += keyword;
      after_character = false;
      continue;
    }
    std::string text;
    for (++i; i < c.size() && c[i] != ')'; ++i) {
      if (c[i] == '\\' && i + 1 < c.size()) text += c[i++];
      text += c[i];
    }
    ++i;
    if (after_character) out.pop_back();
    else out += "\\C(";
    out += text + ")";
    after_character = true;
  }
  return out;
}

// The QVF item of a character of the code page: a character of ASCII as a
// typed one, one of the upper half as the character of its code point;
// empty for any other code point.
std::string CodePageItem(int code_point) {
  if (code_point > 0x20 && code_point < 0x7F) {
    std::string item = "\\C(";
    if (std::strchr("(),[\\]{}", code_point)) item += '\\';
    return item + static_cast<char>(code_point) + ")";
  }
  if (code_point > 0 && GetPlatformCharCode(code_point, 0, 832) != 0) return "\\u(" + std::to_string(code_point) + ")";
  return "";
}

struct Format {
  const char* name;
  unsigned bit;
  std::function<bool(const std::string& qvf, std::string* text)> write;
  std::function<bool(const std::string& text, std::string* qvf)> read;
};

std::vector<Format> Formats(unsigned bit) {
  auto mathml = [](short entity_mode) {
    return [entity_mode](const std::string& qvf, std::string* text) {
      CMlMathMLExportOptions o;
      o.entity_mode = entity_mode;
      return ConvertQvfToMathML(qvf, text, &o);
    };
  };
  auto read_mathml = [](const std::string& text, std::string* qvf) {
    CMlImportOptions o;
    return ConvertMathMLToQvf(text, qvf, &o);
  };
  auto latex = [](short flavour, int32_t packages) {
    return [flavour, packages](const std::string& qvf, std::string* text) {
      CMlLatexExportOptions o;
      o.flavour = flavour;
      o.package_mask = packages;
      return ConvertQvfToLatex(qvf, text, &o);
    };
  };
  const int32_t every_package = ~kLatexMathdesign;  // every package that goes with the others
  auto read_latex = [](const std::string& text, std::string* qvf) {
    CMlImportOptions o;
    bool plain_tex = false;
    std::string handed;
    return ConvertLatexToQvf(text, qvf, &o, &plain_tex, &handed) && !plain_tex;
  };
  const std::vector<Format> all = {
      {"MathML with numbers", kMathML, mathml(0), read_mathml},
      {"MathML with names", kMathML, mathml(2), read_mathml},
      {"LaTeX", kLatex, latex(0, 0), read_latex},
      {"AMS LaTeX", kLatex, latex(1, every_package), read_latex},
      {"MediaWiki", kLatex, latex(2, every_package), read_latex},
      {"AsciiMath", kAsciiMath,
       [](const std::string& qvf, std::string* text) {
         CMlAsciiMathExportOptions o;
         return ConvertQvfToAsciiMath(qvf, text, &o);
       },
       [](const std::string& text, std::string* qvf) {
         CMlImportOptions o;
         return ConvertAsciiMathToQvf(text, qvf, &o);
       }},
      {"speech", kSpeech,
       [](const std::string& qvf, std::string* text) {
         CMlSpeechExportOptions o;
         return ConvertQvfToSpeech(qvf, text, &o);
       },
       [](const std::string& text, std::string* qvf) {
         CMlImportOptions o;
         o.speech_flag = 1;
         return ConvertSpeechToQvf(SpeechTextInCodePage(text), qvf, &o);
       }},
      {"plain TeX", kPlainTex, QvfToPlainTex, PlainTexToQvf},
  };
  std::vector<Format> chosen;
  for (const Format& f : all)
    if (f.bit == bit) chosen.push_back(f);
  return chosen;
}

// The detail of the writer's warning that it cannot write what it was
// given; null when it gave none.
const char* NotWritten() {
  for (const auto& w : CMlWarning::GetInstance()->Entries())
    if (std::strstr(w.message, "not converted") || std::strstr(w.message, "not supported")) return w.detail;
  return nullptr;
}

// Writes and reads every symbol in the formats of `bit`; fails for each
// symbol that comes back as anything but itself or what a list allows, for
// each list entry of these formats that no symbol needed, and when fewer
// than `at_least` texts were written and read (a writer that gave up).
void CheckEverySymbol(unsigned bit, int at_least) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  ASSERT_FALSE(head.empty());
  for (const ReadsAs& r : kReadsAs) ASSERT_TRUE(qvtest::symbol_code(r.symbol) >= 0 && qvtest::symbol_code(r.as) >= 0) << r.symbol;
  for (const ReadsAsConstruct& r : kReadsAsConstruct) ASSERT_GE(qvtest::symbol_code(r.symbol), 0) << r.symbol;
  for (const NegatedAs& r : kPlainTexNegations)
    ASSERT_TRUE(qvtest::symbol_code(r.symbol) >= 0 && qvtest::symbol_code(r.sign) >= 0) << r.symbol;
  std::set<const void*> used;
  int read_back = 0;
  const std::vector<NoSpelling> kNoSpelling = NoSpellings();
  for (const NoSpelling& n : kNoSpelling)
    for (const char* listed : n.names) ASSERT_GE(qvtest::symbol_code(listed), 0) << listed;
  for (const Format& format : Formats(bit)) {
    for (int32_t id = 0; id < kSymbolCount; ++id) {
      if (!Insertable(ceqn_table::get_symbol(id).name)) continue;
      const std::string symbol = "\\S(" + std::to_string(id) + ")";
      // What may stand in the symbol's place, and the entry that allows it.
      std::vector<std::pair<std::string, const void*>> allowed = {{symbol, nullptr}};
      const std::string name = ceqn_table::get_symbol(id).name;
      for (const ReadsAs& r : kReadsAs)
        if ((r.formats & bit) && name == r.symbol)
          allowed.push_back({"\\S(" + std::to_string(qvtest::symbol_code(r.as)) + ")", &r});
      for (const ReadsAsConstruct& r : kReadsAsConstruct)
        if ((r.formats & bit) && name == r.symbol) allowed.push_back({r.as, &r});
      if (bit == kPlainTex)
        for (const NegatedAs& r : kPlainTexNegations)
          if (name == r.symbol) allowed.push_back({"\\A(4,0){\\S(" + std::to_string(qvtest::symbol_code(r.sign)) + ")}", &r});
      // A symbol that is a character of the code page reads back as that
      // character: the readers keep such a character as itself.
      if (GetSymbolMark(id) == 0) {
        const std::string item = CodePageItem(GetSymbolCodePoint(id));
        if (!item.empty()) allowed.push_back({item, nullptr});
      }
      for (const bool between : {false, true}) {
        const std::string before = between ? "\\C(a)" : "", after = between ? "\\C(b)" : "";
        const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{" + before + symbol + after + "}}");
        ASSERT_FALSE(qvf.empty()) << symbol;
        std::string text, back;
        const bool wrote = format.write(qvf, &text);
        if (const char* detail = NotWritten()) {
          // Left out: the warning names the symbol, and the format has no
          // way to say it (a LaTeX command of a package the options leave
          // out says which).
          EXPECT_TRUE(std::strstr(detail, (" " + name).c_str())) << format.name << " " << name << ": " << detail;
          const void* entry = nullptr;
          for (const NoSpelling& n : kNoSpelling)
            if (n.formats & bit)
              for (const char* const& listed : n.names)
                if (name == listed) entry = &listed;
          if (entry) used.insert(entry);
          else if (!std::strstr(detail, "Please use"))
            ADD_FAILURE() << format.name << " " << name << " is left out (" << detail << ") but not listed";
          continue;
        }
        ASSERT_TRUE(wrote && !text.empty()) << format.name << " " << name << ": nothing written and no warning";
        if (!format.read(text, &back)) {
          ADD_FAILURE() << format.name << " " << name << ": " << text << " is not read: "
                        << CMlError::GetInstance()->GetWhere();
          continue;
        }
        const std::string got = Normal(AsDocumentQvf(back));
        bool found = false;
        for (const auto& [as, entry] : allowed) {
          std::vector<std::string> forms = {Normal("{\\B{" + before + as + after + "}}")};
          // An operator takes the letter after it as its operand.
          const size_t empty = as.find("{\\B{}");
          if (between && empty != std::string::npos)
            forms.push_back(Normal("{\\B{" + before + std::string(as).replace(empty, 5, "{\\B{" + after + "}") + "}}"));
          for (const std::string& form : forms)
            if (got == form) {
              found = true;
              if (entry) used.insert(entry);
            }
          if (found) break;
        }
        if (!found) ADD_FAILURE() << format.name << " " << name << (between ? " between two letters" : "") << ": " << text
                                  << " reads back as " << got;
        ++read_back;
      }
    }
  }
  EXPECT_GE(read_back, at_least);
  for (const ReadsAs& r : kReadsAs)
    if ((r.formats & bit) && !used.count(&r)) ADD_FAILURE() << r.symbol << " now reads back as itself: take it off the list";
  for (const ReadsAsConstruct& r : kReadsAsConstruct)
    if ((r.formats & bit) && !used.count(&r)) ADD_FAILURE() << r.symbol << " now reads back as itself: take it off the list";
  if (bit == kPlainTex)
    for (const NegatedAs& r : kPlainTexNegations)
      if (!used.count(&r)) ADD_FAILURE() << r.symbol << " now reads back as itself: take it off the list";
  for (const NoSpelling& n : kNoSpelling)
    if (n.formats & bit)
      for (const char* const& listed : n.names)
        if (!used.count(&listed)) ADD_FAILURE() << listed << " is written now: take it off the list";
}

// Symbols a format has no way to say, with the reason.
std::vector<NoSpelling> NoSpellings() {
  return {
      {kMathML,
       "no character of its own and no MathML name: the table gives it neither",
       {
        "\\angledoubleunderbar", "\\angleleft", "\\angleleftdoubletunderbar", "\\angleleftunderbar", "\\backapprox",
        "\\bigast", "\\box", "\\circlearrowleftcenter", "\\circlearrowrightcenter", "\\curvearrowupright",
        "\\dashleftrightarrow", "\\dddag", "\\ddddag", "\\diagdown", "\\diagup", "\\digamma", "\\eightdots",
        "\\femaleblock", "\\femaleblockL", "\\japanfour", "\\japanone", "\\japanthree", "\\japantwo",
        "\\layedDollar", "\\layedS", "\\lbbracket", "\\lbrace", "\\lbracket", "\\leftfilledspoon", "\\lefttherefore",
        "\\longrightleftarrows", "\\longrightshortleftarrows", "\\longrightshortleftharpoons", "\\maleblock",
        "\\maleblockL", "\\mideq", "\\nbareq", "\\ninedots", "\\nnirslasheq", "\\nnismalllslash", "\\nnismallrslash",
        "\\nslopeparallel", "\\nsubsetrslash", "\\nsubsetsmall", "\\nsupsetsmall", "\\rbbracket",
        "\\rightfilledspoon", "\\righttherefore", "\\ropenbracket", "\\sevendots", "\\shortleftrightarrow",
        "\\shortrightlongleftarrows", "\\shortrightlongleftharpoons", "\\sixdots", "\\sphericalwingangle",
        "\\sslasheq", "\\trapezoidleft", "\\trapezoidleftL", "\\trapezoidright", "\\trapezoidrightL", "\\varUpsilon",
        "\\varpsi", "\\varsubsetneqqright", "\\varsupsetneqqright", "\\vartriangle", "\\vertsphericalangle"}},
      {kLatex,
       "no command of LaTeX, amsmath, amssymb or the packages the writer knows",
       {
        "\\aaast", "\\aast", "\\angledoubleunderbar", "\\angleleft", "\\angleleftdoubletunderbar",
        "\\angleleftunderbar", "\\angleunderbar", "\\billiards", "\\box", "\\boxdiv", "\\circlearrowleftcenter",
        "\\circlearrowrightcenter", "\\dblquoteleftdown", "\\ddag2", "\\dddag", "\\ddddag", "\\diamonddots",
        "\\eightdots", "\\femaleblock", "\\femaleblockL", "\\fivedots", "\\hdotdot", "\\indownsmall", "\\inupsmall",
        "\\japanfour", "\\japanone", "\\japanthree", "\\japantwo", "\\layedDollar", "\\layedS",
        "\\leftarrowtriangle", "\\leftfilledspoon", "\\leftleftharpoons", "\\leftrightarrowtriangle",
        "\\leftrightharpoon", "\\rightleftharpoon", "\\leftspoon", "\\lefttherefore", "\\longmapsfrom",
        "\\longrightleftarrows", "\\longrightshortleftarrows", "\\longrightshortleftharpoons", "\\lparen",
        "\\maleblock", "\\maleblockL", "\\mapsfrom", "\\nbareq", "\\neleft", "\\nin", "\\ninedots", "\\ninlslash",
        "\\ninsmall", "\\ninsmalllslash", "\\ninsmallrslash", "\\nni", "\\nnilslash", "\\nnirslasheq", "\\nnismall",
        "\\nnismalllslash", "\\nnismallrslash", "\\nsubsetrslash", "\\odiv", "\\parallelgram", "\\parallelgramL",
        "\\plussim", "\\rect", "\\rectL", "\\rectlong", "\\rectlongL", "\\reverseDelta", "\\rightarrowtriangle",
        "\\rightfilledspoon", "\\rightrightharpoons", "\\righttherefore", "\\ropenbracket", "\\rparen",
        "\\sevendots", "\\shortleftarrow", "\\shortleftrightarrow", "\\shortrightarrow",
        "\\shortrightlongleftarrows", "\\shortrightlongleftharpoons", "\\simgtr", "\\simline",
        "\\singlequoteleftdown", "\\sixdots", "\\slashdiv", "\\trapezoid", "\\trapezoidL", "\\trapezoidleft",
        "\\trapezoidleftL", "\\trapezoidright", "\\trapezoidrightL", "\\varpsi", "\\varsubsetneqqleft",
        "\\varsubsetneqqvert", "\\varsupsetneqqleft", "\\varsupsetneqqvert", "\\vertDelta", "\\vertne",
        "\\vertnequiv", "\\vertsphericalangle"}},
      {kLatex,
       "the glyphs of a tall fence's brace and bracket: LaTeX's names for them are the typed characters, which read "
       "back as those characters",
       {"\\lbrace", "\\rbrace", "\\lbracket", "\\rbracket"}},
      {kLatex,
       "MediaWiki's TeX knows the AMS commands but no other package and no text-mode command",
       {
        "\\CheckedBox", "\\Diamond2L", "\\Join", "\\Vvdash", "\\backapprox", "\\backsimeqq", "\\bdots", "\\bigast",
        "\\blacktriangle", "\\blacktriangledown", "\\blacktriangleleft", "\\blacktriangleright", "\\boxslash",
        "\\circ2", "\\circ2L", "\\curvearrowdownright", "\\curvearrowrightdown", "\\curvearrowrightup",
        "\\curvearrowupright", "\\dag", "\\dashleftrightarrow", "\\dblquoteleftup", "\\dblquoterightdown", "\\ddag",
        "\\degree", "\\euro", "\\euro2", "\\euro3", "\\female", "\\hateq", "\\hexagon", "\\hexagonL", "\\lbbracket",
        "\\leadsto", "\\lhd", "\\lopenbracket", "\\male", "\\mideq", "\\nbar", "\\negreverse",
        "\\nequivleft", "\\neswarrow", "\\nslopeparallel", "\\nsubseteqq", "\\nsupseteqq", "\\nwsearrow", "\\oiiint",
        "\\oiint", "\\paralleleq", "\\pentagon", "\\pentagonL", "\\perthousand", "\\pounds", "\\precneqq",
        "\\proportion", "\\rbbracket", "\\rhd", "\\singlequoteleftup", "\\singlequoterightdown", "\\slopeparallel",
        "\\sphericalwingangle", "\\square2", "\\square2L", "\\succneqq", "\\triangle2L", "\\unlhd",
        "\\unrhd"}},
      {kAsciiMath,
       "no character of its own and no AsciiMath name: the table gives it neither",
       {
        "\\angledoubleunderbar", "\\angleleft", "\\angleleftdoubletunderbar", "\\angleleftunderbar", "\\backapprox",
        "\\bigast", "\\box", "\\circlearrowleftcenter", "\\circlearrowrightcenter", "\\curvearrowupright",
        "\\dashleftrightarrow", "\\dddag", "\\ddddag", "\\diagdown", "\\diagup", "\\eightdots", "\\femaleblock",
        "\\femaleblockL", "\\japanfour", "\\japanone", "\\japanthree", "\\japantwo", "\\layedDollar", "\\layedS",
        "\\lbbracket", "\\lbrace", "\\lbracket", "\\leftfilledspoon", "\\lefttherefore", "\\longrightleftarrows",
        "\\longrightshortleftarrows", "\\longrightshortleftharpoons", "\\maleblock", "\\maleblockL", "\\mideq",
        "\\nbareq", "\\neleft", "\\ninedots", "\\nnirslasheq", "\\nnismalllslash", "\\nnismallrslash", "\\nslopeparallel",
        "\\nsubsetrslash", "\\nsubsetsmall", "\\nsupsetsmall", "\\rbbracket", "\\rightfilledspoon",
        "\\righttherefore", "\\ropenbracket", "\\sevendots", "\\shortleftrightarrow", "\\shortrightlongleftarrows",
        "\\shortrightlongleftharpoons", "\\sixdots", "\\sphericalwingangle", "\\sslasheq", "\\trapezoidleft",
        "\\trapezoidleftL", "\\trapezoidright", "\\trapezoidrightL", "\\varUpsilon", "\\varpsi",
        "\\varsubsetneqqright", "\\varsupsetneqqright", "\\vartriangle", "\\vertsphericalangle"}},
      {kPlainTex,
       "plain TeX defines no sign of that name",
       {
        "\\Bbbk", "\\Bumpeq", "\\Cap", "\\CheckedBox", "\\Cup", "\\Diamond", "\\Diamond2", "\\Diamond2L", "\\Finv",
        "\\Game", "\\Join", "\\Lleftarrow", "\\Lsh", "\\Rrightarrow", "\\Rsh", "\\Subset", "\\Supset", "\\Vdash",
        "\\Vvdash", "\\aaast", "\\aast", "\\angledoubleunderbar", "\\angleleft", "\\angleleftdoubletunderbar",
        "\\angleleftunderbar", "\\angleunderbar", "\\approxeq", "\\backapprox", "\\backepsilon", "\\backsim",
        "\\backsimeq", "\\backsimeqq", "\\barwedge", "\\bdots", "\\because", "\\beth", "\\between", "\\bigast",
        "\\bigstar", "\\billiards", "\\blacklozenge", "\\blacksquare", "\\blacktriangle", "\\blacktriangledown",
        "\\blacktriangleleft", "\\blacktriangleright", "\\box", "\\boxdiv", "\\boxdot", "\\boxminus", "\\boxplus",
        "\\boxslash", "\\boxtimes", "\\boxvoid", "\\bprime", "\\bumpeq", "\\capsmall", "\\centerdot", "\\checkmark",
        "\\circ2", "\\circ2L", "\\circeq", "\\circlearrowleft", "\\circlearrowleftcenter", "\\circlearrowright",
        "\\circlearrowrightcenter", "\\circledS", "\\circledast", "\\circledcirc", "\\circleddash", "\\coloncolon",
        "\\complement", "\\cupsmall", "\\curlyeqprec", "\\curlyeqsucc", "\\curlyvee", "\\curlywedge",
        "\\curvearrowdownright", "\\curvearrowleft", "\\curvearrowright", "\\curvearrowrightdown",
        "\\curvearrowrightup", "\\curvearrowupright", "\\daleth", "\\dashleftarrow", "\\dashleftrightarrow",
        "\\dashrightarrow", "\\dblquoteleftdown", "\\dblquoteleftup", "\\dblquoterightdown", "\\ddag2", "\\dddag",
        "\\ddddag", "\\degree", "\\diagdown", "\\diagup", "\\diamonddots", "\\digamma", "\\divideontimes",
        "\\doteqdot", "\\dotplus", "\\doublebarwedge", "\\doubleprime", "\\downdownarrows", "\\downharpoonleft",
        "\\downharpoonright", "\\eightdots", "\\emptysetsmall", "\\eqcirc", "\\eqslantgtr", "\\eqslantless", "\\eth",
        "\\euro", "\\euro2", "\\euro3", "\\fallingdotseq", "\\female", "\\femaleblock", "\\femaleblockL",
        "\\fivedots", "\\geqq", "\\geqslant", "\\ggg", "\\gimel", "\\gnapprox", "\\gneq", "\\gneqq", "\\gnsim",
        "\\gtrapprox", "\\gtrdot", "\\gtreqless", "\\gtreqqless", "\\gtrless", "\\gtrsim", "\\gvertneqq", "\\hateq",
        "\\hbarwide", "\\hdotdot", "\\hexagon", "\\hexagonL", "\\hslash", "\\increment", "\\indownsmall",
        "\\insmall", "\\intercal", "\\inupsmall", "\\japanfour", "\\japanone", "\\japanthree", "\\japantwo",
        "\\layedDollar", "\\layedS", "\\lbbracket", "\\leadsto", "\\leftarrowtail", "\\leftarrowtriangle",
        "\\leftfilledspoon", "\\leftleftarrows", "\\leftleftharpoons", "\\leftrightarrows",
        "\\leftrightarrowtriangle", "\\leftrightharpoon", "\\leftrightharpoons", "\\leftrightsquigarrow",
        "\\leftspoon", "\\lefttherefore", "\\leftthreetimes", "\\leqq", "\\leqslant", "\\lessapprox", "\\lessdot",
        "\\lesseqgtr", "\\lesseqqgtr", "\\lessgtr", "\\lesssim", "\\lhd", "\\lll", "\\lnapprox", "\\lneq", "\\lneqq",
        "\\lnsim", "\\longmapsfrom", "\\longrightleftarrows", "\\longrightshortleftarrows",
        "\\longrightshortleftharpoons", "\\looparrowleft", "\\looparrowright", "\\lopenbracket", "\\lozenge",
        "\\ltimes", "\\lvertneqq", "\\male", "\\maleblock", "\\maleblockL", "\\mapsfrom", "\\measuredangle", "\\mho",
        "\\mideq", "\\multimap", "\\nVDash", "\\nVdash", "\\nbar", "\\nbareq", "\\negreverse", "\\neleft",
        "\\nequivleft", "\\neswarrow", "\\ngeqq", "\\ngeqslant", "\\ngtr", "\\ninedots", "\\ninlslash",
        "\\ninrslash", "\\ninsmall", "\\ninsmalllslash", "\\ninsmallrslash", "\\nismall", "\\nleqq", "\\nleqslant",
        "\\nless", "\\nmid", "\\nnilslash", "\\nnirslash", "\\nnirslasheq", "\\nnismall", "\\nnismalllslash",
        "\\nnismallrslash", "\\nparallel", "\\nshortmid", "\\nshortparallel", "\\nslopeparallel", "\\nsubseteqq",
        "\\nsubsetrslash", "\\nsubsetsmall", "\\nsupseteqq", "\\nsupsetsmall", "\\ntrianglelefteq",
        "\\ntrianglerighteq", "\\nvDash", "\\nwsearrow", "\\odiv", "\\oiiint", "\\oiint", "\\paralleleq",
        "\\parallelgram", "\\parallelgramL", "\\pentagon", "\\pentagonL", "\\perthousand", "\\pitchfork",
        "\\plussim", "\\pounds", "\\precapprox", "\\preccurlyeq", "\\precnapprox", "\\precneqq", "\\precnsim",
        "\\precsim", "\\proportion", "\\rbbracket", "\\rect", "\\rectL", "\\rectlong", "\\rectlongL",
        "\\reverseDelta", "\\rhd", "\\rightarrowtail", "\\rightarrowtriangle", "\\rightfilledspoon",
        "\\rightleftarrows", "\\rightleftharpoon", "\\rightrightarrows", "\\rightrightharpoons", "\\rightsquigarrow",
        "\\righttherefore", "\\rightthreetimes", "\\risingdotseq", "\\ropenbracket", "\\rtimes", "\\sevendots",
        "\\shortleftarrow", "\\shortleftrightarrow", "\\shortmid", "\\shortparallel", "\\shortrightarrow",
        "\\shortrightlongleftarrows", "\\shortrightlongleftharpoons", "\\simeqq", "\\simgtr", "\\simline",
        "\\singlequoteleftdown", "\\singlequoteleftup", "\\singlequoterightdown", "\\sixdots", "\\slashdiv",
        "\\slopeparallel", "\\smallfrown", "\\smallsetminus", "\\smallsmile", "\\sphericalangle",
        "\\sphericalwingangle", "\\sqsubset", "\\sqsupset", "\\square", "\\square2", "\\square2L", "\\sslasheq",
        "\\subseteqq", "\\subsetneq", "\\subsetneqq", "\\subsetsmall", "\\succapprox", "\\succcurlyeq",
        "\\succnapprox", "\\succneqq", "\\succnsim", "\\succsim", "\\supseteqq", "\\supsetneq", "\\supsetneqq",
        "\\supsetsmall", "\\therefore", "\\thickapprox", "\\thicksim", "\\trapezoid", "\\trapezoidL",
        "\\trapezoidleft", "\\trapezoidleftL", "\\trapezoidright", "\\trapezoidrightL", "\\triangle2",
        "\\triangle2L", "\\triangledown", "\\trianglelefteq", "\\triangleq", "\\trianglerighteq", "\\triangleup",
        "\\tripleprime", "\\twoheadleftarrow", "\\twoheadrightarrow", "\\unlhd", "\\unrhd", "\\upharpoonleft",
        "\\upharpoonright", "\\upuparrows", "\\vDash", "\\varUpsilon", "\\varkappa", "\\varnothing", "\\varpropto",
        "\\varpsi", "\\varsubsetneq", "\\varsubsetneqq", "\\varsubsetneqqleft", "\\varsubsetneqqright",
        "\\varsubsetneqqvert", "\\varsupsetneq", "\\varsupsetneqq", "\\varsupsetneqqleft", "\\varsupsetneqqright",
        "\\varsupsetneqqvert", "\\vartriangle", "\\vartriangleleft", "\\vartriangleright", "\\veebar", "\\vertDelta",
        "\\vertne", "\\vertnequiv", "\\vertsphericalangle", "\\zzdegree"}},
  };
}

}  // namespace

// A sign with the negation over it, or the stroke the editor puts through
// it, is the sign's character and the combining stroke in MathML and
// AsciiMath (never a "?" accent, never an enclosure a browser may not
// draw): it reads back struck through, or as the negated sign Unicode
// composes of the two. In LaTeX (every flavour) the struck sign keeps its
// class, as the editor sets it: a relation is the negated relation or TeX's
// "\not" over it, which reads back as the negated relation; a binary
// operator is the stroke over it made a binary atom again, which reads back
// as the struck template (an overlap in braces alone is an ordinary atom:
// "a \rlap{/}{+} b" lost the operator's room on both sides).
TEST(SymbolReadBack, ASignStruckThroughComesBackStruckThrough) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  const struct {
    const char* content;
    const char* back;
    const char* latex_back;
    bool binary;  // else a relation
  } cases[] = {
      // precedes or equals: no negated character, but LaTeX's \npreceq
      {"\\A(2,0){\\S(383)}", "\\A(4,0){\\S(383)}", "\\S(324)", false},
      {"\\A(2,0){\\S(343)}", "\\A(4,0){\\S(343)}", "\\T(56){\\B{\\S(343)}\\V(21)}", true},  // circled dot
      {"\\A(2,0){\\C(<)}", "\\S(318)", "\\S(318)", false},                                   // less than: U+226E
      {"\\A(2,0){\\S(187)}", "\\S(304)", "\\S(304)", false},                                 // equals: U+2260
      {"\\A(2,0){\\S(451)}", "\\S(558)", "\\S(558)", false},                                 // superset: U+2285
      // the editor's stroke through a sign
      {"\\A(4,0){\\S(383)}", "\\A(4,0){\\S(383)}", "\\S(324)", false},
      {"\\A(4,0){\\S(187)}", "\\S(304)", "\\S(304)", false},
      {"\\A(4,0){\\C(+)}", "\\A(4,0){\\S(378)}", "\\T(56){\\B{\\S(378)}\\V(21)}", true},
  };
  for (const unsigned bit : {kMathML, kAsciiMath, kLatex}) {
    for (const Format& format : Formats(bit)) {
      for (const auto& c : cases) {
        const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{\\C(a)" + c.content + "\\C(b)}}");
        std::string text, back;
        ASSERT_TRUE(format.write(qvf, &text)) << format.name << " " << c.content;
        EXPECT_TRUE(CMlWarning::GetInstance()->Entries().empty()) << format.name << " " << c.content << ": " << text;
        EXPECT_EQ(text.find('?'), std::string::npos) << format.name << " " << c.content << ": " << text;
        EXPECT_EQ(text.find("#x3F;"), std::string::npos) << format.name << " " << c.content << ": " << text;
        if (bit == kLatex) {
          // The stroke alone over a sign ("\rlap", "\diagup" and kerns) is an
          // ordinary atom: a binary sign says its class around it, a
          // relation is never written so.
          const bool overlap = text.find("\\rlap") != std::string::npos || text.find("\\diagup") != std::string::npos;
          EXPECT_EQ(text.find("\\mathbin{") != std::string::npos, c.binary) << format.name << " " << text;
          EXPECT_EQ(overlap, c.binary) << format.name << " " << text;
        }
        ASSERT_TRUE(format.read(text, &back)) << format.name << " " << text;
        EXPECT_EQ(Normal(AsDocumentQvf(back)),
                  Normal(std::string("{\\B{\\C(a)") + (bit == kLatex ? c.latex_back : c.back) + "\\C(b)}}"))
            << format.name << " " << text;
      }
    }
  }
}

// A struck sign that has a negated character of its own is written as that
// character, which shows the stroke wherever the character is drawn and
// reads back as the negated sign: writing that again gives the same text.
// A sign without one keeps the combining stroke, which reads back struck
// through; either way the second text is the first. LaTeX has no combining
// stroke: its negated relations and struck signs give the same text again
// too.
TEST(SymbolReadBack, AStruckSignWritesTheSameTextAgain) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string head = document.substr(0, document.find("\\CONTENT"));
  const struct {
    const char* content;
    bool precomposed;
  } cases[] = {
      {"\\A(4,0){\\S(451)}", true},   // superset: U+2285
      {"\\A(2,0){\\S(451)}", true},   // the same under the negation accent
      {"\\A(4,0){\\C(<)}", true},     // less than: U+226E
      {"\\A(4,0){\\S(187)}", true},   // equals: U+2260
      {"\\A(4,0){\\S(383)}", false},  // precedes or equals: no negated character
      {"\\A(2,0){\\S(343)}", false},  // circled dot
      {"\\A(4,0){\\C(+)}", false},    // plus
  };
  for (const unsigned bit : {kMathML, kAsciiMath, kLatex}) {
    for (const Format& format : Formats(bit)) {
      for (const auto& c : cases) {
        const std::string qvf = AsDocumentQvf(head + "\\CONTENT{\\B{\\C(a)" + c.content + "\\C(b)}}");
        std::string text, back, again;
        ASSERT_TRUE(format.write(qvf, &text)) << format.name << " " << c.content;
        if (bit != kLatex) {
          const bool stroke = text.find("#x338;") != std::string::npos || text.find("\xCC\xB8") != std::string::npos;
          EXPECT_EQ(stroke, !c.precomposed) << format.name << " " << c.content << ": " << text;
        }
        ASSERT_TRUE(format.read(text, &back)) << format.name << " " << text;
        ASSERT_TRUE(format.write(AsDocumentQvf(head + back.substr(back.find("\\CONTENT"))), &again))
            << format.name << " " << back;
        // (LaTeX braces a letter beside a symbol, which the negated relation
        // read back is, and not beside the struck sign.)
        auto unbraced = [bit](std::string t) {
          if (bit != kLatex) return t;
          for (const char* letter : {"{a}", "{b}"})
            for (size_t at = t.find(letter); at != std::string::npos; at = t.find(letter, at)) t.replace(at, 3, 1, letter[1]);
          t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
          return t;
        };
        EXPECT_EQ(unbraced(again), unbraced(text)) << format.name << " " << c.content;
      }
    }
  }
}

// Each symbol is written twice per format (alone, between two letters); the
// counts are what each writer can write of the 714 symbols, in round
// numbers.
TEST(SymbolReadBack, MathML) { CheckEverySymbol(kMathML, 2100); }
TEST(SymbolReadBack, LaTeX) { CheckEverySymbol(kLatex, 1700); }
TEST(SymbolReadBack, AsciiMath) { CheckEverySymbol(kAsciiMath, 1050); }
TEST(SymbolReadBack, Speech) { CheckEverySymbol(kSpeech, 1200); }
TEST(SymbolReadBack, PlainTex) { CheckEverySymbol(kPlainTex, 500); }

namespace {

// The symbol a QVF content holds between the letters a and b, as "\S(n)"
// gives it: its number, or -1 when the content is no such run.
int SymbolBetweenLetters(const std::string& normal) {
  const std::string head = "{\\B{\\C(a)\\S(", tail = ")\\C(b)}}";
  if (normal.compare(0, head.size(), head) != 0 || normal.size() < head.size() + tail.size() ||
      normal.compare(normal.size() - tail.size(), tail.size(), tail) != 0)
    return -1;
  const std::string number = normal.substr(head.size(), normal.size() - head.size() - tail.size());
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(number);
}

// The character a user can type for a symbol the palettes insert: 0 for a
// symbol without one of its own (a mark, an ASCII character, a character of
// the private-use area).
int TypedCharacter(int32_t id) {
  const int code_point = GetSymbolCodePoint(id);
  const bool private_use = code_point >= 0xE000 && code_point < 0xF900;
  if (!Insertable(ceqn_table::get_symbol(id).name) || GetSymbolMark(id) != 0 || code_point < 0x80 || private_use)
    return 0;
  return code_point;
}

}  // namespace

// Every symbol a user can insert that has a character of its own, typed into
// a LaTeX file as that character between two letters (UTF-8, as an editor
// writes it), reads as that symbol: as the file reaches the reader through
// File Open and qvtool. A character names one symbol: where the table gives
// two symbols the same character, either is that character. A character of
// the code page is the character typed, and a large operator's sign opens
// its template, as its command does; nothing reads as "?" or as letters.
TEST(SymbolReadBack, LatexTypedAsItsCharacter) {
  int typed = 0;
  for (int32_t id = 0; id < kSymbolCount; ++id) {
    const std::string name = ceqn_table::get_symbol(id).name;
    const int code_point = TypedCharacter(id);
    if (code_point == 0) continue;
    std::string utf8 = "a";
    qv::append_utf8(utf8, static_cast<char32_t>(code_point));
    utf8 += "b";
    std::string qvf, handed;
    bool plain_tex = false;
    CMlImportOptions o;
    ASSERT_TRUE(ConvertLatexToQvf(LatexTextInCodePage(utf8), &qvf, &o, &plain_tex, &handed)) << name;
    ++typed;
    const std::string got = Normal(AsDocumentQvf(qvf));
    if (const std::string item = CodePageItem(code_point); !item.empty()) {
      EXPECT_EQ(got, Normal("{\\B{\\C(a)" + item + "\\C(b)}}")) << name << " U+" << std::hex << code_point;
      continue;
    }
    const int read = SymbolBetweenLetters(got);
    if (read == id || (read >= 0 && GetSymbolCodePoint(read) == code_point && GetSymbolMark(read) == 0)) continue;
    // An operator takes the letter after it as its operand.
    bool construct = false;
    for (const ReadsAsConstruct& r : kReadsAsConstruct)
      if ((r.formats & kLatex) && name == r.symbol && r.why == kOperator) {
        std::string as = r.as;
        as.replace(as.find("{\\B{}"), 5, "{\\B{\\C(b)}");
        construct = got == Normal("{\\B{\\C(a)" + as + "}}");
      }
    EXPECT_TRUE(construct) << name << " U+" << std::hex << code_point << " reads as " << got;
  }
  EXPECT_GT(typed, 400);
}

// The same in a speech text, a file (as File Open and qvtool give it) and a
// pasted one alike: a symbol's character the code page lacks, standing
// between two words, reads as that symbol, never as "?". A large
// operator's sign is the sign alone: a speech text opens its template with
// its words.
TEST(SymbolReadBack, SpeechTypedAsItsCharacter) {
  int typed = 0;
  for (int32_t id = 0; id < kSymbolCount; ++id) {
    const std::string name = ceqn_table::get_symbol(id).name;
    const int code_point = TypedCharacter(id);
    if (code_point == 0) continue;
    if (!CodePageItem(code_point).empty()) continue;
    std::string utf8 = "a ";
    qv::append_utf8(utf8, static_cast<char32_t>(code_point));
    utf8 += " b";
    const struct {
      const char* how;
      std::string text;
      short speech_file;
    } reads[] = {{"file", SpeechTextInCodePage(utf8), 1}, {"pasted", SpeechTextFromUtf8(utf8), 0}};
    for (const auto& r : reads) {
      std::string qvf;
      CMlImportOptions o;
      o.speech_flag = r.speech_file;
      ASSERT_TRUE(ConvertSpeechToQvf(r.text, &qvf, &o)) << name << " " << r.how;
      const std::string got = Normal(AsDocumentQvf(qvf));
      const int read = SymbolBetweenLetters(got);
      EXPECT_TRUE(read == id || (read >= 0 && GetSymbolCodePoint(read) == code_point && GetSymbolMark(read) == 0))
          << name << " U+" << std::hex << code_point << " " << r.how << " reads as " << got;
    }
    ++typed;
  }
  EXPECT_GT(typed, 300);
}

// Pages written while a symbol had another character (the long arrows in
// private use, the Cyrillic letters of the double-struck k and the dotless
// j, the deprecated angle brackets) open as they did; the characters
// written now read as the same symbols.
TEST(SymbolReadBack, CharactersWrittenBeforeReadAsBefore) {
  const struct {
    const char* symbol;
    int before, now;
  } cases[] = {
      {"\\longrightarrow", 0xF577, 0x27F6}, {"\\longleftarrow", 0xF576, 0x27F5},
      {"\\longleftrightarrow", 0xF578, 0x27F7}, {"\\Longleftrightarrow", 0xF57B, 0x27FA},
      {"\\longmapsto", 0xF57D, 0x27FC}, {"\\Bbbk", 0x043A, 0x1D55C}, {"\\jmath", 0x0458, 0x0237},
      {"\\langle", 0x2329, 0x27E8}, {"\\rangle", 0x232A, 0x27E9}, {"\\nRightarrow", 0x2904, 0x21CF},
  };
  for (const auto& c : cases) {
    const std::string want = "\\S(" + std::to_string(qvtest::symbol_code(c.symbol)) + ")";
    for (const int cp : {c.before, c.now}) {
      std::string page = "<math><mi>a</mi><mo>&#x", qvf;
      char hex[16];
      std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(cp));
      page += std::string(hex) + ";</mo><mi>b</mi></math>";
      CMlImportOptions o;
      ASSERT_TRUE(ConvertMathMLToQvf(page, &qvf, &o)) << page;
      EXPECT_NE(Normal(AsDocumentQvf(qvf)).find(want), std::string::npos) << c.symbol << " " << page << " -> " << qvf;
    }
  }
}

// Symbols TeX draws apart stay apart in MathML, there and back: LaTeX read,
// written as MathML, read again and written as LaTeX gives the command
// again. The characters are those of the outside references: KaTeX, temml
// and MathJax write \phi as U+03D5 and \varphi as U+03C6, the lozenge and
// the diamond as U+25CA and U+22C4, the empty set as U+2205; MathJax marks
// \varnothing, \smallsetminus, \thicksim, \thickapprox, \shortmid,
// \shortparallel, \smallfrown and \smallsmile variant forms of the sign
// (\varpropto, which amssymb draws apart from \propto, and \smallint, the
// small integral that keeps its size where \int grows, take that form too),
// which Unicode spells as the sign and the first variation selector; the
// W3C's unicode.xml gives \vartriangle U+25B5 beside \bigtriangleup's U+25B3.
TEST(SymbolReadBack, TexsTwoDrawingsStayTwoCharactersInMathML) {
  const struct {
    const char* command;
    const char* characters;  // as the MathML writer refers to them
  } cases[] = {
      {"\\phi", "&#x3d5;"},
      {"\\varphi", "&#x3c6;"},
      {"\\lozenge", "&#x25ca;"},
      {"\\diamond", "&#x22c4;"},
      {"\\emptyset", "&#x2205;"},
      {"\\varnothing", "&#x2205;&#xfe00;"},
      {"\\propto", "&#x221d;"},
      {"\\varpropto", "&#x221d;&#xfe00;"},
      {"\\smallint", "&#x222b;&#xfe00;"},
      {"\\setminus", "&#x2216;"},
      {"\\smallsetminus", "&#x2216;&#xfe00;"},
      {"\\sim", "&#x223c;"},
      {"\\thicksim", "&#x223c;&#xfe00;"},
      {"\\approx", "&#x2248;"},
      {"\\thickapprox", "&#x2248;&#xfe00;"},
      {"\\mid", "&#x2223;"},
      {"\\shortmid", "&#x2223;&#xfe00;"},
      {"\\parallel", "&#x2225;"},
      {"\\shortparallel", "&#x2225;&#xfe00;"},
      {"\\frown", "&#x2322;"},
      {"\\smallfrown", "&#x2322;&#xfe00;"},
      {"\\smile", "&#x2323;"},
      {"\\smallsmile", "&#x2323;&#xfe00;"},
      {"\\bigtriangleup", "&#x25b3;"},
      {"\\vartriangle", "&#x25b5;"},
  };
  for (const auto& c : cases) {
    std::string qvf, mathml, back, latex, handed;
    bool plain_tex = false;
    CMlImportOptions in;
    ASSERT_TRUE(ConvertLatexToQvf(std::string("$a") + c.command + " b$", &qvf, &in, &plain_tex, &handed)) << c.command;
    CMlMathMLExportOptions out;
    ASSERT_TRUE(ConvertQvfToMathML(qvf, &mathml, &out)) << c.command;
    EXPECT_NE(mathml.find(std::string(">") + c.characters + "<"), std::string::npos) << c.command << ": " << mathml;
    ASSERT_TRUE(ConvertMathMLToQvf(mathml, &back, &in)) << c.command << ": " << mathml;
    CMlLatexExportOptions ams;
    ams.flavour = 1;
    ams.package_mask = ~kLatexMathdesign;
    ASSERT_TRUE(ConvertQvfToLatex(back, &latex, &ams)) << c.command;
    const size_t at = latex.find(c.command);
    EXPECT_TRUE(at != std::string::npos && !std::isalpha(static_cast<unsigned char>(latex[at + std::strlen(c.command)])))
        << c.command << " comes back as " << latex;
  }
}
