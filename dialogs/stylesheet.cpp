#include "dialogs/stylesheet.h"

#include "core/qvfreader.h"
#include "core/stream.h"
#include "dialogs/sheet_pictures.h"
#include "dialogs/styleset.h"
#include "document/doc.h"
#include "editor/format_values.h"
#include "editor/keys.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/measure.h"
#include "platform/numfmt.h"
#include "platform/profile.h"
#include "core/hooks.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qv::dlg {

// ---------------------------------------------------------------- tables

const int kStyleFontListIds[11] = {1032, 1033, 1034, 1035, 1036, 1047, 1039, 1040, 1041, 1139, 1140};
const int kStyleBoldIds[11] = {1370, 1372, 1374, 1376, 1378, 1380, 1382, 1383, 1386, 1388, 1390};
const int kStyleItalicIds[11] = {1371, 1373, 1375, 1377, 1379, 1381, 1384, 1385, 1387, 1389, 1391};
const char* const kStyleRowLabels[11] = {"Math",    "Function", "Variables", "L.C. Greek", "U.C. Greek",
                                         "Vector",  "Numbers",  "Text",      "User 1",     "User 2",
                                         "Operator + - = < >"};
const char* const kFontSetTexts[4] = {"Factory Setting", "QV Quillvane Fonts(Legacy setting)",
                                      "ZIv Quillvane Fonts(Same fonts in Sub/Sub-sub boxes)",
                                      "Document defined set of Operators & Symbols fonts"};
const char* const kBoxLevelTexts[3] = {"Normal boxes", "Sub boxes", "Sub-Sub boxes"};

const SizeRow kSizeRows[11] = {
    {"Full size", 1020, 1032, 0, 1, 246},           {"Subscript size", 1027, 1033, 1, 2, 302},
    {"Sub-subscript size", 1028, 1034, 2, 3, 303},  {"Symbol size", 1029, 1035, 3, 4, 304},
    {"Sub-symbol size", 1030, 1036, 4, 5, 305},     {"Subsub-Subscript", 1031, 1047, 10, 6, 306},
    {"User 1 size", 1037, 1039, 5, 7, 307},         {"User 2 size", 1038, 1040, 6, 8, 307},
    {"User 3 size", 1021, 1041, 7, 9, 307},         {"Integral Symbol", 1022, 1139, 8, 10, 308},
    {"Integral Sub-Symbol", 1023, 1140, 9, 11, 309},
};

std::vector<int> SizePictureEntries(int picture) {
  std::vector<int> entries;
  for (const SizeRow& shown : kSizeRows)
    if (shown.picture == picture)
      for (const SizeRow& r : kSizeRows)
        if (r.bitmap == shown.bitmap) entries.push_back(r.entry);
  return entries;
}

const char* const kSpaceListTexts[kSpaceListCount] = {
    "Space char of the font", "1/16 Em Space", "1/8 Em Space",  "1/6 Em Space",   "1/4 Em Space",
    "1/3 Em Space",           "1/2 Em Space",  "Full Em Space", "'n' space",      "1/2 'n' space",
    "1/16 Full Size",         "1/8 Full Size", "1/6 Full Size", "1/4 Full Size",  "1/3 Full Size",
    "1/2 Full Size",          "Full Size",     "0 pt",          "0.5 pt",         "1 pt",
    "2 pt",                   "3 pt",          "4 pt",          "0.5 q",          "1 q",
    "2 q",                    "3 q",           "4 q",           "5 q"};

const char* const kArrowPresetNames[kArrowPresetRows] = {
    "Document Setting", "Stealth Small",   "Stealth Medium", "Stealth Large",      "Triangle Small",
    "Triangle Medium",  "Triangle Large",  "Diamond 1",      "Diamond 2",          "QV Fernlight v2.5x",
    "QV Fernlight v2.x", "QV Fernlight v1.x"};

const char* const kSpacingClassTexts[11] = {
    "Ordinary character", "Large operator", "Single operator", "Binary operator",   "Relation",
    "Opening",            "Closing",        "Punctuation",     "Inner Template",    "Alphabet character",
    "Numeric character"};

