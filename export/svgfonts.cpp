// Glyph embedding and the read-back of an SVG's embedded equation.
//
// The font definitions are made from the bundled TrueType faces on first
// use: unscaled outlines brought to 1000 units per em (y up, as SVG fonts
// have it), each glyph carrying as its "unicode" the character the text
// writer emits for its code, so that a viewer finds it and the embedding
// can pick exactly the drawn glyphs.
#include "export/svg.h"

#include "platform/codepage.h"
#include "platform/impexp.h"
#include "platform/fontlibrary.h"
#include "platform/numfmt.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct FontRow {
  const char* key;
  int id;
};

// Every font key the writer may record with the id of its definition.
const FontRow kFontRows[] = {
    {"ZIv Fermat", 2552}, {"ZIv Fermat-bold", 2551}, {"ZIv Fraktur", 2554}, {"ZIv Fraktur-bold", 2553},
    {"ZIv Pascal", 2580}, {"ZIv Pascal-bold", 2579}, {"QVArrow", 2626}, {"QVArrow-bold", 2501},
    {"QVArrow-bold-italic", 2502}, {"QVArrow-italic", 2503}, {"QVBinary", 2630}, {"QVBinary-bold", 2627},
    {"QVBinary-bold-italic", 2628}, {"QVBinary-italic", 2629}, {"QVCenturyNew", 2634},
    {"QVCenturyNew-bold", 2631}, {"QVCenturyNew-bold-italic", 2632}, {"QVCenturyNew-italic", 2633},
    {"QVCenturyOld", 2642}, {"QVCenturyOld-bold", 2639}, {"QVCenturyOld-bold-italic", 2640},
    {"QVCenturyOld-italic", 2641}, {"QVCenturyOldGreek", 2650}, {"QVCenturyOldGreek-bold", 2647},
    {"QVCenturyOldGreek-bold-italic", 2648}, {"QVCenturyOldGreek-italic", 2649}, {"QVEtc", 2666},
    {"QVEtc-bold", 2663}, {"QVEtc-bold-italic", 2664}, {"QVEtc-italic", 2665}, {"QVExtra", 2670},
    {"QVExtra-bold", 2667}, {"QVExtra-bold-italic", 2668}, {"QVExtra-italic", 2669}, {"QVGreek", 2674},
    {"QVGreek-bold", 2671}, {"QVGreek-bold-italic", 2672}, {"QVGreek-italic", 2673}, {"QVNegate", 2678},
    {"QVNegate-bold", 2675}, {"QVNegate-bold-italic", 2676}, {"QVNegate-italic", 2677}, {"QVRelation", 2682},
    {"QVRelation-bold", 2679}, {"QVRelation-bold-italic", 2680}, {"QVRelation-italic", 2681},
    {"QVTextBook", 2686}, {"QVTextBook-bold", 2683}, {"QVTextBook-bold-italic", 2684},
    {"QVTextBook-italic", 2685}, {"QVTimes", 2690}, {"QVTimes-bold", 2687}, {"QVTimes-bold-italic", 2688},
    {"QVTimes-italic", 2689}, {"DEDevavudu", 2692}, {"DEDevavudu-bold", 2691}, {"DEDevavudu2", 2702},
    {"DEDevavudu2-bold", 2701}, {"DEDevavuduA", 2694}, {"DEDevavuduA-bold", 2693}, {"DEDevavuduB", 2696},
    {"DEDevavuduB-bold", 2695}, {"DEDevavuduC", 2698}, {"DEDevavuduC-bold", 2697}, {"DEDevavuduD", 2700},
    {"DEDevavuduD-bold", 2699}, {"DEDevavuduF", 2704}, {"DEDevavuduF-bold", 2703}, {"ZIv Century", 2520},
    {"ZIv Century-bold", 2517}, {"ZIv Century-italic", 2519}, {"ZIv Century-bold-italic", 2518},
    {"ZIv TextBook", 2592}, {"ZIv TextBook-bold", 2589}, {"ZIv TextBook-italic", 2591},
    {"ZIv TextBook-bold-italic", 2590}, {"ZIv Greek", 2560}, {"ZIv Greek-bold", 2557},
    {"ZIv Greek-bold-italic", 2558}, {"ZIv Greek-italic", 2559}, {"ZIv Variable", 2594},
    {"ZIv Variable-bold", 2593}, {"ZIv Variable2", 2706}, {"ZIv Variable2-bold", 2705}, {"ZIv VariableA", 2596},
    {"ZIv VariableA-bold", 2595}, {"ZIv VariableB", 2602}, {"ZIv VariableB-bold", 2601}, {"ZIv VariableC", 2608},
    {"ZIv VariableC-bold", 2607}, {"ZIv VariableD", 2614}, {"ZIv VariableD-bold", 2613}, {"ZIv VariableF", 2712},
    {"ZIv VariableF-bold", 2711}, {"ZIv Arrow", 2504}, {"ZIv Arrow-bold", 2501}, {"ZIv Arrow-bold-italic", 2502},
    {"ZIv Arrow-italic", 2503}, {"ZIv Binary", 2512}, {"ZIv Binary-bold", 2509},
    {"ZIv Binary-bold-italic", 2510}, {"ZIv Binary-italic", 2511}, {"ZIv Etc", 2538}, {"ZIv Etc-bold", 2535},
    {"ZIv Etc-bold-italic", 2536}, {"ZIv Etc-italic", 2537}, {"ZIv Extra", 2546}, {"ZIv Extra-bold", 2543},
    {"ZIv Extra-bold-italic", 2544}, {"ZIv Extra-italic", 2545}, {"ZIv Negate", 2574}, {"ZIv Negate-bold", 2571},
    {"ZIv Negate-bold-italic", 2572}, {"ZIv Negate-italic", 2573}, {"ZIv Relation", 2584},
    {"ZIv Relation-bold", 2581}, {"ZIv Relation-bold-italic", 2582}, {"ZIv Relation-italic", 2583},
};

