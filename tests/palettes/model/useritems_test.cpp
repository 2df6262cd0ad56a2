// The user item strip: cells by zoom, the list rules, scrolling and the
// list file, read back from what the program writes.
#include "palettes/model/useritems.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"
#include "tests/as_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv {
namespace {

class Fx : public UserItemEffects {
 public:
  bool has_document() const override { return document; }
  void draw_pressed(const Rect&) override { ++frames; }
  void draw_raised(const Rect&) override { ++frames; }
  void draw_flat(const Rect&) override { ++frames; }
  void release_palettes(int flags) override { released.push_back(flags); }
  bool start_drag(const PaletteItemRef& r) override {
    dragged.push_back(r);
    if (on_drag) on_drag();
    return true;
  }
  bool insert_item(const PaletteItemRef& r) override {
    inserted.push_back(r);
    return true;
  }
  bool confirm_delete() override {
    ++asked;
    return answer;
  }
  void changed() override { ++changes; }
  void repaint() override { ++paints; }

  bool document = true;
  bool answer = true;
  int frames = 0, asked = 0, changes = 0, paints = 0;
  std::vector<int> released;
  std::vector<PaletteItemRef> dragged, inserted;
  std::function<void()> on_drag;
};

std::vector<PaletteItemRef> refs(std::initializer_list<PaletteItemRef> l) { return l; }

TEST(UserItemStrip, CellsAndZonesAt600By40) {
  Fx fx;
  UserItemStrip s(fx);
  s.layout(600, 40, 100);
  ASSERT_EQ(s.cells().size(), 19u);
  EXPECT_EQ(s.cells()[0], (Rect{0, 5, 31, 35}));
  for (size_t k = 1; k < s.cells().size(); ++k) EXPECT_EQ(s.cells()[k].left - s.cells()[k - 1].left, 32);
  EXPECT_GT(s.cells().back().right, 600 - 14);
  EXPECT_EQ(s.left_zone(), (Rect{0, 0, 14, 40}));
  EXPECT_EQ(s.right_zone(), (Rect{586, 0, 600, 40}));
  // Higher than wide: no cells, page 0.
  s.layout(40, 600, 100);
  EXPECT_TRUE(s.cells().empty());
  EXPECT_EQ(s.scroll_page(), 0);
  // At 200 %: cells of 58 + 2, every 61.
  s.layout(600, 80, 200);
  EXPECT_EQ(s.cells()[0], (Rect{0, 11, 60, 70}));
  EXPECT_EQ(s.cells()[1].left, 61);
}

TEST(UserItemStrip, AddMoveAndDelete) {
  Fx fx;
  UserItemStrip s(fx);
  s.layout(600, 40, 100);
  const PaletteItemRef a{0, 3, 5}, b{1, 2, 14}, c{1, 0, 1}, d{0, 1, 0};
  for (const auto& r : {a, b, c}) EXPECT_TRUE(s.add_item(r));
  EXPECT_EQ(s.items(), refs({a, b, c}));
  // Adding one already there adds nothing but clears the line.
  s.set_insertion_at(40, 20);
  EXPECT_EQ(s.insertion(), 1);
  EXPECT_FALSE(s.add_item(a));
  EXPECT_EQ(s.insertion(), -1);
  EXPECT_FALSE(s.add_item({0, 0, 24}));  // outside its grid
  EXPECT_FALSE(s.add_item({3, 0, 0}));
  // A drop from outside lands before the item at the line.
  s.set_insertion_at(40, 20);
  EXPECT_TRUE(s.drop(d));
  EXPECT_EQ(s.items(), refs({a, d, b, c}));
  // Off the items the line stands at the end.
  s.set_insertion_at(500, 20);
  EXPECT_EQ(s.insertion(), 4);
  // Moving within: before the item at the line; at its own place nothing.
  s.set_insertion_at(100, 20);  // index 3 (c)
  EXPECT_TRUE(s.move_item(a));
  EXPECT_EQ(s.items(), refs({d, b, a, c}));
  s.set_insertion_at(70, 20);  // index 2, a itself
  EXPECT_FALSE(s.move_item(a));
  EXPECT_EQ(s.items(), refs({d, b, a, c}));
  s.set_insertion_at(10, 20);
  EXPECT_TRUE(s.move_item(c));
  EXPECT_EQ(s.items(), refs({c, d, b, a}));
  s.clear_insertion();
  EXPECT_TRUE(s.move_item(d));  // no line: to the end
  EXPECT_EQ(s.items(), refs({c, b, a, d}));
  // Delete at the mouse by "Check".
  s.set_last_mouse(40, 20);  // b
  EXPECT_TRUE(s.delete_item_at_mouse(2));
  EXPECT_EQ(s.items().size(), 4u);
  fx.answer = false;
  EXPECT_TRUE(s.delete_item_at_mouse(kCheckAsk));
  EXPECT_EQ(fx.asked, 1);
  EXPECT_EQ(s.items().size(), 4u);
  fx.answer = true;
  EXPECT_TRUE(s.delete_item_at_mouse(kCheckAsk));
  EXPECT_EQ(s.items(), refs({c, a, d}));
  EXPECT_TRUE(s.delete_item_at_mouse(kCheckNoAsk));
  EXPECT_EQ(s.items(), refs({c, d}));
  s.set_last_mouse(300, 20);
  EXPECT_FALSE(s.delete_item_at_mouse(kCheckNoAsk));
}

TEST(UserItemStrip, ScrollingClampsAndAutoScrollWaits200ms) {
  Fx fx;
  UserItemStrip s(fx);
  std::vector<PaletteItemRef> many;
  for (int i = 0; i < 30; ++i) many.push_back({1, 2, i});
  s.set_items(many);
  s.layout(600, 40, 100);
  s.scroll(UserItemStrip::Scroll::LineLeft);
  EXPECT_EQ(s.first_visible(), 0);
  s.scroll(UserItemStrip::Scroll::PageRight);
  EXPECT_EQ(s.first_visible(), 11);  // 30 items - 19 cells
  s.scroll(UserItemStrip::Scroll::Thumb, 5);
  EXPECT_EQ(s.first_visible(), 5);
  EXPECT_EQ(s.index_at(1, 20), 5);
  s.scroll_by(2);  // towards the first
  EXPECT_EQ(s.first_visible(), 3);
  s.auto_scroll(5, 20, 1000);  // left zone
  EXPECT_EQ(s.first_visible(), 2);
  s.auto_scroll(5, 20, 1199);
  EXPECT_EQ(s.first_visible(), 2);
  s.auto_scroll(595, 20, 1200);  // right zone
  EXPECT_EQ(s.first_visible(), 3);
  // The hit tests see only cells that show an item.
  s.set_items({{0, 0, 0}});
  s.layout(600, 40, 100);
  EXPECT_EQ(s.first_visible(), 0);
  EXPECT_EQ(s.cell_at(40, 20), -1);
}

TEST(UserItemStrip, MouseClickInsertsAltDeletesDragMoves) {
  Fx fx;
  UserItemStrip s(fx);
  s.set_items({{0, 3, 5}, {1, 2, 14}});
  s.layout(600, 40, 100);
  s.press(40, 20);
  EXPECT_EQ(fx.released, (std::vector<int>{kReleaseTemplate | kReleaseSymbol}));
  s.release(40, 20, false, kCheckAsk);
  EXPECT_EQ(fx.inserted, refs({{1, 2, 14}}));
  // Without a document nothing at all.
  fx.document = false;
  s.press(40, 20);
  s.release(40, 20, false, kCheckAsk);
  EXPECT_EQ(fx.inserted.size(), 1u);
  fx.document = true;
  // A press and a move of one pixel drags the item; dropping it back on
  // this strip moves it.
  fx.on_drag = [&] {
    EXPECT_TRUE(s.dragging());
    s.set_insertion_at(5, 20);
    s.drop(fx.dragged.back());
  };
  s.press(40, 20);
  s.move(41, 20);
  EXPECT_EQ(fx.dragged, refs({{1, 2, 14}}));
  EXPECT_EQ(s.items(), refs({{1, 2, 14}, {0, 3, 5}}));
  EXPECT_FALSE(s.dragging());
  EXPECT_EQ(s.insertion(), -1);
  // Alt-click with "Check" 2 deletes nothing; with 0 it deletes.
  s.release(40, 20, true, 2);
  EXPECT_EQ(s.items().size(), 2u);
  s.release(40, 20, true, kCheckNoAsk);
  EXPECT_EQ(s.items(), refs({{1, 2, 14}}));
}

TEST(UserItemListFile, FormatAndParse) {
  EXPECT_EQ(FormatUserItemList(refs({{0, 3, 5}, {1, 2, 14}})), "0\r\n3\r\n5\r\n1\r\n2\r\n14\r\n123");
  EXPECT_EQ(FormatUserItemList({}), "123");
  // `whole`: every line of the text is in the list read (a text that is
  // not loses lines at the next write, so the program keeps it aside).
  struct Case {
    const char* text;
    std::vector<PaletteItemRef> want;
    bool whole;
  };
  const Case cases[] = {
      {"0\r\n3\r\n5\r\n1\r\n2\r\n14\r\n123", refs({{0, 3, 5}, {1, 2, 14}}), true},
      {"0\r\n3\r\n5\r\n1\r\n2\r\n14\r\n", refs({{0, 3, 5}, {1, 2, 14}}), true},   // no "123"
      {"0\n3\n5\n123\n", refs({{0, 3, 5}}), true},                                  // line feeds, a last one
      {"0\r\n3\r\n5\r\n1\r\n2", refs({{0, 3, 5}}), false},                          // cut short
      {"0\n3\n5\n0\n3\n5\n123", refs({{0, 3, 5}}), true},                          // duplicates dropped
      {"", {}, true},
      {"123", {}, true},
      {"0\r\n18\r\n0\r\n2\r\n0\r\n0\r\n0\r\n0\r\n24\r\n1\r\n2\r\n14\r\n123", refs({{1, 2, 14}}), false},  // bad skipped
      {"x\r\n3\r\n5 tail\r\n", refs({{0, 3, 5}}), false},                             // read as atoi reads
      {"0\r\n3\r\n5\r\n0\r\n00000000001\r\n1\r\n1\r\n2\r\n3\r\n", refs({{0, 3, 5}}), false},  // a long line ends it
      {"-0\r\n+3\r\n 5\r\n99999999999999\r\n0\r\n0\r\n", refs({{0, 3, 5}}), false},
      {"0\r\n3\r\n5\r\n123\r\n1\r\n2\r\n3", refs({{0, 3, 5}}), false},              // more after the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseUserItemList(c.text), c.want) << c.text;
    std::vector<PaletteItemRef> exact;
    EXPECT_EQ(IsWholeUserItemList(c.text, &exact), c.whole) << c.text;
    if (c.whole) {
      EXPECT_EQ(exact, c.want) << c.text;
    }
    // What the program writes is never set aside.
    EXPECT_TRUE(IsWholeUserItemList(FormatUserItemList(c.want))) << c.text;
  }
}

TEST(UserItemListFile, StoreWritesWholeAndReadsBack) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUT) / "useritems";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "UserItemList.qvd").string();
  std::vector<std::string> reports;
  UserItemStore store([&](const std::string& m) { reports.push_back(m); });
  EXPECT_TRUE(store.load(path).empty());  // missing
  const auto items = refs({{0, 3, 5}, {1, 2, 14}});
  ASSERT_TRUE(store.save(path, items));
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "0\r\n3\r\n5\r\n1\r\n2\r\n14\r\n123");
  EXPECT_EQ(store.load(path), items);
  // An empty list still writes "123", never an empty file.
  ASSERT_TRUE(store.save(path, {}));
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  // A failed write keeps the old file and is reported once.
  const std::string bad = (dir / "missing" / "UserItemList.qvd").string();
  EXPECT_FALSE(store.save(bad, items));
  EXPECT_FALSE(store.save(bad, items));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_TRUE(store.failed());
  EXPECT_TRUE(store.save(path, items));
  EXPECT_FALSE(store.failed());
}

