/*
 * Turns drawing calls into the bytes of an enhanced metafile. A shape or text call compares the
 * pen, brush, font and modes chosen on the base canvas with a copy of what the metafile has
 * selected, writes records for the differences, and then its own record. Inside a path the shape
 * calls write geometry alone and widen a box, which the later fill or stroke record takes as its
 * bounds. EmfRecordWriter appends to one buffer and counts records; Finish adds the closing
 * record, fills in the header's totals and hands the buffer over.
 */
#include "platform/emfcanvas.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kHeaderSize = 108;  // the header with both extensions
// Set in the handle of a stock object. new_handle counts up from 1, so its numbers lack this bit,
// and 0 is left to mean no handle.
constexpr uint32_t kStock = 0x80000000;
// Stock object numbers.
constexpr uint32_t kStockWhiteBrush = 0, kStockBlackBrush = 4, kStockNullBrush = 5, kStockWhitePen = 6,
                   kStockBlackPen = 7, kStockNullPen = 8;
constexpr uint32_t kGraphicsModeCompatible = 1;
constexpr size_t kLogFontPanoseSize = 320;  // the font record as the system writes it

uint32_t u(int v) { return static_cast<uint32_t>(v); }

void put_rect(std::vector<uint8_t>& out, const MetafileRect& r) {
  put32(out, u(r.left));
  put32(out, u(r.top));
  put32(out, u(r.right));
  put32(out, u(r.bottom));
}

