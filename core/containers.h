// The core's container templates: arrays of plain items copied by value,
// arrays of owned objects, a hash table keyed by myhash objects, a
// red-black tree with a caller's comparison, and a stack. Buffers come from
// the platform allocator, whose failure is thrown; index and count checks
// answer false and never throw.
#pragma once

#include "core/myobj.h"
#include "core/myvm.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qv_detail {
// New capacity of an array asked for n more items: the next whole step
// past the need. Computed without 32-bit wrap; too much is an allocation
// failure.
inline uint32_t grown_capacity(uint32_t capacity, uint32_t step, uint32_t n, size_t item_size) {
  // The result exceeds capacity plus n. With step 5, an empty array asked for 1 gets 5 * (6 / 5) +
  // 1 = 6 slots, and asking for 1 more at capacity 6 gives 5 * (12 / 5) + 1 = 11.
  const uint64_t cap = uint64_t(step) * ((uint64_t(capacity) + step + n) / step) + 1;
  // Keeps the item count below half the 32-bit range and the buffer below 2^40 bytes.
  if (cap >= UINT32_MAX / 2 || cap * item_size >= (uint64_t(1) << 40)) throw static_cast<unsigned>(kQvErrAlloc);
  return static_cast<uint32_t>(cap);
}
}  // namespace qv_detail

// Items of T copied by value (T must be trivially copyable).
template <class T>
class myarray {
  // Items are moved with memcpy, memmove and realloc, so no constructor, destructor or assignment
  // of T runs for stored items.
  static_assert(std::is_trivially_copyable_v<T>, "myarray holds plain items");

 public:
  using release_fn = void (*)(T* slot);

  explicit myarray(release_fn release = nullptr) { init(release); }
  myarray(const myarray& other) : myarray(other.release_) {
    if (other.count_) append(other.data_, other.count_);
  }
  myarray& operator=(const myarray& other) {
    // Without this test, assigning an array to itself would clear the source before copying it.
    // The old items are released by the old function, so release_ changes only after clear.
    if (this != &other) {
      clear();
      release_ = other.release_;
      if (other.count_) append(other.data_, other.count_);
    }
    return *this;
  }
  virtual ~myarray() { clear(); }

  // Forgets the buffer without freeing it, so it is meant for an array that holds none.
  void init(release_fn release) {
    data_ = nullptr;
    sorted_ = 0;
    step_ = 5;
    count_ = 0;
    capacity_ = 0;
    release_ = release;
  }

