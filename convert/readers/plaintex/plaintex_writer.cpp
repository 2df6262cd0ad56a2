// The dialect's writer: walks the equation tree and writes "$$", the mark
// "\relax", the body and "$$".
// Runs of nodes that share attributes become groups with their size,
// class and style words; every control word written is a keyword, a
// symbol name or a function name of the dialect. The text is pasted into
// TeX documents too: its signs, names, accents and constructs are written
// as plain TeX sets them, and what plain TeX has no form for is left out
// (its content kept) with a warning. Piles, sizes and spacing words keep
// the dialect's own words.
#include <algorithm>
#include <string_view>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert/readers/plaintex/plaintex_tokens.h"
#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/gaps.h"
#include "core/styles.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "platform/processstate.h"

bool root_index_bracket_switch = false;

namespace {

constexpr uint32_t kMathStyleBit = 0x1;
// The attribute bits a group carries, and those that need braces in a row
// (the explicit style has no word: its letters are written as they are).
constexpr uint32_t kAttributeMask = kCeqExplicitLevel | kCeqExplicitStyle | kCeqExplicitClass | kCeqExplicitFace |
                                    kCeqExplicitSize | kCeqExplicitBits | kCeqExplicitExtra;
constexpr uint32_t kGroupMask = kAttributeMask & ~kCeqExplicitStyle;
static_assert(kAttributeMask == 0x1007E && kGroupMask == 0x1007A);
// A matrix is collected into at most this many rows and columns.
constexpr int kMaxMatrixSide = 32;
constexpr int32_t kCodeEqual = 187, kCodeMinus = 291, kCodePlus = 378;
constexpr int32_t kCodeWidehat = 523, kCodeWidetilde = 524;

// Whether a written slot is one group, "{" to its matching "}", that holds
// no bracket: its braces can then be a root index's brackets.
bool bracket_free_group(std::string_view slot) {
  if (slot.size() < 2 || slot.front() != '{' || slot.back() != '}') return false;
  int depth = 0;
  for (size_t i = 0; i < slot.size();) {
    const size_t n = plain_tex_unit_length(slot, i);
    const char c = n == 1 ? slot[i] : '\0';
    if (c == '[' || c == ']') return false;
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return i + 1 == slot.size();
    i += n;
  }
  return false;
}

// Plain TeX sizes the script levels alone; the full size and the symbol
// sizes have no word there (told where they are left out).
const char* size_word(int32_t level) {
  if (level == 1) return "\\scriptstyle";
  if (level == 2) return "\\scriptscriptstyle";
  return "";
}
const char* size_word_or_warn(int32_t level) {
  const char* word = size_word(level);
  if (!*word && level >= 0 && level < 5) AddWarning("The Equation was not converted", "size");
  return word;
}

const char* class_word(int32_t cls) {
  static const char* const kWords[] = {"\\mathord", "\\mathop", "", "\\mathbin", "\\mathrel", "\\mathopen",
                                       "\\mathclose", "\\mathpunct"};
  return cls >= 0 && cls < 8 ? kWords[cls] : "";
}

// The style word of a node's bits. Plain TeX loads its text italic at the
// full size alone ("\\scriptfont 4 is undefined" in a script): a script's
// italic is left to the math italic its letters have anyway, and told for
// anything else (a digit, a capital Greek letter).
const char* style_word(const ceq* n, int bits) {
  if (bits & 1) return "\\bf ";
  if (!(bits & 2)) return "\\rm ";
  const int32_t level = n->effective_size_level();
  if (level != 1 && level != 2) return "\\it ";
  const bool letters = n->kind == kNodeChar && n->id == kCharPlain && ((n->code | 0x20) >= 'a' && (n->code | 0x20) <= 'z');
  if (!letters) AddWarning("The Equation was not converted", "italic in a script");
  return "";
}

// The spaces of plain TeX; the zero and one-point spaces have none (the
// first is left out, the second written as the thin space, both told).
const char* space_word(int32_t kind) {
  switch (kind) {
    case 0: return "";
    case 1: case 18: case 23: case 24: return "\\,";
    case 2: case 7: case 9: case 10: case 15: case 19: case 20: case 25: case 26: return "\\,";
    // The third of an em is the space "\\;" reads as.
    case 8: case 11: case 12: case 16: case 17: case 21: case 22: return "\\>";
    case 3: case 4: case 13: case 29: return "\\;";
    case 6: case 14: case 28: return "\\quad";
    default: return "\\ ";
  }
}

// The accents plain TeX sets: primes after the base, and its accent words
// above (and the negation slash over) it. The others (a bar through the
// base, a triple dot, a reversed prime before it, the accents to its
// right) have none there.
const char* accent_word(int32_t position, int32_t type) {
  if (position == kAccentRight) {
    switch (type) {
      case 5: return "'";
      case 6: return "''";
      case 7: return "'''";
      default: return "";
    }
  }
  if (position == kAccentPosition3) return "";
  switch (type) {
    case 0: return "\\not";
    case 2: return "\\bar";
    case 3: return "\\vec";
    case 4: return "\\tilde";
    case 8: return "\\dot";
    case 9: return "\\ddot";
    case 11: return "\\check";
    case 12: return "\\hat";
    case 13: return "\\breve";
    case 14: return "\\acute";
    case 15: return "\\grave";
    default: return "";
  }
}

const char* known_fence_word(const ceq* sym) {
  switch (sym->id) {
    case kVariableLparen: return "(";
    case kVariableRparen: return ")";
    case kVariableLbracket: return "[";
    case kVariableRbracket: return "]";
    case kVariableLbrace: return "\\{";
    case kVariableRbrace: return "\\}";
    case kVariableLangle: return "<";
    case kVariableRangle: return ">";
    case kVariableLfloor: return "\\lfloor";
    case kVariableRfloor: return "\\rfloor";
    case kVariableLceil: return "\\lceil";
    case kVariableRceil: return "\\rceil";
    case kVariableVerticalLine: return "|";
    case kVariableVerticalDoubleLine: case kVariableVerticalTripleLine: return "\\|";
    default: return nullptr;
  }
}

int32_t accent_type(const ceq* a) {
  const cinfo_accent* ai = node_info<cinfo_accent>(a);
  return ai ? ai->accent_type : -1;
}

bool is_template(const ceq* n, int32_t lo, int32_t hi) {
  return n && n->kind == kNodeTemplate && n->id >= lo && n->id <= hi;
}
bool ascii_letter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What the dialect has no word for is written as its slots alone, with
// the converters' warning, so that the loss is told.
void not_written(const char* what) { AddWarning("The Equation was not converted", what); }

// What a node looks like beyond what the dialect has words for (an alphabet
// of its own, a colour, a face, a point size of its own, a nudge) is left
// out, and told: the letters are written plain, where they stand.
void note_lost_looks(const ceq* n) {
  if (n->kind == kNodeChar && n->style >= kStyleDoubleStruck && n->style <= kStyleMono) {
    static const char* const kAlphabets[] = {"double-struck letters", "script letters", "fraktur letters",
                                             "sans-serif letters", "monospace letters"};
    not_written(kAlphabets[n->style - kStyleDoubleStruck]);
  }
  if ((n->flags & kCeqColor) && n->color != 0) not_written("colour");
  if ((n->flags & kCeqBkcolor) && n->bkcolor != 0) not_written("background colour");
  if (n->flags & kCeqExplicitFace) not_written("face");
  if (n->flags & kCeqExplicitSize) not_written("point size");
  if (n->nudge.x != 0 || n->nudge.y != 0) not_written("nudge");
}

// An accent's word; an accent the dialect has no word for is told, as it
// is lost (the fourth position, which nothing shows, goes silently).
const char* accent_word_or_warn(const ceq* a, int32_t type) {
  const char* word = accent_word(a->id, type);
  if (!*word && a->id != kAccentPosition3) not_written("accent");
  return word;
}

// A side without a sign is ".". A sign the dialect has no word for is
// told: the fence reads back without it.
const char* fence_word(const ceq* sym) {
  if (!sym || sym->kind != kNodeVariable) return ".";
  const char* word = known_fence_word(sym);
  if (word) return word;
  not_written("fence");
  return ".";
}

// Whether a sign's name is the dialect's word for something the reader
// never reads as the sign: an accent, a brace, a stroke or a root, which it
// puts on what follows ("a\not b" is b struck through) or refuses at the
// end of a group, and the delimiter words that fit only a fence. The sign
// has no word of its own then.
bool names_no_sign(const std::string& name) {
  const int row = find_keyword(name);
  if (row < 0) return false;
  const int t = plaintex::keyword_table()[row].token;
  return plaintex::is_argument_token(t) || (t >= plaintex::kTokOverbrace && t <= plaintex::kTokUnderparen) ||
         t == plaintex::kTokWidehat || t == plaintex::kTokWidetriangle || t == plaintex::kTokWidetilde ||
         t == plaintex::kTokRoot || t == plaintex::kTokLbbracket || t == plaintex::kTokRbbracket ||
         t == plaintex::kTokLopenbracket || t == plaintex::kTokRopenbracket;
}

bool plain_char(const ceq* n) { return n && n->kind == kNodeChar && n->id == kCharPlain; }
bool plain_or_double(const ceq* n) { return n && n->kind == kNodeChar && (n->id == kCharPlain || n->id == kCharDouble); }
// The sign a character of the code page is (the times and division signs,
// the plus-minus, the middle dot, the negation), or 0: TeX sets them by
// their names, and the byte itself is no sign in a math font.
int32_t code_page_sign(const ceq* n) {
  if (!plain_char(n)) return 0;
  switch (n->code) {
    case kPlainTimes: return kSymTimes;
    case kPlainPlusMinus: return kSymPm;
    case kPlainDivide: return kSymDiv;
    case kPlainMiddleDot: return kSymCdot;
    case kPlainNot: return kSymNeg;
    default: return 0;
  }
}
const ceq* attachments(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci ? ci->attached : nullptr;
}
// A letter with accents is written as a character, with its accent words.
bool function_letter(const ceq* n) {
  return plain_char(n) && n->style == kStyleFunction && ascii_letter(n->code) && !attachments(n);
}
bool same_attributes(const ceq* a, const ceq* b) {
  return a->effective_size_level() == b->effective_size_level() && a->spacing_class == b->spacing_class &&
         a->glyph.read().face.view() == b->glyph.read().face.view() && a->glyph.read().style == b->glyph.read().style &&
         a->glyph.read().size == b->glyph.read().size;
}
const ceq* nth(const ceq* t, int i) {
  const ceq* c = t->child;
  for (int k = 0; c && k < i; ++k) c = c->next;
  return c;
}
const ceq* last_child(const ceq* t) {
  const ceq* c = t->child;
  while (c && c->next) c = c->next;
  return c;
}

// The control word of a large operator's sign.
std::string large_operator_word(const ceq* s) {
  const cinfo_largeop* li = node_info<cinfo_largeop>(s);
  return ceqn_table::get_symbol(li ? li->op_symbol : s->id).name;
}

bool writes_nothing(const ceq* p);
bool script_after(const ceq* n);

// The class of a sign that stands alone in the group of `open`'s bits
// from `node` on (an operator, relation, bracket or punctuation mark),
// else the ordinary class, which needs no word. TeX sets a group as an
// ordinary atom: a coloured or styled "+" in braces loses the space of
// an operator unless its class is said ("\\mathbin{\\rm +}").
int32_t lone_sign_class(const ceq* node, uint32_t open) {
  const uint32_t closed = kAttributeMask & ~open;
  const ceq* next = node->next;
  if (next && (next->flags & open) == open && !(next->flags & closed) && same_attributes(next, node)) return 0;
  // A sign that writes nothing, or that is the base of a script after it,
  // stays a plain group (the dialect takes no script on a class word).
  if (node->kind != kNodeChar || attachments(node) || writes_nothing(node) || script_after(node)) return 0;
  int32_t cls = 0;
  if (node->id == kCharSymbol) cls = ceqn_table::get_symbol(node->code).spacing_class;
  else if (node->id == kCharPlain) cls = ceqn_table::get_char_class(node->code);
  const bool sign = cls == kClassBinary || cls == kClassRelation || cls == kClassOpening || cls == kClassClosing ||
                    cls == kClassPunctuation;
  return sign ? cls : 0;
}

class Writer {
 public:
  Writer(std::string& out, const ceq* root, int32_t function_bits)
      : out_(out), root_(root), function_bits_(function_bits) {}
  void write_box(const ceq* box, bool top, bool braces);
  void write_pile(const ceq* pile, bool top, bool braces);

