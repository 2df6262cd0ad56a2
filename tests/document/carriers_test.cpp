// The equation's block in BMP, GIF, JPEG and PNG files: the carriers byte
// by byte, the readers' search and checks, and the PNG post-processing.
#include "document/imagedata.h"
#include "document/pngpost.h"
#include "pictures_helpers.h"
#include "platform/appsettings.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"
#include "platform/profile.h"
#include "platform/qvflimits.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using pt::as_string;
using pt::block_of;
using pt::read_all;
using pt::write_all;

// Each caller passes its own name and gets an empty directory: whatever an earlier run left there
// is removed first. WritersLeaveTheDestinationWholeOnFailure counts the files in its directory, so
// a leftover file or a name shared with another test would spoil the count.
std::string out_dir(const std::string& name) {
  const std::string d = std::string(QV_TEST_OUT) + "/document/carriers/" + name;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// Reads four bytes with the highest first, as PNG stores its lengths: 00 00 02 06 gives 518. Each
// char goes through uint8_t before it is widened, because a signed char of 0x80 or above would
// otherwise spread its sign bit over the higher bytes. The caller must make sure that at + 3 lies
// inside the string.
uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint8_t(s[at + 3]);
}

// A small real PNG (RGB, white with a black bar).
std::vector<uint8_t> small_png() {
  // The encoding is checked with EXPECT_TRUE because an ASSERT macro returns without a value and
  // does not compile in a function that returns one. A failed encoding therefore still hands its
  // vector back to the caller.
  qv::ImageCanvas c(8, 4);
  c.FillRect({0, 0, 8, 4}, qv::StockBrush(qv::WHITE_BRUSH));
  c.FillRect({1, 1, 7, 2}, qv::StockBrush(qv::BLACK_BRUSH));
  std::vector<uint8_t> out;
  EXPECT_TRUE(qv::encode_png(c, {}, out));
  return out;
}

// The picture is filler between a GIF signature and the two closing bytes 00 3B, which is enough
// because the carrier is placed by its distance from the end. The 28 bytes split at 26: sixteen
// bytes of extension head go in there, then the block, and 00 3B closes the file again.
TEST(Carriers, GifBlockHasLengthByte255AndEndsTheExtensionWithTheMovedZero) {
  const std::string dir = out_dir("gif");
  const std::string image = std::string("GIF89a") + std::string(20, '\x11') + std::string("\x00\x3B", 2);
  write_all(dir + "/in.gif", image);
  const std::string block = block_of(1000);
  CImageDataEmbedder e;
  ASSERT_TRUE(e.EmbedDataInGif(dir + "/in.gif", dir + "/out.gif", block));
  const std::string out = read_all(dir + "/out.gif");
  const size_t at = image.size() - 2;
  EXPECT_EQ(out.substr(0, at), image.substr(0, at));
  // The length 16 is given because the expected bytes begin with a zero, at which a plain C string
  // would end. They are four lead bytes, the 11 letters of the marker and the length byte.
  EXPECT_EQ(out.substr(at, 16), std::string("\x00\x21\xFF\x0BQuillvanQVF\xFF", 16));
  EXPECT_EQ(out.substr(at + 16, 1000), block);
  EXPECT_EQ(out.substr(at + 1016), std::string("\x00\x3B", 2));
  std::vector<uint8_t> back;
  ASSERT_TRUE(e.ExtractDataFromGif(dir + "/out.gif", back));
  // The reader hands back the zero that closes the extension together with the block, hence 1001
  // bytes for a block of 1000. The 3B after it is not included.
  ASSERT_EQ(back.size(), 1001u);
  EXPECT_EQ(as_string(back).substr(0, 1000), block);
  EXPECT_EQ(back.back(), 0);
}