namespace {

const char* const kSumShapes[2] = {"Eastern shape", "Western shape"};
const char* const kIntShapes[3] = {"Normal shape", "Square shape", "Vertical shape"};

// Row 0 of the presets: the arrowhead of the document the page last opened
// on, kept for the run; the default arrowhead until a page opens.
ceqn_arrowhead g_document_arrowhead = ceqn_table::get_arrowhead_preset(0);

constexpr int kSpinIds[5] = {kArrowHeightSpinId, kArrowPeakSpinId, kArrowCentreSpinId, kArrowThicknessSpinId,
                             kArrowScaleSpinId};
constexpr int kSpinLabelIds[5] = {1167, 1168, 1169, 1170, 1171};
constexpr int kArrowMax = 122, kArrowLengthMax = 140, kScaleMax = 50;

std::function<FontFamilies()>& font_source() {
  static std::function<FontFamilies()> source;
  return source;
}

FontFamilies sheet_fonts() {
  if (font_source()) return font_source()();
  LoadInstalledFontFamilies();
  return {InstalledFontFamilies(), InstalledFontKinds()};
}

int16_t low16(int32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

bool same_glyph(const ceqn_glyph& a, const ceqn_glyph& b) {
  if (a.count != b.count || a.shaft != b.shaft || a.width != b.width || a.height != b.height) return false;
  if (a.points.count() != b.points.count()) return false;
  for (uint32_t i = 0; i < a.points.count(); ++i) {
    const mypoint p = a.point(i), q = b.point(i);
    if (p.x != q.x || p.y != q.y) return false;
  }
  return true;
}

bool same_unit(const cunit& a, const cunit& b) { return a.unit == b.unit && a.value == b.value; }

void fill_space_list(Panel& p, int id) {
  p.clear_items(id);
  for (const char* t : kSpaceListTexts) p.add_item(id, t);
}

}  // namespace

int LabelIdForSpin(int spin_id) {
  for (int i = 0; i < 5; ++i)
    if (kSpinIds[i] == spin_id) return kSpinLabelIds[i];
  return -1;
}

ceqn_arrowhead ArrowHeadPreset(int row) {
  if (row <= 0 || row >= kArrowPresetRows) return g_document_arrowhead;
  return ceqn_table::get_arrowhead_preset(row);
}

ceqn_arrowhead ArrowheadNumbers(const ceqn_glyph& left) {
  ceqn_arrowhead a{};
  a.height = left.height;
  a.scale = left.shaft;
  if (left.points.count() < 5) return a;
  const mypoint p0 = left.point(0), p1 = left.point(1), p4 = left.point(4);
  a.thickness = std::abs(p0.y - p4.y);
  // A left head has its peak corner at or below the shaft's lower edge; a
  // head as thick as it is high has both at the same height, and must still
  // read as a left head.
  if (p1.y >= p0.y) {
    a.peak = p1.x;
    a.centre = p0.x;
  } else {
    a.peak = left.width - p1.x;
    a.centre = left.width - p0.x;
  }
  return a;
}

int SpacingTabRows(int width) {
  const int w = width - 5;
  constexpr int kTabs = 18, kMinTab = 34;
  // One tab per row is as far as the rows go.
  for (int rows = 1; rows < kTabs; ++rows) {
    const int per_row = kTabs / rows;
    if (w / per_row >= kMinTab) return rows;
  }
  return kTabs;
}

void set_style_sheet_fonts(std::function<FontFamilies()> source) { font_source() = std::move(source); }

// ---------------------------------------------------------------- tables

void SheetTables::take(ceqn& d) {
  for (int i = 0; i < kStyleCount; ++i) styles[i] = d.get_style(i);
  for (int i = 0; i < 11; ++i) sizes[i] = d.get_size_entry(i);
  for (int i = 0; i < kSpacingCount; ++i) spacings[i] = d.get_spacing(i);
  for (int i = 0; i < 16; ++i) fonts[i] = d.get_font_family(i);
  std::memcpy(gap, d.gap, sizeof gap);
  sum = d.sum_style;
  integral = d.int_style;
  left.assign(d.arrow_left);
  right.assign(d.arrow_right);
  space = app_settings().space2;
  space_shift = app_settings().space_shift;
}

void SheetTables::load_factory() {
  const ceqn_table anchor;
  for (int i = 0; i < kStyleCount; ++i) styles[i] = ceqn_table::get_default_style(i);
  for (int i = 0; i < 11; ++i) sizes[i] = ceqn_table::get_default_size(i);
  for (int i = 0; i < kSpacingCount; ++i) spacings[i] = ceqn_table::get_default_spacing(i);
  for (int i = 0; i < 16; ++i) fonts[i] = ceqn_table::get_default_font_family(i);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 11; ++c) gap[r][c] = ceqn_table::get_default_gap(r, c);
  sum = 2;
  integral = 1;
  left.assign(ceqn_table::get_default_left_arrow());
  right.assign(ceqn_table::get_default_right_arrow());
  space = 5;
  space_shift = 6;
}

bool SheetTables::same_as(ceqn& d) const {
  for (int i = 0; i < kStyleCount; ++i)
    if (!(styles[i].family == d.get_style(i).family) || styles[i].bits != d.get_style(i).bits) return false;
  for (int i = 0; i < 11; ++i)
    if (!same_unit(sizes[i], d.get_size_entry(i))) return false;
  for (int i = 0; i < kSpacingCount; ++i)
    if (!same_unit(spacings[i], d.get_spacing(i))) return false;
  for (int i = 0; i < 16; ++i)
    if (!(fonts[i] == d.get_font_family(i))) return false;
  return std::memcmp(gap, d.gap, sizeof gap) == 0 && sum == d.sum_style && integral == d.int_style &&
         same_glyph(left, d.arrow_left) && same_glyph(right, d.arrow_right);
}

void SheetTables::put_back(ceqn& d) const {
  for (int i = 0; i < kSpacingCount; ++i) d.get_spacing(i) = spacings[i];
  for (int i = 0; i < kStyleCount; ++i) d.get_style(i) = styles[i];
  for (int i = 0; i < 11; ++i) d.get_size_entry(i) = sizes[i];
  for (int i = 0; i < 16; ++i) d.get_font_family(i) = fonts[i];
  std::memcpy(d.gap, gap, sizeof d.gap);
  d.sum_style = sum;
  d.int_style = integral;
  d.arrow_left.assign(left);
  d.arrow_right.assign(right);
}

// ---------------------------------------------------------------- pages

CQuillvaneDoc* SheetPage::doc() const { return sheet_.doc(); }

void SheetPage::show_picture(int n) {
  picture_ = n;
  if (find(kPictureId)) set_values(kPictureId, {n});
}

// ---- Define Style

CDefineStylePage::CDefineStylePage(CDefineStyleSheet& sheet) : SheetPage(kDefineStyleTemplate, "Define Style", sheet) {
  if (CQuillvaneDoc* d = sheet.doc())
    for (int i = 0; i < kStyleCount; ++i) styles_[static_cast<size_t>(i)] = d->get_style(i);
}

void CDefineStylePage::build() {
  add(0, Kind::Label, "For Input box size :");
  add(kBoxLevelListId, Kind::DropList);
  add(0, Kind::Label, "Predefined Style");
  add(0, Kind::Label, "Font");
  add(0, Kind::Label, "Bold");
  add(0, Kind::Label, "Italic");
  for (int k = 0; k < 11; ++k) {
    add(0, Kind::Label, kStyleRowLabels[k]);
    add(kStyleFontListIds[k], Kind::DropList).sorted = true;
    add(kStyleBoldIds[k], Kind::Check);
    add(kStyleItalicIds[k], Kind::Check);
    on(kStyleFontListIds[k], Notify::Change, [this, k](Event&) { OnFontChange(k); });
    on(kStyleBoldIds[k], Notify::Click, [this, k](Event&) { OnStyleBitsChange(k); });
    on(kStyleItalicIds[k], Notify::Click, [this, k](Event&) { OnStyleBitsChange(k); });
  }
  add(0, Kind::Label, "Operators && Symbols:");
  add(kFontSetListId, Kind::DropList).drop_width = 310;
  on(kBoxLevelListId, Notify::Change, [this](Event&) { ShowBoxLevel(); });
}

