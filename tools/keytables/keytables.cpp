// Writes the keyboard tables of the user guide from the program's own key
// handling, so that the guide cannot drift from what the keys do.
//
//   qv_keytables                 prints the tables (Markdown)
//   qv_keytables --check FILE    exit 1 when FILE's generated block differs
//   qv_keytables --update FILE   rewrites FILE's generated block
//
// The generated block of FILE lies between the lines kBegin and kEnd.
//
// The palette keys are found by pressing them: every letter, digit and
// punctuation key is sent through the view's key-down handling of a
// document whose palette operations only record which button they were
// asked for, so the tables show what wins where two tables name one key
// (the frames' accelerators come first). Each button is then described by
// pressing it for real in an empty equation (or beside an "x" where it needs
// a character) and writing the result as LaTeX. The menu keys come from the
// menu texts and the frames' accelerator table. A palette group or a
// command the tool has no name for stops it, and so fails the test.
#include "convert/model/mltables.h"
#include "convert/qvf/mlconvert.h"
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "document/clipwriter.h"
#include "document/commands.h"
#include "document/doc.h"
#include "document/view.h"
#include "editor/dialog_host.h"
#include "editor/keys.h"
#include "editor/palette.h"
#include "editor/palette_ops.h"
#include "palettes/model/tables.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/safefile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr const char* kBegin =
    "<!-- BEGIN key tables: made by tools/keytables (qv_keytables --update docs/USER-GUIDE.md); do not edit -->";
constexpr const char* kEnd = "<!-- END key tables -->";

// ---- keys and their names ---------------------------------------------------

// The keys that are tried, in the order of the tables, with their names as
// printed on a US keyboard.
struct KeyName {
  int vk;
  const char* name;
};
std::vector<KeyName> all_keys() {
  std::vector<KeyName> keys;
  static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                         "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  for (int i = 0; i < 10; ++i) keys.push_back({'0' + i, kDigits[i]});
  for (int i = 0; i < 26; ++i) keys.push_back({'A' + i, kLetters[i]});
  const KeyName punctuation[] = {
      {VK_OEM_MINUS, "-"}, {VK_OEM_PLUS, "="},  {VK_OEM_4, "["},   {VK_OEM_6, "]"},      {VK_OEM_5, "\\"},
      {VK_OEM_1, ";"},     {VK_OEM_7, "'"},     {VK_OEM_3, "`"},   {VK_OEM_COMMA, ","},  {VK_OEM_PERIOD, "."},
      {VK_OEM_2, "/"},     {VK_OEM_102, "<"},   {VK_SPACE, "Space"},
  };
  keys.insert(keys.end(), std::begin(punctuation), std::end(punctuation));
  return keys;
}

// A key as Markdown: a code span that also holds a backquote.
std::string code(const std::string& text) {
  if (text.find('`') != std::string::npos) return "`` " + text + " ``";
  return "`" + text + "`";
}

// Text for a table cell: "|" would end the cell.
std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += "\\|";
    else out += c;
  }
  return out;
}

// ---- a document whose palette buttons only record ------------------------

struct Press {
  char kind = 0;  // 'T' template palette, 'S' symbol palette
  int palette = 0;
  int variant = 0;
  bool operator<(const Press& o) const {
    return std::tie(kind, palette, variant) < std::tie(o.kind, o.palette, o.variant);
  }
  bool operator==(const Press& o) const = default;
};

class Recorder : public ceqn_do {
 public:
  Recorder(ceqn_editor* e, char kind, int palette, std::vector<Press>* log)
      : ceqn_do(e), kind_(kind), palette_(palette), log_(log) {}
  bool apply(ceqn_do_info*, uint32_t variant) override {
    log_->push_back({kind_, palette_, static_cast<int>(variant)});
    return true;
  }

 private:
  char kind_;
  int palette_;
  std::vector<Press>* log_;
};

class NullWindow : public qv::ViewWindow {
 public:
  void invalidate() override {}
  void client_size(int& w, int& h) const override { w = 800, h = 600; }
  void set_scroll_sizes(int, int) override {}
  void set_scroll_position(int, int) override {}
  void start_timer(int, int) override {}
  void stop_timer(int) override {}
  int caret_blink_time() const override { return 530; }
  uint32_t tick() const override { return 0; }
};

// The frame's routing: every command counts as enabled and is recorded, not
// run.
class CommandLog : public qv::CommandTarget {
 public:
  bool update(int, qv::CmdUI& ui) override {
    ui.enabled = true;
    return true;
  }
  bool run(int id) override {
    sent.push_back(id);
    return true;
  }
  std::vector<int> sent;
};

// What one key (or sequence) does.
struct Outcome {
  std::vector<Press> pressed;
  std::vector<int> commands;
};

