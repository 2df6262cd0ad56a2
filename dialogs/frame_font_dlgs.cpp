/*
 * Two dialogs that gather choices and hand them back through accessors. The constructor stores the
 * opening values, build() creates the controls and handlers, on_init() fills and selects from the
 * stored values, and OnOK() reads the controls back into the members before it calls the base
 * class. SetFaceMixed() and SetStyleMixed() have to be called before the font dialog opens,
 * because on_init() reads their flags.
 */
#include "dialogs/frame_font_dlgs.h"

#include "dialogs/format_common.h"
#include "dialogs/format_pictures.h"

#include "platform/measure.h"

namespace qv::dlg {

namespace {

// The index is the frame style number, so the order is fixed: 0 is Rectangle and 36 is Star. The
// same number is added to kFrameStyle0Id to give each button its id.
const char* const kFrameNames[kFrameStyles] = {
    "Rectangle",           "Top-left corner",        "Top-right corner",      "Bottom-left corner",
    "Bottom-right corner", "Top and bottom",         "Left and right",        "Circle",
    "Ellipse",             "Rounded ends",           "Rounded rectangle",     "Concave corners",
    "Bevelled corners",    "Notched corners",        "Stepped corners",       "Squares at corners",
    "Triangle up",         "Triangle right",         "Stretched triangle up", "Right triangle (left)",
    "Triangle down",       "Triangle left",          "Stretched triangle down", "Right triangle (right)",
    "Diamond",             "Parallelogram right",    "Trapezoid (top)",       "Parallelogram left",
    "Trapezoid (bottom)",  "Pentagon",               "Hexagon",               "Stretched hexagon",
    "Arrow right",         "Notched both sides",     "Arrow left",            "Octagon",
    "Star",
};

const char* const kStyleNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

}  // namespace

const char* FrameStyleName(int style) { return style >= 0 && style < kFrameStyles ? kFrameNames[style] : ""; }

FrameCornerDialog::FrameCornerDialog(int style, bool inside, ceqn* settings)
    : Dialog(kFrameDialogId, "Frame Types and Corner Options"), style_(style), inside_(inside), settings_(settings) {}

void FrameCornerDialog::build() {
  add(0, Kind::Label, "Please choose a Frame type.");
  add(0, Kind::Label,
      "Frame type can be changed again from this dialog, if the template button is clicked while the cursor is "
      "located inside a frame.");
  Control& colours = add(kFrameColorPictureId, Kind::Custom);
  colours.width = kFramePictureWidth;
  colours.height = kFramePictureHeight;
  colours.paint = [](qv::Canvas& canvas, int w, int h) { PaintFrameColorsPicture(canvas, w, h); };
  add(0, Kind::Label,
      "Frame may have a Frame Line Color and a separate Fill Color inside. Please locate the cursor inside the "
      "frame box and click 'Apply Frame Background' button from the Color floating window.");
  add(0, Kind::Group, "Frame types");
  for (int s = 0; s < kFrameStyles; ++s) {
    Control& c = add(kFrameStyle0Id + s, Kind::Radio, kFrameNames[s]);
    c.width = kFramePictureWidth;
    c.height = kFramePictureHeight;
    // Drawing reads settings_ at paint time, so the caller's settings have to outlive the dialog.
    c.paint = [this, s](qv::Canvas& canvas, int w, int h) { PaintFramePicture(canvas, w, h, settings_, s); };
  }
  add(kFrameChangeId, Kind::Check, "Change the current Frame");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
}

bool FrameCornerDialog::on_init() {
  enable(kFrameChangeId, inside_);
  // A number past the table falls back to Rectangle: 40 opens with the first button checked. A
  // negative one matches no button, so none is checked and OnOK() leaves style_ alone unless the
  // user picks one.
  if (style_ >= kFrameStyles) style_ = 0;
  for (int s = 0; s < kFrameStyles; ++s) set_check(kFrameStyle0Id + s, s == style_);
  return true;
}

void FrameCornerDialog::OnOK() {
  change_ = checked(kFrameChangeId);
  for (int s = 0; s < kFrameStyles; ++s)
    if (checked(kFrameStyle0Id + s)) style_ = s;
  Dialog::OnOK();
}

FontDialog::FontDialog(std::string face, int bits, float size, std::vector<std::string> families)
    : Dialog(kFontDialogId, "Font"), face_(std::move(face)), bits_(bits), initial_size_(size),
      families_(std::move(families)) {}

void FontDialog::build() {
  add(0, Kind::Label, "&Font:");
  add(kFontFaceListId, Kind::ListBox).sorted = true;
  add(0, Kind::Label, "Font st&yle:");
  add(kFontStyleListId, Kind::ListBox);
  add(0, Kind::Label, "&Size:");
  add(kFontSizeEditId, Kind::NumEdit);
  add(kFontSizeListId, Kind::ListBox);
  add(0, Kind::Group, "Sample");
  add(kFontSampleId, Kind::Label, "AaBbcde YyZz 0123");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  // A style that is not uniform stays unselected until the user picks one.
  on(kFontStyleListId, Notify::Change, [this](Event& e) {
    // Selections made by the program leave the flag set, so OnOK() reports a style for a mixed
    // selection only after the user has picked one.
    if (e.origin == Origin::User) style_mixed_ = false;
  });
  on(kFontSizeListId, Notify::Change, [this](Event& e) {
    // The list writes the edit and the edit selects in the list; acting on user changes only keeps
    // the two handlers from answering each other.
    if (e.origin != Origin::User) return;
    const int sel = selection(kFontSizeListId);
    if (sel >= 0) set_text(kFontSizeEditId, item(kFontSizeListId, sel));
  });
  on(kFontSizeEditId, Notify::Change, [this](Event& e) {
    if (e.origin != Origin::User) return;
    // A typed size that matches an entry selects it; another leaves none.
    select(kFontSizeListId, find_exact(kFontSizeListId, text(kFontSizeEditId)));
  });
}

bool FontDialog::on_init() {
  clear_items(kFontFaceListId);
  for (const std::string& f : families_) add_item(kFontFaceListId, f);
  // A face that is not among the families gets its own entry, so it can still be shown and
  // returned. Positions are looked up by name because the list is sorted and need not follow
  // families_.
  if (find_exact(kFontFaceListId, face_) < 0 && !face_.empty()) add_item(kFontFaceListId, face_);
  select(kFontFaceListId, face_mixed_ ? -1 : find_exact(kFontFaceListId, face_));
  clear_items(kFontStyleListId);
  for (const char* s : kStyleNames) add_item(kFontStyleListId, s);
  // The mask keeps the bold and italic bits, which are the entry's index: 5 & 3 = 1 selects Bold.
  select(kFontStyleListId, style_mixed_ ? -1 : (bits_ & 3));
  clear_items(kFontSizeListId);
  for (int s : kSizes) add_item(kFontSizeListId, std::to_string(s));
  if (initial_size_ > 0) {
    std::string shown;
    FormatDecimal(initial_size_, 2, shown);
    set_text(kFontSizeEditId, shown);
    select(kFontSizeListId, find_exact(kFontSizeListId, shown));
  }
  return true;
}

void FontDialog::OnOK() {
  const int face = selection(kFontFaceListId);
  // Chosen means that an entry is selected at OK, not that the user changed it. With no selection
  // face_ keeps the constructor's value.
  face_chosen_ = face >= 0;
  if (face_chosen_) face_ = item(kFontFaceListId, face);
  const int style = selection(kFontStyleListId);
  style_chosen_ = style >= 0 && !style_mixed_;
  if (style_chosen_) bits_ = style;
  // A size picked from the list, or typed as a whole number of 1-127
  // points; a size that opened as a fraction (10.5) and stays is no choice.
  int size = 0;
  // 12 is taken; 128 is above kFontMaxSize, so size_chosen_ is false and GetSize() returns 0. The
  // base OnOK() is called either way.
  size_chosen_ = ReadDialogInt(text(kFontSizeEditId), &size) && size >= kFontMinSize && size <= kFontMaxSize;
  size_ = size_chosen_ ? size : 0;
  Dialog::OnOK();
}

}  // namespace qv::dlg
