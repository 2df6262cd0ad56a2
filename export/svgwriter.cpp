/*
 * Turns one laid-out equation into the text of an SVG document. WriteSvgEquation lays the equation
 * out as draw items, and WriteSvgDocument sizes the picture, has the items walked by SvgEmitter
 * and joins the pieces into the final text. SvgEmitter passes each run of items to a helper that
 * appends elements to the root. Drawing must come before the used glyphs are embedded, since the
 * helpers tell the shared csvg_writer what they use. Layout units become points on the way out, 32
 * to a point.
 */
#include "export/svg.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/cunit.h"
#include "core/kind_ids.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "export/drawwalk.h"
#include "export/eps.h"
#include "export/psnames.h"
#include "export/shapes.h"
#include "layout/elements.h"
#include "layout/layoututil.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/impexp.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Percent of natural size, used when the profile has no ExportRate; 200 doubles the printed width
// and height.
constexpr int kDefaultExportRate = 200;
// One thirty-second of a point. SvgFrameOf divides by 32 directly, so the two must change together
// or the drawing leaves its frame.
constexpr double kPointsPerUnit = 0.03125;
// The symbol whose font slot draws wide symbols.
constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr const char* kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr const char* kDataComment = "QVFDATA";

std::string num(double v) { return csvg_writer::SvgNumberText(v); }


// The result is in points, which is why SvgFrameOf applies it after dividing its box by 32.
double margin(ceqn* doc, int32_t index) { return doc->get_spacing(index).convert(kUnitPoint, 100); }

// The pen position of a node's glyph in its item (layout units).
int32_t char_x(const epsf_t* it) {
  return qv::lay::clamp_length(int64_t(it->node->extent.left) + it->rect.left - it->node->glyph->left_bearing);
}
int32_t char_y(const epsf_t* it) {
  return qv::lay::clamp_length(int64_t(it->node->extent.bottom) + it->rect.top + it->node->glyph->box.top + 1);
}

// A null font name becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string face_of(ceqn* doc, const ceq* n) {
  const char* f = doc->get_font_name(n);
  return f ? f : "";
}

// x and y arrive in layout units and are scaled here, so callers must not scale them first. Font,
// size, style and colour come from the node.
void glyph_at(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, const ceq* n, double x, double y,
              uint32_t code) {
  ceqn* doc = w.document();
  w.WriteSvgGlyphText(xml, parent, x * kPointsPerUnit, y * kPointsPerUnit, code, face_of(doc, n), doc->get_font_size(n), doc->get_style_bits(n),
                      n->color);
}

void draw_text_chars(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, epsf_t* first) {
  // A run is a linked list that ends at a null item or at the first item without a node; the other
  // helpers stop the same way.
  for (epsf_t* it = first; it && it->node; it = it->next)
    glyph_at(w, xml, parent, it->node, char_x(it), char_y(it), static_cast<uint32_t>(it->node->code));
}

// Differs from draw_text_chars only in the code: the node's own code is mapped to a glyph code
// first.
void draw_symbol_chars(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, epsf_t* first) {
  ceqn* doc = w.document();
  for (epsf_t* it = first; it && it->node; it = it->next)
    glyph_at(w, xml, parent, it->node, char_x(it), char_y(it),
             static_cast<uint32_t>(celem_char::glyph_code(doc, it->node)));
}

