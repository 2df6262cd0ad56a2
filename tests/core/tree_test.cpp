#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/elements.h"
#include "platform/appsettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
// A box holding one character per letter of `text`.
ceq* line(const std::string& text) {
  ceq* box = celem_box::create(0, 0);
  ceq* prev = nullptr;
  for (char c : text) {
    ceq* ch = celem_char::create(0, c);
    if (prev) insert_run_after(prev, ch);
    else set_children(box, ch);
    prev = ch;
  }
  return box;
}
std::string codes(const ceq* first) {
  std::string s;
  for (; first; first = first->next) s.push_back(static_cast<char>(first->code));
  return s;
}
struct Tree {
  ceq* root;
  explicit Tree(ceq* r) : root(r) {}
  ~Tree() { unlink_and_delete_node(root); }
};
}  // namespace

TEST(Ceq, SerialsAndReset) {
  ceq* a = new_ceq(kNodeChar, 0, 'a');
  ceq* b = new_ceq(kNodeChar, 0, 'b');
  EXPECT_EQ(b->serial, a->serial + 1);
  EXPECT_EQ(a->flags, 0x5000u);
  EXPECT_EQ(a->hash_code(), a->serial);
  EXPECT_TRUE(a->is_kind_of("ceq"));
  EXPECT_TRUE(a->is_kind_of("myhash"));
  EXPECT_TRUE(a->equals(b));
  EXPECT_FALSE(a->equals(nullptr));

  a->style = 33;
  a->glyph->face = "Face";
  a->flags = 0xFFFFFu;
  const int serial = a->serial;
  a->reset_attributes(2);
  EXPECT_EQ(a->serial, serial);
  EXPECT_EQ(a->style, 33);
  EXPECT_EQ(a->glyph->face.str(), "Face");
  EXPECT_EQ(a->size_level, 2);
  EXPECT_EQ(a->flags & 0x7Eu, 0x4u);
  EXPECT_EQ(a->flags & (kCeqLaidOut | kCeqDrawn | 0x10000u), 0u);
  EXPECT_EQ(a->flags & (kCeqNew | kCeqForce), kCeqNew | kCeqForce);
  b->style = 5;
  b->glyph->face = "Face";
  b->reset_attributes(0);
  EXPECT_EQ(b->style, 0);
  EXPECT_TRUE(b->glyph->face.empty());

  ceq* integral = new_ceq(kNodeIntegral, 0, 0);
  integral->size_level = 4;
  EXPECT_EQ(integral->effective_size_level(), 9);
  delete a;
  delete b;
  delete integral;
}

TEST(Ceq, RunOperations) {
  Tree t(line("abcde"));
  ceq* a = t.root->child;
  ceq* c = a->next->next;

  // set_children from the middle of a run rewinds to its first node.
  ceq* other = celem_box::create(0, 0);
  ceq* x = celem_char::create(0, 'x');
  ceq* y = celem_char::create(0, 'y');
  x->next = y, y->prev = x;
  set_children(other, y);
  EXPECT_EQ(other->child, x);
  EXPECT_EQ(y->parent, other);
  delete_node_tree(other);

  // A whole run given by its last node goes in after c, in order.
  ceq* p = celem_char::create(0, 'p');
  ceq* q = celem_char::create(0, 'q');
  p->next = q, q->prev = p;
  ceq* d = c->next;
  EXPECT_EQ(insert_run_after(c, q), d);
  EXPECT_EQ(codes(t.root->child), "abcpqde");
  EXPECT_EQ(q->parent, t.root);

  // Before the first node: the parent's child moves.
  ceq* z = celem_char::create(0, 'z');
  EXPECT_EQ(insert_run_before(a, z), t.root);
  EXPECT_EQ(t.root->child, z);
  EXPECT_EQ(codes(t.root->child), "zabcpqde");
  EXPECT_EQ(count_run(c), 8);
  EXPECT_EQ(first_sibling(c), z);
  EXPECT_EQ(last_sibling(c)->code, 'e');

  // Unlinking the first child moves the parent's child; the only child leaves none.
  unlink_and_delete_node(z);
  EXPECT_EQ(t.root->child, a);
  ceq* single = line("s");
  ceq* s = unlink_node(single->child);
  EXPECT_EQ(single->child, nullptr);
  EXPECT_EQ(s->parent, nullptr);
  delete_node_tree(s);
  delete_node_tree(single);

  EXPECT_EQ(append_run(a, celem_char::create(0, 'f'))->code, 'f');
  EXPECT_EQ(codes(t.root->child), "abcpqdef");
  EXPECT_EQ(set_children(nullptr, a), nullptr);
  EXPECT_EQ(unlink_node(nullptr), nullptr);
}

