#include "convert/model/mlsymbol.h"

#include "platform/codepage.h"

#include "convert/model/mlasciimathwords.h"
#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mllatexchars.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlspeechcode.h"
#include "convert/model/mltables.h"
#include "convert/model/mlxml.h"
#include "core/gaps.h"
#include "core/symbol_codes.h"
#include "platform/numfmt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kBoldBit = 2;  // of an attribute's style bits

// Spellings of the symbol table that LaTeX does not know: what LaTeX writes
// instead (null: nothing), or the packages that do know the spelling.
struct LatexRespelling {
  const char* spelling;
  const char* instead;
  int32_t packages;
};
const LatexRespelling kLatexRespellings[] = {
    // Capital Greek letters that look like Latin ones have no commands.
    {"\\Alpha", "A", 0}, {"\\Beta", "B", 0}, {"\\Epsilon", "E", 0}, {"\\Zeta", "Z", 0}, {"\\Eta", "H", 0},
    {"\\Iota", "I", 0}, {"\\Kappa", "K", 0}, {"\\Mu", "M", 0}, {"\\Nu", "N", 0}, {"\\Omicron", "O", 0},
    {"\\Rho", "P", 0}, {"\\Tau", "T", 0}, {"\\Chi", "X", 0}, {"\\omicron", "o", 0},
    {"\\doubleprime", "\\prime\\prime", 0}, {"\\tripleprime", "\\prime\\prime\\prime", 0},
    {"\\greater", ">", 0}, {"\\less", "<", 0}, {"\\ddager", "\\ddagger", 0}, {"\\coloncolon", "::", 0},
    {"\\emptysetsmall", "\\emptyset", 0},
    {"\\textasciitilde", "\\mbox{\\textasciitilde}", 0},  // a text command
    // Commands of packages the table does not name.
    {"\\female", nullptr, kLatexWasysym}, {"\\male", nullptr, kLatexWasysym},
    {"\\CheckedBox", nullptr, kLatexWasysym}, {"\\Box", nullptr, kLatexAms | kLatexLatexsym},
    {"\\VDash", nullptr, kLatexMathabx | kLatexMnSymbol}, {"\\medsquare", nullptr, kLatexMnSymbol},
    {"\\notequiv", nullptr, kLatexMathabx},
    // Commands no package we know defines.
    {"\\bighat", nullptr, 0}, {"\\ddagb", nullptr, 0}, {"\\dddag", nullptr, 0}, {"\\ddddag", nullptr, 0},
    {"\\lefttherefore", nullptr, 0}, {"\\righttherefore", nullptr, 0}, {"\\neleft", nullptr, 0},
    {"\\notvin", nullptr, 0}, {"\\notlin", nullptr, 0}, {"\\notsmallvin", nullptr, 0},
    {"\\notsmalllin", nullptr, 0}, {"\\notsmallin", nullptr, 0}, {"\\notvni", nullptr, 0},
    {"\\notlni", nullptr, 0}, {"\\notni", nullptr, 0}, {"\\notsmallvni", nullptr, 0},
    {"\\notsmalllni", nullptr, 0}, {"\\notsmallni", nullptr, 0},
};

// The printable ASCII character that a numeric reference ("#x24") names
// and that stands as itself in XML text; 0 for any other text.
char ascii_sign(const std::string& entity) {
  if (entity.size() < 3 || entity[0] != '#' || entity[1] != 'x') return 0;
  unsigned value = 0;
  for (size_t i = 2; i < entity.size(); ++i) {
    const char c = entity[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0 || value > 0xFF) return 0;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  if (value <= 0x20 || value >= 0x7F || value == '&' || value == '<' || value == '>') return 0;
  // A letter or digit would read back in the style of one; an operator
  // the reader knows ("=") reads back as its sign.
  if ((value >= '0' && value <= '9') || ((value | 0x20) >= 'a' && (value | 0x20) <= 'z')) return 0;
  if (LookupOperatorSymbol(std::string(1, static_cast<char>(value))) != -1) return 0;
  return static_cast<char>(value);
}

constexpr int kPartialSign = 0x2202, kNabla = 0x2207;

// The characters a typed one of which is written as an operator.
// Signs of the ASCII range that the character writer writes as operators:
// brackets, punctuation and relations too, as the editor spaces them.
bool operator_character(char c) {
  return c == '*' || c == '+' || c == '/' || c == '<' || c == '>' || (c != '\0' && std::strchr("()[]{},;:=|", c));
}

// MathML sets a lone letter of these italic by itself (Latin and Greek
// letters, the partial sign and nabla).
bool italic_by_itself(int symbol_id) {
  static const int partial = LookupUnicodeSymbol(kPartialSign), nabla = LookupUnicodeSymbol(kNabla);
  return IsUpperGreekSymbol(symbol_id) || IsLowerGreekSymbol(symbol_id) || symbol_id == partial || symbol_id == nabla;
}

// The code point of symbol `symbol_id` (0: none, and for a symbol that is a
// character with a mark after it: no character alone stands for it).
int symbol_code_point(int symbol_id) {
  static const auto points = [] {
    std::array<int, kSymbolCount> cp{};
    for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) {
      const CMlSymbolEntry& row = qvml_data::kSymbolTable[i];
      if (row.symbol_id >= 0 && row.symbol_id < kSymbolCount && cp[static_cast<size_t>(row.symbol_id)] == 0 &&
          row.mark == 0)
        cp[static_cast<size_t>(row.symbol_id)] = row.code_point;
    }
    return cp;
  }();
  return symbol_id >= 0 && symbol_id < kSymbolCount ? points[static_cast<size_t>(symbol_id)] : 0;
}

