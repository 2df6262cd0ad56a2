// The fallback converter's template records: one converter per selector
// (49 for versions 1-4, 38 for version 5). Each reads all of its items (slots
// and the characters that draw it), then writes the QVF template that the
// variation picks, with the items in the template's order.
#include <string>
#include <vector>

#include "convert/mtef/mteffallback.h"
#include "convert/mtef/mteffallback_reader.h"
#include "platform/numfmt.h"

namespace {

// QVF symbol codes of the large operators: sum, product, coproduct, union,
// intersection.
constexpr int kOperatorCodes[5] = {450, 389, 145, 86, 84};

// Stretchy-symbol ids the templates draw with.
enum : int {
  kVSqrt = 0,
  kVSlash = 21,
  kVBar = 22,
  kVRule = 23,
  kVDoubleRule = 25,
  // These three ids must stay consecutive in the order left, right, both: version 1-4 selectors 46
  // and 47 add the variation's low two bits to kVLeftArrow.
  kVLeftArrow = 29,
  kVRightArrow = 30,
  kVBothArrow = 31,
  kVDivision = 32,
  kVArc = 19,
  kVBox = 38,
};

}  // namespace

// The items of one template and the writing of its children.
struct CMlMtefFallbackTemplates {
  // Borrowed from the caller. Reading an item moves this reader's cursor and updates its size and
  // face state, which then carries over to the next item.
  CMlMtefFallback& r;
  // In reading order and numbered from 1 by the helpers below. Further Read calls append, so
  // numbers run on: a fence reads its slot as item 1, then its delimiters as items 2 and 3.
  std::vector<std::string> items;

  // Reads `count` more items; false when one fails.
  bool Read(int count) {
    for (int i = 0; i < count; ++i) {
      // The string is added before the read, so a record that writes nothing still takes its
      // number. A nested template fills an items vector of its own, so the reference to the last
      // string stays valid during the read.
      items.emplace_back();
      // Saved and put back because templates nest. The old value is restored before the result is
      // tested, so a failed read restores it too.
      const bool outer = r.template_item_;
      r.template_item_ = true;
      const int read = r.ReadRecord(items.back());
      r.template_item_ = outer;
      // Only a negative result fails; an END (0) counts as an item and leaves its string empty.
      if (read < 0) return false;
    }
    return true;
  }
  // k starts at 1 and must not exceed the number of items read so far.
  const std::string& Item(int k) const { return items[static_cast<size_t>(k - 1)]; }
  // Item k as a child of the template: a null line (an empty slot) keeps its
  // place as an empty box, without which the template could not be read.
  std::string Child(int k) const { return Item(k).empty() ? "\\B{}" : Item(k); }
  // The operator of an operator template stands in a box of its own.
  std::string Boxed(int k) const { return Item(k).compare(0, 2, "\\B") == 0 ? Item(k) : B(Item(k)); }
  // Takes over the item's attribute list alone, so that a sign written from the selector keeps the
  // attributes of the character it replaces.
  std::string Group(int k) const {
    std::string g;
    mtef_extract_attributes(Item(k), &g);
    return g;
  }
  // "\V" with item k's attributes and the id.
  std::string A(int k, int id) const { return "\\V" + Group(k) + "(" + std::to_string(id) + ")"; }
  // Like A, but written as "\VS" with a symbol code in place of a stretchy id.
  std::string W(int k, int code) const { return "\\VS" + Group(k) + "(" + std::to_string(code) + ")"; }
  // For signs that have no item of their own to take attributes from, such as a fraction's rule or
  // the root sign.
  static std::string V(int id) { return "\\V(" + std::to_string(id) + ")"; }
  static std::string B(const std::string& text) { return "\\B{" + text + "}"; }
  // With `zero` the id is followed by ",0": T(1, c, true) gives "\T(1,0){c}", while T(36, c) gives
  // "\T(36){c}".
  static std::string T(int id, const std::string& children, bool zero = false) {
    return "\\T(" + std::to_string(id) + (zero ? ",0" : "") + "){" + children + "}";
  }
  // A large operator with the operator item's (item k's) attributes.
  std::string L(int k, int code) const { return "\\L" + Group(k) + "(" + std::to_string(code) + ",1)"; }
  // The integral sign from the last item read: a stretchy integral or an
  // integral glyph, plain or contour, of `count` signs.
  std::string S(int count, bool contour, bool stretchy) const {
    // Call this only after every item is read. A version 5 contour integral of two signs has 3 + 1
    // + 2 = 6 items, and item 6 gives the attributes.
    const std::string g = Group(static_cast<int>(items.size()));
    // The two forms number the contour differently: a double contour integral is "(2,2)" as a
    // stretchy sign and "(1,2)" as a glyph.
    if (stretchy) return "\\V" + g + qv::format("(%d,%d)", contour ? 2 : 1, count);
    return "\\I" + g + qv::format("(%d,%d)", contour ? 1 : 0, count);
  }

