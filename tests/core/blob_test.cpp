#include "core/blob.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {
std::vector<unsigned char> pack(const std::string& text) {
  size_t n = 0;
  blob_holder* h = compress_blob(text.data(), text.size(), &n);
  EXPECT_NE(h, nullptr);
  std::vector<unsigned char> v(h->data, h->data + n);
  free_blob(h);
  return v;
}
}  // namespace

TEST(Blob, FramingOfAHundredBytes) {
  const std::string text(100, 'q');
  std::vector<unsigned char> b = pack(text);
  ASSERT_GT(b.size(), 10u);
  EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 6), (std::vector<unsigned char>{0x1F, 0x8B, 0x6E, 0, 0, 0}));
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), 100);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b[b.size() - 4 + i], (crc >> (8 * i)) & 0xFF);

  size_t n = 0;
  blob_holder* h = decompress_blob(b.data(), b.size(), &n);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(n, 110u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h->data), 100), text);
  for (int i = 100; i < 111; ++i) EXPECT_EQ(h->data[i], 0) << i;
  free_blob(h);
  free_blob(nullptr);
}

TEST(Blob, ChecksRefuseDamage) {
  std::vector<unsigned char> b = pack("some QVF text, some QVF text");
  auto refused = [](std::vector<unsigned char> v) {
    size_t n = 0;
    blob_holder* h = decompress_blob(v.data(), v.size(), &n);
    free_blob(h);
    return h == nullptr;
  };
  EXPECT_FALSE(refused(b));
  std::vector<unsigned char> v = b;
  v[2]++;  // length field off by one
  EXPECT_TRUE(refused(v));
  v = b;
  v[2]--;
  EXPECT_TRUE(refused(v));
  v = b;
  v.back() ^= 1;  // CRC
  EXPECT_TRUE(refused(v));
  v = b;
  v[0] = 0x1E;
  EXPECT_TRUE(refused(v));
  v = b;
  v.resize(v.size() - 2);  // cut inside the CRC
  EXPECT_TRUE(refused(v));
  // A length field far beyond what the data can hold is refused before
  // anything is allocated.
  v = b;
  v[2] = v[3] = v[4] = v[5] = 0xFF;
  EXPECT_TRUE(refused(v));
  // Bytes after the CRC are harmless.
  v = b;
  v.push_back(0x55);
  EXPECT_FALSE(refused(v));
  EXPECT_EQ(decompress_blob(nullptr, 10, nullptr), nullptr);
}

TEST(Blob, LargeText) {
  // Compressed part beyond 32,768 bytes.
  std::string text;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245 + 12345;
    text.push_back(static_cast<char>('A' + (x >> 16) % 60));
  }
  std::vector<unsigned char> b = pack(text);
  ASSERT_GT(b.size(), 32768u + 10);
  size_t n = 0;
  blob_holder* h = decompress_blob(b.data(), b.size(), &n);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h->data), text.size()), text);
  free_blob(h);
  // The empty text.
  std::vector<unsigned char> e = pack("");
  h = decompress_blob(e.data(), e.size(), &n);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(n, 10u);
  free_blob(h);
}
