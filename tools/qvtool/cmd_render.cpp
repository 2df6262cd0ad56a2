// qvtool render IN.qvf OUT.png [--rate PERCENT] [--guides]: reads an
// equation, lays it out at the view rate (400 per cent unless given) in
// the program's bundled fonts and draws it without caret into a PNG image
// that holds the equation with its bounding margins (OUT "-": standard
// output, where it is no terminal). Guides of invisible elements (spaces,
// struts, alignment points, empty slots) are drawn only with --guides.
#include "qvtool.h"

#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/draw.h"
#include "layout/elements.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/numfmt.h"
#include "platform/pngwrite.h"
#include "platform/limits.h"
#include "platform/qvflimits.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: qvtool render IN.qvf OUT.png [--rate PERCENT] [--guides]   (OUT.png - : standard output)\n";

// The largest picture side drawn, in pixels, and the most pixels (64
// megapixels, 256 MB of pixel buffer), as for the document's pictures.
constexpr int kMaxSide = 20000;
constexpr int64_t kMaxPixels = int64_t(64) << 20;

int run_render(const std::vector<std::string>& all) {
  std::vector<std::string> args;
  int rate = 400;
  bool guides = false;
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string& a = all[i];
    if (a == "--guides") {
      guides = true;
    } else if (a == "--rate") {
      if (int rc = qvtool::take_rate("render", all, i, qvtool::kMinViewRate, qvtool::kMaxViewRate, rate)) return rc;
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!qvtool::binary_output_allowed("render", args[1], "a PNG picture")) return 2;
  std::string text;
  if (!qvtool::read_file(args[0], text)) return 1;
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) {
    std::fprintf(stderr, "qvtool render: the bundled fonts cannot be loaded\n");
    return 1;
  }

  // The document's settings come from the file, not from the user's defaults.
  qv::set_style_sets_folder_hook([] { return std::string(); });
  ceqn_editor_state doc;
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(text.data(), text.size());
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (!root && reader.error_code == kQvErrTooLarge) {
    std::fprintf(stderr, "qvtool render: %s holds more than %lld nodes; larger equations are not read\n",
                 qvtool::shown(args[0]).c_str(), static_cast<long long>(qv::max_qvf_nodes()));
    return 1;
  }
  if (!root) {
    const std::string deep =
        reader.error_too_deep ? ": nesting deeper than " + std::to_string(qv::kMaxNestingDepth)
        : reader.error_reason.empty() ? std::string() : ": " + reader.error_reason;
    std::fprintf(stderr, "qvtool render: %s is not readable QVF text (error %u at byte %zu%s)\n",
                 qvtool::shown(args[0]).c_str(), reader.error_code, reader.error_offset, deep.c_str());
    return 1;
  }
  // What the read left out or showed otherwise.
  for (const std::string& w : reader.warnings)
    std::fprintf(stderr, "qvtool render: %s: %s\n", qvtool::shown(args[0]).c_str(), w.c_str());
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  doc.view_rate = rate;
  doc.guide = guides ? 1 : 0;
  doc.relayout_full(root);

  myrect box, ext;
  doc.get_equation_bounds(&box, &ext);
  const myrect r(std::min(box.left, ext.left), std::min(box.top, ext.top), std::max(box.right, ext.right),
                 std::max(box.bottom, ext.bottom));
  auto margin = [&](int index) {
    return std::max(0, static_cast<int>(doc.length_to_view(doc.get_spacing(index), doc.full_size_points())));
  };
  const int left = margin(57), right = margin(58), top = margin(59), bottom = margin(60);
  const int64_t width = int64_t(r.right) - r.left + left + right, height = int64_t(r.bottom) - r.top + top + bottom;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    std::fprintf(stderr, "qvtool render: a picture of %lld x %lld pixels is not drawn\n", (long long)width,
                 (long long)height);
    return 1;
  }
  qv::ImageCanvas image(static_cast<int>(width), static_cast<int>(height));
  const myrect all_of_it(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
  image.FillRect(qv::draw::to_rect(all_of_it), qv::StockBrush(qv::WHITE_BRUSH));
  image.SetBkMode(qv::TRANSPARENT);
  ceqn_draw drawer;
  drawer.editor = &doc;
  // The root's box goes where its bounds put it inside the margins.
  myrect origin = all_of_it;
  origin.offset(left - r.left - root->box.left, top - r.top - root->box.top);
  drawer.draw_to_dc(&image, origin);
  std::vector<uint8_t> png;
  std::string error;
  if (!qv::encode_png(image, {}, png, &error)) {
    std::fprintf(stderr, "qvtool render: %s\n", error.c_str());
    return 1;
  }
  return qvtool::write_file(args[1], std::string_view(reinterpret_cast<const char*>(png.data()), png.size())) ? 0 : 1;
}

}  // namespace

QVTOOL_COMMAND("render",
               "render IN.qvf OUT.png [--rate PERCENT] [--guides]   draw an equation into a PNG image (OUT.png -: "
               "standard output)",
               run_render);
