// Speech-text constructs that open with their word and read their parts up
// to stop words: fractions and vertical divisions, short and long scripts
// (with the accent form of under- and overscripts), roots, integrals and big
// operators, crossout and slash.
#include <cstring>

#include "convert/model/mlerror.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsum.h"
#include "convert/model/mltables.h"
#include "convert/model/mlunderover.h"
#include "convert/readers/speech/mlmathspeech.h"
#include "convert/readers/speech/speechwords.h"
#include "core/kind_ids.h"
#include "core/symbol_codes.h"

namespace {

// Matched by ReadAccentForm, which hands the template type and variation of the matching row to
// the CMlUnderOver it builds.
struct AccentWord {
  const char* word;
  int template_type;
  int variation;
};

// The script's own "under" is stepped over before these words are compared, so a row that begins
// with "under" needs a second one in the text: "underscript x under under curly bracket end
// underscript". No word here begins another, so the order of the rows does not matter.
const AccentWord kUnderAccents[] = {
    {"bar", kTemplateUnder, kVariableHorizontalLine},
    {"under curly bracket", kTemplateUnder, kVariableUnderbrace},
    {"under parenthesis", kTemplateUnder, kVariableUnderparen},
    {"under bracket", kTemplateUnder, kVariableUnderbracket},
    {"right arrow", kTemplateUnderarrow, kVariableRightarrow},
    {"left arrow", kTemplateUnderarrow, kVariableLeftarrow},
    {"right left arrow", kTemplateUnderarrow, kVariableLeftrightarrow},
};

// As with the under words, the script's "over" is already behind the position. The words are
// compared as spelled here, "tilda" included, so changing a spelling changes which texts are read
// as accents.
const AccentWord kOverAccents[] = {
    {"bar", kTemplateOver, kVariableHorizontalLine},
    {"over curly bracket", kTemplateOver, kVariableOverbrace},
    {"over parenthesis", kTemplateOver, kVariableOverparen},
    {"over bracket", kTemplateOver, kVariableOverbracket},
    {"tilda", kTemplateOver, kVariableOvertilde},
    {"hat", kTemplateOver, kVariableOverhat},
    {"right arrow", kTemplateOverarrow, kVariableRightarrow},
    {"left arrow", kTemplateOverarrow, kVariableLeftarrow},
    {"right left arrow", kTemplateOverarrow, kVariableLeftrightarrow},
};

// One row for each script that holds its base. The flags tell ReadScript which parts follow the
// base; with both set, the lower part comes first.
struct LongScript {
  int kind;
  int template_type;
  bool lower, upper;
  const char* first;   // ends the base
  const char* second;  // ends the lower part of a script with both
  // Ends the last part; a "," does the same.
  const char* end;
};

// ReadScript finds its row by kind and uses it without a null test, so a kind sent there must have
// a row here. The second word is read just for rows with both flags, which is why the others can
// hold nullptr.
const LongScript kLongScripts[] = {
    {kSpeechSuperscript, kTemplateOpSuper, false, true, "super", nullptr, "end superscript"},
    {kSpeechSubscript, kTemplateOpSub, true, false, "sub", nullptr, "end subscript"},
    {kSpeechOverscript, kTemplateOverScript, false, true, "over", nullptr, "end overscript"},
    {kSpeechUnderscript, kTemplateUnderScript, true, false, "under", nullptr, "end underscript"},
    {kSpeechSubsuperscript, kTemplateOpSubSuper, true, true, "sub", "super", "end subsuperscript"},
    {kSpeechUnderoverscript, kTemplateUnderOverScript, true, true, "under", "over", "end underoverscript"},
};

// Integral kinds of the integral glyph: plain, contour, and the contour
// integrals with a clockwise and an anticlockwise arrow.
constexpr int kPlainIntegral = 0;
constexpr int kContourIntegral = 1;
constexpr int kClockwiseIntegral = 2;
constexpr int kAnticlockwiseIntegral = 3;

// The symbols of the big-operator words, and the words themselves.
struct BigOperator {
  int kind;
  const char* word;
  int symbol_id;  // -1 for the integrals
  // How many integral signs are drawn together, 1 to 3; the sum branch does not read it.
  int signs;
  int integral_kind;
};
// A negative symbol id makes ReadIntegralOrSum build a CMlIntegral, any other a CMlSum. The word
// serves to look up a symbol when nothing follows it in the line.
const BigOperator kBigOperators[] = {
    {kSpeechIntegral, "integral", -1, 1, kPlainIntegral},
    {kSpeechDoubleIntegral, "double integral", -1, 2, kPlainIntegral},
    {kSpeechTripleIntegral, "triple integral", -1, 3, kPlainIntegral},
    {kSpeechContourIntegral, "contour integral", -1, 1, kContourIntegral},
    {kSpeechSurfaceIntegral, "surface integral", -1, 2, kContourIntegral},
    {kSpeechVolumeIntegral, "volume integral", -1, 3, kContourIntegral},
    {kSpeechClockwiseIntegral, "clockwise contour integral", -1, 1, kClockwiseIntegral},
    {kSpeechAnticlockwiseIntegral, "anticlockwise contour integral", -1, 1, kAnticlockwiseIntegral},
    {kSpeechSum, "sum", kSymSum, 0, 0},
    {kSpeechProduct, "product", kSymProd, 0, 0},
    {kSpeechCoproduct, "coproduct", kSymCoprod, 0, 0},
    {kSpeechIntersection, "intersection", kSymBigcap, 0, 0},
    {kSpeechUnion, "union", kSymBigcup, 0, 0},
};

constexpr int kStrikeSlash = kVariableSlash;

// Limits add to the template type of an integral or big operator without
// limits: 1 a lower limit, 2 both, 3 an under limit, 4 both under and over.
enum : int { kWithSub = 1, kWithSubSuper = 2, kWithUnder = 3, kWithUnderOver = 4 };

}  // namespace