// The UTF-16 text of one character code the way the font library maps it:
// a byte of the code page, or a lead and trail byte.
std::u16string code_text(unsigned code) {
  if (is_unicode_char_code(code)) {
    const unsigned cp = unicode_of_char_code(static_cast<int32_t>(code));
    if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
    // A character beyond 0xFFFF becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
    // upper bits give 0xD83D and whose low ten bits give 0xDE00.
    return {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
  }
  if (code <= 0xFF && active_code_page() == 1252) return std::u16string(1, static_cast<char16_t>(Cp1252ToUnicode(code)));
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>((code >> 8) & 0xFF));
  bytes.push_back(static_cast<char>(code & 0xFF));
  std::u16string t = narrow_to_utf16(bytes);
  // At least one unit must come back: TextOut stores a code's advance with its first unit, and a
  // code without units would lose it and shift the text after it.
  if (t.empty()) t = u"?";
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

EmfRecordWriter::EmfRecordWriter(const MetafileRect& bounds, const MetafileRect& frame,
                                 const ReferenceDevice& d) {
  put32(out_, EMR_HEADER);
  put32(out_, kHeaderSize);
  put_rect(out_, bounds);
  put_rect(out_, frame);
  put32(out_, kEmfSignature);
  put32(out_, 0x10000);  // version
  put32(out_, 0);        // bytes: at the end
  put32(out_, 0);        // records: at the end
  put16(out_, 0);        // handles: at the end
  put16(out_, 0);
  put32(out_, 0);  // no description
  put32(out_, 0);
  put32(out_, 0);  // no palette
  put32(out_, u(d.horz_res));
  put32(out_, u(d.vert_res));
  put32(out_, u(d.horz_size));
  put32(out_, u(d.vert_size));
  put32(out_, 0);  // no pixel format
  put32(out_, 0);
  put32(out_, 0);  // no OpenGL records
  put32(out_, u(d.horz_size * 1000));
  put32(out_, u(d.vert_size * 1000));
  records_ = 1;
}

void EmfRecordWriter::add(uint32_t type, const std::vector<uint32_t>& fields) {
  put32(out_, type);
  // The size includes the type and size words themselves: two fields make a 16-byte record.
  put32(out_, static_cast<uint32_t>(8 + 4 * fields.size()));
  for (uint32_t f : fields) put32(out_, f);
  ++records_;
}

void EmfRecordWriter::add_bytes(uint32_t type, const uint8_t* data, size_t n) {
  const size_t padded = (n + 3) & ~size_t(3);
  put32(out_, type);
  put32(out_, static_cast<uint32_t>(8 + padded));
  if (n) out_.insert(out_.end(), data, data + n);
  out_.insert(out_.end(), padded - n, 0);
  ++records_;
}

void EmfRecordWriter::add_comment(const uint8_t* data, size_t n) {
  std::vector<uint8_t> body;
  body.reserve(n + 4);
  // The count leaves out the padding, so that a reader can tell data from filler: 5 bytes of data
  // give a count of 5 in a record of 20 bytes.
  put32(body, static_cast<uint32_t>(n));
  if (n) body.insert(body.end(), data, data + n);
  add_bytes(EMR_GDICOMMENT, body.data(), body.size());
}

std::vector<uint8_t> EmfRecordWriter::finish() {
  // Added before the totals are taken, so that the size and the record count include it.
  add(EMR_EOF, {0, 16, 20});  // no palette entries; offset of the (empty) palette; this record's size
  auto at = [&](size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  at(48, static_cast<uint32_t>(out_.size()));
  at(52, records_);
  out_[56] = static_cast<uint8_t>(handles_);
  out_[57] = static_cast<uint8_t>(handles_ >> 8);
  // The buffer moves out to the caller, so finish is the writer's last call.
  return std::move(out_);
}

// ---------------------------------------------------------------------------
// Canvas

EmfCanvas::EmfCanvas(int w, int h, const MetafileRect& frame, const ReferenceDevice& device)
    : w_(w), h_(h), device_(device), out_(MetafileRect{0, 0, std::max(0, w - 1), std::max(0, h - 1)}, frame, device) {
  // A new device context: the black pen, the white brush, the system font,
  // black text on an opaque white background.
  meta_pen_ = StockPen(BLACK_PEN);
  meta_brush_ = StockBrush(WHITE_BRUSH);
  // These handles agree with the copies above, so drawing with the default pen or brush writes no
  // object record, and their stock bit keeps select_object from deleting them.
  pen_handle_ = kStock | kStockBlackPen;
  brush_handle_ = kStock | kStockWhiteBrush;
}

int EmfCanvas::SetMapMode(int mode) {
  out_.add(EMR_SETMAPMODE, {u(mode)});
  return MM_TEXT;
}

void EmfCanvas::SetWindowExt(int cx, int cy) { out_.add(EMR_SETWINDOWEXTEX, {u(cx), u(cy)}); }
void EmfCanvas::SetViewportExt(int cx, int cy) { out_.add(EMR_SETVIEWPORTEXTEX, {u(cx), u(cy)}); }
void EmfCanvas::SetViewportOrg(int x, int y) { out_.add(EMR_SETVIEWPORTORGEX, {u(x), u(y)}); }

Point EmfCanvas::SetWindowOrg(int x, int y) {
  const Point old = Canvas::SetWindowOrg(x, y);
  if (old.x != x || old.y != y) out_.add(EMR_SETWINDOWORGEX, {u(x), u(y)});
  return old;
}

// Takes the lowest free slot and grows the table only when there is none. A new object is created
// while the one it replaces is still selected, so a series of custom pens alone uses handles 1, 2,
// 1, 2 in turn. The table never shrinks, so the header's count covers the most slots in use at
// once.
uint32_t EmfCanvas::new_handle() {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i]) {
      slots_[i] = true;
      return static_cast<uint32_t>(i + 1);
    }
  slots_.push_back(true);
  out_.set_handle_count(static_cast<uint32_t>(slots_.size() + 1));
  return static_cast<uint32_t>(slots_.size());
}

