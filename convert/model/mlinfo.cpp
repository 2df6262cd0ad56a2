#include "convert/model/mlinfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "convert/model/mlerror.h"
#include "core/styles.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/processstate.h"
#include "platform/threadcache.h"

thread_local CMlPreference* CurrentPreference = nullptr;
thread_local int CurrentFormatCode = 0;
thread_local int CurrentWarningColor = 0xFF0000;

void ResetMlContext() {
  CurrentPreference = nullptr;
  CurrentFormatCode = 0;
  CurrentWarningColor = 0xFF0000;
}

namespace {

struct VersionRow {
  short min_version;
  short format_code;
  const char* text;
};

const VersionRow kWinVersions[] = {
    {200, 530, "2, 1, 0"}, {360, 538, "2, 1, 0"}, {370, 538, "2, 1, 0"}, {372, 672, "3, 8, 0"}, {450, 672, "4, 2, 0"},
    {500, 675, "4, 8, 0"}, {710, 715, "5, 4, 0"}, {750, 715, "5, 6, 0"}, {832, 715, "5, 7, 0"},
};
const VersionRow kMacVersions[] = {
    {440, 544, "3, 9, 0"}, {450, 642, "3, 9, 0"}, {500, 656, "3, 9, 0"}, {503, 666, "3, 9, 0"}, {543, 670, "3, 9, 0"},
    {551, 672, "3, 9, 0"}, {570, 672, "4, 0, 0"}, {585, 672, "4, 1, 9"}, {600, 672, "4, 2, 0"}, {610, 672, "4, 3, 0"},
    {640, 672, "4, 3, 1"}, {650, 675, "4, 5, 0"}, {670, 675, "4, 7, 0"}, {700, 675, "5, 0, 0"}, {751, 675, "5, 2, 0"},
    {800, 715, "5, 5, 0"}, {810, 715, "6, 0, 0"}, {820, 715, "6, 1, 0"}, {860, 715, "6, 3, 0"}, {900, 715, "7, 0, 0"},
    {910, 715, "7, 1, 0"}, {930, 715, "7, 2, 0"}, {932, 715, "7, 2, 1"},
};

struct StyleRow {
  int id;
  const char* font;
  int flags;
};
const StyleRow kDefaultStyles[] = {
    {0, "QVTimes", 0},         {1, "QVTimes", 0},     {2, "QVTimes", 4}, {3, "ZIv Greek", 4},
    {4, "ZIv Greek", 0},       {5, "QVTimes", 2},     {6, "QVTimes", 0}, {7, "Times New Roman", 0},
    {8, "Courier New", 0},     {9, "Times New Roman", 0}, {10, "QVTimes", 0},
};
const double kDefaultSizes[] = {12, 50, 35, 145, 70, 125, 75, 50, 145, 70, 22};
const double kOlderSizes[] = {10.5, 50, 35, 145, 70};
const int kGapRows[12][11] = {
    {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {7, 0, 1, 8, 3, 7, 0, 0, 7, 7, 7}, {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1},
    {8, 8, 1, 0, 1, 8, 0, 1, 8, 8, 8}, {3, 3, 1, 8, 0, 3, 0, 0, 3, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 7, 1, 8, 3, 7, 0, 0, 7, 7, 7}, {7, 7, 1, 8, 7, 7, 0, 7, 7, 7, 7}, {7, 7, 1, 8, 3, 7, 0, 0, 7, 7, 7},
    {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
const int kRecord1[14] = {5, 28, 120, 80, 80, 45, 120, 80, 0, 40, 120, 0, 80, 35};
const int kRecord2[14] = {5, 28, 120, 80, 40, 35, 0, 0, 120, 40, 0, 80, 40, 45};
const double kWinFactors[5] = {0.05, 0.6, 0.15, 0.23, 0.085};
const double kMacFactors[5] = {0.05, 0.59, 0.17, 0.27, 0.05};

const int kLatexSizes[3][10] = {
    {5, 7, 8, 9, 10, 12, 14, 17, 20, 25},
    {6, 8, 9, 10, 11, 12, 14, 17, 20, 25},
    {6, 8, 10, 11, 12, 14, 17, 20, 25, 25},
};
constexpr std::string_view kLatexSizeNames[10] = {"\\tiny",  "\\scriptsize", "\\footnotesize", "\\small",
                                                  "\\normalsize", "\\large", "\\Large", "\\LARGE",
                                                  "\\huge",  "\\Huge"};

// A name cut to `most` bytes and at its first NUL, as names are kept.
void copy_name(std::string& dst, std::string_view src, size_t most) {
  src = src.substr(0, most);
  dst.assign(src.substr(0, src.find('\0')));
}

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Halves upward, as the size commands round point sizes. Sizes come from
// files and can be any number: the result saturates (NaN gives 0).
int round_half_up(double v) {
  const double r = std::floor(v + 0.5);
  if (!(r == r)) return 0;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

}  // namespace

bool CMlInformation::SetVersion(short platform, short product_version) {
  platform_ = platform;
  product_version_ = product_version;
  // Every conversion sets it: the text is made in place ("832" -> "8.32",
  // an older Windows "371" -> "3.7.1").
  char digits[8];
  const std::size_t n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, product_version).ptr - digits);
  char text[12];
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    text[at++] = digits[i];
    // A dot after the first digit, and an older Windows version's after the second.
    if ((i == 0 && n >= 2) || (i == 1 && platform == 0 && product_version < 372 && n >= 3)) text[at++] = '.';
  }
  version_text_.assign(text, at);
  return LookupFormatVersion();
}

bool CMlInformation::SetVersionText(short platform, const std::string& text) {
  platform_ = platform;
  version_text_ = text;
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
      if (digits.size() == 3) break;
    }
  }
  if (digits.empty()) {
    product_version_ = 0;
  } else {
    while (digits.size() < 3) digits += '0';
    product_version_ = static_cast<short>(qv::parse_int(digits.c_str()));
  }
  return LookupFormatVersion();
}

