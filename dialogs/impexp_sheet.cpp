/*
 * A sheet of seven pages that edits a working copy of the import and export options. The
 * constructor loads the copy, the pages display it in ShowValues() and write it back in Store(),
 * which the sheet calls at OK for the pages that were created. RunImpExpSheet() then copies the
 * result to the options, so a cancelled sheet leaves them alone. The two image rates and the PNG
 * resolution take another path: the General page reads and writes them in the profile directly.
 * The factory setting replaces the working copy and has the pages show it again.
 */
#include "dialogs/impexp_sheet.h"

#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <cstdlib>

namespace qv::dlg {

// The position sets the package's bit in LaTeXExpPackages: entry i is bit i + 1, so color.sty is 2
// and eurosym.sty, at position 8, is 512. Another order would give stored masks another meaning.
const char* const kPackageNames[kPackageCount] = {"color.sty",   "latexsym.sty", "mathabx.sty",
                                                  "txfonts.sty", "pxfonts.sty",  "wasysym.sty",
                                                  "MnSymbol.sty", "mathdesign.sty", "eurosym.sty"};
// Positions match the entries of the resolution list, since Fill() adds them in this order and
// Store() looks the selection up here. The last value, 0, is a real choice: no resolution
// information.
const int kResolutions[kResolutionCount] = {72, 144, 216, 288, 360, 576, 96, 100, 150, 200, 300, 600, 0};

namespace {

// The object is created on first use, so set_folder_browser() does not depend on the order in
// which globals are initialised.
FolderBrowser& browser() {
  static FolderBrowser b;
  return b;
}

const char* const kNoOleClipboardTip =
    "Programs on this system take no embedded (OLE) objects from the clipboard: this choice changes nothing here.";
const char* const kNoOleObjectsTip =
    "These choices shape embedded (OLE) objects and metafiles for programs that take them; nothing on this system "
    "reads them.";

// The General page's ShowValues() writes both defaults as literal text for the factory setting, so
// the two places have to change together.
constexpr int kCopyRateDefault = 100;
constexpr int kExportRateDefault = 200;
// What a stored rate may be before the box replaces it, and what a typed
// rate may be at OK.
constexpr int kStoredRateMin = 50, kStoredRateMax = 800;
// Unsigned, so that the range test in typed_rate() also refuses negative numbers.
constexpr unsigned kTypedRateMin = 50, kTypedRateMax = 300;
constexpr int kResolutionDefault = 72, kResolutionMax = 1200;
constexpr size_t kSpeechLinkMax = 127;
const char* const kRateItems[] = {"50%", "100%", "125%", "150%", "200%", "300%"};

int flag(bool on) { return on ? 1 : 0; }

// A page's check boxes, each bound to one flag of the working copy.
struct FlagBox {
  int id;
  const char* text;
  int32_t ImpExpOptionValues::*field;
};

// Shows and stores the check boxes of a table.
template <size_t N>
void show_flags(Panel& p, const FlagBox (&boxes)[N], const ImpExpOptionValues& v) {
  // Only a stored 1 shows as checked; another value shows unchecked, and store_flags() then writes
  // 0 for it.
  for (const FlagBox& b : boxes) p.set_check(b.id, v.*(b.field) == 1);
}
// Writes every flag of the table from its box, so the boxes must already show the page's values.
// The sheet sees to that by asking created() before it calls Store().
template <size_t N>
void store_flags(const Panel& p, const FlagBox (&boxes)[N], ImpExpOptionValues& v) {
  for (const FlagBox& b : boxes) v.*(b.field) = flag(p.checked(b.id));
}
template <size_t N>
void add_flags(Panel& p, const FlagBox (&boxes)[N]) {
  for (const FlagBox& b : boxes) p.add(b.id, Kind::Check, b.text);
}

}  // namespace

void set_folder_browser(FolderBrowser b) { browser() = std::move(b); }

// ---------------------------------------------------------------------------
// General

class CImportExportGeneralPage : public ImpExpPage {
 public:
  explicit CImportExportGeneralPage(ImpExpSheet& s) : ImpExpPage(kGeneralPageId, "General", s) {}

  void ShowValues() override {
    // OnFactorySetting() calls this on all pages, including any not yet initialised, so the page
    // returns before it touches its controls.
    if (!initialised_) return;
    const ImpExpOptionValues& v = sheet_.values();
    show_flags(*this, kFlags, v);
    // Entries are matched by their number, not their position: the forms are numbered 1 to 5 and
    // 7, so 7 selects the sixth entry. A number with no entry leaves nothing selected, and Store()
    // then keeps the old value.
    select(kClipTextIdxId, -1);
    for (int i = 0; i < item_count(kClipTextIdxId); ++i)
      if (item_data(kClipTextIdxId, i) == v.ClipboardTextIdx) select(kClipTextIdxId, i);
    set_check(kOleFontsId, v.OLE_Format2 == 0);
    set_check(kOleBitmapId, v.OLE_Format2 == 1);
    // The rates are not part of the working copy, so their boxes are reset only while the factory
    // setting is being applied. At other times they keep what Fill() or the user put there.
    if (sheet_.factory_rates_) {
      set_text(kCopyRateId, "100%");
      set_text(kExportRateId, "200%");
    }
  }

