#include "convert/model/mlspace.h"

#include <cstring>

#include "convert/model/mlerror.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"

namespace {

struct SpaceRow {
  int kind;
  const char* width;
  const char* latex;
  const char* mediawiki;
  int asciimath_count;
  int min_win;
  int min_mac;
};

const SpaceRow kSpaces[] = {
    {0, "0", " ", "", 0, 200, 440},
    {1, "1pt", "\\hspace{1pt}", "", 0, 200, 440},
    {2, "0.17em", "\\hspace{0.17em}", "\\,", 0, 200, 440},
    {3, "0.33em", "\\hspace{0.33em}", "\\;", 0, 200, 440},
    {4, "0.5em", "\\hspace{0.5em}", "\\,\\,\\,", 1, 200, 440},
    {5, "0.33em", "\\hspace{0.33em}", "\\;", 1, 200, 440},
    {6, "1em", "\\hspace{1em}", "\\quad", 1, 200, 440},
    {7, "0.125em", "\\hspace{0.125em}", "\\,", 0, 200, 440},
    {8, "0.25em", "\\hspace{0.25em}", "\\;", 0, 200, 440},
    {9, "0.125em", "\\,", "\\,", 0, 200, 440},
    {10, "0.17em", "\\:", "\\,", 0, 200, 440},
    {11, "0.25em", "\\>", "\\;", 0, 200, 440},
    {12, "0.33em", "\\;", "\\;", 0, 200, 440},
    {13, "0.5em", "\\quad", "\\quad", 1, 200, 440},
    {14, "1em", "\\qquad", "\\qquad", 1, 200, 440},
    {15, "2pt", "\\hspace{2pt}", "\\,", 0, 65535, 440},
    {16, "3pt", "\\hspace{3pt}", "\\,", 0, 65535, 440},
    {17, "4pt", "\\hspace{4pt}", "\\;", 1, 65535, 440},
    {18, "0.25mm", "\\hspace{0.25mm}", "", 0, 65535, 440},
    {19, "0.5mm", "\\hspace{0.5mm}", "", 0, 65535, 440},
    {20, "0.75mm", "\\hspace{0.75mm}", "\\,", 0, 65535, 440},
    {21, "1.0mm", "\\hspace{1.0mm}", "\\,", 0, 65535, 440},
    {22, "1.25mm", "\\hspace{1.25mm}", "\\;", 1, 65535, 440},
    {23, "0.5pt", "\\hspace{0.5pt}", "", 0, 65535, 440},
    {24, "0.125mm", "\\hspace{0.125mm}", "", 0, 65535, 440},
    {25, "0.06em", "\\hspace{0.06em}", "", 0, 65535, 440},
    {26, "0.06em", "\\hspace{0.06em}", "", 0, 65535, 440},
    {27, " ", " ", " ", 0, 65535, 440},
    {28, "0.5em", "\\quad", "\\quad", 1, 200, 440},
    {29, "0.25em", "\\hspace{0.25em}", "\\;", 0, 200, 440},
};

struct WidthRow {
  int kind;
  double width;
  int min_win;
  int min_mac;
};
const WidthRow kEmWidths[] = {{kSpaceSixteenthEm, 0.06, 65535, 440}, {kSpaceEighthEm, 0.125, 200, 440},
                              {kSpaceSixthEm, 0.17, 200, 440},       {kSpaceQuarterEm, 0.25, 200, 440},
                              {kSpaceThirdEm, 0.33, 200, 440},       {kSpaceHalfEm, 0.5, 200, 440},
                              {kSpaceEm, 1.0, 200, 440}};
const WidthRow kPtWidths[] = {{kSpaceHalfPoint, 0.5, 65535, 440},   {kSpaceOnePoint, 1.0, 200, 440},
                              {kSpaceTwoPoints, 2.0, 65535, 440},   {kSpaceThreePoints, 3.0, 65535, 440},
                              {kSpaceFourPoints, 4.0, 65535, 440}};

struct WordRow {
  const char* key;
  const char* words;
};
const WordRow kFunctionWords[] = {
    {"sin", "sine"},          {"cos", "cosine"},           {"tan", "tangent"},
    {"sinh", "hyperbolic sine"}, {"cosh", "hyperbolic cosine"}, {"tanh", "hyperbolic tangent"},
    {"cot", "cotangent"},     {"coth", "hyperbolic cotangent"}, {"csc", "cosecant"},
    {"csch", "hyperbolic cosecant"}, {"sec", "secant"},      {"sech", "hyperbolic secant"},
    {"exp", "exponential"},   {"grad", "gradient"},        {"det", "determinant"},
    {"lim", "limit"},         {"ln", "natural logarithm"}, {"log", "logarithm"},
    {"max", "maximum"},       {"min", "minimum"},
};
const WordRow kCharWords[] = {
    {"!", "exclamation mark"}, {"\"", "quotation mark"}, {"#", "number sign"},     {"$", "dollar sign"},
    {"%", "percent sign"},     {"&", "ampersand"},      {"'", "apostrophe"},      {"(", "left parenthesis"},
    {")", "right parenthesis"}, {"*", "asterisk"},      {",", "comma"},           {".", "period"},
    {"/", "solidus"},          {"\\", "backslash"},     {":", "colon"},           {";", "semicolon"},
    {"?", "question mark"},    {"{", "left brace"},     {"|", "vertical line"},   {"}", "right brace"},
    {"[", "left bracket"},     {"]", "right bracket"},  {"~", "tilde"},           {"@", "at"},
    {"^", "circumflex accent"}, {"_", "low line"},      {"<", "less than"},       {">", "greater than"},
    {"-", "negative"},         {"`", "grave accent"},   {"+", "plus"},            {"=", "equals"},
};

// The characters of the code page's upper half that are no letter or digit,
// in Windows-1252: spoken in words, since pasted speech text holds no other
// character (a character said as a symbol's words reads back as that
// symbol, which is the same character). The page's unassigned bytes have
// no character to say.
const WordRow kCodePageCharWords[] = {
    {"\x80", "euro sign"},
    {"\x82", "single low quotation mark"},
    {"\x84", "double low quotation mark"},
    {"\x85", "horizontal ellipsis"},
    {"\x86", "dagger"},
    {"\x87", "double dagger"},
    {"\x88", "small circumflex"},
    {"\x89", "per mille sign"},
    {"\x8B", "single left angle quotation mark"},
    {"\x91", "left single quotation mark"},
    {"\x92", "right single quotation mark"},
    {"\x93", "left double quotation mark"},
    {"\x94", "right double quotation mark"},
    {"\x95", "bullet"},
    {"\x96", "en dash"},
    {"\x97", "em dash"},
    {"\x98", "small tilde"},
    {"\x99", "trade mark sign"},
    {"\x9B", "single right angle quotation mark"},
    {"\xA0", "no break space"},
    {"\xA1", "inverted exclamation mark"},
    {"\xA2", "cent sign"},
    {"\xA3", "pound sign"},
    {"\xA4", "currency sign"},
    {"\xA5", "yen sign"},
    {"\xA6", "broken bar"},
    {"\xA7", "section mark"},
    {"\xA8", "diaeresis"},
    {"\xA9", "copyright sign"},
    {"\xAB", "left double angle quotation mark"},
    {"\xAC", "not sign"},
    {"\xAD", "soft hyphen"},
    {"\xAE", "registered sign"},
    {"\xAF", "macron"},
    {"\xB0", "symbol of degree"},
    {"\xB1", "plus or minus"},
    {"\xB4", "acute accent"},
    {"\xB6", "paragraph mark"},
    {"\xB7", "middle dot"},
    {"\xB8", "cedilla"},
    {"\xBB", "right double angle quotation mark"},
    {"\xBC", "one quarter"},
    {"\xBD", "one half"},
    {"\xBE", "three quarters"},
    {"\xBF", "inverted question mark"},
    {"\xD7", "times"},
    {"\xF7", "divided by"},
};

// The upper half's words are the code page's: another page gives those
// bytes other characters (or makes them lead bytes).
bool code_page_words() { return qv::active_code_page() == 1252; }

const SpaceRow* space_row(int kind) {
  for (const auto& r : kSpaces)
    if (r.kind == kind) return &r;
  return nullptr;
}

bool available(int min_win, int min_mac, int platform, int version) {
  if (platform == 0) return min_win != 65535 && version >= min_win;
  if (platform == 1) return min_mac != 65535 && version >= min_mac;
  return false;
}

template <size_t N>
std::string words_of(const WordRow (&rows)[N], const std::string& text) {
  if (text.empty()) return "";
  // The first byte rules out almost every row before a whole comparison.
  for (const auto& r : rows)
    if (r.key[0] == text[0] && text == r.key) return r.words;
  return "";
}

template <size_t N>
std::string key_by_words(const WordRow (&rows)[N], const std::string& text, int* position) {
  if (*position < 0 || static_cast<size_t>(*position) >= text.size()) return "";
  const char first = text[*position];
  for (const auto& r : rows) {
    if (r.words[0] != first) continue;
    size_t len = std::strlen(r.words);
    if (text.compare(*position, len, r.words) != 0) continue;
    size_t after = *position + len;
    // The words end at a blank, a line end, the end of the text or the ","
    // that ends a clause ("n exclamation mark, equals").
    if (after < text.size() && text[after] != ' ' && text[after] != '\n' && text[after] != '\r' &&
        text[after] != '\t' && text[after] != ',')
      continue;
    *position = static_cast<int>(after);
    return r.key;
  }
  return "";
}

}  // namespace