// Whether another symbol of the character table has the code point of
// symbol `symbol_id`.
bool shares_character(int symbol_id) {
  const int cp = symbol_code_point(symbol_id);
  for (int i = 0; cp != 0 && i < qvml_data::kSymbolTableSize; ++i) {
    const CMlSymbolEntry& row = qvml_data::kSymbolTable[i];
    if (row.code_point == cp && row.mark == 0 && row.symbol_id != symbol_id) return true;
  }
  return false;
}

// A character MathML sets italic by itself in a lone "mi".
bool italic_in_mathml(int code_point) {
  return (code_point >= 0x391 && code_point <= 0x3A9) || (code_point >= 0x3B1 && code_point <= 0x3C9) ||
         code_point == 0x3D1 || code_point == 0x3D5 || code_point == 0x3D6 || code_point == 0x3F0 ||
         code_point == 0x3F1 || code_point == 0x3F4 || code_point == 0x3F5 || code_point == kPartialSign ||
         code_point == kNabla;
}

// A large operator or integral sign (the sum, the product ...): an operator
// to MathML however the editor spaces the bare sign.
bool large_operator_sign(int symbol_id) {
  static const auto signs = [] {
    std::array<bool, kSymbolCount> large{};
    for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) {
      const CMlSymbolEntry& row = qvml_data::kSymbolTable[i];
      if (row.symbol_id < 0 || row.symbol_id >= kSymbolCount || row.code_point == 0) continue;
      CMlBigOperatorEntry op;
      CMlIntegralEntry integral;
      if (FindBigOperatorByUnicode(row.code_point, 0, INT_MAX, &op) ||
          FindIntegralByUnicode(row.code_point, 0, INT_MAX, &integral))
        large[static_cast<size_t>(row.symbol_id)] = true;
    }
    return large;
  }();
  return symbol_id >= 0 && symbol_id < kSymbolCount && signs[static_cast<size_t>(symbol_id)];
}

// A Greek letter set italic: "mi" sets a lone one so by itself. An upright
// one stays "mo" (upright there, and read back upright), as does a letter
// whose face the tables do not know unless it states italic (a variant
// letter such as the lunate epsilon: it reads back as the letter of its
// character, which is italic in "mi").
bool italic_letter(const CMlBase& e, int symbol_id) {
  const CMlAttribute& a = e.Attribute();
  const bool stated = a.explicit_ && a.style_bits != -1;
  if (!italic_by_itself(symbol_id)) return stated && (a.style_bits & 4) != 0;
  const int bits = stated ? a.style_bits : IsLowerGreekSymbol(symbol_id) ? 4 : 0;
  return (bits & 4) != 0;
}

// Whether the element is the first of an mrow or the base of a script or
// limit element.
bool opens_row_or_is_base(const CMlXMLNode& el) {
  for (CMlXMLNode p = el.GetPreviousSibling(); !p.IsNull(); p = p.GetPreviousSibling())
    if (p.GetNodeType() == kMlXmlElementNode) return false;
  const CMlXMLNode parent = el.GetParentNode();
  if (parent.IsNull() || parent.GetNodeType() != kMlXmlElementNode) return false;
  static const char* const kOpened[] = {"mrow", "msub", "msup", "msubsup", "munder", "mover", "munderover"};
  const std::string name = parent.GetNodeName();
  for (const char* n : kOpened)
    if (name == n) return true;
  return false;
}

