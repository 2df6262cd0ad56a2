// The expression reader: style switches at the head of an expression, the
// joining of bases with their scripts, the dispatcher, and the readers of
// scripts, accents, "\oalign" stacks and inner formulas.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "convert/model/mlaccent.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsum.h"
#include "convert/model/mltables.h"
#include "convert/readers/latex/mllatex.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "core/symbol_codes.h"

namespace {

// The first QVF version whose scripts are multi-scripts and whose integrals
// and big operators take their limits.
constexpr int kMultiScriptVersion = 510;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

enum SwitchEffect {
  kDisplay,
  kTextStyle,
  kScriptStyle,
  kScriptScriptStyle,
  kBoldMath,
  kUnboldMath,
  kBf,
  kIt,
  kRm,
  kCal,
  kIgnored
};
constexpr int kScriptAlphabet = 34;  // the QVF style id of the script letters
struct StyleSwitch {
  std::string_view name;
  SwitchEffect effect;
};
const StyleSwitch kStyleSwitches[] = {
    {"\\displaystyle", kDisplay}, {"\\textstyle", kTextStyle}, {"\\scriptstyle", kScriptStyle},
    {"\\scriptscriptstyle", kScriptScriptStyle}, {"\\boldmath", kBoldMath}, {"\\bf", kBf},
    {"\\it", kIt}, {"\\rm", kRm}, {"\\sf", kIgnored}, {"\\tt", kIgnored}, {"\\sl", kIgnored}, {"\\em", kIgnored},
    // Old spellings: the math italic, the calligraphic capitals, the
    // document's upright face, bold mathematics switched off.
    {"\\mit", kIt}, {"\\cal", kCal}, {"\\normalfont", kRm}, {"\\unboldmath", kUnboldMath},
};

// A token whose text, cut again, is the token itself: a symbol command of
// the character table, or one plain character (not one that stands for
// itself only when escaped, nor one that opens a construct).
bool CutsAsItself(const LatexToken& t) {
  if (t.kind == kLatexSymbol) return t.symbol_row >= 0;
  if (t.kind != kLatexCharacter || t.text.size() != 1) return false;
  const unsigned char c = static_cast<unsigned char>(t.text[0]);
  return c > ' ' && c < 0x7F && !std::strchr("#$%&_{}^~\\", c);
}

const LatexText kNoArgument;

const LatexText& first_argument(const LatexToken* t) {
  return t && !t->arguments.empty() ? t->arguments[0] : kNoArgument;
}

// Whether what is read next is all its slot holds, for one read.
class AloneScope {
 public:
  AloneScope(bool& field, bool alone) : field_(field), saved_(field) { field_ = alone; }
  ~AloneScope() { field_ = saved_; }
  AloneScope(const AloneScope&) = delete;
  AloneScope& operator=(const AloneScope&) = delete;

 private:
  bool& field_;
  bool saved_;
};

}  // namespace

namespace {

// Nudges are 50 to the point and 220 to the em (an ex 140); the units of
// fixed size follow their ratio to TeX's point as TeX states it (72.27 to
// the inch, 72 big points to the inch, 1157 didot points to 1238 points,
// 65536 scaled points to the point, a new didot point 685/642 of a point);
// a pixel is a big point, as TeX's PDF output takes one unless told
// otherwise. The math unit is an eighteenth of an em.
struct LatexUnit {
  const char* name;
  double factor;
};
constexpr double kBigPoint = 50 * 72.27 / 72, kDidot = 50 * 1238.0 / 1157, kNewDidot = 50 * 685.0 / 642;
const LatexUnit kLatexUnits[] = {{"em", 220},      {"ex", 140},        {"pt", 50},           {"in", 3614},
                                 {"cm", 1423},     {"mm", 142},        {"pc", 600},          {"mu", 220.0 / 18},
                                 {"sp", 50 / 65536.0}, {"bp", kBigPoint}, {"dd", kDidot},     {"cc", 12 * kDidot},
                                 {"nd", kNewDidot}, {"nc", 12 * kNewDidot}, {"px", kBigPoint}};

}  // namespace

double GetLatexUnitFactor(const std::string& unit) {
  for (const LatexUnit& u : kLatexUnits)
    if (unit == u.name) return u.factor;
  return 1;
}

bool IsLatexUnit(const std::string& unit) {
  for (const LatexUnit& u : kLatexUnits)
    if (unit == u.name) return true;
  return false;
}

bool CMlLatex::ApplyStyleSwitch(std::string_view word, CMlAttribute* a, int* math_kind) {
  if (word.size() < 2 || word[0] != '\\') return false;
  double size = 0;
  const size_t len = frame_.Preference()->ParseLatexSizeCommand(word, 0, &size);
  if (len > 0) {
    if (len != word.size()) return false;
    if (size != a->size) a->size_stated = true;
    a->size = size;
    a->explicit_ = true;
    return true;
  }
  const StyleSwitch* hit = nullptr;
  for (const StyleSwitch& s : kStyleSwitches)
    if (s.name == word) {
      hit = &s;
      break;
    }
  if (!hit) return false;
  int bits = a->style_bits < 0 ? 0 : a->style_bits;
  // The face switches choose TeX's font family, which ends the calligraphic
  // capitals' ("\\cal L \\rm d" sets d upright).
  if ((hit->effect == kRm || hit->effect == kBf || hit->effect == kIt) && a->style_id == kScriptAlphabet)
    a->style_id = -1;
  switch (hit->effect) {
    case kDisplay:
      if (a->size > 0) a->size *= 1.2;
      *math_kind = kLatexDisplayMath;
      break;
    // The smaller styles place an operator's scripts beside it.
    case kTextStyle: *math_kind = kLatexInlineMathKind; break;
    case kScriptStyle:
      if (a->size > 0) a->size *= 0.7;
      *math_kind = kLatexInlineMathKind;
      break;
    case kScriptScriptStyle:
      if (a->size > 0) a->size *= 0.5;
      *math_kind = kLatexInlineMathKind;
      break;
    case kBoldMath: a->style_bits = bits | 2 | 4; break;
    case kUnboldMath: a->style_bits = bits & ~2; break;
    case kBf: a->style_bits = (bits & ~4) | 2; break;
    case kIt: a->style_bits = bits | 4; break;
    case kRm: a->style_bits = 1; break;
    case kCal:
      // The script alphabet, where the version has the alphabet styles.
      if (frame_.Platform() == 0 ? frame_.Version() >= 372 : frame_.Version() >= 585) {
        a->style_bits = 1;
        a->style_id = kScriptAlphabet;
      }
      break;
    case kIgnored: Ignored(std::string(hit->name)); break;
  }
  a->explicit_ = true;
  return true;
}

