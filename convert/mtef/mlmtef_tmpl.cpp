// Template records: the MTEF 5 selectors (variations are bit sets) and the
// MTEF 3 selectors (variations are small numbers), each turned into the
// element of its construct. A template's object list holds its slots (LINE
// records) and the characters that draw it (delimiters, operator signs,
// arrows); the characters only lend their attributes to the element.
#include <string>

#include "convert/model/mlarrow.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsum.h"
#include "convert/model/mltables.h"
#include "convert/model/mlunderover.h"
#include "convert/mtef/mlmtef.h"

namespace {

const char* const kNotConverted = "The Equation was not converted";

// QVF template types made here.
enum : int {
  kTFence = 0,
  kTFenceLeft = 1,
  kTFenceRight = 2,
  kTBraceTop = 3,
  kTBraceBottom = 4,
  kTFraction = 6,
  kTFractionSmall = 7,
  kTSlash = 8,
  kTSlashSmall = 9,
  kTSlashBase = 10,
  kTSqrt = 11,
  kTRoot = 12,
  kTLongDivision = 13,
  kTLongDivisionQuotient = 14,
  kTPostBoth = 15,
  kTPostSub = 16,
  kTPostSup = 17,
  kTPreBoth = 18,
  kTPreSub = 19,
  kTPreSup = 20,
  kTLimitBoth = 21,
  kTLimitLower = 22,
  kTLimitUpper = 23,
  kTIntOpBoth = 24,
  kTIntOpLower = 25,
  kTIntOpUpper = 26,
  kTSumOpBoth = 27,
  kTSumOpLower = 28,
  kTSumOpUpper = 29,
  kTIntegral = 30,
  kTIntegralLower = 31,
  kTIntegralBoth = 32,
  kTIntegralBelow = 33,
  kTIntegralBelowAbove = 34,
  kTSum = 35,
  kTSumLower = 36,
  kTSumBoth = 37,
  kTSumBelow = 38,
  kTSumBelowAbove = 39,
  kTLongArrowBoth = 40,
  kTLongArrowBelow = 41,
  kTLongArrowAbove = 42,
  kTUnderArrow = 43,
  kTOverArrow = 44,
  kTUnderBar = 45,
  kTOverBar = 46,
  kTMid = 22,
};

// Stretchy-symbol ids used as delimiters and variants.
enum : int {
  kVLeftParen = 3,
  kVRightParen = 4,
  kVLeftBracket = 5,
  kVRightBracket = 6,
  kVLeftAngle = 9,
  kVRightAngle = 10,
  kVBar = 22,
  kVSingleBar = 23,
  kVDoubleBar = 25,
  kVArrowLeft = 29,
  kVArrowRight = 30,
  kVArrowBoth = 31,
  kVArc = 19,
  kVStrikeHorizontal = 23,
  kVStrikeUp = 21,
  kVStrikeDown = 36,
  kVStrikeBoth = 37,
};

// Integral signs: kind (0 plain, 1 closed loop, 43 clockwise, 44 counter-
// clockwise) and whether a glyph draws it.
struct Loop {
  int kind;
  bool glyph;
};
constexpr Loop kLoops[4] = {{0, true}, {1, true}, {43, false}, {44, false}};

}  // namespace

// The readers of both versions share one frame: the template's attribute,
// its parent, the build flag and the version's record readers.
struct CMlMtefTemplates {
  CMlMtef& m;
  bool v5;
  int variation;
  int template_options;
  CMlAttribute attr;     // the template's attribute (the running one with the record's nudge)
  CMlAttribute running;  // what the template's own records pass on to each other
  CMlTemplate* parent;
  bool build;
  int selector = -1;

