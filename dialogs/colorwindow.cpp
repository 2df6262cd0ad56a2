#include "dialogs/colorwindow.h"

#include "core/ceqn.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "dialogs/colordlg.h"
#include "document/doc.h"
#include "document/framehelpers.h"
#include "platform/host.h"
#include "platform/measure.h"
#include "platform/numfmt.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

const char* const kMsgDefaultTextAsBackground =
    "The default Text color can not be used as a background color.\n\nPlease create a new black color with a "
    "different name if necessary.";
const char* const kMsgNameTooLong = "Name length is too long!";
const char* const kMsgReservedNameChar = "Inserted color name has a wrong character.\n( '(', ')', ',' )";
const char* const kMsgEmptyName = "Insert color name please.";
const char* const kMsgNameExists = "This color name already exists. Use other name.";
const char* const kMsgColorInUse =
    "Can not delete the color. The color is being \nused in this document. Please set to other \ncolor from the "
    "document and try again.";

namespace {

constexpr size_t kMaxNameBytes = sizeof(color_unit_t::name) - 1;
// Background ids below this mean none.
constexpr int32_t kFirstBackground = 2;
constexpr int32_t kFrameTemplateId = 57;
constexpr const char* kUserColorsFile = "UserDefaultColor";
// The palettes' popups a press on the bar closes (template and symbol).
constexpr int kReleaseTemplateAndSymbol = 1 | 2;
constexpr int kReleaseAll = 255;

constexpr COLORREF kArrowOn = RGB(63, 63, 63);
constexpr COLORREF kArrowOff = RGB(143, 143, 143);
constexpr COLORREF kRuleGrey = RGB(153, 153, 153);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The places of the bar's texts and swatches.
constexpr Rect kAppHeading{13, 5, 138, 20}, kDocHeading{185, 5, 310, 20};
constexpr Rect kRule{0, 221, 330, 222};
constexpr Rect kBoxSwatch{10, 228, 35, 244}, kFrameSwatch{10, 250, 35, 266}, kCurrentSwatch{10, 165, 35, 190};
constexpr Point kBoxName{45, 230}, kFrameName{45, 252}, kCurrentName{45, 164};
constexpr int kValuesLineGap = 13;

std::vector<Point> arrow(std::initializer_list<Point> pts, int dx, int dy) {
  std::vector<Point> out;
  for (Point p : pts) out.push_back(Point{p.x + dx, p.y + dy});
  return out;
}

// Whether a pixel lies inside a simple polygon (its centre is tested).
bool in_polygon(const std::vector<Point>& poly, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

int scaled(uint16_t v, float scale) { return RoundToInt(static_cast<float>(v) / 65535.0f * scale); }

void outline(Canvas& c, const Rect& r) {
  c.Polyline({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}});
}

std::string name_of(const color_unit_t& c) { return std::string(c.name, strnlen(c.name, sizeof c.name)); }

color_unit_t placeholder_color() {
  color_unit_t c{};
  set_color_name(c, "No Color Selected.");
  c.model = kColorModelRgb;
  c.tint = 1.0f;
  return c;
}

LogFont arial8() { return CreateDisplayFont("Arial", 0, 8, 96); }

}  // namespace

std::string ColorValuesLine(const color_unit_t& c) {
  std::string line;
  switch (c.model) {
    case kColorModelRgb:
      line = format("RGB :  %d,  %d,  %d", scaled(c.c1, 255), scaled(c.c2, 255), scaled(c.c3, 255));
      break;
    case kColorModelCmyk:
      line = format("CMYK :  %d%%,  %d%%,  %d%%,  %d%%", scaled(c.c1, 100), scaled(c.c2, 100), scaled(c.c3, 100),
                    scaled(c.c4, 100));
      break;
    case kColorModelGray:
      line = format("Gray :  %d%%", 100 - scaled(c.c1, 100));
      break;
    case kColorModelWeb:
      line = format(" Web RGB :  #%02X %02X %02X", scaled(c.c1, 255), scaled(c.c2, 255), scaled(c.c3, 255));
      break;
    default:
      line = format("Unknown Color format :  %d, %d, %d", scaled(c.c1, 255), scaled(c.c2, 255), scaled(c.c3, 255));
      break;
  }
  if (c.flag == 1) line = format("%s  %s", line.c_str(), "(Process)");
  else if (c.flag == 2) line = format("%s  %s", line.c_str(), "(Spot)");
  return line;
}

// ---- the user colour file