// The fraction joins the parent before its parts are read, so what was read stays in the tree when
// ReadLine forgives a failure at the end of a one-line text. ReadPart leaves a stop word unread
// and returns its index, so each step past a word or comma is taken here.
bool CMlMathSpeech::ReadFraction(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& a,
                                 CMlTemplate* parent) {
  const bool division = token.kind == kSpeechVerticalDivision;
  const char* divider = division ? "with result" : "over";
  const char* end = division ? "end vertical division" : "end fraction";
  auto* f = new CMlFraction(division ? kTemplateDivisionQuotient : kTemplateVerticalFraction, -1);
  parent->AddChild(f);
  f->SetAttribute(a);
  // A fraction's numerator runs to "over" only: a comma there is a comma.
  int stop = division ? ReadPart(text, pos, a, f->GetNumerator(), {divider, end, ","})
                      : ReadPart(text, pos, a, f->GetNumerator(), {divider});
  // Accents spoken on the numerator's last element ("plus over hat over x")
  // are read as accents; the "over" after them divides.
  while (!division && stop == 0 && OverAccentsBeforeDivider(text, *pos)) {
    // In "fraction x over hat over y", the part stops at the first "over". This call reads "over
    // hat" as an accent on x, and the next part stops at "over y", which starts no accent and so
    // divides. Stacked accents take one more turn each.
    if (!ReadElement(text, pos, a, f->GetNumerator())) return false;
    stop = ReadPart(text, pos, a, f->GetNumerator(), {divider});
  }
  if (stop == kPartFailed) return false;
  // A division without "with result" has no result box, also when the text
  // ends after the dividend (the writer puts no end words by default).
  if (division && stop != 0) f->SetType(kTemplateDivision);
  // The end of the text, or the next word of the table around it.
  if (*pos >= text.size() || stop == kPartLeft) return true;
  // Past this branch comes just a division that stopped at its end word (1) or at a comma (2), so
  // it closes without a result.
  if (stop == 0) {
    *pos += std::strlen(divider);
    CMlBox* rest = f->GetDenominator();
    if (division) {
      // The dividend is spoken first and goes to the second box; the result
      // follows "with result" and goes to the first, as the writer speaks
      // them.
      CMlBox* dividend = f->GetNumerator();
      // For "vertical division 12 with result 3", 12 was read into the numerator box and moves to
      // the denominator box here. The emptied numerator box then takes 3. Emptying it keeps an
      // element from being listed in both boxes.
      for (int i = 0; i < dividend->GetChildCount(); ++i) rest->AddChild(dividend->GetChild(i));
      dividend->ClearChildList();
      rest = dividend;
    }
    int part = ReadPart(text, pos, a, rest, {end, ","});
    // More lenient than the first part: an element that fails here just ends the part, unless the
    // nesting or size bound was passed.
    if (!Forgiving(part)) return false;
    if (part == 0) *pos += std::strlen(end);
    if (part == 1) *pos += 1;
    return true;
  }
  *pos += SpeechStartsWith(text, *pos, end) ? std::strlen(end) : 1;
  return true;
}

