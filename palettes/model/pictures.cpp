/*
 * Draws the pictures of the palette buttons and item grids by setting each item as a small
 * equation in an editor, or as a text label, at the size wanted. Rules parsed from a text file
 * decide which way an item is drawn. MakePalettePictures hands out bitmaps that draw nothing until
 * asked: image() has the current zoom drawn by RenderButtonPicture or RenderGridPicture and keeps
 * the result. Those two let a CellRenderer draw each square over white and over black, to recover
 * its transparency, and copy it into place.
 */
#include "palettes/model/pictures.h"

#include "editor/editor.h"
#include "editor/palette_ops.h"
#include "layout/draw.h"
#include "palettes/model/geometry.h"
#include "platform/codepage.h"
#include "platform/imagecanvas.h"
#include "platform/resourcedir.h"
#include "platform/safefile.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace qv {

namespace {

// The view rate a cell's equation is first laid out at, for a 25-pixel
// square: symbols come out about as tall as the square; larger templates
// are laid out again smaller until they fit.
constexpr int kPictureRate = 120;
constexpr int kSquareSize = 25;
constexpr int kSquareInset = 3;
constexpr int kButtonItemSize = 28;
constexpr int kButtonItemInset = 2;
constexpr int kMinRate = 10;
constexpr int kFitTries = 8;
constexpr double kLabelHeight = 0.42;  // of the square, per line

uint32_t argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

// Alpha and colour of a drawing made twice, over white and over black: a
// pixel that shows the background fully is transparent, ink is opaque, and
// smoothed edges keep their coverage.
ArgbImage from_two_backgrounds(const ImageCanvas& white, const ImageCanvas& black) {
  ArgbImage out(white.width(), white.height());
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const COLORREF w = white.GetPixel(x, y), b = black.GetPixel(x, y);
      const int wr = GetRValue(w), wg = GetGValue(w), wb = GetBValue(w);
      const int br = GetRValue(b), bg = GetGValue(b), bb = GetBValue(b);
      // White minus black is the share of background that shows, averaged over the channels. Red
      // 200 at half cover gives about (227, 127, 127) and (100, 0, 0): diff 127, alpha 128.
      const int diff = ((wr - br) + (wg - bg) + (wb - bb)) / 3;
      const int a = std::clamp(255 - diff, 0, 255);
      if (a == 0) continue;
      // Over black a colour arrives already multiplied by its alpha, so that is divided out again:
      // 100 * 255 / 128 = 199. The skip above keeps a from being 0 here.
      auto un = [a](int c) { return std::clamp(c * 255 / a, 0, 255); };
      out.at(x, y) = argb(a, un(br), un(bg), un(bb));
    }
  return out;
}

// Copies without blending and clips at the edges of dst. Pixels of value 0 are skipped, so a
// transparent part of src leaves what dst holds.
void blit(ArgbImage& dst, const ArgbImage& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      const int dx = x0 + x, dy = y0 + y;
      if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
      if (const uint32_t p = src.at(x, y)) dst.at(dx, dy) = p;
    }
}

// Draws `paint` over white and over black into a size x size square.
template <typename Paint>
ArgbImage draw_square(int size, Paint paint) {
  // paint runs once per canvas and must draw the same both times, as a difference between the two
  // is read as transparency. If a canvas cannot be made, the result is an empty image.
  ImageCanvas white(size, size), black(size, size);
  if (!white.ok() || !black.ok()) return {};
  white.FillRect({0, 0, size, size}, StockBrush(WHITE_BRUSH));
  black.FillRect({0, 0, size, size}, StockBrush(BLACK_BRUSH));
  for (ImageCanvas* c : {&white, &black}) {
    c->SetBkMode(TRANSPARENT);
    paint(*c);
  }
  return from_two_backgrounds(white, black);
}

