// qvtool palette-pictures OUTDIR [--zoom PERCENT]: draws the 36 button
// pictures and the 36 item-grid pictures of the two palettes in the
// program's bundled fonts and writes each as an RGBA PNG named
// "template-NN-button.png", "template-NN-grid.png", "symbol-NN-...".
#include "qvtool.h"

#include "palettes/model/pictures.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/numfmt.h"

#include <cstdio>
#include <filesystem>

namespace {

int run_palette_pictures(const std::vector<std::string>& all) {
  std::string dir;
  int zoom = 100;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == "--zoom") {
      double z = 0;
      if (i + 1 >= all.size() || !qv::parse_double_strict(all[i + 1].c_str(), z) || z < 50 || z > 400) {
        std::fprintf(stderr, "qvtool palette-pictures: the zoom is a per cent value from 50 to 400\n");
        return 2;
      }
      zoom = static_cast<int>(z);
      ++i;
    } else if (dir.empty()) {
      dir = all[i];
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fputs("usage: qvtool palette-pictures OUTDIR [--zoom PERCENT]\n", stderr);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) {
    std::fprintf(stderr, "qvtool palette-pictures: the bundled fonts cannot be loaded\n");
    return 1;
  }
  // The bundled fonts are the program's own; no notice about system fonts.
  qv::app_settings().check_missing_font = 0;
  int written = 0;
  for (int kind = 0; kind < qv::kPaletteKinds; ++kind)
    for (int g = 0; g < qv::kPaletteGroups; ++g) {
      char name[64];
      const char* k = kind == qv::kTemplatePaletteKind ? "template" : "symbol";
      for (int grid = 0; grid < 2; ++grid) {
        std::snprintf(name, sizeof name, "%s-%02d-%s.png", k, g, grid ? "grid" : "button");
        const qv::ArgbImage img = grid ? qv::RenderGridPicture(kind, g, zoom) : qv::RenderButtonPicture(kind, g, zoom);
        std::string error;
        const std::string path = (std::filesystem::path(dir) / name).string();
        if (!qv::WriteArgbPng(img, path, &error)) {
          std::fprintf(stderr, "qvtool palette-pictures: %s: %s\n", qvtool::shown(path).c_str(), error.c_str());
          return 1;
        }
        ++written;
      }
    }
  std::printf("%d pictures written to %s\n", written, qvtool::shown(dir).c_str());
  return 0;
}

}  // namespace

QVTOOL_COMMAND("palette-pictures", "palette-pictures OUTDIR [--zoom PERCENT]", run_palette_pictures);
