/*
 * Answers which PostScript font name an export should write for a face and its style bits. A
 * request goes first to a catalogue built from the font files' own name tables, then to the font
 * library's resolver, and if both fail a name is composed from the face itself. All of it shares
 * one static state: the catalogue is scanned on first need and its answers are cached until
 * ResetPostScriptCatalogue, while the lists of used and composed names can be cleared on their own
 * between writes.
 */
#include "export/psnames.h"

#include "core/styles.h"
#include "platform/codepage.h"
#include "platform/fontlibrary.h"
#include "platform/glyphmeasure.h"
#include "platform/processstate.h"
#include "platform/safefile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>

namespace {

// Only the first faces of a collection and the first records of a name
// table are read: enough for every real font, bounded for hostile ones.
constexpr int kMaxCollectionFaces = 10;
constexpr unsigned kMaxNameRecords = 100;

constexpr unsigned kNameFamily = 1, kNameSubfamily = 2, kNamePostScript = 6;

struct CatalogueFont {
  std::string file;
  int index = 0;
  std::vector<PsNameRecord> records;
  // Index into records, or -1 when no record has a language that LanguageRank accepts. The lookups
  // skip such a font.
  int best = -1;
  int bits = 0;
};

struct ComposedName {
  std::string face, name;
  int bits;
};

// A miss is cached too, with found false, so a failed lookup is not repeated until the answers are
// cleared.
struct Resolved {
  bool found = false;
  std::string name;
  bool fake_bold = false;
};

struct State {
  bool scanned = false;
  // The order matters: lookups take the first match, so scan() decides which font wins.
  std::vector<CatalogueFont> fonts;
  // Answers of the catalogue and the resolver by (face, bits): both are
  // fixed for the run, and every font setting of every write asks.
  std::map<std::pair<std::string, int>, Resolved> answers;
  std::vector<ComposedName> composed;
  std::vector<std::string> used;
};

State& state() {
  static State s;
  return s;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A dot before the last slash belongs to a directory, so "/a.b/font" has no extension.
std::string extension_of(const std::string& file) {
  const size_t dot = file.rfind('.');
  const size_t slash = file.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return lower_ascii(file.substr(dot + 1));
}

// Asks for five bytes though the tag has four, so a file holding nothing but the tag is not a
// collection. A file that cannot be opened gives false as well.
bool is_collection(const std::string& file) {
  char head[5] = {};
  FILE* f = qv::fopen_regular_file(file);
  if (!f) return false;
  const size_t n = std::fread(head, 1, 5, f);
  std::fclose(f);
  return n == 5 && std::memcmp(head, "ttcf", 4) == 0;
}

// Encoding 0 is taken as bytes up to the first NUL, encoding 1 as big-endian 16-bit units: bytes
// 00 41 give U+0041, and an odd last byte is dropped. Other encodings give an empty string, which
// read_names skips.
std::string name_text(const FT_SfntName& n) {
  if (n.encoding_id == 0) {
    std::string s(reinterpret_cast<const char*>(n.string), n.string_len);
    const size_t z = s.find('\0');
    return z == std::string::npos ? s : s.substr(0, z);
  }
  if (n.encoding_id == 1) {
    std::u16string u;
    for (FT_UInt i = 0; i + 1 < n.string_len; i += 2)
      u.push_back(static_cast<char16_t>((n.string[i] << 8) | n.string[i + 1]));
    return qv::utf16_to_narrow(u);
  }
  return "";
}

// Gathers the separate name table entries into one record per language id, so a family, subfamily
// and PostScript name in the same language end up together. A face that cannot be opened gives an
// empty list.
std::vector<PsNameRecord> read_names(FT_Library lib, const std::string& file, int index, int* faces = nullptr) {
  std::vector<PsNameRecord> out;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), index, &face) != 0) return out;
  if (faces) *faces = static_cast<int>(face->num_faces);
  const FT_UInt count = std::min<FT_UInt>(FT_Get_Sfnt_Name_Count(face), kMaxNameRecords);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(face, i, &n) != 0) continue;
    if (n.platform_id != TT_PLATFORM_MACINTOSH && n.platform_id != TT_PLATFORM_MICROSOFT) continue;
    if (n.name_id != kNameFamily && n.name_id != kNameSubfamily && n.name_id != kNamePostScript) continue;
    const std::string text = name_text(n);
    if (text.empty()) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const PsNameRecord& r) { return r.language == n.language_id; });
    if (it == out.end()) {
      out.push_back(PsNameRecord{});
      it = out.end() - 1;
      it->language = n.language_id;
    }
    // A later entry with the same language and name id replaces the earlier one.
    if (n.name_id == kNameFamily) it->family = text;
    else if (n.name_id == kNameSubfamily) it->subfamily = text;
    else it->postscript = text;
  }
  FT_Done_Face(face);
  return out;
}

