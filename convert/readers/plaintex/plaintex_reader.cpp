// The dialect's reader: a recursive-descent parser over the lexer's tokens
// that builds the equation tree with the element, template and symbol
// factories.
//
// A syntax error anywhere fails the read and records where it stands (the
// converters' error collector), so that no part of the text is dropped
// while the read reports success. Every node the read makes is recorded,
// so that the nodes of failed reads are freed when the read ends and only
// the finished tree is handed over.
#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert/readers/plaintex/plaintex_lexer.h"
#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/gaps.h"
#include "core/styles.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "layout/symbols/variables.h"
#include "layout/templates/templates.h"
#include "platform/limits.h"
#include "platform/processstate.h"
#include "platform/qvflimits.h"

// These two globals carry a single read: read_plain_tex takes its text from the first and leaves
// the finished tree in the second. Whoever picks up the root owns its nodes, because the next read
// sets the pointer to null without freeing what it pointed to.
std::string plain_tex_input;
ceq* plain_tex_root = nullptr;

namespace plaintex {
namespace {

// A run of siblings by its two ends (both null for nothing).
struct Run {
  // Both ends are set or both are null, and following next from first must reach last. Code that
  // relinks the nodes of a run has to keep this true, since join trusts last without walking the
  // run.
  ceq* first = nullptr;
  ceq* last = nullptr;
  bool empty() const { return first == nullptr; }
  bool single(int32_t kind) const { return first && first == last && first->kind == kind; }
};
Run one(ceq* n) { return {n, n}; }

// Says that the text breaks the grammar at some token. The inner handler in run() catches it and
// turns it into error_ and error_at_; an offset of npos there means the start of the next unread
// token.
struct SyntaxError {
  size_t at = std::string::npos;  // where the fault stands when not at the next token
};
// Carries its own message and code, for faults that are more than an unexpected token: depth,
// size, memory, a matrix that cannot be built. Nothing between the throw and run() catches it, so
// state such as envs_ or depth_ need not be restored on the way out.
struct Fatal {
  std::string why = "the text cannot be read";
  int code = kMlIllegalLatex;
  size_t at = std::string::npos;  // where the fault stands when not at the next token
  bool no_memory = false;          // a node could not be made
};
// A node that could not be made: memory ran out, which is no fault of the
// text (the text is never read another way because of it).
Fatal out_of_memory() { return Fatal{"memory ran out", kMlMemoryError, std::string::npos, true}; }

// The font state of one open group. The parser keeps a stack of these, a font or size switch
// changes the top one, and closing the group pops it, which is how a switch ends at its closing
// brace.
struct Env {
  std::string face;
  int bits = 0;
  // A style switch was given: "\rm" says upright as "\bf" says bold, so
  // its letters state their bits even where the bits are none.
  bool bits_stated = false;
  // Zero means that no size was given; apply_env then leaves the node's own size alone and does
  // not flag it as explicit.
  float size = 0;
};

// Items, arguments and groups nested deeper than this fail the read, so
// that outside text cannot exhaust the stack. A written group costs about
// three levels and the writer opens about one group a level of the
// tree, so what it makes of the deepest equation the program holds reads
// back.
constexpr int kMaxDepth = 3 * qv::kMaxNestingDepth;
// A matrix the dialect builds has at most this many rows and columns.
constexpr int kMaxMatrixSide = 31;
// The list of made nodes starts with room for this many.
constexpr size_t kMadeReserve = 4096;
// The size word falls back to the first value when its number is below the second: a size of 1
// gives 12, a size of 2 or 9 is kept as it is.
constexpr float kDefaultPointSize = 12;
constexpr float kSmallestPointSize = 2;

// Symbol codes the reader makes by name.
constexpr int32_t kCodePlus = 378, kCodeMinus = 291, kCodeEqual = 187;
constexpr int32_t kCodeLongLeftArrow = 275, kCodeLongRightArrow = 278, kCodeLongLeftRightArrow = 276;
constexpr int32_t kCodeWidehat = 523, kCodeWidetilde = 524, kCodeWidetriangle = 525;

bool letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(int c) { return c >= '0' && c <= '9'; }

// Serves one read: build it on a text, call run() once, then look at the error members if the
// result is null. It and its lexer hold references to the text, so the string must outlive the
// parser. Nodes are owned by made_ until run() succeeds; after that the root is the caller's.
class Parser {
 public:
  // Room for the nodes of a usual equation; a long text grows the list as
  // it goes, so that a text refused early never takes memory for all of it.
  explicit Parser(const std::string& text) : text_(text), lex_(text) {
    // The text's length is a fair guess for short input, and the cap keeps a huge text from
    // reserving a huge list: 100 bytes reserve 100 places, a million bytes reserve 4096.
    made_.reserve(std::min<size_t>(text.size(), kMadeReserve));
  }
  // With nothing to keep, this frees whatever is still recorded, also when an exception leaves
  // read_plain_tex. After a successful run the list is already empty, so the handed-over tree is
  // untouched.
  ~Parser() { sweep(nullptr); }
  // The root, or null when the read failed (with error_ and error_at_ set).
  ceq* run();
  // Stays empty when the text does not begin with the dialect's start token; read_plain_tex then
  // returns false without recording an error.
  std::string error_;
  int error_code_ = kMlIllegalLatex;
  bool out_of_memory_ = false;
  size_t error_at_ = 0;

 private:
  // Tokens.
  int peek() {
    // One token of lookahead, fetched only on demand. val_ belongs to the token in tok_ and is
    // overwritten by the next fetch, so a caller that needs the value later copies it first.
    if (tok_ < 0) tok_ = lex_.next(&val_);
    return tok_;
  }
  // Drops the token without reading the next one. The lexer therefore has not moved yet, and its
  // token_start() still gives the token just taken until someone peeks again.
  void shift() {
    tok_ = -1;
    ++shifted_;
  }
  // On a mismatch the token is left unread, so that run() reports the offset of the token that did
  // not fit.
  void expect(int t) {
    if (peek() != t) throw SyntaxError{};
    shift();
  }

  // Counts the levels of recursion open at the moment; parse_item, parse_argument and parse_group
  // each hold one. If the constructor throws, no destructor lowers the count again, which does not
  // matter because a Fatal ends the whole read.
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth)
        throw Fatal{"the groups, arguments and items nest deeper than the " + std::to_string(kMaxDepth) +
                    " levels the reader takes"};
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // Nodes.
  ceq* reg(ceq* n);
  void reg_tree(ceq* n);
  // The box is recorded as soon as it exists, so a temporary one may simply be left behind: sweep
  // frees whatever did not end up in the tree.
  ceq* new_box() { return reg(celem_box::create(kSlotMain, kLevelFull)); }
  ceq* box_of(Run r);
  Run unbox(ceq* n);
  void fill(ceq* tmpl, int index, Run x);
  ceq* child_at(ceq* tmpl, int index);
  Run join(Run a, Run b);
  ceq* wrap_pile(ceq* pile);
  void apply_env(ceq* n);
  void apply_env_run(Run r) {
    for (ceq* n = r.first; n; n = n == r.last ? nullptr : n->next) apply_env(n);
  }
  void sweep(ceq* keep);

  // Grammar.
  Run parse_lines();
  Run parse_row();
  Run parse_item();
  Run parse_argument();
  Run parse_group();
  Run parse_brace_group();
  Run parse_inline_math();
  Run parse_atom();
  Run accent_after(Run base);
  Run prefix_accent(int tok);
  Run parse_fence(int left);
  Run parse_operator(int tok);
  Run long_arrow(int tok);
  Run infix(int tok);
  Run command(int tok);
  Run withdelims(Run a, int tok);
  int parse_delimiter();
  ceq* fence_template(int left_word, int d1, int d2, Run content);
  // The flags, not the runs, tell whether a script was written, because an argument may be present
  // and still give an empty run, as a fence with "." on both sides and nothing between does.
  struct Scripts {
    bool lower = false, upper = false;
    Run lo, up;
  };
  bool parse_scripts(Scripts* s);
  Run scripted(Run base, int limits, Scripts s);
  bool at_scripts() { return peek() == kTokSub || peek() == kTokSup; }

  // Rows.
  Run finish_run(Run row);
  void capture_infix(ceq* box);
  void capture_operators(ceq* box);
  void dissolve_boxes(ceq* box);
  // Null for a group that is no matrix; throws Fatal, with `at` as its
  // place, for one larger than the dialect builds.
  ceq* build_matrix(ceq* group, size_t at);
  void flag_function_letters(ceq* box);

  // Records a node the read made (each accent counts the box it hangs in
  // too, as the model's read counts it); check_made then fails the read
  // once it has made more than the model takes. Everything made is
  // recorded before the check, so that a failed read frees all of it.
  void made(ceq* n, int64_t extra = 0) {
    // Recording comes before any limit check, so a node over the limit is in the list and gets
    // freed with the rest.
    made_.push_back(n);
    counted_ += 1 + extra;
  }
  void check_made() const {
    if (counted_ > qv::max_qvf_nodes()) throw TooLarge();
  }
  // Fails the read before `more` nodes are made when they would pass the
  // limit (a long run of letters is refused before its nodes exist).
  void will_make(int64_t more) {
    // Compares without adding to the count; the nodes are counted when they are really made. With
    // 10 places left, a run of 11 letters is refused here before its first node.
    if (counted_ + more > qv::max_qvf_nodes()) throw TooLarge();
  }
  static Fatal TooLarge(size_t at = std::string::npos) {
    return Fatal{"the equation would hold more than " + std::to_string(qv::max_qvf_nodes()) +
                     " elements, the most the program reads",
                 kMlMemoryError, at};
  }
  // At least how many nodes the read of the text makes, from its tokens
  // alone (characters, runs, words read as letters, symbols, marks,
  // spaces, struts), found by a lexer of its own; throws TooLarge where
  // the count passes the limit.
  void check_token_floor();

