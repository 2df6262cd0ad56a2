/*
 * Keeps a dialog's controls as plain data and turns what happens to them into events and revision
 * counts. A panel's create() runs build() to add controls and bind handlers, then on_init() to
 * fill them; lookups and writes find a control by its id and do nothing for an unknown one. The
 * user's acts change the control first and then dispatch an Event, so a handler reads the new
 * state from the panel. An event without a binding falls to unhandled(), where Dialog turns OK and
 * Cancel clicks into the end of a run. DoModal() hands the dialog to the installed runner, which
 * creates it and returns its result.
 */
#include "dialogs/kit.h"

#include "editor/keys.h"

#include <algorithm>
#include <cctype>

namespace qv::dlg {

namespace {

// Not owned: the runner must stay alive while installed, as DoModal calls through this pointer.
ModalRunner* g_runner = nullptr;

// Accepts null, so callers can pass the result of find() unchecked.
bool is_list(const Control* c) { return c && (c->kind == Kind::DropList || c->kind == Kind::ListBox); }
bool is_edit(const Control* c) { return c && (c->kind == Kind::Edit || c->kind == Kind::NumEdit); }

// Takes an unsigned char because tolower is undefined for negative values, which code page bytes
// above 127 can be as plain char.
int lower(unsigned char c) { return std::tolower(c); }

// The order of a sorted list: ASCII case ignored, then the bytes.
bool sorts_before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = lower(static_cast<unsigned char>(a[i])), y = lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  // A text that is a prefix of the other comes first. Texts equal but for case fall through to the
  // byte comparison, so "ABC" sorts before "abc" and only identical texts tie.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool begins_with_nocase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(static_cast<unsigned char>(text[i])) != lower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

bool equal_nocase(const std::string& a, const std::string& b) { return a.size() == b.size() && begins_with_nocase(a, b); }

}  // namespace

// ---------------------------------------------------------------- pages

void PageSet::activate(int i) {
  // An index out of range gives null here and leaves the active page as it was.
  Panel* p = page(i);
  if (!p) return;
  // Created only once, so values entered on a page survive switching away and back. During its
  // creation active() still names the previous page.
  if (!p->created()) p->create();
  active_ = i;
  ++revision_;
}

// ---------------------------------------------------------------- panel

Panel::Panel(int template_id, std::string title) : template_id_(template_id), title_(std::move(title)) {}

Panel::~Panel() = default;

// Frees the old controls, so a Control pointer or reference kept from an earlier creation dangles.
// The created flag is set before build() runs.
bool Panel::create() {
  controls_.clear();
  bindings_.clear();
  page_sets_.clear();
  focus_ = 0;
  created_ = true;
  build();
  ++revision_;
  return on_init();
}

void Panel::destroy() { created_ = false; }

// Each control has its own allocation, so the returned reference stays valid while further
// controls are added. With a duplicate id, lookups find only the one added first.
Control& Panel::add(int id, Kind kind, std::string text) {
  auto c = std::make_unique<Control>();
  c->id = id;
  c->kind = kind;
  c->text = std::move(text);
  controls_.push_back(std::move(c));
  return *controls_.back();
}

void Panel::on(int id, Notify code, Handler handler) {
  for (Binding& b : bindings_)
    if (b.id == id && b.code == code) {
      b.handler = std::move(handler);
      return;
    }
  bindings_.push_back({id, code, std::move(handler)});
}

Control* Panel::find(int id) {
  for (auto& c : controls_)
    if (c->id == id) return c.get();
  return nullptr;
}

const Control* Panel::find(int id) const {
  for (const auto& c : controls_)
    if (c->id == id) return c.get();
  return nullptr;
}

PageSet* Panel::pages(int id) const {
  for (const auto& s : page_sets_)
    if (s->id() == id) return s.get();
  return nullptr;
}

// An unknown id reads as empty text; the getters below also answer a neutral value (-1, 0, false
// or empty) instead of failing.
std::string Panel::text(int id) const {
  const Control* c = find(id);
  return c ? c->text : std::string();
}

int Panel::caret(int id) const {
  const Control* c = find(id);
  return c ? c->caret : -1;
}

int Panel::selection(int id) const {
  const Control* c = find(id);
  return c ? c->selection : -1;
}

int Panel::item_count(int id) const {
  const Control* c = find(id);
  return c ? static_cast<int>(c->items.size()) : 0;
}

std::string Panel::item(int id, int index) const {
  const Control* c = find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
  return c->items[static_cast<size_t>(index)];
}

// The -1 for a missing entry is also the default data of a real one, so it does not prove that the
// entry is absent.
int Panel::item_data(int id, int index) const {
  const Control* c = find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->item_data.size())) return -1;
  return c->item_data[static_cast<size_t>(index)];
}