// Whether a character no symbol stands for is a letter ('i') or a decimal
// digit ('n') of an alphabet the code page lacks, as Unicode classes it;
// 0 for anything else (a sign, a mark, punctuation). The scripts whose
// letters a formula meets: Latin, IPA, Greek, Cyrillic, Armenian, Hebrew,
// Arabic, Devanagari, the Greek and Latin extensions, kana, CJK and
// Hangul, and the full-width forms.
char unicode_token_kind(unsigned c) {
  struct Range {
    unsigned first, last;
    char kind;
  };
  static constexpr Range kRanges[] = {
      {0x00C0, 0x00D6, 'i'}, {0x00D8, 0x00F6, 'i'}, {0x00F8, 0x02C1, 'i'}, {0x0370, 0x0373, 'i'},
      {0x0376, 0x0377, 'i'}, {0x037B, 0x037D, 'i'}, {0x037F, 0x037F, 'i'}, {0x0386, 0x0386, 'i'},
      {0x0388, 0x03F5, 'i'}, {0x03F7, 0x0481, 'i'}, {0x048A, 0x052F, 'i'}, {0x0531, 0x0556, 'i'},
      {0x0561, 0x0587, 'i'}, {0x05D0, 0x05EA, 'i'}, {0x0620, 0x064A, 'i'}, {0x0660, 0x0669, 'n'},
      {0x0671, 0x06D3, 'i'}, {0x06F0, 0x06F9, 'n'}, {0x0904, 0x0939, 'i'}, {0x0966, 0x096F, 'n'},
      {0x1E00, 0x1FBC, 'i'}, {0x1FC2, 0x1FCC, 'i'}, {0x1FD0, 0x1FDB, 'i'}, {0x1FE0, 0x1FEC, 'i'},
      {0x1FF2, 0x1FFC, 'i'}, {0x2C60, 0x2C7F, 'i'}, {0x3041, 0x3096, 'i'}, {0x30A1, 0x30FA, 'i'},
      {0x4E00, 0x9FFF, 'i'}, {0xA722, 0xA7FF, 'i'}, {0xAC00, 0xD7A3, 'i'}, {0xFF10, 0xFF19, 'n'},
      {0xFF21, 0xFF3A, 'i'}, {0xFF41, 0xFF5A, 'i'}, {0x20000, 0x323AF, 'i'},
  };
  for (const Range& r : kRanges)
    if (c >= r.first && c <= r.last) return r.kind;
  return 0;
}

// The token element of a symbol or an extra character; `symbol_id` is the
// symbol the character is (-1: none).
void write_token(CMlBase& e, int strut_kind, bool semantics, CMlXMLDocument& doc, CMlXMLElement& parent,
                 const std::string& entity_in, const char* warning, int number, const CMlMathMLExportOptions* o,
                 bool symbol, int symbol_id) {
  static const std::string kQuestionMark = "#x003F";
  const std::string& entity = entity_in == "?" ? kQuestionMark : entity_in;
  if (entity_in == "?") {
    if (o && o->warning_comment == 1) CMlBase::AppendWarningComment(warning, number, doc, parent);
    if (symbol) AddWarning(warning, MlSymbolWarningDetail(number));
    else AddWarningNumber(warning, number);
  }
  CMlXMLElement container = MlStrutContainer(e, strut_kind, &semantics, doc, parent);
  // A sign of the ASCII range ("$", "(", ":") is read back as the typed
  // character, which MathML does not tell apart from the sign: it is
  // written as that character is, so that the page reads back as itself.
  const char ascii = symbol && entity_in != "?" ? ascii_sign(entity) : 0;
  // A symbol the editor spaces as an ordinary one (a letter, infinity, the
  // empty set) is an identifier: as "mo" every renderer puts an operator's
  // space on both sides of it. Operators, relations and the primes (which
  // MathML's operator table gives no space) stay "mo".
  const int spacing_class = symbol_id >= 0 ? MlSymbolSpacingClass(symbol_id) : kClassBinary;
  // A Greek letter is an identifier however it leans: an upright one says
  // so (a lone letter in "mi" is italic), and reads back as the same letter.
  const int code_point = symbol_code_point(symbol_id);
  const bool greek = italic_in_mathml(code_point) && code_point != kPartialSign && code_point != kNabla;
  const bool upright_greek = greek && !italic_letter(e, symbol_id);
  const bool identifier = entity_in != "?" && (spacing_class == kClassOrdinary || spacing_class == kClassAlpha) &&
                          MlPrimeStrokes(symbol_id) == 0 && !large_operator_sign(symbol_id) &&
                          (!italic_in_mathml(code_point) || greek || italic_letter(e, symbol_id));
  // A character of no symbol that is a letter or digit of another alphabet
  // is an identifier or a number, as a letter or digit of the code page is.
  const char kind = !symbol && symbol_id < 0 && entity_in != "?" ? unicode_token_kind(static_cast<unsigned>(number)) : 0;
  const char* name = semantics                                        ? "ci"
                     : ascii                                          ? (operator_character(ascii) ? "mo" : "mi")
                     : kind == 'i' || (identifier && kind != 'n')     ? "mi"
                     : kind == 'n'                                    ? "mn"
                                                                      : "mo";
  CMlXMLElement el = CMlBase::AppendElement(doc, container, name);
  // A bracket typed as a sign keeps its size, as the character does.
  if (!semantics && ascii && std::strchr("()[]{}|", ascii)) el.SetAttribute("stretchy", "false");
  // A sign between two operands and a large operator that share one
  // character (the square cup and the large square union, the circled plus
  // and its large form) each say which they are: a script on the sign would
  // read back as the large operator taking what follows as its operand, and
  // the large one alone would read back as the sign.
  CMlBigOperatorEntry big;
  if (std::strcmp(name, "mo") == 0 && symbol_id >= 0 &&
      FindBigOperatorByUnicode(symbol_code_point(symbol_id), 0, INT_MAX, &big)) {
    if (big.symbol_id != symbol_id) el.SetAttribute("largeop", "false");
    else if (shares_character(symbol_id)) el.SetAttribute("largeop", "true");
  }
  // A large-operator or integral sign as a character (not the template)
  // says so where the reader makes the template of a bare sign: opening a
  // row, where it would take what follows as its operand, and as the base
  // of scripts, which would become the template's limits.
  if (std::strcmp(name, "mo") == 0 && large_operator_sign(symbol_id) && !el.HasAttribute("largeop") &&
      opens_row_or_is_base(el))
    el.SetAttribute("largeop", "false");
  bool cc, sc, st;
  e.GetStyleChanges(&cc, &sc, &st, false);
  if (semantics && (cc || sc || st)) el = CMlBase::AppendElement(doc, el, "mi");
  const char* variant = CMlBase::MathVariantName(e.Attribute().style_bits);
  if (st && *variant && (!symbol || e.Attribute().style_bits != 0)) el.SetAttribute("mathvariant", variant);
  // Not a default to the reader: written also where attributes that repeat
  // defaults are left out.
  if (upright_greek && !semantics && std::strcmp(name, "mi") == 0 && !el.HasAttribute("mathvariant"))
    el.SetAttribute("mathvariant", "normal");
  // The size in force stated again says nothing more, and a share of the
  // full size is the script level's, which the script elements state (as
  // for a character).
  if (sc && e.Attribute().size > 0 && e.Attribute().size_unit != "%" && !e.SizeAsInherited())
    el.SetAttribute("mathsize", e.GetMathSizeText());
  if (cc && e.Attribute().color != 0) el.SetAttribute("mathcolor", e.GetMathColorText());
  if (ascii) doc.AppendText(el, std::string(1, ascii));
  else CMlBase::AppendEntityText(entity, doc, el);
}

