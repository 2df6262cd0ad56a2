#include "platform/fontlibrary.h"

#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "platform/resourcedir.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace qv {
namespace {

// Faces that stand in for a face found nowhere, by the family bits of the
// font description (roman, swiss, modern); each is mapped by the bundled
// "fonts.conf".
const char* fallback_face(int pitch_and_family) {
  switch (pitch_and_family & 0xF0) {
    case 0x20: return "Arial";
    case 0x30: return "Courier New";
    default: return "Times New Roman";
  }
}
const char* const kAliasFaces[] = {"Times New Roman", "Arial", "Courier New"};

// Synthetic styles: emboldening by 1/24 em in each direction, slant of
// about 12 degrees.
constexpr int kBoldDivisor = 24;
constexpr FT_Fixed kObliqueShear = 0x0366A;

// Fonts measured at one size that the cache keeps at most.
constexpr size_t kMaxSizedFonts = 4096;

int round_half_up(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Where the program keeps its font cache: the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache); empty when neither is known.
std::string font_cache_dir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/quillvane/fontconfig";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.cache/quillvane/fontconfig";
  return std::string();
}

// A path as XML character data.
std::string xml_text(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Family names compare as fontconfig compares them: ASCII case and blanks
// don't count.
bool same_family(const std::string& a, const std::string& b) {
  std::string x, y;
  for (char c : lower_ascii(a))
    if (c != ' ') x += c;
  for (char c : lower_ascii(b))
    if (c != ' ') y += c;
  return x == y;
}

bool less_no_case(const std::string& a, const std::string& b) {
  std::string la = lower_ascii(a), lb = lower_ascii(b);
  return la != lb ? la < lb : a < b;
}

struct Face {
  FT_Face ft = nullptr;
  std::string file, family;
  int index = 0;
  bool found = false, synth_bold = false, synth_italic = false;
  int upem = 1000;
  int win_ascent = 0, win_descent = 0;
  int hhea_ascent = 0, hhea_descent = 0, line_gap = 0;
  int avg_width = 0;
  int bbox_width = 0;
};

// A face at one size: scale from font units to pixels and its text metrics.
// A kept glyph mask, owning its surface.
struct KeptMask {
  GlyphMask mask;
  KeptMask() = default;
  KeptMask(const KeptMask&) = delete;
  KeptMask& operator=(const KeptMask&) = delete;
  ~KeptMask() {
    if (mask.surface) cairo_surface_destroy(mask.surface);
  }
};

// Glyph masks larger than this are not kept (the outline is filled where it
// is drawn), and the masks of all sizes together stay under a budget: over
// it, they are made afresh.
constexpr long kMaxMaskPixels = 512 * 512;
constexpr long kMaskBudgetBytes = 32L << 20;

struct SizedFont {
  Face* face = nullptr;
  double sx = 0, sy = 0;  // pixels per font unit
  TextMetrics tm;
  std::unordered_map<unsigned, GlyphMetrics> glyphs;
  std::unordered_map<unsigned, bool> failed;
  // By code and smoothing (code * 2 + smooth); null: too large to keep.
  std::unordered_map<uint64_t, std::unique_ptr<KeptMask>> masks;
};

struct FontKey {
  std::string face;
  bool bold, italic;
  int height, width, family;
  bool operator==(const FontKey&) const = default;
};
struct FontKeyHash {
  size_t operator()(const FontKey& k) const {
    size_t h = std::hash<std::string>()(k.face);
    for (int v : {int(k.bold), int(k.italic), k.height, k.width, k.family}) h = h * 1000003u ^ size_t(unsigned(v));
    return h;
  }
};

FontKey key_of(const LogFont& f) {
  return {f.face, f.weight >= 600, f.italic, f.height, f.width, f.pitch_and_family & 0xF0};
}

// The Unicode character of a code: one byte of the code page, or a lead
// byte and trail byte.
unsigned code_to_unicode(unsigned code) {
  if (is_unicode_char_code(code)) return unicode_of_char_code(static_cast<int32_t>(code));
  // A code above 255 is a double-byte character only when its high byte
  // leads one; otherwise its low byte counts.
  if (code > 0xFF && !is_lead_byte(static_cast<unsigned char>((code >> 8) & 0xFF))) code &= 0xFF;
  if (code <= 0xFF && active_code_page() == 1252) return Cp1252ToUnicode(code);
  std::string bytes;
  if (code > 0xFF) bytes.push_back(char((code >> 8) & 0xFF));
  bytes.push_back(char(code & 0xFF));
  std::u16string u = narrow_to_utf16(bytes);
  if (u.empty()) return 0;
  if (u.size() >= 2 && u[0] >= 0xD800 && u[0] < 0xDC00)
    return 0x10000 + ((unsigned(u[0]) - 0xD800) << 10) + (unsigned(u[1]) - 0xDC00);
  return u[0] == 0xFFFD ? 0 : u[0];
}

std::string pattern_string(FcPattern* p, const char* object, int i = 0) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, i, &s) != FcResultMatch || !s) return {};
  return reinterpret_cast<const char*>(s);
}

}  // namespace

