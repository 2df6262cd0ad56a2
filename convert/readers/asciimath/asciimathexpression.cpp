// The AsciiMath expression reader: scripts join the token before them,
// integrals and big operators take their limits and the operand after them,
// and every other token goes to the reader of its kind.
#include <algorithm>

#include "convert/model/mlerror.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsum.h"
#include "convert/model/mltables.h"
#include "convert/readers/asciimath/mlasciimath.h"
#include "core/kind_ids.h"

namespace {

// Script templates before version 510 brought beside-scripts.
constexpr int kLastVersionWithoutBesideScripts = 509;

bool is_script(const AsciiMathToken& t) { return t.kind == kAmSubscript || t.kind == kAmSuperscript; }

}  // namespace

// Works left to right, one operand per pass, and adds what it reads to parent. Groups and script
// arguments come back here through ReadCommand and ReadArgument, so nesting in the text becomes
// nesting on the stack, which depth_ bounds. Elements added before a failure stay in parent; a
// false result does not undo them.
bool CMlAsciiMath::ReadExpression(std::string_view text, const CMlAttribute& a, CMlTemplate* parent, int rows) {
  CMlReadDepth::Scope scope(depth_, kMlNotAsciiMath, "CMlAsciiMath::ReadExpression");
  if (!scope.ok()) {
    too_deep_ = true;
    return false;
  }
  TokenWindow tokens(*this, text, a);
  // A text with a row count, or one no longer than CutAsReadLength(), is tokenized in one go. A
  // longer one first goes through CutOnce for its token count; above FewTokens() nothing is handed
  // to Hold, and the loop below gets its tokens through At as it moves.
  bool whole = rows != kAmNoRows || text.size() <= CutAsReadLength();
  if (!whole) {
    size_t count = 0;
    if (!CutOnce(text, a, tokens.GroupIndex(), &count)) return false;
    // A text of few tokens (a group in a group ...) is cut whole after all,
    // so that it can be let go below.
    whole = count <= FewTokens();
  } else if (!CharactersFit(text, a)) {
    return false;
  }
  if (whole) {
    tokens.Hold(Tokenize(text, a, false, rows));
    // Tokenize returns a list, not success, so this flag is what tells that the list must not be
    // used.
    if (too_deep_) return false;
  }
  // The token at `i` with the scripts that follow it (a subscript and a
  // superscript in either order, one of each at most).
  auto operand_at = [&tokens](size_t i) {
    // A second script of the same kind ends the look ahead: in x_1_2 the operand is x with _1,
    // count 2, and _2 stays for the next pass, which reads it without a base. Past the last token
    // base is null.
    AsciiMathOperand o;
    o.base = tokens.At(i);
    if (!o.base) return o;
    o.count = 1;
    for (size_t k = i + 1; k < i + 3; ++k) {
      const AsciiMathToken* s = tokens.At(k);
      if (!s || !is_script(*s)) break;
      const AsciiMathToken*& slot = s->kind == kAmSubscript ? o.sub : o.sup;
      if (slot) break;
      slot = s;
      ++o.count;
    }
    return o;
  };
  // Declared after tokens, so it is destroyed first and can still ask for the peak; being a
  // destructor, it also covers the early returns.
  struct MostHeld {
    size_t& most;
    const TokenWindow& tokens;
    ~MostHeld() { most = std::max(most, tokens.MostHeld()); }
  } most_held{most_tokens_held_, tokens};
  for (size_t i = 0;;) {
    tokens.Forget(i);
    const AsciiMathToken* at = tokens.At(i);
    if (!at) break;
    if (!MlElementsFit(0, kMlMemoryError, "CMlAsciiMath::ReadExpression")) return false;
    const AsciiMathToken& t = *at;
    if (is_script(t)) {
      // Scripts without a base.
      AsciiMathOperand scripted = operand_at(i);
      const AsciiMathToken* sub = t.kind == kAmSubscript ? &t : scripted.sub;
      const AsciiMathToken* sup = t.kind == kAmSuperscript ? &t : scripted.sup;
      size_t used = 1 + ((t.kind == kAmSubscript ? sup : sub) ? 1 : 0);
      // An empty argument token serves as the base, so ReadScript handles this case like any other
      // and the base box is read from empty text.
      AsciiMathToken empty;
      empty.kind = kAmArgument;
      if (!ReadScript(empty, sub, sup, a, parent, nullptr, nullptr)) return false;
      i += used;
      continue;
    }
    AsciiMathOperand here = operand_at(i);
    AsciiMathOperand next = operand_at(i + here.count);
    bool consumed = false;
    // The operand that follows is only offered; consumed tells whether an operator took it. For
    // int_0^1 x^2 here.count is 3 and next.count is 2, so i moves by 5. If consumed stayed false,
    // i moves by 3 and x^2 is read in the next pass.
    bool ok = here.count > 1 ? ReadScript(t, here.sub, here.sup, a, parent, next.base ? &next : nullptr, &consumed)
                             : ReadCommand(t, a, parent, t.kind == kAmSymbol && next.base ? &next : nullptr, &consumed);
    if (!ok) return false;
    i += here.count + (consumed ? next.count : 0);
  }
  // Running out of tokens counts as success only while too_deep_ is unset.
  return !too_deep_;
}

