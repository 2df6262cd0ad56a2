// The picture formats of "qvtool export": the metafile (EMF records, also
// under the name wmf) and the raster images BMP, JPEG, GIF and PNG, each
// with the equation hidden inside, written by the document's exports.
#include "exportfmt.h"

#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/impexp.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <cstdio>

namespace {

int done(bool ok) { return ok ? 0 : 1; }

int write_wmf(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions&) {
  return done(doc.ExportMetafile(out));
}
int write_bmp(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions&) {
  return done(doc.ExportBmp(out));
}
int write_jpeg(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions&) {
  return done(doc.ExportJpeg(out));
}
int write_gif(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions&) {
  return done(doc.ExportGif(out));
}
int write_png(CQuillvaneDoc& doc, const std::string& out, const qvtool::ExportOptions& opts) {
  if (opts.has("white-background")) {
    ImpExpOptionValues values = qv::impexp_options().GetOptionValues();
    values.PNGWhiteBackground = 1;
    qv::impexp_options().SetOptionValues(values);
  }
  if (opts.has("png-res")) {
    long long dpi = 0;
    if (!qv::parse_int_strict(opts.get("png-res").c_str(), dpi) || dpi < 0 || dpi > 100000) {
      std::fprintf(stderr, "qvtool export: --png-res takes dots per inch\n");
      return 2;
    }
    qv::profile().write_int(qv::kAppSection, "PNGRes", static_cast<int>(dpi));
  }
  return done(doc.ExportPng(out));
}

}  // namespace

QVTOOL_EXPORT_FORMAT({"wmf", write_wmf, {}});
QVTOOL_EXPORT_FORMAT({"emf", write_wmf, {}});
QVTOOL_EXPORT_FORMAT({"bmp", write_bmp, {}});
QVTOOL_EXPORT_FORMAT({"jpeg", write_jpeg, {}});
QVTOOL_EXPORT_FORMAT({"gif", write_gif, {}});
QVTOOL_EXPORT_FORMAT({"png", write_png,
                      {{"white-background", false, "keep the white background (no transparency)"},
                       {"png-res", true, "DPI  resolution written into the PNG (36-1200; default 72)"}}});
