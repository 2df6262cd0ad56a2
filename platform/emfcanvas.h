// A canvas that writes enhanced-metafile records: the metafile backend of
// the drawing code, with which equations are exported and copied as
// scalable pictures.
//
// The metafile starts with its header (bounds in device pixels, frame in
// hundredths of a millimetre, the reference device) and ends with EOF when
// it is finished. In between, every drawing call becomes its record, and
// the pen, brush, font, colours and modes in effect are written just before
// the first drawing call that needs them, so that selections made and taken
// back without drawing leave nothing in the file. Objects live in a handle
// table whose slots are reused; stock pens and brushes are selected by
// their stock numbers. Text is written as UTF-16 (EXTTEXTOUTW) with the
// advance of every character as measured, so that a reader places each
// glyph where the program did. Every record is a multiple of 4 bytes.
//
// Coordinates are logical; the map mode, the window and viewport extents
// and origins are recorded as they are set. Copies between canvases
// (BitBlt) are not recorded: the drawing code never copies into pictures.
#pragma once

#include "platform/canvas.h"
#include "platform/metafile.h"

#include <cstdint>
#include <vector>

namespace qv {

// The records of one metafile: the header first, then what is added, and
// EOF with the header's totals at the end.
class EmfRecordWriter {
 public:
  EmfRecordWriter(const MetafileRect& bounds, const MetafileRect& frame, const ReferenceDevice& device);
  // A record of 32-bit fields.
  void add(uint32_t type, const std::vector<uint32_t>& fields);
  // A record of raw bytes, padded with zeros to a multiple of 4.
  void add_bytes(uint32_t type, const uint8_t* data, size_t n);
  // A GDI comment: the data byte count, then the data.
  void add_comment(const uint8_t* data, size_t n);
  // The number of slots the handle table needs (index 0 included).
  void set_handle_count(uint32_t n) { handles_ = n; }
  size_t record_count() const { return records_; }
  // Appends EOF and fills in the header's size, record count and handles.
  std::vector<uint8_t> finish();

 private:
  std::vector<uint8_t> out_;
  uint32_t records_ = 0;
  uint32_t handles_ = 1;
};

class EmfCanvas : public Canvas {
 public:
  // A picture of w x h device pixels with the given frame (0.01 mm).
  EmfCanvas(int w, int h, const MetafileRect& frame, const ReferenceDevice& device = kReferenceDevice);

  int width() const override { return w_; }
  int height() const override { return h_; }

  // The mapping records of the device context.
  int SetMapMode(int mode);
  void SetWindowExt(int cx, int cy);
  void SetViewportExt(int cx, int cy);
  void SetViewportOrg(int x, int y);
  Point SetWindowOrg(int x, int y) override;

  bool MoveTo(int x, int y) override;
  bool LineTo(int x, int y) override;
  bool Polyline(const std::vector<Point>& pts) override;
  bool Polygon(const std::vector<Point>& pts) override;
  bool Rectangle(int l, int t, int r, int b) override;
  bool Ellipse(int l, int t, int r, int b) override;
  bool RoundRect(int l, int t, int r, int b, int corner_w, int corner_h) override;
  bool Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override;
  bool ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override;
  bool BeginPath() override;
  bool CloseFigure() override;
  bool EndPath() override;
  bool AbortPath() override;
  bool FillPath() override;
  bool StrokePath() override;
  bool StrokeAndFillPath() override;
  // A polygon of the rectangle under a null pen, so that a reader fills
  // exactly the pixels the rectangle covers.
  bool FillRect(const Rect& r, const Brush& brush) override;
  bool FillRgn(const Region& rgn, const Brush& brush) override;
  bool TextOut(int x, int y, const std::string& text) override;
  COLORREF SetPixel(int x, int y, COLORREF c) override;
  bool BitBlt(int x, int y, int w, int h, const Canvas* src, int sx, int sy, uint32_t rop) override;

  // A GDI comment record with the bytes.
  void Comment(const uint8_t* data, size_t n);
  // Ends the metafile (the canvas takes no more calls) and returns its
  // bytes.
  std::vector<uint8_t> Finish();

 private:
  // Writes the objects and modes a drawing call uses.
  void sync_pen();
  void sync_brush();
  void sync_font();
  void sync_modes(bool text);
  void sync_shape() {
    sync_modes(false);
    sync_pen();
    sync_brush();
  }
  uint32_t new_handle();
  void select_object(uint32_t handle, uint32_t& current);
  void add_points(uint32_t type, const std::vector<Point>& pts);
  void add_box(uint32_t type, int l, int t, int r, int b);
  void add_arc(uint32_t type, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  void widen_path(int l, int t, int r, int b);
  void add_bounds_path(uint32_t type);

  int w_, h_;
  ReferenceDevice device_;
  EmfRecordWriter out_;
  bool finished_ = false;
  // What the metafile has selected (handles: 0x80000000 | stock number for
  // stock objects).
  Pen meta_pen_;
  Brush meta_brush_;
  LogFont meta_font_;
  bool font_selected_ = false;
  uint32_t pen_handle_ = 0, brush_handle_ = 0, font_handle_ = 0;
  std::vector<bool> slots_;  // slot i + 1 in use
  COLORREF meta_text_color_ = 0, meta_bk_color_ = 0xFFFFFF;
  int meta_bk_mode_ = OPAQUE, meta_rop2_ = R2_COPYPEN, meta_arc_dir_ = AD_COUNTERCLOCKWISE,
      meta_fill_mode_ = ALTERNATE;
  // The logical area a path covers, for the bounds of its fill or stroke.
  bool in_path_ = false;
  MetafileRect path_box_{0, 0, -1, -1};
};

}  // namespace qv
