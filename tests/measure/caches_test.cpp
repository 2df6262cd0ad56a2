// What a thread keeps for its next conversion: the room and values of its
// caches, each within the bound it states, however long the text it just
// read or wrote.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/model/mlxml.h"
#include "platform/processstate.h"
#include "tests/convert/qvf/qvf_helpers.h"
#include "tests/heap_meter.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The bytes `work` leaves held, run on a thread of its own, whose caches
// start empty: what that thread keeps when the work is done.
long long KeptByAThread(const std::function<void()>& work) {
  long long held = 0;
  std::thread([&] { held = qvtest::HeldHeapBytes(work); }).join();
  return held;
}

}  // namespace

// The held room does not grow with the text: four times the text leaves
// what one time leaves, so every kept piece stopped at its bound.
TEST(ThreadCaches, ALongTextLeavesNoMoreThanAShortOne) {
  struct Case {
    const char* name;
    std::function<bool(int units)> convert;
  };
  const Case cases[] = {
      {"LaTeX in", [](int units) {
         CMlImportOptions o;
         std::string out, handed;
         bool plain = false;
         return ConvertLatexToQvf(Repeat("a+", units), &out, &o, &plain, &handed);
       }},
      {"AsciiMath in", [](int units) {
         CMlImportOptions o;
         std::string out;
         return ConvertAsciiMathToQvf(Repeat("a+", units), &out, &o);
       }},
      {"MathML in", [](int units) {
         CMlImportOptions o;
         std::string out;
         return ConvertMathMLToQvf("<math>" + Repeat("<mi>a</mi><mo>+</mo>", units) + "</math>", &out, &o);
       }},
      {"MathML out", [](int units) {
         CMlMathMLExportOptions o;
         std::string out;
         return ConvertQvfToMathML(MakeQvf("\\B{" + Repeat("\\C(a)\\C(+)", units) + "}"), &out, &o);
       }},
      {"LaTeX out", [](int units) {
         CMlLatexExportOptions o;
         std::string out;
         return ConvertQvfToLatex(MakeQvf("\\B{" + Repeat("\\C(a)\\C(+)", units) + "}"), &out, &o);
       }},
  };
  for (const Case& c : cases) {
    long long kept[2];
    for (int i = 0; i < 2; ++i) {
      bool ok = false;
      kept[i] = KeptByAThread([&] { ok = c.convert(i == 0 ? 25000 : 100000); });
      EXPECT_TRUE(ok) << c.name;
    }
    EXPECT_LT(kept[1], kept[0] + (64 << 10)) << c.name << ": " << kept[0] << " bytes kept after the short text";
  }
}

// The names of the XML documents a thread made are kept for its next
// documents, up to the store's bound, and given back after a reset once the
// thread names an element again and no document uses them.
TEST(ThreadCaches, AResetGivesBackTheNamesOfTheThreadsDocuments) {
  const long long kept = KeptByAThread([] {
    for (int i = 0; i < 3000; ++i) {
      CMlXMLDocument doc;
      ASSERT_TRUE(doc.CreateByRoot("math", ""));
      CMlXMLElement root = doc.GetRootElement();
      doc.AppendElement(root, "name" + std::to_string(i));
    }
    qv::reset_process_state();
    CMlXMLDocument doc;
    ASSERT_TRUE(doc.CreateByRoot("math", ""));
    CMlXMLElement root = doc.GetRootElement();
    doc.AppendElement(root, "mi");
  });
  EXPECT_LT(kept, 16 << 10);
}