 private:
  bool open_words(const ceq* node, bool group, uint32_t* written);
  const ceq* write_row(const ceq* node, uint32_t open, const ceq* ctx);
  const ceq* write_plain_run(const ceq* node, uint32_t open);
  const ceq* write_function_run(const ceq* first);
  void write_node(const ceq* n);
  void write_char(const ceq* n);
  void write_escaped(int32_t code);
  void write_integral_sign(const ceq* s);
  void write_integral_word(const ceq* s);
  void write_template(const ceq* t);
  void write_slot(const ceq* c);
  void write_matrix(const ceq* t);
  // A line end, but never a second one: an empty line ends a paragraph in
  // TeX, which math does not take.
  void new_line() {
    if (out_.empty() || out_.back() != '\r') out_ += '\r';
  }
  void separate() {
    if (!out_.empty() && ascii_letter(static_cast<unsigned char>(out_.back()))) out_ += ' ';
  }

  std::string& out_;
  const ceq* root_;
  int32_t function_bits_;
  // The node after the last function run written, when that run ended in
  // the name of an operator with limits (\max, \lim): a script right
  // after it would read back as a limit under the name.
  const ceq* after_limits_name_ = nullptr;
  // Where the group of the last upright Greek capital written as its Latin
  // letter ends, while nothing has been written after it.
  size_t upright_end_ = std::string::npos;
};

// Whether a node stands in a line of a pile or a cell of a matrix, which
// the writer sets as TeX alignments.
bool in_alignment(const ceq* n) {
  const ceq* box = n->parent;
  const ceq* holder = box ? box->parent : nullptr;
  return holder && (holder->kind == kNodeMultibox || holder->kind == kNodeRowbox);
}

// Whether a node writes nothing: an alignment mark outside an alignment,
// and a sign plain TeX has no form for (or whose name the dialect reads as
// something else).
bool writes_nothing(const ceq* p) {
  if (p->kind == kNodeAlign) return !in_alignment(p);
  if (p->kind != kNodeChar || p->id != kCharSymbol) return false;
  const std::string sign = plain_tex_sign(p->code);
  return sign.empty() || names_no_sign(sign);
}

// The siblings before and after a node as the text has them.
const ceq* written_before(const ceq* n) {
  const ceq* p = n->prev;
  while (p && writes_nothing(p)) p = p->prev;
  return p;
}
const ceq* written_after(const ceq* n) {
  const ceq* p = n->next;
  while (p && writes_nothing(p)) p = p->next;
  return p;
}

// Whether a node is written as letters alone (no control word that a
// letter after it would lengthen): a plain character other than a sign of
// the code page, or a Greek letter written as the Latin one it looks like.
bool writes_letters(const ceq* p) {
  if (plain_or_double(p)) return !code_page_sign(p);
  return p && p->kind == kNodeChar && p->id == kCharSymbol && plain_tex_letter(p->code);
}

// Whether a script template is written right after the node: TeX takes one
// script of a kind per base, so the node is then braced as a base of its
// own (a sign left out between them leaves the scripts side by side).
bool script_after(const ceq* n) {
  return is_template(written_after(n), kTemplateSubscriptSuperscript, kTemplateSuperscript);
}

// Whether a line holds an alignment mark among its own nodes: TeX takes a
// column mark inside braces for no column, so such a line is not braced.
bool holds_alignment_mark(const ceq* line) {
  for (const ceq* n = line->child; n; n = n->next)
    if (n->kind == kNodeAlign) return true;
  return false;
}

// Whether a box or pile needs a group of its own against its parent, and
// the words that open it.
bool group_needed(const ceq* b, const ceq* p) {
  const uint32_t f = b->flags;
  if ((f & kMathStyleBit) && !(p->flags & kMathStyleBit)) return true;
  if ((f & kCeqExplicitLevel) && b->effective_size_level() != p->effective_size_level() &&
      !p->has_flags(kCeqExplicitLevel))
    return true;
  if ((f & kCeqExplicitClass) && b->spacing_class != p->spacing_class && !p->has_flags(kCeqExplicitClass)) return true;
  if ((f & kCeqExplicitFace) && (!p->has_flags(kCeqExplicitFace) || b->glyph->face.view() != p->glyph->face.view()))
    return true;
  if ((f & kCeqExplicitSize) && (!p->has_flags(kCeqExplicitSize) || b->glyph->size != p->glyph->size)) return true;
  if ((f & kCeqExplicitBits) && !p->has_flags(kCeqExplicitBits) && b->glyph->style != p->glyph->style) return true;
  return false;
}

// A size word takes a group, and a class word its argument, so a class
// word after a size word stands in a group of its own
// ("\\scriptstyle{\\mathbin{+}}": "\\scriptstyle\\mathbin{+}" does not read
// back). Returns the braces that group leaves for the caller to close.
int write_size_and_class(std::string& out, const char* size, const char* cls) {
  out += size;
  const bool both = *size && *cls;
  if (both) out += "{";
  out += cls;
  return both ? 1 : 0;
}

int write_opening_words(std::string& out, const ceq* b, bool group) {
  const ceq* p = b->parent;
  const uint32_t f = b->flags;
  const bool all = p == nullptr;
  if ((f & kMathStyleBit) && (all || !p->has_flags(kMathStyleBit))) out += "\\mathstyle";
  const char* size = "";
  const char* cls = "";
  if ((f & kCeqExplicitLevel) &&
      (all || (b->effective_size_level() != p->effective_size_level() && !p->has_flags(kCeqExplicitLevel))))
    size = size_word_or_warn(b->effective_size_level());
  if ((f & kCeqExplicitClass) && (all || (b->spacing_class != p->spacing_class && !p->has_flags(kCeqExplicitClass))))
    cls = class_word(b->spacing_class);
  const int extra = write_size_and_class(out, size, cls);
  if (group) out += "{";
  if ((f & kCeqExplicitBits) && (all || !p->has_flags(kCeqExplicitBits) || b->glyph->style != p->glyph->style))
    out += style_word(b, b->glyph->style);
  return extra;
}

void Writer::write_box(const ceq* box, bool top, bool braces) {
  note_lost_looks(box);
  if (!(box->flags & kAttributeMask)) {
    if (braces) out_ += "{";
    const ceq* n = write_row(box->child, 0, box);
    while (n) n = write_row(n, 0, box);
    if (braces) out_ += "}";
    return;
  }
  const bool group = braces || !box->parent || top || group_needed(box, box->parent);
  const int extra = write_opening_words(out_, box, group);
  const std::string closer = std::string(group ? 1 : 0, '}') + std::string(extra, '}');
  const uint32_t open = box->flags & kAttributeMask;
  // A node that lacks one of the box's bits does not end the row. In the
  // root the rest is written after the group, with groups of its own where
  // it needs them; in a slot or a line it stays inside the braces that
  // delimit the slot, with the bits it still shares.
  const ceq* n = write_row(box->child, open, box);
  if (n && !box->parent) {
    out_ += closer;
    while (n) n = write_row(n, 0, box);
    return;
  }
  while (n) n = write_row(n, open & n->flags, box);
  out_ += closer;
}

void Writer::write_pile(const ceq* pile, bool top, bool /*braces: a pile is an alignment in its own braces*/) {
  note_lost_looks(pile);
  new_line();
  bool group = false;
  int extra = 0;
  if (pile->flags & kAttributeMask) {
    group = !pile->parent || top || group_needed(pile, pile->parent);
    extra = write_opening_words(out_, pile, group);
    new_line();
  }
  // The lines are an alignment, which TeX sets lines in ("\\cr" ends a
  // line of an alignment only), and which the dialect reads as the pile it
  // holds. Plain TeX has no words for the lines' alignment: a pile not
  // aligned as the dialect reads it by default says so.
  const cinfo_multibox* mb = node_info<cinfo_multibox>(pile);
  const int32_t code = mb ? mb->line_align : 0;
  const int32_t vertical = mb ? mb->align_extra : 0;
  if (vertical == kValignCenter || vertical == kValignBottom) not_written("line alignment");
  // TeX centres the lines of a matrix; the dialect reads a pile's lines
  // from their start. A fill beside each line that holds no alignment mark
  // sets it where the pile has it in both (a fill stretches over the
  // pile's width in the editor too): before it for lines to the right, on
  // both sides for centred lines, and after it for the others, which the
  // dialect reads from their start.
  const bool fill_before = code == kLineAlignRight || code == kLineAlignCenter;
  const bool fill_after = code != kLineAlignRight;
  out_ += "\\matrix{\r";
  for (const ceq* line = pile->child; line; line = line->next) {
    // A line with alignment marks is not braced (TeX takes "&" outside
    // braces only), unless it starts with a script, which the dialect
    // takes without a base only after a brace.
    const ceq* first = line->kind == kNodeBox ? line->child : nullptr;
    if (first && writes_nothing(first)) first = written_after(first);
    const bool script_first = is_template(first, kTemplateSubscriptSuperscript, kTemplateSuperscript);
    const bool marks = line->kind == kNodeBox && holds_alignment_mark(line);
    const size_t at = out_.size();
    if (line->kind == kNodeBox) write_box(line, false, script_first || !marks);
    else if (line->kind == kNodeMultibox) write_pile(line, false, true);
    // Inside the line's braces, where the dialect reads them back; a line
    // that has a fill at an end of its own is set by it already.
    const ceq* last = line->kind == kNodeBox ? last_child(line) : nullptr;
    const bool own_fill = last && (last->kind == kNodeHfill || line->child->kind == kNodeHfill);
    if (line->kind == kNodeBox && last && !marks && !own_fill && out_.size() > at + 1 && out_[at] == '{' &&
        out_.back() == '}') {
      if (fill_after) out_.insert(out_.size() - 1, "\\hfill");
      if (fill_before) out_.insert(at + 1, "\\hfill ");
    }
    out_ += "\\cr\r";
  }
  out_ += "}";
  if (group || extra) new_line();
  if (group) out_ += "}";
  out_.append(static_cast<size_t>(extra), '}');
}

const ceq* Writer::write_row(const ceq* node, uint32_t open, const ceq* ctx) {
  const uint32_t closed = kAttributeMask & ~open;
  auto fits = [&](const ceq* n) { return (n->flags & open) == open && !(n->flags & closed); };
  while (node) {
    if ((node->flags & open) != open) return node;
    if (fits(node)) {
      if ((ctx->flags & open) == open && same_attributes(node, ctx)) {
        node = write_plain_run(node, open);
        continue;
      }
      const char* size = (open & kCeqExplicitLevel) ? size_word_or_warn(node->effective_size_level()) : "";
      const char* cls = (open & kCeqExplicitClass) ? class_word(node->spacing_class) : "";
      // Bits without a word (italic in a script) need no group.
      const char* style = (open & kCeqExplicitBits) ? style_word(node, node->glyph->style) : "";
      const bool braces = (open & kGroupMask & ~kCeqExplicitBits) != 0 || *style;
      if (braces && !(open & kCeqExplicitClass))
        if (const int32_t lone = lone_sign_class(node, open)) cls = class_word(lone);
      const int extra = write_size_and_class(out_, size, cls);
      if (braces) out_ += "{";
      out_ += style;
      node = write_plain_run(node, open);
      if (braces) out_ += "}";
      out_.append(static_cast<size_t>(extra), '}');
      continue;
    }
    // The node carries bits this level has not opened: open the bits that
    // the longest run from here shares.
    static const uint32_t kCandidates[] = {kCeqExplicitLevel, kCeqExplicitStyle, kCeqExplicitClass,
                                           kCeqExplicitFace, kCeqExplicitSize, kCeqExplicitBits};
    int best = 0;
    uint32_t bits = 0;
    for (uint32_t c : kCandidates) {
      if (!(closed & c)) continue;
      int count = 0;
      for (const ceq* n = node; n && (n->flags & c); n = n->next) ++count;
      if (count > best) best = count, bits = c;
      else if (count == best && count > 0) bits |= c;
    }
    if (!bits) {
      // Only bits without a word of their own: write the node as it is.
      write_node(node);
      node = node->next;
      continue;
    }
    node = write_row(node, open | bits, ctx);
  }
  return nullptr;
}

const ceq* Writer::write_plain_run(const ceq* first, uint32_t open) {
  const uint32_t closed = kAttributeMask & ~open;
  const ceq* n = first;
  while (n && (n->flags & open) == open && !(n->flags & closed) && same_attributes(n, first)) {
    if (function_letter(n)) {
      n = write_function_run(n);
      continue;
    }
    if ((n->kind == kNodeTemplate || n->kind == kNodeMultibox) && script_after(n)) {
      out_ += "{";
      write_node(n);
      out_ += "}";
    } else {
      write_node(n);
    }
    n = n->next;
  }
  return n;
}

const ceq* Writer::write_function_run(const ceq* first) {
  int n = 0;
  const ceq* end = first;
  while (end && function_letter(end) && same_attributes(end, first) &&
         !((end->flags & kAttributeMask) & ~(first->flags & kAttributeMask))) {
    ++n;
    end = end->next;
  }
  // A switch holds to the end of its group: the group is opened first.
  const bool both = (function_bits_ & 3) == 3;
  const char* opener = both ? "{\\it\\bf " : (function_bits_ & 1) ? "{\\bf " : (function_bits_ & 2) ? "{\\it " : "{\\rm ";
  const char* closer = "}";
  const ceq* cur = first;
  bool control_word = false;  // the run ends in a control word's letters
  while (n > 0) {
    int row = -1, code = -1, letters = 0;
    control_word = false;
    // Letters whose style their own group states already need no group of
    // their own ("{\\rm Re}", not "{\\rm {\\rm Re}}").
    const bool stated = (cur->flags & kCeqExplicitBits) != 0;
    if (find_keyword_run(cur, &row, &letters) && letters <= n) {
      if (!stated) out_ += opener;
      out_ += keyword_word(row) + 1;
      if (!stated) out_ += closer;
    } else if (find_symbol_name_run(cur, &code, &letters) && letters <= n) {
      if (!stated) out_ += opener;
      out_ += ceqn_table::get_symbol(code).name + 1;
      if (!stated) out_ += closer;
    } else {
      function_match m = detect_function_name(const_cast<ceq*>(cur));
      if (m.found && m.length > 0 && m.length <= n) {
        // A name plain TeX has no word for is its letters, upright (the
        // letters' own style group says so already when it states bits).
        const char* name = ceqn_table::get_function(m.index).name;
        if (plain_tex_function(name)) out_ += "\\", out_ += name, control_word = true;
        else if (cur->flags & kCeqExplicitBits) out_ += name;
        else out_ += "{\\rm ", out_ += name, out_ += "}";
        letters = m.length;
        if (letters == n && ceqn_table::get_function(m.index).flag == 0) after_limits_name_ = end;
      } else {
        // The letters are a name plain TeX has no word for: upright
        // letters, written as they are (the character writer would brace a
        // letter after a script that stands before its base, and "{l}on"
        // is no name).
        const bool stated = (cur->flags & kCeqExplicitBits) != 0;
        if (!stated) out_ += "{\\rm ";
        for (; n > 0; --n, cur = cur->next) out_ += static_cast<char>(cur->code);
        if (!stated) out_ += "}";
        break;
      }
    }
    for (int i = 0; i < letters; ++i) cur = cur->next;
    n -= letters;
  }
  // A control word ends at the next non-letter: a letter after it is
  // kept apart by a blank.
  if (control_word && (plain_char(end) || (!end && first->parent && first->parent != root_))) out_ += ' ';
  return end;
}

void Writer::write_escaped(int32_t code) {
  switch (code) {
    case '$': case '&': case '^': case '_': case '{': case '}': case '\'':
      out_ += '\\';
      out_ += static_cast<char>(code);
      return;
    case '\\':
      out_ += "\\backslash ";
      return;
    case ' ':
      // Blanks between tokens are skipped: a blank character is written as
      // the space it looks like.
      out_ += "\\ ";
      return;
    case '%':
      // The dialect has no escape for a comment sign; written, it would
      // swallow the rest of the line with the closing dollars.
      return;
    default:
      // A character the code page lacks has no spelling in the dialect,
      // whose text is the code page's: it is named in the warning, never
      // written as bytes of its code (a NUL among them).
      if (qv::is_unicode_char_code(code)) {
        const unsigned cp = qv::unicode_of_char_code(code);
        AddWarning("The Unicode was not converted", std::to_string(cp) + qv::format(" U+%04X", cp));
        return;
      }
      if (code > 0xFF) out_ += static_cast<char>((code >> 8) & 0xFF);
      out_ += static_cast<char>(code & 0xFF);
  }
}

void Writer::write_char(const ceq* n) {
  const ceq* head = attachments(n);
  const bool wrap = (head && script_after(n)) ||
                    is_template(n->prev, kTemplateLsubscriptLsuperscript, kTemplateLsuperscript);
  if (n->id != kCharPlain && n->id != kCharSymbol && n->id != kCharDouble) return;
  // A sign plain TeX has no form for is left out, and told: the text is
  // for TeX, where its name would stop the document. So is one whose name
  // the dialect reads as something else.
  const std::string sign = n->id == kCharSymbol ? plain_tex_sign(n->code) : std::string();
  if (n->id == kCharSymbol && (sign.empty() || names_no_sign(sign))) {
    AddWarning("The Symbol was not converted", std::to_string(n->code) + " " + ceqn_table::get_symbol(n->code).name);
    return;
  }
  // The braces of a character on its own are a group of their own, which
  // the style around them does not reach: its style is said again.
  // A Greek letter plain TeX sets as the Latin letter it looks like is
  // written as that letter is, its capitals upright.
  const char letter = n->id == kCharSymbol ? plain_tex_letter(n->code) : 0;
  // A face the letter states is its own (\\bf sets upright too): "\\rm"
  // inside it would take the bold away.
  const bool upright_letter = letter >= 'A' && letter <= 'Z' && !(n->flags & kCeqExplicitBits);
  // Capitals side by side share one group ("{\\rm AP}"): the dialect reads
  // them back as one run of upright letters, which it writes so.
  const bool joins = upright_letter && !wrap && upright_end_ == out_.size();
  if (joins) out_.pop_back();
  if (wrap) out_ += "{";
  if (wrap && (n->flags & kCeqExplicitBits)) out_ += style_word(n, n->glyph->style);
  if (upright_letter && !joins) out_ += "{\\rm ";
  // A letter after a control word stands apart from it ("\quad o", not
  // the unknown word "\quado").
  if ((n->id != kCharSymbol || letter) && !writes_letters(written_before(n))) separate();
  std::vector<const ceq*> list;
  for (const ceq* a = head; a; a = a->next_attached) list.push_back(a);
  // Leading accents from the last to the head, each but the head opening a
  // group that the trailing pass closes.
  for (size_t i = list.size(); i-- > 0;) {
    const ceq* a = list[i];
    if (a->id == kAccentLeft || a->id == kAccentUpper || a->id == kAccentOverlay) out_ += accent_word_or_warn(a, accent_type(a));
    if (i > 0) out_ += "{";
    // The accent's group is a group of its own, which the style around
    // does not reach: the character's style is said in it again.
    if (i > 0 && upright_letter) out_ += "\\rm ";
    else if (i > 0 && (n->flags & kCeqExplicitBits)) out_ += style_word(n, n->glyph->style);
  }
  switch (n->id) {
    case kCharPlain:
      // The reader makes every "+", "-" and "=" the sign of that name, which
      // with accents is written by its name: so is the character.
      if (head && (n->code == '+' || n->code == '-' || n->code == '=')) {
        out_ += plain_tex_sign(n->code == '+' ? kCodePlus : n->code == '-' ? kCodeMinus : kCodeEqual);
        break;
      }
      if (const int32_t sign = code_page_sign(n)) {
        out_ += plain_tex_sign(sign);
        break;
      }
      if (head && head->id != kAccentRight && !list.empty()) {
        const bool escaped = n->code == '$' || n->code == '&' || n->code == '^' || n->code == '_' || n->code == '{' ||
                             n->code == '}' || n->code == '\\' || n->code == '\'';
        if (!escaped) separate();
      }
      write_escaped(n->code);
      break;
    case kCharDouble:
      if (head && head->id != kAccentRight) separate();
      out_ += static_cast<char>((n->code >> 8) & 0xFF);
      out_ += static_cast<char>(n->code & 0xFF);
      break;
    default: {
      if (letter) {
        if (head && head->id != kAccentRight && !list.empty()) separate();
        out_ += letter;
        break;
      }
      if (!head && n->code == kCodeEqual) {
        out_ += "=";
        break;
      }
      if (!head && n->code == kCodeMinus) {
        out_ += "-";
        break;
      }
      if (!head && n->code == kCodePlus) {
        out_ += "+";
        break;
      }
      // A sign whose name is a word of the dialect (\sum, \mid) reads back
      // as that word's construct, which takes operands: an operator takes an
      // empty one, so that what follows stays beside it, and a sign with
      // accents is a group, so that the accents have a base. A long arrow
      // with a script after it would read back as the arrow with a label: the
      // sign alone is a group too.
      const std::string& name = sign;
      const int row = find_keyword(name);
      const int token = row >= 0 ? plaintex::keyword_table()[row].token : -1;
      const bool long_arrow = token >= plaintex::kTokLongleftarrow && token <= plaintex::kTokLongleftrightarrow;
      // A sign plain TeX sets as two (a negation slash over a sign, a
      // group) is one base for its accents. An operator sign with a script
      // after it is a group too: its empty operand would be the script's
      // base, and the script with the rest of the row its operand.
      const bool composite = name.find('\\', 1) != std::string::npos || name.find('{') != std::string::npos;
      const bool scripted = is_template(n->next, kTemplateSubscriptSuperscript, kTemplateSuperscript);
      const bool group = (row >= 0 || composite) &&
                         (head || ((long_arrow || plaintex::is_big_operator_token(token)) && scripted));
      if (group) out_ += "{";
      // A sign named as the middle bar between two parts (\mid,
      // \parallel) reads back as that bar: it is written so, with empty
      // parts, which reads back as itself.
      const bool bar = token == plaintex::kTokMid || token == plaintex::kTokParallel;
      if (bar) out_ += "{{}";
      out_ += name;
      if (plaintex::is_big_operator_token(token) || bar) out_ += "{}";
      if (bar) out_ += "}";
      if (group) out_ += "}";
      break;
    }
  }
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out_ += "}";
    if (list[i]->id == kAccentRight) out_ += accent_word_or_warn(list[i], accent_type(list[i]));
  }
  if (upright_letter) out_ += "}";
  if (wrap) out_ += "}";
  upright_end_ = upright_letter && !wrap ? out_.size() : std::string::npos;
}