bool CDefineStylePage::on_init() {
  const FontFamilies fonts = sheet_fonts();
  for (int id : kStyleFontListIds) FillFontList(*this, id, fonts);
  if (!sheet_.active()) return false;
  for (const char* t : kBoxLevelTexts) add_item(kBoxLevelListId, t);
  select(kBoxLevelListId, 0);
  for (const char* t : kFontSetTexts) add_item(kFontSetListId, t);
  select(kFontSetListId, 0);
  ShowBoxLevel();
  return true;
}

void CDefineStylePage::ShowBoxLevel() {
  const int level = std::max(0, selection(kBoxLevelListId));
  for (int k = 0; k < 11; ++k) {
    const ceqn_style& e = styles_[static_cast<size_t>(level * 11 + k)];
    select(kStyleFontListIds[k], find_prefix(kStyleFontListIds[k], e.family.str(), 0));
    set_check(kStyleBoldIds[k], (e.bits & 1) != 0);
    set_check(kStyleItalicIds[k], (e.bits & 2) != 0);
  }
}

void CDefineStylePage::OnFontChange(int row) {
  const int level = std::max(0, selection(kBoxLevelListId));
  const int sel = selection(kStyleFontListIds[row]);
  if (sel < 0) return;
  styles_[static_cast<size_t>(level * 11 + row)].family = mystring(item(kStyleFontListIds[row], sel).c_str());
}

void CDefineStylePage::OnStyleBitsChange(int row) {
  const int level = std::max(0, selection(kBoxLevelListId));
  styles_[static_cast<size_t>(level * 11 + row)].bits =
      (checked(kStyleBoldIds[row]) ? 1 : 0) + (checked(kStyleItalicIds[row]) ? 2 : 0);
}

// ---- Define Size

CDefineSizePage::CDefineSizePage(CDefineStyleSheet& sheet) : SheetPage(kDefineSizeTemplate, "Define Size", sheet) {
  for (int r = 0; r < 11; ++r) {
    FieldSpec spec;
    spec.edit_id = kSizeRows[r].edit_id;
    spec.unit_id = kSizeRows[r].unit_id;
    spec.units = r == 0 ? UnitList::FromPoint : UnitList::FromPercent;
    // Every row is checked, the integral rows too: nothing else keeps a
    // typed 500 pt integral out of the layout.
    spec.check = FieldCheck::Range;
    fields_[static_cast<size_t>(r)] = MeasureField(spec);
  }
  picture_ = 0;
}

void CDefineSizePage::build() {
  add(0, Kind::Label, "Predefined Math Sizes");
  for (int r = 0; r < 11; ++r) {
    const SizeRow& row = kSizeRows[r];
    add(0, Kind::Label, row.label);
    fields_[static_cast<size_t>(r)].build(*this);
    const int picture = row.picture;
    on(row.edit_id, Notify::Focus, [this, picture](Event&) { show_picture(picture); });
    on(row.unit_id, Notify::Focus, [this, picture](Event&) { show_picture(picture); });
  }
  enable(kSizeRows[kSizeUser3Row].edit_id, false);
  enable(kSizeRows[kSizeUser3Row].unit_id, false);
  Control& pic = add(kPictureId, Kind::Custom);
  pic.width = 120;
  pic.height = 179;
  pic.values = {picture_};
  pic.paint = [this](qv::Canvas& c, int w, int h) { PaintSizePicture(c, w, h, doc(), SizePictureEntries(picture_)); };
}

bool CDefineSizePage::on_init() {
  CQuillvaneDoc* d = doc();
  if (!d) return false;
  cunit sizes[11];
  for (int i = 0; i < 11; ++i) sizes[i] = d->get_size_entry(i);
  show_sizes(sizes);
  return true;
}

void CDefineSizePage::show_sizes(const cunit* sizes) {
  const float full = doc() ? doc()->full_size_points() : 12.0f;
  for (int r = 0; r < 11; ++r) fields_[static_cast<size_t>(r)].show(*this, sizes[kSizeRows[r].entry], full);
}

void CDefineSizePage::read_sizes(cunit* sizes) const {
  for (int r = 0; r < 11; ++r) sizes[kSizeRows[r].entry] = fields_[static_cast<size_t>(r)].read(*this);
}

// ---- Define Shape

CDefineShapePage::CDefineShapePage(CDefineStyleSheet& sheet)
    : SheetPage(kDefineShapeTemplate, "Define Shape", sheet) {}

void CDefineShapePage::build() {
  add(0, Kind::Group, "Default Space Width for Space bar key");
  add(0, Kind::Label, "Space bar key:");
  add(kSpaceBarListId, Kind::DropList);
  add(0, Kind::Label, "Shift + Space bar key:");
  add(kShiftSpaceListId, Kind::DropList);
  add(0, Kind::Group, "Template symbol shape");
  add(0, Kind::Label, "SUM (Sigma) Shape:");
  add(kSumShapeListId, Kind::DropList);
  Control& sum = add(kSumPictureId, Kind::Custom);
  sum.width = sum.height = 38;
  sum.paint = [this](qv::Canvas& c, int w, int h) {
    PaintSample(c, w, h, doc(), kSumSample, selection(kSumShapeListId) + 1, 0);
  };
  add(0, Kind::Label, "Integral Shape:");
  add(kIntShapeListId, Kind::DropList);
  Control& in = add(kIntPictureId, Kind::Custom);
  in.width = in.height = 38;
  in.paint = [this](qv::Canvas& c, int w, int h) {
    PaintSample(c, w, h, doc(), kIntSample, 0, selection(kIntShapeListId) + 1);
  };
  add(0, Kind::Group, "Arrow and Harpoon head shape");
  add(kArrowPresetListId, Kind::DropList);
  const char* const labels[5] = {"Arrow Height:", "Peak Distance:", "Center Distance:", "Line Thickness:",
                                 "Real size Scale:"};
  for (int i = 0; i < 5; ++i) {
    add(0, Kind::Label, labels[i]);
    add(kSpinLabelIds[i], Kind::Label);
    add(kSpinIds[i], Kind::Spin);
    on(kSpinIds[i], Notify::Spin, [this](Event& e) { OnSpinDelta(e); });
  }
  AddArrowPreview(*this, kArrowPreviewId, 150, 130);
  // The pictures follow the selections.
  on(kSumShapeListId, Notify::Change, [this](Event&) { invalidate(kSumPictureId); });
  on(kIntShapeListId, Notify::Change, [this](Event&) { invalidate(kIntPictureId); });
  on(kArrowPresetListId, Notify::Change, [this](Event&) { OnArrowPresetChange(); });
}

