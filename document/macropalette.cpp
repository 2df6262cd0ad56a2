/*
 * Draws each clip's equation text as a small card picture and runs the grid that shows these
 * cards, from selection and dragging to renaming, sorting and painting. folder_ holds the clips
 * and cards_ their pictures under the same index, so code that adds, moves, removes or sorts clips
 * must do the same to cards_. Cell places come from layout_, which LayoutCells works out from the
 * client size, first_row_ and the clip count; hit tests and painting read it, so a change of order
 * or count ends in Changed(true). The functions at the end turn a document's selection into a
 * clip, through the installed sink or straight into the default folder.
 */
#include "document/macropalette.h"

#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "document/clipwriter.h"
#include "document/doc.h"
#include "document/framehelpers.h"
#include "editor/editor.h"
#include "layout/draw.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The card: a raised panel with a white window for the equation.
constexpr COLORREF kCardFace = RGB(232, 236, 242);
constexpr COLORREF kCardEdge = RGB(150, 158, 170);
constexpr COLORREF kCardShadow = RGB(200, 204, 210);
constexpr COLORREF kFrameColor = RGB(77, 77, 77);
constexpr int kFrameWidth = 2;
// Where the card stands in its cell and where its name goes.
constexpr int kCardOffset = 2;
// Measured from the cell's corner, not the card's. PaintGrid centres the name in the 17 pixels
// from 85 to 102 and BeginRename opens its edit box over the same strip, so a change here moves
// both.
constexpr int kNameLeft = 8, kNameTop = 85, kNameBottom = 102;
// Scroll steps of a drag held in a band, at most one per this many ms.
constexpr uint32_t kAutoScrollMs = 200;
constexpr int kNamePoints = 8;
constexpr int kScreenDpi = 96;
constexpr const char* kConfirmSection = "VEZudiriz";
// Layouts tried at lower rates until a card's equation fits.
constexpr int kFitTries = 8;

// The static lives inside the function, so it is built on first use and set_clip_sink may be
// called at any point of start-up. An empty sink means that AddClipText writes to the folder
// itself.
ClipSink& sink() {
  static ClipSink s;
  return s;
}

LogFont name_font() { return CreateDisplayFont("Arial", 0, kNamePoints, kScreenDpi); }

// The width of a UTF-8 name in the name font, drawn in the code page.
int name_width(std::string_view utf8) {
  const LogFont font = name_font();
  int w = 0;
  // Each code page byte counts as one glyph, as in the text PaintGrid draws; a byte without
  // metrics adds no width.
  for (unsigned char c : utf8_to_narrow(utf8)) {
    GlyphMetrics gm;
    if (font_measurer().glyph_metrics(font, c, gm)) w += gm.cell_inc_x;
  }
  return w;
}

// The order of the fills makes the shadow: grey from (2, 2) on, then the face over all but the
// last 2 columns and rows, which leaves a 2-pixel strip at the right and bottom.
void draw_card_face(ImageCanvas& card) {
  const int w = kClipCardWidth, h = kClipCardHeight;
  card.FillRect({0, 0, w, h}, Brush{BS_SOLID, RGB(255, 255, 255)});
  // A soft shadow at the right and bottom, the panel, its edge.
  card.FillRect({2, 2, w, h}, Brush{BS_SOLID, kCardShadow});
  card.FillRect({0, 0, w - 2, h - 2}, Brush{BS_SOLID, kCardFace});
  const Pen old = card.SelectPen(Pen{PS_SOLID, 1, kCardEdge});
  // With the null brush Rectangle draws outlines only; another brush would paint over the face
  // and, further down, over the white window.
  const Brush old_brush = card.SelectBrush(StockBrush(NULL_BRUSH));
  card.Rectangle(0, 0, w - 2, h - 2);
  // The equation's window, one pixel larger than the area on each side.
  card.FillRect({kClipThumbLeft - 1, kClipThumbTop - 1, kClipThumbLeft + kClipThumbWidth + 1,
                 kClipThumbTop + kClipThumbHeight + 1},
                Brush{BS_SOLID, RGB(255, 255, 255)});
  card.Rectangle(kClipThumbLeft - 2, kClipThumbTop - 2, kClipThumbLeft + kClipThumbWidth + 2,
                 kClipThumbTop + kClipThumbHeight + 2);
  card.SelectBrush(old_brush);
  card.SelectPen(old);
}