class Prober {
 public:
  Prober() {
    doc_ = std::make_unique<CQuillvaneDoc>();
    view_ = std::make_unique<CQuillvaneView>(doc_.get(), &window_, &commands_);
    view_->OnCreate();
    view_->OnInitialUpdate();
    doc_->OnNewDocument();
    view_->OnSetFocus();
    for (int p = 0; p < kPaletteCount; ++p) {
      doc_->set_template_op(p, std::make_unique<Recorder>(doc_.get(), 'T', p, &log_));
      doc_->set_symbol_op(p, std::make_unique<Recorder>(doc_.get(), 'S', p, &log_));
    }
  }

  // Presses the keys in turn, each with its modifiers, from a fresh state.
  Outcome press(const std::vector<std::pair<int, key_state>>& keys) {
    doc_->reset_equation();
    doc_->ctrl_prefix_state = 0;
    doc_->app_key_state = 0;
    doc_->swallow_next_char = 0;
    log_.clear();
    commands_.sent.clear();
    for (const auto& [vk, k] : keys) {
      view_->OnKeyDown(vk, k);
      view_->OnKeyUp(vk, k);
    }
    return {log_, commands_.sent};
  }

 private:
  NullWindow window_;
  CommandLog commands_;
  std::vector<Press> log_;
  std::unique_ptr<CQuillvaneDoc> doc_;
  std::unique_ptr<CQuillvaneView> view_;
};

key_state mods(bool ctrl, bool shift, bool caps, bool alt = false) {
  key_state k;
  k.ctrl = ctrl, k.shift = shift, k.caps = caps, k.alt = alt;
  return k;
}

// ---- what a button inserts --------------------------------------------------

// Records which dialog a button asked for, and answers Cancel.
class DialogLog : public DialogHost {
 public:
  bool fence_types(FenceDialogChoice&) override { return asked("the Fence Types dialog"); }
  bool frame_types(int32_t, bool, FrameDialogChoice&) override { return asked("the Frame Types dialog"); }
  bool horizontal_fences() override { return asked("the Horizontal Bars and Fences dialog"); }
  bool matrix(int32_t, int32_t, MatrixSettings&) override { return asked("the Matrix dialog"); }
  void define_shape() override { asked("the Define Shape page of the preferences"); }
  std::string last;

 private:
  bool asked(const char* name) {
    last = name;
    return false;
  }
};

constexpr int kPrivateUseFirst = 0xE000, kPrivateUseLast = 0xF8FF;

class Describer {
 public:
  Describer() {
    doc_ = std::make_unique<CQuillvaneDoc>();
    doc_->OnNewDocument();
    doc_->dialogs = &dialogs_;
  }
  // What the button puts into an empty equation, as LaTeX; a button that
  // needs something before or after the caret (a script, an accent, a
  // strike-through) is pressed after an "x", then before one. `dialog`
  // names the dialog the button opens instead, and `inserted` is false for
  // a button that does nothing at all. The LaTeX is empty where LaTeX has no
  // form for what was inserted.
  struct Result {
    std::string latex, dialog;
    bool inserted = false;
  };
  const Result& describe(const Press& p) {
    auto it = cache_.find(p);
    if (it != cache_.end()) return it->second;
    Result r;
    dialogs_.last.clear();
    for (int setup = 0; setup < 3 && r.latex.empty(); ++setup) r.latex = run(p, setup, r.inserted);
    r.dialog = dialogs_.last;
    return cache_[p] = r;
  }

 private:
  std::string run(const Press& p, int setup, bool& inserted) {
    doc_->reset_equation();
    if (setup > 0) doc_->type_char('x');
    if (setup > 1) doc_->move_left();
    const bool ok = p.kind == 'T' ? doc_->insert_template(p.palette, p.variant)
                                  : doc_->insert_symbol(p.palette, p.variant);
    inserted = inserted || ok;
    mystring qvf;
    if (!ok || !ceqn_export_mgr::write_document(doc_.get(), qvf)) return "";
    std::string latex;
    CMlLatexExportOptions o;
    o.flavour = 4;  // the formula alone
    o.package_mask = kLatexAms;
    if (!ConvertQvfToLatex(std::string(qvf.data(), qvf.length()), &latex, &o)) return "";
    while (!latex.empty() && (latex.back() == '\n' || latex.back() == ' ')) latex.pop_back();
    while (!latex.empty() && (latex.front() == '\n' || latex.front() == ' ')) latex.erase(latex.begin());
    // The "x" alone: the button's part has no LaTeX form.
    if (latex == "x" || latex == "{x}") return "";
    return latex;
  }

  DialogLog dialogs_;
  std::unique_ptr<CQuillvaneDoc> doc_;
  std::map<Press, Result> cache_;