std::string GetSpaceWidth(int kind) {
  const SpaceRow* r = space_row(kind);
  return r ? r->width : "";
}
std::string GetSpaceLatex(int kind) {
  const SpaceRow* r = space_row(kind);
  return r ? r->latex : "";
}
std::string GetSpaceMediaWiki(int kind) {
  const SpaceRow* r = space_row(kind);
  return r ? r->mediawiki : "";
}
int GetSpaceAsciiMathCount(int kind) {
  const SpaceRow* r = space_row(kind);
  return r ? r->asciimath_count : 0;
}

int LookupSpaceKindByWidth(const std::string& width, int platform, int version) {
  for (const auto& r : kSpaces)
    if (width == r.width && available(r.min_win, r.min_mac, platform, version)) return r.kind;
  return -1;
}

int LookupLatexSpaceCommand(const std::string& command, int platform, int version) {
  std::string c = command == "~" || command == "\\ " ? "\\;" : command;
  for (const auto& r : kSpaces)
    if (c == r.latex && available(r.min_win, r.min_mac, platform, version)) return r.kind;
  return -1;
}

int LookupSpaceKindByLength(const std::string& value, const std::string& unit, int platform, int version) {
  double v = qv::parse_double(value.c_str());
  const WidthRow* rows;
  size_t n;
  if (unit == "em") {
    rows = kEmWidths;
    n = std::size(kEmWidths);
  } else if (unit == "pt") {
    rows = kPtWidths;
    n = std::size(kPtWidths);
  } else {
    return -1;
  }
  for (size_t i = 0; i < n; ++i)
    if (rows[i].width >= v && available(rows[i].min_win, rows[i].min_mac, platform, version)) return rows[i].kind;
  return -1;
}