  const std::string& text_;
  Lexer lex_;
  // A negative value means that no token is held and peek() must ask the lexer.
  int tok_ = -1;
  TokenValue val_;
  // The innermost group's state is at the back. run() pushes the first entry before parsing, so
  // the item parser may use back() without a check.
  std::vector<Env> envs_;
  std::vector<ceq*> made_;
  // Counts what was made, not what is still in use: temporary boxes that later drop out of the
  // tree are included, and nothing is subtracted.
  int64_t counted_ = 0;
  int depth_ = 0;
  int64_t shifted_ = 0;  // tokens taken so far
  // The brace group that closed last: the counts of tokens taken with its
  // "{" and with its "}"; and whether it held one brace group alone
  // ("{{a}}"), which the rows dissolve into its content.
  int64_t closed_open_ = -1, closed_end_ = -1;
  bool group_in_group_ = false;
};

// ---------------------------------------------------------------- nodes

void Parser::reg_tree(ceq* n) {
  // An accent adds one for the box it hangs in, so it counts as two. Attached accents and a
  // phantom's content hang outside the child list, and have to be visited separately or they would
  // be neither counted nor freed.
  made(n, n->kind == kNodeAccent ? 1 : 0);
  for (ceq* c = n->child; c; c = c->next) reg_tree(c);
  if (const cinfo_char* ci = char_info(n))
    for (ceq* a = ci->attached; a; a = a->next_attached) made(a, 1);
  if (cinfo_phantom* ph = node_info<cinfo_phantom>(n))
    if (ph->content) reg_tree(ph->content);
}

ceq* Parser::reg(ceq* n) {
  // Factories return null when memory runs out, so passing their results through here saves a
  // check at each call. Give it a subtree once: a second call on the same nodes would count them
  // twice towards the limit.
  if (!n) throw out_of_memory();
  reg_tree(n);
  check_made();
  return n;
}

void Parser::apply_env(ceq* n) {
  // Needs an open font state. The face, size and bits go to this one node and not to its children,
  // which got theirs when they were made.
  if (envs_.empty()) throw Fatal{};
  const Env& e = envs_.back();
  n->glyph->face = mystring(e.face);
  if (e.size > 0) n->glyph->size = e.size;
  n->glyph->style = e.bits;
  if (!e.face.empty()) n->flags |= kCeqExplicitFace;
  if (e.size > 0) n->flags |= kCeqExplicitSize;
  // The stated flag matters for the upright switch: its bits are 0, so testing the bits alone
  // could not tell it from no switch at all.
  if (e.bits || e.bits_stated) n->flags |= kCeqExplicitBits;
}

ceq* Parser::box_of(Run r) {
  // A run that is just one box or pile is returned itself, not wrapped again, so braces add no
  // extra level. Any other run, also an empty one, gets a new box.
  if (r.single(kNodeBox) || r.single(kNodeMultibox)) return r.first;
  ceq* b = new_box();
  if (r.first) set_children(b, r.first);
  return b;
}

Run Parser::unbox(ceq* n) {
  if (!n) return {};
  if (n->kind == kNodeBox) {
    // The children are taken out and their parent links cleared, which makes them a free run
    // again. The emptied box stays recorded and is freed by sweep.
    ceq* kids = n->child;
    n->child = nullptr;
    if (!kids) return {};
    for (ceq* c = kids; c; c = c->next) c->parent = nullptr;
    return {kids, last_sibling(kids)};
  }
  if (n->kind == kNodeMultibox) return one(wrap_pile(n));
  return one(n);
}

// A pile in a row stands in an equation template, which lays out like any
// other template and keeps the pile's lines together.
ceq* Parser::wrap_pile(ceq* pile) {
  pile->parent = nullptr;
  pile->next = pile->prev = nullptr;
  // The pile's nodes were recorded when they were made, so only the template and its first child
  // are added here. Using reg() would walk into the pile and count all its lines again.
  ceq* t = ctempl_equation::create(pile);
  if (!t) throw out_of_memory();
  made(t);
  made(t->child);
  check_made();
  return t;
}

ceq* Parser::child_at(ceq* tmpl, int index) {
  ceq* c = tmpl->child;
  for (int i = 0; c && i < index; ++i) c = c->next;
  return c;
}

// Puts box(x) in the place of the template's index-th child: a box or pile
// value takes the slot's place (and its slot id), anything else becomes
// the slot's content.
void Parser::fill(ceq* tmpl, int index, Run x) {
  ceq* slot = child_at(tmpl, index);
  // A template without that slot is left as it is; the nodes of x then belong to no tree and sweep
  // frees them.
  if (!slot) return;
  if (x.single(kNodeBox) || x.single(kNodeMultibox)) {
    ceq* b = x.first;
    b->next = b->prev = nullptr;
    b->parent = nullptr;
    // The slot's id goes to a box only, not to a pile. The slot's size level is taken over too,
    // unless a size word inside the group has already fixed one.
    if (b->kind == kNodeBox) b->id = slot->id;
    if (!b->has_flags(kCeqExplicitLevel)) b->size_level = slot->size_level;
    replace_node(slot, b);
    return;
  }
  // An empty run leaves the slot as the factory made it.
  if (x.first) set_children(slot, x.first);
}

Run Parser::join(Run a, Run b) {
  // The early returns keep a pile that stands alone as a bare pile. The alignment words and
  // parse_lines look for exactly that; it is wrapped only once something stands beside it.
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.single(kNodeMultibox)) a = one(wrap_pile(a.first));
  if (b.single(kNodeMultibox)) b = one(wrap_pile(b.first));
  a.last->next = b.first;
  b.first->prev = a.last;
  return {a.first, b.last};
}

void Parser::sweep(ceq* keep) {
  // Marks what can be reached from the root with a stack of its own instead of recursion,
  // following the same three links as reg_tree. A link missing here would make a live node look
  // unused and get it deleted.
  std::vector<ceq*> live;
  std::vector<ceq*> todo;
  live.reserve(made_.size());
  if (keep) todo.push_back(keep);
  while (!todo.empty()) {
    ceq* n = todo.back();
    todo.pop_back();
    live.push_back(n);
    for (ceq* c = n->child; c; c = c->next) todo.push_back(c);
    if (const cinfo_char* ci = char_info(n))
      for (ceq* a = ci->attached; a; a = a->next_attached) todo.push_back(a);
    if (cinfo_phantom* ph = node_info<cinfo_phantom>(n))
      if (ph->content) todo.push_back(ph->content);
  }
  // Both lists are sorted by address: the live one for the binary search, the made one so that
  // unique can drop repeats. A node recorded twice would otherwise be deleted twice.
  std::sort(live.begin(), live.end());
  std::sort(made_.begin(), made_.end());
  made_.erase(std::unique(made_.begin(), made_.end()), made_.end());
  for (ceq* n : made_)
    if (!std::binary_search(live.begin(), live.end(), n)) delete n;
  // Emptying the list ends the parser's ownership; the destructor's own sweep then finds nothing
  // to delete.
  made_.clear();
}

// ---------------------------------------------------------------- rows

Run Parser::finish_run(Run row) {
  // Turns a parsed row into its final form. The row is hung under a temporary box because the
  // capture steps unlink and relink nodes through a parent; afterwards the children are cut loose
  // again and returned as a run.
  if (row.empty()) return {};
  ceq* holder = new_box();
  set_children(holder, row.first);
  capture_infix(holder);
  ceq* kids = holder->child;
  holder->child = nullptr;
  if (!kids) return {};
  for (ceq* c = kids; c; c = c->next) c->parent = nullptr;
  return {kids, last_sibling(kids)};
}

namespace {
// Marks of the reader kept in the nodes' flags word, next to the kCeqExplicit flags, so the bits
// must not overlap. The three "takes" marks mean that a template is still waiting for its
// operands, and they are cleared when it gets them.
constexpr uint32_t kFlagMathStyle = 0x1;
constexpr uint32_t kFlagPileAligned = 0x80;
constexpr uint32_t kFlagTakesLeft = 0x100;
constexpr uint32_t kFlagTakesRight = 0x200;
constexpr uint32_t kFlagTakesOperand = 0x400;

ceq* take_children(ceq* box) {
  ceq* kids = box->child;
  box->child = nullptr;
  for (ceq* c = kids; c; c = c->next) c->parent = nullptr;
  return kids;
}

ceq* pile_inside(ceq* tmpl) {
  // The pile is either the template's first child or the first thing inside that child's box. Null
  // means that the template holds no pile at that place.
  ceq* c = tmpl->child;
  if (c && c->kind == kNodeBox && c->child && c->child->kind == kNodeMultibox) c = c->child;
  return c && c->kind == kNodeMultibox ? c : nullptr;
}

// The two operand boxes an infix template fills.
void operand_boxes(ceq* t, ceq** left, ceq** right) {
  *left = *right = nullptr;
  // Where left and right live depends on the template. With a pile they are its first two lines; a
  // vertical fraction stores the part below the line first, so its right operand is the first
  // child; the others store left before right.
  if (t->kind != kNodeTemplate) return;
  if (t->id == kTemplateLeftRight || t->id == kTemplateEquation) {
    if (ceq* pile = pile_inside(t)) {
      *left = pile->child;
      *right = pile->child ? pile->child->next : nullptr;
    }
  } else if (t->id == kTemplateVerticalFraction || t->id == kTemplateScriptVerticalFraction) {
    *right = t->child;
    *left = t->child ? t->child->next : nullptr;
  } else {
    *left = t->child;
    *right = t->child ? t->child->next : nullptr;
  }
}
}  // namespace

// Moves the neighbours of infix templates into them, from left to right. In "a \over b \over c"
// the first fraction takes a on its left and stops before the second, taking b; the second then
// takes the whole first fraction on its left and c on its right, which gives (a over b) over c.
void Parser::capture_infix(ceq* box) {
  for (ceq* n = box->child; n; n = n->next) {
    if (n->kind == kNodeBox) {
      capture_infix(n);
      continue;
    }
    if (!n->has_flags(kFlagTakesLeft | kFlagTakesRight)) continue;
    ceq *lbox, *rbox;
    operand_boxes(n, &lbox, &rbox);
    // An alignment mark bounds the operand, so an infix word never reaches into the neighbouring
    // column; with nothing before it the left box stays empty.
    if (n->has_flags(kFlagTakesLeft) && lbox && n->prev && n->prev->kind != kNodeAlign) {
      ceq* p = n->prev;
      // A brace group right before the word is the whole operand: in "x{a}\over b" only a goes on
      // top and x stays in the row. Its content moves without the box, which would only add a
      // level.
      if (p->kind == kNodeBox) {
        ceq* kids = take_children(p);
        unlink_node(p);
        if (kids) set_children(lbox, kids);
      } else {
        ceq* first = p;
        while (first->prev && first->prev->kind != kNodeAlign) first = first->prev;
        // Without braces the operand is everything back to the last alignment mark or the start of
        // the row, including an earlier infix template.
        unlink_run(first, p);
        set_children(lbox, first);
      }
    }
    if (n->has_flags(kFlagTakesRight) && rbox && n->next && n->next->kind != kNodeAlign) {
      ceq* q = n->next;
      if (q->kind == kNodeBox) {
        ceq* kids = take_children(q);
        unlink_node(q);
        if (kids) {
          set_children(rbox, kids);
          capture_infix(rbox);
        }
      } else {
        ceq* last = q;
        // Stops before the next template that takes a left operand, so that one can claim the
        // result built here.
        while (last->next && last->next->kind != kNodeAlign && !last->next->has_flags(kFlagTakesLeft))
          last = last->next;
        unlink_run(q, last);
        set_children(rbox, q);
        capture_operators(rbox);
      }
    }
    // Cleared even where no neighbour was found, so a later pass over the same nodes does not take
    // operands a second time.
    n->flags &= ~(kFlagTakesLeft | kFlagTakesRight);
  }
  // Operators come after the infix words, so an operator to the right of a fraction takes what is
  // left of the row once the fraction has its operands.
  capture_operators(box);
}