// The segment goes in before the last two bytes, FF D9. The sizes cover the smallest block, a
// middle one and the largest one allowed, and each is written and read back from the same output
// file, which the next round replaces.
TEST(Carriers, JpegSegmentCountsItselfKeywordBlockAndZero) {
  const std::string dir = out_dir("jpeg");
  const std::string image = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, '\x22') + std::string("\xFF\xD9", 2);
  write_all(dir + "/in.jpg", image);
  CImageDataEmbedder e;
  for (size_t n : {size_t(1), size_t(300), kJpegMaxBlock}) {
    const std::string block = block_of(n);
    ASSERT_TRUE(e.EmbedDataInJpeg(dir + "/in.jpg", dir + "/out.jpg", block)) << n;
    const std::string out = read_all(dir + "/out.jpg");
    const size_t at = image.size() - 2;
    EXPECT_EQ(out.substr(at, 2), "\xFF\xFE");
    // The stored length covers its own 2 bytes, the 9 of the keyword, the block and 1 closing
    // zero, so a block of 300 gives 312. A 16-bit length ends at 65535, which leaves at most 65523
    // bytes for the block.
    EXPECT_EQ((uint8_t(out[at + 2]) << 8 | uint8_t(out[at + 3])), n + 12) << n;
    EXPECT_EQ(out.substr(at + 4, 9), "Quillvane");
    EXPECT_EQ(out.substr(out.size() - 3), std::string("\x00\xFF\xD9", 3));
    std::vector<uint8_t> back;
    ASSERT_TRUE(e.ExtractDataFromJpeg(dir + "/out.jpg", back));
    ASSERT_EQ(back.size(), n + 1);
    EXPECT_EQ(as_string(back).substr(0, n), block);
    EXPECT_EQ(back.back(), 0);
  }
  // One byte more does not fit the 16-bit length: refused, nothing written.
  write_all(dir + "/kept.jpg", std::string("kept"));
  // The destination already holds "kept", so a writer that opened or emptied it before checking
  // the block's length would show in the last comparison. Both ways in are tried: embedding into
  // an existing JPEG, and saving a canvas with the block, which also has to give a reason.
  EXPECT_FALSE(e.EmbedDataInJpeg(dir + "/in.jpg", dir + "/kept.jpg", block_of(kJpegMaxBlock + 1)));
  qv::ImageCanvas picture(4, 4);
  picture.FillRect({0, 0, 4, 4}, qv::StockBrush(qv::WHITE_BRUSH));
  std::string why;
  EXPECT_FALSE(e.SaveJpegWithData(dir + "/kept.jpg", picture, block_of(kJpegMaxBlock + 1), &why));
  EXPECT_NE(why.find("too long"), std::string::npos);
  EXPECT_EQ(read_all(dir + "/kept.jpg"), "kept");
}

// The chunk goes in before the last 12 bytes, which are the IEND chunk: 4 of length, 4 of type and
// 4 of CRC, with no data. That chunk has to stay last, so its bytes are compared with those of the
// source picture.
TEST(Carriers, PngChunkIsAWellFormedTextChunk) {
  const std::string dir = out_dir("png");
  const std::vector<uint8_t> image = small_png();
  write_all(dir + "/in.png", image);
  CImageDataEmbedder e;
  const std::string block = "QVF." + block_of(500) + ".qvf";
  ASSERT_TRUE(e.EmbedDataInPng(dir + "/in.png", dir + "/out.png", block));
  const std::string out = read_all(dir + "/out.png");
  // The 22 bytes on top of the block are the length (4), the type (4), the keyword (9), its zero
  // (1) and the CRC (4).
  ASSERT_EQ(out.size(), image.size() + block.size() + 22);
  const size_t at = image.size() - 12;
  // A PNG length counts the data alone, without the length field, type or CRC: 9 bytes of keyword,
  // 1 zero and the block. For this block of 4 + 500 + 4 = 508 bytes it is 518.
  EXPECT_EQ(be32(out, at), block.size() + 10);
  EXPECT_EQ(out.substr(at + 4, 14), std::string("tEXtQuillvane\0", 14));
  EXPECT_EQ(out.substr(out.size() - 12), as_string(image).substr(image.size() - 12));
  std::vector<uint8_t> back;
  ASSERT_TRUE(e.ExtractDataFromPng(dir + "/out.png", back));
  // The whole result is compared, since a PNG block comes back without a closing zero, unlike one
  // from a GIF or JPEG.
  EXPECT_EQ(as_string(back), block);
  // libpng checks every chunk's CRC and reads the text with its keyword.
  png_image img{};
  // libpng's simplified reader wants the structure zeroed and the version set before the first
  // call. The picture is only begun and never finished here, so png_image_free has to release what
  // the begin call allocated.
  img.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&img, out.data(), out.size()));
  png_image_free(&img);
  // An outside check where the tool is installed; without it the test rests on the comparisons
  // above.
  if (pt::have_tool("pngcheck")) {
    EXPECT_EQ(pt::shell("pngcheck -q " + dir + "/out.png"), 0);
  }
}