  void Store() override {
    ImpExpOptionValues& v = sheet_.values();
    store_flags(*this, kFlags, v);
    const int sel = selection(kClipTextIdxId);
    if (sel >= 0) v.ClipboardTextIdx = static_cast<int16_t>(item_data(kClipTextIdxId, sel));
    v.OLE_Format2 = static_cast<int16_t>(checked(kOleBitmapId) ? 1 : 0);
    // Written straight to the profile, not to the working copy. The sheet calls Store() from
    // OnOK() alone, so Cancel leaves the stored rates as they were.
    profile().write_int(kAppSection, "CopyRate", typed_rate(kCopyRateId, kCopyRateDefault));
    profile().write_int(kAppSection, "ExportRate", typed_rate(kExportRateId, kExportRateDefault));
    const int res = selection(kPngResId);
    // The list position is turned into the dpi number: position 3 stores 288 and position 12
    // stores 0. Without a selection 72 is written.
    profile().write_int(kAppSection, "PNGRes",
                        res >= 0 && res < kResolutionCount ? kResolutions[res] : kResolutionDefault);
  }

 protected:
  void build() override {
    add(0, Kind::Group, "Clipboard format (Put this format when Copied or Cut)");
    add(kClipOleId, Kind::Check, "OLE format");
    add(kClipWmfId, Kind::Check, "WMF format");
    add(kClipBitmapId, Kind::Check, "PNG && Bitmap format");
    add(kClipTextId, Kind::Check, "A text based Math expression");
    add(kClipTextIdxId, Kind::DropList);
    add(0, Kind::Group, "Image rate for Copy && Export");
    add(0, Kind::Label, "Image size for Copy && OLE :");
    add(kCopyRateId, Kind::Edit);
    add(0, Kind::Label, "Image size for Export && Convert :");
    add(kExportRateId, Kind::Edit);
    add(0, Kind::Label, "(50 ~ 300%)");
    add(0, Kind::Group, "More options for Vector(WMF, OLE) formats and PNG format");
    add(kOleFontsId, Kind::Radio, "Font based Vector image - requires used fonts on target computers");
    add(kOleBitmapId, Kind::Radio, "Bitmap based Vector image - does not require fonts to display");
    add(kPngWhiteId, Kind::Check, "Apply White background color in PNG if Transparent");
    add(0, Kind::Label, "Set PNG Image Resolution :");
    add(kPngResId, Kind::DropList);
    add(0, Kind::Group, "EPS Export");
    add(kEpsRgbId, Kind::Check, "Use RGB color instead of CMYK when saving in EPS format");
    add(kEpsByCharId, Kind::Check, "Save string by char, not by word, when saving in EPS format");
    add(kEpsTiffId, Kind::Check, "Include TIFF preview image");
    add(kEpsMathMLId, Kind::Check, "Include MathML data in EPS file");
    add(kMinBoxId, Kind::Check, "Use Minimum Bounding Box instead of Full sized frame for image size");
    // Choices for embedded objects, which other programs on this system do
    // not take: shown grey with the reason, their stored values kept.
    for (int id : {kClipOleId, kOleFontsId, kOleBitmapId}) {
      enable(id, false);
      set_tip(id, id == kClipOleId ? kNoOleClipboardTip : kNoOleObjectsTip);
    }
  }

  void Fill() override {
    static const std::pair<const char*, int> kTextForms[] = {{"MathML", 1},         {"AMS LaTeX", 2},
                                                             {"LaTeX", 3},          {"Plain TeX", 4},
                                                             {"MediaWIKI TeXvc", 5}, {"Quillvane QVF", 7}};
    // The number goes into the item data, where ShowValues() and Store() find it, so the entries
    // could be reordered without changing what stored values mean.
    for (const auto& [text, number] : kTextForms) add_item(kClipTextIdxId, text, number);
    fill_rate(kCopyRateId, "CopyRate", kCopyRateDefault);
    fill_rate(kExportRateId, "ExportRate", kExportRateDefault);
    for (int i = 0; i < kResolutionCount; ++i)
      add_item(kPngResId, kResolutions[i] ? format("%d dpi", kResolutions[i]) : std::string("No Resolution info"),
               kResolutions[i]);
    int res = profile().get_int(kAppSection, "PNGRes", kResolutionDefault);
    // Numbers outside 0 to 1200 become 72; 0 passes because it is one of the entries.
    if (res < 0 || res > kResolutionMax) res = kResolutionDefault;
    // A number inside the range but not in the table, such as 250, finds no match and shows the
    // first entry, 72 dpi.
    int index = 0;
    for (int i = 0; i < kResolutionCount; ++i)
      if (kResolutions[i] == res) index = i;
    select(kPngResId, index);
  }

