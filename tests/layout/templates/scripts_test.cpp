// Script templates: where the scripts land against their base in each
// alignment mode, the base search, the scripts without a base, the gap
// between two scripts and the italic offsets of a character base.
#include "templates_helpers.h"

#include "core/cunit.h"
#include "core/gaps.h"
#include "core/qvfwriter.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "platform/appsettings.h"

using namespace lt;
using namespace tt;

namespace {

class Scripts : public LayoutTest {
 protected:
  Doc d{100};  // 12 pt: one point is one unit
  ceqn& doc = d.doc;
  void SetUp() override {
    LayoutTest::SetUp();
    points(kScriptSuperscriptHeight, 5);        // up 5
    points(kScriptSubscriptDepth, 3);           // down 3
    points(kScript2SuperscriptAdjustment, -2);  // 2 under the ink top
    points(kScript2SubscriptAdjustment, 1);     // 1 under the ink bottom
    points(kScript2CharScriptAlignTolerance, 0);
  }
  void points(int32_t i, float v) { doc.get_spacing(i) = cunit(kUnitPoint, v); }
  // A row of the nodes, laid out in full.
  ceq* row(std::initializer_list<ceq*> nodes) {
    ceq* root = slot();
    for (ceq* n : nodes) add(root, n);
    delete_node_tree(d.root());
    d.set_root(root);
    doc.relayout_full(root);
    return root;
  }
  int32_t top(const ceq* n) {
    myrect b, e;
    doc.get_absolute_box(n, &b, &e);
    return b.top;
  }
  int32_t base(const ceq* n) { return top(n) + n->baseline; }
  int32_t ink_top(const ceq* n) { return top(n) + n->extent.top; }
  int32_t ink_bottom(const ceq* n) { return top(n) + n->extent.bottom; }
  // A script box at the script level.
  static ceq* script(const char* text) { return line(text, kLevelSubscript); }
  static ceq* fraction() {
    return tmpl(kTemplateVerticalFraction, {line("b"), line("a"), sym(kVariableHorizontalLine)});
  }
  static ceq* base_of(const char* which) { return which[0] == 'f' ? fraction() : plain(which[0]); }
};

// Each mode against a letter and against a fraction: a superscript alone
// and a subscript alone, by the rule of the mode (absolute positions, after
// the row has lined the template up with its base).
TEST_F(Scripts, RightScriptByMode) {
  for (const char* b : {"x", "f"}) {
    for (int32_t mode = kScriptAlignAuto; mode <= kScriptAlignBaselineShifted; ++mode) {
      SCOPED_TRACE(std::string(b) + " mode " + std::to_string(mode));
      const bool templ = b[0] == 'f';
      ceq* B = base_of(b);
      ceq* U = script("2");
      row({B, tmpl(kTemplateSuperscript, {U}, mode, 0, 25)});  // shift 25: 3 units at 12 pt
      ceq* c = U->child;
      switch (mode) {
        case kScriptAlignAuto: EXPECT_EQ(base(U), templ ? ink_top(B) + 2 : base(B) - 5); break;
        case kScriptAlignCharLocation: EXPECT_EQ(base(U), base(B) - 5); break;
        case kScriptAlignTemplateLocation: EXPECT_EQ(base(U), ink_top(B) - RoundToInt(-2.0)); break;
        case kScriptAlignEdgeToEdge: EXPECT_EQ(ink_top(c), ink_top(B)); break;
        case kScriptAlignCenterToEdge: EXPECT_NEAR((ink_top(c) + ink_bottom(c)) / 2.0, ink_top(B), 1.0); break;
        case kScriptAlignBaselineShifted: EXPECT_EQ(base(U), ink_top(B) - 3); break;
      }
      ceq* B2 = base_of(b);
      ceq* D = script("i");
      row({B2, tmpl(kTemplateSubscript, {D}, mode, 0, 25)});
      c = D->child;
      switch (mode) {
        case kScriptAlignAuto: EXPECT_EQ(base(D), templ ? ink_bottom(B2) + 1 : base(B2) + 3); break;
        case kScriptAlignCharLocation: EXPECT_EQ(base(D), base(B2) + 3); break;
        case kScriptAlignTemplateLocation: EXPECT_EQ(base(D), ink_bottom(B2) + RoundToInt(1.0)); break;
        case kScriptAlignEdgeToEdge: EXPECT_EQ(ink_bottom(c), ink_bottom(B2)); break;
        case kScriptAlignCenterToEdge: EXPECT_NEAR((ink_top(c) + ink_bottom(c)) / 2.0, ink_bottom(B2), 1.0); break;
        case kScriptAlignBaselineShifted: EXPECT_EQ(base(D), ink_bottom(B2) + 3); break;
      }
    }
  }
}

TEST_F(Scripts, LeftScriptByMode) {
  for (const char* b : {"x", "f"}) {
    for (int32_t mode = kScriptAlignAuto; mode <= kScriptAlignBaselineShifted; ++mode) {
      SCOPED_TRACE(std::string(b) + " mode " + std::to_string(mode));
      const bool templ = b[0] == 'f';
      ceq* U = script("2");
      ceq* B = base_of(b);
      row({tmpl(kTemplateLsuperscript, {U}, mode, 0, 25), B});
      ceq* c = U->child;
      switch (mode) {
        case kScriptAlignAuto: EXPECT_EQ(base(U), templ ? ink_top(B) + 2 : base(B) - 5); break;
        case kScriptAlignCharLocation: EXPECT_EQ(base(U), base(B) - 5); break;
        case kScriptAlignTemplateLocation: EXPECT_EQ(base(U), ink_top(B) - RoundToInt(-2.0)); break;
        case kScriptAlignEdgeToEdge: EXPECT_EQ(ink_top(c), ink_top(B)); break;
        case kScriptAlignCenterToEdge: EXPECT_NEAR((ink_top(c) + ink_bottom(c)) / 2.0, ink_top(B), 1.0); break;
        case kScriptAlignBaselineShifted: EXPECT_EQ(base(U), ink_top(B) - 3); break;
      }
      ceq* D = script("i");
      ceq* B2 = base_of(b);
      row({tmpl(kTemplateLsubscript, {D}, mode, 0, 25), B2});
      c = D->child;
      switch (mode) {
        case kScriptAlignAuto: EXPECT_EQ(base(D), templ ? ink_bottom(B2) + 1 : base(B2) + 3); break;
        case kScriptAlignCharLocation: EXPECT_EQ(base(D), base(B2) + 3); break;
        case kScriptAlignTemplateLocation: EXPECT_EQ(base(D), ink_bottom(B2) + RoundToInt(1.0)); break;
        case kScriptAlignEdgeToEdge: EXPECT_EQ(ink_bottom(c), ink_bottom(B2)); break;
        case kScriptAlignCenterToEdge: EXPECT_NEAR((ink_top(c) + ink_bottom(c)) / 2.0, ink_bottom(B2), 1.0); break;
        case kScriptAlignBaselineShifted: EXPECT_EQ(base(D), ink_bottom(B2) + 3); break;
      }
    }
  }
}

// "Tolerance to align with Char super/subscript": against a fraction a
// script takes the character position when it lies within the tolerance of
// the template position, else the template position.
TEST_F(Scripts, ToleranceInFrontOfAFraction) {
  for (float tol : {0.0f, 100.0f}) {
    points(kScript2CharScriptAlignTolerance, tol);
    ceq* B = fraction();
    ceq* D = script("i");
    row({B, tmpl(kTemplateSubscript, {D})});
    EXPECT_EQ(base(D), tol > 0 ? base(B) + 3 : ink_bottom(B) + 1) << tol;
    ceq* L = script("i");
    ceq* B2 = fraction();
    row({tmpl(kTemplateLsubscript, {L}), B2});
    EXPECT_EQ(base(L), tol > 0 ? base(B2) + 3 : ink_bottom(B2) + 1) << tol;
  }
}

// Spaces, struts, tabs and other script templates are looked past.
TEST_F(Scripts, BaseSearchSkipsSpacesAndScripts) {
  ceq* x = plain('x');
  ceq* D = script("i");
  ceq* U = script("2");
  row({x, new_ceq(kNodeSpace, kSpaceNone, 0), tmpl(kTemplateSubscript, {D}, kScriptAlignCharLocation),
       tmpl(kTemplateSuperscript, {U}, kScriptAlignCharLocation)});
  EXPECT_EQ(base(D), base(x) + 3);
  EXPECT_EQ(base(U), base(x) - 5);

  ceq* L = script("i");
  ceq* M = script("2");
  ceq* y = plain('y');
  row({tmpl(kTemplateLsuperscript, {M}, kScriptAlignCharLocation),
       tmpl(kTemplateLsubscript, {L}, kScriptAlignCharLocation), new_ceq(kNodeSpace, kSpaceNone, 0), y});
  EXPECT_EQ(base(L), base(y) + 3);
  EXPECT_EQ(base(M), base(y) - 5);
}

// A base that is neither a character nor a template takes the character
// rule in the automatic mode.
TEST_F(Scripts, OtherBasesTakeTheCharacterRule) {
  ceq* op = celem_largeop::create(kSymSum, 1);
  ceq* U = script("2");
  ceq* D = script("i");
  row({op, tmpl(kTemplateSubscriptSuperscript, {D, U})});
  EXPECT_EQ(base(U), base(op) - 5);
  EXPECT_EQ(base(D), base(op) + 3);

  ceq* L = script("i");
  ceq* op2 = celem_largeop::create(kSymSum, 1);
  row({tmpl(kTemplateLsubscript, {L}), op2});
  EXPECT_EQ(base(L), base(op2) + 3);
}

// Without a base: a superscript (alone or over a subscript) takes the
// ascent share of its font as its baseline and stays at the top; a lower
// box under an upper one is one point below its ink; a subscript alone
// hangs "Subscript depth" under its line's ascent and centres the
// template on its font's line.
TEST_F(Scripts, NoBase) {
  const int32_t share = static_cast<int32_t>(12.0f * (100 - doc.get_spacing(kTextBaselineDisplacement).value) / 100);
  for (int32_t id :
       {kTemplateSubscriptSuperscript, kTemplateLsubscriptLsuperscript, kTemplateSuperscript, kTemplateLsuperscript}) {
    const bool both = id == kTemplateSubscriptSuperscript || id == kTemplateLsubscriptLsuperscript;
    ceq* t = both ? tmpl(id, {script("i"), script("2")}) : tmpl(id, {script("2")});
    row({t});
    SCOPED_TRACE(id);
    EXPECT_EQ(t->baseline, share);
    ceq* U = both ? nth(t, 1) : nth(t, 0);
    EXPECT_EQ(U->box.top, 0);
    if (both) {
      ceq* D = nth(t, 0);
      EXPECT_EQ(D->box.top, U->box.top + U->extent.bottom + 1);
    }
  }
  for (int32_t id : {kTemplateSubscript, kTemplateLsubscript}) {
    ceq* D = script("i");
    ceq* t = tmpl(id, {D});
    if (id == kTemplateSubscript)
      row({t, plain('=')});  // nothing before a right script
    else
      row({plain('='), t});  // nothing after a left one
    SCOPED_TRACE(id);
    EXPECT_EQ(D->box.top + D->baseline, share + 3);
    const int32_t a = t->glyph->ascent, dd = t->glyph->descent;
    EXPECT_EQ(t->baseline, t->box.height() / 2 - (a + dd) / 2 + a);
    // Laid out again, nothing moves (the line's own baseline plays no part).
    const std::string once = dump(d.root());
    doc.relayout_full(d.root());
    EXPECT_EQ(dump(d.root()), once);
  }
}

// Two scripts keep one point between their inks, the correction split
// evenly between them. A negative shift of half the font size (24 units)
// pulls both onto the base's ink, where they overlap.
TEST_F(Scripts, TwoScriptsKeepOnePointApart) {
  doc.view_rate = 400;  // one point is 4 units
  for (int32_t id : {kTemplateSubscriptSuperscript, kTemplateLsubscriptLsuperscript}) {
    SCOPED_TRACE(id);
    ceq* U = script("2");
    ceq* D = script("i");
    ceq* x = plain('x');
    const int32_t shifted = kScriptAlignBaselineShifted;
    if (id == kTemplateSubscriptSuperscript)
      row({x, tmpl(id, {D, U}, shifted, 0, -50)});
    else
      row({tmpl(id, {D, U}, shifted, 0, -50), x});
    const int32_t up = ink_top(x) + 24 - base(U), down = base(D) - (ink_bottom(x) - 24);
    EXPECT_GT(up, 0);
    EXPECT_LE(std::abs(up - down), 1);
    EXPECT_GE(ink_top(D) - ink_bottom(U), 4 - 1);
  }
}

// "Mode 5 with shift 20 at a font size of 10 view units moves the
// superscript's baseline 2 units above the base's ink top."
TEST_F(Scripts, ShiftedBaselineAtTenUnits) {
  doc.get_size_entry(0) = cunit(kUnitPoint, 10);
  for (int32_t id : {kTemplateSuperscript, kTemplateLsuperscript}) {
    ceq* U = script("a");
    ceq* x = plain('x');
    if (id == kTemplateSuperscript)
      row({x, tmpl(id, {U}, kScriptAlignBaselineShifted, 0, 20)});
    else
      row({tmpl(id, {U}, kScriptAlignBaselineShifted, 0, 20), x});
    EXPECT_EQ(base(U), ink_top(x) - 2) << id;
  }
}

// The weights of the base's character slide two scripts apart: after an
// upright "L" the superscript moves left by 1.5 points at full size, under
// an italic letter the subscript by half a point.
TEST_F(Scripts, ItalicOffsets) {
  doc.view_rate = 400;  // a point at full size is 4 units
  ceq* U = script("2");
  ceq* D = script("i");
  row({plain('L'), tmpl(kTemplateSubscriptSuperscript, {D, U})});
  EXPECT_EQ(U->box.left, 0);
  EXPECT_EQ(D->box.left, 6);
  ceq* x = plain('x');
  x->style = kStyleVariable;  // italic
  ceq* U2 = script("2");
  ceq* D2 = script("i");
  row({x, tmpl(kTemplateSubscriptSuperscript, {D2, U2})});
  EXPECT_EQ(D2->box.left, 0);
  EXPECT_EQ(U2->box.left, 2);
}

// A right script's mode outside the six is laid out as the automatic mode and
// written back as it was; a left script's places nothing and takes its
// base's ascent.
TEST_F(Scripts, ModeOutsideTheList) {
  const int32_t kOutside = kScriptAlignBaselineShifted + 4;
  ceq* t0 = tmpl(kTemplateSubscriptSuperscript, {script("i"), script("2")});
  row({plain('x'), t0});
  const std::string automatic = dump(d.root());
  ceq* t9 = tmpl(kTemplateSubscriptSuperscript, {script("i"), script("2")}, kOutside);
  row({plain('x'), t9});
  EXPECT_EQ(dump(d.root()), automatic);
  mystring out;
  ceqn_export_mgr::write_node(&doc, out, t9, nullptr);
  EXPECT_NE(std::string(out.str()).find("\\T(15,9)"), std::string::npos) << out.str();

  ceq* U = script("2");
  ceq* x = plain('x');
  ceq* left = tmpl(kTemplateLsuperscript, {U}, kOutside);
  row({left, x});
  EXPECT_EQ(U->box.top, 0);
  EXPECT_EQ(left->baseline, x->baseline);
}

}  // namespace