  // Returns 1, the "record read" result, so that a case can write its template and return in one
  // statement.
  int Write(std::string& out, const std::string& text) {
    out += text;
    return 1;
  }

  // Both versions return 1 or -1. The callers pass a string of their own and append it to the
  // output only on 1, so a template that fails partway adds no text.
  int Version3(std::string& out, int selector, int v, int template_options);
  int Version5(std::string& out, int selector, int v);
  int Arrow5(std::string& out, int v);
};

// Works out the item count, reads all the items, then picks the QVF template. The selector must be
// 0 to 48, which ReadTemplateV3 checks, because it indexes kItems directly.
int CMlMtefFallbackTemplates::Version3(std::string& out, int selector, int v, int template_options) {
  const int low = v & 3;
  const bool stretchy = template_options & 1;
  // Items of each selector.
  static const int kItems[49] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 1, 1, 2, 2, 2, 4, 5, 6, 4,
                                 5, 6, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 2, 4, 4, 2, 5, 1, 1, 1};
  int count = kItems[selector];
  // A fence with one delimiter has just its slot and that delimiter.
  if (selector <= 5 && low != 0) count = 2;
  // Both slots are still in the data here; only one of the two outer delimiters is missing.
  if (selector == 45 && low != 0) count = 4;
  if ((selector <= 5 || selector == 45) && low == 3) {  // fails once the first items are read
    Read(selector == 45 ? 2 : 1);
    return -1;
  }
  // Items that the variation leaves unwritten are read as well, since the cursor must end up at
  // the END that ReadTemplateV3 steps over. Selector 13 always reads two items, though the square
  // root writes only the first.
  if (!Read(count)) return -1;
  auto integral = [&](int type, const std::vector<int>& slots, int signs, bool contour) {
    std::string c;
    for (int k : slots) c += Child(k);
    return Write(out, T(type, c + S(signs, contour, stretchy)));
  };
  // The item numbers are the same for every operator: 1 to 3 are the slots, and 4 is the operator,
  // which gives only its attributes because the glyph comes from `code`.
  auto op = [&](int code) {
    if (selector % 2 == 1) {  // limits below and above
      switch (low) {
        case 0: return Write(out, T(38, Child(1) + Child(2) + L(4, code)));
        case 1: return Write(out, T(39, Child(1) + Child(2) + Child(3) + L(4, code)));
        case 2: return Write(out, T(35, Child(1) + L(4, code)));
        default: return -1;
      }
    }
    return v & 1 ? Write(out, T(37, Child(1) + Child(2) + Child(3) + L(4, code))) : Write(out, T(36, Child(1) + Child(2) + L(4, code)));
  };
  switch (selector) {
    case 0: case 1: case 2: case 3: case 4: case 5:
      if (low == 0) return Write(out, T(0, Child(1) + Child(2) + Child(3), true));
      // The low bits are the template id here: 1 or 2, as 3 has already failed above.
      return Write(out, T(low, Child(1) + Child(2), true));
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: return Write(out, T(0, Child(1) + Child(2) + Child(3), true));
    case 13:  // the square root drops its (empty) index slot
      return v & 1 ? Write(out, T(12, Child(1) + Child(2) + V(kVSqrt), true)) : Write(out, T(11, Child(1) + V(kVSqrt), true));
    // Item 2 goes before item 1, whereas the slash forms of selector 41 keep the reading order.
    case 14: return Write(out, T(v & 1 ? 7 : 6, Child(2) + Child(1) + V(kVRule)));
    case 15:
      switch (low) {
        case 0: return Write(out, T(17, Child(2)));
        case 1: return Write(out, T(16, Child(1)));
        case 2: return Write(out, T(15, Child(1) + Child(2)));
        default: return -1;
      }
    case 16: return Write(out, T(45, Child(1) + V(v & 1 ? kVDoubleRule : kVRule)));
    case 17: return Write(out, T(46, Child(1) + V(v & 1 ? kVDoubleRule : kVRule)));
    case 18: case 19: case 20: return Write(out, T(v & 1 ? 41 : 42, Child(1) + Child(2)));
    case 21:
      // Three bits count here, so variations 8, 9 and 10 act as 0, 1 and 2, while 5 to 7 fail.
      switch (v & 7) {
        case 0: return integral(30, {1}, 1, false);
        case 1: return integral(31, {1, 2}, 1, false);
        case 2: return integral(32, {1, 2, 3}, 1, false);
        case 3: return integral(30, {1}, 1, true);
        case 4: return integral(31, {1, 2}, 1, true);
        default: return -1;
      }
    case 22:
    case 23:
      // Bit 0 adds the limit and bit 1 the contour. Selector 22 with variation 3 gives template 31
      // with slots 1 and 2 and a contour sign of 2.
      return integral(low & 1 ? 31 : 30, low & 1 ? std::vector<int>{1, 2} : std::vector<int>{1}, selector - 20, low >= 2);
    case 24:
      switch (low) {
        case 0: return integral(34, {1, 2, 3}, 1, false);
        case 1: return integral(33, {1, 2}, 1, false);
        case 2: return integral(33, {1, 2}, 1, true);
        default: return -1;
      }
    // Here a clear bit 0 means the contour form. Selector 25 has two signs, 26 three.
    case 25: case 26: return integral(33, {1, 2}, selector - 23, !(v & 1));
    case 27: return Write(out, T(3, Child(1) + Child(2) + Child(3)));
    case 28: return Write(out, T(4, Child(1) + Child(2) + Child(3)));
    case 29: case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 38:
      // Two neighbouring selectors share an operator: 31 and 32 both give index 1, code 389. `op`
      // then tells them apart by parity.
      return op(kOperatorCodes[(selector - 29) / 2]);
    case 39:
      switch (low) {
        case 0: return Write(out, T(23, Child(1) + Child(3)));
        case 1: return Write(out, T(22, Child(1) + Child(2)));
        case 2: return Write(out, T(21, Child(1) + Child(2) + Child(3)));
        default: return -1;
      }
    // Bit 0 is the quotient's slot, as in version 5 (and as the main reader
    // takes it): the same bytes give the same division through both readers.
    case 40:
      return v & 1 ? Write(out, T(14, Child(1) + Child(2) + V(kVDivision))) : Write(out, T(13, Child(1) + V(kVDivision)));
    case 41:
      if (low == 3) return -1;
      // The ids do not follow the variation's order: 0, 1 and 2 give 8, 10 and 9.
      return Write(out, T(low == 0 ? 8 : (low == 1 ? 10 : 9), Child(1) + Child(2) + V(kVSlash)));
    case 42:
    case 43: {  // the operator item comes first, then the limits
      // `both` is the id with two limits; one more has item 2 alone, two more item 3 alone.
      // Selector 42 thus uses 24, 25 and 26.
      const int both = selector == 42 ? 24 : 27;
      switch (low) {
        case 0: return Write(out, T(both + 2, Boxed(4) + Child(3)));
        case 1: return Write(out, T(both + 1, Boxed(4) + Child(2)));
        case 2: return Write(out, T(both, Boxed(4) + Child(2) + Child(3)));
        default: return -1;
      }
    }
    case 44:
      switch (low) {
        case 0: return Write(out, T(20, Child(2)));
        case 1: return Write(out, T(19, Child(1)));
        case 2: return Write(out, T(18, Child(1) + Child(2)));
        default: return -1;
      }
    case 45:
      // With both slots, template 5 joins them with the bar (item 4) and is boxed, so that it
      // stands as the single content child of the outer fence, whose delimiters are items 3 and 5.
      if (low == 0) return Write(out, T(0, B(T(5, Child(1) + Child(2) + Child(4))) + Child(3) + Child(5), true));
      return Write(out, T(0, Child(low) + Child(3) + Child(4), true));
    case 46:
    case 47:
      if (low == 3) return -1;
      return Write(out, T(selector == 46 ? 43 : 44, Child(1) + V(kVLeftArrow + low)));
    case 48: return Write(out, T(46, Child(1) + V(kVArc)));
    default: return -1;
  }
}