 private:
  // The list entries of a rate box and its stored value, shown as one of
  // them or as a seventh.
  void fill_rate(int id, const char* key, int def) {
    // build() must have added the box, because the result of find() is used at once. The entries
    // are written straight into the control, with one -1 in item_data for each text so that the
    // two lists keep the same length.
    Control* c = find(id);
    c->items.assign(std::begin(kRateItems), std::end(kRateItems));
    c->item_data.assign(c->items.size(), -1);
    ++c->items_revision;
    int rate = profile().get_int(kAppSection, key, def);
    // A stored 20 or 900 is replaced by the default. 175 is kept and, not being one of the six
    // entries, is added below so that the list contains what the box shows.
    if (rate < kStoredRateMin || rate > kStoredRateMax) rate = def;
    const std::string text = format("%d%%", rate);
    bool listed = false;
    for (const std::string& item : c->items) listed = listed || item == text;
    if (!listed) {
      c->items.push_back(text);
      c->item_data.push_back(-1);
    }
    set_text(id, text);
  }

  // The typed rate: a trailing "%" ignored, an empty box the default, and a
  // number outside 50 to 300 the default with a beep.
  int typed_rate(int id, int def) {
    std::string t = text(id);
    // The sign becomes a space, where atoi() stops: "150%" turns into "150 " and reads as 150. A
    // box with just "%" ends up empty below and gives the default without a beep.
    if (!t.empty() && t.back() == '%') t.back() = ' ';
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    if (t.empty()) return def;
    const int n = std::atoi(t.c_str());
    // Text that does not start with a number reads as 0 and is refused as too small; -5 becomes a
    // very large unsigned value and is refused as too large. The sheet is not held open: the
    // default is returned in place of the typed number.
    if (static_cast<unsigned>(n) < kTypedRateMin || static_cast<unsigned>(n) > kTypedRateMax) {
      host().beep();
      return def;
    }
    return n;
  }

  // The texts are empty because build() adds these boxes itself, among other controls and with
  // their labels; the table only binds ids to flags. The disabled OLE box has a row too, so its
  // flag is shown and stored like the others.
  static constexpr FlagBox kFlags[] = {
      {kClipOleId, "", &ImpExpOptionValues::ClipboardOLE},
      {kClipWmfId, "", &ImpExpOptionValues::ClipboardWMF},
      {kClipBitmapId, "", &ImpExpOptionValues::ClipboardBITMAP},
      {kClipTextId, "", &ImpExpOptionValues::ClipboardText},
      {kPngWhiteId, "", &ImpExpOptionValues::PNGWhiteBackground},
      {kEpsRgbId, "", &ImpExpOptionValues::EPSRGBColor},
      {kEpsByCharId, "", &ImpExpOptionValues::EPSByChar},
      {kEpsTiffId, "", &ImpExpOptionValues::EPSIncludeTIFF},
      {kEpsMathMLId, "", &ImpExpOptionValues::EPSIncludeMathML},
      {kMinBoxId, "", &ImpExpOptionValues::EPSUseMinBoundingBox},
  };
};

// ---------------------------------------------------------------------------
// MathML

class CImportExportMathMLPage : public ImpExpPage {
 public:
  explicit CImportExportMathMLPage(ImpExpSheet& s) : ImpExpPage(kMathMLPageId, "MathML", s) {}
  void ShowValues() override {
    if (!initialised_) return;
    const ImpExpOptionValues& v = sheet_.values();
    show_flags(*this, kFlags, v);
    // The stored numbers are list positions: format 0 is no namespace, 1 the m: prefix and 2 the
    // namespace attribute. The entries in Fill() therefore have to keep their order.
    select(kMmlFormatId, v.MathMLExpFormat);
    select(kMmlEntityId, v.MathMLExpEntity);
  }
  void Store() override {
    ImpExpOptionValues& v = sheet_.values();
    store_flags(*this, kFlags, v);
    // Without a selection the stored number stays, so -1 is not written into the options.
    if (selection(kMmlFormatId) >= 0) v.MathMLExpFormat = static_cast<int16_t>(selection(kMmlFormatId));
    if (selection(kMmlEntityId) >= 0) v.MathMLExpEntity = static_cast<int16_t>(selection(kMmlEntityId));
  }