// The marker and one space are added after the last byte of the picture, and nothing before them
// changes: 62 bytes of picture, 12 of marker and space and 12 of block make 86. The reader returns
// the block alone, with neither the space nor a closing zero.
TEST(Carriers, BmpBlockFollowsTheImage) {
  const std::string dir = out_dir("bmp");
  write_all(dir + "/in.bmp", std::string("BM") + std::string(60, '\x01'));
  CImageDataEmbedder e;
  ASSERT_TRUE(e.EmbedDataInBmp(dir + "/in.bmp", dir + "/out.bmp", "QVF.0123.qvf"));
  EXPECT_EQ(read_all(dir + "/out.bmp"), std::string("BM") + std::string(60, '\x01') + "QuillvanQVF QVF.0123.qvf");
  std::vector<uint8_t> back;
  ASSERT_TRUE(e.ExtractDataFromBmp(dir + "/out.bmp", back));
  EXPECT_EQ(as_string(back), "QVF.0123.qvf");
}

// A marker that begins anywhere around a portion boundary is found, for
// every carrier.
TEST(Carriers, MarkersAcrossPortionBoundariesAreFound) {
  // The offsets run from 8178 to 8194 around the boundary at 8192. The longest marker has 11
  // bytes, so at 8178 it lies wholly before the boundary, from 8182 to 8191 it is split, and from
  // 8192 on it lies wholly after.
  const std::string dir = out_dir("straddle");
  CImageDataEmbedder e;
  for (size_t start = 8192 - 14; start <= 8192 + 2; ++start) {
    // The carrier's bytes before the marker: none (BMP), 4 (GIF, JPEG), 8 (PNG).
    struct Case {
      ImageCarrier kind;
      size_t before;
      // A pointer to a member function carries no default arguments, so calls through it pass all
      // four, with null for the flag and the reason where they are not wanted.
      bool (CImageDataEmbedder::*read)(const std::string&, std::vector<uint8_t>&, bool*, std::string*);
      size_t tail;
    } cases[] = {{ImageCarrier::kBmp, 0, &CImageDataEmbedder::ExtractDataFromBmp, 0},
                 {ImageCarrier::kGif, 4, &CImageDataEmbedder::ExtractDataFromGif, 2},
                 {ImageCarrier::kJpeg, 4, &CImageDataEmbedder::ExtractDataFromJpeg, 2},
                 {ImageCarrier::kPng, 8, &CImageDataEmbedder::ExtractDataFromPng, 12}};
    for (const Case& c : cases) {
      // The size is chosen so that the marker begins exactly at `start`: the carrier goes in
      // `tail` bytes before the end, and its marker follows `before` bytes later. For PNG at 8192
      // the filler has 8192 - 8 + 12 = 8196 bytes, the chunk begins at 8184 and its keyword at
      // 8192.
      std::vector<uint8_t> image(start - c.before + c.tail, 0x5A), out;
      ASSERT_TRUE(InsertCarrier(c.kind, image, "QVF.abc.qvf", out));
      write_all(dir + "/f", out);
      std::vector<uint8_t> back;
      ASSERT_TRUE((e.*c.read)(dir + "/f", back, nullptr, nullptr)) << int(c.kind) << " at " << start;
      // Only the 11 bytes of the block are compared, because the GIF and JPEG readers add the
      // closing zero and the other two do not.
      EXPECT_EQ(as_string(back).substr(0, 11), "QVF.abc.qvf");
    }
  }
}