constexpr int kUnitsPerEm = 1000;
constexpr int kAscent = 850;
constexpr int kDescent = -150;
constexpr unsigned kFirstCode = 32;
constexpr unsigned kLastCode = 255;

// The face and style a definition is made of. Ids shared by two families
// are the second's (the "QVArrow" styles are "ZIv Arrow"'s); the styled
// "QVEtc" definitions are of a family the program does not ship.
struct ResourceFace {
  std::string family;
  int bits = 0;
};

bool resource_face(int id, ResourceFace& out) {
  if (id >= 2501 && id <= 2503) {
    out.family = "ZIv Arrow";
    out.bits = id == 2501 ? 1 : id == 2502 ? 3 : 2;
    return true;
  }
  if (id >= 2663 && id <= 2665) return false;
  for (const FontRow& r : kFontRows) {
    if (r.id != id) continue;
    std::string key = r.key;
    out.bits = 0;
    for (const auto& [suffix, bit] : {std::pair<const char*, int>{"-italic", 2}, {"-bold", 1}}) {
      const size_t n = std::strlen(suffix);
      if (key.size() > n && key.compare(key.size() - n, n, suffix) == 0) {
        key.resize(key.size() - n);
        out.bits |= bit;
      }
    }
    out.family = key;
    return true;
  }
  return false;
}

std::string& font_folder() {
  static std::string folder;
  return folder;
}

std::map<int, std::string>& resource_cache() {
  static std::map<int, std::string> cache;
  return cache;
}

bool file_exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char* style_word(int bits) {
  switch (bits & 3) {
    case 1: return "Bold";
    case 2: return "Italic";
    case 3: return "BoldItalic";
    default: return "Regular";
  }
}

// "1.5" or "12": at most one decimal.
void append_unit(std::string& out, double v) {
  const long tenths = std::lround(v * 10);
  if (tenths % 10 == 0) qv::append_format(out, "%ld", tenths / 10);
  else qv::append_format(out, "%s%ld.%ld", tenths < 0 ? "-" : "", std::labs(tenths) / 10, std::labs(tenths) % 10);
}

struct PathSink {
  std::string d;
  double k = 1;
  void pt(const FT_Vector* v) {
    append_unit(d, v->x * k);
    d += ' ';
    append_unit(d, v->y * k);
  }
  bool open = false;
};