// A double-byte character: its two bytes read through the program code
// page, written as character references (the serialiser would otherwise
// carry the bytes as they stand), in the node's colour.
void draw_double_byte_chars(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, epsf_t* first) {
  ceqn* doc = w.document();
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const int32_t bits = doc->get_style_bits(n);
    CMlXMLElement e = w.AppendElement(xml, parent, "text");
    e.SetAttribute("font-size", num(doc->get_font_size(n)));
    e.SetAttribute("font-family", face_of(doc, n));
    e.SetAttribute("x", num((double(it->rect.left) - n->glyph->left_bearing) * kPointsPerUnit));
    // Measured up from the bottom of the item: bottom 400 and descent 81 give 400 - 81 + 1 = 320
    // units, or 10 points.
    e.SetAttribute("y", num((double(it->rect.bottom) - n->glyph->descent + 1) * kPointsPerUnit));
    if (bits & kBitsBold) e.SetAttribute("font-weight", "bold");
    if (bits & kBitsItalic) e.SetAttribute("font-style", "italic");
    e.SetAttribute("fill", w.SvgColorText(n->color));
    const uint32_t code = static_cast<uint32_t>(n->code);
    std::string bytes;
    // High byte first, as a double-byte code page expects: 0x82A0 gives the bytes 82 and A0. A
    // code up to 0xFF gives a single byte.
    if (code > 0xFF) bytes.push_back(static_cast<char>((code >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(code & 0xFF));
    std::string content;
    // For a code that already stands for a Unicode character u stays empty, so the loop below adds
    // nothing and the content comes from the direct conversion alone.
    const std::u16string u = qv::is_unicode_char_code(code)
                                 ? std::u16string()
                                 : qv::narrow_to_utf16(bytes);
    // The doubled # is not a finished XML reference; WriteSvgDocument passes the whole text
    // through FixSvgCharRefsInPlace at the end. Both places that build references here must use
    // the same form.
    if (qv::is_unicode_char_code(code)) content = qv::format("&##%u;", qv::unicode_of_char_code(static_cast<int32_t>(code)));
    for (size_t i = 0; i < u.size(); ++i) {
      uint32_t cp = u[i];
      // Joins a surrogate pair into one code point and steps past its second half: D83D DE00 gives
      // 0x10000 + 0xF400 + 0x200 = 0x1F600.
      if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (u[++i] - 0xDC00);
      // XML holds no control characters and no lone surrogates.
      if (cp < 32 || (cp >= 0xD800 && cp < 0xE000) || cp == 0xFFFE || cp == 0xFFFF) continue;
      content += qv::format("&##%u;", cp);
    }
    if (!content.empty()) e.AppendChild(xml.CreateTextNode(content));
    // This element is built by hand and not through WriteSvgGlyphText, so its face and style are
    // recorded here, before EmbedUsedGlyphs runs.
    w.AddGlyphUsage(csvg_writer::FontKey(face_of(doc, n), bits), 0);
  }
}

void draw_accents(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, epsf_t* first) {
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const cinfo_accent* ai = node_info<cinfo_accent>(n);
    // A node without accent info gets -1, which matches no bar case and is drawn as a glyph.
    const int32_t type = ai ? ai->accent_type : -1;
    const myrect& r = it->rect;
    // For the double bars the node's code is the line thickness in layout units; in the default
    // case the same field is a symbol index.
    const double t = n->code;
    switch (type) {
      case kAccentTypeMidbar:
      case kAccentTypeVerticalBar:
        qv::vec::svg_bar(w, xml, parent, r.left, r.top, r.right, r.bottom, n->color);
        break;
      // Two strips of thickness t inside the box: top 100, bottom 140 and t 8 give 100 to 108 and
      // 132 to 140.
      case kAccentTypeDoubleBar:
        qv::vec::svg_bar(w, xml, parent, r.left, r.top, r.right, r.top + t, n->color);
        qv::vec::svg_bar(w, xml, parent, r.left, r.bottom - t, r.right, r.bottom, n->color);
        break;
      case kAccentTypeDoubleVerticalBar:
        qv::vec::svg_bar(w, xml, parent, r.left, r.top, r.left + t, r.bottom, n->color);
        qv::vec::svg_bar(w, xml, parent, r.right - t, r.top, r.right, r.bottom, n->color);
        break;
      default: {
        const uint32_t code = static_cast<uint32_t>(ceqn_table::get_symbol(n->code).glyph);
        // A bar laid out wider than its glyph (over a box): the glyph
        // stretched across its box.
        if (type == kAccentTypeBar && r.width() > n->glyph->box.width()) {
          ceqn* doc = w.document();
          qv::vec::DrawSvgFittedGlyph(w, xml, parent, r, face_of(doc, n), doc->get_style_bits(n),
                                      doc->get_font_size(n), code, n->color);
        } else {
          glyph_at(w, xml, parent, n, char_x(it), char_y(it), code);
        }
        break;
      }
    }
  }
}

