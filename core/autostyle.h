// Automatic styles of typed characters: letters become variables, digits
// numbers, dashes text, Greek symbols Greek styles, an upper-case letter
// under an over-arrow a vector, and a run of letters that spells a known
// function name the function style. Nodes with explicit attributes are
// never touched. Letters and digits are ASCII, whatever the locale says.
#pragma once

#include "core/styles.h"
#include "core/tables.h"

#include <cstdint>

class ceq;

struct function_match {
  bool found = false;
  int32_t index = -1;
  int32_t length = 0;
};

// The longest function name at `start` of the text. The text of a single
// letter, the most common, is no name without a call.
function_match match_function_name_in(const char* text, int32_t length, int32_t start);
inline function_match match_function_name(const char* text, int32_t length, int32_t start) {
  if (int64_t(length) - start < kShortestFunctionName) return {};
  return match_function_name_in(text, length, start);
}
inline function_match match_function_prefix(const char* text, int32_t length) {
  return match_function_name(text, length, 0);
}
// Collects the plain letters from `first` (length counts nodes).
function_match detect_function_name(ceq* first);
// Styles every child of the box; returns the first child.
ceq* apply_auto_style(ceq* box);
// The incremental pass around one node; the first node whose style may
// have changed, or null.
ceq* restyle_from(ceq* box, ceq* start);
// Where the incremental pass starts after an edit of `node`.
ceq* auto_style_around(ceq* box, ceq* node);