// The caller owns the returned tree, which is null when the text is refused. The reader must
// outlive the call where the title or the settings are wanted, since they are taken from it
// afterwards.
ceq* read_qvf(const std::string& qvf, ceqn_import_mgr& reader) {
  mybufferinputstream stream(qvf.data(), qvf.size());
  return reader.read_document(&stream, 0);
}

std::string title_of(const ceqn_import_mgr& reader) {
  // Titles are code page text; names are file names, which are UTF-8.
  return narrow_to_utf8(reader.title.str());
}

void show_message(int id) { host().message_box(ClipGridMessage(id), "", MB_OK | MB_ICONWARNING); }

}  // namespace

const char* ClipGridMessage(int id) {
  switch (id) {
    case kMsgClipDeleteAsk: return "Do you really want to delete this item?";
    case kMsgClipRenameFailed: return "Can't rename the clip.";
    case kMsgClipRemoveFailed: return "Can't remove clip and qvc-file.";
    default: return "";
  }
}

// Scales down by the smaller of the two ratios, so the proportions stay, and never scales up; the
// result is centred in the card's window. Sizes are cut to whole pixels: an equation three times
// as wide as the window and 2 pixels high gets the height 0.
ClipThumbPlace FitClipThumb(int width, int height) {
  ClipThumbPlace p;
  p.width = std::max(0, width);
  p.height = std::max(0, height);
  if (p.width > kClipThumbWidth || p.height > kClipThumbHeight) {
    // If one side is 0 its ratio is infinite, and min takes the ratio of the side that is too
    // large.
    const float s = std::min(static_cast<float>(kClipThumbWidth) / static_cast<float>(p.width),
                             static_cast<float>(kClipThumbHeight) / static_cast<float>(p.height));
    p.width = static_cast<int>(static_cast<float>(p.width) * s);
    p.height = static_cast<int>(static_cast<float>(p.height) * s);
  }
  p.left = kClipThumbLeft + (kClipThumbWidth - p.width) / 2;
  p.top = kClipThumbTop + (kClipThumbHeight - p.height) / 2;
  return p;
}

// Returns null when the text cannot be read or the card's canvas cannot be made. The title is set
// as soon as the text is read, but the place only when a card is returned.
std::unique_ptr<ImageCanvas> RenderClipCard(const std::string& qvf, std::string* title, ClipThumbPlace* placed) {
  ceqn_import_mgr reader;
  ceq* tree = read_qvf(qvf, reader);
  if (!tree) return nullptr;
  if (title) *title = title_of(reader);
  ceqn_editor ed;
  // The editor's first root is remembered before set_root replaces it and deleted only afterwards,
  // so the editor at no time points to a freed tree.
  ceq* old = ed.root;
  ed.set_root(tree);
  delete_node_tree(old);
  ApplyImportedSettings(ed, reader, kImportAll);
  // Set after the imported settings, so that the card's rate and its hidden controls and empty
  // slots hold whatever the document brings along.
  ed.show_controls = 0;
  ed.show_empty_slots = 0;
  ed.view_rate = kClipThumbRate;
  ed.relayout_full(tree);
  int64_t w = tree->box.right, h = tree->box.bottom;
  // The 64-bit box is clamped before the cast. A side beyond INT_MAX still differs from the fitted
  // one, so the new layout below is made for it too.
  ClipThumbPlace place = FitClipThumb(static_cast<int>(std::clamp<int64_t>(w, 0, INT_MAX)),
                                      static_cast<int>(std::clamp<int64_t>(h, 0, INT_MAX)));
  if (place.width != w || place.height != h) {
    // Laid out again at the fitted rate; what the new layout gives is
    // centred (it differs from the scaled size by rounding only).
    // Glyph sizes are whole pixels, so a small rate can lay out wider than
    // the scale promised: the rate is lowered until the equation fits.
    int rate = kClipThumbRate;
    for (int tries = 0; tries < kFitTries; ++tries) {
      const int64_t cw = tree->box.right, ch = tree->box.bottom;
      if (cw <= kClipThumbWidth && ch <= kClipThumbHeight) break;
      const double s = cw > 0 && ch > 0 ? std::min(double(kClipThumbWidth) / double(cw), double(kClipThumbHeight) / double(ch)) : 1;
      const int next = std::max(1, static_cast<int>(rate * s));
      // Each try must lower the rate. At rate 40 a box twice as wide as the window gives s = 0.5
      // and next = 20. When next is no lower, at rate 1 or with an empty side, the rate drops by
      // one; from 1 it reaches 0, and the loop ends with the last layout kept.
      rate = next < rate ? next : rate - 1;
      if (rate < 1) break;
      ed.view_rate = rate;
      ed.relayout_full(tree);
    }
    // After the last try the equation may still be too large; the size is then cut to the window,
    // and the canvas made from it below holds only that part.
    w = std::min<int64_t>(tree->box.right, kClipThumbWidth);
    h = std::min<int64_t>(tree->box.bottom, kClipThumbHeight);
    place = FitClipThumb(static_cast<int>(std::max<int64_t>(w, 0)), static_cast<int>(std::max<int64_t>(h, 0)));
  }
  auto card = std::make_unique<ImageCanvas>(kClipCardWidth, kClipCardHeight);
  if (!card->ok()) return nullptr;
  draw_card_face(*card);
  if (place.width > 0 && place.height > 0) {
    ImageCanvas eq(place.width, place.height);
    const COLORREF back = ed.bkcolor > 1 ? draw::node_color(&ed, ed.bkcolor) : RGB(255, 255, 255);
    eq.FillRect({0, 0, place.width, place.height}, Brush{BS_SOLID, back});
    eq.SetBkColor(back);
    eq.SetBkMode(TRANSPARENT);
    ceqn_draw drawer;
    drawer.editor = &ed;
    drawer.draw_tree_at_origin(&eq, tree);
    card->BitBlt(place.left, place.top, place.width, place.height, &eq, 0, 0, SRCCOPY);
  }
  if (placed) *placed = place;
  return card;
}