 public:
  // The characters of the symbol a button puts into an empty equation, as
  // UTF-8: the symbol's character with the mark the text writers write
  // after it (the stroke of a negated relation that has no character of its
  // own), and the combining stroke of a stroke the button draws through it.
  // Empty when it puts in anything else (a letter in a style of its own,
  // say), a symbol without a character, or a symbol with another accent.
  // The symbol a button puts into an empty equation, alone; -1 when it puts
  // in anything else.
  int symbol_code(const Press& p) {
    doc_->reset_equation();
    const bool ok = p.kind == 'T' ? doc_->insert_template(p.palette, p.variant)
                                  : doc_->insert_symbol(p.palette, p.variant);
    const ceq* n = ok && doc_->root ? doc_->root->child : nullptr;
    if (!n || n->next || n->kind != kNodeChar || n->id != kCharSymbol) return -1;
    return n->code;
  }

  std::string character(const Press& p) {
    doc_->reset_equation();
    const bool ok = p.kind == 'T' ? doc_->insert_template(p.palette, p.variant)
                                  : doc_->insert_symbol(p.palette, p.variant);
    const ceq* n = ok && doc_->root ? doc_->root->child : nullptr;
    if (!n || n->next || n->kind != kNodeChar) return "";
    std::string out;
    if (n->id != kCharSymbol) return out;
    // A character of the private-use area shows nothing a reader knows.
    const int cp = GetSymbolCodePoint(n->code);
    if (cp <= 0 || (cp >= kPrivateUseFirst && cp <= kPrivateUseLast)) return out;
    const int stroke = stroke_mark(n);
    if (stroke < 0) return out;
    qv::append_utf8(out, static_cast<char32_t>(cp));
    if (const int mark = GetSymbolMark(n->code)) qv::append_utf8(out, static_cast<char32_t>(mark));
    if (stroke > 0) qv::append_utf8(out, static_cast<char32_t>(stroke));
    return out;
  }

 private:
  // The combining mark of the stroke through a character (0 when it has no
  // accent, -1 when it has another).
  static int stroke_mark(const ceq* n) {
    constexpr int kLongSolidusOverlay = 0x0338, kReverseSolidusOverlay = 0x20E5;
    const cinfo_char* ci = char_info(n);
    const ceq* a = ci ? ci->attached : nullptr;
    if (!a) return 0;
    const cinfo_accent* ai = node_info<cinfo_accent>(a);
    if (a->next_attached || a->id != kAccentOverlay || !ai) return -1;
    if (ai->accent_type == kAccentTypeNot) return kLongSolidusOverlay;
    if (ai->accent_type == kAccentTypeBackslash) return kReverseSolidusOverlay;
    return -1;
  }

 public:
};

// The guide is a few hundred kilobytes; anything past this is not it.
constexpr uint64_t kMaxGuideBytes = uint64_t{16} << 20;

// The file through the program's reader of regular files: a pipe or a
// device is refused before it is opened (an --update on a pipe would wait
// for a writer for ever), and reading stops at the limit (/dev/zero has no
// end). False with the reason in `why`.
bool read_file(const std::string& path, std::string& text, std::string& why) {
  const qv::FileRead read = qv::read_regular_file(path, text, kMaxGuideBytes);
  if (read == qv::FileRead::Ok) return true;
  const int err = errno;
  why = read == qv::FileRead::TooLarge ? "it is larger than the 16 MiB a user guide may be"
                                       : qv::file_read_failure_text(read, err);
  return false;
}

// ---- symbols without a character of their own -------------------------------