// Large operators stand where the EPS text and the screen put them: at the
// item's edges, one sign per measured sign.
void draw_large_ops(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, epsf_t* first) {
  ceqn* doc = w.document();
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const uint32_t code = qv::vec::large_op_glyph(doc, n);
    // Sign i is moved right by i advances: with an advance of 300 the third sign starts 600 units
    // after the first. The sums are in double, so a long row cannot overflow an int.
    for (int32_t i = 0; i < qv::vec::drawn_sign_count(n); ++i)
      glyph_at(w, xml, parent, n, double(it->rect.left) + double(i) * n->glyph->advance - n->glyph->left_bearing,
               double(it->rect.bottom) + n->glyph->box.top + 1, code);
  }
}

// Each wide symbol in the face its layout measured it in (the hat and the
// tilde live in different faces), as the other outputs draw it.
void draw_wide_symbols(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, epsf_t* first) {
  ceqn* doc = w.document();
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    // The symbol is looked up by the node's id here, whereas accents look it up by the node's
    // code.
    const uint16_t code = static_cast<uint16_t>(ceqn_table::get_symbol(n->id).glyph);
    // Widened to a base wider than the glyph: the glyph stretched across.
    if (it->rect.width() > n->glyph->box.width()) {
      qv::vec::DrawSvgFittedGlyph(w, xml, parent, it->rect, face_of(doc, n), doc->get_style_bits(n),
                                  doc->get_font_size(n), code, n->color);
      continue;
    }
    w.WriteSvgGlyphText(xml, parent, (double(it->rect.left) - n->glyph->left_bearing) * kPointsPerUnit,
                        (double(it->rect.bottom) + n->glyph->box.top + 1) * kPointsPerUnit, code,
                        face_of(doc, n), doc->get_font_size(n), doc->get_style_bits(n), n->color);
  }
}

void draw_integrals(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, epsf_t* first) {
  ceqn* doc = w.document();
  // A multiple integral has no glyph of its own here: the single sign is fetched once and repeated
  // count times per item.
  const uint16_t code = static_cast<uint16_t>(doc->get_integral_symbol(kSymInt).glyph);
  // Taken from the first item and applied to the whole run, so a run must hold at least one item
  // and must not mix circled and plain integrals.
  const bool circled = first->node->id == kIntegralCircle;
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const int32_t count = qv::vec::drawn_sign_count(n);
    const std::string face = face_of(doc, n);
    const float size = doc->get_font_size(n);
    if (circled) {
      const int32_t lw = qv::vec::circle_line_width(doc, n);
      const myrect q = qv::vec::integral_decoration_box(doc, it, count);
      // The ellipse is appended before the signs, so they paint over it. With q from 100 to 180
      // and lw 4, cx is (140 - 4) / 32 = 4.25 and rx is 40 / 32 = 1.25.
      CMlXMLElement e = w.AppendElement(xml, parent, "ellipse");
      e.SetAttribute("cx", num(((double(q.left) + q.right) / 2 - lw) * kPointsPerUnit));
      e.SetAttribute("cy", num((double(q.top) + q.bottom) / 2 * kPointsPerUnit));
      e.SetAttribute("rx", num(q.width() / 2.0 * kPointsPerUnit));
      e.SetAttribute("ry", num(q.height() / 2.0 * kPointsPerUnit));
      e.SetAttribute("stroke-width", num(lw * kPointsPerUnit));
      e.SetAttribute("stroke", w.SvgColorText(n->color));
      // SVG fills shapes with black by default, so without this the ellipse would be a solid disc.
      e.SetAttribute("fill", "none");
    }
    for (int32_t k = 0; k < count; ++k)
      w.WriteSvgGlyphTextAt(xml, parent,
                            qv::lay::clamp_length(int64_t(it->rect.left) +
                                                  int64_t(k) * qv::lay::integral_sign_step(*n->glyph) -
                                                  n->glyph->left_bearing),
                            qv::lay::clamp_length(int64_t(it->rect.bottom) + n->glyph->box.top + (circled ? 1 : 0)),
                            code, face, size, n->color);
    if (!circled && qv::vec::is_arrow_integral(n)) {
      // At the node's own size, as the EPS text and the screen draw it (at
      // half the size the fitted arrow shrinks to a dot beside the sign).
      const qv::vec::IntegralArrow a = qv::vec::integral_arrow(doc, it, count);
      qv::vec::DrawSvgFittedGlyph(w, xml, parent, a.box, a.face, 0, a.size, a.code, n->color);
    }
  }
}