size_t CMlLatex::ReadStyleSwitches(std::string_view text, size_t pos, CMlAttribute* a, int* math_kind) {
  *math_kind = math_kind_;
  MlSkipBlanks(text, pos);
  bool found = false;
  for (;;) {
    // Every size command and switch is a command word: what does not start
    // with a backslash is none, and the tables need not be walked.
    if (pos >= text.size() || text[pos] != '\\') break;
    // A size command or switch is a whole command word ("\slash" is not
    // "\sl"): the word is cut once and looked up once.
    size_t word = pos + 1;
    while (word < text.size() && is_letter(text[word])) ++word;
    if (!ApplyStyleSwitch(text.substr(pos, word - pos), a, math_kind)) break;
    found = true;
    pos = word;
    MlSkipBlanks(text, pos);
  }
  if (!found) return 0;
  a->explicit_ = true;
  // A group after the switches is read as a group, and then what follows it
  // (TeX's switches reach to the end of the expression).
  return pos;
}

bool CMlLatex::ReadExpression(std::string_view text, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                              bool clear_nudges, bool single_line) {
  CMlReadDepth::Scope scope(depth_, kMlIllegalLatex, "CMlLatex::ReadExpression");
  if (!scope.ok()) return false;
  CMlAttribute work = attribute;
  if (clear_nudges) {
    work.nudge_x = 0;
    work.nudge_y = 0;
  }
  int kind = math_kind_;
  const size_t start = ReadStyleSwitches(text, 0, &work, &kind);
  struct KindRestore {
    int& field;
    int saved;
    ~KindRestore() { field = saved; }
  } restore{math_kind_, math_kind_};
  math_kind_ = kind;
  const std::string_view rest = text.substr(start);
  if (!CharactersFit(rest)) return false;
  // A text that is one group and nothing else (a command's argument
  // "{...}") reads as its one group token would: the group's content, one
  // level down, with the nudge of a first token; so does a nest of such
  // groups, each level down in turn. The nest is found at once and its
  // innermost content read: read level by level, a content inside hundreds
  // of groups was passed over again at every level (390 groups around 32 MB
  // of blanks took more than a minute).
  if (start == 0) {
    size_t begin = 0, end = 0;
    const int levels = LoneGroupNest(text, kMlMaxReadDepth - depth_.Level() + 1, &begin, &end);
    if (levels > 0) {
      if (!MlElementsFit(0, kMlMemoryError, "CMlLatex::ReadExpression")) return false;
      // The levels between this one and the innermost content's.
      CMlReadDepth::Scope nest(depth_, kMlIllegalLatex, "CMlLatex::ReadExpression", levels - 1);
      if (!nest.ok()) return false;
      work.nudge_x = 0;
      return ReadExpression(text.substr(begin, end - begin), work, parent, level, false, single_line);
    }
  }
  // The tokens' texts are pieces of the text, which the caller holds while
  // they are read: a text nested deep (a fraction in a fraction ... in a
  // group) is neither copied nor held again at every level.
  const LatexTokenList list;
  std::vector<LatexToken>& tokens = *list;
  if (!TokenizeText(rest, &tokens, false)) return false;

  const size_t n = tokens.size();
  // Line breaks that no environment's rows took cut the expression into
  // lines ("x\\\\y").
  for (const LatexToken& t : tokens)
    if (t.kind == kLatexLineBreak) return ReadLines(rest, tokens, work, parent, level, single_line);
  // Beside other tokens, nothing of this expression stands alone in its slot.
  const AloneScope alone(slot_alone_, slot_alone_ && n <= 1);
  // Most tokens become one element of the parent: an empty one takes its
  // room once instead of growing it element by element.
  if (parent->GetChildCount() == 0) parent->ReserveChildren(n);
  auto is_script = [&](size_t k) {
    return k < n && (tokens[k].kind == kLatexSubscript || tokens[k].kind == kLatexSuperscript);
  };
  // Token k with the scripts that follow it.
  auto operand_at = [&](size_t k) {
    LatexOperand o;
    if (k >= n) return o;
    o.base = &tokens[k];
    o.count = 1;
    if (is_script(k)) return o;
    for (size_t s = k + 1; s < k + 3 && is_script(s); ++s) {
      const LatexToken*& slot = tokens[s].kind == kLatexSubscript ? o.sub : o.sup;
      if (slot) break;
      slot = &tokens[s];
      ++o.count;
    }
    return o;
  };
  // "{}", blanks in it or not.
  auto is_empty_group = [&](size_t k) {
    return k < n && tokens[k].kind == kLatexGroup && tokens[k].text.find_first_not_of(" \t\r\n") == std::string::npos;
  };
  auto is_left_backprime = [&](size_t k) {
    const LatexToken& s = tokens[k + 1];
    if (!is_empty_group(k)) return false;
    if (s.kind != kLatexSuperscript || s.text != "^" || is_script(k + 2)) return false;
    std::string arg = TrimBlanks(first_argument(&s));
    if (arg.size() >= 2 && arg.front() == '{' && arg.back() == '}') arg = TrimBlanks(arg.substr(1, arg.size() - 2));
    return arg == "\\backprime";
  };
  // An empty group right after a prime ("'" ends the token before it).
  auto after_prime = [&](size_t k) {
    if (k == 0 || !is_empty_group(k)) return false;
    const LatexToken& before = tokens[k - 1];
    return before.kind == kLatexCharacter && !before.text.empty() && before.text.back() == '\'';
  };
  bool operator_flag = false;
  int pending = 0;
  const LatexToken* spacing = nullptr;  // the command of the pending nudge
  for (size_t i = 0; i < n; ++i) {
    if (!MlElementsFit(0, kMlMemoryError, "CMlLatex::ReadExpression")) return false;
    work.nudge_x = pending;
    pending = 0;
    const LatexToken& t = tokens[i];
    bool consumed = false;
    if (t.kind == kLatexColorCommand && t.text == "\\color" && !is_script(i + 1)) {
      // A colour switch colours what follows it to the end of its group.
      int rgb = 0;
      if (ColorOf(t, &rgb)) {
        work.color = rgb;
        work.color_index = frame_.AddColor(rgb);
      }
      pending = work.nudge_x;
      continue;
    }
    // The overlap MediaWiki's TeX is given for a stroke through one sign (it
    // has no "\\rlap"): the slash or the bar pulled back over the group of
    // the sign after it, which reads back as the sign struck through.
    if (const size_t sign_at = OverlapSign(tokens, i); sign_at != 0 && !is_script(sign_at + 1)) {
      auto* through = new CMlThrough(t.kind == kLatexGroup ? kVariableHorizontalLine : kVariableSlash, -1);
      parent->AddChild(through);
      through->SetAttribute(work);
      if (!ReadSlot(tokens[sign_at].text.view(), work, through->GetBody(), level)) return false;
      i = sign_at;
      operator_flag = false;
      continue;
    }
    if (t.kind == kLatexSymbol && t.symbol_row < 0) {
      // A style switch or size command inside the expression reaches to its
      // end, as one at its head does.
      int switched_kind = math_kind_;
      if (ApplyStyleSwitch(t.text, &work, &switched_kind)) {
        math_kind_ = switched_kind;
        pending = work.nudge_x;
        continue;
      }
      // "\not" negates the relation after it: the negated sign takes the
      // relation's place, and the scripts after it.
      if (t.text == "\\not" && i + 1 < n && !is_script(i + 1)) {
        const int row = NegatedRow(tokens[i + 1]);
        if (row >= 0) {
          LatexToken& relation = tokens[i + 1];
          relation.kind = kLatexSymbol;
          relation.symbol_row = row;
          relation.text = LatexText::Piece(NegatedRowName(row));
          relation.arguments.clear();
          relation.options.clear();
          pending = work.nudge_x;
          continue;
        }
        if (!ReadNegated(tokens[i + 1], work, parent, level)) return false;
        ++i;
        operator_flag = false;
        continue;
      }
    }
    // A bar set as a binary operator ("\\mathbin{|}", as the writers spell
    // the editor's typed bar) is that bar; any other "|" is TeX's ordinary
    // one.
    if (t.kind == kLatexMathClass && t.text == "\\mathbin" && i + 1 < n && tokens[i + 1].kind == kLatexGroup &&
        !is_script(i + 2) && TrimmedPiece(tokens[i + 1].text) == "|") {
      if (!CreateCharacter("|", work, parent)) return false;
      ++i;
      operator_flag = false;
      continue;
    }
    if (t.kind == kLatexSubscript || t.kind == kLatexSuperscript) {
      // A script without a base: the base is an empty group.
      const LatexToken* sub = t.kind == kLatexSubscript ? &t : nullptr;
      const LatexToken* sup = sub ? nullptr : &t;
      int other = sub ? kLatexSuperscript : kLatexSubscript;
      if (i + 1 < n && tokens[i + 1].kind == other) {
        (sub ? sup : sub) = &tokens[i + 1];
        ++i;
      }
      LatexToken empty;
      empty.kind = kLatexGroup;
      const bool ok = ReadScript(empty, sub, sup, work, parent, level, operator_flag, nullptr, &consumed);
      if (!ok) return false;
      operator_flag = false;
      continue;
    }
    // Primes on an empty group that opens the row ("{}'7") are the prime
    // accent on an empty slot, as the editor writes it: there is no base
    // before them to take them as a prime sign after it (that one, alone
    // at the start, is "\prime", which TeX does not raise).
    if (i == 0 && n > 1 && is_empty_group(0)) {
      // (The primes may come as tokens of their own.)
      size_t strokes = 0, k = 1, partial = 0;
      while (k < n && tokens[k].kind == kLatexCharacter) {
        const size_t p = std::min(tokens[k].text.find_first_not_of('\''), tokens[k].text.size());
        strokes += p;
        if (p < tokens[k].text.size()) {
          partial = p;
          break;
        }
        ++k;
      }
      if (strokes >= 1 && strokes <= 3 && (partial > 0 || !is_script(k))) {
        auto* accent = new CMlAccent(kAccentRight,
                                     strokes == 1   ? kAccentTypePrime
                                     : strokes == 2 ? kAccentTypeDoublePrime
                                                    : kAccentTypeTriplePrime,
                                     kTemplateRightAccent);
        parent->AddChild(accent);
        accent->SetAttribute(work);
        operator_flag = false;
        if (partial > 0) tokens[k].text.remove_prefix(partial);
        i = k - 1;  // what follows the primes is read next
        continue;
      }
    }
    // "{}^{\backprime}" before an atom is the reversed prime the editor
    // hangs before its base (TeX raises a prime as a superscript, so a
    // prime before a base is one on an empty group). The scripts after the
    // atom stay the loop's, which sets them after the accent.
    if (i + 2 < n && is_left_backprime(i) && !is_script(i + 2)) {
      const bool ok = ReadLeftBackPrime(tokens[i + 2], work, parent, level);
      if (!ok) return false;
      i += 2;
      operator_flag = false;
      continue;
    }
    // Scripts on an empty group right after a prime ("x'{}^{2}") are not
    // the prime's: TeX joins only a script that follows the prime at once.
    // They stand before what follows, as the editor's scripts before a base.
    if (is_script(i + 1) && after_prime(i)) {
      const LatexToken* first = &tokens[i + 1];
      const LatexToken* second = is_script(i + 2) && tokens[i + 2].kind != first->kind ? &tokens[i + 2] : nullptr;
      const LatexToken* sub = first->kind == kLatexSubscript ? first : second;
      const LatexToken* sup = first->kind == kLatexSuperscript ? first : second;
      auto* m = new CMlMultiScript(1, 0);
      parent->AddChild(m);
      m->SetAttribute(work);
      m->SetPreScriptType(0, sub && sup ? kTemplateLsubscriptLsuperscript
                                        : sub ? kTemplateLsubscript : kTemplateLsuperscript);
      const bool ok =
          (!sub || ReadSlotIn(PartStyle::kSmaller, first_argument(sub), work, m->GetPreSubscript(0), level)) &&
          (!sup || ReadSlotIn(PartStyle::kSmaller, first_argument(sup), work, m->GetPreSuperscript(0), level));
      if (!ok) return false;
      i += second ? 2 : 1;
      operator_flag = false;
      continue;
    }
    if (is_script(i + 1)) {
      const LatexToken* first = &tokens[i + 1];
      const LatexToken* second = nullptr;
      size_t after = i + 2;
      if (is_script(i + 2) && tokens[i + 2].kind != first->kind) {
        second = &tokens[i + 2];
        after = i + 3;
      }
      const LatexToken* sub = first->kind == kLatexSubscript ? first : second;
      const LatexToken* sup = first->kind == kLatexSuperscript ? first : second;
      LatexOperand next = operand_at(after);
      const bool ok =
          ReadScript(t, sub, sup, work, parent, level, operator_flag, next.count ? &next : nullptr, &consumed);
      if (!ok) return false;
      i = after - 1 + (consumed ? next.count : 0);
      operator_flag = false;
      continue;
    }
    LatexOperand next = t.kind == kLatexSymbol || t.kind == kLatexSideset || t.kind == kLatexOverUnderSet
                            ? operand_at(i + 1)
                            : LatexOperand();
    int nudge = 0;
    const bool ok = ReadCommand(t, work, parent, level, single_line, operator_flag, static_cast<int>(n), &nudge,
                                next.count ? &next : nullptr, &consumed);
    if (!ok) return false;
    if (consumed) i += next.count;
    // Consecutive spacing commands add up, within the bound of one.
    pending = nudge != 0 && work.nudge_x != 0 ? BoundedLatexNudge(static_cast<long long>(nudge) + work.nudge_x) : nudge;
    if (nudge != 0) spacing = &t;
  }
  // A space after the last element moves nothing: the warning names it.
  if (pending != 0 && spacing) Ignored(spacing->text);
  return true;
}

