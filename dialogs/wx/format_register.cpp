// The format dialogs' windows: each dialog's controls laid out in rows and
// grids; the commands and the palette buttons' dialog host are installed
// with them.
#include "dialogs/align_dlgs.h"
#include "dialogs/fence_dlgs.h"
#include "dialogs/format_commands.h"
#include "dialogs/frame_font_dlgs.h"
#include "dialogs/matrix_dlg.h"
#include "dialogs/prefs_size_dlgs.h"
#include "dialogs/sheet_pictures.h"
#include "dialogs/wx/wxkit.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <tuple>

namespace {

using namespace qv::dlg;
using qvwx::DialogView;
using qvwx::PanelView;

// Pixels, not dialog units. A sizer applies it only on the sides its flags name, so wxLEFT | wxTOP
// items sit closer together than wxALL ones.
constexpr int kGap = 4;

// The fence entries in two columns, 0-12 beside 13-25.
wxSizer* fence_grid(PanelView* p, int first) {
  // The three numbers are columns, vertical gap and horizontal gap; the row count follows from the
  // items added.
  auto* g = new wxGridSizer(2, 2, 8);
  // 26 entries give 13 a column. The count has to be even, since the halving would drop the last
  // entry of an odd one.
  const int half = kFenceEntries / 2;
  // The grid fills row by row, so the halves are interleaved: 0, 13, 1, 14 and so on makes each
  // half read downwards. An entry without a widget leaves no blank cell, and the ones after it
  // move up by one.
  for (int i = 0; i < half; ++i)
    for (int k : {i, i + half})
      if (wxWindow* w = p->widget(first + k)) g->Add(w, 0, wxALIGN_CENTER_VERTICAL);
  return g;
}

// Puts a control in a sizer with the common gap and skips a null one, so a layout can name a
// control its dialog lacks. The flags come before the proportion here, the reverse of
// wxSizer::Add, which matters when a call is changed from one form to the other.
void add(wxSizer* s, wxWindow* w, int flags = wxALL, int prop = 0) {
  if (w) s->Add(w, prop, flags, kGap);
}

// The ids' widgets in a grid of `cols` columns (filled row by row).
wxSizer* grid(PanelView* p, int first, int count, int cols, wxWindow* parent = nullptr) {
  // The ids must run on without a break from `first`. With 4 columns, index 5 lands in the second
  // row, second column, as long as no earlier widget is missing.
  auto* g = new wxGridSizer(cols, 2, 8);
  for (int i = 0; i < count; ++i)
    if (wxWindow* w = p->widget(first + i, parent)) g->Add(w, 0, wxALIGN_CENTER_VERTICAL);
  return g;
}

// A titled box holding a sizer.
wxSizer* boxed(PanelView* p, const std::string& title, wxSizer* inner) {
  // The static box is made as a child of the panel, and the sizer returned owns `inner`, so an
  // inner sizer can go into one box only.
  auto* box = new wxStaticBoxSizer(wxVERTICAL, p, qvwx::to_wx(title));
  box->Add(inner, 0, wxALL | wxEXPAND, kGap);
  return box;
}

// Lines up buttons at the right edge in the order of the ids. The stretch spacer in front takes
// the spare width, which exists only if the caller adds the row with wxEXPAND, as the layouts here
// do. Ids without a widget are skipped.
wxSizer* buttons(PanelView* p, std::initializer_list<int> ids) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer();
  for (int id : ids) add(row, p->widget(id));
  return row;
}

// Makes a label broken into lines no wider than width_units, which are dialog units and so follow
// the panel's font. Only the x of the converted size counts. Wrapping before the label joins a
// sizer lets its full height be measured.
wxStaticText* wrapped(PanelView* p, const std::string& text, int width_units) {
  wxStaticText* t = p->label(text);
  t->Wrap(p->ConvertDialogToPixels(wxSize(width_units, 0)).x);
  return t;
}