// The SVG elements of the walked items, appended to one parent. Each
// element carries its own font and colour.
class SvgEmitter final : public qv::vec::ItemEmitter {
 public:
  // Keeps references only: the writer, document and parent element must outlive the emitter.
  SvgEmitter(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent) : w_(w), xml_(xml), parent_(parent) {}

  void box(epsf_t* item) override { qv::vec::DrawSvgBox(w_, xml_, parent_, w_.document(), item); }
  void frame_background(epsf_t* item) override {
    qv::vec::DrawSvgFrameBackground(w_, xml_, parent_, w_.document(), item);
  }
  void text_chars(epsf_t* first) override { draw_text_chars(w_, xml_, parent_, first); }
  void symbol_chars(epsf_t* first) override { draw_symbol_chars(w_, xml_, parent_, first); }
  void double_byte_chars(epsf_t* first) override { draw_double_byte_chars(w_, xml_, parent_, first); }
  void accents(epsf_t* first) override { draw_accents(w_, xml_, parent_, first); }
  void shape(epsf_t* item, int32_t variable_id) override {
    // SvgShape may return null for an id; such an item is skipped without an error.
    if (qv::vec::SvgShapeFn f = qv::vec::SvgShape(variable_id)) f(w_, xml_, parent_, w_.document(), item);
  }
  void large_ops(epsf_t* first) override { draw_large_ops(w_, xml_, parent_, first); }
  void wide_symbols(epsf_t* first) override { draw_wide_symbols(w_, xml_, parent_, first); }
  void integrals(epsf_t* first) override { draw_integrals(w_, xml_, parent_, first); }

 private:
  csvg_writer& w_;
  CMlXMLDocument& xml_;
  CMlXMLElement& parent_;
};

}  // namespace

// Adds 3 units of slack on each side, converts to points, then adds the margins. A box from 0 to
// 320 with margins of 1 gives x0 = -3/32 - 1 = -1.09375 and x1 = 323/32 + 1 = 11.09375.
SvgFrame SvgFrameOf(const myrect& box, double left, double right, double top, double bottom) {
  SvgFrame f;
  f.x0 = (box.left - 3.0) / 32 - left;
  f.y0 = (box.top - 3.0) / 32 - top;
  f.x1 = (box.right + 3.0) / 32 + right;
  f.y1 = (box.bottom + 3.0) / 32 + bottom;
  return f;
}

// Only width and height take the rate; the viewBox stays in drawing points, so the viewer does the
// enlarging. A frame 12.1875 wide at rate 200 gives the width 24.375pt.
void SvgFrameTexts(const SvgFrame& f, int rate, std::string& view_box, std::string& width, std::string& height) {
  const double z = rate / 100.0;
  view_box = qv::format("%.3f %.3f %.3f %.3f", f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0);
  width = qv::format("%.3fpt", z * (f.x1 - f.x0));
  height = qv::format("%.3fpt", z * (f.y1 - f.y0));
}

void DrawSvgItems(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& root, const DrawItems& items) {
  if (!w.document()) return;
  SvgEmitter emitter(w, xml, root);
  qv::vec::walk_items(items, emitter);
}

