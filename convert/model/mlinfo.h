// Models of the QVF information and settings blocks, and the process-wide
// context of the running conversion.
#pragma once

#include <array>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CMlLineString {
 public:
  explicit CMlLineString(std::string separator) : separator_(std::move(separator)) {}
  virtual ~CMlLineString() = default;
  void Append(const std::string& line) { text_ += line + separator_; }
  void AppendCall(const std::string& name, const std::string& args) { text_ += name + "(" + args + ")" + separator_; }
  const std::string& GetText() const { return text_; }

 private:
  std::string separator_;
  std::string text_;
};

class CMlInformation {
 public:
  virtual ~CMlInformation() = default;
  bool SetVersion(short platform, short product_version);
  bool SetVersionText(short platform, const std::string& version_text);
  bool LookupFormatVersion();
  short GetPlatform() const { return platform_; }
  short GetProductVersion() const { return product_version_; }
  short GetFormatCode() const { return format_code_; }
  const std::string& GetVersionText() const { return version_text_; }
  const std::string& GetFormatVersionText() const { return format_version_text_; }
  // The "\INFORMATION" block; its date is the host clock's local time.
  std::string WriteQvf() const;
  // The same text added to `out`.
  void AppendQvf(std::string& out) const;

 private:
  short platform_ = 0;
  std::string version_text_;
  short product_version_ = 0;
  short format_code_ = -1;
  std::string format_version_text_;
};

// Names are kept at their own length, up to their first NUL byte and to
// the longest a setting may give (a file may hold millions of entries).
inline constexpr size_t kMlStyleFontMax = 255;
inline constexpr size_t kMlFontNameMax = 127;
inline constexpr size_t kMlColorNameMax = 255;

struct CMlStyleEntry {
  int id = 0;
  std::string font;  // at most kMlStyleFontMax bytes
  int flags = 0;  // 0 plain, 2 bold, 4 italic
  bool operator==(const CMlStyleEntry&) const = default;
};
struct CMlSizeEntry {
  int id = 0;
  int unit = 2;  // 1 %, 2 pt, 3 q, 4 mm, 5 inch, 6 pica
  double value = 0;
  bool operator==(const CMlSizeEntry&) const = default;
};
struct CMlSpacingEntry {
  int id = 0;
  int first = 0;
  int second = 0;
  bool operator==(const CMlSpacingEntry&) const = default;
};
struct CMlGapRow {
  int row = 0;
  int gaps[11] = {};
  bool operator==(const CMlGapRow&) const = default;
};
struct CMlFontEntry {
  int id = 0;
  std::string name;  // at most kMlFontNameMax bytes
  bool operator==(const CMlFontEntry&) const = default;
};
struct CMlColorEntry {
  int id = 0;
  std::string name;  // at most kMlColorNameMax bytes
  double red = 0, green = 0, blue = 0, fourth = 1;  // Windows 0-1, Mac 0-65535
  bool operator==(const CMlColorEntry&) const = default;
};

class CMlPreference {
 public:
  CMlPreference() = default;
  virtual ~CMlPreference() = default;
  // The colour index points into the table's own entries.
  CMlPreference(const CMlPreference&) = delete;
  CMlPreference& operator=(const CMlPreference&) = delete;

  // A model with no entries, taken from the thread's spare ones when it
  // has one: a conversion's settings then go into the room the previous
  // conversion's settings had, instead of a dozen new tables and their
  // release afterwards.
  struct Recycle {
    void operator()(CMlPreference* p) const noexcept;
  };
  using Owned = std::unique_ptr<CMlPreference, Recycle>;
  static Owned Make();
  // Empty again, as a new model, keeping the tables' room.
  void Clear();

  void SetDefaults(short platform, short product_version);
  void SetPlatform(short platform) { platform_ = platform; }
  void AddSettingName(const std::string& name);
  void AddStyle(const CMlStyleEntry& e) { styles_.push_back(e); }
  void AddSize(const CMlSizeEntry& e) { sizes_.push_back(e); }
  void AddSpacing(const CMlSpacingEntry& e) { spacings_.push_back(e); }
  void AddQvFont(const CMlFontEntry& e) { qv_fonts_.push_back(e); }
  void AddFont(const CMlFontEntry& e);
  void AddColor(const CMlColorEntry& e);
  // Adds every style, size, spacing, program font, font and colour of
  // `other` after this model's own, each list in `other`'s order: what
  // reading `other`'s settings block again would add.
  void AddEntriesOf(const CMlPreference& other);
  // Whether a reader for export gets the same answer from this model as
  // from `other` to everything it asks: the first entry of each of the
  // style ids below `style_ids` and of every size id, the colour and font
  // tables with the ids they would give a new entry, the platform and the
  // LaTeX base size. Spacings, gaps, program fonts and the rest are only
  // written back, never asked for, and may differ.
  bool AnswersAlike(const CMlPreference& other, int style_ids) const;

  bool GetStyle(int id, CMlStyleEntry* out) const;
  bool GetSizeEntry(int id, CMlSizeEntry* out) const;
  bool GetColorEntry(int id, CMlColorEntry* out) const;
  bool HasColor(int id) const;
  bool HasFont(int id) const;
  bool GetFontSize(int size_id, double* value, std::string* unit_text) const;
  bool GetColor(int color_id, int* rgb, short platform) const;
  int FindOrAddColor(int rgb, bool add, short platform);
  int FindOrAddFont(const std::string& name, bool add);
  void SetTextStyleFont();