  // Every refusal of a template reader is of a variation its selector does
  // not define.
  int Fail(const char* place) {
    return m.Fail(place, "template selector " + std::to_string(selector) + " with variation " +
                             std::to_string(variation) + ", which it does not define");
  }
  int Skip(int count) { return v5 ? m.Skip_v5_elements(count) : m.Skip_v3_elements(count); }
  void Append(CMlBase* e) {
    e->SetAttribute(attr);
    parent->AddChild(e);
  }
  // A slot into `box`, or consumed when box is null.
  int Slot(CMlTemplate* box) { return SlotWith(running, box); }
  int SlotWith(CMlAttribute& a, CMlTemplate* box) {
    int r = v5 ? m.Read_v5_element(a, box, box != nullptr) : m.Read_v3_element(a, box, box != nullptr);
    return r < 0 ? -1 : 1;
  }
  // A character that gives its attribute to `element` (consumed when null).
  int Char(CMlBase* element) {
    int r = v5 ? m.Read_v5_attributeOfElement(running, element, element != nullptr, false)
               : m.Read_v3_attributeOfElement(running, element, element != nullptr);
    return r < 0 ? -1 : 1;
  }
  // A delimiter's attribute (MTEF 5), from a fresh copy of the template's
  // attribute.
  int Delimiter(CMlAttribute* out) {
    *out = attr;
    return m.Read_v5_attributeOfElement(*out, nullptr, true, true) < 0 ? -1 : 1;
  }
  // Runs the steps in order; -1 at the first that fails.
  template <class... Steps>
  static int All(Steps... steps) {
    return ((steps() >= 0) && ...) ? 1 : -1;
  }

  int Fence(int type, int left, int right, bool v5_delimiters);
  int Interval();
  int Root(bool with_index, bool valid);
  int Fraction(int type);
  int Bar(int type, int variant);
  int LongArrow5();
  int LongArrow3(int variant);
  // `stretchy_id` >= 0 draws the sign as that stretchy symbol instead of
  // the kind's glyph.
  int Integral(int type, int kind, bool glyph, int signs, int loop_records, bool lower, bool upper, int stretchy_id = -1);
  int Integral5();
  int Integral3(int selector);
  int BigOp(int type, int symbol, bool lower, bool upper);
  int OpScript(int type, bool lower, bool upper);
  int Limit(int type, bool lower, bool upper);
  int HBrace(bool top, int top_variant, int bottom_variant);
  int LongDivision(bool quotient);
  int Scripts(bool pre, int type, bool sub, bool sup);
  int Dirac(bool left, bool right, const char* place);
  int UnderOverArrow(bool below, int variant, bool available, const char* warning);
  int Vector5();
  int Hat(int variant);
  int Strike();
  int Box();

  int Read5(int selector);
  int Read3(int selector);
};

int CMlMtefTemplates::Fence(int type, int left, int right, bool v5_delimiters) {
  const bool has_left = type != kTFenceRight, has_right = type != kTFenceLeft;
  if (!build) return Skip(type == kTFence ? 3 : 2);
  CMlFence* f = new CMlFence(type, has_left ? left : -1, has_right ? right : -1);
  Append(f);
  if (Slot(f->GetBody()) < 0) return -1;
  for (bool is_left : {true, false}) {
    if (is_left ? !has_left : !has_right) continue;
    CMlAttribute a = attr;
    if (v5_delimiters) {
      if (Delimiter(&a) < 0) return -1;
    } else if (Char(nullptr) < 0) {  // MTEF 3: the delimiter takes the template's attribute
      return -1;
    }
    if (is_left) {
      f->SetLeftAttribute(a);
    } else {
      f->SetRightAttribute(a);
    }
  }
  return 1;
}

int CMlMtefTemplates::Interval() {
  const char* place = "CMlMtef::Read_v5_templ_interval";
  static const int kLeft[4] = {kVLeftParen, kVRightParen, kVLeftBracket, kVRightBracket};
  static const int kRight[4] = {kVLeftParen, kVRightParen, kVLeftBracket, kVRightBracket};
  const int low = variation & 0x0F;
  if (!build) return Skip(3);
  if (low > 3 || variation > 63) return Fail(place);
  CMlFence* f = new CMlFence(kTFence, kLeft[low], kRight[(variation >> 4) & 3]);
  Append(f);
  // The fence takes the attribute of the first character unless the left
  // delimiter is "(", then of the second.
  return All([&] { return Slot(f->GetBody()); }, [&] { return Char(low != 0 ? f : nullptr); },
             [&] { return Char(low != 0 ? nullptr : f); });
}