// Appends a construct's word; none: the warning.
void put_word(std::string& out, const char* word, const char* what) {
  if (*word) out += word;
  else not_written(what);
}

void Writer::write_integral_sign(const ceq* s) {
  if (!s) return;
  const size_t before = out_.size();
  write_integral_word(s);
  if (out_.size() == before) not_written("integral sign");
}

void Writer::write_integral_word(const ceq* s) {
  // Plain TeX has the integral and the contour integral of one sign; more
  // signs of the plain integral are set close together. A stretchy sign,
  // or a contour integral of more signs, is set as those with a warning.
  int32_t count = 1;
  bool contour = false;
  if (s->kind == kNodeVariable && (s->id == kVariableIntegral || s->id == kVariableOintegral)) {
    count = s->code;
    contour = s->id == kVariableOintegral;
    not_written("stretchy integral");
  } else if (s->kind == kNodeIntegral && (s->id == kIntegralPlain || s->id == kIntegralCircle)) {
    const cinfo_largeop* li = node_info<cinfo_largeop>(s);
    count = li ? li->op_value : 1;
    contour = s->id == kIntegralCircle;
  } else {
    return;
  }
  if (count < 1 || count > cinfo_largeop::kMaxSigns) return;
  if (contour) {
    if (count > 1) not_written("contour integral");
    out_ += "\\oint";
    return;
  }
  out_ += "\\int";
  for (int32_t i = 1; i < count; ++i) out_ += "\\!\\!\\!\\int";
}