// Reads "super" alone, "sub" alone, or "sub" followed by "super". The element takes no base:
// whatever was read before it stays in the parent as its neighbour.
bool CMlMathSpeech::ReadSubSpuer(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& a,
                                 CMlTemplate* parent) {
  auto* s = new CMlMultiScript(0, 1);
  parent->AddChild(s);
  s->SetAttribute(a);
  const char* end = "end super";
  if (token.kind == kSpeechSub) {
    s->SetPostScriptType(0, kTemplateSubscript);
    // The subscript cannot know yet whether a superscript follows, so "super" is a stop word
    // beside the two endings.
    int stop = ReadPart(text, pos, a, s->GetPostSubscript(0), {"end sub", ",", "super"});
    if (stop == kPartFailed) return false;
    if (*pos >= text.size() || stop == kPartLeft) return true;
    if (stop == 0) {
      *pos += std::strlen("end sub");
      return true;
    }
    if (stop == 1) {
      *pos += 1;
      return true;
    }
    // The returns above leave just stop 2, the word "super". In "sub 1 super 2 end subsuper" the
    // element changes to both scripts here, and the end word to look for changes with it.
    s->SetPostScriptType(0, kTemplateSubscriptSuperscript);
    end = "end subsuper";
    *pos += std::strlen("super");
  } else {
    s->SetPostScriptType(0, kTemplateSuperscript);
  }
  int part = ReadPart(text, pos, a, s->GetPostSuperscript(0), {end, ","});
  if (!Forgiving(part)) return false;
  if (part == 0) *pos += std::strlen(end);
  if (part == 1) *pos += 1;
  return true;
}

// Nothing is changed until a row matches, so after 0 the caller can go on with the same script and
// position. After 1 or -1 the script and its base box are gone and must not be touched.
int CMlMathSpeech::ReadAccentForm(const std::string& text, size_t* pos, bool over, const char* end_word, bool strict,
                                  CMlTemplate* script, CMlBox* base, const CMlAttribute& a, CMlTemplate* parent) {
  const AccentWord* rows = over ? kOverAccents : kUnderAccents;
  const size_t count = over ? std::size(kOverAccents) : std::size(kUnderAccents);
  const AccentWord* found = nullptr;
  size_t after = 0;
  for (size_t i = 0; i < count && !found; ++i) {
    if (!SpeechStartsWith(text, *pos, rows[i].word)) continue;
    size_t p = *pos + std::strlen(rows[i].word);
    SpeechSkipBlanks(text, p);
    // An accent word counts only when it is the whole part. "overscript x over hat end overscript"
    // gives a hat, while in "overscript x over hat y" the words stay ordinary script content.
    if (p >= text.size() || SpeechStartsWith(text, p, end_word) || text[p] == ',') {
      found = &rows[i];
      after = p;
    }
  }
  if (!found) return 0;
  auto* u = new CMlUnderOver(found->template_type, found->variation);
  // The script gives way to the under/over element, which takes its base.
  for (int i = 0; i < base->GetChildCount(); ++i) u->GetBase()->AddChild(base->GetChild(i));
  // The base is emptied before the script is deleted, so the moved elements cannot go with it.
  // Removing the last child takes out the right element because ReadScript has just added the
  // script and reads its parts into the script's own boxes.
  base->ClearChildList();
  parent->RemoveLastChild();
  delete script;
  parent->AddChild(u);
  u->SetAttribute(a);
  *pos = after;
  // The match above ensures that an end word, a comma or the end of the text stands here, so what
  // is not the end word is a comma, one byte long.
  if (!strict) {
    if (*pos < text.size()) *pos += SpeechStartsWith(text, *pos, end_word) ? std::strlen(end_word) : 1;
    return 1;
  }
  if (SpeechStartsWith(text, *pos, end_word)) {
    *pos += std::strlen(end_word);
    return 1;
  }
  if (*pos < text.size() && text[*pos] == ',') {
    *pos += 1;
    return 1;
  }
  // Reached when the text ends right after the accent word. The tree is already changed by then,
  // so the answer is -1 and not 0.
  SetError(kMlNotMathSpeech, "CMlMathSpeech::ReadUnderOver");
  return -1;
}

