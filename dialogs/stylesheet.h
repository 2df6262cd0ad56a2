// The Equation Preferences sheet: the document's styles, sizes, layout
// parameters, gap table, font families, summation and integral shapes and
// arrowheads, with the application's two space-bar codes, on four pages
// (Define Spacing with its eighteen nested pages, Define Style, Define Size,
// Define Shape).
//
// The sheet keeps a snapshot of the document's settings taken at opening and
// a working copy the pages are gathered into. Preview writes the working copy
// into the document; OK records it as one undoable command (its undo returns
// the four tables to what they were before the sheet, also after a Preview);
// Cancel, Esc and the title bar put the snapshot back. The gap page is the
// exception: it writes the document's gap table as the user changes it.
//
// The space-bar codes reach the settings store only at OK and Make Default;
// a Preview sets them in memory, and Cancel takes them back.
#pragma once

#include "core/ceqn.h"
#include "dialogs/controls.h"
#include "dialogs/spacing_fields.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuillvaneDoc;

namespace qv::dlg {

// The caption string's id doubles as the sheet's template id.
constexpr int kStyleSheetId = 57660;
constexpr const char* kStyleSheetTitle = "Equation Preferences";
constexpr int kStyleSheetPagesId = 12320;
constexpr int kSpacingPagesId = 12330;

// The outer pages in tab order; the opener's first-page index names one.
enum : int { kDefineSpacingPage = 0, kDefineStylePage = 1, kDefineSizePage = 2, kDefineShapePage = 3 };
enum : int {
  kDefineSpacingTemplate = 133,
  kDefineStyleTemplate = 132,
  kDefineSizeTemplate = 131,
  kDefineShapeTemplate = 138,
  kTeXRuleTemplate = 1579,
};

// The sheet's own buttons.
enum : int {
  kSheetFactoryButton = 1,
  kSheetMakeDefaultButton = 2,
  kSheetUseDefaultButton = 3,
  kSheetOkButton = 4,
  kSheetCancelButton = 5,
  kSheetPreviewButton = 6,
};

// Define Style controls.
enum : int { kBoxLevelListId = 1270, kFontSetListId = 1145 };
extern const int kStyleFontListIds[11];
extern const int kStyleBoldIds[11];
extern const int kStyleItalicIds[11];
extern const char* const kStyleRowLabels[11];
extern const char* const kFontSetTexts[4];

// Define Size controls: the rows in screen order.
struct SizeRow {
  const char* label;
  int edit_id, unit_id;
  int entry;    // size entry
  int picture;  // 1-11
  int bitmap;   // rows of one bitmap show one drawing (the user sizes)
};
extern const SizeRow kSizeRows[11];
// The size entries picture `picture` marks: those of every row that shares
// its row's bitmap; none for a number no row shows.
std::vector<int> SizePictureEntries(int picture);
constexpr int kSizeUser3Row = 8;  // shown, never changed
constexpr int kPictureId = 2270;

// Define Shape controls.
enum : int {
  kSpaceBarListId = 1135,
  kShiftSpaceListId = 1136,
  kSumShapeListId = 1138,
  kIntShapeListId = 1139,
  kArrowPresetListId = 1159,
  kArrowHeightSpinId = 1102,
  kArrowPeakSpinId = 1162,
  kArrowCentreSpinId = 1163,
  kArrowThicknessSpinId = 1164,
  kArrowScaleSpinId = 1165,
  kArrowPreviewId = 1166,
  kSumPictureId = 2271,
  kIntPictureId = 2272,
};
// The label that shows a spin's value, or -1.
int LabelIdForSpin(int spin_id);
constexpr int kSpaceListCount = 29;
extern const char* const kSpaceListTexts[kSpaceListCount];
// Row 0 is the document's arrowhead of the last opening; rows 1-11 the
// built-in shapes.
constexpr int kArrowPresetRows = kArrowheadPresets + 1;  // the document's own, then the presets
extern const char* const kArrowPresetNames[kArrowPresetRows];
ceqn_arrowhead ArrowHeadPreset(int row);

// The five numbers of an arrowhead outline (height, peak distance, centre
// distance, line thickness, scale divisor), as the Define Shape page reads a
// document's left arrowhead.
ceqn_arrowhead ArrowheadNumbers(const ceqn_glyph& left);

// Gap page controls.
enum : int {
  kGapLeftListId = 1032,
  kGapRightListId = 1033,
  kGapListId = 1034,
  kGapSeparateId = 1370,
  kFunctionSideListId = 1035,
  kFunctionInnerListId = 1036,
  kGapCommaId = 1371,
  kGapNotInScriptsId = 1372,
};
extern const char* const kSpacingClassTexts[11];
// Flags of the gap table's cell [11][10].
enum : int32_t { kGapSeparateFlag = 0x2, kGapCommaFlag = 0x4, kGapNotInScriptsFlag = 0x8 };

// Everything the sheet edits.
struct SheetTables {
  ceqn_style styles[kStyleCount];
  cunit sizes[11];
  cunit spacings[kSpacingCount];
  mystring fonts[16];
  int32_t gap[12][11] = {};
  int32_t sum = 2;
  int32_t integral = 1;
  int32_t space = 5;
  int32_t space_shift = 6;
  ceqn_glyph left, right;