std::string UserColorsPath() {
  std::string folder;
  if (!GetColorFolder(folder)) return {};
  return folder + kUserColorsFile;
}

namespace {
// Colour files that could not be read, or could not be moved aside: never
// written over.
std::set<std::string>& unmoved_colour_files() {
  static std::set<std::string> paths;
  return paths;
}

// A colour file the program read and found no colours in is moved out of
// the way, so that the next write does not replace what the user may still
// want. The start's message says where it went, or that it could not be
// moved (then it is never written over: see WriteUserColors).
void keep_unreadable(const std::string& path, const std::string& why) {
  const std::string to = move_aside(path);
  if (!to.empty()) {
    note_unreadable_at_start(path, why + " It was moved to " + to + ", and the default colours are used.");
    return;
  }
  unmoved_colour_files().insert(path);
  note_unreadable_at_start(path, why + " It could not be moved aside: it is left as it is, the default colours are "
                                       "used, and colours changed in this run are not kept.");
}

// A colour file the program could not read at all (the user may not read
// it, it is a folder) is left where it is: what it holds is not known, so
// nothing is written over it.
void keep_unread(const std::string& path, FileRead why, int err) {
  unmoved_colour_files().insert(path);
  note_unreadable_at_start(path, unreadable_reason(why, err) +
                                     " It is left as it is, the default colours are used, and colours changed in "
                                     "this run are not kept.");
}
}  // namespace

bool ParseUserColors(std::string_view text, ceqn_color_table& table) {
  table.clear();
  // The reader wants a terminating zero after the text.
  std::string bytes(text);
  ceqn_import_mgr reader;
  mybufferinputstream in(bytes.c_str(), bytes.size());
  reader.read_settings_only(&in);
  if (reader.colors.count() == 0 && reader.error_code != 0) return false;
  color_unit_t c;
  for (uint32_t i = 0; reader.colors.get(i, &c); ++i) table.add_if_absent(c);
  return true;
}

std::string UserColorsText(const ceqn_color_table& table) {
  // One settings object serves every write: making one reads the default
  // settings file, which the colour document does not need again.
  static ceqn* const doc = new ceqn;
  doc->replace_color_table(table);
  doc->bkcolor = 0;
  mystring text;
  ceqn_export_mgr::write_color_document(doc, text);
  return std::string(text.data() ? text.data() : "", text.length());
}

bool ReadUserColors(const std::string& path, ceqn_color_table& table) {
  std::string bytes;
  const FileRead r = path.empty() ? FileRead::Missing : read_regular_file(path, bytes, max_qvf_bytes());
  const int err = errno;
  if (r == FileRead::Ok && ParseUserColors(bytes, table)) return true;
  if (r == FileRead::Ok) keep_unreadable(path, "It holds no colours the program can read.");
  else if (r == FileRead::TooLarge) keep_unreadable(path, "It is larger than any colour file.");
  else if (r != FileRead::Missing) keep_unread(path, r, err);
  table.clear();
  table.add_defaults();
  return false;
}

bool WriteUserColors(const std::string& path, const ceqn_color_table& table, std::string* error) {
  std::string why;
  if (path.empty()) {
    if (error) *error = "the Color folder cannot be made";
    return false;
  }
  if (unmoved_colour_files().count(path)) {
    if (error) *error = "the file there could not be read and is kept as it is";
    return false;
  }
  const std::string text = UserColorsText(table);
  // The file carries the time it was written, so its bytes differ at every
  // close: a file that reads back to the same colours is left as it is,
  // which spares the close a write and two flushes to disk.
  std::vector<uint8_t> bytes;
  ceqn_color_table held;
  if (read_file_bytes(path, bytes, max_qvf_bytes()) &&
      ParseUserColors(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), held) &&
      UserColorsText(held) == text)
    return true;
  const bool ok = write_file_replacing(path, text, why);
  if (!ok && error) *error = why;
  return ok;
}

// ---- the window

ColorWindow::ColorWindow() {
  buttons_ = {
      {kColorNewId, "New", Rect{10, 196, 77, 216}, true},
      {kColorDeleteId, "Delete", Rect{85, 196, 152, 216}, true},
      {kColorReAssignId, "ReAssign", Rect{160, 196, 227, 216}, true},
      {kColorApplyId, "Apply", Rect{243, 196, 310, 216}, false},
      {kColorBoxBackId, "Apply Box Background", Rect{160, 227, 310, 245}, true},
      {kColorFullBackId, "Apply Full Background", Rect{160, 249, 310, 267}, true},
  };
  headings_font = current_font = app_list_.font = doc_list_.font = arial8();
}

