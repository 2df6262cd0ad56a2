// The Clips window's grid without a window: cards with their equations
// fitted and centred, clips added from a selection ("Make a Clip") and
// from drops, renames, deletes, moves and sorts that disk and grid agree
// on, and what the painted grid shows.
#include "document_helpers.h"

#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "document/macropalette.h"
#include "document/viewpopup.h"
#include "platform/clipfolder.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace dt;
namespace fs = std::filesystem;

// An equation of `body` (QVF content) titled `title`.
std::string equation(const std::string& title, const std::string& body) {
  return "\\INFORMATION{\\TITLE(" + title + ")\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" + body + "}}";
}
const std::string kFraction = "\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}";
const std::string kWide = "\\C(a+b+c+d+e+f+g+h+i+j+k+l+m+n+o+p+q+r+s+t+u+v)";

class RecordingGridWindow : public qv::MacroPaletteWindow {
 public:
  void invalidate() override { ++paints; }
  void count_changed() override { ++counts; }
  void order_changed() override { ++orders; }
  void open_rename(const qv::GridRect& r, const std::string& text) override { rename_at = r, rename_text = text; }
  int paints = 0, counts = 0, orders = 0;
  qv::GridRect rename_at;
  std::string rename_text;
};

class ClipsGrid : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    const char* h = std::getenv("HOME");
    had_home_ = h != nullptr;
    if (h) saved_home_ = h;
    home_ = tmp + "/home";
    fs::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    qv::reset_userdata_state();
    ASSERT_TRUE(GetClipsFolder(clips_));
    grid = std::make_unique<qv::CMacroPalette>(&win);
    grid->SetClientSize(360, 400);
    grid->SetFolder();
  }
  void TearDown() override {
    grid.reset();
    qv::set_clip_sink(nullptr);
    if (had_home_) setenv("HOME", saved_home_.c_str(), 1);
    else unsetenv("HOME");
    qv::reset_userdata_state();
    DocTest::TearDown();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const qv::Clip& c : grid->folder().clips()) out.push_back(c.name);
    return out;
  }
  // What a restart shows: a fresh grid on the same folder.
  std::vector<std::string> after_restart() const {
    qv::CMacroPalette again;
    again.SetClientSize(360, 400);
    again.SetFolder();
    std::vector<std::string> out;
    for (const qv::Clip& c : again.folder().clips()) out.push_back(c.name);
    return out;
  }
  std::string list_file() const {
    std::ifstream in(clips_ + "Clips.lst", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  RecordingGridWindow win;
  std::unique_ptr<qv::CMacroPalette> grid;
  std::string clips_;

 private:
  std::string home_, saved_home_;
  bool had_home_ = false;
};

// The dark pixels of the card's equation area: their bounding box.
struct Box {
  int l = 1000, t = 1000, r = -1, b = -1;
};
Box ink(const qv::ImageCanvas& card) {
  Box box;
  for (int y = qv::kClipThumbTop; y < qv::kClipThumbTop + qv::kClipThumbHeight; ++y)
    for (int x = qv::kClipThumbLeft; x < qv::kClipThumbLeft + qv::kClipThumbWidth; ++x) {
      const COLORREF c = card.GetPixel(x, y);
      if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 235) {
        box.l = std::min(box.l, x), box.r = std::max(box.r, x);
        box.t = std::min(box.t, y), box.b = std::max(box.b, y);
      }
    }
  return box;
}