bool CMlInformation::LookupFormatVersion() {
  format_code_ = -1;
  format_version_text_.clear();
  // Only Windows (0) and Mac (1) have a table: another platform lists no
  // version, rather than passing for Windows.
  if (platform_ != 0 && platform_ != 1) return false;
  const VersionRow* rows = platform_ == 1 ? kMacVersions : kWinVersions;
  size_t n = platform_ == 1 ? std::size(kMacVersions) : std::size(kWinVersions);
  const VersionRow* last = nullptr;  // the last row the version reaches
  for (size_t i = 0; i < n; ++i)
    if (rows[i].min_version <= product_version_) last = &rows[i];
  if (!last) return false;
  format_code_ = last->format_code;
  format_version_text_ = last->text;
  return true;
}

std::string CMlInformation::WriteQvf() const {
  std::string out;
  out.reserve(128 + version_text_.size());
  AppendQvf(out);
  return out;
}

void CMlInformation::AppendQvf(std::string& out) const {
  // Lines ended by "\n", each piece appended with its length known.
  using namespace std::string_view_literals;
  out += "\\INFORMATION\n{\n\\CREATOR(Quillvane QVF converter "sv;
  out += platform_ == 1 ? "Mac v"sv : "Win v"sv;
  out += version_text_;
  out += ")\n"sv;
  // The date line of the last second written: conversions come many to
  // the second, and the local time costs more than a small formula.
  struct DateLine {
    std::time_t t = -1;
    std::string line;
  };
  thread_local qv::ThreadCache<DateLine> date_memo;
  DateLine& date = date_memo.get();
  const std::time_t t = qv::host().now();
  if (date.t != t || date.line.empty()) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // "%d, %d, %d, %02d:%02d:%02d", written without the formatter.
    auto two_digits = [](std::string& s, int v) {
      if (v >= 0 && v < 10) s += '0';
      s += std::to_string(v);
    };
    std::string& line = date.line;
    line.clear();
    line += "\\DATE(";
    line += std::to_string(tm.tm_mon + 1);
    line += ", ";
    line += std::to_string(tm.tm_mday);
    line += ", ";
    line += std::to_string(tm.tm_year + 1900);
    line += ", ";
    two_digits(line, tm.tm_hour);
    line += ':';
    two_digits(line, tm.tm_min);
    line += ':';
    two_digits(line, tm.tm_sec);
    date.t = t;
  }
  out += date.line;
  out += platform_ == 1 ? ")\n\\WINLOC(100,100,600,800)\n\\EXPLAIN()\n}\n"sv : ")\n\\EXPLAIN()\n}\n"sv;
}

