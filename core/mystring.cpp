#include "core/mystring.h"

#include "core/myvm.h"
#include "platform/numfmt.h"

#include <cstring>
#include <vector>

namespace {
char g_empty_text[1] = {0};
// From this capacity on a text grows geometrically (see reserve).
constexpr uint32_t kGeometricGrowthFrom = 1024;
// A buffer kept for a shorter text wastes at most this many bytes.
constexpr uint32_t kReusedSlack = 256;
}

mystring::mystring(const char* text) { assign_text(text); }
mystring::mystring(const char* bytes, uint32_t n) { assign_bytes(bytes, n); }
mystring::mystring(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX - 64) throw static_cast<unsigned>(kQvErrAlloc);
  assign_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}
mystring::mystring(const mystring& other) : myhash() { assign_string(other); }
mystring::mystring(mystring&& other) noexcept
    : data_(other.data_), length_(other.length_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.length_ = other.capacity_ = 0;
  other.hash_valid_ = 0;
}
mystring::~mystring() { release(); }

void mystring::release() {
  if (data_) vm().free(data_);
  data_ = nullptr;
  length_ = capacity_ = 0;
  hash_valid_ = 0;
}

void mystring::clear() { release(); }

void mystring::reset() {
  // The whole buffer is zeroed: a string cut at a NUL may hold bytes past
  // its length, and appending relies on the tail being zero.
  if (data_) std::memset(data_, 0, size_t(capacity_) + 1);
  length_ = 0;
  hash_valid_ = 0;
}

void mystring::reset_appended() {
  if (data_) std::memset(data_, 0, size_t(length_) + 1);
  length_ = 0;
  hash_valid_ = 0;
}

char* mystring::detach(uint32_t* out_length) {
  sync_length();
  char* p = data_;
  if (out_length) *out_length = length_;
  data_ = nullptr;
  length_ = capacity_ = 0;
  hash_valid_ = 0;
  return p;
}

bool mystring::equals(const myobj* other) const {
  if (!other || !other->is_kind_of("mystring")) return false;
  return compare(*this, *static_cast<const mystring*>(other)) == 0;
}

int mystring::hash_code() const {
  if (hash_valid_) return hash_;
  uint32_t h = 0;
  for (uint32_t i = length_; i-- > 0;) h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(data_[i])));
  hash_ = static_cast<int32_t>(h);
  hash_valid_ = 1;
  return hash_;
}

bool mystring::reserve(uint32_t n) {
  const uint64_t need = uint64_t(length_) + n;
  if (capacity_ >= need) return true;
  const uint64_t steps = (need - capacity_ + 32) / 32;
  uint64_t cap = uint64_t(capacity_) + 32 * steps;
  // A long text grows by at least half of what it holds (in whole steps):
  // growing by fixed steps would copy the whole text every 32 appended
  // bytes, so a text built byte by byte (a reader's field) would cost the
  // square of its length.
  if (capacity_ >= kGeometricGrowthFrom) {
    const uint64_t half_more = uint64_t(capacity_) + capacity_ / 2;
    const uint64_t rounded = (half_more + 31) / 32 * 32;
    if (cap < rounded && rounded < UINT32_MAX) cap = rounded;
  }
  // Sizes never wrap: a buffer beyond the 32-bit length is an allocation failure.
  if (cap >= UINT32_MAX) throw static_cast<unsigned>(kQvErrAlloc);
  char* p = data_ ? static_cast<char*>(vm().realloc(data_, size_t(cap) + 1))
                  : static_cast<char*>(vm().alloc(size_t(cap) + 1));
  std::memset(p + length_, 0, size_t(cap) + 1 - length_);
  data_ = p;
  capacity_ = static_cast<uint32_t>(cap);
  return true;
}