bool CDefineShapePage::on_init() {
  CQuillvaneDoc* d = doc();
  if (!d) return false;
  fill_space_list(*this, kSpaceBarListId);
  fill_space_list(*this, kShiftSpaceListId);
  select(kSpaceBarListId, SpaceCodeToListIndex(low16(app_settings().space2)));
  select(kShiftSpaceListId, SpaceCodeToListIndex(low16(app_settings().space_shift)));
  for (const char* t : kSumShapes) add_item(kSumShapeListId, t);
  select(kSumShapeListId, d->sum_style - 1);
  for (const char* t : kIntShapes) add_item(kIntShapeListId, t);
  select(kIntShapeListId, d->int_style - 1);
  g_document_arrowhead = ArrowheadNumbers(d->arrow_left);
  for (const char* t : kArrowPresetNames) add_item(kArrowPresetListId, t);
  select(kArrowPresetListId, 0);
  set_spin_range(kArrowHeightSpinId, 2, kArrowMax);
  set_spin_range(kArrowPeakSpinId, 0, kArrowLengthMax);
  set_spin_range(kArrowCentreSpinId, 1, kArrowLengthMax);
  set_spin_range(kArrowThicknessSpinId, 2, kArrowMax);
  set_spin_range(kArrowScaleSpinId, kScaleMax, 1);
  set_numbers(g_document_arrowhead);
  UpdateArrowDisplay();
  return true;
}

ceqn_arrowhead CDefineShapePage::numbers() const {
  return {position(kArrowHeightSpinId), position(kArrowPeakSpinId), position(kArrowCentreSpinId),
          position(kArrowThicknessSpinId), position(kArrowScaleSpinId)};
}

void CDefineShapePage::set_numbers(const ceqn_arrowhead& a) {
  set_position(kArrowHeightSpinId, a.height);
  set_position(kArrowPeakSpinId, a.peak);
  set_position(kArrowCentreSpinId, a.centre);
  set_position(kArrowThicknessSpinId, a.thickness);
  set_position(kArrowScaleSpinId, a.scale);
}

void CDefineShapePage::UpdateArrowDisplay() {
  const ceqn_arrowhead a = numbers();
  set_text(kSpinLabelIds[0], format("%d", a.height));
  set_text(kSpinLabelIds[1], format("%d", a.peak));
  set_text(kSpinLabelIds[2], format("%d", a.centre));
  set_text(kSpinLabelIds[3], format("%d", a.thickness));
  set_text(kSpinLabelIds[4], format("1/%d", a.scale));
  if (selection(kArrowPresetListId) == 0)
    for (int id : kSpinIds) enable(id, true);
  SetArrowPreview(*this, kArrowPreviewId, a.height, a.peak, a.centre, a.thickness);
}

void CDefineShapePage::OnArrowPresetChange() {
  const int p = selection(kArrowPresetListId);
  set_numbers(ArrowHeadPreset(p));
  UpdateArrowDisplay();
  for (int id : kSpinIds) enable(id, p == 0);
}

void CDefineShapePage::OnSpinDelta(Event& e) {
  const bool even = e.id == kArrowHeightSpinId || e.id == kArrowThicknessSpinId;
  const int before = position(e.id);
  const int now = before + e.arg * (even ? 2 : 1);
  int lo = 0, hi = 0;
  switch (e.id) {
    case kArrowHeightSpinId: lo = position(kArrowThicknessSpinId), hi = kArrowMax; break;
    case kArrowPeakSpinId: lo = 0, hi = kArrowLengthMax; break;
    case kArrowCentreSpinId: lo = 1, hi = kArrowLengthMax; break;
    case kArrowThicknessSpinId: lo = 2, hi = position(kArrowHeightSpinId); break;
    case kArrowScaleSpinId: lo = 1, hi = kScaleMax; break;
    default: return;
  }
  // The handler moves the spin itself (or refuses the step).
  e.refused = true;
  if (now < lo || now > hi) return;
  set_position(e.id, now);
  const int label = LabelIdForSpin(e.id);
  set_text(label, e.id == kArrowScaleSpinId ? format("1/%d", now) : format("%d", now));
  const ceqn_arrowhead a = numbers();
  SetArrowPreview(*this, kArrowPreviewId, a.height, a.peak, a.centre, a.thickness);
}

// ---- spacing pages

CSpacingPage::CSpacingPage(const SpacingPageSpec& spec, CDefineStyleSheet& sheet)
    : SheetPage(spec.template_id, std::string(), sheet), spec_(spec) {
  fields_.resize(static_cast<size_t>(spec.field_count));
  for (int i = 0; i < spec.field_count; ++i) {
    const SpacingField& f = spec.fields[i];
    if (f.check == SpacingCheck::Choice) continue;
    FieldSpec fs;
    fs.edit_id = kSlotEditIds[f.slot - 1];
    fs.unit_id = kSlotUnitIds[f.slot - 1];
    fs.units = f.percent_only ? UnitList::PercentOnly : UnitList::FromPercent;
    switch (f.check) {
      case SpacingCheck::Generic: fs.check = FieldCheck::Range; break;
      case SpacingCheck::Clamp: fs.check = FieldCheck::Clamp; break;
      case SpacingCheck::Width: fs.check = FieldCheck::Width; break;
      case SpacingCheck::Choice: break;
    }
    fs.low = f.low;
    fs.high = f.high;
    fields_[static_cast<size_t>(i)] = MeasureField(fs);
  }
}