// Each operator takes the rest of its row up to the next alignment mark
// (or the box right after it); the operand is then searched in turn, so a
// row of operators nests without recursion.
void Parser::capture_operators(ceq* box) {
  ceq* n = box->child;
  while (n && !n->has_flags(kFlagTakesOperand)) n = n->next;
  // The usual row has no operator and needs only its leftover boxes removed.
  if (!n) {
    dissolve_boxes(box);
    return;
  }
  // Boxes that received operands are collected and dissolved at the very end. Braces show how far
  // an operand goes, so dissolving them earlier would let an operator take more than its group.
  std::vector<ceq*> operand_boxes_done{box};
  // Places to go on from after an operand has been searched, last in first out. Entries may be
  // null where nothing followed the operator; the loop just pops the next one.
  std::vector<ceq*> resume;
  for (;;) {
    if (!n) {
      if (resume.empty()) break;
      n = resume.back();
      resume.pop_back();
      continue;
    }
    if (n->has_flags(kFlagTakesOperand)) {
      n->flags &= ~kFlagTakesOperand;
      // The first child of an operator template is the box for its operand; the limits come after
      // it.
      ceq* opbox = n->child;
      ceq* q = n->next;
      if (opbox && q && q->kind != kNodeAlign) {
        if (q->kind == kNodeBox) {
          ceq* kids = take_children(q);
          unlink_node(q);
          if (kids) set_children(opbox, kids);
        } else {
          ceq* last = q;
          while (last->next && last->next->kind != kNodeAlign) last = last->next;
          unlink_run(q, last);
          set_children(opbox, q);
        }
        // The search moves into the operand. In a row of sum, integral, x the sum takes the
        // integral and x, and then the integral, found inside the sum's box, takes x.
        operand_boxes_done.push_back(opbox);
        resume.push_back(n->next);
        n = opbox->child;
        continue;
      }
    }
    n = n->next;
  }
  for (ceq* b : operand_boxes_done) dissolve_boxes(b);
}

// Replaces each box that is a direct child of this one by its content, so braces that only grouped
// leave no node behind. Empty boxes vanish.
void Parser::dissolve_boxes(ceq* box) {
  for (ceq* n = box->child; n;) {
    if (n->kind != kNodeBox) {
      n = n->next;
      continue;
    }
    ceq* kids = take_children(n);
    // Both neighbours are read before the unlink, since the content has to be put back in the same
    // place.
    ceq* after = n->next;
    ceq* before = n->prev;
    unlink_node(n);
    if (!kids) {
      n = after;
      continue;
    }
    ceq* last = last_sibling(kids);
    link_run(box, before, kids, last);
    // Goes on with the first node put in, not with the one after it, so that a box directly inside
    // a box is dissolved as well.
    n = kids;
  }
}

// Looks for letters in the variable style that happen to spell a function name and marks their
// style as explicit. Real function words carry the function style and are passed over letter by
// letter.
void Parser::flag_function_letters(ceq* box) {
  if (!box || box->kind != kNodeBox) return;
  for (ceq* n = box->child; n;) {
    function_match m = detect_function_name(n);
    if (m.found && m.length > 0 && n->style == kStyleVariable) {
      // Also moves n past the whole name, so the letters of one match are not tested again as the
      // start of another.
      for (int32_t i = 0; i < m.length && n; ++i, n = n->next) n->flags |= kCeqExplicitStyle;
    } else {
      n = n->next;
    }
  }
}

// ---------------------------------------------------------------- attributes

void set_math_style(ceq* n) {
  // Marks the whole subtree, because the text style and spacing class walks below stop at the
  // first marked node they meet.
  n->flags |= kFlagMathStyle;
  for (ceq* c = n->child; c; c = c->next) set_math_style(c);
}

void apply_size_word(ceq* n, int32_t level) {
  // Words are applied from the inside out, since a group is finished before the word in front of
  // it acts. An inner size word has therefore set this flag already and wins over an outer one.
  if (n->has_flags(kCeqExplicitLevel)) return;
  // For a math-style subtree the level is set by the model's own routine on the node, and the walk
  // does not go through the children.
  if (n->has_flags(kFlagMathStyle)) {
    set_node_size_level(level, n);
    n->flags |= kCeqExplicitLevel;
    return;
  }
  n->size_level = level;
  for (ceq* c = n->child; c; c = c->next) apply_size_word(c, level);
  // Set after the children are done; it keeps any outer word from changing this level later.
  n->flags |= kCeqExplicitLevel;
}

void apply_text_style(ceq* n) {
  // Nodes under a math-style mark keep their style, as do those whose style is explicit, such as
  // the letters of an undefined word.
  if (n->has_flags(kFlagMathStyle | kCeqExplicitStyle)) return;
  n->style = kStyleText;
  n->glyph->style = 0;
  for (ceq* c = n->child; c; c = c->next) apply_text_style(c);
  n->flags |= kCeqExplicitStyle;
}

void apply_spacing_class(ceq* n, int32_t cls) {
  if (n->has_flags(kFlagMathStyle | kCeqExplicitClass)) return;
  n->spacing_class = cls;
  for (ceq* c = n->child; c; c = c->next) apply_spacing_class(c, cls);
  n->flags |= kCeqExplicitClass;
}

void set_pile_values(ceq* pile, int which, int32_t value) {
  // Selector 0 sets the line alignment, any other value the second alignment field. The flag then
  // tells build_matrix that the pile's values were given by a word and should be used for the
  // matrix.
  if (cinfo_multibox* mb = node_info<cinfo_multibox>(pile)) (which == 0 ? mb->line_align : mb->align_extra) = value;
  pile->flags |= kFlagPileAligned;
}

// ---------------------------------------------------------------- grammar

bool is_right_word(int t);

// Tokens at which a row stops without taking them. The caller decides whether the one found is the
// right one: a "}" too many ends parse_lines in run(), where the expected finish token is missing
// and the read fails.
bool is_terminator(int t) {
  return t == kTokEnd || t == kTokFinish || t == kTokRbrace || t == kTokClose || t == kTokOf || t == kTokCr ||
         is_right_word(t);
}

// The two range tests depend on the order of the token enum: the size words and the alignment
// words must each stay together. A token added between them becomes a group word.
bool is_group_word(int t) {
  return t == kTokMathstyle || t == kTokText || (t >= kTokFullstyle && t <= kTokScriptsymbolstyle) ||
         (t >= kTokNoalign && t <= kTokEqbottom);
}

bool is_prefix_accent(int t) {
  return (t >= kTokHat && t <= kTokVec) || t == kTokBreve || t == kTokNot || t == kTokMidbar || t == kTokBprime;
}

bool is_atom_token(int t) {
  return t == kTokChar || t == kTokTextRun || t == kTokDbcsChar || t == kTokDbcsText || t == kTokFunction ||
         t == kTokUndefined || t == kTokSymbol || t == kTokMathstrut || t == kTokUnicodeChar;
}

bool is_sized_word(int t) {
  return t == kTokBig || t == kTokBBig || t == kTokBigg || t == kTokBigm || t == kTokBBigm || t == kTokBiggm;
}

bool is_space_token(int t) { return t >= kTokSpace0 && t <= kTokNegspace; }

bool is_left_word(int t) {
  return t == kTokLeft || t == kTokBleft || t == kTokCleft || t == kTokBigl || t == kTokBBigl || t == kTokBiggl;
}
bool is_right_word(int t) {
  return t == kTokRight || t == kTokBright || t == kTokCright || t == kTokBigr || t == kTokBBigr || t == kTokBiggr;
}

// The slash lies inside the token range but is an infix word in this reader, so it is taken out by
// hand. The dot is accepted and stands for a side without a delimiter.
bool is_delimiter(int t) {
  return t == kTokDot || (t >= kTokLparen && t <= kTokRceil && t != kTokSlash) || t == kTokLopenbracket ||
         t == kTokRopenbracket || t == kTokLbbracket || t == kTokRbbracket;
}

int32_t delimiter_variable(int t) {
  switch (t) {
    case kTokLparen: return kVariableLparen;
    case kTokRparen: return kVariableRparen;
    case kTokLbracket: return kVariableLbracket;
    case kTokRbracket: return kVariableRbracket;
    case kTokLbraceWord: return kVariableLbrace;
    case kTokRbraceWord: return kVariableRbrace;
    case kTokLangle: return kVariableLangle;
    case kTokRangle: return kVariableRangle;
    case kTokVert: return kVariableVerticalLine;
    case kTokDvert: return kVariableVerticalDoubleLine;
    case kTokLfloor: return kVariableLfloor;
    case kTokRfloor: return kVariableRfloor;
    case kTokLceil: return kVariableLceil;
    case kTokRceil: return kVariableRceil;
    case kTokLopenbracket: return kVariableLopenbracket;
    case kTokRopenbracket: return kVariableRopenbracket;
    case kTokLbbracket: return kVariableLbbracket;
    case kTokRbbracket: return kVariableRbbracket;
    default: return -1;  // "." : no delimiter
  }
}


int32_t space_kind(int t) {
  switch (t) {
    // A negative space has no kind of its own here: it is the empty one.
    case kTokSpace0: case kTokNegspace: return kSpaceNone;
    case kTokSpace1: return kSpaceOnePoint;
    case kTokThinspace: return kSpaceEighthEm;
    case kTokMedspace: return kSpaceQuarterEm;
    case kTokThickspace: return kSpaceThirdEm;
    case kTokSpace: return kSpaceCharacter;
    // Also covers the double-width space, for which parse_argument adds a second em space itself.
    default: return kSpaceEm;
  }
}

int32_t large_operator_code(int t) {
  switch (t) {
    case kTokSum: return 450;
    case kTokProd: return 389;
    case kTokCoprod: return 145;
    case kTokBigcap: return 84;
    case kTokBigcup: return 86;
    case kTokBigsqcup: return 90;
    case kTokBigvee: return 95;
    case kTokBigwedge: return 96;
    case kTokBigodot: return 87;
    case kTokBigotimes: return 89;
    case kTokBigoplus: return 88;
    case kTokBiguplus: return 94;
    // Reached for the integral words as well; parse_operator ignores the code for those and uses
    // the shape and number of signs.
    default: return -1;
  }
}

// ---------------------------------------------------------------- parser