size_t CMlLatex::OverlapSign(const std::vector<LatexToken>& tokens, size_t at) {
  auto trimmed = [](std::string_view v) {
    const size_t from = v.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos) return std::string_view();
    return v.substr(from, v.find_last_not_of(" \t\r\n") - from + 1);
  };
  const LatexToken& stroke = tokens[at];
  size_t kerns = 0;
  if (stroke.kind == kLatexSymbol && stroke.text == "\\diagup") kerns = 4;
  else if (stroke.kind == kLatexGroup && trimmed(stroke.text.view()) == "-") kerns = 3;
  else return 0;
  const size_t sign_at = at + kerns + 1;
  if (sign_at >= tokens.size() || tokens[sign_at].kind != kLatexGroup) return 0;
  for (size_t k = at + 1; k < sign_at; ++k)
    if (tokens[k].kind != kLatexNegativeThinSpace) return 0;
  const std::string_view sign = trimmed(tokens[sign_at].text.view());
  const bool one_sign = !sign.empty() && (sign[0] == '\\' ? LookupLatexSymbol(std::string(sign)) >= 0
                                                          : static_cast<size_t>(MlCharLength(sign, 0)) == sign.size());
  return one_sign ? sign_at : 0;
}

bool CMlLatex::ReadSlot(std::string_view text, const CMlAttribute& attribute, CMlTemplate* box, int level) {
  const AloneScope alone(slot_alone_, true);
  return ReadExpression(text, attribute, box, level, true, false);
}

