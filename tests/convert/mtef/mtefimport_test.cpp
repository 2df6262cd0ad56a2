// The order of the two MTEF paths for EPS files and metafile blocks, and
// the loading of their text without the older-format question.
#include "convert/mtef/mtefimport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "core/ceq.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "mlmtef_helpers.h"
#include "mtef_helpers.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/host.h"

using namespace mtef;

namespace {

Bytes S(char c) { return line(ch(kNumber, c)); }

// An EPS file whose comment lines hold the equation's text form, as
// MTEF producers write them, among other PostScript.
std::string eps_of(const Bytes& mtef) {
  const std::string text = encode_text(mtef) + "!";
  std::string s = "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 40 20\r%%EndComments\r%" + text_header("5!1!+-") + "\r";
  for (size_t i = 0; i < text.size(); i += 60) s += "%" + text.substr(i, 60) + "\r";
  return s + "%" + text_end("2!1!") + "\rgsave newpath 0 0 moveto\r(x) show grestore\r";
}

// A limit template without limits: the fallback writes nothing for it, the
// main reader refuses it.
const Bytes kLimitWithoutLimits = v5(line(tmpl(23, 0, S('1') + S('2') + S('3')) + ch(kVariable, 'z')));

}  // namespace

TEST(MtefImport, MainReaderFirstThenTheFallback) {
  struct Case {
    const char* name;
    std::string bytes;
    CMlMtefSource source;
    CMlMtefPath path;
  } cases[] = {
      {"EPS the main reader reads", eps_of(v5(line(ch(kVariable, 'x')))), CMlMtefSource::kEps, CMlMtefPath::kMainReader},
      {"EPS only the fallback reads", eps_of(kLimitWithoutLimits), CMlMtefSource::kEps, CMlMtefPath::kFallbackText},
      {"EPS only the fallback reads, in the one-line form",
       "%!PS-Adobe-3.0 EPSF-3.0\r%" + one_line_text(kLimitWithoutLimits) + "\rnewpath\r", CMlMtefSource::kEps,
       CMlMtefPath::kFallbackText},
      {"metafile block only the fallback reads", as_string(kLimitWithoutLimits), CMlMtefSource::kMetafileComment,
       CMlMtefPath::kFallbackBinary},
  };
  for (const Case& c : cases) {
    CMlMtefImport out;
    ASSERT_TRUE(ImportMtefEquation(c.bytes, c.source, &out)) << c.name;
    EXPECT_EQ(out.path, c.path) << c.name;
    if (c.path != CMlMtefPath::kMainReader) {
      // The main reader's refusal is what sent the data on.
      EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlIllegalMtef) << c.name;
      EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlMtef::Read_v5_templ_lim") << c.name;
      EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
                "Template selector 23 with variation 0, which it does not define (at byte 17 of the equation's data)")
          << c.name;
      EXPECT_EQ(mttest::fallback_content(out.qvf), "\\CONTENT{\\B[,,0,,,,,,]{\\C[,,0,2,,,,,](z)}}") << c.name;
    }
    ceqn_import_mgr reader;
    ceq* root = ReadImportedQvf(out.qvf, &reader);
    ASSERT_NE(root, nullptr) << c.name;
    unlink_and_delete_node(root);
  }
}

TEST(MtefImport, WhenBothFailTheMainReadersErrorStays) {
  Bytes seven = v5(line(ch(kVariable, 'x')));
  seven[0] = 7;
  for (const auto& [bytes, source] : {std::pair{eps_of(seven), CMlMtefSource::kEps},
                                      std::pair{as_string(seven), CMlMtefSource::kMetafileComment},
                                      std::pair{std::string("%!PS\rnewpath\r"), CMlMtefSource::kEps}}) {
    CMlMtefImport out;
    EXPECT_FALSE(ImportMtefEquation(bytes, source, &out));
    EXPECT_EQ(out.path, CMlMtefPath::kNone);
    EXPECT_EQ(out.qvf, "");
    EXPECT_NE(CMlError::GetInstance()->GetCode(), kMlNoError);
  }
  CMlMtefImport out;
  ImportMtefEquation(eps_of(seven), CMlMtefSource::kEps, &out);
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlMtefVersion);
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlMtef::Read_mt");
  EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
            "The equation's data is of MTEF version 7, which the program does not read (at byte 0 of the equation's "
            "data)");
}