bool Panel::checked(int id) const {
  const Control* c = find(id);
  return c && c->checked;
}

bool Panel::enabled(int id) const {
  const Control* c = find(id);
  return c && c->enabled;
}

bool Panel::shown(int id) const {
  const Control* c = find(id);
  return c && c->shown;
}

int Panel::position(int id) const {
  const Control* c = find(id);
  return c ? c->position : 0;
}

void Panel::bump(Control& c) {
  ++c.revision;
  ++revision_;
}

void Panel::set_caret(int id, int index, int anchor) {
  Control* c = find(id);
  if (!is_edit(c)) return;
  const int end = static_cast<int>(c->text.size());
  c->caret = std::clamp(index, 0, end);
  // With a text of 5 characters, index 9 and anchor 2 give caret 5 and anchor 2. Anchor 7 would be
  // cut to 5, meet the caret and so count as no selection.
  c->anchor = anchor < 0 ? -1 : std::min(anchor, end);
  if (c->anchor == c->caret) c->anchor = -1;
  ++c->caret_revision;
  bump(*c);
}

void Panel::restore_typed(int id, std::string text) {
  Control* c = find(id);
  if (!is_edit(c)) return;
  // Copied before set_text, whose Change event runs a handler that may move the caret or rebuild
  // the controls.
  const int caret = c->caret_before, anchor = c->anchor_before;
  set_text(id, std::move(text));
  // Has to follow set_text, because set_caret clamps to the text then in the control.
  if (caret >= 0) set_caret(id, caret, anchor);
}

void Panel::set_text(int id, std::string text) {
  Control* c = find(id);
  if (!c) return;
  c->text = std::move(text);
  bump(*c);
  // Sent even when the text is unchanged, so a handler that rewrites its own edit must check the
  // origin or it calls itself without end. The control pointer is not used after the dispatch,
  // since the handler may rebuild the panel.
  if (is_edit(c)) {
    Event e;
    e.id = id;
    e.code = Notify::Change;
    e.origin = Origin::Program;
    dispatch(e);
  }
}

void Panel::select(int id, int index) {
  Control* c = find(id);
  if (!is_list(c)) return;
  // An index out of range clears the selection.
  c->selection = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
  bump(*c);
}

void Panel::set_check(int id, bool on) {
  Control* c = find(id);
  if (!c) return;
  c->checked = on;
  bump(*c);
}

void Panel::enable(int id, bool on) {
  Control* c = find(id);
  // An unchanged state raises no revision, so repeated calls give a view nothing to update.
  if (!c || c->enabled == on) return;
  c->enabled = on;
  bump(*c);
}

void Panel::set_tip(int id, std::string tip) {
  Control* c = find(id);
  if (!c || c->tip == tip) return;
  c->tip = std::move(tip);
  bump(*c);
}

void Panel::show(int id, bool on) {
  Control* c = find(id);
  if (!c || c->shown == on) return;
  c->shown = on;
  bump(*c);
}

int Panel::add_item(int id, std::string text, int data) {
  Control* c = find(id);
  if (!is_list(c)) return -1;
  size_t at = c->items.size();
  // The search relies on the entries already being in order. An equal text goes after those
  // present: adding "courier" to "Arial", "Times" gives index 1.
  if (c->sorted)
    at = static_cast<size_t>(std::upper_bound(c->items.begin(), c->items.end(), text, sorts_before) -
                             c->items.begin());
  return insert_item(id, static_cast<int>(at), std::move(text), data);
}