int CMlMtefTemplates::Root(bool with_index, bool valid) {
  if (!build) return Skip(2);
  if (!valid) return Fail("CMlMtef::Read_v5_templ_root");
  CMlRoot* r = new CMlRoot(with_index ? kTRoot : kTSqrt);
  Append(r);
  return All([&] { return Slot(r->GetRadicand()); }, [&] { return Slot(with_index ? r->GetIndex() : nullptr); });
}

int CMlMtefTemplates::Fraction(int type) {
  if (!build) return Skip(2);
  CMlFraction* f = new CMlFraction(type, -1);
  Append(f);
  return All([&] { return Slot(f->GetNumerator()); }, [&] { return Slot(f->GetDenominator()); });
}

int CMlMtefTemplates::LongDivision(bool quotient) {
  if (!build) return Skip(2);
  CMlFraction* f = new CMlFraction(quotient ? kTLongDivisionQuotient : kTLongDivision, -1);
  Append(f);
  // Slot 1 is the dividend with or without a quotient. The division's one
  // box is its numerator; with a quotient the dividend is the denominator
  // (written first, under the sign) and the quotient the numerator above.
  if (!quotient) return All([&] { return Slot(f->GetNumerator()); }, [&] { return Slot(nullptr); });
  return All([&] { return Slot(f->GetDenominator()); }, [&] { return Slot(f->GetNumerator()); });
}

int CMlMtefTemplates::Bar(int type, int variant) {
  if (!build) return Skip(1);
  CMlUnderOver* u = new CMlUnderOver(type, variant);
  Append(u);
  return Slot(u->GetBase());
}

int CMlMtefTemplates::LongArrow5() {
  const char* place = "CMlMtef::Read_v5_templ_arrow";
  const bool dbl = variation & 0x01, harpoon = variation & 0x02, above = variation & 0x04, below = variation & 0x08;
  const bool d1 = variation & 0x10, d2 = variation & 0x20;
  const int records = dbl || harpoon ? 4 : 3;
  int variant;
  if (harpoon) {
    variant = d1 ? 49 : (d2 ? 48 : 50);
  } else if (!dbl) {
    variant = d1 && d2 ? kVArrowBoth : (d1 ? kVArrowLeft : (d2 ? kVArrowRight : -1));
    if (variant < 0) {
      AddWarning(kNotConverted, "long arrow");
      return Skip(3);
    }
  } else {
    variant = d1 ? 46 : (d2 ? 45 : 47);
  }
  if (!build) return Skip(records);
  if (!above && !below) return Fail(place);
  const int type = above && below ? kTLongArrowBoth : (above ? kTLongArrowAbove : kTLongArrowBelow);
  // Both tables hold the same rows: one text or two.
  if (!IsLongArrowAvailable(variant, m.options_.platform, m.options_.version)) {
    AddWarning(kNotConverted, "long arrow");
    return Skip(records);
  }
  CMlLongArrow* a = new CMlLongArrow(type, variant);
  Append(a);
  return All([&] { return Slot(above ? a->GetUpper() : nullptr); }, [&] { return Slot(below ? a->GetLower() : nullptr); },
             [&] { return Char(a); }, [&] { return records == 4 ? Char(nullptr) : 1; });
}

int CMlMtefTemplates::LongArrow3(int variant) {
  const bool below = variation & 0x01;
  if (!build) return Skip(2);
  if (!IsLongArrowAvailable(variant, m.options_.platform, m.options_.version)) {
    AddWarning(kNotConverted, "long arrow");
    return Skip(2);
  }
  CMlLongArrow* a = new CMlLongArrow(below ? kTLongArrowBelow : kTLongArrowAbove, variant);
  Append(a);
  return All([&] { return Slot(below ? a->GetLower() : a->GetUpper()); }, [&] { return Char(a); });
}

