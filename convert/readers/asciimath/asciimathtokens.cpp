// The AsciiMath tokenizer: replacements, bracket groups (with an index that
// keeps unclosed groups from being scanned again), symbols, commands with
// their arguments, quoted text and font commands (the word tables are the
// writer's too, in mlasciimathwords); arrays of rows; fraction operands.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "convert/model/mlasciimathwords.h"
#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "convert/readers/asciimath/asciimathgroups.h"
#include "convert/readers/asciimath/mlasciimath.h"
#include "convert/readers/mlunicodesymbol.h"
#include "platform/codepage.h"
#include "platform/workmeter.h"

namespace {

constexpr int kItalicBit = 4;
constexpr int kBoldBit = 2;

// Every decimal number.
std::string decimal(size_t n) { return std::to_string(n); }

// Without the blanks and control characters around it.
std::string_view trimmed(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && MlIsBlankOrControl(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && MlIsBlankOrControl(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

}  // namespace

namespace {
// Places of the index are 32-bit.
constexpr size_t kMaxIndexedText = 0x7FFFFFFF;
// A scan that walks this far before its group ends makes the index of the
// text the read started with: a quarter of the length from which texts are
// cut as read (4 KiB unless set), so that every scan of a read set to cut
// everything as read goes through the index.
size_t long_scan() { return CMlAsciiMath::CutAsReadLength() / 4; }

bool same(std::string_view a, std::string_view b) { return a.data() == b.data() && a.size() == b.size(); }

// Whether the view lies inside the text.
bool inside(std::string_view view, std::string_view text) {
  return !text.empty() && view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size();
}
}  // namespace

namespace {

// The collectors' error, kept across a piece of work whose errors are not
// to count.
class ErrorKept {
 public:
  ErrorKept()
      : code_(CMlError::GetInstance()->GetCode()),
        place_(CMlError::GetInstance()->GetWhere()),
        reason_(CMlError::GetInstance()->GetReason()) {}
  void Restore() const {
    if (code_) {
      CMlError::GetInstance()->SetWithReason(code_, place_, reason_);
    } else {
      CMlError::GetInstance()->Clear();
    }
  }

 private:
  int code_;
  std::string place_;
  std::string reason_;
};

}  // namespace

size_t CMlAsciiMath::FindGroupEnd(std::string_view text, size_t from, bool bar_opened, size_t* close_length) {
  size_t walked = from;
  bool gave_up = false;
  // A scan that gave up over a text without an index of its own: an index
  // of the rest of the text answers it.
  auto scan = [&](std::string_view t, size_t f) {
    const size_t close = AmScanGroup(t, f, bar_opened, close_length, &walked, &gave_up);
    if (!gave_up) return close;
    return AsciiMathGroupIndex(t, f).GroupEnd(f, bar_opened, close_length);
  };
  if (inside(text, root_)) {
    const size_t origin = static_cast<size_t>(text.data() - root_.data());
    const size_t end = origin + text.size();
    if (root_index_) {
      // The walk over the text is the walk over the whole text that stands
      // on the same places, unless a delimiter that starts inside the text
      // reaches past its end: that walk is taken over the text alone.
      const size_t longest = AmLongestDelimiter();
      bool reaches_past = false;
      for (size_t i = std::max(origin + from, end > longest ? end - longest + 1 : 0); i < end && !reaches_past; ++i)
        reaches_past = AmOpenAt(root_, i) > end - i || AmCloseAt(root_, i) > end - i || AmBarWordAt(root_, i) > end - i;
      if (!reaches_past) {
        size_t length = 0;
        const size_t close = root_index_->GroupEnd(origin + from, bar_opened, &length);
        if (close != std::string::npos && close < end) {
          *close_length = length;
          return close - origin;
        }
        // Open past the end of the text in the whole text: open to its end
        // here too, unless a bar here found its partner past the end there
        // (a bar that starts "|__" at a token reads as a bar in a scan).
        if (end == root_.size() || !root_index_->BarBetween(origin + from, end)) return std::string::npos;
      }
      return scan(text, from);
    }
    const size_t close = AmScanGroup(text, from, bar_opened, close_length, &walked, &gave_up);
    if ((gave_up || walked - from >= long_scan()) && root_.size() < kMaxIndexedText) {
      root_index_ = std::make_unique<AsciiMathGroupIndex>(root_, 0);
      if (gave_up) return FindGroupEnd(text, from, bar_opened, close_length);
    }
    return gave_up ? scan(text, from) : close;
  }
  bool indexed = same(indexed_text_, text);
  if (indexed && group_index_ && from >= group_index_->Start())
    return group_index_->GroupEnd(from, bar_opened, close_length);
  size_t end = AmScanGroup(text, from, bar_opened, close_length, &walked, &gave_up);
  // A group open to the end of the text of a tokenization, or one whose
  // scan read far: the next groups of that text are found through an index.
  if ((end == std::string::npos || walked - from >= long_scan()) && indexed && text.size() - from < kMaxIndexedText) {
    group_index_ = std::make_unique<AsciiMathGroupIndex>(text, from);
    if (gave_up) return group_index_->GroupEnd(from, bar_opened, close_length);
  }
  return gave_up ? scan(text, from) : end;
}

std::string_view CMlAsciiMath::GetBracketGroup(std::string_view text, int bracket_kind, size_t& pos) {
  const char open = bracket_kind == 1 ? '(' : (bracket_kind == 2 ? '{' : '[');
  const char close = bracket_kind == 1 ? ')' : (bracket_kind == 2 ? '}' : ']');
  size_t p = pos;
  while (p < text.size() && text[p] == ' ') ++p;
  // The bracket itself, not the start of a longer opening ("(:", "{:").
  if (AmOpenAt(text, p) != 1 || text[p] != open) return {};
  const size_t begin = p + 1;
  // The group ends where the reader's groups end: a bracket of another kind
  // inside it holds its own closing ("({:) y)", "((:x:))"), and a group
  // closed by another kind ("(x]") is no pair of these brackets.
  size_t close_length = 0;
  bool gave_up = false;
  size_t end = AmScanGroup(text, begin, false, &close_length, nullptr, &gave_up);
  if (gave_up) end = AsciiMathGroupIndex(text, begin).GroupEnd(begin, false, &close_length);
  if (end != std::string::npos && (close_length != 1 || text[end] != close)) return {};
  std::string_view inside = text.substr(begin, end == std::string::npos ? text.size() - begin : end - begin);
  pos = end == std::string::npos ? text.size() : end + 1;
  // Without the blanks and control characters around it.
  size_t b = 0, e = inside.size();
  while (b < e && MlIsBlankOrControl(static_cast<unsigned char>(inside[b]))) ++b;
  while (e > b && MlIsBlankOrControl(static_cast<unsigned char>(inside[e - 1]))) --e;
  return inside.substr(b, e - b);
}

bool CMlAsciiMath::ReadQuotedText(std::string_view text, size_t& pos, CMlAttribute& a, std::string_view* quoted) {
  size_t p = pos;
  MlSkipBlanks(text, p);
  if (p >= text.size() || text[p] != '"') return false;
  size_t close = text.find('"', p + 1);
  qv::CountWork((close == std::string::npos ? text.size() : close) - p);
  if (close == std::string::npos) return false;
  *quoted = text.substr(p + 1, close - p - 1);
  a.explicit_ = true;
  a.style_bits = 0;
  pos = close + 1;
  return true;
}

bool CMlAsciiMath::ReadFontStyle(std::string_view text, size_t& pos, CMlAttribute& a) {
  size_t p = pos;
  MlSkipBlanks(text, p);
  size_t length = 0;
  const AsciiMathFontCommand* f = AsciiMathFontCommandAt(text, p, &length);
  if (!f) return false;
  a.explicit_ = true;
  if (f->style_id != -1) a.style_id = f->style_id;
  if (f->style_bits != -1) a.style_bits = f->style_bits;
  pos = p + length;
  return true;
}

bool CMlAsciiMath::GetAttributeModifee(std::string_view text, size_t& pos, CMlAttribute& a, std::string_view* modifee) {
  *modifee = {};
  size_t p = pos;
  MlSkipBlanks(text, p);
  if (p >= text.size()) {
    SetError(kMlNotAsciiMath, "CMlAsciiMath::GetAttributeModifee");
    pos = p;
    return false;
  }
  if (size_t open = AmOpenAt(text, p)) {
    size_t close_length = 0;
    size_t close = FindGroupEnd(text, p + open, text[p] == '|' && open == 1, &close_length);
    if (close == std::string::npos) {
      pos = text.size();
      return true;
    }
    *modifee = text.substr(p + open, close - p - open);
    pos = close + close_length;
    return true;
  }
  if (text[p] == '"') {
    size_t close = text.find('"', p + 1);
    if (close != std::string::npos) {
      *modifee = text.substr(p + 1, close - p - 1);
      // Quoted text stands upright: the font command's face without the
      // italic bit.
      a.style_bits = a.style_bits == -1 ? 0 : (a.style_bits & ~kItalicBit);
      pos = close + 1;
      return true;
    }
  }
  unsigned char c = static_cast<unsigned char>(text[p]);
  if (c >= 0x21 && c <= 0x7E) {
    *modifee = text.substr(p, 1);
    pos = p + 1;
  }
  return true;
}

bool CMlAsciiMath::GetNextElement(std::string_view text, size_t& pos, AsciiMathToken& token, bool argument_mode) {
  const size_t start = pos;
  if (!CutToken(text, pos, token, argument_mode)) return false;
  token.span = text.substr(start, pos - start);
  return true;
}

bool CMlAsciiMath::CutToken(std::string_view text, size_t& pos, AsciiMathToken& token, bool argument_mode) {
  CMlReadDepth::Scope scope(lexer_depth_, kMlNotAsciiMath, "CMlAsciiMath::GetNextElement");
  if (!scope.ok()) {
    too_deep_ = true;
    return false;
  }
  size_t start = pos, p = pos;
  MlSkipBlanks(text, p);
  if (p >= text.size()) {
    SetError(kMlNotAsciiMath, "CMlAsciiMath::GetNextElement");
    pos = p;
    return false;
  }
  size_t word_length = 0;
  if (const AsciiMathStandardWord* w = AsciiMathStandardWordAt(text, p, &word_length))
    return ReadStandardWord(text, start, p, *w, word_length, pos, token, argument_mode);
  size_t from_length = 0;
  if (const AsciiMathReplacement* r = AsciiMathReplacementAt(text, p, &from_length)) {
    // The token is read from the replacement and what follows it; no token
    // ends inside a replacement, and none reaches further than a symbol
    // spelling past it, so a short piece of the text after it is enough.
    // The token's views point into that piece, which the token keeps.
    const size_t to_length = std::strlen(r->to);
    token.kept.push_back(std::make_shared<const std::string>(r->to + std::string(text.substr(p + from_length, 16))));
    const std::string_view piece = *token.kept.back();
    size_t q = 0;
    if (!ReadToken(piece, q, token, argument_mode)) return false;
    if (q < to_length) q = to_length;
    if (token.kind != kAmArgument) {
      token.kept.push_back(
          std::make_shared<const std::string>(std::string(text.substr(start, p - start)) + std::string(piece.substr(0, q))));
      token.source = *token.kept.back();
    }
    pos = p + from_length + (q - to_length);
    return true;
  }
  size_t q = p;
  if (!ReadToken(text, q, token, argument_mode)) return false;
  if (token.kind != kAmArgument) token.source = text.substr(start, q - start);
  pos = q;
  return true;
}

bool CMlAsciiMath::ReadToken(std::string_view text, size_t& pos, AsciiMathToken& token, bool argument_mode) {
  size_t p = pos;
  // A bracket group.
  const char* open = nullptr;
  size_t open_length = AmOpenAt(text, p, &open);
  // A sign's word that starts with a bar ("|--") is that sign.
  if (open_length == 1 && AmBarWordAt(text, p)) open_length = 0;
  if (open_length) {
    size_t close_length = 0;
    size_t close = FindGroupEnd(text, p + open_length, open_length == 1 && open[0] == '|', &close_length);
    if (close != std::string::npos) {
      std::string_view inner = text.substr(p + open_length, close - p - open_length);
      if (argument_mode && open[0] == '(' && open[1] == '\0' && close_length == 1 && text[close] == ')') {
        token.kind = kAmArgument;
        token.source = inner;
      } else {
        token.kind = kAmGroup;
        token.delimiters = {open, std::string(text.substr(close, close_length))};
        token.arguments = {inner};
      }
      token.text = inner;
      pos = close + close_length;
      return true;
    }
  }
  // A symbol of the character table.
  std::string spelling;
  if (LookupAsciiMathSymbol(text.substr(p), &spelling) >= 0) {
    // The spelling is what stands there, with the combining stroke after it
    // ("<" or "in" struck through).
    size_t end = p + spelling.size();
    if (text.substr(end, 2) == "\xCC\xB8") end += 2;
    token.kind = kAmSymbol;
    token.text = text.substr(p, end - p);
    pos = end;
    return true;
  }
  // A command and its arguments.
  size_t name_length = 0;
  if (const AsciiMathCommand* c = AsciiMathCommandAt(text, p, &name_length)) {
    size_t q = p + name_length;
    if (c->kind == kAmSlashFraction && OnlyBlanksFrom(text, q)) {
      // "//" with nothing after it to divide is the slash itself, as
      // standard AsciiMath has "//" for the slash.
      token.kind = kAmText;
      token.text = text.substr(p, 1);
      pos = q;
      return true;
    }
    token.kind = c->kind;
    token.text = c->name;
    int function = kAmNotApplied;
    if (!ReadArguments(text, q, c->arguments, token, &function)) return ArgumentMissing(text, q, token, pos);
    if (c->kind == kAmFraction || c->kind == kAmSlashFraction)
      TakeDenominatorScripts(text, p + name_length, function, q, token);
    pos = q;
    return true;
  }
  // Quoted text.
  std::string_view quoted;
  if (ReadQuotedText(text, p, token.attribute, &quoted)) {
    token.kind = kAmText;
    token.text = quoted;
    pos = p;
    return true;
  }
  // A font command and the text it styles.
  size_t after_name = p;
  if (ReadFontStyle(text, after_name, token.attribute)) {
    size_t q = after_name;
    std::string_view modifee;
    GetAttributeModifee(text, q, token.attribute, &modifee);
    if (!modifee.empty()) {
      token.kind = StyledLetterSymbol(text, modifee, token.attribute) ? kAmSymbol : kAmText;
      token.text = token.kind == kAmSymbol ? trimmed(modifee) : modifee;
      pos = q;
      return true;
    }
    if (OnlyBlanksFrom(text, after_name)) {
      // Nothing left to style: the command is named as left out.
      token.kind = kAmLeftOut;
      token.text = text.substr(p, after_name - p);
      pos = text.size();
      return true;
    }
    p = after_name;
  }
  // A printable character, or a run of other bytes up to the next blank.
  token.kind = kAmText;
  unsigned char c = p < text.size() ? static_cast<unsigned char>(text[p]) : 0;
  if (c >= 0x21 && c <= 0x7E) {
    // A letter or digit with the combining stroke after it is that
    // character struck through, read as a struck sign is.
    if (text.substr(p + 1, 2) == "\xCC\xB8") {
      token.kind = kAmSymbol;
      token.text = text.substr(p, 3);
      pos = p + 3;
      return true;
    }
    // A number, digits with a decimal part, is one token ("2^10", "2.5/3"),
    // whose characters are read as they stand (ReadText).
    size_t end = p + 1;
    if (c >= '0' && c <= '9') {
      auto digits = [&](size_t at) {
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at;
      };
      end = digits(end);
      if (end + 1 < text.size() && text[end] == '.' && text[end + 1] >= '0' && text[end + 1] <= '9')
        end = digits(end + 2);
      // A digit struck through is a token of its own.
      if (end > p + 1 && text.substr(end, 2) == "\xCC\xB8") --end;
    }
    token.text = text.substr(p, end - p);
    pos = end;
    return true;
  }
  // A character beyond ASCII (the text is UTF-8 here) is a token of its own,
  // read as the symbol of its code point. An integral or big-operator sign
  // becomes its AsciiMath name, which takes limits and an operand.
  if (c >= 0xC0) {
    size_t q = p;
    const char32_t code_point = qv::next_utf8(text, q);
    // A mark after the character (the stroke of a negated sign, a variation
    // selector) is part of it.
    size_t after_mark = q;
    const bool marked = q < text.size() && AmIsMark(qv::next_utf8(text, after_mark));
    if (marked) q = after_mark;
    token.kind = kAmSymbol;
    token.text = text.substr(p, q - p);
    const int id = code_point <= 0xFFFF && !marked ? MlLookupSymbol(static_cast<unsigned short>(code_point)) : -1;
    std::string name = id >= 0 ? GetSymbolAsciiMath(id) : std::string();
    CMlIntegralEntry integral;
    CMlBigOperatorEntry op;
    if (!name.empty() && (FindIntegralByAsciiMath(name, frame_.Platform(), frame_.Version(), &integral) ||
                          FindBigOperatorByAsciiMath(name, frame_.Platform(), frame_.Version(), &op))) {
      token.kept.push_back(std::make_shared<const std::string>(std::move(name)));
      token.text = *token.kept.back();
    }
    pos = q;
    return true;
  }
  size_t end = text.find(' ', p);
  if (end == std::string::npos) end = text.size();
  qv::CountWork(end - p);
  token.text = text.substr(p, end - p);
  pos = end;
  return true;
}

bool CMlAsciiMath::StyledLetterSymbol(std::string_view text, std::string_view modifee, const CMlAttribute& a) {
  // Bold ("bb(alpha)") sets a Greek letter bold, as standard AsciiMath's
  // bold applies to whatever it holds; the alphabets of the other font
  // commands have no Greek letters, and quoted text is text.
  if (a.style_id != -1 || a.style_bits != kBoldBit) return false;
  if (modifee.data() > text.data() && modifee.data()[-1] == '"') return false;
  const std::string_view name = trimmed(modifee);
  std::string spelling;
  int id = LookupAsciiMathSymbol(name, &spelling);
  if (id < 0 || spelling.size() != name.size()) {
    // A Greek letter AsciiMath has no word for, as its character.
    size_t at = 0;
    const char32_t code_point = name.empty() ? 0 : qv::next_utf8(name, at);
    id = code_point >= 0x80 && code_point <= 0xFFFF && at == name.size()
             ? MlLookupSymbol(static_cast<unsigned short>(code_point))
             : -1;
  }
  return id >= 0 && (IsUpperGreekSymbol(id) || IsLowerGreekSymbol(id));
}

bool CMlAsciiMath::OnlyBlanksFrom(std::string_view text, size_t pos) {
  MlSkipBlanks(text, pos);
  return pos >= text.size();
}

bool CMlAsciiMath::ArgumentMissing(std::string_view text, size_t q, AsciiMathToken& token, size_t& pos) {
  // The text ends before the command's argument: the command is a token
  // that makes nothing and whose reader names it, so that it is not lost
  // without a word. A failure inside an argument ends the cut.
  if (too_deep_ || !OnlyBlanksFrom(text, q)) return false;
  token.kind = kAmLeftOut;
  token.arguments.clear();
  pos = text.size();
  return true;
}

void CMlAsciiMath::TakeDenominatorScripts(std::string_view text, size_t from, int function, size_t& pos,
                                          AsciiMathToken& token) {
  // A denominator is a simple expression with its scripts, as a numerator
  // is: "a/b^2" is a over b squared, "a_1/b_2" a_1 over b_2. A script of
  // each kind joins it, in either order, as scripts join any base; a
  // function name with scripts takes what follows as its argument, with
  // that one's scripts ("a/sin^2 x").
  size_t q = pos;
  for (int round = 0; round < 2; ++round) {
    bool sub = false, sup = false;
    for (;;) {
      size_t r = q;
      MlSkipBlanks(text, r);
      // Only a script command cuts a token here that could join: anything
      // else is left to be cut once, where it stands.
      if (r >= text.size() || (text[r] != '_' && text[r] != '^')) break;
      AsciiMathToken script;
      script.attribute = token.attribute;
      const ErrorKept before;
      if (!GetNextElement(text, r, script, false) || (script.kind != kAmSubscript && script.kind != kAmSuperscript)) {
        before.Restore();
        break;
      }
      bool& slot = script.kind == kAmSubscript ? sub : sup;
      if (slot) break;
      slot = true;
      q = r;
    }
    if (round == 1 || function == kAmNotApplied || (!sub && !sup) || OnlyBlanksFrom(text, q)) break;
    size_t r = q;
    AsciiMathToken argument;
    argument.attribute = token.attribute;
    const ErrorKept before;
    if (!GetNextElement(text, r, argument, true) || !TakesArgument(function, true, argument)) {
      before.Restore();
      break;
    }
    q = r;
  }
  if (q == pos) return;
  // The denominator is then the text from its first token to its last
  // script, brackets and all: "a/(b+c)^2" is over (b+c) squared.
  MlSkipBlanks(text, from);
  token.arguments[0] = text.substr(from, q - from);
  pos = q;
}

namespace {

// The first character of what a token was cut from, blanks aside; 0 for none.
char first_of(std::string_view span) {
  size_t p = 0;
  MlSkipBlanks(span, p);
  return p < span.size() ? span[p] : '\0';
}

}  // namespace

int CMlAsciiMath::AppliedFunction(const AsciiMathToken& t) {
  // A function's word, or the letter f or g as it stands (not quoted, not
  // in a font command's style).
  const int applied = AsciiMathAppliedName(t.text);
  if (t.kind == kAmFunction && applied == kAmAppliedWord) return applied;
  if (t.kind == kAmText && !t.attribute.explicit_ && applied == kAmAppliedLetter) return applied;
  return kAmNotApplied;
}

bool CMlAsciiMath::TakesArgument(int function, bool scripted, const AsciiMathToken& next) {
  if (function == kAmNotApplied || next.kind == kAmSubscript || next.kind == kAmSuperscript ||
      next.kind == kAmFraction || next.kind == kAmSlashFraction || next.kind == kAmNothing || next.kind == kAmLeftOut)
    return false;
  const char c = first_of(next.span);
  if (c == ')' || c == ']' || c == '}') return false;
  const bool group = next.kind == kAmGroup || next.kind == kAmArgument;
  if (scripted) return function == kAmAppliedWord || (group && c != '|');
  // A bar or a comma after the name leaves the name alone ("sin|x|").
  if (c == '|' || c == ',') return false;
  return function == kAmAppliedWord || c == '(';
}

bool CMlAsciiMath::ReadArguments(std::string_view text, size_t& pos, int count, AsciiMathToken& token,
                                 int* last_function) {
  // A script's or a fraction's argument that is a minus sign takes the
  // simple expression right after it ("x^-1", "a/-b"), as in standard
  // AsciiMath; a blank after the sign, or a script, slash, bar or comma,
  // leaves it alone.
  const bool signed_argument = token.kind == kAmSubscript || token.kind == kAmSuperscript ||
                               token.kind == kAmFraction || token.kind == kAmSlashFraction;
  for (int i = 0; i < count; ++i) {
    size_t begin = pos;
    MlSkipBlanks(text, begin);
    AsciiMathToken argument;
    argument.attribute = token.attribute;
    if (!GetNextElement(text, pos, argument, true)) return false;
    for (auto& k : argument.kept) token.kept.push_back(std::move(k));
    bool joined = false;
    // The token after the argument, joined to it when it is what the
    // argument applies to.
    auto join_next = [&](auto&& wanted) {
      if (OnlyBlanksFrom(text, pos)) return false;
      size_t q = pos;
      AsciiMathToken next;
      next.attribute = token.attribute;
      const ErrorKept before;
      if (!GetNextElement(text, q, next, true) || !wanted(next)) {
        before.Restore();
        return false;
      }
      for (auto& k : next.kept) token.kept.push_back(std::move(k));
      pos = q;
      joined = true;
      argument = std::move(next);
      return true;
    };
    if (signed_argument && argument.kind == kAmSymbol && argument.text == "-" && pos < text.size() &&
        !MlIsBlankOrControl(static_cast<unsigned char>(text[pos])) && std::strchr("^_/|,", text[pos]) == nullptr)
      join_next([](const AsciiMathToken& next) {
        const char c = first_of(next.span);
        return c != ')' && c != ']' && c != '}' && next.kind != kAmLeftOut;
      });
    int function = AppliedFunction(argument);
    if (function != kAmNotApplied &&
        join_next([function](const AsciiMathToken& next) { return TakesArgument(function, false, next); }))
      function = kAmNotApplied;
    if (last_function) *last_function = function;
    token.arguments.push_back(joined ? text.substr(begin, pos - begin) : argument.source);
  }
  return true;
}

namespace {
// The fences of standard AsciiMath's words that set their argument between
// two delimiters.
struct FenceWord {
  const char* word;
  const char* open;
  const char* close;
};
constexpr FenceWord kFenceWords[] = {
    {"abs", "|", "|"},          {"Abs", "|", "|"},           {"norm", "\xE2\x80\x96", "\xE2\x80\x96"},
    {"floor", "lfloor", "rfloor"}, {"ceil", "lceiling", "rceiling"},
};
}  // namespace

bool CMlAsciiMath::ReadStandardWord(std::string_view text, size_t start, size_t p, const AsciiMathStandardWord& word,
                                    size_t length, size_t& pos, AsciiMathToken& token, bool argument_mode) {
  size_t q = p + length;
  const std::string_view meaning = word.meaning;
  size_t n = 0;
  if (word.how == kAmStdSign) {
    // The sign is read from its spelling alone, so that nothing after the
    // word joins it.
    size_t r = 0;
    if (!GetNextElement(meaning, r, token, argument_mode)) return false;
  } else if (word.how == kAmStdFunction) {
    token.kind = kAmFunction;
    token.text = word.word;
  } else if (const AsciiMathCommand* c = word.how == kAmStdAlias ? AsciiMathCommandAt(meaning, 0, &n) : nullptr) {
    token.kind = c->kind;
    token.text = c->name;
    if (!ReadArguments(text, q, c->arguments, token)) {
      token.text = word.word;
      return ArgumentMissing(text, q, token, pos);
    }
  } else if (const AsciiMathFontCommand* f = word.how == kAmStdAlias ? AsciiMathFontCommandAt(meaning, 0, &n) : nullptr) {
    // A font command's other name: the text it styles, as ReadToken reads it.
    token.attribute.explicit_ = true;
    if (f->style_id != -1) token.attribute.style_id = f->style_id;
    if (f->style_bits != -1) token.attribute.style_bits = f->style_bits;
    std::string_view modifee;
    const size_t after_name = q;
    GetAttributeModifee(text, q, token.attribute, &modifee);
    if (modifee.empty() && OnlyBlanksFrom(text, after_name)) {
      token.kind = kAmLeftOut;
      token.text = word.word;
      pos = text.size();
      return true;
    }
    if (modifee.empty()) {
      q = after_name;
      if (!ReadToken(text, q, token, argument_mode)) return false;
    } else {
      token.kind = StyledLetterSymbol(text, modifee, token.attribute) ? kAmSymbol : kAmText;
      token.text = token.kind == kAmSymbol ? trimmed(modifee) : modifee;
    }
  } else {
    token.text = word.word;
    if (!ReadArguments(text, q, word.arguments, token)) return ArgumentMissing(text, q, token, pos);
    token.kind = kAmConstruct;
    for (const FenceWord& fence : kFenceWords) {
      if (token.text != fence.word) continue;
      token.kind = kAmGroup;
      token.delimiters = {fence.open, fence.close};
      token.text = token.arguments[0];
    }
  }
  if (token.kind != kAmArgument) token.source = text.substr(start, q - start);
  pos = q;
  return true;
}

bool CMlAsciiMath::ReadArrayText(std::string_view text, int context, AsciiMathToken& token) {
  AsciiMathRows rows;
  if (!AsciiMathRowsOf(text, context, &rows)) return false;
  qv::CountWork(text.size());
  token.kind = kAmArray;
  token.text = text;
  token.delimiters = {decimal(rows.rows), decimal(rows.columns)};
  token.arguments = std::move(rows.cells);
  // The cells of one column are each a whole row's body, which standard
  // AsciiMath reads as a bracket's body; the program's own form reads them
  // as they stand.
  token.cell_rows = context != kAmRowsInInvisible && rows.columns == 1 ? kAmRowsInBracket : kAmNoRows;
  return true;
}

std::vector<AsciiMathToken> CMlAsciiMath::Tokenize(std::string_view text, const CMlAttribute& a, bool argument_mode,
                                                   int rows) {
  std::vector<AsciiMathToken> tokens;
  if (rows != kAmNoRows) {
    AsciiMathToken t;
    t.attribute = a;
    if (ReadArrayText(text, rows, t)) {
      tokens.push_back(std::move(t));
      return tokens;
    }
  }
  // Groups of this text are found through its own index, made when needed.
  const std::string_view outer_text = indexed_text_;
  std::unique_ptr<AsciiMathGroupIndex> outer_index = std::move(group_index_);
  indexed_text_ = text;
  const bool omit_asterisk = frame_.Options().asciimath_omit_asterisk == 1;
  // Room for the tokens of a usual equation at once (a token is a few
  // hundred bytes); longer texts grow the list as they go.
  tokens.reserve(std::min<size_t>(text.size(), 128));
  for (size_t pos = 0; pos < text.size();) {
    AsciiMathToken t;
    t.attribute = a;
    if (!GetNextElement(text, pos, t, argument_mode)) break;
    if (omit_asterisk && t.text == "*") continue;
    tokens.push_back(std::move(t));
  }
  indexed_text_ = outer_text;
  group_index_ = std::move(outer_index);
  if (tokens.empty()) {
    tokens.emplace_back();
    tokens.back().attribute = a;
  }
  MoveFractionOperands(tokens);
  return tokens;
}

bool CMlAsciiMath::IsNumber(const AsciiMathToken& t) {
  // Quoted text and what a font command styles carry an explicit style.
  return t.kind == kAmText && !t.attribute.explicit_ && !t.text.empty() && t.text[0] >= '0' && t.text[0] <= '9';
}

int64_t CMlAsciiMath::CharactersOf(const AsciiMathToken& t) {
  if (IsNumber(t)) return static_cast<int64_t>(t.text.size());
  return (t.kind == kAmText && !t.text.empty()) || t.kind == kAmSymbol ? 1 : 0;
}

bool CMlAsciiMath::CharactersFit(std::string_view text, const CMlAttribute& a) {
  // Every character or symbol takes a byte of the text at least: a text no
  // longer than what is left fits. A longer one is cut once without keeping
  // its tokens, so that one far beyond the model is refused before its
  // tokens (hundreds of bytes each) and elements take memory.
  const int64_t left = MlElementsLeft();
  if (static_cast<int64_t>(text.size()) <= left) return true;
  const std::string_view outer_text = indexed_text_;
  std::unique_ptr<AsciiMathGroupIndex> outer_index = std::move(group_index_);
  indexed_text_ = text;
  CMlError* error = CMlError::GetInstance();
  const int saved_code = error->GetCode();
  const std::string saved_place = error->GetWhere();
  const bool omit_asterisk = frame_.Options().asciimath_omit_asterisk == 1;
  int64_t count = 0;
  for (size_t pos = 0; pos < text.size() && count <= left;) {
    AsciiMathToken t;
    t.attribute = a;
    if (!GetNextElement(text, pos, t, false)) break;
    if (omit_asterisk && t.text == "*") continue;
    count += CharactersOf(t);
  }
  indexed_text_ = outer_text;
  group_index_ = std::move(outer_index);
  if (saved_code) {
    error->Set(saved_code, saved_place);
  } else {
    error->Clear();
  }
  return MlElementsFit(count, kMlMemoryError, "CMlAsciiMath::ReadExpression");
}

namespace {
bool is_script(const AsciiMathToken& t) { return t.kind == kAmSubscript || t.kind == kAmSuperscript; }
bool is_fraction(const AsciiMathToken& t) { return t.kind == kAmFraction || t.kind == kAmSlashFraction; }
}  // namespace

void CMlAsciiMath::TakeNumerator(AsciiMathToken& first, AsciiMathToken& last, AsciiMathToken& fraction) {
  // The numerator's spans are neighbours in the text being cut: one view
  // of that text holds them (and the fraction's own span the whole).
  const std::string_view numerator(first.span.data(),
                                   static_cast<size_t>(last.span.data() + last.span.size() - first.span.data()));
  if (&first == &last) {
    // The parentheses around a numerator are its argument's, "()" included
    // (an empty numerator, as the writer writes one).
    size_t p = 0;
    const std::string_view inner = GetBracketGroup(numerator, 1, p);
    const bool empty_group = numerator.size() >= 2 && numerator.back() == ')' && inner.empty();
    fraction.arguments.push_back((!inner.empty() || empty_group) && p == numerator.size() ? inner : numerator);
  } else {
    fraction.arguments.push_back(numerator);
  }
  fraction.span = std::string_view(numerator.data(),
                                   static_cast<size_t>(fraction.span.data() + fraction.span.size() - numerator.data()));
}

AsciiMathToken CMlAsciiMath::SlashSign(AsciiMathToken& fraction) {
  // The fraction's span is its own here (it took no numerator): blanks, the
  // slash ("/" or "//") and the denominator as written. The denominator's
  // argument lost the parentheses around it, which the operand keeps:
  // "a/b/(c+d)" is a/b, the sign, (c+d).
  const std::string_view span = fraction.span;
  size_t slash = 0;
  MlSkipBlanks(span, slash);
  const size_t after = std::min(span.size(), slash + (fraction.kind == kAmSlashFraction ? 2 : 1));
  AsciiMathToken operand;
  operand.kind = kAmArgument;
  operand.attribute = fraction.attribute;
  operand.text = operand.source = operand.span = span.substr(after);
  fraction.kind = kAmText;
  fraction.text = span.substr(slash, 1);
  fraction.source = fraction.span = span.substr(0, after);
  fraction.arguments.clear();
  fraction.kept.clear();
  return operand;
}

template <class At>
bool CMlAsciiMath::OperandTracker::Add(size_t k, At at, AsciiMathToken* handed) {
  AsciiMathToken& t = at(k);
  if (k > first_ && is_script(t)) {
    // A script joins the operand while its kind's place is free: one
    // subscript and one superscript on a base; scripts without a base take
    // one of the other kind after them.
    bool& slot = t.kind == kAmSubscript ? sub_ : sup_;
    const size_t length = k - base_;
    if (!slot && (scripts_only_ ? length < 2 : length < 3)) {
      slot = true;
      return false;
    }
  } else if (k > first_ && TakesArgument(function_, sub_ || sup_, t)) {
    // A function name takes what it applies to; scripts then stand on that.
    function_ = kAmNotApplied;
    base_ = k;
    sub_ = sup_ = false;
    return false;
  }
  bool sign = false;
  if (k > first_ && is_fraction(t)) {
    if (is_fraction(at(first_))) {
      // A fraction has no numerator on its left: the slash after it is the
      // sign, and hands its denominator on as the next operand.
      *handed = SlashSign(t);
      sign = true;
    } else {
      TakeNumerator(at(first_), at(k - 1), t);
      for (size_t i = first_; i < k; ++i) at(i).kind = kAmNothing;
    }
  }
  first_ = base_ = k;
  scripts_only_ = is_script(t);
  sub_ = t.kind == kAmSubscript;
  sup_ = t.kind == kAmSuperscript;
  function_ = AppliedFunction(t);
  return sign;
}

void CMlAsciiMath::MoveFractionOperands(std::vector<AsciiMathToken>& tokens) {
  // The tokens are looked at where they stand until a slash becomes the
  // sign (most texts have none). That one adds its operand after it: from
  // there on the tokens are moved into a list of their own as they are
  // looked at.
  OperandTracker operands;
  AsciiMathToken handed;
  const auto in_place = [&tokens](size_t i) -> AsciiMathToken& { return tokens[i]; };
  size_t k = 0;
  while (k < tokens.size() && !operands.Add(k, in_place, &handed)) ++k;
  if (k == tokens.size()) return;
  std::vector<AsciiMathToken> moved;
  moved.reserve(tokens.size() + 1);
  for (size_t i = 0; i <= k; ++i) moved.push_back(std::move(tokens[i]));
  const auto at = [&moved](size_t i) -> AsciiMathToken& { return moved[i]; };
  moved.push_back(std::move(handed));
  operands.Add(moved.size() - 1, at, &handed);
  for (size_t i = k + 1; i < tokens.size(); ++i) {
    moved.push_back(std::move(tokens[i]));
    AsciiMathToken next;
    if (operands.Add(moved.size() - 1, at, &next)) {
      moved.push_back(std::move(next));
      operands.Add(moved.size() - 1, at, &next);
    }
  }
  tokens = std::move(moved);
}


bool CMlAsciiMath::CutOnce(std::string_view text, const CMlAttribute& a,
                           std::unique_ptr<AsciiMathGroupIndex>* index, size_t* cut) {
  // The same cut as Tokenize makes, keeping no tokens: it leaves the errors
  // as the whole cut does, and it meets a nesting too deep before anything
  // of the text is read, as the whole cut does. The characters are counted
  // as CharactersFit counts them.
  const int64_t left = MlElementsLeft();
  const std::string_view outer_text = indexed_text_;
  std::unique_ptr<AsciiMathGroupIndex> outer_index = std::move(group_index_);
  indexed_text_ = text;
  const ErrorKept before;
  const bool omit_asterisk = frame_.Options().asciimath_omit_asterisk == 1;
  int64_t count = 0;
  for (size_t pos = 0; pos < text.size() && count <= left;) {
    AsciiMathToken t;
    t.attribute = a;
    if (!GetNextElement(text, pos, t, false)) break;
    if (omit_asterisk && t.text == "*") continue;
    ++*cut;
    count += CharactersOf(t);
  }
  *index = std::move(group_index_);
  indexed_text_ = outer_text;
  group_index_ = std::move(outer_index);
  if (count > left) {
    before.Restore();
    return MlElementsFit(count, kMlMemoryError, "CMlAsciiMath::ReadExpression");
  }
  return !too_deep_;
}

namespace {
size_t g_cut_as_read_length = 16384;

size_t g_few_tokens = 64;
}  // namespace

size_t CMlAsciiMath::CutAsReadLength() { return g_cut_as_read_length; }
size_t CMlAsciiMath::FewTokens() { return g_few_tokens; }
void CMlAsciiMath::SetCutAsReadLength(size_t length, size_t few_tokens) {
  g_cut_as_read_length = length;
  g_few_tokens = few_tokens;
}

CMlAsciiMath::TokenWindow::TokenWindow(CMlAsciiMath& reader, std::string_view text, const CMlAttribute& attribute)
    : reader_(reader), text_(text), attribute_(attribute) {}

CMlAsciiMath::TokenWindow::~TokenWindow() = default;

void CMlAsciiMath::TokenWindow::Hold(std::vector<AsciiMathToken> tokens) {
  whole_ = std::move(tokens);
  held_whole_ = true;
  ended_ = true;
  most_held_ = whole_.size();
}

const AsciiMathToken* CMlAsciiMath::TokenWindow::At(size_t i) {
  if (held_whole_) return i < whole_.size() ? &whole_[i] : nullptr;
  // A token is final once the operand it is part of is followed by the
  // token after it: a fraction there takes the whole operand (at most
  // OperandTracker::kLongest tokens).
  while (!ended_ && first_ + window_.size() <= i + OperandTracker::kLongest) Pull();
  if (i < first_ || i - first_ >= window_.size()) return nullptr;
  return &window_[i - first_];
}

void CMlAsciiMath::TokenWindow::Forget(size_t i) {
  if (held_whole_) return;
  // The last operand's tokens stay for a fraction after it.
  while (first_ < i && window_.size() > OperandTracker::kLongest) {
    window_.pop_front();
    ++first_;
  }
}

void CMlAsciiMath::TokenWindow::Pull() {
  CMlAsciiMath& r = reader_;
  const bool omit_asterisk = r.frame_.Options().asciimath_omit_asterisk == 1;
  while (pos_ < text_.size()) {
    // The cut of this text goes on with this text's group index; the errors
    // of cutting were left by CutOnce already, in the order the whole cut
    // leaves them among the reader's own.
    const std::string_view outer_text = r.indexed_text_;
    std::unique_ptr<AsciiMathGroupIndex> outer_index = std::move(r.group_index_);
    r.indexed_text_ = text_;
    r.group_index_ = std::move(group_index_);
    const ErrorKept before;
    AsciiMathToken t;
    t.attribute = attribute_;
    const bool ok = r.GetNextElement(text_, pos_, t, false);
    before.Restore();
    group_index_ = std::move(r.group_index_);
    r.indexed_text_ = outer_text;
    r.group_index_ = std::move(outer_index);
    if (!ok) break;
    if (omit_asterisk && t.text == "*") continue;
    Append(std::move(t));
    return;
  }
  ended_ = true;
  if (cut_ == 0) {
    // An empty text reads as nothing.
    AsciiMathToken t;
    t.attribute = attribute_;
    Append(std::move(t));
  }
}

void CMlAsciiMath::TokenWindow::Append(AsciiMathToken token) {
  const auto at = [this](size_t i) -> AsciiMathToken& { return window_[i - first_]; };
  window_.push_back(std::move(token));
  ++cut_;
  AsciiMathToken handed;
  if (operands_.Add(cut_ - 1, at, &handed)) {
    // The slash became the sign: its operand is the next token.
    window_.push_back(std::move(handed));
    ++cut_;
    operands_.Add(cut_ - 1, at, &handed);
  }
  most_held_ = std::max(most_held_, window_.size());
}
