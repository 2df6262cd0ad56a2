// A window and a command route that do nothing, so the view benchmarks time
// the editor and the document, not a screen.
#pragma once

#include "core/ceq.h"
#include "document/commands.h"
#include "document/doc.h"
#include "document/view.h"
#include "layout/elements.h"

#include <cstdint>
#include <string_view>

namespace qvbench {

class QuietWindow : public qv::ViewWindow {
 public:
  void invalidate() override {}
  void client_size(int& w, int& h) const override { w = 1000, h = 700; }
  void set_scroll_sizes(int, int) override {}
  void set_scroll_position(int, int) override {}
  void start_timer(int, int) override {}
  void stop_timer(int) override {}
  int caret_blink_time() const override { return 500; }
  uint32_t tick() const override { return 0; }
};

class NoCommands : public qv::CommandTarget {
 public:
  bool update(int, qv::CmdUI&) override { return false; }
  bool run(int) override { return false; }
};

// Makes the document's equation one row of `count` characters, laid out,
// with the caret before its first; the characters go round `cycle` (which
// starts with "x"). Returns the first character.
inline ceq* set_row_of_characters(CQuillvaneDoc& doc, int count, std::string_view cycle = "x2yf") {
  ceq* box = celem_box::create(0, 0);
  ceq* first = celem_char::create(0, 'x');
  set_children(box, first);
  for (int i = 1; i < count; ++i) append_run(first, celem_char::create(0, cycle[static_cast<size_t>(i) % cycle.size()]));
  ceq* old = doc.root;
  doc.set_root(box);
  delete_node_tree(old);
  doc.relayout_full(box);
  doc.caret_box = box;
  doc.caret_node = first;
  return first;
}

}  // namespace qvbench