// Puts the entry where it is told, even in a sorted list; an index out of range appends.
int Panel::insert_item(int id, int index, std::string text, int data) {
  Control* c = find(id);
  if (!is_list(c)) return -1;
  const int n = static_cast<int>(c->items.size());
  if (index < 0 || index > n) index = n;
  c->items.insert(c->items.begin() + index, std::move(text));
  c->item_data.insert(c->item_data.begin() + index, data);
  // Keeps the same entry selected: with selection 2, inserting at 1 makes it 3, while inserting at
  // 3 leaves it. No selection (-1) is below every index and stays.
  if (c->selection >= index) ++c->selection;
  ++c->items_revision;
  bump(*c);
  return index;
}

bool Panel::delete_item(int id, int index) {
  Control* c = find(id);
  if (!is_list(c) || index < 0 || index >= static_cast<int>(c->items.size())) return false;
  c->items.erase(c->items.begin() + index);
  c->item_data.erase(c->item_data.begin() + index);
  // Selection 3 becomes 2 when entry 1 goes, so it still names the same entry.
  if (c->selection == index) c->selection = -1;
  else if (c->selection > index) --c->selection;
  ++c->items_revision;
  bump(*c);
  return true;
}

void Panel::clear_items(int id) {
  Control* c = find(id);
  if (!is_list(c)) return;
  c->items.clear();
  c->item_data.clear();
  c->selection = -1;
  ++c->items_revision;
  bump(*c);
}

// Raises no revision, so changing the data alone does not prompt a view to update.
void Panel::set_item_data(int id, int index, int data) {
  Control* c = find(id);
  if (!is_list(c) || index < 0 || index >= static_cast<int>(c->item_data.size())) return;
  c->item_data[static_cast<size_t>(index)] = data;
}

int Panel::find_prefix(int id, const std::string& prefix, int start) const {
  const Control* c = find(id);
  if (!is_list(c) || prefix.empty()) return -1;
  const int n = static_cast<int>(c->items.size());
  // An empty list must leave here, as the index below is taken modulo n.
  if (n == 0) return -1;
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    // With 4 entries and start 2 the order is 3, 0, 1, 2, so the start entry is tried last; start
    // -1 gives 0, 1, 2, 3.
    const int i = (start + k + n) % n;
    if (begins_with_nocase(c->items[static_cast<size_t>(i)], prefix)) return i;
  }
  return -1;
}

// Unlike the prefix search, an empty text is allowed here and matches an empty entry.
int Panel::find_exact(int id, const std::string& text, int start) const {
  const Control* c = find(id);
  if (!is_list(c)) return -1;
  const int n = static_cast<int>(c->items.size());
  if (n == 0) return -1;
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k + n) % n;
    if (equal_nocase(c->items[static_cast<size_t>(i)], text)) return i;
  }
  return -1;
}

void Panel::set_spin_range(int id, int bottom, int top) {
  Control* c = find(id);
  if (!c) return;
  c->bottom = bottom;
  c->top = top;
  bump(*c);
}

void Panel::set_position(int id, int position) {
  Control* c = find(id);
  if (!c) return;
  c->position = position;
  bump(*c);
}

void Panel::set_item_selected(int id, int index, bool on) {
  Control* c = find(id);
  if (!is_list(c) || !c->multiple || index < 0 || index >= static_cast<int>(c->items.size())) return;
  // The flags are grown only when first needed; until then item_selected reads the missing ones as
  // not selected.
  if (c->values.size() < c->items.size()) c->values.resize(c->items.size(), 0);
  c->values[static_cast<size_t>(index)] = on ? 1 : 0;
  bump(*c);
}

bool Panel::item_selected(int id, int index) const {
  const Control* c = find(id);
  return c && c->multiple && index >= 0 && index < static_cast<int>(c->values.size()) &&
         index < static_cast<int>(c->items.size()) && c->values[static_cast<size_t>(index)] != 0;
}

void Panel::user_toggle_item(int id, int index) {
  Control* c = find(id);
  if (!is_list(c) || !c->multiple || !c->enabled) return;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return;
  set_item_selected(id, index, !item_selected(id, index));
  // The event does not say which entry flipped; a handler asks item_selected.
  Event e;
  e.id = id;
  e.code = Notify::Change;
  dispatch(e);
}