// The editor's symbol table, for the spacing class of each symbol.
struct EditorSymbolRow {
  int32_t code, slot, spacing_class, glyph;
  const char* name;
};
const EditorSymbolRow kEditorSymbols[] = {
#include "core/symbols_data.inc"
};

}  // namespace

std::string MlSymbolWarningDetail(int symbol_id) {
  std::string detail = std::to_string(symbol_id);
  if (symbol_id >= 0 && symbol_id < kSymbolCount) detail.append(" ").append(kEditorSymbols[symbol_id].name);
  return detail;
}

int MlSymbolSpacingClass(int symbol_id) {
  static const auto classes = [] {
    std::array<signed char, kSymbolCount> c{};
    for (const EditorSymbolRow& r : kEditorSymbols)
      if (r.code >= 0 && r.code < kSymbolCount) c[static_cast<size_t>(r.code)] = static_cast<signed char>(r.spacing_class);
    return c;
  }();
  if (symbol_id < 0 || symbol_id >= kSymbolCount) return kClassOrdinary;
  return classes[static_cast<size_t>(symbol_id)];
}

int MlCharacterSpacingClass(unsigned char c) {
  switch (c) {
    case '(': case '[': case '{': return kClassOpening;
    case ')': case ']': case '}': return kClassClosing;
    case '*': case '+': case '-': case '^': case '|': return kClassBinary;
    case ',': case ':': case ';': return kClassPunctuation;
    case '<': case '=': case '>': return kClassRelation;
    default: return c >= '0' && c <= '9' ? kClassNumeric : ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? kClassAlpha : kClassOrdinary;
  }
}

std::string LatexOfClass(const std::string& written, int spacing_class) {
  const char* command = nullptr;
  switch (spacing_class) {
    case kClassBinary: command = "\\mathbin{"; break;
    case kClassRelation: command = "\\mathrel{"; break;
    case kClassPunctuation: command = "\\mathpunct{"; break;
    case kClassOpening: command = "\\mathopen{"; break;
    case kClassClosing: command = "\\mathclose{"; break;
    default: return written;
  }
  return command + written + "}";
}

int MlPrimeStrokes(int symbol_id) {
  switch (symbol_id) {
    case kSymPrime: return 1;
    case kSymDoublePrime: return 2;
    case kSymTriplePrime: return 3;
    default: return 0;
  }
}

CMlSymbol::CMlSymbol(int symbol_id, int strut_kind) : symbol_id_(symbol_id), strut_kind_(strut_kind) {
  kind_ = kMlKindSymbol;
  CountMade();
}

bool CMlSymbol::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                               const CMlMathMLExportOptions* o) {
  write_token(*this, strut_kind_, semantics, doc, parent, GetSymbolEntityText(symbol_id_, o ? o->entity_mode : 0),
              "The Symbol is not supported. Converted to '?'", symbol_id_, o, true, symbol_id_);
  return true;
}

bool CMlSymbol::upright_capital_greek() const {
  return attribute_.explicit_ && attribute_.style_id == -1 && attribute_.style_bits == 1 &&
         IsUpperGreekSymbol(symbol_id_);
}