int text_width(const Canvas& c, const std::string& text) {
  int w = 0;
  for (unsigned code : SplitTextCodes(text)) {
    GlyphMetrics gm;
    if (c.GetGlyphMetrics(code, gm)) w += gm.cell_inc_x;
  }
  return w;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char ch : text) {
    if (ch == '|') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  lines.push_back(cur);
  return lines;
}

// A short label, one or two lines, centred in the square.
ArgbImage render_label(const std::string& text, int size) {
  const std::vector<std::string> lines = split_lines(text);
  return draw_square(size, [&](ImageCanvas& c) {
    LogFont font;
    font.face = "Arial";
    int h = std::max(4, static_cast<int>(size * kLabelHeight));
    // Smaller until the widest line fits.
    for (;; --h) {
      // Each height is selected before measuring, because text_width uses the canvas's current
      // font. The search ends at 4 even if a line is still too wide; that line is then cut at both
      // sides.
      font.height = -h;
      c.SelectFont(font);
      int widest = 0;
      for (const auto& l : lines) widest = std::max(widest, text_width(c, l));
      if (widest <= size || h <= 4) break;
    }
    TextMetrics tm;
    c.GetTextMetrics(tm);
    const int line_h = std::max(1, tm.height);
    const int total = line_h * static_cast<int>(lines.size());
    int y = (size - total) / 2;
    c.SetTextColor(RGB(0, 0, 0));
    for (const auto& l : lines) {
      c.TextOut((size - text_width(c, l)) / 2, y, l);
      y += line_h;
    }
  });
}

// One editor for all the cells of a picture: each cell starts from an
// empty equation.
class CellRenderer {
 public:
  explicit CellRenderer(const PictureTable& table) : table_(table) {
    ed_.dialogs = nullptr;  // a dialog item answers Cancel
  }

  // Gives one item as a size x size square, or an empty image when it has none. Label and alias
  // rules come before the check for listed items, so a rule can give a picture to an item the
  // palette does not list.
  ArgbImage item(int kind, int group, int item, int size, int depth = 0) {
    if (size <= 0) return {};
    const PictureRule* rule = table_.rule(kind, group, item);
    if (rule && rule->mode == PictureRule::Label) return render_label(rule->text, size);
    // One alias is followed and no more: at depth 1 an As rule is passed over and the item is set
    // as itself, so two items that name each other do not loop.
    if (rule && rule->mode == PictureRule::As && depth == 0)
      return this->item(rule->as.kind, rule->as.group, rule->as.item, size, depth + 1);
    if (!IsListedItem(kind, group, item)) return {};
    // The order matters: clear what the last cell left, type the rule's text, then insert, so that
    // the insertion meets the typed text.
    ed_.reset_equation();
    ed_.view_rate = kPictureRate;
    if (rule && rule->mode == PictureRule::On)
      for (unsigned char ch : rule->text) ed_.type_char(ch);
    const bool ok = kind == kTemplatePaletteKind ? ed_.insert_template(group, item) : ed_.insert_symbol(group, item);
    if (!ok || !ed_.root) return {};
    return draw_equation(size);
  }

 private:
  // Sizes found at the previous rate are invalidated first, so that relayout measures anew.
  // Returning false for a box without area also keeps draw_equation from dividing by zero.
  bool lay_out(int rate, int& w, int& h) {
    ed_.view_rate = rate;
    ed_.invalidate_upward(ed_.root);
    ed_.relayout(ed_.root);
    w = ed_.root->box.right;
    h = ed_.root->box.bottom;
    return w > 0 && h > 0;
  }