ceq* Parser::run() {
  ceq* root = nullptr;
  try {
    // A text longer than the model's limit may make more nodes than it
    // takes: its tokens are counted first, before any node exists.
    if (static_cast<int64_t>(text_.size()) > qv::max_qvf_nodes()) check_token_floor();
    // A text without the start token is refused quietly: error_ stays empty.
    if (peek() != kTokStart) return nullptr;
    shift();
    envs_.push_back(Env{});
    // Style marks the lexer may have left pending belong to nothing yet, and must not act on the
    // first brace group.
    lex_.clear_pending();
    Run lines;
    try {
      lines = parse_lines();
      expect(kTokFinish);
    } catch (SyntaxError& e) {
      // Where the dialect cannot read the text, the read fails (paste then
      // types the text, import reports the place); no part is dropped.
      peek();
      error_ = "syntax error";
      error_at_ = e.at != std::string::npos ? e.at : lex_.token_start();
      return nullptr;
    }
    if (peek() != kTokEnd) {
      error_ = "text after the equation's end";
      error_at_ = lex_.token_start();
      return nullptr;
    }
    // Several lines arrive as one pile, which becomes the root itself; a single line is put in a
    // box, and an empty equation gives an empty box.
    root = box_of(lines);
    root->parent = nullptr;
    root->next = root->prev = nullptr;
    // Infix words ("\over", "\atop", ...) nest what stands before them
    // without the parser going deeper: the tree is measured whole, and one
    // deeper than the program holds is no equation.
    if (nesting_depth(root) > qv::kMaxNestingDepth)
      throw Fatal{"the equation nests deeper than " + std::to_string(qv::kMaxNestingDepth) +
                  " levels, the deepest the program reads"};
    // The top level needs this call of its own, since brace groups and fences run it on their own
    // boxes.
    flag_function_letters(root);
  } catch (Fatal& f) {
    error_ = f.why;
    error_code_ = f.code;
    out_of_memory_ = f.no_memory;
    error_at_ = f.at != std::string::npos ? f.at : lex_.token_start();
    return nullptr;
  }
  // Frees the temporary nodes and gives up ownership of the rest. Nothing after this may fail, or
  // the tree would have no owner.
  sweep(root);
  return root;
}

void Parser::check_token_floor() {
  // A separate lexer, because the one the parser uses keeps context from token to token and must
  // still be at the start when parsing begins.
  Lexer lex(text_);
  TokenValue v;
  int64_t floor = 0;
  for (int t; (t = lex.next(&v)) != kTokEnd;) {
    switch (t) {
      case kTokChar: case kTokDbcsChar: case kTokSymbol: case kTokMathstrut: case kTokAlign: case kTokHfill:
      case kTokUnicodeChar:
        ++floor;
        break;
      // One node for each byte of a run, while the double-byte case below counts two bytes as one:
      // 10 bytes are 10 nodes here and 5 there.
      case kTokTextRun: case kTokUndefined: floor += static_cast<int64_t>(v.text.size()); break;
      case kTokDbcsText: floor += static_cast<int64_t>(v.text.size() / 2); break;
      default:
        if (is_space_token(t)) ++floor;
    }
    // Tested after each token, so the scan stops at the token that passes the limit, and its
    // offset goes into the error.
    if (floor > qv::max_qvf_nodes()) throw TooLarge(lex.token_start());
  }
}

// Reads rows up to a terminator and returns a bare row for one line or a pile for several. Line
// breaks are only counted when met, and become empty lines once the next row shows that they stand
// before or between lines.
Run Parser::parse_lines() {
  int breaks = 0;
  bool any = false;
  Run single;
  ceq* pile = nullptr;
  // A line that is itself a pile is wrapped first, so a pile's direct children are the lines and
  // never another pile.
  auto line_box = [this](Run r) {
    if (r.single(kNodeMultibox)) r = one(wrap_pile(r.first));
    return box_of(r);
  };
  // The pile's last line is kept, so that each line costs the same however
  // many stand before it.
  ceq* last = nullptr;
  auto add_line = [&last](ceq* p, ceq* box) {
    box->parent = p;
    box->prev = last;
    box->next = nullptr;
    if (last) last->next = box;
    else p->child = box;
    last = box;
  };
  for (;;) {
    int t = peek();
    if (t == kTokCr) {
      shift();
      ++breaks;
      continue;
    }
    if (is_terminator(t)) break;
    Run row = finish_run(parse_row());
    // The first row is held back as it is; whether it belongs in a pile is not known until a line
    // break and a second row have come.
    if (!any && breaks == 0) {
      single = row;
      any = true;
      continue;
    }
    if (!any) {
      // The text began with breaks, and each of them is an empty line: two breaks and then a give
      // three lines, with a as the third.
      pile = reg(celem_multibox::create(0, 0));
      for (int i = 0; i < breaks; ++i) add_line(pile, new_box());
    } else {
      if (!pile) {
        // If the first line is a pile already, the new lines are added to it instead of nesting
        // it, so last has to be moved to its final line first.
        if (single.single(kNodeMultibox)) {
          pile = single.first;
          last = pile->child ? last_sibling(pile->child) : nullptr;
        } else {
          pile = reg(celem_multibox::create(0, 0));
          add_line(pile, line_box(single));
        }
      }
      // The first break only ends the line before, so it adds nothing. "a \cr\cr b" has two breaks
      // and gives a, one empty line, b.
      for (int i = 1; i < breaks; ++i) add_line(pile, new_box());
    }
    add_line(pile, line_box(row));
    any = true;
    breaks = 0;
  }
  // A break with no row after it is not accepted, neither at the end of a group nor in a group of
  // breaks alone.
  if (breaks > 0) throw SyntaxError{};
  if (pile) {
    pile->parent = nullptr;
    pile->next = pile->prev = nullptr;
    return one(pile);
  }
  return single;
}

Run Parser::parse_row() {
  // Joins items as they come, with infix words and operators still lacking their operands. The
  // callers pass the result to finish_run, which moves them in; a new caller has to do the same.
  Run row;
  while (!is_terminator(peek())) row = join(row, parse_item());
  return row;
}

Run Parser::parse_item() {
  // One brace group uses three levels: this one, the argument and the group.
  Depth guard(*this);
  const int t = peek();
  switch (t) {
    case kTokOpen:
      return parse_inline_math();
    case kTokFontName:
      // Changes the innermost group's state and yields no node. It holds for the nodes made from
      // here to the end of that group.
      envs_.back().face = val_.text;
      shift();
      return {};
    case kTokSize:
      envs_.back().size = val_.number < kSmallestPointSize ? kDefaultPointSize : static_cast<float>(val_.number);
      shift();
      return {};
    case kTokRm:
      envs_.back().bits = 0;
      envs_.back().bits_stated = true;
      shift();
      return {};
    case kTokBf:
      // Bold is bit 1 and italic bit 2, and they add up: both words together give 3, and the
      // upright word sets the bits back to 0.
      envs_.back().bits |= 1;
      envs_.back().bits_stated = true;
      shift();
      return {};
    case kTokIt:
      envs_.back().bits |= 2;
      envs_.back().bits_stated = true;
      shift();
      return {};
    case kTokLongleftarrow: case kTokLongrightarrow: case kTokLongleftrightarrow:
      shift();
      return long_arrow(t);
    case kTokMid: case kTokParallel: case kTokCmid: case kTokCparallel: case kTokBmid: case kTokBparallel:
    case kTokSlash: case kTokDiag: case kTokTdiag: case kTokOver: case kTokDover: case kTokTover: case kTokAbove:
    case kTokAtop: case kTokBrace: case kTokChoose: case kTokBrack:
      shift();
      return infix(t);
    // Scripts without a base: at the start of a group, or after a limits
    // word that follows no base (the writer leaves one where an operator
    // has no word).
    case kTokSubStart: case kTokSupStart: case kTokLimitsStart: case kTokNolimitsStart:
    case kTokLimits: case kTokNolimits: {
      // The start forms are themselves script marks and must be left for parse_scripts; a limits
      // word is taken here, and a script has to follow it.
      if (t != kTokSubStart && t != kTokSupStart) shift();
      Scripts s;
      if (!parse_scripts(&s)) throw SyntaxError{};
      ceq* tm = reg(s.lower && s.upper ? ctempl_subscript_superscript::create()
                    : s.lower          ? ctempl_subscript::create()
                                       : ctempl_superscript::create());
      if (s.lower) fill(tm, 0, s.lo);
      // Where both scripts exist the lower one is slot 0 and the upper one slot 1; an upper script
      // alone moves to slot 0.
      if (s.upper) fill(tm, s.lower ? 1 : 0, s.up);
      apply_env(tm);
      return one(tm);
    }
    case kTokOperatorname: case kTokOperatornameLimits: {
      shift();
      Run g = parse_group();
      Scripts s;
      // The word is accepted only with scripts after it. Which of the two words was used decides
      // whether they go beside the name or above and below it.
      if (!parse_scripts(&s)) throw SyntaxError{};
      return scripted(g, t == kTokOperatorname ? kTokNolimits : kTokLimits, s);
    }
    case kTokMathop: {
      shift();
      Run x = parse_argument();
      int limits = 0;
      if (peek() == kTokLimits || peek() == kTokNolimits) {
        limits = peek();
        shift();
      }
      Scripts s;
      if (!parse_scripts(&s)) {
        // Without scripts the argument just gets spacing class 1 as a box, but a limits word that
        // promised scripts makes their absence an error.
        if (limits) throw SyntaxError{};
        ceq* b = box_of(x);
        apply_spacing_class(b, 1);
        return one(b);
      }
      if (!s.lower && !s.upper) throw SyntaxError{};
      const bool under = limits == kTokLimits;
      ceq* tm = reg(s.lower && s.upper ? (under ? ctempl_op_under_over::create() : ctempl_op_sub_super::create())
                    : s.lower          ? (under ? ctempl_op_under::create() : ctempl_op_sub::create())
                                       : (under ? ctempl_op_over::create() : ctempl_op_super::create()));
      // Slot 0 holds the operator itself, so the scripts begin at slot 1.
      fill(tm, 0, x);
      if (s.lower) fill(tm, 1, s.lo);
      if (s.upper) fill(tm, s.lower ? 2 : 1, s.up);
      apply_env(tm);
      return one(tm);
    }
    case kTokMathord: case kTokMathbin: case kTokMathrel: case kTokMathopen: case kTokMathclose:
    case kTokMathpunct: {
      // Indexed by the token's distance from the first word, so the token enum and this table must
      // keep the same order.
      static const int32_t kClasses[] = {0, 1, 3, 4, 5, 6, 7};
      shift();
      ceq* b = box_of(parse_argument());
      apply_spacing_class(b, kClasses[t - kTokMathord]);
      return one(b);
    }
    case kTokDivision: case kTokRdivision: {
      shift();
      Run x = parse_argument();
      // The quotient is written as a script: a superscript for the one word, a subscript for the
      // other. The other mark is not taken here, and a limits word is allowed only if the right
      // mark follows.
      const int mark = t == kTokDivision ? kTokSup : kTokSub;
      bool limits = false;
      if (peek() == kTokLimits || peek() == kTokNolimits) {
        shift();
        limits = true;
      }
      ceq* tm;
      if (peek() == mark) {
        shift();
        Run q = parse_argument();
        if (t == kTokDivision) {
          tm = reg(ctempl_division_quotient::create());
        } else {
          // This template is put together by hand. It is recorded while still empty, and the boxes
          // and the sign are recorded when made, so linking them afterwards counts nothing twice.
          // The sign must stay the last child, after the boxes that fill() finds by index.
          tm = reg(new_ceq(kNodeTemplate, kTemplateRdivisionQuotient, 0));
          ceq* b1 = new_box();
          ceq* b2 = new_box();
          ceq* sign = reg(cvariable_base::create_by_id(kVariableRdivision));
          b1->next = b2, b2->prev = b1, b2->next = sign, sign->prev = b2;
          set_children(tm, b1);
        }
        fill(tm, 0, x);
        fill(tm, 1, q);
      } else {
        if (limits) throw SyntaxError{};
        if (t == kTokDivision) {
          tm = reg(ctempl_division::create());
        } else {
          tm = reg(new_ceq(kNodeTemplate, kTemplateRdivision, 0));
          ceq* b1 = new_box();
          ceq* sign = reg(cvariable_base::create_by_id(kVariableRdivision));
          b1->next = sign, sign->prev = b1;
          set_children(tm, b1);
        }
        fill(tm, 0, x);
      }
      // Makes sure that either form leaves here with alignment data, whichever way it was built.
      if (!tm->info) tm->info = new cinfo_align;
      apply_env(tm);
      return one(tm);
    }
    case kTokOverbrace: case kTokUnderbrace: {
      shift();
      Run x = parse_argument();
      const bool over = t == kTokOverbrace;
      ceq* tm;
      // The label is recognised only on the brace's own side, above for the one word and below for
      // the other.
      if (peek() == (over ? kTokSup : kTokSub)) {
        shift();
        Run label = parse_argument();
        tm = reg(over ? ctempl_upper_horizontal::create(kVariableOverbrace)
                      : ctempl_lower_horizontal::create(kVariableUnderbrace));
        fill(tm, 0, x);
        fill(tm, 1, label);
      } else {
        tm = reg(over ? ctempl_over::create(kVariableOverbrace) : ctempl_under::create(kVariableUnderbrace));
        fill(tm, 0, x);
      }
      apply_env(tm);
      return one(tm);
    }
    case kTokWidehat: case kTokWidetilde: case kTokWidetriangle: {
      shift();
      Run x = parse_argument();
      // Built by hand as a content box followed by the wide sign; the box has to come first, as
      // fill() looks for slot 0.
      ceq* tm = reg(new_ceq(kNodeTemplate, kTemplateWide, 0));
      ceq* b = new_box();
      ceq* w = reg(celem_widesymbol::create(t == kTokWidehat    ? kCodeWidehat
                                                 : t == kTokWidetilde ? kCodeWidetilde
                                                                      : kCodeWidetriangle));
      b->next = w, w->prev = b;
      set_children(tm, b);
      fill(tm, 0, x);
      apply_env(w);
      apply_env(tm);
      return one(tm);
    }
    default:
      if (is_big_operator_token(t)) return parse_operator(t);
      break;
  }
  Run a = parse_argument();
  // What follows the argument decides its role: a delimiter word makes it the first part of a
  // fraction-like form, a limits word requires scripts, and bare script marks are optional.
  const int n = peek();
  if (n == kTokAtopwithdelims || n == kTokOverwithdelims || n == kTokAbovewithdelims) {
    shift();
    return withdelims(a, n);
  }
  if (n == kTokLimits || n == kTokNolimits) {
    shift();
    Scripts s;
    if (!parse_scripts(&s)) throw SyntaxError{};
    return scripted(a, n, s);
  }
  Scripts s;
  if (parse_scripts(&s)) return scripted(a, 0, s);
  return a;
}