// An integral of `signs` signs with its limits at the subscript size; the
// loop record (MTEF 5 loops only) and the sign characters are consumed.
int CMlMtefTemplates::Integral(int type, int kind, bool glyph, int signs, int loop_records, bool lower, bool upper,
                                   int stretchy_id) {
  const int records = 3 + loop_records + signs;
  if (!IsIntegralAvailable(kind, signs, m.options_.platform, m.options_.version)) {
    AddWarning(kNotConverted, "Integral");
    return Skip(records);
  }
  if (!build) return Skip(records);
  CMlAttribute limits = attr;
  limits.size = m.ConvertSize(1, attr.size);
  CMlIntegral* in = new CMlIntegral(type, glyph, stretchy_id >= 0 ? stretchy_id : kind, signs);
  Append(in);
  if (Slot(in->GetIntegrand()) < 0 || SlotWith(limits, lower ? in->GetLower() : nullptr) < 0 ||
      SlotWith(limits, upper ? in->GetUpper() : nullptr) < 0)
    return -1;
  for (int i = 0; i < loop_records + signs; ++i)
    if (Char(nullptr) < 0) return -1;
  return 1;
}

int CMlMtefTemplates::Integral5() {
  const int signs = variation & 0x03;
  if (signs == 0) return Fail("CMlMtef::Read_v5_templ_integ");
  const Loop& loop = kLoops[(variation & 0x0C) >> 2];
  const bool lower = variation & 0x10, upper = variation & 0x20, sum_style = variation & 0x40;
  // An upper limit without a lower one is dropped.
  const int type = lower && upper ? (sum_style ? kTIntegralBelowAbove : kTIntegralBoth)
                   : lower        ? (sum_style ? kTIntegralBelow : kTIntegralLower)
                                  : kTIntegral;
  return Integral(type, loop.kind, loop.glyph, signs, loop.kind != 0 ? 1 : 0, lower, lower && upper);
}

int CMlMtefTemplates::Integral3(int selector) {
  // (type, closed loop) by variation; -1: not defined.
  static const int kTypes[4][5][2] = {
      {{30, 0}, {31, 0}, {32, 0}, {30, 1}, {31, 1}},  // 21: integral-style limits, one sign
      {{30, 0}, {31, 0}, {30, 1}, {31, 1}, {-1, 0}},  // 22, 23
      {{34, 0}, {33, 0}, {33, 1}, {-1, 0}, {-1, 0}},  // 24: sum-style limits, one sign
      {{33, 1}, {33, 0}, {-1, 0}, {-1, 0}, {-1, 0}},  // 25, 26
  };
  const int row = selector == 21 ? 0 : (selector <= 23 ? 1 : (selector == 24 ? 2 : 3));
  const int v = selector == 21 ? variation & 0x07 : variation & 0x03;
  const int signs = selector <= 23 ? selector - 20 : selector - 23;
  if (v > 4 || kTypes[row][v][0] < 0) return Fail("CMlMtef::Read_v3_templ_integ");
  const Loop& loop = kLoops[kTypes[row][v][1]];
  // Template option bit 0 asks for a sign that stretches with the integrand:
  // the stretchy plain or contour integral, whose ids are one above the
  // glyph kinds (kind 0 as a stretchy id would be a radical sign).
  if (template_options & 0x01) return Integral(kTypes[row][v][0], loop.kind, false, signs, 0, true, true, loop.kind + 1);
  return Integral(kTypes[row][v][0], loop.kind, true, signs, 0, true, true);
}

int CMlMtefTemplates::BigOp(int type, int symbol, bool lower, bool upper) {
  if (!build) return Skip(4);
  CMlSum* s = new CMlSum(type, symbol);
  Append(s);
  return All([&] { return Slot(s->GetOperand()); }, [&] { return Slot(lower ? s->GetLower() : nullptr); },
             [&] { return Slot(upper ? s->GetUpper() : nullptr); }, [&] { return Char(s); });
}

int CMlMtefTemplates::OpScript(int type, bool lower, bool upper) {
  if (!build) return Skip(4);
  CMlScript* s = new CMlScript(type);
  Append(s);
  // The operator sign is the script's base.
  return All([&] { return Slot(nullptr); }, [&] { return Slot(lower ? s->GetLower() : nullptr); },
             [&] { return Slot(upper ? s->GetUpper() : nullptr); }, [&] { return Slot(s->GetBase()); });
}

int CMlMtefTemplates::Limit(int type, bool lower, bool upper) {
  if (!build) return Skip(3);
  CMlScript* s = new CMlScript(type);
  Append(s);
  return All([&] { return Slot(s->GetBase()); }, [&] { return Slot(lower ? s->GetLower() : nullptr); },
             [&] { return Slot(upper ? s->GetUpper() : nullptr); });
}