CMacroPalette::CMacroPalette(MacroPaletteWindow* window) : window_(window) {}
CMacroPalette::~CMacroPalette() = default;

// Null both for an index out of range and for a clip whose card could not be drawn.
const ImageCanvas* CMacroPalette::card(size_t index) const {
  return index < cards_.size() ? cards_[index].get() : nullptr;
}

bool CMacroPalette::SetFolder(const std::string& name) {
  // An open rename belongs to the selection in the old folder, so it ends before the names and
  // indexes are replaced.
  if (renaming_) CancelRename();
  folder_name_ = name;
  first_row_ = 0;
  // With drag_source at -1, a drag begun in the old folder moves nothing in the new one, as
  // MoveClip returns at once.
  selected_ = insertion_ = drag_source = -1;
  dragging_own = false;
  scrolled_once_ = false;
  std::string path;
  has_folder_ = GetClipsFolder(path, name);
  // The old clips go before the path is used, so without a folder the grid is empty and does not
  // keep showing the previous one.
  folder_ = ClipFolder();
  if (has_folder_) folder_.load(path);
  Reload();
  descending_ = false;
  if (folder_.size() > 0) selected_ = 0;
  Changed(true);
  if (window_) window_->count_changed(), window_->order_changed();
  return has_folder_;
}

void CMacroPalette::Reload() {
  // A card that cannot be drawn (a text the reader refuses) shows an empty
  // card; the clip itself stays, since its file is the user's.
  cards_.clear();
  // A null card is stored as well; leaving it out would shift the cards behind it against their
  // clips.
  for (const Clip& c : folder_.clips()) cards_.push_back(RenderClipCard(c.text));
}

void CMacroPalette::SetClientSize(int width, int height) {
  width_ = width;
  height_ = height;
  LayoutCells();
}

// first_row_ goes in as a wish and comes back as the row the layout settled on. SelectLast and
// SetFirstRow rely on this when they pass a row past the end.
void CMacroPalette::LayoutCells() {
  layout_ = LayoutClipGrid(width_, height_, first_row_, folder_.size());
  first_row_ = layout_.first_row;
  if (window_) window_->set_scroll(layout_.total_rows, layout_.rows, layout_.first_row);
}

void CMacroPalette::Changed(bool layout) {
  if (layout) LayoutCells();
  if (window_) window_->invalidate();
}

