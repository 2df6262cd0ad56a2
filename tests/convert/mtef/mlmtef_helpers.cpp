#include "mlmtef_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "convert/mtef/mlmtef.h"
#include "convert/mtef/mteffallback.h"
#include "convert/mtef/mtefimport.h"
#include "convert/mtef/mtefsource.h"
#include "platform/numfmt.h"
#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/mlunicodechar.h"
#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "platform/codepage.h"
#include "platform/fontlibrary.h"
#include "platform/appsettings.h"
#include "platform/host.h"

namespace mttest {

namespace {

std::set<std::string>& outputs() {
  static std::set<std::string> texts;
  return texts;
}
// Inputs the main reader converted for the callers' target, with its text
// and whether it warned.
struct Converted {
  std::string qvf;
  bool warned;
};
std::map<std::string, Converted>& converted_inputs() {
  static std::map<std::string, Converted> inputs;
  return inputs;
}

std::set<std::string>& fallback_outputs() {
  static std::set<std::string> texts;
  return texts;
}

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

// Differences between the two paths that the formats' rules make. Each
// accepts a pair of differing nodes (main reader, fallback), or a node that
// only one side has; anything else is a disagreement.
struct AgreementRule {
  const char* why;
  bool (*pair)(const ceq* m, const ceq* f);
  bool (*main_only)(const ceq* m);
  bool (*fallback_only)(const ceq* f);
};

bool is_template(const ceq* n, int id) { return n->kind == kNodeTemplate && n->id == id; }
// Whether the equation being compared is MTEF 3, and whether the main reader
// warned about it.
bool g_mtef3 = false;
bool g_warned = false;
bool has_pair_arrow(const ceq* n) {
  for (const ceq* c = n->child; c; c = c->next)
    if (c->kind == kNodeVariable && c->id >= 45 && c->id <= 50) return true;
  return false;
}
bool is_char(const ceq* n, int variant) { return n->kind == kNodeChar && n->id == variant; }
constexpr int kSymbolVariant = 2;

const AgreementRule kAgreementRules[] = {
    {"tilde and hat: an over template with a stretchy accent against the wide template 53",
     [](const ceq* m, const ceq* f) { return is_template(m, 46) && is_template(f, 53); }, nullptr, nullptr},
    {"harpoons: their own stretchy ids against the arrows 29, 30, 31 (HARPOON changes no id)",
     [](const ceq* m, const ceq* f) {
       return m->kind == kNodeVariable && f->kind == kNodeVariable && m->id >= 48 && m->id <= 54 && f->id >= 29 &&
              f->id <= 31;
     },
     nullptr, nullptr},
    {"arrows with texts over a pair of arrows: one template with a pair symbol against two nested arrow "
     "templates",
     [](const ceq* m, const ceq* f) {
       return m->kind == kNodeTemplate && f->kind == kNodeTemplate && m->id >= 40 && m->id <= 42 && has_pair_arrow(m) &&
              f->id >= 40 && f->id <= 44;
     },
     nullptr, nullptr},
    {"oriented contour integrals: the stretchy signs 43 and 44 against the contour glyph",
     [](const ceq* m, const ceq* f) {
       return m->kind == kNodeVariable && (m->id == 43 || m->id == 44) && f->kind == kNodeIntegral;
     },
     nullptr, nullptr},
    {"operators: = + - as symbols of the character table against text characters",
     [](const ceq* m, const ceq* f) {
       return is_char(m, kSymbolVariant) && f->kind == kNodeChar && f->id == 0 &&
              ((m->code == 187 && f->code == '=') || (m->code == 378 && f->code == '+') || (m->code == 291 && f->code == '-'));
     },
     nullptr, nullptr},
    {"letters and digits of the mathematical alphabets beyond U+FFFF: the letter in its style against the "
     "character kept by its code point",
     [](const ceq* m, const ceq* f) {
       int style, bits;
       return is_char(m, 0) && is_char(f, 0) && qv::is_unicode_char_code(f->code) &&
              MlPlaneOneLetter(qv::unicode_of_char_code(f->code), &style, &bits) == m->code;
     },
     nullptr, nullptr},
    {"MTEF 3 symbols: the character table by code bytes against the Symbol-font tables",
     [](const ceq* m, const ceq* f) { return g_mtef3 && is_char(m, kSymbolVariant) && is_char(f, kSymbolVariant); },
     [](const ceq* m) { return g_mtef3 && is_char(m, kSymbolVariant); }, nullptr},
    {"an embellishment standing alone decorates a placeholder % against an empty base", nullptr,
     [](const ceq* m) { return is_char(m, 0) && m->code == '%'; }, nullptr},
    {"constructs the target version lacks are dropped with a warning and written by the fallback",
     nullptr, nullptr, [](const ceq* f) { return g_warned && f->kind == kNodeTemplate; }},
};

bool same_node(const ceq* a, const ceq* b) { return a->kind == b->kind && a->id == b->id && a->code == b->code; }

std::string node_text(const ceq* n) { return n ? qv::format("(%d %d %d)", n->kind, n->id, n->code) : "(none)"; }

// Compares two runs of siblings with their children and attached accents.
void compare_runs(const ceq* a, const ceq* b, std::string* diffs, std::set<std::string>* used) {
  while (a || b) {
    // A pair rule takes the two nodes with what they hold.
    const AgreementRule* rule = nullptr;
    for (const AgreementRule& r : kAgreementRules)
      if (a && b && r.pair && r.pair(a, b)) rule = &r;
    if (rule) {
      used->insert(rule->why);
      a = a->next;
      b = b->next;
      continue;
    }
    if (a && b && same_node(a, b)) {
      compare_runs(a->child, b->child, diffs, used);
      compare_runs(a->next_attached, b->next_attached, diffs, used);
      a = a->next;
      b = b->next;
      continue;
    }
    for (const AgreementRule& r : kAgreementRules) {
      if (a && r.main_only && r.main_only(a)) {
        rule = &r;
        a = a->next;
      } else if (b && r.fallback_only && r.fallback_only(b)) {
        rule = &r;
        b = b->next;
      }
      if (rule) break;
    }
    if (!rule) {
      *diffs += node_text(a) + " | " + node_text(b) + "\n";
      return;
    }
    used->insert(rule->why);
  }
}

// Both paths on every input the main reader converted for the callers'
// target: the trees the editor reads from the two texts must agree but for
// the differences the formats' rules make.
void CheckAgreement() {
  int compared = 0;
  std::set<std::string> used;
  for (const auto& [input, converted] : converted_inputs()) {
    const std::string& main_qvf = converted.qvf;
    std::vector<uint8_t> mtef;
    int kind;
    if (!ExtractMtef(reinterpret_cast<const uint8_t*>(input.data()), static_cast<int>(input.size()), &mtef, &kind)) continue;
    std::string other;
    if (!convert_mtef_to_qvf(mtef.data(), static_cast<int>(mtef.size()), false, &other)) continue;
    ++compared;
    g_mtef3 = mtef[0] != 5 && mtef[0] != 6;
    g_warned = converted.warned;
    ceqn_import_mgr ra, rb;
    ceq* a = ReadImportedQvf(main_qvf, &ra);
    ceq* b = ReadImportedQvf(other, &rb);
    EXPECT_NE(b, nullptr) << other;
    std::string diffs;
    if (a && b) compare_runs(a, b, &diffs, &used);
    EXPECT_EQ(diffs, "") << main_qvf.substr(main_qvf.find("\\CONTENT")) << "\n" << other.substr(other.find("\\CONTENT"));
    if (a) unlink_and_delete_node(a);
    if (b) unlink_and_delete_node(b);
  }
  std::printf("[ agreement ] %d of %zu inputs compared (the others the fallback refuses)\n", compared,
              converted_inputs().size());
  for (const std::string& why : used) std::printf("[ agreement ] expected difference: %s\n", why.c_str());
}

// Reads the text as an imported equation into the document and lays it
// out; false (with a failure) when the editor cannot read it.
bool LoadAndLayOut(const std::string& qvf, ceqn_editor_state* doc) {
  ceqn_import_mgr reader;
  ceq* root = ReadImportedQvf(qvf, &reader);
  EXPECT_NE(root, nullptr) << "the editor cannot read:\n" << qvf;
  if (!root) return false;
  doc->set_root(root);
  doc->copy_settings_from(reader);
  doc->replace_color_table(reader.colors);
  doc->relayout_full(doc->root);
  EXPECT_GT(doc->root->box.bottom - doc->root->box.top, 0) << qvf;
  return true;
}

class OutputCheck : public ::testing::Environment {
 public:
  void TearDown() override {
    if (outputs().empty() && fallback_outputs().empty()) return;
    ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
    // The older-format question is on, as it is for a user who keeps it.
    qv::RecordingHost host;
    qv::set_host(&host);
    qv::AppSettings& settings = qv::app_settings();
    const qv::AppSettings saved = settings;
    settings.alert_diff_format = 1;
    settings.allow_older_format_prompt = 1;
    for (const std::string& qvf : fallback_outputs()) {
      ceqn_editor_state doc;
      LoadAndLayOut(qvf, &doc);
    }
    EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
    settings = saved;
    qv::set_host(nullptr);
    const std::string dtd = "file:///usr/share/xml/w3c-sgml-lib/schema/dtd/XX-MathML2-20031104/mathml2.dtd";
    std::string files;
    int index = 0;
    for (const std::string& qvf : outputs()) {
      ceqn_editor_state doc;
      if (!LoadAndLayOut(qvf, &doc)) continue;
      // The equation as the editor saves it goes to MathML.
      mystring saved;
      ASSERT_TRUE(ceqn_export_mgr::write_document(&doc, saved));
      std::string mathml;
      CMlMathMLExportOptions options;
      EXPECT_TRUE(ConvertQvfToMathML(saved.str(), &mathml, &options))
          << CMlError::GetInstance()->GetMessage() << " at " << CMlError::GetInstance()->GetWhere() << "\n" << saved.str();
      std::string path = std::string(QV_TEST_OUT) + "/mtef_mathml_" + std::to_string(getpid()) + "_" +
                         std::to_string(index++) + ".xml";
      std::ofstream(path, std::ios::binary) << "<!DOCTYPE math SYSTEM \"" << dtd << "\">\n" << qv::narrow_to_utf8(mathml);
      files += " " + path;
    }
    CheckAgreement();
    qv::uninstall_program_fonts();
    if (!files.empty()) {
      EXPECT_EQ(run("xmllint --noout --nonet --valid" + files + " 2>&1"), "");
    }
    for (int i = 0; i < index; ++i)
      std::remove((std::string(QV_TEST_OUT) + "/mtef_mathml_" + std::to_string(getpid()) + "_" + std::to_string(i) + ".xml").c_str());
  }
};

const auto* const kOutputCheck = ::testing::AddGlobalTestEnvironment(new OutputCheck);

}  // namespace

Read read(const mtef::Bytes& bytes, int dump_flags, short platform, short version) {
  BeginMlConversion();
  CMlImportOptions options;
  options.platform = platform;
  options.version = version;
  CMlMtef reader(options);
  Read r;
  r.ok = reader.ReadMtef(bytes.data(), static_cast<int>(bytes.size())) && reader.OutputQvf(r.qvf);
  if (!r.ok) r.qvf.clear();
  if (reader.GetRoot()) r.dump = DumpMlTree(*reader.GetRoot(), dump_flags);
  size_t at = r.qvf.find("\\CONTENT");
  if (at != std::string::npos) r.content = r.qvf.substr(at);
  r.code = CMlError::GetInstance()->GetCode();
  r.place = CMlError::GetInstance()->GetWhere();
  r.message = CMlError::GetInstance()->GetMessage();
  r.warnings = CMlWarning::GetInstance()->GetText();
  if (r.ok) {
    outputs().insert(r.qvf);
    if (platform == 0 && version == 832) converted_inputs()[mtef::as_string(bytes)] = {r.qvf, !r.warnings.empty()};
  }
  return r;
}

std::string fallback(const mtef::Bytes& bytes, bool text_form) {
  std::string qvf;
  if (!convert_mtef_to_qvf(bytes.data(), static_cast<int>(bytes.size()), text_form, &qvf)) {
    EXPECT_EQ(qvf, "");
    return "";
  }
  fallback_outputs().insert(qvf);
  return qvf;
}

std::string fallback_content(const std::string& qvf) {
  size_t at = qvf.find("\\CONTENT");
  return at == std::string::npos ? "" : qvf.substr(at);
}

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
