// The behaviour of a node kind. A node carries data only; what it does (lay
// itself out, take a size level, read and write its QVF text, draw itself,
// tell its spacing class to its neighbours) belongs to one stateless
// singleton per kind. Element kinds are found by node kind, templates and
// stretchy symbols through the two kind tables by the node's id.
//
// The interface and the tables live with the tree so that the model (the
// QVF reader and writer, the size-level pass) dispatches through them
// without knowing the kinds: the libraries that define kinds register
// their singletons here when the program starts (their *_register.cpp
// files), and nothing here calls up into them.
#pragma once

#include <cstdint>

class ceq;
class ceqn;
class ceqn_draw;
class ceqn_editor_state;
class ceqn_import_mgr;
class ceqn_fields;
class mystring;
namespace qv {
class Canvas;
}

class ceqn_element {
 public:
  ceqn_element() = default;
  ceqn_element(const ceqn_element&) = delete;
  ceqn_element& operator=(const ceqn_element&) = delete;

  // Spacing class shown to the left and right neighbour.
  virtual int32_t left_class() { return 0; }
  virtual int32_t right_class() { return 0; }
  // The box the caret enters first.
  virtual ceq* first_box(ceq* node);
  // Places the children and sets box, extent and baseline.
  virtual void layout(ceqn* doc, ceq* node);
  // Gives the children their size levels.
  virtual void set_level(ceq* node, int32_t level);
  // Builds a template or stretchy symbol from its parsed "(...)" list.
  virtual ceq* read_with_args(ceqn_import_mgr* reader, const ceqn_fields& args, int32_t level);
  // Builds an element node after its keyword.
  virtual ceq* read(ceqn_import_mgr* reader, int32_t level);
  // Appends the node's own QVF text; returns the node to write next.
  virtual ceq* write(ceqn* doc, mystring& out, ceq* node) = 0;
  // Paints a leaf node. `editor` is the document being drawn with its caret,
  // selection and display switches (the editing engine's editor is one).
  virtual void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node);
  // Builds a character of a variant (characters only).
  virtual ceq* read_char(ceqn_import_mgr* reader, int32_t variant, int32_t level);
  // Writes the node, or for characters the run of siblings it starts, and
  // never past `stop` (null: the end of the line); returns the node to
  // write next, null once `stop` was written. Only characters differ from
  // `write`, because they are written several at once.
  virtual ceq* write_run(ceqn* doc, mystring& out, ceq* node, ceq* stop);

 protected:
  ~ceqn_element() = default;
};

// Entries of the two kind tables (ids 0-63 and 0-70). Ids outside the
// tables give null for templates and the unknown symbol (entry 70) for
// stretchy symbols, whose id -1 stands for that entry. Every look-up gives
// null for an entry that no library registered.
ceqn_element* get_template_element(int32_t id);
ceqn_element* get_variable_element(int32_t id);
// The element singleton of a node kind other than 4 and 7, or null.
ceqn_element* get_kind_element(int32_t kind);
// The behaviour of a node by the dispatch rule (null for a null node or an
// unknown kind).
ceqn_element* element_of(const ceq* node);

// Registration, from the static objects of the kind libraries before main
// runs: the singleton of a node kind (not 4 or 7), of a template id 0-63
// and of a stretchy-symbol id 0-70. Out-of-range ids register nothing.
void register_kind_element(int32_t kind, ceqn_element* element);
void register_template_element(int32_t id, ceqn_element* element);
void register_variable_element(int32_t id, ceqn_element* element);