// Reads the base up to the form's first word, then the lower and upper parts the form has. In
// "subsuperscript x sub 1 super 2 end subsuperscript" these are x, 1 and 2. If the text ends
// early, the remaining slots stay empty.
bool CMlMathSpeech::ReadScript(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& a,
                               CMlTemplate* parent) {
  const LongScript* form = nullptr;
  for (const LongScript& s : kLongScripts)
    if (s.kind == token.kind) form = &s;
  SpeechSkipBlanks(text, *pos);
  auto* s = new CMlScript(form->template_type);
  parent->AddChild(s);
  s->SetAttribute(a);
  // No "," among the stops: a comma in the base does not end it.
  int stop = ReadPart(text, pos, a, s->GetBase(), {form->first});
  if (stop == kPartFailed) return false;
  if (stop == kPartLeft) return true;
  if (stop == 0) *pos += std::strlen(form->first);
  SpeechSkipBlanks(text, *pos);
  if (form->template_type == kTemplateUnderScript || form->template_type == kTemplateOverScript) {
    int applied = ReadAccentForm(text, pos, form->template_type == kTemplateOverScript, form->end, false, s,
                                 s->GetBase(), a, parent);
    // Any answer but 0 means that `s` has been deleted, so the method must return before using it
    // again.
    if (applied) return applied > 0;
  }
  if (form->lower) {
    if (form->upper) {
      // With an upper part to come, just the second word divides; the end word and the comma are
      // left to the upper part.
      int part = ReadPart(text, pos, a, s->GetLower(), {form->second});
      if (part == kPartFailed) return false;
      if (part == kPartLeft) return true;
      if (part == 0) *pos += std::strlen(form->second);
    } else {
      int part = ReadPart(text, pos, a, s->GetLower(), {form->end, ","});
      if (part == kPartFailed) return false;
      if (part == 0) *pos += std::strlen(form->end);
      if (part == 1) *pos += 1;
      return true;
    }
  }
  if (form->upper) {
    int part = ReadPart(text, pos, a, s->GetUpper(), {form->end, ","});
    if (part == kPartFailed) return false;
    if (part == 0) *pos += std::strlen(form->end);
    if (part == 1) *pos += 1;
  }
  return true;
}

// "cuberoot" and "quadroot" share the end word "end root" with "root index"; just the square root
// has its own.
bool CMlMathSpeech::ReadRoot(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& a,
                             CMlTemplate* parent) {
  const bool square = token.kind == kSpeechSquareRoot;
  const char* end = square ? "end squareroot" : "end root";
  auto* r = new CMlRoot(square ? kTemplateSqrt : kTemplateRootOf);
  parent->AddChild(r);
  r->SetAttribute(a);
  // The index is not spoken for these two, so it is put in here, and the tree has the shape that
  // "root index 3 root" gives.
  if (token.kind == kSpeechCubeRoot || token.kind == kSpeechQuadRoot)
    CreateCharacter(token.kind == kSpeechCubeRoot ? "3" : "4", a, r->GetIndex());
  if (token.kind == kSpeechRootIndex) {
    int stop = ReadPart(text, pos, a, r->GetIndex(), {"root"});
    if (stop == kPartFailed) return false;
    if (stop == kPartLeft) return true;
    if (stop == 0) *pos += std::strlen("root");
    // An index with nothing after it is an error, whereas the other roots accept the end of the
    // text and keep an empty radicand.
    if (*pos >= text.size()) {
      SetError(kMlNotMathSpeech, "CMlMathSpeech::ReadRoot");
      return false;
    }
  }
  int part = ReadPart(text, pos, a, r->GetRadicand(), {end, ","});
  if (!Forgiving(part)) return false;
  if (part == 0) *pos += std::strlen(end);
  if (part == 1) *pos += 1;
  return true;
}