  ArgbImage draw_equation(int size) {
    // Laid out at a rate for the square's size, then smaller until it fits
    // (the fonts are laid out again at each rate, never scaled).
    int rate = std::max(kMinRate, kPictureRate * size / kSquareSize);
    int w = 0, h = 0;
    if (!lay_out(rate, w, h)) return {};
    for (int i = 0; i < kFitTries && (w > size || h > size) && rate > kMinRate; ++i) {
      // The tighter side sets the factor: size 25 with a box of 40 x 30 gives 0.625, so rate 120
      // becomes 75. Taking at least 1 off makes each try smaller even when the factor is close to
      // 1.
      const double s = std::min(static_cast<double>(size) / w, static_cast<double>(size) / h);
      const int next = std::max(kMinRate, std::min(rate - 1, static_cast<int>(rate * s)));
      rate = next;
      if (!lay_out(rate, w, h)) return {};
    }
    // After the last try, or at the lowest rate, the box may still be larger than the square; its
    // offset is then 0 and the right or bottom is cut off. A box of 19 x 25 in 25 goes to (3, 0).
    const int ox = (size - std::min(w, size)) / 2, oy = (size - std::min(h, size)) / 2;
    ed_.show_empty_slots = 1;
    ed_.show_controls = 0;
    ed_.guide = 1;
    return draw_square(size, [&](ImageCanvas& c) {
      c.SetWindowOrg(-ox, -oy);
      ceqn_draw drawer;
      drawer.editor = &ed_;
      drawer.draw_tree_at_origin(&c, ed_.root);
    });
  }

  const PictureTable& table_;
  ceqn_editor ed_;
};

// A carriage return counts as blank because the rule file is read in binary mode, where a CRLF
// line end leaves it on the line.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Takes a whole decimal number, sign allowed, up to a million either way; text after it fails. An
// overflowing number fails too, as strtol then returns a limit of long. v is set on success alone.
bool parse_int(const std::string& s, int& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (*end || n < -1000000 || n > 1000000) return false;
  v = static_cast<int>(n);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

ArgbImage KeyedImage(int width, int height, const std::vector<uint32_t>& rgb, uint32_t key) {
  // The top byte of both the pixels and the key is ignored. When rgb is shorter than the picture,
  // the remaining pixels keep their initial value.
  ArgbImage out(width, height);
  const size_t n = std::min(out.pixels.size(), rgb.size());
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = rgb[i] & 0x00FFFFFFu;
    out.pixels[i] = c == (key & 0x00FFFFFFu) ? 0 : (0xFF000000u | c);
  }
  return out;
}

bool WriteArgbPng(const ArgbImage& image, const std::string& path, std::string* error) {
  auto fail = [&](const char* m) {
    if (error) *error = m;
    return false;
  };
  if (image.width <= 0 || image.height <= 0) return fail("empty picture");
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(size_t(image.width) * size_t(image.height) * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t p = image.pixels[i];
    rgba[i * 4] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  // Encoded in memory, then saved as every file of the program is (no link
  // another user planted is followed, no pipe waited on).
  png_alloc_size_t size = 0;
  // With no buffer the call just reports the size needed, and the second call fills a buffer of
  // that size. The message lives in png, so it is copied before the free.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
    const std::string m = png.message;
    png_image_free(&png);
    return fail(m.empty() ? "cannot encode the PNG picture" : m.c_str());
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
    const std::string m = png.message;
    png_image_free(&png);
    return fail(m.empty() ? "cannot encode the PNG picture" : m.c_str());
  }
  bytes.resize(size);
  std::string why;
  if (!write_file_replacing(path, bytes, why)) return fail(why.c_str());
  return true;
}

CTransparentBitmap::CTransparentBitmap(ArgbImage image) : base_w_(image.width), base_h_(image.height) {
  auto shared = std::make_shared<ArgbImage>(std::move(image));
  source_ = [shared](int zoom) {
    const ArgbImage& src = *shared;
    const double f = zoom_factor(zoom);
    // Each target pixel takes the source pixel at its position divided by f, without smoothing: at
    // 200 % x = 5 reads 2, at 50 % it reads 10. At zoom 0 the image is empty, so nothing is
    // divided by zero.
    ArgbImage out(zoom_trunc(src.width * f), zoom_trunc(src.height * f));
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) out.at(x, y) = src.at(zoom_trunc(x / f), zoom_trunc(y / f));
    return out;
  };
}

