#include "document/commands.h"

namespace qv {

const std::vector<Accelerator>& accelerator_table() {
  static const std::vector<Accelerator> table = {
      // key, ctrl, shift, alt, command
      {'N', true, false, false, ID_FILE_NEW},
      {'O', true, false, false, ID_FILE_OPEN},
      {'W', true, false, false, ID_FILE_CLOSE_DOC},
      {'Z', true, true, false, ID_EDIT_REDO},
      {'V', true, true, false, ID_EDIT_PASTE_TEXT},
      {VK_F5, false, false, false, ID_REFRESH},
      {'1', true, false, false, ID_ZOOM_100},
      {'2', true, false, false, ID_ZOOM_200},
      {'3', true, false, false, ID_ZOOM_300},
      {'4', true, false, false, ID_ZOOM_400},
      {'1', true, true, false, ID_ZOOM_MINUS_100},
      {'2', true, true, false, ID_ZOOM_PLUS_100},
      {'3', true, true, false, ID_ZOOM_PLUS_10},
      {'4', true, true, false, ID_ZOOM_PLUS_1},
      {'Y', true, false, false, ID_SHOW_CONTROLS},
      {'Y', true, true, false, ID_SHOW_NESTING},
      {'Y', true, false, true, ID_SHOW_MASTER_BASELINE},
      {'T', true, true, true, ID_SPEAK},
      {VK_OEM_1, true, false, false, ID_PREFERENCES},
      {'E', true, false, false, ID_STYLESET},
      {'E', true, true, false, ID_IMPEXP_OPTIONS},
      {'D', true, true, false, ID_STYLE_MATH},
      {'U', true, false, false, ID_STYLE_USER1},
      {'U', true, true, false, ID_STYLE_USER2},
      {'U', true, false, true, ID_SIZE_USER1},
      {'U', true, true, true, ID_SIZE_USER2},
      {'B', true, false, false, ID_BOLD},
      {'I', true, true, false, ID_ITALIC},
      {'P', true, true, false, ID_PLAIN},
      {VK_OEM_PERIOD, true, false, false, ID_SIZE_PLUS_1},
      {VK_OEM_COMMA, true, false, false, ID_SIZE_MINUS_1},
      {'O', true, true, false, ID_OTHER_SIZE},
      {'5', true, true, false, ID_DEFINE_STYLE},
      {'5', true, false, true, ID_DEFINE_SIZE},
      {'5', true, false, false, ID_DEFINE_SPACING},
      {'L', true, false, true, ID_ALIGN_LEFT},
      {'J', true, false, true, ID_ALIGN_CENTER},
      {'R', true, false, true, ID_ALIGN_RIGHT},
      {'6', true, false, false, ID_FENCE_ALIGN},
      {'7', true, false, false, ID_SCRIPT_ALIGN},
      {'M', true, true, false, ID_ADD_MATRIX},
      {'M', true, false, true, ID_CHANGE_MATRIX},
  };
  return table;
}

int find_accelerator(int vk, const key_state& keys) {
  for (const Accelerator& a : accelerator_table())
    if (a.vk == vk && a.ctrl == keys.ctrl && a.shift == keys.shift && a.alt == keys.alt) return a.command;
  return 0;
}

namespace {
MenuEntry item(int id, const char* text) { return MenuEntry{id, text, {}}; }
MenuEntry sep() { return MenuEntry{}; }
MenuEntry popup(const char* text, std::vector<MenuEntry> items) { return MenuEntry{0, text, std::move(items)}; }
}  // namespace

const std::vector<MenuEntry>& main_menu() {
  static const std::vector<MenuEntry> menu = {
      popup("&File",
            {item(ID_FILE_NEW, "&New\tCtrl+N"), item(ID_FILE_OPEN, "&Open...\tCtrl+O"),
             item(ID_FILE_CLOSE_DOC, "&Close\tCtrl+W"), sep(), item(ID_FILE_SAVE, "&Save\tCtrl+S"),
             item(ID_FILE_SAVE_AS, "Save &As..."), item(ID_FILE_SAVE_COPY_AS, "Save Copy &As..."), sep(),
             item(ID_FILE_PRINT, "&Print...\tCtrl+P"), item(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
             item(ID_FILE_PRINT_SETUP, "P&rint Setup..."), sep(),
             item(ID_FILE_MRU_FILE1, "Recent File"), sep(), item(ID_APP_EXIT, "E&xit")}),
      popup("&Edit",
            {item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"), item(ID_EDIT_REDO, "&Redo\tCtrl+Shift+Z"), sep(),
             item(ID_EDIT_CUT, "Cu&t\tCtrl+X"), item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
             item(ID_EDIT_PASTE, "&Paste\tCtrl+V"), item(ID_EDIT_PASTE_TEXT, "&Paste as Text\tCtrl+shift+V"),
             item(ID_EDIT_DELETE, "&Delete\tDel"), sep(), item(ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"), sep(),
             popup("Copy &As",
                   {item(ID_COPY_AS_MATHML, "Copy As &MathML\tCtrl+Alt+C"),
                    item(ID_COPY_AS_AMS_LATEX, "Copy As &AMS LaTeX\tCtrl+Alt+Shift+C"),
                    item(ID_COPY_AS_LATEX, "Copy As &LaTeX"), item(ID_COPY_AS_PLAIN_TEX, "Copy As Plain Te&X\tCtrl+Shift+C"),
                    item(ID_COPY_AS_MEDIAWIKI, "Copy As Media&Wiki (TeXvc)"),
                    item(ID_COPY_AS_GOOGLE_DOCS, "Copy As &Google Docs equation"),
                    item(ID_COPY_AS_ZOHO, "Copy As &Zoho equation"), item(ID_COPY_AS_WOLFRAM, "Copy As &Wolfram Alpha"),
                    sep(), item(ID_COPY_AS_PNG, "Copy As PN&G"), item(ID_COPY_AS_ASCIIMATH, "Copy As Asc&iiMath"),
                    item(ID_COPY_AS_SPEECH, "Copy As Sp&eech Text"), item(ID_COPY_AS_EDMODO, "Copy As Edm&odo")}),
             item(ID_SEE_IN_WOLFRAM, "See the result in &Wolfram Alpha\tCtrl+Alt+A"),
             item(ID_EDIT_CONVERT_TEX, "Con&vert TeX to equation\tShift+return"),
             item(ID_EDIT_MAKE_CLIP, "&Make a Clip\tCtrl+M"), sep(),
             item(ID_SPEAK, "Sp&eak Selection\tShift+Ctrl+Alt+T")}),
      popup("&View",
            {item(ID_ZOOM_100, "&100%\tCtrl+1"), item(ID_ZOOM_150, "1&50%"), item(ID_ZOOM_200, "&200%\tCtrl+2"),
             item(ID_ZOOM_300, "&300%\tCtrl+3"), item(ID_ZOOM_400, "&400%\tCtrl+4"),
             item(ID_ZOOM_MINUS_100, "- 1&00%\tCtrl+Shift+1"), item(ID_ZOOM_PLUS_100, "+ 1&00%\tCtrl+Shift+2"),
             item(ID_ZOOM_PLUS_10, "+ 1&0%\tCtrl+Shift+3"), sep(), item(ID_REFRESH, "&Refresh\tCtrl+D"), sep(),
             item(ID_SHOW_CONTROLS, "Show &Controls\tCtrl+Y"), item(ID_SHOW_EMPTY_SLOTS, "Show Empty &Slots"),
             item(ID_SHOW_NESTING, "Show &Nesting Level\tCtrl+Shift+Y"),
             item(ID_SHOW_MASTER_BASELINE, "Show &Master Baseline\tCtrl+Alt+Y"),
             item(ID_SHOW_MASTER_CENTER, "Show M&aster Center Line"), item(ID_SHOW_GRAY, "Show Color in &Gray"),
             sep(), item(ID_VIEW_TOOLBAR, "&Main Toolbar"), item(ID_VIEW_STATUS_BAR, "&Status Bar"),
             item(ID_TEMPLATE_BAR, "Tem&plate Bar"), item(ID_SYMBOL_BAR, "S&ymbol Bar"),
             item(ID_TAB_BAR, "&Tabbed Palette Bar"),
             item(ID_USER_ITEM_BAR, "&User Item Toolbar"), item(ID_CLIPS_WINDOW, "C&lips Window"),
             item(ID_COLOR_WINDOW, "C&olor Window"), item(ID_SIZE_INFO_WINDOW, "Size &Info Window"), sep(),
             item(ID_HIDE_DETACHED, "Hide all Detached &Palettes"),
             item(ID_CLOSE_DETACHED, "Close all Detached &Palettes"),
             item(ID_RESET_LOCATIONS, "&Reset Loc of all floating windows"), sep(),
             item(ID_PALETTE_LIST_100, "Palette list in &100%"), item(ID_PALETTE_LIST_100 + 1, "Palette list in &150%"),
             item(ID_PALETTE_LIST_100 + 2, "Palette list in &200%"),
             item(ID_PALETTE_WIN_100, "Palette window in &100%"), item(ID_PALETTE_WIN_100 + 1, "Palette window in &150%"),
             item(ID_PALETTE_WIN_100 + 2, "Palette window in &200%"), sep(),
             item(ID_MATH_INPUT_PANEL, "Math Input Panel")}),
      popup("&Style",
            {item(ID_STYLE_MATH, "&Math Default\tCtrl+Shift+D"), item(ID_STYLE_FUNCTION, "F&unction"),
             item(ID_STYLE_VARIABLE, "&Variable"), item(ID_STYLE_VECTOR, "V&ector"), item(ID_STYLE_NUMBER, "&Number"),
             item(ID_STYLE_TEXT, "&Text"), item(ID_STYLE_USER1, "User &1\tCtrl+U"),
             item(ID_STYLE_USER2, "User &2\tCtrl+Shift+U"), sep(), item(ID_BOLD, "&Bold\tCtrl+B"),
             item(ID_ITALIC, "&Italic\tCtrl+Shift+I"), item(ID_BOLD_ITALIC, "B&old Italic"),
             item(ID_PLAIN, "&Plain\tCtrl+Shift+P"), sep(), item(ID_FONT, "&Font..."),
             item(ID_DEFINE_STYLE, "&Define Style...\tCtrl+Shift+5"), sep(),
             popup("&Auto Apply Style", {item(ID_AUTO_FUNCTION, "&Function"), item(ID_AUTO_VARIABLE, "&Variable"),
                                         item(ID_AUTO_NUMBER, "&Number")})}),
      popup("Si&ze",
            {item(ID_SIZE_FULL, "&Full"), item(ID_SIZE_SUB, "&Subscript"), item(ID_SIZE_SUBSUB, "S&ub-subscript"),
             item(ID_SIZE_SYMBOL, "S&ymbol"), item(ID_SIZE_SUBSYMBOL, "Sub-sy&mbol"),
             item(ID_SIZE_USER1, "User 1\tCtrl+Alt+U"), item(ID_SIZE_USER2, "User 2\tCtrl+Alt+Shift+U"), sep(),
             item(ID_SIZE_6, "&6 pt"), item(ID_SIZE_6 + 1, "&7 pt"), item(ID_SIZE_6 + 2, "&8 pt"),
             item(ID_SIZE_6 + 3, "&9 pt"), item(ID_SIZE_6 + 4, "1&0 pt"), item(ID_SIZE_6 + 5, "1&1 pt"),
             item(ID_SIZE_6 + 6, "1&2 pt"), item(ID_SIZE_6 + 7, "1&4 pt"), item(ID_SIZE_6 + 8, "18 &pt"),
             item(ID_SIZE_6 + 9, "24 p&t"), sep(), item(ID_SIZE_PLUS_1, "+ 1 pt\tCtrl+."),
             item(ID_SIZE_MINUS_1, "- 1 pt\tCtrl+,"), item(ID_OTHER_SIZE, "&Other Size...\tCtrl+Shift+O"), sep(),
             item(ID_DEFINE_SIZE, "&Define Size...\tCtrl+Alt+5"), item(ID_SIZE_UNIT, "Size &Unit...")}),
      popup("F&ormat",
            {item(ID_ALIGN_LEFT, "Align &Left\tCtrl+Alt+L"), item(ID_ALIGN_CENTER, "Align &Center\tCtrl+Alt+J"),
             item(ID_ALIGN_RIGHT, "Align &Right\tCtrl+Alt+R"), item(ID_ALIGN_AT_RELATION, "Align at =<> ..."),
             item(ID_ALIGN_ALL_AT_RELATION, "Align All Lines at =<> ..."), item(ID_ALIGN_AT_PERIOD, "Align at ."),
             item(ID_ALIGN_AT_COMMA, "Align at ,"), sep(),
             popup("L&ine between Boxes",
                   {item(ID_LINE_ABOVE, "Add Line &Above"), item(ID_LINE_ABOVE_THIS, "   &This Box Wide"),
                    item(ID_LINE_ABOVE_MAX, "   &Max. Box Wide"), sep(), item(ID_LINE_BELOW, "Add Line &Below"),
                    item(ID_LINE_BELOW_THIS, "   &This Box Wide"), item(ID_LINE_BELOW_MAX, "   &Max. Box Wide")}),
             item(ID_LINE_SPACING, "Line Spacing for this Line..."), sep(),
             popup("Matri&x Reloaded",
                   {item(ID_ADD_MATRIX, "Add &Matrix...\tCtrl+Shift+M"),
                    item(ID_CHANGE_MATRIX, "&Change Matrix...\tCtrl+Alt+M"), sep(),
                    item(ID_MATRIX_ROW_ABOVE, "Add Row &Above"), item(ID_MATRIX_ROW_BELOW, "Add Row &Below"),
                    item(ID_MATRIX_COLUMN_LEFT, "Add Column &Left"), item(ID_MATRIX_COLUMN_RIGHT, "Add Column &Right"),
                    item(ID_MATRIX_DELETE_ROW, "&Delete Row"), item(ID_MATRIX_DELETE_COLUMN, "D&elete Column"), sep(),
                    item(ID_ALIGN_TOP, "Align &Top"), item(ID_ALIGN_BASE, "Align &Base"),
                    item(ID_ALIGN_BOTTOM, "Align Botto&m")}),
             popup("&Fence Adjustment",
                   {item(ID_FENCE_ALIGN, "&Fence Alignment...\tCtrl+6"),
                    item(ID_FENCE_HEIGHT, "&Adjust Fence Height..."),
                    item(ID_FENCE_HEIGHT_RESET, "Reset Fence Height"),
                    item(ID_CHANGE_FENCE_TYPE, "Change Fence Type...")}),
             item(ID_TEMPLATE_ALIGN, "&Template Alignment..."),
             item(ID_SCRIPT_ALIGN, "S&uper/Subscript Alignment...\tCtrl+7"), sep(),
             item(ID_CHANGE_INTEGRAL_HEIGHT, "Change Integral Height"),
             item(ID_CHANGE_LIMIT_POSITION, "Change Limit Position"), sep(),
             item(ID_DEFINE_SPACING, "Define &Spacing...\tCtrl+5"), item(ID_PREFERENCES, "P&references...\tCtrl+;"),
             item(ID_STYLESET, "St&yleSet...\tCtrl+E"),
             item(ID_IMPEXP_OPTIONS, "Import/Export Options...\tCtrl+Shift+E"),
             item(ID_APP_KEY, "Use Vane Application &key")}),
      popup("&Window", {item(ID_CLOSE_ALL, "C&lose All")}),
      popup("&Help",
            {item(ID_HOME_PAGE, "Quillvane &HomePage"), item(ID_SHORTCUT_KEYS, "Quillvane &Shortcut Keys"),
             item(ID_TIP_OF_DAY, "Ti&p of the day..."), item(ID_CHECK_UPDATE, "Check for Update..."), sep(),
             item(ID_APP_ABOUT, "&About Quillvane...")}),
  };
  return menu;
}

bool is_check_command(int id) {
  switch (id) {
    case ID_ZOOM_100: case ID_ZOOM_150: case ID_ZOOM_200: case ID_ZOOM_300: case ID_ZOOM_400:
    case ID_SHOW_CONTROLS: case ID_SHOW_EMPTY_SLOTS: case ID_SHOW_NESTING: case ID_SHOW_MASTER_BASELINE:
    case ID_SHOW_MASTER_CENTER: case ID_SHOW_GRAY:
    case ID_VIEW_TOOLBAR: case ID_VIEW_STATUS_BAR: case ID_TEMPLATE_BAR: case ID_SYMBOL_BAR:
    case ID_TAB_BAR: case ID_USER_ITEM_BAR: case ID_CLIPS_WINDOW: case ID_COLOR_WINDOW: case ID_SIZE_INFO_WINDOW:
    case ID_STYLE_MATH: case ID_STYLE_FUNCTION: case ID_STYLE_VARIABLE: case ID_STYLE_VECTOR:
    case ID_STYLE_NUMBER: case ID_STYLE_TEXT: case ID_STYLE_USER1: case ID_STYLE_USER2:
    case ID_BOLD: case ID_ITALIC: case ID_BOLD_ITALIC: case ID_PLAIN:
    case ID_SIZE_FULL: case ID_SIZE_SUB: case ID_SIZE_SUBSUB: case ID_SIZE_SYMBOL: case ID_SIZE_SUBSYMBOL:
    case ID_SIZE_USER1: case ID_SIZE_USER2:
    case ID_ALIGN_LEFT: case ID_ALIGN_CENTER: case ID_ALIGN_RIGHT: case ID_APP_KEY:
    case ID_HIDE_DETACHED: case ID_MATH_INPUT_PANEL:
    case ID_AUTO_FUNCTION: case ID_AUTO_VARIABLE: case ID_AUTO_NUMBER:
    case ID_ALIGN_AT_RELATION: case ID_ALIGN_ALL_AT_RELATION: case ID_ALIGN_AT_PERIOD: case ID_ALIGN_AT_COMMA:
    case ID_ALIGN_TOP: case ID_ALIGN_BASE: case ID_ALIGN_BOTTOM:
    case ID_LINE_ABOVE_THIS: case ID_LINE_ABOVE_MAX: case ID_LINE_BELOW_THIS: case ID_LINE_BELOW_MAX:
    case ID_SHOW_BOUNDS: case ID_SHOW_BASELINE: case ID_SHOW_CENTER_LINE: case ID_SHOW_INSERT_BASELINE:
    case ID_SHOW_NUDGED: case ID_SHOW_GUIDE_LINES: case ID_TOGGLE_CARET: case ID_SIZE_LEVEL7:
      return true;
    default:
      return (id >= ID_SIZE_6 && id <= ID_SIZE_6 + 9) || (id >= ID_STYLE_FERMAT && id <= ID_STYLE_NONE) || (id >= ID_PALETTE_LIST_100 && id <= ID_PALETTE_WIN_100 + 2);
  }
}

std::string plain_menu_text(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\t') break;
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace qv