void Panel::set_values(int id, std::vector<int> values) {
  Control* c = find(id);
  if (!c) return;
  c->values = std::move(values);
  bump(*c);
}

// Sends no Focus event, unlike user_focus.
void Panel::set_focus(int id) {
  if (!find(id)) return;
  focus_ = id;
  ++revision_;
}

void Panel::invalidate(int id) {
  if (Control* c = find(id)) bump(*c);
}

// ---------------------------------------------------------------- user

void Panel::user_type(int id, std::string text, int caret) {
  Control* c = find(id);
  if (!is_edit(c) || !c->enabled) return;
  // Saved before the new text goes in, so that a Change handler refusing it can call
  // restore_typed.
  c->caret_before = c->caret;
  c->anchor_before = c->anchor;
  c->text = std::move(text);
  c->caret = caret < 0 ? -1 : std::min(caret, static_cast<int>(c->text.size()));
  c->anchor = -1;
  bump(*c);
  Event e;
  e.id = id;
  e.code = Notify::Change;
  dispatch(e);
}

void Panel::user_caret(int id, int caret, int anchor) {
  Control* c = find(id);
  if (!is_edit(c)) return;
  const int end = static_cast<int>(c->text.size());
  c->caret = caret < 0 ? -1 : std::min(caret, end);
  // An unknown caret drops the anchor too, since a selection needs both ends.
  c->anchor = anchor < 0 || c->caret < 0 ? -1 : std::min(anchor, end);
  if (c->anchor == c->caret) c->anchor = -1;
}

bool Panel::user_char(int id, char ch) {
  Control* c = find(id);
  if (!is_edit(c) || !c->enabled) return false;
  // Only ASCII letters are refused; digits, signs and other characters pass. This call just
  // answers yes or no: the text itself changes through user_type.
  const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  if (c->kind == Kind::NumEdit && letter) {
    qv::host().beep();
    return false;
  }
  return true;
}

void Panel::user_select(int id, int index) {
  Control* c = find(id);
  if (!is_list(c) || !c->enabled) return;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return;
  c->selection = index;
  bump(*c);
  // Sent even when the user picks the entry already selected.
  Event e;
  e.id = id;
  e.code = Notify::Change;
  dispatch(e);
}

void Panel::user_click(int id) {
  Control* c = find(id);
  if (!c || !c->enabled || !c->shown) return;
  if (c->kind == Kind::Check) {
    c->checked = !c->checked;
    bump(*c);
  } else if (c->kind == Kind::Radio) {
    // The group: the run of radio buttons around this one.
    size_t at = 0;
    while (controls_[at].get() != c) ++at;
    // A group is found by position in the template alone. For Label, Radio, Radio, Group, Radio, a
    // click on the second radio gives first 1 and last 2, so the radio after the group box keeps
    // its mark.
    size_t first = at, last = at;
    while (first > 0 && controls_[first - 1]->kind == Kind::Radio) --first;
    while (last + 1 < controls_.size() && controls_[last + 1]->kind == Kind::Radio) ++last;
    for (size_t i = first; i <= last; ++i) {
      controls_[i]->checked = controls_[i].get() == c;
      bump(*controls_[i]);
    }
  }
  Event e;
  e.id = id;
  e.code = Notify::Click;
  dispatch(e);
}

void Panel::user_focus(int id) {
  if (!find(id)) return;
  focus_ = id;
  ++revision_;
  Event e;
  e.id = id;
  e.code = Notify::Focus;
  dispatch(e);
}

void Panel::user_leave(int id) {
  if (!is_edit(find(id))) return;
  // The focus may already have moved to another control by now; clearing it regardless would lose
  // that.
  if (focus_ == id) focus_ = 0;
  Event e;
  e.id = id;
  e.code = Notify::Leave;
  dispatch(e);
}

