/*
 * Turns MathType bytes into the editor's text and the diagnostics the tests compare, and checks at
 * the end of the run that the converted texts hold up beyond those comparisons. Each successful
 * conversion in read() leaves its text in the set behind outputs(). After the last test, the
 * registered environment loads every kept text as the editor does, lays it out, saves it, converts
 * it to MathML and has xmllint validate the results in one go.
 */
#include "mathtype_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

#include "convert/mathtype/mlmathtype.h"
#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "platform/codepage.h"
#include "platform/fontlibrary.h"

namespace mttest {

namespace {

// A set, so a text that several tests produce is checked once.
std::set<std::string>& outputs() {
  static std::set<std::string> texts;
  return texts;
}

// Empty means exit status 0, whatever was printed. A failing command gives its output, or "failed:
// " and the command when it printed nothing.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "cannot run: " + command;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  return rc == 0 ? "" : (out.empty() ? "failed: " + command : out);
}

class OutputCheck : public ::testing::Environment {
 public:
  void TearDown() override {
    if (outputs().empty()) return;
    ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
    const std::string dtd = "file:///usr/share/xml/w3c-sgml-lib/schema/dtd/XX-MathML2-20031104/mathml2.dtd";
    std::string files;
    int index = 0;
    for (const std::string& qvf : outputs()) {
      ceqn_import_mgr reader;
      mybufferinputstream stream(qvf.data(), qvf.size());
      ceq* root = reader.read_document(&stream, 0);
      EXPECT_NE(root, nullptr) << "the editor cannot read:\n" << qvf;
      if (!root) continue;
      ceqn_editor_state doc;
      doc.set_root(root);
      doc.copy_settings_from(reader);
      doc.replace_color_table(reader.colors);
      doc.relayout_full(doc.root);
      EXPECT_GT(doc.root->box.bottom - doc.root->box.top, 0) << qvf;
      // The equation as the editor saves it goes to MathML.
      mystring saved;
      ASSERT_TRUE(ceqn_export_mgr::write_document(&doc, saved));
      std::string mathml;
      CMlMathMLExportOptions options;
      EXPECT_TRUE(ConvertQvfToMathML(saved.str(), &mathml, &options))
          << CMlError::GetInstance()->GetMessage() << " at " << CMlError::GetInstance()->GetWhere() << "\n" << saved.str();
      // The index moves on only when a file is written, so the names run from 0 to index - 1
      // without gaps, as the removal below expects. The process id keeps test processes running
      // side by side apart.
      std::string path = std::string(QV_TEST_OUT) + "/mtef_mathml_" + std::to_string(getpid()) + "_" +
                         std::to_string(index++) + ".xml";
      // The temporary stream closes at the end of this statement, so the file is complete before
      // xmllint opens it.
      std::ofstream(path, std::ios::binary) << "<!DOCTYPE math SYSTEM \"" << dtd << "\">\n" << qv::narrow_to_utf8(mathml);
      files += " " + path;
    }
    qv::uninstall_program_fonts();
    EXPECT_EQ(run("xmllint --noout --nonet --valid" + files + " 2>&1"), "");
    for (int i = 0; i < index; ++i)
      std::remove((std::string(QV_TEST_OUT) + "/mtef_mathml_" + std::to_string(getpid()) + "_" + std::to_string(i) + ".xml").c_str());
  }
};

// Registered during static initialization; googletest owns the object and deletes it.
const auto* const kOutputCheck = ::testing::AddGlobalTestEnvironment(new OutputCheck);

}  // namespace

Read read(const mtef::Bytes& bytes, int dump_flags, short platform, short version) {
  BeginMlConversion();
  CMlImportOptions options;
  options.platform = platform;
  options.version = version;
  CMlMathType reader(options);
  Read r;
  r.ok = reader.ReadMathType(bytes.data(), static_cast<int>(bytes.size())) && reader.OutputQvf(r.qvf);
  if (!r.ok) r.qvf.clear();
  if (r.ok) outputs().insert(r.qvf);
  // A failed read may still leave a tree, so the dump does not depend on ok.
  if (reader.GetRoot()) r.dump = DumpMlTree(*reader.GetRoot(), dump_flags);
  size_t at = r.qvf.find("\\CONTENT");
  if (at != std::string::npos) r.content = r.qvf.substr(at);
  r.code = CMlError::GetInstance()->GetCode();
  r.place = CMlError::GetInstance()->GetWhere();
  r.warnings = CMlWarning::GetInstance()->GetText();
  return r;
}

// Drops two lines and four characters from each later one: "a\n  b\n    c\n" gives "c\n". A line
// shorter than four characters stays whole.
std::string line_content(const std::string& dump) {
  std::istringstream in(dump);
  std::string line, out;
  int seen = 0;
  while (std::getline(in, line)) {
    if (++seen <= 2) continue;  // the root and the line's box
    out += (line.size() >= 4 ? line.substr(4) : line) + "\n";
  }
  return out;
}

}  // namespace mttest