void CSpacingPage::build() {
  add(0, Kind::Label, spec_.heading);
  if (spec_.intro) add(0, Kind::Label, spec_.intro);
  for (int i = 0; i < spec_.field_count; ++i) {
    const SpacingField& f = spec_.fields[i];
    if (spec_.note && spec_.note_rows > 0 && i == spec_.note_rows) add(0, Kind::Label, spec_.note);
    if (spec_.section_row > 0 && i == spec_.section_row) {
      if (spec_.section_line) add(0, Kind::Line);
      add(0, Kind::Label, spec_.section_heading);
    }
    add(0, Kind::Label, f.label);
    if (f.check == SpacingCheck::Choice) {
      add(kBaselineChoiceId, Kind::DropList).drop_width = 170;
      auto pick = [this](Event&) { show_picture(7 + std::max(0, selection(kBaselineChoiceId))); };
      on(kBaselineChoiceId, Notify::Focus, pick);
      on(kBaselineChoiceId, Notify::Change, pick);
      continue;
    }
    MeasureField& m = fields_[static_cast<size_t>(i)];
    m.build(*this);
    const int picture = SpacingFieldPicture(spec_, f);
    on(m.spec().edit_id, Notify::Focus, [this, picture](Event&) { show_picture(picture); });
    on(m.spec().unit_id, Notify::Focus, [this, picture](Event&) { show_picture(picture); });
  }
  if (spec_.note && (spec_.note_rows <= 0 || spec_.note_rows >= spec_.field_count)) add(0, Kind::Label, spec_.note);
  Control& pic = add(kPictureId, Kind::Custom);
  pic.width = 120;
  pic.height = 179;
  pic.values = {picture_};
  pic.paint = [this](qv::Canvas& c, int w, int h) {
    PaintSpacingPicture(c, w, h, doc(), spec_.template_id, picture_);
  };
}

bool CSpacingPage::on_init() {
  if (!sheet_.active()) return false;
  for (int i = 0; i < spec_.field_count; ++i)
    if (spec_.fields[i].check == SpacingCheck::Choice)
      for (const char* t : kBaselineChoiceTexts) add_item(kBaselineChoiceId, t);
  cunit spacings[kSpacingCount];
  for (int i = 0; i < kSpacingCount; ++i) spacings[i] = doc()->get_spacing(i);
  show_spacings(spacings);
  return true;
}

void CSpacingPage::show_spacings(const cunit* spacings) {
  const float full = doc() ? doc()->full_size_points() : 12.0f;
  for (int i = 0; i < spec_.field_count; ++i) {
    const SpacingField& f = spec_.fields[i];
    if (f.check == SpacingCheck::Choice) {
      const int choice = static_cast<int>(spacings[f.index].value - 1);
      select(kBaselineChoiceId, choice >= 0 && choice < kBaselineChoices ? choice : -1);
      continue;
    }
    fields_[static_cast<size_t>(i)].show(*this, spacings[f.index], full);
  }
}

void CSpacingPage::read_spacings(cunit* spacings) const {
  for (int i = 0; i < spec_.field_count; ++i) {
    const SpacingField& f = spec_.fields[i];
    if (f.check == SpacingCheck::Choice) {
      spacings[f.index].value = static_cast<float>(selection(kBaselineChoiceId) + 1);
      continue;
    }
    spacings[f.index] = fields_[static_cast<size_t>(i)].read(*this);
  }
}

MeasureField* CSpacingPage::field_of(int index) {
  for (int i = 0; i < spec_.field_count; ++i)
    if (spec_.fields[i].index == index && spec_.fields[i].check != SpacingCheck::Choice)
      return &fields_[static_cast<size_t>(i)];
  return nullptr;
}

// ---- gap page

CPageTeXRule::CPageTeXRule(CDefineStyleSheet& sheet) : SheetPage(kTeXRuleTemplate, std::string(), sheet) {}

void CPageTeXRule::build() {
  add(0, Kind::Label, "Customizing TeX Spacing Rule");
  add(0, Kind::Group, "Define spacing (TeX rule) between parts:");
  add(0, Kind::Label, "Left part");
  add(kGapLeftListId, Kind::DropList);
  add(0, Kind::Label, "Right part");
  add(kGapRightListId, Kind::DropList);
  add(0, Kind::Label, "In-between Spacing");
  add(kGapListId, Kind::DropList);
  add(kGapSeparateId, Kind::Check, "Separate Alpha and Numberic from Ordinary");
  add(0, Kind::Group, "Spacing for Function style:");
  add(0, Kind::Label, "Before/After Function:");
  add(kFunctionSideListId, Kind::DropList);
  add(0, Kind::Label, "Betwn Function chars:");
  add(kFunctionInnerListId, Kind::DropList);
  add(kGapCommaId, Kind::Check, "Treat Comma(,) as a Decimal Separator");
  add(kGapNotInScriptsId, Kind::Check, "Do not apply in Sub/Superscript box");
  Control& pic = add(kPictureId, Kind::Custom);
  pic.width = 120;
  pic.height = 179;
  pic.values = {picture_};
  pic.paint = [this](qv::Canvas& c, int w, int h) { PaintClassPicture(c, w, h, doc(), picture_); };
  on(kGapLeftListId, Notify::Change, [this](Event&) { OnPartChange(kGapLeftListId); });
  on(kGapRightListId, Notify::Change, [this](Event&) { OnPartChange(kGapRightListId); });
  on(kGapListId, Notify::Change, [this](Event&) { OnGapChange(); });
  on(kFunctionSideListId, Notify::Change, [this](Event&) { OnFunctionSpaceChange(kFunctionSideListId); });
  on(kFunctionInnerListId, Notify::Change, [this](Event&) { OnFunctionSpaceChange(kFunctionInnerListId); });
  on(kGapSeparateId, Notify::Click, [this](Event&) { OnSeparateAlphaNumeric(); });
  on(kGapCommaId, Notify::Click, [this](Event&) { set_flag(kGapCommaFlag, checked(kGapCommaId)); });
  on(kGapNotInScriptsId, Notify::Click, [this](Event&) { set_flag(kGapNotInScriptsFlag, checked(kGapNotInScriptsId)); });
}

