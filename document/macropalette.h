// The Clips window's grid without the toolkit: the clips of one folder with
// their card pictures, the selection, scrolling, drops and the commands of
// the grid's menu, and the painting of the whole grid into a canvas. The
// toolkit's window (app/clipswindow.*) forwards its events here and copies
// the painted picture to the screen; what only a window can do (the rename
// edit, menus, message boxes, the drag) it reaches through MacroPaletteWindow.
//
// The clips themselves, their files and "Clips.lst" are qv::ClipFolder's
// (platform/clipfolder.h); the geometry is platform/clipgrid.h's.
#pragma once

#include "platform/clipfolder.h"
#include "platform/clipgrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ceqn_editor;

namespace qv {

class Canvas;
class ImageCanvas;

// The card a clip is shown on and the part of it the equation is fitted in.
inline constexpr int kClipCardWidth = 110;
inline constexpr int kClipCardHeight = 85;
inline constexpr int kClipThumbLeft = 12;
inline constexpr int kClipThumbTop = 12;
inline constexpr int kClipThumbWidth = 86;
inline constexpr int kClipThumbHeight = 61;
// What the clip folder's bound counts for each card.
static_assert(uint64_t{kClipCardWidth} * kClipCardHeight * 4 == kClipCardBytes, "a card's bytes as the bound counts them");
// The view rate the equations of the cards are laid out at before fitting.
inline constexpr int kClipThumbRate = 300;
// The widest name the rename edit takes, in characters.
inline constexpr int kClipRenameLimit = 64;
// Messages of the grid.
inline constexpr int kMsgClipDeleteAsk = 57658;   // "Do you really want to delete this item?"
inline constexpr int kMsgClipRenameFailed = 57661;  // "Can't rename the clip."
inline constexpr int kMsgClipRemoveFailed = 57662;  // "Can't remove clip and qvc-file."
const char* ClipGridMessage(int id);
// The menu of a clip and its commands.
inline constexpr int kClipMenuId = 1449;
enum : int {
  ID_CLIP_INSERT = 32892,
  ID_CLIP_COPY = 32893,
  ID_CLIP_RENAME = 32887,
  ID_CLIP_DELETE = 32888,
  ID_CLIP_ASCEND = 32890,
  ID_CLIP_DESCEND = 32891,
};

// Where the equation of a clip goes on its card: the fitted size and its
// top-left corner inside the card (centred in the 86 x 61 area).
struct ClipThumbPlace {
  int width = 0, height = 0;
  int left = 0, top = 0;
  bool operator==(const ClipThumbPlace&) const = default;
};
// An equation of W x H pixels at the thumbnail rate fitted into the area:
// when it is larger, scaled by min(86 / W, 61 / H) (in single precision,
// sizes truncated); centred with halves truncated.
ClipThumbPlace FitClipThumb(int width, int height);

// The card of a clip: the card itself with the equation of the QVF text
// drawn at its fitted size. The equation is laid out again at the fitted
// rate rather than shrunk as a picture, so that its strokes stay sharp.
// False (nothing made) when the text does not read as an equation.
// `title` receives the title the text carries.
std::unique_ptr<ImageCanvas> RenderClipCard(const std::string& qvf, std::string* title = nullptr,
                                            ClipThumbPlace* placed = nullptr);

// What the grid needs of its window.
class MacroPaletteWindow {
 public:
  virtual ~MacroPaletteWindow() = default;
  virtual void invalidate() = 0;
  // The scroll bar: range 0..total rows, a page of `rows`, the position.
  virtual void set_scroll(int total_rows, int rows, int position) { (void)total_rows, (void)rows, (void)position; }
  // The clip count or the sort order changed (the Clips window's labels).
  virtual void count_changed() {}
  virtual void order_changed() {}
  // Opens the rename edit at a rectangle of the grid with a text.
  virtual void open_rename(const GridRect& where, const std::string& text) { (void)where, (void)text; }
  virtual void close_rename() {}
};

class CMacroPalette {
 public:
  // Out of line, as the destructor: the cards' canvas is only declared here.
  explicit CMacroPalette(MacroPaletteWindow* window = nullptr);
  ~CMacroPalette();
  CMacroPalette(const CMacroPalette&) = delete;
  CMacroPalette& operator=(const CMacroPalette&) = delete;