void add_font(State& s, FT_Library lib, const std::string& file, int index) {
  CatalogueFont f;
  f.file = file;
  f.index = index;
  f.records = read_names(lib, file, index);
  if (f.records.empty()) return;
  f.best = BestNameRecord(f.records);
  f.bits = f.best >= 0 ? SubfamilyBits(f.records[f.best].subfamily) : 0;
  s.fonts.push_back(std::move(f));
}

void scan(State& s) {
  s.fonts.clear();
  // Set before anything can fail, so a missing library or a FreeType error leaves an empty
  // catalogue instead of a new scan on each lookup.
  s.scanned = true;
  qv::FontLibrary* lib = qv::program_fonts();
  if (!lib) return;
  std::vector<std::string> files;
  for (const auto& f : lib->font_files())
    if (files.empty() || files.back() != f.file) files.push_back(f.file);
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return;
  // This order sets precedence: if a ttf and an otf share family and style bits, the ttf is found
  // first.
  for (const char* ext : {"ttf", "ttc", "otf"}) {
    for (const std::string& file : files) {
      if (extension_of(file) != ext) continue;
      if (std::strcmp(ext, "ttc") == 0) {
        if (!is_collection(file)) continue;
        // Index -1 makes FreeType report only the number of faces; the probe still has to be
        // released.
        FT_Face probe = nullptr;
        if (FT_New_Face(ft, file.c_str(), -1, &probe) != 0) continue;
        const int faces = static_cast<int>(std::min<FT_Long>(probe->num_faces, kMaxCollectionFaces));
        FT_Done_Face(probe);
        for (int i = 0; i < faces; ++i) add_font(s, ft, file, i);
      } else {
        if (std::strcmp(ext, "otf") == 0 && is_collection(file)) continue;
        add_font(s, ft, file, 0);
      }
    }
  }
  FT_Done_FreeType(ft);
}

// The family may match in any language, but the name comes from the best record, so a localised
// family name still finds the PostScript name of the preferred language. Face and bits must match
// exactly.
bool catalogue_name(State& s, const std::string& face, int bits, std::string& out) {
  if (!s.scanned) scan(s);
  for (const CatalogueFont& f : s.fonts) {
    if (f.best < 0 || f.bits != bits) continue;
    const bool named = std::any_of(f.records.begin(), f.records.end(),
                                   [&](const PsNameRecord& r) { return r.family == face; });
    if (!named) continue;
    out = f.records[f.best].postscript;
    return true;
  }
  return false;
}

// The PostScript name of one face of a file: its best record's, else what
// fontconfig says.
std::string file_name(State& s, const std::string& file, int index) {
  if (!s.scanned) scan(s);
  for (const CatalogueFont& f : s.fonts)
    if (f.file == file && f.index == index && f.best >= 0 && !f.records[f.best].postscript.empty())
      return f.records[f.best].postscript;
  if (qv::FontLibrary* lib = qv::program_fonts())
    for (const auto& f : lib->font_files())
      if (f.file == file && f.index == index) return f.postscript;
  return "";
}

// A name as one PostScript name token: without blanks, control bytes and
// the delimiters that would end it or start another token (a face name
// from a file or a font's name table may hold any of them).
std::string name_token(const std::string& name) {
  std::string out;
  for (unsigned char c : name)
    if (c > 32 && c != 127 && !std::strchr("()<>[]{}/%", c)) out += static_cast<char>(c);
  // Keeps the token from ever being empty, for instance when the name was all blanks.
  return out.empty() ? "_" : out;
}

// The returned reference points into the map; later insertions leave it valid, clearing the
// answers does not.
const Resolved& resolved(State& s, const std::string& face, int bits) {
  auto key = std::make_pair(face, bits);
  auto it = s.answers.find(key);
  if (it != s.answers.end()) return it->second;
  Resolved r;
  if (catalogue_name(s, face, bits, r.name)) {
    r.found = true;
    r.name = name_token(r.name);
  } else if (qv::FontLibrary* lib = qv::program_fonts()) {
    const qv::FontLibrary::Resolution res = lib->resolve(qv::measuring_logfont(face, bits, 12, 100, true));
    if (res.found) {
      // The resolver picks a file and face index, so the name is looked up again from those. A
      // face without a name counts as not found.
      r.name = file_name(s, res.file, res.index);
      r.found = !r.name.empty();
      if (r.found) r.name = name_token(r.name);
      r.fake_bold = res.synthetic_bold;
    }
  }
  return s.answers.emplace(std::move(key), std::move(r)).first->second;
}

void mark_used(State& s, const std::string& name) {
  if (std::find(s.used.begin(), s.used.end(), name) == s.used.end()) s.used.push_back(name);
}

}  // namespace

