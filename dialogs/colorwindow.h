// The Color window without the toolkit: the application-wide colour table
// (kept in the user's "UserDefaultColor" file) beside the active document's
// table, each in a colour list; New, Delete and ReAssign through the colour
// name and value dialog; the two copy arrows; Apply, Apply Box Background
// and Apply Full (or Frame) Background through the document's appliers; the
// current-colour area with its values line; and the painting of the bar
// around its child windows (the lists and buttons are children the view
// places at the rectangles given here).
#pragma once

#include "dialogs/colorlist.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

class CQuillvaneDoc;
class ceq;

namespace qv {

enum : int {
  kColorAppListId = 2003,
  kColorDocListId = 2004,
  kColorNewId = 10001,
  kColorDeleteId = 10002,
  kColorReAssignId = 10003,
  kColorApplyId = 10004,
  kColorBoxBackId = 10005,
  kColorFullBackId = 10006,
};
constexpr int kColorAppListCode = 0xF;
constexpr int kColorDocListCode = 0xF00;
// The bar's size, and the place and size of its two lists.
constexpr int kColorBarWidth = 320, kColorBarHeight = 273;
constexpr int kColorAppListX = 10, kColorDocListX = 173, kColorListY = 22;
constexpr int kColorListWidth = 137, kColorListHeight = 139;
// The current colour id before the first ShowCurrentColor.
constexpr int kColorNotYetTold = 0x1FFFFF;
// Seconds a clicked list colour stays in the current-colour area.
constexpr std::time_t kClickShowSeconds = 3;
// Names in the current-colour area and the background rows are fitted to it.
constexpr int kColorNameWidth = 250;

// Messages of the window (string table texts).
extern const char* const kMsgDefaultTextAsBackground;  // 32907
extern const char* const kMsgNameTooLong;              // 32908
extern const char* const kMsgReservedNameChar;         // 32909
extern const char* const kMsgEmptyName;                // 32910
extern const char* const kMsgNameExists;               // 57638
extern const char* const kMsgColorInUse;               // 59395

// The values line of a colour ("RGB :  255,  0,  0" and so on, with
// "(Process)" or "(Spot)").
std::string ColorValuesLine(const color_unit_t& c);

// The user colour file: the Color folder's "UserDefaultColor"; empty when
// the folder cannot be had.
std::string UserColorsPath();
// Colour document text read into a table (emptied first), each colour with
// its own id, a repeated id skipped; false when the text gave no colour
// and could not be read.
bool ParseUserColors(std::string_view text, ceqn_color_table& table);
// The colour document of a table (an empty table writes the default colour).
std::string UserColorsText(const ceqn_color_table& table);
// Reads the file into the table (emptied first), each colour with its own
// id, a repeated id skipped. Without a readable file the table gets the
// nine built-in colours and the answer is false.
bool ReadUserColors(const std::string& path, ceqn_color_table& table);
// Writes the table as a colour document through a temporary file renamed
// over the old one; false with a reason when it could not be written (the
// old file then stays).
bool WriteUserColors(const std::string& path, const ceqn_color_table& table, std::string* error);

class ColorWindow {
 public:
  struct Button {
    int id;
    std::string caption;
    Rect rect;
    bool enabled;
  };
  // One background row: its button's caption and, when a background is
  // set, its colour's name and swatch (no name and an empty swatch when the
  // id is not in the document's table).
  struct BackgroundRow {
    std::string caption;
    bool has_background = false;
    bool known = false;
    std::string name;
    COLORREF swatch = 0;
  };

  ColorWindow();
  ColorWindow(const ColorWindow&) = delete;
  ColorWindow& operator=(const ColorWindow&) = delete;
  ~ColorWindow();

  // Creation: the lists, buttons and arrows; the user colours are read and
  // the default text colour set from them.
  void Create();

  // ---- the calls of the frames, the document and the view
  void SetDocumentColorTable(ceqn_color_table* table);
  void RedrawLists();
  void EnableApplyButton(bool on);
  void ShowCurrentColor(int color, int background);
  // The wheel over the application list, the document list or elsewhere
  // on the bar; true when the bar took it.
  bool ScrollListsByWheel(int notches, bool over_app_list, bool over_doc_list, bool over_bar);

  // ---- the user's acts
  void OnButton(int id);
  void OnNew();
  void OnDelete();
  void OnReAssign();
  void OnApply();
  void OnApplyBoxBackground();
  void OnApplyFullBackground();
  void OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  // The bar is closed: the user colours are written.
  void OnClose();
  int OnColorListClick(int code);
  int OnColorListDblClk(int code);

  // ---- rules
  void UpdateArrows();
  void SelectDocumentColor(int32_t id);
  // The colour Apply and the background buttons use: the document list's
  // selection (not colour 0), else the document's colour matching the
  // application list's selection (added to the document when missing),
  // else 0. -1 when the document's table cannot take the colour.
  int32_t ChooseColorId();
  // The colour of the current-colour area; false when it stays empty.
  bool CurrentColorShown(color_unit_t* out) const;
  BackgroundRow BoxRow() const;
  BackgroundRow FrameRow() const;
  // The frame template's second child around the current box, or null.
  ceq* FrameTarget() const;
  bool InRightArrow(int x, int y) const;
  bool InLeftArrow(int x, int y) const;

  // Paints the bar (not its children) into a canvas of the bar's size; the
  // button captions and states follow the document (step 3 of painting).
  void Paint(Canvas& canvas);
  // The same caption and state update without a canvas.
  void UpdateButtons();

  // ---- state
  CColorList& app_list() { return app_list_; }
  CColorList& doc_list() { return doc_list_; }
  ceqn_color_table& app_table() { return app_table_; }
  const std::vector<Button>& buttons() const { return buttons_; }
  const Button* button(int id) const;
  bool right_arrow_enabled() const { return app_to_doc_; }
  bool left_arrow_enabled() const { return doc_to_app_; }
  int current_color() const { return current_color_; }
  std::time_t last_click() const { return last_click_; }
  // How many times the bar asked to be repainted.
  int invalidations() const { return invalidations_; }

  // ---- hooks
  // The active document, or null.
  std::function<CQuillvaneDoc*()> active_document;
  // Closes the palettes' popups (flags as ReleasePaletteButtons).
  std::function<void(int flags)> release_palettes;
  // The bar's repaint and whether it is shown.
  std::function<void()> on_invalidate;
  std::function<bool()> visible;
  // The user colour file; UserColorsPath() when empty.
  std::string user_colors_path;
  // The fonts: headings and current colour (Arial 8), buttons.
  LogFont headings_font, current_font;

 private:
  void Invalidate();
  void SetButton(int id, const std::string* caption, const bool* enabled);
  // Saves the application table after a change; a failure is told once.
  void SaveUserColors();
  void MarkDocumentChanged();
  const std::string& path();

  CColorList app_list_;
  CColorList doc_list_;
  std::vector<Button> buttons_;
  std::vector<Point> right_arrow_, left_arrow_;
  bool doc_to_app_ = false;
  bool app_to_doc_ = false;
  bool arrow_pressed_ = false;
  ceqn_color_table app_table_;
  int current_color_ = kColorNotYetTold;
  int current_background_ = 0;
  std::time_t last_click_ = 0;
  int invalidations_ = 0;
  bool created_ = false;
  bool write_failure_told_ = false;
  std::string resolved_path_;
};

}  // namespace qv
