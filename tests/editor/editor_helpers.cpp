/*
 * Builds small equation trees, loads them into an editor, drives it with scripted keys and turns
 * the result into text a test can compare. A tree comes from the builders or from QVF text, and
 * set_tree hands it to the editor, which from then on holds it as its root. Host, hooks and
 * settings are process-wide, so SetUp installs them before the editor is made and TearDown takes
 * them away after it is gone.
 */
#include "editor_helpers.h"
#include "core/hooks.h"
#include "platform/processstate.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/profile.h"

namespace et {

namespace {
void dump_run(std::string& out, const ceq* n);

// Writes this node and what hangs under it but not its siblings; those are walked by dump_run,
// which calls back here for each one.
void dump_node(std::string& out, const ceq* n) {
    switch (n->kind) {
      case kNodeBox:
        out += '{';
        dump_run(out, n->child);
        out += '}';
        break;
      case kNodeMultibox:
        out += "M[";
        dump_run(out, n->child);
        out += ']';
        break;
      case kNodeRowbox:
        out += "R[";
        dump_run(out, n->child);
        out += ']';
        break;
      case kNodeTemplate:
        out += "T" + std::to_string(n->id) + "(";
        dump_run(out, n->child);
        out += ')';
        break;
      case kNodeChar:
        // Id 2 prints its code as a number, so 378 gives "<378>"; other ids print the code as one
        // char.
        if (n->id == 2) out += "<" + std::to_string(n->code) + ">";
        else out += static_cast<char>(n->code);
        if (auto* ci = char_info(n))
          for (const ceq* a = ci->attached; a; a = a->next_attached) out += "'" + std::to_string(a->id);
        break;
      case kNodeSpace:
        out += "_" + std::to_string(n->id);
        break;
      case kNodeVariable:
        out += "V" + std::to_string(n->id);
        break;
      default:
        out += "?" + std::to_string(n->kind);
        break;
    }
}

void dump_run(std::string& out, const ceq* n) {
  for (; n; n = n->next) dump_node(out, n);
}
}  // namespace

std::string dump(const ceq* node) {
  std::string out;
  if (node) dump_node(out, node);
  return out;
}

ceq* plain(int32_t code) { return celem_char::create(kCharPlain, code); }

// Returns the added node, not the box, so a caller can keep hold of what it has just put in.
ceq* add(ceq* box, ceq* node) {
  if (box->child) append_run(box->child, node);
  else set_children(box, node);
  return node;
}

ceq* box_of(const std::string& text) {
  ceq* b = celem_box::create(kSlotMain, kLevelFull);
  // The unsigned char keeps bytes above 127 from turning into negative codes.
  for (unsigned char c : text) add(b, plain(c));
  return b;
}

// Box ids count from 1, and the symbol comes last: templ(6, 2, 23) dumps as "T6({}{}V23)".
ceq* templ(int32_t id, int boxes, int32_t symbol) {
  ceq* t = new_ceq(kNodeTemplate, id, 0);
  for (int i = 0; i < boxes; ++i) add(t, celem_box::create(i + 1, 0));
  if (symbol >= 0) add(t, new_ceq(kNodeVariable, symbol, 0));
  return t;
}

ceq* matrix(int columns, int rows) {
  ceq* t = new_ceq(kNodeTemplate, kTemplateMatrix, 0);
  auto* info = new cinfo_matrix;
  info->rows = rows;
  info->columns = columns;
  t->info = info;
  // Cells are stored by column, so the cell at row r, column c is nth(nth(m, c), r).
  for (int c = 0; c < columns; ++c) {
    ceq* col = celem_rowbox::create(0, 0);
    for (int r = 0; r < rows; ++r) add(col, celem_box::create(kSlotMain, kLevelFull));
    add(t, col);
  }
  return t;
}

// Counts from 0 and gives null for a null parent or an index past the end, so calls can be nested.
ceq* nth(ceq* parent, int i) {
  ceq* c = parent ? parent->child : nullptr;
  while (c && i-- > 0) c = c->next;
  return c;
}

std::vector<myrect> boxes_of(const ceq* node) {
  std::vector<myrect> out;
  // The lambda gets itself as an argument in order to recurse. The top node is pushed separately
  // below, which keeps its siblings out of the list.
  auto collect = [&](auto&& self, const ceq* n) -> void {
    for (; n; n = n->next) {
      out.push_back(n->box);
      self(self, n->child);
    }
  };
  if (node) {
    out.push_back(node->box);
    collect(collect, node->child);
  }
  return out;
}

ceq* read_tree(const std::string& content) {
  const std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{" + content + "}";
  ceqn_import_mgr reader;
  mybufferinputstream s(text.data(), text.size());
  return reader.read_document(&s, 0);
}

std::string qvf(ceqn& doc, ceq* node) {
  mystring out;
  // The font table is shared static state; resetting it before and after keeps one write from
  // affecting the text of another.
  ceqn_export_mgr::reset_font_table();
  ceqn_export_mgr::write_node(&doc, out, node, nullptr);
  ceqn_export_mgr::reset_font_table();
  std::string s = out.str();
  for (char& c : s)
    if (c == '\r') c = ' ';
  return s;
}

void EditorTest::SetUp() {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_font_available_hook([](const std::string&) { return true; });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  qv::set_host(&host);
  // Being static, the install runs once per process and later tests reuse its result.
  static bool fonts = qv::install_program_fonts(qv::FontSources::Bundled);
  ASSERT_TRUE(fonts);
  ed = std::make_unique<ceqn_editor>();
}

void EditorTest::TearDown() {
  ed.reset();
  // The host is a member of the fixture, so the global pointer to it must be dropped before the
  // fixture dies.
  qv::set_host(nullptr);
  qv::reset_process_state();
}

void EditorTest::set_tree(ceq* root) {
  // The history goes first, since its actions belong to the tree deleted below.
  ed->action_mgr.clear();
  ceq* old = ed->root;
  ed->set_root(root);
  delete_node_tree(old);
  ed->relayout_full(root);
  ed->clear_selection();
  // In a multi-line box the caret belongs in a line, not in the outer box; a null node puts it
  // before the first character.
  ed->caret_box = root->kind == kNodeMultibox ? root->child : root;
  ed->caret_node = nullptr;
  ed->attributes_stale = 1;
  ed->update_current_attributes();
  ed->update_caret_rect();
  ed->remember_caret_x();
}

// A '<' opens a key name and needs its '>', so a literal '<' cannot be typed.
void EditorTest::keys(const std::string& script) {
  bool shift = false;
  for (size_t i = 0; i < script.size();) {
    std::string tok;
    if (script[i] == '<') {
      const size_t end = script.find('>', i);
      tok = script.substr(i, end - i + 1);
      i = end + 1;
    } else {
      tok = script.substr(i, 1);
      ++i;
    }
    ed->keys = key_state{};
    ed->keys.shift = shift;
    // Shift lasts for one token: "<S><R><R>" extends by one step and then makes a plain move.
    const bool was_shift = shift;
    shift = false;
    if (tok == "<S>") {
      shift = true;
      continue;
    }
    if (was_shift && (tok == "<L>" || tok == "<R>" || tok == "<U>" || tok == "<D>" || tok == "<HOME>" ||
                      tok == "<END>" || tok == "<TOP>" || tok == "<BOTTOM>")) {
      // What the view does around a move with Shift held.
      ed->extending = 1;
      ed->step_over = 1;
      // An existing block keeps its anchor, so repeated Shift moves grow one selection from where
      // it began.
      if (!ed->block_mode) {
        ed->anchor_box = ed->caret_box;
        ed->anchor_node = ed->caret_node;
      }
    }
    if (tok == "<BS>") ed->delete_backward();
    else if (tok == "<DEL>") ed->delete_forward();
    else if (tok == "<RET>") ed->insert_return();
    else if (tok == "<L>") ed->move_left();
    else if (tok == "<R>") ed->move_right();
    else if (tok == "<U>") ed->move_up();
    else if (tok == "<D>") ed->move_down();
    else if (tok == "<HOME>") ed->move_home();
    else if (tok == "<END>") ed->move_end();
    else if (tok == "<TOP>") ed->move_top();
    else if (tok == "<BOTTOM>") ed->move_bottom();
    else if (tok == "<TAB>") ed->tab();
    else if (tok == "<BTAB>") ed->backtab();
    else if (tok == "<ALL>") ed->select_all();
    else if (tok == "<UNDO>") ed->action_mgr.undo();
    else if (tok == "<REDO>") ed->action_mgr.redo();
    else if (tok.size() == 1) ed->type_char(static_cast<unsigned char>(tok[0]));
    else ADD_FAILURE() << "unknown key " << tok;
    // Extending comes after the move because the caret's new place is the selection's moving end.
    if (ed->extending) {
      ed->extend_selection();
      ed->extending = 0;
      ed->step_over = 0;
    }
  }
}

}  // namespace et