void CMlPreference::AddSettingName(const std::string& name) { setting_names_.push_back(name); }

namespace {

// The default entries made once: every conversion starts from them, and
// copies them in one go instead of building each entry's names again.
struct DefaultEntries {
  std::vector<CMlStyleEntry> styles;
  std::vector<CMlGapRow> gap_rows;
  CMlColorEntry black;
  DefaultEntries() {
    for (const StyleRow& s : kDefaultStyles) {
      CMlStyleEntry e;
      e.id = s.id;
      copy_name(e.font, s.font, kMlStyleFontMax);
      e.flags = s.flags;
      styles.push_back(e);
    }
    for (int r = 0; r < 12; ++r) {
      CMlGapRow g;
      g.row = r;
      std::memcpy(g.gaps, kGapRows[r], sizeof g.gaps);
      gap_rows.push_back(g);
    }
    black.id = 0;
    copy_name(black.name, "Normal Text", kMlColorNameMax);
  }
};
const DefaultEntries& default_entries() {
  static const DefaultEntries entries;
  return entries;
}

// Spare models of the thread, emptied, for the next conversions. A model
// that grew large (a text with many colours or styles) is not kept: its
// room would stay taken for the thread's life.
constexpr size_t kSparePreferences = 4;
constexpr size_t kLargestKeptTable = 64;
struct SparePreferences {
  std::vector<CMlPreference*> models;
  std::uint64_t resets_seen = 0;
  SparePreferences() { models.reserve(kSparePreferences); }
  ~SparePreferences();
  // The spares, emptied after a process-state reset.
  std::vector<CMlPreference*>& Kept() {
    if (qv::ThreadCacheStale(resets_seen)) [[unlikely]] {
      for (CMlPreference* p : models) delete p;
      models.clear();  // the room reserved stays
    }
    return models;
  }
};
// Set when the thread's spares are gone (its end): models released later
// are deleted.
thread_local bool t_spares_gone = false;
thread_local SparePreferences t_spares;
SparePreferences::~SparePreferences() {
  t_spares_gone = true;
  for (CMlPreference* p : models) delete p;
}

}  // namespace

CMlPreference::Owned CMlPreference::Make() {
  if (!t_spares_gone && !t_spares.Kept().empty()) {
    CMlPreference* p = t_spares.models.back();
    t_spares.models.pop_back();
    return Owned(p);
  }
  return Owned(new CMlPreference());
}

void CMlPreference::Recycle::operator()(CMlPreference* p) const noexcept {
  if (!p) return;
  const bool large = p->colors_.size() + p->spare_colors_.size() > kLargestKeptTable ||
                     p->styles_.capacity() > kLargestKeptTable || p->sizes_.capacity() > kLargestKeptTable ||
                     p->spacings_.capacity() > kLargestKeptTable || p->qv_fonts_.capacity() > kLargestKeptTable ||
                     p->fonts_.capacity() > kLargestKeptTable || p->setting_names_.capacity() > kLargestKeptTable ||
                     p->font_names_.size() > kLargestKeptTable;
  if (large || t_spares_gone || t_spares.Kept().size() >= kSparePreferences) {
    delete p;
    return;
  }
  p->Clear();
  t_spares.models.push_back(p);  // room reserved: no allocation
}

void CMlPreference::Clear() {
  setting_names_.clear();
  styles_.clear();
  sizes_.clear();
  spacings_.clear();
  gap_rows_.clear();
  spacing_factors_.clear();
  qv_fonts_.clear();
  fonts_.clear();
  record1_.clear();
  record2_.clear();
  spare_colors_.splice(spare_colors_.end(), colors_);
  color_index_.clear();
  next_color_id_ = 128;
  font_ids_.clear();
  font_names_.clear();
  next_font_id_ = 0;
  background_ids_.clear();
  sum_values_.clear();
  int_values_.clear();
  showbase_values_.clear();
  latex_base_size_ = 11;
  stated_full_size_ = 0;
  platform_ = 0;
}