  // Shows a clip folder: empty for the default Clips folder. False when the
  // folder cannot be had (nothing is shown then and nothing can be added).
  bool SetFolder(const std::string& name = {});
  const std::string& folder_name() const { return folder_name_; }
  bool has_folder() const { return has_folder_; }
  const ClipFolder& folder() const { return folder_; }
  size_t count() const { return folder_.size(); }
  bool descending() const { return descending_; }
  int selected() const { return selected_; }
  int first_row() const { return first_row_; }
  int insertion_index() const { return insertion_; }
  const ClipGridLayout& layout() const { return layout_; }
  const ImageCanvas* card(size_t index) const;

  // The window's client size; the grid lays out again.
  void SetClientSize(int width, int height);
  void LayoutCells();

  // Adds a clip (a drop at a point puts it before the clip under the point,
  // else it goes last) and selects it. False, with nothing added, when the
  // text does not read as an equation or its file cannot be written; the
  // latter is told to the user.
  bool AddClip(const std::string& qvf, std::optional<std::pair<int, int>> point = std::nullopt);
  // The grid's own clip dropped at a point: moved there.
  void MoveClip(int x, int y);
  // Where a drop at a point would go, shown as the insertion bar until the
  // next paint.
  void ShowInsertionBar(int x, int y);
  void HideInsertionBar();

  // A press selects the clip under it (empty space keeps the selection).
  void OnLButtonDown(int x, int y);
  // The selected clip under the point, if any (double clicks, drags, menus).
  bool IsOnSelected(int x, int y) const;
  // Selects the clip under a point; false on empty space (no menu then).
  bool SelectAt(int x, int y);
  void SelectClip(int index);
  void SelectLast();
  // The selected clip, when it is one and lies in view.
  const Clip* ActiveClip() const;

  // The menu's commands.
  // Inserts the selected clip into an editor as one undoable step.
  bool InsertInto(ceqn_editor& editor) const;
  // Opens the rename edit on the selected clip.
  void BeginRename();
  // The edit lost the focus: the typed name is taken; false with 57661
  // shown when it cannot be.
  bool CommitRename(const std::string& typed);
  // Esc: the edit closes and the name stays.
  void CancelRename();
  bool renaming() const { return renaming_; }
  // Deletes the selected clip, asking first unless "Check" is 0.
  bool DeleteSelected();
  void SortClips(bool descending);

  // Scrolling by rows (positive: towards the first row).
  void ScrollRows(int n);
  void SetFirstRow(int row);
  // Drags: a point in the top or bottom band scrolls one row, at most once
  // per 200 ms of `now_ms`.
  void AutoScrollAt(int x, int y, uint32_t now_ms);

  // The whole grid (white, cards, names, selection ring, insertion bar,
  // frame) into a canvas of the client size.
  void PaintGrid(Canvas& canvas);

  // The drag of the grid's own clip runs.
  bool dragging_own = false;
  int drag_source = -1;

 private:
  void Reload();
  void Changed(bool layout);
  std::string RenderCard(size_t index);

  MacroPaletteWindow* window_;
  ClipFolder folder_;
  std::vector<std::unique_ptr<ImageCanvas>> cards_;
  std::string folder_name_;
  bool has_folder_ = false;
  int width_ = 0, height_ = 0;
  int first_row_ = 0;
  int selected_ = -1;
  int insertion_ = -1;
  bool renaming_ = false;
  bool descending_ = false;
  uint32_t last_scroll_ms_ = 0;
  bool scrolled_once_ = false;
  ClipGridLayout layout_;
};

// Where "Make a Clip" sends the selection's QVF text: the Clips window
// installs itself; without one the clip goes into the default Clips folder.
using ClipSink = std::function<bool(const std::string& qvf)>;
void set_clip_sink(ClipSink sink);
// Hands a text to the sink (or the default folder); false when nothing was
// added.
bool AddClipText(const std::string& qvf);

// Binds "Make a Clip" (its update rule: a block selection exists).
void install_clip_commands();

}  // namespace qv
