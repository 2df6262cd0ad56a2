// The Import/Export Options sheet: seven pages over a working copy of the
// import/export options and the three folder choices, the Factory Setting
// button, and the copy and export rates and PNG resolution of the display
// settings. Nothing reaches the program's options until OK; the rates and
// the resolution are written by the General page at OK.
#pragma once

#include "dialogs/kit.h"
#include "platform/impexp.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace qv::dlg {

// The sheet's caption string doubles as its template id.
constexpr int kImpExpSheetId = 59410;
constexpr const char* kImpExpSheetTitle = "Import/Export Options";
constexpr int kImpExpPagesId = 12320;
constexpr int kFactorySettingId = 1000;

// Page template ids.
enum : int {
  kGeneralPageId = 1800,
  kMathMLPageId = 1801,
  kTexPageId = 1802,
  kMtefPageId = 1803,
  kPathsPageId = 1807,
  kAsciiMathPageId = 1810,
  kSpeechPageId = 1811,
};

// Controls of the pages.
enum : int {
  // General
  kClipOleId = 1303, kClipWmfId = 1229, kClipBitmapId = 1238, kClipTextId = 1230, kClipTextIdxId = 1231,
  kCopyRateId = 1258, kExportRateId = 1259, kOleFontsId = 1234, kOleBitmapId = 1235, kPngWhiteId = 1278,
  kPngResId = 1301, kEpsRgbId = 1232, kEpsByCharId = 1233, kEpsTiffId = 1236, kEpsMathMLId = 1237,
  kMinBoxId = 1240,
  // MathML
  kMmlFormatId = 1208, kMmlEntityId = 1209, kMmlQvfAnnoId = 1210, kMmlTexAnnoId = 1211, kMmlContentId = 1212,
  kMmlBlockOnlyId = 1241, kMmlHtmlId = 1213, kMmlWarnId = 1214, kMmlIndentId = 1242, kMmlMinimizeId = 1245,
  kMmlAllTagsId = 1215, kMmlUseQvfId = 1216, kMmlUseTexId = 1217, kMmlUseMtefId = 1218, kMmlIgnoreDtdId = 1219,
  kSvgFontsId = 1239, kSvgXmlId = 1243,
  // TeX
  kTexQvfAnnoId = 1220, kTexWarnId = 1221, kTexDocClassId = 1222, kTexMathStyleId = 1223, kTexNewLineId = 1224,
  kTexPackagesId = 1101, kTexAllBlocksId = 1225, kTexUseQvfId = 1226, kTexUseMtefId = 1227,
  // MTEF (1229 is the General page's WMF box on its own page)
  kMtUseMathMLId = 1228, kMtUseMtefId = 1229,
  // AsciiMath
  kAmDelimiterId = 1286, kAmOmitId = 1287,
  // Speech
  kSpByWordId = 1293, kSpWholeNumberId = 1294, kSpDashId = 1288, kSpAllEndId = 1295, kSpEndId = 1289,
  kSpUseVoiceId = 1290, kSpUseBuiltInId = 1291, kSpUseLinkId = 1292, kSpLinkId = 1279,
  // Paths: check box, edit and "..." button of each folder
  kPathSaveAsCheckId = 3138, kPathSaveAsEditId = 3139, kPathSaveAsBrowseId = 3140,
  kPathConvertCheckId = 3141, kPathConvertEditId = 3142, kPathConvertBrowseId = 3143,
  kPathStyleCheckId = 3170, kPathStyleEditId = 3171, kPathStyleBrowseId = 3172,
};

// The bit of the package list's entry i is 2^(i + 1).
constexpr int kPackageCount = 9;
extern const char* const kPackageNames[kPackageCount];
// The resolution list's numbers by index; the last stands for none (0).
constexpr int kResolutionCount = 13;
extern const int kResolutions[kResolutionCount];

// The folder browser of the Paths page: the chosen folder, or false when
// the user cancelled. The program installs the toolkit's; tests script it.
using FolderBrowser = std::function<bool(const std::string& title, std::string* folder)>;
void set_folder_browser(FolderBrowser browser);

class ImpExpSheet;

// A page: its values come from the sheet's working copy (ShowValues) and
// go back into it at OK (Store), only when the page was created.
class ImpExpPage : public Panel {
 public:
  ImpExpPage(int id, std::string title, ImpExpSheet& sheet) : Panel(id, std::move(title)), sheet_(sheet) {}
  virtual void ShowValues() = 0;
  virtual void Store() = 0;

 protected:
  bool on_init() override {
    initialised_ = true;
    Fill();
    ShowValues();
    return true;
  }
  // Fills the lists (once per window).
  virtual void Fill() {}
  bool initialised_ = false;
  ImpExpSheet& sheet_;
};

struct FolderChoice {
  int use = 0;
  std::string folder;
};

class ImpExpSheet : public Dialog {
 public:
  explicit ImpExpSheet(const CImportExportOptions& options);
  ~ImpExpSheet() override;

  ImpExpOptionValues GetOptionValues() const { return values_; }
  int GetUseDefaultPathSaveAs() const { return folders_[0].use; }
  std::string GetDefaultPathSaveAs() const { return folders_[0].folder; }
  int GetUseDefaultPathConvert() const { return folders_[1].use; }
  std::string GetDefaultPathConvert() const { return folders_[1].folder; }
  int GetUseDefaultPathStyleSet() const { return folders_[2].use; }
  std::string GetDefaultPathStyleSet() const { return folders_[2].folder; }

  // The working copy the pages edit.
  ImpExpOptionValues& values() { return values_; }
  std::array<FolderChoice, 3>& folders() { return folders_; }
  // Factory Setting: the factory record, the folder choices off (their
  // texts stay), rates 100 % and 200 %, every page shown again.
  void OnFactorySetting();
  ImpExpPage* page(int index) const;
  int page_count() const;
  // Activates a page as the user's click on its tab does.
  void user_show_page(int index);

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  ImpExpOptionValues values_;
  ImpExpOptionValues factory_;
  std::array<FolderChoice, 3> folders_;
  std::vector<std::unique_ptr<ImpExpPage>> pages_;
  bool factory_rates_ = false;
  friend class CImportExportGeneralPage;
};

// Runs the sheet over the program's options; OK copies the values and the
// folder choices back. The answer, IDOK or IDCANCEL.
int RunImpExpSheet(CImportExportOptions& options);

}  // namespace qv::dlg