bool CMlLatex::ReadSlotIn(PartStyle style, std::string_view text, const CMlAttribute& attribute, CMlTemplate* box,
                          int level) {
  const PartStyleScope in_style(*this, style);
  return ReadSlot(text, attribute, box, level);
}

bool CMlLatex::TakesLimitsInDisplay(const LatexToken& base) const {
  switch (base.kind) {
    case kLatexSymbol: {
      if (base.symbol_row < 0) return false;
      const LatexOperatorOf of = FindOperator(base);
      return of.big_operator;
    }
    case kLatexFunction: {
      // The names TeX defines without "\nolimits"; "\sin", "\log" and the
      // others keep their scripts beside them.
      static constexpr std::string_view kWithLimits[] = {"\\det", "\\gcd", "\\inf",    "\\lim", "\\liminf",
                                                         "\\limsup", "\\max", "\\min", "\\Pr",  "\\sup"};
      const std::string_view name = base.text.view();
      return std::find(std::begin(kWithLimits), std::end(kWithLimits), name) != std::end(kWithLimits);
    }
    case kLatexLimitWord: return true;
    case kLatexOperatorName: return base.text != "\\operatorname";
    default: return false;
  }
}

bool CMlLatex::ReadCommand(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level,
                           bool& single_line, bool& operator_flag, int token_count, int* pending_nudge,
                           const LatexOperand* next, bool* consumed_next) {
  *pending_nudge = 0;
  if (consumed_next) *consumed_next = false;
  const LatexText& arg1 = first_argument(&token);
  switch (token.kind) {
    case kLatexGroup:
      // A group after "\mathop" and its twins that no script follows is an
      // ordinary group.
      operator_flag = false;
      // A group beside other tokens holds no lines of the equation.
      if (token_count > 1) single_line = false;
      return ReadExpression(token.text, a, parent, level, false, single_line);
    case kLatexFraction: return ReadFraction(token, a, parent, level);
    case kLatexFrameBox: return ReadFBox(token, a, parent, level);
    case kLatexSqrt:
    case kLatexCubeRoot:
    case kLatexFourthRoot: return ReadRoot(token, a, parent, level);
    case kLatexUnderOver:
    case kLatexUnderOverArrow: return ReadUnderOver(token, a, parent, level);
    case kLatexAccent: return ReadAccentUpper(token, a, parent, level);
    case kLatexSubscript:
    case kLatexSuperscript:
      Ignored(token.text);
      return true;
    case kLatexOalign: return ReadAlign(token, a, parent, level);
    case kLatexStackrel:
    case kLatexBuildrel: return ReadStackrel(token, a, parent, level);
    case kLatexFunction: return ReadTrigon(token, a, parent);
    case kLatexMod: return ReadMod(token, a, parent, level);
    case kLatexOperatorName: return ReadOperatorName(token, a, parent, level);
    case kLatexNegativeThinSpace: ReadNegativeThinSpace(token, pending_nudge); return true;
    case kLatexSpace: return ReadMSpace(token, parent);
    case kLatexHspace: return ReadHSpace(token, parent, pending_nudge);
    case kLatexFencePair: return ReadLeftRight(token, a, parent, level);
    case kLatexArray:
      if (token_count > 1) single_line = false;
      return ReadArray(token, a, parent, level, single_line);
    case kLatexVerbatim: return ReadVerbatim(token, a, parent);
    case kLatexSymbol: return ReadSymbol(token, a, parent, level, next, consumed_next);
    case kLatexCharacter:
      // "|" is an ordinary symbol in TeX, as "\\vert" is: absolute values
      // and norms are spaced as their content, not as an operator's.
      if (token.text.size() == 1 && token.text[0] == '|') return CreateSymbol(kSymVert, a, parent);
      return ReadMathCharacters(token.text, a, parent);
    case kLatexMbox: return ReadMBox(token, a, parent);
    case kLatexInlineMath: {
      // A formula inside text is in text style.
      const PartStyleScope in_style(*this, PartStyle::kSmaller);
      return ReadExpression(token.text, a, parent, level, false, false);
    }
    case kLatexFontStyle: return ReadFontStyle(token, a, parent, level);
    case kLatexColorCommand: return ReadColor(token, a, parent, level);
    case kLatexDefineColor: DefineColor(token); return true;
    case kLatexPhantom: return ReadPhantom(token, a, parent, level);
    case kLatexMathClass:
      // Only an operator takes its scripts as limits: "\mathrel{=}_{x}" has
      // x beside the sign, as TeX sets it.
      operator_flag = token.text == "\\mathop";
      return true;
    case kLatexCrcr:
      Ignored("\\crcr");
      return true;
    case kLatexKern: ReadKern(token, pending_nudge); return true;
    case kLatexComment: return true;
    case kLatexOoalign:
    case kLatexHbox: return ReadExpression(arg1, a, parent, level, false, false);
    case kLatexHboxTo:
    case kLatexRaisebox:
    case kLatexMakebox:
    case kLatexSmash:
      // The content stays; the box's effect is dropped.
      Ignored(token.text);
      return ReadExpression(arg1, a, parent, level, false, false);
    case kLatexRlap: return ReadLap(token, a, parent, level);
    case kLatexRaise:
    case kLatexLower: return ReadRaise(token, a, parent, level);
    case kLatexRule:
      // A rule of no width is a strut, which shows nothing; the equation
      // has no filled box to draw another with.
      if (!RuleHasWidth(token)) return true;
      Ignored(token.text);
      return true;
    case kLatexFboxsep:
    case kLatexLabel: return true;
    case kLatexIgnored:
      Ignored(token.text);
      return true;
    case kLatexTag: return ReadTag(token, a, parent, level);
    case kLatexMathChoice: {
      // The choice for the style in force: display, or text.
      const size_t choice = math_kind_ != kLatexInlineMathKind ? 0 : 1;
      return choice < token.arguments.size() ? ReadExpression(token.arguments[choice], a, parent, level, false, false)
                                              : true;
    }
    case kLatexSkew: {
      // "\skew{shift}{\accent}{base}": the accent over the base; the shift
      // only moves it sideways.
      if (token.arguments.size() < 3) return true;
      std::string accent(TrimmedPiece(token.arguments[1]));
      if (accent.size() >= 2 && accent.front() == '{' && accent.back() == '}') accent = accent.substr(1, accent.size() - 2);
      return ReadExpression(accent + token.arguments[2], a, parent, level, false, false);
    }
    case kLatexSideset: return ReadSideset(token, a, parent, level, next, consumed_next);
    case kLatexHdotsfor:
      // Dots in the cell, not across the columns the number says.
      Ignored(token.text);
      return ReadExpression("\\ldots", a, parent, level, false, false);
    case kLatexPlainMatrix: return ReadPlainMatrix(token, a, parent, level, single_line && token_count == 1);
    case kLatexMuSpace: ReadMuSpace(token, pending_nudge); return true;
    case kLatexLineBreak:
      // A break where the equation has no lines (a base, a stack's cell).
      Ignored(token.text);
      return true;
    case kLatexCancel: return ReadCancel(token, a, parent, level);
    case kLatexColorBox: return ReadColorBox(token, a, parent, level);
    case kLatexDisplaystyle: return ReadExpression(token.text + " " + arg1, a, parent, level, false, false);
    case kLatexAligned:
    case kLatexAlign:
      if (token_count > 1) single_line = false;
      return ReadAligned(token, a, parent, level, single_line, slot_alone_ && token_count == 1);
    case kLatexMatrix: return ReadMatrix(token, a, parent, level);
    case kLatexEquation:
      // A numbered or unnumbered equation inside a formula is its content.
      if (token_count > 1) single_line = false;
      return ReadExpression(arg1, a, parent, level, false, single_line);
    case kLatexLongArrow: return ReadLongArrow(token, a, parent, level);
    case kLatexOverUnderSet: return ReadUnderOverSet(token, a, parent, level, next, consumed_next);
    case kLatexText: return ReadTextMode(token, a, parent);
    case kLatexOver: return ReadOver(token, a, parent, level);
    case kLatexBinom: return ReadBinom(token, a, parent, level);
    case kLatexSubstack: return ReadSubstack(token, a, parent, level);
    case kLatexBigDelimiter: return ReadBigDelimiter(token, a, parent, level);
    case kLatexNoEffect: return true;
    case kLatexRootOf: return ReadRootOf(token, a, parent, level);
    case kLatexLimitWord: return ReadLimitWord(token, a, parent, level);
    case kLatexCharCode: return ReadCharCode(token, a, parent);
    case kLatexCommutativeDiagram: return ReadCommutativeDiagram(token, a, parent, level);
    case kLatexLines:
      if (token_count > 1) single_line = false;
      return ReadArrayCR(token, a, parent, level, single_line);
    default:
      Ignored(token.text);
      return true;
  }
}

