// Exports a user can rely on, through Save As: ordinary equations save as
// PDF, and what a picture carries opens back as the equation that was
// saved.
#include "core/qvfwriter.h"
#include "document/filetypes.h"
#include "document_helpers.h"
#include "export/pdf.h"
#include "pictures_helpers.h"

#include <filesystem>

namespace dt {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) { return pt::read_all(std::string(QV_TEST_DATA) + "/exports/" + name); }

std::string qvf_of(CQuillvaneDoc& d) {
  mystring text;
  EXPECT_TRUE(ceqn_export_mgr::write_document(&d, text));
  return pt::without_date(std::string(text.data() ? text.data() : "", text.length()));
}

class Exports : public DocTest {};

// Equations whose glyph subsets the PDF library could not write (the
// subset's tables ended on a 4 KiB boundary): the upright letters e, g and r
// of the program's Times face in any order, an operator name with a
// relation.
TEST_F(Exports, OrdinaryEquationsSaveAsPdfAndOpenBack) {
  for (const char* name : {"pdf_upright_erg.qvf", "pdf_upright_gre.qvf", "pdf_det.qvf"}) {
    const std::string text = fixture(name);
    ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size())) << name;
    const std::string path = tmp + "/" + fs::path(name).stem().string() + ".pdf";
    EXPECT_TRUE(doc->SaveByType(qv::kSavePdf, path)) << name;
    EXPECT_TRUE(host.messages.empty()) << name << ": " << (host.messages.empty() ? "" : host.messages[0].text);
    host.messages.clear();
    CQuillvaneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path) && back.path_name == path) << name;
    EXPECT_EQ(qvf_of(back), qvf_of(*doc)) << name;
  }
}

// A page the library refuses (taller than its 14,400 points) is reported
// with the library's own error number and name, not a bare "1".
TEST_F(Exports, APdfTheLibraryRefusesNamesTheLibrarysReason) {
  std::string lines;
  for (int i = 0; i < 1100; ++i) lines += "\\B{\\C(x)}";
  const std::string text =
      "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{\\M(0,0){" + lines + "}}";
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  EXPECT_FALSE(doc->SaveByType(qv::kSavePdf, tmp + "/tall.pdf"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Saving PDF file failed : Error No.= 0x1054 \n\n (Error from Haru PDF library: page invalid size (0x1054, "
            "detail 0).) \n");
  EXPECT_FALSE(fs::exists(tmp + "/tall.pdf"));
}

}  // namespace
}  // namespace dt