bool CMacroPalette::AddClip(const std::string& qvf, std::optional<std::pair<int, int>> point) {
  if (!has_folder_) return false;
  std::string title;
  // The card is drawn before anything is saved, so a text that cannot be read never becomes a file
  // in the folder.
  std::unique_ptr<ImageCanvas> card = RenderClipCard(qvf, &title);
  if (!card) return false;
  // SIZE_MAX asks for a place at the end; it stays when no point is given or the point hits no
  // clip.
  size_t index = SIZE_MAX;
  if (point) {
    const size_t hit = HitTestClipCell(layout_, folder_.size(), point->first, point->second);
    if (hit < folder_.size()) index = hit;
  }
  size_t at = 0;
  // The folder reports in `at` where the clip went, and the card must go to the same index.
  if (!folder_.add(qvf, title, index, &at)) {
    host().message_box("The clip could not be saved in the Clips folder.", "", MB_OK | MB_ICONWARNING);
    return false;
  }
  cards_.insert(cards_.begin() + static_cast<std::ptrdiff_t>(std::min(at, cards_.size())), std::move(card));
  if (index == SIZE_MAX) SelectLast();
  else SelectClip(static_cast<int>(at));
  if (window_) window_->count_changed();
  return true;
}

void CMacroPalette::MoveClip(int x, int y) {
  if (drag_source < 0 || static_cast<size_t>(drag_source) >= folder_.size()) return;
  const size_t source = static_cast<size_t>(drag_source);
  const size_t target = HitTestClipCell(layout_, folder_.size(), x, y);
  const size_t now = folder_.move(source, target);
  if (now == source) return;
  auto card = std::move(cards_[source]);
  // `now` is the index after the move, so the card is taken out before it is put in. Moving A in A
  // B C D to index 2 leaves B C D, then gives B C A D.
  cards_.erase(cards_.begin() + static_cast<std::ptrdiff_t>(source));
  cards_.insert(cards_.begin() + static_cast<std::ptrdiff_t>(now), std::move(card));
  SelectClip(static_cast<int>(now));
}

void CMacroPalette::ShowInsertionBar(int x, int y) {
  const int at = static_cast<int>(HitTestClipCell(layout_, folder_.size(), x, y));
  // A drag reports many points in the same cell; only a change of cell repaints. The value may
  // equal the clip count, which stands for the place after the last clip.
  if (at == insertion_) return;
  insertion_ = at;
  Changed(false);
}

void CMacroPalette::HideInsertionBar() {
  if (insertion_ < 0) return;
  insertion_ = -1;
  Changed(false);
}

void CMacroPalette::OnLButtonDown(int x, int y) { SelectAt(x, y); }

bool CMacroPalette::SelectAt(int x, int y) {
  const size_t hit = HitTestClipCell(layout_, folder_.size(), x, y);
  if (hit >= folder_.size()) return false;
  if (static_cast<int>(hit) != selected_) {
    selected_ = static_cast<int>(hit);
    Changed(false);
  }
  return true;
}

bool CMacroPalette::IsOnSelected(int x, int y) const {
  const size_t hit = HitTestClipCell(layout_, folder_.size(), x, y);
  return hit < folder_.size() && static_cast<int>(hit) == selected_;
}

void CMacroPalette::SelectClip(int index) {
  if (index < 0 || static_cast<size_t>(index) >= folder_.size()) return;
  // RowShowingClip reads layout_, which after an added or moved clip still describes the old
  // count, so the cells are laid out first.
  LayoutCells();
  first_row_ = RowShowingClip(layout_, static_cast<size_t>(index));
  selected_ = index;
  Changed(true);
}

void CMacroPalette::SelectLast() {
  // The layout clamps the row to the end.
  first_row_ = static_cast<int>(std::min<size_t>(folder_.size(), INT_MAX));
  // In an empty folder this gives -1, the value for no selection.
  selected_ = static_cast<int>(folder_.size()) - 1;
  Changed(true);
}

// A selected clip scrolled off above the first visible cell does not count as active, while one
// below the visible cells still does. The pointer leads into folder_'s own list, so use it before
// the folder changes.
const Clip* CMacroPalette::ActiveClip() const {
  if (selected_ < 0 || static_cast<size_t>(selected_) >= folder_.size()) return nullptr;
  if (static_cast<size_t>(selected_) < layout_.first_index) return nullptr;
  return &folder_.clips()[static_cast<size_t>(selected_)];
}

bool CMacroPalette::InsertInto(ceqn_editor& editor) const {
  const Clip* c = ActiveClip();
  return c && editor.insert_macro(c->text);
}

