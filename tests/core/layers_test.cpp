// The libraries point one way: each folder includes only the folders of the
// libraries it links, so an include that points up (which would bring back
// a link cycle) or sideways (the exports reaching into the document, a
// converter into the editor) fails here. The toolkit stays in the
// application, its dialog views and the palettes; cairo behind the
// platform's canvas (and the one blit of the view window); every other
// outside library in the folder that wraps it. A new folder needs its line
// in the table below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Folders = std::set<std::string>;

Folders operator+(Folders a, const Folders& b) {
  a.insert(b.begin(), b.end());
  return a;
}

const Folders kPlatform = {"platform"};
const Folders kCore = kPlatform + Folders{"core"};
const Folders kLayout = kCore + Folders{"layout"};
const Folders kSymbols = kLayout + Folders{"layout/symbols"};
const Folders kTemplates = kSymbols + Folders{"layout/templates"};
// The converters need only QVF text and the core's ids and tables, not its
// tree operations or the layout; the plain-TeX dialect reads into the
// layout's tree.
const Folders kModel = kCore + Folders{"convert/model"};
const Folders kQvf = kModel + Folders{"convert/qvf"};
const Folders kReaders = kQvf + Folders{"convert/readers",        "convert/readers/asciimath", "convert/readers/latex",
                                        "convert/readers/mathml", "convert/readers/speech",    "convert/readers/plaintex"};
const Folders kMtef = kReaders + Folders{"convert/mtef"};
const Folders kEditor = kReaders + kTemplates + Folders{"editor"};
// The vector writers draw a laid-out equation: the layout and its stretchy
// symbols, and the converters' XML tree for SVG; no editing, no templates.
const Folders kExport = kSymbols + kModel + Folders{"export"};
const Folders kPaletteModel = kEditor + Folders{"palettes/model"};
const Folders kDocument = kEditor + kExport + kMtef + Folders{"document"};
const Folders kDialogs = kDocument + Folders{"dialogs"};
const Folders kDialogViews = kDialogs + Folders{"dialogs/wx"};
const Folders kApp = kDialogViews + Folders{"app"};
const Folders kPalettes = kApp + kPaletteModel + Folders{"palettes"};
// The developer tools, fuzz targets and benchmarks drive everything below
// the toolkit.
const Folders kToolkitFree = kDialogs + kPaletteModel;

// Each source folder: the folders it may include from.
const std::map<std::string, Folders>& rules() {
  static const std::map<std::string, Folders> r = {
      {"platform", kPlatform},
      {"core", kCore},
      {"layout", kLayout},
      {"layout/symbols", kSymbols},
      {"layout/templates", kTemplates},
      {"convert/model", kModel},
      // The XML parser module sees only the line it is loaded across.
      {"convert/model/xmlparser", {"convert/model"}},
      {"convert/qvf", kQvf},
      {"convert/readers", kReaders},
      {"convert/readers/asciimath", kReaders},
      {"convert/readers/latex", kReaders},
      {"convert/readers/mathml", kReaders},
      {"convert/readers/speech", kReaders},
      {"convert/readers/plaintex", kReaders + kTemplates},
      {"convert/mtef", kMtef},
      {"editor", kEditor},
      {"palettes/model", kPaletteModel},
      {"export", kExport},
      {"document", kDocument},
      {"dialogs", kDialogs},
      {"dialogs/wx", kDialogViews},
      {"app", kApp},
      {"palettes", kPalettes},
      {"tools/qvtool", kToolkitFree},
      {"tools/keytables", kToolkitFree},
      {"fuzz", kToolkitFree},
      // Benchmarks find the source tree and its data as the tests do
      // (tests/test_paths.h).
      {"bench", kToolkitFree + Folders{"tests"}},
      // The least toolkit program the start is measured against: the
      // toolkit and nothing of ours.
      {"bench/toolkit", {}},
  };
  return r;
}

// Outside libraries by the first part of their headers' names, and the
// folders that may include them. Tests may include whatever their library
// does, except the toolkit.
struct Outside {
  const char* header;
  Folders folders;
  bool toolkit = false;
};
const std::vector<Outside>& outside() {
  static const Folders gui = {"app", "dialogs/wx", "palettes", "bench/toolkit", "tests/app", "tests/palettes"};
  static const std::vector<Outside> o = {
      {"wx/", gui, true},
      {"gtk/", gui, true},
      {"gdk/", gui, true},
      {"X11/", {"app", "tests/app", "tests/palettes"}, true},
      {"cairo", {"platform", "app"}},
      {"ft2build.h", {"platform", "export"}},
      {"freetype/", {"platform", "export"}},
      {"fontconfig/", {"platform"}},
      {"hpdf", {"export"}},
      {"xercesc/", {"convert/model/xmlparser"}},
      {"curl/", {"document"}},
      {"jpeglib.h", {"document"}},
      {"gif_lib.h", {"document"}},
      {"png.h", {"platform", "document", "palettes/model"}},
      {"zlib.h", {"platform", "core", "document"}},
      {"espeak-ng/", {"platform"}},
      {"iconv.h", {"platform"}},
  };
  return o;
}

bool is_source(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".inc" || ext == ".c";
}

}  // namespace

TEST(Layers, EveryFolderIncludesOnlyWhatItsLibraryLinks) {
  const fs::path root(QV_SOURCE_DIR);
  const std::regex project_include(R"(^\s*#\s*include\s*"([^"]+)/[^/"]+")");
  const std::regex outside_include(R"(^\s*#\s*include\s*<([^>]+)>)");
  std::set<std::string> folders_seen;
  for (const char* top : {"platform", "core", "layout", "convert", "editor", "export", "document", "dialogs", "app",
                          "palettes", "tools", "fuzz", "bench", "tests"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || !is_source(entry.path())) continue;
      const std::string folder = fs::relative(entry.path().parent_path(), root).generic_string();
      const bool test = folder.rfind("tests", 0) == 0;
      const auto rule = rules().find(folder);
      if (!test) {
        folders_seen.insert(folder);
        ASSERT_NE(rule, rules().end()) << folder << " has no layering rule (" << entry.path() << ")";
      }
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!test && std::regex_search(line, m, project_include)) {
          EXPECT_TRUE(rule->second.count(m[1].str())) << entry.path().string() << ":" << n << " includes " << m[1];
        } else if (std::regex_search(line, m, outside_include)) {
          const std::string header = m[1].str();
          for (const Outside& o : outside()) {
            if (header.rfind(o.header, 0) != 0) continue;
            if (test && !o.toolkit) continue;
            EXPECT_TRUE(o.folders.count(folder)) << entry.path().string() << ":" << n << " includes <" << header << ">";
          }
        }
      }
    }
  }
  // Every rule is of a folder that exists: a renamed folder takes its rule
  // along.
  for (const auto& [folder, may_use] : rules()) EXPECT_TRUE(folders_seen.count(folder)) << folder;
}
