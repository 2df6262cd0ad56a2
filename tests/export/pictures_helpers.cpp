/*
 * Draws an equation into a grey picture, reads grey pictures from PNG files and measures how far
 * the dark pixels of two pictures agree. A picture from either source goes through ink_of, and
 * ink_match takes both pictures together with the ink found in them. Beside these stand helpers
 * that run shell commands singly or in parallel, write a font map, and search node trees for nodes
 * that would upset a comparison. Drawing leaves the document with the new rate, guide and layout;
 * only the metafile mode is put back.
 */
#include "pictures_helpers.h"

#include "core/editorstate.h"
#include "core/spacings.h"
#include "layout/templates/templates.h"
#include "export/psnames.h"
#include "layout/draw.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"
#include "platform/runmode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace et {

// A shrink below 1, an empty extent or a reduced side over 20000 pixels returns a picture of width
// 0 and writes no file.
Gray render_equation(ceqn_editor_state& doc, int rate, const std::string& png, int shrink) {
  Gray out;
  doc.view_rate = rate;
  doc.guide = 0;
  doc.relayout_full(doc.root);
  myrect box, ext;
  doc.get_equation_bounds(&box, &ext);
  const myrect r(std::min(box.left, ext.left), std::min(box.top, ext.top), std::max(box.right, ext.right),
                 std::max(box.bottom, ext.bottom));
  auto margin = [&](int index) {
    return std::max(0, static_cast<int>(doc.length_to_view(doc.get_spacing(index), doc.full_size_points())));
  };
  const int left = margin(kBoundingLeftMargin), right = margin(kBoundingRightMargin);
  const int top = margin(kBoundingTopMargin), bottom = margin(kBoundingBottomMargin);
  const int64_t width = int64_t(r.right) - r.left + left + right, height = int64_t(r.bottom) - r.top + top + bottom;
  if (shrink < 1 || width < 1 || height < 1 || width / shrink > 20000 || height / shrink > 20000) return out;
  // The division drops leftover pixels on the right and at the bottom: 1003 pixels at shrink 4
  // give 250, and the last 3 columns are not drawn.
  out.w = static_cast<int>(width / shrink), out.h = static_cast<int>(height / shrink);
  // Sums span the whole picture because tiles and blocks need not meet: at shrink 3, pixels 2046
  // to 2048 all fall into output pixel 682, yet 2048 opens the next tile.
  std::vector<uint32_t> sum(static_cast<size_t>(out.w) * out.h, 0);
  constexpr int kTile = 2048;
  // Reduced pictures are drawn as into a metafile, with the real widths of
  // lines the screen draws one pixel wide (which reducing would erase).
  const bool was_metafile = IsMetafileDrawing();
  if (shrink > 1) SetMetafileDrawing(true);
  ceqn_draw drawer;
  drawer.editor = &doc;
  for (int64_t ty = 0; ty < int64_t(out.h) * shrink; ty += kTile)
    for (int64_t tx = 0; tx < int64_t(out.w) * shrink; tx += kTile) {
      const int tw = static_cast<int>(std::min<int64_t>(kTile, int64_t(out.w) * shrink - tx));
      const int th = static_cast<int>(std::min<int64_t>(kTile, int64_t(out.h) * shrink - ty));
      qv::ImageCanvas image(tw, th);
      image.FillRect(qv::draw::to_rect(myrect(0, 0, tw, th)), qv::StockBrush(qv::WHITE_BRUSH));
      image.SetBkMode(qv::TRANSPARENT);
      // The root's box goes where its bounds put it inside the margins.
      myrect origin(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
      // Taking off tx and ty slides the equation so that this tile's part lands on the canvas.
      origin.offset(static_cast<int32_t>(left - r.left - doc.root->box.left - tx),
                    static_cast<int32_t>(top - r.top - doc.root->box.top - ty));
      drawer.draw_to_dc(&image, origin);
      for (int y = 0; y < th; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(image.data() + static_cast<size_t>(y) * image.stride());
        const int64_t oy = (ty + y) / shrink;
        if (oy >= out.h) continue;
        for (int x = 0; x < tw; ++x) {
          const int64_t ox = (tx + x) / shrink;
          if (ox >= out.w) continue;
          const uint32_t p = row[x];
          // The weights add up to 100, so a white pixel adds exactly 255.
          sum[static_cast<size_t>(oy) * out.w + ox] += (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
        }
      }
    }
  SetMetafileDrawing(was_metafile);
  out.px.resize(sum.size());
  for (size_t i = 0; i < sum.size(); ++i) out.px[i] = static_cast<uint8_t>(sum[i] / (shrink * shrink));
  if (!png.empty()) {
    qv::ImageCanvas image(out.w, out.h);
    for (int y = 0; y < out.h; ++y)
      for (int x = 0; x < out.w; ++x) {
        const unsigned g = out.at(x, y);
        image.SetPixel(x, y, RGB(g, g, g));
      }
    qv::write_png(image, png);
  }
  return out;
}

bool read_png_gray(const std::string& path, Gray& out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_GRAY;
  out.w = static_cast<int>(img.width), out.h = static_cast<int>(img.height);
  out.px.resize(PNG_IMAGE_SIZE(img));
  png_color background{255, 255, 255};
  // Transparent parts are laid on white, so they do not count as ink. A row stride of 0 packs the
  // rows tightly, as Gray::at expects.
  const bool ok = png_image_finish_read(&img, &background, out.px.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

Ink ink_of(const Gray& g) {
  Ink ink;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      if (g.at(x, y) >= 128) continue;
      // The first dark pixel replaces the zeros of the empty box, which would otherwise hold left
      // and top at 0.
      if (ink.empty) ink = {false, x, y, x, y, 0};
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      ++ink.count;
    }
  return ink;
}

namespace {

// Places outside the picture are passed over, since an aligned pixel may land beyond b's edges.
bool ink_near(const Gray& b, int x, int y) {
  for (int v = -1; v <= 1; ++v)
    for (int u = -1; u <= 1; ++u) {
      const int bx = x + u, by = y + v;
      if (bx >= 0 && by >= 0 && bx < b.w && by < b.h && b.at(bx, by) < 128) return true;
    }
  return false;
}

}  // namespace

// Each Ink must come from ink_of on its own picture: ia bounds the scan, and its count is the
// divisor. Extra ink in b does not lower the result; a call with the pictures swapped shows it.
double ink_match(const Gray& a, const Ink& ia, const Gray& b, const Ink& ib, int shift) {
  if (ia.empty || ib.empty) return ia.empty && ib.empty ? 1.0 : 0.0;
  std::vector<std::pair<int, int>> pixels;
  for (int y = ia.top; y <= ia.bottom; ++y)
    for (int x = ia.left; x <= ia.right; ++x)
      if (a.at(x, y) < 128) pixels.push_back({x, y});
  const int dx = ib.left - ia.left, dy = ib.top - ia.top;
  int best = 0;
  // A shift of 1 tries nine placements, and 0 only the aligned corners.
  for (int sy = -shift; sy <= shift; ++sy)
    for (int sx = -shift; sx <= shift; ++sx) {
      int n = 0;
      for (const auto& [x, y] : pixels) n += ink_near(b, x + dx + sx, y + dy + sy);
      best = std::max(best, n);
    }
  return double(best) / ia.count;
}

int run_command(const std::string& command, std::string* output) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf;
  std::string out;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  if (output) *output = out;
  // A shell ended by a signal gives -1, the same as a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<int> run_commands(const std::vector<std::string>& commands, std::vector<std::string>* outputs) {
  std::vector<int> status(commands.size(), -1);
  std::vector<std::string> out(commands.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index to one thread, so the threads write separate elements
    // and need no lock.
    for (size_t i; (i = next++) < commands.size();) status[i] = run_command(commands[i], &out[i]);
  };
  const size_t n = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), commands.size());
  std::vector<std::thread> threads;
  // The calling thread is a worker too, so the count starts at 1: 8 processors and 3 commands
  // start two threads.
  for (size_t t = 1; t < n; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  if (outputs) *outputs = std::move(out);
  return status;
}

bool have_program(const std::string& name) {
  return run_command("command -v " + name + " >/dev/null", nullptr) == 0;
}

bool need_program(const std::string& name) {
  if (have_program(name)) return true;
  // ADD_FAILURE does not leave the test, so the caller must still stop on false.
  if (std::getenv("CI")) ADD_FAILURE() << name << " is missing (tools/install-deps.sh installs it)";
  return false;
}

std::string write_fontmap(const std::string& dir) {
  const std::string path = (fs::path(dir) / "Fontmap").string();
  std::ofstream out(path);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(qv::bundled_font_dir()))
    if (e.path().extension() == ".ttf") files.push_back(e.path().string());
  // Directory order is unspecified; sorting keeps the map the same from run to run.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    const auto records = ReadFaceNames(f, 0);
    const int best = BestNameRecord(records);
    if (best >= 0 && !records[best].postscript.empty()) out << "/" << records[best].postscript << " (" << f << ") ;\n";
  }
  return path;
}

bool unplaced(const ceq* n) {
  // The loop follows siblings and the recursion goes down into children, so a null run gives
  // false.
  for (; n; n = n->next) {
    const ceq* p = n->parent;
    if (n->kind == kNodeVariable && (!p || p->kind != kNodeTemplate)) return true;
    if (n->kind == kNodeWidesymbol && (!p || p->kind != kNodeTemplate || p->id != kTemplateWide)) return true;
    if (n->kind == kNodeTemplate && !ctempl_base::has_layout(n->id)) return true;
    if (unplaced(n->child)) return true;
  }
  return false;
}

bool nudged(const ceq* n) {
  for (; n; n = n->next)
    if (!n->nudge.is_zero() || nudged(n->child)) return true;
  return false;
}

}  // namespace et