 protected:
  void build() override {
    add(0, Kind::Group, "MathML Export ");
    add(0, Kind::Label, "Export format :");
    add(kMmlFormatId, Kind::DropList);
    add(0, Kind::Label, "Output Entity :");
    add(kMmlEntityId, Kind::DropList);
    add_flags(*this, kExportFlags);
    add(0, Kind::Group, "MathML Import ");
    add_flags(*this, kImportFlags);
    add(0, Kind::Label, " (if ignored, some symbols defined in DTD may not be converted)");
    add(0, Kind::Group, "SVG Export (Scalable Vector Graphics) ");
    add_flags(*this, kSvgFlags);
  }
  void Fill() override {
    for (const char* t : {"MathML 2.0 - No namespace", "MathML 2.0 - m:namespace", "MathML 2.0 - namespace attr"})
      add_item(kMmlFormatId, t);
    for (const char* t : {"Use UNICODE", "Use Entity in xhtml-math-f.dtd", "Use Entity in mathml.dtd"})
      add_item(kMmlEntityId, t);
  }

 private:
  static constexpr FlagBox kExportFlags[] = {
      {kMmlQvfAnnoId, "Include Quillvane data(.qvf) annotation", &ImpExpOptionValues::MathMLExpQVFAnno},
      {kMmlTexAnnoId, "Include TeX annotation in the output", &ImpExpOptionValues::MathMLExpTeXAnno},
      {kMmlContentId, "Use Contents Markup instead of Presentation, if possible",
       &ImpExpOptionValues::MathMLExpContentMarkup},
      {kMmlBlockOnlyId, "Just use <math> block for better results when pasted in MS Word",
       &ImpExpOptionValues::MathMLImpUseMathBlockForMSWord},
      {kMmlHtmlId, "Include HTML Header for better Browser compatibility", &ImpExpOptionValues::MathMLExpHTMLHeader},
      {kMmlWarnId, "Insert Warning comments in place where happened", &ImpExpOptionValues::MathExpWarningComment},
      {kMmlIndentId, "Format and Indent output", &ImpExpOptionValues::MathMLImpIndentOutput},
      {kMmlMinimizeId, "Minimize the use of mathvariant && mathsize attr for default style",
       &ImpExpOptionValues::MathMLImpMinimizeAttr},
  };
  static constexpr FlagBox kImportFlags[] = {
      {kMmlAllTagsId, "Open all <math> tags in each window if more than one", &ImpExpOptionValues::MathMLImpAllMathtags},
      {kMmlUseQvfId, "Use Quillvane data(.qvf) annotation if found", &ImpExpOptionValues::MathMLImpQVFAnno},
      {kMmlUseTexId, "Use TeX annotation if found,instead of parsing MathML", &ImpExpOptionValues::MathMLImpTexAnno},
      {kMmlUseMtefId, "Use MTEF annotation if found, instead of parsing MathML",
       &ImpExpOptionValues::MtefImpMTEF},
      {kMmlIgnoreDtdId, "Ignore DTD path located over the internet, for fast reading",
       &ImpExpOptionValues::MathMLImpIgnoreDTDPath},
  };
  static constexpr FlagBox kSvgFlags[] = {
      {kSvgFontsId, "Embed used Quillvane fonts in SVG file", &ImpExpOptionValues::SVGExportEmbedQVFonts},
      {kSvgXmlId, "Add XML declaration header for compatibility: <?xml ~?>", &ImpExpOptionValues::SVGExportXMLHeader},
  };
  // The rows of the three tables above, for show_flags() and store_flags(). build() uses the
  // separate tables to place the boxes under their headings, so a row added there but not here
  // would give a box that neither shows nor saves its flag. The three tables have to be declared
  // first, as their elements initialise this one.
  static constexpr FlagBox kFlags[] = {
      kExportFlags[0], kExportFlags[1], kExportFlags[2], kExportFlags[3], kExportFlags[4], kExportFlags[5],
      kExportFlags[6], kExportFlags[7], kImportFlags[0], kImportFlags[1], kImportFlags[2], kImportFlags[3],
      kImportFlags[4], kSvgFlags[0],    kSvgFlags[1],
  };
};

// ---------------------------------------------------------------------------
// TeX

class CImportExportTexPage : public ImpExpPage {
 public:
  explicit CImportExportTexPage(ImpExpSheet& s) : ImpExpPage(kTexPageId, " TeX", s) {}
  void ShowValues() override {
    if (!initialised_) return;
    const ImpExpOptionValues& v = sheet_.values();
    show_flags(*this, kFlags, v);
    select(kTexMathStyleId, v.LaTeXExpMathStyle);
    select(kTexNewLineId, v.LaTeXExpNewLine);
    // Earlier selections are cleared first, since the list takes several at once and selecting one
    // entry leaves the others. Mask 20, bits 2 and 4, then selects entries 1 and 3: latexsym.sty
    // and txfonts.sty.
    for (int i = 0; i < kPackageCount; ++i) set_item_selected(kTexPackagesId, i, false);
    for (int i = 0; i < kPackageCount; ++i)
      if (v.LaTeXExpPackages & (1 << (i + 1))) set_item_selected(kTexPackagesId, i, true);
  }
  void Store() override {
    ImpExpOptionValues& v = sheet_.values();
    store_flags(*this, kFlags, v);
    if (selection(kTexMathStyleId) >= 0) v.LaTeXExpMathStyle = static_cast<int16_t>(selection(kTexMathStyleId));
    if (selection(kTexNewLineId) >= 0) v.LaTeXExpNewLine = static_cast<int16_t>(selection(kTexNewLineId));
    // The sum of the selected entries' bits; the indexes beyond the list
    // count as unselected.
    constexpr int kTestedIndexes = 11;
    // The mask is built anew, so bits without a list entry are dropped. Entries 0 and 2, color.sty
    // and mathabx.sty, give 2 + 8 = 10.
    int32_t mask = 0;
    for (int i = 0; i < kTestedIndexes; ++i)
      if (item_selected(kTexPackagesId, i)) mask += 1 << (i + 1);
    v.LaTeXExpPackages = mask;
  }