ColorWindow::~ColorWindow() {
  if (created_) {
    std::string why;
    WriteUserColors(path(), app_table_, &why);
  }
}

const std::string& ColorWindow::path() {
  if (resolved_path_.empty()) resolved_path_ = user_colors_path.empty() ? UserColorsPath() : user_colors_path;
  return resolved_path_;
}

void ColorWindow::Create() {
  auto owner = [this](int message, int code) {
    return message == WM_COLORLIST_CLICK ? OnColorListClick(code) : OnColorListDblClk(code);
  };
  for (CColorList* l : {&app_list_, &doc_list_}) {
    l->SetClientSize(kColorListWidth, kColorListHeight);
    l->SetOwner(owner);
    l->release_palettes = [this] {
      if (release_palettes) release_palettes(kReleaseAll);
    };
  }
  app_list_.SetCode(kColorAppListCode);
  ReadUserColors(path(), app_table_);
  app_list_.SetTable(&app_table_);
  std::memset(&user_default_color, 0, sizeof user_default_color);
  color_unit_t c;
  if (app_table_.find(0, &c)) user_default_color = c;
  doc_list_.SetCode(kColorDocListCode);
  right_arrow_ = arrow({{0, 5}, {0, 14}, {10, 14}, {10, 18}, {19, 9}, {10, 0}, {10, 5}}, 151, 70);
  left_arrow_ = arrow({{0, 9}, {9, 18}, {9, 14}, {19, 14}, {19, 5}, {9, 5}, {9, 0}}, 149, 95);
  doc_to_app_ = app_to_doc_ = arrow_pressed_ = false;
  created_ = true;
}

const ColorWindow::Button* ColorWindow::button(int id) const {
  for (const Button& b : buttons_)
    if (b.id == id) return &b;
  return nullptr;
}

void ColorWindow::SetButton(int id, const std::string* caption, const bool* enabled) {
  for (Button& b : buttons_) {
    if (b.id != id) continue;
    if (caption) b.caption = *caption;
    if (enabled) b.enabled = *enabled;
  }
}

void ColorWindow::Invalidate() {
  ++invalidations_;
  if (on_invalidate) on_invalidate();
}

void ColorWindow::SaveUserColors() {
  std::string why;
  if (WriteUserColors(path(), app_table_, &why) || write_failure_told_) return;
  write_failure_told_ = true;
  host().message_box("The application-wide colours could not be saved:\n" + why, "", MB_OK | MB_ICONWARNING);
}

void ColorWindow::MarkDocumentChanged() {
  // The document's table is saved with it: a change made here must not be
  // lost by closing without the save question.
  if (CQuillvaneDoc* doc = active_document ? active_document() : nullptr) doc->SetModifiedFlag(true);
}

// ---- the calls into the window

void ColorWindow::SetDocumentColorTable(ceqn_color_table* table) {
  doc_list_.SetTable(table);
  doc_list_.ClearSelection();
  if (table) doc_list_.SelectById(0);
  Invalidate();
}

void ColorWindow::RedrawLists() {
  app_list_.Redraw();
  doc_list_.Redraw();
}

void ColorWindow::EnableApplyButton(bool on) { SetButton(kColorApplyId, nullptr, &on); }

void ColorWindow::ShowCurrentColor(int color, int background) {
  if (color != current_color_) SelectDocumentColor(color);
  current_color_ = color;
  current_background_ = background;
  if (!visible || visible()) {
    last_click_ = 0;
    Invalidate();
  }
}

bool ColorWindow::ScrollListsByWheel(int notches, bool over_app_list, bool over_doc_list, bool over_bar) {
  if (over_app_list) {
    app_list_.ScrollBy(notches);
    return true;
  }
  if (over_doc_list) {
    doc_list_.ScrollBy(notches);
    return true;
  }
  return over_bar;
}

// ---- rules

void ColorWindow::UpdateArrows() {
  doc_to_app_ = app_to_doc_ = false;
  color_unit_t c;
  if (doc_list_.GetTable() && doc_list_.GetSelectedColor(&c)) {
    doc_to_app_ = !app_list_.FindMatching(c, nullptr, kColorMatchSame);
  } else if (doc_list_.GetTable() && app_list_.GetSelectedColor(&c)) {
    app_to_doc_ = !doc_list_.FindMatching(c, nullptr, kColorMatchSame);
  }
  Invalidate();
}

