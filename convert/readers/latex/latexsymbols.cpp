// The leaves of the tree: characters and symbols with their attributes
// reduced against the style table, symbol commands (with integrals and big
// operators), function names and the modulo commands.
#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mlunderover.h"
#include "convert/model/mltables.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/latex/mllatex.h"
#include "convert/readers/mlunicodechar.h"
#include "convert/readers/mlunicodesymbol.h"
#include "core/kind_ids.h"
#include "core/symbol_codes.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "platform/threadcache.h"

namespace {

enum {
  kThinSpace = 9,
  kModSpace = 5,
  kItalicBit = 4,
  kBoldBit = 2,
  kPlainUpright = 1,  // the style bits a font command sets for an upright face
  kAlphabetStyleBit = 0x20,  // QVF style ids 33-37: alphabets with a face of their own
};

// The character table's LaTeX commands by name: the first row of a command
// gives its symbol, as a search of the table in row order would.
int symbol_of_command(const std::string& command) {
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) {
      const char* latex = qvml_data::kSymbolTable[i].latex;
      if (latex) m.emplace(latex, qvml_data::kSymbolTable[i].symbol_id);
    }
    return m;
  }();
  auto it = index.find(command);
  return it == index.end() ? -1 : it->second;
}

// The first row of the character table of each symbol.
int row_of_symbol(int symbol_id) {
  static const std::unordered_map<int, int> rows = [] {
    std::unordered_map<int, int> m;
    for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) m.emplace(qvml_data::kSymbolTable[i].symbol_id, i);
    return m;
  }();
  auto it = rows.find(symbol_id);
  return it == rows.end() ? -1 : it->second;
}

