// Compressed blobs found in pictures and documents.
#include "core/blob.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t n = 0;
  blob_holder* h = decompress_blob(data, size, &n);
  if (h) {
    // The text packs and unpacks to itself.
    size_t blob_length = 0;
    blob_holder* again = compress_blob(h->data, n - 10, &blob_length);
    if (!again) __builtin_trap();
    size_t m = 0;
    blob_holder* back = decompress_blob(again->data, blob_length, &m);
    if (!back || m != n || std::memcmp(back->data, h->data, n - 10) != 0) __builtin_trap();
    free_blob(back);
    free_blob(again);
    free_blob(h);
  }
  return 0;
}