// Unlike Version3, each case calls Read itself, because the number of sign and delimiter items can
// depend on the variation.
int CMlMtefFallbackTemplates::Version5(std::string& out, int selector, int v) {
  // Delimiter ids of the fence selectors 0-8.
  static const int kFences[9][2] = {{9, 10}, {3, 4}, {7, 8}, {5, 6}, {22, 22}, {24, 24}, {11, 12}, {13, 14}, {33, 34}};
  // The limit bits of selectors 15 to 23; the other selectors give these bits their own meaning or
  // ignore them.
  const bool lower = v & 0x10, upper = v & 0x20, sum = v & 0x40;
  switch (selector) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: {
      const bool left = v & 1, right = v & 2;
      if (!Read(1)) return -1;
      if (!left && !right) return -1;
      if (!Read((left ? 1 : 0) + (right ? 1 : 0))) return -1;
      const int l = kFences[selector][0], rr = kFences[selector][1];
      if (left && right) return Write(out, T(0, Child(1) + A(2, l) + A(3, rr), true));
      // The only delimiter is item 2 whichever side it is on, so the side decides both the
      // template and the id: selector 1 with variation 2 gives template 2 and id 4.
      return Write(out, T(left ? 1 : 2, Child(1) + A(2, left ? l : rr), true));
    }
    case 9: {
      if (!Read(3)) return -1;
      static const int kIds[4] = {3, 4, 5, 6};
      const int left = v & 0x0F, right = (v & 0xF0) >> 4;
      // Keeps both nibbles within the four entries of kIds. Variation 0x21 passes, with left 1 (id
      // 4) and right 2 (id 5).
      if ((v & 0xFF) > 63 || left > 3) return -1;
      return Write(out, T(0, Child(1) + A(2, kIds[left]) + A(3, kIds[right]), true));
    }
    case 10:
      if (!Read(2)) return -1;
      // The whole variation is compared, not bit 0, so values above 1 fail.
      if (v == 0) return Write(out, T(11, Child(1) + V(kVSqrt), true));
      if (v == 1) return Write(out, T(12, Child(1) + Child(2) + V(kVSqrt), true));
      return -1;
    case 11: {
      if (!Read(2)) return -1;
      // Variation 2 gives template 8, 6 gives 10, and 3 or 7 gives 9, since `base` matters only
      // for a slash that is not small.
      const bool small = v & 1, slash = v & 2, base = v & 4;
      if (small && slash) return Write(out, T(9, Child(1) + Child(2) + V(kVSlash)));
      if (small) return Write(out, T(7, Child(2) + Child(1) + V(kVRule)));
      if (slash) return Write(out, T(base ? 10 : 8, Child(1) + Child(2) + V(kVSlash)));
      return Write(out, T(6, Child(2) + Child(1) + V(kVRule)));
    }
    case 12:
    case 13:
      if (!Read(1)) return -1;
      return Write(out, T(selector == 12 ? 45 : 46, Child(1) + V(v == 1 ? kVDoubleRule : kVRule)));
    case 14: return Arrow5(out, v);
    case 15: {
      const int signs = v & 3;
      if (!Read(3)) return -1;
      if (signs == 0) return -1;
      // A contour adds one item to the signs. Variation 0x16 (two signs, contour, lower limit)
      // reads three more items and writes template 31 with "(1,2)" on the sign.
      if (!Read(((v & 12) ? 1 : 0) + signs)) return -1;
      const std::string s = S(signs, (v & 12) != 0, (v & 0x100) != 0);
      if (sum && lower && upper) return Write(out, T(34, Child(1) + Child(2) + Child(3) + s));
      if (sum && lower) return Write(out, T(33, Child(1) + Child(2) + s));
      if (lower && upper) return Write(out, T(32, Child(1) + Child(2) + Child(3) + s));
      if (lower) return Write(out, T(31, Child(1) + Child(2) + s));
      return Write(out, T(30, Child(1) + s));
    }
    case 16: case 17: case 18: case 19: case 20: {
      if (!Read(4)) return -1;
      const int code = kOperatorCodes[selector - 16];
      if (lower && upper) return Write(out, T(sum ? 39 : 37, Child(1) + Child(2) + Child(3) + L(4, code)));
      if (lower) return Write(out, T(sum ? 38 : 36, Child(1) + Child(2) + L(4, code)));
      if (upper) return -1;
      return Write(out, T(35, Child(1) + L(4, code)));
    }
    case 21:
    case 22: {  // the operator item comes first, then the limits
      if (!Read(4)) return -1;
      const int both = selector == 21 ? 24 : 27;
      if (lower && upper) return Write(out, T(both, Boxed(4) + Child(2) + Child(3)));
      if (lower) return Write(out, T(both + 1, Boxed(4) + Child(2)));
      if (upper) return Write(out, T(both + 2, Boxed(4) + Child(3)));
      return -1;
    }
    case 23:
      if (!Read(3)) return -1;
      if (lower && upper) return Write(out, T(sum ? 27 : 21, Child(1) + Child(2) + Child(3)));
      if (lower) return Write(out, T(sum ? 28 : 22, Child(1) + Child(2)));
      if (upper) return Write(out, T(sum ? 29 : 23, Child(1) + Child(3)));
      return 1;  // no limit: nothing is written
    case 24:
    case 25: {
      if (!Read(3)) return -1;
      const bool top = v & 1;
      const int id = selector == 24 ? (top ? 15 : 16) : (top ? 17 : 18);
      return Write(out, T(top ? 3 : 4, Child(1) + Child(2) + A(3, id)));
    }
    case 26:
      if (!Read(2)) return -1;
      return v & 1 ? Write(out, T(14, Child(1) + Child(2) + V(kVDivision))) : Write(out, T(13, Child(1) + V(kVDivision)));
    case 27:
      if (!Read(2)) return -1;
      // In selectors 27 to 29 a set bit 0 picks templates 18 to 20 and a clear one 15 to 17, the
      // ids that selectors 44 and 15 use in versions 1-4.
      return Write(out, T(v & 1 ? 19 : 16, Child(1)));
    case 28:
      if (!Read(2)) return -1;
      return Write(out, T(v & 1 ? 20 : 17, Child(2)));
    case 29:
      if (!Read(2)) return -1;
      return Write(out, T(v & 1 ? 18 : 15, Child(1) + Child(2)));
    case 30: {
      const bool left = v & 1, right = v & 2;
      if (!Read(3)) return -1;
      if (!left && !right) return -1;
      if (!Read((left ? 1 : 0) + (right ? 1 : 0))) return -1;
      // The numbers after the two slots depend on the sides present: delimiter, bar, delimiter for
      // both; delimiter, bar for left; bar, delimiter for right.
      if (left && right) return Write(out, T(0, B(T(5, Child(1) + Child(2) + A(4, kVBar))) + A(3, 9) + A(5, 10), true));
      if (left) return Write(out, T(0, Child(1) + A(3, 9) + A(4, kVBar), true));
      return Write(out, T(0, Child(2) + A(3, kVBar) + A(4, 10), true));
    }
    case 31: {
      if (!Read(2)) return -1;
      const bool left = v & 1, right = v & 2;
      if (!left && !right) return -1;
      const int id = left && right ? kVBothArrow : (left ? kVLeftArrow : kVRightArrow);
      return Write(out, T(v & 4 ? 43 : 44, Child(1) + A(2, id)));
    }
    case 32:
    case 33:
      if (!Read(2)) return -1;
      return Write(out, T(53, Child(1) + W(2, selector == 32 ? 524 : 523)));
    case 34:
    case 35:
      if (!Read(2)) return -1;
      return Write(out, T(46, Child(1) + A(2, selector == 34 ? kVArc : 17)));
    case 36: {
      if (!Read(1)) return -1;
      // Bit 0 wins over the others: variation 7 gives 23, 6 gives 37, 2 gives 21 and 4 gives 36.
      const int id = v & 1 ? 23 : ((v & 6) == 6 ? 37 : (v & 2 ? 21 : (v & 4 ? 36 : -1)));
      if (id < 0) return -1;
      return Write(out, T(56, Child(1) + V(id)));
    }
    case 37: {
      // The sides are bits 1 to 4. All four are tested first, then the corners in turn, so three
      // sides take the first corner that fits. Variation 10 (left and top) gives "\V(38,1)"; two
      // opposite sides alone fail.
      if (!Read(1)) return -1;
      const bool left = v & 2, right = v & 4, top = v & 8, bottom = v & 16;
      int style;
      if (left && right && top && bottom) {
        style = 0;
      } else if (left && top) {
        style = 1;
      } else if (right && top) {
        style = 2;
      } else if (left && bottom) {
        style = 3;
      } else if (right && bottom) {
        style = 4;
      } else {
        return -1;
      }
      return Write(out, T(57, Child(1) + qv::format("\\V(%d,%d)", kVBox, style)));
    }
    default: return -1;
  }
}

