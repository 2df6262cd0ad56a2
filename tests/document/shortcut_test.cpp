// Keys that press palette buttons, through the view's key handling: the
// Ctrl shortcuts, the Ctrl+T, Ctrl+K and Ctrl+G sequences, and the
// Application-key sequences. The document's palette operations are
// replaced by recorders, so that each case names the button it presses.
#include "document_helpers.h"
#include "editor/palette.h"
#include "platform/appsettings.h"

#include <sstream>

namespace dt {
namespace {

// Records which button ran; succeeds without changing the equation.
class Recorder : public ceqn_do {
 public:
  Recorder(ceqn_editor* e, char kind, int palette, std::vector<std::string>* log)
      : ceqn_do(e), kind_(kind), palette_(palette), log_(log) {}
  bool apply(ceqn_do_info*, uint32_t variant) override {
    log_->push_back(std::string(1, kind_) + "(" + std::to_string(palette_) + ", " + std::to_string(variant) + ")");
    return true;
  }

 private:
  char kind_;
  int palette_;
  std::vector<std::string>* log_;
};

// A key as the window delivers it: the modifiers, and the character it
// sends when the view does not take the key (-1: none).
struct Key {
  int vk;
  int ch = -1;
  bool ctrl = false, shift = false, caps = false, app = false;
};
Key ctrl(int vk, bool shift = false, bool caps = false) { return {vk, vk & 0x1F, true, shift, caps}; }
Key plain(int vk, int ch, bool shift = false, bool caps = false) { return {vk, ch, false, shift, caps}; }
Key with_app(int vk, int ch) { return {vk, ch, false, false, false, true}; }

class Shortcuts : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    saved_ = qv::app_settings();
    for (int p = 0; p < kPaletteCount; ++p) {
      doc->set_template_op(p, std::make_unique<Recorder>(doc.get(), 'T', p, &log));
      doc->set_symbol_op(p, std::make_unique<Recorder>(doc.get(), 'S', p, &log));
    }
  }
  void TearDown() override {
    qv::app_settings() = saved_;
    DocTest::TearDown();
  }
  void type(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      key_state s;
      s.ctrl = k.ctrl, s.shift = k.shift, s.caps = k.caps, s.app = k.app;
      const bool taken = view->OnKeyDown(k.vk, s);
      if (!taken && k.ch >= 0) view->OnChar(k.ch, s);
      view->OnKeyUp(k.vk, s);
    }
  }
  std::string pressed() const {
    std::string out;
    for (const std::string& s : log) out += (out.empty() ? "" : " ") + s;
    return out;
  }

  std::vector<std::string> log;
  qv::AppSettings saved_;
};