bool Parser::parse_scripts(Scripts* s) {
  // Takes at most one script of each kind, in either order, so "a_b^c" and "a^b_c" give the same
  // result. The first mark may be a start form; the second has to be the ordinary one.
  const int t = peek();
  const bool sub = t == kTokSub || t == kTokSubStart;
  const bool sup = t == kTokSup || t == kTokSupStart;
  if (!sub && !sup) return false;
  shift();
  (sub ? s->lo : s->up) = parse_argument();
  (sub ? s->lower : s->upper) = true;
  if (peek() == (sub ? kTokSup : kTokSub)) {
    shift();
    (sub ? s->up : s->lo) = parse_argument();
    (sub ? s->upper : s->lower) = true;
  }
  return true;
}

Run Parser::scripted(Run b, int limits, Scripts s) {
  bool limit_like = limits == kTokLimits;
  if (!limits) {
    // With no limits word the base decides: if its last character belongs to a known function
    // whose table flag is 0, the scripts go below and above it. The id is checked against the
    // table's size before it is used as an index.
    ceq* last = b.single(kNodeBox) ? (b.first->child ? last_sibling(b.first->child) : nullptr) : b.last;
    if (last && last->kind == kNodeChar && last->style == kStyleFunction) {
      const cinfo_char* ci = char_info(last);
      if (ci && ci->function_id >= 0 && ci->function_id < kFunctionCount &&
          ceqn_table::get_function(ci->function_id).flag == 0)
        limit_like = true;
    }
  }
  ceq* tm;
  if (limit_like) {
    tm = reg(s.lower && s.upper ? ctempl_under_over_script::create()
             : s.lower          ? ctempl_under_script::create()
                                : ctempl_over_script::create());
    // Here the base goes inside the template, as slot 0. In the other branch it stays in the row
    // in front of the script template.
    fill(tm, 0, one(box_of(b)));
    if (s.lower) fill(tm, 1, s.lo);
    if (s.upper) fill(tm, s.lower ? 2 : 1, s.up);
    apply_env(tm);
    return one(tm);
  }
  // An empty group as base, as in "{}_a", selects the templates for scripts on the left side.
  // Unboxing the empty group below gives nothing, so the template is returned alone.
  const bool empty_base = b.single(kNodeBox) && !b.first->child;
  if (s.lower && s.upper)
    tm = reg(empty_base ? ctempl_lsubscript_lsuperscript::create() : ctempl_subscript_superscript::create());
  else if (s.lower)
    tm = reg(empty_base ? ctempl_lsubscript::create() : ctempl_subscript::create());
  else
    tm = reg(empty_base ? ctempl_lsuperscript::create() : ctempl_superscript::create());
  if (s.lower) fill(tm, 0, s.lo);
  if (s.upper) fill(tm, s.lower ? 1 : 0, s.up);
  apply_env(tm);
  // The base's braces have done their work once the scripts are placed, so its content goes into
  // the row directly; a pile is wrapped so that it can stand there.
  Run base = (b.single(kNodeBox) || b.single(kNodeMultibox)) ? unbox(b.first) : b;
  return join(base, one(tm));
}

Run Parser::long_arrow(int t) {
  const int32_t id = t == kTokLongleftarrow ? kVariableLeftarrow
                     : t == kTokLongrightarrow ? kVariableRightarrow
                                               : kVariableLeftrightarrow;
  // Either limits word is accepted and makes no difference to the result, except that scripts must
  // then follow.
  bool limits = false;
  if (peek() == kTokLimits || peek() == kTokNolimits) {
    shift();
    limits = true;
  }
  Scripts s;
  if (!parse_scripts(&s)) {
    if (limits) throw SyntaxError{};
    const int32_t code = t == kTokLongleftarrow ? kCodeLongLeftArrow
                         : t == kTokLongrightarrow ? kCodeLongRightArrow
                                                   : kCodeLongLeftRightArrow;
    // Without scripts the arrow is an ordinary symbol character; with scripts it becomes a
    // template that carries them. The function id of -1 means that the character belongs to no
    // function.
    ceq* c = reg(celem_char::create(kCharSymbol, code));
    set_char_function(c, -1);
    apply_env(c);
    return one(c);
  }
  ceq* tm = reg(s.lower && s.upper ? ctempl_arrow_under_over_box::create(id)
                : s.lower          ? ctempl_arrow_under_box::create(id)
                                   : ctempl_arrow_over_box::create(id));
  if (s.lower) fill(tm, 0, s.lo);
  if (s.upper) fill(tm, s.lower ? 1 : 0, s.up);
  apply_env(tm);
  return one(tm);
}

// Returns the template with empty operand boxes. Its operands are its neighbours, which are not
// complete until the row has been read, so capture_infix moves them in later.
Run Parser::infix(int t) {
  ceq* n = nullptr;
  auto set_a = [](ceq* node, int32_t a) {
    if (cinfo_align* al = node_info<cinfo_align>(node)) al->align_a = a;
  };
  switch (t) {
    case kTokMid: case kTokBmid: case kTokCmid:
      n = reg(ctempl_mid::create(kVariableVerticalLine));
      set_a(n, t == kTokMid ? 0 : t == kTokBmid ? 1 : 2);
      break;
    case kTokParallel: case kTokBparallel: case kTokCparallel:
      n = reg(ctempl_mid::create(kVariableVerticalDoubleLine));
      set_a(n, t == kTokParallel ? 0 : t == kTokBparallel ? 1 : 2);
      break;
    case kTokSlash: n = reg(ctempl_slash_fraction::create()); break;
    case kTokDiag: n = reg(ctempl_diagonal_fraction::create()); break;
    case kTokTdiag: n = reg(ctempl_script_diagonal_fraction::create()); break;
    case kTokTover: n = reg(ctempl_script_vertical_fraction::create()); break;
    case kTokAtop: {
      ceq* pile = reg(celem_multibox::create(kLineAlignCenter, 0));
      ceq* l1 = new_box();
      ceq* l2 = new_box();
      l1->next = l2, l2->prev = l1;
      set_children(pile, l1);
      // Recorded piece by piece, since the pile and its two lines are in the list already and
      // reg() would count them again.
      n = ctempl_equation::create(pile);
      if (!n) throw out_of_memory();
      made(n);
      made(n->child);
      check_made();
      break;
    }
    case kTokBrace: case kTokChoose: case kTokBrack: {
      const int32_t l = t == kTokBrace ? kVariableLbrace : t == kTokChoose ? kVariableLparen : kVariableLbracket;
      // The closing bracket is taken as the id after the opening one, so each pair must have
      // neighbouring ids.
      n = reg(ctempl_left_right::create(l, l + 1));
      // The template's own box becomes the first line of the new pile. Only the pile is recorded
      // here, as that box was counted with the template, and the second line is linked on by hand.
      ceq* pile = wrap_in_multibox(n->child, kLineAlignCenter, 0);
      if (!pile) throw out_of_memory();
      made(pile);
      check_made();
      ceq* second = new_box();
      pile->child->next = second;
      second->prev = pile->child;
      second->parent = pile;
      break;
    }
    default:  // "\over", "\dover", "\above"
      n = reg(ctempl_vertical_fraction::create(kVariableHorizontalLine));
      // The dimension has to be there, but its value is not used.
      if (t == kTokAbove) expect(kTokDimension);
      break;
  }
  // Both marks are set together and stay until capture_infix has looked at both sides.
  n->flags |= kFlagTakesLeft | kFlagTakesRight;
  apply_env(n);
  return one(n);
}

