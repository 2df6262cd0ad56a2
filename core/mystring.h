// The core's byte string: bytes of the program's code page (lengths and
// positions count bytes), a growable buffer from the platform allocator
// that always keeps a terminating NUL, and a cached hash.
#pragma once

#include "core/myobj.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class mystring : public myhash {
 public:
  mystring() = default;
  mystring(const char* text);  // null gives an empty string
  mystring(const char* bytes, uint32_t n);
  explicit mystring(std::string_view bytes);
  mystring(const mystring& other);
  mystring(mystring&& other) noexcept;
  ~mystring() override;

  QV_KIND_OF("mystring", myhash)
  // True for another mystring with the same bytes.
  bool equals(const myobj* other) const override;
  int hash_code() const override;

  // Releases the buffer.
  void clear();
  // Empties the string but keeps its buffer (zeroed) for what is written next.
  void reset();
  // reset() of a string only appended to since its buffer was zeroed (its
  // bytes past the length are zero still): its own bytes alone are zeroed.
  void reset_appended();
  // Hands the NUL-terminated buffer and its length to the caller, who frees
  // it through vm().free; the string is left empty.
  char* detach(uint32_t* out_length);

  // Makes room for n more bytes (grows in whole 32-byte steps).
  bool reserve(uint32_t n);
  bool assign_bytes(const char* bytes, uint32_t n);
  bool assign_text(const char* text);
  bool assign_string(const mystring& other);
  mystring& operator=(const mystring& other);
  mystring& operator=(mystring&& other) noexcept;
  mystring& operator=(const char* text);

  // Bytes that fit the room left are copied in place (the tail past the
  // length is zero already); the rest goes through growing.
  bool append_bytes(const char* bytes, uint32_t n) {
    if (n <= capacity_ - length_ && bytes && n && !(data_ && bytes >= data_ && bytes <= data_ + capacity_)) {
      std::memcpy(data_ + length_, bytes, n);
      length_ += n;
      hash_valid_ = 0;
      return true;
    }
    return append_bytes_growing(bytes, n);
  }
  bool append_string(const mystring& other);
  // A literal's length is known where it is appended.
  bool append_text(const char* text) { return text ? append_bytes(text, text_length(text)) : true; }
  // A byte appended where there is room needs no call: readers build their
  // fields a byte at a time.
  bool append_char(char c) {
    if (length_ < capacity_) {
      data_[length_++] = c;
      hash_valid_ = 0;
      return true;
    }
    return append_bytes(&c, 1);
  }
  mystring& operator+=(char c) {
    append_char(c);
    return *this;
  }
  mystring& operator+=(const char* text) {
    append_text(text);
    return *this;
  }
  bool append_int(int v);
  bool append_uint(unsigned v);

  // The byte at `pos`, or 0 when there is none.
  char char_at(uint32_t pos);
  char char_at_const(uint32_t pos) const;
  bool set_char(uint32_t pos, char c);
  // Overwrites n bytes at `pos`, growing the string when they reach past it.
  bool write_at(uint32_t pos, const char* bytes, uint32_t n);
  bool insert_text(uint32_t pos, const char* text);
  // Empties `target`, then copies the bytes [from, min(to, length)).
  void substring(uint32_t from, uint32_t to, mystring& target) const;
  // Copies min(length, size) bytes; a NUL follows only when there is room.
  void copy_to(char* buffer, uint32_t size) const;
  // ASCII letters below 0x80 become lower case; a byte of 0x80 or more and
  // the byte after it (a double-byte character) stay as they are.
  void make_lower();
  // Cuts the string at its first NUL byte; false when it holds no buffer.
  bool sync_length() const;
  // The text (cut at its first NUL); never null.
  const char* c_str() const;
  // The first match, or false and -1.
  bool find(const char* pattern, uint32_t n, int* out_pos) const;

  // -1, 0 or 1: bytes compared unsigned, then the shorter is smaller.
  static int16_t compare(const mystring& a, const mystring& b);

  uint32_t length() const { return length_; }
  uint32_t capacity() const { return capacity_; }
  bool empty() const { return length_ == 0; }
  // The bytes (null when there is no buffer).
  const char* data() const { return data_; }
  std::string_view view() const { return std::string_view(data_ ? data_ : "", length_); }
  std::string str() const { return std::string(view()); }

 private:
  bool append_bytes_growing(const char* bytes, uint32_t n);
  // strlen, held to the 32-bit lengths (a longer text is an allocation
  // failure).
  static uint32_t text_length(const char* text) {
    const size_t n = std::strlen(text);
    if (n >= UINT32_MAX) too_long();
    return static_cast<uint32_t>(n);
  }
  [[noreturn]] static void too_long();
  void release();
  mutable char* data_ = nullptr;
  mutable uint32_t length_ = 0;
  uint32_t capacity_ = 0;
  mutable int32_t hash_ = 0;
  mutable uint8_t hash_valid_ = 0;
};

bool operator==(const mystring& a, const mystring& b);
bool operator!=(const mystring& a, const mystring& b);
bool operator==(const mystring& a, const char* b);
bool operator!=(const mystring& a, const char* b);
bool operator<(const mystring& a, const mystring& b);
bool operator>(const mystring& a, const mystring& b);