void CMlPreference::SetDefaults(short platform, short version) {
  platform_ = platform;
  bool mac = platform == 1;
  bool older = !mac && version < 372;
  if (!older) setting_names_.emplace_back(mac ? "Default Setting" : "User Setting");
  const DefaultEntries& d = default_entries();
  // The older settings stop at the text style (id 7).
  const size_t nstyles = older ? 8 : d.styles.size();
  styles_.insert(styles_.end(), d.styles.begin(), d.styles.begin() + static_cast<std::ptrdiff_t>(nstyles));
  const double* sizes = older ? kOlderSizes : kDefaultSizes;
  int nsizes = older ? 5 : 11;
  sizes_.reserve(sizes_.size() + static_cast<size_t>(nsizes));
  for (int i = 0; i < nsizes; ++i) {
    CMlSizeEntry e;
    e.id = i;
    e.unit = i == 0 ? 2 : 1;
    e.value = sizes[i];
    sizes_.push_back(e);
  }
  if (!older) {
    gap_rows_.insert(gap_rows_.end(), d.gap_rows.begin(), d.gap_rows.end());
    record1_.assign(std::begin(kRecord1), std::end(kRecord1));
    record2_.assign(std::begin(kRecord2), std::end(kRecord2));
  }
  const double* f = mac ? kMacFactors : kWinFactors;
  spacing_factors_.assign(f, f + 5);
  AddColor(d.black);
  background_ids_.push_back(0);
  if (!older) {
    sum_values_.push_back(2);
    int_values_.push_back(1);
    showbase_values_.push_back(0);
  }
}

void CMlPreference::StateFullSize(int points) {
  stated_full_size_ = points;
  for (auto& e : sizes_)
    if (e.id == 0) {
      e.unit = 2;
      e.value = points;
    }
  SetLatexBaseSize();
}

bool CMlPreference::GetStyle(int id, CMlStyleEntry* out) const {
  for (const auto& e : styles_)
    if (e.id == id) {
      *out = e;
      return true;
    }
  return false;
}

bool CMlPreference::GetSizeEntry(int id, CMlSizeEntry* out) const {
  for (const auto& e : sizes_)
    if (e.id == id) {
      *out = e;
      return true;
    }
  return false;
}

bool CMlPreference::AnswersAlike(const CMlPreference& o, int style_ids) const {
  if (platform_ != o.platform_ || latex_base_size_ != o.latex_base_size_) return false;
  auto first_alike = [](const auto& a, const auto& b, int id) {
    auto first = [id](const auto& list) {
      auto it = list.begin();
      while (it != list.end() && it->id != id) ++it;
      return it == list.end() ? nullptr : &*it;
    };
    const auto* x = first(a);
    const auto* y = first(b);
    return x && y ? *x == *y : x == y;
  };
  for (int id = 0; id < style_ids; ++id)
    if (!first_alike(styles_, o.styles_, id)) return false;
  for (const auto* list : {&sizes_, &o.sizes_})
    for (const CMlSizeEntry& e : *list)
      if (!first_alike(sizes_, o.sizes_, e.id)) return false;
  // The id index holds pointers into the table: its ids and the entries
  // they lead to are compared.
  if (!color_index_.Alike(o.color_index_)) return false;
  return colors_ == o.colors_ && next_color_id_ == o.next_color_id_ &&
         fonts_ == o.fonts_ && font_ids_ == o.font_ids_ && font_names_ == o.font_names_ &&
         next_font_id_ == o.next_font_id_;
}