  // The overwritten item is not released; swap depends on that, since it moves both items through
  // this method.
  virtual bool set(uint32_t index, const T* item) {
    if (index >= count_ || !item) return false;
    std::memcpy(&data_[index], item, sizeof(T));
    sorted_ = 0;
    return true;
  }
  // Copies n items to `index` and counts them, without moving the items
  // that stood there (no caller relies on it; `insert` moves them).
  virtual bool put(uint32_t index, const T* items, uint32_t n) {
    if (index > count_ || !items || n == 0) return false;
    // The 64-bit sum cannot wrap. With 3 items, putting 4 at index 2 ends at 6, so room for 3 more
    // is made and the count becomes 6.
    const uint64_t end = uint64_t(index) + n;
    if (end > count_) grow(static_cast<uint32_t>(end - count_));
    std::memcpy(&data_[index], items, sizeof(T) * n);
    count_ = static_cast<uint32_t>(end > count_ ? end : count_);
    sorted_ = 0;
    return true;
  }
  // The source must not lie inside this array, because grow may move the buffer before the bytes
  // are copied.
  virtual bool append(const T* items, uint32_t n) {
    if (!items || n == 0) return false;
    grow(n);
    std::memcpy(&data_[count_], items, sizeof(T) * n);
    count_ += n;
    sorted_ = 0;
    return true;
  }
  virtual bool insert(uint32_t index, const T* items, uint32_t n) {
    // The index must name an existing item, so inserting at the end or into an empty array fails;
    // append serves there.
    if (index >= count_ || !items || n == 0) return false;
    grow(n);
    // The two ranges can overlap, which memmove allows and memcpy does not.
    std::memmove(&data_[index + n], &data_[index], sizeof(T) * (count_ - index));
    std::memcpy(&data_[index], items, sizeof(T) * n);
    count_ += n;
    sorted_ = 0;
    return true;
  }
  virtual bool write_range(uint32_t index, const T* items, uint32_t n) {
    if (index >= count_ || !items || n == 0) return false;
    const uint64_t end = uint64_t(index) + n;
    // Only the part beyond the current end adds to the count. With 5 items, writing 4 at index 3
    // releases items 3 and 4, adds 2 and leaves 7. Growing comes before releasing, so a failed
    // allocation leaves the old items intact.
    const uint32_t past = end > count_ ? static_cast<uint32_t>(end - count_) : 0;
    if (past) grow(past);
    const uint32_t inside_end = end < count_ ? static_cast<uint32_t>(end) : count_;
    for (uint32_t i = index; i < inside_end; ++i) release_item(i);
    std::memcpy(&data_[index], items, sizeof(T) * n);
    count_ += past;
    sorted_ = 0;
    return true;
  }
  virtual bool remove(uint32_t index, uint32_t n) {
    if (index >= count_ || n == 0) return false;
    // Limits n to the items from index onwards; the subtraction cannot go below zero after the
    // check above.
    if (n > count_ - index) n = count_ - index;
    for (uint32_t i = index; i < index + n; ++i) release_item(i);
    std::memmove(&data_[index], &data_[index + n], sizeof(T) * (count_ - index - n));
    // The sorted mark stays, since closing a gap does not disturb the order of the rest.
    count_ -= n;
    return true;
  }
  virtual bool get(uint32_t index, T* out) const {
    if (index >= count_ || !out) return false;
    std::memcpy(out, &data_[index], sizeof(T));
    return true;
  }
  // -1, 0 or 1 by the items' bytes in memory order (as memcmp).
  virtual int compare_items(const T* a, const T* b) const {
    // Byte order is not numeric order on little-endian machines: the 32-bit value 256 sorts before
    // 1. Padding bytes count too. Derived classes can override this to give sort another order.
    int c = std::memcmp(a, b, sizeof(T));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }

  bool append(const T& item) { return append(&item, 1); }
  bool append_zeroed(uint32_t n) {
    if (n == 0) return false;
    grow(n);
    std::memset(static_cast<void*>(&data_[count_]), 0, sizeof(T) * n);
    count_ += n;
    sorted_ = 0;
    return true;
  }
  // The release function and step survive, so the array can be filled again afterwards.
  void clear() {
    if (data_) {
      for (uint32_t i = 0; i < count_; ++i) release_item(i);
      vm().free(data_);
    }
    data_ = nullptr;
    count_ = capacity_ = 0;
    sorted_ = 0;
  }
  void release_item(uint32_t index) {
    if (release_ && index < count_) release_(&data_[index]);
  }
  bool swap(uint32_t i, uint32_t j) {
    T a, b;
    // Both indexes are checked before either slot is written.
    if (!get(i, &a) || !get(j, &b)) return false;
    set(i, &b);
    set(j, &a);
    return true;
  }
  int compare_at(uint32_t i, uint32_t j) const {
    if (i >= count_ || j >= count_) return 0;
    return compare_items(&data_[i], &data_[j]);
  }
  // Heap sort, ascending by compare_items; not stable. Skipped while the
  // array is marked sorted.
  bool sort() {
    if (count_ == 0) return false;
    if (count_ >= 2 && !sorted_) {
      // Builds the heap from the bottom up. The starting index may have no children, in which case
      // sift_down returns at once.
      for (uint32_t i = count_ / 2 + 1; i-- > 0;) sift_down(i, count_);
      // The largest item is at index 0; it is swapped behind the shrinking heap, and the new front
      // item sinks to its place.
      for (uint32_t end = count_ - 1; end > 0; --end) {
        swap(0, end);
        sift_down(0, end);
      }
    }
    // Set last, because each swap goes through set, which clears the mark.
    sorted_ = 1;
    return true;
  }