int CMlMtefTemplates::HBrace(bool top, int top_variant, int bottom_variant) {
  if (!build) return Skip(3);
  const int variant = top ? top_variant : bottom_variant;
  const bool available = top ? IsTopBraceAvailable(variant, m.options_.platform, m.options_.version)
                             : IsBottomBraceAvailable(variant, m.options_.platform, m.options_.version);
  if (!available) {
    AddWarning(kNotConverted, "HFence");
    return Skip(3);
  }
  CMlUpperLowerHorizontal* h = new CMlUpperLowerHorizontal(top ? kTBraceTop : kTBraceBottom, variant);
  Append(h);
  return All([&] { return Slot(h->GetBody()); }, [&] { return Slot(h->GetLabel()); }, [&] { return Char(h); });
}

int CMlMtefTemplates::Scripts(bool pre, int type, bool sub, bool sup) {
  if (!build) return Skip(2);
  CMlMultiScript* s = pre ? new CMlMultiScript(1, 0) : new CMlMultiScript(0, 1);
  if (pre) {
    s->SetPreScriptType(0, type);
  } else {
    s->SetPostScriptType(0, type);
  }
  Append(s);
  CMlBox* sub_box = pre ? s->GetPreSubscript(0) : s->GetPostSubscript(0);
  CMlBox* sup_box = pre ? s->GetPreSuperscript(0) : s->GetPostSuperscript(0);
  return All([&] { return Slot(sub ? sub_box : nullptr); }, [&] { return Slot(sup ? sup_box : nullptr); });
}

int CMlMtefTemplates::Dirac(bool left, bool right, const char* place) {
  if (!build) return Skip(left && right ? 5 : 4);
  if (!left && !right) return Fail(place);
  if (left && right) {
    CMlFence* f = new CMlFence(kTFence, kVLeftAngle, kVRightAngle);
    Append(f);
    CMlMid* mid = new CMlMid(kTMid);
    mid->SetAttribute(attr);
    f->GetBody()->AddChild(mid);
    return All([&] { return Slot(mid->GetLeftPart()); }, [&] { return Slot(mid->GetRightPart()); },
               [&] { return Char(f); }, [&] { return Char(mid); }, [&] { return Char(nullptr); });
  }
  CMlFence* f = new CMlFence(kTFence, left ? kVLeftAngle : kVBar, left ? kVBar : kVRightAngle);
  Append(f);
  if (left)
    return All([&] { return Slot(f->GetBody()); }, [&] { return Slot(nullptr); }, [&] { return Char(f); },
               [&] { return Char(nullptr); });
  return All([&] { return Slot(nullptr); }, [&] { return Slot(f->GetBody()); }, [&] { return Char(nullptr); },
             [&] { return Char(nullptr); });
}

int CMlMtefTemplates::UnderOverArrow(bool below, int variant, bool available, const char* warning) {
  if (!available) {
    AddWarning(kNotConverted, warning);
    return Skip(v5 ? 2 : 1);
  }
  if (!build) return Skip(v5 ? 2 : 1);
  CMlUnderOver* u = new CMlUnderOver(below ? kTUnderArrow : kTOverArrow, variant);
  Append(u);
  if (Slot(u->GetBase()) < 0) return -1;
  return v5 ? Char(u) : 1;
}

int CMlMtefTemplates::Vector5() {
  const bool left = variation & 0x01, right = variation & 0x02, below = variation & 0x04, harpoon = variation & 0x08;
  // The variant and its test come before the build flag: the warnings are
  // given also for arrows that are only consumed.
  int variant = -1;
  if (left && right) {
    if (!harpoon) variant = kVArrowBoth;
  } else if (left) {
    variant = harpoon ? (below ? 52 : 51) : kVArrowLeft;
  } else if (right) {
    variant = harpoon ? (below ? 54 : 53) : kVArrowRight;
  }
  if (variant < 0) {
    AddWarning(kNotConverted, "vector");
    return Skip(2);
  }
  const bool available = below ? IsArrowScriptAvailable(variant, m.options_.platform, m.options_.version)
                               : IsVectorAccentAvailable(variant, m.options_.platform, m.options_.version);
  return UnderOverArrow(below, variant, available, below ? "Underarrow" : "Overarrow");
}

