// Every document of the corpus reads and writes back byte for byte (the
// date line comes from the clock, which is set to the corpus's date).
#include "core/hooks.h"
#include "platform/host.h"
#include "qvf_helpers.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(QvfCorpus, ReadsAndWritesBackUnchanged) {
  qv::RecordingHost host;
  std::tm tm{};
  tm.tm_year = 2027 - 1900, tm.tm_mon = 0, tm.tm_mday = 1, tm.tm_isdst = -1;
  host.clock = std::mktime(&tm);
  qv::set_host(&host);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA) / "qvf")) {
    if (entry.path().extension() != ".qvf") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const bool compact = text.find("\\st(0,") != std::string::npos;
    qv::set_compact_format_hook([compact] { return compact; });
    qvftest::Read r = qvftest::read(text);
    ASSERT_NE(r.root, nullptr) << entry.path();
    ceqn doc;
    doc.set_root(r.root);
    r.root = nullptr;
    doc.copy_settings_from(*r.reader);
    doc.replace_color_table(r.reader->colors);
    doc.title = r.reader->title;
    const std::string written = qvftest::write(doc);
    if (written != text) {
      std::ofstream(fs::path(QV_TEST_OUT) / entry.path().filename(), std::ios::binary) << written;
      ADD_FAILURE() << entry.path() << " changed; written copy in " << QV_TEST_OUT;
    }
  }
  EXPECT_GT(files, 0);
  qv::set_compact_format_hook(nullptr);
  qv::set_host(nullptr);
}
