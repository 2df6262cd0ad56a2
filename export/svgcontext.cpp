#include "export/svgcontext.h"

#include "core/ceqn.h"
#include "core/colors.h"
#include "core/myfont.h"
#include "core/styles.h"
#include "export/numtext.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "platform/uihelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

constexpr double kPointsPerUnit = 0.03125;
// Elements of the root written out at once while spilling (each glyph's
// takes about half a kilobyte in the document), and the size of the pieces
// their text is gathered in.
constexpr int kSpillBatch = 512;
constexpr size_t kSpillPiece = size_t{1} << 20;

}  // namespace

csvg_writer::csvg_writer(ceqn* doc) : doc_(doc) {}

namespace {

// Decimals of a coordinate in points: every layout length exactly.
constexpr int kDecimals = 5;
// Significant digits of a scale.
constexpr int kScaleDigits = 6;

// "%.Nf" of the value without trailing zeros and point, and without the
// sign of a value that rounds to zero; "0" for what is no number.
std::string trimmed_fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  std::string s;
  qv::vec::append_fixed(s, value, decimals);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

std::string csvg_writer::SvgNumberText(double value) { return trimmed_fixed(value, kDecimals); }

std::string csvg_writer::SvgScaleText(double scale, double* stated) {
  int decimals = kScaleDigits - 1;
  if (std::isfinite(scale) && scale != 0) {
    // The digits after the point that leave six significant ones.
    decimals -= static_cast<int>(std::floor(std::log10(std::fabs(scale))));
    decimals = std::clamp(decimals, 0, 20);
  }
  std::string s = trimmed_fixed(scale, decimals);
  if (stated) *stated = qv::parse_double(s.c_str());
  return s;
}

std::string csvg_writer::SvgScaledNumberText(double value, double scale) {
  // The viewer multiplies the text by the scale, and its rounding with it.
  const double magnitude = std::fabs(scale);
  int more = 0;
  if (std::isfinite(magnitude) && magnitude > 1) more = static_cast<int>(std::ceil(std::log10(magnitude)));
  return trimmed_fixed(value, std::min(kDecimals + more, 15));
}

std::string csvg_writer::SvgColorText(int32_t color_id) const {
  color_unit_t c{};
  if (doc_) doc_->find_color(color_id, &c);
  int r = 0, g = 0, b = 0;
  color_to_rgb(c, &r, &g, &b);
  if (qv::app_settings().s_color_in_gray) {
    const COLORREF grey = GrayOfColor(RGB(r, g, b));
    r = GetRValue(grey), g = GetGValue(grey), b = GetBValue(grey);
  }
  return qv::format("#%02x%02x%02x", r & 0xFF, g & 0xFF, b & 0xFF);
}

std::string csvg_writer::NextSvgClipId() { return qv::format("clip%d", clip_counter_++); }

std::string csvg_writer::FixSvgCharRefs(const std::string& text) {
  std::string out = text;
  FixSvgCharRefsInPlace(out);
  return out;
}

void csvg_writer::FixSvgCharRefsInPlace(std::string& text) {
  static constexpr std::string_view kFrom = "&amp;##", kTo = "&#";
  size_t at = text.find(kFrom);
  if (at == std::string::npos) return;
  // Each reference shortens the text: what follows moves down as it is read.
  char* const p = text.data();
  size_t write = at;
  for (size_t read = at; read < text.size();) {
    if (text.compare(read, kFrom.size(), kFrom) == 0) {
      std::memcpy(p + write, kTo.data(), kTo.size());
      write += kTo.size();
      read += kFrom.size();
      continue;
    }
    const size_t next = std::min(text.find(kFrom, read), text.size());
    std::memmove(p + write, p + read, next - read);
    write += next - read;
    read = next;
  }
  text.resize(write);
}

CMlXMLElement csvg_writer::AppendElement(CMlXMLDocument& xml, CMlXMLElement& parent, const char* name) {
  // The root's elements before this one are finished: a full batch goes.
  if (spill_.xml == &xml && parent.GetData() == spill_.root.GetData() && ++spill_.gathered > kSpillBatch) Spill();
  CMlXMLElement e = xml.CreateElement(name);
  parent.AppendChild(e);
  return e;
}

void csvg_writer::StartSpilling(CMlXMLDocument& xml, CMlXMLElement& root, bool pretty) {
  spill_ = Spilling{};
  spill_.xml = &xml;
  spill_.root = root;
  spill_.pretty = pretty;
  xml.MarkSpill();
}

void csvg_writer::Spill() {
  spill_.gathered = 1;
  if (spill_.failed || !spill_.xml->SpillChildren(spill_.root, spill_.pretty, &spill_.batch)) {
    spill_.failed = true;
    return;
  }
  if (spill_.batch.empty()) return;
  // Into pieces of a megabyte or so, each filled before the next is made:
  // the text is held once, in room that never grows by copies.
  std::vector<std::string>& pieces = spill_.pieces;
  if (pieces.empty() || pieces.back().capacity() - pieces.back().size() < spill_.batch.size()) {
    pieces.emplace_back();
    pieces.back().reserve(std::max(kSpillPiece, spill_.batch.size()));
  }
  pieces.back() += spill_.batch;
}

bool csvg_writer::StopSpilling(std::vector<std::string>* pieces) {
  pieces->clear();
  if (!spill_.xml) return true;
  Spill();
  const bool ok = !spill_.failed;
  if (ok) pieces->swap(spill_.pieces);
  spill_ = Spilling{};
  return ok;
}

std::string csvg_writer::FontKey(const std::string& face, int32_t bits) {
  std::string key = face;
  if (bits & kBitsBold) key += "-bold";
  if (bits & kBitsItalic) key += "-italic";
  return key;
}

void csvg_writer::AddGlyphUsage(const std::string& key, uint32_t code) {
  auto it = std::find_if(usage_.begin(), usage_.end(), [&](const GlyphUsage& u) { return u.key == key; });
  if (it == usage_.end()) {
    usage_.push_back({key, {code}});
    return;
  }
  if (std::find(it->codes.begin(), it->codes.end(), code) == it->codes.end()) it->codes.push_back(code);
}

void csvg_writer::WriteSvgGlyphText(CMlXMLDocument& xml, CMlXMLElement& parent, double x, double y, uint32_t code,
                                    const std::string& face, float size, int32_t bits, int32_t color_id, double sx,
                                    double sy) {
  bool scaled = (sx != 1 || sy != 1) && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy);
  // The position is divided by the scales the text states (a scale too
  // small for its digits draws nothing: the glyph stays unscaled).
  std::string scale_x, scale_y;
  if (scaled) {
    scale_x = SvgScaleText(sx, &sx);
    scale_y = SvgScaleText(sy, &sy);
    scaled = sx != 0 && sy != 0;
  }
  CMlXMLElement e = AppendElement(xml, parent, "text");
  // A glyph is written for every character: its attributes take their room
  // at once.
  e.ReserveAttributes(5 + ((bits & kBitsBold) != 0) + ((bits & kBitsItalic) != 0) + scaled);
  e.SetAttribute("font-size", SvgNumberText(size));
  e.SetAttribute("font-family", face);
  e.SetAttribute("x", scaled ? SvgScaledNumberText(x / sx, sx) : SvgNumberText(x));
  e.SetAttribute("y", scaled ? SvgScaledNumberText(y / sy, sy) : SvgNumberText(y));
  if (bits & kBitsBold) e.SetAttribute("font-weight", "bold");
  if (bits & kBitsItalic) e.SetAttribute("font-style", "italic");
  e.SetAttribute("fill", SvgColorText(color_id));
  if (scaled) e.SetAttribute("transform", "scale(" + scale_x + " " + scale_y + ")");
  std::string content;
  // A code the code page leaves undefined, or a surrogate, has no character
  // XML could carry: the element stays empty, as the screen shows nothing.
  if (code >= 128) {
    const unsigned u = qv::is_unicode_char_code(code) ? qv::unicode_of_char_code(static_cast<int32_t>(code))
                                                      : Cp1252ToUnicode(code);
    if (u != 0 && (u < 0xD800 || u >= 0xE000) && u != 0xFFFE && u != 0xFFFF) content = qv::format("&##%u;", u);
  } else if (code >= 32) {
    content.push_back(static_cast<char>(code));
  }
  if (!content.empty()) e.AppendChild(xml.CreateTextNode(content));
  AddGlyphUsage(FontKey(face, bits), code);
}