// Arrows with texts: a single arrow, or a pair (double arrow or harpoons)
// drawn as one arrow template inside another.
int CMlMtefFallbackTemplates::Arrow5(std::string& out, int v) {
  // Items 1 and 2 are the top and bottom texts. A single arrow is item 3; a pair has its right
  // arrow as item 3 and its left arrow as item 4.
  const bool pair = v & 3, top = v & 4, bottom = v & 8, los = v & 16, sol = v & 32;
  if (!Read(pair ? 4 : 3)) return -1;
  if (!top && !bottom) return -1;
  if (!pair) {
    if (!los && !sol) return -1;
    const std::string arrow = A(3, los && sol ? kVBothArrow : (los ? kVLeftArrow : kVRightArrow));
    if (top && bottom) return Write(out, T(40, Child(2) + Child(1) + arrow));
    return Write(out, top ? T(42, Child(1) + arrow) : T(41, Child(2) + arrow));
  }
  const std::string a29 = A(4, kVLeftArrow), a30 = A(3, kVRightArrow);
  if (top && !bottom) {
    // The inner arrow has no text here, but its template still needs that child, so an empty box
    // holds the place. The inner template is boxed to serve as one child of the outer.
    if (los) return Write(out, T(40, B(T(44, B("") + a29)) + Child(1) + a30));
    if (sol) return Write(out, T(42, B(T(43, Child(1) + a30)) + a29));
    return Write(out, T(43, B(T(42, Child(1) + a30)) + a29));
  }
  if (bottom && !top) {
    if (los) return Write(out, T(41, B(T(44, Child(2) + a29)) + a30));
    if (sol) return Write(out, T(40, Child(2) + B(T(43, B("") + a30)) + a29));
    return Write(out, T(44, B(T(41, Child(2) + a29)) + a30));
  }
  if (los) return Write(out, T(40, B(T(44, Child(2) + a29)) + Child(1) + a30));
  if (sol) return Write(out, T(40, Child(2) + B(T(43, Child(1) + a30)) + a29));
  // Two texts with neither `los` nor `sol` need no nesting: one two-way arrow with item 3's
  // attributes stands for the pair.
  return Write(out, T(40, Child(2) + Child(1) + A(3, kVBothArrow)));
}