const ArgbImage& CTransparentBitmap::image() {
  auto it = cache_.find(zoom_);
  if (it == cache_.end()) it = cache_.emplace(zoom_, source_ ? source_(zoom_) : ArgbImage()).first;
  return it->second;
}

// The size is limited to the base size and zoomed apart from the origin, so a part keeps its size
// wherever it stands: at 150 %, sx 1 and w 3 give 1 to 5, where zooming the right edge 4 would
// give 6.
Rect CTransparentBitmap::ZoomedPart(int sx, int sy, int w, int h) const {
  w = std::min(w, base_w_);
  h = std::min(h, base_h_);
  const double f = zoom_factor(zoom_);
  const int x = zoom_trunc(sx * f), y = zoom_trunc(sy * f);
  return {x, y, x + zoom_trunc(f * w), y + zoom_trunc(f * h)};
}

size_t CTransparentBitmap::memory_bytes() const {
  size_t n = 0;
  for (const auto& [zoom, img] : cache_) n += img.pixels.size() * sizeof(uint32_t);
  return n;
}

// ---------------------------------------------------------------------------

const PictureRule* PictureTable::rule(int kind, int group, int item) const {
  // A rule for the item itself wins over the one for its whole group, kept under item -1.
  auto it = rules.find({kind, group, item});
  if (it == rules.end()) it = rules.find({kind, group, -1});
  return it == rules.end() ? nullptr : &it->second;
}

int PictureTable::button_item(int kind, int group) const {
  auto it = buttons.find({kind, group});
  if (it != buttons.end()) return it->second;
  const auto v = palette_variants(kind == kTemplatePaletteKind, group);
  return v.empty() ? 0 : static_cast<int>(v.front());
}

// Reads one rule per line and skips, without a message, lines it cannot use or whose group does
// not exist. A later line replaces an earlier one for the same item.
PictureTable ParsePictureTable(const std::string& text) {
  PictureTable t;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::string word;
    std::vector<std::string> words;
    while (ls >> word) words.push_back(word);
    if (words.empty()) continue;
    int kind = 0, group = 0;
    if (words[0] == "button") {
      int item = 0;
      if (words.size() == 4 && parse_int(words[1], kind) && parse_int(words[2], group) && parse_int(words[3], item) &&
          palette_group(kind, group))
        t.buttons[{kind, group}] = item;
      continue;
    }
    if (words.size() < 4 || !parse_int(words[0], kind) || !parse_int(words[1], group) || !palette_group(kind, group))
      continue;
    // Items: "*", "n" or "a-b".
    int first = -1, last = -1;
    const std::string& items = words[2];
    if (items != "*") {
      // The search starts at 1 so that a leading minus is part of the number: "-1" is a single
      // item and means the same as "*", while "3-7" splits into 3 and 7.
      const size_t dash = items.find('-', 1);
      if (dash == std::string::npos) {
        if (!parse_int(items, first)) continue;
        last = first;
      } else if (!parse_int(items.substr(0, dash), first) || !parse_int(items.substr(dash + 1), last) ||
                 last < first || last - first > 1000) {
        continue;
      }
    }
    PictureRule r;
    const std::string& mode = words[3];
    // The rest of the line after the mode, as written.
    const size_t at = line.find(mode, line.find(items) + items.size());
    // Cut from the line and not joined from words, so blanks inside a label survive.
    const std::string arg = trim(line.substr(at + mode.size()));
    if (mode == "on" && !arg.empty()) {
      r.mode = PictureRule::On;
      r.text = utf8_to_narrow(arg, 1252);
    } else if (mode == "label" && !arg.empty()) {
      r.mode = PictureRule::Label;
      r.text = utf8_to_narrow(arg, 1252);
    } else if (mode == "as" && words.size() == 7) {
      r.mode = PictureRule::As;
      if (!parse_int(words[4], r.as.kind) || !parse_int(words[5], r.as.group) || !parse_int(words[6], r.as.item))
        continue;
    } else {
      continue;
    }
    // For "*" this runs once with -1, the key rule() falls back to.
    for (int i = first; i <= last; ++i) t.rules[{kind, group, i}] = r;
  }
  return t;
}