TEST(ClipThumbs, EquationsAreFittedInto86By61AndCentred) {
  struct Case {
    int w, h;
    qv::ClipThumbPlace want;
  };
  const Case cases[] = {
      {40, 20, {40, 20, 12 + 23, 12 + 20}},   // fits: kept, centred
      {86, 61, {86, 61, 12, 12}},             // exactly the area
      {172, 61, {86, 30, 12, 12 + 15}},       // too wide: halved
      {86, 122, {43, 61, 12 + 21, 12}},       // too tall: halved
      {300, 300, {61, 61, 12 + 12, 12}},      // the height decides
      {0, 0, {0, 0, 12 + 43, 12 + 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::FitClipThumb(c.w, c.h), c.want) << c.w << " x " << c.h;
}

TEST_F(ClipsGrid, CardsShowTheirEquationInsideTheAreaAndCentred) {
  for (const std::string& body : {kFraction, kWide}) {
    std::string title;
    qv::ClipThumbPlace place;
    auto card = qv::RenderClipCard(equation("T", body), &title, &place);
    ASSERT_TRUE(card);
    EXPECT_EQ(title, "T");
    EXPECT_EQ(card->width(), qv::kClipCardWidth);
    EXPECT_EQ(card->height(), qv::kClipCardHeight);
    EXPECT_LE(place.width, qv::kClipThumbWidth);
    EXPECT_LE(place.height, qv::kClipThumbHeight);
    const Box b = ink(*card);
    ASSERT_GE(b.r, b.l) << "no equation drawn";
    // The ink lies in the fitted rectangle, whose margins left and right
    // (top and bottom) differ by at most a pixel.
    EXPECT_GE(b.l, place.left);
    EXPECT_LE(b.r, place.left + place.width);
    const int left = place.left - qv::kClipThumbLeft;
    const int right = qv::kClipThumbLeft + qv::kClipThumbWidth - (place.left + place.width);
    EXPECT_LE(std::abs(left - right), 1);
    const int top = place.top - qv::kClipThumbTop;
    const int bottom = qv::kClipThumbTop + qv::kClipThumbHeight - (place.top + place.height);
    EXPECT_LE(std::abs(top - bottom), 1);
  }
  // The wide run is shrunk to the area's width.
  qv::ClipThumbPlace wide;
  ASSERT_TRUE(qv::RenderClipCard(equation("T", kWide), nullptr, &wide));
  EXPECT_GE(wide.width, qv::kClipThumbWidth - 2);
  EXPECT_FALSE(qv::RenderClipCard("not an equation"));
}

TEST_F(ClipsGrid, MakeAClipTwiceGivesTitleOneAndTwoWhichARestartShows) {
  // Make a Clip needs a block selection.
  qv::CmdUI ui;
  ASSERT_TRUE(doc->update(qv::ID_EDIT_MAKE_CLIP, ui));
  EXPECT_FALSE(ui.enabled);
  qv::set_clip_sink([this](const std::string& qvf) { return grid->AddClip(qvf); });
  doc->SetTitle("Sums");
  press("a+b");
  doc->select_all();
  ASSERT_TRUE(doc->update(qv::ID_EDIT_MAKE_CLIP, ui));
  EXPECT_TRUE(ui.enabled);
  doc->run(qv::ID_EDIT_MAKE_CLIP);
  doc->run(qv::ID_EDIT_MAKE_CLIP);
  EXPECT_EQ(names(), (std::vector<std::string>{"Sums-1", "Sums-2"}));
  EXPECT_EQ(grid->selected(), 1);
  EXPECT_EQ(win.counts, 1 + 2);  // the load, then each add
  EXPECT_EQ(list_file(), "Sums-1\nSums-2\n");
  EXPECT_EQ(after_restart(), names());
  // The clip file reads back as the equation that was selected.
  std::string text;
  ASSERT_TRUE(qv::ReadClipFile(clips_ + "Sums-1.qvc", text));
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* tree = reader.read_document(&stream, 0);
  ASSERT_NE(tree, nullptr);
  delete_node_tree(tree);
  EXPECT_NE(text.find("\\C(a)"), std::string::npos);
}

TEST_F(ClipsGrid, WithoutAWindowMakeAClipFillsTheDefaultFolder) {
  press("x");
  doc->select_all();
  doc->run(qv::ID_EDIT_MAKE_CLIP);
  grid->SetFolder();
  EXPECT_EQ(grid->count(), 1u);
}

TEST_F(ClipsGrid, DropsGoBeforeTheClipUnderThePointOrLastAndBadTextsAddNothing) {
  ASSERT_TRUE(grid->AddClip(equation("A", kFraction)));
  ASSERT_TRUE(grid->AddClip(equation("B", kFraction)));
  // A drop on the first cell goes before the first clip and is selected.
  const qv::GridRect first = grid->layout().cells.at(0);
  ASSERT_TRUE(grid->AddClip(equation("C", kFraction), std::make_pair(first.left + 5, first.top + 5)));
  EXPECT_EQ(names(), (std::vector<std::string>{"C-1", "A-1", "B-1"}));
  EXPECT_EQ(grid->selected(), 0);
  // A drop on empty space goes last.
  ASSERT_TRUE(grid->AddClip(equation("D", kFraction), std::make_pair(350, 390)));
  EXPECT_EQ(names().back(), "D-1");
  // Texts the reader refuses add nothing and say nothing.
  const size_t n = grid->count();
  EXPECT_FALSE(grid->AddClip("\\B{\\T(6){"));
  EXPECT_FALSE(grid->AddClip(std::string("\0\0\0", 3)));
  EXPECT_EQ(grid->count(), n);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(after_restart(), names());
}

TEST_F(ClipsGrid, OwnDragsMoveToTheFrontToTheEndOrNowhere) {
  for (const char* t : {"A", "B", "C"}) ASSERT_TRUE(grid->AddClip(equation(t, kFraction)));
  const auto& cells = grid->layout().cells;
  ASSERT_GE(cells.size(), 3u);
  grid->drag_source = 2;
  grid->MoveClip(cells[0].left + 3, cells[0].top + 3);
  EXPECT_EQ(names(), (std::vector<std::string>{"C-1", "A-1", "B-1"}));
  EXPECT_EQ(grid->selected(), 0);
  grid->drag_source = 0;
  grid->MoveClip(350, 390);  // after the last
  EXPECT_EQ(names(), (std::vector<std::string>{"A-1", "B-1", "C-1"}));
  grid->drag_source = 1;
  grid->MoveClip(cells[1].left + 3, cells[1].top + 3);  // on itself
  EXPECT_EQ(names(), (std::vector<std::string>{"A-1", "B-1", "C-1"}));
  EXPECT_EQ(list_file(), "A-1\nB-1\nC-1\n");
  // Sorting descending and back; the cards follow their clips.
  const qv::ImageCanvas* card_a = grid->card(0);
  grid->SortClips(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"C-1", "B-1", "A-1"}));
  EXPECT_EQ(grid->card(2), card_a);
  EXPECT_TRUE(grid->descending());
  EXPECT_EQ(win.orders, 1 + 1);
  EXPECT_EQ(after_restart(), names());
}