TEST(MtefImport, FallbackTextLoadsWithoutTheOlderFormatQuestion) {
  qv::RecordingHost host;
  qv::set_host(&host);
  qv::AppSettings& settings = qv::app_settings();
  const qv::AppSettings saved = settings;
  settings.alert_diff_format = 1;
  settings.allow_older_format_prompt = 1;

  CMlMtefImport out;
  ASSERT_TRUE(ImportMtefEquation(as_string(kLimitWithoutLimits), CMlMtefSource::kMetafileComment, &out));
  // Read as any QVF text, its version 2.0.0 asks the question ...
  {
    ceqn_import_mgr reader;
    mybufferinputstream stream(out.qvf.data(), out.qvf.size());
    ceq* root = reader.read_document(&stream, 0);
    ASSERT_NE(root, nullptr);
    unlink_and_delete_node(root);
    EXPECT_EQ(host.messages.size(), 1u);
  }
  // ... read as an import, it does not, and the reader's setting is left as
  // it was.
  host.messages.clear();
  ceqn_import_mgr reader;
  ceq* root = ReadImportedQvf(out.qvf, &reader);
  ASSERT_NE(root, nullptr);
  unlink_and_delete_node(root);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(qvf_quiet_read);

  settings = saved;
  qv::set_host(nullptr);
}

// An EPS file's comment lines and a metafile's MTEF block, opened: the
// characters the code page lacks come through either path as themselves,
// and a matrix holding more cells than its header is refused by both with
// the counts.
TEST(MtefImport, PicturesKeepCharactersTheCodePageLacksAndRefuseExtraCells) {
  const Bytes kept = ch(kText, 0x4E2D) + ch(kText, 0xD83D) + ch(kText, 0xDE00);
  const Bytes read_by_main = v5(line(kept));
  // The limit without limits sends the data on to the fallback converter.
  const Bytes read_by_fallback = v5(line(tmpl(23, 0, S('1') + S('2') + S('3')) + kept));
  Bytes cells;
  for (char c : std::string("abcde")) cells = cells + S(c);
  const Bytes extra_cells = v5(line(matrix(2, 2, 2, 0, cells)));
  for (const CMlMtefSource source : {CMlMtefSource::kEps, CMlMtefSource::kMetafileComment}) {
    auto carried = [&](const Bytes& b) { return source == CMlMtefSource::kEps ? eps_of(b) : as_string(b); };
    for (const Bytes& equation : {read_by_main, read_by_fallback}) {
      CMlMtefImport out;
      ASSERT_TRUE(ImportMtefEquation(carried(equation), source, &out));
      ceqn_import_mgr reader;
      ceq* root = ReadImportedQvf(out.qvf, &reader);
      ASSERT_NE(root, nullptr) << out.qvf;
      std::vector<int32_t> codes;
      for (const ceq* n = root->child; n; n = n->next)
        if (n->kind == kNodeChar) codes.push_back(n->code);
      EXPECT_EQ(codes, (std::vector<int32_t>{qv::kUnicodeCharBase + 0x4E2D, qv::kUnicodeCharBase + 0x1F600}))
          << MtefPathName(out.path) << "\n" << out.qvf;
      unlink_and_delete_node(root);
    }
    CMlMtefImport out;
    EXPECT_FALSE(ImportMtefEquation(carried(extra_cells), source, &out));
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlMtef::Read_v5_matrix");
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(),
              "The matrix holds 5 cells where its header gives 2 rows and 2 columns (at byte 53 of the equation's "
              "data)");
  }
}
