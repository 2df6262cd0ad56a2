// Pictures whose hidden block unpacks to far more of an equation than a read
// takes: a compressed block of a few kilobytes holds hundreds of thousands
// of items. Every carrier, opened as the user opens it, ends in the
// too-large report, and the read refuses the text before it builds its
// nodes, having unpacked little more of it than the limit takes.
#include "core/blob.h"
#include "document/filetypes.h"
#include "document/imagedata.h"
#include "document_helpers.h"
#include "pictures_helpers.h"
#include "platform/emfcanvas.h"
#include "platform/imagecanvas.h"
#include "platform/qvflimits.h"
#include "platform/sixbit.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bombs {
namespace {

// A QVF text of n items "\C(x)" in one box.
std::string Items(size_t n) {
  std::string content = "\\B{";
  content.reserve(n * 5 + 4);
  for (size_t i = 0; i < n; ++i) content += "\\C(x)";
  content += "}";
  return "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{" + content + "}";
}

// The compressed blob of a text.
std::string Blob(const std::string& text) {
  size_t n = 0;
  blob_holder* h = compress_blob(text.data(), text.size(), &n);
  if (!h) return "";
  std::string blob(reinterpret_cast<const char*>(h->data), n);
  free_blob(h);
  return blob;
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
void put16(std::string& out, uint16_t v) {
  for (int i = 0; i < 2; ++i) out += static_cast<char>(v >> (8 * i));
}

// Our comment: "Quillvane", the blob's length, the blob.
std::string Comment(const std::string& blob) {
  std::string c = "Quillvane";
  put32(c, static_cast<uint32_t>(blob.size()));
  return c + blob;
}

// A placeable Windows metafile with the comment in an escape record.
std::string Wmf(const std::string& comment) {
  std::string out;
  put32(out, 0x9AC6CDD7);
  put16(out, 0);
  for (uint16_t v : {0, 0, 1440, 720}) put16(out, v);
  put16(out, 1440);
  put32(out, 0);
  put16(out, 0);
  const char header[] = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.append(header, sizeof header);
  put32(out, static_cast<uint32_t>(5 + (comment.size() + 1) / 2));
  put16(out, 0x0626);
  put16(out, 0x000F);
  put16(out, static_cast<uint16_t>(comment.size()));
  out += comment;
  if (comment.size() % 2) out += '\0';
  out.append("\3\0\0\0\0\0", 6);
  return out;
}

// Writes a carrier of `kind` holding the blob at `path` (the raster kinds
// around a picture of 10 x 10 pixels).
bool Write(const std::string& kind, const std::string& path, const std::string& blob) {
  const std::string block = EncodeQvfText(blob);
  const std::string lines = EncodeEpsDataLines(blob);
  CImageDataEmbedder embedder;
  const qv::ImageCanvas picture(10, 10);
  if (kind == "png") return embedder.SavePngWithData(path, picture, block);
  if (kind == "bmp") return embedder.SaveBmpWithData(path, picture, block);
  if (kind == "gif") return embedder.SaveGifWithData(path, picture, block);
  if (kind == "jpg") return embedder.SaveJpegWithData(path, picture, block);
  std::string bytes;
  if (kind == "wmf") {
    bytes = Wmf(Comment(blob));
  } else if (kind == "emf") {
    qv::EmfCanvas dc(10, 10, {0, 0, 264, 264});
    const std::string c = Comment(blob);
    dc.Comment(reinterpret_cast<const uint8_t*>(c.data()), c.size());
    const std::vector<uint8_t> emf = dc.Finish();
    bytes.assign(emf.begin(), emf.end());
  } else if (kind == "svg") {
    bytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><!--QVFDATA" + block + "--></svg>";
  } else if (kind == "pdf") {
    bytes = "%PDF-1.4\n" + std::string(200, '%') + "\n%%EOF\n" + lines;
  } else if (kind == "eps") {
    bytes = "%!PS-Adobe-3.0 EPSF-3.0\r" + lines + "%%EOF\r";
  } else {
    return false;
  }
  pt::write_all(path, bytes);
  return true;
}

const std::vector<std::string>& Kinds() {
  static const std::vector<std::string> kinds = {"png", "bmp", "gif", "jpg", "wmf", "emf", "svg", "pdf", "eps"};
  return kinds;
}

}  // namespace
}  // namespace bombs

