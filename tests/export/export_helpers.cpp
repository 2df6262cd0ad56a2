/*
 * Builds the documents that the vector-export tests work on and turns drawer output into text they
 * can compare. QVF text goes through read_into, which parses it and hands root, settings and
 * colours to a document; read_doc adds a test failure when that does not work, and eps_of goes on
 * to lay the document out and write it. The bundled fonts are installed before new_doc or read_doc
 * makes a document, because measurements depend on them. Shapes runs a single drawer on nodes it
 * owns, through the EPS context shared by the program.
 */
#include "export_helpers.h"

#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/elements.h"
#include "platform/fontlibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace et {

void use_bundled_fonts() {
  // The static is set on the first call only, so a test that changes the installed fonts has to
  // put them back itself.
  static const bool ok = [] {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    return qv::install_program_fonts(qv::FontSources::Bundled);
  }();
  ASSERT_TRUE(ok);
}

std::unique_ptr<ceqn> new_doc() {
  use_bundled_fonts();
  return std::make_unique<ceqn>();
}

bool read_into(ceqn& doc, const std::string& qvf) {
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(qvf.data(), qvf.size());
    // The reader reports bad text by throwing an unsigned; root is then still null, and the
    // document is left untouched.
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (!root) return false;
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  return true;
}

std::unique_ptr<ceqn> read_doc(const std::string& qvf) {
  use_bundled_fonts();
  auto doc = std::make_unique<ceqn>();
  if (!read_into(*doc, qvf)) {
    ADD_FAILURE() << "QVF text does not read";
    return nullptr;
  }
  return doc;
}

std::unique_ptr<ceqn> read_doc_file(const std::string& path) { return read_doc(read_all(path)); }

std::string data_path(const std::string& relative) { return (fs::path(QV_TEST_DATA) / relative).string(); }

std::string out_dir(const std::string& sub) {
  const char* env = std::getenv("QV_TEST_OUT");
  // The environment variable wins over the built-in path; one that is set but empty counts as not
  // set.
  fs::path p = fs::path(env && *env ? env : QV_TEST_OUT) / sub;
  fs::create_directories(p);
  return p.string();
}

ceq* line(const std::string& text, int32_t level) {
  ceq* box = celem_box::create(0, level);
  // Unsigned, so codes above 127 do not turn negative.
  for (unsigned char c : text) {
    // The first character becomes the child and the rest join its run; empty text leaves the box
    // without a child.
    ceq* ch = celem_char::create(kCharPlain, c);
    if (box->child) append_run(box->child, ch);
    else set_children(box, ch);
  }
  return box;
}

void lay_out(ceqn& doc, int32_t rate) {
  doc.view_rate = rate;
  if (doc.root) doc.relayout_full(doc.root);
}

int count(const std::string& hay, const std::string& needle) {
  int n = 0;
  // Continues after each match, so overlapping ones count once: "aa" is found twice in "aaaa". The
  // needle must not be empty, or the search would not advance.
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + needle.size())) ++n;
  return n;
}

std::vector<std::string> data_files(const std::string& folder, const std::string& ext) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(data_path(folder)))
    if (e.path().extension() == ext) out.push_back(e.path().string());
  // Directory iteration has no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace et

namespace et {

Shapes::Shapes() : doc(new_doc()) {}

Shapes::~Shapes() {
  // Each node is freed with its whole tree, so a listed node must not also hang below another
  // listed one.
  for (ceq* n : nodes) delete_node_tree(n);
}

ceq* Shapes::node(int32_t kind, int32_t id, int32_t code, int32_t level) {
  ceq* n = new_ceq(kind, id, code);
  n->size_level = level;
  nodes.push_back(n);
  return n;
}

std::string Shapes::eps(EpsShapeFn f, epsf_t& it) {
  EpsContext& ctx = eps_context();
  // The context outlives the call, so flags from an earlier drawer would otherwise show up in
  // used().
  std::fill(std::begin(ctx.used), std::end(ctx.used), false);
  ctx.doc = doc.get();
  std::string body;
  f(doc.get(), body, &it);
  ctx.doc = nullptr;
  return lines(body);
}

std::string Shapes::svg(qv::vec::SvgShapeFn f, epsf_t& it) {
  CMlXMLDocument xml;
  EXPECT_TRUE(xml.CreateByRoot("svg", ""));
  CMlXMLElement root = xml.GetRootElement();
  csvg_writer w(doc.get());
  f(w, xml, root, doc.get(), &it);
  return xml.GetXML(false);
}

std::string lines(const std::string& eps) {
  std::string s = eps;
  for (char& c : s)
    if (c == '\r') c = '\n';
  return s;
}

}  // namespace et

namespace et {

std::string qvf(const std::string& content) {
  static const std::string settings = [] {
    const std::string all = read_all(data_path("templates/boxes.qvf"));
    // Keeps what stands before the content of the template, read once per program.
    return all.substr(0, all.find("\\CONTENT"));
  }();
  return settings + "\\CONTENT{" + content + "}";
}

bool eps_of(const std::string& qvf_text, std::string& eps, std::string* body) {
  auto doc = read_doc(qvf_text);
  if (!doc) return false;
  lay_out(*doc, 100);
  std::string b;
  const bool ok = WriteEps(doc.get(), eps, b);
  if (body) *body = b;
  return ok;
}

}  // namespace et
