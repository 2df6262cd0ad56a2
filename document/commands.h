// Command numbers of the menus and keys, the update state a command reports
// before a menu shows it or a key runs it, the frames' accelerator table and
// the menu bar. The numbers are the program's own; the toolkit adapter maps
// them to its ids through one table.
#pragma once

#include "editor/keys.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

enum : int {
  // File
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_CLOSE = 57602,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_FILE_MRU_FILE1 = 57616,  // to 57619
  ID_FILE_SAVE_COPY_AS = 32881,
  ID_FILE_CLOSE_DOC = 32901,
  ID_APP_EXIT = 57665,
  // Edit
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_SELECT_ALL = 57642,
  ID_EDIT_UNDO = 57643,
  ID_EDIT_REDO = 57644,
  ID_EDIT_DELETE = 32825,
  ID_EDIT_PASTE_TEXT = 32927,
  ID_EDIT_CONVERT_TEX = 32922,
  ID_EDIT_MAKE_CLIP = 32819,
  ID_COPY_AS_ASCIIMATH = 32998,
  ID_COPY_AS_SPEECH = 32999,
  ID_COPY_AS_PNG = 33112,
  ID_COPY_AS_EDMODO = 33113,
  // The further copy-as entries of the Edit menu, and the Wolfram Alpha
  // look-up: no command answers them, so they stay grey.
  ID_COPY_AS_MATHML = 33130,
  ID_COPY_AS_AMS_LATEX = 33131,
  ID_COPY_AS_LATEX = 33132,
  ID_COPY_AS_PLAIN_TEX = 33133,
  ID_COPY_AS_MEDIAWIKI = 33134,
  ID_COPY_AS_GOOGLE_DOCS = 33135,
  ID_COPY_AS_ZOHO = 33136,
  ID_COPY_AS_WOLFRAM = 33137,
  ID_SEE_IN_WOLFRAM = 33138,
  ID_SPEAK = 33000,
  // View
  ID_REFRESH = 32775,
  ID_ZOOM_100 = 32847,
  ID_ZOOM_150 = 32848,
  ID_ZOOM_200 = 32849,
  ID_ZOOM_300 = 32850,
  ID_ZOOM_400 = 32851,
  ID_ZOOM_MINUS_100 = 32946,
  ID_ZOOM_PLUS_100 = 32947,
  ID_ZOOM_PLUS_10 = 32948,
  ID_ZOOM_PLUS_1 = 32949,
  ID_SHOW_CONTROLS = 32824,
  ID_SHOW_EMPTY_SLOTS = 32911,
  ID_SHOW_NESTING = 32965,
  ID_SHOW_MASTER_BASELINE = 32966,
  ID_SHOW_MASTER_CENTER = 32967,
  ID_SHOW_GRAY = 32952,
  ID_SHOW_BOUNDS = 32916,
  ID_SHOW_BASELINE = 32917,
  ID_SHOW_CENTER_LINE = 32945,
  ID_SHOW_INSERT_BASELINE = 32951,
  ID_SHOW_NUDGED = 32958,
  ID_SHOW_GUIDE_LINES = 32959,
  ID_TOGGLE_CARET = 32877,
  ID_ZOOM_STEP_UP = 59401,
  ID_ZOOM_STEP_DOWN = 59402,
  ID_EMPTY_COMMAND = 32880,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_TEMPLATE_BAR = 32832,
  ID_SYMBOL_BAR = 32833,
  ID_USER_ITEM_BAR = 32823,
  ID_CLIPS_WINDOW = 32822,
  ID_COLOR_WINDOW = 32904,
  ID_SIZE_INFO_WINDOW = 32969,
  ID_TAB_BAR = 32821,
  ID_NUDGE_WINDOW = 32968,
  ID_HIDE_DETACHED = 32981,
  ID_CLOSE_DETACHED = 32997,
  ID_RESET_LOCATIONS = 32984,
  ID_PALETTE_LIST_100 = 32991,  // 150, 200 follow
  ID_PALETTE_WIN_100 = 32994,   // 150, 200 follow
  ID_MATH_INPUT_PANEL = 33123,
  // Style and size
  ID_STYLE_MATH = 32778,
  ID_STYLE_FUNCTION = 32779,
  ID_STYLE_VARIABLE = 32780,
  ID_STYLE_VECTOR = 32781,
  ID_STYLE_NUMBER = 32782,
  ID_STYLE_TEXT = 32783,
  ID_STYLE_USER1 = 32960,
  ID_STYLE_USER2 = 32961,
  ID_STYLE_FERMAT = 32985,   // to 32989: the fixed styles 33 to 37
  ID_STYLE_NONE = 32990,
  ID_AUTO_FUNCTION = 32812,
  ID_AUTO_VARIABLE = 32813,
  ID_AUTO_NUMBER = 32814,
  ID_BOLD = 32799,
  ID_ITALIC = 32798,
  ID_BOLD_ITALIC = 32943,
  ID_PLAIN = 32872,
  ID_FONT = 32777,
  ID_DEFINE_STYLE = 32811,
  ID_SIZE_FULL = 32784,
  ID_SIZE_SUB = 32785,
  ID_SIZE_SUBSUB = 32786,
  ID_SIZE_SYMBOL = 32787,
  ID_SIZE_SUBSYMBOL = 32788,
  ID_SIZE_USER1 = 32962,
  ID_SIZE_USER2 = 32963,
  ID_SIZE_LEVEL7 = 32964,
  ID_SIZE_6 = 32862,  // to 32871
  ID_SIZE_PLUS_1 = 32912,
  ID_SIZE_PLUS_01 = 32913,
  ID_SIZE_MINUS_1 = 32914,
  ID_SIZE_MINUS_01 = 32915,
  ID_OTHER_SIZE = 32873,
  ID_DEFINE_SIZE = 32874,
  ID_SIZE_UNIT = 33140,
  // Format
  ID_ALIGN_LEFT = 32789,
  ID_ALIGN_CENTER = 32790,
  ID_ALIGN_RIGHT = 32791,
  ID_ALIGN_AT_RELATION = 32940,
  ID_ALIGN_ALL_AT_RELATION = 32941,
  ID_ALIGN_AT_PERIOD = 32942,
  ID_ALIGN_AT_COMMA = 32950,
  ID_ALIGN_TOP = 32792,
  ID_ALIGN_BASE = 32793,
  ID_ALIGN_BOTTOM = 32794,
  ID_FENCE_ALIGN = 32795,
  ID_FENCE_ALIGN_CYCLE = 32918,
  ID_FENCE_HEIGHT = 32974,
  ID_FENCE_HEIGHT_UP = 32971,
  ID_FENCE_HEIGHT_DOWN = 32972,
  ID_FENCE_HEIGHT_RESET = 32973,
  ID_CHANGE_FENCE_TYPE = 33122,
  ID_TEMPLATE_ALIGN = 32796,
  ID_TEMPLATE_ALIGN_CYCLE = 32919,
  ID_SCRIPT_ALIGN = 32975,
  ID_SCRIPT_ALIGN_CYCLE = 32976,
  ID_LIMIT_PLACEMENT = 32977,
  ID_LIMIT_PLACEMENT_CYCLE = 32978,
  ID_CHANGE_INTEGRAL_HEIGHT = 33120,
  ID_CHANGE_LIMIT_POSITION = 33121,
  ID_LINE_ABOVE = 33101,
  ID_LINE_ABOVE_THIS = 33102,
  ID_LINE_ABOVE_MAX = 33103,
  ID_LINE_BELOW = 33104,
  ID_LINE_BELOW_THIS = 33105,
  ID_LINE_BELOW_MAX = 33106,
  ID_LINE_SPACING = 32937,
  ID_MATRIX_ROW_ABOVE = 32982,
  ID_MATRIX_ROW_BELOW = 32983,
  ID_MATRIX_COLUMN_LEFT = 32934,
  ID_MATRIX_COLUMN_RIGHT = 32929,
  ID_MATRIX_DELETE_ROW = 32930,
  ID_MATRIX_DELETE_COLUMN = 32931,
  ID_NUDGE_LEFT = 32953,
  ID_NUDGE_RIGHT = 32954,
  ID_NUDGE_UP = 32955,
  ID_NUDGE_DOWN = 32956,
  ID_NUDGE_RESET = 32957,
  ID_ADD_MATRIX = 32932,
  ID_CHANGE_MATRIX = 32933,
  ID_DEFINE_SPACING = 32938,
  ID_PREFERENCES = 32875,
  ID_STYLESET = 32900,
  ID_IMPEXP_OPTIONS = 32772,
  ID_APP_KEY = 32876,
  // Window and Help
  ID_CLOSE_ALL = 32902,
  ID_WINDOW_CASCADE = 57650,
  ID_WINDOW_TILE_HORZ = 57651,
  ID_APP_ABOUT = 57664,
  ID_HOME_PAGE = 32840,
  ID_SHORTCUT_KEYS = 32841,
  ID_CHECK_UPDATE = 59403,
  ID_TIP_OF_DAY = 32903,
  ID_CONVERT = 32773,
};