 protected:
  void build() override {
    add(0, Kind::Group, "LaTeX Export");
    add_flags(*this, kExportFlags);
    add(0, Kind::Label, "Math mode :");
    add(kTexMathStyleId, Kind::DropList);
    add(0, Kind::Label, "New Line mark :");
    add(kTexNewLineId, Kind::DropList);
    add(0, Kind::Group, "Package options for AMS LaTeX && LaTeX (multiple selectable)");
    add(0, Kind::Label, "Packages :");
    add(kTexPackagesId, Kind::ListBox).multiple = true;
    add(0, Kind::Group, "LaTeX Import");
    add_flags(*this, kImportFlags);
  }
  void Fill() override {
    add_item(kTexMathStyleId, "Inline Math style($...$)");
    add_item(kTexMathStyleId, "Display Math style(\\[...\\])");
    for (const char* t : {"Mac OS X or Unix format(LF)", "Mac OS Classic format(CR)", "MS Windows format(CR+LF)"})
      add_item(kTexNewLineId, t);
    // Added in table order and left unsorted, because an entry's position gives its bit.
    for (const char* name : kPackageNames) add_item(kTexPackagesId, name);
  }

 private:
  static constexpr FlagBox kExportFlags[] = {
      {kTexQvfAnnoId, "Include Quillvane data(.qvf) annotation", &ImpExpOptionValues::LaTeXExpQVFAnno},
      {kTexWarnId, "Insert Warning comments in place where happened", &ImpExpOptionValues::LaTeXExpWarningComment},
      {kTexDocClassId, "Include \\document class command", &ImpExpOptionValues::LaTeXExpDocumentClass},
  };
  static constexpr FlagBox kImportFlags[] = {
      {kTexAllBlocksId, "Open all TeX blocks in each window if more than one found",
       &ImpExpOptionValues::LaTeXImpAllBlocks},
      {kTexUseQvfId, "Use Quillvane data(.qvf) annotation first if found", &ImpExpOptionValues::LaTeXImpQVFAnno},
      {kTexUseMtefId, "Use MTEF annotation if found, instead of parsing LaTeX",
       &ImpExpOptionValues::MtefImpMTEF},
  };
  // A new box needs a row in its own table, from which build() creates it, and one here to be
  // shown and stored.
  static constexpr FlagBox kFlags[] = {kExportFlags[0], kExportFlags[1], kExportFlags[2],
                                       kImportFlags[0], kImportFlags[1], kImportFlags[2]};
};

// ---------------------------------------------------------------------------
// MTEF

class CImportExportMtefPage : public ImpExpPage {
 public:
  explicit CImportExportMtefPage(ImpExpSheet& s) : ImpExpPage(kMtefPageId, "MTEF", s) {}
  void ShowValues() override {
    if (initialised_) show_flags(*this, kFlags, sheet_.values());
  }
  void Store() override { store_flags(*this, kFlags, sheet_.values()); }