TEST_F(ClipsGrid, RenamesTakeTheTypedNameOrKeepTheOldOneWithTheMessage) {
  ASSERT_TRUE(grid->AddClip(equation("A", kFraction)));
  ASSERT_TRUE(grid->AddClip(equation("B", kFraction)));
  grid->SelectClip(0);
  grid->BeginRename();
  EXPECT_TRUE(grid->renaming());
  EXPECT_EQ(win.rename_text, "A-1");
  // The edit stands under the card, 98 x 17.
  EXPECT_EQ(win.rename_at.right - win.rename_at.left, 98);
  EXPECT_EQ(win.rename_at.bottom - win.rename_at.top, 17);
  // Enter's line break is cut off.
  EXPECT_TRUE(grid->CommitRename("Alpha\r\nrest"));
  EXPECT_EQ(names()[0], "Alpha");
  EXPECT_TRUE(fs::exists(clips_ + "Alpha.qvc"));
  // Empty, an existing name, a name leaving the folder: the message, the
  // old name.
  for (const char* bad : {"", "B-1", "../x", "a/b", ".."}) {
    host.messages.clear();
    grid->BeginRename();
    EXPECT_FALSE(grid->CommitRename(bad)) << bad;
    ASSERT_EQ(host.messages.size(), 1u) << bad;
    EXPECT_EQ(host.messages[0].text, "Can't rename the clip.");
    EXPECT_EQ(names()[0], "Alpha");
  }
  // Esc keeps the name: a commit after it changes nothing.
  grid->BeginRename();
  grid->CancelRename();
  EXPECT_FALSE(grid->CommitRename("Other"));
  EXPECT_EQ(names()[0], "Alpha");
  EXPECT_EQ(after_restart(), names());
}