bool CMlLatex::ReadScript(const LatexToken& base, const LatexToken* sub, const LatexToken* sup,
                          const CMlAttribute& a, CMlTemplate* parent, int level, bool operator_flag,
                          const LatexOperand* next, bool* consumed_next) {
  bool unused = false;
  if (!consumed_next) consumed_next = &unused;
  *consumed_next = false;
  // Limits under and over the base, or scripts beside it. "\limits" or
  // "\nolimits" says which (the later of two, as TeX takes them); without
  // either, an operator takes limits in display style and scripts beside it
  // in any smaller style, as TeX sets it: a large operator but an integral,
  // a name such as "\lim", or anything after "\mathop".
  int word = 0;  // 1 "\limits", -1 "\nolimits", 0 neither
  const LatexToken* in_order[2] = {sub, sup};
  if (sub && sup && std::less<const LatexToken*>()(sup, sub)) std::swap(in_order[0], in_order[1]);
  for (const LatexToken* s : in_order) {
    if (!s || s->text.size() < 3) continue;
    const std::string_view text = s->text.view();
    if (text.substr(0, 7) == "\\limits") word = 1;
    else if (text.substr(0, 9) == "\\nolimits") word = -1;
  }
  bool limits = word > 0;
  if (word == 0 && math_kind_ != kLatexInlineMathKind) limits = operator_flag || TakesLimitsInDisplay(base);
  // A brace over or under content is an operator that sets its scripts as
  // limits in every style, as TeX does: "\underbrace{x+y}_{n}" has n under
  // the brace. (The writer puts a brace with a script beside it in a group
  // of its own.)
  if (base.kind == kLatexUnderOver && (base.text == "\\underbrace" || base.text == "\\overbrace") && word >= 0)
    limits = true;
  // The base's text cut again: one character or a symbol command of the
  // table is its own cut, a group's content is cut.
  std::optional<LatexTokenList> cut_list;
  const LatexToken* first = &base;
  size_t cut_count = 1;
  if (!CutsAsItself(base)) {
    std::vector<LatexToken>& cut = *cut_list.emplace();
    if (!TokenizeText(base.text, &cut, true)) return false;
    cut_count = cut.size();
    first = cut.data();
  }
  size_t count = cut_count;
  if (count == 1 && (first->kind == kLatexCharacter || first->kind == kLatexSymbol)) count = first->text.size();
  bool beside_only = count == 0 || frame_.Version() < kMultiScriptVersion;
  const LatexText& lower = first_argument(sub);
  const LatexText& upper = first_argument(sup);

  // An integral or a big operator takes the scripts as its limits and the
  // token after them as its operand. Only a base that is the operator alone
  // is read so; a longer base keeps its content as the base of scripts.
  if (!beside_only && sub && cut_count == 1) {
    auto read_operand = [&](CMlBox* box) {
      if (!next) return true;
      if (!ReadOperand(*next, a, box, level)) return false;
      *consumed_next = true;
      return true;
    };
    const LatexOperatorOf of = FindOperator(*first);
    if (of.integral) {
      const CMlIntegralEntry& integral = of.integral_entry;
      int type = sup ? (limits ? kTemplateIntUnderOverBox : kTemplateIntSubSuperBox)
                     : (limits ? kTemplateIntUnderBox : kTemplateIntSubBox);
      auto* e = new CMlIntegral(type, integral.glyph_flag != 0, integral.kind, integral.count);
      parent->AddChild(e);
      e->SetAttribute(a);
      if (!ReadSlotIn(PartStyle::kSmaller, lower, a, e->GetLower(), level)) return false;
      if (sup && !ReadSlotIn(PartStyle::kSmaller, upper, a, e->GetUpper(), level)) return false;
      return read_operand(e->GetIntegrand());
    }
    if (of.big_operator) {
      const CMlBigOperatorEntry& op = of.operator_entry;
      int type = sup ? (limits ? kTemplateOpUnderOverBox : kTemplateOpSubSuperBox)
                     : (limits ? kTemplateOpUnderBox : kTemplateOpSubBox);
      auto* e = new CMlSum(type, op.symbol_id);
      parent->AddChild(e);
      e->SetAttribute(a);
      if (!ReadSlotIn(PartStyle::kSmaller, lower, a, e->GetLower(), level)) return false;
      if (sup && !ReadSlotIn(PartStyle::kSmaller, upper, a, e->GetUpper(), level)) return false;
      return read_operand(e->GetOperand());
    }
  }

  // The base goes into the base box without the nudge: the construct
  // around it carries it.
  CMlAttribute base_attribute = a;
  base_attribute.nudge_x = 0;
  base_attribute.nudge_y = 0;
  auto read_base = [&](CMlBox* box) {
    bool single = false, op = false, ignored = false;
    int nudge = 0;
    const AloneScope alone(slot_alone_, true);  // the base is all its box holds
    if (!ReadCommand(base, base_attribute, box, level, single, op, 1, &nudge, nullptr, &ignored)) return false;
    if (base.kind == kLatexGroup) MlKeepGroupBase(box);
    return true;
  };
  if (limits || beside_only) {
    int type = limits ? (sub && sup ? kTemplateUnderOverScript : sub ? kTemplateUnderScript : kTemplateOverScript)
                      : (sub && sup ? kTemplateOpSubSuper : sub ? kTemplateOpSub : kTemplateOpSuper);
    auto* s = new CMlScript(type);
    parent->AddChild(s);
    s->SetAttribute(a);
    if (!read_base(s->GetBase())) return false;
    if (sub && !ReadSlotIn(PartStyle::kSmaller, lower, a, s->GetLower(), level)) return false;
    return !sup || ReadSlotIn(PartStyle::kSmaller, upper, a, s->GetUpper(), level);
  }
  auto* m = new CMlMultiScript(0, 1);
  parent->AddChild(m);
  m->SetAttribute(a);
  if (!read_base(m->GetBase())) return false;
  if (sub && !ReadSlotIn(PartStyle::kSmaller, lower, a, m->GetPostSubscript(0), level)) return false;
  if (sup && !ReadSlotIn(PartStyle::kSmaller, upper, a, m->GetPostSuperscript(0), level)) return false;
  m->SetPostScriptType(0, sub && sup ? kTemplateSubscriptSuperscript : sub ? kTemplateSubscript : kTemplateSuperscript);
  return true;
}