Run Parser::parse_operator(int t) {
  // Must be read before the next peek() overwrites val_. For the plain integral it is the number
  // of signs, and anything below 1 counts as 1.
  const int count = val_.number;
  shift();
  const bool stretchy = t >= kTokXint && t <= kTokXoiiint;
  const bool integral = stretchy || t == kTokInt || t == kTokIint || t == kTokIiint || t == kTokOint ||
                        t == kTokOiint || t == kTokOiiint;
  int32_t shape = 0, signs = 1;
  switch (t) {
    case kTokInt: signs = count < 1 ? 1 : count; break;
    case kTokIint: case kTokXiint: signs = 2; break;
    case kTokIiint: case kTokXiiint: signs = 3; break;
    case kTokOint: case kTokXoint: shape = 1; break;
    case kTokOiint: case kTokXoiint: shape = 1, signs = 2; break;
    case kTokOiiint: case kTokXoiiint: shape = 1, signs = 3; break;
    default: break;
  }
  int limits = 0;
  if (peek() == kTokLimits || peek() == kTokNolimits) {
    limits = peek();
    shift();
  }
  Scripts s;
  peek();
  // Remembered before the scripts are read, because the check for a lone superscript comes after
  // they are taken; the error would otherwise point behind them.
  const size_t scripts_at = lex_.token_start();
  const bool scripts = parse_scripts(&s);
  if (limits && !scripts) throw SyntaxError{};
  if (scripts && !s.lower) throw SyntaxError{scripts_at};  // only a superscript fits no rule
  const bool under = limits == kTokLimits;
  const int32_t code = large_operator_code(t);
  const int32_t st = stretchy ? 1 : 0;
  ceq* tm;
  if (!scripts)
    tm = integral ? ctempl_int_box::create(st, shape, signs) : ctempl_op_box::create(code, 1);
  else if (!s.upper)
    tm = integral ? (under ? ctempl_int_under_box::create(st, shape, signs) : ctempl_int_sub_box::create(st, shape, signs))
                  : (under ? ctempl_op_under_box::create(code, 1) : ctempl_op_sub_box::create(code, 1));
  else
    tm = integral ? (under ? ctempl_int_under_over_box::create(st, shape, signs)
                           : ctempl_int_sub_super_box::create(st, shape, signs))
                  : (under ? ctempl_op_under_over_box::create(code, 1) : ctempl_op_sub_super_box::create(code, 1));
  reg(tm);
  // Slot 0 stays free for the operand that capture_operators brings. An upper limit exists only
  // together with a lower one, so 2 is always its slot.
  if (s.lower) fill(tm, 1, s.lo);
  if (s.upper) fill(tm, 2, s.up);
  tm->flags |= kFlagTakesOperand;
  apply_env(last_sibling(tm->child));
  apply_env(tm);
  return one(tm);
}

int Parser::parse_delimiter() {
  const int t = peek();
  if (!is_delimiter(t)) throw SyntaxError{};
  shift();
  return t;
}

ceq* Parser::fence_template(int left_word, int d1, int d2, Run content) {
  (void)left_word;
  // A dot gives -1, meaning that this side has no delimiter. With two of them there is no template
  // to build, and the null tells the caller to use the content unfenced.
  const int32_t v1 = delimiter_variable(d1), v2 = delimiter_variable(d2);
  ceq* tm;
  if (v1 < 0 && v2 < 0) return nullptr;
  if (v1 < 0) tm = reg(ctempl_right::create(v2));
  else if (v2 < 0) tm = reg(ctempl_left::create(v1));
  else tm = reg(ctempl_left_right::create(v1, v2));
  fill(tm, 0, content);
  return tm;
}

Run Parser::parse_fence(int left) {
  const int d1 = parse_delimiter();
  // What stands between the two words is read as a group, as TeX reads it:
  // scripts, infix words and lines included.
  Env e;
  // Only the face goes into the fence. Bits and size start unset, and switches made inside end at
  // the closing word.
  if (!envs_.empty()) e.face = envs_.back().face;
  const size_t saved = envs_.size();
  envs_.push_back(e);
  Run lines = parse_lines();
  envs_.resize(saved);
  const int right = peek();
  // Any closing word will do, not just the partner of the opening one. The mode below leaves its
  // default only where both words are of the same special kind.
  if (!is_right_word(right)) throw SyntaxError{};
  shift();
  const int d2 = parse_delimiter();
  Run x;
  if (!lines.empty()) {
    ceq* b = box_of(lines);
    flag_function_letters(b);
    x = one(b);
  }
  ceq* tm = fence_template(left, d1, d2, x);
  if (!tm) return x;  // "." on both sides: no fence
  int32_t mode = 0;
  if (left == kTokBleft && right == kTokBright) mode = 1;
  if (left == kTokCleft && right == kTokCright) mode = 2;
  if (cinfo_align* al = node_info<cinfo_align>(tm)) al->align_a = mode;
  apply_env(tm);
  return one(tm);
}

Run Parser::withdelims(Run a, int tok) {
  const int d1 = parse_delimiter();
  const int d2 = parse_delimiter();
  if (tok == kTokAbovewithdelims) expect(kTokDimension);
  Run b = parse_argument();
  ceq* inner;
  if (tok == kTokAtopwithdelims) {
    inner = reg(ctempl_vertical_fraction::create(kVariableHorizontalLine));
    fill(inner, 0, b);
    fill(inner, 1, a);
  } else {
    ceq* pile = reg(celem_multibox::create(kLineAlignCenter, 0));
    // A pile is wrapped before it becomes a line, as in parse_lines, so that no pile is the direct
    // child of another.
    auto line = [this](Run r) { return box_of(r.single(kNodeMultibox) ? one(wrap_pile(r.first)) : r); };
    ceq* la = line(a);
    ceq* lb = line(b);
    la->next = lb, lb->prev = la;
    set_children(pile, la);
    apply_env(pile);
    ceq* eq = ctempl_equation::create(pile);
    if (!eq) throw out_of_memory();
    made(eq);
    made(eq->child);
    check_made();
    apply_env(eq);
    inner = reg(ctempl_left_right::create(kVariableLparen, kVariableRparen));
    set_children(inner->child, eq);
  }
  apply_env(inner);
  ceq* tm = fence_template(kTokLeft, d1, d2, one(inner));
  if (!tm) return one(inner);
  if (cinfo_align* al = node_info<cinfo_align>(tm)) al->align_a = 0;
  apply_env(tm);
  return one(tm);
}

Run Parser::parse_argument() {
  Depth guard(*this);
  const int t = peek();
  // Reads one operand without its scripts. Groups and atoms are tried first, and they are the
  // forms that may be followed by a prime; a token that begins no operand is a syntax error.
  if (t == kTokLbrace || is_group_word(t)) return accent_after(parse_group());
  if (is_atom_token(t)) return accent_after(parse_atom());
  if (is_prefix_accent(t)) {
    shift();
    return prefix_accent(t);
  }
  if (is_sized_word(t)) {
    shift();
    if (!is_atom_token(peek())) throw SyntaxError{};
    Run a = parse_atom();
    const bool m = t == kTokBigm || t == kTokBBigm || t == kTokBiggm;
    // Only the last node gets the class, so a run of several letters is affected at its end alone.
    if (a.last) apply_spacing_class(a.last, m ? 4 : 0);
    return a;
  }
  if (is_space_token(t)) {
    shift();
    ceq* sp = reg(celem_space::create(space_kind(t)));
    apply_env(sp);
    // The double-width space has no node kind of its own and is made of two em spaces.
    if (t != kTokQquad) return one(sp);
    ceq* sp2 = reg(celem_space::create(kSpaceEm));
    apply_env(sp2);
    return join(one(sp), one(sp2));
  }
  if (t == kTokAlign || t == kTokHfill) {
    shift();
    ceq* n = reg(t == kTokAlign ? celem_align::create() : celem_hfill::create());
    apply_env(n);
    return one(n);
  }
  if (is_left_word(t)) {
    shift();
    return parse_fence(t);
  }
  switch (t) {
    case kTokBinom: case kTokTbinom: case kTokDbinom: case kTokFrac: case kTokThickfrac: case kTokDfrac:
    case kTokTfrac: case kTokSqrt: case kTokCsqrt: case kTokRoot: case kTokCroot: case kTokCases: case kTokPmatrix:
    case kTokBordermatrix: case kTokOverleftarrow: case kTokOverrightarrow: case kTokOverleftrightarrow:
    case kTokUnderleftarrow: case kTokUnderrightarrow: case kTokUnderleftrightarrow: case kTokOverline:
    case kTokOvereq: case kTokUnderline: case kTokUndereq: case kTokOverbracket: case kTokUnderbracket:
    case kTokOverparen: case kTokUnderparen: case kTokBuildrel: case kTokVphantom: case kTokPhantom:
      shift();
      return command(t);
    default:
      throw SyntaxError{};
  }
}