int move_to(const FT_Vector* to, void* user) {
  auto* s = static_cast<PathSink*>(user);
  if (s->open) s->d += "Z";
  s->d += "M";
  s->pt(to);
  s->open = true;
  return 0;
}
int line_to(const FT_Vector* to, void* user) {
  auto* s = static_cast<PathSink*>(user);
  s->d += "L";
  s->pt(to);
  return 0;
}
int conic_to(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* s = static_cast<PathSink*>(user);
  s->d += "Q";
  s->pt(c);
  s->d += ' ';
  s->pt(to);
  return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<PathSink*>(user);
  s->d += "C";
  s->pt(c1);
  s->d += ' ';
  s->pt(c2);
  s->d += ' ';
  s->pt(to);
  return 0;
}

// The outline of a glyph in 1000 units per em and its advance; false when
// it cannot be loaded.
bool glyph_path(FT_Face face, FT_UInt gid, std::string& d, double& advance) {
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
  const double k = double(kUnitsPerEm) / std::max<FT_UShort>(1, face->units_per_EM);
  advance = face->glyph->metrics.horiAdvance * k;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  static const FT_Outline_Funcs kFuncs = {move_to, line_to, conic_to, cubic_to, 0, 0};
  PathSink sink;
  sink.k = k;
  if (FT_Outline_Decompose(&face->glyph->outline, &kFuncs, &sink) != 0) return false;
  if (sink.open) sink.d += "Z";
  d = std::move(sink.d);
  return true;
}

std::string attr_text(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool make_resource(int id, std::string& out) {
  ResourceFace rf;
  if (!resource_face(id, rf)) return false;
  std::string folder = font_folder().empty() ? qv::bundled_font_dir() : font_folder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string base;
  for (char c : rf.family)
    if (c != ' ') base += c;
  // A style the program does not ship is drawn from the plain face.
  std::string file = folder + base + (rf.bits ? std::string("-") + style_word(rf.bits) : "") + ".ttf";
  if (!file_exists(file)) file = folder + base + ".ttf";
  if (!file_exists(file)) return false;
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return false;
  FT_Face face = nullptr;
  bool ok = FT_New_Face(ft, file.c_str(), 0, &face) == 0;
  if (ok) {
    std::string glyphs;
    double missing_adv = kUnitsPerEm / 2.0;
    std::string missing_d;
    glyph_path(face, 0, missing_d, missing_adv);
    std::vector<unsigned> seen;
    for (unsigned code = kFirstCode; code <= kLastCode; ++code) {
      const unsigned u = code < 128 ? code : Cp1252ToUnicode(code);
      if (u == 0 || std::find(seen.begin(), seen.end(), u) != seen.end()) continue;
      const FT_UInt gid = FT_Get_Char_Index(face, u);
      if (gid == 0) continue;
      std::string d;
      double adv = 0;
      if (!glyph_path(face, gid, d, adv)) continue;
      seen.push_back(u);
      char name[64] = {};
      if (!FT_HAS_GLYPH_NAMES(face) || FT_Get_Glyph_Name(face, gid, name, sizeof name) != 0 || !name[0])
        std::snprintf(name, sizeof name, "uni%04X", u);
      qv::append_format(glyphs, "<glyph unicode=\"&#x%X;\" glyph-name=\"%s\" horiz-adv-x=\"", u,
                        attr_text(name).c_str());
      append_unit(glyphs, adv);
      glyphs += "\" d=\"";
      glyphs += d;
      glyphs += "\"/>\n";
    }
    out.clear();
    qv::append_format(out, "<font id=\"%s-%s\" horiz-adv-x=\"", attr_text(base).c_str(), style_word(rf.bits));
    append_unit(out, missing_adv);
    qv::append_format(out,
                      "\">\n<font-face font-family=\"%s\" font-weight=\"%s\" font-style=\"%s\" units-per-em=\"%d\" "
                      "ascent=\"%d\" descent=\"%d\"/>\n<missing-glyph horiz-adv-x=\"",
                      attr_text(rf.family).c_str(), rf.bits & 1 ? "bold" : "normal", rf.bits & 2 ? "italic" : "normal",
                      kUnitsPerEm, kAscent, kDescent);
    append_unit(out, missing_adv);
    out += "\" d=\"" + missing_d + "\"/>\n";
    out += glyphs;
    out += "</font>\n";
    FT_Done_Face(face);
  }
  FT_Done_FreeType(ft);
  return ok;
}

// The character a glyph's "unicode" value stands for: its first character,
// or the number of a "&#x" text that was not read as a reference.
unsigned glyph_unicode(const CMlXMLNode& glyph) {
  const std::string text = glyph.GetAttribute("unicode");
  if (text.size() > 3 && text.compare(0, 3, "&#x") == 0) return static_cast<unsigned>(std::strtoul(text.c_str() + 3, nullptr, 16));
  return glyph.GetAttributeChar("unicode");
}

// The character the text writer emits for a recorded code (0 for none).
unsigned emitted_unicode(uint32_t code) {
  if (code < kFirstCode) return 0;
  if (qv::is_unicode_char_code(code)) return qv::unicode_of_char_code(static_cast<int32_t>(code));
  return code < 128 ? code : Cp1252ToUnicode(code);
}

}  // namespace