std::string CMlSymbol::GenerateQvf(const CMlImportOptions* o) {
  std::string s;
  AppendQvf(s, o);
  return s;
}

void CMlSymbol::AppendQvf(std::string& out, const CMlImportOptions* o) {
  out += MlStrutQvf(strut_kind_);
  if (symbol_id_ > CurrentFormatCode) {
    attribute_.explicit_ = true;
    attribute_.color = CurrentWarningColor;
    if (CurrentPreference)
      attribute_.color_index = CurrentPreference->FindOrAddColor(CurrentWarningColor, true, o ? o->platform : 0);
    out += "\\C";
    AppendQvfAttributeText(out, o, 0, true);
    out += "(?)";
    return;
  }
  out += "\\S";
  // Upright bits alone go without a field; a capital Greek letter without
  // them leans, so it keeps them.
  if (upright_capital_greek() && attribute_.size == -1 && attribute_.color_index == 0 && attribute_.font_id == -1 &&
      attribute_.nudge_x == 0 && attribute_.nudge_y == 0 && !(o && o->platform == 1))
    out += "[,,,,,,,1,,]";
  else
    AppendQvfAttributeText(out, o, 0, true);
  out += '(';
  MlAppendQvfNumber(out, symbol_id_);
  out += ')';
}

std::string RespellLatexSymbol(const std::string& spelling, int flavour, int32_t allowed, int* package_mask) {
  for (const LatexRespelling& r : kLatexRespellings) {
    if (spelling != r.spelling) continue;
    if (r.instead) {
      // MediaWiki's TeX knows the capital Greek letters by name.
      bool greek = spelling.size() > 1 && spelling[1] >= 'A' && spelling[1] <= 'Z' && std::strlen(r.instead) == 1;
      return flavour == 2 && greek ? spelling : r.instead;
    }
    if (r.packages & allowed) return spelling;
    *package_mask = r.packages;
    return "?";
  }
  return spelling;
}

namespace {

// The symbol's own LaTeX as the options allow it, "?" where they give none.
std::string own_latex(int symbol_id, const CMlLatexExportOptions* o, int* mask) {
  std::string text = GetSymbolLatex(symbol_id, o ? o->package_mask : 0, mask);
  if (text != "?") text = RespellLatexSymbol(text, o ? o->flavour : 0, o ? o->package_mask : 0, mask);
  if (text == "?") text = GetOperatorSymbolLatex(symbol_id);
  if (text != "?" && o && o->flavour == 2 && IsLatexTextModeCommand(text)) text = "?";
  return text;
}

// The character LaTeX text of one sign stands for, as the LaTeX reader
// takes it after "\\not": a typed character of ASCII, or the character of
// the symbol a command names; 0 for anything else.
int sign_code_point(const std::string& sign) {
  if (sign.size() == 1) return static_cast<unsigned char>(sign[0]) < 0x80 ? static_cast<unsigned char>(sign[0]) : 0;
  const int id = sign.size() > 1 && sign[0] == '\\' ? LookupLatexSymbol(sign) : -1;
  return id >= 0 ? GetSymbolCodePoint(id) : 0;
}

// The negated relations and the signs a slash through which the LaTeX
// reader takes as each ("\\not<" is "\\nless").
const std::vector<std::vector<int>>& negation_bases() {
  static const std::vector<std::vector<int>> bases = [] {
    std::vector<std::vector<int>> b(static_cast<size_t>(kSymbolCount));
    for (int id = 0; id < kSymbolCount; ++id) {
      int mask = 0;
      const std::string sign = GetSymbolLatex(id, ~0, &mask);
      if (sign == "?" || sign.empty()) continue;
      const int negated = LookupNegatedSymbol(sign[0] == '\\' ? sign : std::string(), sign_code_point(sign));
      if (negated >= 0 && negated < kSymbolCount && negated != id) b[static_cast<size_t>(negated)].push_back(id);
    }
    return b;
  }();
  return bases;
}

}  // namespace

std::string MlNegatedSignLatex(const std::string& sign) {
  return "\\not" + std::string(sign.size() > 1 && sign[0] != '\\' ? "{" + sign + "}" : sign);
}

std::string MlSymbolLatex(int symbol_id, const CMlLatexExportOptions* o, int* package_mask) {
  int mask = 0;
  std::string text = own_latex(symbol_id, o, &mask);
  if (package_mask) *package_mask = mask;
  if (text != "?" || symbol_id < 0 || symbol_id >= kSymbolCount) return text;
  // A negated relation without a command of its own in these packages is
  // TeX's negation slash over the sign, which reads back as the same
  // negated relation.
  for (const int base : negation_bases()[static_cast<size_t>(symbol_id)]) {
    int base_mask = 0;
    const std::string sign = own_latex(base, o, &base_mask);
    if (sign == "?" || (sign.size() != 1 && (sign[0] != '\\' || LookupLatexSymbol(sign) < 0))) continue;
    if (LookupNegatedSymbol(sign[0] == '\\' ? sign : std::string(), sign_code_point(sign)) == symbol_id)
      return MlNegatedSignLatex(sign);
  }
  return text;
}