void Writer::write_node(const ceq* n) {
  // A box or pile says its own as it is written.
  if (n->kind != kNodeBox && n->kind != kNodeMultibox) note_lost_looks(n);
  switch (n->kind) {
    case kNodeTemplate: write_template(n); break;
    case kNodeChar: write_char(n); break;
    case kNodeAccent: out_ += accent_word_or_warn(n, accent_type(n)); break;
    // A sign that stands alone takes an empty operand: every operator word
    // of the dialect takes the rest of its row as its operand, which would
    // put what follows the sign under it.
    case kNodeIntegral: {
      const size_t before = out_.size();
      write_integral_sign(n);
      if (out_.size() != before) out_ += "{}";
      break;
    }
    case kNodeLargeop: {
      const std::string word = large_operator_word(n);
      if (word.empty()) not_written("large operator");
      else out_ += word + "{}";
      break;
    }
    case kNodeMathstrut: case kNodeMathstrutAscent: case kNodeMathstrutDescent: out_ += "\\mathstrut"; break;
    case kNodeVphantom:
    case kNodeHphantom:
      // The horizontal phantom takes its content's whole room, as plain
      // TeX's \\phantom does.
      if (const cinfo_phantom* ph = node_info<cinfo_phantom>(n)) {
        const char* word = n->kind == kNodeHphantom ? "\\phantom" : "\\vphantom";
        if (ph->content && ph->content->kind == kNodeBox) out_ += word, write_box(ph->content, true, true);
        if (ph->content && ph->content->kind == kNodeMultibox) out_ += word, write_pile(ph->content, true, true);
      }
      break;
    // A mark is a column of an alignment in TeX: outside the lines of a
    // pile or the cells of a matrix it has none.
    case kNodeAlign:
      if (in_alignment(n)) out_ += "&";
      else not_written("alignment mark");
      break;
    case kNodeSpace:
      if (n->id == 0 || n->id == 1 || n->id == 18 || n->id == 23 || n->id == 24) not_written("space");
      out_ += space_word(n->id);
      break;
    case kNodeHfill: out_ += "\\hfill"; break;
    // The dialect has no word for these: said, so that an export without
    // them is not taken for the whole equation.
    case kNodeMathstrutH: not_written("horizontal strut"); break;
    // A box standing in a row is written as a group (only one with
    // attribute bits is left by write_plain_tex_root).
    case kNodeBox: write_box(n, false, true); break;
    case kNodeMultibox: write_pile(n, false, true); break;
    default: break;
  }
}