// A missing argument reads as empty text, so the box is still handled and the argument list is not
// read out of range.
bool CMlAsciiMath::ReadArgument(const AsciiMathToken& token, size_t index, const CMlAttribute& a, CMlTemplate* box) {
  return ReadExpression(index < token.arguments.size() ? token.arguments[index] : std::string_view(), a, box, kAmNoRows);
}

// Passes no following operand on, so an operator that is itself an operand takes nothing further.
// The tokens used stay exactly the ones counted in next.count, which ReadExpression relies on to
// advance.
bool CMlAsciiMath::ReadOperand(const AsciiMathOperand& operand, const CMlAttribute& a, CMlTemplate* box) {
  if (operand.sub || operand.sup) return ReadScript(*operand.base, operand.sub, operand.sup, a, box, nullptr, nullptr);
  return ReadCommand(*operand.base, a, box, nullptr, nullptr);
}

// Needs at least one of sub and sup; with neither, the type choices below would fall through to
// superscript. The base is tokenized here just to classify it, and is read from the original token
// later unless it turns out to be an operator with limits.
bool CMlAsciiMath::ReadScript(const AsciiMathToken& base, const AsciiMathToken* sub, const AsciiMathToken* sup,
                              const CMlAttribute& a, CMlTemplate* parent, const AsciiMathOperand* next,
                              bool* consumed) {
  if (consumed) *consumed = false;
  std::vector<AsciiMathToken> parts = Tokenize(base.text, a, true, kAmNoRows);
  if (too_deep_) return false;
  const bool one = parts.size() == 1;
  // A number is simple too: one token, read as its characters.
  const bool simple = one && (parts[0].kind != kAmText || parts[0].text.size() == 1 || IsNumber(parts[0]));
  const bool plain = one && parts[0].kind == kAmText && parts[0].text.empty();
  const int platform = frame_.Platform(), version = frame_.Version();
  auto read_operand = [&](CMlBox* box) {
    if (!next) return true;
    // Set just before the operand is read, and only on the operator paths, so a base with ordinary
    // scripts leaves the next token to the caller.
    if (consumed) *consumed = true;
    return ReadOperand(*next, a, box);
  };
  // A simple base gets beside-scripts at any version. Another base, such as one of two tokens,
  // gets them from version 510 on, and at 509 goes to the CMlScript below, as an empty text token
  // does at either version.
  if (simple || (!plain && version > kLastVersionWithoutBesideScripts)) {
    // Limits go to an integral or a big operator only when the base is the
    // operator alone: a base with more in it keeps all of it.
    CMlIntegralEntry integral;
    CMlBigOperatorEntry op;
    // A subscript is required: an integral with just a superscript goes on to the beside-script
    // form, and so does a big operator.
    if (sub && simple && FindIntegralByAsciiMath(std::string(parts[0].text), platform, version, &integral)) {
      auto* e = new CMlIntegral(sup ? kTemplateIntSubSuperBox : kTemplateIntSubBox, integral.glyph_flag != 0,
                                integral.kind, integral.count);
      parent->AddChild(e);
      e->SetAttribute(a);
      // The order matters: lower limit, upper limit, then operand. A failure stops the chain,
      // leaving the part-filled element attached to parent.
      return ReadArgument(*sub, 0, a, e->GetLower()) && (!sup || ReadArgument(*sup, 0, a, e->GetUpper())) &&
             read_operand(e->GetIntegrand());
    }
    if (sub && simple && FindBigOperatorByAsciiMath(std::string(parts[0].text), platform, version, &op)) {
      auto* e = new CMlSum(sup ? kTemplateOpSubSuperBox : kTemplateOpSubBox, op.symbol_id);
      parent->AddChild(e);
      e->SetAttribute(a);
      return ReadArgument(*sub, 0, a, e->GetLower()) && (!sup || ReadArgument(*sup, 0, a, e->GetUpper())) &&
             read_operand(e->GetOperand());
    }
    auto* e = new CMlMultiScript(0, 1);
    parent->AddChild(e);
    e->SetAttribute(a);
    // The type must agree with the boxes filled next: both scripts, subscript alone or superscript
    // alone.
    e->SetPostScriptType(0, sub && sup ? kTemplateSubscriptSuperscript : (sub ? kTemplateSubscript : kTemplateSuperscript));
    return ReadCommand(base, a, e->GetBase(), nullptr, nullptr) && (!sub || ReadArgument(*sub, 0, a, e->GetPostSubscript(0))) &&
           (!sup || ReadArgument(*sup, 0, a, e->GetPostSuperscript(0)));
  }
  auto* e = new CMlScript(sub && sup ? kTemplateOpSubSuper : (sub ? kTemplateOpSub : kTemplateOpSuper));
  parent->AddChild(e);
  e->SetAttribute(a);
  return ReadCommand(base, a, e->GetBase(), nullptr, nullptr) && (!sub || ReadArgument(*sub, 0, a, e->GetLower())) &&
         (!sup || ReadArgument(*sup, 0, a, e->GetUpper()));
}

