#include "document/render.h"

#include "core/blob.h"
#include "core/ceq.h"
#include "core/editorstate.h"
#include "core/geometry.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "layout/draw.h"
#include "platform/appsettings.h"
#include "platform/emfcanvas.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/metafile.h"
#include "platform/numfmt.h"
#include "platform/profile.h"
#include "platform/safefile.h"
#include "platform/sixbit.h"
#include "platform/workmeter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxSide = 20000;
constexpr int64_t kMaxPixels = int64_t(64) << 20;

bool size_allowed(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

bool fail(std::string* error, const std::string& m) {
  if (error) *error = m;
  return false;
}

// What a picture of `root` covers: the equation with every nudged part
// when it is the document's root (a nudge may take a node past any edge of
// the root's box), else the subtree's box from the origin.
myrect picture_area(const ceqn_editor_state* doc, const ceq* root) {
  if (root == doc->root) return doc->get_picture_area();
  return myrect(0, 0, root->box.right, root->box.bottom);
}

}  // namespace

std::string PictureTooLargeText(int64_t width, int64_t height, int rate) {
  return qv::format("The picture would be too large: %lld x %lld pixels at %d %%, where the program makes pictures of "
                    "at most %d pixels a side and %lld pixels in all.",
                    static_cast<long long>(width), static_cast<long long>(height), rate, kMaxSide,
                    static_cast<long long>(kMaxPixels));
}

std::string FarNudgeText(const ceq* root) {
  int64_t farthest = 0;
  size_t visited = 0;
  auto look = [&](const ceq* n) {
    farthest = std::max({farthest, std::abs(int64_t(n->nudge.x)), std::abs(int64_t(n->nudge.y))});
  };
  for (const ceq* n = root; n; ++visited) {
    look(n);
    if (const cinfo_char* ci = char_info(n))
      for (const ceq* at = ci->attached; at; at = at->next_attached) look(at);
    // The next node in document order.
    if (n->child) {
      n = n->child;
      continue;
    }
    while (n && !n->next && n != root) n = n->parent;
    n = n && n != root ? n->next : nullptr;
  }
  qv::CountWork(visited);
  if (farthest <= kMaxPictureNudge) return std::string();
  return qv::format("A part of the equation is nudged %lld points from its place, and a picture draws nudges of at most "
                    "%lld points: the picture is not made.",
                    static_cast<long long>(farthest / kNudgeUnitsPerPoint),
                    static_cast<long long>(kMaxPictureNudge / kNudgeUnitsPerPoint));
}

int GetCopyRate() { return qv::profile().get_int(qv::kAppSection, "CopyRate", 100); }
int GetExportRate() { return qv::profile().get_int(qv::kAppSection, "ExportRate", 200); }

ExportMargins ComputeExportMargins(ceqn* doc, int unit, int rate) {
  ExportMargins m;
  if (!doc) return m;
  // trunc(trunc(points) x rate / 100), saturated to the picture size limit.
  auto margin = [&](int index) {
    const float points = doc->get_spacing(index).convert(unit, 0.0f);
    const int64_t whole = points > 1e9f ? int64_t(1e9) : points < -1e9f ? int64_t(-1e9) : static_cast<int64_t>(points);
    const int64_t scaled = whole * rate / 100;
    return static_cast<int32_t>(std::max<int64_t>(-kMaxSide, std::min<int64_t>(kMaxSide, scaled)));
  };
  m.left = margin(kBoundingLeftMargin);
  m.right = margin(kBoundingRightMargin);
  m.top = margin(kBoundingTopMargin);
  m.bottom = margin(kBoundingBottomMargin);
  return m;
}

bool MakeEquationBlob(ceqn* doc, std::vector<uint8_t>& blob) {
  blob.clear();
  mystring text;
  if (!doc || !ceqn_export_mgr::write_document(doc, text)) return false;
  size_t n = 0;
  blob_holder* b = compress_blob(text.data() ? text.data() : "", text.length(), &n);
  if (!b) return false;
  blob.assign(b->data, b->data + n);
  free_blob(b);
  return true;
}

