// Memory running out in the middle of a user's operation: the core's
// allocator and the converters' element allocator are made to fail their
// Nth allocation (platform/alloc_countdown.h), for N = 1, 2, ... until the
// operation no longer reaches a failure. Each run must end as a failure the
// user is told of (or, when only the work after the result failed, with
// the result a run without failures gives), with no block left behind, no
// exception escaping and every file as it was; the last run, which nothing
// failed, must succeed. Every sweep runs once in the ordinary way and once
// with every allocation failing from N on. The operations are a file
// opened, an equation exported as pictures and as text, and text formats
// imported.
//
// Built only where the countdown is asked (the build switch
// QV_ALLOC_COUNTDOWN, on in the sanitizer build with tests).
#include "core/myvm.h"
#include "core/qvfwriter.h"
#include "document_helpers.h"
#include "platform/alloc_countdown.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SWEEP_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_SWEEP_LSAN 1
#endif
#if defined(QV_SWEEP_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace dt {
namespace {

namespace fs = std::filesystem;
namespace countdown = qv::alloc_countdown;

std::string data(const std::string& name) { return std::string(QV_TEST_DATA) + "/" + name; }

// The document's equation as QVF text, without the date it was written.
std::string qvf_of(CQuillvaneDoc& doc) {
  mystring text;
  if (!ceqn_export_mgr::write_document(&doc, text)) return "(not written)";
  std::string s(text.data() ? text.data() : "", text.length());
  const size_t at = s.find("\\DATE(");
  if (at != std::string::npos) s.erase(at, s.find(')', at) - at);
  return s;
}

std::set<std::string> files_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One operation on a fresh document: `prepare` runs before the countdown
// (it may load an equation), `run` under it, and answers whether the
// operation succeeded; `output` is the file the operation writes, if any.
struct Operation {
  const char* name;
  std::function<void(CQuillvaneDoc&)> prepare;
  std::function<bool(CQuillvaneDoc&, const std::string& output)> run;
  const char* output;  // a file name in the test's folder, or null
};

class AllocationFailure : public DocTest {
 protected:
  // Runs the operation once with the Nth allocation failing and checks the
  // run; false when no allocation failed (N was past the last one).
  bool run_failing(const Operation& op, long n, bool persistent, bool first = false) {
    const std::string out = op.output ? tmp + "/" + op.output : std::string();
    // A file the user already had under that name, which a failed export
    // must leave as it was.
    const std::string old_content = "the user's own file\n";
    if (!out.empty()) {
      std::ofstream(out, std::ios::binary) << old_content;
    }
    const std::set<std::string> before_files = files_in(tmp);
    host.messages.clear();
    const long core_before = vm_live_blocks();
    bool ok = false, fired = false;
    std::string outcome;
    {
      CQuillvaneDoc doc;
      doc.OnNewDocument();
      if (op.prepare) op.prepare(doc);
      countdown::arm(n, persistent);
      try {
        ok = op.run(doc, out);
      } catch (const std::exception& e) {
        ADD_FAILURE() << op.name << " N=" << n << ": an exception left the operation: " << e.what();
      } catch (unsigned code) {
        ADD_FAILURE() << op.name << " N=" << n << ": the failure code " << code << " left the operation";
      }
      fired = countdown::fired();
      countdown::disarm();
      // What the operation gave: the file it wrote, or the equation it read.
      if (ok) outcome = out.empty() ? qvf_of(doc) : read_file(out);
    }
    const std::string where = std::string(op.name) + (persistent ? " (every allocation from N on)" : "") +
                              " with allocation N=" + std::to_string(n) + " failing";
    if (!fired) {
      EXPECT_TRUE(ok) << op.name << ": fails with nothing failing";
      reference_ = outcome;
    } else if (ok) {
      // Only a failure after the work was done (laying the equation out
      // again at the document's rate, which the next layout redoes) may
      // leave the operation a success, with what it gives without failures.
      EXPECT_TRUE(host.messages.empty()) << where << ": succeeded with a failure report";
      EXPECT_EQ(outcome, reference_) << where << ": reported success with another result";
    } else {
      EXPECT_FALSE(host.messages.empty()) << where << ": the user was not told";
    }
    // The first run fills what stays for the process (fonts, tables, caches).
    if (!first) EXPECT_EQ(vm_live_blocks(), core_before) << where << ": blocks of the core left behind";
    EXPECT_EQ(files_in(tmp), before_files) << where << ": files made or removed";
    if (!out.empty() && fired && !ok) EXPECT_EQ(read_file(out), old_content) << where << ": the old file was changed";
    return fired;
  }