void CMacroPalette::BeginRename() {
  const Clip* c = ActiveClip();
  if (!c) return;
  // ActiveClip has made sure that the selection is not below first_index, so the subtraction
  // cannot wrap. A clip below the visible cells has no rectangle for the edit box and is left
  // alone by the next check.
  const size_t cell = static_cast<size_t>(selected_) - layout_.first_index;
  if (cell >= layout_.cells.size()) return;
  const GridRect& r = layout_.cells[cell];
  renaming_ = true;
  if (window_)
    window_->open_rename({r.left + kNameLeft, r.top + kNameTop, r.left + kNameLeft + kClipNameWidth, r.top + kNameBottom},
                         c->name);
}

bool CMacroPalette::CommitRename(const std::string& typed) {
  if (!renaming_) return false;
  // Cleared before the box is closed, so a second commit that arrives while it closes returns at
  // the check above.
  renaming_ = false;
  if (window_) window_->close_rename();
  if (selected_ < 0 || static_cast<size_t>(selected_) >= folder_.size()) return false;
  if (!folder_.rename(static_cast<size_t>(selected_), typed)) {
    show_message(kMsgClipRenameFailed);
    return false;
  }
  Changed(false);
  return true;
}

void CMacroPalette::CancelRename() {
  renaming_ = false;
  if (window_) window_->close_rename();
}