// The mask drops the sublanguage: 0x0409 & 0x3FF is 9, so every Microsoft English variant ranks 1.
// Language 0, which is English on the Macintosh platform, ranks highest, and -1 means unusable.
int LanguageRank(unsigned language) {
  switch (language & 0x3FF) {
    case 0: return 2;
    case 9: return 1;
    case 43: return 0;
    default: return -1;
  }
}

// "Bold Oblique" sets both bits, "Regular" none.
int SubfamilyBits(const std::string& subfamily) {
  const std::string s = lower_ascii(subfamily);
  int bits = 0;
  // An oblique face is the family's slanted one (DejaVu Sans has no
  // "Italic"): never the upright face.
  if (s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos) bits |= kBitsItalic;
  if (s.find("bold") != std::string::npos) bits |= kBitsBold;
  return bits;
}

// The strict comparison keeps the first of equals: ranks 1, 2, 2 give index 1. Records ranked -1
// never beat the start value, so a list of only those, or an empty one, gives -1.
int BestNameRecord(const std::vector<PsNameRecord>& records) {
  int best = -1, best_rank = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    const int rank = LanguageRank(records[i].language);
    if (rank > best_rank) best = static_cast<int>(i), best_rank = rank;
  }
  return best;
}

// Uses its own FreeType instance and leaves the shared catalogue alone.
std::vector<PsNameRecord> ReadFaceNames(const std::string& file, int index) {
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return {};
  std::vector<PsNameRecord> out = read_names(ft, file, index);
  FT_Done_FreeType(ft);
  return out;
}

// Consults the catalogue only: the name is returned as stored in the font, not reduced to a token,
// and is not marked as used.
bool FindPostScriptName(const std::string& face, int bits, std::string& out) {
  return catalogue_name(state(), face, bits, out);
}

// Succeeds even for an unknown face, because a name is then composed; false means only that memory
// ran out while recording it. The flag for synthetic bold can become true only for a name found
// through the resolver.
bool GetPostScriptFontName(const std::string& face, int bits, std::string& out, bool* fake_bold) {
  State& s = state();
  if (fake_bold) *fake_bold = false;
  const Resolved& r = resolved(s, face, bits);
  if (r.found) {
    out = r.name;
    if (fake_bold) *fake_bold = r.fake_bold;
    mark_used(s, out);
    return true;
  }
  // A repeated request reuses its earlier composed name, so each face and bits pair is listed
  // once.
  for (const ComposedName& c : s.composed) {
    if (c.face == face && c.bits == bits) {
      out = c.name;
      mark_used(s, out);
      return true;
    }
  }
  std::string name = name_token(face);
  // A face that already names a style gets no suffix: "Foo Bold" becomes "FooBold", while "Foo
  // Sans" with both bits becomes "FooSans-BoldItalic".
  if (name.find("Bold") == std::string::npos && name.find("Italic") == std::string::npos) {
    if ((bits & 3) == 3) name += "-BoldItalic";
    else if (bits & kBitsBold) name += "-Bold";
    else if (bits & kBitsItalic) name += "-Italic";
  }
  try {
    s.composed.push_back({face, name, bits});
  } catch (const std::bad_alloc&) {
    return false;
  }
  out = name;
  mark_used(s, out);
  return true;
}

void ClearComposedFontNames() { state().composed.clear(); }
void ClearUsedFontNames() { state().used.clear(); }
bool HasComposedFontNames() { return !state().composed.empty(); }
const std::vector<std::string>& UsedFontNames() { return state().used; }

// Groups styles by face in order of first composition, using the face as requested, not its token.
// Foo in bold and italic, then plain Bar, gives "Foo -Bold -Italic; Bar".
std::string ListComposedFontNames() {
  const State& s = state();
  std::string out;
  std::vector<std::string> faces;
  for (const ComposedName& c : s.composed)
    if (std::find(faces.begin(), faces.end(), c.face) == faces.end()) faces.push_back(c.face);
  for (const std::string& face : faces) {
    if (!out.empty()) out += "; ";
    out += face;
    for (const ComposedName& c : s.composed) {
      if (c.face != face) continue;
      if ((c.bits & 3) == 3) out += " -BoldItalic";
      else if (c.bits & kBitsBold) out += " -Bold";
      else if (c.bits & kBitsItalic) out += " -Italic";
    }
  }
  return out;
}

// The cached answers derive from the catalogue, so they must go with it or old names and misses
// would outlive a rescan. The used and composed lists stay.
void ResetPostScriptCatalogue() {
  State& s = state();
  s.scanned = false;
  s.fonts.clear();
  s.answers.clear();
}

namespace {
// Clears only what belongs to a write. The catalogue and its answers depend on the fonts and are
// kept.
const qv::ProcessStateReset kReset(qv::StateLayer::Export, "the PostScript names the last write used and composed", [] {
                                   ClearUsedFontNames();
                                   ClearComposedFontNames();
                                 });
}  // namespace