void Writer::write_slot(const ceq* c) {
  if (!c) return;
  // A slot whose words stand before its braces (a size, a class) is one
  // more group: TeX takes a script or an argument as one token or group.
  // A pile is an alignment macro, which takes no script either.
  const bool words = c->kind == kNodeMultibox || (c->flags & (kMathStyleBit | kCeqExplicitLevel | kCeqExplicitClass)) != 0;
  if (words) out_ += "{";
  if (c->kind == kNodeBox) write_box(c, false, true);
  else if (c->kind == kNodeMultibox) write_pile(c, false, true);
  if (words) out_ += "}";
}

void Writer::write_matrix(const ceq* t) {
  const cinfo_matrix* m = node_info<cinfo_matrix>(t);
  const int32_t horizontal = m ? m->align_column : 0;
  const int32_t vertical = m ? m->align_row : 0;
  // Columns of different lengths are written whole: short ones get empty
  // cells at the end.
  std::vector<std::vector<const ceq*>> columns;
  size_t rows = 0;
  for (const ceq* col = t->child; col && columns.size() < kMaxMatrixSide; col = col->next) {
    columns.emplace_back();
    for (const ceq* cell = col->child; cell && columns.back().size() < kMaxMatrixSide; cell = cell->next)
      columns.back().push_back(cell);
    rows = std::max(rows, columns.back().size());
  }
  // Plain TeX centres the columns and has no words for other alignments.
  if (horizontal != 1 || vertical != 0) not_written("matrix alignment");
  out_ += "\\matrix{\r";
  // A row is not braced: TeX takes "&" inside braces for no column.
  for (size_t r = 0; r < rows; ++r) {
    const size_t row_start = out_.size();
    for (size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) out_ += "&";
      const ceq* cell = r < columns[c].size() ? columns[c][r] : nullptr;
      // A cell is a group of its own: a script that starts it has its
      // brace to stand after, and TeX takes "&" outside braces only.
      if (cell && cell->kind == kNodeBox) write_box(cell, false, true);
      else if (cell && cell->kind == kNodeMultibox) write_pile(cell, false, true);
    }
    // A row of one empty cell is an empty group: "\\cr" alone adds no row.
    if (out_.size() == row_start) out_ += "{}";
    out_ += "\\cr\r";
  }
  out_ += "}";
}

