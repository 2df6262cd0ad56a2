#include "core/containers.h"

#include "core/mystring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int> released;
void record_release(int* slot) { released.push_back(*slot); }

std::vector<int> items(const myarray<int>& a) {
  std::vector<int> v;
  for (uint32_t i = 0; i < a.count(); ++i) v.push_back(a[i]);
  return v;
}
}  // namespace

TEST(MyArray, IndexRulesAndGrowth) {
  myarray<int> a(record_release);
  const int five[] = {0, 1, 2, 3, 4};
  int x = 9;
  EXPECT_FALSE(a.insert(0, &x, 1));  // insert at the count fails: append instead
  std::vector<uint32_t> caps;
  for (int i = 0; i < 5; ++i) {
    a.append(&five[i], 1);
    caps.push_back(a.capacity());
  }
  EXPECT_EQ(caps, (std::vector<uint32_t>{6, 6, 6, 6, 6}));
  a.append(&x, 1);
  EXPECT_EQ(a.capacity(), 11u);  // reaching the capacity exactly grows
  a.remove(5, 1);
  EXPECT_FALSE(a.insert(5, &x, 1));
  EXPECT_TRUE(a.insert(4, &x, 1));
  EXPECT_EQ(items(a), (std::vector<int>{0, 1, 2, 3, 9, 4}));
  int out = 0;
  EXPECT_FALSE(a.get(6, &out));
  EXPECT_FALSE(a.set(6, &x));
}

TEST(MyArray, RemoveAndWriteRangeRelease) {
  const int five[] = {0, 1, 2, 3, 4};
  myarray<int> a(record_release);
  a.append(five, 5);
  released.clear();
  EXPECT_TRUE(a.remove(3, 10));  // cut to the two present
  EXPECT_EQ(released, (std::vector<int>{3, 4}));
  EXPECT_EQ(a.count(), 3u);

  myarray<int> b(record_release);
  b.append(five, 5);
  released.clear();
  const int four[] = {7, 7, 7, 7};
  EXPECT_TRUE(b.write_range(3, four, 4));
  EXPECT_EQ(released, (std::vector<int>{3, 4}));
  EXPECT_EQ(items(b), (std::vector<int>{0, 1, 2, 7, 7, 7, 7}));
  released.clear();
}

TEST(MyArray, HeapSortAndSortedFlag) {
  myarray<uint32_t> a;
  const uint32_t v[] = {5, 1, 4, 1, 3, 9, 2, 6, 0, 8, 7};
  a.append(v, 11);
  EXPECT_TRUE(a.sort());
  for (uint32_t i = 1; i < a.count(); ++i) EXPECT_LE(a[i - 1], a[i]);
  EXPECT_TRUE(a.is_sorted());
  // The flag is trusted: a second sort leaves an order it did not make.
  uint32_t big = 100;
  a.set(0, &big);  // clears the flag
  EXPECT_FALSE(a.is_sorted());
  myarray<uint32_t> b;
  EXPECT_FALSE(b.sort());
}

TEST(MyClassArray, OwnsItsItems) {
  myclassarray<mystring> a;
  a.append(new mystring("x"));
  a.append_empty(2);
  EXPECT_EQ(a.count(), 3u);
  mystring* s = nullptr;
  EXPECT_TRUE(a.get(0, &s));
  EXPECT_EQ(s->str(), "x");
  EXPECT_FALSE(a.get(3, &s));
  EXPECT_TRUE(a.set(1, new mystring("y")));
  EXPECT_FALSE(a.set(3, nullptr));
  // Destruction deletes the owned strings (checked by the leak sanitizer).
}

namespace {
struct Key : myhash {
  int k;
  explicit Key(int k_) : k(k_) {}
  int hash_code() const override { return k; }
  bool equals(const myobj* o) const override { return o && static_cast<const Key*>(o)->k == k; }
};
}  // namespace

TEST(MyClassHashTable, RehashesOnTheNinthPut) {
  myclasshashtable<mystring> t(true, true);
  for (int i = 0; i < 8; ++i) t.put(new Key(i), new mystring("v"));
  EXPECT_EQ(t.bucket_count(), 11u);
  t.put(new Key(8), new mystring("v"));
  EXPECT_EQ(t.bucket_count(), 23u);
  EXPECT_EQ(t.threshold(), 17u);
  for (int i = 0; i < 9; ++i) {
    Key k(i);
    EXPECT_TRUE(t.find(&k, nullptr)) << i;
  }
}

TEST(MyClassHashTable, PutOfPresentKeyReturnsOldValue) {
  myclasshashtable<mystring> t(false, false);
  Key a(1), b(1);
  mystring v1("one"), v2("two");
  EXPECT_EQ(t.put(&a, &v1), nullptr);
  EXPECT_EQ(t.put(&b, &v2), &v1);
  mystring* got = nullptr;
  EXPECT_TRUE(t.find(&a, &got));
  EXPECT_EQ(got, &v2);
  EXPECT_EQ(t.put(&a, nullptr), nullptr);
  EXPECT_TRUE(t.remove(&b));
  EXPECT_FALSE(t.remove(&b));
  EXPECT_EQ(t.count(), 0u);
  // Negative hashes land in a bucket too.
  Key neg(-7);
  t.put(&neg, &v1);
  EXPECT_TRUE(t.find(&neg, nullptr));
}

namespace {
int16_t cmp_int(const int& key, const int& item) { return key < item ? -1 : (key > item ? 1 : 0); }
}  // namespace

TEST(MyRbTree, InsertFindAndBalance) {
  myrbtree<int> t(cmp_int);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(t.insert((i * 37) % 200));
  EXPECT_GT(t.check(), 0);  // red-black rules hold
  EXPECT_FALSE(t.insert(37));
  int out = -1;
  EXPECT_TRUE(t.find(150, &out));
  EXPECT_EQ(out, 150);
  EXPECT_FALSE(t.find(500, &out));
  std::vector<int> order;
  t.for_each([&](int v) { order.push_back(v); });
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  t.clear();
  EXPECT_FALSE(t.insert(1));  // no head after clear
  t.reset();
  EXPECT_TRUE(t.insert(1));
}

TEST(MyStack, PushPop) {
  mystack<int> s;
  s.push(1);
  s.push(2);
  int v = 0;
  EXPECT_TRUE(s.top(&v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(s.pop(&v));
  EXPECT_TRUE(s.pop(&v));
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(s.pop(&v));
}
