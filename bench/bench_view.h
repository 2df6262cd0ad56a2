// A window and a command route that do nothing, so the view benchmarks time
// the editor and the document, not a screen.
#pragma once

#include "document/commands.h"
#include "document/view.h"

#include <cstdint>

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

}  // namespace qvbench