// Dispatches on the token's kind. Symbols alone are offered the next operand; for the other kinds
// consumed stays false, so the caller reads that operand itself.
bool CMlAsciiMath::ReadCommand(const AsciiMathToken& token, const CMlAttribute& a, CMlTemplate* parent,
                               const AsciiMathOperand* next, bool* consumed) {
  if (consumed) *consumed = false;
  switch (token.kind) {
    case kAmArgument: return ReadExpression(token.text, a, parent, kAmNoRows);
    case kAmFraction:
    case kAmSlashFraction: return ReadFraction(token, a, parent);
    case kAmRoot: return ReadRoot(token, a, parent);
    case kAmUnderline: return ReadUnderOver(token, a, parent);
    case kAmAccent: return ReadAccentUpper(token, a, parent);
    case kAmSpace: return ReadMSpace(token, parent);
    case kAmGroup: return ReadFenceGroup(token, a, parent);
    case kAmSymbol: return ReadSymbol(token, a, parent, next, consumed);
    case kAmText: return ReadText(token, parent);
    case kAmArray: return ReadArray(token, a, parent);
    case kAmStackrel: return ReadLongArrow(token, a, parent);
    case kAmFunction: return ReadFunctionName(token, a, parent);
    case kAmTextCommand: return ReadTextCommand(token, a, parent);
    case kAmConstruct: return ReadConstruct(token, a, parent);
    case kAmNothing: return true;
    // An unhandled kind costs a warning, not the conversion: returning true lets the rest of the
    // text be read.
    default:
      AddWarning("The Command was ignored", std::string(token.text));
      return true;
  }
}