// What a command's update rule reports; a text replaces the menu text.
struct CmdUI {
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> text;
};

// A receiver of commands: `update` runs the command's update rule and
// `run` the command; each returns false when the receiver has no handler for
// the number (a command nobody handles is grey and does nothing).
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  virtual bool update(int id, CmdUI& ui) = 0;
  virtual bool run(int id) = 0;
};

// An accelerator: a key with its Ctrl, Shift and Alt state.
struct Accelerator {
  int vk;
  bool ctrl, shift, alt;
  int command;
};

// The frames' accelerator table.
const std::vector<Accelerator>& accelerator_table();
// The command of a key, or 0 when the table has none.
int find_accelerator(int vk, const key_state& keys);

// The menu bar: a popup has a text and items; an item with id 0 and no text
// is a separator.
struct MenuEntry {
  int id = 0;
  std::string text;
  std::vector<MenuEntry> items;  // a popup when not empty
  bool is_popup() const { return !items.empty(); }
};
const std::vector<MenuEntry>& main_menu();

// Whether the command's menu item carries a check mark.
bool is_check_command(int id);

// The menu text without its accelerator part (after a tab) and with the
// "&" mnemonic marks removed ("&&" stands for one "&").
std::string plain_menu_text(const std::string& text);

}  // namespace qv
