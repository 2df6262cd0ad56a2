#include "core/mystring.h"

#include "core/myvm.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MyString, CStrCutsAtNulAndEmptyIsShared) {
  mystring empty;
  EXPECT_NE(empty.c_str(), nullptr);
  EXPECT_STREQ(empty.c_str(), "");
  mystring s("ab\0c", 4);
  EXPECT_EQ(s.length(), 4u);
  EXPECT_STREQ(s.c_str(), "ab");
  EXPECT_EQ(s.length(), 2u);
}

TEST(MyString, HashWeightsBytesFromTheFront) {
  EXPECT_EQ(mystring("A").hash_code(), 65);
  EXPECT_EQ(mystring("AB").hash_code(), 66 * 31 + 65);
  EXPECT_EQ(mystring().hash_code(), 0);
  // Bytes of 0x80 and above count as negative.
  EXPECT_EQ(mystring("\xE9").hash_code(), -23);
  mystring s("A");
  (void)s.hash_code();
  s.append_char('B');
  EXPECT_EQ(s.hash_code(), 2111);  // changing the bytes drops the cached hash
}

TEST(MyString, CompareTable) {
  struct Case { const char *a, *b; int want; } cases[] = {
      {"ab", "abc", -1}, {"b", "abc", 1}, {"\xE9", "z", 1}, {"abc", "abc", 0}, {"", "", 0}, {"", "a", -1}};
  for (auto& c : cases) EXPECT_EQ(mystring::compare(mystring(c.a), mystring(c.b)), c.want) << c.a << " vs " << c.b;
  EXPECT_TRUE(mystring("x") == "x");
  EXPECT_TRUE(mystring("a") < mystring("b"));
}

TEST(MyString, GrowthInWholeStepsZeroesTheTail) {
  mystring s;
  s.reserve(5);
  EXPECT_EQ(s.capacity(), 32u);
  mystring t;
  t.reserve(32);
  EXPECT_EQ(t.capacity(), 64u);
  t.append_text("hello");
  for (uint32_t i = 5; i <= t.capacity(); ++i) EXPECT_EQ(t.data()[i], 0);
}

TEST(MyString, ALongTextBuiltByteByByteGrowsGeometrically) {
  // A reader builds a field a byte at a time: with fixed 32-byte steps a
  // 1 MiB field is copied 32,768 times. Short texts (below 1 KiB) keep their
  // single steps.
  constexpr uint32_t kGeometricFrom = 1024;
  mystring s;
  uint32_t last = 0;
  int growths = 0;
  for (uint32_t i = 0; i < (1u << 20); ++i) {
    s.append_char('x');
    if (s.capacity() != last) {
      ++growths;
      EXPECT_EQ(s.capacity() % 32, 0u);
      if (last < kGeometricFrom) {
        EXPECT_EQ(s.capacity(), last + 32) << "at length " << i;
      }
      last = s.capacity();
    }
  }
  EXPECT_EQ(s.length(), 1u << 20);
  EXPECT_LT(growths, 64);
  for (uint32_t i = s.length(); i <= s.capacity(); ++i) ASSERT_EQ(s.data()[i], 0);
}

TEST(MyString, CopyToWritesNulOnlyWithRoom) {
  mystring s("abcde");
  char buf[6];
  std::memset(buf, 'x', sizeof buf);
  s.copy_to(buf, 5);
  EXPECT_EQ(std::memcmp(buf, "abcdex", 6), 0);
  s.copy_to(buf, 6);
  EXPECT_STREQ(buf, "abcde");
}

TEST(MyString, EditingOperations) {
  mystring s("abcde");
  EXPECT_TRUE(s.write_at(3, "WXYZ", 4));
  EXPECT_EQ(s.str(), "abcWXYZ");
  EXPECT_FALSE(s.insert_text(99, "q"));
  EXPECT_TRUE(s.insert_text(1, "--"));
  EXPECT_EQ(s.str(), "a--bcWXYZ");
  EXPECT_FALSE(s.set_char(9, 'x'));
  EXPECT_EQ(s.char_at(9), 0);
  mystring target("old");
  s.substring(4, 2, target);
  EXPECT_TRUE(target.empty());
  s.substring(3, 100, target);
  EXPECT_EQ(target.str(), "bcWXYZ");
  // Appending a part of itself.
  s.append_bytes(s.data(), 3);
  EXPECT_EQ(s.str(), "a--bcWXYZa--");
  s.append_int(-12);
  s.append_uint(4000000000u);
  EXPECT_EQ(s.str(), "a--bcWXYZa---124000000000");
}

