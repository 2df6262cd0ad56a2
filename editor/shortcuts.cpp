// Keys that press palette buttons: the Ctrl shortcuts, the two-key
// sequences after Ctrl+T (templates), Ctrl+K (symbols) and Ctrl+G (Greek),
// and the Application-key sequences that name a palette and an item. The
// tables are data: a key, then what it inserts under each combination of
// Shift and Caps Lock.
#include "editor/editor.h"
#include "editor/palette_ops.h"

#include <cstdint>
#include <span>

namespace {

// A palette insertion: a template (T) or symbol (S) palette and a variant;
// kind 0 inserts nothing.
struct press {
  char kind = 0;
  int8_t palette = 0;
  int8_t variant = 0;
  explicit operator bool() const { return kind != 0; }
};
constexpr press T(int p, int v) { return {'T', static_cast<int8_t>(p), static_cast<int8_t>(v)}; }
constexpr press S(int p, int v) { return {'S', static_cast<int8_t>(p), static_cast<int8_t>(v)}; }
constexpr press kNothing{};

bool run(ceqn_editor* e, press p) {
  if (!p) return false;
  return p.kind == 'T' ? e->insert_template(p.palette, p.variant) : e->insert_symbol(p.palette, p.variant);
}

// Two keys may share a row (0 when the row has one).
bool matches(int32_t vk, int32_t a, int32_t b) { return vk == a || (b != 0 && vk == b); }

// Ctrl held, no prefix. Caps Lock is tested before Shift where a row gives
// it, except on rows marked `shift_first`.
struct ctrl_row {
  int32_t key, key2;
  press plain, shift, caps;
  bool shift_first = false;
};
constexpr ctrl_row kCtrlRows[] = {
    {'0', '9', T(0, 0), T(0, 3), kNothing},
    {'B', 0, T(14, 0), T(14, 0), kNothing},
    {'F', 0, T(1, 0), T(1, 1), T(1, 4)},
    {'H', 0, T(2, 0), T(2, 0), kNothing},
    {'I', 0, T(6, 4), T(6, 4), T(6, 0)},
    {'J', 0, T(2, 2), T(2, 2), kNothing},
    {'L', 0, T(2, 1), T(2, 1), kNothing},
    {'M', 0, kNothing, T(13, 5), T(13, 2), true},
    {'R', 0, T(5, 0), T(5, 1), kNothing},
    {VK_OEM_MINUS, 0, T(10, 0), T(10, 1), T(4, 4)},
    {VK_OEM_2, 0, T(4, 2), T(4, 3), T(4, 0)},
    {VK_OEM_3, 0, T(3, 3), T(3, 19), T(3, 4)},
    {VK_OEM_4, VK_OEM_6, T(0, 1), T(0, 2), kNothing},
    {VK_OEM_5, VK_OEM_102, T(0, 4), T(0, 5), kNothing},
    {VK_OEM_7, 0, T(3, 6), T(3, 7), T(3, 8)},
};

// After Ctrl+T: the four combinations of Shift and Caps Lock.
struct template_row {
  int32_t key, key2;
  press plain, caps, shift, shift_caps;
};
constexpr template_row kTemplateRows[] = {
    {'0', '9', T(0, 0), T(0, 0), T(0, 3), T(0, 3)},
    {'A', 0, T(11, 0), T(11, 0), T(11, 1), T(11, 1)},
    {'B', 0, T(14, 0), T(14, 0), T(14, 9), T(14, 9)},
    {'D', 0, T(1, 6), T(1, 6), T(1, 7), T(1, 7)},
    {'F', 0, T(1, 0), T(1, 8), T(1, 1), T(1, 1)},
    {'H', 0, T(2, 0), T(2, 0), kNothing, kNothing},
    {'I', 0, T(6, 4), T(6, 0), T(6, 2), T(6, 2)},
    {'J', 0, T(2, 2), T(2, 2), kNothing, kNothing},
    {'L', 0, T(2, 1), T(2, 1), kNothing, kNothing},
    {'M', 0, T(13, 11), T(13, 2), T(13, 5), T(13, 5)},
    {'N', 0, T(8, 7), T(8, 5), T(8, 6), T(8, 6)},
    {'P', 0, T(8, 2), T(8, 0), T(8, 1), T(8, 1)},
    {'R', 0, T(5, 0), T(5, 0), T(5, 1), T(5, 1)},
    {'S', 0, T(7, 2), T(7, 0), T(7, 1), T(7, 1)},
    {'U', 0, T(9, 1), T(9, 1), T(9, 0), T(9, 0)},
    {VK_OEM_MINUS, 0, T(10, 0), T(4, 4), T(10, 1), T(10, 1)},
    {VK_OEM_PERIOD, 0, T(3, 9), T(3, 11), T(3, 10), T(3, 11)},
    {VK_OEM_2, 0, T(4, 2), T(4, 0), T(4, 3), T(4, 3)},
    {VK_OEM_3, 0, T(3, 3), T(3, 3), T(3, 5), T(3, 5)},
    {VK_OEM_4, VK_OEM_6, T(0, 1), T(0, 1), T(0, 2), T(0, 2)},
    {VK_OEM_5, VK_OEM_102, T(0, 4), T(0, 4), T(0, 5), T(0, 5)},
    {VK_OEM_7, 0, T(3, 6), T(3, 8), T(3, 7), T(3, 7)},
};

// After Ctrl+K: digits without Shift insert spaces of the space palette.
constexpr press kSpaceDigits[10] = {
    T(15, 14), T(15, 16), T(15, 17), T(15, 18), T(15, 19), T(15, 15), T(15, 4), T(15, 5), T(15, 6), T(15, 13),
};
struct symbol_row {
  int32_t key;
  press plain, shift;
};
constexpr symbol_row kSymbolRows[] = {
    {'A', S(2, 1), S(2, 0)},          {'B', S(11, 16), S(11, 12)},      {'C', S(3, 0), S(3, 1)},
    {'D', S(13, 0), S(13, 16)},       {'E', S(3, 12), S(3, 13)},        {'I', S(13, 2), S(13, 33)},
    {'O', S(10, 16), S(10, 17)},      {'P', S(13, 40), S(13, 3)},       {'S', S(8, 0), S(8, 1)},
    {'T', S(10, 6), S(10, 7)},        {'U', S(3, 3), S(3, 2)},          {'V', S(11, 20), S(11, 21)},
    {VK_OEM_1, S(8, 3), S(8, 4)},     {VK_OEM_PLUS, S(9, 24), S(9, 7)}, {VK_OEM_COMMA, S(5, 4), S(5, 6)},
    {VK_OEM_MINUS, S(10, 4), S(10, 5)}, {VK_OEM_PERIOD, S(5, 5), S(5, 7)}, {VK_OEM_4, S(8, 18), S(8, 21)},
    {VK_OEM_6, S(8, 20), S(8, 23)},   {VK_OEM_7, S(8, 19), S(8, 22)},
};

// After Ctrl+G: the Greek letter of each Latin key, lower case from the
// lower-case palette, with Shift upper case (two keys stay lower case).
constexpr int8_t kGreekVariants[26] = {
    0, 1, 21, 3, 4, 20, 2, 6, 8, 24, 9, 10, 11, 12, 14, 15, 7, 16, 17, 18, 19, 27, 23, 13, 22, 5,
};
constexpr int kGreekUpper = 0;
constexpr int kGreekLower = 1;
struct greek_exception {
  int32_t key;
  press shift;
};
constexpr greek_exception kGreekShiftExceptions[] = {{'J', S(kGreekLower, 28)}, {'V', S(kGreekLower, 26)}};

enum : int32_t { kPrefixNone = 0, kPrefixTemplate = 1, kPrefixSymbol = 2, kPrefixGreek = 3 };

bool is_letter(int32_t vk) { return vk >= 'A' && vk <= 'Z'; }
bool is_digit(int32_t vk) { return vk >= '0' && vk <= '9'; }

press ctrl_press(int32_t vk, const key_state& k) {
  for (const ctrl_row& r : kCtrlRows) {
    if (!matches(vk, r.key, r.key2)) continue;
    if (r.shift_first && k.shift) return r.shift;
    if (k.caps && r.caps) return r.caps;
    return k.shift ? r.shift : r.plain;
  }
  return kNothing;
}

press prefixed_press(int32_t prefix, int32_t vk, const key_state& k) {
  switch (prefix) {
    case kPrefixTemplate:
      for (const template_row& r : kTemplateRows) {
        if (!matches(vk, r.key, r.key2)) continue;
        if (k.shift) return k.caps ? r.shift_caps : r.shift;
        return k.caps ? r.caps : r.plain;
      }
      return kNothing;
    case kPrefixSymbol:
      if (is_digit(vk)) return k.shift ? kNothing : kSpaceDigits[vk - '0'];
      for (const symbol_row& r : kSymbolRows)
        if (vk == r.key) return k.shift ? r.shift : r.plain;
      return kNothing;
    case kPrefixGreek:
      if (!is_letter(vk)) return kNothing;
      if (k.shift) {
        for (const greek_exception& x : kGreekShiftExceptions)
          if (vk == x.key) return x.shift;
        return S(kGreekUpper, kGreekVariants[vk - 'A']);
      }
      return S(kGreekLower, kGreekVariants[vk - 'A']);
    default:
      return kNothing;
  }
}

// Application-key states: 1 to 18 a template palette chosen, 19 to 36 a
// symbol palette. The keys "1" to "9", "0", "A" to "Z" count 0 to 35: as
// the first key they name the palette, as the second the item.
constexpr int32_t kAppKeyFirstSymbolState = 19;
constexpr int32_t kAppKeyLastState = 36;

int32_t app_key_index(int32_t vk) {
  if (vk >= '1' && vk <= '9') return vk - '1';
  if (vk == '0') return 9;
  if (is_letter(vk)) return 10 + (vk - 'A');
  return -1;
}

}  // namespace