  // The document's settings and the application's space-bar codes.
  void take(ceqn& doc);
  // The built-in tables (Factory Setting's source).
  void load_factory();
  // Whether the document's settings equal these (space codes aside).
  bool same_as(ceqn& doc) const;
  // Gives the document these settings (space codes aside).
  void put_back(ceqn& doc) const;
};

class CDefineStyleSheet;

// A page of the sheet: it finds the document through the sheet.
class SheetPage : public Panel {
 public:
  SheetPage(int template_id, std::string title, CDefineStyleSheet& sheet)
      : Panel(template_id, std::move(title)), sheet_(sheet) {}
  // The picture shown beside the fields (0 for none).
  int picture() const { return picture_; }

 protected:
  CQuillvaneDoc* doc() const;
  void show_picture(int n);
  CDefineStyleSheet& sheet_;
  int picture_ = 1;
};

class CDefineStylePage : public SheetPage {
 public:
  explicit CDefineStylePage(CDefineStyleSheet& sheet);
  // The working copy of the 33 styles.
  std::array<ceqn_style, kStyleCount>& styles() { return styles_; }
  void ShowBoxLevel();
  int font_set() const { return selection(kFontSetListId); }

 protected:
  void build() override;
  bool on_init() override;

 private:
  void OnFontChange(int row);
  void OnStyleBitsChange(int row);
  std::array<ceqn_style, kStyleCount> styles_;
};

class CDefineSizePage : public SheetPage {
 public:
  explicit CDefineSizePage(CDefineStyleSheet& sheet);
  // Shows sizes (per size entry) in the rows.
  void show_sizes(const cunit* sizes);
  // Reads the rows into size entries.
  void read_sizes(cunit* sizes) const;
  MeasureField& field(int row) { return fields_[static_cast<size_t>(row)]; }

 protected:
  void build() override;
  bool on_init() override;

 private:
  std::array<MeasureField, 11> fields_;
};

class CDefineShapePage : public SheetPage {
 public:
  explicit CDefineShapePage(CDefineStyleSheet& sheet);
  void UpdateArrowDisplay();
  // The five spin positions.
  ceqn_arrowhead numbers() const;
  void set_numbers(const ceqn_arrowhead& a);

 protected:
  void build() override;
  bool on_init() override;

 private:
  void OnArrowPresetChange();
  void OnSpinDelta(Event& e);
};

// One of the seventeen per-template spacing pages.
class CSpacingPage : public SheetPage {
 public:
  CSpacingPage(const SpacingPageSpec& spec, CDefineStyleSheet& sheet);
  const SpacingPageSpec& spec() const { return spec_; }
  void show_spacings(const cunit* spacings);
  void read_spacings(cunit* spacings) const;
  // The field of a layout parameter, or null.
  MeasureField* field_of(int index);

 protected:
  void build() override;
  bool on_init() override;

 private:
  const SpacingPageSpec& spec_;
  std::vector<MeasureField> fields_;  // one per field; the choice's unused
};

class CPageTeXRule : public SheetPage {
 public:
  explicit CPageTeXRule(CDefineStyleSheet& sheet);
  // Shows the document's gap table (opening and fills).
  void ShowGapTable(int32_t flags);