bool CPageTeXRule::on_init() {
  if (!sheet_.active()) return false;
  for (int id : {kGapListId, kFunctionSideListId, kFunctionInnerListId}) fill_space_list(*this, id);
  ShowGapTable(doc()->gap[11][10]);
  return true;
}

void CPageTeXRule::fill_classes(bool separate) {
  for (int id : {kGapLeftListId, kGapRightListId}) {
    clear_items(id);
    for (int c = 0; c < (separate ? 11 : 9); ++c) add_item(id, kSpacingClassTexts[c]);
  }
}

void CPageTeXRule::ShowGapTable(int32_t flags) {
  CQuillvaneDoc* d = doc();
  if (!d) return;
  fill_classes((flags & kGapSeparateFlag) != 0);
  select(kGapLeftListId, 0);
  select(kGapRightListId, 0);
  select(kGapListId, SpaceCodeToListIndex(low16(d->gap[0][0])));
  select(kFunctionSideListId, SpaceCodeToListIndex(low16(d->gap[11][0])));
  select(kFunctionInnerListId, SpaceCodeToListIndex(low16(d->gap[11][1])));
  set_check(kGapSeparateId, (flags & kGapSeparateFlag) != 0);
  set_check(kGapCommaId, (flags & kGapCommaFlag) != 0);
  set_check(kGapNotInScriptsId, (flags & kGapNotInScriptsFlag) != 0);
}

void CPageTeXRule::OnPartChange(int list_id) {
  show_picture(selection(list_id) + 1);
  CQuillvaneDoc* d = doc();
  const int l = selection(kGapLeftListId), r = selection(kGapRightListId);
  if (!d || l < 0 || r < 0 || l > 11 || r > 10) return;
  select(kGapListId, SpaceCodeToListIndex(low16(d->gap[l][r])));
}

void CPageTeXRule::OnGapChange() {
  CQuillvaneDoc* d = doc();
  const int l = selection(kGapLeftListId), r = selection(kGapRightListId);
  if (!d || l < 0 || r < 0 || l > 11 || r > 10) return;
  d->gap[l][r] = static_cast<int16_t>(ListIndexToSpaceCode(selection(kGapListId)));
}

void CPageTeXRule::OnFunctionSpaceChange(int list_id) {
  CQuillvaneDoc* d = doc();
  if (!d) return;
  int32_t& cell = d->gap[11][list_id == kFunctionSideListId ? 0 : 1];
  const int32_t code = ListIndexToSpaceCode(selection(list_id)) & 0xFFFF;
  cell = static_cast<int32_t>((static_cast<uint32_t>(cell) & 0xFFFF0000u) | static_cast<uint32_t>(code));
}

void CPageTeXRule::OnSeparateAlphaNumeric() {
  const bool on = checked(kGapSeparateId);
  for (int id : {kGapLeftListId, kGapRightListId}) {
    for (int e : {10, 9})
      if (item_count(id) > e) delete_item(id, e);
    if (on) {
      add_item(id, kSpacingClassTexts[9]);
      add_item(id, kSpacingClassTexts[10]);
    }
  }
  set_flag(kGapSeparateFlag, on);
}

void CPageTeXRule::set_flag(int32_t flag, bool on) {
  CQuillvaneDoc* d = doc();
  if (!d) return;
  if (on) d->gap[11][10] |= flag;
  else d->gap[11][10] &= ~flag;
}

// ---- Define Spacing

CDefineSpacingPage::CDefineSpacingPage(CDefineStyleSheet& sheet)
    : SheetPage(kDefineSpacingTemplate, "Define Spacing", sheet) {
  for (const SpacingPageSpec& spec : kSpacingPages) spacing_.push_back(std::make_unique<CSpacingPage>(spec, sheet));
  tex_rule_ = std::make_unique<CPageTeXRule>(sheet);
}

CDefineSpacingPage::~CDefineSpacingPage() = default;

SheetPage* CDefineSpacingPage::tab(int i) {
  if (i >= 0 && i < kSpacingPageCount) return spacing_[static_cast<size_t>(i)].get();
  return i == kSpacingPageCount ? tex_rule_.get() : nullptr;
}

void CDefineSpacingPage::build() {
  auto set = std::make_unique<PageSet>(kSpacingPagesId);
  for (int i = 0; i <= kSpacingPageCount; ++i) set->add(tab(i));
  add_pages(std::move(set));
}

bool CDefineSpacingPage::on_init() {
  // Every nested page gets its window now, so that the sheet can read the
  // fields of pages the user never opens.
  PageSet* set = pages(kSpacingPagesId);
  for (int i = 0; i < set->count(); ++i) set->activate(i);
  set->activate(0);
  return true;
}

void CDefineSpacingPage::user_show_tab(int i) {
  if (PageSet* set = pages(kSpacingPagesId)) set->activate(i);
  touch();
}

// ---------------------------------------------------------------- the sheet

CDefineStyleSheet::CDefineStyleSheet(CQuillvaneDoc* doc, int first_page)
    : Dialog(kStyleSheetId, kStyleSheetTitle), doc_(doc), first_page_(first_page) {
  spacing_ = std::make_unique<CDefineSpacingPage>(*this);
  style_ = std::make_unique<CDefineStylePage>(*this);
  size_ = std::make_unique<CDefineSizePage>(*this);
  shape_ = std::make_unique<CDefineShapePage>(*this);
}

CDefineStyleSheet::~CDefineStyleSheet() = default;

bool CDefineStyleSheet::active() const { return doc_ && doc_->view; }

void CDefineStyleSheet::build() {
  auto set = std::make_unique<PageSet>(kStyleSheetPagesId);
  set->add(spacing_.get());
  set->add(style_.get());
  set->add(size_.get());
  set->add(shape_.get());
  add_pages(std::move(set));
  add(kSheetFactoryButton, Kind::Button, "&Factory Setting");
  add(kSheetMakeDefaultButton, Kind::Button, "&Make Default");
  add(kSheetUseDefaultButton, Kind::Button, "&Use Default");
  add(kSheetPreviewButton, Kind::Button, "&Preview");
  add(kSheetOkButton, Kind::Button, "OK");
  add(kSheetCancelButton, Kind::Button, "Cancel");
  on(kSheetFactoryButton, Notify::Click, [this](Event&) { OnFactorySetting(); });
  on(kSheetMakeDefaultButton, Notify::Click, [this](Event&) { OnMakeDefault(); });
  on(kSheetUseDefaultButton, Notify::Click, [this](Event&) { OnUseDefault(); });
  on(kSheetPreviewButton, Notify::Click, [this](Event&) { OnPreview(); });
  on(kSheetOkButton, Notify::Click, [this](Event&) { OnOkButton(); });
  on(kSheetCancelButton, Notify::Click, [this](Event&) { OnCancelButton(); });
}

