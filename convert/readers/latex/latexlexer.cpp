// The lexer: the three command tables and the cutting of an expression text
// into tokens.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/latex/mllatex.h"
#include "platform/codepage.h"
#include "platform/threadcache.h"
#include "platform/workmeter.h"

namespace {

struct CommandRow {
  const char* name;
  int optional_count;
  int argument_count;
  int kind;
};

// Searched first: commands followed by a TeX length.
const CommandRow kLatexSizeCommandTable[] = {
    {"\\kern", 0, 0, kLatexKern},         {"\\hskip", 0, 0, kLatexKern},    {"\\hbox to", 0, 1, kLatexHboxTo},
    {"\\raisebox", 2, 1, kLatexRaisebox}, {"\\raise", 0, 1, kLatexRaise},   {"\\lower", 0, 1, kLatexLower},
    {"\\fboxsep", 0, 0, kLatexFboxsep},
    // Spacing in math units (18 to the em).
    {"\\mkern", 0, 0, kLatexKern},
    {"\\mskip", 0, 0, kLatexKern},
    // A length given to the display around: no part of the formula.
    {"\\mathsurround", 0, 0, kLatexNoEffect},
};

// Searched second, in this order: a name always stands before any longer
// name that begins with it, and "\over" is the last row.
const CommandRow kLatexCommandTable[] = {
    {"\\frac", 0, 2, kLatexFraction},
    {"\\fbox", 0, 1, kLatexFrameBox},
    {"\\boxed", 0, 1, kLatexFrameBox},
    {"\\sqrt", 1, 1, kLatexSqrt},
    {"\\cbrt", 0, 1, kLatexCubeRoot},
    {"\\qdrt", 0, 1, kLatexFourthRoot},
    {"\\overline", 0, 1, kLatexUnderOver},
    {"\\underline", 0, 1, kLatexUnderOver},
    {"\\overbrace", 0, 1, kLatexUnderOver},
    {"\\underbrace", 0, 1, kLatexUnderOver},
    {"\\overbracket", 2, 1, kLatexUnderOver},  // [rule thickness][bracket height]
    {"\\underbracket", 2, 1, kLatexUnderOver},
    {"\\overparen", 0, 1, kLatexUnderOver},
    {"\\underparen", 0, 1, kLatexUnderOver},
    {"\\widetilde", 0, 1, kLatexUnderOver},
    {"\\widehat", 0, 1, kLatexUnderOver},
    {"\\overrightarrow", 0, 1, kLatexUnderOverArrow},
    {"\\overleftarrow", 0, 1, kLatexUnderOverArrow},
    {"\\bar", 0, 1, kLatexAccent},
    {"\\vec", 0, 1, kLatexAccent},
    {"\\tilde", 0, 1, kLatexAccent},
    {"\\dot", 0, 1, kLatexAccent},
    {"\\ddot", 0, 1, kLatexAccent},
    {"\\dddot", 0, 1, kLatexAccent},
    {"\\check", 0, 1, kLatexAccent},
    {"\\hat", 0, 1, kLatexAccent},
    {"\\breve", 0, 1, kLatexAccent},
    {"\\acute", 0, 1, kLatexAccent},
    {"\\grave", 0, 1, kLatexAccent},
    {"\\limits^", 0, 1, kLatexSuperscript},
    {"\\nolimits^", 0, 1, kLatexSuperscript},
    {"\\limits_", 0, 1, kLatexSubscript},
    {"\\nolimits_", 0, 1, kLatexSubscript},
    {"^", 0, 1, kLatexSuperscript},
    {"_", 0, 1, kLatexSubscript},
    {"\\atop", 0, 0, kLatexOver},
    {"\\oalign", 0, 1, kLatexOalign},
    {"\\stackrel", 0, 2, kLatexStackrel},
    {"\\arccos", 0, 0, kLatexFunction},
    {"\\arcsin", 0, 0, kLatexFunction},
    {"\\arctan", 0, 0, kLatexFunction},
    {"\\arg", 0, 0, kLatexFunction},
    {"\\cosh", 0, 0, kLatexFunction},
    {"\\cos", 0, 0, kLatexFunction},
    {"\\coth", 0, 0, kLatexFunction},
    {"\\cot", 0, 0, kLatexFunction},
    {"\\csc", 0, 0, kLatexFunction},
    {"\\deg", 0, 0, kLatexFunction},
    {"\\det", 0, 0, kLatexFunction},
    {"\\dim", 0, 0, kLatexFunction},
    {"\\exp", 0, 0, kLatexFunction},
    {"\\gcd", 0, 0, kLatexFunction},
    {"\\hom", 0, 0, kLatexFunction},
    {"\\inf", 0, 0, kLatexFunction},
    {"\\ker", 0, 0, kLatexFunction},
    {"\\lg", 0, 0, kLatexFunction},
    {"\\liminf", 0, 0, kLatexFunction},
    {"\\limsup", 0, 0, kLatexFunction},
    {"\\lim", 0, 0, kLatexFunction},
    {"\\ln", 0, 0, kLatexFunction},
    {"\\log", 0, 0, kLatexFunction},
    {"\\max", 0, 0, kLatexFunction},
    {"\\min", 0, 0, kLatexFunction},
    {"\\Pr", 0, 0, kLatexFunction},
    {"\\sec", 0, 0, kLatexFunction},
    {"\\sinh", 0, 0, kLatexFunction},
    {"\\sin", 0, 0, kLatexFunction},
    {"\\sup", 0, 0, kLatexFunction},
    {"\\tanh", 0, 0, kLatexFunction},
    {"\\tan", 0, 0, kLatexFunction},
    {"\\bmod", 0, 0, kLatexMod},
    {"\\pmod", 0, 1, kLatexMod},
    {"\\operatorname*", 0, 1, kLatexOperatorName},
    {"\\operatorname", 0, 1, kLatexOperatorName},
    {"\\!", 0, 0, kLatexNegativeThinSpace},
    {"\\ ", 0, 0, kLatexSpace},
    {"\\,", 0, 0, kLatexSpace},
    {"\\:", 0, 0, kLatexSpace},
    {"\\>", 0, 0, kLatexSpace},
    {"\\;", 0, 0, kLatexSpace},
    {"~", 0, 0, kLatexSpace},
    {"\\thinspace", 0, 0, kLatexSpace},
    {"\\medspace", 0, 0, kLatexSpace},
    {"\\thickspace", 0, 0, kLatexSpace},
    {"\\quad", 0, 0, kLatexSpace},
    {"\\qquad", 0, 0, kLatexSpace},
    {"\\negthinspace", 0, 0, kLatexSpace},
    {"\\negmedspace", 0, 0, kLatexSpace},
    {"\\negthickspace", 0, 0, kLatexSpace},
    {"\\hspace*", 0, 1, kLatexHspace},
    {"\\hspace", 0, 1, kLatexHspace},
    {"\\boldsymbol", 0, 1, kLatexFontStyle},
    {"\\bold", 0, 1, kLatexFontStyle},
    {"\\mbox", 0, 1, kLatexMbox},
    {"\\mathbf", 0, 1, kLatexFontStyle},
    {"\\mathit", 0, 1, kLatexFontStyle},
    {"\\mathrm", 0, 1, kLatexFontStyle},
    {"\\mathtt", 0, 1, kLatexFontStyle},
    {"\\mathsf", 0, 1, kLatexFontStyle},
    {"\\mathcal", 0, 1, kLatexFontStyle},
    {"\\mathscr", 0, 1, kLatexFontStyle},
    {"\\mathbb", 0, 1, kLatexFontStyle},
    {"\\mathfrak", 0, 1, kLatexFontStyle},
    {"\\textbf", 0, 1, kLatexFontStyle},
    {"\\textit", 0, 1, kLatexFontStyle},
    {"\\textrm", 0, 1, kLatexFontStyle},
    // "\\color" switches the colour to the end of its group, as TeX does;
    // "\\textcolor" colours its argument.
    {"\\color", 1, 1, kLatexColorCommand},
    {"\\textcolor", 1, 2, kLatexColorCommand},
    {"\\definecolor", 0, 3, kLatexDefineColor},
    {"\\phantom", 0, 1, kLatexPhantom},
    {"\\hphantom", 0, 1, kLatexPhantom},
    {"\\vphantom", 0, 1, kLatexPhantom},
    {"\\mathopen", 0, 0, kLatexMathClass},
    {"\\mathop", 0, 0, kLatexMathClass},
    {"\\mathord", 0, 0, kLatexMathClass},
    {"\\mathbin", 0, 0, kLatexMathClass},
    {"\\mathrel", 0, 0, kLatexMathClass},
    {"\\mathclose", 0, 0, kLatexMathClass},
    {"\\mathpunct", 0, 0, kLatexMathClass},
    {"\\crcr", 0, 0, kLatexCrcr},
    {"\\ooalign", 0, 1, kLatexOoalign},
    {"\\hbox", 0, 1, kLatexHbox},
    {"\\rlap", 0, 2, kLatexRlap},
    {"\\makebox", 2, 1, kLatexMakebox},
    {"\\smash", 0, 1, kLatexSmash},
    {"\\rule", 0, 2, kLatexRule},
    {"\\label", 0, 1, kLatexLabel},
    {"\\displaystyle", 0, 1, kLatexDisplaystyle},
    {"\\overleftrightarrow", 0, 1, kLatexUnderOverArrow},
    {"\\overrightharpoon", 0, 1, kLatexUnderOverArrow},
    {"\\overleftharpoon", 0, 1, kLatexUnderOverArrow},
    {"\\underrightarrow", 0, 1, kLatexUnderOverArrow},
    {"\\underleftarrow", 0, 1, kLatexUnderOverArrow},
    {"\\underleftrightarrow", 0, 1, kLatexUnderOverArrow},
    // LaTeX's text superscript: the code page's superscript digits, as
    // the writer gives them without the text companion's package.
    {"\\textsuperscript", 0, 1, kLatexText},
    {"\\text", 0, 1, kLatexText},
    // A line of text between aligned rows: its text, not its command's letters.
    {"\\intertext", 0, 1, kLatexText},
    {"\\shortintertext", 0, 1, kLatexText},
    {"\\cfrac", 0, 2, kLatexFraction},
    {"\\dfrac", 0, 2, kLatexFraction},
    {"\\tfrac", 0, 2, kLatexFraction},
    {"\\xlongleftarrow", 1, 1, kLatexLongArrow},
    {"\\xlongrightarrow", 1, 1, kLatexLongArrow},
    {"\\xlongleftrightarrow", 1, 1, kLatexLongArrow},
    {"\\overset", 0, 2, kLatexOverUnderSet},
    {"\\underset", 0, 2, kLatexOverUnderSet},
    // Two rows stacked in parentheses, and the general stacked fraction.
    {"\\binom", 0, 2, kLatexBinom},
    {"\\dbinom", 0, 2, kLatexBinom},
    {"\\tbinom", 0, 2, kLatexBinom},
    {"\\genfrac", 0, 6, kLatexBinom},
    {"\\choose", 0, 0, kLatexOver},
    {"\\brace", 0, 0, kLatexOver},
    {"\\brack", 0, 0, kLatexOver},
    {"\\substack", 0, 1, kLatexSubstack},
    {"\\xrightarrow", 1, 1, kLatexLongArrow},
    {"\\xleftarrow", 1, 1, kLatexLongArrow},
    {"\\xleftrightarrow", 1, 1, kLatexLongArrow},
    // The extensible arrows of the other shapes: their labels stacked over
    // and under the arrow.
    {"\\xLeftarrow", 1, 1, kLatexLongArrow},
    {"\\xRightarrow", 1, 1, kLatexLongArrow},
    {"\\xLeftrightarrow", 1, 1, kLatexLongArrow},
    {"\\xhookleftarrow", 1, 1, kLatexLongArrow},
    {"\\xhookrightarrow", 1, 1, kLatexLongArrow},
    {"\\xleftharpoonup", 1, 1, kLatexLongArrow},
    {"\\xleftharpoondown", 1, 1, kLatexLongArrow},
    {"\\xrightharpoonup", 1, 1, kLatexLongArrow},
    {"\\xrightharpoondown", 1, 1, kLatexLongArrow},
    {"\\xleftrightharpoons", 1, 1, kLatexLongArrow},
    {"\\xrightleftharpoons", 1, 1, kLatexLongArrow},
    {"\\xmapsto", 1, 1, kLatexLongArrow},
    {"\\xtwoheadrightarrow", 1, 1, kLatexLongArrow},
    {"\\xtwoheadleftarrow", 1, 1, kLatexLongArrow},
    // A delimiter of a stated size, the delimiter after it; "\\bigl" and
    // its twins open a pair below.
    {"\\big", 0, 0, kLatexBigDelimiter},
    {"\\Big", 0, 0, kLatexBigDelimiter},
    {"\\bigg", 0, 0, kLatexBigDelimiter},
    {"\\Bigg", 0, 0, kLatexBigDelimiter},
    {"\\bigm", 0, 0, kLatexBigDelimiter},
    {"\\Bigm", 0, 0, kLatexBigDelimiter},
    {"\\biggm", 0, 0, kLatexBigDelimiter},
    {"\\Biggm", 0, 0, kLatexBigDelimiter},
    {"\\bigr", 0, 0, kLatexBigDelimiter},
    {"\\Bigr", 0, 0, kLatexBigDelimiter},
    {"\\biggr", 0, 0, kLatexBigDelimiter},
    {"\\Biggr", 0, 0, kLatexBigDelimiter},
    {"\\middle", 0, 0, kLatexBigDelimiter},
    // Mathematics in text mode or out of it: its content.
    {"\\ensuremath", 0, 1, kLatexHbox},
    {"\\mathnormal", 0, 1, kLatexFontStyle},
    {"\\pmb", 0, 1, kLatexFontStyle},
    {"\\bm", 0, 1, kLatexFontStyle},
    {"\\textsf", 0, 1, kLatexFontStyle},
    {"\\texttt", 0, 1, kLatexFontStyle},
    {"\\textnormal", 0, 1, kLatexFontStyle},
    {"\\textup", 0, 1, kLatexFontStyle},
    {"\\textmd", 0, 1, kLatexFontStyle},
    {"\\textsl", 0, 1, kLatexFontStyle},
    {"\\emph", 0, 1, kLatexFontStyle},
    {"\\pod", 0, 1, kLatexMod},
    {"\\varliminf", 0, 0, kLatexLimitWord},
    {"\\varlimsup", 0, 0, kLatexLimitWord},
    {"\\varinjlim", 0, 0, kLatexLimitWord},
    {"\\varprojlim", 0, 0, kLatexLimitWord},
    {"\\injlim", 0, 0, kLatexLimitWord},
    {"\\projlim", 0, 0, kLatexLimitWord},
    // Hints to the line breaker and the numbering, a strut, limits without
    // scripts: nothing an equation shows.
    {"\\nobreak", 0, 0, kLatexNoEffect},
    {"\\allowbreak", 0, 0, kLatexNoEffect},
    {"\\notag", 0, 0, kLatexNoEffect},
    {"\\nonumber", 0, 0, kLatexNoEffect},
    {"\\strut", 0, 0, kLatexNoEffect},
    {"\\limits", 0, 0, kLatexNoEffect},
    {"\\nolimits", 0, 0, kLatexNoEffect},
    // A character by its code point: how a text given to the reader spells
    // a character its code page lacks, and LaTeX's own command for one.
    {"\\symbol", 0, 1, kLatexCharCode},
    // amsmath's capital accents are the accents.
    {"\\Hat", 0, 1, kLatexAccent},
    {"\\Check", 0, 1, kLatexAccent},
    {"\\Tilde", 0, 1, kLatexAccent},
    {"\\Acute", 0, 1, kLatexAccent},
    {"\\Grave", 0, 1, kLatexAccent},
    {"\\Dot", 0, 1, kLatexAccent},
    {"\\Ddot", 0, 1, kLatexAccent},
    {"\\Breve", 0, 1, kLatexAccent},
    {"\\Bar", 0, 1, kLatexAccent},
    {"\\Vec", 0, 1, kLatexAccent},
    {"\\mathring", 0, 1, kLatexAccent},
    // Old names of the alphabets, and the operator name with limits.
    {"\\frak", 0, 1, kLatexFontStyle},
    {"\\Bbb", 0, 1, kLatexFontStyle},
    {"\\operatornamewithlimits", 0, 1, kLatexOperatorName},
    {"\\mathinner", 0, 0, kLatexMathClass},
    // TeX's script characters by name.
    {"\\sp", 0, 1, kLatexSuperscript},
    {"\\sb", 0, 1, kLatexSubscript},
    {"\\displaylimits^", 0, 1, kLatexSuperscript},
    {"\\displaylimits_", 0, 1, kLatexSubscript},
    {"\\displaylimits", 0, 0, kLatexNoEffect},
    // Boxes of content: the content.
    {"\\vcenter", 0, 1, kLatexHbox},
    {"\\vbox", 0, 1, kLatexHbox},
    // Content whose placement the equation has no means for: the content,
    // and the command named.
    {"\\lefteqn", 0, 1, kLatexSmash},
    {"\\shoveleft", 0, 1, kLatexSmash},
    {"\\shoveright", 0, 1, kLatexSmash},
    {"\\ddddot", 0, 1, kLatexSmash},
    {"\\colorbox", 1, 2, kLatexColorBox},
    {"\\fcolorbox", 1, 3, kLatexColorBox},
    // Content struck through.
    {"\\cancel", 0, 1, kLatexCancel},
    {"\\bcancel", 0, 1, kLatexCancel},
    {"\\xcancel", 0, 1, kLatexCancel},
    // Equation numbers and references: their text.
    {"\\tag*", 0, 1, kLatexTag},
    {"\\tag", 0, 1, kLatexTag},
    {"\\thetag", 0, 1, kLatexTag},
    {"\\eqref", 0, 1, kLatexTag},
    // Hints and adjustments that show nothing of their own.
    {"\\relax", 0, 0, kLatexNoEffect},
    {"\\*", 0, 0, kLatexNoEffect},  // a times sign where a line breaks
    {"\\nonscript", 0, 0, kLatexNoEffect},
    {"\\omit", 0, 0, kLatexNoEffect},
    {"\\displaybreak", 1, 0, kLatexNoEffect},
    {"\\raisetag", 0, 1, kLatexLabel},
    // What the equation has no place for: named in a warning; what follows
    // it (the number after "\eqno") is read.
    {"\\uproot", 0, 1, kLatexIgnored},
    {"\\leftroot", 0, 1, kLatexIgnored},
    {"\\noalign", 0, 1, kLatexIgnored},
    {"\\eqno", 0, 0, kLatexIgnored},
    {"\\leqno", 0, 0, kLatexIgnored},
    {"\\hfill", 0, 0, kLatexIgnored},
    {"\\hfil", 0, 0, kLatexIgnored},
    {"\\mathchoice", 0, 4, kLatexMathChoice},
    {"\\skew", 0, 3, kLatexSkew},
    {"\\sideset", 0, 2, kLatexSideset},
    {"\\hdotsfor", 1, 1, kLatexHdotsfor},
    {"\\overunderset", 0, 3, kLatexOverUnderSet},
    {"\\mspace", 0, 1, kLatexMuSpace},
    // Plain TeX's matrices and lines, rows ended by "\\cr".
    {"\\matrix", 0, 1, kLatexPlainMatrix},
    {"\\pmatrix", 0, 1, kLatexPlainMatrix},
    {"\\bordermatrix", 0, 1, kLatexPlainMatrix},
    {"\\cases", 0, 1, kLatexPlainMatrix},
    {"\\displaylines", 0, 1, kLatexPlainMatrix},
    {"\\halign", 0, 1, kLatexPlainMatrix},
    // Generalised fractions: the delimiters and the rule's thickness stand
    // after the command.
    {"\\abovewithdelims", 0, 0, kLatexOver},
    {"\\atopwithdelims", 0, 0, kLatexOver},
    {"\\overwithdelims", 0, 0, kLatexOver},
    {"\\above", 0, 0, kLatexOver},
    {"\\over", 0, 0, kLatexOver},
};

// Commands that name a symbol of the character table by another name than
// the table's command: the table row's name.
struct SymbolAlias {
  const char* command;
  const char* symbol;
};
const SymbolAlias kSymbolAliases[] = {
    {"\\setminus", "setminus"},
    {"\\smallsetminus", "setminus"},
    {"\\dagger", "dagger"},
    {"\\lceil", "lceil"},
    {"\\rceil", "rceil"},
    {"\\lfloor", "lfloor"},
    {"\\rfloor", "rfloor"},
    {"\\hookrightarrow", "hookrightarrow"},
    {"\\hookleftarrow", "hookleftarrow"},
    {"\\longmapsto", "longmapsto"},
    {"\\varrho", "varrho"},
    {"\\digamma", "digamma"},
    {"\\varkappa", "varkappa"},
    {"\\amalg", "amalg"},
    {"\\pitchfork", "pitchfork"},
    {"\\thicksim", "thicksim"},
    {"\\thickapprox", "thickapprox"},
    {"\\dashrightarrow", "dashrightarrow"},
    {"\\dashleftarrow", "dashleftarrow"},
    {"\\blacktriangle", "blacktriangle"},
    {"\\blacktriangledown", "blacktriangledown"},
    {"\\blacktriangleleft", "blacktriangleleft"},
    {"\\blacktriangleright", "blacktriangleright"},
    {"\\vartriangleleft", "vartriangleleft"},
    {"\\vartriangleright", "vartriangleright"},
    {"\\trianglelefteq", "trianglelefteq"},
    {"\\trianglerighteq", "trianglerighteq"},
    {"\\doublebarwedge", "doublebarwedge"},
    {"\\diagup", "diagup"},
    {"\\diagdown", "diagdown"},
    {"\\checkmark", "checkmark"},
    {"\\Vvdash", "Vvdash"},
    {"\\varpropto", "varpropto"},
};

// Commands that are another spelling of a text the reader reads: the text
// is cut in their place.
struct TextAlias {
  const char* command;
  const char* text;
};
const TextAlias kTextAliases[] = {
    {"\\land", "\\wedge"},
    {"\\lor", "\\vee"},
    {"\\lnot", "\\neg"},
    {"\\owns", "\\ni"},
    {"\\gets", "\\leftarrow"},
    {"\\iff", "\\Longleftrightarrow"},
    {"\\implies", "\\Longrightarrow"},
    {"\\impliedby", "\\Longleftarrow"},
    {"\\dots", "\\ldots"},
    {"\\dotso", "\\ldots"},
    {"\\hdots", "\\ldots"},
    {"\\mathellipsis", "\\ldots"},
    {"\\cdotp", "\\cdot"},
    {"\\ldotp", "."},
    {"\\|", "\\Vert"},
    {"\\lvert", "\\vert"},
    {"\\rvert", "\\vert"},
    {"\\lVert", "\\Vert"},
    {"\\rVert", "\\Vert"},
    {"\\lbrace", "\\{"},
    {"\\rbrace", "\\}"},
    {"\\lbrack", "["},
    {"\\rbrack", "]"},
    {"\\doublecap", "\\Cap"},
    {"\\doublecup", "\\Cup"},
    {"\\gggtr", "\\ggg"},
    {"\\llless", "\\lll"},
    {"\\Doteq", "\\doteqdot"},
    {"\\restriction", "\\upharpoonright"},
    {"\\textbackslash", "\\backslash"},
    // Other names of signs, and signs by their characters where the
    // character table has no row for them.
    {"\\intop", "\\int"},
    {"\\ointop", "\\oint"},
    {"\\dasharrow", "\\dashrightarrow"},
    {"\\And", "\\&"},
    {"\\mathdollar", "\\$"},
    {"\\mathunderscore", "\\_"},
    {"\\mathparagraph", "\xB6"},
    {"\\mathsection", "\xA7"},
    {"\\mathsterling", "\xA3"},
    {"\\varbigtriangleup", "\\symbol{\"25B3}"},
    {"\\varbigtriangledown", "\\symbol{\"25BD}"},
    {"\\lmoustache", "\\symbol{\"23B0}"},
    {"\\rmoustache", "\\symbol{\"23B1}"},
    {"\\arrowvert", "\\symbol{\"23D0}"},
    {"\\Arrowvert", "\\symbol{\"2016}"},
    {"\\bracevert", "\\symbol{\"23AA}"},
    {"\\lgroup", "\\symbol{\"27EE}"},
    {"\\rgroup", "\\symbol{\"27EF}"},
    {"\\maltese", "\\symbol{\"2720}"},
    {"\\ulcorner", "\\symbol{\"231C}"},
    {"\\urcorner", "\\symbol{\"231D}"},
    {"\\llcorner", "\\symbol{\"231E}"},
    {"\\lrcorner", "\\symbol{\"231F}"},
    {"\\eqsim", "\\symbol{\"2242}"},
    {"\\iiiint", "\\symbol{\"2A0C}"},
    // The code page's characters.
    {"\\copyright", "\xA9"},
    {"\\yen", "\xA5"},
    {"\\circledR", "\xAE"},
    // The spaces of amsmath by their long names, and the en space.
    {"\\thinspace", "\\,"},
    {"\\medspace", "\\:"},
    {"\\thickspace", "\\;"},
    {"\\negthinspace", "\\!"},
    {"\\negmedspace", "\\mspace{-4mu}"},
    {"\\negthickspace", "\\mspace{-5mu}"},
    {"\\enspace", "\\hspace{0.5em}"},
    {"\\enskip", "\\hspace{0.5em}"},
    // A strut is a parenthesis's height without width.
    {"\\mathstrut", "\\vphantom{(}"},
    // The italic capital Greek letters of amsmath.
    {"\\varGamma", "\\mathit{\\Gamma}"},
    {"\\varDelta", "\\mathit{\\Delta}"},
    {"\\varTheta", "\\mathit{\\Theta}"},
    {"\\varLambda", "\\mathit{\\Lambda}"},
    {"\\varXi", "\\mathit{\\Xi}"},
    {"\\varPi", "\\mathit{\\Pi}"},
    {"\\varSigma", "\\mathit{\\Sigma}"},
    {"\\varUpsilon", "\\mathit{\\Upsilon}"},
    {"\\varPhi", "\\mathit{\\Phi}"},
    {"\\varPsi", "\\mathit{\\Psi}"},
    {"\\varOmega", "\\mathit{\\Omega}"},
};

struct PairRow {
  const char* open;
  const char* close;
  int kind;
};

// Searched third: constructs with an opening and a closing word.
const PairRow kLatexPairTable[] = {
    {"\\left", "\\right", kLatexFencePair},
    {"\\bigl", "\\bigr", kLatexFencePair},
    {"\\Bigl", "\\Bigr", kLatexFencePair},
    {"\\biggl", "\\biggr", kLatexFencePair},
    {"\\Biggl", "\\Biggr", kLatexFencePair},
    {"\\begin{array}", "\\end{array}", kLatexArray},
    {"\\begin{verbatim*}", "\\end{verbatim*}", kLatexVerbatim},
    {"\\begin{verbatim}", "\\end{verbatim}", kLatexVerbatim},
    {"\\verb*|", "|", kLatexVerbatim},
    {"\\verb|", "|", kLatexVerbatim},
    {"\\buildrel", "\\over", kLatexBuildrel},
    {"\\begin{gathered}", "\\end{gathered}", kLatexAligned},
    {"\\begin{aligned}", "\\end{aligned}", kLatexAligned},
    {"\\begin{align}", "\\end{align}", kLatexAlign},
    {"\\begin{cases}", "\\end{cases}", kLatexMatrix},
    {"\\begin{pmatrix}", "\\end{pmatrix}", kLatexMatrix},
    {"\\begin{bmatrix}", "\\end{bmatrix}", kLatexMatrix},
    {"\\begin{Bmatrix}", "\\end{Bmatrix}", kLatexMatrix},
    {"\\begin{vmatrix}", "\\end{vmatrix}", kLatexMatrix},
    {"\\begin{Vmatrix}", "\\end{Vmatrix}", kLatexMatrix},
    {"\\begin{matrix}", "\\end{matrix}", kLatexMatrix},
    // The display environments of amsmath and LaTeX read as the layout they
    // set: a starred form as its unstarred one, the aligned forms as align,
    // the centred and the long lines as gathered lines, a numbered equation
    // as its formula, a small matrix as a matrix.
    {"\\begin{align*}", "\\end{align*}", kLatexAlign},
    {"\\begin{flalign}", "\\end{flalign}", kLatexAlign},
    {"\\begin{flalign*}", "\\end{flalign*}", kLatexAlign},
    {"\\begin{alignat}", "\\end{alignat}", kLatexAlign},
    {"\\begin{alignat*}", "\\end{alignat*}", kLatexAlign},
    {"\\begin{eqnarray}", "\\end{eqnarray}", kLatexAlign},
    {"\\begin{eqnarray*}", "\\end{eqnarray*}", kLatexAlign},
    {"\\begin{split}", "\\end{split}", kLatexAlign},
    {"\\begin{gather}", "\\end{gather}", kLatexAligned},
    {"\\begin{gather*}", "\\end{gather*}", kLatexAligned},
    {"\\begin{multline}", "\\end{multline}", kLatexAligned},
    {"\\begin{multline*}", "\\end{multline*}", kLatexAligned},
    {"\\begin{equation}", "\\end{equation}", kLatexEquation},
    {"\\begin{equation*}", "\\end{equation*}", kLatexEquation},
    {"\\begin{smallmatrix}", "\\end{smallmatrix}", kLatexMatrix},
    // mathtools' cases in display style and with the brace on the right.
    {"\\begin{dcases}", "\\end{dcases}", kLatexMatrix},
    {"\\begin{rcases}", "\\end{rcases}", kLatexMatrix},
    {"\\begin{drcases}", "\\end{drcases}", kLatexMatrix},
    {"\\begin{alignedat}", "\\end{alignedat}", kLatexAligned},
    {"\\begin{subarray}", "\\end{subarray}", kLatexSubstack},
    {"\\begin{CD}", "\\end{CD}", kLatexCommutativeDiagram},
    {"\\begin{xalignat}", "\\end{xalignat}", kLatexAlign},
    {"\\begin{xalignat*}", "\\end{xalignat*}", kLatexAlign},
    {"\\begin{xxalignat}", "\\end{xxalignat}", kLatexAlign},
    // A group of numbered equations: its content.
    {"\\begin{subequations}", "\\end{subequations}", kLatexEquation},
    {"\\root", "\\of", kLatexRootOf},
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether an odd run of backslashes stands right before `at`: the
// character there is escaped ("\%"), not after a line break ("\\%").
bool after_odd_backslashes(std::string_view text, size_t at) {
  size_t n = 0;
  while (n < at && text[at - n - 1] == '\\') ++n;
  return n % 2 == 1;
}

// A word stands at `at` in the text. A word that ends in a letter stands
// there only when no letter follows: "\right" is not found in "\rightarrow",
// nor "\over" in "\overline".
bool word_at(std::string_view text, size_t at, const char* word, size_t len) {
  if (text.compare(at, len, word, len) != 0) return false;
  if (!is_letter(word[len - 1])) return true;
  return at + len >= text.size() || !is_letter(text[at + len]);
}
bool word_at(std::string_view text, size_t at, const std::string& word) {
  return word_at(text, at, word.data(), word.size());
}

// The superscript and subscript characters (Unicode's <super> and <sub>
// forms of a letter, digit or sign), by code point: what each is a script
// of. Made from Unicode's decompositions (the minus signs decompose to the
// minus sign, which a formula types as "-").
struct ScriptCharacter {
  char32_t code_point;
  bool superscript;
  const char* base;
};
const ScriptCharacter kScriptCharacters[] = {
    {0x00B2, true, "2"},
    {0x00B3, true, "3"},
    {0x00B9, true, "1"},
    {0x02B0, true, "h"},
    {0x02B2, true, "j"},
    {0x02B3, true, "r"},
    {0x02B7, true, "w"},
    {0x02B8, true, "y"},
    {0x02E1, true, "l"},
    {0x02E2, true, "s"},
    {0x02E3, true, "x"},
    {0x1D2C, true, "A"},
    {0x1D2E, true, "B"},
    {0x1D30, true, "D"},
    {0x1D31, true, "E"},
    {0x1D33, true, "G"},
    {0x1D34, true, "H"},
    {0x1D35, true, "I"},
    {0x1D36, true, "J"},
    {0x1D37, true, "K"},
    {0x1D38, true, "L"},
    {0x1D39, true, "M"},
    {0x1D3A, true, "N"},
    {0x1D3C, true, "O"},
    {0x1D3E, true, "P"},
    {0x1D3F, true, "R"},
    {0x1D40, true, "T"},
    {0x1D41, true, "U"},
    {0x1D42, true, "W"},
    {0x1D43, true, "a"},
    {0x1D47, true, "b"},
    {0x1D48, true, "d"},
    {0x1D49, true, "e"},
    {0x1D4D, true, "g"},
    {0x1D4F, true, "k"},
    {0x1D50, true, "m"},
    {0x1D52, true, "o"},
    {0x1D56, true, "p"},
    {0x1D57, true, "t"},
    {0x1D58, true, "u"},
    {0x1D5B, true, "v"},
    {0x1D5D, true, "\\beta"},
    {0x1D5E, true, "\\gamma"},
    {0x1D5F, true, "\\delta"},
    {0x1D60, true, "\\phi"},
    {0x1D61, true, "\\chi"},
    {0x1D62, false, "i"},
    {0x1D63, false, "r"},
    {0x1D64, false, "u"},
    {0x1D65, false, "v"},
    {0x1D66, false, "\\beta"},
    {0x1D67, false, "\\gamma"},
    {0x1D68, false, "\\rho"},
    {0x1D69, false, "\\phi"},
    {0x1D6A, false, "\\chi"},
    {0x1D9C, true, "c"},
    {0x1DA0, true, "f"},
    {0x1DBB, true, "z"},
    {0x1DBF, true, "\\theta"},
    {0x2070, true, "0"},
    {0x2071, true, "i"},
    {0x2074, true, "4"},
    {0x2075, true, "5"},
    {0x2076, true, "6"},
    {0x2077, true, "7"},
    {0x2078, true, "8"},
    {0x2079, true, "9"},
    {0x207A, true, "+"},
    {0x207B, true, "-"},
    {0x207C, true, "="},
    {0x207D, true, "("},
    {0x207E, true, ")"},
    {0x207F, true, "n"},
    {0x2080, false, "0"},
    {0x2081, false, "1"},
    {0x2082, false, "2"},
    {0x2083, false, "3"},
    {0x2084, false, "4"},
    {0x2085, false, "5"},
    {0x2086, false, "6"},
    {0x2087, false, "7"},
    {0x2088, false, "8"},
    {0x2089, false, "9"},
    {0x208A, false, "+"},
    {0x208B, false, "-"},
    {0x208C, false, "="},
    {0x208D, false, "("},
    {0x208E, false, ")"},
    {0x2090, false, "a"},
    {0x2091, false, "e"},
    {0x2092, false, "o"},
    {0x2093, false, "x"},
    {0x2095, false, "h"},
    {0x2096, false, "k"},
    {0x2097, false, "l"},
    {0x2098, false, "m"},
    {0x2099, false, "n"},
    {0x209A, false, "p"},
    {0x209B, false, "s"},
    {0x209C, false, "t"},
    {0x2C7C, false, "j"},
    {0x2C7D, true, "V"},
    {0xA7F2, true, "C"},
    {0xA7F3, true, "F"},
    {0xA7F4, true, "Q"},
};

const ScriptCharacter* script_character(long code_point) {
  for (const ScriptCharacter& c : kScriptCharacters)
    if (c.code_point == static_cast<char32_t>(code_point)) return &c;
  return nullptr;
}

// The script character that stands at `p`, a character of the code page or
// one spelled "\\symbol{...}" (as a text's characters beyond the code page
// are given to the reader), and in *end where it ends; null where none does.
const ScriptCharacter* script_character_at(std::string_view text, size_t p, size_t* end) {
  if (p >= text.size()) return nullptr;
  const auto c = static_cast<unsigned char>(text[p]);
  if (c >= 0x80) {
    // Of the Western page, the three superscript digits.
    if (qv::active_code_page() == 1252 && c != 0xB2 && c != 0xB3 && c != 0xB9) return nullptr;
    if (MlCharLength(text, p) != 1) return nullptr;
    const std::u16string wide = qv::narrow_to_utf16(text.substr(p, 1));
    const ScriptCharacter* s = wide.size() == 1 ? script_character(wide[0]) : nullptr;
    if (s) *end = p + 1;
    return s;
  }
  constexpr std::string_view kSymbol = "\\symbol";
  if (c != '\\' || text.compare(p, kSymbol.size(), kSymbol) != 0) return nullptr;
  size_t q = p + kSymbol.size();
  while (q < text.size() && text[q] == ' ') ++q;
  if (q >= text.size() || text[q] != '{') return nullptr;
  const size_t close = text.find('}', q);
  if (close == std::string_view::npos) return nullptr;
  const long code = GetLatexCharCode(text.substr(q, close + 1 - q));
  const ScriptCharacter* s = code < 0 ? nullptr : script_character(code);
  if (s) *end = close + 1;
  return s;
}

void skip_spaces(std::string_view text, size_t& q) {
  while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
}

// Whether the keyword stands at `q`, in any case, as TeX matches one.
bool keyword_at(std::string_view text, size_t q, std::string_view word) {
  if (text.size() - std::min(q, text.size()) < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((text[q + i] | 0x20) != word[i]) return false;
  return true;
}

// A length as TeX reads one: signs (blanks between them; each "-" turns
// it), a decimal number whose decimal sign is "." or ",", blanks, "true"
// (the same size here: there is no magnification), and a unit, in any
// case. `number` gets the signed number with "." as its decimal sign ("" when
// there is no digit nor decimal sign), `unit` the unit in small letters; true
// when both read. `q` moves past what read: the number alone when no unit
// follows it.
bool read_tex_dimension(std::string_view text, size_t& q, std::string* number, std::string* unit) {
  bool negative = false;
  while (q < text.size() && (text[q] == '+' || text[q] == '-' || text[q] == ' ' || text[q] == '\t')) {
    if (text[q] == '-') negative = !negative;
    ++q;
  }
  number->clear();
  unit->clear();
  if (negative) *number = "-";
  bool digits = false, point = false;
  for (; q < text.size(); ++q) {
    const char c = text[q];
    if (c >= '0' && c <= '9') {
      *number += c;
      digits = true;
    } else if ((c == '.' || c == ',') && !point) {
      *number += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits && !point) {
    number->clear();
    return false;
  }
  size_t u = q;
  skip_spaces(text, u);
  if (keyword_at(text, u, "true")) {
    u += 4;
    skip_spaces(text, u);
  }
  static constexpr std::string_view kUnits[] = {"em", "ex", "pt", "in", "mm", "cm", "pc", "mu", "sp",
                                                "bp", "dd", "cc", "nd", "nc", "px"};
  for (std::string_view name : kUnits)
    if (keyword_at(text, u, name)) {
      *unit = name;
      q = u + name.size();
      return true;
    }
  return false;
}

// Moves past the stretch and shrink of glue ("plus 1fil minus 2pt"), which a
// space of fixed width has no use for.
void skip_glue_parts(std::string_view text, size_t& pos) {
  for (std::string_view word : {std::string_view("plus"), std::string_view("minus")}) {
    size_t q = pos;
    skip_spaces(text, q);
    if (!keyword_at(text, q, word)) continue;
    q += word.size();
    std::string number, unit;
    if (read_tex_dimension(text, q, &number, &unit)) {
      pos = q;
      continue;
    }
    if (number.empty()) return;
    // Infinite stretch: "fil", "fill", "filll".
    size_t u = q;
    skip_spaces(text, u);
    if (!keyword_at(text, u, "fil")) return;
    u += 3;
    while (u < text.size() && (text[u] | 0x20) == 'l') ++u;
    pos = u;
  }
}

// Moves past a number as TeX reads one after a primitive: blanks, an
// optional "=", then a hexadecimal ("\"3D"), octal ("'75"), character
// ("`a", "`\\a") or decimal number.
void SkipTexNumber(std::string_view text, size_t& pos) {
  size_t q = pos;
  while (q < text.size() && text[q] == ' ') ++q;
  if (q < text.size() && text[q] == '=') ++q;
  while (q < text.size() && text[q] == ' ') ++q;
  if (q >= text.size()) {
    pos = q;
    return;
  }
  if (text[q] == '`') {
    ++q;
    if (q < text.size() && text[q] == '\\') ++q;
    if (q < text.size()) ++q;
  } else {
    const char kind = text[q];
    auto digit = [kind](char d) {
      if (kind == '"') return (d >= '0' && d <= '9') || (d >= 'A' && d <= 'F');
      if (kind == '\'') return d >= '0' && d <= '7';
      return d >= '0' && d <= '9';
    };
    if (kind == '"' || kind == '\'') ++q;
    while (q < text.size() && digit(text[q])) ++q;
  }
  pos = q;
}

// Moves past a rule's dimensions ("width 1pt height 2pt depth 0pt", in any
// order, each optional).
void SkipRuleDimensions(std::string_view text, size_t& pos) {
  for (;;) {
    size_t q = pos;
    while (q < text.size() && text[q] == ' ') ++q;
    size_t word = q;
    while (word < text.size() && is_letter(text[word])) ++word;
    const std::string_view w = text.substr(q, word - q);
    if (w != "width" && w != "height" && w != "depth") return;
    q = word;
    while (q < text.size() && text[q] == ' ') ++q;
    if (q < text.size() && (text[q] == '-' || text[q] == '+')) ++q;
    while (q < text.size() && (is_digit(text[q]) || text[q] == '.' || text[q] == ',')) ++q;
    while (q < text.size() && text[q] == ' ') ++q;
    size_t unit = q;
    while (unit < text.size() && is_letter(text[unit]) && unit - q < 2) ++unit;
    pos = unit;
  }
}

// The key of a command name at `p`: a backslash with the run of letters
// after it ("\\frac"), or with the one byte after it when no letter follows
// ("\\,"); the byte alone for any other name ("^"). A name of any table can
// stand at a place only where its key is the key of the text there: a name
// that ends in a letter stands only where no letter follows, and one that
// goes on past its letters ("\\hbox to", "\\limits^") goes on with the byte
// that ends the text's run of letters too.
std::string_view key_at(const char* s, size_t size, size_t p) {
  size_t q = p + 1;
  if (s[p] == '\\' && q < size) {
    if (is_letter(s[q])) {
      while (q < size && is_letter(s[q])) ++q;
    } else {
      ++q;
    }
  }
  return std::string_view(s + p, q - p);
}

// The rows of the four tables under one key, each list in table order, so
// that a look-up tries only the rows that can match and still takes the
// first matching row of its table.
struct Candidates {
  struct Symbol {
    const char* name;
    size_t length;
    int row;  // of the character table
  };
  std::vector<Symbol> symbols;  // the character table's commands
  std::vector<std::pair<int, size_t>> sizes, commands, pairs;  // row, length of its name
  bool limits_word = false;  // "\\limits" or "\\nolimits"
  const char* alias = nullptr;  // the text a command of kTextAliases stands for
};

class CommandIndex {
 public:
  CommandIndex() {
    for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) {
      const char* cmd = qvml_data::kSymbolTable[i].latex;
      if (!cmd || cmd[0] != '\\' || cmd[1] == '\0') continue;
      const size_t len = std::strlen(cmd);
      At(key_at(cmd, len, 0)).symbols.push_back({cmd, len, i});
    }
    auto add_rows = [this](const auto& table, auto name, auto list) {
      for (size_t i = 0; i < std::size(table); ++i) {
        const char* n = table[i].*name;
        const size_t len = std::strlen(n);
        (At(key_at(n, len, 0)).*list).push_back({static_cast<int>(i), len});
      }
    };
    add_rows(kLatexSizeCommandTable, &CommandRow::name, &Candidates::sizes);
    add_rows(kLatexCommandTable, &CommandRow::name, &Candidates::commands);
    add_rows(kLatexPairTable, &PairRow::open, &Candidates::pairs);
    for (const SymbolAlias& a : kSymbolAliases) {
      const size_t len = std::strlen(a.command);
      for (int i = 0; i < qvml_data::kSymbolTableSize; ++i)
        if (std::strcmp(qvml_data::kSymbolTable[i].name, a.symbol) == 0) {
          At(key_at(a.command, len, 0)).symbols.push_back({a.command, len, i});
          break;
        }
    }
    for (const TextAlias& a : kTextAliases) At(key_at(a.command, std::strlen(a.command), 0)).alias = a.text;
    At("\\limits").limits_word = true;
    At("\\nolimits").limits_word = true;
    At("\\displaylimits").limits_word = true;
  }

  // The rows under the key of the text at `p`; null when no table has one.
  // The key's length goes to *key_length.
  const Candidates* Find(std::string_view text, size_t p, size_t* key_length) const {
    const std::string_view key = key_at(text.data(), text.size(), p);
    *key_length = key.size();
    for (size_t h = hash(key) & kMask;; h = (h + 1) & kMask) {
      const Slot& s = slots_[h];
      if (s.index < 0) return nullptr;
      if (s.key == key) return &lists_[s.index];
    }
  }

 private:
  static constexpr size_t kSlots = 4096;  // a power of two, well above the keys
  static constexpr size_t kMask = kSlots - 1;
  struct Slot {
    std::string_view key;
    int index = -1;
  };
  static size_t hash(std::string_view key) {
    uint32_t h = 2166136261u;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
  }
  Candidates& At(std::string_view key) {
    size_t h = hash(key) & kMask;
    for (; slots_[h].index >= 0; h = (h + 1) & kMask)
      if (slots_[h].key == key) return lists_[slots_[h].index];
    if (lists_.size() >= kSlots / 2) throw std::length_error("the command index is full");
    slots_[h] = {key, static_cast<int>(lists_.size())};
    return lists_.emplace_back();
  }
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
  std::vector<Candidates> lists_;
};

const CommandIndex& command_index() {
  static const CommandIndex index;
  return index;
}

const std::vector<std::pair<int, size_t>> kNoRows;

// The piece of the text from `begin` to `end` without the blanks and
// control characters at either end.
std::string_view trimmed(std::string_view text, size_t begin, size_t end) {
  const size_t length = end - begin;
  while (begin < end && MlIsBlankOrControl(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && MlIsBlankOrControl(static_cast<unsigned char>(text[end - 1]))) --end;
  qv::CountWork(length - (end - begin));
  return text.substr(begin, end - begin);
}

// Whether the brace at `i` counts as one: not after one backslash (after
// two it counts again).
bool brace_counts(std::string_view s, size_t i) { return i == 0 || s[i - 1] != '\\' || (i >= 2 && s[i - 2] == '\\'); }

// A group at least this long is found in the index; a shorter one is
// walked to its end.
constexpr size_t kIndexedGroup = size_t{1} << 14;

thread_local LatexBraceIndex* t_active_brace_index = nullptr;

}  // namespace

LatexBraceIndex::LatexBraceIndex(std::string_view text) : text_(text), saved_(t_active_brace_index) {
  t_active_brace_index = this;
}

LatexBraceIndex::~LatexBraceIndex() { t_active_brace_index = saved_; }

LatexBraceIndex* LatexBraceIndex::Active() { return t_active_brace_index; }

void LatexBraceIndex::Build() {
  built_ = true;
  const size_t n = text_.size();
  if (n >= UINT32_MAX) {
    usable_ = false;
    return;
  }
  const char* s = text_.data();
  auto next = [s, n](size_t i, char c) {
    if (i >= n) return n;
    const void* at = std::memchr(s + i, c, n - i);
    const size_t found = at ? static_cast<size_t>(static_cast<const char*>(at) - s) : n;
    qv::CountWork(found - i);
    return found;
  };
  // The open groups; a text read at all nests at most as deep as reading
  // goes, but the stack stays bounded whatever the text.
  constexpr size_t kMostOpen = size_t{1} << 16;
  std::vector<uint32_t> open_at;
  size_t open = next(0, '{'), close = next(0, '}');
  while (open < n || close < n) {
    if (open < close) {
      if (brace_counts(text_, open)) {
        if (open_at.size() >= kMostOpen) {
          usable_ = false;
          long_.clear();
          return;
        }
        open_at.push_back(static_cast<uint32_t>(open));
      }
      open = next(open + 1, '{');
    } else {
      if (brace_counts(text_, close) && !open_at.empty()) {
        const uint32_t o = open_at.back();
        open_at.pop_back();
        if (close - o >= kIndexedGroup) long_.emplace_back(o, static_cast<uint32_t>(close));
      }
      close = next(close + 1, '}');
    }
  }
  for (const uint32_t o : open_at)
    if (n - o >= kIndexedGroup) long_.emplace_back(o, static_cast<uint32_t>(n));
  std::sort(long_.begin(), long_.end());
}

bool LatexBraceIndex::Covers(std::string_view piece) const {
  const uintptr_t base = reinterpret_cast<uintptr_t>(text_.data()), at = reinterpret_cast<uintptr_t>(piece.data());
  return at >= base && at - base <= text_.size() && piece.size() <= text_.size() - (at - base);
}

bool LatexBraceIndex::GroupEnd(std::string_view piece, size_t from, size_t* end) {
  if (from == 0 || from > piece.size() || piece.size() - from < kIndexedGroup || !usable_ || !Covers(piece))
    return false;
  const char* base = text_.data();
  const size_t offset = static_cast<size_t>(piece.data() - base);
  const size_t brace = offset + from - 1;
  if (text_[brace] != '{' || !brace_counts(text_, brace)) return false;
  if (!built_) Build();
  if (!usable_) return false;
  auto it = std::lower_bound(long_.begin(), long_.end(), std::make_pair(static_cast<uint32_t>(brace), uint32_t{0}));
  if (it == long_.end() || it->first != brace) return false;
  // Past the piece's end, the group runs to it.
  *end = it->second >= offset + piece.size() ? piece.size() : it->second - offset;
  return true;
}

namespace {
// Where the square-bracket group whose content starts at `begin` ends, found
// by walking the text up to `limit`: its closing bracket, or `limit`. A
// bracket after one backslash is a character, after two it counts again;
// brackets inside braces are the braces' own, as TeX reads an optional
// argument ("\\sqrt[{\\left\\{x\\right[}]{y}"). `inner(open, close)` is told
// of each bracket group closed inside it.
template <class Inner>
size_t square_group_end(std::string_view text, size_t begin, size_t limit, Inner&& inner) {
  auto counts = [&text](size_t i) { return i == 0 || text[i - 1] != '\\' || (i >= 2 && text[i - 2] == '\\'); };
  // The brackets open inside the group, at most as many as are kept.
  constexpr size_t kMostKept = size_t{1} << 16;
  std::vector<size_t> open;
  size_t depth = 0;
  int braces = 0;
  size_t p = begin;
  for (; p < limit; ++p) {
    const char c = text[p];
    if ((c == '{' || c == '}') && counts(p)) {
      braces += c == '{' ? 1 : braces > 0 ? -1 : 0;
      continue;
    }
    if (braces > 0) continue;
    if (c == '[' && counts(p)) {
      if (depth++ < kMostKept) open.push_back(p);
    } else if (c == ']' && counts(p)) {
      if (depth == 0) break;
      if (depth-- <= kMostKept) {
        inner(open.back(), p);
        open.pop_back();
      }
    }
  }
  qv::CountWork(p - begin);
  return p;
}

constexpr uint32_t kNoPairEnd = UINT32_MAX;

// Whether a word is a command word: a backslash and no other, so that two
// such words never overlap and a piece cut between words reads each word
// as the whole text does.
bool command_word(const std::string& word) {
  return word.size() > 1 && word[0] == '\\' && word.find('\\', 1) == std::string::npos;
}
}  // namespace

LatexBraceIndex::Pairs* LatexBraceIndex::BuildPairs(const std::string& open, const std::string& close) {
  Pairs& pairs = pairs_.emplace_back();
  pairs.open = open;
  pairs.close = close;
  const size_t n = text_.size();
  const char* s = text_.data();
  // Each backslash that starts one of the words, as walking finds them: a
  // closing word wins where both stand.
  std::vector<bool> closing;
  for (size_t i = 0; i < n;) {
    const void* at = std::memchr(s + i, '\\', n - i);
    const size_t found = at ? static_cast<size_t>(static_cast<const char*>(at) - s) : n;
    qv::CountWork(found - i);
    if (found >= n) break;
    const bool c = word_at(text_, found, close);
    if (c || word_at(text_, found, open)) {
      pairs.at.push_back(static_cast<uint32_t>(found));
      closing.push_back(c);
    }
    i = found + 1;
  }
  // The closing word of each opening word, then, from the back, the word
  // that ends a construct whose content starts before word k: word k when
  // it closes, else the one that ends the content after word k's pair.
  const size_t words = pairs.at.size();
  std::vector<uint32_t> partner(words, kNoPairEnd), open_words;
  for (size_t k = 0; k < words; ++k) {
    if (!closing[k]) {
      open_words.push_back(static_cast<uint32_t>(k));
    } else if (!open_words.empty()) {
      partner[open_words.back()] = static_cast<uint32_t>(k);
      open_words.pop_back();
    }
  }
  pairs.end.assign(words, kNoPairEnd);
  for (size_t k = words; k-- > 0;) {
    if (closing[k]) pairs.end[k] = static_cast<uint32_t>(k);
    else if (partner[k] != kNoPairEnd && partner[k] + 1 < words) pairs.end[k] = pairs.end[partner[k] + 1];
  }
  return &pairs;
}

bool LatexBraceIndex::PairEnd(std::string_view piece, const std::string& open, const std::string& close, size_t from,
                              size_t* end) {
  if (from > piece.size() || piece.size() - from < kIndexedGroup || text_.size() >= UINT32_MAX ||
      !command_word(open) || !command_word(close) || !Covers(piece))
    return false;
  Pairs* pairs = nullptr;
  for (Pairs& p : pairs_)
    if (p.open == open && p.close == close) pairs = &p;
  if (!pairs) pairs = BuildPairs(open, close);
  const size_t offset = static_cast<size_t>(piece.data() - text_.data());
  const size_t piece_end = offset + piece.size();
  const auto first = std::lower_bound(pairs->at.begin(), pairs->at.end(), static_cast<uint32_t>(offset + from));
  const size_t k = static_cast<size_t>(first - pairs->at.begin());
  const uint32_t m = k < pairs->at.size() ? pairs->end[k] : kNoPairEnd;
  if (m != kNoPairEnd && pairs->at[m] + close.size() <= piece_end) {
    // Every word before it lies whole in the piece, the letter after it
    // too: the piece reads them as the text does.
    *end = pairs->at[m] - offset;
    return true;
  }
  // None within the piece, unless the piece ends in a closing word that
  // the text continues with letters ("\right" of "\rightarrow"): only
  // walking the piece tells that one.
  const size_t last = piece.size() >= close.size() ? piece.size() - close.size() : std::string_view::npos;
  if (last != std::string_view::npos && last >= from && word_at(piece, last, close) &&
      !word_at(text_, offset + last, close))
    return false;
  *end = std::string_view::npos;
  return true;
}

bool LatexBraceIndex::SquareGroupEnd(std::string_view piece, size_t from, size_t* end) {
  if (from == 0 || from > piece.size() || piece.size() - from < kIndexedGroup || text_.size() >= UINT32_MAX ||
      !Covers(piece))
    return false;
  const size_t offset = static_cast<size_t>(piece.data() - text_.data());
  const size_t piece_end = offset + piece.size();
  const size_t bracket = offset + from - 1;
  if (text_[bracket] != '[') return false;
  if (const auto kept = square_ends_.find(static_cast<uint32_t>(bracket)); kept != square_ends_.end()) {
    *end = std::min<size_t>(kept->second, piece_end) - offset;
    return true;
  }
  // Walked in the text up to the piece's end (a group that runs past it
  // ends there): inside the piece, the piece reads every bracket and brace
  // as the text does.
  const size_t at = square_group_end(text_, bracket + 1, piece_end, [this](size_t open, size_t close) {
    square_ends_.emplace(static_cast<uint32_t>(open), static_cast<uint32_t>(close));
  });
  if (at < piece_end) square_ends_.emplace(static_cast<uint32_t>(bracket), static_cast<uint32_t>(at));
  *end = at - offset;
  return true;
}

namespace {

// Where the braced group whose content starts at `from` ends: its closing// Where the braced group whose content starts at `from` ends: its closing
// brace, or the end of the text when it is left open. A brace after one
// backslash is a character; after two it counts again. The braces are found
// by memchr, which passes over long runs without them many times faster than
// a loop over each character: a group nested in groups is cut again at every
// level of its nesting.
size_t brace_group_end(std::string_view text, size_t from) {
  size_t found = 0;
  if (LatexBraceIndex* index = LatexBraceIndex::Active(); index && index->GroupEnd(text, from, &found)) return found;
  const char* s = text.data();
  const size_t n = text.size();
  auto next = [s, n](size_t i, char c) {
    if (i >= n) return n;
    const void* at = std::memchr(s + i, c, n - i);
    const size_t found = at ? static_cast<size_t>(static_cast<const char*>(at) - s) : n;
    qv::CountWork(found - i);
    return found;
  };
  auto counts = [s](size_t i) { return i == 0 || s[i - 1] != '\\' || (i >= 2 && s[i - 2] == '\\'); };
  size_t open = next(from, '{'), close = next(from, '}');
  int depth = 0;
  while (close < n) {
    if (open < close) {
      if (counts(open)) ++depth;
      open = next(open + 1, '{');
    } else {
      if (counts(close)) {
        if (depth == 0) return close;
        --depth;
      }
      close = next(close + 1, '}');
    }
  }
  return n;
}

// Moves the position past the braced group that starts there, as
// GetBracketGroup(2, ...) moves it.
void SkipBracketGroup(std::string_view text, size_t& pos) {
  const size_t p = brace_group_end(text, pos + 1);
  pos = p < text.size() ? p + 1 : p;
}

}  // namespace

std::string CMlLatex::TrimBlanks(const std::string& text) { return MlTrimBlanksAndControls(text); }

int CMlLatex::LoneGroupNest(std::string_view text, int most, size_t* begin, size_t* end) {
  const char* s = text.data();
  const size_t n = text.size();
  auto blank = [s](size_t i) { return MlIsBlankOrControl(static_cast<unsigned char>(s[i])); };
  // The braces that open the text, blanks between them; none comes after a
  // backslash.
  size_t at = 0;
  MlSkipBlanks(text, at);
  if (at >= n || s[at] != '{' || most <= 0) return 0;
  // In room the thread keeps: most expressions read open with a group.
  struct Room {
    std::vector<size_t> opens, closes;
  };
  thread_local qv::ThreadCache<Room> room;
  Room& kept = room.get();
  std::vector<size_t>& opens = kept.opens;
  opens.clear();
  const qv::TrimRoomAtEnd give_back_opens(opens, 1024);
  for (;;) {
    MlSkipBlanks(text, at);
    if (at >= n || s[at] != '{' || static_cast<int>(opens.size()) >= most) break;
    opens.push_back(at++);
  }
  // Where each closes (the end of the text when it is left open), as
  // brace_group_end finds one: looked up when the text's index knows them
  // (a nest inside a nest is cut at every level), else found in one pass:
  // the first close that brings the count of open braces down to k closes
  // opens[k].
  std::vector<size_t>& closes = kept.closes;
  closes.assign(opens.size(), n);
  const qv::TrimRoomAtEnd give_back_closes(closes, 1024);
  const bool looked_up = LatexBraceIndex::Active() && LatexBraceIndex::Active()->Covers(text);
  if (looked_up)
    for (size_t k = 0; k < opens.size(); ++k) closes[k] = brace_group_end(text, opens[k] + 1);
  auto next = [s, n](size_t i, char c) {
    if (i >= n) return n;
    const void* found = std::memchr(s + i, c, n - i);
    const size_t at = found ? static_cast<size_t>(static_cast<const char*>(found) - s) : n;
    qv::CountWork(at - i);
    return at;
  };
  auto counts = [s](size_t i) { return i == 0 || s[i - 1] != '\\' || (i >= 2 && s[i - 2] == '\\'); };
  size_t depth = looked_up ? 0 : opens.size();
  size_t open = depth ? next(opens.back() + 1, '{') : n, close = depth ? next(opens.back() + 1, '}') : n;
  while (close < n && depth > 0) {
    if (open < close) {
      if (counts(open)) ++depth;
      open = next(open + 1, '{');
    } else {
      // (A later close that comes down to k ends a group opened after it.)
      if (counts(close) && --depth < opens.size() && closes[depth] == n) closes[depth] = close;
      close = next(close + 1, '}');
    }
  }
  // Group k is the whole of its text when only blanks follow its close up
  // to the end of that text: the trimmed content of group k - 1.
  int levels = 0;
  size_t text_end = n;
  for (size_t k = 0; k < opens.size(); ++k) {
    size_t after = closes[k] < n ? closes[k] + 1 : n;
    const size_t walked = after;
    while (after < text_end && blank(after)) ++after;
    qv::CountWork(after - walked);
    if (after < text_end) break;
    ++levels;
    size_t b = opens[k] + 1, e = closes[k];
    const size_t inside = e - b;
    while (b < e && blank(b)) ++b;
    while (e > b && blank(e - 1)) --e;
    qv::CountWork(inside - (e - b));
    *begin = b;
    *end = text_end = e;
  }
  return levels;
}

namespace {

// The content of the bracketed group at the position (after blanks), a
// piece of the text, trimmed; the position moves past the group. Empty,
// the position unmoved, when no group opens there.
std::string_view bracket_group(int bracket_kind, std::string_view text, size_t& pos) {
  char open = bracket_kind == 1 ? '(' : (bracket_kind == 2 ? '{' : '[');
  char close = bracket_kind == 1 ? ')' : (bracket_kind == 2 ? '}' : ']');
  size_t p = pos;
  while (p < text.size() && text[p] == ' ') ++p;
  if (p >= text.size() || text[p] != open) return "";
  if (bracket_kind == 2) {
    const size_t begin = p + 1, end = brace_group_end(text, begin);
    pos = end < text.size() ? end + 1 : end;
    return trimmed(text, begin, end);
  }
  size_t begin = ++p;
  if (bracket_kind == 3) {
    // A long group is looked up (a root in the index of a root ... is cut
    // again at every level).
    LatexBraceIndex* index = LatexBraceIndex::Active();
    if (!index || !index->SquareGroupEnd(text, begin, &p))
      p = square_group_end(text, begin, text.size(), [](size_t, size_t) {});
    pos = p < text.size() ? p + 1 : p;
    return trimmed(text, begin, p);
  }
  // A bracket after one backslash is a character; after two it counts again.
  auto counts = [&text](size_t i) { return i == 0 || text[i - 1] != '\\' || (i >= 2 && text[i - 2] == '\\'); };
  int depth = 0;
  for (; p < text.size(); ++p) {
    char c = text[p];
    if (c == open && counts(p)) {
      ++depth;
    } else if (c == close && counts(p)) {
      if (depth == 0) break;
      --depth;
    }
  }
  qv::CountWork(p - begin);
  pos = p < text.size() ? p + 1 : p;
  return trimmed(text, begin, p);
}

}  // namespace

std::string CMlLatex::GetBracketGroup(int bracket_kind, std::string_view text, size_t& pos) {
  return std::string(bracket_group(bracket_kind, text, pos));
}

std::string_view CMlLatex::BracketGroupPiece(int bracket_kind, std::string_view text, size_t& pos) {
  return bracket_group(bracket_kind, text, pos);
}

std::string_view CMlLatex::TrimmedPiece(std::string_view text) { return trimmed(text, 0, text.size()); }

void CMlLatex::GetOptionalArgument(std::string_view text, size_t& pos, std::string* out) {
  out->clear();
  MlSkipBlanks(text, pos);
  if (pos < text.size() && text[pos] == '[') *out = TrimBlanks(std::string(bracket_group(3, text, pos)));
}

bool CMlLatex::GetNextElement(std::string_view text, size_t& pos, LatexToken& token) {
  CMlReadDepth::Scope scope(lexer_depth_, kMlIllegalLatex, "CMlLatex::GetNextElement");
  if (!scope.ok()) {
    too_deep_ = true;
    return false;
  }
  MlSkipBlanks(text, pos);
  if (pos >= text.size()) {
    SetError(kMlIllegalLatex, "CMlLatex::GetNextElement");
    return false;
  }
  // Emptied, its room kept (a scratch token is cut into again and again).
  token.kind = 0;
  token.text.clear();
  token.closing.clear();
  token.options.clear();
  token.empty_option = false;
  token.arguments.clear();
  token.symbol_row = -1;
  if (text[pos] == '{') {
    token.kind = kLatexGroup;
    token.text = LatexText::Piece(bracket_group(2, text, pos));
    return true;
  }
  return GetCommand(text, pos, token);
}

bool CMlLatex::ReadArgumentsOf(std::string_view text, size_t& pos, LatexToken& token, int optional_count,
                               int count) {
  for (int i = 0; i < optional_count; ++i) {
    // The option is a piece of the text, as an argument is: a root in the
    // index of a root ... holds no copy of its content at every level.
    const size_t before = pos;
    MlSkipBlanks(text, pos);
    const std::string_view option =
        pos < text.size() && text[pos] == '[' ? bracket_group(3, text, pos) : std::string_view();
    if (!option.empty()) token.options.push_back(LatexText::Piece(option));
    else if (pos != before && text.find('[', before) < pos) token.empty_option = true;
  }
  LatexToken scratch;
  if (token.arguments.capacity() == 0 && count > 0) LatexToken::TakeArgumentRoom(token.arguments);
  token.arguments.reserve(token.arguments.size() + count);
  for (int i = 0; i < count; ++i) {
    size_t from = pos;
    size_t at = pos;
    MlSkipBlanks(text, at);
    if (at < text.size() && text[at] == '{') {
      // A braced argument: cut as GetNextElement cuts a group, without
      // making the group's text that the argument's text holds already.
      CMlReadDepth::Scope scope(lexer_depth_, kMlIllegalLatex, "CMlLatex::GetNextElement");
      if (!scope.ok()) {
        too_deep_ = true;
        return false;
      }
      pos = at;
      SkipBracketGroup(text, pos);
    } else if (!GetNextElement(text, pos, scratch)) {
      return false;
    }
    token.arguments.push_back(LatexText::Piece(trimmed(text, from, pos)));
  }
  return true;
}

bool CMlLatex::GetCommand(std::string_view text, size_t& pos, LatexToken& token) {
  const size_t p = pos;
  const char c = text[p];
  size_t key_length = 0;
  const Candidates* rows =
      c == '\\' || c == '^' || c == '_' || c == '~' ? command_index().Find(text, p, &key_length) : nullptr;
  // A name stands at the place: its key matched, so a name as long as the
  // key is the text there.
  if (!rows) key_length = 0;
  auto stands = [&](const char* name, size_t len) {
    return len == key_length || text.compare(p, len, name, len) == 0;
  };
  // A word of the command tables stands there (see word_at).
  auto word_stands = [&](const char* name, size_t len) { return len == key_length || word_at(text, p, name, len); };
  // The letter after a backslash: the words looked for below by their
  // spelling are tried only where it is theirs.
  const char second = c == '\\' && p + 1 < text.size() ? text[p + 1] : '\0';
  // Superscript and subscript characters ("x⁻¹", "a₂"): a run of one kind is
  // one script on what stands before it, as a typesetter that takes Unicode
  // reads them. In text they are characters. (By its code: "\symbol{...}".)
  if (scripts_from_characters_ && (second == 's' || static_cast<unsigned char>(c) >= 0x80)) {
    size_t end = 0;
    const ScriptCharacter* first = script_character_at(text, p, &end);
    if (first) {
      std::string base = "{";
      size_t q = p;
      for (const ScriptCharacter* s = first; s && s->superscript == first->superscript;
           s = script_character_at(text, q, &end)) {
        base += s->base;
        if (s->base[0] == '\\') base += ' ';
        q = end;
      }
      base += '}';
      token.kind = first->superscript ? kLatexSuperscript : kLatexSubscript;
      token.text = LatexText::Piece(first->superscript ? "^" : "_");
      if (token.arguments.capacity() == 0) LatexToken::TakeArgumentRoom(token.arguments);
      token.arguments.push_back(LatexText(std::move(base)));
      pos = q;
      return true;
    }
  }
  // A command of the character table: not followed by a letter.
  if (rows && c == '\\') {
    for (const auto& [cmd, len, row] : rows->symbols) {
      if (!stands(cmd, len)) continue;
      if (p + len < text.size() && is_letter(text[p + len])) continue;
      token.kind = kLatexSymbol;
      token.text = LatexText::Piece(text.substr(p, len));
      // The first row that stands is the first of its name: the one a look-up
      // of the name finds.
      token.symbol_row = row;
      pos = p + len;
      return true;
    }
  }
  // Another spelling of a text the reader reads: that text's token.
  if (rows && rows->alias) {
    size_t q = 0;
    const std::string_view replacement(rows->alias);
    if (!GetNextElement(replacement, q, token)) return false;
    pos = p + key_length;
    return true;
  }
  // "\mathop{\rm name}\nolimits" without a script after it is the
  // function name as LaTeX without amsmath writes a name it lacks.
  static constexpr std::string_view kMathopRm = "\\mathop{\\rm ";
  static constexpr std::string_view kNolimits = "\\nolimits";
  if (second == 'm' && text.compare(p, kMathopRm.size(), kMathopRm) == 0) {
    size_t q = p + kMathopRm.size();
    const size_t name_start = q;
    while (q < text.size() && is_letter(text[q])) ++q;
    const size_t name_end = q;
    if (name_end > name_start && q < text.size() && text[q] == '}' &&
        text.compare(q + 1, kNolimits.size(), kNolimits) == 0 &&
        (q + 1 + kNolimits.size() >= text.size() || !is_letter(text[q + 1 + kNolimits.size()]))) {
      size_t after = q + 1 + kNolimits.size();
      MlSkipBlanks(text, after);
      if (after >= text.size() || (text[after] != '_' && text[after] != '^')) {
        token.kind = kLatexOperatorName;
        token.text = "\\operatorname";
        token.arguments.push_back(LatexText::Piece(text.substr(name_start, name_end - name_start)));
        pos = q + 1 + kNolimits.size();
        return true;
      }
    }
  }
  // TeX's primitives that take a number (a character's, a delimiter's or an
  // accent's code in its font, a font family), and a rule by its
  // dimensions: the number names nothing the equation has; the command is
  // named in a warning, and what follows it (an accent's or a root's
  // content) is read.
  const bool primitive_letter = second == 'm' || second == 'd' || second == 'r' || second == 'f' || second == 'v';
  if (primitive_letter && (text.compare(p, 9, "\\mathchar") == 0 || text.compare(p, 10, "\\delimiter") == 0 ||
                    text.compare(p, 11, "\\mathaccent") == 0 || text.compare(p, 8, "\\radical") == 0 ||
                    text.compare(p, 4, "\\fam") == 0 || text.compare(p, 6, "\\vrule") == 0)) {
    size_t q = p + 1;
    while (q < text.size() && is_letter(text[q])) ++q;
    const std::string_view name = text.substr(p, q - p);
    const bool rule = name == "\\vrule";
    if (rule || name == "\\mathchar" || name == "\\delimiter" || name == "\\mathaccent" || name == "\\radical" ||
        name == "\\fam") {
      if (rule) SkipRuleDimensions(text, q);
      else SkipTexNumber(text, q);
      token.kind = rule ? kLatexRule : kLatexIgnored;
      token.text = LatexText::Piece(name);
      pos = q;
      return true;
    }
  }
  // Commands with a length.
  for (const auto& [i, len] : rows ? rows->sizes : kNoRows) {
    const CommandRow& row = kLatexSizeCommandTable[i];
    if (!word_stands(row.name, len)) continue;
    token.kind = row.kind;
    token.text = LatexText::Piece(std::string_view(row.name, len));
    size_t q = p + len;
    std::string number, unit;
    if (!GetSizeParameter(text, q, &number, &unit)) return false;
    // Glue: its stretch and shrink are no part of the formula.
    if (std::string_view(row.name, len) == "\\hskip" || std::string_view(row.name, len) == "\\mskip")
      skip_glue_parts(text, q);
    token.options.push_back(number);
    token.options.push_back(unit);
    if (!ReadArgumentsOf(text, q, token, row.optional_count, row.argument_count)) return false;
    pos = q;
    return true;
  }
  // "\limits" and "\nolimits" with blanks before their script ("\sum\limits _i",
  // as many editors write it) are the script commands: a blank ends the
  // word, not its tie to the script.
  if (rows && rows->limits_word) {
    size_t q = p + key_length;
    if (q < text.size() && MlIsBlankOrControl(static_cast<unsigned char>(text[q]))) {
      MlSkipBlanks(text, q);
      if (q < text.size() && (text[q] == '_' || text[q] == '^')) {
        token.kind = text[q] == '_' ? kLatexSubscript : kLatexSuperscript;
        std::string name(text.substr(p, key_length));
        name += text[q];
        // "\displaylimits" places the scripts as a bare script does.
        if (name.compare(0, 14, "\\displaylimits") == 0) name = name.substr(14);
        token.text = std::move(name);
        ++q;
        if (!ReadArgumentsOf(text, q, token, 0, 1)) return false;
        pos = q;
        return true;
      }
    }
  }
  // Commands with arguments. A command takes its arguments as TeX does
  // ("\frac12" is one half); a name followed by a letter is another name.
  for (const auto& [i, len] : rows ? rows->commands : kNoRows) {
    const CommandRow& row = kLatexCommandTable[i];
    if (!word_stands(row.name, len)) continue;
    token.kind = row.kind;
    token.text = LatexText::Piece(std::string_view(row.name, len));
    size_t q = p + len;
    if (row.kind == kLatexBigDelimiter) {
      std::string delimiter;
      if (!GetFenceCharacter(text, q, &delimiter)) return false;
      token.options.push_back(std::move(delimiter));
    }
    if (!ReadArgumentsOf(text, q, token, row.optional_count, row.argument_count)) return false;
    if (row.kind == kLatexCharCode) ResolveCharCode(&token);
    // Other names of the script characters are the characters: the scripts
    // are placed as theirs are.
    if ((row.kind == kLatexSubscript || row.kind == kLatexSuperscript) &&
        (token.text == "\\sp" || token.text == "\\sb" || token.text.view().substr(0, 14) == "\\displaylimits"))
      token.text = LatexText::Piece(row.kind == kLatexSubscript ? "_" : "^");
    pos = q;
    return true;
  }
  // Constructs between an opening and a closing word.
  for (const auto& [i, len] : rows ? rows->pairs : kNoRows) {
    const PairRow& row = kLatexPairTable[i];
    if (!word_stands(row.open, len)) continue;
    token.kind = row.kind;
    token.text = LatexText::Piece(std::string_view(row.open, len));
    token.closing = row.close;
    size_t q = p + len;
    std::string delimiter;
    if (row.kind == kLatexFencePair) {
      if (!GetFenceCharacter(text, q, &delimiter)) return false;
      token.options.push_back(delimiter);
    }
    std::string_view inside;
    CMlError* error = CMlError::GetInstance();
    const int code = error->GetCode();
    const std::string place = code ? error->GetWhere() : std::string();
    bool enclosed = GetInsideEnclose(text, row.open, row.close, &inside, q);
    if (!enclosed && EndedByAnother(text, row.open, &inside, q)) {
      enclosed = true;
      if (code) error->Set(code, place);
      else error->Clear();
    }
    if (!enclosed) {
      // A sized opening delimiter without its closing word is that
      // delimiter ("\bigl( x \Bigr)"); "\left" needs its "\right".
      if (row.kind != kLatexFencePair || i == 0) return false;
      if (code == 0) error->Clear();
      token.kind = kLatexBigDelimiter;
      token.closing.clear();
      pos = q;
      return true;
    }
    if (row.kind == kLatexFencePair) {
      if (!GetFenceCharacter(text, q, &delimiter)) return false;
      token.options.push_back(delimiter);
    }
    if (row.kind == kLatexBuildrel || row.kind == kLatexRootOf) {
      size_t from = q;
      LatexToken scratch;
      if (!GetNextElement(text, q, scratch)) return false;
      token.options.push_back(TrimBlanks(std::string(text.substr(from, q - from))));
    }
    if (row.kind == kLatexArray) {
      size_t k = 0;
      std::string option;
      GetOptionalArgument(inside, k, &option);
      if (!option.empty()) token.options.push_back(option);
      LatexToken spec;
      if (!GetNextElement(inside, k, spec)) return false;
      token.arguments.push_back(TrimBlanks(spec.text));
      token.arguments.push_back(LatexText::Piece(inside.substr(k)));
    } else {
      token.arguments.push_back(LatexText::Piece(inside));
    }
    pos = q;
    return true;
  }
  // An inner formula, up to the next "$" outside groups.
  if (c == '$') {
    int depth = 0;
    for (size_t q = p + 1; q < text.size(); ++q) {
      char d = text[q];
      if (d == '{') {
        ++depth;
      } else if (d == '}') {
        --depth;
      } else if (d == '$' && depth == 0 && !after_odd_backslashes(text, q)) {
        qv::CountWork(q - p);
        token.kind = kLatexInlineMath;
        token.text = LatexText::Piece(text.substr(p + 1, q - p - 1));
        pos = q + 1;
        return true;
      }
    }
    qv::CountWork(text.size() - p);
    return false;
  }
  // A comment, to the line end: a "%" after a line break "\\" starts one
  // too; only an odd run of backslashes makes it a percent sign.
  if (c == '%' && !after_odd_backslashes(text, p)) {
    // The first line end, whichever kind: a later one would take the
    // lines in between into the comment.
    const size_t e = text.find_first_of("\r\n", p);
    if (e == std::string_view::npos) {
      SetError(kMlIllegalLatex, "CMlLatex::GetCommand");
      return false;
    }
    qv::CountWork(e - p);
    token.kind = kLatexComment;
    token.text = LatexText::Piece(text.substr(p, e - p));
    pos = e;
    return true;
  }
  // An escaped character, or a command that no table lists.
  if (c == '\\') {
    char n = p + 1 < text.size() ? text[p + 1] : '\0';
    if (n != '\0' && std::strchr("#$&_%{}", n)) {
      token.kind = kLatexCharacter;
      token.text = LatexText::Piece(text.substr(p + 1, 1));
      pos = p + 2;
      return true;
    }
    if (n == '\\') {
      // A line break, with its star and the room it asks for after it
      // ("\\\\[2pt]"): the expression's lines, where no environment cut
      // its rows before.
      size_t q = p + 2;
      if (q < text.size() && text[q] == '*') ++q;
      size_t r = q;
      while (r < text.size() && text[r] == ' ') ++r;
      if (r < text.size() && text[r] == '[') {
        bracket_group(3, text, r);
        q = r;
      }
      token.kind = kLatexLineBreak;
      token.text = LatexText::Piece(text.substr(p, q - p));
      pos = q;
      return true;
    }
    token.kind = kLatexSymbol;
    if (n != '\0' && std::strchr("^\\ +-=", n)) {
      token.text = "\\";
      pos = p + 1;
      return true;
    }
    // A command's name is its letters, or the one character after the
    // backslash, as TeX reads it: "\not<" is "\not" before "<".
    size_t q = p + 1;
    if (q < text.size() && !is_letter(text[q])) {
      q += std::max(MlCharLength(text, q), 1);
    } else {
      while (q < text.size() && is_letter(text[q])) ++q;
    }
    qv::CountWork(q - p);
    token.text = LatexText::Piece(text.substr(p, q - p));
    pos = q;
    return true;
  }
  // One character; a double-byte character stays whole.
  if (c == '\0' || std::strchr("#&_{}^ ", c)) return false;
  int len = MlCharLength(text, p);
  if (len == 0) len = 1;
  // "::" stays one token: it is the double colon sign, as the writers
  // spell it without a package that has \coloncolon.
  if (c == ':' && p + 1 < text.size() && text[p + 1] == ':') len = 2;
  token.kind = kLatexCharacter;
  token.text = LatexText::Piece(text.substr(p, len));
  pos = p + len;
  return true;
}

namespace {

// The place of the closing word that ends a construct whose content starts
// at `from`, found by walking the text; npos when there is none.
size_t scan_enclose(std::string_view text, const std::string& open, const std::string& close, size_t from) {
  int depth = 0;
  // Words that start alike ("\\left" and "\\right", "\\begin{...}" and
  // "\\end{...}") are looked for at each place that character stands, found
  // by memchr: a construct nested in a construct is cut again at every level.
  const bool alike = open[0] == close[0];
  auto next = [&](size_t i) {
    if (!alike || i >= text.size()) return i;
    const void* at = std::memchr(text.data() + i, close[0], text.size() - i);
    const size_t found = at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : text.size();
    qv::CountWork(found - i);
    return found;
  };
  for (size_t i = next(from); i + close.size() <= text.size(); i = next(i + 1)) {
    if (!alike) qv::CountWork(1);
    if (text[i] != close[0] && text[i] != open[0]) continue;
    if (word_at(text, i, close)) {
      if (depth == 0) return i;
      --depth;
    } else if (word_at(text, i, open)) {
      ++depth;
    }
  }
  return std::string::npos;
}

}  // namespace

size_t LatexEncloseIndex::Match(const std::string& open, const std::string& close, size_t from) {
  Pair* pair = nullptr;
  for (Pair& p : pairs_)
    if (p.open == open && p.close == close) pair = &p;
  if (!pair && walked_ <= 2 * text_.size()) {
    // A few constructs are found by walking to their ends; the index pays
    // only where walks would pass the text many times (many constructs
    // left open). A construct nested in a construct is cut again at every
    // level, where an index of each level's text would cost a pass of its
    // own over the text every time.
    size_t end = from > text_.size() ? std::string::npos : scan_enclose(text_, open, close, from);
    walked_ += (end == std::string::npos ? text_.size() - std::min(from, text_.size()) : end - from) + 1;
    return end;
  }
  if (!pair) {
    // With an opening word counting +1 and a closing word -1 (a closing
    // word wins where both stand), the construct whose content starts at s
    // ends at the first closing word where the running sum from s drops
    // below its value at s: the next smaller prefix sum.
    const size_t n = text_.size();
    qv::CountWork(n);
    std::vector<int> sum(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
      int step = word_at(text_, i, close) ? -1 : (word_at(text_, i, open) ? 1 : 0);
      sum[i + 1] = sum[i] + step;
    }
    pairs_.push_back({open, close, std::vector<unsigned>(n + 1, 0)});
    pair = &pairs_.back();
    std::vector<unsigned> stack;
    for (size_t j = n + 1; j-- > 0;) {
      while (!stack.empty() && sum[stack.back()] >= sum[j]) stack.pop_back();
      pair->next_lower[j] = stack.empty() ? 0 : stack.back();
      stack.push_back(static_cast<unsigned>(j));
    }
  }
  if (from > text_.size()) return std::string::npos;
  unsigned j = pair->next_lower[from];
  return j == 0 ? std::string::npos : j - 1;
}

bool CMlLatex::GetInsideEnclose(std::string_view text, const std::string& open, const std::string& close,
                                std::string_view* inside, size_t& pos, LatexEncloseIndex* index) {
  if (!index && enclose_index_ && enclose_index_->Text().data() == text.data() &&
      enclose_index_->Text().size() == text.size())
    index = enclose_index_;
  size_t end;
  if (LatexBraceIndex* pairs = LatexBraceIndex::Active(); pairs && pairs->PairEnd(text, open, close, pos, &end)) {
    // Found in the segment's index.
  } else if (index) {
    end = index->Match(open, close, pos);
  } else {
    end = scan_enclose(text, open, close, pos);
  }
  if (end == std::string::npos) {
    SetError(kMlIllegalLatex, "CMlLatex::GetInsideEnclose");
    return false;
  }
  *inside = text.substr(pos, end - pos);
  pos = end + close.size();
  return true;
}

bool CMlLatex::EndedByAnother(std::string_view text, std::string_view open, std::string_view* inside, size_t& pos) {
  constexpr std::string_view kBegin = "\\begin{", kEnd = "\\end{";
  if (open.substr(0, kBegin.size()) != kBegin) return false;
  // The end that closes the environment as TeX nests them, whatever the
  // names: every "\\begin{" opens, every "\\end{" closes.
  CMlError* error = CMlError::GetInstance();
  const int code = error->GetCode();
  const std::string place = error->GetWhere();
  size_t after = pos;
  std::string_view body;
  const bool found = GetInsideEnclose(text, std::string(kBegin), std::string(kEnd), &body, after);
  const size_t at = pos + body.size();
  const size_t close = found ? text.find('}', at + kEnd.size()) : std::string_view::npos;
  // The error stays the one of the look for the environment's own end.
  error->Set(code, place);
  if (close == std::string_view::npos) return false;
  const std::string_view end = text.substr(at, close + 1 - at);
  // An end of the same name past a nest of others' is the environment's own.
  if (end.substr(kEnd.size(), end.size() - kEnd.size() - 1) != open.substr(kBegin.size(), open.size() - kBegin.size() - 1))
    AddWarning("The environment was closed by an \\end of another name", std::string(open) + " ... " + std::string(end));
  *inside = body;
  pos = close + 1;
  return true;
}

bool CMlLatex::GetFenceCharacter(std::string_view text, size_t& pos, std::string* delimiter) {
  if (pos >= text.size()) return false;
  MlSkipBlanks(text, pos);
  if (pos >= text.size()) return false;
  size_t q = pos + 1;
  // A delimiter command is a backslash and its letters, or one of ".{|}"
  // after it ("\\{F" is the brace before F).
  if (text[pos] == '\\') {
    if (q < text.size() && std::strchr(".{|}", text[q]) && text[q] != '\0') {
      ++q;
    } else {
      while (q < text.size() && is_letter(text[q])) ++q;
    }
  }
  *delimiter = std::string(text.substr(pos, q - pos));
  pos = q;
  // A delimiter by its code point is the command or the character it
  // stands for ("\\left\\symbol{"27E8}" is "\\left\\langle").
  if (*delimiter == "\\symbol") {
    size_t r = pos;
    MlSkipBlanks(text, r);
    if (r < text.size() && text[r] == '{') {
      LatexToken code;
      code.kind = kLatexCharCode;
      code.arguments.push_back(LatexText::Piece(BracketGroupPiece(2, text, r)));
      ResolveCharCode(&code);
      if (code.kind != kLatexCharCode && !code.text.empty()) {
        *delimiter = code.text.str();
        pos = r;
      }
    }
  }
  return true;
}

bool CMlLatex::GetSizeParameter(std::string_view text, size_t& pos, std::string* number, std::string* unit) {
  if (pos >= text.size()) {
    SetError(kMlIllegalLatex, "CMlLatex::GetSizeParameter");
    return false;
  }
  // "\kern 3pt" as TeX reads it: blanks may stand before the length.
  size_t q = pos;
  skip_spaces(text, q);
  // An assignment's "=" ("\\mathsurround=1pt").
  if (q < text.size() && text[q] == '=') {
    ++q;
    skip_spaces(text, q);
  }
  bool braced = q < text.size() && text[q] == '{';
  if (braced) ++q;
  const bool read = read_tex_dimension(text, q, number, unit);
  if (braced) {
    // Glue's stretch and shrink may follow ("{3pt plus 1fil}"). Anything
    // else that does not read ("{0.5\textwidth}") makes the unit the rest
    // of the group, which is no unit: the reader names it.
    size_t r = q;
    if (read) {
      skip_glue_parts(text, r);
      skip_spaces(text, r);
    }
    size_t e = text.find('}', r);
    if (e == std::string_view::npos) e = text.size();
    if (!number->empty() && (!read || r != e)) *unit += std::string(text.substr(q, e - q));
    q = e < text.size() ? e + 1 : e;
  }
  if (number->empty()) {
    SetError(kMlIllegalLatex, "CMlLatex::GetSizeParameter");
    return false;
  }
  pos = q;
  return true;
}

size_t CMlLatex::SkipUnreadable(std::string_view text, size_t pos) const {
  size_t key_length = 0;
  if (const Candidates* rows = command_index().Find(text, pos, &key_length)) {
    for (const auto& [i, len] : rows->pairs)
      if (word_at(text, pos, kLatexPairTable[i].open, len)) return pos + len;
  }
  // A comment without a line end runs to the end of the text.
  if (text[pos] == '%') return text.size();
  if (text[pos] == '\\') {
    size_t q = pos + 1;
    while (q < text.size() && is_letter(text[q])) ++q;
    return q > pos + 1 ? q : std::min(text.size(), pos + 2);
  }
  int len = MlCharLength(text, pos);
  return pos + (len ? len : 1);
}

namespace {
// Serves the reader's look-ups of closing words from `index` while it
// lives; the index of the text around (a text read inside another) comes
// back after.
class UseEncloseIndex {
 public:
  UseEncloseIndex(LatexEncloseIndex*& slot, LatexEncloseIndex& index) : slot_(slot), saved_(slot) { slot_ = &index; }
  ~UseEncloseIndex() { slot_ = saved_; }
  UseEncloseIndex(const UseEncloseIndex&) = delete;
  UseEncloseIndex& operator=(const UseEncloseIndex&) = delete;

 private:
  LatexEncloseIndex*& slot_;
  LatexEncloseIndex* saved_;
};
}  // namespace

namespace {
// The thread's emptied token lists. A list is kept with the room of at most
// kKeptRoom tokens, and at most kKeptLists of them (one an expression
// level), so that one long text does not hold its memory after its read.
struct TokenListPool {
  static constexpr size_t kKeptLists = 32;
  static constexpr size_t kKeptRoom = 64;
  // Argument lists' room: a few lists of a few arguments each.
  static constexpr size_t kKeptArgumentLists = 32;
  static constexpr size_t kKeptArgumentRoom = 8;
  std::vector<std::vector<LatexToken>*> lists;
  std::vector<std::vector<LatexText>> argument_rooms;
  ~TokenListPool() { EmptyKept(); }
  void EmptyKept() {
    // A kept list holds no tokens (it is emptied as it is given back), so
    // no token hands its room to the rooms emptied here.
    for (std::vector<LatexToken>* l : lists) delete l;
    lists.clear();
    argument_rooms.clear();
    argument_rooms.shrink_to_fit();
  }
};
thread_local qv::ThreadCache<TokenListPool> t_token_lists;
}  // namespace

void LatexToken::KeepArgumentRoom(std::vector<LatexText>& room) noexcept {
  if (room.capacity() > TokenListPool::kKeptArgumentRoom) return;
  std::vector<std::vector<LatexText>>& rooms = t_token_lists.get().argument_rooms;
  // The list of rooms takes its own room once, before it is full.
  if (rooms.size() >= TokenListPool::kKeptArgumentLists) return;
  if (rooms.capacity() == 0) {
    try {
      rooms.reserve(TokenListPool::kKeptArgumentLists);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  room.clear();
  rooms.push_back(std::move(room));
}

void LatexToken::TakeArgumentRoom(std::vector<LatexText>& room) noexcept {
  std::vector<std::vector<LatexText>>& rooms = t_token_lists.get().argument_rooms;
  if (rooms.empty()) return;
  room = std::move(rooms.back());
  rooms.pop_back();
}

LatexTokenList::LatexTokenList() {
  std::vector<std::vector<LatexToken>*>& kept = t_token_lists.get().lists;
  if (kept.empty()) {
    list_ = new std::vector<LatexToken>();
  } else {
    list_ = kept.back();
    kept.pop_back();
  }
}

LatexTokenList::~LatexTokenList() {
  list_->clear();
  std::vector<std::vector<LatexToken>*>& kept = t_token_lists.get().lists;
  if (list_->capacity() > TokenListPool::kKeptRoom || kept.size() >= TokenListPool::kKeptLists) {
    delete list_;
    return;
  }
  kept.push_back(list_);
}

bool CMlLatex::TokenizeText(std::string_view text, std::vector<LatexToken>* tokens, bool quiet) {
  tokens->clear();
  LatexEncloseIndex index(text);
  UseEncloseIndex scope(enclose_index_, index);
  // Where each token starts and ends, in room the thread keeps (a text is
  // cut whole before the next one is: TokenizeText does not nest); a long
  // text's room is let go once it is cut.
  thread_local qv::ThreadCache<std::vector<std::pair<size_t, size_t>>> spans_room;
  std::vector<std::pair<size_t, size_t>>& spans = spans_room.get();
  spans.clear();
  constexpr size_t kKeptSpans = 4096;
  const qv::TrimRoomAtEnd give_back(spans, kKeptSpans);
  // Most texts are a few tokens: their room is taken once.
  constexpr size_t kFirstRoom = 8;
  tokens->reserve(kFirstRoom);
  CMlError* error = CMlError::GetInstance();
  // Nearly every token becomes an element of its own; a text cut into more
  // tokens than the equation has nodes left is refused once cutting passes
  // that count, before its tokens (a hundred bytes and more each) hold many
  // times the text (a megabyte of "a\\" took more than 100 MB). The few
  // kinds that make nothing (a font switch, an ignored command) are counted
  // too: a million of them in one expression is no equation.
  const int64_t most_tokens = std::max<int64_t>(MlElementsLeft(), 0);
  size_t pos = 0;
  std::string saved_place;
  while (pos < text.size()) {
    MlSkipBlanks(text, pos);
    size_t start = pos;
    if (start >= text.size()) break;
    if (static_cast<int64_t>(tokens->size()) >= most_tokens &&
        !MlElementsFit(static_cast<int64_t>(tokens->size()) + 1, kMlMemoryError, "CMlLatex::ReadExpression"))
      return false;
    // The token is cut in its place in the list.
    LatexToken& token = tokens->emplace_back();
    // The place is only given back with its code.
    int saved_code = error->GetCode();
    if (saved_code) saved_place = error->GetWhere();
    if (!GetNextElement(text, pos, token)) {
      tokens->pop_back();
      if (too_deep_) return false;
      // What cannot be cut (a stray "&" or "}", an unclosed "$" or pair, a
      // command missing its argument) is skipped with a warning, and the
      // rest is read.
      if (saved_code) {
        error->Set(saved_code, saved_place);
      } else {
        error->Clear();
      }
      pos = SkipUnreadable(text, start);
      if (!quiet) Ignored(std::string(text.substr(start, pos - start)));
      continue;
    }
    if (token.kind == kLatexOver) {
      // "\over" and "\atop" split the whole expression in two.
      LatexToken over = std::move(token);
      over.arguments = {LatexText::Piece(text.substr(0, start)), LatexText::Piece(text.substr(pos))};
      tokens->clear();
      tokens->push_back(std::move(over));
      return true;
    }
    spans.emplace_back(start, pos);
  }
  // Single tokens each followed by "\cr" are lines.
  size_t n = tokens->size();
  bool lines = n % 2 == 0;
  for (size_t i = 1; lines && i < n; i += 2)
    lines = (*tokens)[i].kind == kLatexSymbol && (*tokens)[i].text == "\\cr";
  if (lines) {
    LatexToken t;
    t.kind = kLatexLines;
    for (size_t i = 0; i < n; i += 2)
      t.arguments.push_back(LatexText::Piece(text.substr(spans[i].first, spans[i].second - spans[i].first)));
    tokens->clear();
    tokens->push_back(std::move(t));
  }
  return true;
}

bool CMlLatex::CharactersFit(std::string_view text) {
  // Every character is a byte of the text: a text no longer than what is
  // left fits. A longer one is cut once without keeping its tokens, so that
  // one far beyond the model is refused before its tokens and elements take
  // memory (a megabyte of letters took hundreds of megabytes and seconds).
  const int64_t left = MlElementsLeft();
  if (static_cast<int64_t>(text.size()) <= left) return true;
  LatexEncloseIndex index(text);
  UseEncloseIndex scope(enclose_index_, index);
  CMlError* error = CMlError::GetInstance();
  const int saved_code = error->GetCode();
  const std::string saved_place = error->GetWhere();
  int64_t characters = 0;
  LatexToken token;
  for (size_t pos = 0; characters <= left;) {
    MlSkipBlanks(text, pos);
    const size_t start = pos;
    if (start >= text.size()) break;
    if (text[start] == '{') {
      // A group is no character: passed over as GetNextElement cuts it,
      // without a copy of its content (a nest is counted at every level).
      CMlReadDepth::Scope depth(lexer_depth_, kMlIllegalLatex, "CMlLatex::GetNextElement");
      if (!depth.ok()) {
        too_deep_ = true;
        break;
      }
      SkipBracketGroup(text, pos);
      continue;
    }
    if (!GetNextElement(text, pos, token)) {
      if (too_deep_) break;
      pos = SkipUnreadable(text, start);
      continue;
    }
    if (token.kind == kLatexCharacter) ++characters;
  }
  if (saved_code) {
    error->Set(saved_code, saved_place);
  } else {
    error->Clear();
  }
  return MlElementsFit(characters, kMlMemoryError, "CMlLatex::ReadExpression");
}

// Each level of a nested text cuts its whole content again to find where its
// groups end, so a text nested past the reading depth would be cut hundreds
// of times over before the depth refuses it (seconds for a few megabytes of
// "\\left(" or "{"). One pass finds how deep its groups and "\\left ...
// \\right" pairs nest, as the cutting finds them: a brace after one
// backslash is a character; a group left open runs to the end of the text;
// a "\\left" without its "\\right" within the same group encloses nothing.
// Every level found is read one level deeper than the level around it.
bool CMlLatex::NestsDeeperThan(std::string_view text, int most) {
  // Every level opens with a byte of its own at least: a text no longer
  // than the bound cannot pass it.
  if (most >= 0 && text.size() <= static_cast<size_t>(most)) return false;
  struct Level {
    bool fence;     // "\\left", else "{"
    int inner = 0;  // the deepest nesting inside it so far
  };
  // The open levels, in room the thread keeps (every read passes over its
  // segment once here).
  thread_local qv::ThreadCache<std::vector<Level>> room;
  std::vector<Level>& stack = room.get();
  stack.clear();
  const qv::TrimRoomAtEnd give_back(stack, 1024);
  int outer = 0, open_groups = 0;
  // A level closes: it and its content count on the level around it.
  auto close = [&](bool counts) {
    const int depth = stack.back().inner + (counts ? 1 : 0);
    if (!stack.back().fence) --open_groups;
    stack.pop_back();
    int& around = stack.empty() ? outer : stack.back().inner;
    around = std::max(around, depth);
  };
  auto brace = [&text](size_t i) { return i == 0 || text[i - 1] != '\\' || (i >= 2 && text[i - 2] == '\\'); };
  const size_t n = text.size();
  qv::CountWork(n);
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if ((c == '{' || c == '}') && brace(i)) {
      if (c == '{') {
        // Every open group counts, closed or not: no need to look further.
        if (++open_groups > most) return true;
        stack.push_back({false});
        continue;
      }
      // "\\left" words left open in the group enclose nothing.
      while (!stack.empty() && stack.back().fence) close(false);
      if (!stack.empty()) close(true);
    } else if (c == '\\' && i + 1 < n && (text[i + 1] == 'r' || text[i + 1] == 'l')) {
      if (word_at(text, i, "\\right", 6)) {
        if (!stack.empty() && stack.back().fence) close(true);
      } else if (word_at(text, i, "\\left", 5)) {
        stack.push_back({true});
      }
    }
    if (outer > most) return true;
  }
  while (!stack.empty()) close(!stack.back().fence);
  return outer > most;
}

std::vector<LatexToken> CMlLatex::Tokenize(const std::string& text) {
  std::vector<LatexToken> tokens;
  TokenizeText(text, &tokens, false);
  // The tokens outlive the call: their texts become their own.
  for (LatexToken& t : tokens) {
    t.text = t.text.str();
    for (LatexText& o : t.options) o = o.str();
    for (LatexText& a : t.arguments) a = a.str();
  }
  return tokens;
}

void CMlLatex::Ignored(const std::string& detail) { AddWarning("The Command was left out", detail); }

void CMlLatex::KeptAsLetters(const std::string& detail) { AddWarning("The Command was kept as its letters", detail); }