// Selects `handle` and deletes the object it replaces when that was one of
// ours.
void EmfCanvas::select_object(uint32_t handle, uint32_t& current) {
  // The new object is selected first, because GDI does not delete an object that is still
  // selected.
  out_.add(EMR_SELECTOBJECT, {handle});
  // No handle (0, the font before the first text) and stock objects have nothing to delete.
  // Another handle frees its slot, at index handle - 1, for new_handle.
  if (current && !(current & kStock)) {
    out_.add(EMR_DELETEOBJECT, {current});
    slots_[current - 1] = false;
  }
  current = handle;
}

// Brings the metafile's pen up to the canvas's. A null, black or white pen is selected by its
// stock number, another is created in a slot first; select_object then drops the old one.
// sync_brush takes the same steps.
void EmfCanvas::sync_pen() {
  if (pen_ == meta_pen_) return;
  meta_pen_ = pen_;
  uint32_t handle;
  if (pen_.style == PS_NULL) {
    handle = kStock | kStockNullPen;
  } else if (pen_ == StockPen(BLACK_PEN)) {
    handle = kStock | kStockBlackPen;
  } else if (pen_ == StockPen(WHITE_PEN)) {
    handle = kStock | kStockWhitePen;
  } else {
    handle = new_handle();
    // LOGPEN: style, width as a point (x used), colour.
    out_.add(EMR_CREATEPEN, {handle, u(pen_.style), u(std::max(0, pen_.width)), 0, pen_.color & 0xFFFFFF});
  }
  select_object(handle, pen_handle_);
}

void EmfCanvas::sync_brush() {
  if (brush_ == meta_brush_) return;
  meta_brush_ = brush_;
  uint32_t handle;
  if (brush_.style == BS_NULL) {
    handle = kStock | kStockNullBrush;
  } else if (brush_ == StockBrush(WHITE_BRUSH)) {
    handle = kStock | kStockWhiteBrush;
  } else if (brush_ == StockBrush(BLACK_BRUSH)) {
    handle = kStock | kStockBlackBrush;
  } else {
    handle = new_handle();
    // LOGBRUSH32: style, colour, hatch.
    out_.add(EMR_CREATEBRUSHINDIRECT, {handle, u(brush_.style), brush_.color & 0xFFFFFF, 0});
  }
  select_object(handle, brush_handle_);
}

void EmfCanvas::sync_font() {
  // Comparing the fonts is not enough: before the first text the copy may equal the canvas's font
  // although the metafile has selected none.
  if (font_selected_ && font_ == meta_font_) return;
  meta_font_ = font_;
  font_selected_ = true;
  const uint32_t handle = new_handle();
  std::vector<uint8_t> rec;
  put32(rec, handle);
  // LOGFONTW, then the rest of the record the system writes, zeroed.
  put32(rec, u(font_.height));
  put32(rec, u(font_.width));
  put32(rec, 0);  // escapement
  put32(rec, 0);  // orientation
  put32(rec, u(font_.weight));
  rec.push_back(font_.italic ? 1 : 0);
  rec.push_back(0);  // underline
  rec.push_back(0);  // strike-out
  rec.push_back(static_cast<uint8_t>(font_.charset));
  rec.push_back(0);  // output precision
  rec.push_back(0);  // clip precision
  rec.push_back(static_cast<uint8_t>(font_.quality));
  rec.push_back(static_cast<uint8_t>(font_.pitch_and_family));
  std::u16string face = narrow_to_utf16(font_.face);
  // Cuts or pads the name to 31 units; with the zero after it the name fills the 32 units of the
  // LOGFONTW field.
  face.resize(31);
  for (char16_t c : face) put16(rec, c);
  put16(rec, 0);
  // The 4 bytes are the handle in front of the font record, which makes 324 bytes here and 332
  // with the record's type and size.
  rec.resize(4 + kLogFontPanoseSize, 0);
  out_.add_bytes(EMR_EXTCREATEFONTINDIRECTW, rec.data(), rec.size());
  select_object(handle, font_handle_);
}