  uint32_t count() const { return count_; }
  uint32_t capacity() const { return capacity_; }
  bool is_sorted() const { return sorted_ != 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  // No range check is made, and writing through the reference does not clear the sorted mark as
  // set does.
  T& operator[](uint32_t i) { return data_[i]; }
  const T& operator[](uint32_t i) const { return data_[i]; }

 protected:
  void grow(uint32_t n) {
    // The strict comparison keeps at least one slot spare. The count is left to the caller to
    // update.
    if (uint64_t(count_) + n < capacity_) return;
    const uint32_t cap = qv_detail::grown_capacity(capacity_, step_, n, sizeof(T));
    T* p = data_ ? static_cast<T*>(vm().realloc(data_, sizeof(T) * cap))
                 : static_cast<T*>(vm().alloc(sizeof(T) * cap));
    // Both fields change only after the allocation has succeeded, so a throw leaves the array as
    // it was.
    data_ = p;
    capacity_ = cap;
  }
  // Index 0 has the single child 1; index k >= 1 has 2k and 2k + 1.
  void sift_down(uint32_t i, uint32_t end) {
    for (;;) {
      // Index 0 sits on top of an ordinary heap rooted at 1; giving its right child the value end
      // marks it as absent. Index 3 has children 6 and 7.
      uint32_t l = i == 0 ? 1 : 2 * i, r = i == 0 ? end : 2 * i + 1;
      if (l >= end) return;
      uint32_t c = l;
      if (r < end && compare_items(&data_[l], &data_[r]) < 0) c = r;
      // Stops on equality as well, which saves needless swaps.
      if (compare_items(&data_[i], &data_[c]) >= 0) return;
      swap(i, c);
      i = c;
    }
  }

  T* data_ = nullptr;
  uint8_t sorted_ = 0;
  int step_ = 5;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
  release_fn release_ = nullptr;
};

// Object pointers, deleted with the array when it owns them.
template <class T>
class myclassarray {
 public:
  explicit myclassarray(bool owns = true) : owns_(owns) {}
  myclassarray(const myclassarray&) = delete;
  myclassarray& operator=(const myclassarray&) = delete;
  virtual ~myclassarray() { clear(); }

  bool get(uint32_t index, T** out) const {
    if (index >= count_ || !out) return false;
    *out = data_[index];
    return true;
  }
  // Null can mean either an index out of range or an empty slot.
  T* at(uint32_t index) const { return index < count_ ? data_[index] : nullptr; }
  bool set(uint32_t index, T* item) {
    if (index >= count_) return false;
    // The previous pointer is not deleted, even when the array owns its items, so the caller must
    // deal with it.
    data_[index] = item;
    return true;
  }
  bool append(T* item) {
    // If growing throws, the item has not been stored and still belongs to the caller.
    grow(1);
    data_[count_++] = item;
    return true;
  }
  // Appends n null slots.
  bool append_empty(uint32_t n) {
    if (n == 0) return false;
    grow(n);
    // The slots must be null because an owning array deletes each one, and deleting null does
    // nothing.
    for (uint32_t i = 0; i < n; ++i) data_[count_ + i] = nullptr;
    count_ += n;
    return true;
  }
  // Takes the item at `index` out without deleting it.
  T* take(uint32_t index) {
    if (index >= count_) return nullptr;
    // Ownership passes to the caller, and later items move down by one index.
    T* item = data_[index];
    std::memmove(&data_[index], &data_[index + 1], sizeof(T*) * (count_ - index - 1));
    --count_;
    return item;
  }
  void clear() {
    if (data_) {
      if (owns_)
        for (uint32_t i = 0; i < count_; ++i) delete data_[i];
      vm().free(data_);
    }
    data_ = nullptr;
    count_ = capacity_ = 0;
  }
  uint32_t count() const { return count_; }
  bool owns_items() const { return owns_; }

