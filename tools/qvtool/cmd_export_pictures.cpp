// The switches of the picture formats of "qvtool export" (the file types
// table writes them: the metafile, also under the name emf, and the raster
// images BMP, JPEG, GIF and PNG, each with the equation hidden inside).
#include "exportfmt.h"

#include "platform/appsettings.h"
#include "platform/impexp.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <cstdio>

namespace {

// The resolutions a PNG records (its pHYs chunk); a value outside them
// would record none.
constexpr long long kMinPngDpi = 36, kMaxPngDpi = 1200;

int prepare_png(const qvtool::ExportOptions& opts) {
  if (opts.has("white-background")) {
    ImpExpOptionValues values = qv::impexp_options().GetOptionValues();
    values.PNGWhiteBackground = 1;
    qv::impexp_options().SetOptionValues(values);
  }
  if (opts.has("png-res")) {
    long long dpi = 0;
    if (!qv::parse_int_strict(opts.get("png-res").c_str(), dpi) || dpi < kMinPngDpi || dpi > kMaxPngDpi) {
      std::fprintf(stderr, "qvtool export: --png-res takes dots per inch from %lld to %lld\n", kMinPngDpi, kMaxPngDpi);
      return 2;
    }
    qv::profile().write_int(qv::kAppSection, "PNGRes", static_cast<int>(dpi));
  }
  return 0;
}

}  // namespace

QVTOOL_EXPORT_FORMAT({.name = "emf", .row = "wmf"});
QVTOOL_EXPORT_FORMAT({.name = "png",
                      .flags = {{"white-background", false, "keep the white background (no transparency)"},
                                {"png-res", true, "DPI  resolution written into the PNG (36-1200; default 72)"}},
                      .prepare = prepare_png});