TEST_F(ClipsGrid, DeleteAsksUnlessCheckIsZero) {
  for (const char* t : {"A", "B"}) ASSERT_TRUE(grid->AddClip(equation(t, kFraction)));
  grid->SelectClip(0);
  host.answers = {qv::IDCANCEL};
  EXPECT_FALSE(grid->DeleteSelected());
  EXPECT_EQ(grid->count(), 2u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Do you really want to delete this item?");
  host.answers = {qv::IDOK};
  EXPECT_TRUE(grid->DeleteSelected());
  EXPECT_EQ(names(), std::vector<std::string>{"B-1"});
  EXPECT_FALSE(fs::exists(clips_ + "A-1.qvc"));
  qv::profile().write_int("VEZudiriz", "Check", 0);
  host.messages.clear();
  grid->SelectClip(0);
  EXPECT_TRUE(grid->DeleteSelected());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(grid->count(), 0u);
  // Nothing is selected after the last clip went: commands do nothing.
  EXPECT_EQ(grid->selected(), -1);
  EXPECT_FALSE(grid->DeleteSelected());
  EXPECT_EQ(list_file(), "");
}

TEST_F(ClipsGrid, ADoubleClickInsertsTheClipAsOneUndoStep) {
  ASSERT_TRUE(grid->AddClip(equation("F", kFraction)));
  press("a");
  const std::string before = tree();
  ASSERT_TRUE(grid->InsertInto(*doc));
  // The fraction stands after the "a".
  EXPECT_EQ(tree().rfind("{a?", 0), 0u) << tree();
  doc->action_mgr.undo();
  EXPECT_EQ(tree(), before);
}

TEST_F(ClipsGrid, ThePaintedGridShowsCardsNamesRingAndFrame) {
  for (const char* t : {"A", "B"}) ASSERT_TRUE(grid->AddClip(equation(t, kFraction)));
  grid->SelectClip(1);
  qv::ImageCanvas pic(360, 400);
  grid->PaintGrid(pic);
  EXPECT_EQ(pic.GetPixel(0, 0), RGB(77, 77, 77));
  EXPECT_EQ(pic.GetPixel(359, 399), RGB(77, 77, 77));
  const auto& cells = grid->layout().cells;
  // The first card stands at (cell + 2) and its equation area is inked.
  const qv::GridRect c0 = cells[0];
  EXPECT_EQ(pic.GetPixel(c0.left + 2 + 30, c0.top + 2 + 1), grid->card(0)->GetPixel(30, 1));
  // The ring of the selected second clip, not of the first.
  const qv::GridRect c1 = cells[1];
  EXPECT_NE(pic.GetPixel(c1.left + 1, c1.top + 40), RGB(255, 255, 255));
  EXPECT_EQ(pic.GetPixel(c0.left, c0.top + 40), RGB(255, 255, 255));
  // The name under the card has dark pixels.
  bool text = false;
  for (int y = c0.top + 85; y < c0.top + 102; ++y)
    for (int x = c0.left + 8; x < c0.left + 106; ++x) text |= (pic.GetPixel(x, y) & 0xFF) < 100;
  EXPECT_TRUE(text);
  // The insertion bar after the last clip stands at its right edge.
  grid->ShowInsertionBar(350, 390);
  EXPECT_EQ(grid->insertion_index(), 2);
  grid->PaintGrid(pic);
  EXPECT_EQ(pic.GetPixel(c1.right, c1.top + 50), RGB(0, 0, 0));
}

TEST_F(ClipsGrid, ScrollingClampsAndWidthChangesReturnToTheFirstRow) {
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(grid->AddClip(equation("N", kFraction)));
  // 360 wide: 2 columns; 400 high: 4 rows (the last one cut); 5 rows of
  // clips, so the grid scrolls at most to row 5 - 4 + 1 = 2.
  EXPECT_EQ(grid->layout().columns, 2);
  EXPECT_EQ(grid->layout().rows, 4);
  grid->SetFirstRow(0);
  grid->ScrollRows(-10);
  EXPECT_EQ(grid->first_row(), 2);
  grid->ScrollRows(10);
  EXPECT_EQ(grid->first_row(), 0);
  // Auto-scroll while dragging: one row per 200 ms in the bottom band.
  grid->SetClientSize(360, 200);
  grid->AutoScrollAt(10, 195, 1000);
  EXPECT_EQ(grid->first_row(), 1);
  grid->AutoScrollAt(10, 195, 1100);
  EXPECT_EQ(grid->first_row(), 1);
  grid->AutoScrollAt(10, 195, 1200);
  EXPECT_EQ(grid->first_row(), 2);
  grid->AutoScrollAt(10, 5, 1400);
  EXPECT_EQ(grid->first_row(), 1);
  // Too narrow for a column: nothing shown, nothing hangs.
  grid->SetClientSize(100, 400);
  EXPECT_TRUE(grid->layout().cells.empty());
  qv::ImageCanvas pic(100, 400);
  grid->PaintGrid(pic);
}

TEST_F(ClipsGrid, TitlesThatWouldLeaveTheFolderStayInIt) {
  const std::string big(300, 'x');
  for (const std::string& t : {std::string("../x"), std::string("a/b"), std::string(".."), big})
    ASSERT_TRUE(grid->AddClip(equation(t, kFraction))) << t;
  for (const std::string& n : names()) EXPECT_TRUE(qv::IsValidClipName(n)) << n;
  // Only the Clips folder's own entries exist under it.
  for (auto& e : fs::directory_iterator(clips_)) EXPECT_TRUE(e.is_regular_file()) << e.path();
  EXPECT_FALSE(fs::exists(fs::path(clips_).parent_path().parent_path() / "x-1.qvc"));
  EXPECT_EQ(after_restart(), names());
}

TEST_F(ClipsGrid, ViewCommandsSetThePrefixAndLocalInputTypesBytes) {
  for (int id : {qv::ID_TEMPLATE_INPUT_FOLLOWS, qv::ID_SYMBOL_INPUT_FOLLOWS, qv::ID_GREEK_INPUT_FOLLOWS}) {
    doc->ctrl_prefix_state = 0;
    ASSERT_TRUE(doc->run(id));
    EXPECT_EQ(doc->ctrl_prefix_state, id - qv::ID_TEMPLATE_INPUT_FOLLOWS + 1);
  }
  doc->ctrl_prefix_state = 0;
  // CR starts a new line, LF and NUL are skipped, every other byte typed.
  EXPECT_TRUE(qv::TypeLocalInput(*doc, std::string("ab\r\ncd\0\xe9", 8)));
  mystring out;
  ceqn_export_mgr::write_document(doc.get(), out);
  const std::string t = out.str();
  // Two lines: "ab", then "cd" and the code page's e acute (233).
  EXPECT_NE(t.find("\\C(ab)"), std::string::npos) << t;
  EXPECT_NE(t.find("\\C(cd)"), std::string::npos) << t;
  EXPECT_NE(t.find("233"), std::string::npos) << t;
  EXPECT_FALSE(qv::TypeLocalInput(*doc, std::string("\n\0", 2)));
  // The view's menu: its first rows and every command in it.
  const auto& menu = qv::view_popup_menu();
  ASSERT_GE(menu.size(), 6u);
  EXPECT_EQ(menu[0].id, qv::ID_EDIT_UNDO);
  EXPECT_EQ(menu[1].id, qv::ID_EDIT_REDO);
  bool has_clip = false, has_prefs = false;
  for (const auto& e : menu) has_clip |= e.id == qv::ID_EDIT_MAKE_CLIP, has_prefs |= e.id == qv::ID_PREFERENCES;
  EXPECT_TRUE(has_clip && has_prefs);
}

}  // namespace