 protected:
  void build() override {
    add(0, Kind::Group, "Converting priority when MathML found in EPS or Clipboard");
    // The two rows are added one by one, not through add_flags(), because a label and a heading
    // come between them. Their order in kFlags therefore matters.
    add(kFlags[0].id, Kind::Check, kFlags[0].text);
    add(0, Kind::Label, " (MathML data is not embedded in MTEF 5.x files)");
    add(0, Kind::Group, "Converting priority when MTEF data found in MathML, LaTeX");
    add(kFlags[1].id, Kind::Check, kFlags[1].text);
    add(0, Kind::Label, " (MathML and TeX generated with MTEF data embed that data)");
  }

 private:
  static constexpr FlagBox kFlags[] = {
      {kMtUseMathMLId,
       "When opening or pasting an MTEF equation,use MathML data over the native MTEF data, if MathML data found",
       &ImpExpOptionValues::MtefImpMathML},
      {kMtUseMtefId,
       "When opening or pasting MathML or LaTeX, use native MTEF data instead of converting MathML or TeX, "
       "if MTEF found",
       &ImpExpOptionValues::MtefImpMTEF},
  };
};

// ---------------------------------------------------------------------------
// AsciiMath

class CImportExportAsciiMathPage : public ImpExpPage {
 public:
  explicit CImportExportAsciiMathPage(ImpExpSheet& s) : ImpExpPage(kAsciiMathPageId, "AsciiMath", s) {}
  void ShowValues() override {
    if (!initialised_) return;
    // The delimiter number is the position in the list: 0 is no delimiter, 1 backquotes, 2 amath
    // ... endamath and 3 amath alone.
    select(kAmDelimiterId, sheet_.values().AsciiMathDelimiter);
    set_check(kAmOmitId, sheet_.values().AsciiMathOmitAsterisk == 1);
  }
  void Store() override {
    if (selection(kAmDelimiterId) >= 0)
      sheet_.values().AsciiMathDelimiter = static_cast<int16_t>(selection(kAmDelimiterId));
    sheet_.values().AsciiMathOmitAsterisk = flag(checked(kAmOmitId));
  }

 protected:
  void build() override {
    add(0, Kind::Label, "Delimiter Type:");
    add(kAmDelimiterId, Kind::DropList);
    add(kAmOmitId, Kind::Check, "Omit Asterisk(*) - do not insert Dot symbol");
  }
  void Fill() override {
    for (const char* t : {"No delimiter", "` ... `", "amath ... endamath", "amath ..."}) add_item(kAmDelimiterId, t);
  }
};

// ---------------------------------------------------------------------------
// Speech

class CImportExportMathSpeechPage : public ImpExpPage {
 public:
  explicit CImportExportMathSpeechPage(ImpExpSheet& s) : ImpExpPage(kSpeechPageId, "Speech", s) {}
  void ShowValues() override {
    if (!initialised_) return;
    const ImpExpOptionValues& v = sheet_.values();
    // These fields are stored as int16_t, while a FlagBox row binds an int32_t member, so the
    // boxes are handled one by one.
    set_check(kSpByWordId, v.MathSpeechReadByWord == 1);
    set_check(kSpWholeNumberId, v.MathSpeechReadByWholeNumber == 1);
    set_check(kSpDashId, v.MathSpeechDashBetween == 1);
    set_check(kSpAllEndId, v.MathSpeechAllEndClause == 1);
    set_check(kSpEndId, v.MathSpeechEndClause == 1);
    set_text(kSpLinkId, v.SpeechDefaultLink);
    // Values other than 0 and 2 count as 1, so exactly one of the three buttons is checked: a
    // stored 5 shows the pre-defined link.
    const int link = v.MathSpeechUseLink == 0 ? 0 : v.MathSpeechUseLink == 2 ? 2 : 1;
    set_check(kSpUseVoiceId, link == 0);
    set_check(kSpUseBuiltInId, link == 1);
    set_check(kSpUseLinkId, link == 2);
    // This has to come after the checks are set, because follow() reads them to enable the
    // dependent controls.
    follow();
  }
  void Store() override {
    ImpExpOptionValues& v = sheet_.values();
    v.MathSpeechReadByWord = static_cast<int16_t>(flag(checked(kSpByWordId)));
    v.MathSpeechReadByWholeNumber = static_cast<int16_t>(flag(checked(kSpWholeNumberId)));
    v.MathSpeechDashBetween = static_cast<int16_t>(flag(checked(kSpDashId)));
    v.MathSpeechAllEndClause = static_cast<int16_t>(flag(checked(kSpAllEndId)));
    v.MathSpeechEndClause = static_cast<int16_t>(flag(checked(kSpEndId)));
    // The buttons store 0, 2 or 1. The typed link is saved only with the third button, cut to 127
    // characters; with the other two the link stored before stays, even if the edit holds
    // something else.
    if (checked(kSpUseVoiceId)) {
      v.MathSpeechUseLink = 0;
    } else if (checked(kSpUseLinkId)) {
      v.MathSpeechUseLink = 2;
      v.SpeechDefaultLink = text(kSpLinkId).substr(0, kSpeechLinkMax);
    } else {
      v.MathSpeechUseLink = 1;
    }
  }