// How the bundled symbol faces draw each symbol (tools/fonts/symbols.tsv, from
// which the faces are made): the characters a glyph is built from, and how.
// A symbol that has no character of its own and no LaTeX is described by
// it, so that every item a palette holds is in the guide as it looks.
class GlyphRecipes {
 public:
  GlyphRecipes() {
    const std::string path = std::string(QV_SOURCE_DIR) + "/tools/fonts/symbols.tsv";
    std::string text, why;
    if (!read_file(path, text, why)) throw std::runtime_error("cannot read " + path + ": " + why);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> f;
      std::stringstream ss(line);
      for (std::string x; std::getline(ss, x, '\t');) f.push_back(x);
      if (f.size() >= 5) recipes_[std::stoi(f[0])] = f[4];
    }
  }

  // The symbol as text: its characters, with what the drawing changes in
  // words after them ("∊̸", "⫅̸ (stroke through the lower part)"). Throws
  // for a symbol without a recipe or with one it cannot say.
  std::string describe(int code) const {
    auto it = recipes_.find(code);
    if (it == recipes_.end()) throw std::runtime_error("no glyph recipe for the symbol " + std::to_string(code));
    std::vector<std::string> notes;
    std::string text = say(it->second, notes);
    for (size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? " (" : ", ") + notes[i];
    return notes.empty() ? text : text + ")";
  }

 private:
  // The arguments of "name(a;b)" at the top level.
  static std::vector<std::string> arguments(const std::string& r, size_t open) {
    std::vector<std::string> out;
    int depth = 0;
    std::string cur;
    // The recipe ends with the call's own ")".
    for (size_t i = open + 1; i + 1 < r.size(); ++i) {
      const char c = r[i];
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ';' && depth == 0) {
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    out.push_back(cur);
    return out;
  }

  std::string say(const std::string& r, std::vector<std::string>& notes) const {
    if (r.rfind("U+", 0) == 0) {
      // "U+21BD.h1": a variant of the character's glyph; the character says it.
      const std::string hex = r.substr(2, r.find('.') == std::string::npos ? std::string::npos : r.find('.') - 2);
      std::string out;
      qv::append_utf8(out, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
      return out;
    }
    if (r.rfind("draw:", 0) == 0) {
      static const std::map<std::string, std::string> drawn = {
          {"dots6", "six dots"},       {"dots7", "seven dots"},
          {"dots8", "eight dots"},     {"dots9", "nine dots"},
          {"shape_trapezoidleft", "trapezoid slanting left"},
          {"shape_trapezoidright", "trapezoid slanting right"}};
      auto it = drawn.find(r.substr(5));
      if (it == drawn.end()) throw std::runtime_error("no words for the drawing " + r);
      return it->second;
    }
    const size_t open = r.find('(');
    if (open == std::string::npos || r.back() != ')') throw std::runtime_error("unknown glyph recipe " + r);
    const std::string name = r.substr(0, open);
    const std::vector<std::string> a = arguments(r, open);
    // Strokes through a sign, as the combining marks the text formats use.
    static const std::map<std::string, std::pair<char32_t, bool>> strokes = {
        {"neg", {0x0338, false}},  {"negb", {0x20E5, false}},  {"negv", {0x20D2, false}},
        {"neglow", {0x0338, true}}, {"negblow", {0x20E5, true}}, {"negvlow", {0x20D2, true}}};
    if (auto st = strokes.find(name); st != strokes.end()) {
      std::string out = say(a[0], notes);
      qv::append_utf8(out, st->second.first);
      if (st->second.second) notes.push_back("the stroke through the lower part");
      return out;
    }
    if (name == "small") {
      notes.push_back("small");
      return say(a[0], notes);
    }
    if (name == "mirror") {
      notes.push_back("mirrored");
      return say(a[0], notes);
    }
    if (name == "rot" && a.size() == 2) {
      notes.push_back(a[1] == "90" ? "turned left" : a[1] == "-90" ? "turned right" : "turned");
      return say(a[0], notes);
    }
    if ((name == "pair" || name == "above") && a.size() >= 2) {
      const std::string top = say(a[0], notes), bottom = say(a[1], notes);
      return top + " over " + bottom;
    }
    if (name == "overlay" && a.size() == 2 && a[1] == "negvbar") {
      std::string out = say(a[0], notes);
      qv::append_utf8(out, 0x20D2);
      return out;
    }
    throw std::runtime_error("no words for the glyph recipe " + r);
  }

  std::map<int, std::string> recipes_;
};

// ---- names of the palette buttons -----------------------------------------

// The button groups of both palettes by their operation; a group the program
// gains without a name here stops the tool.
const std::map<std::string, std::string>& group_names() {
  static const std::map<std::string, std::string> names = {
      {"cdo_fence", "Fences"},
      {"cdo_fraction", "Fractions and slashes"},
      {"cdo_sbspscript", "Subscripts and superscripts"},
      {"cdo_accent", "Accents and decorations"},
      {"cdo_negate", "Strike-through and negation"},
      {"cdo_root", "Roots and long division"},
      {"cdo_integral", "Integrals"},
      {"cdo_sum", "Sums"},
      {"cdo_largeop", "Large operators"},
      {"cdo_limit", "Under and over scripts"},
      {"cdo_overbar", "Bars and braces over and under"},
      {"cdo_overarrow", "Arrows over and under"},
      {"cdo_longarrow", "Long arrows with labels"},
      {"cdo_matrix", "Matrices"},
      {"cdo_box", "Boxes and frames"},
      {"cdo_space", "Spaces"},
      {"cdo_phantom", "Struts and phantoms"},
      {"cdo_align", "Alignment mark"},
      {"cdo_ugreek", "Greek capitals"},
      {"cdo_lgreek", "Greek lower case"},
      {"cdo_arrow", "Arrows"},
      {"cdo_cup", "Sets and logic"},
      {"cdo_ncup", "Negated set relations"},
      {"cdo_leq", "Inequalities"},
      {"cdo_nleq", "Negated inequalities"},
      {"cdo_triangle", "Triangles and angles"},
      {"cdo_dddot", "Dots and ellipses"},
      {"cdo_doteqdot", "Equalities and likeness"},
      {"cdo_pm", "Operators"},
      {"cdo_oplus", "Circled and boxed operators"},
      {"cdo_therefore", "Quantifiers and letter-like symbols"},
      {"cdo_etc", "Other symbols"},
      {"cdo_shap", "Shapes"},
      {"cdo_mathbb", "Double-struck capitals"},
      {"cdo_mathcal", "Script capitals"},
      {"cdo_mathfrak", "Fraktur capitals"},
  };
  return names;
}

std::string group_name(int kind, int group) {
  const qv::PaletteGroup* g = qv::palette_group(kind, group);
  if (!g) throw std::runtime_error("no palette group " + std::to_string(kind) + "/" + std::to_string(group));
  auto it = group_names().find(g->op);
  if (it == group_names().end()) throw std::runtime_error(std::string("no name for the palette group ") + g->op);
  return it->second;
}

// ---- the tables -------------------------------------------------------------

// "Ctrl+Shift+Z" from a menu's key text ("Ctrl+shift+V", "Shift+Ctrl+Alt+T",
// "Shift+return"): the modifiers in one order, the key's own name.
std::string normal_key_text(const std::string& text) {
  bool ctrl = false, shift = false, alt = false;
  std::string key, part;
  std::stringstream in(text);
  std::vector<std::string> parts;
  while (std::getline(in, part, '+')) parts.push_back(part);
  // "Ctrl++" would split into an empty last part.
  if (!text.empty() && text.back() == '+') parts.push_back("+");
  for (const std::string& p : parts) {
    std::string lower = p;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "ctrl") ctrl = true;
    else if (lower == "shift") shift = true;
    else if (lower == "alt") alt = true;
    else if (lower == "return" || lower == "enter") key = "Enter";
    else if (lower == "del") key = "Delete";
    else if (!p.empty()) key = p;
  }
  return std::string(ctrl ? "Ctrl+" : "") + (shift ? "Shift+" : "") + (alt ? "Alt+" : "") + key;
}

