// Every symbol of the symbol table, written alone and between two letters
// by each text writer that works without the equation's own data (MathML
// with numbers and with names, AMS LaTeX, MediaWiki, AsciiMath, speech, the
// plain-TeX dialect), reads back through the same format's reader as that
// symbol: a pasted text keeps its relations. A symbol the writer says it
// cannot write (with its warning) is skipped. What a format cannot tell
// apart is listed below with the reason; an entry that is no longer needed
// fails the test, so the list stays what it says.
#include <gtest/gtest.h>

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
constexpr const char* kGreekVariant =
    "the letter and its variant form: the table gives both of them the character of the letter the reader "
    "takes it as";
constexpr const char* kNoCharacter =
    "no character of its own: the name the table gives it stands for the character of the sign it is a form "
    "of";
constexpr const char* kCheckMark =
    "the caron accent's row takes MathML's name \"check\", which is the check mark";
constexpr const char* kDoubleArrow =
    "the table gives both double arrows U+21D2 and prefers the long one's row for reading it; reading it as "
    "the short one would change what the pages written so far read as";

struct ReadsAs {
  const char* symbol;
  unsigned formats;
  const char* as;  // the other symbol
  const char* why;
};
const ReadsAs kReadsAs[] = {
    {"\\Rightarrow", kMathML, "\\Longrightarrow", kDoubleArrow},
    {"\\curvearrowright", kMathML, "\\curvearrowdownright", kOneCharacter},
    {"\\curvearrowrightdown", kMathML, "\\curvearrowdownright", kOneCharacter},
    {"\\curvearrowrightup", kMathML, "\\curvearrowleft", kOneCharacter},
    {"\\emptyset", kMathML, "\\emptysetsmall", kOneCharacter},
    {"\\varnothing", kMathML, "\\emptysetsmall", kOneCharacter},
    {"\\hslash", kMathML, "\\hbar", kOneCharacter},
    {"\\notin", kMathML, "\\nin", kOneCharacter},
    {"\\ninrslash", kMathML, "\\nin", kOneCharacter},
    {"\\nin", kAsciiMath, "\\notin", kOneCharacter},
    {"\\nnirslash", kMathML, "\\nni", kOneCharacter},
    {"\\nshortmid", kMathML, "\\nmid", kOneCharacter},
    {"\\nshortparallel", kMathML, "\\nparallel", kOneCharacter},
    {"\\nbar", kMathML, "\\nmid", kOneCharacter},
    {"\\shortmid", kMathML, "\\mid", kOneCharacter},
    {"\\shortparallel", kMathML, "\\parallel", kOneCharacter},
    {"\\perp", kMathML, "\\bot", kOneCharacter},
    {"\\propto", kMathML, "\\varpropto", kOneCharacter},
    {"\\simeqq", kMathML | kLatex, "\\cong", kOneCharacter},
    {"\\smallfrown", kMathML, "\\frown", kOneCharacter},
    {"\\smile", kMathML, "\\smallsmile", kOneCharacter},
    {"\\smallint", kMathML, "\\int", kOneCharacter},
    {"\\smallsetminus", kMathML, "\\setminus", kOneCharacter},
    {"\\thickapprox", kMathML, "\\approx", kOneCharacter},
    {"\\thicksim", kMathML, "\\sim", kOneCharacter},
    {"\\triangleup", kMathML, "\\triangle", kOneCharacter},
    {"\\widetriangle", kMathML, "\\triangle", kOneCharacter},
    {"\\triangle2L", kMathML, "\\triangle", kOneCharacter},
    {"\\unlhd", kMathML, "\\trianglelefteq", kOneCharacter},
    {"\\unrhd", kMathML, "\\trianglerighteq", kOneCharacter},
    {"\\vartriangleleft", kMathML, "\\lhd", kOneCharacter},
    {"\\vartriangleright", kMathML, "\\rhd", kOneCharacter},
    {"\\vertne", kMathML | kSpeech, "\\ne", kOneCharacter},
    {"\\vertnequiv", kMathML, "\\nequiv", kOneCharacter},
    {"\\simline", kMathML, "\\simeq", kOneCharacter},
    {"\\square2", kMathML, "\\square", kOneCharacter},
    {"\\square2L", kMathML, "\\square", kOneCharacter},
    {"\\boxvoid", kMathML, "\\square", kOneCharacter},
    {"\\rectlong", kMathML | kSpeech, "\\rect", kOneCharacter},
    {"\\rectL", kMathML | kSpeech, "\\rect", kOneCharacter},
    {"\\rectlongL", kMathML | kSpeech, "\\rect", kOneCharacter},
    {"\\Diamond2L", kMathML | kSpeech, "\\Diamond2", kOneCharacter},
    {"\\parallelgramL", kMathML | kSpeech, "\\parallelgram", kOneCharacter},
    {"\\pentagonL", kMathML | kLatex | kSpeech, "\\pentagon", kOneCharacter},
    {"\\hexagonL", kLatex | kSpeech, "\\hexagon", kOneCharacter},
    {"\\trapezoidL", kMathML | kSpeech, "\\trapezoid", kOneCharacter},
    {"\\circ2L", kSpeech, "\\circ2", kOneCharacter},
    {"\\triangle2L", kSpeech, "\\triangle2", kOneCharacter},
    {"\\square2L", kSpeech, "\\square2", kOneCharacter},
    {"\\trapezoidleftL", kSpeech, "\\trapezoidleft", kOneCharacter},
    {"\\trapezoidrightL", kSpeech, "\\trapezoidleft", kOneSpelling},
    {"\\trapezoidright", kSpeech, "\\trapezoidleft", kOneSpelling},
    {"\\subsetsmall", kMathML | kLatex, "\\subset", kOneCharacter},
    {"\\supsetsmall", kMathML | kLatex, "\\supset", kOneCharacter},
    {"\\capsmall", kMathML | kLatex, "\\cap", kOneCharacter},
    {"\\cupsmall", kMathML | kLatex, "\\cup", kOneCharacter},
    {"\\insmall", kLatex | kAsciiMath, "\\in", kOneCharacter},
    {"\\nismall", kLatex, "\\ni", kOneCharacter},
    {"\\nsubsetsmall", kLatex, "\\nsubset", kOneCharacter},
    {"\\nsupsetsmall", kLatex, "\\nsupset", kOneCharacter},
    {"\\emptysetsmall", kLatex, "\\emptyset", kOneCharacter},
    {"\\emptysetsmall", kAsciiMath, "\\varnothing", kOneCharacter},
    {"\\lefttherefore", kMathML, "\\therefore", kNoCharacter},
    {"\\righttherefore", kMathML, "\\because", kNoCharacter},
    {"\\checkmark", kMathML, "\\check", kCheckMark},
    {"\\varphi", kMathML, "\\phi", kGreekVariant},
    {"\\notin", kLatex, "\\ninrslash", kOneSpelling},
    {"\\varpropto", kLatex, "\\propto", kOneSpelling},
    {"\\triangle", kLatex, "\\bigtriangleup", kOneSpelling},
    {"\\increment", kLatex, "\\Delta", kOneSpelling},
    {"\\nequivleft", kLatex, "\\nequiv", kOneSpelling},
    {"\\varsubsetneqqright", kLatex, "\\varsubsetneqq", kOneSpelling},
    {"\\varsupsetneqqright", kLatex, "\\varsupsetneqq", kOneSpelling},
    {"\\euro2", kLatex, "\\lopenbracket", kOneSpelling},
    {"\\euro2", kSpeech, "\\euro", kOneSpelling},
    {"\\euro3", kLatex | kSpeech, "\\euro", kOneSpelling},
    // AsciiMath has no long arrows: they are written as the short ones.
    {"\\Longleftrightarrow", kAsciiMath, "\\Leftrightarrow", kOneSpelling},
    {"\\Longrightarrow", kAsciiMath, "\\Rightarrow", kOneSpelling},
    {"\\longleftarrow", kAsciiMath, "\\leftarrow", kOneSpelling},
    {"\\longleftrightarrow", kAsciiMath, "\\leftrightarrow", kOneSpelling},
    {"\\longrightarrow", kAsciiMath, "\\rightarrow", kOneSpelling},
    {"\\diamond", kAsciiMath, "\\Diamond", kOneSpelling},
    {"\\hdots", kAsciiMath | kPlainTex, "\\ldots", kOneSpelling},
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
    {"\\prod", kAsciiMath | kPlainTex, "\\T(35,0){\\B{}\\L(389,1)}", kOperator},
    {"\\coprod", kPlainTex, "\\T(35,0){\\B{}\\L(145,1)}", kOperator},
    {"\\bigcap", kAsciiMath | kSpeech | kPlainTex, "\\T(35,0){\\B{}\\L(84,1)}", kOperator},
    {"\\bigcup", kAsciiMath | kSpeech | kPlainTex, "\\T(35,0){\\B{}\\L(86,1)}", kOperator},
    {"\\bigodot", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(87,1)}", kOperator},
    {"\\bigoplus", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(88,1)}", kOperator},
    {"\\bigotimes", kLatex | kPlainTex, "\\T(35,0){\\B{}\\L(89,1)}", kOperator},
    {"\\bigsqcup", kPlainTex, "\\T(35,0){\\B{}\\L(90,1)}", kOperator},
    {"\\biguplus", kPlainTex, "\\T(35,0){\\B{}\\L(94,1)}", kOperator},
    {"\\bigvee", kPlainTex, "\\T(35,0){\\B{}\\L(95,1)}", kOperator},
    {"\\bigwedge", kPlainTex, "\\T(35,0){\\B{}\\L(96,1)}", kOperator},
    {"\\int", kAsciiMath | kPlainTex, "\\T(30,0){\\B{}\\I(0,1)}", kOperator},
    {"\\smallint", kLatex, "\\T(30,0){\\B{}\\I(0,1)}", kOperator},
    {"\\iint", kPlainTex, "\\T(30,0){\\B{}\\I(0,2)}", kOperator},
    {"\\iiint", kPlainTex, "\\T(30,0){\\B{}\\I(0,3)}", kOperator},
    {"\\oint", kAsciiMath | kPlainTex, "\\T(30,0){\\B{}\\I(1,1)}", kOperator},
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
  auto latex = [](short flavour) {
    return [flavour](const std::string& qvf, std::string* text) {
      CMlLatexExportOptions o;
      o.flavour = flavour;
      o.package_mask = ~kLatexMathdesign;  // every package that goes with the others
      return ConvertQvfToLatex(qvf, text, &o);
    };
  };
  auto read_latex = [](const std::string& text, std::string* qvf) {
    CMlImportOptions o;
    bool plain_tex = false;
    std::string handed;
    return ConvertLatexToQvf(text, qvf, &o, &plain_tex, &handed) && !plain_tex;
  };
  const std::vector<Format> all = {
      {"MathML with numbers", kMathML, mathml(0), read_mathml},
      {"MathML with names", kMathML, mathml(2), read_mathml},
      {"AMS LaTeX", kLatex, latex(1), read_latex},
      {"MediaWiki", kLatex, latex(2), read_latex},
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
         return ConvertSpeechToQvf(text, qvf, &o);
       }},
      {"plain TeX", kPlainTex, QvfToPlainTex, PlainTexToQvf},
  };
  std::vector<Format> chosen;
  for (const Format& f : all)
    if (f.bit == bit) chosen.push_back(f);
  return chosen;
}

// Whether the writer said it cannot write what it was given.
bool NotWritten() {
  for (const auto& w : CMlWarning::GetInstance()->Entries())
    if (std::strstr(w.message, "not converted") || std::strstr(w.message, "not supported")) return true;
  return false;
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
  for (const Format& format : Formats(bit)) {
    for (int32_t id = 0; id < kSymbolCount; ++id) {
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
        if (!format.write(qvf, &text) || text.empty() || NotWritten()) continue;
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
}

}  // namespace

// Each symbol is written twice per format (alone, between two letters); the
// counts are what each writer can write of the 714 symbols, in round
// numbers.
TEST(SymbolReadBack, MathML) { CheckEverySymbol(kMathML, 2200); }
TEST(SymbolReadBack, LaTeX) { CheckEverySymbol(kLatex, 1700); }
TEST(SymbolReadBack, AsciiMath) { CheckEverySymbol(kAsciiMath, 290); }
TEST(SymbolReadBack, Speech) { CheckEverySymbol(kSpeech, 1400); }
TEST(SymbolReadBack, PlainTex) { CheckEverySymbol(kPlainTex, 500); }