std::string CMlSymbol::GenerateLatex(const CMlLatexExportOptions* o) {
  int mask = 0;
  std::string text = MlSymbolLatex(symbol_id_, o, &mask);
  if (text == "?") {
    std::string detail = MlSymbolWarningDetail(symbol_id_);
    if (o && (o->flavour == 0 || o->flavour == 1)) detail += GetLatexPackageHint(&mask);
    AddWarning("The Symbol was not converted", detail);
    return o && o->warning_comment == 1 ? MakeLatexComment("The Symbol was not converted", detail, o->line_end) : "";
  }
  // TeX spaces a sign by its class: a bare "+" is a binary operator and a
  // bare "=" a relation, as the editor has them, but anything in braces or
  // inside a style command is an ordinary atom with no space around it.
  // Such a sign is handed to TeX with its class again.
  const int spacing_class = MlSymbolSpacingClass(symbol_id_);
  const bool bare = text.size() == 1 && std::strchr("=+-<>", text[0]) != nullptr;
  if (text[0] != '\\' && !bare) text = "{" + text + "}";
  // A capital Greek letter stated upright says so, as a letter does: the
  // reader takes a bare command as one without a face of its own.
  bool stated_upright = false;
  if (upright_capital_greek()) {
    bool colour_changed, size_changed, style_changed;
    GetStyleChanges(&colour_changed, &size_changed, &style_changed, true);
    if (style_changed) text = "\\mathrm{" + text + "}", stated_upright = true;
  }
  // A capital Greek letter that looks like a Latin one is that letter, which
  // TeX sets italic: drawn upright, as the editor draws the capitals, it
  // says so.
  if (!stated_upright && IsUpperGreekSymbol(symbol_id_) && text.size() == 3 && text[0] == '{' &&
      std::isupper(static_cast<unsigned char>(text[1])) && (attribute_.style_bits == -1 || !(attribute_.style_bits & 4)))
    text = "\\mathrm" + text;
  const std::string styled = ApplyLatexStyle(text, o);
  return styled == text && (text[0] == '\\' || bare) ? styled : LatexOfClass(styled, spacing_class);
}

std::string CMlSymbol::GenerateAsciiMath(const CMlAsciiMathExportOptions*) {
  // A symbol without a spelling of its own that shares its character with
  // one that has one (as AsciiMath reads the character) is written so.
  std::string t = GetSymbolCharacterAsciiMath(symbol_id_);
  if (t == "?") {
    // AsciiMath has no word for it: the text is Unicode, so the symbol is
    // its own character (with the stroke or selector its row puts after
    // it), which the reader takes back as the symbol. A character of ASCII
    // is written as the typed character is, where the reader would take it
    // bare as a command or a bracket.
    int mark = 0;
    const int code_point = GetSymbolTextCharacter(symbol_id_, &mark);
    if (code_point >= 0x80) {
      t.clear();
      qv::append_utf8(t, static_cast<char32_t>(code_point));
      if (mark) qv::append_utf8(t, static_cast<char32_t>(mark));
    } else if (code_point > 0x20 && code_point < 0x7F && code_point != '`' && !mark) {
      // (A backquote starts or ends the math of an AsciiMath text wherever
      // it stands: it is left out, with the warning below.)
      t = AsciiMathSignRun(std::string(1, static_cast<char>(code_point)));
    } else {
      AddWarning("The Symbol was not converted", MlSymbolWarningDetail(symbol_id_));
      t.clear();
    }
  }
  // A bold Greek letter is its letter in AsciiMath's bold (which is
  // upright, as the alphabets' bold letters are).
  const int bits = attribute_.style_bits;
  if (!t.empty() && attribute_.explicit_ && attribute_.style_id == -1 && bits != -1 && (bits & kBoldBit) &&
      (IsUpperGreekSymbol(symbol_id_) || IsLowerGreekSymbol(symbol_id_)))
    t = "bb(" + t + ")";
  return " " + t + " ";
}

std::string CMlSymbol::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) {
  std::string t = GetSymbolKnowledgeText(symbol_id_);
  if (t == "?") {
    AddWarning("The Symbol was not converted", MlSymbolWarningDetail(symbol_id_));
    t.clear();
  }
  return " " + t + " ";
}

std::string CMlSymbol::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string t = GetSymbolSpeech(symbol_id_, GetSpeechSeparator(o));
  if (t == "?") {
    AddWarning("The Symbol was not converted", MlSymbolWarningDetail(symbol_id_));
    return "";
  }
  return PadSpeechWords(t, o, 0);
}

CMlUnicode::CMlUnicode(char32_t code_point, int strut_kind) : code_point_(code_point), strut_kind_(strut_kind) {
  CountMade();
}

