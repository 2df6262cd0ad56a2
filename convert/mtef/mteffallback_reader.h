// The record readers of the fallback converter, shared by its three files
// (the frame with the version 1-4 records, the version 5 records, the
// template converters). Every reader appends QVF text to the string it is
// given and returns 1 (record read), 0 (END) or -1 (failure).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/mtef/mtefbytes.h"
#include "platform/qvflimits.h"

class CMlMtefFallback {
 public:
  CMlMtefFallback(const uint8_t* data, int size) : in_(data, size) {}

  // The whole document for the version in the first byte; false on any
  // failure.
  bool Convert(std::string* out);

 private:
  friend struct CMlMtefFallbackTemplates;

  // Depth of the object list being read; EnterList fails beyond 100.
  bool EnterList();
  void LeaveList() { --depth_; }

  // The size list of lines, piles and version 1-4 characters: the current
  // size level in position 3 alone.
  std::string SizeList() const;
  // Nudges are read and dropped: the QVF text carries none.
  void SkipNudge(int options) {
    int dx, dy;
    if (options & 0x08) in_.ReadNudge(&dx, &dy);
  }
  int ReadSize();
  void ReadTypesize(int tag);
  // Points of the explicit size for version 5 characters.
  int ExplicitPoints() const;

  // Shared object records; `v5` picks the version's list reader.
  int ReadLine(std::string& out, int options);
  int ReadPile(std::string& out, int options);
  int ReadMatrix(std::string& out, int options);
  int ReadList(std::string& out, int depth) { return v5_ ? ReadListV5(out, depth) : ReadListV3(out, depth); }
  int ReadRecord(std::string& out) { return v5_ ? ReadRecordV5(out) : ReadRecordV3(out); }
  // A character's embellishment list: each accent wraps `text`; version 5
  // arrow templates take it in place of their "%". An empty `text` (a
  // character that writes nothing) stays empty: its list is read and
  // dropped with it.
  int ReadEmbellishments(std::string& text);
  // The text of an EMBELL record as it stands: inside a character's list as
  // it is, elsewhere made a whole node.
  std::string StandaloneAware(std::string text) const;
  // A character whose value is a high surrogate: when the record at the
  // cursor is a CHAR of typeface `t` holding the low one, it is consumed,
  // *code becomes the pair's code point and *embellished says whether that
  // record's embellishment list follows. Nothing is consumed otherwise.
  void TakeLowSurrogate(int t, uint32_t* code, bool* embellished);
  // The text of a character whose value is above 0xFF, never that of the
  // value's low byte: a character of the code page (the euro sign) or one
  // the symbol table lacks kept by its code point, with `list`; else the
  // symbol the table gives it, with `symbol_list`.
  // False for a value that is no character (a lone surrogate half, a
  // noncharacter): this converter reports nothing, so such data fails
  // rather than lose the character or change it.
  static bool WideCharacterText(uint32_t code, const std::string& list, const std::string& symbol_list,
                                std::string* text);
  // The text of a character of a Greek, symbol or extra typeface that its
  // font position does not give: the character of its value, its symbol
  // first (with `symbol_list`), as the main reader takes it. False as for
  // WideCharacterText.
  static bool CodeSymbolText(uint32_t code, const std::string& list, const std::string& symbol_list,
                             std::string* text);
  // A character this converter writes nothing for is named by a warning,
  // as the main reader names it: "Symbol" with its font position (-1:
  // none), "Space", "Character". Its embellishments go with it.
  void WarnSymbolNotWritten(int position) const;
  void WarnNotWritten(const char* what) const;
  // The character's text inside the embellishments of the high half of a
  // pair, which were read first around kCharacterMark.
  static void PlaceInWrappers(const std::string& wrappers, std::string* text);
  static constexpr char kCharacterMark = '\x01';