// Writes the modes that differ, updating each copy inside the same expression. A text colour
// changed before a shape is held back until text is drawn, so shapes don't bring in a record they
// don't use.
void EmfCanvas::sync_modes(bool text) {
  if (rop2_ != meta_rop2_) out_.add(EMR_SETROP2, {u(meta_rop2_ = rop2_)});
  if (fill_mode_ != meta_fill_mode_) out_.add(EMR_SETPOLYFILLMODE, {u(meta_fill_mode_ = fill_mode_)});
  if (arc_dir_ != meta_arc_dir_) out_.add(EMR_SETARCDIRECTION, {u(meta_arc_dir_ = arc_dir_)});
  if (bk_mode_ != meta_bk_mode_) out_.add(EMR_SETBKMODE, {u(meta_bk_mode_ = bk_mode_)});
  if (bk_color_ != meta_bk_color_) out_.add(EMR_SETBKCOLOR, {(meta_bk_color_ = bk_color_) & 0xFFFFFF});
  if (text && text_color_ != meta_text_color_) out_.add(EMR_SETTEXTCOLOR, {(meta_text_color_ = text_color_) & 0xFFFFFF});
}

void EmfCanvas::widen_path(int l, int t, int r, int b) {
  if (!in_path_) return;
  // A right edge below the left one marks the box as empty. The first point then replaces it; a
  // union would pull in the origin, so that a path starting at (50, 40) would begin its bounds at
  // (0, 0).
  if (path_box_.right < path_box_.left) {
    path_box_ = {l, t, r, b};
    return;
  }
  path_box_.left = std::min(path_box_.left, l);
  path_box_.top = std::min(path_box_.top, t);
  path_box_.right = std::max(path_box_.right, r);
  path_box_.bottom = std::max(path_box_.bottom, b);
}

bool EmfCanvas::MoveTo(int x, int y) {
  if (finished_) return false;
  out_.add(EMR_MOVETOEX, {u(x), u(y)});
  widen_path(x, y, x, y);
  pos_ = {x, y};
  return true;
}

bool EmfCanvas::LineTo(int x, int y) {
  if (finished_) return false;
  // Inside a path a line is only geometry; StrokePath writes the pen when the path is drawn.
  if (!in_path_) sync_modes(false), sync_pen();
  out_.add(EMR_LINETO, {u(x), u(y)});
  widen_path(x, y, x, y);
  pos_ = {x, y};
  return true;
}

void EmfCanvas::add_points(uint32_t type, const std::vector<Point>& pts) {
  // The list may not be empty: Polyline and Polygon turn away fewer than two points, and FillRect
  // passes four.
  MetafileRect box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Point& p : pts) {
    box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
  }
  std::vector<uint32_t> f{u(box.left), u(box.top), u(box.right), u(box.bottom), static_cast<uint32_t>(pts.size())};
  for (const Point& p : pts) f.push_back(u(p.x)), f.push_back(u(p.y));
  out_.add(type, f);
  widen_path(box.left, box.top, box.right, box.bottom);
}

bool EmfCanvas::Polyline(const std::vector<Point>& pts) {
  if (finished_ || pts.size() < 2) return false;
  if (!in_path_) sync_modes(false), sync_pen();
  add_points(EMR_POLYLINE, pts);
  return true;
}

bool EmfCanvas::Polygon(const std::vector<Point>& pts) {
  if (finished_ || pts.size() < 2) return false;
  if (!in_path_) sync_shape();
  add_points(EMR_POLYGON, pts);
  return true;
}