int CMlMtefFallback::ReadTemplateV3(std::string& out, int options) {
  if (!EnterList()) return -1;
  SkipNudge(options);
  // The initialisers run from left to right, which is the order of the bytes in the data.
  const int selector = in_.ReadSignedByte(), variation = in_.ReadSignedByte(), template_options = in_.ReadSignedByte();
  if (in_.Overrun() || selector < 0 || selector > 48 || variation < 0 || variation > 10) return -1;
  CMlMtefFallbackTemplates t{*this, {}};
  std::string text;
  // The text is built apart from `out`, which changes only once the whole template has succeeded.
  if (t.Version3(text, selector, variation, template_options) != 1) return -1;
  out += text;
  in_.Skip(1);  // the END of the template's list
  LeaveList();
  return 1;
}

int CMlMtefFallback::ReadTemplateV5(std::string& out) {
  if (!EnterList()) return -1;
  SkipNudge(in_.ReadByte());
  const int selector = in_.ReadSignedByte();
  int variation = in_.ReadByte();
  // The first byte holds the low seven bits and the next byte counts 256s. Bytes 0x91 0x01 give
  // 0x111: for selector 15, one sign with a lower limit, drawn stretchy through bit 0x100.
  if (variation & 0x80) variation = in_.ReadByte() * 256 + (variation & 0x7F);
  // Read only to move the cursor on: the stretchy choice, which versions 1-4 take from this byte,
  // is part of the variation here.
  in_.ReadByte();  // template options
  if (in_.Overrun() || selector < 0 || selector > 37) return -1;
  CMlMtefFallbackTemplates t{*this, {}};
  std::string text;
  if (t.Version5(text, selector, variation) != 1) return -1;
  out += text;
  // The fixed item counts tell where the list ends, so its END byte is stepped over, not read as a
  // record. A wrong count in Version5 would leave the cursor out of step for all that follows.
  in_.Skip(1);
  LeaveList();
  return 1;
}