void ColorWindow::SelectDocumentColor(int32_t id) {
  if (!doc_list_.GetTable()) return;
  color_unit_t sel;
  const bool has = doc_list_.GetSelectedColor(&sel);
  if (has && sel.id == id) {
    app_list_.ClearSelection();
    return;
  }
  if (!has) return;
  doc_list_.SelectById(id);
  app_list_.ClearSelection();
  UpdateArrows();
}

int32_t ColorWindow::ChooseColorId() {
  color_unit_t c;
  if (doc_list_.GetSelectedColor(&c) && c.id != 0) return c.id;
  if (app_list_.GetSelectedColor(&c)) {
    int32_t id = 0;
    if (doc_list_.FindMatching(c, &id, kColorMatchSame)) return id;
    if (doc_list_.AddColor(c, &id)) {
      MarkDocumentChanged();
      return id;
    }
    return -1;
  }
  return 0;
}

bool ColorWindow::CurrentColorShown(color_unit_t* out) const {
  const std::time_t now = host().now();
  const bool stale = last_click_ == 0 || now - last_click_ > kClickShowSeconds;
  if (current_color_ == -1 && stale) return false;
  if (stale && doc_list_.FindColor(current_color_, out)) return true;
  if (doc_list_.GetSelectedColor(out)) return true;
  if (app_list_.GetSelectedColor(out)) return true;
  *out = placeholder_color();
  return true;
}

ceq* ColorWindow::FrameTarget() const {
  CQuillvaneDoc* doc = active_document ? active_document() : nullptr;
  if (!doc) return nullptr;
  ceq* frame = find_template_ancestor(doc->caret_box, &kFrameTemplateId, 1);
  return frame && frame->child ? frame->child->next : nullptr;
}

namespace {
void describe(ColorWindow::BackgroundRow& row, const CQuillvaneDoc& doc, int32_t id) {
  row.has_background = true;
  color_unit_t c;
  if (doc.colors.find(id, &c)) {
    row.known = true;
    row.name = name_of(c);
    row.swatch = c.rgb & 0xFFFFFF;
  }
}
}  // namespace

ColorWindow::BackgroundRow ColorWindow::BoxRow() const {
  BackgroundRow row;
  row.caption = "Apply Box Background";
  CQuillvaneDoc* doc = active_document ? active_document() : nullptr;
  if (!doc || !doc->caret_box || doc->caret_box->bkcolor < kFirstBackground) return row;
  row.caption = "Remove Box Background";
  describe(row, *doc, doc->caret_box->bkcolor);
  return row;
}

ColorWindow::BackgroundRow ColorWindow::FrameRow() const {
  BackgroundRow row;
  CQuillvaneDoc* doc = active_document ? active_document() : nullptr;
  ceq* target = FrameTarget();
  if (target) {
    row.caption = target->bkcolor >= kFirstBackground ? "Remove Frame Background" : "Apply Frame Background";
    if (target->bkcolor >= kFirstBackground) describe(row, *doc, target->bkcolor);
  } else {
    const bool set = doc && doc->bkcolor >= kFirstBackground;
    row.caption = set ? "Remove Full Background" : "Apply Full Background";
    if (set) describe(row, *doc, doc->bkcolor);
  }
  return row;
}

bool ColorWindow::InRightArrow(int x, int y) const { return !right_arrow_.empty() && in_polygon(right_arrow_, x, y); }
bool ColorWindow::InLeftArrow(int x, int y) const { return !left_arrow_.empty() && in_polygon(left_arrow_, x, y); }

// ---- the user's acts

void ColorWindow::OnButton(int id) {
  switch (id) {
    case kColorNewId: OnNew(); break;
    case kColorDeleteId: OnDelete(); break;
    case kColorReAssignId: OnReAssign(); break;
    case kColorApplyId: OnApply(); break;
    case kColorBoxBackId: OnApplyBoxBackground(); break;
    case kColorFullBackId: OnApplyFullBackground(); break;
    default: break;
  }
}

namespace {
void tell(const char* message) { host().message_box(message, "", MB_OK); }

// The name checks of New and ReAssign after the length; the message of the
// first that fails, or null.
const char* name_problem(const CColorList& list, const color_unit_t& c, uint32_t clash_mask) {
  if (list.FindMatching(c, nullptr, clash_mask)) return kMsgNameExists;
  if (HasReservedNameChar(c.name)) return kMsgReservedNameChar;
  if (c.name[0] == 0) return kMsgEmptyName;
  return nullptr;
}
}  // namespace