int SvgFontResourceId(const std::string& key) {
  for (const FontRow& r : kFontRows)
    if (key == r.key) return r.id;
  return 0;
}

void SetSvgFontFolder(const std::string& folder) {
  font_folder() = folder;
  resource_cache().clear();
}

bool LoadResourceText(int id, std::string& out) {
  auto& cache = resource_cache();
  auto it = cache.find(id);
  if (it == cache.end()) {
    std::string text;
    if (!make_resource(id, text)) text.clear();
    it = cache.emplace(id, std::move(text)).first;
  }
  if (it->second.empty()) return false;
  out = it->second;
  return true;
}

void EmbedUsedGlyphs(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& root) {
  const ImpExpOptionValues options = qv::impexp_options().GetOptionValues();
  if (options.SVGExportEmbedQVFonts != 1 || w.glyph_usage().empty()) return;
  CMlXMLElement defs = xml.CreateElement("defs");
  root.InsertFirstChild(defs);
  for (const csvg_writer::GlyphUsage& usage : w.glyph_usage()) {
    // A key without a definition (a face that is not the program's own, or
    // one it does not ship) is skipped; the later keys still embed.
    const int id = SvgFontResourceId(usage.key);
    std::string text;
    if (id == 0 || !LoadResourceText(id, text)) continue;
    CMlXMLDocument font_doc;
    if (!font_doc.CreateByXML(text)) continue;
    CMlXMLElement font_root = font_doc.GetRootElement();
    CMlXMLNode font = defs.AppendChild(xml.ImportNode(font_root, false));
    std::vector<unsigned> wanted;
    for (uint32_t code : usage.codes)
      if (unsigned u = emitted_unicode(code)) wanted.push_back(u);
    for (CMlXMLNode child = font_root.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
      if (child.GetNodeType() != kMlXmlElementNode) continue;
      if (child.GetNodeName() == "glyph") {
        auto at = std::find(wanted.begin(), wanted.end(), glyph_unicode(child));
        if (at == wanted.end()) continue;
        wanted.erase(at);  // each glyph once
      }
      font.AppendChild(xml.ImportNode(child, true));
    }
  }
}

