#include "core/cunit.h"
#include "core/myfont.h"
#include "core/myvm.h"
#include "core/stream.h"

#include <gtest/gtest.h>

namespace {
template <class F>
unsigned thrown(F f) {
  try {
    f();
  } catch (unsigned code) {
    return code;
  }
  return 0;
}
}  // namespace

TEST(BufferStream, EndAndMissingBuffer) {
  const char bytes[] = "abcde";
  EXPECT_EQ(thrown([] { mybufferinputstream s(nullptr, 4); }), 3u);
  mybufferinputstream empty(bytes, 0);
  EXPECT_EQ(empty.available(), 0u);
  EXPECT_EQ(thrown([&] { empty.peek(); }), 4u);

  mybufferinputstream s(bytes, 5);
  char buf[10];
  s.read();
  s.read();
  EXPECT_EQ(s.read_block(buf, 10), 3u);
  EXPECT_EQ(thrown([&] { s.read_block(buf, 10); }), 4u);
  EXPECT_EQ(s.read_block(nullptr, 10), 0u);
  s.rewind();
  s.skip(100);
  EXPECT_EQ(s.available(), 0u);
  EXPECT_EQ(thrown([&] { s.skip(1); }), 4u);
  s.close();
  EXPECT_EQ(thrown([&] { s.rewind(); }), 3u);
  EXPECT_EQ(s.available(), 0u);
}

TEST(CUnit, Conversions) {
  EXPECT_FLOAT_EQ(cunit(1, 50).convert(kUnitPoint, 10), 5);
  EXPECT_FLOAT_EQ(cunit(1, 50).convert(kUnitPoint, 0.5f), 6);  // size below 1 counts as 12
  EXPECT_FLOAT_EQ(cunit(1, 50).to_points(0.5f), 0.25f);
  EXPECT_NEAR(cunit(4, 10).convert(kUnitInch, 12), 0.393701f, 1e-6);
  EXPECT_FLOAT_EQ(cunit(2, 12).convert(kUnitPercent, 24), 50);
  EXPECT_EQ(cunit(2, 12).convert(7, 12), 0);
  EXPECT_STREQ(cunit(7, 1).unit_text(), " ");
  EXPECT_STREQ(cunit(6, 1).unit_text(), "pc");
  cunit none(0, 3);
  none.change_unit(kUnitPoint, 12);
  EXPECT_EQ(none.unit, 0);
  EXPECT_EQ(none.value, 3);
  cunit mm(4, 10);
  mm.change_unit(kUnitPoint, 12);
  EXPECT_EQ(mm.unit, kUnitPoint);
  EXPECT_NEAR(mm.value, 28.3465f, 1e-4);
  EXPECT_EQ(cunit().unit, kUnitPoint);
  EXPECT_FLOAT_EQ(length_in_points(cunit(5, 1), 12), 72);
}

TEST(MyFont, SizeRules) {
  myfont f(mystring("QVTimes"), 1, 12);
  f.set_size(-20, true);
  EXPECT_EQ(f.size, 12);
  f.set_size(2, true);
  EXPECT_EQ(f.size, 14);
  f.set_size(0, false);
  EXPECT_EQ(f.size, 14);
  myfont g(mystring("X"), 0, -3);
  EXPECT_EQ(g.size, 0);
  g.assign(f);
  EXPECT_EQ(g.face.str(), "QVTimes");
  EXPECT_EQ(g.size, 14);
}