bool mystring::assign_bytes(const char* bytes, uint32_t n) {
  if (!bytes || n == 0) {
    release();
    return true;
  }
  // Settings copied from one table to another assign hundreds of short
  // names: a buffer that holds the bytes (and is not much larger) is
  // reused, its tail zeroed as growing zeroes it.
  const bool inside = data_ && bytes >= data_ && bytes < data_ + capacity_ + 1;
  if (!inside && n <= capacity_ && capacity_ - n <= kReusedSlack) {
    std::memcpy(data_, bytes, n);
    std::memset(data_ + n, 0, size_t(capacity_) + 1 - n);
    length_ = n;
    hash_valid_ = 0;
    return true;
  }
  // The new bytes are copied before the old buffer goes: they may be this
  // string's own text or a part of it (`s = s.c_str()`), and a failed
  // allocation leaves the string as it was.
  mystring tmp;
  tmp.append_bytes(bytes, n);
  *this = std::move(tmp);
  return true;
}

bool mystring::assign_text(const char* text) {
  if (!text) {
    release();
    return true;
  }
  size_t n = std::strlen(text);
  if (n >= UINT32_MAX) throw static_cast<unsigned>(kQvErrAlloc);
  return assign_bytes(text, static_cast<uint32_t>(n));
}

bool mystring::assign_string(const mystring& other) {
  if (&other == this) return true;
  return assign_bytes(other.data_, other.length_);
}

mystring& mystring::operator=(const mystring& other) {
  assign_string(other);
  return *this;
}

mystring& mystring::operator=(mystring&& other) noexcept {
  if (&other == this) return *this;
  release();
  data_ = other.data_;
  length_ = other.length_;
  capacity_ = other.capacity_;
  other.data_ = nullptr;
  other.length_ = other.capacity_ = 0;
  other.hash_valid_ = 0;
  return *this;
}

mystring& mystring::operator=(const char* text) {
  assign_text(text);
  return *this;
}

bool mystring::append_bytes_growing(const char* bytes, uint32_t n) {
  if (!bytes || n == 0) return true;
  // The bytes may lie inside our own buffer, which growing may move.
  if (data_ && bytes >= data_ && bytes < data_ + capacity_ + 1) {
    std::vector<char> copy(bytes, bytes + n);
    return append_bytes(copy.data(), n);
  }
  reserve(n);
  std::memcpy(data_ + length_, bytes, n);
  length_ += n;
  hash_valid_ = 0;
  return true;
}

bool mystring::append_string(const mystring& other) { return append_bytes(other.data_, other.length_); }

void mystring::too_long() { throw static_cast<unsigned>(kQvErrAlloc); }

// Decimal digits written directly: the QVF writer appends thousands of
// numbers for every copy and export of an equation.
bool mystring::append_int(int v) {
  char buf[12];
  char* end = buf + sizeof buf;
  char* p = qv::write_decimal(v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v), end);
  if (v < 0) *--p = '-';
  const uint32_t n = static_cast<uint32_t>(end - p);
  // A number's few bytes are put where there is room without a copy call
  // (the writers put a number in nearly every item).
  if (n <= capacity_ - length_) {
    char* to = data_ + length_;
    for (uint32_t i = 0; i < n; ++i) to[i] = p[i];
    length_ += n;
    hash_valid_ = 0;
    return true;
  }
  return append_bytes(p, n);
}
bool mystring::append_uint(unsigned v) {
  char buf[12];
  char* end = buf + sizeof buf;
  const char* p = qv::write_decimal(v, end);
  return append_bytes(p, static_cast<uint32_t>(end - p));
}

char mystring::char_at(uint32_t pos) { return char_at_const(pos); }
char mystring::char_at_const(uint32_t pos) const {
  if (!data_ || pos >= length_) return 0;
  return data_[pos];
}

bool mystring::set_char(uint32_t pos, char c) {
  if (pos >= length_) return false;
  data_[pos] = c;
  hash_valid_ = 0;
  return true;
}

bool mystring::write_at(uint32_t pos, const char* bytes, uint32_t n) {
  if (!bytes || n == 0) return false;
  const uint64_t end = uint64_t(pos) + n;
  if (end >= UINT32_MAX) throw static_cast<unsigned>(kQvErrAlloc);
  if (data_ && bytes >= data_ && bytes < data_ + capacity_ + 1) {
    std::vector<char> copy(bytes, bytes + n);
    return write_at(pos, copy.data(), n);
  }
  if (end > length_) reserve(static_cast<uint32_t>(end - length_));
  std::memcpy(data_ + pos, bytes, n);
  if (end > length_) length_ = static_cast<uint32_t>(end);
  hash_valid_ = 0;
  return true;
}