const PictureTable& picture_table() {
  // Read on first use and kept, so later changes to the file are not seen. If the file cannot be
  // opened the table is empty, and items are drawn without rules.
  static const PictureTable table = [] {
    std::ifstream in(qv::resource_dir() + "/palettes/pictures.txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return ParsePictureTable(s.str());
  }();
  return table;
}

Rect CellPictureSquare(int columns, int item, int zoom) {
  if (columns <= 0 || item < 0) return {};
  const double f = zoom_factor(zoom);
  const int col = item % columns, row = item / columns;
  // Multiplied before the cut, so rounding does not add up over the columns. With 4 columns, item
  // 5 at 100 % covers (33, 33) to (58, 58); at 150 % x is 49 and the side 37.
  const int x = zoom_trunc(f * (kGridCell * col + kSquareInset)), y = zoom_trunc(f * (kGridCell * row + kSquareInset));
  const int s = zoom_trunc(f * kSquareSize);
  return {x, y, x + s, y + s};
}

bool IsListedItem(int kind, int group, int item) {
  // A negative item must be refused before the cast below turns it into a large positive number.
  if (!palette_group(kind, group) || item < 0) return false;
  return palette_lists(kind == kTemplatePaletteKind, group, static_cast<uint32_t>(item));
}

ArgbImage RenderItemPicture(int kind, int group, int item, int size, const PictureTable& table) {
  CellRenderer r(table);
  return r.item(kind, group, item, size);
}

ArgbImage RenderGridPicture(int kind, int group, int zoom, const PictureTable& table) {
  const PaletteGroup* g = palette_group(kind, group);
  if (!g) return {};
  const double f = zoom_factor(zoom);
  ArgbImage out(zoom_trunc(g->grid_w * f), zoom_trunc(g->grid_h * f));
  CellRenderer r(table);
  for (int item = 0; item < g->cells(); ++item) {
    const Rect sq = CellPictureSquare(g->columns(), item, zoom);
    blit(out, r.item(kind, group, item, sq.width()), sq.left, sq.top);
  }
  return out;
}

ArgbImage RenderButtonPicture(int kind, int group, int zoom, const PictureTable& table) {
  if (!palette_group(kind, group)) return {};
  const double f = zoom_factor(zoom);
  const int side = zoom_trunc(kButtonSize * f);
  ArgbImage out(side, side);
  CellRenderer r(table);
  // At 100 % a 28-pixel square with 2 around it fills the 32-pixel button; at 150 % it is 42 with
  // 3 in 48.
  const int inset = zoom_trunc(kButtonItemInset * f);
  blit(out, r.item(kind, group, table.button_item(kind, group), zoom_trunc(kButtonItemSize * f)), inset, inset);
  return out;
}

PalettePictures MakePalettePictures(int kind) {
  PalettePictures p;
  for (int g = 0; g < kPaletteGroups; ++g) {
    const PaletteGroup* pg = palette_group(kind, g);
    // Stopping at the first missing group keeps the index in both vectors equal to the group
    // number.
    if (!pg) break;
    p.buttons.push_back(std::make_unique<CTransparentBitmap>(
        kButtonSize, kButtonSize, [kind, g](int zoom) { return RenderButtonPicture(kind, g, zoom); }));
    p.grids.push_back(std::make_unique<CTransparentBitmap>(
        pg->grid_w, pg->grid_h, [kind, g](int zoom) { return RenderGridPicture(kind, g, zoom); }));
  }
  return p;
}

}  // namespace qv
