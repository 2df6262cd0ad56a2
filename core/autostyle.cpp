/*
 * Gives the characters in a box their styles, either in one sweep over the box or by judging again
 * just the letters around an edit. The sweep, apply_auto_style, looks for a function name at each
 * letter or digit and otherwise styles that character alone. The incremental route goes from
 * auto_style_around to restyle_from, which walks back to where a name could begin and then styles
 * forward with the same helpers. Both write the matched name's table index into its letters, and
 * the incremental pass reads it back to tell which letters belong together.
 */
#include "core/autostyle.h"

#include "core/ceq.h"
#include "core/tables.h"
#include "platform/appsettings.h"

#include <algorithm>
#include <cstring>

namespace {

bool ascii_letter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(int32_t c) { return c >= '0' && c <= '9'; }
bool ascii_upper(int32_t c) { return c >= 'A' && c <= 'Z'; }
bool ascii_lower(int32_t c) { return c >= 'a' && c <= 'z'; }

bool is_char(const ceq* n) { return n && n->kind == kNodeChar; }
bool is_explicit(const ceq* n) { return (n->flags & kCeqExplicitMask) != 0; }
bool is_new(const ceq* n) { return (n->flags & kCeqNew) != 0; }
bool is_forced(const ceq* n) { return (n->flags & kCeqForce) != 0; }
// restyle_from reads this flag back: a forced letter is styled again even when its stored function
// index still matches, where an unforced one would end the pass.
void force(ceq* n) {
  n->flags |= kCeqForce;
  n->flags &= ~kCeqDrawn;
}
bool plain_letter(const ceq* n) { return is_char(n) && n->id == 0 && ascii_letter(n->code); }
bool plain_free_letter(const ceq* n) { return plain_letter(n) && !is_explicit(n); }
bool under_overarrow(const ceq* n) {
  const ceq* box = n->parent;
  return box && box->parent && box->parent->kind == kNodeTemplate && box->parent->id == 44;
}
int32_t function_id_of(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci ? ci->function_id : -1;
}
void set_function_id(ceq* n, int32_t id) { set_char_function(n, id); }
bool has_accents(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->attached;
}

// Gives the n letters from `p` the function style; returns the node after.
ceq* style_function(ceq* p, const function_match& m) {
  // The match length counts bytes of the gathered text, one per node, so it serves here as a node
  // count.
  for (int32_t i = 0; i < m.length && p; ++i, p = p->next) {
    p->style = kStyleFunction;
    set_function_id(p, m.index);
    force(p);
  }
  return p;
}

// A plain letter or digit on its own: vector under an over-arrow, else by
// the preferences.
// The full pass also forces a vector; the incremental pass only marks it.
void style_single(ceq* p, bool force_vector = false) {
  const qv::AppSettings& s = qv::app_settings();
  if (under_overarrow(p) && ascii_upper(p->code)) {
    p->style = kStyleVector;
    p->flags |= kCeqExplicitStyle;
    if (force_vector) force(p);
    return;
  }
  if (p->id == 1 || p->id == 3) p->style = kStyleText;
  else if (ascii_letter(p->code)) p->style = s.autostyle_variable ? kStyleVariable : kStyleMath;
  else if (ascii_digit(p->code)) p->style = s.autostyle_number ? kStyleNumber : kStyleMath;
  else p->style = kStyleMath;
  force(p);
  // A character without a record reads as no name already.
  if (p->info) set_function_id(p, -1);
}

}  // namespace

namespace {
// The function names grouped by their first byte, read from the table once:
// the names of one byte stand together in it (it is sorted), so each byte
// has a range of them.
struct FunctionNames {
  int32_t begin[256] = {};
  int32_t end[256] = {};
  int32_t length[kFunctionCount] = {};
  const char* name[kFunctionCount] = {};