// The row of the character table that names a symbol by a control word,
// the first such; else the symbol's first row; -1 for no row.
int command_row_of_symbol(int symbol_id) {
  static const std::unordered_map<int, int> rows = [] {
    std::unordered_map<int, int> m;
    for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) {
      const char* latex = qvml_data::kSymbolTable[i].latex;
      const bool word = latex && latex[0] == '\\' && std::isalpha(static_cast<unsigned char>(latex[1]));
      const int id = qvml_data::kSymbolTable[i].symbol_id;
      auto it = m.find(id);
      if (it == m.end()) {
        m.emplace(id, word ? i : -1 - i);  // a row without a control word is kept as -1 - row
      } else if (it->second < 0 && word) {
        it->second = i;
      }
    }
    return m;
  }();
  auto it = rows.find(symbol_id);
  if (it == rows.end()) return -1;
  return it->second >= 0 ? it->second : -1 - it->second;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_operator_char(char c) { return c == '=' || c == '+' || c == '-'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

CMlAttribute CMlLatex::MakeCharacterAttribute(const std::string& text, const CMlAttribute& a) {
  CMlAttribute out = a;
  unsigned char c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  bool letter = MlIsLetter(c);
  // Letters are italic unless a style made them upright or an alphabet
  // style gives them a face of their own.
  if (letter && out.style_bits == 0 && !(out.style_id != -1 && (out.style_id & kAlphabetStyleBit)))
    out.style_bits = kItalicBit;
  int e = letter ? (out.style_bits == kPlainUpright ? kMlTextStyle : kMlVariableStyle)
                 : (is_digit(c) ? kMlNumberStyle : kMlDefaultStyle);
  const CMlAttribute& entry = frame_.Style(e);
  // Only what differs from the style stays explicit; a nudge always does,
  // since an element that is not explicit writes no attribute at all.
  bool nudged = out.nudge_x != 0 || out.nudge_y != 0;
  // A size stated against another around it stays, also where it is the
  // style's own (a root's index at \normalsize in a \LARGE root).
  const bool stated = out.size_stated && out.size > 0;
  if (out.explicit_ && !stated) {
    if (out == entry && !nudged) out.explicit_ = false;
    if (out.explicit_ && !nudged && out.MatchesStyle(entry)) {
      out.explicit_ = false;
      return out;
    }
  }
  if (entry.size == out.size && !stated) out.size = -1;
  // A letter of an alphabet keeps its slant: unset, it takes the face of
  // its alphabet, not the variables'.
  if (out.style_bits == entry.style_bits && !(out.style_id != -1 && (out.style_id & kAlphabetStyleBit)))
    out.style_bits = -1;
  if (out.explicit_ && out.font_family != entry.font_family)
    out.font_id = frame_.AddFont(out.font_family);
  return out;
}

bool CMlLatex::CreateCharacter(const std::string& text, const CMlAttribute& a, CMlTemplate* parent) {
  // A text of plain characters is one element ("sin"); a text with an
  // operator or a double-byte character goes character by character.
  bool one_by_one = false;
  for (size_t i = 0; i < text.size();) {
    int len = MlCharLength(text, i);
    if (len == 0) break;
    if (len == 2 || is_operator_char(text[i])) {
      one_by_one = true;
      break;
    }
    i += len;
  }
  if (!one_by_one) {
    auto* c = new CMlCharacter(text, false, 0);
    parent->AddChild(c);
    c->SetAttribute(MakeCharacterAttribute(text, a));
    return true;
  }
  for (size_t i = 0; i < text.size();) {
    int len = MlCharLength(text, i);
    if (len == 0) len = 1;  // a lead byte that ends the text is kept as it is
    std::string ch = text.substr(i, len);
    i += len;
    if (len == 1 && is_operator_char(ch[0])) {
      auto* s = new CMlSymbol(LookupOperatorSymbol(ch), 0);
      parent->AddChild(s);
      // A sign takes the plain style, not the italic the letters around it
      // have; but a bold face set by \mathbf, \bf or \boldmath is the sign's
      // own (a bold sign is written that way), and dropping it would read
      // a bold "+" back plain.
      CMlAttribute sa = frame_.Style(kMlDefaultStyle);
      sa.nudge_x = a.nudge_x;
      sa.nudge_y = a.nudge_y;
      // So is a size stated around it ("\\mbox{\\tiny $+$}").
      const bool sized = a.explicit_ && a.size > 0 && (a.size != sa.size || a.size_stated);
      if (sized) {
        sa.size = a.size;
        sa.explicit_ = true;
      }
      // And the colour in force ("{\\color{red}a+b}" colours the sign too).
      const bool coloured = a.color != sa.color || a.color_index != sa.color_index;
      if (coloured) {
        sa.color = a.color;
        sa.color_index = a.color_index;
        sa.explicit_ = true;
      }
      const int face = a.style_bits == -1 ? -1 : a.style_bits & (kBoldBit | kItalicBit);
      const bool bold_face = face != -1 && (face & kBoldBit) && face != sa.style_bits;
      if (bold_face) {
        sa.style_bits = face;
        sa.explicit_ = true;
        if (!sized && sa.size == a.size) sa.size = -1;  // the size in force says nothing more
      } else if (!sized && !coloured && sa.size == a.size && sa.nudge_x == 0 && sa.nudge_y == 0) {
        sa.explicit_ = false;
      }
      s->SetAttribute(sa);
    } else if (len == 2) {
      auto* c = new CMlCharacter(std::move(ch), true, 0);
      parent->AddChild(c);
      CMlAttribute ca = a;
      if (!frame_.CjkFont().empty()) {
        ca.explicit_ = true;
        ca.font_family = frame_.CjkFont();
        ca.font_id = frame_.AddFont(ca.font_family);
      }
      c->SetAttribute(ca);
    } else {
      CMlAttribute made = MakeCharacterAttribute(ch, a);
      auto* c = new CMlCharacter(std::move(ch), false, 0);
      parent->AddChild(c);
      c->SetAttribute(std::move(made));
    }
  }
  return true;
}

bool CMlLatex::ReadMathCharacters(const std::string& text, const CMlAttribute& a, CMlTemplate* parent) {
  if (text.find('\'') == std::string::npos && text.find("::") == std::string::npos) return CreateCharacter(text, a, parent);
  for (size_t i = 0; i < text.size();) {
    size_t end = i;
    if (text.compare(i, 2, "::") == 0) {
      // "::" is how the double colon sign is written without a package
      // that has \coloncolon.
      if (!CreateSymbol(kSymColonColon, a, parent)) return false;
      end = i + 2;
    } else if (text[i] == '\'') {
      while (end < text.size() && text[end] == '\'') ++end;
      // "'" is "^{\prime}": the editor's prime symbols, of one, two and
      // three strokes.
      for (size_t strokes = end - i; strokes > 0;) {
        const size_t take = std::min<size_t>(strokes, 3);
        if (!CreateSymbol(take == 1 ? kSymPrime : take == 2 ? kSymDoublePrime : kSymTriplePrime, a, parent))
          return false;
        strokes -= take;
      }
    } else {
      while (end < text.size() && text[end] != '\'' && text.compare(end, 2, "::") != 0) ++end;
      if (!CreateCharacter(text.substr(i, end - i), a, parent)) return false;
    }
    i = end;
  }
  return true;
}

bool CMlLatex::CreateSymbol(int symbol_id, const CMlAttribute& a, CMlTemplate* parent) {
  auto* s = new CMlSymbol(symbol_id, 0);
  CMlAttribute copy = a;
  if (copy.explicit_) {
    // A Greek letter keeps the italic bit \mathit gave it (the only command
    // that sets it in mathematics): the writer states an italic Greek letter
    // that way, and without the bit it came back upright.
    int e = CMlReadFrame::SymbolStyleIndex(symbol_id);
    const CMlAttribute& entry = frame_.Style(e);
    // A capital Greek letter a command sets upright stays so: one without
    // a face of its own leans, as the platform draws it.
    const bool stated_upright = copy.style_bits == kPlainUpright && IsUpperGreekSymbol(symbol_id);
    const bool stated_size = copy.size_stated && copy.size > 0;
    if (copy.MatchesStyle(entry) && copy.nudge_x == 0 && copy.nudge_y == 0 && !stated_upright && !stated_size) {
      copy.explicit_ = false;
    } else {
      if (copy.size == entry.size && !stated_size) copy.size = -1;
      if (copy.style_bits == entry.style_bits && !stated_upright) copy.style_bits = -1;
    }
  }
  parent->AddChild(s);
  s->SetAttribute(copy);
  return true;
}

// Texts longer than this are looked up without being kept: no name of the
// tables is so long, and a user's long text is not held after its read.
constexpr size_t kLongestKeptName = 64;

LatexOperatorOf CMlLatex::FindOperator(const std::string& name) const {
  thread_local qv::ThreadCache<LatexLookupMemo<LatexOperatorOf>> kept;
  LatexLookupMemo<LatexOperatorOf>& memo = kept.get();
  const int platform = frame_.Platform(), version = frame_.Version();
  auto look = [&] {
    LatexOperatorOf of;
    of.integral = FindIntegralByLatex(name, platform, version, &of.integral_entry);
    of.big_operator = !of.integral && FindBigOperatorByLatex(name, platform, version, &of.operator_entry);
    return of;
  };
  return name.size() > kLongestKeptName ? look() : memo.Get(name, platform, version, look);
}

LatexOperatorOf CMlLatex::FindOperator(const LatexToken& token) const {
  if (token.symbol_row < 0) return FindOperator(token.text);
  // A symbol command's answer kept by its row: no text to hash or compare.
  // Most rows are no operator; the operators' answers are kept apart.
  struct RowAnswers {
    int platform = -1, version = -1;
    std::vector<int> slot;  // per row: -2 unknown, -1 no operator, else an index into `found`
    std::vector<LatexOperatorOf> found;
  };
  thread_local qv::ThreadCache<RowAnswers> kept;
  RowAnswers& answers = kept.get();
  const int platform = frame_.Platform(), version = frame_.Version();
  if (answers.platform != platform || answers.version != version || answers.slot.empty()) {
    answers.slot.assign(static_cast<size_t>(qvml_data::kSymbolTableSize), -2);
    answers.found.clear();
    answers.platform = platform;
    answers.version = version;
  }
  int& slot = answers.slot[static_cast<size_t>(token.symbol_row)];
  if (slot == -2) {
    LatexOperatorOf of;
    of.integral = FindIntegralByLatex(token.text, platform, version, &of.integral_entry);
    of.big_operator = !of.integral && FindBigOperatorByLatex(token.text, platform, version, &of.operator_entry);
    if (of.integral || of.big_operator) {
      answers.found.push_back(of);
      slot = static_cast<int>(answers.found.size()) - 1;
    } else {
      slot = -1;
    }
  }
  return slot < 0 ? LatexOperatorOf() : answers.found[static_cast<size_t>(slot)];
}

int CMlLatex::SymbolOf(const LatexToken& token) {
  return token.symbol_row >= 0 ? qvml_data::kSymbolTable[token.symbol_row].symbol_id : symbol_of_command(token.text);
}

int CMlLatex::OperatorSignOf(const std::string& command) const {
  const LatexOperatorOf of = FindOperator(command);
  return of.integral || of.big_operator ? symbol_of_command(command) : -1;
}

int CMlLatex::ExtraCharOf(const std::string& spelling) const {
  thread_local qv::ThreadCache<LatexLookupMemo<int>> kept;
  LatexLookupMemo<int>& memo = kept.get();
  const int platform = frame_.Platform(), version = frame_.Version();
  auto look = [&] { return LookupExtraCharByLatex(spelling, platform, version); };
  return spelling.size() > kLongestKeptName ? look() : memo.Get(spelling, platform, version, look);
}

int CMlLatex::SpaceOf(const std::string& command, int platform, int version) const {
  thread_local qv::ThreadCache<LatexLookupMemo<int>> kept;
  LatexLookupMemo<int>& memo = kept.get();
  auto look = [&] { return LookupLatexSpaceCommand(command, platform, version); };
  return command.size() > kLongestKeptName ? look() : memo.Get(command, platform, version, look);
}

bool CMlLatex::ReadSymbol(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level,
                          const LatexOperand* next, bool* consumed_next) {
  if (consumed_next) *consumed_next = false;
  auto read_operand = [&](CMlBox* box) {
    if (!next) return true;
    if (!ReadOperand(*next, a, box, level)) return false;
    if (consumed_next) *consumed_next = true;
    return true;
  };
  // "\\idotsint": an integral sign, dots and the integral that takes the
  // operand.
  const bool dots = token.text == "\\idotsint";
  if (dots) {
    const int sign = OperatorSignOf("\\int");
    const int cdots = symbol_of_command("\\cdots");
    if (sign < 0 || cdots < 0) {
      KeptAsLetters(token.text);
      return CreateCharacter(token.text, a, parent);
    }
    if (!CreateSymbol(sign, a, parent) || !CreateSymbol(cdots, a, parent)) return false;
  }
  const LatexOperatorOf of = dots ? FindOperator(std::string("\\int")) : FindOperator(token);
  if (of.integral) {
    const CMlIntegralEntry& integral = of.integral_entry;
    auto* e = new CMlIntegral(kTemplateIntBox, integral.glyph_flag != 0, integral.kind, integral.count);
    parent->AddChild(e);
    e->SetAttribute(a);
    return read_operand(e->GetIntegrand());
  }
  if (of.big_operator) {
    auto* e = new CMlSum(kTemplateOpBox, of.operator_entry.symbol_id);
    parent->AddChild(e);
    e->SetAttribute(a);
    return read_operand(e->GetOperand());
  }
  // The form the LaTeX writer gives a backslash character reads back as
  // that character (the backslash sign of the table is the same character).
  if (token.text == "\\backslash") return CreateCharacter("\\", a, parent);
  int id = SymbolOf(token);
  if (id >= 0) return CreateSymbol(id, a, parent);
  // A function name the reader's own function commands lack ("\mod"):
  // read back as what was written, not as a command kept as text.
  if (token.text.size() > 1 && IsFunctionName(token.text.substr(1))) return ReadTrigon(token, a, parent);
  // A command the tables lack is kept as its text.
  KeptAsLetters(token.text);
  return CreateCharacter(token.text, a, parent);
}

int CMlLatex::NegatedRow(const LatexToken& relation) {
  if (relation.kind == kLatexCharacter && relation.text.size() == 1) {
    const int code_point = static_cast<unsigned char>(relation.text[0]);
    if (code_point >= 0x80) return -1;
    const int negated = LookupNegatedSymbol({}, code_point);
    return negated < 0 ? -1 : row_of_symbol(negated);
  }
  if (relation.kind != kLatexSymbol) return -1;
  const int id = SymbolOf(relation);
  if (id < 0) return -1;
  const int negated = LookupNegatedSymbol(relation.text.view(), GetSymbolCodePoint(id));
  return negated < 0 ? -1 : row_of_symbol(negated);
}

std::string_view CMlLatex::NegatedRowName(int row) {
  const char* latex = qvml_data::kSymbolTable[row].latex;
  return latex && latex[0] == '\\' && latex[1] != '\0' ? std::string_view(latex) : std::string_view("\\not");
}

bool CMlLatex::ReadNegated(const LatexToken& relation, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // No sign is the relation's negation: it is struck through, as TeX sets
  // the stroke over it.
  auto* t = new CMlThrough(kVariableSlash, -1);
  parent->AddChild(t);
  t->SetAttribute(a);
  bool single = false, op = false, ignored = false;
  int nudge = 0;
  return ReadCommand(relation, a, t->GetBody(), level, single, op, 1, &nudge, nullptr, &ignored);
}

bool CMlLatex::ReadTrigon(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  CMlAttribute function = a;
  if (function.style_bits != -1) function.style_bits &= ~kItalicBit;
  function.explicit_ = true;
  std::string name = token.text.substr(1);
  if (name == "liminf" || name == "limsup") {
    if (!CreateCharacter("lim", function, parent)) return false;
    parent->AddChild(new CMlSpace(kThinSpace));
    name = name.substr(3);
  }
  return CreateCharacter(name, function, parent);
}

bool CMlLatex::ReadOperatorName(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // A name of letters is a function name in the Function style, as the
  // names LaTeX has commands for are; anything else is set upright.
  CMlAttribute function = a;
  if (function.style_bits != -1) function.style_bits &= ~kItalicBit;
  function.explicit_ = true;
  std::string name = token.arguments.empty() ? std::string() : TrimBlanks(token.arguments[0]);
  if (name.size() >= 2 && name.front() == '{' && name.back() == '}') name = TrimBlanks(name.substr(1, name.size() - 2));
  std::vector<NamePiece> pieces;
  if (NameWords(name, &pieces)) {
    // "arg\,max" is one name: its words in the Function style, the spaces
    // between them kept.
    for (const NamePiece& piece : pieces) {
      if (piece.space) {
        if (!ReadExpression(piece.text, a, parent, level, false, false)) return false;
      } else if (!ReadFunctionWord(piece.text, function, parent)) {
        return false;
      }
    }
    return true;
  }
  // A name of other characters ("\operatorname{SO(3)}") is upright, letters too.
  function.style_bits = kPlainUpright;
  return ReadExpression(name, function, parent, level, false, false);
}

bool CMlLatex::ReadFunctionWord(const std::string& word, const CMlAttribute& function, CMlTemplate* parent) {
  // A name the equation knows is that name, as its own command reads it.
  if (IsFunctionName(word)) return CreateCharacter(word, function, parent);
  // Any other name is one in the Function style: upright, spaced as a
  // function, and kept apart from the letters after it ("\operatorname{sgn} x").
  auto* c = new CMlCharacter(word, false, 0);
  parent->AddChild(c);
  CMlAttribute named = MakeCharacterAttribute(word, function);
  named.style_id = kMlFunctionStyle;
  named.style_bits = frame_.Style(kMlFunctionStyle).style_bits;
  named.explicit_ = true;
  c->SetAttribute(named);
  return true;
}

bool CMlLatex::NameWords(std::string_view name, std::vector<NamePiece>* pieces) {
  // The spaces a name may hold between its words; blanks are nothing, as
  // in TeX's mathematics ("arg max" is "argmax").
  static constexpr std::string_view kSpaces[] = {"\\qquad", "\\quad",  "\\thinspace", "\\medspace", "\\thickspace",
                                                 "\\,",     "\\:",     "\\;",         "\\>",        "\\ ", "~"};
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  bool word = false;
  for (size_t i = 0; i < name.size();) {
    if (letter(name[i])) {
      const size_t start = i;
      while (i < name.size() && letter(name[i])) ++i;
      if (pieces->empty() || pieces->back().space) pieces->push_back({std::string(), false});
      pieces->back().text.append(name, start, i - start);
      word = true;
      continue;
    }
    if (name[i] == ' ' || name[i] == '\t' || name[i] == '\n' || name[i] == '\r') {
      ++i;
      continue;
    }
    const std::string_view* space = nullptr;
    for (const std::string_view& s : kSpaces)
      if (name.substr(i, s.size()) == s && !(letter(s.back()) && i + s.size() < name.size() && letter(name[i + s.size()])))
        space = &s;
    if (!space) return false;
    pieces->push_back({std::string(*space), true});
    i += space->size();
  }
  return word;
}

bool CMlLatex::ReadMod(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  CMlAttribute function = a;
  if (function.style_bits != -1) function.style_bits &= ~kItalicBit;
  function.explicit_ = true;
  if (token.text == "\\bmod") {
    parent->AddChild(new CMlSpace(kModSpace));
    if (!CreateCharacter("mod", function, parent)) return false;
    parent->AddChild(new CMlSpace(kModSpace));
    return true;
  }
  if (token.text == "\\pod") {
    // "\pod{n}": the parentheses of "\pmod" without its word.
    parent->AddChild(new CMlSpace(kModSpace));
    const std::string arg = token.arguments.empty() ? std::string() : token.arguments[0].str();
    return CreateCharacter("(", a, parent) && ReadExpression(arg, a, parent, level, false, false) &&
           CreateCharacter(")", a, parent);
  }
  if (!CreateCharacter("(", a, parent) || !CreateCharacter("mod", function, parent)) return false;
  parent->AddChild(new CMlSpace(kModSpace));
  const std::string arg = token.arguments.empty() ? std::string() : token.arguments[0].str();
  return ReadExpression(arg, a, parent, level, false, false) && CreateCharacter(")", a, parent);
}

bool CMlLatex::ReadLimitWord(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  CMlAttribute function = a;
  if (function.style_bits != -1) function.style_bits &= ~kItalicBit;
  function.explicit_ = true;
  // "\injlim" and "\projlim" are two words; the others "lim" with a line
  // or an arrow under or over it, each the template of its mark.
  if (token.text == "\\injlim" || token.text == "\\projlim") {
    if (!CreateCharacter(token.text == "\\injlim" ? "inj" : "proj", function, parent)) return false;
    parent->AddChild(new CMlSpace(kThinSpace));
    return CreateCharacter("lim", function, parent);
  }
  struct Mark {
    const char* command;
    int template_id;
    int variation;
  };
  static const Mark kMarks[] = {
      {"\\varliminf", kTemplateUnder, kVariableHorizontalLine},
      {"\\varlimsup", kTemplateOver, kVariableHorizontalLine},
      {"\\varinjlim", kTemplateUnderarrow, kVariableRightarrow},
      {"\\varprojlim", kTemplateUnderarrow, kVariableLeftarrow},
  };
  for (const Mark& m : kMarks) {
    if (token.text != m.command) continue;
    auto* u = new CMlUnderOver(m.template_id, m.variation);
    parent->AddChild(u);
    u->SetAttribute(a);
    return CreateCharacter("lim", function, u->GetBase());
  }
  (void)level;
  KeptAsLetters(token.text);
  return CreateCharacter(token.text, a, parent);
}

long GetLatexCharCode(std::string_view argument) {
  std::string_view a = CMlLatex::TrimmedPiece(argument);
  if (a.size() >= 2 && a.front() == '{' && a.back() == '}') a = CMlLatex::TrimmedPiece(a.substr(1, a.size() - 2));
  if (a.empty()) return -1;
  if (a[0] == '`') {
    // A character's own code: "`a", or "`\%" for one TeX gives a meaning.
    std::string_view c = a.substr(1);
    if (c.size() == 2 && c[0] == '\\') c.remove_prefix(1);
    if (c.empty()) return -1;
    if (static_cast<unsigned char>(c[0]) < 0x80) return c.size() == 1 ? static_cast<unsigned char>(c[0]) : -1;
    const std::u16string w = qv::narrow_to_utf16(c);
    return w.size() == 1 ? static_cast<long>(w[0]) : -1;
  }
  int base = 10;
  size_t i = 0;
  if (a[0] == '"') {
    base = 16;
    i = 1;
  } else if (a[0] == '\'') {
    base = 8;
    i = 1;
  }
  if (i >= a.size()) return -1;
  long value = 0;
  for (; i < a.size(); ++i) {
    const int d = hex_digit(a[i]);
    if (d < 0 || d >= base) return -1;
    value = value * base + d;
    if (value > 0x10FFFF) return -1;
  }
  return value;
}

std::string LatexCharCodeSpelling(char32_t code_point) {
  return qv::format("\\symbol{\"%04X}", static_cast<unsigned>(code_point));
}

void CMlLatex::ResolveCharCode(LatexToken* token) const {
  const long code = token->arguments.empty() ? -1 : GetLatexCharCode(token->arguments[0]);
  // No character, or a control character: ReadCharCode says so.
  if (code < 0x20 || code == 0x7F) return;
  std::string character;
  if (code < 0x80) {
    character = std::string(1, static_cast<char>(code));
  } else {
    qv::append_utf8(character, static_cast<char32_t>(code));
    character = qv::utf8_to_narrow(character);
    if (character == "?") character.clear();
  }
  // A character of the code page is the character typed.
  if (!character.empty()) {
    token->kind = kLatexCharacter;
    token->text = LatexText(std::move(character));
    token->arguments.clear();
    return;
  }
  const int id = code <= 0xFFFF ? MlLookupSymbol(static_cast<unsigned short>(code)) : -1;
  int row = id >= 0 ? command_row_of_symbol(id) : -1;
  if (row < 0) return;
  // A character the table gives a large operator and a sign alike is the
  // sign ("\\sqcup", not "\\bigsqcup"): the large operator has a character
  // of its own.
  const auto is_operator = [this](int r) {
    const char* latex = qvml_data::kSymbolTable[r].latex;
    if (!latex) return false;
    const LatexOperatorOf of = FindOperator(std::string(latex));
    return of.integral || of.big_operator;
  };
  if (is_operator(row)) {
    for (int i = 0; i < qvml_data::kSymbolTableSize; ++i) {
      const CMlSymbolEntry& r = qvml_data::kSymbolTable[i];
      if (r.code_point != code || r.mark != 0 || r.symbol_id == id) continue;
      const int sign_row = command_row_of_symbol(r.symbol_id);
      if (sign_row >= 0 && !is_operator(sign_row)) {
        row = sign_row;
        break;
      }
    }
  }
  token->kind = kLatexSymbol;
  token->symbol_row = row;
  const char* latex = qvml_data::kSymbolTable[row].latex;
  if (latex && latex[0] == '\\' && std::isalpha(static_cast<unsigned char>(latex[1])))
    token->text = LatexText::Piece(latex);
  token->arguments.clear();
}

bool CMlLatex::ReadCharCode(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  const long code = token.arguments.empty() ? -1 : GetLatexCharCode(token.arguments[0]);
  if (code < 0x20 || code == 0x7F) {
    // Kept visible as it was written.
    std::string written = token.text.str();
    if (!token.arguments.empty()) written += token.arguments[0].view();
    KeptAsLetters(written);
    return CreateCharacter(written, a, parent);
  }
  if (code > 0xFFFF)
    return MlReadPlaneCharacter(
        static_cast<char32_t>(code), a, parent, frame_,
        [&](const std::string& text, const CMlAttribute& attribute) { return CreateCharacter(text, attribute, parent); },
        [&](int id, const CMlAttribute& attribute) { return CreateSymbol(id, attribute, parent); });
  const auto unit = static_cast<unsigned short>(code);
  return MlReadOtherCharacter(unit, unit, std::string(), a, parent, frame_,
                              [&](const std::string& text, const CMlAttribute& attribute) {
                                // A letter of an alphabet in its style, as its command sets it.
                                return attribute.style_id != a.style_id
                                           ? CreateCharacter(text, MlAlphabetAttribute(a, attribute.style_id, -1), parent)
                                           : CreateCharacter(text, attribute, parent);
                              });
}
