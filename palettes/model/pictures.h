// The palettes' pictures, drawn by the program with its own fonts: each
// cell of a group's item grid shows what its item inserts into an empty
// equation (empty slots outlined, no caret), fitted and centred in the
// cell's square; each group button shows one item of its group. Items that
// open a dialog or draw nothing take a label or a sample from the table in
// resources/palettes/pictures.txt. Pictures are drawn at the zoom in use,
// never stretched, and hold ARGB pixels (alpha 0 where nothing is drawn).
#pragma once

#include "palettes/model/tables.h"
#include "platform/region.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qv {

// Pixels 0xAARRGGBB, not premultiplied, row by row.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  ArgbImage() = default;
  ArgbImage(int w, int h) : width(w > 0 ? w : 0), height(h > 0 ? h : 0), pixels(size_t(width) * size_t(height), 0) {}
  uint32_t at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[size_t(y) * size_t(width) + size_t(x)];
  }
  uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool operator==(const ArgbImage&) const = default;
};

// An image from 0x00RRGGBB pixels in which one colour (magenta for every
// palette picture) stands for "nothing".
ArgbImage KeyedImage(int width, int height, const std::vector<uint32_t>& rgb, uint32_t key = kPaletteKeyColor);
// Writes an image as an 8-bit RGBA PNG; false with a reason on failure.
bool WriteArgbPng(const ArgbImage& image, const std::string& path, std::string* error = nullptr);

// A picture drawn whole or in part, with a zoom. Its pixels are those of
// the zoom in use: `source` draws it again when the zoom changes (each zoom
// once; the results are kept for the run).
class CTransparentBitmap {
 public:
  using Source = std::function<ArgbImage(int zoom)>;
  CTransparentBitmap() = default;
  CTransparentBitmap(int base_w, int base_h, Source source)
      : base_w_(base_w), base_h_(base_h), source_(std::move(source)) {}
  // A fixed picture (its own pixels at 100 %; other zooms scale it by
  // nearest neighbour).
  explicit CTransparentBitmap(ArgbImage image);

  int GetWidth() const { return base_w_; }
  int GetHeight() const { return base_h_; }
  void SetZoom(int percent) { zoom_ = percent; }
  int zoom() const { return zoom_; }
  // The pixels at the zoom in use (drawn on first use).
  const ArgbImage& image();
  // Whether the pixels of the zoom in use are already made.
  bool ready() const { return cache_.count(zoom_) != 0; }
  // The part (sx, sy, w, h) of the 100 % picture, w and h clamped to its
  // size, as it lands at the zoom: a rectangle of the zoomed pixels of
  // size trunc(f w) x trunc(f h).
  Rect ZoomedPart(int sx, int sy, int w, int h) const;
  size_t memory_bytes() const;

 private:
  int base_w_ = 0, base_h_ = 0;
  int zoom_ = 100;
  Source source_;
  std::map<int, ArgbImage> cache_;
};

// ---- the picture table

struct PictureRule {
  enum Mode { Insert, On, Label, As } mode = Insert;
  std::string text;           // On: characters typed first; Label: the label (code page text)
  PaletteItemRef as;          // As: draw that item instead
};
struct PictureTable {
  // (kind, group, item) -> rule; item -1 stands for every item of the group.
  std::map<std::tuple<int, int, int>, PictureRule> rules;
  // (kind, group) -> the item a button shows.
  std::map<std::pair<int, int>, int> buttons;
  const PictureRule* rule(int kind, int group, int item) const;
  int button_item(int kind, int group) const;
};
// Reads the table's text; unknown or malformed lines are skipped.
PictureTable ParsePictureTable(const std::string& text);
// The program's table from resources/palettes/pictures.txt (read once).
const PictureTable& picture_table();

// ---- drawing

// The square a cell's picture is fitted into, in picture pixels at a
// zoom: (trunc(f (30 col + 3)), trunc(f (30 row + 3))), trunc(25 f) wide.
Rect CellPictureSquare(int columns, int item, int zoom);
// Whether the engine lists an item (its cell gets a picture).
bool IsListedItem(int kind, int group, int item);
// One item drawn into a size x size square (alpha 0 where nothing is);
// an empty image when the item inserts nothing and has no rule.
ArgbImage RenderItemPicture(int kind, int group, int item, int size, const PictureTable& table);
// The item grid of a group at a zoom: trunc(w f) x trunc(h f).
ArgbImage RenderGridPicture(int kind, int group, int zoom, const PictureTable& table = picture_table());
// The button of a group at a zoom: trunc(32 f) square, its item fitted
// into trunc(28 f) at (trunc(2 f), trunc(2 f)).
ArgbImage RenderButtonPicture(int kind, int group, int zoom, const PictureTable& table = picture_table());

// The 36 button and 36 grid pictures of both palettes as transparent
// bitmaps that draw themselves at their zoom on first use.
struct PalettePictures {
  std::vector<std::unique_ptr<CTransparentBitmap>> buttons;  // by group
  std::vector<std::unique_ptr<CTransparentBitmap>> grids;
};
PalettePictures MakePalettePictures(int kind);

}  // namespace qv
