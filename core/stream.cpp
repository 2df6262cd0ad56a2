/*
 * Moves a cursor over caller-owned bytes, which must outlive their use here; block reads and skips
 * are cut to what remains, and errors leave as thrown code numbers.
 */
#include "core/stream.h"

#include "core/myvm.h"

#include <cstring>

namespace {
[[noreturn]] void fail(unsigned code) { throw code; }
}  // namespace

mybufferinputstream::mybufferinputstream(const void* data, size_t size) {
  clear();
  open(data, size);
}

void mybufferinputstream::clear() {
  data_ = nullptr;
  size_ = 0;
  cursor_ = 0;
}

void mybufferinputstream::open(const void* data, size_t size) {
  if (!data) fail(kQvErrNoBuffer);
  data_ = static_cast<const unsigned char*>(data);
  size_ = size;
  cursor_ = 0;
}

void mybufferinputstream::rewind() {
  if (!data_) fail(kQvErrNoBuffer);
  cursor_ = 0;
}

void mybufferinputstream::past_end() const { fail(data_ ? kQvErrEnd : kQvErrNoBuffer); }

size_t mybufferinputstream::read_block(void* target, size_t n) {
  if (!data_) fail(kQvErrNoBuffer);
  if (!target || n == 0) return 0;
  if (cursor_ >= size_) fail(kQvErrEnd);
  // Comparing with the remainder keeps cursor_ + n from overflowing. With 10 bytes, cursor 7 and n
  // 5, k is 3, so callers must check the returned count.
  const size_t k = n < size_ - cursor_ ? n : size_ - cursor_;
  std::memcpy(target, data_ + cursor_, k);
  cursor_ += k;
  return k;
}

void mybufferinputstream::skip(size_t n) {
  if (!data_) fail(kQvErrNoBuffer);
  if (cursor_ >= size_) fail(kQvErrEnd);
  cursor_ += n < size_ - cursor_ ? n : size_ - cursor_;
}