  // N = 1, 2, ... until a run reaches no failure, first with the Nth
  // allocation failing alone, then with every allocation from the Nth on;
  // returns how many allocations the operation makes.
  long sweep(const Operation& op) {
    // Once without failures first: what a first run fills (fonts, tables,
    // caches) is then in place, so that every run counts the same blocks;
    // then once more, which must leave nothing behind either.
    run_failing(op, 0, false, true);
    run_failing(op, 0, false);
    // A sweep stops at its first faulty run; QV_SWEEP_ALL=1 goes on, to show
    // every fault at once.
    const bool all = std::getenv("QV_SWEEP_ALL") != nullptr;
    long count = 0;
    for (bool persistent : {false, true}) {
      const int reports = failure_reports();
      long n = 1;
      while (run_failing(op, n, persistent) && (all || failure_reports() == reports)) ++n;
      if (!persistent) count = n - 1;
      else if (failure_reports() == reports) EXPECT_EQ(n - 1, count) << op.name << ": the sweeps met different counts";
    }
    std::printf("%s: %ld allocations, each failed\n", op.name, count);
#if defined(QV_SWEEP_LSAN)
    // Blocks outside the core (the converters', the platform's) are found
    // unreachable once a sweep ends: a scan of the heap after every run
    // would cost most of the sweep's time. The report says where the
    // leaked block was made.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << op.name << ": a run leaked (the report is above)";
#endif
    return count;
  }

  // The failures the test has reported so far.
  static int failure_reports() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  // What the operation writes without failures.
  std::string reference_;

  void load(CQuillvaneDoc& doc, const std::string& qvf_file) {
    const std::string text = read_file(data(qvf_file));
    ASSERT_TRUE(doc.LoadQvfStream(text.data(), text.size()));
  }
};

// An equation of a fence, a fraction, a root, scripts, an integral, an
// accent and a matrix, opened from its file.
TEST_F(AllocationFailure, OpeningAFile) {
  const Operation open{"File Open of a QVF file", nullptr,
                       [](CQuillvaneDoc& doc, const std::string&) {
                         // The open keeps the document, untitled, when the
                         // file could not be read.
                         return doc.OnOpenDocument(data("exports/templates_mix.qvf")) && !doc.path_name.empty();
                       },
                       nullptr};
  EXPECT_GT(sweep(open), 0);
}

// An equation saved as a picture and as a vector file.
TEST_F(AllocationFailure, ExportingPictures) {
  auto loaded = [this](CQuillvaneDoc& doc) { load(doc, "exports/templates_mix.qvf"); };
  EXPECT_GT(sweep({"PNG export", loaded, [](CQuillvaneDoc& d, const std::string& o) { return d.ExportPng(o); },
                   "out.png"}),
            0);
  EXPECT_GT(sweep({"SVG export", loaded, [](CQuillvaneDoc& d, const std::string& o) { return d.ExportSvg(o); },
                   "out.svg"}),
            0);
}

// Conversions both ways: the equation written as MathML and LaTeX, and
// LaTeX and plain-TeX text read into the document.
TEST_F(AllocationFailure, Conversions) {
  auto loaded = [this](CQuillvaneDoc& doc) { load(doc, "exports/templates_mix.qvf"); };
  EXPECT_GT(sweep({"MathML export", loaded,
                   [](CQuillvaneDoc& d, const std::string& o) { return d.ExportMathML(o); }, "out.mml"}),
            0);
  EXPECT_GT(sweep({"LaTeX export", loaded,
                   [](CQuillvaneDoc& d, const std::string& o) { return d.ExportLatex(o, 0); }, "out.tex"}),
            0);
  EXPECT_GT(sweep({"LaTeX import", nullptr,
                   [](CQuillvaneDoc& d, const std::string&) {
                     return d.ImportLatex(data("exports/latex_accents.tex"), 1) > 0;
                   },
                   nullptr}),
            0);
  EXPECT_GT(sweep({"plain-TeX import", nullptr,
                   [](CQuillvaneDoc& d, const std::string&) {
                     return d.ImportLatex(data("exports/plaintex_templates.tex"), 1) > 0;
                   },
                   nullptr}),
            0);
}

}  // namespace
}  // namespace dt