void EmfCanvas::add_box(uint32_t type, int l, int t, int r, int b) {
  out_.add(type, {u(l), u(t), u(r), u(b)});
  // The record keeps the corners as given, but the path box needs them in order: l = 30 and r = 10
  // widen it from 10 to 30.
  widen_path(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

bool EmfCanvas::Rectangle(int l, int t, int r, int b) {
  if (finished_) return false;
  if (!in_path_) sync_shape();
  add_box(EMR_RECTANGLE, l, t, r, b);
  return true;
}

bool EmfCanvas::Ellipse(int l, int t, int r, int b) {
  if (finished_) return false;
  if (!in_path_) sync_shape();
  add_box(EMR_ELLIPSE, l, t, r, b);
  return true;
}

bool EmfCanvas::RoundRect(int l, int t, int r, int b, int cw, int ch) {
  if (finished_) return false;
  if (!in_path_) sync_shape();
  out_.add(EMR_ROUNDRECT, {u(l), u(t), u(r), u(b), u(cw), u(ch)});
  widen_path(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
  return true;
}

void EmfCanvas::add_arc(uint32_t type, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!in_path_) sync_modes(false), sync_pen();
  out_.add(type, {u(l), u(t), u(r), u(b), u(xs), u(ys), u(xe), u(ye)});
  widen_path(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

bool EmfCanvas::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (finished_) return false;
  add_arc(EMR_ARC, l, t, r, b, xs, ys, xe, ye);
  return true;
}

bool EmfCanvas::ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (finished_) return false;
  add_arc(EMR_ARCTO, l, t, r, b, xs, ys, xe, ye);
  return true;
}

bool EmfCanvas::BeginPath() {
  if (finished_) return false;
  out_.add(EMR_BEGINPATH, {});
  in_path_ = true;
  // Empties the box, so that bounds left from an earlier path don't count.
  path_box_ = {0, 0, -1, -1};
  return true;
}

bool EmfCanvas::CloseFigure() {
  if (finished_ || !in_path_) return false;
  out_.add(EMR_CLOSEFIGURE, {});
  return true;
}

bool EmfCanvas::EndPath() {
  if (finished_ || !in_path_) return false;
  out_.add(EMR_ENDPATH, {});
  in_path_ = false;
  return true;
}

bool EmfCanvas::AbortPath() {
  if (finished_) return false;
  out_.add(EMR_ABORTPATH, {});
  in_path_ = false;
  return true;
}

// Writes the record that uses up the path, then empties the box, since GDI discards a path once it
// is filled or stroked. Doing both to one path takes StrokeAndFillPath.
void EmfCanvas::add_bounds_path(uint32_t type) {
  out_.add(type, {u(path_box_.left), u(path_box_.top), u(path_box_.right), u(path_box_.bottom)});
  path_box_ = {0, 0, -1, -1};
}

bool EmfCanvas::FillPath() {
  if (finished_ || in_path_) return false;
  sync_modes(false);
  sync_brush();
  add_bounds_path(EMR_FILLPATH);
  return true;
}

bool EmfCanvas::StrokePath() {
  if (finished_ || in_path_) return false;
  sync_modes(false);
  sync_pen();
  add_bounds_path(EMR_STROKEPATH);
  return true;
}

bool EmfCanvas::StrokeAndFillPath() {
  if (finished_ || in_path_) return false;
  sync_shape();
  add_bounds_path(EMR_STROKEANDFILLPATH);
  return true;
}

bool EmfCanvas::FillRect(const Rect& r, const Brush& brush) {
  if (finished_ || in_path_) return false;
  if (r.right <= r.left || r.bottom <= r.top) return true;
  const Pen old_pen = SelectPen(StockPen(NULL_PEN));
  const Brush old_brush = SelectBrush(brush);
  sync_shape();
  add_points(EMR_POLYGON, {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
  // Puts back the canvas's own choice without writing a record. The metafile keeps the null pen
  // and this brush, so a run of fills with one brush selects them once.
  SelectPen(old_pen);
  SelectBrush(old_brush);
  return true;
}

bool EmfCanvas::FillRgn(const Region& rgn, const Brush& brush) {
  if (finished_ || in_path_) return false;
  for (const Rect& r : rgn.rects()) FillRect(r, brush);
  return true;
}

bool EmfCanvas::TextOut(int x, int y, const std::string& text) {
  if (finished_ || in_path_) return false;
  sync_modes(true);
  sync_font();
  const std::vector<unsigned> codes = SplitTextCodes(text);
  TextMetrics tm;
  const bool measured = GetTextMetrics(tm);
  std::u16string chars;
  std::vector<uint32_t> dx;
  int total = 0;
  for (unsigned code : codes) {
    GlyphMetrics gm;
    // A glyph that can't be measured takes the font's average width, or 0 without metrics.
    const int adv = GetGlyphMetrics(code, gm) ? gm.cell_inc_x : (measured ? tm.ave_char_width : 0);
    const std::u16string t = code_text(code);
    chars += t;
    // The advance goes with the character's first unit; the others (a
    // surrogate's second half) add nothing.
    for (size_t i = 0; i < t.size(); ++i) dx.push_back(i == 0 ? u(adv) : 0);
    total += adv;
  }
  // The record: bounds, graphics mode and scales, then the text object
  // (reference point, count, string offset, options, clip rectangle, advance
  // offset), the string padded to 4 bytes and the advances.
  const uint32_t string_offset = 76;
  // Offsets count from the start of the record: 8 bytes of type and size and 68 of fixed fields
  // come to 76. Three characters take 6 bytes, padded to 8, so the advances start at 84.
  const uint32_t string_bytes = static_cast<uint32_t>((chars.size() * 2 + 3) & ~size_t(3));
  const uint32_t dx_offset = string_offset + string_bytes;
  std::vector<uint8_t> rec;
  put32(rec, u(x));
  put32(rec, u(y));
  // Right and bottom are inclusive: text at x = 10 with a total of 30 ends at 39.
  put32(rec, u(x + std::max(0, total - 1)));
  put32(rec, u(y + std::max(0, (measured ? tm.height : 0) - 1)));
  put32(rec, kGraphicsModeCompatible);
  // The scales from device pixels to 0.01 mm.
  const float ex = 100.0f * static_cast<float>(device_.horz_size) / static_cast<float>(device_.horz_res);
  const float ey = 100.0f * static_cast<float>(device_.vert_size) / static_cast<float>(device_.vert_res);
  uint32_t bits;
  std::memcpy(&bits, &ex, 4);
  put32(rec, bits);
  std::memcpy(&bits, &ey, 4);
  put32(rec, bits);
  put32(rec, u(x));
  put32(rec, u(y));
  put32(rec, static_cast<uint32_t>(chars.size()));
  put32(rec, string_offset);
  put32(rec, 0);  // options
  put32(rec, 0);  // clip rectangle: none
  put32(rec, 0);
  put32(rec, u(-1));
  put32(rec, u(-1));
  put32(rec, dx_offset);
  for (char16_t c : chars) put16(rec, c);
  // rec lacks the type and size that add_bytes puts in front, so a position in it is 8 less than
  // the offset in the record: 84 becomes 76.
  rec.resize(dx_offset - 8, 0);
  for (uint32_t d : dx) put32(rec, d);
  out_.add_bytes(EMR_EXTTEXTOUTW, rec.data(), rec.size());
  pos_ = {x, y};
  return true;
}

COLORREF EmfCanvas::SetPixel(int x, int y, COLORREF c) {
  // No drawn pixel returns this value, since the result below has its top byte clear.
  if (finished_) return 0xFFFFFFFF;
  sync_modes(false);
  out_.add(EMR_SETPIXELV, {u(x), u(y), c & 0xFFFFFF});
  return c & 0xFFFFFF;
}

bool EmfCanvas::BitBlt(int, int, int, int, const Canvas*, int, int, uint32_t) { return false; }

void EmfCanvas::Comment(const uint8_t* data, size_t n) {
  if (!finished_) out_.add_comment(data, n);
}

std::vector<uint8_t> EmfCanvas::Finish() {
  finished_ = true;
  return out_.finish();
}

}  // namespace qv