namespace {

// A byte the parse gives back unchanged in a comment of a UTF-8 text:
// printable ASCII, a tab or a line feed, but no "-", which the writer
// never stores and two of which end a comment for the parse.
bool payload_byte(unsigned char c) { return ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n') && c != '-'; }

// Whether a processing instruction of the prolog leaves the text UTF-8:
// any but an XML declaration that names another encoding.
bool utf8_declaration(std::string_view pi) {
  if (pi.substr(0, 5) != "<?xml" || pi.size() < 6 || !std::strchr(" \t\r\n", pi[5])) return true;
  const size_t key = pi.find("encoding");
  if (key == std::string_view::npos) return true;
  size_t at = key + 8;
  while (at < pi.size() && std::strchr(" \t\r\n=", pi[at])) ++at;
  if (at >= pi.size() || (pi[at] != '"' && pi[at] != '\'')) return false;
  const size_t close = pi.find(pi[at], at + 1);
  if (close == std::string_view::npos) return false;
  std::string name(pi.substr(at + 1, close - at - 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "utf-8" || name == "utf8";
}

}  // namespace

bool ReadSvgLeadingData(std::string_view svg, std::string& payload) {
  payload.clear();
  size_t at = 0;
  auto blanks = [&] {
    while (at < svg.size() && (svg[at] == ' ' || svg[at] == '\t' || svg[at] == '\r' || svg[at] == '\n')) ++at;
  };
  auto starts = [&](std::string_view s) { return svg.substr(at, s.size()) == s; };
  auto past = [&](std::string_view end) {
    const size_t found = svg.find(end, at);
    if (found == std::string_view::npos) return false;
    at = found + end.size();
    return true;
  };
  if (starts("\xEF\xBB\xBF")) at += 3;
  // The prolog: declarations, comments and a document type without an
  // internal subset.
  for (;;) {
    blanks();
    if (starts("<?")) {
      const size_t from = at;
      if (!past("?>")) return false;
      // Bytes in another encoding read as other characters: such a file is
      // left to the parse.
      if (!utf8_declaration(svg.substr(from, at - from))) return false;
    } else if (starts("<!--")) {
      if (!past("-->")) return false;
    } else if (starts("<!DOCTYPE")) {
      const size_t close = svg.find('>', at), subset = svg.find('[', at);
      if (close == std::string_view::npos || subset < close) return false;
      at = close + 1;
    } else {
      break;
    }
  }
  if (!starts("<svg") || at + 4 >= svg.size()) return false;
  at += 4;
  if (!std::strchr(" \t\r\n>", svg[at])) return false;
  // The end of the start tag, quotes respected.
  char quote = 0;
  for (; at < svg.size(); ++at) {
    const char c = svg[at];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (at >= svg.size() || svg[at - 1] == '/') return false;
  ++at;
  blanks();
  constexpr std::string_view kOpen = "<!--QVFDATA";
  if (!starts(kOpen)) return false;
  at += kOpen.size();
  const size_t end = svg.find("-->", at);
  if (end == std::string_view::npos) return false;
  // What the writer stores is printable ASCII, which the parse gives back
  // as it stands. Other bytes it may give otherwise (a line end made LF, a
  // character the code page lacks made "?"), so that the payload is left
  // to the parse: one answer whichever way the file is read.
  for (size_t i = at; i < end; ++i)
    if (!payload_byte(static_cast<unsigned char>(svg[i]))) return false;
  payload.assign(svg.substr(at, end - at));
  return true;
}

namespace {

// Why a parse of an SVG text that holds an equation's comment failed.
std::string SvgParseFailure(const CMlXMLDocument& xml, const CMlXMLLimits& limits) {
  const std::string at = " (at byte " + std::to_string(xml.GetRefusalOffset()) + ")";
  switch (xml.GetRefusal()) {
    case kMlXmlTooLarge:
      return "its XML expands to more than " + std::to_string(limits.max_expanded_bytes >> 20) + " MiB" + at;
    case kMlXmlTooManyNodes: return "its XML holds more than " + std::to_string(limits.max_nodes) + " nodes" + at;
    case kMlXmlTooDeep: return "its XML nests elements deeper than " + std::to_string(limits.max_depth) + " levels" + at;
    case kMlXmlTooManyAttributes:
      return "an element of its XML has more than " + std::to_string(limits.max_attributes) + " attributes" + at;
    case kMlXmlUnsupportedEncoding: return "its XML is in an encoding the program does not read";
    case kMlXmlMalformed: return "its XML is not well-formed" + at;
    default: return "its XML is not well-formed";
  }
}

}  // namespace

bool ReadSvgEmbeddedData(std::string_view svg, std::string& payload, std::string* why) {
  payload.clear();
  constexpr std::string_view kOpening = "<!--QVFDATA";
  const bool holds = svg.find(kOpening) != std::string_view::npos;
  if (why) *why = "The file holds no hidden equation.";
  if (svg.size() > kSvgReadMax) {
    if (why && holds)
      *why = "The file holds a hidden equation but is larger than " + std::to_string(kSvgReadMax >> 20) +
             " MiB, the most that is parsed for one.";
    return false;
  }
  CMlXMLDocument xml;
  CMlXMLLimits limits;
  limits.max_expanded_bytes = kSvgReadMax;
  if (!xml.CreateByXML(std::string(svg), limits)) {
    if (why && holds) *why = "The file holds a hidden equation that cannot be read: " + SvgParseFailure(xml, limits) + ".";
    return false;
  }
  CMlXMLElement root = xml.GetRootElement();
  constexpr std::string_view kTag = "QVFDATA";
  for (CMlXMLNode child = root.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
    if (child.GetNodeType() != kMlXmlCommentNode) continue;
    const std::string value = child.GetNodeValue();
    if (value.compare(0, kTag.size(), kTag) != 0) continue;
    payload = value.substr(kTag.size());
    return true;
  }
  return false;
}