Run Parser::command(int t) {
  ceq* tm = nullptr;
  switch (t) {
    case kTokBinom: case kTokTbinom: case kTokDbinom: {
      Run a = parse_argument();
      Run b = parse_argument();
      ceq* rel = reg(ctempl_buildrel::create());
      fill(rel, 0, a);
      fill(rel, 1, b);
      tm = reg(ctempl_left_right::create(kVariableLparen, kVariableRparen));
      // The symbol pair is stacked in a template without a line, and this is set inside the
      // parentheses.
      set_children(tm->child, rel);
      break;
    }
    case kTokFrac: case kTokThickfrac: case kTokDfrac: case kTokTfrac: {
      Run a = parse_argument();
      Run b = parse_argument();
      tm = reg(t == kTokTfrac ? ctempl_script_vertical_fraction::create()
                              : ctempl_vertical_fraction::create(kVariableHorizontalLine));
      // The fraction keeps the part below the line in slot 0, so the second argument goes in
      // first. operand_boxes relies on the same order.
      fill(tm, 0, b);
      fill(tm, 1, a);
      break;
    }
    case kTokSqrt: case kTokCsqrt: {
      Run x = parse_argument();
      tm = reg(ctempl_sqrt::create());
      fill(tm, 0, x);
      if (cinfo_align* al = node_info<cinfo_align>(tm)) al->align_b = t == kTokCsqrt ? 1 : 0;
      break;
    }
    case kTokRoot: case kTokCroot: {
      // The index is a row that ends at the "of" word, which counts as a terminator. It needs
      // finish_run like any row, or infix words in it would never get their operands.
      Run index = finish_run(parse_row());
      expect(kTokOf);
      Run x = parse_argument();
      tm = reg(ctempl_root_of::create());
      fill(tm, 0, x);
      fill(tm, 1, index);
      if (cinfo_align* al = node_info<cinfo_align>(tm)) al->align_b = t == kTokCroot ? 1 : 0;
      break;
    }
    case kTokCases: {
      Run g = parse_group();
      tm = reg(ctempl_left::create(kVariableLbrace));
      fill(tm, 0, g);
      if (cinfo_align* al = node_info<cinfo_align>(tm)) al->align_a = al->align_b = al->align_c = 0;
      break;
    }
    case kTokPmatrix: case kTokBordermatrix: {
      // Taken before the group is read: the word has been shifted but nothing peeked, so this is
      // still the offset of the matrix word, where a size error should point.
      const size_t at = lex_.token_start();
      ceq* m = build_matrix(box_of(parse_group()), at);
      if (!m) throw Fatal{};
      apply_env(m);
      if (t == kTokBordermatrix) return one(m);
      tm = reg(ctempl_left_right::create(kVariableLparen, kVariableRparen));
      set_children(tm->child, m);
      break;
    }
    case kTokOverleftarrow: case kTokOverrightarrow: case kTokOverleftrightarrow:
    case kTokUnderleftarrow: case kTokUnderrightarrow: case kTokUnderleftrightarrow: {
      Run x = parse_argument();
      // Works only while the six arrow tokens follow each other in the order of the case labels.
      // The fifth, under and right, has distance 4, and 4 % 3 = 1 picks the right arrow.
      const int k = (t - kTokOverleftarrow) % 3;
      const int32_t id = k == 0 ? kVariableLeftarrow : k == 1 ? kVariableRightarrow : kVariableLeftrightarrow;
      tm = reg(t < kTokUnderleftarrow ? ctempl_overarrow::create(id) : ctempl_underarrow::create(id));
      fill(tm, 0, x);
      break;
    }
    case kTokOverline: case kTokOvereq: case kTokOverbracket: case kTokOverparen: {
      Run x = parse_argument();
      const int32_t id = t == kTokOverline ? kVariableHorizontalLine
                         : t == kTokOvereq ? kVariableHorizontalDoubleLine
                         : t == kTokOverbracket ? kVariableOverbracket
                                                : kVariableOverparen;
      tm = reg(ctempl_over::create(id));
      fill(tm, 0, x);
      break;
    }
    case kTokUnderline: case kTokUndereq: case kTokUnderbracket: case kTokUnderparen: {
      Run x = parse_argument();
      const int32_t id = t == kTokUnderline ? kVariableHorizontalLine
                         : t == kTokUndereq ? kVariableHorizontalDoubleLine
                         : t == kTokUnderbracket ? kVariableUnderbracket
                                                 : kVariableUnderparen;
      tm = reg(ctempl_under::create(id));
      fill(tm, 0, x);
      break;
    }
    case kTokBuildrel: {
      Run a = parse_argument();
      // The first part is read as a single argument, not as a row, so the "over" word is still
      // unread here and does not become a fraction.
      expect(kTokOver);
      Run b = parse_argument();
      // The part before "\over" is set over the relation after it: the
      // template's upper box comes first.
      tm = reg(ctempl_buildrel::create());
      fill(tm, 0, a);
      fill(tm, 1, b);
      break;
    }
    case kTokVphantom:
    case kTokPhantom: {
      Run x = parse_argument();
      // A phantom of an empty group would hold nothing, so the empty box is returned in its place.
      if (x.single(kNodeBox) && !x.first->child) return x;
      ceq* content = box_of(x);
      content->parent = nullptr;
      content->next = content->prev = nullptr;
      tm = t == kTokPhantom ? celem_hphantom::create(content) : celem_vphantom::create(content);
      if (!tm) throw Fatal{};
      made(tm);
      check_made();
      break;
    }
    default:
      throw SyntaxError{};
  }
  apply_env(tm);
  return one(tm);
}

Run Parser::parse_atom() {
  const int t = peek();
  const TokenValue v = val_;
  // A word the dialect lacks is read as its letters, and named: it was
  // likely meant as LaTeX ("\mathrm"), which the dialect has no word for.
  if (t == kTokUndefined)
    AddWarning("The Command is not supported. Read as its letters.",
               v.text.empty() ? text_.substr(lex_.token_start(), 2) : "\\" + v.text);
  shift();
  // Plus, minus and equals become symbol nodes by code; all other bytes stay plain characters,
  // with letters in the variable style and digits in the number style.
  auto make_char = [this](unsigned char c) {
    ceq* n;
    if (c == '+' || c == '-' || c == '=') {
      n = reg(celem_char::create(kCharSymbol, c == '+' ? kCodePlus : c == '-' ? kCodeMinus : kCodeEqual));
    } else {
      n = reg(celem_char::create(kCharPlain, c));
      if (letter(c)) n->style = kStyleVariable;
      if (digit(c)) n->style = kStyleNumber;
    }
    set_char_function(n, -1);
    apply_env(n);
    return n;
  };
  auto make_dbcs = [this](int32_t code) {
    ceq* n = reg(celem_char::create(kCharDouble, code));
    set_char_function(n, -1);
    n->style = kStyleText;
    apply_env(n);
    return n;
  };
  Run r;
  switch (t) {
    case kTokChar:
      return one(make_char(static_cast<unsigned char>(v.number)));
    case kTokTextRun:
      // The node count of the run is known already, so the limit is tested once for all of it
      // before the loop.
      will_make(static_cast<int64_t>(v.text.size()));
      for (char c : v.text) r = join(r, one(make_char(static_cast<unsigned char>(c))));
      return r;
    case kTokDbcsChar:
      return one(make_dbcs(v.number));
    case kTokUnicodeChar: {
      // Kept by its code point, in the text style, as a QVF \u item is.
      ceq* n = reg(celem_char::create(kCharPlain, v.number));
      n->style = kStyleText;
      set_char_function(n, -1);
      apply_env(n);
      return one(n);
    }
    case kTokDbcsText:
      will_make(static_cast<int64_t>(v.text.size() / 2));
      // Two bytes make one code, the first being the high one: 0x81 and 0x40 give 129 * 256 + 64 =
      // 33088. The condition keeps the second index inside the string.
      for (size_t i = 0; i + 1 < v.text.size(); i += 2)
        r = join(r, one(make_dbcs(static_cast<unsigned char>(v.text[i]) * 256 + static_cast<unsigned char>(v.text[i + 1]))));
      return r;
    case kTokFunction:
    case kTokUndefined: {
      const std::string letters = t == kTokFunction ? ceqn_table::get_function(v.number).name : v.text;
      will_make(static_cast<int64_t>(letters.size()));
      for (char c : letters) {
        ceq* n = reg(celem_char::create(kCharPlain, static_cast<unsigned char>(c)));
        n->style = kStyleFunction;
        // Each letter of a function word carries the function's id, which is how scripted()
        // recognises it from its last letter. Letters of an undefined word get -1 and an explicit
        // style instead.
        set_char_function(n, t == kTokFunction ? v.number : -1);
        if (t == kTokUndefined) n->flags |= kCeqExplicitStyle;
        apply_env(n);
        r = join(r, one(n));
      }
      return r;
    }
    case kTokSymbol: {
      ceq* n = reg(celem_char::create(kCharSymbol, v.number));
      set_char_function(n, -1);
      apply_env(n);
      return one(n);
    }
    default: {  // "\mathstrut"
      ceq* n = reg(celem_mathstrut::create());
      apply_env(n);
      return one(n);
    }
  }
}

namespace {
// Exactly one child, and that a character: the case where an accent can go on the character itself
// instead of a template round the group.
bool lone_character_box(const Run& b) {
  return b.single(kNodeBox) && b.first->child && !b.first->child->next && b.first->child->kind == kNodeChar;
}
ceq* take_lone_character(ceq* box) {
  // Needs a box that passed the test above. The character leaves with all its links cleared, and
  // the box stays behind empty for sweep.
  ceq* c = box->child;
  box->child = nullptr;
  c->parent = nullptr;
  c->next = c->prev = nullptr;
  return c;
}
}  // namespace

Run Parser::accent_after(Run b) {
  if (peek() != kTokPrime) return b;
  // The kind of prime comes with the token, and is saved before another peek can replace it.
  const int32_t type = val_.number;
  shift();
  if (lone_character_box(b)) {
    ceq* c = take_lone_character(b.first);
    ceq* a = reg(celem_accent::create(kAccentRight, type));
    apply_env(a);
    attach_accent(c, a, kAccentRight);
    return one(c);
  }
  // A larger group is accented as a whole through a template: "{a}'" puts the prime on a, but
  // "{ab}'" builds a template round both letters.
  if (b.single(kNodeBox) || b.single(kNodeMultibox)) {
    ceq* tm = reg(ctempl_right_accent::create(type));
    fill(tm, 0, b);
    apply_env(tm);
    return one(tm);
  }
  if (b.last) {
    ceq* a = reg(celem_accent::create(kAccentRight, type));
    apply_env(a);
    // A bare run without braces gets the prime on its last character, so in the run ab it goes to
    // b.
    attach_accent(b.last, a, kAccentRight);
  }
  return b;
}

Run Parser::prefix_accent(int t) {
  int32_t position = kAccentUpper, type = 0;
  switch (t) {
    case kTokHat: type = kAccentTypeHat; break;
    case kTokCheck: type = kAccentTypeCheck; break;
    case kTokTilde: type = kAccentTypeTilde; break;
    case kTokAcute: type = kAccentTypeAcute; break;
    case kTokGrave: type = kAccentTypeGrave; break;
    case kTokDot: type = kAccentTypeDot; break;
    case kTokDdot: type = kAccentTypeDdot; break;
    case kTokDddot: type = kAccentTypeDddot; break;
    case kTokBar: type = kAccentTypeBar; break;
    case kTokVec: type = kAccentTypeVec; break;
    case kTokBreve: type = kAccentTypeBreve; break;
    case kTokNot: position = kAccentOverlay, type = kAccentTypeNot; break;
    case kTokMidbar: position = kAccentOverlay, type = kAccentTypeMidbar; break;
    default: position = kAccentLeft, type = kAccentTypeBackPrime; break;
  }
  Run b;
  bool group_in_group = false;
  const int n = peek();
  if (n == kTokLbrace || is_group_word(n)) {
    b = parse_group();
    // Copied right after the call, because the next brace group to close overwrites the member.
    group_in_group = group_in_group_;
  } else if (is_atom_token(n)) {
    b = parse_atom();
  } else {
    throw SyntaxError{};
  }
  // A stroke over a group that holds a group ("\not{{a}}") goes through
  // the group, as the negation template, also round one character: the
  // writer's form of that template, which "\not{a}" (the character
  // struck) cannot be.
  if (lone_character_box(b) && !(position == kAccentOverlay && group_in_group)) {
    ceq* c = take_lone_character(b.first);
    ceq* a = reg(celem_accent::create(position, type));
    apply_env(a);
    attach_accent(c, a, position);
    return one(c);
  }
  if (b.single(kNodeBox) || b.single(kNodeMultibox)) {
    // A stroke through a group is the negation template with the stroke of
    // the same shape, as the palette pairs them: the group stays struck.
    ceq* tm = reg(position == kAccentOverlay
                      ? ctempl_negate::create(type == kAccentTypeNot ? kVariableSlash : kVariableHorizontalLine)
                  : position == kAccentLeft ? ctempl_left_accent::create(type)
                                            : ctempl_upper_accent::create(type));
    fill(tm, 0, b);
    apply_env(tm);
    return one(tm);
  }
  // An accent written before a bare run belongs to its first character, where a prime after it
  // belongs to the last.
  if (b.first) {
    ceq* a = reg(celem_accent::create(position, type));
    apply_env(a);
    attach_accent(b.first, a, position);
  }
  return b;
}