 private:
  void grow(uint32_t n) {
    if (uint64_t(count_) + n < capacity_) return;
    const uint32_t cap = qv_detail::grown_capacity(capacity_, step_, n, sizeof(T*));
    data_ = data_ ? static_cast<T**>(vm().realloc(data_, sizeof(T*) * cap))
                  : static_cast<T**>(vm().alloc(sizeof(T*) * cap));
    capacity_ = cap;
  }

  T** data_ = nullptr;
  int step_ = 5;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
  bool owns_ = true;
};

// Keys are myhash objects (found by hash_code and equals); values are
// objects of T. Starts with 11 buckets and grows to 2n + 1 when the entry
// count reaches the load threshold.
template <class T>
class myclasshashtable {
 public:
  struct entry {
    // The full hash is kept so that rehash need not ask the key again and equals runs only when
    // hashes agree. A key's hash must therefore not change while it is stored.
    int hash;
    myhash* key;
    T* value;
    entry* next;
  };

  myclasshashtable(bool owns_keys, bool owns_values, uint32_t buckets = 11, float load = 0.75f)
      : bucket_count_(buckets), load_factor_(load), owns_keys_(owns_keys), owns_values_(owns_values) {
    buckets_ = static_cast<entry**>(vm().alloc(sizeof(entry*) * bucket_count_));
    for (uint32_t i = 0; i < bucket_count_; ++i) buckets_[i] = nullptr;
    // With the defaults, 11 * 0.75 is cut to 8. The ninth new key therefore triggers growth to 23
    // buckets and a threshold of 17.
    threshold_ = static_cast<uint32_t>(bucket_count_ * load_factor_);
  }
  myclasshashtable(const myclasshashtable&) = delete;
  myclasshashtable& operator=(const myclasshashtable&) = delete;
  virtual ~myclasshashtable() {
    clear();
    vm().free(buckets_);
  }

  bool find(const myhash* key, T** out) const {
    if (!key) return false;
    const int h = key->hash_code();
    for (entry* e = buckets_[bucket_of(h, bucket_count_)]; e; e = e->next) {
      if (e->hash == h && e->key->equals(key)) {
        if (out) *out = e->value;
        return true;
      }
    }
    return false;
  }
  // Stores the value; for a present key the old value is returned (and the
  // stored key kept), otherwise null.
  T* put(myhash* key, T* value) {
    // A rejected null argument and a newly added key both return null, so the result does not tell
    // them apart.
    if (!key || !value) return nullptr;
    const int h = key->hash_code();
    for (entry* e = buckets_[bucket_of(h, bucket_count_)]; e; e = e->next) {
      if (e->hash == h && e->key->equals(key)) {
        T* old = e->value;
        e->value = value;
        // The caller receives the old value to dispose of and keeps its own key object, as the
        // table goes on using the stored one.
        return old;
      }
    }
    if (count_ >= threshold_) rehash();
    entry* e = static_cast<entry*>(vm().alloc(sizeof(entry)));
    // The bucket is worked out after the possible rehash, since that changes the bucket count.
    const uint32_t b = bucket_of(h, bucket_count_);
    *e = {h, key, value, buckets_[b]};
    buckets_[b] = e;
    ++count_;
    return nullptr;
  }
  bool remove(const myhash* key) {
    if (!key) return false;
    const int h = key->hash_code();
    // Points at whichever pointer leads to the entry, so the first in a bucket and later ones are
    // unlinked in the same way.
    entry** link = &buckets_[bucket_of(h, bucket_count_)];
    for (entry* e = *link; e; link = &e->next, e = e->next) {
      if (e->hash == h && e->key->equals(key)) {
        *link = e->next;
        release_entry(e);
        --count_;
        return true;
      }
    }
    return false;
  }
  void clear() {
    for (uint32_t i = 0; i < bucket_count_; ++i) {
      entry* e = buckets_[i];
      while (e) {
        // Read before the entry is freed.
        entry* next = e->next;
        release_entry(e);
        e = next;
      }
      buckets_[i] = nullptr;
    }
    count_ = 0;
  }

  uint32_t count() const { return count_; }
  uint32_t bucket_count() const { return bucket_count_; }
  uint32_t threshold() const { return threshold_; }