  FunctionNames() {
    for (int32_t i = 0; i < kFunctionCount; ++i) {
      name[i] = ceqn_table::get_function(i).name;
      length[i] = ceqn_table::function_length(i);
    }
    for (int b = 0; b < 256; ++b) {
      int32_t i = ceqn_table::function_index_of(static_cast<unsigned char>(b));
      // The range holds the names that really begin with b; for a byte that starts none, begin
      // equals end and the match loop does not run.
      begin[b] = i;
      while (i < kFunctionCount && static_cast<unsigned char>(name[i][0]) == b) ++i;
      end[b] = i;
    }
  }
};
const FunctionNames& function_names() {
  static const FunctionNames names;
  return names;
}
}  // namespace

function_match match_function_name_in(const char* text, int32_t length, int32_t start) {
  function_match best;
  if (!text || start < 0 || start >= length) return best;
  const FunctionNames& t = function_names();
  const int32_t left = length - start;
  const unsigned char first = static_cast<unsigned char>(text[start]);
  for (int32_t i = t.begin[first]; i < t.end[first]; ++i) {
    const int32_t n = t.length[i];
    // Relies on the table's sorted order: longer names that begin with the best match follow it
    // directly. If "sin" and "sinh" are both listed, "sinh" comes next and may replace it; a name
    // no longer than the match cannot extend it, and neither can those after it.
    if (best.found && n <= best.length) break;
    // Most names differ from the text at their second byte: no call then.
    if (n > left || (n > 1 && text[start + 1] != t.name[i][1]) || std::memcmp(text + start, t.name[i], n) != 0)
      continue;
    // "Im", "Pr", "Re" are not names when a lower-case letter follows.
    if (ascii_upper(t.name[i][0]) && start + n < length && ascii_lower(text[start + n])) continue;
    best = {true, i, n};
  }
  return best;
}

function_match detect_function_name(ceq* first) {
  // The letters are gathered on the stack: no name is near this long.
  char text[64];
  const int32_t longest = std::min<int32_t>(ceqn_table::longest_function(), sizeof text);
  int32_t n = 0;
  for (ceq* p = first; p && n < longest; p = p->next) {
    if (!plain_free_letter(p)) break;
    text[n++] = static_cast<char>(p->code);
    // An accented letter may close a name but not stand inside it: s, i, n with an accent on the i
    // gives just "si" to match.
    if (has_accents(p)) break;
  }
  if (n == 0) return {};
  return match_function_prefix(text, n);
}

ceq* apply_auto_style(ceq* box) {
  if (!box) return nullptr;
  const qv::AppSettings& s = qv::app_settings();
  for (ceq* p = box->child; p;) {
    if (is_explicit(p)) {
      p = p->next;
      continue;
    }
    if (is_char(p) && p->id == 0 && (ascii_letter(p->code) || ascii_digit(p->code))) {
      // A letter or digit whose style is already 32 or above keeps it and is marked explicit
      // instead of being restyled.
      if (p->style >= 32) {
        p->flags |= kCeqExplicitStyle;
        p = p->next;
        continue;
      }
      if (s.autostyle_function) {
        function_match m = detect_function_name(p);
        if (m.found) {
          p = style_function(p, m);
          continue;
        }
      }
      style_single(p, true);
      p = p->next;
      continue;
    }
    if (is_char(p)) {
      const int32_t c = p->code;
      // Order matters: the three id 2 codes are taken as operators before the Greek tests see
      // them. The cases chosen by id or code replace a style of 32 or above too; the fallbacks
      // leave such a style alone.
      if (p->id == 0 && (c == 45 || c == 208 || c == 209 || c == 301 || c == 464 || c == 465)) p->style = kStyleText;
      else if (p->id == 0 && (c == '<' || c == '>')) p->style = kStyleOperator;
      else if (p->id == 2 && (c == 187 || c == 291 || c == 378)) p->style = kStyleOperator;
      else if (p->id == 2) p->style = is_lower_greek_code(c) ? kStyleLcGreek : (is_upper_greek_code(c) ? kStyleUcGreek : kStyleMath);
      else if (p->id == 1 || p->id == 3) p->style = kStyleText;
      else if (p->style < 32) p->style = kStyleMath;
    } else if (p->style < 32) {
      p->style = kStyleMath;
    }
    p = p->next;
  }
  return box->child;
}