void CMlPreference::AddEntriesOf(const CMlPreference& other) {
  // Whole ranges: the entries are plain records, copied in one go.
  styles_.insert(styles_.end(), other.styles_.begin(), other.styles_.end());
  sizes_.insert(sizes_.end(), other.sizes_.begin(), other.sizes_.end());
  spacings_.insert(spacings_.end(), other.spacings_.begin(), other.spacings_.end());
  qv_fonts_.insert(qv_fonts_.end(), other.qv_fonts_.begin(), other.qv_fonts_.end());
  fonts_.reserve(fonts_.size() + other.fonts_.size());
  for (const CMlFontEntry& e : other.fonts_) AddFont(e);
  for (const CMlColorEntry& e : other.colors_) AddColor(e);
}

void CMlPreference::AddColor(const CMlColorEntry& e) {
  if (spare_colors_.empty()) {
    colors_.push_back(e);
  } else {
    colors_.splice(colors_.end(), spare_colors_, spare_colors_.begin());
    colors_.back() = e;
  }
  color_index_.Add(&colors_.back());
}

void CMlPreference::ColorIndex::Add(const CMlColorEntry* e) {
  const Components c{e->red, e->green, e->blue};
  if (!big_ && small_ids_.size() == kSmall) {
    for (const auto& [id, entry] : small_ids_) ids_.emplace(id, entry);
    for (const auto& [components, id] : small_components_) components_.emplace(components, id);
    small_ids_.clear();
    small_components_.clear();
    big_ = true;
  }
  if (big_) {
    ids_.emplace(e->id, e);
    components_.emplace(c, e->id);
    return;
  }
  if (!Entry(e->id)) small_ids_.emplace_back(e->id, e);
  int kept;
  if (!IdOf(c, &kept)) small_components_.emplace_back(c, e->id);
}

const CMlColorEntry* CMlPreference::ColorIndex::Entry(int id) const {
  if (big_) {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second;
  }
  for (const auto& [i, entry] : small_ids_)
    if (i == id) return entry;
  return nullptr;
}

bool CMlPreference::ColorIndex::IdOf(const Components& c, int* id) const {
  if (big_) {
    auto it = components_.find(c);
    if (it == components_.end()) return false;
    *id = it->second;
    return true;
  }
  for (const auto& [components, i] : small_components_)
    if (components == c) {
      *id = i;
      return true;
    }
  return false;
}

void CMlPreference::ColorIndex::clear() {
  big_ = false;
  small_ids_.clear();
  small_components_.clear();
  ids_.clear();
  components_.clear();
}

bool CMlPreference::ColorIndex::Alike(const ColorIndex& o) const {
  // Each index holds one entry a key: the same number of keys, each found
  // in the other with the same value, is the same index.
  const size_t components = big_ ? components_.size() : small_components_.size();
  const size_t other_components = o.big_ ? o.components_.size() : o.small_components_.size();
  if (size() != o.size() || components != other_components) return false;
  auto same_id = [&o](int id, const CMlColorEntry* entry) {
    const CMlColorEntry* other = o.Entry(id);
    return other && *entry == *other;
  };
  auto same_components = [&o](const Components& c, int id) {
    int other;
    return o.IdOf(c, &other) && other == id;
  };
  if (big_) {
    for (const auto& [id, entry] : ids_)
      if (!same_id(id, entry)) return false;
    for (const auto& [c, id] : components_)
      if (!same_components(c, id)) return false;
  } else {
    for (const auto& [id, entry] : small_ids_)
      if (!same_id(id, entry)) return false;
    for (const auto& [c, id] : small_components_)
      if (!same_components(c, id)) return false;
  }
  return true;
}

bool CMlPreference::GetColorEntry(int id, CMlColorEntry* out) const {
  const CMlColorEntry* entry = color_index_.Entry(id);
  if (!entry) return false;
  *out = *entry;
  return true;
}

bool CMlPreference::HasColor(int id) const { return color_index_.Entry(id) != nullptr; }

void CMlPreference::AddFont(const CMlFontEntry& e) {
  fonts_.push_back(e);
  ++font_ids_[e.id];
  font_names_.emplace(e.name, e.id);
}

bool CMlPreference::HasFont(int id) const { return font_ids_.count(id) != 0; }

