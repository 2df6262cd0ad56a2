// The main window's boxes without the toolkit: the font name, style, size
// and style-set boxes of the main toolbar and the zoom box of the status
// bar, as control models on the dialog kit, with the status bar's first pane.
// They show the selection's attributes (UpdateBarsFromSelection) and pass
// the user's choices on to the active document. The toolbar's widgets mirror
// these models.
#pragma once

#include "dialogs/kit.h"
#include "platform/fontlibrary.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CQuillvaneDoc;
class ceqn_editor;

namespace qv {

enum : int {
  kFontBoxId = 57501,
  kSizeBoxId = 57502,
  kStyleBoxId = 57503,
  kStyleSetBoxId = 57504,
  kZoomBoxId = 32846,
};

// The fixed entries of the style-set box.
extern const char* const kStyleSetSeparator;  // 29 hyphens
constexpr int kStyleSetFixedEntries = 5;
constexpr int kZoomFreeSlot = 5;  // the zoom box's entry for a zoom outside the presets

// What the boxes apply to a document and that belongs to the document's
// commands; an operation left empty does nothing.
struct BoxOps {
  std::function<void(CQuillvaneDoc&, float points)> apply_font_size;
  std::function<void(CQuillvaneDoc&, const std::string& face)> apply_font_name;
  // Applies a style-set or settings file (the default reports a missing
  // file with the style-set message and does nothing else).
  std::function<void(CQuillvaneDoc&, const std::string& path)> apply_style_set_file;
  // The style-set dialog, run modally.
  std::function<void(CQuillvaneDoc&)> style_set_dialog;
  // The Color window's display of the selection's colour (-1 when mixed)
  // and background, and whether its Apply button works.
  std::function<void(int color, int background, bool selection)> show_color;
};
BoxOps& box_ops();

// The message of a style-set file that is missing or too short.
std::string StyleSetFileMessage(const std::string& path);

// One entry of the size list: its text and the value it applies, in the
// document's display unit.
struct SizeEntry {
  std::string text;
  double value;
};
std::vector<SizeEntry> size_list(int unit);
// The value the size box applies when none of its entries is chosen.
double size_when_none_chosen(int unit);
// A size in points as the size box shows it in a unit (the full size is
// the base of a per-cent unit).
std::string font_size_text(double points, int unit, double full_size);
// The status-pane text of a style number, or null.
const char* style_pane_text(int n);

class MainBoxes : public dlg::Panel {
 public:
  // `active` finds the active document (null when there is none).
  explicit MainBoxes(std::function<CQuillvaneDoc*()> active);

  // The status bar's first pane.
  const std::string& pane_text() const { return pane_text_; }
  void set_pane_text(std::string text);

  // Shows the attributes of an editor's selection in every box, the pane,
  // the Color window and (through after_update) the Size window.
  void UpdateBarsFromSelection(ceqn_editor& e);
  void ShowStyleIndex(int n);
  void ShowFontSize(float points);
  void SetZoomCombo(int percent);

  // The size box: its list is rebuilt in the document's unit when it drops
  // down; Enter applies its text.
  void OnSizeBoxDropDown();
  void ApplySizeText();
  // The style-set box: the files are listed while it is open.
  void FillStyleSetList();
  void OnStyleSetBoxCloseUp();
  void ApplyStyleSetChoice();
  // The installed fonts, then the two-blank entry. With the families' kinds,
  // bitmap-only families are left out (the program draws outlines only) and
  // the kinds are kept for the items' pictures.
  void FillFontList(const std::vector<std::string>& families,
                    std::map<std::string, FontLibrary::Kind> kinds = {});
  // The kind of a listed family, or null when it is not known.
  const FontLibrary::Kind* font_kind(const std::string& name) const;
  // The recent section of the font box: at most kRecentFonts names at the
  // top (item data 1), newest first, each also keeping its place in the
  // sorted part. A recent name is found by its exact text, so picking it
  // again moves it to the top without growing the section.
  static constexpr int kRecentFonts = 6;
  void AddToRecentFont(const std::string& name);
  int recent_font_count() const;
  // The font box's edit text when its list closes: kept when an entry
  // equals it (ASCII case ignored), else emptied.
  std::string ValidateFontText(const std::string& typed) const;
  // Completion of a typed start: the first family beginning with it (ASCII
  // case ignored), or empty when none does.
  std::string CompleteFontText(const std::string& typed) const;

  // Gives the keyboard back to the equation after a choice.
  std::function<void()> focus_frame;
  // Runs after UpdateBarsFromSelection (the Size window).
  std::function<void()> after_update;

 protected:
  void build() override;

 private:
  void OnZoomBoxChange();
  void OnStyleBoxChange();
  void OnFontNameBoxChange();
  void OnSizeBoxChange();
  void focus() {
    if (focus_frame) focus_frame();
  }

  std::function<CQuillvaneDoc*()> active_;
  std::string pane_text_;
  std::map<std::string, FontLibrary::Kind> font_kinds_;
};

}  // namespace qv