void csvg_writer::WriteSvgGlyphTextAt(CMlXMLDocument& xml, CMlXMLElement& parent, int32_t x, int32_t y,
                                      uint32_t code, const std::string& face, float size, int32_t color_id) {
  WriteSvgGlyphText(xml, parent, x * kPointsPerUnit, y * kPointsPerUnit, code, face, size, 0, color_id);
}

void csvg_writer::WriteSvgStretchedGlyph(CMlXMLDocument& xml, CMlXMLElement& parent, const myrect& rect,
                                         const std::string& face, int32_t bits, float size, uint8_t byte,
                                         int32_t color_id) {
  mychar g;
  g.face = face.c_str();
  g.style = bits;
  if (size > 0) g.size = size;
  g.code = byte;
  g.measure(3200);
  const double rh = std::max(1, rect.height());
  const double rw = std::max(1, rect.width());
  const double gh = std::max(1, g.box.bottom - g.box.top);
  const double gw = std::max(1, g.box.right - g.box.left);
  const double k = rw / (rh / gh * gw);
  // The fitted position, in points.
  const double x = (rect.left - g.left_bearing * k) * kPointsPerUnit;
  const double y = (g.box.top * rh / gh + rect.bottom + 1) * kPointsPerUnit;
  double sx = 1, sy = 1;
  const std::string scale_x = SvgScaleText(rw / gw, &sx), scale_y = SvgScaleText(rh / gh, &sy);
  CMlXMLElement e = AppendElement(xml, parent, "text");
  e.SetAttribute("font-size", SvgNumberText(size));
  e.SetAttribute("font-family", face);
  // The position is the fitted one divided by the scales; the scales make
  // the glyph fill the rectangle.
  e.SetAttribute("x", SvgScaledNumberText(sx != 0 ? x / sx : x, sx));
  e.SetAttribute("y", SvgScaledNumberText(sy != 0 ? y / sy : y, sy));
  if (bits & kBitsBold) e.SetAttribute("font-weight", "bold");
  if (bits & kBitsItalic) e.SetAttribute("font-style", "italic");
  e.SetAttribute("fill", SvgColorText(color_id));
  e.SetAttribute("transform", "scale(" + scale_x + " " + scale_y + ")");
  if (byte >= 32) e.AppendChild(xml.CreateTextNode(std::string(1, static_cast<char>(byte))));
  AddGlyphUsage(FontKey(face, bits), byte);
}
