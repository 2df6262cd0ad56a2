// Shared fixtures of the vector-export tests: documents read from QVF text
// and laid out in the bundled fonts, small hand-built trees, and the
// paths of the test data.
#pragma once

#include "core/ceq.h"
#include "core/ceqn.h"
#include "tests/read_all.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace et {

// Measures with the bundled fonts alone (once per program).
void use_bundled_fonts();

// A document with the built-in settings and no root, or one read from QVF
// text (null with a test failure when the text does not read).
std::unique_ptr<ceqn> new_doc();
std::unique_ptr<ceqn> read_doc(const std::string& qvf);
// Reads QVF text into a document (an editor's state, say); false when the
// text does not read.
bool read_into(ceqn& doc, const std::string& qvf);
std::unique_ptr<ceqn> read_doc_file(const std::string& path);

using qvtest::read_all;
std::string data_path(const std::string& relative);  // under tests/data
std::string out_dir(const std::string& sub);          // under the test artifacts, created

// A box (slot) holding plain characters.
ceq* line(const std::string& text, int32_t level = 0);
// Lays the document's root out at `rate`.
void lay_out(ceqn& doc, int32_t rate = 3200);

// Counts the occurrences of `needle`.
int count(const std::string& hay, const std::string& needle);

// The files of a test-data folder with an extension, sorted.
std::vector<std::string> data_files(const std::string& folder, const std::string& ext);

}  // namespace et

// Shape drawers on hand-made items: a stretchy-symbol node of an id with a
// thickness (or count) in its code field, standing alone in an item.
#include "export/drawitems.h"
#include "export/eps.h"
#include "export/shapes.h"
#include "export/svgcontext.h"

namespace et {

struct Shapes {
  Shapes();
  ~Shapes();
  std::unique_ptr<ceqn> doc;
  std::vector<ceq*> nodes;
  // A node owned by the fixture.
  ceq* node(int32_t kind, int32_t id, int32_t code = 0, int32_t level = 0);
  epsf_t item(ceq* n, myrect r) { return epsf_t{r, n, nullptr}; }
  // The EPS text of one drawer call (CRs shown as line feeds), the use
  // flags reset before it.
  std::string eps(EpsShapeFn f, epsf_t& it);
  // The serialised SVG document after one drawer call (root "svg").
  std::string svg(qv::vec::SvgShapeFn f, epsf_t& it);
  bool used(EpsProc p) const { return eps_context().used[p]; }
};

// CRs as line feeds.
std::string lines(const std::string& eps);

}  // namespace et

namespace et {
// A whole QVF document: the settings of the template fixtures (with the
// colour 2 "Light") and the given content (the part inside "\CONTENT{}").
std::string qvf(const std::string& content);
// Writes EPS of a QVF document; false when the writer refuses.
bool eps_of(const std::string& qvf_text, std::string& eps, std::string* body = nullptr);
}  // namespace et