Run Parser::parse_group() {
  Depth guard(*this);
  const int t = peek();
  if (!is_group_word(t)) return parse_brace_group();
  shift();
  // Calls itself, so several words may stand before one group; the word nearest the brace acts
  // first.
  Run g = parse_group();
  if (t >= kTokNoalign && t <= kTokEqbottom) {
    // Alignment words change piles only. A group of one line is returned as it is, without an
    // error.
    if (!g.single(kNodeMultibox)) return g;
    ceq* pile = g.first;
    switch (t) {
      case kTokEqleft: set_pile_values(pile, 0, kLineAlignPoints); break;
      case kTokEqright: set_pile_values(pile, 0, kLineAlignRight); break;
      case kTokEqcenter: case kTokGather: set_pile_values(pile, 0, kLineAlignCenter); break;
      case kTokEqtop: set_pile_values(pile, 1, kValignCenter); break;
      case kTokEqbase: set_pile_values(pile, 1, kValignBaseline); break;
      case kTokEqbottom: set_pile_values(pile, 1, kValignBottom); break;
      default: {  // "\noalign"
        if (cinfo_multibox* mb = node_info<cinfo_multibox>(pile)) mb->line_align = mb->align_extra = 0;
        for (ceq* line = pile->child; line; line = line->next)
          for (ceq* c = line->child; c;) {
            // Read before the unlink, which takes the node out of the list being walked.
            ceq* next = c->next;
            if (c->kind == kNodeAlign) unlink_node(c);
            c = next;
          }
        break;
      }
    }
    return g;
  }
  ceq* b = box_of(g);
  if (t == kTokMathstyle) set_math_style(b);
  else if (t == kTokText) apply_text_style(b);
  else apply_size_word(b, t - kTokFullstyle);
  return one(b);
}

Run Parser::parse_brace_group() {
  if (peek() != kTokLbrace) throw SyntaxError{};
  shift();
  // Taken after the shift, so it is the number that includes this "{". A group that opens right
  // after it gets this number plus one.
  const int64_t open = shifted_;
  Env e;
  // The face is inherited unless a math style word stands before the brace; bits and size always
  // start unset. The pending flags are then cleared, so they do not act on a group further in.
  if (!(lex_.pending_flags() & kPendingMathStyle) && !envs_.empty()) e.face = envs_.back().face;
  lex_.clear_pending();
  const size_t saved = envs_.size();
  envs_.push_back(e);
  Run lines = parse_lines();
  // For "{{a}}" with the outer brace as token 1, the inner one is 2, a is 3 and the inner close is
  // 4; here open is 1 and shifted_ is 4, so both tests hold. In "{{a}b}" the count is already 5,
  // and the second test fails.
  group_in_group_ = closed_open_ == open + 1 && closed_end_ == shifted_;
  expect(kTokRbrace);
  closed_open_ = open;
  closed_end_ = shifted_;
  envs_.resize(saved);
  if (lines.empty()) return one(new_box());
  ceq* b = box_of(lines);
  flag_function_letters(b);
  return one(b);
}

Run Parser::parse_inline_math() {
  expect(kTokOpen);
  const size_t saved = envs_.size();
  // Starts from a blank state: not even the face of the text around it goes into the formula.
  envs_.push_back(Env{});
  lex_.clear_pending();
  Run lines = parse_lines();
  expect(kTokClose);
  envs_.resize(saved);
  if (lines.empty()) return one(new_box());
  // Returned without a box, unlike a brace group, so the formula's nodes join the surrounding row
  // directly.
  return lines;
}

ceq* Parser::build_matrix(ceq* group, size_t at) {
  using Cells = std::vector<Run>;
  auto cut = [](ceq* line) {
    // Begins with one empty cell and adds another at each mark, so n marks give n + 1 cells: "a &
    // b" gives two, and "a &" also gives two, the second one empty. The line loses its children in
    // the process.
    Cells cells(1);
    ceq* n = line->child;
    line->child = nullptr;
    while (n) {
      ceq* next = n->next;
      n->prev = n->next = nullptr;
      n->parent = nullptr;
      if (n->kind == kNodeAlign) {
        cells.emplace_back();
      } else {
        Run& cell = cells.back();
        if (cell.last) {
          cell.last->next = n;
          n->prev = cell.last;
          cell.last = n;
        } else {
          cell = one(n);
        }
      }
      n = next;
    }
    return cells;
  };
  std::vector<Cells> rows;
  int32_t horizontal = kLineAlignCenter, vertical = 0;
  if (group->kind == kNodeBox) {
    rows.push_back(cut(group));
    // One line with no alignment mark is no matrix. Its content is cut loose by now, so the caller
    // must not go on using the group; it fails the read.
    if (rows[0].size() < 2) return nullptr;
  } else {
    if (group->has_flags(kFlagPileAligned))
      if (cinfo_multibox* mb = node_info<cinfo_multibox>(group)) horizontal = mb->line_align, vertical = mb->align_extra;
    for (ceq* line = group->child; line; line = line->next) {
      if (line->kind == kNodeBox) rows.push_back(cut(line));
      else rows.push_back(Cells{one(line)});
    }
    // Lines taken whole as a cell are still linked to their neighbours, because the loop above
    // needed next to move on. The links are cleared now, or a cell would pull the following lines
    // in with it.
    for (Cells& r : rows)
      for (Run& c : r)
        if (c.first && c.first == c.last) c.first->next = c.first->prev = nullptr;
  }
  size_t columns = 0;
  // The longest row sets the width, and shorter ones leave their last cells empty: rows of two and
  // three cells make three columns.
  for (const Cells& r : rows) columns = std::max(columns, r.size());
  if (rows.size() > static_cast<size_t>(kMaxMatrixSide) || columns > static_cast<size_t>(kMaxMatrixSide)) {
    auto count = [](size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    throw Fatal{"a matrix holds at most " + count(kMaxMatrixSide, "row") + " and " + count(kMaxMatrixSide, "column") +
                    ", and this one has " + count(rows.size(), "row") + " and " + count(columns, "column"),
                kMlIllegalLatex, at};
  }
  ceq* m = reg(ctempl_matrix::create(static_cast<int32_t>(columns), static_cast<int32_t>(rows.size()), horizontal,
                                     vertical));
  int c = 0;
  // The matrix is stored by columns while the rows were read by lines, hence the swapped indices.
  // The size test on the row protects the short ones.
  for (ceq* col = m->child; col; col = col->next, ++c) {
    int r = 0;
    for (ceq* cell = col->child; cell; cell = cell->next, ++r)
      if (static_cast<size_t>(c) < rows[r].size() && rows[r][c].first) set_children(cell, rows[r][c].first);
  }
  return m;
}

// The bracketed root form becomes "\root{index}\of" before the parse.
// Brackets nest, so an index may hold another bracketed root; inside a group
// of the index they are its characters ("\sqrt[{[}]{x}", as TeX reads an
// optional argument). A bracket in an escape, a comment or a double-byte
// character is none.
std::string rewrite_bracket_roots(const std::string& s) {
  static const char kForm[] = "\\sqrt[";
  constexpr size_t kFormLength = sizeof(kForm) - 1;
  // Most texts have no such form and are returned unchanged, without the scan.
  if (s.find(kForm) == std::string::npos) return s;
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  struct Open {
    bool root;  // the "[" began a root's index
    int depth;  // the group depth it stands at
  };
  std::vector<Open> open;
  int depth = 0;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, kFormLength, kForm) == 0) {
      // "\sqrt[3]{x}" becomes "\root{3}\of{x}": the opening is replaced here and its "]" further
      // down, while the radicand is copied. The nested "\sqrt[\sqrt[2]{y}]{x}" gives
      // "\root{\root{2}\of{y}}\of{x}".
      out += "\\root{";
      open.push_back({true, depth});
      i += kFormLength;
      continue;
    }
    // Escapes, comments and double-byte characters are copied as whole units. A unit longer than
    // one byte gives c = 0, so no bracket or brace inside it is looked at.
    const size_t n = plain_tex_unit_length(s, i);
    const char c = n == 1 ? s[i] : '\0';
    // A bracket matters only at the group depth of the innermost open one. Plain "[" are pushed
    // too, so that their "]" is paired with them and does not end the root's index.
    const bool counts = !open.empty() && open.back().depth == depth;
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (c == '[' && counts) open.push_back({false, depth});
    if (c == ']' && counts) {
      const bool root = open.back().root;
      open.pop_back();
      if (root) {
        out += "}\\of";
        ++i;
        continue;
      }
    }
    out.append(s, i, n);
    i += n;
  }
  return out;
}

}  // namespace
}  // namespace plaintex

bool read_plain_tex() {
  plain_tex_root = nullptr;
  if (plain_tex_input.empty()) return false;
  try {
    // Kept in a local because the parser and its lexers refer to the string and do not copy it; it
    // must stay declared before the parser.
    const std::string text = plaintex::rewrite_bracket_roots(plain_tex_input);
    plaintex::Parser parser(text);
    plain_tex_root = parser.run();
    if (!plain_tex_root && parser.out_of_memory_) {
      SetError(kMlMemoryError, "the plain-TeX reader");
    } else if (!plain_tex_root && !parser.error_.empty()) {
      // What is wrong, and at which byte of the text.
      std::string why = parser.error_ + " (at byte " + std::to_string(parser.error_at_) + ")";
      // The messages are written in lower case, and only the first letter is raised: "syntax
      // error" at offset 12 reads "Syntax error (at byte 12)".
      why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
      SetErrorWithReason(parser.error_code_, "the plain-TeX reader", why);
    }
  } catch (unsigned code) {
    plain_tex_root = nullptr;
    // Memory that ran out is told apart from a text the dialect refuses.
    if (code == kQvErrAlloc) SetError(kMlMemoryError, "the plain-TeX reader");
  } catch (const std::bad_alloc&) {
    plain_tex_root = nullptr;
    SetError(kMlMemoryError, "the plain-TeX reader");
  } catch (...) {
    plain_tex_root = nullptr;
  }
  return plain_tex_root != nullptr;
}

ceq* read_plain_tex_text(const std::string& text) {
  // A wrapper that keeps the globals out of the caller's hands: it sets the input, takes the root
  // and leaves both cleared. The caller owns the returned tree, and null means that the read
  // failed.
  plain_tex_input = text;
  ceq* root = read_plain_tex() ? plain_tex_root : nullptr;
  plain_tex_root = nullptr;
  plain_tex_input.clear();
  return root;
}

namespace {
// Registers a function that brings both globals back to their starting state. It sets the root
// pointer to null without deleting the nodes, so it is no way to free a tree.
const qv::ProcessStateReset kReset(qv::StateLayer::Convert, "the plain-TeX reader's input and root", [] {
                                   plain_tex_input.clear();
                                   plain_tex_root = nullptr;
                                 });
}  // namespace