std::string key_text(int vk, bool ctrl, bool shift, bool alt) {
  std::string name;
  if (vk >= VK_F1 && vk <= VK_F12) name = "F" + std::to_string(vk - VK_F1 + 1);
  for (const KeyName& k : all_keys())
    if (k.vk == vk) name = k.name;
  if (name.empty()) throw std::runtime_error("no name for the key " + std::to_string(vk));
  return std::string(ctrl ? "Ctrl+" : "") + (shift ? "Shift+" : "") + (alt ? "Alt+" : "") + name;
}

struct MenuCommand {
  std::string path;  // "Edit > Redo"
  std::vector<std::string> keys;
};

void walk_menu(const std::vector<qv::MenuEntry>& items, const std::string& prefix, std::vector<int>& order,
               std::map<int, MenuCommand>& out) {
  for (const qv::MenuEntry& e : items) {
    std::string text = qv::plain_menu_text(e.text);
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
    const std::string path = prefix.empty() ? text : prefix + " > " + text;
    if (e.is_popup()) {
      walk_menu(e.items, path, order, out);
      continue;
    }
    if (e.id == 0) continue;
    if (!out.count(e.id)) order.push_back(e.id);
    MenuCommand& c = out[e.id];
    c.path = path;
    const size_t tab = e.text.find('\t');
    if (tab != std::string::npos) c.keys.push_back(normal_key_text(e.text.substr(tab + 1)));
  }
}

// Commands with a key but no menu item.
const std::map<int, std::string>& unlisted_commands() {
  static const std::map<int, std::string> names = {
      {qv::ID_ZOOM_PLUS_1, "View > + 1% (zoom)"},
  };
  return names;
}

// A command's name with a mark when the document never offers it (its item
// stays grey and its keys do nothing).
std::string marked(int id, const std::string& path) {
  const std::vector<int>& grey = unoffered_commands();
  return std::find(grey.begin(), grey.end(), id) == grey.end() ? path : path + " (always grey: does nothing)";
}

void menu_table(std::ostream& out) {
  std::vector<int> order;
  std::map<int, MenuCommand> commands;
  walk_menu(qv::main_menu(), "", order, commands);
  for (const qv::Accelerator& a : qv::accelerator_table()) {
    if (!commands.count(a.command)) {
      auto it = unlisted_commands().find(a.command);
      if (it == unlisted_commands().end())
        throw std::runtime_error("no menu item or name for the command " + std::to_string(a.command));
      order.push_back(a.command);
      commands[a.command].path = it->second;
    }
    std::vector<std::string>& keys = commands[a.command].keys;
    const std::string k = key_text(a.vk, a.ctrl, a.shift, a.alt);
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  }
  out << "| Keys | Command |\n|---|---|\n";
  for (int id : order) {
    const MenuCommand& c = commands[id];
    if (c.keys.empty()) continue;
    std::string keys;
    for (const std::string& k : c.keys) keys += (keys.empty() ? "" : ", ") + code(k);
    out << "| " << cell(keys) << " | " << cell(marked(id, c.path)) << " |\n";
  }
}

// The name of a command for a cell: its menu path.
std::string command_name(int id) {
  std::vector<int> order;
  std::map<int, MenuCommand> commands;
  walk_menu(qv::main_menu(), "", order, commands);
  auto it = commands.find(id);
  if (it != commands.end()) return marked(id, it->second.path);
  auto u = unlisted_commands().find(id);
  if (u != unlisted_commands().end()) return u->second;
  throw std::runtime_error("no name for the command " + std::to_string(id));
}

