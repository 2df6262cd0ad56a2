// Byte input streams. The QVF reader never reads files itself: callers wrap
// the bytes they hold in a buffer stream. Running out of bytes is thrown
// (kQvErrEnd), as is using a stream without a buffer (kQvErrNoBuffer).
#pragma once

#include <cstddef>
#include <cstdint>

class myinputstream {
 public:
  virtual void clear() = 0;
  virtual void close() = 0;
  virtual void rewind() = 0;
  virtual size_t available() const = 0;
  virtual unsigned char read() = 0;
  virtual unsigned char peek() const = 0;
  virtual size_t read_block(void* target, size_t n) = 0;
  virtual void skip(size_t n) = 0;
  virtual ~myinputstream() = default;
};

// A read cursor over a caller-owned buffer. Its byte reads are defined here
// so that a reader that knows it holds one reads a byte without a call.
class mybufferinputstream final : public myinputstream {
 public:
  // Null data throws kQvErrNoBuffer.
  mybufferinputstream(const void* data, size_t size);
  ~mybufferinputstream() override { close(); }

  void clear() override;
  void close() override { clear(); }
  void rewind() override;
  size_t available() const override { return data_ ? size_ - cursor_ : 0; }
  unsigned char read() override {
    if (!data_ || cursor_ >= size_) past_end();
    return data_[cursor_++];
  }
  unsigned char peek() const override {
    if (!data_ || cursor_ >= size_) past_end();
    return data_[cursor_];
  }
  size_t read_block(void* target, size_t n) override;
  void skip(size_t n) override;
  void open(const void* data, size_t size);

  size_t position() const { return cursor_; }
  // Steps over `n` bytes from the cursor that the caller looked at in
  // data() (a reader's scanning loops look at the bytes themselves).
  void advance(size_t n) { cursor_ += n; }
  size_t size() const { return size_; }
  // The bytes read from (null when closed).
  const unsigned char* data() const { return data_; }

 private:
  // Throws kQvErrNoBuffer without a buffer, else kQvErrEnd.
  [[noreturn]] void past_end() const;

  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  size_t cursor_ = 0;
};
