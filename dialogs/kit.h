// The dialog kit: the model of a dialog's controls without the toolkit, the
// modal run, and the seam through which a window shows it.
//
// A presenter (a dialog, a property page, a tool window's panel) derives
// from Panel. Its build() is its dialog template: it adds the controls by
// their ids, in tab order, and binds its handlers. Its on_init() is the
// dialog's initialisation. The program writes controls with the set_*
// calls; the user acts with the user_* calls, which the wx view makes for
// the real user and test scripts make for a scripted one. Every action
// reaches the bound handler as an Event.
//
// As on the classic platform, an edit's text written by the program still
// reaches the edit's change handler, marked Origin::Program, so that a
// handler can tell what the user typed from what it or the program wrote
// (a range check resets the text, and the reset comes back as the
// program's); selections, check marks and spin positions set by the program
// notify nobody.
//
// Modal runs go through the installed ModalRunner: the wx runner shows a
// window built for the dialog; ScriptedRunner (below) plays a test's script
// instead. Without a runner, or when a window is closed by its title bar,
// the dialog answers Cancel.
//
// Texts are in the program's code page, as everywhere in the core.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {
class Canvas;
}

namespace qv::dlg {

enum class Kind : uint8_t {
  Label,     // static text
  Edit,      // one-line edit
  NumEdit,   // one-line edit that refuses letters (with a beep)
  Button,    // push button
  Check,     // check box
  Radio,     // radio button; a run of radios up to the next non-radio is a group
  DropList,  // drop-down list (no typing)
  ListBox,   // list box
  Spin,      // up-down arrows; the position is shown elsewhere
  Group,     // group box with a caption
  Line,      // an etched horizontal line between parts of a dialog
  Custom,    // drawn by the presenter (pictures, previews, pads)
};

enum class Origin : uint8_t { User, Program };

// What happened to a control.
enum class Notify : uint8_t {
  Change,    // an edit's text (EN_UPDATE) or a list's selection (CBN_SELCHANGE)
  Click,     // a button, check box or radio button (BN_CLICKED)
  Focus,     // the control took the keyboard focus (EN_SETFOCUS, CBN_SETFOCUS)
  Leave,     // an edit lost the keyboard focus (EN_KILLFOCUS)
  Spin,      // an arrow of a spin (UDN_DELTAPOS): `arg` is the delta, a
             // handler may refuse the step
  Mouse,     // a custom control's mouse: `arg` is a MouseKind, x and y
  Custom,    // a notification a custom control sends its owner: `arg`
};

// A right press comes alone (no capture, no move or release follows).
enum MouseKind : int { kMouseDown = 1, kMouseMove = 2, kMouseUp = 3, kMouseRightDown = 4 };

struct Event {
  int id = 0;
  Notify code = Notify::Change;
  Origin origin = Origin::User;
  int arg = 0;
  int x = 0, y = 0;
  // A Spin handler sets it to keep the position as it is.
  bool refused = false;
};
using Handler = std::function<void(Event&)>;

// Paints a custom control of w x h pixels.
using Painter = std::function<void(qv::Canvas& canvas, int w, int h)>;

struct Control {
  int id = 0;
  Kind kind = Kind::Label;
  std::string text;                // caption or edit text
  // An edit's caret (the character index it stands before) as the user's
  // typing last left it or the program last put it; -1 when not known.
  // caret_revision counts the program's moves, which a view carries out.
  int caret = -1;
  // The other end of an edit's selection (the caret is one end); -1 when
  // nothing is selected.
  int anchor = -1;
  // Where the caret and the selection's other end stood before the user's
  // last change of the text, so that a check refusing the change can put
  // them back; -1 when not known.
  int caret_before = -1;
  int anchor_before = -1;
  unsigned caret_revision = 0;
  std::vector<std::string> items;  // list entries
  std::vector<int> item_data;      // one value per entry (-1 unless set)
  int selection = -1;              // list selection, -1 for none
  bool sorted = false;             // lists keep their entries sorted
  // A list box in which any set of entries is selected; `values` then
  // holds 1 for each selected entry (missing values count as 0).
  bool multiple = false;
  bool checked = false;
  bool enabled = true;
  std::string tip;                 // the tooltip, when the control has one of its own
  bool shown = true;
  int position = 0;                // spin
  int bottom = 0, top = 100;       // spin range; top may be below bottom
  int width = 0, height = 0;       // custom controls, picture radios: the size they want
  int drop_width = 0;              // a drop-down list's list width, 0: its own
  std::vector<int> values;         // custom controls: what they show
  // Custom controls; a radio button with a painter shows its picture
  // instead of its text (the text stays its tooltip and name).
  Painter paint;
  // Bumped by every change, so that a view updates only what moved;
  // items_revision only when the entries change.
  unsigned revision = 1;
  unsigned items_revision = 1;
};

class Panel;

// The pages of a property sheet or tab control inside a panel. A page's
// window is created (build and on_init) the first time it is activated.
class PageSet {
 public:
  explicit PageSet(int id) : id_(id) {}
  int id() const { return id_; }
  void add(Panel* page) { pages_.push_back(page); }
  int count() const { return static_cast<int>(pages_.size()); }
  Panel* page(int i) const { return i >= 0 && i < count() ? pages_[static_cast<size_t>(i)] : nullptr; }
  // Creates the page when needed and makes it the shown one.
  void activate(int i);
  int active() const { return active_; }
  unsigned revision() const { return revision_; }