struct FontLibrary::Impl {
  FT_Library ft = nullptr;
  FcConfig* bundled = nullptr;
  FcConfig* system = nullptr;
  std::map<std::string, std::unique_ptr<Face>> faces;  // by file and index
  std::unordered_map<FontKey, std::unique_ptr<SizedFont>, FontKeyHash> sized;
  SizedFont* last = nullptr;
  LogFont last_font;
  std::set<std::string> reported;
  // Faces found for a family and style, whatever size they were asked at: a
  // match against the system's fonts costs as much as measuring a few
  // hundred glyphs, and the start alone asks for a face at a dozen sizes.
  // Missing faces are not kept: each miss is reported and falls back anew.
  std::map<std::string, Face*> found_faces;
  int matches = 0;
  long mask_bytes = 0;  // of the kept glyph masks
  // The glyph names of font files, by file and face index: what each name
  // stands for (code_point_of_glyph).
  std::map<std::string, std::unordered_map<std::string, unsigned>> glyph_names;

  ~Impl() {
    sized.clear();
    for (auto& [k, f] : faces)
      if (f->ft) FT_Done_Face(f->ft);
    if (ft) FT_Done_FreeType(ft);
    if (bundled) FcConfigDestroy(bundled);
    if (system) FcConfigDestroy(system);
  }

