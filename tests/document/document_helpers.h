// Shared fixtures of the document tests: a document with its view on a
// window that only records, and a command router like the frame's.
#pragma once

#include "document/doc.h"
#include "document/view.h"
#include "platform/host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dt {

class FakeWindow : public qv::ViewWindow {
 public:
  void invalidate() override { ++invalidations; }
  void invalidate_rect(int x, int y, int w, int h) override { parts.push_back({x, y, x + w, y + h}); }
  void client_size(int& w, int& h) const override { w = width, h = height; }
  void set_scroll_sizes(int w, int h) override { scroll_w = w, scroll_h = h; }
  void set_scroll_position(int x, int y) override { scroll_x = x, scroll_y = y; }
  void start_timer(int id, int ms) override { timers.push_back(id * 100000 + ms); }
  void stop_timer(int id) override { stopped.push_back(id); }
  int caret_blink_time() const override { return 530; }
  uint32_t tick() const override { return clock; }
  bool pointer_state(int& x, int& y, bool& left_down) const override {
    x = pointer_x, y = pointer_y, left_down = button_down;
    return true;
  }
  void run_drag() override { ++drags; }
  bool on_screen() const override { return shown; }

  int width = 1000, height = 700;
  bool shown = true;
  int invalidations = 0;
  std::vector<qv::Rect> parts;  // the parts of the window painted again
  int scroll_w = 0, scroll_h = 0, scroll_x = 0, scroll_y = 0;
  std::vector<int> timers, stopped;
  uint32_t clock = 0;
  int pointer_x = 0, pointer_y = 0;
  bool button_down = false;
  int drags = 0;
};

// The frame's routing: the document's commands, and a record of the
// commands sent to the program (which has a handler for each of them).
class Router : public qv::CommandTarget {
 public:
  bool update(int id, qv::CmdUI& ui) override;
  bool run(int id) override;
  CQuillvaneDoc* doc = nullptr;
  std::vector<int> sent;
};

class DocTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Keys: characters are typed; "<...>" names a key ("BS", "TAB", "RET",
  // "ESC", "LEFT", "RIGHT", "UP", "DOWN", "HOME", "END", "PGUP", "PGDN",
  // "DEL", "F5" or a letter), and "<C-x>", "<S-x>", "<A-x>", "<CS-x>" hold Ctrl, Shift, Alt or
  // Ctrl+Shift with the key x (a letter or a named key).
  void press(const std::string& script);
  // A new document, with its view, in place of the one there was.
  void new_document();
  std::string tree() const;

  qv::RecordingHost host;
  FakeWindow window;
  Router router;
  std::unique_ptr<CQuillvaneDoc> doc;
  std::unique_ptr<CQuillvaneView> view;
  std::string tmp;  // a fresh folder for files
};

}  // namespace dt