bool CMlLatex::ReadOperand(const LatexOperand& operand, const CMlAttribute& a, CMlTemplate* box, int level) {
  const AloneScope alone(slot_alone_, true);  // the operand is all its box holds
  if (operand.count > 1) return ReadScript(*operand.base, operand.sub, operand.sup, a, box, level, false, nullptr, nullptr);
  bool single = false, op = false, ignored = false;
  int nudge = 0;
  return ReadCommand(*operand.base, a, box, level, single, op, 1, &nudge, nullptr, &ignored);
}

bool CMlLatex::ReadAccentUpper(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  struct Accent {
    const char* name;
    int number;
  };
  static const Accent kAccents[] = {{"\\bar", 2},    {"\\vec", 3},      {"\\tilde", 4}, {"\\widetilde", 4},
                                    {"\\dot", 8},    {"\\ddot", 9},     {"\\dddot", 10}, {"\\check", 11},
                                    {"\\hat", 12},   {"\\widehat", 12}, {"\\breve", 13}, {"\\acute", 14},
                                    {"\\grave", 16},   {"\\Hat", 12},      {"\\Check", 11},
                                    {"\\Tilde", 4},    {"\\Acute", 14},    {"\\Grave", 16},
                                    {"\\Dot", 8},      {"\\Ddot", 9},      {"\\Breve", 13},
                                    {"\\Bar", 2},      {"\\Vec", 3},       {"\\mathring", 20}};
  int number = -1;
  for (const Accent& x : kAccents)
    if (token.text == x.name) number = x.number;
  if (number < 0) {
    SetError(kMlIllegalLatex, "CMlLatex::ReadAccentUpper");
    return false;
  }
  // The accent sits on a lone character or symbol; over anything more,
  // a run of letters included, it is the accent template over the whole
  // argument (as a bare accent it would hang on the run's first letter).
  const LatexText& arg = first_argument(&token);
  const LatexTokenList cut_list;
  std::vector<LatexToken>& cut = *cut_list;
  if (!TokenizeText(arg, &cut, true)) return false;
  auto leaf = [](const LatexToken& t) { return t.kind == kLatexCharacter || t.kind == kLatexSymbol; };
  const LatexTokenList inner_list;
  std::vector<LatexToken>& inner = *inner_list;
  const LatexToken* lone = nullptr;
  if (cut.size() == 1 && leaf(cut[0])) {
    lone = &cut[0];
  } else if (cut.size() == 1 && cut[0].kind == kLatexGroup) {
    if (!TokenizeText(cut[0].text, &inner, true)) return false;
    if (inner.size() == 1 && leaf(inner[0])) lone = &inner[0];
  }
  // A lone large-operator command under an accent ("\hat{\int}") is the
  // sign the accent sits on: it has no integrand or operand, and read as
  // the operator's template the bare accent would find no character and
  // be dropped. A sign the character table lacks keeps the template, under
  // the accent template, so the accent still stays.
  int sign = -1;
  int shape = lone ? -1 : kTemplateUpperAccent;
  if (lone && lone->kind == kLatexSymbol) {
    const LatexOperatorOf of = FindOperator(*lone);
    if (of.integral || of.big_operator) {
      sign = OperatorSignOf(lone->text);
      if (sign < 0) shape = kTemplateUpperAccent;
    }
  }
  auto* e = new CMlAccent(kAccentUpper, number, shape);
  parent->AddChild(e);
  e->SetAttribute(a);
  if (sign < 0) return ReadSlot(arg, a, e->GetBase(), level);
  CMlAttribute on_sign = a;
  on_sign.nudge_x = 0;
  on_sign.nudge_y = 0;
  return CreateSymbol(sign, on_sign, e->GetBase());
}

