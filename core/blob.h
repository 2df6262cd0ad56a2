// The compressed blob that carries QVF text inside other files: the bytes
// 1F 8B, a 32-bit little-endian field holding the text's length + 10, a raw
// deflate stream (level 6) and the 32-bit little-endian CRC-32 of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A result buffer; free both with free_blob.
struct blob_holder {
  unsigned char* data;
};

// The blob of `length` bytes of text; null on failure.
blob_holder* compress_blob(const void* text, size_t length, size_t* out_blob_length);
// The text of a blob followed by zero bytes, and the stored length field
// (the text's length + 10); null when the signature, the length field, the
// deflate data or the CRC-32 do not check. Bytes after the CRC are ignored.
blob_holder* decompress_blob(const void* blob, size_t length, size_t* out_length);
void free_blob(blob_holder* holder);
// The same checks, the text going straight into `text` (no second copy of a
// text that may be tens of megabytes); false, with `text` empty, when they
// fail.
bool decompress_blob_text(const void* blob, size_t length, std::string& text);

// The largest text a blob may carry (a length field above this is refused
// before anything is allocated).
constexpr size_t kBlobMaxText = size_t(64) << 20;

// A blob's text unpacked a stage at a time, for a reader that may stop
// before the end (a text far larger than it takes). The signature and the
// length field are checked at once; the deflate data as the stages go; the
// end of the stream and the CRC-32 by finish. One unpacker holds a deflate
// state of its own (some 40 KB) until it is destroyed.
class blob_unpacker {
 public:
  blob_unpacker(const void* blob, size_t length);
  ~blob_unpacker();
  blob_unpacker(const blob_unpacker&) = delete;
  blob_unpacker& operator=(const blob_unpacker&) = delete;

  // False when the signature or the length field does not check.
  bool ok() const;
  // The text length the blob declares (0 when not ok).
  size_t text_length() const;
  // Appends up to `most` further bytes of the text to `text`; how many
  // (0 once the declared text is out, or when the deflate data fails).
  size_t more(std::string& text, size_t most);
  // Unpacks the rest onto `text` and checks the end of the stream, the
  // length and the CRC-32: true when the whole text checks.
  bool finish(std::string& text);

 private:
  struct state;
  std::unique_ptr<state> s_;
};

// The most text bytes that one unpacking on this thread produced since
// the count was last reset (a whole text, or as far as a staged read went
// before it stopped): what reading a hostile blob cost, for tests and
// measurements.
size_t blob_bytes_unpacked_peak();
void reset_blob_bytes_unpacked_peak();