TEST(UserItemListFile, AFileNotReadWholeIsKeptAsideAndOneNotReadAtAllIsNeverWritten) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUT) / "useritems-kept";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "UserItemList.qvd").string();
  auto read = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Random bytes, and a list with a line that names no item: what is read
  // is used, and the file goes aside before anything is written.
  for (const std::string& text : {std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12), std::string("1\r\n2\r\n9\r\nnine\r\n123")}) {
    std::filesystem::remove(path + ".unreadable");
    { std::ofstream(path, std::ios::binary) << text; }
    begin_start_notes();
    end_start_notes();
    begin_start_notes();
    UserItemStore store;
    const std::vector<PaletteItemRef> items = store.load(path);
    EXPECT_EQ(items, text[0] == '1' ? refs({{1, 2, 9}}) : std::vector<PaletteItemRef>{});
    const std::vector<StartNote> notes = end_start_notes();
    begin_start_notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].path, path);
    EXPECT_NE(notes[0].what.find("kept as " + path + ".unreadable."), std::string::npos) << notes[0].what;
    EXPECT_EQ(read(path + ".unreadable"), text);
    EXPECT_TRUE(store.save(path, items));
    EXPECT_EQ(read(path + ".unreadable"), text);
  }
  // A list the user may not read: none of it is shown, and no write of
  // this run replaces it.
  std::filesystem::remove(path + ".unreadable");
  { std::ofstream(path, std::ios::binary) << "1\r\n2\r\n9\r\n123"; }
  std::filesystem::permissions(path, std::filesystem::perms::none);
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    begin_start_notes();
    UserItemStore store;
    EXPECT_TRUE(store.load(path).empty());
    EXPECT_FALSE(store.save(path, refs({{0, 3, 5}})));
    const std::vector<StartNote> notes = end_start_notes();
    begin_start_notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].what.rfind("Reading it was not permitted.", 0), 0u) << notes[0].what;
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(read(path), "1\r\n2\r\n9\r\n123");
  EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
}

}  // namespace
}  // namespace qv
