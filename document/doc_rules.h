// The pieces of the document commands' update rules that are plain values:
// the Size menu's fixed sizes and size steps in each unit, the zoom ladder,
// the changing menu texts, and the templates a command works on, found from
// the caret. Every number a menu shows is written by the locale-free
// formatter, so a decimal-comma locale never changes a menu.
#pragma once

#include <string>

class ceq;
class ceqn_editor;

namespace qv {

// The fixed sizes of the Size menu (index 0 to 9 for "&6 pt" to "24 p&t"):
// the value in a unit (units other than q, mm, in and pica use points) as
// a single-precision float, that value in points, and the menu text.
constexpr int kFixedSizes = 10;
float fixed_size_value(int index, int unit);
float fixed_size_points(int index, int unit);
std::string fixed_size_text(int index, int unit);

// The four size steps (0: +1 pt, 1: +0.1 pt, 2: -1 pt, 3: -0.1 pt, in the
// unit's own amounts), in points, and their menu texts.
float size_step_points(int step, int unit);
std::string size_step_text(int step, int unit);
// Whether a step runs at a common selection size (0: sizes differ): the
// result stays below 128 pt and at or above 3 pt.
bool size_step_allowed(float common_points, float step_points);
constexpr float kMaxStepSize = 128.0f;
constexpr float kMinStepSize = 3.0f;

// The zoom ladder: the next rate up or down, or 0 when the rate is not on
// the ladder or at its end (the command then beeps).
int zoom_step_up(int rate);
int zoom_step_down(int rate);

// "Reset Fence Height [+3]" or, for 0, "Reset Fence Height [0]".
std::string fence_height_reset_text(int step);
// The next fence alignment (0 to 5; a stored value outside goes to 0), the
// next template alignment, script alignment and limit placement.
int next_fence_alignment(int current);
int next_template_alignment(int current);
int next_script_alignment(int current);
int next_limit_placement(int current);
// The box the script alignment dialog names, from the size level.
int script_dialog_mode(int size_level);

// Targets at the caret: the nearest template of a family at or above the
// node before the caret (or the caret box). Null when there is none.
ceq* caret_start_node(const ceqn_editor& e);
ceq* fence_target(const ceqn_editor& e);              // 0, 1, 2, 5
ceq* fence_type_target(const ceqn_editor& e);         // 0, 1, 2
ceq* horizontal_fence_target(const ceqn_editor& e);   // 45, 46, 3, 4
ceq* template_align_target(const ceqn_editor& e);     // the 21 aligned templates
ceq* script_target(const ceqn_editor& e);             // 15 to 20
ceq* largeop_target(const ceqn_editor& e);            // 30 to 39
ceq* integral_target(const ceqn_editor& e);           // 30 to 34
ceq* limit_target(const ceqn_editor& e);              // 24 to 29, 31 to 34, 36 to 39
ceq* matrix_target(const ceqn_editor& e);             // 47
// Whether the caret stands in a matrix cell.
bool caret_in_matrix_cell(const ceqn_editor& e);
// Whether a multi-line box (2) or a matrix column (3), or only a matrix
// column, lies at or above the caret box.
bool caret_in_lines(const ceqn_editor& e);
bool caret_in_matrix_column(const ceqn_editor& e);
// The caret's line box when its parent is a multi-line box, else null.
ceq* caret_line_in_multibox(const ceqn_editor& e);

// The three values of a template's alignment record (0 when it has none).
int align_first(const ceq* t);
int align_second(const ceq* t);
int align_third(const ceq* t);

// "Change to Fixed Height Integral" / "Change to Variable Height Integral"
// for an integral template whose sign exists; empty otherwise.
std::string integral_height_text(const ceq* integral);
// "Change Limit Position to Sub-Super" or "... to Under-Over".
std::string limit_position_text(const ceq* t);

}  // namespace qv