void Writer::write_template(const ceq* t) {
  const cinfo_align* al = node_info<cinfo_align>(t);
  const int32_t a = al ? al->align_a : 0;
  const int32_t b = al ? al->align_b : 0;
  const ceq* c0 = nth(t, 0);
  const ceq* c1 = nth(t, 1);
  const ceq* c2 = nth(t, 2);
  const char* nolimits = t == after_limits_name_ ? "\\nolimits" : "";
  auto word_of = [](const ceq* s, const char* l, const char* r, const char* lr) -> const char* {
    if (!s || s->kind != kNodeVariable) return "";
    if (s->id == kVariableLeftarrow) return l;
    if (s->id == kVariableRightarrow) return r;
    if (s->id == kVariableLeftrightarrow) return lr;
    return "";
  };
  auto under_word = [](const ceq* s) -> const char* {
    if (!s || s->kind != kNodeVariable) return "";
    switch (s->id) {
      case kVariableUnderbrace: return "\\underbrace";
      case kVariableHorizontalLine: return "\\underline";
      default: return "";
    }
  };
  auto over_word = [](const ceq* s) -> const char* {
    if (!s || s->kind != kNodeVariable) return "";
    switch (s->id) {
      case kVariableOverbrace: return "\\overbrace";
      case kVariableHorizontalLine: return "\\overline";
      // The dialect's wide accents, which read back as the wide template.
      case kVariableOvertilde: return "\\widetilde";
      case kVariableOverhat: return "\\widehat";
      default: return "";
    }
  };
  auto op_name = [](const ceq* s) -> std::string { return s ? large_operator_word(s) : ""; };
  // TeX sets limits on an operator: a sign that writes nothing leaves an
  // empty one.
  auto sign = [&](const ceq* s) {
    const size_t before = out_.size();
    write_integral_sign(s);
    if (out_.size() == before) out_ += "\\mathop{}";
  };
  const ceq* last = last_child(t);
  int32_t id = t->id;
  if (id == kTemplateRsqrt) id = kTemplateSqrt;
  if (id == kTemplateRrootOf) id = kTemplateRootOf;
  switch (id) {
    case 0: out_ += "\\left"; out_ += fence_word(c1); write_slot(c0); out_ += "\\right"; out_ += fence_word(c2); break;
    case 1: out_ += "\\left"; out_ += fence_word(c1); write_slot(c0); out_ += "\\right."; break;
    case 2: out_ += "\\left."; write_slot(c0); out_ += "\\right"; out_ += fence_word(c1); break;
    case 3: out_ += "\\overbrace"; write_slot(c0); out_ += "^"; write_slot(c1); break;
    case 4: out_ += "\\underbrace"; write_slot(c0); out_ += "_"; write_slot(c1); break;
    case 5: {
      out_ += "{";
      write_slot(c0);
      const bool dbl = c2 && c2->kind == kNodeVariable &&
                       (c2->id == kVariableVerticalDoubleLine || c2->id == kVariableVerticalTripleLine);
      // Plain TeX has the bar of the first alignment alone.
      if (a != 0) not_written("separator");
      out_ += dbl ? "\\parallel" : "\\mid";
      write_slot(c1);
      out_ += "}";
      break;
    }
    case 6: out_ += "{"; write_slot(c1); out_ += "\\over"; write_slot(c0); out_ += "}"; break;
    // Plain TeX sets a small fraction in the text style, and the diagonal
    // fractions as slash fractions: the dialect reads them back as such.
    case 7:
      not_written("small fraction");
      out_ += "{\\textstyle{"; write_slot(c1); out_ += "\\over"; write_slot(c0); out_ += "}}";
      break;
    case 8: case 9:
      not_written("diagonal fraction");
      out_ += "{"; write_slot(c0); out_ += "\\slash"; write_slot(c1); out_ += "}";
      break;
    case 10: out_ += "{"; write_slot(c0); out_ += "\\slash"; write_slot(c1); out_ += "}"; break;
    // The roots with their second alignment are plain TeX's roots.
    case 11: if (b == 1) not_written("root alignment"); out_ += "\\sqrt"; write_slot(c0); break;
    case 12:
      if (b == 1) not_written("root alignment");
      if (root_index_bracket_switch) {
        // The index's group becomes the brackets when it is one group
        // without a bracket of its own; any other index keeps its text in
        // the brackets ("\\sqrt[{[}]{x}"), where a bracket of it does not
        // end the index nor open another.
        out_ += "\\sqrt";
        const size_t at = out_.size();
        write_slot(c1);
        if (at < out_.size() && bracket_free_group(std::string_view(out_).substr(at))) {
          out_[at] = '[';
          out_.back() = ']';
        } else {
          out_.insert(at, 1, '[');
          out_ += ']';
        }
        write_slot(c0);
      } else {
        out_ += "\\root";
        write_slot(c1);
        out_ += "\\of";
        write_slot(c0);
      }
      break;
    case 13: not_written("long division"); write_slot(c0); break;
    case 14: not_written("long division"); write_slot(c0); write_slot(c1); break;
    // After the name of an operator with limits a script is said to be one
    // ("\max\nolimits_x"): bare, TeX sets it under the name in display.
    case 15: out_ += nolimits; out_ += "_"; write_slot(c0); out_ += "^"; write_slot(c1); break;
    case 16: out_ += nolimits; out_ += "_"; write_slot(c0); break;
    case 17: out_ += nolimits; out_ += "^"; write_slot(c0); break;
    case 18: out_ += "{}_"; write_slot(c0); out_ += "^"; write_slot(c1); break;
    case 19: out_ += "{}_"; write_slot(c0); break;
    case 20: out_ += "{}^"; write_slot(c0); break;
    // TeX sets limits on an operator only: the base is made one, which
    // the dialect reads back as the operator with limits.
    case 21: out_ += "\\mathop"; write_slot(c0); out_ += "\\limits_"; write_slot(c1); out_ += "^"; write_slot(c2); break;
    case 22: out_ += "\\mathop"; write_slot(c0); out_ += "\\limits_"; write_slot(c1); break;
    case 23: out_ += "\\mathop"; write_slot(c0); out_ += "\\limits^"; write_slot(c1); break;
    case 24: out_ += "\\mathop"; write_slot(c0); out_ += "_"; write_slot(c1); out_ += "^"; write_slot(c2); break;
    case 25: out_ += "\\mathop"; write_slot(c0); out_ += "_"; write_slot(c1); break;
    case 26: out_ += "\\mathop"; write_slot(c0); out_ += "^"; write_slot(c1); break;
    case 27: out_ += "\\mathop"; write_slot(c0); out_ += "\\limits_"; write_slot(c1); out_ += "^"; write_slot(c2); break;
    case 28: out_ += "\\mathop"; write_slot(c0); out_ += "\\limits_"; write_slot(c1); break;
    case 29: out_ += "\\mathop"; write_slot(c0); out_ += "\\limits^"; write_slot(c1); break;
    case 30: sign(last); write_slot(c0); break;
    case 31: sign(last); out_ += "_"; write_slot(c1); write_slot(c0); break;
    case 32: sign(last); out_ += "_"; write_slot(c1); out_ += "^"; write_slot(c2); write_slot(c0); break;
    case 33: sign(last); out_ += "\\limits_"; write_slot(c1); write_slot(c0); break;
    case 34: sign(last); out_ += "\\limits_"; write_slot(c1); out_ += "^"; write_slot(c2); write_slot(c0); break;
    case 35: out_ += op_name(last); write_slot(c0); break;
    case 36: out_ += op_name(last); out_ += "\\nolimits_"; write_slot(c1); write_slot(c0); break;
    case 37:
      out_ += op_name(last), out_ += "\\nolimits_", write_slot(c1), out_ += "^", write_slot(c2), write_slot(c0);
      break;
    case 38: out_ += op_name(last); out_ += "\\limits_"; write_slot(c1); write_slot(c0); break;
    case 39:
      out_ += op_name(last), out_ += "\\limits_", write_slot(c1), out_ += "^", write_slot(c2), write_slot(c0);
      break;
    // An arrow the dialect has no word for is told; its labels are kept
    // as groups rather than set as limits on whatever stands before.
    case 40: {
      const char* arrow = word_of(c2, "\\longleftarrow", "\\longrightarrow", "\\longleftrightarrow");
      if (*arrow) out_ += "\\mathop{", out_ += arrow, out_ += "}\\limits_", write_slot(c0), out_ += "^", write_slot(c1);
      else not_written("arrow"), write_slot(c0), write_slot(c1);
      break;
    }
    case 41:
    case 42: {
      const char* arrow = word_of(c1, "\\longleftarrow", "\\longrightarrow", "\\longleftrightarrow");
      if (*arrow) out_ += "\\mathop{", out_ += arrow, out_ += id == 41 ? "}\\limits_" : "}\\limits^", write_slot(c0);
      else not_written("arrow"), write_slot(c0);
      break;
    }
    case 43:
      // Plain TeX has no arrows under a base.
      not_written("under arrow");
      write_slot(c0);
      break;
    case 44:
      put_word(out_, word_of(c1, "\\overleftarrow", "\\overrightarrow", ""), "over arrow");
      write_slot(c0);
      break;
    case 45: put_word(out_, under_word(c1), "under bar"); write_slot(c0); break;
    case 46: put_word(out_, over_word(c1), "over bar"); write_slot(c0); break;
    case 47: write_matrix(t); break;
    case 48: case 49: if (c1) out_ += accent_word_or_warn(c1, accent_type(c1)); write_slot(c0); break;
    case 50: write_slot(c0); if (c1) out_ += accent_word_or_warn(c1, accent_type(c1)); break;
    case 51: write_slot(c0); break;
    // The upper box, then the relation it stands over.
    case 52: out_ += "\\buildrel"; write_slot(c0); out_ += "\\over"; write_slot(c1); break;
    case 53: {
      const int32_t code = c1 ? (c1->code ? c1->code : c1->id) : 0;
      if (code == kCodeWidehat) out_ += "\\widehat";
      else if (code == kCodeWidetilde) out_ += "\\widetilde";
      else not_written("wide accent");
      write_slot(c0);
      break;
    }
    case 54: case 60: not_written("division"); write_slot(c0); break;
    case 55: not_written("division"); write_slot(c0); write_slot(c1); break;
    // A slash through a group is plain TeX's \not over it, which reads
    // back as this template. One character alone goes in a second pair of
    // braces: "\not{a}" is the character struck, an accent on it. Plain TeX
    // has no word for the other strokes.
    case kTemplateNegate: {
      if (!c0 || !c1 || c1->kind != kNodeVariable || c1->id != kVariableSlash) {
        not_written("negation");
        write_slot(c0);
        break;
      }
      const bool lone = c0->kind == kNodeBox && c0->child && !c0->child->next && c0->child->kind == kNodeChar;
      out_ += lone ? "\\not{" : "\\not";
      write_slot(c0);
      if (lone) out_ += "}";
      break;
    }
    // The dialect has no word for a framed box, the two slot templates or
    // a centre arrow: their first slot is written as a group, so that TeX
    // still sets the text, and the loss is told.
    case kTemplateBox: not_written("framed box"); write_slot(c0); break;
    case kTemplateSlotFull: case kTemplateSlotSymbol: not_written("slot template"); write_slot(c0); break;
    case kTemplateCenterarrow: not_written("centre arrow"); write_slot(c0); break;
    default: not_written("template"); write_slot(c0); break;
  }
}

}  // namespace