TEST(Ceq, WrapAndFill) {
  ceq* tmpl = new_ceq(kNodeTemplate, 6, 0);
  ceq* num = line("ab");
  ceq* den = celem_box::create(1, 1);
  set_children(tmpl, num);
  append_run(num, den);
  den->size_level = 1;
  ceq* mb = wrap_in_multibox(den, 1, 2);
  ASSERT_NE(mb, nullptr);
  EXPECT_EQ(mb->kind, kNodeMultibox);
  EXPECT_EQ(mb->size_level, 1);
  EXPECT_EQ(num->next, mb);
  EXPECT_EQ(mb->prev, num);
  EXPECT_EQ(mb->child, den);
  EXPECT_EQ(den->parent, mb);
  EXPECT_EQ(node_info<cinfo_multibox>(mb)->line_align, 1);
  EXPECT_EQ(wrap_in_multibox(tmpl, 0, 0), nullptr);

  // A box handed over gives its children and is deleted.
  ceq* target = celem_box::create(0, 0);
  fill_box_from(target, line("xyz"));
  EXPECT_EQ(codes(target->child), "xyz");
  EXPECT_EQ(target->child->parent, target);
  delete_node_tree(target);
  delete_node_tree(tmpl);
}

TEST(Ceq, ChangeFlagsDeep) {
  Tree t(line("a"));
  ceq* chr = t.root->child;
  ceq* accent = celem_accent::create(2, 8);
  celem_char::attach_upper_accent(chr, accent);
  ceq* content = line("c");
  ceq* phantom = celem_vphantom::create(content);
  insert_run_after(chr, phantom);
  ceq* matrix = new_ceq(kNodeTemplate, kTemplateMatrix, 0);
  auto* mi = new cinfo_matrix;
  mi->rows = 2, mi->columns = 2;
  ceq* rule = new_ceq(kNodeVariable, 23, 0);
  mi->set_hline(0, 0, 1, rule);
  matrix->info = mi;
  insert_run_after(phantom, matrix);

  for (ceq* n : {t.root, chr, accent, phantom, content, content->child, matrix, rule}) n->flags = 0x2000;
  ceqn::change_flags_deep(t.root, 0x2000, false);
  for (ceq* n : {t.root, chr, phantom, content, content->child, matrix}) EXPECT_EQ(n->flags, 0x4000u) << n->kind;
  // Attachments and rules only lose the bit.
  EXPECT_EQ(accent->flags, 0u);
  EXPECT_EQ(rule->flags, 0u);
  ceqn::change_flags_deep(t.root, 0x2000, true);
  EXPECT_EQ(t.root->flags, 0x6000u);
  EXPECT_EQ(accent->flags, 0x2000u);
}

TEST(Ceq, FirstAndLastSlot) {
  ceq* box = celem_box::create(0, 0);
  ceq* frac = new_ceq(kNodeTemplate, 6, 0);
  ceq* num = celem_box::create(0, 1);
  ceq* den = celem_box::create(1, 1);
  set_children(frac, num);
  append_run(num, den);
  ceq* after = celem_box::create(0, 0);
  set_children(box, frac);
  append_run(frac, after);
  // Templates are not entered.
  EXPECT_EQ(find_first_slot(frac), after);
  qv::app_settings().western = 1;
  EXPECT_EQ(find_first_slot(num), den);
  EXPECT_EQ(find_last_slot(den), num);
  qv::app_settings().western = 0;
  EXPECT_EQ(find_first_slot(num), num);
  EXPECT_EQ(find_last_slot(num), den);
  qv::app_settings().western = 1;
  // A multi-line box is entered at its first line.
  ceq* mb = celem_multibox::create(0, 0);
  ceq* l1 = celem_box::create(0, 0);
  ceq* l2 = celem_box::create(0, 0);
  set_children(mb, l1);
  append_run(l1, l2);
  EXPECT_EQ(find_first_slot(mb), l1);
  EXPECT_EQ(find_last_slot(mb), l2);
  EXPECT_EQ(find_first_slot(nullptr), nullptr);
  EXPECT_FALSE(is_script_template(frac));
  const int32_t ids[] = {6};
  EXPECT_EQ(find_template_ancestor(num, ids, 1), frac);
  EXPECT_EQ(enclosing_template(den), frac);
  const int32_t kinds[] = {kNodeBox};
  EXPECT_EQ(find_kind_ancestor(frac, kinds, 1), box);
  EXPECT_EQ(find_enclosing_template(den, 47), nullptr);
  delete_node_tree(mb);
  delete_node_tree(box);
}