  // Matches a family in one configuration. `aliases_count`: whether a family
  // the configuration substituted for the face counts as the face itself.
  FcPattern* match(FcConfig* cfg, const std::string& family_utf8, bool bold, bool italic, bool aliases_count,
                   bool& found) {
    found = false;
    ++matches;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_utf8.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    std::vector<std::string> wanted{family_utf8};
    if (aliases_count)
      for (int i = 1;; ++i) {
        std::string f = pattern_string(pat, FC_FAMILY, i);
        if (f.empty()) break;
        wanted.push_back(f);
      }
    FcResult res;
    FcPattern* m = FcFontMatch(cfg, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return nullptr;
    for (int i = 0; !found; ++i) {
      std::string f = pattern_string(m, FC_FAMILY, i);
      if (f.empty()) break;
      for (const std::string& w : wanted)
        if (same_family(f, w)) found = true;
    }
    return m;
  }

  Face* open(FcPattern* m, bool bold, bool italic, bool found) {
    std::string file = pattern_string(m, FC_FILE);
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
    std::string family = pattern_string(m, FC_FAMILY);
    FcPatternDestroy(m);
    if (file.empty()) return nullptr;
    const bool synth_bold = bold && weight < FC_WEIGHT_DEMIBOLD;
    const bool synth_italic = italic && slant == FC_SLANT_ROMAN;
    std::string key = file + '\n' + std::to_string(index) + (synth_bold ? "b" : "") + (synth_italic ? "i" : "") +
                      (found ? "f" : "");
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.get();
    auto face = std::make_unique<Face>();
    if (FT_New_Face(ft, file.c_str(), index, &face->ft) != 0 || !FT_IS_SCALABLE(face->ft)) {
      if (face->ft) FT_Done_Face(face->ft);
      return nullptr;
    }
    face->file = file, face->family = family, face->found = found, face->index = index;
    face->synth_bold = synth_bold, face->synth_italic = synth_italic;
    FT_Face f = face->ft;
    face->upem = f->units_per_EM ? f->units_per_EM : 1000;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    face->hhea_ascent = hhea ? hhea->Ascender : f->ascender;
    face->hhea_descent = hhea ? hhea->Descender : f->descender;
    face->line_gap = hhea ? hhea->Line_Gap : 0;
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
      face->win_ascent = os2->usWinAscent, face->win_descent = os2->usWinDescent;
    } else {
      face->win_ascent = face->hhea_ascent, face->win_descent = -face->hhea_descent;
    }
    face->avg_width = (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : face->upem / 2;
    face->bbox_width = int(f->bbox.xMax - f->bbox.xMin);
    Face* raw = face.get();
    faces[key] = std::move(face);
    return raw;
  }

  Face* resolve(const LogFont& lf, bool report) {
    const bool bold = lf.weight >= 600, italic = lf.italic;
    const std::string face_utf8 = narrow_to_utf8(lf.face);
    bool found = false;
    if (!lf.face.empty()) {
      const std::string style_key = face_utf8 + (bold ? "\nb" : "\n") + (italic ? "i" : "");
      if (auto it = found_faces.find(style_key); it != found_faces.end()) return it->second;
      auto keep = [&](Face* f) {
        if (f) found_faces.emplace(style_key, f);
        return f;
      };
      if (FcPattern* m = match(bundled, face_utf8, bold, italic, true, found); m) {
        if (found) return keep(open(m, bold, italic, true));
        FcPatternDestroy(m);
      }
      if (system) {
        if (FcPattern* m = match(system, face_utf8, bold, italic, false, found); m) {
          if (found) return keep(open(m, bold, italic, true));
          FcPatternDestroy(m);
        }
      }
      if (report && app_settings().check_missing_font == 1 && reported.insert(lf.face).second) {
        std::string& list = app_settings().missing_fonts;
        bool listed = false;
        for (size_t pos = 0; pos <= list.size();) {
          size_t end = list.find(", ", pos);
          if (end == std::string::npos) end = list.size();
          if (list.compare(pos, end - pos, lf.face) == 0) listed = true;
          pos = end + 2;
        }
        if (!listed) list += (list.empty() ? "" : ", ") + lf.face;
      }
    }
    bool dummy;
    FcPattern* m = match(bundled, fallback_face(lf.pitch_and_family), bold, italic, true, dummy);
    return m ? open(m, bold, italic, false) : nullptr;
  }

  SizedFont* sized_font(const LogFont& lf) {
    if (last && lf == last_font) return last;
    FontKey key = key_of(lf);
    auto it = sized.find(key);
    if (it == sized.end()) {
      // Many sizes and faces over a long run: start afresh rather than grow
      // without bound.
      if (sized.size() >= kMaxSizedFonts) sized.clear(), mask_bytes = 0;
      auto sf = std::make_unique<SizedFont>();
      sf->face = resolve(lf, true);
      if (sf->face && !compute_metrics(lf, *sf)) sf->face = nullptr;
      it = sized.emplace(std::move(key), std::move(sf)).first;
    }
    last = it->second.get();
    last_font = lf;
    return last;
  }

  static bool compute_metrics(const LogFont& lf, SizedFont& sf) {
    const Face& f = *sf.face;
    const double cell = double(f.win_ascent) + f.win_descent;
    long h = lf.height;
    if (h == 0) h = -12;
    if (std::labs(h) > 32767 || std::abs(lf.width) > 32767 || (h > 0 && cell <= 0)) return false;
    sf.sy = h < 0 ? double(-h) / f.upem : double(h) / cell;
    sf.sx = lf.width ? std::abs(lf.width) / double(f.avg_width) : sf.sy;
    TextMetrics& tm = sf.tm;
    tm.ascent = round_half_up(f.win_ascent * sf.sy);
    tm.descent = round_half_up(f.win_descent * sf.sy);
    tm.height = tm.ascent + tm.descent;
    tm.internal_leading = tm.height - round_half_up(f.upem * sf.sy);
    const int gap = f.line_gap - ((f.win_ascent + f.win_descent) - (f.hhea_ascent - f.hhea_descent));
    tm.external_leading = std::max(0, round_half_up(gap * sf.sy));
    tm.ave_char_width = round_half_up(f.avg_width * sf.sx);
    tm.max_char_width = round_half_up(f.bbox_width * sf.sx);
    if (f.synth_bold) {
      const int extra = round_half_up(f.upem / kBoldDivisor * sf.sx);
      tm.ave_char_width += extra, tm.max_char_width += extra;
    }
    return true;
  }

  // Loads a glyph's outline in font units with the synthetic styles applied;
  // returns the advance in font units, or -1 on failure.
  long load(const SizedFont& sf, unsigned code) {
    FT_Face f = sf.face->ft;
    const unsigned u = code_to_unicode(code);
    const FT_UInt gid = u ? FT_Get_Char_Index(f, u) : 0;
    if (FT_Load_Glyph(f, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return -1;
    FT_GlyphSlot slot = f->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return -1;
    long adv = slot->metrics.horiAdvance;
    if (sf.face->synth_bold && slot->outline.n_points > 0) {
      const FT_Pos s = sf.face->upem / kBoldDivisor;
      FT_Outline_EmboldenXY(&slot->outline, s, s);
      adv += s;
    }
    if (sf.face->synth_italic && slot->outline.n_points > 0) {
      FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    return adv;
  }

  bool glyph_metrics(SizedFont& sf, unsigned code, GlyphMetrics& out) {
    auto it = sf.glyphs.find(code);
    if (it != sf.glyphs.end()) {
      out = it->second;
      return true;
    }
    if (sf.failed.count(code)) return false;
    const long adv = load(sf, code);
    if (adv < 0) {
      sf.failed[code] = true;
      return false;
    }
    GlyphMetrics gm;
    gm.cell_inc_x = round_half_up(adv * sf.sx);
    const FT_Outline& o = sf.face->ft->glyph->outline;
    FT_BBox bb{};
    if (o.n_points > 0) FT_Outline_Get_BBox(const_cast<FT_Outline*>(&o), &bb);
    if (o.n_points == 0 || (bb.xMin == bb.xMax && bb.yMin == bb.yMax)) {
      gm.black_box_x = gm.black_box_y = 1;
      gm.origin_x = gm.origin_y = 0;
    } else {
      const int left = int(std::floor(bb.xMin * sf.sx)), right = int(std::ceil(bb.xMax * sf.sx));
      const int bottom = int(std::floor(bb.yMin * sf.sy)), top = int(std::ceil(bb.yMax * sf.sy));
      gm.black_box_x = unsigned(std::max(1, right - left));
      gm.black_box_y = unsigned(std::max(1, top - bottom));
      gm.origin_x = left, gm.origin_y = top;
    }
    sf.glyphs.emplace(code, gm);
    out = gm;
    return true;
  }
};

namespace {

struct Decomposer {
  GlyphPath* out;
  double sx, sy;
  double cx = 0, cy = 0;  // current point, font units
  bool open = false;
  void push(GlyphPath::Op::Kind k, double x, double y) {
    GlyphPath::Op op;
    op.kind = k, op.x = x * sx, op.y = y * sy;
    out->ops.push_back(op);
  }
};

int decomp_move(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  if (d->open) d->out->ops.push_back({GlyphPath::Op::Close});
  d->push(GlyphPath::Op::Move, to->x, to->y);
  d->cx = to->x, d->cy = to->y, d->open = true;
  return 0;
}
int decomp_line(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->push(GlyphPath::Op::Line, to->x, to->y);
  d->cx = to->x, d->cy = to->y;
  return 0;
}
int decomp_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  GlyphPath::Op op;
  op.kind = GlyphPath::Op::Cubic;
  op.x1 = c1->x * d->sx, op.y1 = c1->y * d->sy, op.x2 = c2->x * d->sx, op.y2 = c2->y * d->sy;
  op.x = to->x * d->sx, op.y = to->y * d->sy;
  d->out->ops.push_back(op);
  d->cx = to->x, d->cy = to->y;
  return 0;
}
int decomp_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  // Raise the quadratic to a cubic with exact control points.
  GlyphPath::Op op;
  op.kind = GlyphPath::Op::Cubic;
  const double qx = c->x, qy = c->y;
  op.x1 = (d->cx + 2.0 / 3.0 * (qx - d->cx)) * d->sx, op.y1 = (d->cy + 2.0 / 3.0 * (qy - d->cy)) * d->sy;
  op.x2 = (to->x + 2.0 / 3.0 * (qx - to->x)) * d->sx, op.y2 = (to->y + 2.0 / 3.0 * (qy - to->y)) * d->sy;
  op.x = to->x * d->sx, op.y = to->y * d->sy;
  d->out->ops.push_back(op);
  d->cx = to->x, d->cy = to->y;
  return 0;
}

}  // namespace

namespace {

// The thread reading the system's font configuration; joined at the first
// use of that configuration, or at the end of the process.
struct SystemFontsReader {
  std::mutex lock;
  std::thread thread;
  ~SystemFontsReader() { wait(); }
  void wait() {
    std::lock_guard<std::mutex> hold(lock);
    if (thread.joinable()) thread.join();
  }
};
SystemFontsReader g_system_fonts_reader;

}  // namespace

void start_reading_system_fonts() {
  std::lock_guard<std::mutex> hold(g_system_fonts_reader.lock);
  if (g_system_fonts_reader.thread.joinable()) return;
  // The process's configuration is made once, by whichever thread asks
  // first; read here, a later request only takes a reference to it.
  g_system_fonts_reader.thread = std::thread([] {
    if (FcConfig* config = FcConfigReference(nullptr)) FcConfigDestroy(config);
  });
}

FontLibrary::FontLibrary(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontLibrary::~FontLibrary() = default;

std::unique_ptr<FontLibrary> FontLibrary::create(const std::string& font_dir, FontSources sources,
                                                 std::string* error) {
  auto impl = std::make_unique<Impl>();
  auto fail = [&](const std::string& msg) -> std::unique_ptr<FontLibrary> {
    if (error) *error = msg;
    return nullptr;
  };
  if (FT_Init_FreeType(&impl->ft) != 0) return fail("FreeType cannot start");
  impl->bundled = FcConfigCreate();
  const std::string conf = font_dir + "/fonts.conf";
  FcConfigParseAndLoad(impl->bundled, reinterpret_cast<const FcChar8*>(conf.c_str()), FcFalse);
  // The folder is read in one step through a font cache in the user's
  // cache folder: a start then reads one cache file instead of opening
  // every font. Where that folder cannot be written, fontconfig reads the
  // fonts themselves, as without a cache.
  const std::string cache = font_cache_dir();
  if (!cache.empty()) {
    const std::string xml = "<?xml version=\"1.0\"?><fontconfig><cachedir>" + xml_text(cache) + "</cachedir></fontconfig>";
    FcConfigParseAndLoadFromMemory(impl->bundled, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse);
  }
  FcConfigAppFontAddDir(impl->bundled, reinterpret_cast<const FcChar8*>(font_dir.c_str()));
  FcFontSet* set = FcConfigGetFonts(impl->bundled, FcSetApplication);
  if (!set || set->nfont == 0) return fail("no fonts in " + font_dir);
  if (sources == FontSources::BundledAndSystem) {
    // The process's own configuration (the one the toolkit uses) learns the
    // bundled fonts and their aliases too, so that it can show them; the
    // library asks it for faces the bundled fonts don't have.
    // Read by the thread started for it, if any: two readers at once would
    // each read it whole.
    g_system_fonts_reader.wait();
    impl->system = FcConfigReference(nullptr);
    if (impl->system) {
      FcConfigParseAndLoad(impl->system, reinterpret_cast<const FcChar8*>(conf.c_str()), FcFalse);
      FcConfigAppFontAddDir(impl->system, reinterpret_cast<const FcChar8*>(font_dir.c_str()));
    }
  }
  return std::unique_ptr<FontLibrary>(new FontLibrary(std::move(impl)));
}

bool FontLibrary::text_metrics(const LogFont& font, TextMetrics& out) {
  SizedFont* sf = impl_->sized_font(font);
  if (!sf->face) return false;
  out = sf->tm;
  return true;
}

bool FontLibrary::glyph_metrics(const LogFont& font, unsigned code, GlyphMetrics& out) {
  SizedFont* sf = impl_->sized_font(font);
  return sf->face && impl_->glyph_metrics(*sf, code, out);
}

bool FontLibrary::glyph_outline(const LogFont& font, unsigned code, GlyphPath& out) {
  out.ops.clear();
  SizedFont* sf = impl_->sized_font(font);
  if (!sf->face || impl_->load(*sf, code) < 0) return false;
  FT_Outline_Funcs funcs{decomp_move, decomp_line, decomp_conic, decomp_cubic, 0, 0};
  Decomposer d{&out, sf->sx, sf->sy};
  FT_Outline& o = sf->face->ft->glyph->outline;
  if (o.n_points > 0 && FT_Outline_Decompose(&o, &funcs, &d) != 0) return false;
  if (d.open) out.ops.push_back({GlyphPath::Op::Close});
  return true;
}

bool GlyphPath::bounds(double& x0, double& y0, double& x1, double& y1) const {
  x0 = y0 = HUGE_VAL, x1 = y1 = -HUGE_VAL;
  for (const Op& op : ops) {
    if (op.kind == Op::Close) continue;
    x0 = std::min(x0, op.x), x1 = std::max(x1, op.x), y0 = std::min(y0, op.y), y1 = std::max(y1, op.y);
    if (op.kind == Op::Cubic) {
      x0 = std::min({x0, op.x1, op.x2}), x1 = std::max({x1, op.x1, op.x2});
      y0 = std::min({y0, op.y1, op.y2}), y1 = std::max({y1, op.y1, op.y2});
    }
  }
  return x0 <= x1 && y0 <= y1;
}

void GlyphPath::append_to(cairo_t* cr, double pen, double baseline) const {
  for (const Op& op : ops) {
    switch (op.kind) {
      case Op::Move: cairo_move_to(cr, pen + op.x, baseline - op.y); break;
      case Op::Line: cairo_line_to(cr, pen + op.x, baseline - op.y); break;
      case Op::Cubic:
        cairo_curve_to(cr, pen + op.x1, baseline - op.y1, pen + op.x2, baseline - op.y2, pen + op.x, baseline - op.y);
        break;
      case Op::Close: cairo_close_path(cr); break;
    }
  }
}

const GlyphMask* FontLibrary::glyph_mask(const LogFont& font, unsigned code, bool smooth) {
  SizedFont* sf = impl_->sized_font(font);
  if (!sf->face) return nullptr;
  const uint64_t key = uint64_t(code) * 2 + (smooth ? 1 : 0);
  if (auto it = sf->masks.find(key); it != sf->masks.end()) return it->second ? &it->second->mask : nullptr;
  GlyphPath path;
  auto kept = std::make_unique<KeptMask>();
  // A glyph that cannot be loaded draws nothing, as its outline would.
  if (!glyph_outline(font, code, path)) return &sf->masks.emplace(key, std::move(kept)).first->second->mask;
  // The outline's box, a pixel wider on every side for the smoothing.
  double x0, y0, x1, y1;
  if (path.bounds(x0, y0, x1, y1)) {
    const double left = std::floor(x0) - 1, top = std::floor(-y1) - 1;
    const double width = std::ceil(x1) + 1 - left, height = std::ceil(-y0) + 1 - top;
    if (!(width * height <= kMaxMaskPixels)) {
      sf->masks.emplace(key, nullptr);
      return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, int(width), int(height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return nullptr;
    }
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The pen at (-left, -top) of the mask: a whole-pixel shift of where the
    // outline is drawn, which leaves the coverage of every pixel as it is.
    path.append_to(cr, -left, -top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    kept->mask = {s, int(left), int(top)};
    const long bytes = long(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s);
    if (impl_->mask_bytes + bytes > kMaskBudgetBytes) {
      for (auto& [k, other] : impl_->sized) other->masks.clear();
      impl_->mask_bytes = 0;
    }
    impl_->mask_bytes += bytes;
  }
  return &sf->masks.emplace(key, std::move(kept)).first->second->mask;
}

unsigned unicode_of_code(unsigned code) { return code_to_unicode(code); }

bool FontLibrary::has_glyph(const LogFont& font, unsigned code) {
  SizedFont* sf = impl_->sized_font(font);
  if (!sf->face) return false;
  const unsigned u = code_to_unicode(code);
  return u && FT_Get_Char_Index(sf->face->ft, u) != 0;
}

namespace {

std::string agl_name(unsigned u) { return qv::format(u <= 0xFFFF ? "uni%04X" : "u%05X", u); }

}  // namespace

std::string FontLibrary::glyph_name(const LogFont& font, unsigned code) {
  SizedFont* sf = impl_->sized_font(font);
  if (!sf->face) return {};
  const unsigned u = code_to_unicode(code);
  const FT_UInt gid = u ? FT_Get_Char_Index(sf->face->ft, u) : 0;
  if (gid == 0) return {};
  char name[128] = {};
  if (FT_HAS_GLYPH_NAMES(sf->face->ft) && FT_Get_Glyph_Name(sf->face->ft, gid, name, sizeof name) == 0 && name[0])
    return name;
  return agl_name(u);
}

unsigned FontLibrary::code_point_of_glyph(const std::string& file, int index, const std::string& name) {
  const std::string key = file + '\n' + std::to_string(index);
  auto it = impl_->glyph_names.find(key);
  if (it == impl_->glyph_names.end()) {
    std::unordered_map<std::string, unsigned> names;
    FT_Face f = nullptr;
    if (FT_New_Face(impl_->ft, file.c_str(), index, &f) == 0) {
      // Each glyph by the first character that maps to it, under its own
      // name and the one a face without names gives it.
      const bool named = FT_HAS_GLYPH_NAMES(f);
      FT_UInt gid = 0;
      for (FT_ULong c = FT_Get_First_Char(f, &gid); gid != 0; c = FT_Get_Next_Char(f, c, &gid)) {
        char buf[128] = {};
        if (named && FT_Get_Glyph_Name(f, gid, buf, sizeof buf) == 0 && buf[0]) names.emplace(buf, unsigned(c));
        names.emplace(agl_name(unsigned(c)), unsigned(c));
      }
      FT_Done_Face(f);
    }
    it = impl_->glyph_names.emplace(key, std::move(names)).first;
  }
  auto at = it->second.find(name);
  return at == it->second.end() ? 0 : at->second;
}

FontLibrary::Resolution FontLibrary::resolve(const LogFont& font) {
  Resolution r;
  Face* f = impl_->resolve(font, false);
  if (!f) return r;
  r.found = f->found, r.family = f->family, r.file = f->file, r.index = f->index;
  r.synthetic_bold = f->synth_bold, r.synthetic_italic = f->synth_italic;
  return r;
}

std::vector<FontLibrary::FontFile> FontLibrary::font_files() {
  std::vector<FontFile> out;
  std::set<std::pair<std::string, int>> seen;
  for (FcConfig* cfg : {impl_->bundled, impl_->system}) {
    if (!cfg) continue;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FONTFORMAT, nullptr);
    FcFontSet* fs = FcFontList(cfg, pat, os);
    for (int i = 0; fs && i < fs->nfont; ++i) {
      FontFile f;
      f.file = pattern_string(fs->fonts[i], FC_FILE);
      FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &f.index);
      f.postscript = pattern_string(fs->fonts[i], FC_POSTSCRIPT_NAME);
      f.truetype = pattern_string(fs->fonts[i], FC_FONTFORMAT) == "TrueType";
      if (f.file.empty() || !seen.insert({f.file, f.index}).second) continue;
      out.push_back(std::move(f));
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const FontFile& a, const FontFile& b) { return std::tie(a.file, a.index) < std::tie(b.file, b.index); });
  return out;
}

namespace {
// fontconfig's format names are FreeType's (FT_Get_Font_Format).
FontLibrary::Kind kind_of_format(const std::string& format, bool outline) {
  if (format == "TrueType" || format == "CFF") return FontLibrary::Kind::TrueType;
  return outline ? FontLibrary::Kind::Scalable : FontLibrary::Kind::Bitmap;
}

FontLibrary::Kind kind_of_pattern(FcPattern* p) {
  FcBool outline = FcFalse;
  FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
  return kind_of_format(pattern_string(p, FC_FONTFORMAT), outline == FcTrue);
}
}  // namespace

std::vector<std::string> FontLibrary::families() { return families_and_kinds(nullptr); }

std::map<std::string, FontLibrary::Kind> FontLibrary::family_kinds() {
  std::map<std::string, Kind> kinds;
  families_and_kinds(&kinds);
  return kinds;
}

std::vector<std::string> FontLibrary::families_and_kinds(std::map<std::string, Kind>* kinds) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  // A family with faces of several formats takes the better kind:
  // TrueType before Scalable before Bitmap.
  auto note = [kinds](const std::string& name, Kind k) {
    if (!kinds) return;
    auto [it, added] = kinds->emplace(name, k);
    if (!added && static_cast<int>(k) < static_cast<int>(it->second)) it->second = k;
  };
  for (FcConfig* cfg : {impl_->bundled, impl_->system}) {
    if (!cfg) continue;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = kinds ? FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_OUTLINE, nullptr)
                            : FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fs = FcFontList(cfg, pat, os);
    for (int i = 0; fs && i < fs->nfont; ++i) {
      std::string fam = pattern_string(fs->fonts[i], FC_FAMILY);
      if (fam.empty() || fam[0] == '@') continue;
      std::string narrow = utf8_to_narrow(fam);
      if (narrow_to_utf8(narrow) != fam) continue;  // not expressible in the code page
      note(narrow, kind_of_pattern(fs->fonts[i]));
      if (seen.insert(narrow).second) out.push_back(narrow);
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  for (const char* alias : kAliasFaces) {
    bool found = false;
    FcPattern* m = impl_->match(impl_->bundled, alias, false, false, true, found);
    if (found && seen.insert(alias).second) {
      out.push_back(alias);
      // An alias face is what its file is.
      if (m) note(alias, kind_of_pattern(m));
    }
    if (m) FcPatternDestroy(m);
  }
  std::sort(out.begin(), out.end(), less_no_case);
  return out;
}

bool FontLibrary::lists_family(const std::string& name) {
  // The listing's own tests: a name it takes from fontconfig must come back
  // from the code page as it was.
  if (name.empty() || name[0] == '@') return false;
  const std::string fam = narrow_to_utf8(name);
  if (utf8_to_narrow(fam) != name) return false;
  for (FcConfig* cfg : {impl_->bundled, impl_->system}) {
    if (!cfg) continue;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fs = FcFontList(cfg, pat, os);
    // fontconfig matches a family without regard to case and blanks; the
    // listing names each font by its first family name, byte for byte.
    bool found = false;
    for (int i = 0; fs && i < fs->nfont && !found; ++i) found = pattern_string(fs->fonts[i], FC_FAMILY) == fam;
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    if (found) return true;
  }
  return false;
}

int FontLibrary::matches_made() const { return impl_->matches; }

void FontLibrary::clear_cache() {
  impl_->sized.clear();
  impl_->last = nullptr;
  impl_->mask_bytes = 0;
}

std::string bundled_font_dir() { return qv::resource_dir() + "/fonts"; }

namespace {
std::unique_ptr<FontLibrary> g_program;
}

bool install_program_fonts(FontSources sources, const std::string& font_dir) {
  std::string err;
  auto lib = FontLibrary::create(font_dir.empty() ? bundled_font_dir() : font_dir, sources, &err);
  if (!lib) return false;
  if (g_program && &font_measurer() == g_program.get()) set_font_measurer(nullptr);
  g_program = std::move(lib);
  set_font_measurer(g_program.get());
  return true;
}

void uninstall_program_fonts() {
  if (g_program && &font_measurer() == g_program.get()) set_font_measurer(nullptr);
  g_program.reset();
}

FontLibrary* program_fonts() { return g_program.get(); }

}  // namespace qv

namespace {
std::vector<std::string> g_installed;
std::map<std::string, qv::FontLibrary::Kind> g_kinds;
std::unordered_set<std::string> g_found;
bool g_listed = false;

// The listing reads every font's description: it is made when it is first
// asked for (the start asks for none before its first drawing).
void list_once() {
  if (!g_listed) LoadInstalledFontFamilies();
}
}  // namespace

bool LoadInstalledFontFamilies() {
  qv::FontLibrary* lib = qv::program_fonts();
  if (!lib) return false;
  g_kinds.clear();
  g_installed = lib->families_and_kinds(&g_kinds);
  g_found.clear();
  g_listed = true;
  return true;
}

bool InstalledFontsListed() { return g_listed; }

bool IsFontAvailable(const char* face) {
  if (!face) return false;
  return IsFontAvailable(std::string(face));
}

bool IsFontAvailable(const std::string& face) {
  if (g_found.count(face)) return true;
  // A family found by its name needs no listing of every installed font
  // (a new document asks for its styles' fonts before its first drawing).
  if (qv::FontLibrary* lib = qv::program_fonts(); !g_listed && lib && lib->lists_family(face)) {
    g_found.insert(face);
    return true;
  }
  list_once();
  if (std::find(g_installed.begin(), g_installed.end(), face) == g_installed.end()) return false;
  g_found.insert(face);
  return true;
}

const std::vector<std::string>& InstalledFontFamilies() {
  list_once();
  return g_installed;
}
const std::map<std::string, qv::FontLibrary::Kind>& InstalledFontKinds() {
  list_once();
  return g_kinds;
}