void CDefineStyleSheet::CreateAllPages() {
  static const int kOrders[4][4] = {{3, 2, 1, 0}, {3, 0, 2, 1}, {3, 0, 1, 2}, {0, 2, 1, 3}};
  const int* order = kOrders[first_page_ >= 1 && first_page_ <= 3 ? first_page_ : 0];
  PageSet* set = pages(kStyleSheetPagesId);
  creation_order_.clear();
  for (int i = 0; i < 4; ++i) {
    set->activate(order[i]);
    creation_order_.push_back(order[i]);
  }
}

bool CDefineStyleSheet::on_init() {
  {
    // Stored values outside their ranges are reported as the pages show
    // them, each message once.
    FieldReportScope reports;
    CreateAllPages();
  }
  if (doc_) snapshot_.take(*doc_);
  if (!active()) {
    for (int id = kSheetFactoryButton; id <= kSheetPreviewButton; ++id) show(id, false);
    return false;
  }
  working_ = snapshot_;
  filled_ = true;
  return true;
}

void CDefineStyleSheet::user_show_page(int index) {
  if (PageSet* set = pages(kStyleSheetPagesId)) set->activate(index);
  touch();
}

bool CDefineStyleSheet::PreTranslateKey(int vk) {
  if (vk == VK_RETURN) {
    OnOkButton();
    return true;
  }
  if (vk == VK_ESCAPE) {
    OnCancelButton();
    return true;
  }
  return false;
}

void CDefineStyleSheet::GatherPages(bool store_space_codes) {
  if (!active()) return;
  for (int tab : kSpacingGatherOrder) {
    CSpacingPage& p = spacing_->spacing(tab);
    if (p.created()) p.read_spacings(working_.spacings);
  }
  if (style_->created()) {
    for (int i = 0; i < kStyleCount; ++i) working_.styles[i] = style_->styles()[static_cast<size_t>(i)];
    font_set_choice_ = style_->font_set();
    // No choice keeps the document's own families, as the last entry does.
    if (font_set_choice_ < 0 || font_set_choice_ > 2) {
      for (int i = 0; i < 16; ++i) working_.fonts[i] = snapshot_.fonts[i];
    } else {
      for (int i = 0; i < 16; ++i) working_.fonts[i] = ceqn_table::get_font_family_in_set(font_set_choice_, i);
    }
  }
  if (size_->created()) size_->read_sizes(working_.sizes);
  if (shape_->created()) {
    working_.space = static_cast<int16_t>(ListIndexToSpaceCode(shape_->selection(kSpaceBarListId)));
    working_.space_shift = static_cast<int16_t>(ListIndexToSpaceCode(shape_->selection(kShiftSpaceListId)));
    if (store_space_codes) {
      profile().write_int(kAppSection, "Space2", working_.space);
      profile().write_int(kAppSection, "SpaceShift", working_.space_shift);
    }
    working_.sum = shape_->selection(kSumShapeListId) + 1;
    working_.integral = shape_->selection(kIntShapeListId) + 1;
    const ceqn_arrowhead a = shape_->numbers();
    const auto n = [](int v) { return static_cast<int32_t>(static_cast<int16_t>(v & 0xFFFF)); };
    working_.left.set_left_arrow(n(a.height), n(a.peak), n(a.centre), n(a.thickness), n(a.scale));
    working_.right.set_right_arrow(n(a.height), n(a.peak), n(a.centre), n(a.thickness), n(a.scale));
  }
}

void CDefineStyleSheet::WriteWorking(bool fonts) {
  ceqn& d = *doc_;
  for (int i = 0; i < kSpacingCount; ++i) d.get_spacing(i) = working_.spacings[i];
  for (int i = 0; i < kStyleCount; ++i) d.get_style(i) = working_.styles[i];
  for (int i = 0; i < 11; ++i) d.get_size_entry(i) = working_.sizes[i];
  if (fonts)
    for (int i = 0; i < 16; ++i) d.get_font_family(i) = working_.fonts[i];
  // A shape list without a choice keeps the document's shape.
  if (working_.sum >= 1) d.sum_style = working_.sum;
  if (working_.integral >= 1) d.int_style = working_.integral;
}

void CDefineStyleSheet::ApplyArrowheadChoice() {
  const int n = shape_->created() ? shape_->selection(kArrowPresetListId) : 0;
  if (n >= 1 && n <= kArrowheadPresets) {
    doc_->arrow_left.assign(ceqn_table::get_preset_left_arrow(n));
    doc_->arrow_right.assign(ceqn_table::get_preset_right_arrow(n));
  } else {
    doc_->arrow_left.assign(working_.left);
    doc_->arrow_right.assign(working_.right);
  }
}

void CDefineStyleSheet::ApplyRest() {
  app_settings().space2 = working_.space;
  app_settings().space_shift = working_.space_shift;
  ApplyArrowheadChoice();
  Refresh(true);
}

void CDefineStyleSheet::Refresh(bool mark) {
  if (!active()) return;
  if (mark) doc_->mark_changed();
  doc_->OnRefresh();
}

void CDefineStyleSheet::OnPreview() {
  if (!active()) return;
  GatherPages(false);
  WriteWorking(true);
  ApplyRest();
}