 protected:
  void build() override {
    add(0, Kind::Group, "Speech Text Export");
    add(0, Kind::Label,
        "Math Speech Text is a similar expression as Human reads Math in English.  (For example, a + b = c : a plus b "
        "equals c)");
    add(kSpByWordId, Kind::Check, "Read by Word for Variables and Text, not by each character");
    add(kSpWholeNumberId, Kind::Check, "Read by Whole Number, not by each digit");
    add(kSpDashId, Kind::Check, "Add a dash(-) between words for multi-words ");
    add(kSpAllEndId, Kind::Check, "Add 'end~' clause for all nested blocks");
    add(kSpEndId, Kind::Check, "Add 'end~' clause at the end of the last internal block");
    add(0, Kind::Group, "Text-To-Speech (TTS)");
    add(0, Kind::Label,
        "It can be used by a TTS utility to read out. This is also useful for learning Math reading notation and "
        "various symbol names.");
    add(kSpUseVoiceId, Kind::Radio, "Use the OS built-in TTS to speak Math Text, if available");
    add(kSpUseBuiltInId, Kind::Radio, "Use the pre-defined link to speak the Math Speech Text");
    add(kSpUseLinkId, Kind::Radio, "Use this link to speak the Math Speech Text");
    add(kSpLinkId, Kind::Edit);
    add(0, Kind::Label, "The speech text can also be pasted into the text-to-speech web service of the link.");
    auto follow_click = [this](Event&) { follow(); };
    on(kSpAllEndId, Notify::Click, follow_click);
    on(kSpUseVoiceId, Notify::Click, follow_click);
    on(kSpUseBuiltInId, Notify::Click, follow_click);
    on(kSpUseLinkId, Notify::Click, follow_click);
  }

 private:
  // The last-block box follows the all-blocks box; the link's edit the
  // third button.
  void follow() {
    const bool all = checked(kSpAllEndId);
    // Switching off the all-blocks box clears the last-block box as well as greying it, so Store()
    // writes 0 for it. A stored 0 for all blocks with 1 for the last therefore shows both
    // unchecked.
    if (!all) set_check(kSpEndId, false);
    enable(kSpEndId, all);
    enable(kSpLinkId, checked(kSpUseLinkId));
  }
};

// ---------------------------------------------------------------------------
// Paths

class CImportExportPathPage : public ImpExpPage {
 public:
  explicit CImportExportPathPage(ImpExpSheet& s) : ImpExpPage(kPathsPageId, "Paths", s) {}
  void ShowValues() override {
    if (!initialised_) return;
    // Group i goes with folders()[i], in the order save as, conversion, style sets. The sheet's
    // constructor fills the folders in that order, so kGroups must not be reordered alone.
    for (size_t i = 0; i < kGroups.size(); ++i) {
      set_check(kGroups[i].check, sheet_.folders()[i].use == 1);
      set_text(kGroups[i].edit, sheet_.folders()[i].folder);
    }
  }
  void Store() override {
    for (size_t i = 0; i < kGroups.size(); ++i) {
      // The folder is stored even when its box is unchecked, so a path survives being switched
      // off.
      sheet_.folders()[i].use = flag(checked(kGroups[i].check));
      sheet_.folders()[i].folder = text(kGroups[i].edit);
    }
  }

 protected:
  void build() override {
    for (const Group& g : kGroups) {
      add(g.check, Kind::Check, g.text);
      add(g.edit, Kind::Edit);
      add(g.browse, Kind::Button, "...");
      on(g.browse, Notify::Click, [this, g](Event&) {
        std::string folder = text(g.edit);
        // The edit's current text is passed in. The edit changes only when a browser is set, it
        // returns true and the folder it leaves is not empty.
        if (browser() && browser()("Select a Directory", &folder) && !folder.empty()) set_text(g.edit, folder);
      });
    }
    add(0, Kind::Label, "(Default path:  My Documents\\Quillvane Equation Editor\\Quillvane~\\StyleSets )");
  }