// Settings stand at the left and the preview at the right, in a row of their own above the
// buttons, so the buttons span both halves.
void matrix_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(p->row("Column:", {kMatrixColumnsId}, 60), 0, wxALL, kGap);
  left->Add(p->row("Row :", {kMatrixRowsId}, 60), 0, wxALL, kGap);
  // Seven alignment choices with consecutive ids, in a single column. The row choices below are
  // named one by one and so don't depend on the order of their ids.
  left->Add(boxed(p, "Align: (in columns)", grid(p, kMatrixColumnAlign0Id, 7, 1)), 0, wxALL | wxEXPAND, kGap);
  auto* rows = new wxBoxSizer(wxVERTICAL);
  add(rows, p->widget(kMatrixRowTopId));
  add(rows, p->widget(kMatrixRowCenterId));
  add(rows, p->widget(kMatrixRowBottomId));
  left->Add(boxed(p, "Align: (in rows)", rows), 0, wxALL | wxEXPAND, kGap);
  top->Add(left, 0);
  auto* right = new wxBoxSizer(wxVERTICAL);
  add(right, p->widget(kMatrixPreviewId));
  add(right, wrapped(p, "Click or drag between cells to draw a rule; right-click a rule for its line style.", 120));
  add(right, p->widget(kMatrixSameWidthId));
  top->Add(right, 0);
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(top, 0);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void fence_align_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  // Each mode's picture with its two-line name under it.
  auto* modes = new wxGridSizer(3, 4, 8);
  // The mode ids are consecutive from kFenceMode0Id. A cell is added for each mode even if its
  // picture is missing, so the later modes keep their places in the three columns.
  for (int i = 0; i < kFenceModes; ++i) {
    auto* one = new wxBoxSizer(wxVERTICAL);
    // The last argument is the proportion, not a border; the border stays kGap.
    add(one, p->widget(kFenceMode0Id + i), wxALL | wxALIGN_CENTER_HORIZONTAL, 1);
    // The name is read from the model's control, so the text under a picture follows the model and
    // is not repeated here.
    if (const Control* c = p->model().find(kFenceMode0Id + i))
      add(one, p->label(c->text), wxALL | wxALIGN_CENTER_HORIZONTAL, 1);
    modes->Add(one, 0, wxALIGN_CENTER_HORIZONTAL);
  }
  col->Add(modes, 0, wxALL, 8);
  col->Add(buttons(p, {kPreviewButtonId, kFactorySettingButtonId, kMakeDefaultButtonId, kUseDefaultButtonId}), 0,
           wxEXPAND);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

// Three columns under the instructions: left symbols, right symbols, and the composed result with
// the height and change controls. Both symbol grids come from fence_grid, so each range of ids
// must hold kFenceEntries consecutive ones.
void fence_type_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  add(col, wrapped(p, "Please select Left and Right symbols to build a Fence template. Single sided Fence can also "
                      "be made if empty box is selected for the other side.", 300));
  add(col, wrapped(p, kFenceChangeLaterText, 300));
  auto* sides = new wxBoxSizer(wxHORIZONTAL);
  sides->Add(boxed(p, "Left Fences", fence_grid(p, kFenceLeft0Id)), 0, wxALL, kGap);
  sides->Add(boxed(p, "Right Fences", fence_grid(p, kFenceRight0Id)), 0, wxALL, kGap);
  auto* side = new wxBoxSizer(wxVERTICAL);
  add(side, p->widget(kFenceSymmetricalId));
  auto* pics = new wxBoxSizer(wxHORIZONTAL);
  add(pics, p->widget(kFenceLeftPictureId));
  // The box picture is centred vertically so that it stays in the middle when the fence pictures
  // beside it are taller.
  add(pics, p->widget(kFenceBoxPictureId), wxALL | wxALIGN_CENTER_VERTICAL);
  add(pics, p->widget(kFenceRightPictureId));
  side->Add(boxed(p, "Composed Fence", pics), 0, wxALL, kGap);
  add(side, wrapped(p, "To adjust Fence height, select Format -> Fence Adjustment submenu later. Or, click this "
                       "button now.", 120));
  add(side, p->widget(kFenceHeightButtonId));
  add(side, p->widget(kFenceChangeId));
  sides->Add(side, 0);
  col->Add(sides, 0);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

// The upper and lower symbols are two grids of the same count and column number, so symbols with
// the same index stand in the same column of both. Below them come the width controls, the
// selected pair and the change control in one row.
void horizontal_fence_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  add(col, p->label("Please select Upper or Lower Bar/Symbol to build an Over/Under template."));
  add(col, p->label(kFenceChangeLaterText));
  col->Add(boxed(p, "Upper Bars / Fences", grid(p, kHFenceUpper0Id, kHFenceEntries, 18)), 0, wxALL, kGap);
  col->Add(boxed(p, "Lower Bars / Fences", grid(p, kHFenceLower0Id, kHFenceEntries, 18)), 0, wxALL, kGap);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* width = new wxBoxSizer(wxVERTICAL);
  add(width, p->widget(kHFenceScriptBoxId));
  add(width, wrapped(p, kHFenceWidthText, 160));
  add(width, p->widget(kHFenceWidthButtonId));
  row->Add(width, 0);
  auto* selected = new wxBoxSizer(wxHORIZONTAL);
  add(selected, p->widget(kHFenceUpperFrameId));
  add(selected, p->widget(kFenceBoxPictureId));
  add(selected, p->widget(kHFenceLowerFrameId));
  row->Add(boxed(p, "Selected Fence", selected), 0, wxALL, kGap);
  add(row, p->widget(kFenceChangeId), wxALL | wxALIGN_CENTER_VERTICAL);
  col->Add(row, 0);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

