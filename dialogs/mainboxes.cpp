/*
 * Keeps the toolbar's font, style, size and style-set boxes, the zoom box and the first status
 * pane in step with the active document, in both directions. UpdateBarsFromSelection carries an
 * editor's attributes into the boxes; the change handlers carry a user's choice back, either as a
 * document command or through the replaceable operations of box_ops(). The handlers wired in
 * build() run only for changes of user origin, so showing an attribute does not apply it again.
 * Handlers that need a document ask active_ for it at that moment and do nothing when there is
 * none. Several lists are paired by index with value or command tables, so an entry and its
 * partner must move together.
 */
#include "dialogs/mainboxes.h"
#include "core/cunit.h"
#include "core/hooks.h"
#include "document/doc.h"
#include "platform/host.h"
#include "platform/measure.h"
#include "platform/numfmt.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qv {

const char* const kStyleSetSeparator = "-----------------------------";

namespace {

// Entry i runs kStyleCommands[i]. ShowStyleIndex also counts on the last four entries staying
// Plain, Bold, Italic, Bold Italic at indexes 8 to 11.
const char* const kStyleEntries[] = {"Math Default", "Function", "Variable", "Vector", "Number", "Text",
                                     "User 1",       "User 2",   "Plain",    "Bold",   "Italic", "Bold Italic"};
// The document command of each style entry.
const int kStyleCommands[] = {ID_STYLE_MATH,  ID_STYLE_FUNCTION, ID_STYLE_VARIABLE, ID_STYLE_VECTOR,
                              ID_STYLE_NUMBER, ID_STYLE_TEXT,    ID_STYLE_USER1,    ID_STYLE_USER2,
                              ID_PLAIN,        ID_BOLD,          ID_ITALIC,         ID_BOLD_ITALIC};
// Index of ID_PLAIN in kStyleCommands, the command run when the box has no usable selection.
constexpr int kPlainEntry = 8;
// ApplyStyleSetChoice recognises the first three and the separator by text, but the dialog entry
// by its index. The count must equal kStyleSetFixedEntries, because everything from that index on
// is deleted as a listed file.
const char* const kStyleSetEntries[] = {"User Setting", "Default Setting", "Factory Setting", "StyleSet dialog...",
                                        kStyleSetSeparator};
constexpr int kStyleSetDialogEntry = 3;
// Only the first five entries pair with kZoomPresets and kZoomCommands. The sixth fills the free
// slot at kZoomFreeSlot until SetZoomCombo puts another percentage there.
const char* const kZoomEntries[] = {"100%", "150%", "200%", "300%", "400%", "300%"};
const int kZoomPresets[] = {100, 150, 200, 300, 400};
const int kZoomCommands[] = {ID_ZOOM_100, ID_ZOOM_150, ID_ZOOM_200, ID_ZOOM_300, ID_ZOOM_400};
constexpr int kZoomStartEntry = 3;
// The same ten sizes, in the same order, as the point list of size_list, so an index means the
// same size before the first drop-down rebuilds the list. Index 6 is 12 in both.
const char* const kInitialSizes[] = {"6", "7", "8", "9", "10", "11", "12", "14", "18", "24"};
constexpr int kInitialSizeEntry = 6;
const char* const kDefaultSettingFile = "DefaultSetting7.5.qvd";
constexpr size_t kMaxFaceName = 128;
// Bit of the editor's common-attribute mask: the style is the same over the
// whole selection.
constexpr uint32_t kCommonStyle = 2;
// Another bit of that mask: when it is clear, the Color window is given -1 instead of a colour.
constexpr uint32_t kCommonColor = 64;
// The number style_pane_text maps to "Multi Styles"; it lies outside the range 0 to 10 of the
// named styles.
constexpr int kMultiStyles = 19;
constexpr int32_t kBoxTemplateId = 57;

// "%.3f" without trailing zeros and then without a trailing point.
std::string trimmed3(double v) {
  // For 12 the text goes "12.000", "12.", "12". The zeros stop at the point, so 10 stays "10" and
  // does not become "1"; 0.075 is left as it is.
  std::string s = format("%.3f", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s.empty() ? "0" : s;
}

// stat follows symbolic links, so a link to a regular file counts, while a folder whose name ends
// in .qvs does not.
bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

BoxOps& box_ops() {
  // Built on the first call and shared from then on. The reference is not const, so a caller can
  // replace an operation, and the boxes use the new one from their next call.
  static BoxOps ops = [] {
    // The document's own operations; the Color window sets show_color.
    BoxOps o;
    o.apply_font_size = [](CQuillvaneDoc& d, float points) { d.ApplyFontSize(points, false); };
    o.apply_font_name = [](CQuillvaneDoc& d, const std::string& face) { d.ApplyFontName(face); };
    o.apply_style_set_file = [](CQuillvaneDoc& d, const std::string& path) { d.ApplyStyleSetFile(path); };
    o.style_set_dialog = [](CQuillvaneDoc& d) { d.run(ID_STYLESET); };
    return o;
  }();
  return ops;
}

// OnSizeBoxChange builds this list again and uses the box's selection as an index into it, so the
// order here must be the order shown. OnSizeBoxDropDown fills the box from the same list.
std::vector<SizeEntry> size_list(int unit) {
  std::vector<SizeEntry> out;
  switch (unit) {
    case kUnitQ:
      for (double v : {7, 9, 10, 11, 12, 13, 14, 15, 16, 24}) out.push_back({format("%d %s", static_cast<int>(v), "q"), v});
      break;
    case kUnitMm:
      for (double v : {2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 6.0, 7.0, 8.0}) out.push_back({format("%g mm", v), v});
      break;
    case kUnitInch:
      for (double v : {0.075, 0.1, 0.125, 0.15, 0.175, 0.2, 0.225, 0.25, 0.3, 0.35}) out.push_back({format("%g in", v), v});
      break;
    case kUnitPica:
      // Picas are counted in twelfths, which are points: 6 gives 0.5 pica, 12 gives 1 and 18 gives
      // 1.5.
      for (int twelfths : {6, 7, 8, 9, 10, 11, 12, 14, 18, 24}) {
        const double v = twelfths / 12.0;
        std::string text;
        FormatSizeValue(v, 4, kUnitPica, text);
        out.push_back({text, v});
      }
      break;
    default:
      for (double v : {6, 7, 8, 9, 10, 11, 12, 14, 18, 24}) out.push_back({format("%d pt", static_cast<int>(v)), v});
      break;
  }
  return out;
}

// Each default is also an entry of its unit's list; the 1 for picas, for example, is the
// twelve-twelfths entry.
double size_when_none_chosen(int unit) {
  switch (unit) {
    case kUnitQ: return 14;
    case kUnitMm: return 5;
    case kUnitInch: return 0.2;
    case kUnitPica: return 1;
    default: return 12;
  }
}

std::string font_size_text(double points, int unit, double full_size) {
  const double v = cunit(kUnitPoint, static_cast<float>(points)).convert(unit, static_cast<float>(full_size));
  const std::string n = trimmed3(v);
  switch (unit) {
    case kUnitQ: return format("%s %s", n.c_str(), "q");
    case kUnitMm: return n + " mm";
    case kUnitInch: return n + " in";
    // FormatSizeValue may already write a pica mark. " pc" is added only when its text has no 'p',
    // so the unit does not appear twice.
    case kUnitPica: {
      std::string p;
      FormatSizeValue(v, 3, kUnitPica, p);
      return p.find('p') != std::string::npos ? p : p + " pc";
    }
    case kUnitPoint: return n + " pt";
    default: return n + " ??";
  }
}

const char* style_pane_text(int n) {
  static const char* const kNames[] = {"\tMath Default", "\tFunction", "\tVariable", "\tL.C. Greek", "\tU.C. Greek",
                                       "\tVector",       "\tNumber",   "\tText",     "\tUser 1",     "\tUser 2",
                                       "\tOperator"};
  // Numbers 0 to 10 index the table directly. 11 to 18 have no pane text and give null, which
  // ShowStyleIndex uses to tell the character formats 11 to 14 from the styles.
  if (n >= 0 && n <= 10) return kNames[n];
  switch (n) {
    case 19: return "\tMulti Styles";
    case 20: return "\tBlackboard Bold";
    case 21: return "\tCalligraphic";
    case 22: return "\tFraktur";
    case 23: return "\tSans Serif";
    case 24: return "\tMonospace";
    default: return nullptr;
  }
}

MainBoxes::MainBoxes(std::function<CQuillvaneDoc*()> active) : Panel(0, "Main Toolbar"), active_(std::move(active)) {
  // Called in this constructor's body, when the object is already a MainBoxes and active_ is set,
  // so a virtual call to build() reaches the override below. From Panel's constructor it would
  // not.
  create();
}

void MainBoxes::build() {
  add(kFontBoxId, dlg::Kind::DropList);
  add(kStyleBoxId, dlg::Kind::DropList);
  add(kSizeBoxId, dlg::Kind::DropList);
  add(kStyleSetBoxId, dlg::Kind::DropList).drop_width = 200;
  add(kZoomBoxId, dlg::Kind::DropList);
  find(kFontBoxId)->drop_width = 200;
  for (const char* s : kStyleEntries) add_item(kStyleBoxId, s);
  select(kStyleBoxId, 0);
  for (const char* s : kInitialSizes) add_item(kSizeBoxId, s);
  select(kSizeBoxId, kInitialSizeEntry);
  // The size box also has an edit text of its own, which is set besides the selection.
  set_text(kSizeBoxId, kInitialSizes[kInitialSizeEntry]);
  for (const char* s : kStyleSetEntries) add_item(kStyleSetBoxId, s);
  select(kStyleSetBoxId, 0);
  for (const char* s : kZoomEntries) add_item(kZoomBoxId, s);
  select(kZoomBoxId, kZoomStartEntry);
  add_item(kFontBoxId, "  ");
  // The origin test matters in all four handlers: SetZoomCombo, ShowStyleIndex and ShowFontSize
  // change selections themselves, and without it merely moving the caret could run commands on the
  // document. The style-set box has no handler here; its choice is applied when its list closes.
  on(kZoomBoxId, dlg::Notify::Change, [this](dlg::Event& e) {
    if (e.origin == dlg::Origin::User) OnZoomBoxChange();
  });
  on(kStyleBoxId, dlg::Notify::Change, [this](dlg::Event& e) {
    if (e.origin == dlg::Origin::User) OnStyleBoxChange();
  });
  on(kFontBoxId, dlg::Notify::Change, [this](dlg::Event& e) {
    if (e.origin == dlg::Origin::User) OnFontNameBoxChange();
  });
  on(kSizeBoxId, dlg::Notify::Change, [this](dlg::Event& e) {
    if (e.origin == dlg::Origin::User) OnSizeBoxChange();
  });
}

void MainBoxes::FillFontList(const std::vector<std::string>& families,
                             std::map<std::string, FontLibrary::Kind> kinds) {
  // Stored before the loop, because font_kind() below looks the families up in font_kinds_.
  font_kinds_ = std::move(kinds);
  // This also drops the recent section, whose names are ordinary items marked with data 1.
  clear_items(kFontBoxId);
  for (const std::string& f : families) {
    // On Windows a leading '@' marks the vertical-writing variant of a face.
    if (f.empty() || f[0] == '@') continue;
    const FontLibrary::Kind* k = font_kind(f);
    // A family with no known kind is kept; with the default empty map nothing is filtered here.
    if (k && *k == FontLibrary::Kind::Bitmap) continue;
    add_item(kFontBoxId, f);
  }
  add_item(kFontBoxId, "  ");
  select(kFontBoxId, find_prefix(kFontBoxId, "QVTimes"));
}

const FontLibrary::Kind* MainBoxes::font_kind(const std::string& name) const {
  auto it = font_kinds_.find(name);
  return it == font_kinds_.end() ? nullptr : &it->second;
}

int MainBoxes::recent_font_count() const {
  // Counts the unbroken run of items with data 1 from the top. It works because AddToRecentFont
  // inserts recent names only at index 0.
  int n = 0;
  while (n < item_count(kFontBoxId) && item_data(kFontBoxId, n) == 1) ++n;
  return n;
}

void MainBoxes::AddToRecentFont(const std::string& name) {
  // The two-blank entry and names of no family are not fonts.
  if (name.size() <= 2) return;
  const int recent = recent_font_count();
  bool listed = false;
  // The search starts below the recent section, so a name counts as a font only if the main list
  // has it.
  for (int i = recent; i < item_count(kFontBoxId) && !listed; ++i) listed = item(kFontBoxId, i) == name;
  if (!listed) return;
  // The old copy goes before the new one is inserted: with A, B, C recent, picking C gives C, A,
  // B. Leaving the loop after the deletion matters, as the later indexes have moved.
  for (int i = 0; i < recent; ++i)
    if (item(kFontBoxId, i) == name) {
      delete_item(kFontBoxId, i);
      break;
    }
  insert_item(kFontBoxId, 0, name, 1);
  // A seventh name makes the count 7, and index 6, the oldest, is removed. At most one can be
  // over, since one name is added per call.
  if (recent_font_count() > kRecentFonts) delete_item(kFontBoxId, kRecentFonts);
  select(kFontBoxId, 0);
}

namespace {
bool same_ascii_case_blind(const std::string& a, const std::string& b, size_t n) {
  // Compares only the first n bytes, and a string shorter than n never matches. The casts keep
  // bytes above 127 from reaching tolower as negative values, which is undefined.
  if (a.size() < n || b.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

std::string MainBoxes::ValidateFontText(const std::string& typed) const {
  for (int i = 0; i < item_count(kFontBoxId); ++i) {
    const std::string it = item(kFontBoxId, i);
    // Equal sizes turn the prefix comparison into a whole-name one. The typed spelling is
    // returned, not the entry's, so "arial" stays "arial" when "Arial" is listed.
    if (it.size() == typed.size() && same_ascii_case_blind(it, typed, typed.size())) return typed;
  }
  return std::string();
}

std::string MainBoxes::CompleteFontText(const std::string& typed) const {
  if (typed.empty()) return std::string();
  // Recent names are skipped so that the completion follows the order of the main list and not
  // what was used last. The size test keeps the two-blank entry from being offered.
  for (int i = recent_font_count(); i < item_count(kFontBoxId); ++i) {
    const std::string it = item(kFontBoxId, i);
    if (it.size() > 2 && same_ascii_case_blind(it, typed, typed.size())) return it;
  }
  return std::string();
}

void MainBoxes::set_pane_text(std::string text) {
  if (text == pane_text_) return;
  pane_text_ = std::move(text);
  touch();
}

void MainBoxes::ShowStyleIndex(int n) {
  // Styles with a name change only the pane. 11 to 14 change only the style box, where n - 3 gives
  // entries 8 to 11: 12 selects 9, "Bold". Other numbers leave both as they were.
  if (const char* name = style_pane_text(n)) set_pane_text(name);
  else if (n >= 11 && n <= 14) select(kStyleBoxId, n - 3);
}

void MainBoxes::ShowFontSize(float points) {
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (!doc) return;
  // A size of 0 is shown as an empty edit text, not as "0 pt".
  if (points == 0) {
    set_text(kSizeBoxId, std::string());
    return;
  }
  const std::string text = font_size_text(points, doc->size_unit, doc->full_size_points());
  // The size need not be in the list: 13 points has no entry of its own, so the exact text is set
  // after the selection.
  select(kSizeBoxId, find_prefix(kSizeBoxId, text));
  set_text(kSizeBoxId, text);
}

void MainBoxes::SetZoomCombo(int percent) {
  int entry = -1;
  for (int i = 0; i < 5; ++i)
    if (kZoomPresets[i] == percent) entry = i;
  // 150 selects entry 1. For 125 the list is cut back to the five presets, "125%" is added at
  // index 5 and that entry is selected.
  if (entry < 0) {
    // One free slot: the last zoom outside the presets.
    while (item_count(kZoomBoxId) > kZoomFreeSlot) delete_item(kZoomBoxId, kZoomFreeSlot);
    add_item(kZoomBoxId, format("%d%%", percent));
    entry = kZoomFreeSlot;
  }
  select(kZoomBoxId, entry);
  // UpdateBarsFromSelection comes through here too, so showing a selection also runs focus_frame
  // when it is set.
  focus();
}

void MainBoxes::UpdateBarsFromSelection(ceqn_editor& e) {
  // Set before the update call; everything below reads the editor's cur_ fields only after it.
  e.attributes_stale = 1;
  e.update_current_attributes();
  const int style = e.cur_style;
  // Style 0 stands for two cases, told apart by the mask: common to the whole selection shows
  // "Math Default", otherwise "Multi Styles". Styles 33 to 37 become pane numbers 20 to 24, so 35
  // shows "Fraktur". Other values leave the pane unchanged.
  if (style == 0) ShowStyleIndex((e.cur_mask & kCommonStyle) ? 0 : kMultiStyles);
  else if (style >= 1 && style <= 10) ShowStyleIndex(style);
  else if (style >= 33 && style <= 37) ShowStyleIndex(style - 13);
  const uint32_t bi = e.cur_style_bits;
  // Bits 0 to 3 become 11 to 14, that is Plain, Bold, Italic and Bold Italic. After an update the
  // style box therefore shows the character format, while the pane names the style.
  if (bi <= 3) ShowStyleIndex(11 + static_cast<int>(bi));
  ShowFontSize(e.cur_point_size);
  // The name ends at its first zero byte and is cut to 128 bytes. An empty one selects the
  // two-blank entry.
  std::string face = std::string(e.cur_face.c_str()).substr(0, kMaxFaceName);
  select(kFontBoxId, find_prefix(kFontBoxId, face.empty() ? std::string("  ") : face));
  SetZoomCombo(e.view_rate);
  if (box_ops().show_color) {
    // The background shown is that of the framed box the caret is in, or of
    // the caret's box.
    ceq* node = e.caret_box;
    // The frame's second child supplies the background. Without a frame, or with fewer than two
    // children, the caret's own box is used.
    if (ceq* framed = find_template_ancestor(e.caret_box, &kBoxTemplateId, 1))
      if (framed->child && framed->child->next) node = framed->child->next;
    const int color = (e.cur_mask & kCommonColor) ? e.cur_color : -1;
    box_ops().show_color(color, node ? node->bkcolor : 0, e.block_mode != 0);
  }
  if (after_update) after_update();
}

void MainBoxes::OnZoomBoxChange() {
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (!doc) return;
  const std::string t = item(kZoomBoxId, selection(kZoomBoxId));
  // Matched by text and not by index, so a "300%" in the free slot still runs the preset command.
  // Text that is no preset, such as "125%", is read as a number and goes to SetZoom.
  for (int i = 0; i < 5; ++i)
    if (t == kZoomEntries[i]) {
      doc->run(kZoomCommands[i]);
      return;
    }
  int percent = 0;
  if (std::sscanf(t.c_str(), "%d", &percent) == 1) doc->SetZoom(percent);
}

void MainBoxes::OnStyleBoxChange() {
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (!doc) return;
  const int i = selection(kStyleBoxId);
  doc->run(kStyleCommands[i >= 0 && i < 12 ? i : kPlainEntry]);
  focus();
}

void MainBoxes::OnFontNameBoxChange() {
  focus();
  // A copy of the text, taken before AddToRecentFont reorders the items under the selection.
  const std::string face = item(kFontBoxId, selection(kFontBoxId));
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (doc && box_ops().apply_font_name) box_ops().apply_font_name(*doc, face);
  AddToRecentFont(face);
}

void MainBoxes::OnSizeBoxChange() {
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (!doc) return;
  const int unit = doc->size_unit;
  const std::vector<SizeEntry> list = size_list(unit);
  const int i = selection(kSizeBoxId);
  // The selection is an index into the list for the document's unit: in millimetres, index 6 means
  // 5.0. No selection falls back to the unit's default.
  const double v = i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].value : size_when_none_chosen(unit);
  const float points = cunit(unit, static_cast<float>(v)).to_points(0);
  if (box_ops().apply_font_size) box_ops().apply_font_size(*doc, points);
  focus();
}

void MainBoxes::ApplySizeText() {
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (!doc) return;
  // The number is taken in the document's display unit, so 5 means 5 mm when that unit is
  // millimetres.
  const double v = ParseMeasureText(text(kSizeBoxId));
  const float points = cunit(doc->size_unit, static_cast<float>(v)).to_points(0);
  if (box_ops().apply_font_size) box_ops().apply_font_size(*doc, points);
  focus();
}

void MainBoxes::OnSizeBoxDropDown() {
  clear_items(kSizeBoxId);
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (!doc) {
    add_item(kSizeBoxId, " ");
    return;
  }
  for (const SizeEntry& s : size_list(doc->size_unit)) add_item(kSizeBoxId, s.text);
  // Clearing the list lost the selection, so the document's current size is shown again in the new
  // unit.
  ShowFontSize(doc->cur_point_size);
}

void MainBoxes::FillStyleSetList() {
  const std::string folder = style_sets_folder();
  if (folder.empty()) return;
  while (item_count(kStyleSetBoxId) > kStyleSetFixedEntries) delete_item(kStyleSetBoxId, kStyleSetFixedEntries);
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* d = readdir(dir)) {
      const std::string n = d->d_name;
      // The size test leaves out a file named just ".qvs". The name is joined without a slash, so
      // style_sets_folder() has to end in one. "sans.qvs" is listed as "sans", and
      // ApplyStyleSetChoice puts the ending back.
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".qvs") == 0 && file_exists(folder + n))
        names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(dir);
  }
  // The order of a folder listing is the file system's; sorted, the list
  // reads the same every time.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) add_item(kStyleSetBoxId, n);
}

void MainBoxes::OnStyleSetBoxCloseUp() {
  // The choice is applied first, because the lines below delete the file entries and with them the
  // chosen text.
  ApplyStyleSetChoice();
  if (style_sets_folder().empty()) return;
  while (item_count(kStyleSetBoxId) > kStyleSetFixedEntries) delete_item(kStyleSetBoxId, kStyleSetFixedEntries);
}

void MainBoxes::ApplyStyleSetChoice() {
  CQuillvaneDoc* doc = active_ ? active_() : nullptr;
  if (!doc) return;
  const int i = selection(kStyleSetBoxId);
  const std::string t = item(kStyleSetBoxId, i);
  if (i == 0 || t == kStyleSetEntries[0]) return;
  // The separator is no choice; the box goes back to "User Setting" and the document is untouched.
  if (t == kStyleSetSeparator) {
    select(kStyleSetBoxId, 0);
    return;
  }
  if (i == kStyleSetDialogEntry) {
    if (box_ops().style_set_dialog) box_ops().style_set_dialog(*doc);
    select(kStyleSetBoxId, 0);
    return;
  }
  const std::string folder = style_sets_folder();
  // The factory tables come from the document itself, so no file is read, and the view is
  // refreshed here. This entry and "Default Setting" stay selected, being fixed entries that
  // outlive the closing of the list.
  if (t == "Factory Setting") {
    doc->load_default_tables();
    doc->OnRefresh();
  } else if (t == "Default Setting") {
    if (box_ops().apply_style_set_file) box_ops().apply_style_set_file(*doc, folder + kDefaultSettingFile);
  } else {
    if (box_ops().apply_style_set_file) box_ops().apply_style_set_file(*doc, folder + t + ".qvs");
    // The chosen file's entry is removed once the list has closed, so the selection moves to an
    // entry that stays.
    select(kStyleSetBoxId, 0);
  }
}

}  // namespace qv