int CMlMtefTemplates::Hat(int variant) {
  if (!IsOverStretchyAvailable(variant, m.options_.platform, m.options_.version)) {
    AddWarning(kNotConverted, "Over equation");
    return Skip(2);
  }
  if (!build) return Skip(2);
  CMlUnderOver* u = new CMlUnderOver(kTOverBar, variant);
  Append(u);
  return All([&] { return Slot(u->GetBase()); }, [&] { return Char(u); });
}

int CMlMtefTemplates::Strike() {
  if (!build) return Skip(1);
  int variant;
  if (variation & 0x01) {
    variant = kVStrikeHorizontal;
  } else if ((variation & 0x06) == 0x06) {
    variant = kVStrikeBoth;
  } else if (variation & 0x02) {
    variant = kVStrikeUp;
  } else if (variation & 0x04) {
    variant = kVStrikeDown;
  } else {
    return Fail("CMlMtef::Read_v5_templ_strike");
  }
  CMlThrough* t = new CMlThrough(variant, -1);
  Append(t);
  return Slot(t->GetBody());
}

int CMlMtefTemplates::Box() {
  if (!build) return Skip(1);
  const bool left = variation & 0x02, right = variation & 0x04, top = variation & 0x08, bottom = variation & 0x10;
  int kind;
  if (left && right && top && bottom) {
    kind = 0;
  } else if (left && top) {
    kind = 1;
  } else if (right && top) {
    kind = 2;
  } else if (left && bottom) {
    kind = 3;
  } else if (right && bottom) {
    kind = 4;
  } else {
    return Fail("CMlMtef::Read_v5_templ_box");
  }
  CMlTempBox* b = new CMlTempBox(kind);
  Append(b);
  return Slot(b->GetBody());
}

int CMlMtefTemplates::Read5(int selector) {
  // Delimiters of the fence selectors 0-8.
  static const int kFences[9][2] = {{kVLeftAngle, kVRightAngle}, {3, 4}, {7, 8},   {5, 6}, {kVBar, kVBar},
                                    {24, 24},                    {11, 12}, {13, 14}, {33, 34}};
  // Symbols of the big operators 16-20: sum, product, coproduct, union, intersection.
  static const int kBigOps[5] = {450, 389, 145, 86, 84};
  const int v = variation;
  const bool lower = v & 0x10, upper = v & 0x20, stacked = v & 0x40;
  switch (selector) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: {
      const bool left = v & 0x01, right = v & 0x02;
      if (!left && !right) return build ? Fail("CMlMtef::Read_v5_ParBoxClass") : Skip(2);
      return Fence(left && right ? kTFence : (left ? kTFenceLeft : kTFenceRight), kFences[selector][0],
                   kFences[selector][1], true);
    }
    case 9: return Interval();
    case 10: return Root(v == 1, v == 0 || v == 1);
    case 11: {
      const bool small = v & 0x01, slash = v & 0x02, base = v & 0x04;
      return Fraction(small && slash ? kTSlashSmall
                      : small        ? kTFractionSmall
                      : slash && base ? kTSlashBase
                      : slash        ? kTSlash
                                     : kTFraction);
    }
    case 12: return Bar(kTUnderBar, v == 1 ? kVDoubleBar : kVSingleBar);
    case 13: return Bar(kTOverBar, v == 1 ? kVDoubleBar : kVSingleBar);
    case 14: return LongArrow5();
    case 15: return Integral5();
    case 16: case 17: case 18: case 19: case 20: {
      if (upper && !lower) return build ? Fail("CMlMtef::Read_v5_BigOpBoxClass") : Skip(4);
      const int type = !lower ? kTSum : (stacked ? (upper ? kTSumBelowAbove : kTSumBelow) : (upper ? kTSumBoth : kTSumLower));
      return BigOp(type, kBigOps[selector - 16], lower, upper);
    }
    case 21:
    case 22: {
      const bool intop = selector == 21;
      if (!lower && !upper)
        return build ? Fail(intop ? "CMlMtef::Read_v5_templ_intop" : "CMlMtef::Read_v5_templ_sumop") : Skip(4);
      const int both = intop ? kTIntOpBoth : kTSumOpBoth;
      return OpScript(lower && upper ? both : (lower ? both + 1 : both + 2), lower, upper);
    }
    case 23: {
      if (!lower && !upper) return build ? Fail("CMlMtef::Read_v5_templ_lim") : Skip(3);
      const int both = stacked ? kTSumOpBoth : kTLimitBoth;
      return Limit(lower && upper ? both : (lower ? both + 1 : both + 2), lower, upper);
    }
    case 24: return HBrace(v & 0x01, 15, 16);
    case 25: return HBrace(v & 0x01, 17, 18);
    case 26: return LongDivision(v & 0x01);
    case 27: return Scripts(v & 0x01, v & 0x01 ? kTPreSub : kTPostSub, true, false);
    case 28: return Scripts(v & 0x01, v & 0x01 ? kTPreSup : kTPostSup, false, true);
    case 29: return Scripts(v & 0x01, v & 0x01 ? kTPreBoth : kTPostBoth, true, true);
    case 30: return Dirac(v & 0x01, v & 0x02, "CMlMtef::Read_v5_templ_dirac");
    case 31: return Vector5();
    case 32: return Hat(41);  // tilde
    case 33: return Hat(42);  // hat
    case 34: return Hat(kVArc);
    case 35: return Hat(17);  // joint status
    case 36: return Strike();
    case 37: return Box();
    default: return Fail("CMlMtef::Read_v5_tmpl");
  }
}