 private:
  struct Group {
    int check, edit, browse;
    const char* text;
  };
  static constexpr std::array<Group, 3> kGroups = {{
      {kPathSaveAsCheckId, kPathSaveAsEditId, kPathSaveAsBrowseId, "Use this as a default Path for 'Save As' dialog"},
      {kPathConvertCheckId, kPathConvertEditId, kPathConvertBrowseId,
       "Use this as a Target Path for Batch Conversion"},
      {kPathStyleCheckId, kPathStyleEditId, kPathStyleBrowseId, "Use this Path for StyleSet files"},
  }};
};

// ---------------------------------------------------------------------------
// The sheet

ImpExpSheet::ImpExpSheet(const CImportExportOptions& options) : Dialog(kImpExpSheetId, kImpExpSheetTitle) {
  // The pages read the working copy through their reference to this sheet. The factory values are
  // fetched here too, so that OnFactorySetting() needs no access to the options.
  values_ = options.GetOptionValues();
  CImportExportOptions::GetDefaults(factory_);
  folders_[0] = {options.UseDefaultPathSaveAs, options.GetDefaultPathSaveAs()};
  folders_[1] = {options.UseDefaultPathConvert, options.GetDefaultPathConvert()};
  folders_[2] = {options.UseDefaultPathStyleSet, options.GetDefaultPathStyleSet()};
  // The order gives the page indexes: General is 0 and Speech is 5, which on_init() activates by
  // number. A page inserted between them would shift those numbers.
  pages_.push_back(std::make_unique<CImportExportGeneralPage>(*this));
  pages_.push_back(std::make_unique<CImportExportMathMLPage>(*this));
  pages_.push_back(std::make_unique<CImportExportTexPage>(*this));
  pages_.push_back(std::make_unique<CImportExportMtefPage>(*this));
  pages_.push_back(std::make_unique<CImportExportAsciiMathPage>(*this));
  pages_.push_back(std::make_unique<CImportExportMathSpeechPage>(*this));
  pages_.push_back(std::make_unique<CImportExportPathPage>(*this));
}

ImpExpSheet::~ImpExpSheet() = default;

ImpExpPage* ImpExpSheet::page(int index) const {
  return index >= 0 && index < page_count() ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

int ImpExpSheet::page_count() const { return static_cast<int>(pages_.size()); }

void ImpExpSheet::build() {
  auto set = std::make_unique<PageSet>(kImpExpPagesId);
  // The page set gets bare pointers while pages_ keeps ownership, so the pages must stay in pages_
  // as long as the set uses them.
  for (auto& p : pages_) set->add(p.get());
  add_pages(std::move(set));
  add(kFactorySettingId, Kind::Button, "&Factory Setting");
  add(IDCANCEL, Kind::Button, "Cancel");
  add(IDOK, Kind::Button, "OK");
  on(kFactorySettingId, Notify::Click, [this](Event&) { OnFactorySetting(); });
}

bool ImpExpSheet::on_init() {
  // The framework's sheet first creates its start page, the Speech page;
  // the sheet then shows the General page.
  PageSet* set = pages(kImpExpPagesId);
  set->activate(5);
  set->activate(0);
  touch();
  return true;
}

void ImpExpSheet::user_show_page(int index) {
  if (PageSet* set = pages(kImpExpPagesId)) set->activate(index);
  touch();
}

void ImpExpSheet::OnFactorySetting() {
  // Replacing the whole working copy also covers pages that were not opened and whose Store() will
  // not run. The options themselves do not change before OK.
  values_ = factory_;
  // Only the use marks are cleared; the folder texts stay and are shown again.
  for (FolderChoice& f : folders_) f.use = 0;
  // Set just for the loop below, where the General page reads it to reset its rate boxes. Left
  // set, a later ShowValues() would discard rates the user had typed.
  factory_rates_ = true;
  for (auto& p : pages_) p->ShowValues();
  factory_rates_ = false;
  touch();
}

void ImpExpSheet::OnOK() {
  // A page that was not created has no boxes showing its values, so storing it could overwrite
  // them with unchecked states. Its part of the working copy goes through unchanged.
  for (auto& p : pages_)
    if (p->created()) p->Store();
  Dialog::OnOK();
}

int RunImpExpSheet(CImportExportOptions& options) {
  ImpExpSheet sheet(options);
  // For any result but IDOK the function returns before the options are touched.
  if (sheet.DoModal() != IDOK) return IDCANCEL;
  options.SetOptionValues(sheet.GetOptionValues());
  options.UseDefaultPathSaveAs = sheet.GetUseDefaultPathSaveAs();
  options.UseDefaultPathConvert = sheet.GetUseDefaultPathConvert();
  options.UseDefaultPathStyleSet = sheet.GetUseDefaultPathStyleSet();
  options.SetDefaultPathSaveAs(sheet.GetDefaultPathSaveAs());
  options.SetDefaultPathConvert(sheet.GetDefaultPathConvert());
  options.SetDefaultPathStyleSet(sheet.GetDefaultPathStyleSet());
  return IDOK;
}

}  // namespace qv::dlg