bool CMacroPalette::DeleteSelected() {
  if (!ActiveClip()) return false;
  // The question is asked only while the setting is 1, which is also the default when it is
  // missing; with another value the clip is deleted at once.
  if (profile().get_int(kConfirmSection, "Check", 1) == 1 &&
      host().message_box(ClipGridMessage(kMsgClipDeleteAsk), "", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  const size_t index = static_cast<size_t>(selected_);
  if (!folder_.remove(index)) {
    show_message(kMsgClipRemoveFailed);
    return false;
  }
  // Done only once the folder has removed the clip, since after a failure the clip keeps its card.
  cards_.erase(cards_.begin() + static_cast<std::ptrdiff_t>(index));
  // The same number names the next clip; after the last, nothing.
  if (static_cast<size_t>(selected_) >= folder_.size()) selected_ = -1;
  Changed(true);
  if (window_) window_->count_changed();
  return true;
}

void CMacroPalette::SortClips(bool descending) {
  // The old order of names is the key to the cards. If b, a becomes a, b, then a is found at old
  // index 1 and takes cards_[1].
  std::vector<std::string> before;
  for (const Clip& c : folder_.clips()) before.push_back(c.name);
  folder_.sort(descending);
  // The cards follow their clips (names are distinct).
  std::vector<std::unique_ptr<ImageCanvas>> sorted;
  for (const Clip& c : folder_.clips()) {
    const size_t i = static_cast<size_t>(std::find(before.begin(), before.end(), c.name) - before.begin());
    sorted.push_back(i < cards_.size() ? std::move(cards_[i]) : nullptr);
  }
  cards_ = std::move(sorted);
  descending_ = descending;
  Changed(true);
  if (window_) window_->order_changed();
}

// A positive n scrolls towards the first clip: from row 5, n = 1 gives row 4.
void CMacroPalette::ScrollRows(int n) {
  SetFirstRow(first_row_ - n);
}

void CMacroPalette::SetFirstRow(int row) {
  first_row_ = std::max(0, row);
  Changed(true);
}

void CMacroPalette::AutoScrollAt(int x, int y, uint32_t now_ms) {
  // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
  // 0x10 it is 32. scrolled_once_ lets the first step through, as there is no earlier time to
  // compare with.
  if (scrolled_once_ && now_ms - last_scroll_ms_ < kAutoScrollMs) return;
  int step = 0;
  if (layout_.top_band.contains(x, y)) step = 1;
  else if (layout_.bottom_band.contains(x, y)) step = -1;
  // Outside the bands no time is noted, so moving through the middle of the grid does not delay
  // the next step.
  if (!step) return;
  last_scroll_ms_ = now_ms;
  scrolled_once_ = true;
  ScrollRows(step);
}

void CMacroPalette::PaintGrid(Canvas& c) {
  const int w = c.width(), h = c.height();
  c.FillRect({0, 0, w, h}, Brush{BS_SOLID, RGB(255, 255, 255)});
  const LogFont old_font = c.SelectFont(name_font());
  const int old_mode = c.SetBkMode(TRANSPARENT);
  const COLORREF old_color = c.SetTextColor(RGB(0, 0, 0));
  TextMetrics tm;
  const int text_h = c.GetTextMetrics(tm) ? tm.height : 12;
  const size_t n = folder_.size();
  GridRect last_drawn;
  bool drew_any = false;
  size_t k = 0;
  for (; k < layout_.cells.size(); ++k) {
    const size_t index = layout_.clip_at(k, n);
    if (index >= n) break;
    const GridRect& r = layout_.cells[k];
    // A clip without a card still gets its name, ring and bar.
    if (const ImageCanvas* card = cards_[index].get())
      c.BitBlt(r.left + kCardOffset, r.top + kCardOffset, kClipCardWidth, kClipCardHeight, card, 0, 0, SRCCOPY);
    const std::string shown = FitClipName(folder_.clips()[index].name, name_width);
    if (!shown.empty()) {
      const int tw = name_width(shown);
      const int x = r.left + kNameLeft + (kClipNameWidth - tw) / 2;
      const int y = r.top + kNameTop + (kNameBottom - kNameTop - text_h) / 2;
      c.TextOut(x, y, utf8_to_narrow(shown));
    }
    if (static_cast<int>(index) == selected_) DrawSelectionRing(c, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    // The insertion bar is four one-pixel lines side by side at the cell's left edge, reaching
    // slightly over its border.
    const Pen old_pen = c.SelectPen(Pen{PS_SOLID, 1, RGB(0, 0, 0)});
    if (static_cast<int>(index) == insertion_)
      for (int x : {r.left + 2, r.left + 1, r.left, r.left - 1}) c.MoveTo(x, r.top - 1), c.LineTo(x, r.bottom + 2);
    c.SelectPen(old_pen);
    last_drawn = r;
    drew_any = true;
  }
  // After the last clip: the bar stands at the right edge of its card.
  const bool ran_out = layout_.first_index + k >= n;
  // Drawn only when the last clip is in view: with 10 clips, first_index 6 and 4 cells drawn, 6 +
  // 4 reaches 10. Further up, the last cell drawn is not the end of the list.
  if (drew_any && insertion_ >= 0 && static_cast<size_t>(insertion_) == n && ran_out) {
    const Pen old_pen = c.SelectPen(Pen{PS_SOLID, 1, RGB(0, 0, 0)});
    for (int x : {last_drawn.right - 2, last_drawn.right - 1, last_drawn.right, last_drawn.right + 1})
      c.MoveTo(x, last_drawn.top - 1), c.LineTo(x, last_drawn.bottom + 2);
    c.SelectPen(old_pen);
  }
  c.SetTextColor(old_color);
  c.SetBkMode(old_mode);
  c.SelectFont(old_font);
  // The frame is painted last, so it covers cards or bars that reach the window's edge.
  const Brush frame{BS_SOLID, kFrameColor};
  c.FillRect({0, 0, w, kFrameWidth}, frame);
  c.FillRect({0, h - kFrameWidth, w, h}, frame);
  c.FillRect({0, 0, kFrameWidth, h}, frame);
  c.FillRect({w - kFrameWidth, 0, w, h}, frame);
}

void set_clip_sink(ClipSink s) { sink() = std::move(s); }

bool AddClipText(const std::string& qvf) {
  if (sink()) return sink()(qvf);
  // No Clips window: the clip goes into the default folder all the same.
  ceqn_import_mgr reader;
  ceq* tree = read_qvf(qvf, reader);
  if (!tree) return false;
  // The tree was needed only to prove that the text can be read; the title used below is kept in
  // the reader.
  delete_node_tree(tree);
  std::string path;
  if (!GetClipsFolder(path)) return false;
  ClipFolder folder;
  folder.load(path);
  return folder.add(qvf, title_of(reader), SIZE_MAX);
}

void install_clip_commands() {
  bind_document_command(ID_EDIT_MAKE_CLIP,
                        {[](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = d.block_mode; },
                         [](CQuillvaneDoc& d) {
                           // Checked again because the state that enables the menu item is asked
                           // for separately from running the command.
                           if (!d.block_mode) return;
                           mystring out;
                           if (!ceqn_export_mgr::write_selection(&d, out) || out.empty()) return;
                           AddClipText(out.str());
                         }});
}

}  // namespace qv