bool CMlPreference::GetFontSize(int size_id, double* value, std::string* unit_text) const {
  CMlSizeEntry e;
  if (!GetSizeEntry(size_id, &e)) {
    SetError(kMlIllegalQvf, "CMlPreference::GetFontSize");
    return false;
  }
  *value = e.value;
  static const char* const kUnits[] = {"%", "pt", "q", "mm", "inch", "pc"};
  if (e.unit >= 1 && e.unit <= 6) {
    *unit_text = kUnits[e.unit - 1];
    return true;
  }
  *unit_text = "pt";
  return false;
}

bool CMlPreference::GetColor(int color_id, int* rgb, short platform) const {
  CMlColorEntry e;
  if (!GetColorEntry(color_id, &e)) {
    e = CMlColorEntry();  // the platform default: "Normal Text", black
  }
  // Rounded, not cut: a byte read as b / 255 and kept with six decimals is a
  // hair below b again, and cutting it would take one off at every round.
  auto byte = [platform](double c) {
    double v = platform == 1 ? c / 65535.0 * 255.0 : c * 255.0;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int>(std::floor(v + 0.5));
  };
  *rgb = byte(e.red) << 16 | byte(e.green) << 8 | byte(e.blue);
  return true;
}

int CMlPreference::FindOrAddColor(int rgb, bool add, short platform) {
  double scale = platform == 1 ? 65535.0 : 1.0;
  double r = ((rgb >> 16) & 0xFF) / 255.0 * scale;
  double g = ((rgb >> 8) & 0xFF) / 255.0 * scale;
  double b = (rgb & 0xFF) / 255.0 * scale;
  int found;
  if (color_index_.IdOf({r, g, b}, &found)) return found;
  if (!add) return -1;
  while (HasColor(next_color_id_)) ++next_color_id_;
  const int id = next_color_id_;
  CMlColorEntry e;
  e.id = id;
  // "Color " and the id, made without a passing string.
  char name[32] = "Color ";
  const auto made = std::to_chars(name + 6, name + sizeof name, id);
  e.name.assign(name, made.ptr);
  e.red = r;
  e.green = g;
  e.blue = b;
  e.fourth = 1;
  AddColor(e);
  return id;
}

int CMlPreference::FindOrAddFont(const std::string& name, bool add) {
  // Names are kept to 127 characters; compare on what is kept.
  std::string kept = name.substr(0, 127);
  // A name is kept up to its first NUL.
  kept.resize(std::strlen(kept.c_str()));
  auto found = font_names_.find(kept);
  if (found != font_names_.end()) return found->second;
  if (!add) return -1;
  while (HasFont(next_font_id_)) ++next_font_id_;
  const int id = next_font_id_;
  CMlFontEntry e;
  e.id = id;
  copy_name(e.name, kept, kMlFontNameMax);
  AddFont(e);
  return id;
}

void CMlPreference::SetTextStyleFont() {
  // The text style of each of the three sets, numbered in the order of the
  // text, which keeps each set's operator style for the end.
  constexpr int kSet = kStylesPerSet - 1;
  for (auto& e : styles_)
    if (e.id == kStyleText || e.id == kSet + kStyleText || e.id == 2 * kSet + kStyleText)
      copy_name(e.font, "Times New Roman", kMlStyleFontMax);
}

void CMlPreference::SetLatexBaseSize() {
  CMlSizeEntry e;
  if (!GetSizeEntry(0, &e)) {
    latex_base_size_ = 11;
    return;
  }
  int b = round_half_up(e.value);
  latex_base_size_ = b <= 10 ? 10 : (b == 11 ? 11 : 12);
}

int CMlPreference::LatexSizeIndex(double size) const {
  const int* row = kLatexSizes[latex_base_size_ == 10 ? 0 : (latex_base_size_ == 11 ? 1 : 2)];
  int b = round_half_up(size);
  int i = 0;
  while (i < 10 && row[i] <= b) ++i;
  return i;
}

std::string CMlPreference::GetLatexSizeCommand(double size) const {
  int i = LatexSizeIndex(size);
  return i >= 10 ? "\\Huge" : std::string(kLatexSizeNames[i]);
}