bool ceqn_editor::handle_ctrl_shortcut(int32_t vk) {
  if (vk == VK_CONTROL || vk == VK_MENU) return false;
  if (ctrl_prefix_state == kPrefixNone) {
    if (!keys.ctrl) return false;
    switch (vk) {
      case 'T': ctrl_prefix_state = kPrefixTemplate; return true;
      case 'K': ctrl_prefix_state = kPrefixSymbol; return true;
      case 'G': ctrl_prefix_state = kPrefixGreek; return true;
      default: return run(this, ctrl_press(vk, keys));
    }
  }
  const int32_t prefix = ctrl_prefix_state;
  ctrl_prefix_state = kPrefixNone;
  const press p = prefixed_press(prefix, vk, keys);
  if (!p) return false;
  swallow_next_char = 1;
  return run(this, p);
}

bool ceqn_editor::handle_app_key_shortcut(int32_t vk) {
  if (vk == VK_CONTROL || vk == VK_MENU) return false;
  const int32_t index = app_key_index(vk);
  if (app_key_state == 0) {
    if (!keys.app || index < 0) return false;
    app_key_state = index + 1;
    return true;
  }
  const int32_t state = app_key_state;
  app_key_state = 0;
  // Only a key that names an item has a character to drop: another key
  // (an arrow, say) sends none, and a flag left set would eat the next one.
  if (index < 0 || state > kAppKeyLastState) return false;
  swallow_next_char = 1;
  const bool templates = state < kAppKeyFirstSymbolState;
  const int32_t palette = templates ? state - 1 : state - kAppKeyFirstSymbolState;
  const bool inserted = templates ? insert_template(palette, index) : insert_symbol(palette, index);
  // A letter that names no item of the group (one beyond its cells, or an
  // empty cell's) is any other key: the group is closed and the key does
  // its own work, so its character is typed rather than lost.
  if (!inserted && !palette_lists(templates, palette, static_cast<uint32_t>(index))) swallow_next_char = 0;
  return inserted;
}