TEST(Carriers, ReadersTrustOnlyTheFirstMarkerAndLengthsInsideTheFile) {
  const std::string dir = out_dir("hostile");
  CImageDataEmbedder e;
  std::vector<uint8_t> proper;
  const std::vector<uint8_t> jpeg_image = {0xFF, 0xD8, 0xFF, 0xD9};
  // Builds a good segment inside a four-byte JPEG. The cases below put a bad keyword in front of
  // it, so a reader that went on to a later marker after rejecting the first would succeed and
  // fail the test.
  ASSERT_TRUE(InsertCarrier(ImageCarrier::kJpeg, jpeg_image, "QVF.x.qvf", proper));
  struct Case {
    const char* name;
    std::string bytes;
    bool (CImageDataEmbedder::*read)(const std::string&, std::vector<uint8_t>&, bool*, std::string*);
  };
  const std::string segment = as_string(proper);
  // The lengths sit just outside what can be valid. A JPEG length covers itself and the keyword,
  // so it is at least 2 + 9 = 11 and 10 is refused; a PNG length covers the keyword and its zero,
  // so it is at least 10 and 5 is refused. Strings with zero bytes are given an explicit size, for
  // example 4 + 4 + 9 = 17 for a PNG head.
  const Case cases[] = {
      {"JPEG: first keyword without FF FE, a proper segment later", "xxQuillvane" + segment,
       &CImageDataEmbedder::ExtractDataFromJpeg},
      {"JPEG: no marker", std::string(100, 'Q'), &CImageDataEmbedder::ExtractDataFromJpeg},
      {"JPEG: keyword at the start", "Quillvane" + segment, &CImageDataEmbedder::ExtractDataFromJpeg},
      {"JPEG: segment length below 11", std::string("\xFF\xFE\x00\x0AQuillvane", 13) + std::string(50, 'a'),
       &CImageDataEmbedder::ExtractDataFromJpeg},
      {"JPEG: segment longer than the file", std::string("\xFF\xFE\xFF\xFFQuillvane", 13) + "abc",
       &CImageDataEmbedder::ExtractDataFromJpeg},
      {"PNG: chunk length past the file", std::string("\x7F\xFF\xFF\xFFtEXtQuillvane", 17) + "abc",
       &CImageDataEmbedder::ExtractDataFromPng},
      {"PNG: chunk length below 10", std::string("\x00\x00\x00\x05tEXtQuillvane", 17) + "abc",
       &CImageDataEmbedder::ExtractDataFromPng},
      {"PNG: not a text chunk", std::string("\x00\x00\x00\x10zTXtQuillvane", 17) + std::string(20, 'a'),
       &CImageDataEmbedder::ExtractDataFromPng},
      {"GIF: no extension bytes before the marker", "abcdQuillvanQVF" + std::string(20, 'a'),
       &CImageDataEmbedder::ExtractDataFromGif},
      {"GIF: marker in the last 12 bytes", std::string("\x00\x21\xFF\x0BQuillvanQVF", 15),
       &CImageDataEmbedder::ExtractDataFromGif},
      {"BMP: no marker", "BMQuillvanQV", &CImageDataEmbedder::ExtractDataFromBmp},
  };
  for (const Case& c : cases) {
    write_all(dir + "/f", c.bytes);
    // The vector starts with one byte in it, so finding it empty proves that a failing reader
    // clears its output and leaves no old content behind.
    std::vector<uint8_t> back = {1};
    EXPECT_FALSE((e.*c.read)(dir + "/f", back, nullptr, nullptr)) << c.name;
    EXPECT_TRUE(back.empty()) << c.name;
  }
  std::vector<uint8_t> back;
  EXPECT_FALSE(e.ExtractDataFromPng(dir + "/missing", back));
}