void CDefineStyleSheet::OnOkButton() {
  EndDialog(4);
  if (!active()) return;
  GatherPages(true);
  ceqn& d = *doc_;
  // The command records the tables as they were before the sheet, so that
  // one Undo takes back the Previews as well: the document gets the
  // snapshot's tables back first, and the pending gap edits move into the
  // working copy.
  style_sheet_tables t;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 11; ++c) {
      working_.gap[r][c] = d.gap[r][c];
      d.gap[r][c] = snapshot_.gap[r][c];
      t.gap[r][c] = working_.gap[r][c];
    }
  for (int i = 0; i < 11; ++i) {
    d.get_size_entry(i) = snapshot_.sizes[i];
    t.sizes[i] = working_.sizes[i];
  }
  for (int i = 0; i < kStyleCount; ++i) {
    d.get_style(i) = snapshot_.styles[i];
    t.styles[i] = working_.styles[i];
  }
  for (int i = 0; i < kSpacingCount; ++i) {
    d.get_spacing(i) = snapshot_.spacings[i];
    t.spacings[i] = working_.spacings[i];
  }
  doc_->define_style_sheet(t);
  if (working_.sum >= 1) d.sum_style = working_.sum;
  if (working_.integral >= 1) d.int_style = working_.integral;
  ApplyRest();
}

void CDefineStyleSheet::OnCancelButton() {
  EndDialog(2);
  if (!doc_ || !filled_) return;
  const bool changed = !snapshot_.same_as(*doc_);
  snapshot_.put_back(*doc_);
  app_settings().space2 = snapshot_.space;
  app_settings().space_shift = snapshot_.space_shift;
  Refresh(changed);
}

void CDefineStyleSheet::OnMakeDefault() {
  if (!active()) return;
  GatherPages(true);
  WriteWorking(true);
  doc_->arrow_left.assign(working_.left);
  doc_->arrow_right.assign(working_.right);
  doc_->WriteDefaultSettingsFile();
}

void CDefineStyleSheet::Fill(const SheetTables& source, int font_set_entry) {
  FieldReportScope reports;
  size_->show_sizes(source.sizes);
  for (int i = 0; i < kStyleCount; ++i) style_->styles()[static_cast<size_t>(i)] = source.styles[i];
  style_->select(kBoxLevelListId, 0);
  style_->ShowBoxLevel();
  for (int i = 0; i < 16; ++i) working_.fonts[i] = source.fonts[i];
  style_->select(kFontSetListId, font_set_entry);
  for (int tab : kSpacingGatherOrder) spacing_->spacing(tab).show_spacings(source.spacings);
  std::memcpy(doc_->gap, source.gap, sizeof doc_->gap);
  std::memcpy(working_.gap, source.gap, sizeof working_.gap);
  // The class lists follow the separating flag, as the switch's own handler
  // keeps them.
  spacing_->tex_rule().ShowGapTable(source.gap[11][10]);
  shape_->select(kSpaceBarListId, SpaceCodeToListIndex(low16(source.space)));
  shape_->select(kShiftSpaceListId, SpaceCodeToListIndex(low16(source.space_shift)));
  shape_->select(kSumShapeListId, source.sum - 1);
  shape_->select(kIntShapeListId, source.integral - 1);
  shape_->select(kArrowPresetListId, 0);
  shape_->set_numbers(ArrowheadNumbers(source.left));
  shape_->UpdateArrowDisplay();
  touch();
}

void CDefineStyleSheet::OnFactorySetting() {
  if (!active()) return;
  SheetTables factory;
  factory.load_factory();
  Fill(factory, 0);
}

void CDefineStyleSheet::OnUseDefault() {
  if (!active()) return;
  std::string folder = style_sets_folder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string bytes;
  if (folder.empty() || !ReadStyleSetBytes(folder + kDefaultSettingsFile, &bytes)) {
    OnFactorySetting();
    return;
  }
  // A damaged file gives what was read before the damage and the built-in
  // values for the rest.
  ceqn_import_mgr reader;
  mybufferinputstream stream(bytes.data(), bytes.size());
  reader.read_settings_only(&stream);
  SheetTables source;
  for (int i = 0; i < kStyleCount; ++i) source.styles[i] = reader.styles[i];
  for (int i = 0; i < 11; ++i) source.sizes[i] = reader.sizes[i];
  for (int i = 0; i < kSpacingCount; ++i) source.spacings[i] = reader.spacings[i];
  for (int i = 0; i < 16; ++i) source.fonts[i] = reader.font_families[i];
  std::memcpy(source.gap, reader.gap, sizeof source.gap);
  source.sum = reader.sum_style;
  source.integral = reader.int_style;
  source.left.assign(reader.arrow_left);
  source.right.assign(reader.arrow_right);
  source.space = profile().get_int(kAppSection, "Space2", 5);
  source.space_shift = profile().get_int(kAppSection, "SpaceShift", 6);
  int entry = 3;
  for (int set = 0; set <= 2 && entry == 3; ++set) {
    bool all = true;
    for (int i = 0; i < 16 && all; ++i) all = source.fonts[i] == ceqn_table::get_font_family_in_set(set, i);
    if (all) entry = set;
  }
  Fill(source, entry);
}

// ---------------------------------------------------------------- running

int RunStyleSheet(CQuillvaneDoc* doc, int first_page) {
  // Per-cent texts convert with the document's full size as it is at the
  // moment (a Preview may change it).
  ActiveFullSizeFn before = active_full_size_lookup();
  set_active_full_size([doc]() -> std::optional<double> {
    if (!doc) return std::nullopt;
    return static_cast<double>(doc->full_size_points());
  });
  int result;
  {
    CDefineStyleSheet sheet(doc, first_page);
    result = sheet.DoModal();
  }
  set_active_full_size(std::move(before));
  return result;
}

void BindStyleSheetCommands() {
  const std::pair<int, int> kOpeners[] = {
      {ID_DEFINE_SPACING, kDefineSpacingPage}, {ID_DEFINE_STYLE, kDefineStylePage}, {ID_DEFINE_SIZE, kDefineSizePage}};
  for (const auto& [id, page] : kOpeners) {
    const int first = page;
    bind_document_command(id, {nullptr, [first](CQuillvaneDoc& d) { RunStyleSheet(&d, first); }});
  }
  bind_document_command(ID_STYLESET, {nullptr, [](CQuillvaneDoc& d) { RunStyleSetDialog(&d); }});
}

}  // namespace qv::dlg