  void SetLatexBaseSize();
  // The full size (size 0) in points, as a document states it (a LaTeX
  // document's class option): written into the settings block, which
  // otherwise leaves the sizes to the editor's defaults. The document's size
  // commands (\large) name their sizes against it, as TeX sets them.
  void StateFullSize(int points);
  int StatedFullSize() const { return stated_full_size_; }
  int GetLatexBaseSize() const { return latex_base_size_; }
  void SetLatexBaseSizeValue(int size) { latex_base_size_ = size; }
  std::string GetLatexSizeCommand(double size) const;
  // The command that states a size on an element: the one whose size it is,
  // else (a size between two commands') the first one above it, so that a
  // size read from a command is written back as that command.
  std::string GetLatexSizeCommandStating(double size) const;
  // A size in the document's points as the LaTeX document sets it: its class
  // option names 10, 11 or 12 points only, so what stands at a full size of
  // 23 points stands at the base size there, and reads back so.
  double InLatexPoints(double size) const;
  std::string GetLatexMathStyleCommand(double size) const;
  int ParseLatexSizeCommand(std::string_view text, int position, double* size) const;

  // The "\SETTING" block; a block written before is handed again.
  std::string WriteQvf() const;
  // The same text, kept for the next conversion that writes these settings:
  // valid until the thread writes settings again.
  const std::string& WrittenQvf() const;
  // The block made afresh.
  std::string WriteQvfText() const;

  const std::vector<CMlStyleEntry>& Styles() const { return styles_; }
  const std::vector<CMlSizeEntry>& Sizes() const { return sizes_; }
  const std::vector<CMlSpacingEntry>& Spacings() const { return spacings_; }
  const std::vector<CMlFontEntry>& QvFonts() const { return qv_fonts_; }
  const std::vector<CMlFontEntry>& Fonts() const { return fonts_; }
  const std::list<CMlColorEntry>& Colors() const { return colors_; }

 private:
  int LatexSizeIndex(double size) const;

  // Every conversion starts from the defaults: the lists are vectors, one
  // allocation each instead of one per entry.
  std::vector<std::string> setting_names_;
  std::vector<CMlStyleEntry> styles_;
  std::vector<CMlSizeEntry> sizes_;
  std::vector<CMlSpacingEntry> spacings_;
  std::vector<CMlGapRow> gap_rows_;
  std::vector<double> spacing_factors_;
  std::vector<CMlFontEntry> qv_fonts_;
  std::vector<CMlFontEntry> fonts_;
  std::vector<int> record1_, record2_;
  std::list<CMlColorEntry> colors_;
  std::list<CMlColorEntry> spare_colors_;  // entries of a cleared table, for the next ones
  // The colour table looked up without a walk (a text may name thousands
  // of colours): the first entry of each id and of each set of components,
  // and the lowest id from 128 on that may still be free (ids are never
  // taken back).
  class ColorIndex {
   public:
    using Components = std::array<double, 3>;
    // Keeps the first entry of an id and the first id of a set of
    // components; later ones are not taken.
    void Add(const CMlColorEntry* entry);
    const CMlColorEntry* Entry(int id) const;
    // The id of the first entry with these components; false for none.
    bool IdOf(const Components& c, int* id) const;
    size_t size() const { return big_ ? ids_.size() : small_ids_.size(); }
    void clear();
    // The same ids leading to equal entries, and the same components
    // leading to the same ids.
    bool Alike(const ColorIndex& o) const;

   private:
    // A conversion's table holds a colour or two: those are looked up in
    // the lists (which keep their room for the next conversion), a large
    // table in the maps.
    static constexpr size_t kSmall = 16;
    bool big_ = false;
    std::vector<std::pair<int, const CMlColorEntry*>> small_ids_;
    std::vector<std::pair<Components, int>> small_components_;
    std::unordered_map<int, const CMlColorEntry*> ids_;
    std::map<Components, int> components_;
  };
  ColorIndex color_index_;
  int next_color_id_ = 128;
  // The same for the font table: the ids in use, the first id of each name,
  // and the lowest id that may still be free.
  std::unordered_map<int, int> font_ids_;  // id -> number of entries
  std::unordered_map<std::string, int> font_names_;
  int next_font_id_ = 0;
  std::vector<int> background_ids_;
  std::vector<int> sum_values_;
  std::vector<int> int_values_;
  std::vector<int> showbase_values_;
  int latex_base_size_ = 11;
  int stated_full_size_ = 0;  // points; 0 when nothing stated it
  short platform_ = 0;  // the scale of the colour components
};

// The running conversion's context. Readers set it when they start; the
// entry points reset it so that nothing points into a finished conversion.
// The conversion context of the calling thread (each thread converts on its own).
extern thread_local CMlPreference* CurrentPreference;
extern thread_local int CurrentFormatCode;
extern thread_local int CurrentWarningColor;
void ResetMlContext();

std::string GetDefaultCjkFontWin(const std::string& locale);
std::string GetDefaultCjkFontMac(const std::string& locale);