 private:
  int id_;
  std::vector<Panel*> pages_;  // not owned
  int active_ = -1;
  unsigned revision_ = 1;
};

class Panel {
 public:
  explicit Panel(int template_id = 0, std::string title = {});
  virtual ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  int template_id() const { return template_id_; }
  const std::string& title() const { return title_; }
  void set_title(std::string t) { title_ = std::move(t); }

  // Window creation: the template's controls (build) fresh, then the
  // initialisation. Returns on_init's answer.
  bool create();
  bool created() const { return created_; }
  // The window is gone (the controls stay readable until the next create).
  void destroy();

  // ---- the template
  Control& add(int id, Kind kind, std::string text = {});
  // Binds a handler to (control, notification); one per pair, the last wins.
  void on(int id, Notify code, Handler handler);
  void add_pages(std::unique_ptr<PageSet> set) { page_sets_.push_back(std::move(set)); }

  // ---- lookups
  Control* find(int id);
  const Control* find(int id) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  const std::vector<std::unique_ptr<PageSet>>& page_sets() const { return page_sets_; }
  PageSet* pages(int id) const;
  std::string text(int id) const;
  // An edit's caret, -1 when not known.
  int caret(int id) const;
  int selection(int id) const;
  int item_count(int id) const;
  std::string item(int id, int index) const;
  int item_data(int id, int index) const;
  bool checked(int id) const;
  bool enabled(int id) const;
  bool shown(int id) const;
  int position(int id) const;
  int focus() const { return focus_; }
  // Whether a change of this panel or its pages is not yet shown.
  unsigned revision() const { return revision_; }

  // ---- the program's writes
  // An edit's text notifies Change (Origin::Program); other kinds do not.
  void set_text(int id, std::string text);
  // Puts an edit's caret before the character of that index (clamped to
  // its text), with the text between it and `anchor` selected (-1: nothing
  // selected).
  void set_caret(int id, int index, int anchor = -1);
  // Puts back an edit's text as it was before the user's last change (a
  // check refused it), with the caret and the selection where they were.
  void restore_typed(int id, std::string text);
  void select(int id, int index);
  void set_check(int id, bool on);
  void enable(int id, bool on);
  void set_tip(int id, std::string tip);
  void show(int id, bool on);
  // Appends, or inserts in order for a sorted list; the new index, -1 for
  // no such list.
  int add_item(int id, std::string text, int data = -1);
  int insert_item(int id, int index, std::string text, int data = -1);
  // Removes an entry; a removed selected entry leaves no selection, a
  // selection after it moves up.
  bool delete_item(int id, int index);
  void clear_items(int id);
  void set_item_data(int id, int index, int data);
  // Multiple-selection lists: an entry's selection.
  void set_item_selected(int id, int index, bool on);
  bool item_selected(int id, int index) const;
  // The first entry from `start` + 1 on, wrapping round to `start`, that
  // begins with `prefix` (ASCII case ignored); -1 when none does or the
  // prefix is empty. The exact form compares whole texts.
  int find_prefix(int id, const std::string& prefix, int start = -1) const;
  int find_exact(int id, const std::string& text, int start = -1) const;
  void set_spin_range(int id, int bottom, int top);
  void set_position(int id, int position);
  void set_values(int id, std::vector<int> values);
  void set_focus(int id);
  // A custom control shows something else: repaint it.
  void invalidate(int id);