void ColorWindow::OnNew() {
  CColorNameValue dlg;
  while (dlg.DoModal() == IDOK) {
    if (dlg.name().size() > kMaxNameBytes) {
      tell(kMsgNameTooLong);
      UpdateArrows();
      continue;
    }
    color_unit_t c{};
    c.tint = 1.0f;
    c.model = kColorModelRgb;
    c.flag = 1;
    c.extra = 1;
    dlg.GetColor(&c);
    if (const char* problem = name_problem(app_list_, c, kColorMatchName)) {
      tell(problem);
      UpdateArrows();
      continue;
    }
    int32_t id = 0;
    if (app_list_.AddColor(c, &id)) SaveUserColors();
    break;
  }
  UpdateArrows();
}

void ColorWindow::OnDelete() {
  color_unit_t c;
  if (doc_list_.GetSelectedColor(&c)) {
    CQuillvaneDoc* doc = active_document ? active_document() : nullptr;
    if (doc && (IsColorUsed(c.id, doc->root) || doc->bkcolor == c.id)) {
      tell(kMsgColorInUse);
    } else if (doc_list_.RemoveColor(c)) {
      MarkDocumentChanged();
    }
  } else if (app_list_.GetSelectedColor(&c)) {
    if (app_list_.RemoveColor(c)) SaveUserColors();
  }
  UpdateArrows();
}

void ColorWindow::OnReAssign() {
  CColorList* target = nullptr;
  color_unit_t selected;
  if (doc_list_.GetSelectedColor(&selected)) target = &doc_list_;
  else if (app_list_.GetSelectedColor(&selected)) target = &app_list_;
  if (!target) return;
  CColorNameValue dlg(selected);
  while (dlg.DoModal() == IDOK) {
    if (dlg.name().size() > kMaxNameBytes) {
      tell(kMsgNameTooLong);
      UpdateArrows();
      continue;
    }
    color_unit_t c = selected;
    dlg.GetColor(&c);
    if (const char* problem = name_problem(*target, c, kColorMatchOtherId)) {
      tell(problem);
      UpdateArrows();
      continue;
    }
    target->ReplaceColor(c);
    if (target == &app_list_) {
      if (c.id == 0) user_default_color = c;
      SaveUserColors();
    } else {
      MarkDocumentChanged();
      // Equations that use the colour show its new value.
      if (CQuillvaneDoc* doc = active_document ? active_document() : nullptr) doc->OnRefresh();
    }
    break;
  }
  UpdateArrows();
}

void ColorWindow::OnApply() {
  CQuillvaneDoc* doc = active_document ? active_document() : nullptr;
  if (!doc) return;
  const int32_t id = ChooseColorId();
  if (id >= 0) doc->ApplyColor(id);
  UpdateArrows();
}

void ColorWindow::OnApplyBoxBackground() {
  CQuillvaneDoc* doc = active_document ? active_document() : nullptr;
  if (!doc || !doc->caret_box) return;
  ceq* box = doc->caret_box;
  if (box->bkcolor >= kFirstBackground) {
    doc->ApplyBackColor(0, box);
  } else {
    const int32_t id = ChooseColorId();
    if (id == 0) {
      tell(kMsgDefaultTextAsBackground);
      return;
    }
    if (id > 0) doc->ApplyBackColor(id, box);
  }
  UpdateArrows();
}

void ColorWindow::OnApplyFullBackground() {
  CQuillvaneDoc* doc = active_document ? active_document() : nullptr;
  if (!doc) return;
  ceq* target = FrameTarget();
  const int32_t current = target ? target->bkcolor : doc->bkcolor;
  if (current >= kFirstBackground) {
    if (target) doc->ApplyBackColor(0, target);
    else doc->ApplyFullBackColor(0);
  } else {
    const int32_t id = ChooseColorId();
    if (id == 0) {
      tell(kMsgDefaultTextAsBackground);
      return;
    }
    if (id > 0) {
      if (target) doc->ApplyBackColor(id, target);
      else doc->ApplyFullBackColor(id);
    }
  }
  UpdateArrows();
}

void ColorWindow::OnLButtonDown(int x, int y) {
  if (release_palettes) release_palettes(kReleaseTemplateAndSymbol);
  if ((app_to_doc_ && InRightArrow(x, y)) || (doc_to_app_ && InLeftArrow(x, y))) arrow_pressed_ = true;
}