std::string CMlPreference::GetLatexSizeCommandStating(double size) const {
  const int* row = kLatexSizes[latex_base_size_ == 10 ? 0 : (latex_base_size_ == 11 ? 1 : 2)];
  // A size no command names takes the size of the first command above it.
  const int above = LatexSizeIndex(size);
  const int b = above >= 10 || (above > 0 && row[above - 1] == round_half_up(size)) ? row[above - 1] : row[above];
  // Of two commands of one size (\huge and \Huge at 12 points) the last,
  // which sizes above all commands are written as too.
  for (int i = 9; i >= 0; --i)
    if (row[i] == b) return std::string(kLatexSizeNames[i]);
  return "\\Huge";
}

double CMlPreference::InLatexPoints(double size) const {
  CMlSizeEntry e;
  if (!GetSizeEntry(0, &e) || e.unit != 2 || !(e.value > 0)) return size;
  return size * latex_base_size_ / e.value;
}

std::string CMlPreference::GetLatexMathStyleCommand(double size) const {
  int i = LatexSizeIndex(size);
  if (i <= 1) return "\\scriptscriptstyle";
  if (i <= 3) return "\\scriptstyle";
  return "";
}

int CMlPreference::ParseLatexSizeCommand(std::string_view text, int position, double* size) const {
  if (position < 0 || static_cast<size_t>(position) > text.size()) return 0;
  const int* row = kLatexSizes[latex_base_size_ == 10 ? 0 : (latex_base_size_ == 11 ? 1 : 2)];
  // Each name is a backslash and letters, and a letter or digit after it
  // makes another word: only a name as long as the word can match.
  size_t word = static_cast<size_t>(position) + 1;
  while (word < text.size() && is_ascii_alnum(text[word]) && !(text[word] >= '0' && text[word] <= '9')) ++word;
  for (int i = 0; i < 10; ++i) {
    const size_t len = kLatexSizeNames[i].size();
    if (len != word - static_cast<size_t>(position)) continue;
    if (text.compare(position, len, kLatexSizeNames[i]) != 0) continue;
    size_t after = position + len;
    if (after < text.size() && is_ascii_alnum(text[after])) continue;
    *size = row[i];
    return static_cast<int>(len);
  }
  return 0;
}

namespace {

// Blocks written before, by everything they are made from, most recent
// first: every conversion of a formula writes one of a few blocks (the
// converter's defaults with the colours and fonts the formula uses), and
// formatting it cost more than a small formula's content.
struct WrittenSetting {
  std::string key;
  std::string text;
};
constexpr size_t kWrittenSettingsKept = 8;
thread_local qv::ThreadCache<std::vector<WrittenSetting>> g_written_settings;

// The key's bytes are written through a cursor into room sized for them
// first: a small settings block's key is a few dozen values, and appending
// each on its own cost more than the look-up it serves.
class KeyWriter {
 public:
  KeyWriter(std::string& key, size_t most) : key_(key) {
    key.resize(most);
    at_ = key.data();
  }
  ~KeyWriter() { key_.resize(static_cast<size_t>(at_ - key_.data())); }
  template <class T>
  void Value(const T& v) {
    std::memcpy(at_, &v, sizeof v);
    at_ += sizeof v;
  }
  // The text up to its first NUL, after its length.
  void Text(const std::string& text) {
    const size_t n = std::strlen(text.c_str());
    Value(n);
    std::memcpy(at_, text.data(), n);
    at_ += n;
  }
  template <class List>
  void Ints(const List& list) {
    Value(list.size());
    for (int v : list) Value(v);
  }
  // The room a text takes at most.
  static size_t TextRoom(const std::string& text) { return sizeof(size_t) + text.size(); }

 private:
  std::string& key_;
  char* at_;
};

}  // namespace

std::string CMlPreference::WriteQvf() const { return WrittenQvf(); }

