// Every fixture equation exported in each picture format opens back to the
// same equation, through the open handler's table and through File Open,
// and every file opens in an outside program that knows its format. The
// pictures stay in test-artifacts/pictures to be looked at (the metafiles
// also as the outside renderer drew them).
#include "core/qvfwriter.h"
#include "document/filetypes.h"
#include "document_helpers.h"
#include "pictures_helpers.h"

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

namespace dt {
namespace {

namespace fs = std::filesystem;

std::string qvf_of(CQuillvaneDoc& d) {
  mystring text;
  EXPECT_TRUE(ceqn_export_mgr::write_document(&d, text));
  return std::string(text.data() ? text.data() : "", text.length());
}

std::vector<std::string> fixtures() {
  std::vector<std::string> out;
  for (const char* folder : {"templates", "layout"})
    for (const auto& e : fs::directory_iterator(std::string(QV_TEST_DATA) + "/" + folder))
      if (e.path().extension() == ".qvf") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A PNG file's pixels as RGBA rows; empty when it does not read.
struct Rgba {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  bool ink(int x, int y, int alpha_min) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return p[3] >= alpha_min && (p[0] < 160 || p[1] < 160 || p[2] < 160);
  }
};

Rgba read_rgba(const std::string& path) {
  Rgba r;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return r;
  img.format = PNG_FORMAT_RGBA;
  r.px.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, r.px.data(), 0, nullptr)) return Rgba{};
  r.w = static_cast<int>(img.width), r.h = static_cast<int>(img.height);
  return r;
}

class PictureRoundTrip : public DocTest {};

TEST_F(PictureRoundTrip, FixturesOpenBackAndInOutsidePrograms) {
  const std::string dir = std::string(QV_TEST_OUT) + "/pictures";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const char* const kExts[] = {"wmf", "bmp", "jpg", "gif", "png"};
  std::vector<std::string> names;
  for (const std::string& fixture : fixtures()) {
    const std::string text = pt::read_all(fixture);
    ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size())) << fixture;
    const std::string expected = pt::without_date(qvf_of(*doc));
    const std::string name = fs::path(fixture).parent_path().filename().string() + "-" +
                             fs::path(fixture).stem().string();
    names.push_back(name);
    for (const char* ext : kExts) {
      const std::string path = dir + "/" + name + "." + ext;
      std::string probe = path;
      ASSERT_TRUE(doc->SaveByType(qv::save_type_from_path(probe), path)) << path;
      CQuillvaneDoc by_table;
      EXPECT_TRUE(by_table.OnOpenDocument(path) && by_table.path_name == path) << path;
      EXPECT_EQ(pt::without_date(qvf_of(by_table)), expected) << path;
      CQuillvaneDoc by_dialog;
      EXPECT_TRUE(by_dialog.OpenWithFormat(path, qv::open_format(13, path))) << path;
      EXPECT_EQ(pt::without_date(qvf_of(by_dialog)), expected) << path;
    }
  }
  EXPECT_GE(names.size(), 19u);
  EXPECT_TRUE(host.messages.empty());

  // The outside programs. One call per format where a program takes many
  // files (each names the file it fails on), one call per file where it
  // takes only one: a start of ImageMagick costs more than its check.
  auto path_of = [&](const std::string& n, const char* ext) { return dir + "/" + n + "." + ext; };
  auto list = [&](const char* ext) {
    std::string out;
    for (const std::string& n : names) out += " '" + path_of(n, ext) + "'";
    return out;
  };
  auto each = [&](const char* ext, const std::string& command) {
    return pt::shell("for f in" + list(ext) + "; do " + command + " || { echo \"failed: $f\"; exit 1; }; done");
  };
  if (pt::have_tool("pngcheck")) {
    EXPECT_EQ(pt::shell("pngcheck -q" + list("png")), 0);
  }
  if (pt::have_tool("djpeg")) {
    EXPECT_EQ(each("jpg", "djpeg \"$f\" >/dev/null"), 0);
  }
  if (pt::have_tool("gdk-pixbuf-csource")) {
    // Its list mode keeps a loader's complaint about one file and fails the
    // next one under that file's name: one file per call.
    EXPECT_EQ(each("gif", "gdk-pixbuf-csource \"$f\" >/dev/null"), 0);
    EXPECT_EQ(each("bmp", "gdk-pixbuf-csource \"$f\" >/dev/null"), 0);
  }
  if (pt::have_tool("identify")) {
    EXPECT_EQ(pt::shell("identify" + list("gif") + " >/dev/null"), 0);
    // The block after the bitmap makes the file longer than its header says,
    // which ImageMagick reports (and answers failure); it still reads the
    // picture. Each file needs a line of its own (the file's name first)
    // that reads it as BMP3 of some size.
    const std::string listing = dir + "/identify-bmp.txt";
    pt::shell("identify" + list("bmp") + " >'" + listing + "' 2>/dev/null");
    const std::regex bmp3(" BMP3 [0-9]*x[0-9]* ");
    std::vector<std::string> lines;
    std::istringstream in(pt::read_all(listing));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const std::string& n : names) {
      const std::string path = path_of(n, "bmp");
      const bool read = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        const bool own = line.rfind(path, 0) == 0 && line.size() > path.size() &&
                         (line[path.size()] == ' ' || line[path.size()] == '[');
        return own && std::regex_search(line, bmp3);
      });
      EXPECT_TRUE(read) << "failed: " << path;
    }
  }
  if (pt::have_tool("emf2svg-conv") && pt::have_tool("rsvg-convert")) {
    // The renderer draws the text in the program's own fonts.
    const std::string conf = dir + "/fonts.conf";
    pt::write_all(conf, "<?xml version=\"1.0\"?><fontconfig><dir>" + std::string(QV_SOURCE_DIR) +
                            "/resources/fonts</dir><cachedir>" + dir + "/fontcache</cachedir></fontconfig>");
    ASSERT_EQ(each("wmf", "emf2svg-conv -i \"$f\" -o \"$f.svg\" && FONTCONFIG_FILE='" + conf +
                              "' rsvg-convert \"$f.svg\" -o \"$f.png\""),
              0);
    // Ink wherever the program's own picture has ink (within 2 pixels). The
    // renderer ignores a font's width, so glyphs stretched narrow (the
    // division brackets) come out at their natural width: 90 % is asked.
    for (const std::string& n : names) {
      const Rgba ours = read_rgba(dir + "/" + n + ".png"), theirs = read_rgba(dir + "/" + n + ".wmf.png");
      ASSERT_GT(theirs.w, 0) << n;
      EXPECT_NEAR(theirs.w, ours.w, 2) << n;
      EXPECT_NEAR(theirs.h, ours.h, 2) << n;
      size_t inked = 0, matched = 0;
      for (int y = 0; y < ours.h; ++y)
        for (int x = 0; x < ours.w; ++x) {
          if (!ours.ink(x, y, 200)) continue;
          ++inked;
          bool near = false;
          for (int dy = -2; dy <= 2 && !near; ++dy)
            for (int dx = -2; dx <= 2 && !near; ++dx) near = theirs.ink(x + dx, y + dy, 64);
          matched += near;
        }
      ASSERT_GT(inked, 0u) << n;
      EXPECT_GE(matched * 100, inked * 90) << n << ": " << matched << " of " << inked;
    }
  }
}

}  // namespace
}  // namespace dt