// One cell: what a key did (empty when it did nothing).
std::string describe(const Outcome& o, Describer& d) {
  if (!o.commands.empty()) return "*" + command_name(o.commands.front()) + "*";
  if (o.pressed.empty()) return "";
  const Press& p = o.pressed.front();
  const Describer::Result& r = d.describe(p);
  if (!r.inserted && r.dialog.empty()) return "";
  const int kind = p.kind == 'T' ? qv::kTemplatePaletteKind : qv::kSymbolPaletteKind;
  std::string where = group_name(kind, p.palette);
  if (p.variant >= 0 && p.variant < static_cast<int>(qv::kPopupKeyLetters.size()))
    where += ", button " + code(std::string(1, qv::kPopupKeyLetters[static_cast<size_t>(p.variant)]));
  if (!r.dialog.empty()) return "opens " + r.dialog + " (" + where + ")";
  if (r.latex.empty()) return where;
  return code(r.latex) + " (" + where + ")";
}

// A table of keys against the four states of Shift and Caps Lock: the
// columns whose cells all equal another column's are left out.
struct Column {
  std::string title;
  bool shift, caps;
};
const Column kColumns[] = {
    {"key", false, false},
    {"Shift+key", true, false},
    {"key with Caps Lock on", false, true},
    {"Shift+key with Caps Lock on", true, true},
};

template <class Run>
void key_grid(std::ostream& out, Describer& d, const std::string& lead, Run run) {
  struct Row {
    std::string key;
    std::string cells[4];
  };
  std::vector<Row> rows;
  for (const KeyName& k : all_keys()) {
    Row r{code(k.name), {}};
    bool presses = false;
    for (int c = 0; c < 4; ++c) {
      const Outcome o = run(k.vk, kColumns[c].shift, kColumns[c].caps);
      // A key that presses no button in any state belongs to the menu table.
      if (o.pressed.empty()) continue;
      r.cells[c] = describe(o, d);
      presses = presses || !r.cells[c].empty();
    }
    if (!presses) continue;
    for (int c = 0; c < 4; ++c) {
      if (!r.cells[c].empty()) continue;
      r.cells[c] = describe(run(k.vk, kColumns[c].shift, kColumns[c].caps), d);
    }
    rows.push_back(r);
  }
  std::vector<int> shown;
  for (int c = 0; c < 4; ++c) {
    bool same_as_earlier = false;
    for (int e : shown) {
      bool same = true;
      for (const Row& r : rows) same = same && r.cells[c] == r.cells[e];
      same_as_earlier = same_as_earlier || same;
    }
    if (!same_as_earlier) shown.push_back(c);
  }
  out << "| Key |";
  for (int c : shown) out << " " << lead << kColumns[c].title << " |";
  out << "\n|---|";
  for (size_t i = 0; i < shown.size(); ++i) out << "---|";
  out << "\n";
  for (const Row& r : rows) {
    out << "| " << cell(r.key) << " |";
    for (int c : shown) out << " " << cell(r.cells[c]) << " |";
    out << "\n";
  }
}

void vane_table(std::ostream& out, Prober& prober) {
  out << "| First key | Palette |\n|---|---|\n";
  for (int kind = 0; kind < qv::kPaletteKinds; ++kind) {
    const auto* groups = qv::palette_groups(kind);
    for (int g = 0; g < qv::kPaletteGroups; ++g) {
      const qv::PaletteGroup& group = (*groups)[static_cast<size_t>(g)];
      // The letter on the button must be the key that opens it: the Vane
      // key held with the letter, then the first item's key.
      const int vk = group.key;
      key_state app;
      app.app = true;
      const Outcome o = prober.press({{vk, app}, {'1', key_state{}}});
      const Press want{kind == qv::kTemplatePaletteKind ? 'T' : 'S', g, 0};
      if (o.pressed.size() != 1 || !(o.pressed.front() == want))
        throw std::runtime_error(std::string("the Vane key letter ") + group.key + " does not open its palette");
      // With the Vane key still held, the item's key names a group again:
      // nothing goes in, as the guide says.
      if (!prober.press({{vk, app}, {'1', app}}).pressed.empty())
        throw std::runtime_error(std::string("the Vane key held through ") + group.key + ", 1 inserts an item");
      out << "| " << code(std::string(1, group.key)) << " | "
          << (kind == qv::kTemplatePaletteKind ? "Template" : "Symbol") << " palette: " << group_name(kind, g)
          << " |\n";
    }
  }
}