// Works in a fixed order: the bare word at the end of the line, then the element, its limits, its
// type, and last the operand.
bool CMlMathSpeech::ReadIntegralOrSum(const std::string& text, size_t* pos, const SpeechToken& token,
                                      const CMlAttribute& a, CMlTemplate* parent) {
  const BigOperator* op = nullptr;
  for (const BigOperator& b : kBigOperators)
    if (b.kind == token.kind) op = &b;
  const bool integral = op->symbol_id < 0;
  SpeechSkipBlanks(text, *pos);
  if (*pos >= text.size()) {
    // The word alone at the end is its symbol, when it has one. The others
    // ("integral", "product") are the construct with empty slots: the
    // writer speaks them so, and a failure at the end of a line counts as
    // read, so they vanished without a word.
    int id = LookupSpeechSymbol(op->word, nullptr);
    if (id != -1) return CreateSymbol(id, a, parent);
  }
  // Both classes are reduced to the same three boxes, so limits and operand are read by one piece
  // of code.
  CMlTemplate* element;
  CMlBox *lower, *upper, *operand;
  CMlIntegral* i = nullptr;
  CMlSum* s = nullptr;
  if (integral) {
    i = new CMlIntegral(kTemplateIntBox, true, op->integral_kind, op->signs);
    element = i;
    lower = i->GetLower();
    upper = i->GetUpper();
    operand = i->GetIntegrand();
  } else {
    s = new CMlSum(kTemplateOpBox, op->symbol_id);
    element = s;
    lower = s->GetLower();
    upper = s->GetUpper();
    operand = s->GetOperand();
  }
  parent->AddChild(element);
  element->SetAttribute(a);
  int added = 0;
  // Called with `first` standing at the position. Reads the lower limit and, if `second` follows,
  // the upper one, and leaves in `added` what the template type must grow by.
  auto limits = [&](const char* first, const char* second, const char* both_end, const char* one_end, int one,
                    int both) {
    *pos += std::strlen(first);
    int stop = ReadPart(text, pos, a, lower, {second, one_end, ","});
    if (stop == kPartFailed) return false;
    // The end of the text or a table word gives a negative stop and lands here too: one limit,
    // with nothing stepped over.
    if (stop != 0) {
      if (stop == 1) *pos += std::strlen(one_end);
      if (stop == 2) *pos += 1;
      added = one;
      return true;
    }
    *pos += std::strlen(second);
    int part = ReadPart(text, pos, a, upper, {both_end, ","});
    if (part == kPartFailed) return false;
    if (part == 0) *pos += std::strlen(both_end);
    if (part == 1) *pos += 1;
    added = both;
    return true;
  };
  if (SpeechStartsWith(text, *pos, "sub")) {
    if (!limits("sub", "super", "end subsuper", "end sub", kWithSub, kWithSubSuper)) return false;
  } else if (SpeechStartsWith(text, *pos, "under")) {
    if (!limits("under", "over", "end underover", "end under", kWithUnder, kWithUnderOver)) return false;
  }
  // The type is known only now: "integral sub 0 super 1 end subsuper" adds 2 to kTemplateIntBox,
  // and no limits add 0. A limit that failed has returned before this, leaving the type without
  // limits.
  if (i) i->SetType(kTemplateIntBox + added);
  if (s) s->SetType(kTemplateOpBox + added);
  if (*pos >= text.size()) return true;
  SpeechSkipBlanks(text, *pos);
  // The operand is at most one element; what follows it is read by the caller as its neighbours.
  return ReadOperand(text, pos, a, operand);
}

bool CMlMathSpeech::ReadThrough(const std::string& text, size_t* pos, const SpeechToken&, const CMlAttribute& a,
                                CMlTemplate* parent) {
  auto* t = new CMlThrough(kStrikeSlash, -1);
  parent->AddChild(t);
  // The strike-through keeps a default style of its own.
  t->SetAttribute(CMlAttribute());
  // The body is read in the style in force, not in the default style set on the strike-through
  // itself.
  int part = ReadPart(text, pos, a, t->GetBody(), {"end crossout", ","});
  if (part == kPartFailed) return false;
  if (part == 0) *pos += std::strlen("end crossout");
  if (part == 1) *pos += 1;
  return true;
}

// The word stands between its operands, so the numerator has already been read into the parent and
// is fetched back from there. With an empty parent the numerator stays empty.
bool CMlMathSpeech::ReadSlash(const std::string& text, size_t* pos, const SpeechToken&, const CMlAttribute& a,
                              CMlTemplate* parent) {
  auto* f = new CMlFraction(kTemplateSlashFraction, -1);
  if (int n = parent->GetChildCount()) {
    // The last child is put into the numerator and then taken off the parent. Both must happen
    // before the fraction is added, or the fraction itself would be the last child.
    f->GetNumerator()->AddChild(parent->GetChild(n - 1));
    parent->RemoveLastChild();
  }
  parent->AddChild(f);
  f->SetAttribute(a);
  // Reads at most one element, so longer text after the slash goes on beside the fraction, not
  // under it.
  return ReadOperand(text, pos, a, f->GetDenominator());
}