// A block is never read beyond the text the program reads (1 MiB here): a
// length above it is refused as too large, and a block that runs to the end
// of a file longer than that ends at its closing tag or at a zero byte.
TEST(Carriers, BlocksAreReadNoLargerThanTheProgramReads) {
  const std::string dir = out_dir("limit");
  // The limit is a setting of the whole process. The checks up to the reset at the end are EXPECT
  // ones, which do not leave the test early, so a failed case cannot pass the small limit on to
  // later tests.
  qv::set_max_qvf_megabytes(1);
  const size_t limit = size_t(1) << 20;
  const std::string bmp_head = "BMQuillvanQVF ";
  // Builds the start of a PNG up to the first byte of the block: 8 bytes of filler head, the given
  // length with its highest byte first, the type, the keyword and its zero. The length is whatever
  // the caller claims and need not match what follows; it includes the 10 bytes of keyword and
  // zero, so limit + 10 claims a block of exactly the limit.
  auto png_claiming = [](uint32_t length) {
    std::string b = std::string("\x89PNG") + std::string(4, '\0');
    b += char(length >> 24), b += char(length >> 16), b += char(length >> 8), b += char(length);
    return b + "tEXtQuillvane" + std::string(1, '\0');
  };
  // Where the bytes after a BMP marker exceed the limit, the block ends after its closing tag or
  // with the first zero, which is kept: "QVF.abc" and a zero give 8 bytes. Where they fit, the
  // whole rest is returned, even past a closing tag. In the split case two letters of the tag fall
  // on each side of 65536, so the block has 65536 + 2 bytes.
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t sparse_size;  // the file is extended with zeros to this size
    bool (CImageDataEmbedder::*read)(const std::string&, std::vector<uint8_t>&, bool*, std::string*);
    bool ok, too_large;
    size_t length;  // of the block read
  } cases[] = {
      {"PNG: a block of the limit", png_claiming(uint32_t(limit + 10)) + std::string(limit, 'a') + "crc!", 0,
       &CImageDataEmbedder::ExtractDataFromPng, true, false, limit},
      {"PNG: a block one byte over", png_claiming(uint32_t(limit + 11)) + std::string(limit + 1, 'a') + "crc!", 0,
       &CImageDataEmbedder::ExtractDataFromPng, false, true, 0},
      {"PNG: a gigabyte claimed in a sparse file", png_claiming(1u << 30), (1u << 30) + 4096,
       &CImageDataEmbedder::ExtractDataFromPng, false, true, 0},
      {"BMP: a block, then a sparse gigabyte", bmp_head + "QVF.abc.qvf", (1u << 30),
       &CImageDataEmbedder::ExtractDataFromBmp, true, false, 11},
      {"BMP: no closing tag, then a sparse gigabyte", bmp_head + "QVF.abc", (1u << 30),
       &CImageDataEmbedder::ExtractDataFromBmp, true, false, 8},
      {"BMP: a tag split over two portions", bmp_head + std::string(65536 - 2, 'b') + ".qvf" + std::string(limit, 'c'),
       0, &CImageDataEmbedder::ExtractDataFromBmp, true, false, 65536 + 2},
      {"BMP: no tag and no zero within the limit", bmp_head + std::string(limit + 1, 'b'), 0,
       &CImageDataEmbedder::ExtractDataFromBmp, false, true, 0},
      {"BMP: the whole rest when it is within the limit", bmp_head + "QVF.abc.qvf" + std::string(limit - 11, 'd'), 0,
       &CImageDataEmbedder::ExtractDataFromBmp, true, false, limit},
      {"GIF: a block, then a sparse gigabyte", std::string("GIF89a\x00\x21\xFF\x0BQuillvanQVF\xFFQVF.x.qvf", 31),
       (1u << 30), &CImageDataEmbedder::ExtractDataFromGif, true, false, 9},
  };
  CImageDataEmbedder e;
  for (const Case& c : cases) {
    const std::string path = dir + "/f";
    write_all(path, c.bytes);
    // Growing the file this way adds zeros without writing them, so a gigabyte costs little time,
    // and little disk space where the file system keeps holes.
    if (c.sparse_size) std::filesystem::resize_file(path, c.sparse_size);
    std::vector<uint8_t> back = {1};
    // The flag starts as the opposite of the expected value, so a reader that never sets it fails
    // in both kinds of case.
    bool too_large = !c.too_large;
    EXPECT_EQ((e.*c.read)(path, back, &too_large, nullptr), c.ok) << c.name;
    EXPECT_EQ(too_large, c.too_large) << c.name;
    EXPECT_EQ(back.size(), c.length) << c.name;
    std::filesystem::remove(path);
  }
  qv::set_max_qvf_megabytes(qv::kDefaultMaxQvfMegabytes);
}