// A string assigned its own text, or a part of it, through every form of
// assignment: the bytes must be copied before the old buffer is released
// (the sanitizer build reports a use after free otherwise).
TEST(MyString, AssigningItsOwnTextKeepsIt) {
  mystring s("QVCenturyNew");
  s = s.c_str();
  EXPECT_EQ(s.str(), "QVCenturyNew");
  s.assign_text(s.c_str() + 2);
  EXPECT_EQ(s.str(), "CenturyNew");
  s.assign_bytes(s.data() + 7, 3);
  EXPECT_EQ(s.str(), "New");
  s.assign_bytes(s.data(), s.length());
  EXPECT_EQ(s.str(), "New");
  const mystring& same = s;
  s = same;
  s.assign_string(same);
  EXPECT_EQ(s.str(), "New");
  EXPECT_EQ(s.hash_code(), mystring("New").hash_code());
}

// Copying settings between tables assigns hundreds of short names: a
// buffer that holds the new text is kept (no allocation), one far too large
// for it is not, and the tail past the text stays zero either way.
TEST(MyString, AssigningAShorterTextKeepsTheBuffer) {
  mystring s("Times New Roman");
  const char* buffer = s.data();
  const uint32_t capacity = s.capacity();
  const int old_hash = s.hash_code();
  const mystring symbol("Symbol");
  s = symbol;
  EXPECT_EQ(s.data(), buffer);
  EXPECT_EQ(s.str(), "Symbol");
  EXPECT_NE(s.hash_code(), old_hash);
  EXPECT_EQ(s.hash_code(), mystring("Symbol").hash_code());
  for (uint32_t i = s.length(); i <= capacity; ++i) ASSERT_EQ(s.data()[i], 0) << i;
  s.assign_text("Times New Roman Bold Italic Extra Long Family Name");
  EXPECT_EQ(s.str(), "Times New Roman Bold Italic Extra Long Family Name");

  mystring big;
  big.reserve(4096);
  big.append_text("x");
  big = "y";
  EXPECT_LT(big.capacity(), 4096u);
  EXPECT_EQ(big.str(), "y");
}

TEST(MyString, MakeLowerSkipsTrailBytes) {
  mystring s("\x41\x82\x41\x41", 4);
  s.make_lower();
  EXPECT_EQ(s.str(), std::string("\x61\x82\x41\x61", 4));
}

TEST(MyString, KmpFindsFirstMatch) {
  mystring s("a Mac or a Mac");
  int pos = 7;
  EXPECT_TRUE(s.find("Mac", 3, &pos));
  EXPECT_EQ(pos, 2);
  EXPECT_FALSE(s.find("a Mac or a Mac!", 15, &pos));
  EXPECT_EQ(pos, -1);
  EXPECT_TRUE(mystring("aaab").find("aab", 3, &pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(mystring().find("a", 1, &pos));
}

TEST(MyString, KindAndEquality) {
  mystring s("x");
  EXPECT_TRUE(s.is_kind_of("mystring"));
  EXPECT_TRUE(s.is_kind_of("myhash"));
  EXPECT_TRUE(s.is_kind_of("myobj"));
  EXPECT_FALSE(s.is_kind_of("ceq"));
  EXPECT_FALSE(s.is_kind_of(nullptr));
  mystring t("x");
  EXPECT_TRUE(s.equals(&t));
  EXPECT_FALSE(s.equals(nullptr));
}

TEST(MyString, DetachHandsOverTheBuffer) {
  mystring s("abc");
  uint32_t n = 0;
  char* p = s.detach(&n);
  EXPECT_EQ(n, 3u);
  EXPECT_STREQ(p, "abc");
  EXPECT_TRUE(s.empty());
  vm().free(p);
}

TEST(MyVm, AllocatorEdges) {
  EXPECT_EQ(vm().alloc(0), nullptr);
  EXPECT_EQ(vm().realloc(nullptr, 10), nullptr);
  vm().free(reinterpret_cast<void*>(uintptr_t{0xEDEDEDED}));  // ignored
  vm().free(reinterpret_cast<void*>(uintptr_t{1}));
  try {
    (void)vm().alloc(SIZE_MAX / 2);
    FAIL() << "expected the allocation failure";
  } catch (unsigned code) {
    EXPECT_EQ(code, 1u);
  }
}