TEST_F(Shortcuts, CasesFromTheTables) {
  const struct Case {
    const char* what;
    std::vector<Key> keys;
    const char* pressed;
    const char* tree;
  } cases[] = {
      {"Ctrl+T then Shift+A inserts T(11, 1) and the typed letter does not appear",
       {ctrl('T'), plain('A', 'A', true)}, "T(11, 1)", "{}"},
      {"Ctrl+K then X inserts nothing, the prefix is gone, and the view handles the X as a typed letter",
       {ctrl('K'), plain('X', 'x'), plain('A', 'a')}, "", "{xa}"},
      {"Ctrl+M without Shift and with Caps Lock off is not a shortcut", {ctrl('M')}, "", "{}"},
      {"Application key with 3, then K: variant 20 of template palette 2", {with_app('3', '3'), plain('K', 'k')},
       "T(2, 20)", "{}"},
      {"Application key with Z, then 0: variant 9 of symbol palette 17", {with_app('Z', 'z'), plain('0', '0')},
       "S(17, 9)", "{}"},
      {"Ctrl+F with Caps Lock on inserts T(1, 4) whether or not Shift is held",
       {ctrl('F', false, true), ctrl('F', true, true)}, "T(1, 4) T(1, 4)", "{}"},
      {"Ctrl+F, Ctrl+Shift+F", {ctrl('F'), ctrl('F', true)}, "T(1, 0) T(1, 1)", "{}"},
      {"Ctrl+9 and Ctrl+] share rows", {ctrl('9'), ctrl(VK_OEM_6, true)}, "T(0, 0) T(0, 2)", "{}"},
      {"the extra key beside Shift", {ctrl(VK_OEM_102, true)}, "T(0, 5)", "{}"},
      {"Ctrl+M with Caps", {ctrl('M', false, true)}, "T(13, 2)", "{}"},
      {"Ctrl+T, F with Caps", {ctrl('T'), plain('F', 'F', false, true)}, "T(1, 8)", "{}"},
      {"Ctrl+T, Shift+H is listed as nothing", {ctrl('T'), plain('H', 'H', true)}, "", "{H}"},
      {"Ctrl+T, full stop with Shift and Caps", {ctrl('T'), plain(VK_OEM_PERIOD, '>', true, true)}, "T(3, 11)", "{}"},
      {"Ctrl+K, digits insert spaces", {ctrl('K'), plain('0', '0'), ctrl('K'), plain('9', '9')},
       "T(15, 14) T(15, 13)", "{}"},
      {"Ctrl+K, Shift with a digit is no shortcut", {ctrl('K'), plain('1', '!', true)}, "", "{!}"},
      {"Ctrl+K, = and Shift+=", {ctrl('K'), plain(VK_OEM_PLUS, '='), ctrl('K'), plain(VK_OEM_PLUS, '+', true)},
       "S(9, 24) S(9, 7)", "{}"},
      {"Ctrl+G, p and Shift+P", {ctrl('G'), plain('P', 'p'), ctrl('G'), plain('P', 'P', true)},
       "S(1, 15) S(0, 15)", "{}"},
      {"Ctrl+G, Shift+J and Shift+V stay lower case", {ctrl('G'), plain('J', 'J', true), ctrl('G'), plain('V', 'V', true)},
       "S(1, 28) S(1, 26)", "{}"},
      {"Ctrl+G, a digit: nothing", {ctrl('G'), plain('5', '5')}, "", "{5}"},
      {"Application key with 0, then 1: template palette 9", {with_app('0', '0'), plain('1', '1')}, "T(9, 0)", "{}"},
      {"Application key with H, then A: template palette 17", {with_app('H', 'h'), plain('A', 'a')}, "T(17, 10)", "{}"},
      {"Application key with I, then 9: symbol palette 0", {with_app('I', 'i'), plain('9', '9')}, "S(0, 8)", "{}"},
      {"an Application-key sequence ends at a key outside it", {with_app('2', '2'), plain(VK_OEM_2, '/'), plain('B', 'b')},
       "", "{/b}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc->ctrl_prefix_state = doc->app_key_state = 0;
    doc->swallow_next_char = 0;
    doc->reset_equation();
    log.clear();
    type(c.keys);
    EXPECT_EQ(pressed(), c.pressed);
    EXPECT_EQ(tree(), c.tree);
    EXPECT_EQ(doc->ctrl_prefix_state, 0);
    EXPECT_EQ(doc->app_key_state, 0);
    EXPECT_EQ(doc->swallow_next_char, 0);
  }
}

// A key a shortcut takes ends the view's handling: extending and
// step-over are cleared, and the key does not reach the view's own tables
// (Ctrl+A would select everything).
TEST_F(Shortcuts, ATakenKeyEndsTheViewsHandling) {
  type({ctrl('T')});
  doc->extending = doc->step_over = 1;
  type({ctrl('A')});
  EXPECT_EQ(pressed(), "T(11, 0)");
  EXPECT_EQ(doc->extending, 0);
  EXPECT_EQ(doc->step_over, 0);
  EXPECT_EQ(doc->block_mode, 0);
}

// Ctrl+M that is no shortcut runs the view's own Ctrl+M (Make a Clip).
TEST_F(Shortcuts, CtrlMGoesOnToTheView) {
  type({ctrl('M')});
  EXPECT_EQ(router.sent, std::vector<int>{qv::ID_EDIT_MAKE_CLIP});
}

// The engine's handlers alone: the prefix and Application-key states, and
// the swallow flag that drops the character of a consumed key.
TEST_F(Shortcuts, HandlerStatesAndSwallowFlag) {
  doc->keys = key_state{};
  doc->keys.ctrl = true;
  EXPECT_TRUE(doc->handle_ctrl_shortcut('T'));
  EXPECT_EQ(doc->ctrl_prefix_state, 1);
  // Ctrl and Alt themselves leave the state alone.
  EXPECT_FALSE(doc->handle_ctrl_shortcut(VK_CONTROL));
  EXPECT_FALSE(doc->handle_ctrl_shortcut(VK_MENU));
  EXPECT_EQ(doc->ctrl_prefix_state, 1);
  doc->keys = key_state{};
  EXPECT_TRUE(doc->handle_ctrl_shortcut('A'));
  EXPECT_EQ(doc->swallow_next_char, 1);
  EXPECT_EQ(doc->ctrl_prefix_state, 0);
  // Without Ctrl and without a prefix nothing is a shortcut.
  doc->swallow_next_char = 0;
  EXPECT_FALSE(doc->handle_ctrl_shortcut('F'));
  // A plain Ctrl shortcut leaves the swallow flag alone.
  doc->keys.ctrl = true;
  EXPECT_TRUE(doc->handle_ctrl_shortcut('F'));
  EXPECT_EQ(doc->swallow_next_char, 0);

  doc->keys = key_state{};
  doc->keys.app = true;
  EXPECT_TRUE(doc->handle_app_key_shortcut('Z'));
  EXPECT_EQ(doc->app_key_state, 36);
  doc->keys = key_state{};
  EXPECT_TRUE(doc->handle_app_key_shortcut('Z'));
  EXPECT_EQ(pressed(), "T(11, 0) T(1, 0) S(17, 35)");
  EXPECT_EQ(doc->swallow_next_char, 1);
  EXPECT_EQ(doc->app_key_state, 0);
  // The view drops exactly one character while the flag is set.
  view->OnChar('q', doc->keys);
  view->OnChar('r', doc->keys);
  EXPECT_EQ(tree(), "{r}");
}

// The states survive mouse actions and other commands until the next key.
TEST_F(Shortcuts, PrefixSurvivesOtherCommands) {
  type({ctrl('T')});
  doc->select_all();
  doc->move_left();
  type({plain('R', 'r')});
  EXPECT_EQ(pressed(), "T(5, 0)");
}

// With "Use Vane Application &key" off the Application-key sequences are
// not consulted; the menu item turns the option over.
TEST_F(Shortcuts, ApplicationKeyOption) {
  qv::CmdUI ui;
  ASSERT_TRUE(doc->update(qv::ID_APP_KEY, ui));
  EXPECT_TRUE(ui.checked);
  ASSERT_TRUE(doc->run(qv::ID_APP_KEY));
  EXPECT_FALSE(qv::app_settings().use_app_key);
  type({with_app('3', '3'), plain('K', 'k')});
  EXPECT_EQ(pressed(), "");
  EXPECT_EQ(tree(), "{3k}");
  doc->run(qv::ID_APP_KEY);
  EXPECT_TRUE(qv::app_settings().use_app_key);
}

}  // namespace
}  // namespace dt