TEST(Ceq, DetachLastAccent) {
  Tree t(line("ab"));
  ceq* a = t.root->child;
  ceq* one = celem_accent::create(2, 8);
  celem_char::attach_upper_accent(a, one);
  ceq* got = detach_last_accent(a);
  EXPECT_EQ(got, one);
  const cinfo_char* ci = char_info(a);
  for (ceq* s : ci->position_slots) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(ci->attached, nullptr);
  delete got;

  ceq* up = celem_accent::create(2, 8);
  ceq* right = celem_accent::create(1, 5);
  celem_char::attach_upper_accent(a, up);
  celem_char::attach_right_accent(a, right);
  EXPECT_EQ(detach_last_accent(a), right);
  EXPECT_EQ(ci->position_slots[1], nullptr);
  EXPECT_EQ(ci->position_slots[2], up);
  EXPECT_EQ(up->next_attached, nullptr);
  delete right;
  // Stacked at one position: the second is unlinked from the first.
  ceq* up2 = celem_accent::create(2, 12);
  celem_char::attach_upper_accent(a, up2);
  EXPECT_EQ(up->next, up2);
  EXPECT_EQ(detach_last_accent(a), up2);
  EXPECT_EQ(up->next, nullptr);
  EXPECT_EQ(ci->position_slots[2], up);
  delete up2;
}

TEST(Ceq, DeepestBoxOffsetAndExtents) {
  ceq* box = celem_box::create(0, 0);
  ceq* tmpl = new_ceq(kNodeTemplate, 17, 0);
  ceq* inner = celem_box::create(0, 1);
  set_children(tmpl, inner);
  set_children(box, tmpl);
  tmpl->box.set(0, 5, 10, 20);
  inner->box.set(0, 3, 10, 9);
  inner->baseline = 4;
  EXPECT_EQ(deepest_box_offset(box->child, 1), 5 + 3 + 4);
  EXPECT_EQ(deepest_box_offset(box->child, 0), 5);  // the template's top; its level-1 box is not entered

  ceq* a = celem_char::create(0, 'a');
  ceq* b = celem_box::create(0, 0);
  ceq* row = celem_box::create(0, 0);
  set_children(row, a);
  append_run(a, b);
  a->box.set(0, 2, 5, 12);
  a->extent.set(0, -1, 5, 9);
  b->box.set(5, 0, 9, 14);
  compute_row_extent(row);
  EXPECT_EQ(row->extent, myrect(0, 0, 9, 14));
  compute_box_extent(row);
  EXPECT_EQ(row->box, myrect(0, 0, 9, 14));

  // Ink edges far outside the box, as a glyph of a wild size gives them:
  // the sums stop at the ends of the range instead of wrapping round.
  ceq* c = celem_char::create(0, 'c');
  append_run(b, c);
  a->box.set(0, INT32_MAX - 10, 5, INT32_MAX);
  a->extent.set(0, -5, 5, 100);
  c->box.set(9, INT32_MIN + 10, 12, 0);
  c->extent.set(0, -100, 3, 5);
  compute_row_extent(row);
  EXPECT_EQ(row->extent, myrect(0, INT32_MIN, 12, INT32_MAX));
  delete_node_tree(row);
  delete_node_tree(box);
}

TEST(Deletion, OwnedNodesGoWithTheirOwner) {
  // Matrix of 3 rows and 2 columns with its rules.
  ceq* m = new_ceq(kNodeTemplate, kTemplateMatrix, 0);
  auto* mi = new cinfo_matrix;
  mi->rows = 3, mi->columns = 2;
  mi->set_hline(0, 0, 1, new_ceq(kNodeVariable, 23, 0));
  mi->set_hline(1, 0, 1, new_ceq(kNodeVariable, 23, 0));
  mi->set_hline(2, 0, 1, new_ceq(kNodeVariable, 23, 0));  // a rule past the last row is freed too
  mi->set_vline(0, 0, 2, new_ceq(kNodeVariable, 22, 0));
  m->info = mi;
  delete_node_tree(m);

  // Character with three accents, phantom with content: the leak checker
  // reports anything left.
  ceq* chr = celem_char::create(0, 'a');
  celem_char::attach_upper_accent(chr, celem_accent::create(2, 8));
  celem_char::attach_upper_accent(chr, celem_accent::create(2, 9));
  celem_char::attach_right_accent(chr, celem_accent::create(1, 5));
  delete_node_tree(chr);
  delete_node_tree(celem_vphantom::create(line("xy")));

  // Keeping the children.
  ceq* box = line("abc");
  ceq* run = delete_node_keep_children(box);
  EXPECT_EQ(codes(run), "abc");
  for (ceq* n = run; n; n = n->next) EXPECT_EQ(n->parent, nullptr);
  ceq* holder = celem_box::create(0, 0);
  set_children(holder, run);
  delete_node_tree(holder);
}

