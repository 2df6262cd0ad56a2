// The QVF text writer: a document's information, settings and content
// sections, the attribute lists of nodes and the font table of one write.
// Each node kind writes its own arguments and children through its
// element's write operation.
#pragma once

#include "core/ceq.h"
#include "core/mystring.h"
#include "core/tables.h"

#include <cstdint>
#include <string>

class ceqn;
class ceqn_editor_state;

class ceqn_export_mgr {
 public:
  // A face of the font table of the write in progress.
  struct font_t {
    int32_t hash;
    int32_t id;
    mystring face;
    font_t* next;
  };

  static bool write_document(ceqn* doc, mystring& out);
  // write_document with the settings block's parts before and after its
  // font lines given (as write_settings_head and _tail made them for the
  // document's settings): the document's own settings are not read.
  static bool write_document_with_settings(ceqn* doc, mystring& out, const std::string& head,
                                           const std::string& tail);
  static bool write_settings_document(ceqn* doc, mystring& out);
  // The editor's block selection as a whole document; false when nothing
  // is selected.
  static bool write_selection(ceqn_editor_state* editor, mystring& out);
  static bool write_color_document(ceqn* doc, mystring& out);

  // One node with everything under it; returns the node to write next, or
  // null once the node after `stop` would be next.
  static ceq* write_node(ceqn* doc, mystring& out, ceq* node, ceq* stop);
  static void write_children(ceqn* doc, mystring& out, ceq* node);
  // False when no list is written.
  static bool write_attributes(ceqn* doc, mystring& out, ceq* node, uint32_t mask);
  static ceq* write_template_node(ceqn* doc, mystring& out, ceq* node);
  static ceq* write_variable_node(ceqn* doc, mystring& out, ceq* node);
  static bool write_information(ceqn* doc, mystring& out);
  static bool write_settings(ceqn* doc, mystring& out);
  // The block itself, made afresh (write_settings reuses the last one).
  static bool write_settings_text(ceqn* doc, mystring& out, bool compact, const std::string& style_set);
  // The block in three parts: everything before the font table's lines
  // (which the content's write fills), those lines, and everything after.
  static void write_settings_head(ceqn* doc, mystring& out, bool compact, const std::string& style_set);
  static void write_font_lines(mystring& out);
  static void write_settings_tail(ceqn* doc, mystring& out);
  static bool write_content(ceqn* doc, mystring& out);
  // The content section of the tree under `root`, as write_content writes
  // it for a document holding that root. The node writers take the
  // document only to hand it on: `doc` may be null for a tree read on its
  // own, with no document made around it.
  static bool write_content_of(ceqn* doc, ceq* root, mystring& out);

  // The id of a face in the font table (entered on first use).
  static int32_t font_id(const mystring& face);
  // Appends a name with ( ) , [ \ ] { } escaped by a backslash.
  static void append_escaped(mystring& out, const mystring& name);
  // A point size or length value in a form that reads back exactly
  // ("%03.3g" / "%g" when those do).
  static void append_point_size(mystring& out, float v);
  static void append_value(mystring& out, float v);

  // Empties the font table (every write starts and ends with this).
  static void reset_font_table();
};

// Conversion of the 33 styles between the document's order (three sets of
// eleven) and the order of the style lines.
void styles_to_file_order(ceqn_style* styles);
void styles_to_memory_order(ceqn_style* styles);
// The style index that file position p (0-32) holds.
int32_t style_index_of_file_position(int32_t p);