void Panel::user_spin(int id, bool up) {
  Control* c = find(id);
  if (!c || c->kind != Kind::Spin || !c->enabled) return;
  // For a range with bottom 100 and top 0 the up arrow counts -1, so position 50 becomes 49.
  const int towards_top = c->top >= c->bottom ? 1 : -1;
  Event e;
  e.id = id;
  e.code = Notify::Spin;
  e.arg = up ? towards_top : -towards_top;
  // Remembered to tell afterwards whether the handler moved the position itself.
  const int before = c->position;
  dispatch(e);
  if (e.refused) return;
  // Without a handler that moves it, the control steps within its range.
  c = find(id);
  // The control is looked up again because the handler may have rebuilt the panel. A changed
  // position means the step is already done.
  if (!c || c->position != before) return;
  // The range may run downwards, while clamp requires its lower bound first.
  const int lo = std::min(c->bottom, c->top), hi = std::max(c->bottom, c->top);
  c->position = std::clamp(before + e.arg, lo, hi);
  bump(*c);
}

void Panel::user_mouse(int id, MouseKind kind, int x, int y) {
  Control* c = find(id);
  if (!c || !c->enabled) return;
  // Raises no revision itself; a handler that changes the picture has to call invalidate or
  // another write.
  Event e;
  e.id = id;
  e.code = Notify::Mouse;
  e.arg = kind;
  e.x = x;
  e.y = y;
  dispatch(e);
}

// Does not look the control up, so the event goes out whatever the control's state, even for an id
// without one.
void Panel::notify(int id, int arg) {
  Event e;
  e.id = id;
  e.code = Notify::Custom;
  e.arg = arg;
  dispatch(e);
}

// Works on the caller's event, which is how a handler's refusal gets back to user_spin.
void Panel::dispatch(Event& e) {
  for (const Binding& b : bindings_)
    if (b.id == e.id && b.code == e.code) {
      // A copy: the handler may rebind or rebuild.
      Handler h = b.handler;
      h(e);
      // Leaves the loop at once, since the handler may have changed the bindings being walked.
      return;
    }
  // Reached only without a binding, so a Click handler bound to IDOK replaces the default OK.
  unhandled(e);
}

// ---------------------------------------------------------------- modal

void set_modal_runner(ModalRunner* runner) { g_runner = runner; }
ModalRunner* modal_runner() { return g_runner; }

int Dialog::DoModal() {
  // Clears the outcome of an earlier run, so a dialog object can be run again.
  begin_run();
  if (!g_runner) return IDCANCEL;
  const int r = g_runner->run(*this);
  // Only marks the window as gone; the caller can still read the controls after the run.
  destroy();
  return r;
}

// Records the outcome without stopping anything: the runner has to look at ended(). A later call
// overwrites the result.
void Dialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

bool Dialog::PreTranslateKey(int vk) {
  if (vk == VK_RETURN) {
    const Control* ok = find(IDOK);
    // Enter is swallowed when OK is disabled or hidden, so the dialog stays open.
    if (ok && !(ok->enabled && ok->shown)) return true;
    user_click(IDOK);
    // Without an OK control the click above did nothing, so OnOK is called directly.
    if (!ok) OnOK();
    return true;
  }
  if (vk == VK_ESCAPE) {
    const Control* cancel = find(IDCANCEL);
    // Unlike Enter, Esc still works when its button is disabled or hidden: user_click would ignore
    // such a button, so OnCancel is called directly.
    if (cancel && !(cancel->enabled && cancel->shown)) {
      OnCancel();
      return true;
    }
    user_click(IDCANCEL);
    if (!cancel) OnCancel();
    return true;
  }
  return false;
}

void Dialog::unhandled(Event& e) {
  if (e.code != Notify::Click) return;
  // These are virtual calls, so a dialog that overrides OnOK, as ImpExpSheet does, gets the
  // button's click without binding it.
  if (e.id == IDOK) OnOK();
  else if (e.id == IDCANCEL) OnCancel();
}

int ScriptedRunner::run(Dialog& dialog) {
  shown.push_back(dialog.template_id());
  dialog.create();
  if (!scripts.empty()) {
    // Taken off the queue before it plays, so that a dialog opened by the script gets the next
    // one.
    Script s = std::move(scripts.front());
    scripts.pop_front();
    if (s) s(dialog);
  }
  // Goes through OnClose, which a dialog may override without ending; the next line then forces
  // Cancel so that the run always has a result.
  if (!dialog.ended()) dialog.user_close();
  if (!dialog.ended()) dialog.EndDialog(IDCANCEL);
  return dialog.result();
}

}  // namespace qv::dlg
