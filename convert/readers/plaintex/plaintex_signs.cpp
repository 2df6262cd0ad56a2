// How plain TeX sets the signs of the symbol table: the dialect writes the
// signs by their names, and most of the table's names are not plain TeX's
// (they come from the AMS fonts and other packages). A text the writer
// gives for pasting into a TeX document must set in plain TeX, and read
// back in the dialect.
#include "convert/readers/plaintex/plaintex.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "core/tables.h"

namespace {

// The names of the table that plain TeX defines as math signs, sorted.
constexpr std::string_view kPlainTexSigns[] = {
    "Delta", "Downarrow", "Gamma", "Im", "Lambda", "Leftarrow", "Leftrightarrow", "Longleftarrow",
    "Longleftrightarrow", "Longrightarrow", "Omega", "P", "Phi", "Pi", "Psi", "Re", "Rightarrow", "S", "Sigma",
    "Theta", "Uparrow", "Updownarrow", "Upsilon", "Vert", "Xi", "aleph", "alpha", "amalg", "angle", "approx", "ast",
    "asymp", "backslash", "beta", "bigcap", "bigcirc", "bigcup", "bigodot", "bigoplus", "bigotimes", "bigsqcup",
    "bigtriangledown", "bigtriangleup", "biguplus", "bigvee", "bigwedge", "bot", "bowtie", "bullet", "cap", "cdot",
    "cdots", "chi", "circ", "clubsuit", "colon", "cong", "coprod", "cup", "dag", "dagger", "dashv", "ddag",
    "ddagger", "ddots", "delta", "diamond", "diamondsuit", "div", "doteq", "downarrow", "ell", "emptyset", "epsilon",
    "equiv", "eta", "exists", "flat", "forall", "frown", "gamma", "geq", "gets", "gg", "hbar", "heartsuit",
    "hookleftarrow", "hookrightarrow", "imath", "in", "infty", "int", "iota", "jmath", "kappa", "lambda", "langle",
    "lbrace", "lceil", "ldots", "leftarrow", "leftharpoondown", "leftharpoonup", "leftrightarrow", "leq", "lfloor",
    "ll", "longleftarrow", "longleftrightarrow", "longmapsto", "longrightarrow", "mapsto", "mid", "models", "mp",
    "mu", "nabla", "natural", "ne", "nearrow", "neg", "ni", "not", "notin", "nu", "nwarrow", "odot", "oint", "omega",
    "ominus", "oplus", "oslash", "otimes", "parallel", "partial", "perp", "phi", "pi", "pm", "prec", "preceq",
    "prime", "prod", "propto", "psi", "rangle", "rbrace", "rceil", "rfloor", "rho", "rightarrow", "rightharpoondown",
    "rightharpoonup", "rightleftharpoons", "searrow", "setminus", "sharp", "sigma", "sim", "simeq", "smallint",
    "smile", "spadesuit", "sqcap", "sqcup", "sqsubseteq", "sqsupseteq", "star", "subset", "subseteq", "succ",
    "succeq", "sum", "supset", "supseteq", "surd", "swarrow", "tau", "theta", "times", "to", "top", "triangle",
    "triangleleft", "triangleright", "uparrow", "updownarrow", "uplus", "upsilon", "varepsilon", "varphi", "varpi",
    "varrho", "varsigma", "vartheta", "vdash", "vdots", "vee", "vert", "wedge", "wp", "wr", "xi", "zeta",
};

static_assert(std::is_sorted(std::begin(kPlainTexSigns), std::end(kPlainTexSigns)));

bool plain_tex_has(std::string_view name) {
  return std::binary_search(std::begin(kPlainTexSigns), std::end(kPlainTexSigns), name);
}

// Signs plain TeX sets otherwise: the Greek capitals that look like Latin
// ones (plain TeX has no names for them; they are the upright letters),
// brackets and signs the table also keeps as characters, and the multiple
// integrals as the dialect writes an integral of several signs.
struct Alias {
  std::string_view name;
  const char* text;
};
constexpr Alias kLetters[] = {
    {"Alpha", "A"}, {"Beta", "B"}, {"Chi", "X"},     {"Epsilon", "E"}, {"Eta", "H"}, {"Iota", "I"}, {"Kappa", "K"},
    {"Mu", "M"},    {"Nu", "N"},   {"Omicron", "O"}, {"Rho", "P"},     {"Tau", "T"}, {"Zeta", "Z"}, {"omicron", "o"},
};
constexpr Alias kAliases[] = {         {"lparen", "("},       {"rparen", ")"},
    {"lbracket", "["},     {"rbracket", "]"},        {"less", "<"},         {"greater", ">"},
    {"plus", "+"},         {"minus", "-"},           {"equal", "="},        {"dollar", "\\$"},     {"hdots", "\\ldots"},     {"iint", "\\int\\!\\!\\!\\int{}"},
    {"iiint", "\\int\\!\\!\\!\\int\\!\\!\\!\\int{}"},
};

// The function names plain TeX has words for, sorted.
constexpr std::string_view kPlainTexFunctions[] = {
    "Pr",  "arccos", "arcsin", "arctan", "arg",    "bmod",   "cos", "cosh", "cot", "coth", "csc", "deg",
    "det", "dim",    "exp",    "gcd",    "hom",    "inf",    "ker", "lg",   "lim", "liminf", "limsup", "ln",
    "log", "max",    "min",    "pmod",   "sec",    "sin",    "sinh", "sup", "tan", "tanh",
};
static_assert(std::is_sorted(std::begin(kPlainTexFunctions), std::end(kPlainTexFunctions)));

}  // namespace

bool plain_tex_function(const char* name) {
  return name && std::binary_search(std::begin(kPlainTexFunctions), std::end(kPlainTexFunctions), std::string_view(name));
}

char plain_tex_letter(int32_t code) {
  const char* full = ceqn_table::get_symbol(code).name;
  if (!full || full[0] != '\\') return 0;
  const std::string_view name(full + 1);
  for (const Alias& a : kLetters)
    if (a.name == name) return a.text[0];
  return 0;
}

std::string plain_tex_sign(int32_t code) {
  const char* full = ceqn_table::get_symbol(code).name;
  if (!full || full[0] != '\\') return std::string();
  const std::string_view name(full + 1);
  if (plain_tex_has(name)) return full;
  if (const char letter = plain_tex_letter(code))
    return letter >= 'A' && letter <= 'Z' ? std::string("{\\rm ") + letter + "}" : std::string(1, letter);
  for (const Alias& a : kAliases)
    if (a.name == name) return a.text;
  // A negated relation is the relation with plain TeX's negation slash,
  // which the dialect reads as that accent on the sign (the bars are
  // infix words there: no slash over them).
  if (name.size() > 1 && name[0] == 'n' && name.substr(1) != "mid" && name.substr(1) != "parallel" &&
      plain_tex_has(name.substr(1)))
    return "\\not\\" + std::string(name.substr(1));
  return std::string();
}