 protected:
  void build() override;
  bool on_init() override;

 private:
  void fill_classes(bool separate);
  void OnPartChange(int list_id);
  void OnGapChange();
  void OnFunctionSpaceChange(int list_id);
  void OnSeparateAlphaNumeric();
  void set_flag(int32_t flag, bool on);
};

class CDefineSpacingPage : public SheetPage {
 public:
  explicit CDefineSpacingPage(CDefineStyleSheet& sheet);
  ~CDefineSpacingPage() override;
  // The seventeen spacing pages in tab order.
  CSpacingPage& spacing(int tab) { return *spacing_[static_cast<size_t>(tab)]; }
  CPageTeXRule& tex_rule() { return *tex_rule_; }
  // Tab i's page (0-17).
  SheetPage* tab(int i);
  // Makes a tab the shown one, as a click on it does.
  void user_show_tab(int i);

 protected:
  void build() override;
  bool on_init() override;

 private:
  std::vector<std::unique_ptr<CSpacingPage>> spacing_;
  std::unique_ptr<CPageTeXRule> tex_rule_;
};

// Tab strip rows of the Define Spacing page: the first row count (up to 18)
// whose tabs are at least 34 pixels wide in a strip of `width` pixels.
int SpacingTabRows(int width);

class CDefineStyleSheet : public Dialog {
 public:
  // `doc` is the active document (null when there is none); the sheet opens
  // on `first_page`.
  CDefineStyleSheet(CQuillvaneDoc* doc, int first_page);
  ~CDefineStyleSheet() override;

  CQuillvaneDoc* doc() const { return doc_; }
  // Whether a document with a view is there to work on.
  bool active() const;
  int first_page() const { return first_page_; }

  CDefineSpacingPage& spacing_page() { return *spacing_; }
  CDefineStylePage& style_page() { return *style_; }
  CDefineSizePage& size_page() { return *size_; }
  CDefineShapePage& shape_page() { return *shape_; }
  // Activates an outer page as a click on its tab does.
  void user_show_page(int index);
  // The order CreateAllPages activated the pages in.
  const std::vector<int>& creation_order() const { return creation_order_; }

  const SheetTables& snapshot() const { return snapshot_; }
  const SheetTables& working() const { return working_; }
  int font_set_choice() const { return font_set_choice_; }

  void OnFactorySetting();
  void OnUseDefault();
  void OnMakeDefault();
  void OnPreview();
  void OnOkButton();
  void OnCancelButton();

  // Enter is OK, Esc is Cancel.
  bool PreTranslateKey(int vk) override;
  void OnOK() override { OnOkButton(); }
  void OnCancel() override { OnCancelButton(); }

 protected:
  void build() override;
  bool on_init() override;

 private:
  void CreateAllPages();
  void GatherPages(bool store_space_codes);
  void Fill(const SheetTables& source, int font_set_entry);
  void ApplyArrowheadChoice();
  // What Preview and OK apply after the tables: the working copy's space
  // codes and the arrowheads, then the refresh.
  void ApplyRest();
  void Refresh(bool mark);
  void WriteWorking(bool fonts);

  CQuillvaneDoc* doc_;
  int first_page_;
  SheetTables snapshot_;
  SheetTables working_;
  int font_set_choice_ = 0;
  bool filled_ = false;
  std::vector<int> creation_order_;
  std::unique_ptr<CDefineSpacingPage> spacing_;
  std::unique_ptr<CDefineStylePage> style_;
  std::unique_ptr<CDefineSizePage> size_;
  std::unique_ptr<CDefineShapePage> shape_;
};

// Opens the sheet modally on a page of the document (the commands Define
// Spacing, Define Style, Define Size and the space palette's shape item);
// the run's result (4 after OK, 2 after Cancel).
int RunStyleSheet(CQuillvaneDoc* doc, int first_page);

// The font families the Define Style page lists from (the installed
// families unless a test set its own list).
void set_style_sheet_fonts(std::function<FontFamilies()> source);

// Binds Define Spacing, Define Style, Define Size and StyleSet to the
// document's commands.
void BindStyleSheetCommands();

}  // namespace qv::dlg