bool MakeEmbeddedBlock(ceqn* doc, std::string& block) {
  std::vector<uint8_t> blob;
  if (!MakeEquationBlob(doc, blob)) return false;
  block = EncodeQvfText(std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
  return true;
}

bool UnpackEquationBlob(const void* blob, size_t length, std::string& qvf, bool* too_large) {
  const qvf_blob_read r = unpack_qvf_blob(blob, length, qvf);
  if (too_large) *too_large = r == qvf_blob_read::too_large;
  return r == qvf_blob_read::ok;
}

bool UnpackEmbeddedBlock(std::string_view block, std::string& qvf, bool* too_large) {
  const std::string bytes = DecodeQvfText(block);
  return UnpackEquationBlob(bytes.data(), bytes.size(), qvf, too_large);
}

DrawingScope::DrawingScope(ceqn_editor_state* doc, int rate, Relayout after)
    : doc_(doc), rate_(doc->view_rate), controls_(doc->show_controls), slots_(doc->show_empty_slots),
      guide_(doc->guide), after_(after) {
  doc->show_controls = 0;
  doc->show_empty_slots = 0;
  doc->guide = 0;
  doc->view_rate = rate;
}

DrawingScope::~DrawingScope() {
  doc_->view_rate = rate_;
  doc_->show_controls = controls_;
  doc_->show_empty_slots = slots_;
  doc_->guide = guide_;
  switch (after_) {
    case Relayout::kNone: break;
    case Relayout::kFull:
      doc_->invalidate_upward(doc_->root);
      doc_->relayout_full(doc_->root);
      break;
    case Relayout::kFullOrFlag: doc_->relayout_full_or_flag(doc_->root); break;
  }
}

std::unique_ptr<qv::EnhMetafile> RenderEquationToMetafile(ceqn_editor_state* editor, int rate,
                                                          const std::string* file, std::string* error) {
  if (!editor || !editor->root) return fail(error, "There is no equation."), nullptr;
  if (const std::string far = FarNudgeText(editor->root); !far.empty()) return fail(error, far), nullptr;
  std::optional<DrawingScope> scope(std::in_place, editor, rate, DrawingScope::Relayout::kFullOrFlag);
  const ExportMargins m = ComputeExportMargins(editor, kUnitPoint, rate);
  editor->relayout_full(editor->root);
  const myrect area = picture_area(editor, editor->root);
  const int64_t w = int64_t(area.width()) + m.left + m.right, h = int64_t(area.height()) + m.top + m.bottom;
  if (!size_allowed(w, h)) return fail(error, PictureTooLargeText(w, h, rate)), nullptr;
  // The frame in hundredths of a millimetre of the reference device.
  const qv::ReferenceDevice& dev = qv::kReferenceDevice;
  const qv::MetafileRect frame{0, 0, static_cast<int32_t>(w * dev.horz_size * 100 / dev.horz_res),
                               static_cast<int32_t>(h * dev.vert_size * 100 / dev.vert_res)};
  qv::EmfCanvas dc(static_cast<int>(w), static_cast<int>(h), frame, dev);
  dc.SetMapMode(qv::MM_ANISOTROPIC);
  dc.SetWindowExt(static_cast<int>(w), static_cast<int>(h));
  dc.SetViewportExt(static_cast<int>(w), static_cast<int>(h));
  dc.SetWindowOrg(area.left - m.left, area.top - m.top);
  dc.SetViewportOrg(0, 0);
  const int old_bk = dc.SetBkMode(qv::TRANSPARENT);
  ceqn_draw drawer;
  drawer.editor = editor;
  drawer.draw_tree_at_origin(&dc, editor->root);
  dc.SetMapMode(qv::MM_TEXT);
  dc.SetWindowOrg(0, 0);
  dc.SetViewportOrg(0, 0);
  dc.SetWindowExt(1, 1);
  dc.SetViewportExt(1, 1);
  dc.SetBkMode(old_bk);
  // The rate comes back, and the layout with it, before the comment holds
  // the document as it stands.
  scope.reset();
  std::vector<uint8_t> blob;
  if (!MakeEquationBlob(editor, blob)) return fail(error, "The equation could not be written."), nullptr;
  std::vector<uint8_t> comment(13 + blob.size());
  std::memcpy(comment.data(), kMetafileSignature, 9);
  const uint32_t n = static_cast<uint32_t>(blob.size());
  for (int i = 0; i < 4; ++i) comment[9 + i] = static_cast<uint8_t>(n >> (8 * i));
  std::memcpy(comment.data() + 13, blob.data(), blob.size());
  dc.Comment(comment.data(), comment.size());
  std::vector<uint8_t> bytes = dc.Finish();
  // A metafile larger than the program reads would be written and then not
  // open: it is refused with its size.
  if (bytes.size() > qv::kMaxMetafileBytes)
    return fail(error, qv::format("The picture would be too large: its metafile would take %zu MiB, more than the "
                                  "%zu MiB the program reads.",
                                  (bytes.size() + (size_t{1} << 20) - 1) >> 20, qv::kMaxMetafileBytes >> 20)
                           .c_str()),
           nullptr;
  std::unique_ptr<qv::EnhMetafile> emf = qv::EnhMetafile::FromBytes(std::move(bytes));
  if (!emf) return fail(error, "The picture could not be made."), nullptr;
  if (file) {
    std::string why;
    if (!qv::write_file_replacing(*file, emf->bytes(), why)) {
      if (error) *error = why;
      return nullptr;
    }
  }
  return emf;
}

bool RenderEquationToBitmap(std::unique_ptr<qv::ImageCanvas>& bitmap, ceqn_editor_state* doc, ceq* root,
                            int rate, std::string* error) {
  if (!doc || !root) return fail(error, "There is no equation.");
  if (const std::string far = FarNudgeText(root); !far.empty()) return fail(error, far);
  DrawingScope scope(doc, rate, DrawingScope::Relayout::kNone);
  doc->invalidate_upward(root);
  doc->relayout(root);
  const ExportMargins m = ComputeExportMargins(doc, kUnitPoint, rate);
  // The drawing covers the node's box from the origin to its right and
  // bottom edges and every nudged part beyond them. An equation that draws
  // nothing (an empty slot, a zero-width space) has no extent: it still
  // gives a picture of its margins, so the drawing keeps at least one pixel
  // each way.
  const myrect area = picture_area(doc, root);
  const int64_t dw = std::max<int64_t>(area.width(), 0), dh = std::max<int64_t>(area.height(), 0);
  const int64_t w = dw + m.left + m.right, h = dh + m.top + m.bottom;
  if (!size_allowed(std::max<int64_t>(dw, 1), std::max<int64_t>(dh, 1)) || !size_allowed(w, h))
    return fail(error, PictureTooLargeText(std::max<int64_t>(w, 1), std::max<int64_t>(h, 1), rate));
  qv::ImageCanvas drawing(static_cast<int>(std::max<int64_t>(dw, 1)), static_cast<int>(std::max<int64_t>(dh, 1)));
  const COLORREF back = doc->bkcolor > 1 ? qv::draw::node_color(doc, doc->bkcolor) : RGB(255, 255, 255);
  drawing.FillRect({0, 0, static_cast<int>(dw), static_cast<int>(dh)}, qv::Brush{qv::BS_SOLID, back});
  drawing.SetBkColor(back);
  drawing.SetBkMode(qv::TRANSPARENT);
  drawing.SetWindowOrg(area.left, area.top);
  ceqn_draw drawer;
  drawer.editor = doc;
  drawer.draw_tree_at_origin(&drawing, root);
  drawing.SetWindowOrg(0, 0);
  auto result = std::make_unique<qv::ImageCanvas>(static_cast<int>(w), static_cast<int>(h));
  result->FillRect({0, 0, static_cast<int>(w), static_cast<int>(h)}, qv::StockBrush(qv::WHITE_BRUSH));
  result->BitBlt(m.left, m.top, static_cast<int>(dw), static_cast<int>(dh), &drawing, 0, 0, qv::SRCCOPY);
  bitmap = std::move(result);
  return true;
}

namespace {

// Asks the font library whether the fonts that set characters have their
// glyphs, each face, style and code once.
class GlyphQuestions {
 public:
  GlyphQuestions(const ceqn* doc, qv::FontLibrary* fonts) : doc_(doc), fonts_(fonts) {}
  // The Unicode character of `n` when it is a character whose font has no
  // glyph for it (its face in `face`); 0 otherwise.
  unsigned lacking(const ceq* n, std::string* face = nullptr) {
    if (n->kind != kNodeChar || (n->id != kCharPlain && n->id != kCharDouble)) return 0;
    const auto code = static_cast<uint32_t>(n->code);
    // The dashes drawn as a stretched hyphen, and the controls no font
    // draws, are not asked about.
    if (code < 0x20 || (n->id == kCharPlain && (code == kPlainEnDash || code == kPlainEmDash ||
                                                code == kPlainFigureDash || code == kPlainNDash ||
                                                code == kPlainMDash)))
      return 0;
    myfont f;
    doc_->set_node_font(n, f);
    std::string name = f.face.str();
    auto key = std::make_tuple(name, f.style, code);
    auto it = asked_.find(key);
    if (it == asked_.end()) {
      qv::LogFont lf = qv::draw::output_font(f, 1);
      // The size does not change which glyphs a font has.
      lf.height = -32;
      it = asked_.emplace(std::move(key), fonts_->has_glyph(lf, code)).first;
    }
    if (it->second) return 0;
    if (face) *face = std::move(name);
    return qv::unicode_of_code(code);
  }

 private:
  const ceqn* doc_;
  qv::FontLibrary* fonts_;
  std::map<std::tuple<std::string, int32_t, uint32_t>, bool> asked_;
};

}  // namespace

std::vector<MissingGlyph> CharactersWithoutGlyph(const ceqn* doc) {
  std::vector<MissingGlyph> out;
  qv::FontLibrary* fonts = qv::program_fonts();
  if (!doc || !doc->root || !fonts) return out;
  GlyphQuestions questions(doc, fonts);
  std::set<std::pair<unsigned, std::string>> named;
  size_t visited = 0;
  std::string face;
  for (const ceq* n = doc->root; n; ++visited) {
    const unsigned u = questions.lacking(n, &face);
    if (u && named.emplace(u, face).second) out.push_back({u, face});
    // The next node in document order.
    if (n->child) {
      n = n->child;
      continue;
    }
    while (n && !n->next && n != doc->root) n = n->parent;
    n = n && n != doc->root ? n->next : nullptr;
  }
  qv::CountWork(visited);
  return out;
}

bool LookForCharactersWithoutGlyph(const ceqn* doc) {
  qv::FontLibrary* fonts = qv::program_fonts();
  if (!doc || !doc->root || !fonts) return false;
  ceq* const root = doc->root;
  GlyphQuestions questions(doc, fonts);
  size_t visited = 0;
  // Down into each node not looked at since its layout, in document order;
  // a node looked at since keeps what it found for itself and all under
  // it. A node is done once everything under it is, and passes on to its
  // parent whether a character under it lacks its glyph.
  ceq* n = root;
  while (!(root->glyph_look & kGlyphLookDone)) {
    ++visited;
    uint8_t found = questions.lacking(n) ? kGlyphLookLacking : 0;
    ceq* c = n->child;
    for (; c && (c->glyph_look & kGlyphLookDone); c = c->next, ++visited) found |= c->glyph_look;
    n->glyph_look = found & kGlyphLookLacking;
    if (c) {
      n = c;
      continue;
    }
    // Up to the next sibling of n or of an ancestor that is still to look at.
    for (;;) {
      n->glyph_look |= kGlyphLookDone;
      ceq* p = n->parent;
      if (n == root || !p) {
        // (A node without a parent below the root ends the look there.)
        root->glyph_look |= kGlyphLookDone;
        break;
      }
      uint8_t siblings = n->glyph_look;
      ceq* s = n->next;
      for (; s && (s->glyph_look & kGlyphLookDone); s = s->next, ++visited) siblings |= s->glyph_look;
      p->glyph_look |= siblings & kGlyphLookLacking;
      if (s) {
        n = s;
        break;
      }
      n = p;
    }
  }
  qv::CountWork(visited);
  return (root->glyph_look & kGlyphLookLacking) != 0;
}

std::string MissingGlyphsText(const std::vector<MissingGlyph>& missing) {
  constexpr size_t kNamed = 12;
  std::string text = missing.size() == 1
                         ? "The font that sets this character has no glyph for it, so it shows as an empty box or "
                           "not at all: "
                         : "The fonts that set these characters have no glyph for them, so they show as empty boxes "
                           "or not at all: ";
  // By font, in the order the fonts first come.
  std::vector<std::string> faces;
  for (const MissingGlyph& m : missing)
    if (std::find(faces.begin(), faces.end(), m.face) == faces.end()) faces.push_back(m.face);
  size_t shown = 0;
  bool first_face = true;
  for (const std::string& face : faces) {
    std::string codes;
    for (const MissingGlyph& m : missing) {
      if (m.face != face || shown >= kNamed) continue;
      codes += (codes.empty() ? "" : ", ") + qv::format("U+%04X", m.unicode);
      ++shown;
    }
    if (codes.empty()) continue;
    text += (first_face ? "" : "; ") + codes + " (" + face + ")";
    first_face = false;
  }
  if (missing.size() > shown) text += qv::format(", and %zu more", missing.size() - shown);
  return text + ".";
}