bool CMlLatex::ReadLeftBackPrime(const LatexToken& base, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // On a lone character or symbol the accent hangs on it; before anything
  // more it is the accent template around the whole atom.
  auto leaf = [](const LatexToken& t) { return t.kind == kLatexCharacter || t.kind == kLatexSymbol; };
  bool lone = leaf(base);
  const LatexTokenList inner_list;
  std::vector<LatexToken>& inner = *inner_list;
  const LatexToken* sole = lone ? &base : nullptr;
  if (!lone && base.kind == kLatexGroup) {
    if (!TokenizeText(base.text, &inner, true)) return false;
    lone = inner.size() == 1 && leaf(inner[0]);
    if (lone) sole = &inner[0];
  }
  // A lone large-operator sign is the sign the accent hangs on, as under
  // an accent over it; one the character table lacks keeps its template,
  // inside the accent template.
  int sign = -1;
  if (sole && sole->kind == kLatexSymbol) {
    const LatexOperatorOf of = FindOperator(*sole);
    if (of.integral || of.big_operator) {
      sign = OperatorSignOf(sole->text);
      if (sign < 0) lone = false;
    }
  }
  auto* e = new CMlAccent(kAccentLeft, kAccentTypeBackPrime, lone ? -1 : kTemplateLeftAccent);
  parent->AddChild(e);
  e->SetAttribute(a);
  if (sign >= 0) {
    CMlAttribute on_sign = a;
    on_sign.nudge_x = 0;
    on_sign.nudge_y = 0;
    return CreateSymbol(sign, on_sign, e->GetBase());
  }
  // A group is the accent's slot: lines in it stay lines.
  if (base.kind == kLatexGroup) return ReadSlot(base.text, a, e->GetBase(), level);
  bool single = false, op = false, consumed = false;
  int nudge = 0;
  return ReadCommand(base, a, e->GetBase(), level, single, op, 1, &nudge, nullptr, &consumed);
}