  // ---- the user's acts (the view and test scripts)
  // Replaces an edit's whole text as typing would; `caret` is where the
  // typing left the caret (-1: not known).
  void user_type(int id, std::string text, int caret = -1);
  // The user put an edit's caret (and the selection's other end, -1 for
  // none) somewhere: nobody is notified, the next change starts from there.
  void user_caret(int id, int caret, int anchor = -1);
  // One typed character: false when the control refuses it (a NumEdit
  // refuses letters with a beep); the view then drops the key.
  bool user_char(int id, char c);
  void user_select(int id, int index);
  // Flips an entry of a multiple-selection list (a Ctrl+click).
  void user_toggle_item(int id, int index);
  // A button press; a check box flips, a radio button checks itself and
  // clears the others of its group.
  void user_click(int id);
  void user_focus(int id);
  // The keyboard focus left an edit (to another control or window).
  void user_leave(int id);
  // One click on a spin's arrow. The delta is +1 or -1 as the control's
  // range runs (the up arrow counts towards `top`); unless the handler
  // refuses, the position moves by it (a handler that moves it itself sets
  // the position and refuses).
  void user_spin(int id, bool up);
  void user_mouse(int id, MouseKind kind, int x, int y);
  // A custom control reports to its owner (the nudge pad's click).
  void notify(int id, int arg);

  // The panel's own notifications of its pages' changes reach its view.
  void touch() { ++revision_; }

 protected:
  // The dialog template: add controls and bind handlers.
  virtual void build() {}
  // The initialisation after the controls exist.
  virtual bool on_init() { return true; }
  // An action on a control without a bound handler.
  virtual void unhandled(Event& e) { (void)e; }

  void dispatch(Event& e);
  void bump(Control& c);

 private:
  int template_id_;
  std::string title_;
  bool created_ = false;
  std::vector<std::unique_ptr<Control>> controls_;
  struct Binding {
    int id;
    Notify code;
    Handler handler;
  };
  std::vector<Binding> bindings_;
  std::vector<std::unique_ptr<PageSet>> page_sets_;
  int focus_ = 0;
  unsigned revision_ = 1;
};

class Dialog;

// Shows a dialog modally and returns how it ended.
class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  virtual int run(Dialog& dialog) = 0;
};

// Installs the runner of modal dialogs (not owned); null removes it, and
// every modal run then answers IDCANCEL at once, creating nothing.
void set_modal_runner(ModalRunner* runner);
ModalRunner* modal_runner();

class Dialog : public Panel {
 public:
  using Panel::Panel;

  // Runs the dialog through the installed runner; IDCANCEL without one.
  int DoModal();
  // Ends the modal run with the result (the run returns once the handler
  // that ends it is done).
  void EndDialog(int result);
  bool ended() const { return ended_; }
  int result() const { return result_; }
  // Starts a run: not ended, no result.
  void begin_run() {
    ended_ = false;
    result_ = IDCANCEL;
  }

  // Keys that the dialog sees before its controls; true when taken. The
  // default: Enter presses OK (IDOK), Esc presses Cancel (IDCANCEL).
  virtual bool PreTranslateKey(int vk);
  // The default OK and Cancel end the run with IDOK and IDCANCEL; the IDOK
  // and IDCANCEL buttons call them unless a handler is bound.
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // Closing by the title bar is Cancel.
  virtual void OnClose() { OnCancel(); }

  // The user presses a key the dialog sees first, or closes the window.
  bool user_key(int vk) { return PreTranslateKey(vk); }
  void user_close() { OnClose(); }

 protected:
  void unhandled(Event& e) override;

 private:
  bool ended_ = false;
  int result_ = IDCANCEL;
};

// A runner for tests: each run creates the dialog and plays the next script
// of the queue on it. A script acts as the user (user_* calls) and ends the
// dialog by a button, a key or user_close(); a dialog still open after its
// script, or run when no script is left, is closed by its title bar. Nested
// runs (a dialog opening another) take the next script in turn.
class ScriptedRunner : public ModalRunner {
 public:
  using Script = std::function<void(Dialog&)>;
  std::deque<Script> scripts;
  // Template ids of the dialogs run, in order.
  std::vector<int> shown;

  int run(Dialog& dialog) override;
};

}  // namespace qv::dlg