ceq* restyle_from(ceq* box, ceq* start) {
  if (!box || !box->child) return nullptr;
  if (!start) start = box->child;
  const qv::AppSettings& s = qv::app_settings();
  ceq* r = start;
  if (is_new(start)) {
    // Several letters may arrive together, so the work starts from the first new one.
    while (r->prev && is_new(r->prev) && plain_free_letter(r->prev)) {
      r = r->prev;
      force(r);
    }
  } else {
    if (!is_char(r)) return nullptr;
    if (function_id_of(r) != -1 && is_explicit(r)) {
      // Part of a name the user has restyled since: the letters after it
      // may spell something else now.
      for (ceq* p = r->next; p && plain_free_letter(p);) {
        function_match m;
        if (s.autostyle_function) m = detect_function_name(p);
        if (m.found && (m.index != function_id_of(p) || is_forced(p))) {
          p = style_function(p, m);
        } else if (!m.found) {
          style_single(p);
          p = p->next;
        } else {
          break;
        }
      }
    }
  }
  if (!is_char(r)) return nullptr;

  const int32_t longest = ceqn_table::longest_function();
  ceq* first = r;
  if (is_explicit(r) || r->style != kStyleFunction) {
    // A name that includes r cannot begin further back than the longest name reaches, which bounds
    // this walk.
    for (int32_t k = 0; k < longest && first->prev && plain_free_letter(first->prev) &&
                        first->prev->style != kStyleFunction;
         ++k) {
      first = first->prev;
      force(first);
    }
    // The name standing just before is judged again as a whole, since a change behind it can
    // lengthen or break it. Say "sin" is listed and its i was made explicit: n has been styled
    // alone above, the walk now reaches s, and the loop below finds no name in "s" and styles it
    // alone too.
    ceq* before = first->prev;
    const int32_t fid = before && plain_free_letter(before) && before->style == kStyleFunction ? function_id_of(before) : -1;
    while (first->prev && plain_letter(first->prev) && first->prev->style == kStyleFunction &&
           function_id_of(first->prev) == fid) {
      first = first->prev;
      force(first);
    }
  } else {
    // Letters are grouped by index alone, so two equal names side by side are walked back over as
    // one.
    const int32_t fid = function_id_of(r);
    while (first->prev && plain_letter(first->prev) && first->prev->style == kStyleFunction &&
           function_id_of(first->prev) == fid) {
      first = first->prev;
      force(first);
    }
  }

  for (ceq* p = first; p && plain_free_letter(p);) {
    if (s.autostyle_function) {
      function_match m = detect_function_name(p);
      if (m.found) {
        // An unforced letter that still starts its recorded name shows that the change reaches no
        // further, so the rest of the run keeps its styles.
        if (m.index == function_id_of(p) && !is_forced(p)) break;
        p = style_function(p, m);
        continue;
      }
    }
    style_single(p);
    p = p->next;
  }
  return first;
}

ceq* auto_style_around(ceq* box, ceq* node) {
  if (!box) return nullptr;
  if (!node) node = box->child;
  if (!node) return nullptr;
  if (plain_free_letter(node)) return restyle_from(box, node);
  ceq* result = node;
  // The node is no free letter, so it parts the letters on its two sides and each side is judged
  // separately. With a plus put between the i and n of a listed "sin", "si" and "n" both lose the
  // function style. The left side gives the result because it starts earlier.
  if (node->prev && plain_letter(node->prev)) {
    if (!is_explicit(node->prev)) {
      if (ceq* f = restyle_from(box, node->prev)) result = f;
    }
  }
  if (node->next) restyle_from(box, node->next);
  return result;
}