TEST(Deletion, AttachOrder) {
  ceq* chr = celem_char::create(0, 'a');
  ceq* first = celem_accent::create(2, 8);
  ceq* second = celem_accent::create(2, 9);
  ceq* third = celem_accent::create(1, 5);
  celem_char::attach_upper_accent(chr, first);
  celem_char::attach_upper_accent(chr, second);
  celem_char::attach_right_accent(chr, third);
  const cinfo_char* ci = char_info(chr);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(ci->position_slots[1], third);
  EXPECT_EQ(ci->attached, first);
  EXPECT_EQ(first->next_attached, second);
  EXPECT_EQ(second->next_attached, third);
  EXPECT_EQ(third->parent, chr);
  delete_node_tree(chr);
}

// A character holds no record until it has something to keep there, and
// reads as one holding nothing: no accents, no function name.
TEST(Deletion, CharacterRecordComesWithItsFirstAccent) {
  ceq* bare = celem_char::create(0, 'b');
  EXPECT_EQ(bare->info, nullptr);
  ASSERT_NE(char_info(bare), nullptr);
  EXPECT_EQ(char_info(bare)->attached, nullptr);
  EXPECT_EQ(char_info(bare)->function_id, -1);
  EXPECT_EQ(detach_last_accent(bare), nullptr);
  set_char_function(bare, -1);
  EXPECT_EQ(bare->info, nullptr);
  ceq* accent = celem_accent::create(2, 8);
  celem_char::attach_upper_accent(bare, accent);
  EXPECT_EQ(accent->parent, bare);
  EXPECT_EQ(char_info(bare)->attached, accent);
  EXPECT_EQ(char_info(bare)->position_slots[kAccentUpper], accent);
  EXPECT_EQ(char_info(bare)->function_id, -1);
  EXPECT_EQ(char_info(accent), nullptr);
  delete_node_tree(bare);
}

// Swapping attributes moves a function name onto a character that had no
// record, and swapping again gives both back.
TEST(Deletion, SwappedAttributesReachACharacterWithoutRecord) {
  ceq* named = celem_char::create(0, 's');
  ceq* bare = celem_char::create(0, 'x');
  set_char_function(named, 40);
  swap_node_attributes(named, bare);
  EXPECT_EQ(char_info(named)->function_id, -1);
  EXPECT_EQ(char_info(bare)->function_id, 40);
  EXPECT_EQ(named->code, 'x');
  swap_node_attributes(named, bare);
  EXPECT_EQ(char_info(named)->function_id, 40);
  EXPECT_EQ(char_info(bare)->function_id, -1);
  delete named;
  delete bare;
}

TEST(Records, KindsAndAssign) {
  cinfo_char c;
  EXPECT_TRUE(c.is_kind_of("cinfo_char"));
  EXPECT_TRUE(c.is_kind_of("ceq_info"));
  EXPECT_TRUE(c.is_kind_of("myobj"));
  EXPECT_FALSE(c.is_kind_of("cinfo_box"));
  EXPECT_FALSE(c.equals(&c));

  cinfo_box a, b;
  a.line_space_1 = cunit(1, 120);
  a.line_space_2 = cunit(4, 2.5f);
  ceq dummy(1, 0, 0);
  b.restart = &dummy;
  b.assign(&a);
  EXPECT_EQ(b.line_space_1, cunit(1, 120));
  EXPECT_EQ(b.line_space_2, cunit(4, 2.5f));
  EXPECT_EQ(b.restart, nullptr);
  b.assign(nullptr);

  cinfo_matrix m;
  int32_t x = 7, y = 7;
  ceq* n = &dummy;
  m.get_hline(32, &x, &y, &n);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(n, nullptr);
  m.set_vline(40, 1, 2, &dummy);
  m.set_vline(-1, 1, 2, &dummy);
  for (auto& l : m.vlines) EXPECT_EQ(l.line, nullptr);
  m.set_vline(3, 1, 2, &dummy);
  EXPECT_EQ(m.vline_node(3), &dummy);
  m.vlines[3].line = nullptr;

  ceq_attrib at;
  EXPECT_EQ(at.bkcolor, 0);
  EXPECT_EQ(at.present, 0u);
}