namespace {

bool row_box(const ceq* n) {
  return n->kind == kNodeBox && !(n->flags & kAttributeMask) && n->parent && n->parent->kind == kNodeBox;
}

bool holds_row_box(const ceq* root) {
  std::vector<const ceq*> todo{root};
  while (!todo.empty()) {
    const ceq* n = todo.back();
    todo.pop_back();
    if (row_box(n)) return true;
    for (const ceq* c = n->child; c; c = c->next) todo.push_back(c);
  }
  return false;
}

// The reader takes a group in a row into that row, so a box without
// attributes inside a box is written as what it holds. Its content is
// moved into the row before writing, so that the blanks between tokens and
// the braces before scripts are decided by the neighbours the reader will
// see.
void dissolve_row_boxes(ceq* root) {
  std::vector<ceq*> todo{root};
  while (!todo.empty()) {
    ceq* box = todo.back();
    todo.pop_back();
    for (ceq* c = box->child; c;) {
      if (!row_box(c)) {
        todo.push_back(c);
        c = c->next;
        continue;
      }
      ceq* before = c->prev;
      ceq* after = c->next;
      ceq* kids = delete_node_keep_children(c);
      if (!kids) {
        c = after;
        continue;
      }
      link_run(box, before, kids, last_sibling(kids));
      c = kids;
    }
  }
}

}  // namespace

void write_plain_tex_root(const ceq* root, std::string& out, int32_t function_style_bits) {
  if (root && holds_row_box(root)) {
    if (ceq* flat = clone_node(root)) {
      dissolve_row_boxes(flat);
      write_plain_tex_root(flat, out, function_style_bits);
      delete_node_tree(flat);
      return;
    }
  }
  // The mark tells the text from LaTeX between "$$", which the dialect's
  // words could spell alike: pasted or opened, it comes back to the
  // dialect's reader.
  out += "$$";
  out += kOwnPlainTexMark;
  if (root) {
    Writer w(out, root, function_style_bits);
    if (root->kind == kNodeBox) w.write_box(root, true, false);
    else if (root->kind == kNodeMultibox) w.write_pile(root, true, false);
  }
  out += "$$";
}

void write_plain_tex(const ceqn* doc, std::string& out) {
  if (!doc) {
    write_plain_tex_root(nullptr, out);
    return;
  }
  write_plain_tex_root(doc->root, out, doc->styles[kStyleFunction].bits);
}

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Convert, "the plain-TeX writer's root form switch", [] { root_index_bracket_switch = false; });
}  // namespace