int CMlMtefTemplates::Read3(int selector) {
  static const int kFences[13][2] = {{kVLeftAngle, kVRightAngle}, {3, 4}, {7, 8},  {5, 6}, {kVBar, kVBar}, {24, 24}, {11, 12},
                                     {13, 14},                    {5, 5}, {6, 6},  {6, 5}, {5, 4},         {3, 6}};
  static const int kBigOps[5] = {450, 389, 145, 86, 84};
  static const char* const kBigOpPlaces[5] = {"sum", "prod", "coprod", "union", "inter"};
  const int v = variation;
  const int low = v & 0x03;
  if (selector <= 12) {
    if (low == 3) return build ? Fail("CMlMtef::Read_v3_ParBoxClass") : Skip(2);
    return Fence(low == 0 ? kTFence : (low == 1 ? kTFenceLeft : kTFenceRight), kFences[selector][0],
                 kFences[selector][1], false);
  }
  if (selector >= 29 && selector <= 38) {
    const int op = (selector - 29) / 2;
    int type;
    if (selector == 34) {  // the coproduct with limits at the side has two forms only
      if (low >= 2) return build ? Fail("icoprod") : Skip(4);
      type = low == 0 ? kTSumLower : kTSumBoth;
    } else if (selector % 2 == 1) {  // limits below and above
      if (low == 3) return build ? Fail(kBigOpPlaces[op]) : Skip(4);
      type = low == 0 ? kTSumBelow : (low == 1 ? kTSumBelowAbove : kTSum);
    } else {
      type = v & 0x01 ? kTSumBoth : kTSumLower;
    }
    const bool lower = type != kTSum, upper = type == kTSumBoth || type == kTSumBelowAbove;
    return BigOp(type, kBigOps[op], lower, upper);
  }
  switch (selector) {
    case 13: return Root(v & 0x01, true);
    case 14: return Fraction(v & 0x01 ? kTFractionSmall : kTFraction);
    case 15:
      // Variation 3 and above make nothing and read no slot.
      if (low == 3 || v > 3) return 1;
      return Scripts(false, v == 0 ? kTPostSup : (v == 1 ? kTPostSub : kTPostBoth), v != 0, v != 1);
    case 16: return Bar(kTUnderBar, v & 0x01 ? kVDoubleBar : kVSingleBar);
    case 17: return Bar(kTOverBar, v & 0x01 ? kVDoubleBar : kVSingleBar);
    case 18: return LongArrow3(kVArrowLeft);
    case 19: return LongArrow3(kVArrowRight);
    case 20: return LongArrow3(kVArrowBoth);
    case 21: case 22: case 23: case 24: case 25: case 26: return Integral3(selector);
    case 27: return HBrace(true, 15, 16);
    case 28: return HBrace(false, 15, 16);
    case 39:
      if (low == 3) return build ? Fail("CMlMtef::Read_v3_templ_lim") : Skip(3);
      return Limit(low == 0 ? kTLimitUpper : (low == 1 ? kTLimitLower : kTLimitBoth), low != 0, low != 1);
    case 40: return LongDivision(v & 0x01);
    case 41:
      if (low == 3) return build ? Fail("slfract") : Skip(2);
      return Fraction(low == 0 ? kTSlash : (low == 1 ? kTSlashBase : kTSlashSmall));
    case 42:
    case 43: {
      const bool intop = selector == 42;
      if (low == 3) return build ? Fail(intop ? "intop" : "CMlMtef::Read_v3_templ_sumop") : Skip(4);
      const int both = intop ? kTIntOpBoth : kTSumOpBoth;
      return OpScript(low == 0 ? both + 2 : (low == 1 ? both + 1 : both), low != 0, low != 1);
    }
    case 44:
      if (low == 3) return build ? Fail("lscript") : Skip(2);
      return Scripts(true, low == 0 ? kTPreSup : (low == 1 ? kTPreSub : kTPreBoth), low != 0, low != 1);
    case 45: return Dirac(low == 0 || low == 1, low == 0 || low == 2, "CMlMtef::Read_v3_templ_dirac");
    case 46:
    case 47: {
      const bool under = selector == 46;
      if (low == 3)
        return build ? Fail(under ? "CMlMtef::Read_v3_templ_uarrow" : "CMlMtef::Read_v3_templ_oarrow") : Skip(1);
      const int variant = low == 0 ? kVArrowLeft : (low == 1 ? kVArrowRight : kVArrowBoth);
      if (!build) return Skip(1);
      return UnderOverArrow(under, variant, IsArrowScriptAvailable(variant, m.options_.platform, m.options_.version),
                            under ? "Underarrow" : "Overarrow");
    }
    case 48: return Bar(kTOverBar, kVArc);
    default: return Fail("CMlMtef::Read_v3_tmpl");
  }
}