 private:
  // Dropping the sign bit gives a non-negative dividend: hash -1 becomes 0x7FFFFFFF, which falls
  // in bucket 1 of 11. The bucket count must not be zero.
  static uint32_t bucket_of(int hash, uint32_t n) { return (static_cast<uint32_t>(hash) & 0x7FFFFFFFu) % n; }
  void release_entry(entry* e) {
    // One object may serve as both key and value; comparing addresses makes sure it is deleted
    // once.
    const bool same = static_cast<const void*>(e->key) == static_cast<const void*>(e->value);
    if (owns_keys_ && !same) delete e->key;
    if (owns_values_) delete e->value;
    else if (owns_keys_ && same) delete e->key;
    vm().free(e);
  }
  void rehash() {
    const uint64_t n = uint64_t(bucket_count_) * 2 + 1;
    if (n >= UINT32_MAX / sizeof(entry*)) throw static_cast<unsigned>(kQvErrAlloc);
    const uint32_t nb = static_cast<uint32_t>(n);
    // Allocated before the old buckets are touched, so a failure leaves the table usable. Existing
    // entries are then relinked, not copied.
    entry** fresh = static_cast<entry**>(vm().alloc(sizeof(entry*) * nb));
    for (uint32_t i = 0; i < nb; ++i) fresh[i] = nullptr;
    for (uint32_t i = bucket_count_; i-- > 0;) {
      for (entry* e = buckets_[i]; e;) {
        entry* next = e->next;
        const uint32_t b = bucket_of(e->hash, nb);
        e->next = fresh[b];
        fresh[b] = e;
        e = next;
      }
    }
    vm().free(buckets_);
    buckets_ = fresh;
    bucket_count_ = nb;
    threshold_ = static_cast<uint32_t>(nb * load_factor_);
  }

  entry** buckets_ = nullptr;
  uint32_t bucket_count_;
  uint32_t count_ = 0;
  uint32_t threshold_ = 0;
  float load_factor_;
  bool owns_keys_;
  bool owns_values_;
};

// Ordered items with a caller's comparison (key, item) -> negative, 0 or
// positive; top-down red-black insertion below a head sentinel.
template <class T>
class myrbtree {
 public:
  using compare_fn = int16_t (*)(const T& key, const T& item);
  using release_fn = void (*)(T& item);

  myrbtree(compare_fn compare, release_fn release = nullptr) : compare_(compare), release_(release) { reset(); }
  myrbtree(const myrbtree&) = delete;
  myrbtree& operator=(const myrbtree&) = delete;
  virtual ~myrbtree() {
    if (head_) clear();
  }

  bool insert(const T& item) {
    if (!head_ || !compare_) return false;
    // Duplicates must be found first, because the descent below recolours and rotates nodes as it
    // goes and sends equal items to the right.
    if (contains(item)) return false;
    // x descends, followed by its parent, grandparent and great-grandparent, because nodes hold no
    // parent pointers.
    node *x = head_, *p = head_, *g = head_, *gg = head_;
    for (;;) {
      gg = g;
      g = p;
      p = x;
      x = goes_left(item, x) ? x->left : x->right;
      if (!x) break;
      // Splitting nodes with two red children on the way down means the new leaf never needs
      // repairs carried back up the tree.
      if (is_red(x->left) && is_red(x->right)) split(item, x, p, g, gg);
    }
    x = new node{1, item, nullptr, nullptr};
    if (goes_left(item, p)) p->left = x;
    else p->right = x;
    // Colours the new node red and rotates if its parent is red too.
    split(item, x, p, g, gg);
    // Splits can turn the root red; painting it black keeps the rules and adds equally to all
    // paths.
    head_->left->red = 0;
    return true;
  }
  bool find(const T& key, T* out) const {
    // A miss gives a default item, even when the tree has been cleared.
    if (out) *out = T();
    if (!head_ || !compare_) return false;
    for (node* n = head_->left; n;) {
      const int c = compare_(key, n->item);
      if (c == 0) {
        if (out) *out = n->item;
        return true;
      }
      n = c < 0 ? n->left : n->right;
    }
    return false;
  }
  void clear() {
    if (!head_) return;
    release_tree(head_->left);
    // The sentinel goes too, so insert and find return false until reset makes a new one.
    delete head_;
    head_ = nullptr;
  }
  void reset() {
    clear();
    head_ = new node{0, T(), nullptr, nullptr};
  }
  // Depth-first walk in order (for callers that list the items).
  template <class F>
  void for_each(F&& f) const {
    if (head_) walk(head_->left, f);
  }
  // Checks the red-black rules; the black height, or -1 when broken.
  int check() const { return head_ ? black_height(head_->left) : 0; }

