#include "export/svgcontext.h"

#include "core/ceqn.h"
#include "core/colors.h"
#include "core/myfont.h"
#include "core/styles.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "platform/uihelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

constexpr float kPointsPerUnit = 0.03125f;

}  // namespace

csvg_writer::csvg_writer(ceqn* doc) : doc_(doc) {}

std::string csvg_writer::SvgNumberText(float value) { return qv::format("%g", static_cast<double>(value)); }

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
  CMlXMLElement e = xml.CreateElement(name);
  parent.AppendChild(e);
  return e;
}

std::string csvg_writer::FontKey(const std::string& face, int32_t bits) {
  std::string key = face;
  if (bits & kBitsBold) key += "-bold";
  if (bits & kBitsItalic) key += "-italic";
  return key;
}

void csvg_writer::AddGlyphUsage(const std::string& key, uint16_t code) {
  auto it = std::find_if(usage_.begin(), usage_.end(), [&](const GlyphUsage& u) { return u.key == key; });
  if (it == usage_.end()) {
    usage_.push_back({key, {code}});
    return;
  }
  if (std::find(it->codes.begin(), it->codes.end(), code) == it->codes.end()) it->codes.push_back(code);
}

void csvg_writer::WriteSvgGlyphText(CMlXMLDocument& xml, CMlXMLElement& parent, float x, float y, uint16_t code,
                                    const std::string& face, float size, int32_t bits, int32_t color_id, double sx,
                                    double sy) {
  const bool scaled = (sx != 1 || sy != 1) && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy);
  CMlXMLElement e = AppendElement(xml, parent, "text");
  // A glyph is written for every character: its attributes take their room
  // at once.
  e.ReserveAttributes(5 + ((bits & kBitsBold) != 0) + ((bits & kBitsItalic) != 0) + scaled);
  e.SetAttribute("font-size", SvgNumberText(size));
  e.SetAttribute("font-family", face);
  e.SetAttribute("x", SvgNumberText(scaled ? static_cast<float>(x / sx) : x));
  e.SetAttribute("y", SvgNumberText(scaled ? static_cast<float>(y / sy) : y));
  if (bits & kBitsBold) e.SetAttribute("font-weight", "bold");
  if (bits & kBitsItalic) e.SetAttribute("font-style", "italic");
  e.SetAttribute("fill", SvgColorText(color_id));
  if (scaled)
    e.SetAttribute("transform", "scale(" + SvgNumberText(static_cast<float>(sx)) + " " +
                                    SvgNumberText(static_cast<float>(sy)) + ")");
  std::string content;
  // A code the code page leaves undefined, or a surrogate, has no character
  // XML could carry: the element stays empty, as the screen shows nothing.
  if (code >= 128) {
    const unsigned u = Cp1252ToUnicode(code);
    if (u != 0 && (u < 0xD800 || u >= 0xE000) && u != 0xFFFE && u != 0xFFFF) content = qv::format("&##%u;", u);
  } else if (code >= 32) {
    content.push_back(static_cast<char>(code));
  }
  if (!content.empty()) e.AppendChild(xml.CreateTextNode(content));
  AddGlyphUsage(FontKey(face, bits), code);
}

void csvg_writer::WriteSvgGlyphTextAt(CMlXMLDocument& xml, CMlXMLElement& parent, int32_t x, int32_t y,
                                      uint16_t code, const std::string& face, float size, int32_t color_id) {
  WriteSvgGlyphText(xml, parent, static_cast<float>(x) * kPointsPerUnit, static_cast<float>(y) * kPointsPerUnit,
                    code, face, size, 0, color_id);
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
  const float rh = static_cast<float>(std::max(1, rect.height()));
  const float rw = static_cast<float>(std::max(1, rect.width()));
  const float gh = static_cast<float>(std::max(1, g.box.bottom - g.box.top));
  const float gw = static_cast<float>(std::max(1, g.box.right - g.box.left));
  const float k = rw / (rh / gh * gw);
  const float x = (rect.left - g.left_bearing * k) * kPointsPerUnit * gw / rw;
  const float y = (g.box.top * rh / gh + rect.bottom + 1) * kPointsPerUnit * gh / rh;
  CMlXMLElement e = AppendElement(xml, parent, "text");
  e.SetAttribute("font-size", SvgNumberText(size));
  e.SetAttribute("font-family", face);
  e.SetAttribute("x", SvgNumberText(x));
  e.SetAttribute("y", SvgNumberText(y));
  if (bits & kBitsBold) e.SetAttribute("font-weight", "bold");
  if (bits & kBitsItalic) e.SetAttribute("font-style", "italic");
  e.SetAttribute("fill", SvgColorText(color_id));
  // The position is the fitted one divided by the scales; the scales make
  // the glyph fill the rectangle.
  e.SetAttribute("transform", "scale(" + SvgNumberText(rw / gw) + " " + SvgNumberText(rh / gh) + ")");
  if (byte >= 32) e.AppendChild(xml.CreateTextNode(std::string(1, static_cast<char>(byte))));
  AddGlyphUsage(FontKey(face, bits), byte);
}