const std::string& CMlPreference::WrittenQvf() const {
  // Room only, rebuilt whole for every block; a large one's is let go.
  thread_local qv::ThreadCache<std::string> key_room;
  std::string& key = key_room.get();
  const qv::TrimRoomAtEnd let_go(key, std::size_t{1} << 16);
  size_t most = sizeof platform_ + 3 * sizeof(size_t) + 4 * sizeof(size_t) + sizeof stated_full_size_;
  for (const auto& n : setting_names_) most += KeyWriter::TextRoom(n);
  for (const auto& c : colors_) most += sizeof c.id + KeyWriter::TextRoom(c.name) + 4 * sizeof(double);
  for (const auto& f : fonts_) most += sizeof f.id + KeyWriter::TextRoom(f.name);
  most += sizeof(int) * (background_ids_.size() + sum_values_.size() + int_values_.size() + showbase_values_.size());
  {
    KeyWriter w(key, most);
    w.Value(platform_);
    w.Value(setting_names_.size());
    for (const auto& n : setting_names_) w.Text(n);
    w.Value(colors_.size());
    for (const auto& c : colors_) {
      w.Value(c.id);
      w.Text(c.name);
      for (double v : {c.red, c.green, c.blue, c.fourth}) w.Value(v);
    }
    w.Value(fonts_.size());
    for (const auto& f : fonts_) {
      w.Value(f.id);
      w.Text(f.name);
    }
    w.Ints(background_ids_);
    w.Ints(sum_values_);
    w.Ints(int_values_);
    w.Ints(showbase_values_);
    w.Value(stated_full_size_);
  }
  std::vector<WrittenSetting>& written = g_written_settings.get();
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i].key != key) continue;
    std::rotate(written.begin(), written.begin() + i, written.begin() + i + 1);
    return written.front().text;
  }
  std::string text = WriteQvfText();
  if (written.size() == kWrittenSettingsKept) written.pop_back();
  written.insert(written.begin(), WrittenSetting{key, std::move(text)});
  return written.front().text;
}

std::string CMlPreference::WriteQvfText() const {
  CMlLineString out("\n");
  out.Append("\\SETTING");
  out.Append("{");
  for (const auto& n : setting_names_) out.AppendCall("\\SSNAME", n);
  if (stated_full_size_ > 0) out.AppendCall("\\SIZE", qv::format("0,2,%d", stated_full_size_));
  for (const auto& c : colors_) {
    // Components go out on the 16-bit scale the QVF reader of the editor
    // expects; Windows colours are held from 0 to 1, Mac ones from 0 to 65535.
    auto comp = [](double v, bool mac) {
      double s = mac ? v : v * 65535.0;
      if (!(s > 0)) return 0;
      if (s > 65535) return 65535;
      return static_cast<int>(std::floor(s + 0.5));
    };
    bool mac = platform_ == 1;
    out.AppendCall("\\CLR", qv::format("%d,%s,1,1,%d,%d,%d,0,%.1f", c.id, c.name.c_str(), comp(c.red, mac), comp(c.green, mac),
                                       comp(c.blue, mac), c.fourth));
  }
  // The fonts that characters name by id (\C[...,id,...]): without them the
  // face of an explicit font is lost when the equation is read.
  for (const auto& f : fonts_) {
    std::string name;
    for (char c : f.name) {
      if (std::strchr("\\,(){}[]", c)) name += '\\';
      name += c;
    }
    out.AppendCall("\\FONT", qv::format("%d,", f.id) + name);
  }
  for (int v : background_ids_) out.AppendCall("\\BKCLR", qv::format("%d", v));
  for (int v : sum_values_) out.AppendCall("\\SUM", qv::format("%d", v));
  for (int v : int_values_) out.AppendCall("\\INT", qv::format("%d", v));
  for (int v : showbase_values_) out.AppendCall("\\SHOWBASE", qv::format("%d", v));
  out.Append("}");
  return out.GetText();
}

std::string GetDefaultCjkFontWin(const std::string& locale) {
  if (locale == "Japanese_Japan.932") return "MS UI Gothic";
  if (locale == "Korean_Korea.949") return "GulimChe";
  return "";
}

std::string GetDefaultCjkFontMac(const std::string& locale) {
  if (locale == "Japanese_Japan.932") return "\x83\x71\x83\x89\x83\x4D\x83\x6D\x8A\x70\x83\x53 Pro W3";
  if (locale == "Korean_Korea.949") return "AppleMyungjo";
  return "";
}

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Convert, "the converters' context (preference, format, warning colour)", ResetMlContext);
}  // namespace