// The bytes this process has read through the system so far.
long long BytesRead() {
  // Linux lists these counters as a name with its colon and a number, hence the comparison with
  // "rchar:". That counter grows with every read call, even one served from the cache, so the
  // difference between two calls measures the reads in between. Without the file both calls give
  // -1 and the difference is 0.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// A picture longer than twice what the program reads (1 MiB here) is
// searched in its first and its last part of that length only, where a
// carrier of a block the program reads stands, and the holes of a sparse
// file (zeros, which no marker holds) are passed over: a picture without a
// block is answered after reading two parts at most, not all of it (a
// sparse 16 GB PNG took 82 s), and says it holds no equation, not that it
// is too large. A block at the end of such a file is found; a marker in
// its middle, where no carrier puts one, is not looked for.
TEST(Carriers, ALongPictureIsSearchedOnlyWhereACarrierStands) {
  const std::string dir = out_dir("long");
  qv::set_max_qvf_megabytes(1);
  const long long window = (1 << 20) + 64;
  constexpr uint64_t kSparse = uint64_t(1) << 30, kDense = uint64_t(16) << 20;
  std::vector<uint8_t> png_tail;
  // The PNG carrier goes in before the last 12 bytes, so an "image" of just 12 zeros gives a chunk
  // followed by those 12. The 31 + 12 = 43 bytes can be laid over the end of any file and stand
  // where a real chunk would.
  ASSERT_TRUE(InsertCarrier(ImageCarrier::kPng, std::vector<uint8_t>(12, 0), "QVF.x.qvf", png_tail));
  // Both lengths are far above two parts of about 1 MiB. In the 16 MiB file the middle is at 8
  // MiB, well clear of the first part and of the last, so the marker there has to go unseen.
  struct Case {
    const char* name;
    std::string head;
    uint64_t length;  // sparse, or of written bytes
    std::string at_middle, at_end;  // written at the middle and at the end of the file
    bool (CImageDataEmbedder::*read)(const std::string&, std::vector<uint8_t>&, bool*, std::string*);
    bool found;
  } cases[] = {
      {"PNG without a block", "\x89PNG", kSparse, "", "", &CImageDataEmbedder::ExtractDataFromPng, false},
      {"GIF without a block", "GIF89a", kSparse, "", "", &CImageDataEmbedder::ExtractDataFromGif, false},
      {"JPEG without a block", "\xFF\xD8", kSparse, "", "", &CImageDataEmbedder::ExtractDataFromJpeg, false},
      {"BMP without a block", "BM", kSparse, "", "", &CImageDataEmbedder::ExtractDataFromBmp, false},
      {"BMP of written bytes without a block", "BM", kDense, "", "", &CImageDataEmbedder::ExtractDataFromBmp, false},
      {"BMP with a marker in the middle only", "BM", kDense, "QuillvanQVF QVF.x.qvf", "",
       &CImageDataEmbedder::ExtractDataFromBmp, false},
      {"PNG with its block at the end", "\x89PNG", kSparse, "", as_string(png_tail),
       &CImageDataEmbedder::ExtractDataFromPng, true},
      {"PNG of written bytes with its block at the end", "\x89PNG", kDense, "", as_string(png_tail),
       &CImageDataEmbedder::ExtractDataFromPng, true},
  };
  CImageDataEmbedder e;
  for (const Case& c : cases) {
    const std::string path = dir + "/f";
    // Written bytes leave no holes to pass over, so these cases show that the search itself is
    // bounded. The filler is shortened by the head, and the resize below then leaves the length as
    // it is; for a sparse case that resize makes the hole.
    if (c.length == kDense) write_all(path, c.head + std::string(c.length - c.head.size(), 'x'));
    else write_all(path, c.head);
    std::filesystem::resize_file(path, c.length);
    {
      // Opening for both reading and writing keeps the content, where writing alone would empty
      // the file. The inner block closes the stream, so the bytes have reached the file before the
      // reader opens it. An empty string writes nothing at its place.
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(c.length / 2));
      f.write(c.at_middle.data(), static_cast<std::streamsize>(c.at_middle.size()));
      f.seekp(static_cast<std::streamoff>(c.length - c.at_end.size()));
      f.write(c.at_end.data(), static_cast<std::streamsize>(c.at_end.size()));
    }
    std::vector<uint8_t> back;
    // Starts as true so that the reader has to clear it: a long picture without a block must not
    // be reported as too large.
    bool too_large = true;
    std::string why;
    const long long before = BytesRead();
    EXPECT_EQ((e.*c.read)(path, back, &too_large, &why), c.found) << c.name;
    const long long read = BytesRead() - before;
    EXPECT_FALSE(too_large) << c.name;
    if (c.found) EXPECT_EQ(as_string(back), "QVF.x.qvf") << c.name;
    else EXPECT_EQ(why, kNoHiddenEquationText) << c.name;
    // Two parts and what the C library's buffers read around them.
    EXPECT_LT(read, 4 * window) << c.name;
    std::filesystem::remove(path);
  }
  qv::set_max_qvf_megabytes(qv::kDefaultMaxQvfMegabytes);
}