bool CMlLatex::ReadAlign(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  std::string body = TrimBlanks(first_argument(&token));
  if (!body.empty() && body[0] == '{') {
    size_t p = 0;
    body = GetBracketGroup(2, body, p);
  }
  if (body.empty()) {
    SetError(kMlIllegalLatex, "CMlLatex::ReadAlign");
    return false;
  }
  const LatexTokenList list;
  std::vector<LatexToken>& tokens = *list;
  if (!TokenizeText(body, &tokens, false)) return false;
  long rows = 1;
  for (const LatexToken& t : tokens)
    if (t.text == "\\crcr") ++rows;
  if (!MlCheckMatrixSize(rows, 1, kMlIllegalLatex, "CMlLatex::ReadAlign")) return false;
  auto* m = new CMlMatrix(static_cast<int>(rows), 1, 0, 1);
  parent->AddChild(m);
  m->SetAttribute(a);
  // Centred cells, in the order the array readers give formats.
  for (int r = 0; r < static_cast<int>(rows); ++r) m->SetCellFormat(r, 0, 0, 1, false, false);
  int row = 0;
  for (const LatexToken& t : tokens) {
    if (t.text == "\\crcr") {
      ++row;
      continue;
    }
    bool single = false, op = false, ignored = false;
    int nudge = 0;
    if (!ReadCommand(t, a, m->GetCell(row, 0), level, single, op, 1, &nudge, nullptr, &ignored)) return false;
  }
  return true;
}
