// An edit lays out again only what it touched, and the picture must be the
// one a full layout of the same tree gives, whatever edits led to it: the
// edits whose neighbours, lines or templates kept what an earlier layout had
// given them, and random edit sequences through the editing engine's own
// commands (the editor fuzz target's action language), each compared with a
// full layout of a copy after every action.
#include "editor_helpers.h"

#include "editor_actions.h"
#include "layout_match.h"
#include "tree_links.h"

#include "core/qvfreader.h"
#include "core/stream.h"
#include "editor/palette_ops.h"
#include "platform/appsettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace et {
namespace {

class LayoutEdits : public EditorTest {
 protected:
  // What the view does after every command: it lays the tree out again and
  // draws it, and the drawing records the rate it drew at, so that the next
  // command's layout is an incremental one.
  void shown() {
    ed->relayout(ed->root);
    ed->layout_rate = ed->view_rate;
  }
  void open(const std::string& content, int32_t rate) {
    set_tree(read_tree(content));
    ed->set_view_rate(rate);
    shown();
  }
};

// The case tables' steps, each a command as the user gives it.
using Step = std::function<void()>;

// The edits that left a neighbour, a line or a box as an earlier layout had
// placed it. Each step is compared with a full layout.
TEST_F(LayoutEdits, EachEditLaysOutAsAFullLayoutWould) {
  const std::string strut = "\\B{\\C(a)\\MSH(5)\\C(+)\\C(b)}";
  auto key = [&](const char* script) -> Step { return [=, this] { keys(script); }; };
  auto after = [&](int i) -> Step { return [=, this] { caret_at(ed->root, nth(ed->root, i)); }; };
  auto line_start = [&](int line) -> Step { return [=, this] { caret_at(nth(ed->root, line), nullptr); }; };
  const Step box_start = [&] { caret_at(ed->root, nullptr); };
  auto palette = [&](int p, int variant) -> Step { return [=, this] { ed->insert_template(p, variant); }; };
  struct Case {
    const char* name;
    std::string content;
    int32_t rate;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // The right-aligned strut's cell goes to the typed 3; the + keeps no
      // cell of its own.
      {"typed after a strut", strut, 300, {after(1), key("3"), key("<BS>")}},
      // The new strut centres the + in its cell instead.
      {"a strut put before a character", strut, 300, {after(1), palette(kPalettePhantom, 3)}},
      {"a strut taken away with a selection", strut, 300, {after(1), key("<S><L>"), key("<DEL>")}},
      {"a strut and its character put back by undo", "\\B{\\C(a)\\MSH(5)\\S(378)\\C(b)}", 400,
       {after(1), key("<BS>"), key("<BS>"), key("<UNDO>")}},
      // The nodes Delete brings into the empty line stood on the baseline of
      // their own line, lower than the empty line's.
      {"Delete in an empty line", "\\M(0,0){\\B{\\C(a)}\\B{}\\B{\\C(=)\\T(24){\\B{\\C(lim)}\\B{\\C(x)}\\B{\\C(y)}}}}",
       300, {line_start(1), key("<DEL>")}},
      // A fence centred on the axis gives its content another baseline than
      // the content's line has.
      {"a left script in a centred fence", "\\B{\\T(0,2){\\B{}\\V(3)\\V(4)}}", 300,
       {[&] { caret_at(nth(ed->root, 0)->child, nullptr); }, key("x"), palette(kPaletteScript, 4), key("<RET>"),
        key("<U>"), key("-")}},
      {"a centred fence aligned at the baseline", "\\B{\\C(y)\\T(1,2){\\B{\\C(z)}\\V(22)}}", 400,
       {[&] { caret_at(nth(ed->root, 1)->child, nth(ed->root, 1)->child->child); }, [&] { ed->set_fence_align(1); }}},
      {"undo of a line's background", "\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}", 400,
       {[&] { caret_at(nth(ed->root, 1), nth(ed->root, 1)->child); },
        [&] { ed->set_back_color(2, ed->caret_box); }, key("<UNDO>")}},
      // A bar above a character copies the character's box.
      {"a bar above a character laid out again", "\\B{\\A(2,23){\\C(a)}\\C(b)}", 400,
       {after(0), palette(kPaletteAccent, 6)}},
      // The second line's point stood in the column the first line's point
      // had made wide.
      {"a column of alignment points narrowing", "\\M(0,0){\\B{\\C(abc)&\\C(d)}\\B{&\\C(x)}}", 400,
       {[&] { caret_at(nth(ed->root, 0), nth(nth(ed->root, 0), 3)); }, key("<BS>")}},
      // A negative space has no width at the start of a line.
      {"a negative space after nodes put back by undo", "\\B{\\C(ab)\\SP(30)\\C(y)}", 400,
       {after(1), key("<S><L><S><L>"), key("<DEL>"), key("<UNDO>")}},
      {"a negative space first again after undo", "\\B{\\SP(30)\\C(b)}", 400, {box_start, key("a"), key("<UNDO>")}},
      // The superscript's base goes with the undo.
      {"a script's base taken away by undo", "\\B{\\SP(6)\\T(17){\\B{\\C(2)}}}", 400,
       {box_start, palette(kPaletteFence, 0), key("<UNDO>")}},
      // The run an accent template held takes its place.
      // A minus after a relation is a sign, spaced against what follows it
      // too: typing the relation changes the gap after the minus.
      {"a relation typed before a minus", "\\B{\\C(a)\\S(291)\\C(b)}", 400, {after(0), key("="), key("<BS>")}},
      {"Backspace after an accent template", "\\B{\\C(a)\\T(49){\\B{\\C(xy)\\S(378)\\C(z)}\\A(2,12)}}", 400,
       {after(1), key("<BS>")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.content, c.rate);
    ASSERT_EQ(layout_match::difference(*ed, ed->root), "") << "as opened";
    int step = 0;
    for (const Step& s : c.steps) {
      s();
      shown();
      ++step;
      ASSERT_EQ(layout_match::difference(*ed, ed->root), "") << "step " << step << ": " << text();
    }
  }
}

// The starting equations of the random sequences besides the fuzz target's
// own: struts before characters, an empty line between lines, fences in the
// modes that give their content another baseline, scripts past spaces,
// alignment points, negative spaces, bars above characters.
const char* const kStarts[] = {
    "\\B{\\C(a)\\MSH(5)\\C(+)\\C(b)\\MSH(3)\\C(c)}",
    "\\M(0,0){\\B{\\C(a)}\\B{}\\B{\\C(=)\\T(24){\\B{\\C(lim)}\\B{\\C(x)}\\B{\\C(y)}}}}",
    "\\B{\\C(x)\\T(0,2){\\B{\\C(a)}\\V(3)\\V(4)}\\T(1,4){\\B{\\C(b)}\\V(22)}\\S(187)}",
    "\\B{\\SP(6)\\T(17){\\B{\\C(2)}}\\SP(30)\\C(y)}",
    "\\M(0,0){\\B{\\C(ab)&\\C(=c)}\\B{&\\C(x)\\A(2,23){\\C(d)}}}",
    "\\B{}",
};
constexpr size_t kStartCount = sizeof kStarts / sizeof kStarts[0];

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// 10,000 sequences of 12 bytes (about 8 actions each, some actions taking
// bytes of their own) from a fixed seed: a starting equation at 300 or 400 per
// cent, then key presses, palette buttons, format and template commands,
// undo and redo, the view's layout after each, and after each the layout
// compared with a full one. A failure names its sequence, the action and
// the equation.
TEST_F(LayoutEdits, RandomEditSequencesLayOutAsAFullLayoutWould) {
  constexpr int kSequences = 10000;
  constexpr size_t kBytes = 12;
  long actions = 0;
  for (int seq = 0; seq < kSequences; ++seq) {
    uint64_t state = 0x51D1u ^ (uint64_t(seq) << 20);
    std::vector<uint8_t> bytes(kBytes);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(splitmix(state) >> 56);
    ed = std::make_unique<ceqn_editor>();
    ed->dialogs = editor_actions::dialogs();
    editor_actions::use_fuzz_palette(*ed);
    qv::app_settings().keep_selection = 1;
    qv::app_settings().western = 1;
    const uint8_t first = bytes[0];
    const std::string start = (first & 1) ? editor_actions::start_document(first >> 2)
                                         : editor_actions::document(kStarts[(first >> 2) % kStartCount]);
    ceqn_import_mgr reader;
    mybufferinputstream stream(start.data(), start.size());
    ceq* root = reader.read_document(&stream, 0);
    if (!root) continue;
    ed->view_rate = (first & 2) ? 300 : 400;
    set_tree(root);
    shown();
    for (size_t i = 1; i < bytes.size(); ++i) {
      const size_t at = i;
      i = editor_actions::run_action(*ed, bytes.data(), bytes.size(), i);
      ++actions;
      shown();
      ASSERT_EQ(tree_links::fault(*ed), "") << "sequence " << seq << ", action of byte " << at;
      ASSERT_EQ(layout_match::difference(*ed, ed->root), "")
          << "sequence " << seq << ", action of byte " << at << " (" << int(bytes[at]) << "): " << text();
    }
  }
  // The sequences ran their actions (the count is fixed by the seed).
  EXPECT_GT(actions, 5L * kSequences);
}

}  // namespace
}  // namespace et