// Eleven bytes are one fewer than the closing chunk of a PNG, so there is no place to insert
// before it, and the second source does not exist. Both calls name the same destination, which
// must keep its old content, and the directory may hold only the two files written here.
TEST(Carriers, WritersLeaveTheDestinationWholeOnFailure) {
  const std::string dir = out_dir("writers");
  write_all(dir + "/short.png", std::string(11, 'p'));
  write_all(dir + "/dst.png", std::string("old"));
  CImageDataEmbedder e;
  EXPECT_FALSE(e.EmbedDataInPng(dir + "/short.png", dir + "/dst.png", "QVF.1.qvf"));
  EXPECT_FALSE(e.EmbedDataInGif(dir + "/missing.gif", dir + "/dst.png", "QVF.1.qvf"));
  EXPECT_EQ(read_all(dir + "/dst.png"), "old");
  std::vector<std::string> left;
  for (const auto& f : std::filesystem::directory_iterator(dir)) left.push_back(f.path().filename().string());
  EXPECT_EQ(left.size(), 2u) << "a temporary file stayed";
}

// ---------------------------------------------------------------------------
// PNG post-processing

TEST(PngPost, AlphaFromBrightness) {
  // The first three numbers are the colour and the fourth the expected alpha. In the nearly grey
  // case 0.30 x 220 + 0.59 x 225 + 0.11 x 230 = 224.05, and twice the distance to 255 is 61.9,
  // which is cut to 61 and not rounded. The last colour is bright as well, but its channels lie
  // too far apart to count as grey.
  struct Case {
    uint8_t r, g, b, alpha;
  } cases[] = {
      {255, 255, 255, 0},    // white vanishes
      {0, 0, 0, 255},        // black
      {128, 128, 128, 255},  // grey 128 and darker
      {255, 0, 0, 255},      // saturated colour
      {200, 200, 200, 110},  // light grey: 2 x (255 - 200) = 110
      {220, 225, 230, 61},   // nearly grey and light: 2 x (255 - 224.05) = 61.9
      {250, 200, 250, 255},  // channels 20 % apart stay opaque
  };
  for (const Case& c : cases)
    EXPECT_EQ(PngLuminanceAlpha(c.r, c.g, c.b, kPngAlphaFactor), c.alpha) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

// A PNG of a colour type from rows of samples.
std::vector<uint8_t> make_png(int color_type, int w, int h, const std::vector<uint8_t>& samples,
                              std::vector<png_color> palette = {}) {
  // Samples are 8 bits each and lie row after row without padding. The row length comes from
  // dividing their number by the height, so they must fill exactly h rows of w pixels; for RGB
  // that is 3 x w bytes a row. A palette image has one index per pixel and needs `palette`, which
  // goes in before the header is written.
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out, [](png_structp p, png_bytep d, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  const size_t row = samples.size() / h;
  for (int y = 0; y < h; ++y) png_write_row(png, samples.data() + row * y);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// What the tests compare of a decoded PNG. The rows are the samples as the file stores them,
// joined without gaps, and `trns_color` has a meaning only when `trns` is set.
struct PngRead {
  int color_type = -1;
  std::vector<uint8_t> rows;
  png_uint_32 ppm = 0;  // pHYs, 0 when absent
  bool trns = false;
  png_color_16 trns_color{};
};

// Decodes from memory with a cursor that the read callback moves on. No conversions are requested,
// so the colour type and samples are those of the file: an added alpha channel shows as a fourth
// byte per pixel, and a transparent colour stays a separate entry.
PngRead read_png(const std::vector<uint8_t>& bytes) {
  PngRead r;
  struct Src {
    const std::vector<uint8_t>* b;
    size_t at;
  } src{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &src, [](png_structp p, png_bytep d, png_size_t n) {
    auto* s = static_cast<Src*>(png_get_io_ptr(p));
    std::memcpy(d, s->b->data() + s->at, n);
    s->at += n;
  });
  png_read_info(png, info);
  r.color_type = png_get_color_type(png, info);
  png_uint_32 x, y;
  int unit;
  if (png_get_pHYs(png, info, &x, &y, &unit)) r.ppm = x;
  png_bytep alphas;
  int count;
  png_color_16p colour;
  // libpng returns a pointer into its own info structure, so the colour is copied before that
  // structure is destroyed below.
  if (png_get_tRNS(png, info, &alphas, &count, &colour)) r.trns = true, r.trns_color = *colour;
  const size_t row = png_get_rowbytes(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  r.rows.resize(row * h);
  for (png_uint_32 i = 0; i < h; ++i) png_read_row(png, r.rows.data() + row * i, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return r;
}

// Dots per inch become pixels per metre by dividing by 0.0254 and rounding: 72 gives 2834.6, so
// 2835, and 36 gives 1417.3, so 1417. Settings outside 36 to 1200 give 0, and the file then has no
// resolution entry, while the alpha channel is added all the same.
TEST(PngPost, ResolutionFromTheSetting) {
  const std::vector<uint8_t> rgb = make_png(PNG_COLOR_TYPE_RGB, 2, 1, {255, 255, 255, 10, 20, 30});
  struct Case {
    int dpi;
    png_uint_32 ppm;
  } cases[] = {{72, 2835}, {300, 11811}, {1200, 47244}, {36, 1417}, {35, 0}, {1201, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PngPixelsPerMetre(c.dpi), c.ppm) << c.dpi;
    std::vector<uint8_t> out;
    ASSERT_TRUE(PngProcessBuffer(rgb, kPngAlphaFactor, c.dpi, out));
    const PngRead r = read_png(out);
    EXPECT_EQ(r.ppm, c.ppm) << c.dpi;
    EXPECT_EQ(r.color_type, PNG_COLOR_TYPE_RGB_ALPHA);
    // Colours kept, alpha from brightness.
    EXPECT_EQ(r.rows, (std::vector<uint8_t>{255, 255, 255, 0, 10, 20, 30, 255}));
  }
}

TEST(PngPost, GreyPassesThroughPaletteAndNonPngAreLeftAlone) {
  const std::string dir = out_dir("post");
  // PngAlphaFromLuminance gets only a path and takes the resolution from the profile, so a store
  // in memory supplies the 300 that must come out as 11811 pixels per metre. It is taken away
  // again at the end of the test.
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::profile().write_int(qv::kAppSection, "PNGRes", 300);
  const std::vector<uint8_t> grey = make_png(PNG_COLOR_TYPE_GRAY, 3, 1, {0, 128, 255});
  write_all(dir + "/grey.png", grey);
  ASSERT_TRUE(PngAlphaFromLuminance(dir + "/grey.png"));
  const std::string written = read_all(dir + "/grey.png");
  // A grey picture keeps its colour type and samples and gains no alpha channel; only the
  // resolution is added.
  const PngRead g = read_png(std::vector<uint8_t>(written.begin(), written.end()));
  EXPECT_EQ(g.color_type, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(g.rows, (std::vector<uint8_t>{0, 128, 255}));
  EXPECT_EQ(g.ppm, 11811u);

  // For a palette picture and for a file that is no PNG, the function returns false and must leave
  // the file byte for byte as it was, since it works on the path in place.
  const std::vector<uint8_t> palette = make_png(PNG_COLOR_TYPE_PALETTE, 2, 1, {0, 1}, {{0, 0, 0}, {255, 255, 255}});
  write_all(dir + "/palette.png", palette);
  EXPECT_FALSE(PngAlphaFromLuminance(dir + "/palette.png"));
  EXPECT_EQ(read_all(dir + "/palette.png"), as_string(palette));

  write_all(dir + "/text.png", std::string("not a picture"));
  EXPECT_FALSE(PngAlphaFromLuminance(dir + "/text.png"));
  EXPECT_EQ(read_all(dir + "/text.png"), "not a picture");
  qv::set_profile(nullptr);
}

// The picture gets an entry that names white as the transparent colour, and the pixels stay as
// they are. The entry's fields have 16 bits, but the value has to be the white of the image's
// depth, 255 for 8 bits. An RGB picture names it by channel and a grey one in `gray`.
TEST(PngPost, WhiteMadeTransparentByAnEntryOfTheImagesDepth) {
  std::vector<uint8_t> out;
  ASSERT_TRUE(PngMakeWhiteTransparent(make_png(PNG_COLOR_TYPE_RGB, 1, 1, {1, 2, 3}), out));
  PngRead r = read_png(out);
  ASSERT_TRUE(r.trns);
  EXPECT_EQ(r.trns_color.red, 255);
  EXPECT_EQ(r.trns_color.blue, 255);
  EXPECT_EQ(r.rows, (std::vector<uint8_t>{1, 2, 3}));
  // The same vector is passed again, so the second result has to replace the first: if it were
  // appended, the decoder would read the RGB picture once more.
  ASSERT_TRUE(PngMakeWhiteTransparent(make_png(PNG_COLOR_TYPE_GRAY, 1, 1, {9}), out));
  r = read_png(out);
  ASSERT_TRUE(r.trns);
  EXPECT_EQ(r.trns_color.gray, 255);
}

}  // namespace