std::string GetFunctionNameSpeech(const std::string& text) { return words_of(kFunctionWords, text); }
std::string GetCharSpeech(const std::string& text) {
  if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x80)
    return code_page_words() ? words_of(kCodePageCharWords, text) : "";
  return words_of(kCharWords, text);
}
std::string LookupFunctionNameBySpeech(const std::string& text, int* position) { return key_by_words(kFunctionWords, text, position); }
std::string LookupCharBySpeech(const std::string& text, int* position) {
  std::string key = key_by_words(kCharWords, text, position);
  if (key.empty() && code_page_words()) key = key_by_words(kCodePageCharWords, text, position);
  return key;
}

CMlSpace::CMlSpace(int space_kind) : space_kind_(space_kind), width_(GetSpaceWidth(space_kind)) { kind_ = kMlKindSpace; }

bool CMlSpace::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                              const CMlMathMLExportOptions*) {
  if (width_.empty() && space_kind_ >= 30 && space_kind_ <= 39) {
    // The negative spaces have no MathML width: they are left out, not the
    // whole equation.
    AddWarning("The Equation was not converted", "space " + qv::format("%d", space_kind_));
    return true;
  }
  if (width_.empty()) {
    SetError(kMlIllegalQvf, "CMlSpace::GenerateMathML");
    return false;
  }
  CMlXMLElement target = AppendSemanticsWrapper(semantics, doc, parent);
  AppendElement(doc, target, "mspace").SetAttribute("width", width_);
  return true;
}

std::string CMlSpace::GenerateQvf(const CMlImportOptions*) {
  std::string s = "\\SP(";
  MlAppendQvfNumber(s, space_kind_);
  s += ')';
  return s;
}

std::string CMlSpace::GenerateLatex(const CMlLatexExportOptions* o) {
  // A space without a row (the negative ones) has no LaTeX width: it is
  // left out, and said so.
  if (!space_row(space_kind_)) AddWarning("The Equation was not converted", "space");
  if (o && (o->flavour == 0 || o->flavour == 1)) return GetSpaceLatex(space_kind_);
  return GetSpaceMediaWiki(space_kind_);
}

std::string CMlSpace::GenerateAsciiMath(const CMlAsciiMathExportOptions*) {
  std::string r;
  for (int i = 0; i < GetSpaceAsciiMathCount(space_kind_); ++i) r += "\\ ";
  return r;
}

std::string CMlSpace::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) { return " "; }
std::string CMlSpace::GenerateSpeech(const CMlSpeechExportOptions*) { return ""; }