bool CMlUnicode::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                const CMlMathMLExportOptions* o) {
  const int mode = o ? o->entity_mode : 0;
  const int code = static_cast<int>(code_point_);
  std::string entity = GetExtraCharEntityText(code, mode);
  // A character no table names is still a character XML carries (a
  // noncharacter of the basic plane's private block too, which XML allows).
  const bool noncharacter = (code_point_ & 0xFFFE) == 0xFFFE;
  if (entity == "?" && code_point_ >= 0xA0 && code_point_ <= 0x10FFFF && (code_point_ < 0xD800 || code_point_ >= 0xE000) &&
      !noncharacter)
    entity = MakeEntityText(code, 1, "", 0);
  write_token(*this, strut_kind_, semantics, doc, parent, entity, "The Unicode is not supported. Converted to '?'",
              code, o, false, LookupUnicodeSymbol(code));
  return true;
}

std::string CMlUnicode::GenerateQvf(const CMlImportOptions* o) {
  std::string s = MlStrutQvf(strut_kind_);
  s += "\\u";
  AppendQvfAttributeText(s, o, 0, true);
  s += '(';
  MlAppendQvfNumber(s, static_cast<long long>(code_point_));
  s += ')';
  return s;
}

namespace {
// The MediaWiki flavour of CMlLatexExportOptions (mloptions.h).
constexpr short kMediaWikiFlavour = 2;

// Standard commands that MediaWiki's TeX does not know: a formula holding
// one is not set at all there, so the character is named in the warning.
bool mediawiki_lacks(std::string_view command) {
  static constexpr std::string_view kLacking[] = {
      "\\yen",    "\\circledR", "\\maltese",   "\\lmoustache", "\\rmoustache",    "\\lgroup",
      "\\rgroup", "\\arrowvert", "\\bracevert", "\\mathparagraph", "\\mathsection", "\\mathsterling"};
  return std::find(std::begin(kLacking), std::end(kLacking), command) != std::end(kLacking);
}

// The symbol of a sign of the code page (the times and division signs, the
// plus-minus, the middle dot and the negation), or -1 for any other
// character: LaTeX has a math command for each, which every flavour knows,
// where the character's own spelling is a text command of a package.
int code_page_sign_symbol(unsigned code_point) {
  switch (code_point) {
    case kPlainNot:
    case kPlainPlusMinus:
    case kPlainMiddleDot:
    case kPlainTimes:
    case kPlainDivide: return LookupUnicodeSymbol(static_cast<int>(code_point));
    default: return -1;
  }
}
}  // namespace

std::string CMlUnicode::GenerateLatex(const CMlLatexExportOptions* o) {
  int mask = 0;
  if (const int symbol = code_page_sign_symbol(code_point_); symbol >= 0) {
    const std::string command = GetSymbolLatex(symbol, o ? o->package_mask : 0, &mask);
    if (command != "?") {
      // Styled, the sign is handed to TeX with its class again, as a symbol is.
      const std::string styled = ApplyLatexStyle(command, o);
      return styled == command ? styled : LatexOfClass(styled, MlSymbolSpacingClass(symbol));
    }
    mask = 0;
  }
  const int flavour = o ? o->flavour : 0;
  // A character a standard math command stands for ("\\maltese", "\\yen",
  // "\\mathparagraph") is that command, in every flavour whose packages have
  // it (AMS LaTeX and MediaWiki have amssymb's, plain LaTeX where the
  // options add it): the reader reads it back as the character itself, where
  // a text command of the code page's table would come back in text or as
  // the symbol of the sign ("\\P"). Without the package the warning below
  // names the package.
  int command_mask = 0;
  if (const MlLatexCharacter* row = FindLatexCharacter(code_point_);
      row && !(flavour == kMediaWikiFlavour && mediawiki_lacks(row->command))) {
    if (row->package_mask == 0 || (o && (o->package_mask & row->package_mask))) return ApplyLatexStyle(row->command, o);
    command_mask = row->package_mask;
  }
  std::string text = GetExtraCharLatex(code_point_, o ? o->package_mask : 0, &mask);
  mask |= command_mask;
  if (text == "?") {
    // A letter of LaTeX's text commands the code page lacks ("\\l").
    if (const char* letter = LatexTextLetter(code_point_)) text = std::string("\\text{") + letter + "}";
  }
  // The letters and quotation marks of the T1 encoding are text commands:
  // in mathematics they are set in text mode, which they need.
  if (text != "?" && (mask & kLatexFontenc) && text[0] == '\\' && text.compare(0, 6, "\\text{") != 0 &&
      text.compare(0, 6, "\\mbox{") != 0)
    text = "\\text{" + text + "}";
  // LaTeX without packages has "\\text" of amsmath as "\\mbox", which sets
  // the same text-mode character.
  constexpr std::string_view kText = "\\text{";
  if (text != "?" && flavour == 0 && !(o && (o->package_mask & 0x1)) && text.compare(0, kText.size(), kText) == 0)
    text = "\\mbox{" + text.substr(kText.size());
  // The spelling is given only where the packages it needs are allowed,
  // which the document then declares.
  if (text != "?" && (flavour == 1 || flavour == 0)) {
    if (text[0] != '\\') text = "{" + text + "}";
    return ApplyLatexStyle(text, o);
  }
  const bool listed = GetExtraCharEntityText(code_point_, 0) != "?";
  // A character a symbol stands for (a sign typed in a text, a character
  // of the code page that MediaWiki's TeX has no text command for) is
  // written as that symbol is. A character of the code page's table says
  // the packages of its own spelling.
  if (const int symbol = LookupUnicodeSymbol(static_cast<int>(code_point_)); symbol >= 0) {
    int symbol_mask = 0;
    const std::string command = MlSymbolLatex(symbol, o, &symbol_mask);
    if (command != "?" && !command.empty()) return ApplyLatexStyle(command[0] == '\\' ? command : "{" + command + "}", o);
    if (!listed) mask |= symbol_mask;
  }
  // A superscript digit whose spelling needs packages not chosen is LaTeX's
  // own text superscript, which every LaTeX sets and the reader reads back
  // as the character (as a script, "^{2}" would read back as another
  // equation).
  if (flavour == 0 || flavour == 1) {
    const char digit = code_point_ == kPlainSuperscriptOne     ? '1'
                       : code_point_ == kPlainSuperscriptTwo   ? '2'
                       : code_point_ == kPlainSuperscriptThree ? '3'
                                                               : '\0';
    if (digit) return ApplyLatexStyle(std::string("\\textsuperscript{") + digit + "}", o);
  }
  // A character no row of the table has: no package would help, and the
  // warning names the character.
  if (flavour != 1 && listed) mask |= 0x1;
  std::string detail = std::to_string(static_cast<unsigned>(code_point_));
  if (!listed) detail += qv::format(" U+%04X", static_cast<unsigned>(code_point_));
  if (flavour == 0 || flavour == 1) detail += GetLatexPackageHint(&mask);
  AddWarning("The Unicode was not converted", detail);
  return o && o->warning_comment == 1 ? MakeLatexComment("The Unicode was not converted", detail, o->line_end) : "";
}