void ColorWindow::OnLButtonUp(int x, int y) {
  if (!arrow_pressed_) return;
  arrow_pressed_ = false;
  color_unit_t c;
  int32_t id = 0;
  if (doc_to_app_ && InLeftArrow(x, y)) {
    if (doc_list_.GetSelectedColor(&c) && app_list_.AddColor(c, &id)) SaveUserColors();
  } else if (app_to_doc_ && InRightArrow(x, y)) {
    if (app_list_.GetSelectedColor(&c) && doc_list_.AddColor(c, &id)) MarkDocumentChanged();
  }
  UpdateArrows();
}

void ColorWindow::OnClose() { SaveUserColors(); }

int ColorWindow::OnColorListClick(int code) {
  if (code == kColorAppListCode) doc_list_.ClearSelection();
  else if (code == kColorDocListCode) app_list_.ClearSelection();
  CColorList& clicked = code == kColorAppListCode ? app_list_ : doc_list_;
  color_unit_t c;
  if (!clicked.GetSelectedColor(&c)) return 0;
  last_click_ = host().now();
  UpdateArrows();
  return 1;
}

int ColorWindow::OnColorListDblClk(int code) {
  (void)code;
  color_unit_t c;
  if (!doc_list_.GetSelectedColor(&c) && !app_list_.GetSelectedColor(&c)) return 0;
  SelectDocumentColor(c.id);
  OnApply();
  return 1;
}

// ---- painting

void ColorWindow::UpdateButtons() {
  CQuillvaneDoc* doc = active_document ? active_document() : nullptr;
  const bool on = doc != nullptr;
  SetButton(kColorBoxBackId, nullptr, &on);
  SetButton(kColorFullBackId, nullptr, &on);
  if (!doc) return;
  const BackgroundRow box = BoxRow(), frame = FrameRow();
  SetButton(kColorBoxBackId, &box.caption, nullptr);
  SetButton(kColorFullBackId, &frame.caption, nullptr);
}

void ColorWindow::Paint(Canvas& canvas) {
  canvas.SetBkMode(TRANSPARENT);
  const int old_fill = canvas.SetPolyFillMode(WINDING);
  const Pen old_pen = canvas.SelectPen(Pen{PS_NULL, 0, 0});
  for (const auto* a : {&right_arrow_, &left_arrow_}) {
    if (a->empty()) continue;
    const bool on = a == &right_arrow_ ? app_to_doc_ : doc_to_app_;
    const Brush old = canvas.SelectBrush(Brush{BS_SOLID, on ? kArrowOn : kArrowOff});
    canvas.Polygon(*a);
    canvas.SelectBrush(old);
  }
  canvas.SetPolyFillMode(old_fill);
  canvas.SelectPen(Pen{PS_SOLID, 1, kBlack});
  canvas.SetTextColor(kBlack);
  const LogFont old_font = canvas.SelectFont(headings_font);
  canvas.TextOut(kAppHeading.left, kAppHeading.top, "Application-wide Colors");
  canvas.TextOut(kDocHeading.left, kDocHeading.top, "Document-used Colors");
  const TextMeasure measure = [&canvas](const std::string& s) { return CanvasTextWidth(canvas, s); };

  UpdateButtons();
  if (active_document && active_document()) {
    canvas.FillRect(kRule, Brush{BS_SOLID, kRuleGrey});
    auto row = [&](const BackgroundRow& r, const Rect& swatch, Point at) {
      if (r.known) {
        canvas.TextOut(at.x, at.y, FitTextToWidth(r.name, kColorNameWidth, measure));
        canvas.FillRect(swatch, Brush{BS_SOLID, r.swatch});
      }
      outline(canvas, swatch);
    };
    row(BoxRow(), kBoxSwatch, kBoxName);
    row(FrameRow(), kFrameSwatch, kFrameName);
  }

  color_unit_t shown;
  if (CurrentColorShown(&shown)) {
    canvas.SelectFont(current_font);
    canvas.TextOut(kCurrentName.x, kCurrentName.y, FitTextToWidth(name_of(shown), kColorNameWidth, measure));
    canvas.TextOut(kCurrentName.x, kCurrentName.y + kValuesLineGap, ColorValuesLine(shown));
    canvas.FillRect(kCurrentSwatch, Brush{BS_SOLID, shown.rgb & 0xFFFFFF});
    outline(canvas, kCurrentSwatch);
  }
  canvas.SelectFont(old_font);
  canvas.SelectPen(old_pen);
}

}  // namespace qv
