// The program's two QVF readers agree on the corpus: every document of
// tests/data/qvf, and what the model's writer makes of it in either settings
// form, converts to MathML, LaTeX, AsciiMath and speech text, and the
// written copies convert to the same text as the original (or fail the
// same way where a target has no form for a node).
#include "convert/qvf/mlconvert.h"
#include "convert/qvf/qvflatex.h"
#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "platform/processstate.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "tests/read_all.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvtest::read_all;

// The text the model writes for a document it read, in the settings form
// asked for; empty when the model cannot read it.
std::string rewrite(const std::string& text, bool compact) {
  ceqn_import_mgr reader;
  mybufferinputstream s(text.data(), text.size());
  ceq* root = reader.read_document(&s, 0);
  if (!root) return "";
  ceqn doc;
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  doc.title = reader.title;
  qv::set_compact_format_hook([compact] { return compact; });
  mystring out;
  ceqn_export_mgr::write_document(&doc, out);
  qv::set_compact_format_hook(nullptr);
  return out.str();
}

struct Target {
  const char* name;
  std::function<bool(const std::string&, std::string*)> convert;
};

std::vector<Target> targets() {
  static const CMlMathMLExportOptions mathml;
  static const CMlLatexExportOptions latex;
  static const CMlAsciiMathExportOptions ascii;
  static const CMlSpeechExportOptions speech;
  return {
      {"MathML", [](const std::string& q, std::string* o) { return ConvertQvfToMathML(q, o, &mathml); }},
      {"LaTeX", [](const std::string& q, std::string* o) { return ConvertQvfToLatex(q, o, &latex); }},
      {"AsciiMath", [](const std::string& q, std::string* o) { return ConvertQvfToAsciiMath(q, o, &ascii); }},
      {"speech", [](const std::string& q, std::string* o) { return ConvertQvfToSpeech(q, o, &speech); }},
  };
}

// The conversions the converter refuses by rule: an integral sign, a large
// operator or a wide symbol standing alone, outside its template, is
// nothing AsciiMath or speech can write, and an empty text is no success.
bool refused(const fs::path& file, const std::string& target) {
  const std::string name = file.filename().string();
  return (name == "kw_I.qvf" || name == "kw_L.qvf" || name == "kw_VS.qvf") &&
         (target == "AsciiMath" || target == "speech");
}

}  // namespace

TEST(QvfCorpus, TheConverterReadsTheCorpusAndWhatTheModelWrites) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA) / "qvf")) {
    if (entry.path().extension() != ".qvf") continue;
    ++files;
    const std::string original = read_all(entry.path());
    const std::string full = rewrite(original, false);
    const std::string compact = rewrite(original, true);
    ASSERT_FALSE(full.empty()) << entry.path();
    ASSERT_FALSE(compact.empty()) << entry.path();
    for (const Target& t : targets()) {
      CMlError* e = CMlError::GetInstance();
      std::string out[3];
      bool ok[3];
      int code[3];
      std::string place[3];
      const std::string* texts[3] = {&original, &full, &compact};
      for (int i = 0; i < 3; ++i) {
        ok[i] = t.convert(*texts[i], &out[i]);
        code[i] = e->GetCode();
        place[i] = e->GetWhere();
      }
      if (refused(entry.path(), t.name)) {
        EXPECT_FALSE(ok[0]) << entry.path() << " to " << t.name;
      } else {
        EXPECT_TRUE(ok[0]) << entry.path() << " to " << t.name << ": " << GetMlErrorMessage(code[0]) << " at "
                           << place[0];
      }
      for (int i = 1; i < 3; ++i) {
        const char* form = i == 1 ? " written in full" : " written compactly";
        EXPECT_EQ(ok[i], ok[0]) << entry.path() << form << " to " << t.name << ": " << place[i];
        EXPECT_EQ(out[i], out[0]) << entry.path() << form << " to " << t.name;
        EXPECT_EQ(code[i], code[0]) << entry.path() << form << " to " << t.name;
        EXPECT_EQ(place[i], place[0]) << entry.path() << form << " to " << t.name;
      }
    }
  }
  EXPECT_GT(files, 0);
  qv::reset_process_state();
}

TEST(QvfCorpus, EveryFixtureConvertsToEveryTextFormat) {
  // Every QVF file of the tests' data, as File Open takes it and as
  // "qvtool convert --from qvf" hands it on (settings blocks empty or short,
  // no creator line, struts), to every text format the tool writes.
  static const CMlMathMLExportOptions mathml;
  static CMlMathMLExportOptions xhtml;
  xhtml.html_page = 1;
  static const CMlAsciiMathExportOptions ascii;
  static const CMlSpeechExportOptions speech;
  auto latex = [](short flavour) {
    return [flavour](const std::string& q, std::string* o) {
      CMlLatexExportOptions options;
      options.flavour = flavour;
      return ConvertQvfToLatex(q, o, &options);
    };
  };
  const std::vector<Target> formats = {
      {"mathml", [](const std::string& q, std::string* o) { return ConvertQvfToMathML(q, o, &mathml); }},
      {"xhtml", [](const std::string& q, std::string* o) { return ConvertQvfToMathML(q, o, &xhtml); }},
      {"latex", latex(kLatexFlavourLatex)},
      {"amslatex", latex(kLatexFlavourAms)},
      {"mediawiki", latex(kLatexFlavourMediaWiki)},
      {"latex-body", latex(kLatexFlavourBody)},
      {"asciimath", [](const std::string& q, std::string* o) { return ConvertQvfToAsciiMath(q, o, &ascii); }},
      {"wolfram", [](const std::string& q, std::string* o) { return ConvertQvfToWolframAlpha(q, o, &ascii); }},
      {"speech", [](const std::string& q, std::string* o) { return ConvertQvfToSpeech(q, o, &speech); }},
      {"plaintex", [](const std::string& q, std::string* o) { return QvfToPlainTex(q, o); }},
  };
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(QV_TEST_DATA))) {
    if (entry.path().extension() != ".qvf") continue;
    ++files;
    const std::string text = read_all(entry.path());
    const std::string name = entry.path().filename().string();
    for (const Target& f : formats) {
      std::string out;
      const bool ok = f.convert(text, &out);
      const std::string why = GetMlErrorMessage(CMlError::GetInstance()->GetCode()) + " at " +
                              CMlError::GetInstance()->GetWhere();
      // Signs outside their templates are nothing AsciiMath or speech can
      // say, nor are spaces and fills alone anything speech can: refused
      // with the reason.
      const std::string format = f.name;
      const bool nothing = ((name == "kw_I.qvf" || name == "kw_L.qvf" || name == "kw_VS.qvf") &&
                            (format == "asciimath" || format == "speech")) ||
                           (name == "guides.qvf" && format == "speech");
      if (nothing) {
        EXPECT_FALSE(ok) << entry.path() << " to " << f.name;
        EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlNothingWritten) << entry.path() << " to " << f.name;
        continue;
      }
      EXPECT_TRUE(ok) << entry.path() << " to " << f.name << ": " << why;
    }
  }
  EXPECT_GT(files, 150);
  qv::reset_process_state();
}