namespace dt {
namespace {

class BlobBombs : public DocTest {
 protected:
  void TearDown() override {
    qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes);
    qv::set_max_qvf_megabytes(qv::kDefaultMaxQvfMegabytes);
    DocTest::TearDown();
  }
};

TEST_F(BlobBombs, EveryCarrierReportsTheEquationTooLarge) {
  const std::string dir = std::string(QV_TEST_OUT) + "/document/blob-bombs";
  std::filesystem::create_directories(dir);
  // 200,000 items in a block of a few kilobytes, against a budget of 1,000.
  const std::string blob = bombs::Blob(bombs::Items(200000));
  ASSERT_FALSE(blob.empty());
  EXPECT_LT(blob.size(), 4000u);
  qv::set_max_qvf_nodes(1000);
  for (const std::string& kind : bombs::Kinds()) {
    const std::string path = dir + "/bomb-" + kind + "." + kind;
    ASSERT_TRUE(bombs::Write(kind, path, blob)) << kind;
    // Opened by name (recent files, the command line), and through File
    // Open under "All files".
    for (int filter : {0, 13}) {
      host.messages.clear();
      reset_blob_bytes_unpacked_peak();
      CQuillvaneDoc opened;
      if (filter == 0) {
        EXPECT_TRUE(opened.OnOpenDocument(path)) << kind;
      } else {
        EXPECT_FALSE(opened.OpenWithFormat(path, qv::open_format(filter, path))) << kind;
      }
      EXPECT_TRUE(opened.path_name.empty()) << kind;
      ASSERT_EQ(host.messages.size(), 1u) << kind << " " << filter;
      EXPECT_NE(host.messages[0].text.find("This equation is too large to open"), std::string::npos)
          << kind << " " << filter << ": " << host.messages[0].text;
      // The block is unpacked a stage or two past the limit, no further: a
      // few kilobytes of its megabyte.
      EXPECT_GT(blob_bytes_unpacked_peak(), 0u) << kind << " " << filter;
      EXPECT_LT(blob_bytes_unpacked_peak(), size_t(64) << 10) << kind << " " << filter;
    }
  }
}

// A text of few nodes but more bytes than a QVF file may have is refused
// by its declared length, before any of it is unpacked; within the limit
// the same picture opens.
TEST_F(BlobBombs, AHiddenTextLargerThanTheFileLimitIsRefusedUnread) {
  const std::string dir = std::string(QV_TEST_OUT) + "/document/blob-bombs";
  std::filesystem::create_directories(dir);
  std::string text = bombs::Items(2);
  text.insert(text.size() - 2, size_t(3) << 20, ' ');
  const std::string path = dir + "/blanks.png";
  ASSERT_TRUE(bombs::Write("png", path, bombs::Blob(text)));
  for (int megabytes : {2, 4}) {
    qv::set_max_qvf_megabytes(megabytes);
    host.messages.clear();
    reset_blob_bytes_unpacked_peak();
    CQuillvaneDoc opened;
    EXPECT_TRUE(opened.OnOpenDocument(path));
    if (megabytes == 2) {
      EXPECT_TRUE(opened.path_name.empty());
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_NE(host.messages[0].text.find("up to 2 MiB"), std::string::npos) << host.messages[0].text;
      EXPECT_EQ(blob_bytes_unpacked_peak(), 0u);
    } else {
      EXPECT_EQ(opened.path_name, path);
      EXPECT_TRUE(host.messages.empty());
    }
  }
}

}  // namespace
}  // namespace dt
