// Drawing objects selected for the length of one drawing step and put back
// afterwards: the text colour, a pen, a pen and brush pair, the background
// mode. Internal to layout/ and its element and symbol kinds.
#pragma once

#include "platform/canvas.h"

#include <cstdint>

namespace qv::draw {

struct text_color_scope {
  text_color_scope(qv::Canvas* dc, COLORREF c) : dc_(dc), old_(dc->SetTextColor(c)) {}
  ~text_color_scope() { dc_->SetTextColor(old_); }
  text_color_scope(const text_color_scope&) = delete;
  text_color_scope& operator=(const text_color_scope&) = delete;

 private:
  qv::Canvas* dc_;
  COLORREF old_;
};

struct pen_scope {
  pen_scope(qv::Canvas* dc, const qv::Pen& pen) : dc_(dc), old_(dc->SelectPen(pen)) {}
  ~pen_scope() { dc_->SelectPen(old_); }
  pen_scope(const pen_scope&) = delete;
  pen_scope& operator=(const pen_scope&) = delete;

 private:
  qv::Canvas* dc_;
  qv::Pen old_;
};

// A pen and a brush.
struct pen_brush_scope {
  pen_brush_scope(qv::Canvas* dc, const qv::Pen& pen, const qv::Brush& brush) : dc_(dc) {
    old_brush_ = dc->SelectBrush(brush);
    old_pen_ = dc->SelectPen(pen);
  }
  ~pen_brush_scope() {
    dc_->SelectBrush(old_brush_);
    dc_->SelectPen(old_pen_);
  }
  pen_brush_scope(const pen_brush_scope&) = delete;
  pen_brush_scope& operator=(const pen_brush_scope&) = delete;

 private:
  qv::Canvas* dc_;
  qv::Brush old_brush_;
  qv::Pen old_pen_;
};

// A solid pen `pen_width` wide and a solid brush, both of one colour.
struct solid_scope : pen_brush_scope {
  solid_scope(qv::Canvas* dc, COLORREF c, int32_t pen_width)
      : pen_brush_scope(dc, qv::Pen{qv::PS_SOLID, pen_width, c}, qv::Brush{qv::BS_SOLID, c}) {}
};

struct bk_mode_scope {
  bk_mode_scope(qv::Canvas* dc, int mode) : dc_(dc), old_(dc->SetBkMode(mode)) {}
  ~bk_mode_scope() { dc_->SetBkMode(old_); }
  bk_mode_scope(const bk_mode_scope&) = delete;
  bk_mode_scope& operator=(const bk_mode_scope&) = delete;

 private:
  qv::Canvas* dc_;
  int old_;
};

}  // namespace qv::draw