  // Object lists read inside an embellishment list are lists of their own.
  struct ListScope {
    explicit ListScope(CMlMtefFallback* r)
        : reader(r), outer(r->in_embellishments_), outer_item(r->template_item_) {
      r->in_embellishments_ = false;
      r->template_item_ = false;
    }
    ~ListScope() {
      reader->in_embellishments_ = outer;
      reader->template_item_ = outer_item;
    }
    CMlMtefFallback* reader;
    bool outer, outer_item;
  };

  // Version 1-4.
  void ReadHeaderV3();
  int ReadListV3(std::string& out, int depth);
  int ReadRecordV3(std::string& out);
  int ReadCharV3(std::string& out, int options);
  int ReadEmbellV3(std::string& out, int options);
  int ReadTemplateV3(std::string& out, int options);

  // Version 5.
  void ReadHeaderV5();
  int ReadDefinitionsV5();
  int ReadDefinitionV5(int tag);
  int ReadListV5(std::string& out, int depth);
  int ReadRecordV5(std::string& out);
  int ReadCharV5(std::string& out);
  int ReadEmbellV5(std::string& out);
  int ReadTemplateV5(std::string& out);
  void ReadFontStyleV5();

  struct FontDef {
    int encoding;
    std::string name;
  };

  CMlMtefBytes in_;
  bool v5_ = false;
  bool in_embellishments_ = false;
  // A record read as an item of a template's own list (its sign or
  // delimiter, whose glyph the template writes from its selector): a
  // character there that writes nothing is not named.
  bool template_item_ = false;
  int last_type_ = -1;  // the object record the last ReadRecord read
  int depth_ = 0;
  // Object records read: each makes at least one node, so a text of more
  // records than the program's equations hold is refused where it passes
  // that number, before the rest of its text is written.
  int64_t records_ = 0;
  bool TooManyRecords() { return ++records_ > qv::max_qvf_nodes(); }
  int level_ = 0;  // 0-4, from FULL, SUB, SUB2, SYM, SUBSYM
  struct {
    bool set = false;
    int kind = 0;  // 0, kMtefSizeDelta or kMtefSizePoints
    int size = 0;  // points (kind 101) or a size level
    int delta = 0;  // whole points
  } explicit_size_;
  struct {
    bool seen = false;
    int font = 0;  // index into fonts_
    int bits = 0;  // QVF style bits
  } face_;
  std::vector<FontDef> fonts_;
};

// Typefaces of characters (the typeface byte as written); 127 and below
// name an explicit font (version 5), 128 and below one (versions 1-4).
enum : int {
  kFaceText = 129,
  kFaceFunction = 130,
  kFaceVariable = 131,
  kFaceLowerGreek = 132,
  kFaceUpperGreek = 133,
  kFaceSymbol = 134,
  kFaceVector = 135,
  kFaceNumber = 136,
  kFaceExtra = 139,
  kFaceV3Silent = 140,  // version 1-4 typeface 12: makes nothing and says nothing
  kFaceExpanding = 150,
  kFaceAlignment = 151,
  kFaceSpace = 152,
};

// QVF styles written into character lists.
enum : int { kQvfFunction = 1, kQvfVariable = 2, kQvfVector = 5, kQvfNumber = 6, kQvfText = 7 };

// The depth beyond which object lists are refused.
constexpr int kMtefFallbackMaxDepth = 100;
// A matrix holds at most this many rows and columns.
constexpr int kMtefFallbackMaxCells = 31;

// Symbol-font code to QVF symbol code (-1: none) for the Greek typefaces,
// the version 1-4 symbol typefaces, and the version 5 symbol and extra
// typefaces; stretchy-symbol ids of the version 1-4 expanding typeface;
// space kinds.
int MtefGreekSymbol(int code);
int MtefSymbolV3(int code);
int MtefSymbolV5(int code);
int MtefExtraSymbolV5(int code);
int MtefExpandingV3(int code);
int MtefSpaceV3(int code);
int MtefSpaceV5(int mtcode);
// The accent text "\A(position,kind)" of an embellishment type, or "".
std::string MtefAccentText(int type);