std::string CMlUnicode::Plain() {
  std::string t = GetExtraCharText(code_point_);
  // A character of the code page needs no name: it is written as itself.
  if (t == "?" && code_point_ >= 160) {
    const unsigned byte = UnicodeToCp1252(code_point_);
    if (byte < 256 && Cp1252ToUnicode(byte) == code_point_) return std::string(1, static_cast<char>(byte));
  }
  if (t == "?") {
    AddWarning("The Unicode was not converted", std::to_string(static_cast<unsigned>(code_point_)) +
                                                    qv::format(" U+%04X", static_cast<unsigned>(code_point_)));
    return "";
  }
  return t;
}

std::string CMlUnicode::GenerateAsciiMath(const CMlAsciiMathExportOptions*) {
  // The AsciiMath text is UTF-8: a character is written as its Unicode
  // character, which the reader keeps by its code point (the names of the
  // plain text, "sup" for the superscript two or "--" for the en dash, are
  // other words to AsciiMath). A sign the reader would take as a construct
  // (an integral or a large operator takes an operand) or a mark, which
  // would join the character before it, is quoted text.
  if (IsKeepableCodePoint(code_point_)) {
    std::string t;
    qv::append_utf8(t, code_point_);
    return AsciiMathCharacterActs(code_point_) ? " " + QuotedAsciiMathText(t) + " " : t;
  }
  return Plain();
}
std::string CMlUnicode::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) { return Plain(); }
// A character is spoken as the symbol of the same character, or as itself,
// so that the speech reader reads it back; only what is no character to
// keep (a noncharacter) falls back to the plain text, which names it.
std::string CMlUnicode::GenerateSpeech(const CMlSpeechExportOptions* o) {
  constexpr int kWindows = 0, kNewestVersion = 832;
  // A number that is no character (0) names no symbol: the rows without a
  // code point hold 0 too.
  const int symbol = code_point_ ? LookupUnicodeSymbol(code_point_) : -1;
  if (symbol >= 0) {
    const std::string words = GetSymbolSpeech(symbol, GetSpeechSeparator(o));
    if (words != "?") return PadSpeechWords(words, o, 0);
  }
  if (const int byte = GetPlatformCharCode(code_point_, kWindows, kNewestVersion)) {
    // A character of the code page that is no letter or digit is said in
    // words, which pasted speech text takes (the character itself it does
    // not).
    const std::string character(1, static_cast<char>(byte));
    const std::string words = GetCharSpeech(character);
    return words.empty() ? character : PadSpeechWords(words, o, 0);
  }
  // Any other character is itself too: the text leaves the program as
  // UTF-8, which carries it, and the reader keeps it by its code point.
  if (IsKeepableCodePoint(code_point_) && GetExtraCharText(static_cast<int>(code_point_)) == "?")
    return SpeechCodePointSpelling(code_point_);
  return Plain();
}