// What each group of the Symbol palette holds, item by item with its
// letter, so that a symbol can be found by its look (or, where it has no
// character of its own, by its LaTeX).
void symbol_groups_table(std::ostream& out, Describer& d) {
  const GlyphRecipes recipes;
  out << "| Key | Group | Items, by their letter |\n|---|---|---|\n";
  const auto* groups = qv::palette_groups(qv::kSymbolPaletteKind);
  for (int g = 0; g < qv::kPaletteGroups; ++g) {
    const qv::PaletteGroup& group = (*groups)[static_cast<size_t>(g)];
    std::string items;
    // A group of the letters A to Z in one style, in order, in one line.
    std::vector<std::string> latex;
    std::vector<char> letters;
    for (uint32_t v : palette_variants(false, g)) {
      if (static_cast<int>(v) >= group.cells()) break;
      latex.push_back(d.describe({'S', g, static_cast<int>(v)}).latex);
      letters.push_back(v < qv::kPopupKeyLetters.size() ? qv::kPopupKeyLetters[v] : 0);
    }
    bool alphabet = latex.size() == 26 && letters.back() != 0;
    for (size_t i = 0; alphabet && i < latex.size(); ++i) {
      const std::string& l = latex[i];
      const std::string tail = std::string("{") + static_cast<char>('A' + i) + "}";
      alphabet = l.size() > tail.size() + 1 && l.front() == '\\' && l.compare(l.size() - tail.size(), tail.size(), tail) == 0 &&
                 l.substr(0, l.size() - tail.size()) == latex[0].substr(0, latex[0].size() - 3);
    }
    if (alphabet) {
      out << "| " << code(std::string(1, group.key)) << " | " << group_name(qv::kSymbolPaletteKind, g) << " | "
          << code(std::string(1, letters.front())) << " to " << code(std::string(1, letters.back())) << ": "
          << code(latex.front()) << " to " << code(latex.back()) << ", in order |\n";
      continue;
    }
    for (uint32_t v : palette_variants(false, g)) {
      // Only the items the group shows (a cell of its grid).
      if (static_cast<int>(v) >= group.cells()) break;
      const Press p{'S', g, static_cast<int>(v)};
      std::string what = d.character(p);
      if (what.empty()) {
        // A letter as it is, else the LaTeX ("\\mathbb{A}").
        const std::string& latex = d.describe(p).latex;
        if (latex.size() == 1 || (latex.size() == 3 && latex.front() == '{' && latex.back() == '}'))
          what = qv::narrow_to_utf8(latex.substr(latex.size() == 1 ? 0 : 1, 1), 1252);
        else if (!latex.empty())
          what = code(latex);
      }
      // Neither a character nor LaTeX: as the symbol is drawn.
      if (what.empty() && d.symbol_code(p) >= 0) what = recipes.describe(d.symbol_code(p));
      if (what.empty() && d.describe(p).inserted)
        throw std::runtime_error("no words for the Symbol palette's item " + std::to_string(v) + " of group " +
                                 group_name(qv::kSymbolPaletteKind, g));
      if (what.empty()) continue;
      std::string letter = v < qv::kPopupKeyLetters.size() ? std::string(1, qv::kPopupKeyLetters[v]) : "";
      items += (items.empty() ? "" : ", ") + (letter.empty() ? "" : code(letter) + " ") + what;
    }
    out << "| " << code(std::string(1, group.key)) << " | " << group_name(qv::kSymbolPaletteKind, g) << " | "
        << cell(items) << " |\n";
  }
}

// What each group of the Template palette holds, item by item with its
// letter: the LaTeX of what it inserts (with an "x" where it goes on the
// character before the caret), or the dialog it opens.
void template_groups_table(std::ostream& out, Describer& d) {
  out << "| Key | Group | Items, by their letter |\n|---|---|---|\n";
  const auto* groups = qv::palette_groups(qv::kTemplatePaletteKind);
  for (int g = 0; g < qv::kPaletteGroups; ++g) {
    const qv::PaletteGroup& group = (*groups)[static_cast<size_t>(g)];
    std::string items;
    for (uint32_t v : palette_variants(true, g)) {
      if (static_cast<int>(v) >= group.cells()) break;
      const Describer::Result& r = d.describe({'T', g, static_cast<int>(v)});
      // "x{}": the template went in after the "x" and its own part has no
      // LaTeX form.
      const bool latex = !r.latex.empty() && r.latex != "x{}";
      std::string what = !r.dialog.empty() ? "opens " + r.dialog : latex ? code(r.latex) : "";
      if (what.empty() && r.inserted) what = "(no LaTeX form)";
      if (what.empty()) continue;
      std::string letter = v < qv::kPopupKeyLetters.size() ? std::string(1, qv::kPopupKeyLetters[v]) : "";
      items += (items.empty() ? "" : ", ") + (letter.empty() ? "" : code(letter) + " ") + what;
    }
    out << "| " << code(std::string(1, group.key)) << " | " << group_name(qv::kTemplatePaletteKind, g) << " | "
        << cell(items) << " |\n";
  }
}

