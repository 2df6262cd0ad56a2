// The main MTEF reader: finds the MTEF bytes in whatever carries them,
// reads MTEF 3 or MTEF 5 records into the converters' element tree and lets
// the tree write QVF text.
//
// Record readers return 1 (record read), 0 (END, or the end of the bytes
// where a record may end a list) or -1 (failure, with the error already in
// CMlError). Each takes a build flag: on, it creates elements under the
// parent; off, it only consumes the record and everything inside it.
// Constructs that the target QVF version lacks are dropped with a warning.
//
// The data comes from outside: every read is bounds-checked, object lists
// nest at most kMtefMaxDepth deep, and counts are checked against the bytes
// left before anything is allocated for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/model/mlelement.h"
#include "convert/model/mloptions.h"
#include "convert/mtef/mtefbytes.h"
#include "convert/readers/mlreadframe.h"

// Deeper nesting of object lists is refused (error 15): every level costs
// several stack frames, and LINE records nest with two bytes each. This
// binary data only comes from other programs (nothing here writes it), so
// it keeps a limit of its own below the program's nesting limit.
constexpr int kMtefMaxDepth = 100;

class CMlMtef {
 public:
  explicit CMlMtef(const CMlImportOptions& options);
  ~CMlMtef();
  CMlMtef(const CMlMtef&) = delete;
  CMlMtef& operator=(const CMlMtef&) = delete;

  // Extracts the MTEF bytes from the data and reads them.
  bool ReadMtef(const void* data, int size);
  // The information block, the settings block and the content of the last
  // run; false (error 15) when the run produced no content.
  bool OutputQvf(std::string& out);

  // One run over bytes already extracted (what ReadMtef does after the
  // extraction).
  bool Read_mt(std::vector<uint8_t> mtef);

  CMlTopEquation* GetRoot() const { return frame_.Root(); }
  CMlPreference* GetPreference() const { return frame_.Preference(); }
  int GetSourceKind() const { return source_kind_; }
  // The font for double-byte characters, chosen from the C-type locale.
  const std::string& GetCjkFont() const { return cjk_font_; }

 private:
  friend struct CMlMtefTemplates;

  bool ExtractMTEF(const void* data, int size);
  bool Read_v5();
  bool Read_v3();
  bool CheckTopLevel(const char* place);

  // Failure helpers: -1, with error 15 at `place` and, for the user, what
  // was wrong and the byte of the equation's data where the reading stood
  // (`at`, or the cursor when it is -1). Without `what` the reason is the
  // data ending inside a record, or data the record cannot hold.
  int Fail(const char* place, const std::string& what = std::string(), int at = -1);