 private:
  struct node {
    uint8_t red;
    T item;
    node* left;
    node* right;
  };
  static bool is_red(const node* n) { return n && n->red; }
  // Everything lies to the left of the sentinel, so the real root is head_->left and the
  // sentinel's own item is not compared.
  bool goes_left(const T& item, const node* n) const { return n == head_ || compare_(item, n->item) < 0; }
  bool contains(const T& item) const {
    for (node* n = head_->left; n;) {
      const int c = compare_(item, n->item);
      if (c == 0) return true;
      n = c < 0 ? n->left : n->right;
    }
    return false;
  }
  node* rotate(const T& item, node* y) {
    // The item retraces its search path to pick child c and grandchild g below y. With c = 20, g =
    // 10 and a smaller item, 10 moves up, 20 becomes its right child, and 10's former right
    // subtree goes to the left of 20.
    node** cl = goes_left(item, y) ? &y->left : &y->right;
    node* c = *cl;
    node* g;
    if (goes_left(item, c)) {
      g = c->left;
      c->left = g->right;
      g->right = c;
    } else {
      g = c->right;
      c->right = g->left;
      g->left = c;
    }
    *cl = g;
    return g;
  }
  void split(const T& item, node*& x, node*& p, node*& g, node* gg) {
    // Moving the red from both children to x leaves the number of black nodes on each path
    // unchanged, but x may now be red below a red parent.
    x->red = 1;
    if (x->left) x->left->red = 0;
    if (x->right) x->right->red = 0;
    if (p != head_ && p->red) {
      g->red = 1;
      // When the path turns one way at g and the other at p, a first rotation straightens it. The
      // second lifts the middle node above g, and it becomes the black top with g red beneath it.
      if (goes_left(item, g) != goes_left(item, p)) p = rotate(item, g);
      x = rotate(item, gg);
      x->red = 0;
    }
  }
  void release_tree(node* n) {
    if (!n) return;
    // Children go before their parent, since their pointers are read from it.
    release_tree(n->left);
    release_tree(n->right);
    if (release_) release_(n->item);
    delete n;
  }
  template <class F>
  static void walk(node* n, F& f) {
    if (!n) return;
    walk(n->left, f);
    // The callback gets the stored item itself, so it must not change anything the comparison
    // reads.
    f(n->item);
    walk(n->right, f);
  }
  static int black_height(const node* n) {
    // A missing child counts as one black level, so an empty tree gives 1 and a lone black root
    // gives 2.
    if (!n) return 1;
    if (n->red && (is_red(n->left) || is_red(n->right))) return -1;
    int l = black_height(n->left), r = black_height(n->right);
    if (l < 0 || r < 0 || l != r) return -1;
    return l + (n->red ? 0 : 1);
  }

  node* head_ = nullptr;
  compare_fn compare_;
  release_fn release_;
};

// A myarray used as a stack.
template <class T>
class mystack : public myarray<T> {
 public:
  bool push(const T& item) { return this->append(&item, 1); }
  bool pop(T* out) {
    if (this->count_ == 0) return false;
    if (out) *out = this->data_[this->count_ - 1];
    // The item passes to the caller without a call to the release function, and the buffer keeps
    // its size. A null out simply discards the item.
    --this->count_;
    return true;
  }
  bool top(T* out) const { return this->count_ && this->get(this->count_ - 1, out); }
};
