// The compressed blob that carries QVF text inside other files: the bytes
// 1F 8B, a 32-bit little-endian field holding the text's length + 10, a raw
// deflate stream (level 6) and the 32-bit little-endian CRC-32 of the text.
#pragma once

#include <cstddef>
#include <cstdint>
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