std::string make_tables() {
  Prober prober;
  Describer d;
  std::ostringstream out;
  out << kBegin << "\n\n";
  out << "#### Keys of the menus\n\n";
  menu_table(out);
  out << "\n#### Ctrl keys that insert templates and symbols\n\n"
         "A key that a menu command takes first shows that command in italics.\n\n";
  key_grid(out, d, "Ctrl+", [&](int vk, bool shift, bool caps) {
    return prober.press({{vk, mods(true, shift, caps)}});
  });
  const struct {
    int prefix;
    const char* title;
  } prefixes[] = {{'T', "Templates after Ctrl+T"}, {'K', "Symbols and spaces after Ctrl+K"},
                  {'G', "Greek letters after Ctrl+G"}};
  for (const auto& p : prefixes) {
    out << "\n#### " << p.title << "\n\n";
    key_grid(out, d, "", [&](int vk, bool shift, bool caps) {
      return prober.press({{p.prefix, mods(true, false, caps)}, {vk, mods(false, shift, caps)}});
    });
  }
  out << "\n#### The Vane key\n\n"
         "Hold the Vane key (the Menu key), press the group's letter below, let go of the Vane key,\n"
         "then press the item's letter (`1` to `9`, `0`, then `A` to `Z`, row by row). An item's letter\n"
         "pressed while the Vane key is still held opens the group of that letter instead.\n\n";
  vane_table(out, prober);
  out << "\n#### What the Symbol palette's groups hold\n\n"
         "Each symbol as the MathML export writes it (where it has no character of its own, its LaTeX;\n"
         "a stroke its button draws through a sign, as the combining stroke after the sign; a symbol\n"
         "with neither, by the characters its picture is made of, with what differs in words),\n"
         "with the letter of its button in the group: row by row, and none from the 37th button on.\n\n";
  symbol_groups_table(out, d);
  out << "\n#### What the Template palette's groups hold\n\n"
         "Each item as the LaTeX export writes what it inserts (`x` stands for the character before the\n"
         "caret, which an accent or a script goes on), or the dialog it opens, with the letter of its\n"
         "button in the group.\n\n";
  template_groups_table(out, d);
  out << "\n" << kEnd << "\n";
  return out.str();
}

// ---- the file -------------------------------------------------------------

// The block of `text` from the kBegin line to the end of the kEnd line.
bool find_block(const std::string& text, size_t& from, size_t& to) {
  from = text.find(kBegin);
  if (from == std::string::npos) return false;
  const size_t end = text.find(kEnd, from);
  if (end == std::string::npos) return false;
  to = end + std::string(kEnd).size();
  if (to < text.size() && text[to] == '\n') ++to;
  return true;
}

// The first line where a and b differ, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string lx, ly;
  for (int line = 1;; ++line) {
    const bool gx = static_cast<bool>(std::getline(x, lx));
    const bool gy = static_cast<bool>(std::getline(y, ly));
    if (!gx && !gy) return "";
    if (!gx || !gy || lx != ly)
      return "line " + std::to_string(line) + " of the block:\n  committed: " + (gx ? lx : "(end)") +
             "\n  now:       " + (gy ? ly : "(end)");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc > 3 || (!mode.empty() && mode != "--check" && mode != "--update") || (!mode.empty() && argc != 3)) {
    std::cerr << "usage: qv_keytables [--check FILE | --update FILE]\n";
    return 2;
  }
  // The file first: one that cannot be read stops the tool before anything
  // else is done.
  const std::string path = mode.empty() ? std::string() : argv[2];
  std::string text, why;
  size_t from = 0, to = 0;
  if (!mode.empty()) {
    if (!read_file(path, text, why)) {
      std::cerr << "qv_keytables: " << path << " cannot be read: " << why << "\n";
      return 2;
    }
    if (!find_block(text, from, to)) {
      std::cerr << "qv_keytables: " << path << " has no block between\n  " << kBegin << "\nand\n  " << kEnd << "\n";
      return 2;
    }
  }
  // Quiet, with the program's defaults and fonts, and no user files.
  qv::RecordingHost host;
  qv::set_host(&host);
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_font_available_hook([](const std::string&) { return true; });
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) {
    std::cerr << "qv_keytables: the bundled fonts did not load\n";
    return 2;
  }
  std::string tables;
  try {
    tables = make_tables();
  } catch (const std::exception& e) {
    std::cerr << "qv_keytables: " << e.what() << "\n";
    return 2;
  }
  if (mode.empty()) {
    std::cout << tables;
    return 0;
  }
  const std::string committed = text.substr(from, to - from);
  if (mode == "--check") {
    if (committed == tables) return 0;
    std::cerr << path << ": the key tables differ from what the program's key tables give now ("
              << first_difference(committed, tables) << ").\nRun: qv_keytables --update " << path << "\n";
    return 1;
  }
  if (committed == tables) return 0;
  text.replace(from, to - from, tables);
  std::string error;
  if (!qv::write_file_replacing(path, text, error)) {
    std::cerr << "qv_keytables: " << path << ": " << error << "\n";
    return 2;
  }
  return 0;
}