  // Record walking.
  int Read_v5_element(CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Read_v3_element(CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Read_v5_objectList(int depth, const CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Read_v3_objectList(int depth, const CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Skip_v5_elements(int count);
  int Skip_v3_elements(int count);
  int Read_v5_attributeOfElement(CMlAttribute& attr, CMlBase* element, bool build, bool copy);
  int Read_v3_attributeOfElement(CMlAttribute& attr, CMlBase* element, bool build);
  int SkipFutureRecord(const char* place);
  bool EnterList(const char* place);  // raises the depth; false past the limit

  // Attribute records.
  int Read_v5_attribute(CMlAttribute& attr, bool build);
  int Read_v5_attributes(CMlAttribute& attr, bool build);
  int Read_v3_attribute(CMlAttribute& attr, bool build);
  int Read_v3_attributes(CMlAttribute& attr, bool build);
  int Read_v5_font_style_def(CMlAttribute& attr);
  int Read_v5_color(CMlAttribute& attr);
  int Read_v5_color_def();
  int Read_v5_font_def();
  int Read_v3_font_def();
  int Read_size(CMlAttribute& attr);
  int Read_v5_eqn_prefs();
  int Read_v5_encoding_def();
  // The size of a \SIZE entry in points, with `base` as the 100 per cent.
  double ConvertSize(int size_id, double base) const;

  // Lines, piles and matrices.
  int Read_v5_line(CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Read_v3_line(CMlAttribute& attr, CMlTemplate* parent, int options, bool build);
  int Read_v5_pile(CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Read_v3_pile(CMlAttribute& attr, CMlTemplate* parent, int options, bool build);
  int Read_v5_matrix(CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Read_v3_matrix(CMlAttribute& attr, CMlTemplate* parent, int options, bool build);
  int ReadMatrix(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool v5);
  int ReadPile(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool v5);
  int ReadLine(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool v5);

  // Characters and embellishments.
  bool CreateCharacter(int code, const CMlAttribute& attr, CMlTemplate* parent);
  bool CreateSymbol(int symbol_id, int code, const CMlAttribute& attr, CMlTemplate* parent);
  bool CreateUnicodeText(int code, CMlAttribute attr, CMlTemplate* parent);
  // A character beyond the code page's bytes (a code above 0xFF, or a code
  // point beyond U+FFFF): a symbol of the table, a letter of an alphabet or
  // the character kept by its code point, as the text readers read it;
  // never the character of its low byte.
  bool CreateWideCharacter(char32_t code, const CMlAttribute& attr, CMlTemplate* parent);
  // After a CHAR record whose code is a high surrogate: when the record at
  // the cursor is a CHAR of the same typeface holding the low one, it is
  // consumed, *code becomes the pair's code point and *target the box the
  // character goes in (inside that record's embellishments); 1 then, 0 when
  // the next record is no such half (nothing consumed), -1 on failure.
  // *list_after says whether that record's embellishment list remains to
  // be passed over.
  int TakeLowSurrogate(bool v5, int typeface, int* code, CMlAttribute& attr, CMlTemplate** target, bool* list_after);
  int Read_v5_char(CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Read_v3_char(CMlAttribute& attr, CMlTemplate* parent, int options, bool build);
  int Read_v5_embell(CMlAttribute& attr, CMlTemplate* parent, bool build, bool character);
  int Read_v3_embell(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool character);
  int ReadEmbell(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool character, bool v5);
  CMlTemplate* Read_v5_EmbellFromCharOption(CMlAttribute& attr, CMlTemplate* parent, bool build);
  CMlTemplate* Read_v3_EmbellFromCharOption(CMlAttribute& attr, CMlTemplate* parent, bool build);
  CMlTemplate* EmbellFromCharOption(CMlAttribute& attr, CMlTemplate* parent, bool v5);
  int SkipEmbellList(const CMlAttribute& attr, bool v5);
  // A character of a Greek, symbol or extra typeface: the symbol of its
  // font position; where the table has none, or there is no position, the
  // character of its value (`code`, -1 when the record has none), as the
  // text readers read that code point; else a warning that names the
  // position.
  int SymbolFromPosition(int typeface, int position, int code, const CMlAttribute& attr, CMlTemplate* parent);
  // The character of a code point in a symbol typeface: its symbol first.
  void CreateCodeSymbol(int code, const CMlAttribute& attr, CMlTemplate* parent);

  // Templates.
  int Read_v5_tmpl(CMlAttribute& attr, CMlTemplate* parent, bool build);
  int Read_v3_tmpl(CMlAttribute& attr, CMlTemplate* parent, int options, bool build);

  // Run state: the models, the style table and the full size live in the
  // frame every reader shares.
  CMlImportOptions options_;
  CMlReadFrame frame_;
  std::string cjk_font_;
  int source_kind_ = 0;
  std::vector<uint8_t> mtef_;
  CMlMtefBytes in_;
  int depth_ = 0;
  std::vector<int> color_list_;
  std::vector<std::string> font_list_;
};

// The C-type locale name the CJK font is chosen by, from LC_ALL, LC_CTYPE and
// LANG (the first that is set), without changing the process's locale. The
// Japanese and Korean locales are given the names the font look-up knows.
std::string MtefCtypeLocaleName();