// The labelled fields form one column, the picture joins it at the right, and an outer column puts
// the buttons under both.
void fence_height_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(p->row("Increase/Decrease level for this Fence:", {kFenceStepsId}, 230), 0, wxALL, kGap);
  col->Add(p->row("Adjusted Height on each end:", {kFenceEndChangeId, kFenceDisplayUnitId}, 230), 0, wxALL, kGap);
  col->Add(p->row("Total Fence Height:", {kFenceTotalId}, 230), 0, wxALL, kGap);
  add(col, p->label("(This value is for the current Fence where the cursor is located at.)"));
  auto* inc = new wxBoxSizer(wxVERTICAL);
  add(inc, p->widget(kFenceCheckIncrementId));
  inc->Add(p->row("Incremental Unit for Fences:", {kFenceIncrementId, kFenceIncrementUnitId}, 230), 0, wxALL, kGap);
  // The empty title gives a plain frame around the check box and the unit it goes with.
  col->Add(boxed(p, "", inc), 0, wxALL | wxEXPAND, kGap);
  add(col, wrapped(p, kFenceIncrementNote, 230));
  // This relies on widget() returning the window that row() has already placed above. The 90 is in
  // pixels, and -1 leaves the height at the control's own.
  for (int id : {kFenceEndChangeId, kFenceTotalId})
    if (wxWindow* w = p->widget(id)) w->SetMinSize(wxSize(90, -1));
  // The fields with the picture of the fence beside them.
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(col, 0);
  // Without the picture control the dialog shows the fields alone. The size comes from the shared
  // constants because a drawn control has no text to take its size from.
  if (wxWindow* w = p->widget(kFenceHeightPictureId)) {
    w->SetMinSize(wxSize(kFenceHeightPictureWidth, kFenceHeightPictureHeight));
    top->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
  }
  // A separate column is needed because `top` is horizontal: buttons added there would land beside
  // the picture.
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(top, 0);
  all->Add(buttons(p, {kFenceHeightPreviewId, qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(all);
}

void frame_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  add(col, p->label("Please choose a Frame type."));
  add(col, wrapped(p, "Frame type can be changed again from this dialog, if the template button is clicked while "
                      "the cursor is located inside a frame.", 200));
  auto* colours = new wxBoxSizer(wxHORIZONTAL);
  add(colours, p->widget(kFrameColorPictureId), wxALL | wxALIGN_TOP);
  add(colours, wrapped(p, "Frame may have a Frame Line Color and a separate Fill Color inside. Please locate the "
                          "cursor inside the frame box and click 'Apply Frame Background' button from the Color "
                          "floating window.", 170));
  col->Add(colours, 0);
  // The styles fill rows of four from consecutive ids, so adding a style needs its id directly
  // after the last one.
  col->Add(boxed(p, "Frame types", grid(p, kFrameStyle0Id, kFrameStyles, 4)), 0, wxALL, kGap);
  add(col, p->widget(kFrameChangeId));
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void font_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  // Builds one titled column and appends it to `lists`, so the order of the calls below is the
  // order from left to right. `width` is in pixels. The captures are by reference, which holds
  // because the lambda is called only within this function.
  auto column = [&](const char* title, std::initializer_list<int> ids, int width) {
    auto* c = new wxBoxSizer(wxVERTICAL);
    add(c, p->label(title));
    for (int id : ids) {
      wxWindow* w = p->widget(id);
      // Lists get the column's width and a height of 160. The size edit is left out, or it would
      // become 160 high too; wxEXPAND below still stretches it to the width of the 60 pixel list
      // under it.
      if (w && id != kFontSizeEditId) w->SetMinSize(wxSize(width, 160));
      add(c, w, wxALL | wxEXPAND);
    }
    lists->Add(c, 0, wxALL, kGap);
  };
  column("Font:", {kFontFaceListId}, 200);
  column("Font style:", {kFontStyleListId}, 110);
  column("Size:", {kFontSizeEditId, kFontSizeListId}, 60);
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(lists, 0);
  auto* sample = new wxBoxSizer(wxVERTICAL);
  add(sample, p->widget(kFontSampleId));
  col->Add(boxed(p, "Sample", sample), 0, wxALL | wxEXPAND, kGap);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void root_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  if (wxWindow* w = p->widget(kRootPictureId)) col->Add(w, 0, wxALL | wxEXPAND, 8);
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  // The captions are labels of their own, set under the radio buttons by the loop, so a new choice
  // needs both its id and its text here.
  const std::tuple<int, const char*> choices[] = {
      {kRootBaselineId, "Baseline"}, {kRootCenterId, "Center"}, {kRootBottomId, "Bottom"}};
  for (const auto& [id, label] : choices) {
    auto* one = new wxBoxSizer(wxVERTICAL);
    add(one, p->widget(id), wxALL, 1);
    add(one, p->label(label), wxALL | wxALIGN_CENTER_HORIZONTAL, 1);
    radios->Add(one, 0, wxALL, 2);
  }
  col->Add(radios, 0, wxALL, 8);
  // These act on the alignment and stay apart from OK and Cancel, which get a second row. Both
  // rows are expanded and so end at the same right edge.
  col->Add(buttons(p, {kFactoryButtonId, kMakeDefaultId, kAlignPreviewId}), 0, wxEXPAND);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void script_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  add(col, wrapped(p, "Select one of the following Alignment options for current box size of subscript or "
                      "superscript box. Each of Subscript, Sub-subscript, and Subsub-subscript size can have its "
                      "own default Alignment option.", 260));
  auto* inner = new wxBoxSizer(wxVERTICAL);
  add(inner, p->widget(kScriptKindId));
  // Choice ids are consecutive from kScriptChoice0Id. With no bottom or right border the choices
  // stand close together as one group.
  for (int c = 0; c < kScriptChoices; ++c) add(inner, p->widget(kScriptChoice0Id + c), wxLEFT | wxTOP);
  // Indented 24 pixels, so that the shift value reads as belonging to the last choice above it,
  // with its range directly below.
  inner->Add(p->row("", {kScriptShiftId, kScriptShiftUnitId}), 0, wxLEFT, 24);
  add(inner, p->label("(-100 through 100)"), wxLEFT);
  col->Add(boxed(p, "For the current Script box size:", inner), 0, wxALL | wxEXPAND, kGap);
  col->Add(buttons(p, {kScriptFactoryId, kScriptUseDefaultId, kScriptMakeDefaultId, kScriptPreviewId}), 0, wxEXPAND);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

// The factory, default and preview ids are the same ones root_layout uses. They don't clash, since
// each layout looks them up in its own dialog's panel.
void largeop_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  add(col, p->label("Where the limits of this integral or operator sit:"));
  add(col, p->widget(kLargeOp0Id));
  add(col, p->widget(kLargeOp1Id));
  col->Add(buttons(p, {kFactoryButtonId, kMakeDefaultId, kAlignPreviewId}), 0, wxEXPAND);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void spacing_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  add(col, p->label("Leading and Trailing Space for this line (-127 ~ 127pt):"));
  // The first two rows with their pictures beside them.
  for (const auto& [text, edit, unit, picture] :
       {std::tuple{"Leading Space:", kLeadingId, kLeadingUnitId, kLeadingPictureId},
        std::tuple{"Trailing Space:", kTrailingId, kTrailingUnitId, kTrailingPictureId}}) {
    // Both tuples in the loop's list must deduce to the same type, so another row needs the same
    // four kinds of entry in the same order.
    wxSizer* r = p->row(text, {edit, unit}, 170);
    // The picture is appended to the row's own sizer, after the edit and unit, so it stays level
    // with the field it illustrates.
    if (wxWindow* w = p->widget(picture)) {
      w->SetMinSize(wxSize(kLineSpacePictureWidth, kLineSpacePictureHeight));
      r->Add(w, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
    }
    col->Add(r, 0, wxALL, kGap);
  }
  // Kept out of the loop because this row has no picture; it takes the same 170 as the rows above.
  col->Add(p->row("Minimum Gap between Lines:", {kMinGapId, kMinGapUnitId}, 170), 0, wxALL, kGap);
  col->Add(buttons(p, {kLineSpacingPreviewId, qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void prefs_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* viewopts = new wxBoxSizer(wxVERTICAL);
  viewopts->Add(p->row("View rate for New Window:", {kPrefZoomId}), 0, wxALL, kGap);
  add(viewopts, p->widget(kPrefNoAntiAliasId));
  col->Add(boxed(p, "Default View options", viewopts), 0, wxALL | wxEXPAND, kGap);
  auto* order = new wxBoxSizer(wxVERTICAL);
  add(order, p->widget(kPrefWesternId));
  add(order, p->widget(kPrefEasternId));
  col->Add(boxed(p, "Cursor Movement Order (in Fraction style templates)", order), 0, wxALL | wxEXPAND, kGap);
  auto* misc = new wxBoxSizer(wxVERTICAL);
  // The order of this list is the order on screen, and the auto-recover entry has to stay last for
  // the note that follows the loop.
  for (int id : {kPrefKeepSelectionId, kPrefConfirmDeleteId, kPrefAlertFormatId, kPrefMissingFontId, kPrefAutoSaveId,
                 kPrefAutoRecoverId})
    add(misc, p->widget(id), wxLEFT | wxTOP);
  // Without wxTOP the note sits right under the check box before it, with no gap between them.
  add(misc, p->widget(kPrefShiftNoteId), wxLEFT);
  add(misc, p->widget(kPrefNotifyUpdateId), wxLEFT | wxTOP);
  col->Add(boxed(p, "Miscellaneous", misc), 0, wxALL | wxEXPAND, kGap);
  add(col, p->label("Some changes will be applied when opening a new window."));
  col->Add(buttons(p, {kPrefFactoryId, qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void other_size_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(p->row("", {kSizeEditId, kSizeUnitListId}), 0, wxALL, 8);
  add(col, p->label("(1.0 ~ 127.0 pt)"));
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void size_unit_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* unit = new wxBoxSizer(wxHORIZONTAL);
  // The label is a control with an id, unlike the fixed texts made by label(), so it must be
  // fetched from the model. Centring lines it up with the taller list beside it.
  add(unit, p->widget(kSizeUnitLabelId), wxALL | wxALIGN_CENTER_VERTICAL);
  add(unit, p->widget(kSizeUnitListId));
  col->Add(unit, 0, wxALL, 8);
  add(col, wrapped(p, "This will be applied to the Size menu for the front window. To make it as a Default unit "
                      "for all upcoming windows, click 'Make Default' button.", 200));
  col->Add(buttons(p, {kSizeUnitMakeDefaultId, qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

void local_input_layout(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  // Room for a line of typing.
  p->widget(kLocalInputEditId)->SetMinSize(wxSize(320, -1));
  // The second lookup must give the window whose minimum width was just set. Neither call tests
  // for null, so the edit has to be in the model; wxEXPAND lets it grow beyond 320 pixels.
  col->Add(p->widget(kLocalInputEditId), 0, wxALL | wxEXPAND, 8);
  col->Add(buttons(p, {qv::IDOK, qv::IDCANCEL}), 0, wxEXPAND);
  p->SetSizer(col);
}

// The lambda is called on the spot, so this runs during static initialization. It passes the
// layouts on without calling them; they need a view to work on. They are local to this file, so a
// new layout takes effect only once it has a line here with its dialog's id.
[[maybe_unused]] const bool registered = [] {
  qvwx::register_dialog_view(kMatrixDialogId, matrix_layout);
  qvwx::register_dialog_view(kFenceAlignDialogId, fence_align_layout);
  qvwx::register_dialog_view(kFenceTypeDialogId, fence_type_layout);
  qvwx::register_dialog_view(kHorizontalFenceDialogId, horizontal_fence_layout);
  qvwx::register_dialog_view(kFenceHeightDialogId, fence_height_layout);
  qvwx::register_dialog_view(kFrameDialogId, frame_layout);
  qvwx::register_dialog_view(kFontDialogId, font_layout);
  qvwx::register_dialog_view(kRootDialogId, root_layout);
  qvwx::register_dialog_view(kScriptAlignDialogId, script_layout);
  qvwx::register_dialog_view(kLargeOpDialogId, largeop_layout);
  qvwx::register_dialog_view(kLineSpacingDialogId, spacing_layout);
  qvwx::register_dialog_view(kPreferencesDialogId, prefs_layout);
  qvwx::register_dialog_view(kOtherSizeDialogId, other_size_layout);
  qvwx::register_dialog_view(kSizeUnitDialogId, size_unit_layout);
  qvwx::register_dialog_view(kLocalInputDialogId, local_input_layout);
  InstallFormatDialogs();
  return true;
}();

}  // namespace