int CMlMtef::Read_v5_tmpl(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  const char* place = "CMlMtef::Read_v5_tmpl";
  if (!EnterList(place)) return -1;
  CMlAttribute a = attr;
  const int options = in_.ReadByte();
  if (options & 0x08) in_.ReadNudge(&a.nudge_x, &a.nudge_y);
  const int selector = in_.ReadByte();
  int variation = in_.ReadByte();
  if (variation & 0x80) variation = (variation & 0x7F) + 256 * in_.ReadByte();
  const int template_options = in_.ReadByte();
  if (in_.Overrun()) return Fail(place);
  if (selector > 37) return Fail(place, "an unknown template selector " + std::to_string(selector));
  CMlMtefTemplates t{*this, true, variation, template_options, a, a, parent, build, selector};
  if (t.Read5(selector) != 1) return -1;
  in_.Skip(1);  // the END of the template's list
  --depth_;
  return 1;
}

int CMlMtef::Read_v3_tmpl(CMlAttribute& attr, CMlTemplate* parent, int options, bool build) {
  const char* place = "CMlMtef::Read_v3_tmpl";
  if (!EnterList(place)) return -1;
  CMlAttribute a = attr;
  if (options & 0x08) in_.ReadNudge(&a.nudge_x, &a.nudge_y);
  const int selector = in_.ReadByte(), variation = in_.ReadByte(), template_options = in_.ReadByte();
  if (in_.Overrun()) return Fail(place);
  if (selector > 48) return Fail(place, "an unknown template selector " + std::to_string(selector));
  if (variation > 10) return Fail(place, "template variation " + std::to_string(variation) + ", above 10");
  CMlMtefTemplates t{*this, false, variation, template_options, a, a, parent, build, selector};
  if (t.Read3(selector) != 1) return -1;
  in_.Skip(1);
  --depth_;
  return 1;
}