// Returns false with out empty on failure. The items are used up by drawing and cleared, so a
// caller cannot draw them again.
bool WriteSvgDocument(csvg_writer& w, DrawItems& items, const std::string& embedded, std::string& out) {
  out.clear();
  ceqn* doc = w.document();
  // The document is let go once its text is written: a long equation's
  // tree of elements and its text are not held beside a second text.
  std::optional<CMlXMLDocument> holder(std::in_place);
  CMlXMLDocument& xml = *holder;
  if (!doc || !xml.CreateByRoot("svg", "")) return false;
  CMlXMLElement root = xml.GetRootElement();
  // The frame holds the box and the ink (with the nudged nodes), so that
  // nothing drawn falls outside the picture.
  myrect box, ink;
  VectorBounds(doc, &box, &ink);
  const myrect all(std::min(box.left, ink.left), std::min(box.top, ink.top), std::max(box.right, ink.right),
                   std::max(box.bottom, ink.bottom));
  const SvgFrame f = SvgFrameOf(all, margin(doc, kBoundingLeftMargin), margin(doc, kBoundingRightMargin),
                                margin(doc, kBoundingTopMargin), margin(doc, kBoundingBottomMargin));
  std::string view_box, width, height;
  SvgFrameTexts(f, qv::profile().get_int(qv::kAppSection, "ExportRate", kDefaultExportRate), view_box, width, height);
  root.SetAttribute("xmlns", kSvgNamespace);
  root.SetAttribute("xmlns:xlink", kXlinkNamespace);
  root.SetAttribute("viewBox", view_box);
  root.SetAttribute("width", width);
  root.SetAttribute("height", height);
  const ImpExpOptionValues options = qv::impexp_options().GetOptionValues();
  // Spilling and GetXML must get the same value, since the end tag looked for below depends on it.
  const bool pretty = options.MathMLImpIndentOutput != 0;
  // The drawing is written out as it is made: held as a tree until the
  // end, a long row's glyphs took half a kilobyte each beside their text.
  std::vector<std::string> body;
  w.StartSpilling(xml, root, pretty);
  DrawSvgItems(w, xml, root, items);
  // From here body holds the drawn elements as text, in pieces to be put back before the end tag.
  const bool drawn = w.StopSpilling(&body);
  items.clear();
  if (!drawn) return false;
  // Has to follow the drawing, because only then is it known which glyphs were used.
  EmbedUsedGlyphs(w, xml, root);
  // The caller's data follows the QVFDATA mark directly, with no separator, and goes in as the
  // first child of the root.
  root.InsertFirstChild(xml.CreateComment(std::string(kDataComment) + embedded));
  bool ok = true;
  std::string frame = xml.GetXML(pretty, &ok);
  holder.reset();
  // The drawing stands last in the root, right before its end tag.
  const std::string_view end_tag = pretty ? "\n</svg>" : "</svg>";
  // The drawing is spliced in by cutting this tail off, so any other ending is a failure. The size
  // test comes first because the unsigned subtraction would wrap on a shorter text.
  if (!ok || frame.size() < end_tag.size() || frame.compare(frame.size() - end_tag.size(), end_tag.size(), end_tag) != 0)
    return false;
  // Adds up the final size so that the text is allocated once and not regrown while the pieces are
  // appended.
  size_t length = frame.size();
  for (const std::string& piece : body) length += piece.size();
  const bool header = options.SVGExportXMLHeader == 1;
  std::string text;
  text.reserve(length + (header ? std::strlen(kXmlDeclaration) : 0));
  if (header) text += kXmlDeclaration;
  text.append(frame, 0, frame.size() - end_tag.size());
  std::string().swap(frame);
  for (std::string& piece : body) {
    text += piece;
    // Swapping with an empty string gives the memory back at once, which clear() need not do; the
    // pieces shrink away as the text grows.
    std::string().swap(piece);
  }
  text += end_tag;
  // Runs on the joined text, so that it covers the spilled pieces as well as the frame.
  csvg_writer::FixSvgCharRefsInPlace(text);
  out = std::move(text);
  return true;
}

// The font name lists are emptied first, so names from an earlier export do not carry over. The
// two early returns leave out as it was; a failed write empties it.
bool WriteSvgEquation(ceqn* doc, const std::string& embedded, std::string& out) {
  if (!doc || !doc->root) return false;
  ClearComposedFontNames();
  ClearUsedFontNames();
  std::string text;
  bool ok = false;
  {
    // Declared before the items and the writer, so it is in force while they are built and used
    // and is destroyed after them.
    qv::vec::vector_rate_scope rate(doc);
    DrawItems items(doc);
    if (!items.build(doc->root, myrect())) return false;
    csvg_writer w(doc);
    ok = WriteSvgDocument(w, items, embedded, text);
  }
  ClearUsedFontNames();
  out = ok ? std::move(text) : std::string();
  return ok;
}