bool mystring::insert_text(uint32_t pos, const char* text) {
  if (!text || pos > length_) return false;
  size_t n0 = std::strlen(text);
  if (n0 >= UINT32_MAX) throw static_cast<unsigned>(kQvErrAlloc);
  const uint32_t n = static_cast<uint32_t>(n0);
  if (n == 0) return true;
  if (data_ && text >= data_ && text < data_ + capacity_ + 1) {
    std::string copy(text, n);
    return insert_text(pos, copy.c_str());
  }
  reserve(n);
  std::memmove(data_ + pos + n, data_ + pos, length_ - pos);
  std::memcpy(data_ + pos, text, n);
  length_ += n;
  hash_valid_ = 0;
  sync_length();
  return true;
}

void mystring::substring(uint32_t from, uint32_t to, mystring& target) const {
  if (&target == this) {
    mystring tmp;
    substring(from, to, tmp);
    target = std::move(tmp);
    return;
  }
  target.clear();
  if (from >= to) return;
  const uint32_t end = to < length_ ? to : length_;
  if (from < end) target.append_bytes(data_ + from, end - from);
}

void mystring::copy_to(char* buffer, uint32_t size) const {
  if (!buffer) return;
  if (length_ == 0) {
    if (size > 0) buffer[0] = 0;
    return;
  }
  const uint32_t n = length_ < size ? length_ : size;
  std::memcpy(buffer, data_, n);
  if (n < size) buffer[n] = 0;
}

void mystring::make_lower() {
  for (uint32_t i = 0; i < length_; ++i) {
    unsigned char b = static_cast<unsigned char>(data_[i]);
    if (b >= 0x80) {
      ++i;  // the trail byte of a double-byte character stays
      continue;
    }
    if (b >= 'A' && b <= 'Z') data_[i] = static_cast<char>(b + ('a' - 'A'));
  }
  hash_valid_ = 0;
}

bool mystring::sync_length() const {
  if (!data_ || length_ == 0) return false;
  data_[length_] = 0;
  length_ = static_cast<uint32_t>(std::strlen(data_));
  hash_valid_ = 0;
  return true;
}

const char* mystring::c_str() const {
  if (length_ == 0 || !data_) return g_empty_text;
  sync_length();
  return length_ ? data_ : g_empty_text;
}

bool mystring::find(const char* pattern, uint32_t n, int* out_pos) const {
  if (out_pos) *out_pos = -1;
  if (length_ == 0 || !pattern || n == 0 || n > length_) return false;
  const size_t at = view().find(std::string_view(pattern, n));
  if (at == std::string_view::npos) return false;
  if (out_pos) *out_pos = static_cast<int>(at);
  return true;
}

int16_t mystring::compare(const mystring& a, const mystring& b) {
  const uint32_t n = a.length_ < b.length_ ? a.length_ : b.length_;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a.data_[i]), y = static_cast<unsigned char>(b.data_[i]);
    if (x != y) return x > y ? 1 : -1;
  }
  if (a.length_ == b.length_) return 0;
  return a.length_ < b.length_ ? -1 : 1;
}

bool operator==(const mystring& a, const mystring& b) { return mystring::compare(a, b) == 0; }
bool operator!=(const mystring& a, const mystring& b) { return mystring::compare(a, b) != 0; }
bool operator==(const mystring& a, const char* b) {
  // As comparing with the text made a string, without making one.
  const size_t n = b ? std::strlen(b) : 0;
  return n == a.length() && (n == 0 || std::memcmp(a.data(), b, n) == 0);
}
bool operator!=(const mystring& a, const char* b) { return !(a == b); }
bool operator<(const mystring& a, const mystring& b) { return mystring::compare(a, b) < 0; }
bool operator>(const mystring& a, const mystring& b) { return mystring::compare(a, b) > 0; }
